// Velocity data: the allocator of the velocity-vector coverage, which
// reserves the four face-flow blocks, the heads, the porosity and the
// velocity attribute block, and the porosity reader.
#include <string>
#include <string_view>

#include "arrayio/readers.hpp"
#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/master_array.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

using namespace celltables;

namespace {

// Space is laid out first and filled later: velall turns grid and table sizes into consecutive
// start indexes within one big array, and velrp1 fills a porosity span handed to it by the caller.
// The running index isum links velall to the reservations made before and after it. Both functions
// report on the listing unit, repeat their failures on the console, and return a status in which 0
// means success. The two share no file-level state, so the caller must stop on a bad status from
// velall before using its indexes.
const std::string velocity_package = "          VELOCITY GIS OUTPUT PACKAGE";

// The module banner with two empty lines before it and two after it.
void write_allocation_banner(int lu) {
    const std::string lead(30, ' ');
    write_blank_lines(lu, 2);
    write_rule(lu);
    write_text(lu, lead + velocity_package);
    write_rule(lu);
    write_text(lu, lead + version_line());
    write_rule(lu, '*');
    write_rule(lu);
    write_text(lu, lead + "               ALLOCATION MODULE ");
    write_rule(lu, '=');
    write_blank_lines(lu, 2);
}

// The grid does not fit the velocity blocks: the message, the hint and the
// termination line, on the listing and then on the console.
int grid_too_large(int lu) {
    for (int unit : {lu, platform::screen_unit}) {
        write_after_blank_lines(unit, 2, "    ***CELL ARRAY MUST BE DIMENSIONED LARGER***");
        write_text(unit, " Increase maxpts or maxatb ");
        write_after_blank_lines(unit, 2, " Abnormal termination of Velall_Subroutine");
    }
    // Callers return this value directly as their own failure status.
    return 1;
}

}  // namespace

// Every start index and isum are updated before the size checks at the end, so a nonzero result
// still leaves them changed. The index listing is also written first, which lets a user see the
// sizes that led to a failure.
int velall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, int maxatb, int maxpts, std::int64_t& maxnum,
           std::int64_t& isum, FlowStarts& flows, std::int64_t& lchead, std::int64_t& lcporo, std::int64_t& lcatrb) {
    // References, so each reservation below lands directly in the caller's flows.
    std::int64_t &lcchdb = flows.lcchdb, &lcfffb = flows.lcfffb, &lcflfb = flows.lcflfb, &lcfrfb = flows.lcfrfb;
    write_allocation_banner(lu);

    const std::int64_t nrcl = cell_count(nlay, nrow, ncol);
    const std::int64_t nrc = cell_count(1, nrow, ncol);
    // This product sizes both the porosity and the attribute block, whatever the number of cells
    // in the grid.
    maxnum = words_times(maxatb, maxpts);
    // Integer division allows ten words per cell of one layer, more than the eight that pelvel
    // stores for each cell it visits.
    const std::int64_t maxgrd = maxnum / 10;
    const std::int64_t first = isum;
    // The order of the reservations fixes the layout. With isum at 1, a grid of 2 x 3 x 4 cells
    // and maxnum 120, the flows start at 1, 25, 49 and 73, the heads at 97, porosity at 121 and
    // attributes at 241; isum ends at 361.
    lcchdb = reserve(isum, nrcl);
    lcfffb = reserve(isum, nrcl);
    lcflfb = reserve(isum, nrcl);
    lcfrfb = reserve(isum, nrcl);
    lchead = reserve(isum, nrcl);
    lcporo = reserve(isum, maxnum);
    lcatrb = reserve(isum, maxnum);

    write_rule(lu);
    write_text(lu, std::string(30, ' ') + "         CELL VELOCITY VECTORS PACKAGE");
    write_rule(lu);
    write_text(lu, std::string(30, ' ') + version_line());
    write_rule(lu, '*');
    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(38, ' ') + "COMMON BLOCK INDEX LISTING");
    write_rule(lu);
    write_value_line(lu, "MAXIMUM DIMENSION OF THE COMMON BLOCK ARRAY    ", lenx, " LENX");
    write_value_line(lu, "MAXIMUM NUMBER OF CELL VECTOR TERMS ATTRIBUTES ", maxnum, " MAXNUM");
    write_value_line(lu, "MAXIMUM NUMBER OF CELLS IN MODEL GRID          ", maxgrd, " MAXGRD");
    write_value_line(lu, "STARTING ARRAY INDEX FOR CONSTANT HEAD TERMS   ", lcchdb, " LCCHDB");
    write_value_line(lu, "STARTING ARRAY INDEX FOR FLOW FRONT FACE TERMS ", lcfffb, " LCFFFB");
    write_value_line(lu, "STARTING ARRAY INDEX FOR FLOW LOWER FACE TERMS ", lcflfb, " LCFLFB");
    write_value_line(lu, "STARTING ARRAY INDEX FOR FLOW RIGHT FACE TERMS ", lcfrfb, " LCFRFB");
    write_value_line(lu, "STARTING ARRAY INDEX FOR HEAD TERMS            ", lchead, " LCHEAD");
    write_value_line(lu, "STARTING ARRAY INDEX FOR POROSITY TERMS        ", lcporo, " LCPORO");
    write_value_line(lu, "STARTING ARRAY INDEX FOR ATTRIBUTE TERMS       ", lcatrb, " LCATRB");
    write_rule(lu);
    write_blank_lines(lu, 1);
    // The first figure is this package's own share, the next one the total so far. Entering with
    // isum at 1001 and leaving with 1361 prints 360 and then 1360.
    write_text(lu, std::string(10, ' ') + int_field(isum - first, 8) +
                       " ELEMENTS IN COMMON BLOCK ARRAY USED FOR CELL VELOCITY VECTORS PACKAGE");
    write_text(lu, std::string(10, ' ') + int_field(isum - 1, 8) + " ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF " +
                       int_field(lenx, 10));
    write_rule(lu);

    // isum is the next free index, counted from 1, so isum - 1 words are in use and an exact fit
    // passes.
    if (isum - 1 > lenx) return allocation_failure(lu, isum - 1, lenx, "Velall");
    // For 100 rows and 100 columns, maxnum must reach 100000; 99999 gives maxgrd 9999 and fails.
    if (maxgrd < nrc) return grid_too_large(lu);
    // The porosity of every cell must fit its block too: a grid of more
    // cells than MAXNUM (more than about ten layers of the largest layer)
    // would spill the porosity into the attribute block.
    if (nrcl > maxnum) return grid_too_large(lu);
    return 0;
}

// Missing units and failed opens or closes return 1 after a termination message, whereas an
// impossible grid goes to platform::bad_value. Both units and the size of poro are checked before
// any file is opened.
int velrp1(int lu, const std::string& por_name, int por_unit, const std::string& control_name, int control_unit,
           const ModelGrid& model, std::span<float> poro) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::string word = "Velrp1_Subroutine";
    const std::string term = "POROSITY";
    write_blank_lines(lu, 2);
    gis::write_banner(lu, "          CELL-BY-CELL POROSITY TERMS PACKAGE", "                  READ/PREPARE MODULE ");
    console_then_listing(lu, {"      ..reading text formatted cell_by_cell  porosity terms "});

    auto fail = [&] {
        write_reader_termination(lu, word);
        return 1;
    };
    if (por_unit <= 0) {
        console_then_listing(lu, {"      ..No file containing cell_by_cell " + term +
                                  " terms specified in KORVELIN name file"});
        return fail();
    }
    // The porosity file alone is not enough, because u2drel takes its control lines from this
    // second unit.
    if (control_unit <= 0) {
        console_then_listing(lu, {"      ..Can not read text formatted cell_by_cell " + term + " terms ",
                                  "      ....recorded in file " + first_word(por_name),
                                  "      ....on unit " + int_field(por_unit, 10),
                                  "      ..Need file containing U2DREL control lines for format of cell-by-cell " +
                                      term + " file"});
        close_file(por_name);
        return fail();
    }
    // This comes before the casts to size_t below, where a negative dimension would turn into a
    // huge count.
    if (nlay < 1 || nrow < 1 || ncol < 1)
        platform::bad_value("The porosity cannot be read for a grid of " + std::to_string(nlay) + " layers, " +
                            std::to_string(nrow) + " rows and " + std::to_string(ncol) + " columns");
    need_cells(poro, nlay, nrow, ncol, "porosity");

    // Working copies of the const parameters; the messages, the reads and the closes below use the
    // names and units as open_file leaves them.
    std::string control = control_name;
    int cunit = control_unit;
    int kind = 1;
    int prompt = 1;
    if (open_file(cunit, control, kind, prompt) != 0) return fail();
    std::string data = por_name;
    int dunit = por_unit;
    // Set again so that the second open starts from the same values, whatever the first call left
    // in them.
    kind = 1;
    prompt = 1;
    if (open_file(dunit, data, kind, prompt) != 0) return fail();

    const std::string file_line = "      ....recorded in file " + first_word(data);
    const std::string unit_line = "      ....on unit " + int_field(dunit, 10);
    write_text(platform::screen_unit, file_line);
    write_text(platform::screen_unit, unit_line);
    write_text(platform::screen_unit, "      ..using control lines ");
    write_text(platform::screen_unit, "      ....recorded in file " + first_word(control));
    write_text(lu, file_line);
    write_text(lu, unit_line);
    write_text(lu, "      ..using control lines ");
    write_text(lu, "      ..recorded in file " + first_word(control));

    // Each factor is widened before the multiplication, so the product is not formed in int.
    const std::size_t layer = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
    // Layers count from 1 and lie one after another in poro: with 3 rows and 4 columns, layer 2
    // fills elements 12 to 23. Only the control unit is passed, so the data file must already be
    // open for the control lines to refer to it.
    for (int k = 1; k <= nlay; ++k)
        arrayio::u2drel(poro.subspan(static_cast<std::size_t>(k - 1) * layer, layer), "                POROSITY",
                        nrow, ncol, k, cunit, lu);

    // A failed close makes the whole read fail, even though poro has been filled by then.
    if (close_file(data) != 0 || close_file(control) != 0) return fail();
    return 0;
}

}  // namespace converter
