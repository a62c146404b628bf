#pragma once
// The converter's dispatch: once the coverage parameters are known and
// listed, it reserves the option's tables in XCMN (the option's allocator,
// then the grid arrays), reads the grid and the option's data, and creates
// the coverage, choosing every step by the coverage option, the orientation
// and the cell-by-cell term code.
#include <cstdint>
#include <string>

#include "converter/framework/discretization.hpp"
#include "converter/framework/pelfls.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/particles/coverages.hpp"
#include "converter/celltables/coverages.hpp"

namespace converter {

// The operations the dispatch calls, as a table so that another set can
// stand in for them (the default table holds the real ones).
struct CoverageOps {
    // Grid arrays.
    decltype(&disall) disall_op;
    decltype(&disrp1) disrp1_op;
    decltype(&disbas) disbas_op;
    // Grid, cross-section and contour coverages.
    decltype(&conall) conall_op;
    decltype(&conrp1) conrp1_op;
    decltype(&pelcon) pelcon_op;
    decltype(&pelcrs) pelcrs_op;
    decltype(&pelnor) pelnor_op;
    decltype(&pelgrd) pelgrd_op;
    // Particle coverages.
    decltype(&lnsall) lnsall_op;
    decltype(&endall) endall_op;
    decltype(&timall) timall_op;
    decltype(&zotall) zotall_op;
    decltype(&pellns) pellns_op;
    decltype(&pelprt) pelprt_op;
    decltype(&pelend) pelend_op;
    decltype(&peltim) peltim_op;
    decltype(&zotrp1) zotrp1_op;
    decltype(&pelzot) pelzot_op;
    // Cell-value tables and velocity vectors.
    decltype(&hedall) hedall_op;
    decltype(&hedrp1) hedrp1_op;
    decltype(&pelhed) pelhed_op;
    decltype(&cbcall) cbcall_op;
    decltype(&cbcrp1) cbcrp1_op;
    decltype(&pelcbc) pelcbc_op;
    decltype(&arrall) arrall_op;
    decltype(&arrrp1) arrrp1_op;
    decltype(&pelarr) pelarr_op;
    decltype(&budall) budall_op;
    decltype(&budrp1) budrp1_op;
    decltype(&pelbud) pelbud_op;
    decltype(&strall) strall_op;
    decltype(&strrp1) strrp1_op;
    decltype(&pelstr) pelstr_op;
    decltype(&senall) senall_op;
    decltype(&senrp1) senrp1_op;
    decltype(&velall) velall_op;
    decltype(&velrp1) velrp1_op;
    decltype(&pelvel) pelvel_op;
};

// The real operations.
const CoverageOps& coverage_ops();

// Results of the dispatch.
constexpr int dispatch_done = 0;     // the coverage is made (or the option makes none)
constexpr int dispatch_failed = 1;   // a called routine failed: the abnormal path that deletes the scripts
constexpr int dispatch_refused = 2;  // a refused combination: the abnormal end that keeps the scripts

// Runs the dispatch for coverage option `option`, orientation `orientation`
// and term code `code` (the whole parts of COVPMR(2), COVPMR(10) and
// COVPMR(1)).  `ln` and `lu` are the listing-file name and unit, `coverage`
// the coverage name, `params_name` the coverage-parameters-file name,
// `slots` the name-file slots (the TIME-SERIES name may come back replaced
// by the merged file's name, and units made positive by their opens), and
// the grid sizes those of the discretization pre-read.  Works on XCMN,
// COVPMR and ISUM (xcmn.hpp); ISUM must be the first index after COVPMR.
// Prints its progress lines on the screen; a refusal prints its line and
// returns dispatch_refused.
int dispatch(const std::string& ln, int lu, const std::string& coverage, const std::string& params_name,
             FileSlots& slots, std::int64_t option, std::int64_t orientation, std::int64_t code, int nlay,
             int nrow, int ncol, int ncbl, int nper);
int dispatch(const std::string& ln, int lu, const std::string& coverage, const std::string& params_name,
             FileSlots& slots, std::int64_t option, std::int64_t orientation, std::int64_t code, int nlay,
             int nrow, int ncol, int ncbl, int nper, const CoverageOps& ops);

}  // namespace converter
