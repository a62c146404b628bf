#pragma once
// The ENDPOINT, PATHLINE and TIME-SERIES particle files: the header line or
// record and the three record writers.  Output format 0 full text, 1 compact
// text, 2 unformatted (length-marked records).
#include <string_view>

namespace tracker {

void filhdr(int unit, std::string_view title, int format, float tref);

// A particle file being written: its unit and output format, and the rows
// and columns of the grid, by which compact records number the cells.
struct ParticleFile {
    int unit = 0;
    int format = 0;
    int nrow = 0, ncol = 0;
};

// Where a particle is in a record: its cell (column, row, layer), its
// global x, y and z and its local z.
struct ParticlePoint {
    int j = 0, i = 0, k = 0;
    float x = 0.0f, y = 0.0f, zl = 0.0f, z = 0.0f;
};

// One ENDPOINT record: the final zone, cell, position and time, the start
// cell and position (its global z is not recorded), the start zone and
// step, the status code and the release time.
struct EndpointRecord {
    int final_zone = 0;
    ParticlePoint final_point;
    float final_time = 0.0f;
    ParticlePoint start_point;
    int start_zone = 0;
    int start_step = 0;
    int ipcode = 0;
    float release_time = 0.0f;
};

void writep(const ParticleFile& file, const EndpointRecord& record);

// One TIME-SERIES record: time point, particle, where it is at time t, the
// cumulative time step.
void writts(const ParticleFile& file, int time_point, int particle, const ParticlePoint& at, float t,
            int step);

// One PATHLINE record: particle, where it is at time t, the cumulative time
// step.
void writpl(const ParticleFile& file, int particle, const ParticlePoint& at, float t, int step);

// The zone code that a particle record reports for a cell of the tracking
// IBOUND: its absolute value, divided by 1000 (integer division) when above
// 999, so that a weak-sink cell reports its zone code and not the marked
// value.  The record writers take the zones as given; the caller forms
// them with this.
int particle_zone(int ibound);

}  // namespace tracker
