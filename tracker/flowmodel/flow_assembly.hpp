#pragma once
// Assembly of the flow field of one time step from the flow model's
// cell-by-cell budget and the boundary-package files: QX, QY, QZ, the
// source/sink and storage arrays and the weak-sink marks in IBOUND.  Called
// for every time step of the flow model's run, in time order, because the
// budget and package files are read forward only.
#include <cstdint>
#include <span>

#include "tracker/base/run_state.hpp"
#include "tracker/flowmodel/boundary_packages.hpp"
#include "tracker/flowmodel/flow_field.hpp"

namespace tracker {

// The master-array views flows reads and fills: the flow field of the
// step, the work buffer, cell widths and the boundary lists.
struct FlowStepArrays : FlowField {
    std::span<float> buff;                 // work buffer, NCOL*NROW*NLAY
    Iunit iunit{};
    std::span<std::int32_t> pkflags;       // package cell flags
    std::span<float> delr, delc;           // NCOL, NROW
    BoundaryLists lists;
    std::span<float> rech;                 // recharge rates, NCOL*NROW
    std::span<std::int32_t> irch;          // recharge layers, NCOL*NROW
    std::span<std::int32_t> counts;        // saved list counts, 10, indexed like IUNIT
    float hdry = 0.0f;
};

// The run's sizes, units and options flows works with.
struct FlowSettings {
    int ncol = 0, nrow = 0, nlay = 0;
    int iout = 0;                          // listing unit
    int silent = 0;
    int irchfc = 0, ievtfc = 0, nrchop = 0;  // idat2 words 1 to 3
    int steady = 0;
};

// Stops the run with a message when the name file lists no BUDGET file:
// every run that assembles flows reads the budget.
void need_budget_file(const Iunit& iunit, int iout, int silent);

// One time step kstp of stress period kper.  newper 1 at the first step of
// a period; readbud 1 when the step's budget is read (a stored step);
// etmsg as for evtinp.
void flows(FlowStepArrays& a, const FlowSettings& c, int kper, int kstp, int newper, int readbud, int& etmsg);

}  // namespace tracker
