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

// The sizes, units and flags of the run the report works with.
struct CeldatSettings {
    int ncol = 0, nrow = 0, nlay = 0;
    int lenz = 0;                           // length of ZTOP and ZBOT
    int igrid = 0;
    int nlaycb = 0;                         // NLAY + NCBL
    int batch = 0;
    int iout = 0;                           // listing unit
    int steady = 0;
    int nper = 0;
    int cbf_unit = 0;
};

// Asks for cells through `dlg` until the user says no.  A step read from the composite
// budget file replaces the loaded flow field, IBOUND and heads in `a`.
void celdat(Dialogue& dlg, RunArrays& a, const CeldatSettings& c);

}  // namespace tracker
