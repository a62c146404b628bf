#pragma once
// Cell data report: the user picks cells (and, in a transient run, a stress
// period and time step, loaded from the composite budget file when needed)
// and gets each cell's zone-coded IBOUND, head, porosity, extent, the flow
// and velocity on its six faces, its water balance and the velocity through
// the confining bed under it.  The report goes to the listing, and to the
// screen unless answers are replayed.
#include "tracker/base/prompted_input.hpp"
#include "tracker/run/run_arrays.hpp"

namespace tracker {

// Asks for cells through `dlg` until the user says no; the sizes, units and
// flags of the run come from `c`.  A step read from the composite
// budget file replaces the loaded flow field, IBOUND and heads in `a`.
void celdat(Dialogue& dlg, RunArrays& a, const Idat1& c);

}  // namespace tracker
