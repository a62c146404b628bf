#pragma once
// The set-up of one tracking run: the run-options dialogue and everything
// that must be ready before the first particle moves.
//
// datin writes the grid header lines, reads the first line of every listed
// boundary-package file, asks the run options through the prompted-input
// layer (so that a keyboard session is recorded into the response file and
// a replay of that file takes the same path), opens the particle output
// files, reads records 2 to 11 of the main data file, fixes the reference
// time, has the flow field loaded, opens the particle scratch file, obtains
// the starting particles (from a file or by generation) and, when a stop
// zone was chosen, lets the user change zone codes.
//
// Grid sizes, unit numbers, NPER, the steady and batch flags come from the
// run's idat1; the names of the deferred files from its dfnams; its idat2
// receives the recharge and evapotranspiration options.
//
// The starting-location readers and the particle scratch file belong to the
// tracking engine, which is built on top of this library; datin reaches them
// through DatinServices, which the caller fills (standard_datin_services()
// gives the engine's own routines).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "tracker/engine/generated_locations.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/engine/starting_locations.hpp"
#include "tracker/flowmodel/heads_and_flows.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/run_arrays.hpp"

namespace tracker {

// The options of one tracking run, as the tracking loop reads them.
struct RunOptions {
    float stop_time = 1.0E30f;     // tracking time after which no path is computed
    int ref_kper = 1;              // reference stress period
    int ref_kstp = 1;              // reference time step
    float ref_relative = 0.0f;     // relative time within the reference step (transient)
    float tref = 0.0f;             // `TREF`: absolute time from which tracking times count
    float t0 = 0.0f;               // simulation start time (main data file; 0 when steady)
    int flow_option = 1;           // 1 steady, 2 existing composite budget file, 3 build one
    std::string cbf_name;          // composite budget file name (80 characters)
    int output_mode = 0;           // 0 endpoints, 1 pathline, 2 time series
    int tp_flag = 0;               // 1: locations at time points
    int tp_mode = 0;               // 0 constant interval, 1 values from the time-points file
    float tp_interval = 0.0f;      // time-point interval (mode 0)
    int tp_max = 0;                // maximum number of time points (mode 0)
    int start_option = 0;          // starting locations: 1 from a file, 2 generated
    int store = 0;                 // 1: generated locations also go to a starting-locations file
    int direction = 0;             // 0 forward, 1 backward
    int weak_sink_option = 0;      // 0 pass through, 1 stop, 2 stop above the strength
    float weak_sink_strength = 0.99f;
    int stop_zone = 0;             // the automatic termination zone, 0 none
    int endpoint_filter = 0;       // 1: only particles that end in the stop zone are recorded
    int particle_format = 0;       // 0 full text, 1 compact text, 2 unformatted
    int xsection = 0;              // 1: the model is a one-row cross section
    int particle_count = 0;        // number of starting particles
};

// The routines of other parts that datin calls.  Each hook gets the arrays
// and the options asked so far; the starting-location hooks set
// particle_count.
struct DatinServices {
    // Loads the flow field (kper, kstp: reference step; option: flow-data
    // option; cbf_name: composite budget file name).
    std::function<void(RunContext&, FlowModelArrays&, int kper, int kstp, int option,
                       std::string_view cbf_name)>
        load_flows = hqdata;
    // Starts the particle scratch records (`unit` is the scratch unit of idat1).
    std::function<void(int unit)> open_scratch;
    // Starting-location option 1: reads the file open on the LOCATIONS unit.
    std::function<void(RunContext&, RunArrays&, RunOptions&)> read_locations;
    // Starting-location option 2: the subregion dialogue and the generation.
    std::function<void(RunContext&, RunArrays&, RunOptions&)> generate_locations;
};

// The whole set-up; returns normally or stops the run.
void datin(RunContext& run, RunArrays& a, RunOptions& o, const DatinServices& services);

// Default name of a particle output file: "endpoint", "pathline" or
// "timesers", with ".bin" added for particle output format 2.
std::string particle_file_default_name(FileType type, int format);

// What the starting-location routines take of the run.
inline LocationOptions location_options(const RunOptions& o, const RunArrays& a, const Idat1& d) {
    LocationOptions l;
    l.direction = o.direction;
    l.stop_time = o.stop_time;
    l.TREF = o.tref;
    l.t0 = o.t0;
    l.store = o.store;
    l.NPARTMAX = d.npartmax;
    l.steady = d.isteady;
    l.steps = a.steps;
    l.locations_unit = d.iuloc;
    l.listing_unit = d.iulist;
    l.cbf_unit = d.iucbf;
    return l;
}

// The engine's own routines in the hooks, keeping the particle scratch
// records in `scratch`, which the run owns.  (Defined here so that only a
// caller that links the engine refers to them.)
inline DatinServices standard_datin_services(ParticleScratch& scratch) {
    DatinServices s;
    s.open_scratch = [&scratch](int /*unit*/) { scratch.clear(); };
    s.read_locations = [&scratch](RunContext& run, RunArrays& a, RunOptions& o) {
        read_starting_locations(o.particle_count, location_options(o, a, run.idat1),
                                grid_geometry(a, run.idat1), {a.head, a.hnoflo, a.hdry}, a,
                                scratch);
    };
    s.generate_locations = [&scratch](RunContext& run, RunArrays& a, RunOptions& o) {
        generate_starting_locations(run.dialogue, o.particle_count,
                                    location_options(o, a, run.idat1), grid_geometry(a, run.idat1),
                                    {a.head, a.hnoflo, a.hdry}, a, scratch);
    };
    return s;
}

}  // namespace tracker
