#pragma once
// The run of one coverage once the coverage parameters are known and
// listed: the driver of the coverage option reserves the option's tables in
// XCMN, the grid arrays are laid out and read, then the driver reads the
// option's data and creates the coverage.
#include <cstdint>
#include <string>

#include "converter/framework/master_array.hpp"
#include "converter/framework/name_file.hpp"
#include "converter/run/coverage_ops.hpp"

namespace converter {

// Results of a coverage run.
constexpr int coverage_done = 0;     // the coverage is made (or the option makes none)
constexpr int coverage_failed = 1;   // a called routine failed: the abnormal path that deletes the scripts
constexpr int coverage_refused = 2;  // a refused combination: the abnormal end that keeps the scripts

// What the main program hands to a coverage run.  `option`, `orientation`
// and `code` are the whole parts of COVPMR(2), COVPMR(10) and COVPMR(1);
// `ln` and `lu` the listing-file name and unit, `coverage` the coverage
// name, `params_name` the coverage-parameters-file name, `slots` the
// name-file slots (the TIME-SERIES name may come back replaced by the
// merged file's name, and units made positive by their opens), and the grid
// sizes those of the discretization pre-read.
struct CoverageRequest {
    const std::string& ln;
    int lu;
    const std::string& coverage;
    const std::string& params_name;
    FileSlots& slots;
    std::int64_t option, orientation, code;
    int nlay, nrow, ncol, ncbl, nper;
};

// Runs the coverage the request names with the operations `ops`.  Works on
// the run's XCMN, COVPMR and ISUM; ISUM must be the first index after
// COVPMR.  Prints its progress lines on the screen; a refusal prints its
// line and returns coverage_refused.
int run_coverage(MasterArray& xcmn, const CoverageRequest& request, const CoverageOps& ops = coverage_ops());

}  // namespace converter
