#pragma once
// The views of one tracking run on the master array `A`: the grid, the flow
// field of the loaded step, the boundary lists, the time tables and the
// particles.  They are made once, by driver_arrays from the layout of
// start-up, and handed by reference to the set-up and to the tracking loop.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

namespace tracker {

struct RunArrays {
    std::span<float> qx, qy, qz;                   // face flows of the loaded step
    std::span<float> porosity;                     // NCOL*NROW*(NLAY+NCBL): layers, then the confining beds
    std::span<std::int32_t> ibound;                // NCOL*NROW*NLAY
    std::span<float> xf, delr, yf, delc;           // NCOL, NCOL, NROW, NROW
    std::span<float> zbot, ztop;                   // NLAY (IGRID 1) or NCOL*NROW*NLAY
    std::span<float> delz;                         // NLAY
    std::span<float> head;                         // NCOL*NROW*NLAY
    std::span<float> buff;                         // work buffer
    std::span<std::int32_t> laycon, ncon;          // NLAY
    std::span<float> delzcb;                       // NLAY
    std::span<std::int32_t> pkflags;               // package cell flags
    Iunit iunit{};
    std::span<float> xp, yp, zp, zlp;              // particle x, y, global z, local z
    std::span<float> tslot;                        // time slot per particle
    std::span<std::int32_t> jp, ip, kp;            // particle column, row, layer
    std::span<float> qss, qsto;                    // source/sink and storage arrays
    std::span<float> wel, drn, riv, ghb;           // boundary lists
    std::span<float> rech;                         // recharge rates
    std::span<std::int32_t> irch, counts;          // recharge layers, saved list counts
    std::span<std::int32_t> start_cells;           // start cell number per particle
    std::span<float> perlen;                       // NPER
    std::span<std::int32_t> nstp;                  // NPER
    std::span<float> tsmult;                       // NPER
    std::span<float> str;                          // STR boundary list
    std::span<std::int32_t> zone;                  // zone code per cell
    float hdry = 0.0f;
    float hnoflo = 0.0f;
    std::string version;                           // 80 characters
};

// The slices of `A` by the layout of start-up.
RunArrays driver_arrays(const Layout& layout, const Iunit& iunit, float hdry, float hnoflo,
                        std::string_view version);

}  // namespace tracker
