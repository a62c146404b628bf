// Particle release and the particle scratch file.
#include "tracker/engine/release.hpp"

#include <cstddef>
#include <string>

#include "arrayio/resultfiles.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/run_state.hpp"

namespace tracker {

namespace {

// Index into ZTOP/ZBOT of cell (J, I, K) and of the cell below it.
std::size_t zindex(int igrid, int j, int i, int k, int ncol, int nrow) {
    // With IGRID 1 the elevations are indexed by layer alone; otherwise there is one value per
    // cell.
    return igrid == 1 ? static_cast<std::size_t>(k - 1) : cell_at(j, i, k, ncol, nrow);
}
std::size_t zindex_below(int igrid, int j, int i, int k, int ncol, int nrow) {
    // One layer down is the next entry in the per-layer case and NCOL*NROW entries further on in
    // the per-cell case. Layer K+1 must exist.
    return igrid == 1 ? static_cast<std::size_t>(k)
                      : cell_at(j, i, k, ncol, nrow) + static_cast<std::size_t>(ncol) * nrow;
}

// Saturated top of a cell: its top, or the head in an unconfined layer and
// in a convertible layer whose head lies below the top.
float saturated_top(float ztop, float head, int laycon) {
    if (laycon == 1) return head;
    if (laycon > 1 && head < ztop) return head;
    return ztop;
}

}  // namespace

// Record numbers start at 1. Both bounds are checked before the vector is indexed, and the caller
// gets a copy, so changes reach the store only through write.
ParticleRecord ParticleScratch::read(int particle) const {
    if (particle < 1) platform::io_error("bad record number " + std::to_string(particle) +
                                         " of the particle scratch records");
    const auto n = static_cast<std::size_t>(particle);
    if (n > records_.size())
        platform::io_error("record " + std::to_string(particle) +
                           " lies beyond the end of the particle scratch records");
    return records_[n - 1];
}

void ParticleScratch::write(int particle, const ParticleRecord& record) {
    if (particle < 1) platform::io_error("bad record number " + std::to_string(particle) +
                                         " of the particle scratch records");
    const auto n = static_cast<std::size_t>(particle);
    // Writing past the end grows the store, and any records skipped over are default-constructed.
    if (n > records_.size()) records_.resize(n);
    records_[n - 1] = record;
}

// Turns local z into global z. From 0 to 1 it runs from the cell bottom to the saturated top; from
// -1 to 0 it runs through the confining bed, from the top of the cell below up to this cell's
// bottom.
void zcalc(const GridGeometry& grid, float& z, float zl, float head, int I, int J, int K,
           int listing_unit) {
    const int NCOL = grid.NCOL, NROW = grid.NROW, IGRID = grid.IGRID;
    const std::size_t zi = zindex(IGRID, J, I, K, NCOL, NROW);
    // The lowest layer has no cell below it, so this test must precede the zindex_below lookup.
    if (K == grid.NLAY && zl < 0.0f) {
        stop_reported(" RUN STOPPED. INCONSISTENT CONFINING BED LOCATION", listing_unit);
    }
    const int laycon = grid.LAYCON[static_cast<std::size_t>(K - 1)];
    const float top = saturated_top(grid.ZTOP[zi], head, laycon);
    if (zl >= 0.0f) {
        z = (1.0f - zl) * grid.ZBOT[zi] + zl * top;
    } else {
        // With a bottom at 10 and the next top at 6, zl = -0.25 gives f = 0.75 and z = 0.25*6 +
        // 0.75*10 = 9.
        const float f = zl + 1.0f;
        z = (1.0f - f) * grid.ZTOP[zindex_below(IGRID, J, I, K, NCOL, NROW)] + f * grid.ZBOT[zi];
    }
}

// Releases a particle if its release time lies in the half-open interval from interval_start to
// interval_end. The checks work on local copies, so a particle that fails one keeps its scratch
// record, position and time slot unchanged.
void releas(int particle, ParticleArrays& particles, const GridGeometry& grid,
            const HeadField& heads, float& interval_start, float interval_end,
            ParticleScratch& scratch, int listing_unit, int& release_flag, int cumulative_step) {
    const int NCOL = grid.NCOL, NROW = grid.NROW, NLAY = grid.NLAY, IGRID = grid.IGRID;
    release_flag = 0;
    ParticleRecord rec = scratch.read(particle);
    const std::size_t p = static_cast<std::size_t>(particle - 1);
    float& time_slot = particles.tslot[p];
    if (rec.release_time < interval_start) return;
    // A flag of 1 tells the caller that the release is still to come, at or after the end of this
    // interval.
    if (rec.release_time >= interval_end) {
        release_flag = 1;
        return;
    }
    // A particle released earlier only has its slot set to moving again; its record and position
    // stay as they are.
    if (rec.status == status_released) {
        time_slot = time_slot_moving;
        return;
    }

    // A start cell outside the grid cannot be released.
    const std::int32_t start_cell = particles.start_cells[p];
    // The product is formed in 64 bits, and the range test guards the index conversion and the
    // head lookup that follow.
    const std::int64_t nodes = static_cast<std::int64_t>(NCOL) * NROW * NLAY;
    if (start_cell < 1 || start_cell > nodes) return;
    int I = 0, J = 0, K = 0;
    arrayio::nd2ijk(start_cell, I, J, K, NROW, NCOL);
    const std::size_t n = cell_at(J, I, K, NCOL, NROW);
    const float head = heads.HEAD[n];
    if (head == heads.HDRY || head == heads.HNOFLO) return;

    const std::size_t zi = zindex(IGRID, J, I, K, NCOL, NROW);
    const int laycon = grid.LAYCON[static_cast<std::size_t>(K - 1)];
    const float top = saturated_top(grid.ZTOP[zi], head, laycon);
    const float bottom = grid.ZBOT[zi];

    float zlocal = rec.zl;
    float zglobal = particles.zp[p];
    // A usable local z takes precedence, and the global z is recomputed from the current head,
    // replacing the stored value.
    if (zlocal >= -1.0f && zlocal <= 1.0f) {
        zcalc(grid, zglobal, zlocal, head, I, J, K, listing_unit);
        if (zglobal > top || zglobal < bottom) return;
    } else if (zlocal == local_z_unknown) {
        if (zglobal == local_z_unknown) return;
        float f = (zglobal - bottom) / (top - bottom);
        if (f > 1.0f || f < 0.0f) return;
        // A particle exactly on the top or bottom is moved just inside. With top 20 and bottom 10,
        // z = 20 gives f = 1, which becomes 0.999 and z = 19.99.
        if (f == 1.0f || f == 0.0f) {
            f = f == 1.0f ? 0.999f : 0.001f;
            zglobal = f * top + (1.0f - f) * bottom;
        }
        zlocal = f;
    } else {
        return;
    }

    rec.status = status_released;
    rec.zl = zlocal;
    rec.start_step = cumulative_step;
    time_slot = time_slot_moving;
    particles.zp[p] = zglobal;
    particles.zlp[p] = zlocal;
    // The caller's interval now starts at the release time, so a later call given this same
    // variable returns early for any earlier release time.
    interval_start = rec.release_time;
    scratch.write(particle, rec);
}

}  // namespace tracker
