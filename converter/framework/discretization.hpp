#pragma once
// The model grid of the converter: the discretization file (DIS) and the
// basic-package file (BAS6) of the flow model, and the layout of the grid
// arrays in XCMN.  All four routines return 0 on success and 1 on failure
// (after their messages).  `lu` is the listing unit.  The unit variables are the main program's slots; the
// open may make them positive.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace converter {

// The model grid that the grid readers fill and the readers and creators of
// the coverages take: the sizes and the views on XCMN of the grid arrays,
// made once after the grid layout.  An array that a routine does not need
// may be left empty.
struct ModelGrid {
    int nlay = 0, nrow = 0, ncol = 0, ncbl = 0;
    std::span<std::int32_t> laycon{};  // NLAY: the negated confining-bed flags
    std::span<std::int32_t> laycbd{};  // NLAY: the confining-layer codes block
    std::span<float> delx{};           // DELR (NCOL), then DELC (NROW), then room for path lengths
    std::span<std::int32_t> ibound{};  // NCELL, NCELL being NROW*NCOL*NLAY
    std::span<float> zbot{};           // NCELL: cell bottoms
    std::span<float> ztop{};           // NCELL: cell tops
    std::span<float> zcon{};           // NCELL: confining-bed bottoms
};

// Pre-reads the DIS file: the grid dimensions, the time- and length-unit
// codes and the number of confining beds NCBL; lists them.  A grid whose
// NLAY, NROW or NCOL is below 1 is refused.
int dispre(int lu, std::string& dis_name, int& dis_unit, int& nlay, int& nrow, int& ncol, int& nper, int& itmuni,
           int& lenuni, int& ncbl);

// Words of the cell-width block at LCDELX: the NCOL + NROW cell widths, and
// room for the path length of every cell of a particle path.
std::int64_t cell_width_words(int nrow, int ncol);

// One block of the grid arrays: the start index that the layout sets, its
// size in words (a negative size takes no words) and its line in the index
// listing.
struct GridBlock {
    std::int64_t* start;
    std::int64_t words;
    std::string_view label;
    std::string_view tag;
};

// The layout that disall and pelall (tracker_grid_input.hpp) share: the allocation
// banner; the blocks handed out in order from ISUM (advanced past them);
// the "KORVELIN OPERATION PARAMETERS LIST" of the sizes; the failure of
// `routine` when the words in use exceed `lenx`; otherwise the "KORVELIN
// COMMON BLOCK INDEX LISTING": LCCVPR, a line per block and ISUM1.
int lay_out_grid(int lu, std::int64_t lenx, int maxpmr, const ModelGrid& model, int nper, std::int64_t& isum,
                 std::int64_t lccvpr, std::span<const GridBlock> blocks, std::string_view routine);

// The refusal of a grid whose NLAY, NROW or NCOL is below 1, read from the
// file `file_name`: one message on the console and on the listing unit.
void write_empty_grid_refusal(int lu, int nlay, int nrow, int ncol, const std::string& file_name);

// The start indices in XCMN of the grid arrays that disall lays out.
struct GridStarts {
    std::int64_t laycon = 0, laycbd = 0, lcdelx = 0, lcibou = 0, lcrwcl = 0, lczbot = 0, lcztop = 0, lczcon = 0;
};

// Lays out the grid arrays of the sizes of `model` from ISUM (advanced past
// them), setting `starts`: LAYCON (NLAY), LAYCBD (NLAY), LCDELX
// (cell_width_words), LCIBOU (NCELL), LCRWCL (2*NROW*NCOL), LCZBOT, LCZTOP,
// LCZCON (NCELL each), NCELL being NROW*NCOL*NLAY.  Lists the sizes and the
// start indices; fails when the words in use exceed `lenx`.
int disall(int lu, std::int64_t lenx, int maxpmr, const ModelGrid& model, int nper, std::int64_t& isum,
           std::int64_t lccvpr, GridStarts& starts);

// Reads the DIS file in full into the grid's views: the negated
// confining-bed flags into `laycon` (NLAY), DELR then DELC into `delx` (at
// least NCOL + NROW), and the bottom, top and confining-bed bottom of every
// cell (NCELL each).
int disrp1(int lu, std::string& dis_name, int& dis_unit, const ModelGrid& model);

// Reads the BAS6 file: IBOUND of every layer (NCELL) into the grid's view and the no-flow head,
// which replaces COVPMR(15).
int disbas(int lu, std::string& bas_name, int& bas_unit, const ModelGrid& model, std::span<float> covpmr);

}  // namespace converter
