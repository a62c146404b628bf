#pragma once
// Grid, cross-section and contour coverages: the operations that the
// converter's main program calls.  Every operation returns 0 on success and
// 1 on failure, after printing its own termination line.
//
// Arguments follow one pattern: `lu` is the listing unit, names are
// blank-padded texts, a negative unit marks an unformatted file, word
// counts and start indices into XCMN are 64-bit integers, `model` is the
// grid (discretization.hpp) and every other array is the slice of XCMN
// that starts at its start index (integer tables as int32, real tables as
// float).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "converter/framework/discretization.hpp"

namespace converter {

// The cells a followed particle crosses, in path order (one entry per visit
// of a cell stack), with the horizontal path length in each, in model
// units: what the particle-path profile hands to the cross section and to
// the cell-value tables of that orientation.
struct PathCells {
    std::vector<std::int32_t> column_row;  // (column, row) of each entry
    std::vector<float> lengths;            // the path length in each entry's cell
};

// Reserves the contour tables from `isum` (advanced past them), in this
// order: the values to contour `lcbudt` (NLAY*NROW*NCOL), the mesh values
// `lccntr` (MAXCOL*MAXROW), the node coordinates `lcxnod` (MAXXND) and
// `lcynod` (MAXYND), and the mesh marks `lcibrm`, `lcmbnd` (MAXCOL*MAXROW
// each).  The mesh sizes follow the orientation: map view (below 1 or above
// 3) NROW by NCOL, a row profile NLAY by NCOL, a column profile NLAY by
// NROW, a particle path NLAY by NROW*NCOL (MAXXND and MAXYND 0 then; that
// orientation is refused later).  Fails when the words in use exceed `lenx`.
int conall(int lu, std::int64_t lenx, int orientation, int nlay, int nrow, int ncol, std::int64_t& isum,
           std::int64_t& maxcol, std::int64_t& maxrow, std::int64_t& maxxnd, std::int64_t& maxynd,
           std::int64_t& lcbudt, std::int64_t& lccntr, std::int64_t& lcxnod, std::int64_t& lcynod,
           std::int64_t& lcibrm, std::int64_t& lcmbnd);

// Reads the values to contour for stress period COVPMR(13), time step
// COVPMR(14), under the label on line 12 of the coverage parameters file.
int conrp1(int lu, const std::string& data_name, int data_unit, const std::string& control_name, int control_unit,
           const std::string& params_name, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt);

// Writes the contour line coverage at interval COVPMR(1).
int pelcon(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<float> budt, std::int64_t maxrow, std::int64_t maxcol, std::int64_t maxxnd, std::int64_t maxynd,
           std::span<std::int32_t> ibrm, std::span<std::int32_t> mbnd, std::span<float> cntr, std::span<float> xnod,
           std::span<float> ynod);

// Writes the true cross-section polygon coverage along row or column
// COVPMR(11), or along the first COVPMR(11) cells of the particle path
// `path`; sets the profile datum COVPMR(30).
int pelcrs(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr, const PathCells& path);

// Writes the normalized cross-section coverage (layer-averaged elevations);
// also sets COVPMR(28) and COVPMR(29).  It follows rows and columns only:
// a particle path gives a section without profile cells.
int pelnor(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr);

// Writes the model-grid polygon coverage in map view.
int pelgrd(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr);

}  // namespace converter
