#pragma once
// The older way of obtaining the grid: from the tracker's main data file
// instead of the flow model's DIS and BAS6 files.  Used together, the three
// routines run in the order pelbas, pelall, pelrp1; the converter's main
// program takes the DIS and BAS6 path and calls none of them.  Each returns
// 0 on success and 1 on failure (after its messages).  `ln` is the
// listing-file name (not used), `lu` the listing unit; file names are
// blank-padded texts ending at their first blank; the unit variables may be
// made positive by their opens.
#include <cstdint>
#include <span>
#include <string>

namespace converter {

// Reads record 1 of the main data file (NCOL, NROW, NLAY, NCBL, IGRID,
// NPER, the file's size limit, which is not kept, HNOFLO, HDRY) and lists
// the grid sizes.  NPER is 0 and the heads 1.0E30 unless the record gives
// them.
int pelbas(const std::string& ln, int lu, std::string& main_name, int& main_unit, int& nlay, int& nrow,
           int& ncol, int& ncbl, int& igrid, int& nper, float& hnoflo, float& hdry);

// Lays out the grid arrays of the older path from ISUM (advanced past them):
// LAYCON (NLAY), LCDELX (cell_width_words of discretization.hpp: the NCOL +
// NROW cell widths and at least NROW*NCOL words), LCDELZ (NLAY), LCDZCB
// (NLAY), LCIBOU (NCELL), LCRWCL (2*NROW*NCOL), LCZBOT, LCZTOP, LCPORO
// (NCELL each), NCELL being NROW*NCOL*NLAY.  Lists the sizes and the start
// indices; fails when the words in use exceed `lenx`.
int pelall(int lu, std::int64_t lenx, int maxpmr, int nlay, int nrow, int ncol, int ncbl, int nper,
           std::int64_t& isum, std::int64_t lccvpr, std::int64_t& laycon, std::int64_t& lcdelx,
           std::int64_t& lcdelz, std::int64_t& lcdzcb, std::int64_t& lcibou, std::int64_t& lcrwcl,
           std::int64_t& lczbot, std::int64_t& lcztop, std::int64_t& lcporo);

// Reads the main data file as far as the porosity: the layer type codes,
// the confining-bed flags or thicknesses, the cell widths, the elevations
// (only where the coverage option and orientation need them; otherwise they
// are skipped), IBOUND and, for option 8, the porosity.  Sets the
// particle-file format code COVPMR(MAXPMR-4) from the options line.  When
// layer 1 is unconfined (LAYCON(1) = 1) and elevations are needed, its tops
// are the simulated heads of the head file (negative unit: binary; positive:
// text read under the head-control file).
int pelrp1(const std::string& ln, int lu, std::string& main_name, int& main_unit, std::string& head_name,
           int& head_unit, std::string& head_control_name, int& head_control_unit, int option,
           int orientation, int nlay, int nrow, int ncol, int ncbl, int igrid, int maxpmr,
           std::span<float> covpmr, std::span<std::int32_t> laycon, std::span<float> delx,
           std::span<float> delz, std::span<float> dzcb, std::span<std::int32_t> ibound,
           std::span<float> zbot, std::span<float> ztop, std::span<float> poro);

}  // namespace converter
