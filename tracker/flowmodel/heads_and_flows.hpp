#pragma once
// Loading of the run's flow field into the master array.
//
// Flow-data option 1 (steady state): the single time step is read from the
// flow model's head and budget files into memory.  Option 3 (transient,
// build): every time step of every stress period is read from the flow
// model's files, the steps of the range named in record 12 of the main data
// file are written into a new composite budget file, and the reference step
// is read back from it.  Option 2 (transient, reuse): an existing composite
// budget file is opened and the reference step is read from it.
//
// Grid sizes, unit numbers and the silent and steady flags come from the
// run's idat1, the byte limit of a new composite budget file from its
// maxsiz, the recharge and evapotranspiration options from its idat2.  The
// composite budget file stays open on unit idat1.iucbf for the rest of the
// run.
#include <cstdint>
#include <span>
#include <string_view>

#include "tracker/base/run_state.hpp"
#include "tracker/base/time_steps.hpp"
#include "tracker/flowmodel/flow_assembly.hpp"

namespace tracker {

// The flow model's views on the master array: what hqdata reads and fills,
// those of the flow assembly and the tables of the loading.
// The run's arrays (tracker/run/run_arrays.hpp) are these views and the
// grid and particle views above them, so that the loading takes them as
// they are.
struct FlowModelArrays : FlowStepArrays {
    std::span<std::int32_t> laycon;        // NLAY
    // Cell tops and bottoms (NLAY values for IGRID 1, else one per cell);
    // with them every loaded step takes the cells of layers whose saturated
    // top follows the head as dry when that top is not above the bottom.
    std::span<float> ztop, zbot;
    TimeSteps steps;
    std::span<std::int32_t> zone;          // zone code per cell
    float hnoflo = 0.0f;
};

// Loads the flow field by flow-data option (1, 2 or 3).  kper and kstp are
// the reference stress period and time step (used by options 2 and 3);
// cbf_name is the composite budget file's name (up to its first blank).  On
// return the arrays hold the reference step (options 2, 3) or the steady
// step (option 1).  Every failure writes its message and stops the run.
void hqdata(RunContext& run, FlowModelArrays& a, int kper, int kstp, int option,
            std::string_view cbf_name);

// IBOUND from the zone array at the start of a time step: -1 where IBOUND
// is negative, otherwise 1 where the zone code is not 0, else 0.
void rsetib(std::span<std::int32_t> ibound, std::span<const std::int32_t> zone, int ncol,
            int nrow, int nlay);

// Takes as dry every active cell of the flow field `f` in a layer with
// LAYCON above 0 whose
// saturated top (the head for LAYCON 1, the lower of ZTOP and the head
// above 1) is not above its bottom: its IBOUND := 0 and its head := hdry,
// exactly as for a cell whose head is HDRY, so that nothing is tracked
// through a cell of no or negative thickness.  ztop and zbot hold NLAY
// values (igrid 1) or one per cell.  Returns the number of cells so taken.
int dry_thin_cells(const FlowField& f, std::span<const std::int32_t> laycon,
                   std::span<const float> ztop, std::span<const float> zbot, int igrid, float hdry);

// Makes every cell of `layer` whose head equals hdry or hnoflo exactly
// inactive.
void modibn(std::span<const float> head, float hdry, float hnoflo,
            std::span<std::int32_t> ibound, int layer, int ncol, int nrow, int nlay);

// Whether the head file holds the heads of a one-row model as one
// cross-section record: xsection := 1 when the layer number of its first
// header is negative.  head_unit is negative for the unformatted head file;
// abs_unit is its absolute value.  The file is rewound afterwards.
void hedfmt(int& xsection, int head_unit, int iout, int abs_unit);

}  // namespace tracker
