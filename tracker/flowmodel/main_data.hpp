#pragma once
// The tracker's main data file after its record 1 (which `space` reads at
// start-up): the grid header lines of the listing, the options line
// (record 2), the layer codes, grid geometry, IBOUND, porosity and time
// tables (records 3 to 11), and the stored range of a new composite budget
// file (record 12).  The three readers follow one another on the main-data
// unit and never rewind it.
#include <cstdint>
#include <span>

#include "tracker/base/run_state.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {

// Listing lines written before the run-options dialogue: the grid sizes and
// the grid type code, from `d`.
void mdhead(const Idat1& d, int iout);

// Record 2, the options line.  xsection := 1 when "XSECTION" stands in it
// (any case); format := 2 for "BINARY", else 1 for "COMPACT", else 0.  A
// cross section of a model with more than one row stops the run.
void mdopts(int in, int iout, int nrow, int& xsection, int& format);

// The arrays that records 3 to 11 fill (master-array slices).  Sizes:
// laycon, ncon, delz, delzcb NLAY; delr, xf NCOL; delc, yf NROW; ztop, zbot
// NLAY (IGRID 1) or NCOL*NROW*NLAY; ibound, zone NCOL*NROW*NLAY; porosity
// NCOL*NROW*(NLAY+NCBL); the time steps NPER.
struct MainDataArrays {
    std::span<std::int32_t> laycon;
    std::span<std::int32_t> ncon;
    std::span<float> delr;
    std::span<float> delc;
    std::span<float> xf;
    std::span<float> yf;
    std::span<float> delz;
    std::span<float> delzcb;
    std::span<float> ztop;
    std::span<float> zbot;
    std::span<std::int32_t> ibound;
    std::span<std::int32_t> zone;
    std::span<float> porosity;
    TimeSteps steps;
};

// Records 3 to 11 on unit `in`, with their listing on `iout`.  Grid sizes,
// IGRID, NCBL, NPER and the steady flag come from `d`; xsection is the
// flag of record 2.  t0 := the time at the beginning of the simulation
// (records 10 and 11 are read only in a transient run; t0 stays 0 in a
// steady one).  Every count read is checked before it indexes an array.
void mdread(const Idat1& d, int in, int iout, int xsection, MainDataArrays& arrays, float& t0);

// Record 12: the first and last stored steps of a new composite budget
// file, as cumulative time steps.  A last stress period above NPER becomes
// the last step of period NPER; otherwise a last step above its period's
// count becomes that count.  An impossible first or last step stops the run
// with the time-step message.
void mdrange(int in, int iout, std::span<const std::int32_t> nstp, int nper, int& first,
             int& last);

}  // namespace tracker
