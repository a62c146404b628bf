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

// The contour tables that conall reserves in XCMN: the mesh sizes and the
// start indices.
struct ContourTables {
    std::int64_t maxcol = 0, maxrow = 0, maxxnd = 0, maxynd = 0;
    std::int64_t lcbudt = 0, lccntr = 0, lcxnod = 0, lcynod = 0, lcibrm = 0, lcmbnd = 0;
};

// The contour mesh the contour coverage works in: its sizes and the views of
// the mesh values `cntr`, the mesh marks `ibrm` and `mbnd` (MAXCOL*MAXROW
// each) and the node coordinates `xnod` (MAXXND) and `ynod` (MAXYND).
struct ContourMesh {
    std::int64_t maxrow = 0, maxcol = 0, maxxnd = 0, maxynd = 0;
    std::span<std::int32_t> ibrm{}, mbnd{};
    std::span<float> cntr{}, xnod{}, ynod{};
};

// Reserves the contour tables of the grid's sizes from `isum` (advanced past
// them) into `tables`, in this order: the values to contour `lcbudt` (NLAY*NROW*NCOL), the mesh values
// `lccntr` (MAXCOL*MAXROW), the node coordinates `lcxnod` (MAXXND) and
// `lcynod` (MAXYND), and the mesh marks `lcibrm`, `lcmbnd` (MAXCOL*MAXROW
// each).  The mesh sizes follow the orientation: map view (below 1 or above
// 3) NROW by NCOL, a row profile NLAY by NCOL, a column profile NLAY by
// NROW, a particle path NLAY by NROW*NCOL (MAXXND and MAXYND 0 then; that
// orientation is refused later).  Fails when the words in use exceed `lenx`.
int conall(int lu, std::int64_t lenx, int orientation, const ModelGrid& model, std::int64_t& isum,
           ContourTables& tables);

// Reads the values to contour for stress period COVPMR(13), time step
// COVPMR(14), under the label on line 12 of the coverage parameters file.
int conrp1(int lu, const std::string& data_name, int data_unit, const std::string& control_name, int control_unit,
           const std::string& params_name, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt);

// Writes the contour line coverage of the values `budt` at interval
// COVPMR(1).
int pelcon(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt,
           const ContourMesh& contour_mesh);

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
