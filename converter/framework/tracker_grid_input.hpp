#pragma once
// The older way of obtaining the grid: from the tracker's main data file
// instead of the flow model's DIS and BAS6 files.  Used together, the three
// routines run in the order pelbas, pelall, pelrp1; the converter's main
// program takes the DIS and BAS6 path and calls none of them.  Each returns
// 0 on success and 1 on failure (after its messages).  `lu` is the listing
// unit; file names are blank-padded texts ending at their first blank; the
// unit variables may be made positive by their opens.
#include <cstdint>
#include <span>
#include <string>

#include "converter/framework/discretization.hpp"
#include "converter/framework/name_file.hpp"

namespace converter {

// Reads record 1 of the main data file (NCOL, NROW, NLAY, NCBL, IGRID,
// NPER, the file's size limit, which is not kept, HNOFLO, HDRY) and lists
// the grid sizes.  NPER is 0 and the heads 1.0E30 unless the record gives
// them.
int pelbas(int lu, std::string& main_name, int& main_unit, int& nlay, int& nrow, int& ncol, int& ncbl, int& igrid,
           int& nper, float& hnoflo, float& hdry);

// The start indices in XCMN of the grid arrays that pelall lays out.
struct TrackerGridStarts {
    std::int64_t laycon = 0, lcdelx = 0, lcdelz = 0, lcdzcb = 0, lcibou = 0, lcrwcl = 0, lczbot = 0, lcztop = 0,
                 lcporo = 0;
};

// Lays out the grid arrays of the older path, of the sizes of `model`, from
// ISUM (advanced past them), setting `starts`: LAYCON (NLAY), LCDELX
// (cell_width_words of discretization.hpp: the NCOL + NROW cell widths and
// at least NROW*NCOL words), LCDELZ (NLAY), LCDZCB (NLAY), LCIBOU (NCELL),
// LCRWCL (2*NROW*NCOL), LCZBOT, LCZTOP, LCPORO (NCELL each), NCELL being
// NROW*NCOL*NLAY.  Lists the sizes and the start indices; fails when the
// words in use exceed `lenx`.
int pelall(int lu, std::int64_t lenx, int maxpmr, const ModelGrid& model, int nper, std::int64_t& isum,
           std::int64_t lccvpr, TrackerGridStarts& starts);

// Reads the main data file as far as the porosity: the layer type codes,
// the confining-bed flags or thicknesses, the cell widths, the elevations
// (only where the coverage option and orientation need them; otherwise they
// are skipped), IBOUND and, for option 8, the porosity.  Sets the
// particle-file format code COVPMR(MAXPMR-4) from the options line.  When
// layer 1 is unconfined (LAYCON(1) = 1) and elevations are needed, its tops
// are the simulated heads of the head file (negative unit: binary; positive:
// text read under the head-control file).
int pelrp1(int lu, FileSlot& main, FileSlot& head, FileSlot& head_control, int option, int orientation, int igrid,
           int maxpmr, std::span<float> covpmr, const ModelGrid& model, std::span<float> delz, std::span<float> dzcb,
           std::span<float> poro);

}  // namespace converter
