#pragma once
// Cell water-balance check of one time step: for every active, wet cell the
// flows in and out through its six faces, its internal sources and sinks and
// its storage, the imbalance as a percentage of the mean flow, and a report
// of the cells whose error exceeds a tolerance.  Nothing is changed.
#include <cstdint>
#include <span>

#include "tracker/flowmodel/flow_field.hpp"

namespace tracker {

// At most this many offending cells are listed.
constexpr int balnce_list_size = 500;

// Checks every cell of the loaded step `f`.  count := the number of cells whose
// |error| exceeds tol (percent).  The report goes to the listing unit iout
// and, unless silent, its first two lines to the screen.  kper and kstp name
// the step in the transient report; steady 1 gives the steady form.
void balnce(const FlowField& f, int& count, int iout, int silent, float tol, int kper, int kstp,
            int steady, float hdry);

}  // namespace tracker
