#pragma once
// Cell data report: the user picks cells (and, in a transient run, a stress
// period and time step, loaded from the composite budget file when needed)
// and gets each cell's zone-coded IBOUND, head, porosity, extent, the flow
// and velocity on its six faces, its water balance and the velocity through
// the confining bed under it.  The report goes to the listing, and to the
// screen unless answers are replayed.
#include <cstdint>
#include <span>

namespace tracker {

struct CeldatArgs {
    std::span<const float> xf, yf;          // column-face and row-face tables
    std::span<const float> delr, delc;
    std::span<const float> zbot, ztop;      // lenz values
    std::span<const float> delzcb;          // NLAY
    std::span<const float> porosity;        // NCOL*NROW*NLAYCB
    std::span<std::int32_t> ibound;         // loaded step (replaced when a step is read)
    std::span<float> head;
    std::span<float> qx, qy, qz;
    std::span<const std::int32_t> laycon;   // NLAY
    int ncol = 0, nrow = 0, nlay = 0;
    int lenz = 0;                           // length of ZTOP and ZBOT
    int igrid = 0;
    int nlaycb = 0;                         // NLAY + NCBL
    std::span<const std::int32_t> ncon;     // confining-bed index under each layer
    std::span<float> qss;
    int batch = 0;
    int iout = 0;                           // listing unit
    std::span<float> qsto;
    int steady = 0;
    std::span<float> buff;                  // work buffer (not needed by the reader)
    std::span<const std::int32_t> nstp;     // time steps per stress period
    int nper = 0;
    int cbf_unit = 0;
    std::span<const std::int32_t> zone;     // zone code per cell
};

// Asks for cells until the user says no.
void celdat(CeldatArgs& a);

}  // namespace tracker
