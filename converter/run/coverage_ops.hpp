#pragma once
// The allocators, readers and creators of the coverage families that the
// drivers of the coverage options call.
#include "converter/celltables/coverages.hpp"
#include "converter/framework/discretization.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/particles/coverages.hpp"

namespace converter {

// The operations the coverage drivers call, as a table so that another set
// can stand in for them (the default table holds the real ones).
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

}  // namespace converter
