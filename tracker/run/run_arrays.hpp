#pragma once
// The views of one tracking run on the master array `A`: the flow model's
// (flow field of the loaded step, boundary lists, time tables, IBOUND and
// heads), and above them the rest of the grid and the particles.  They are
// made once, by driver_arrays from the layout of start-up, and handed by
// reference to the set-up, the flow loading and the tracking loop.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tracker/base/run_state.hpp"
#include "tracker/flowmodel/heads_and_flows.hpp"
#include "tracker/run/startup.hpp"

namespace tracker {

struct RunArrays : FlowModelArrays {
    std::span<float> porosity;                     // NCOL*NROW*(NLAY+NCBL): layers, then the confining beds
    std::span<float> xf, yf;                       // NCOL, NROW
    std::span<float> delz;                         // NLAY
    std::span<std::int32_t> ncon;                  // NLAY
    std::span<float> delzcb;                       // NLAY
    std::span<float> xp, yp, zp, zlp;              // particle x, y, global z, local z
    std::span<float> tslot;                        // time slot per particle
    std::span<std::int32_t> jp, ip, kp;            // particle column, row, layer
    std::span<std::int32_t> start_cells;           // start cell number per particle
    std::string version;                           // 80 characters
};

// The slices of `A` by the layout of start-up.
RunArrays driver_arrays(const Layout& layout, const Iunit& iunit, float hdry, float hnoflo,
                        std::string_view version);

}  // namespace tracker
