#pragma once
// Particle release and the particle scratch file.
//
// Every particle has a starting record of six four-byte words among the
// particle scratch records of the run (record n for particle n): start x,
// start y, start local z (1.0E30 while only the global z is known), status
// (0 released, -2 waiting, later the IPCODE), release time and start step.
// The time slot of each particle, one real in the master array, tells
// whether it is waiting (-1.0E30), moving (-1.0) or stopped (0 or more: the
// time at which it stopped).
#include <cstdint>
#include <span>
#include <vector>

#include "tracker/flowmodel/grid.hpp"

namespace tracker {

constexpr int particle_record_bytes = 24;
constexpr float time_slot_moving = -1.0f;
constexpr float time_slot_waiting = -1.0E30f;
constexpr float local_z_unknown = 1.0E30f;
constexpr std::int32_t status_released = 0;
constexpr std::int32_t status_waiting = -2;

struct ParticleRecord {
    float x = 0.0f;
    float y = 0.0f;
    float zl = 0.0f;
    std::int32_t status = 0;
    float release_time = 0.0f;
    std::int32_t start_step = 0;
};

// The particle scratch records of one run.  They are nothing a user sees
// and are read back within the run only, so they are kept in memory, owned
// by the run and outside the master array, with the content and order of a
// direct-access file of 24-byte records: record n belongs to particle n, a
// record written past the last one leaves the records between as zeros,
// and reading a record that was never written is an input-layer error.
// The particle arrays of the run: views on the master array, NPARTMAX
// entries each, particle n at index n-1.
struct ParticleArrays {
    std::span<float> xp, yp, zp, zlp;      // x, y, global z, local z
    std::span<float> tslot;                // time slot
    std::span<std::int32_t> jp, ip, kp;    // column, row, layer
    std::span<std::int32_t> start_cells;   // start cell number
};

class ParticleScratch {
public:
    // Starts an empty set of records (what a new scratch file holds).
    void clear() { records_.clear(); }
    ParticleRecord read(int particle) const;
    void write(int particle, const ParticleRecord& record);
    std::size_t size() const { return records_.size(); }

private:
    std::vector<ParticleRecord> records_;
};

// The heads of the loaded time step (NCOL*NROW*NLAY), with the two values
// that mark a cell whose head cannot be used: no flow and dry.  The set-up
// loads the heads of a release step into HEAD.
struct HeadField {
    std::span<float> HEAD;
    float HNOFLO = 0.0f;
    float HDRY = 0.0f;
};

// Global z of a local z in cell (J, I, K) whose head is `head`, by the
// grid's elevations and the layer's LAYCON.  A negative local z in the
// lowest layer stops the run with a message on the listing.
void zcalc(const GridGeometry& grid, float& z, float zl, float head, int I, int J, int K,
           int listing_unit);

// Releases waiting particle `particle` (1-based: its time slot, z, local z
// and start cell are entry particle-1 of `particles`) when its release time
// lies in [interval_start, interval_end): time slot := -1.0, z and zl := its
// position, interval_start := its release time, and its record is rewritten
// with status 0 and start step `cumulative_step`.  release_flag := 1 when
// its release time lies at or after the interval end (it keeps waiting for a
// later interval).  A release that fails keeps the particle waiting.
void releas(int particle, ParticleArrays& particles, const GridGeometry& grid,
            const HeadField& heads, float& interval_start, float interval_end,
            ParticleScratch& scratch, int listing_unit, int& release_flag, int cumulative_step);

}  // namespace tracker
