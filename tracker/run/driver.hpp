#pragma once
// The tracking driver: runs one whole tracking job after start-up.  The
// set-up asks the run options and fills the grid, flow and particle arrays;
// the driver offers the cell water-balance check and the cell data report,
// then moves the particles interval by interval through the loaded time
// steps, writes TIME-SERIES records at the requested time points, and at the
// end writes the ENDPOINT file, the particle termination list and the
// travel-time summary.
//
// Tracking times are measured from the reference time TREF and grow in both
// tracking directions.  An interval ends at the end of the loaded time step
// or at the next time point, whichever comes first.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tracker/engine/release.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

namespace tracker {

// The master-array slices and values the driver works on.
struct DriverArrays {
    std::span<float> qx, qy, qz;
    std::span<float> porosity;             // NLAY layers, then the confining beds
    std::span<std::int32_t> ibound;
    std::span<float> xf, delr, yf, delc;
    std::span<float> zbot, ztop, delz;
    std::span<float> head, buff;
    std::span<std::int32_t> laycon, ncon;
    std::span<float> delzcb;
    std::span<std::int32_t> pkflags;
    Iunit iunit{};
    std::span<float> xp, yp, zp, zlp;      // particle x, y, global z, local z
    std::span<float> tslot;                // time slot per particle
    std::span<std::int32_t> jp, ip, kp;    // particle column, row, layer
    std::span<float> qss, qsto;
    std::span<float> wel, drn, riv, ghb;
    std::span<float> rech;
    std::span<std::int32_t> irch, counts;
    std::span<std::int32_t> start_cells;   // start cell number per particle
    std::span<float> perlen;
    std::span<std::int32_t> nstp;
    std::span<float> tsmult;
    std::span<float> str;
    std::span<std::int32_t> zone;
    float hdry = 0.0f;
    float hnoflo = 0.0f;
    std::string version;                   // 80 characters
};

// The run options the set-up hands to the tracking loop.
struct DriverOptions {
    int particle_count = 0;
    int tp_flag = 0;              // 1: locations at time points
    int tp_mode = 0;              // 0 constant interval, 1 values from the time-points file
    float tp_interval = 0.0f;
    int tp_max = 0;               // maximum number of time points (mode 0)
    int direction = 0;            // 0 forward, 1 backward
    int weak_sink_option = 0;
    float weak_sink_strength = 0.99f;
    int stop_zone = 0;
    int endpoint_filter = 0;      // 1: only particles ending in the stop zone
    float stop_time = 1.0E30f;
    int ref_kper = 1, ref_kstp = 1;
    float ref_relative = 0.0f;    // relative time within the reference step
    int particle_format = 0;      // 0 full text, 1 compact, 2 unformatted
    float tref = 0.0f;
};

// The slices of `A` by the layout of start-up.
DriverArrays driver_arrays(const Layout& layout, const Iunit& iunit, float hdry, float hnoflo,
                           std::string_view version);

// Everything after the set-up: the budget check, the cell report and the
// summary question, the tracking loop, the ENDPOINT file, the termination
// list and the travel-time summary.  `scratch` holds the particle scratch
// records that the set-up wrote.  Grid sizes, units, output mode and flags
// come from idat1().  Stops the run itself when there is no particle or the
// reference step is not stored.
void track_particles(DriverArrays& a, const DriverOptions& o, ParticleScratch& scratch);

// The whole tracking job: the set-up dialogue, then track_particles.
void driver(const Layout& layout, const Iunit& iunit, float hdry, float hnoflo,
            std::string_view version);

}  // namespace tracker
