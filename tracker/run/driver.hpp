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
#include "tracker/run/run_arrays.hpp"
#include "tracker/run/run_setup.hpp"
#include "tracker/run/startup.hpp"

namespace tracker {

// Everything after the set-up: the budget check, the cell report and the
// summary question, the tracking loop, the ENDPOINT file, the termination
// list and the travel-time summary.  `scratch` holds the particle scratch
// records that the set-up wrote; the run options, the output mode among
// them, are those the set-up asked.  Grid sizes, units and flags come from
// the run's idat1.  Stops the run itself when there is no particle or the
// reference step is not stored.
void track_particles(RunContext& run, RunArrays& a, const RunOptions& o, ParticleScratch& scratch);

// The whole tracking job: the set-up dialogue, then track_particles.
void driver(RunContext& run, const StartupResult& start);

}  // namespace tracker
