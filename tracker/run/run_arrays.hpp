#pragma once
// The views of one tracking run on the master array `A`: the flow model's
// (flow field of the loaded step, boundary lists, time tables, IBOUND and
// heads), the particles' (engine/release.hpp), and the rest of the grid.
// They are made once, by driver_arrays from the layout of start-up, and
// handed by reference to the set-up, the flow loading, the starting
// locations and the tracking loop.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tracker/base/run_state.hpp"
#include "tracker/engine/cell_tracking.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/flowmodel/heads_and_flows.hpp"
#include "tracker/run/startup.hpp"

namespace tracker {

struct RunArrays : FlowModelArrays, ParticleArrays {
    std::span<float> porosity;                     // NCOL*NROW*(NLAY+NCBL): layers, then the confining beds
    std::span<float> xf, yf;                       // NCOL, NROW
    std::span<float> delz;                         // NLAY
    std::span<std::int32_t> ncon;                  // NLAY
    std::span<float> delzcb;                       // NLAY
    std::string version;                           // 80 characters
};

// The slices of `A` by the layout of start-up, with the sizes of `d`; the
// units, HDRY, HNOFLO and the version text as start-up left them.
RunArrays driver_arrays(const Idat1& d, const StartupResult& start);

// The grid of the run: the sizes and IGRID of `d`, and the views of `a` on
// the layer types, elevations, face tables, cell widths, porosities and
// IBOUND.
GridGeometry grid_geometry(const RunArrays& a, const Idat1& d);

}  // namespace tracker
