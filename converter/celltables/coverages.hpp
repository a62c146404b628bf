#pragma once
// Cell-value tables and velocity vectors: the operations that the
// converter's main program calls.  Every operation returns 0 on success and
// 1 on failure, after printing its own termination line.  Argument
// conventions as in converter/geometry/coverages.hpp.
// The creators' `rwcl` is the (column, row) list of the particle path that
// the particle-path profile returned (PathCells::column_row); they read it
// in orientation 3 only.
#include <cstdint>
#include <span>
#include <string>

#include "converter/framework/discretization.hpp"

namespace converter {

// Heads or drawdowns.  hedall checks that the file is named (unit not 0)
// and that a text file (positive unit) has its control file, then reserves
// NLAY*NROW*NCOL words at `lchead`.
int hedall(const std::string& name, int unit, const std::string& control_name, int control_unit, int lu,
           std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lchead);
int hedrp1(int lu, const std::string& name, int unit, const std::string& control_name, int control_unit,
           const ModelGrid& model, std::span<float> covpmr, std::span<float> head);
int pelhed(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, std::span<float> head);

// Cell-by-cell flow terms: four blocks of NLAY*NROW*NCOL words, constant
// head, front face, lower face, right face; `FlowStarts` holds their start
// indices in XCMN, `CellFlows` the views of them.
struct FlowStarts {
    std::int64_t lcchdb = 0, lcfffb = 0, lcflfb = 0, lcfrfb = 0;
};
struct CellFlows {
    std::span<float> chdb{}, fffb{}, flfb{}, frfb{};
};
int cbcall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, FlowStarts& flows);
int cbcrp1(int lu, const std::string& budget_name, int budget_unit, const std::string& control_name, int control_unit,
           const ModelGrid& model, std::span<float> covpmr, const CellFlows& flows);
int pelcbc(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, const CellFlows& flows);

// Gridded arrays: one block of NLAY*NROW*NCOL words.
int arrall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lcbudt);
int arrrp1(int lu, const std::string& name, int unit, const std::string& control_name, int control_unit,
           const ModelGrid& model, std::span<float> covpmr, std::span<float> budt);
int pelarr(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, std::span<float> budt);

// Budget terms: one block of NLAY*NROW*NCOL words; pelbud also writes the
// sensitivity table.
int budall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lcbudt);
int budrp1(int lu, const std::string& budget_name, int budget_unit, const std::string& control_name, int control_unit,
           const std::string& params_name, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt);
int pelbud(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, std::span<float> budt);

// Stream reaches: strall takes MAXSTM from the flow model's listing file
// (the line holding "MAXIMUM OF" and "STREAM NODES") and reserves 11*MAXSTM
// words.
int strall(int lu, std::int64_t lenx, const std::string& stream_name, int stream_unit, std::int64_t& isum,
           std::int64_t& maxstm, std::int64_t& lcbudt);
int strrp1(int lu, const std::string& stream_name, int stream_unit, std::int64_t maxstm, std::span<float> covpmr,
           std::span<float> budt);
int pelstr(int lu, const std::string& coverage, std::int64_t maxstm, const ModelGrid& model, std::span<float> budt);

// Sensitivities: senall checks the files as hedall and reserves one block
// of NLAY*NROW*NCOL words.
int senall(const std::string& name, int unit, const std::string& control_name, int control_unit, int lu,
           std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lcbudt);
int senrp1(int lu, const std::string& name, int unit, const std::string& control_name, int control_unit,
           const std::string& params_name, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt);

// Velocity vectors.  velall: MAXNUM := MAXATB*MAXPTS; hands out the four
// flow blocks, the heads (NLAY*NROW*NCOL words each), the porosity and the
// attribute block (MAXNUM words each), in the order of its arguments; fails
// when the words in use exceed `lenx` or when MAXNUM/10 is below NROW*NCOL.
int velall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, int maxatb, int maxpts, std::int64_t& maxnum,
           std::int64_t& isum, FlowStarts& flows, std::int64_t& lchead, std::int64_t& lcporo, std::int64_t& lcatrb);
int velrp1(int lu, const std::string& por_name, int por_unit, const std::string& control_name, int control_unit,
           const ModelGrid& model, std::span<float> poro);
// `laytyp` holds one layer-type code per layer: 0 or 2 bound the saturated
// thickness by the cell top instead of the head.
int pelvel(int lu, const std::string& coverage, std::int64_t maxnum, const ModelGrid& model, std::span<float> covpmr,
           std::span<std::int32_t> laytyp, const CellFlows& flows, std::span<float> head, std::span<float> atrb,
           std::span<float> poro);

}  // namespace converter
