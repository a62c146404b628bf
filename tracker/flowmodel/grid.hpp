#pragma once
// The grid of the flow model as the tracker reads it: typed views on the
// master array, made once where the array is laid out.
#include <cstdint>
#include <span>

namespace tracker {

// The grid: sizes, layer codes and elevations (one value per layer when
// IGRID is 1, else one per cell), face tables, cell widths, porosity (NLAY
// layers, then the confining beds) and IBOUND as the main data file gives
// it and each loaded step updates it.  Arrays are indexed as laid out in
// the master array, 1-based indices mapping to 0-based offsets.
struct GridGeometry {
    int IGRID = 0;
    int NCOL = 0, NROW = 0, NLAY = 0;
    int NLAYCB = 0;  // NLAY + NCBL, the layers of the porosity array
    int LENZ = 0;    // length of ZTOP and ZBOT
    std::span<const std::int32_t> LAYCON;  // NLAY
    std::span<const std::int32_t> NCON;    // NLAY, confining-bed index below each layer (0 none)
    std::span<const float> ZBOT, ZTOP;     // LENZ
    std::span<const float> XF;             // NCOL: x of the high-x face of each column
    std::span<const float> YF;             // NROW: y of the high-y face of each row
    std::span<const float> DELR;           // NCOL
    std::span<const float> DELC;           // NROW
    std::span<const float> POROSITY;       // NCOL*NROW*NLAYCB
    std::span<const std::int32_t> IBOUND;  // NCOL*NROW*NLAY
};

}  // namespace tracker
