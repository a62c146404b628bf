/*
 * Carries a model grid from its input files into slices of one large work array. dispre reads the
 * grid dimensions and counts the confining beds; disall turns those dimensions into start indexes
 * through lay_out_grid. disrp1 then opens the discretization file again and fills widths and
 * elevations, and disbas fills the IBOUND values and the no-flow head. The two filling steps take
 * a ModelGrid whose spans must already be big enough, so sizing has to come first. The file
 * readers return 0 on success and 1 on failed input, while a span that is too short throws.
 */
#include "converter/framework/discretization.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "arrayio/readers.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/master_array.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;
using platform::units;
constexpr int screen = platform::screen_unit;

// True when open_file reports 0. The two codes are locals, so whatever open_file leaves in them is
// dropped here.
bool open_existing(std::string& name, int& unit) {
    int kind = 1, prompt = 1;
    return open_file(unit, name, kind, prompt) == 0;
}

// The leading blank is part of each tag, since the tag is printed straight after a value. A code
// outside 0 to 5, negative ones included, is not refused; it only prints as NONE SPECIFIED.
std::string_view time_tag(int code) {
    switch (code) {
        case 0: return " UNDEFINED";
        case 1: return " SECONDS";
        case 2: return " MINUTES";
        case 3: return " HOURS";
        case 4: return " DAYS";
        case 5: return " YEARS";
        default: return " NONE SPECIFIED";
    }
}

// Works as time_tag does, with 0 to 3 as the known codes.
std::string_view length_tag(int code) {
    switch (code) {
        case 0: return " UNDEFINED";
        case 1: return " FEET";
        case 2: return " METERS";
        case 3: return " CENTIMETERS";
        default: return " NONE SPECIFIED";
    }
}

void write_screen(std::string_view line) { write_text(screen, line); }

// The format is compiled on the first call and kept, because this runs several times for each
// layer.
void write_layer_step(std::string_view text, int k) {
    static const Format f = Format::compile("(A,I10)");
    platform::write_formatted(screen, f, text, k);
}

// Guards against a caller's sizing mistake, which is why it throws; bad file content is reported
// through return codes instead.
void require(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(std::string("array too small for ") + what);
}

}  // namespace

// Fills the dimensions, the unit codes and ncbl from the head of the file, then closes it, so
// disrp1 must open it for itself. The outputs are set as reading proceeds: after a return of 1
// some may already hold new values and must not be used.
int dispre(int lu, std::string& dis_name, int& dis_unit, int& nlay, int& nrow, int& ncol, int& nper, int& itmuni,
           int& lenuni, int& ncbl) {
    write_module_banner(lu, "DISCRETIZATION PREPARATION MODULE", 40, 2, 2);
    LabelledReader dis(lu, dis_name, 0, "Dispre", false, 128);
    if (!open_existing(dis_name, dis_unit)) {
        dis.terminate();
        return 1;
    }
    dis.set_unit(dis_unit);

    std::string line;
    dis.label("GRUNDEL_DISCRETIZATION_DATA");
    if (!dis.data_line(line)) return 1;
    if (!dis.parse(line, [&](platform::ListReader& rd) {
            rd.i(nlay);
            rd.i(nrow);
            rd.i(ncol);
            rd.i(nper);
            rd.i(itmuni);
            rd.i(lenuni);
        }))
        return 1;

    // Every later size is taken from these three: a grid without a layer, a
    // row or a column has no cells to lay out.
    if (nlay < 1 || nrow < 1 || ncol < 1) {
        write_empty_grid_refusal(lu, nlay, nrow, ncol, dis_name);
        close_file(dis_name);
        dis.terminate();
        return 1;
    }

    dis.label("GRUNDEL_LAYCBD_DATA");
    // Counts the nonzero flags only; their values are not kept here. With nlay 3 and flags 0 1 0,
    // ncbl ends as 1.
    ncbl = 0;
    int found = 0;
    // The flags may be spread over several lines, so lines are taken until nlay flags have been
    // found. The inner loop tests the count too, so words after the last needed flag are ignored.
    while (found < nlay) {
        if (!dis.data_line(line)) return 1;
        std::size_t pos = 0;
        while (found < nlay) {
            pos = line.find_first_not_of(' ', pos);
            if (pos == std::string::npos) break;
            // find gives npos, the largest size, when no blank follows; min turns that into the
            // line end, so the last word is cut correctly.
            const std::size_t end = std::min(line.find(' ', pos), line.size());
            const std::string word = line.substr(pos, end - pos);
            pos = end;
            int flag = 0;
            if (!dis.parse(word, [&](platform::ListReader& rd) { rd.i(flag); })) return 1;
            ++found;
            if (flag != 0) ++ncbl;
        }
    }
    if (!dis.close()) return 1;

    write_blank_lines(lu, 2);
    write_list_title(lu, "MODEL DIMENSION AND PARAMETER LIST");
    write_rule(lu);
    write_value_line(lu, "NUMBER OF MODEL LAYERS", nlay, " NLAY");
    write_value_line(lu, "NUMBER OF MODEL ROWS", nrow, " NROW");
    write_value_line(lu, "NUMBER OF MODEL COLUMNS", ncol, " NCOL");
    write_value_line(lu, "NUMBER OF STRESS PERIODS", nper, " NPER");
    write_value_line(lu, nper == 1 ? "STEADY-STATE GROUND-WATER SIMULATION" : "TRANSIENT GROUND-WATER SIMULATION",
                     nper, " NPER");
    write_value_line(lu, "TIME UNITS GROUND-WATER SIMULATION", itmuni, time_tag(itmuni));
    write_value_line(lu, "LENGTH UNITS GROUND-WATER SIMULATION", lenuni, length_tag(lenuni));
    write_value_line(lu, "NUMBER OF QUASI-3D CONFINING LAYERS", ncbl, " NCBL");
    write_rule(lu);
    write_blank_lines(lu, 2);
    return 0;
}

// The block must hold nrow + ncol widths, because disrp1 stores both directions in it one after
// the other. The product alone is too small for narrow grids: 1 row by 10 columns gives 10, but 11
// widths are stored. For 3 by 4 the product 12 exceeds 7 and is taken.
std::int64_t cell_width_words(int nrow, int ncol) {
    return std::max(words_times(nrow, ncol), words_plus(nrow, ncol));
}

namespace {

void write_operation_parameters(int lu, std::int64_t lenx, std::int64_t isum1, int maxpmr, int nlay, int nrow,
                                int ncol, int ncbl, int nper) {
    write_blank_lines(lu, 2);
    write_list_title(lu, "KORVELIN OPERATION PARAMETERS LIST");
    write_rule(lu);
    write_blank_lines(lu, 2);
    write_value_line(lu, "MAXIMUM DIMENSION OF THE COMMON BLOCK ARRAY", lenx, " LENX");
    write_value_line(lu, "ELEMENTS IN THE COMMON BLOCK ARRAY USED", isum1, " ISUM");
    write_value_line(lu, "MAXIMUM NUMBER OF COVERAGE PARAMETERS", maxpmr, " MAXPMR");
    write_value_line(lu, "NUMBER OF MODEL LAYERS", nlay, " NLAY");
    write_value_line(lu, "NUMBER OF MODEL ROWS", nrow, " NROW");
    write_value_line(lu, "NUMBER OF MODEL COLUMNS", ncol, " NCOL");
    write_value_line(lu, "QUASI-3D CONFINING FLAG", ncbl, " NCBL");
    write_value_line(lu, nper == 0 ? "STEADY-STATE GROUND-WATER SIMULATION" : "TRANSIENT GROUND-WATER SIMULATION",
                     nper, " NPER");
    write_rule(lu);
    write_blank_lines(lu, 2);
}

}  // namespace

// Hands out consecutive stretches of the work array in the order of blocks. On entry isum is the
// first free element, counted from 1; on return it is the first one after the last block. It has
// moved on, and the starts are set, even when the layout turns out not to fit.
int lay_out_grid(int lu, std::int64_t lenx, int maxpmr, const ModelGrid& model, int nper, std::int64_t& isum,
                 std::int64_t lccvpr, std::span<const GridBlock> blocks, std::string_view routine) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol, ncbl = model.ncbl;
    write_module_banner(lu, "ALLOCATION MODULE", 48, 2, 2);
    for (const GridBlock& b : blocks) {
        *b.start = isum;
        // A negative word count takes no room, so a later block can never start before an earlier
        // one. With isum 31 and a block of 12 words, the start is 31 and isum becomes 43.
        isum = words_plus(isum, std::max<std::int64_t>(b.words, 0));
    }
    // The last element in use, one below the next free one.
    const std::int64_t isum1 = isum - 1;

    // Written ahead of the size test so that the listing shows the needed and the available length
    // even when the layout is refused.
    write_operation_parameters(lu, lenx, isum1, maxpmr, nlay, nrow, ncol, ncbl, nper);

    // Exactly lenx elements still fit; only a larger need fails.
    if (isum1 > lenx) return allocation_failure(lu, isum1, lenx, routine);

    write_blank_lines(lu, 2);
    write_list_title(lu, "KORVELIN COMMON BLOCK INDEX LISTING");
    write_rule(lu);
    write_value_line(lu, "STARTING ARRAY INDEX FOR COVERAGE PARAMETERS", lccvpr, " LCCVPR");
    for (const GridBlock& b : blocks) write_value_line(lu, b.label, *b.start, b.tag);
    write_value_line(lu, "TOTAL NUMBER OF ELEMENTS USED IN COMMON BLOCK", isum1, " ISUM1");
    write_rule(lu);
    write_blank_lines(lu, 2);
    return 0;
}

// Reports to the screen and the listing only. Closing the file and ending the read stay with the
// caller.
void write_empty_grid_refusal(int lu, int nlay, int nrow, int ncol, const std::string& file_name) {
    static const Format f = Format::compile(
        "(//,' Grid dimensions NLAY, NROW, NCOL of',3I12,' in file ',A,' must each be at least 1')");
    platform::write_formatted(screen, f, nlay, nrow, ncol, first_word(file_name));
    platform::write_formatted(lu, f, nlay, nrow, ncol, first_word(file_name));
}

// Sizes the blocks from the grid and leaves the placing to lay_out_grid. For 2 layers, 3 rows and
// 4 columns the blocks take 2, 2, 12, 24, 24, 24, 24 and 24 words, 136 in all; from isum 31 the
// last element used is 166.
int disall(int lu, std::int64_t lenx, int maxpmr, const ModelGrid& model, int nper, std::int64_t& isum,
           std::int64_t lccvpr, GridStarts& starts) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    // References into starts, so the addresses put in the table below let lay_out_grid write the
    // results directly into the caller's structure.
    std::int64_t &laycon = starts.laycon, &laycbd = starts.laycbd, &lcdelx = starts.lcdelx, &lcibou = starts.lcibou;
    std::int64_t &lcrwcl = starts.lcrwcl, &lczbot = starts.lczbot, &lcztop = starts.lcztop, &lczcon = starts.lczcon;
    const std::int64_t layer = words_times(nrow, ncol);
    const std::int64_t ncell = words_times(layer, nlay);
    // The order here fixes both the position in the work array and the order of the index listing.
    const GridBlock blocks[] = {
        {&laycon, nlay, "STARTING ARRAY INDEX FOR LAYER TYPE CODES", " LAYCON"},
        {&laycbd, nlay, "STARTING ARRAY INDEX FOR CONFINING LAYER CODES", " LAYCBD"},
        {&lcdelx, cell_width_words(nrow, ncol), "STARTING ARRAY INDEX FOR CELL WIDTHS", " LCDELX"},
        {&lcibou, ncell, "STARTING ARRAY INDEX FOR IBOUND ARRAY", " LCIBOU"},
        {&lcrwcl, words_times(2, layer), "STARTING ARRAY INDEX FOR CELL ROW AND COLUMN", " LCRWCL"},
        {&lczbot, ncell, "STARTING ARRAY INDEX FOR CELL BOTTOM ELEVATION", " LCZBOT"},
        {&lcztop, ncell, "STARTING ARRAY INDEX FOR CELL TOP ELEVATION", " LCZTOP"},
        {&lczcon, ncell, "STARTING ARRAY INDEX FOR CONFINING BOTTOMS", " LCZCON"},
    };
    return lay_out_grid(lu, lenx, maxpmr, model, nper, isum, lccvpr, blocks, "Disall");
}

// Reads the file strictly in sequence, so the order of the reads below is the order of the data in
// the file and cannot be rearranged. The dimensions come from model, not from the file's first
// record.
int disrp1(int lu, std::string& dis_name, int& dis_unit, const ModelGrid& model) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<std::int32_t> laycon = model.laycon;
    const std::span<float> delx = model.delx, zbot = model.zbot, ztop = model.ztop, zcon = model.zcon;
    const std::size_t layer = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
    const std::size_t ncell = layer * static_cast<std::size_t>(nlay);
    // Needed besides the size tests: with a zero dimension the required sizes shrink and a grid
    // without cells could pass them. All these checks run before the file is opened, so a throw
    // leaves no open file behind.
    require(nlay >= 1 && nrow >= 1 && ncol >= 1, "an empty grid");
    require(laycon.size() >= static_cast<std::size_t>(nlay), "the confining-bed flags");
    require(delx.size() >= static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol), "the cell widths");
    require(zbot.size() >= ncell && ztop.size() >= ncell && zcon.size() >= ncell, "the elevations");

    write_module_banner(lu, "DISCRETIZATION READ/PREPARE MODULE", 35, 3, 3);
    LabelledReader dis(lu, dis_name, 0, "Disrp1", true, 132);
    if (dis_unit <= 0) {
        static const std::string none = "      .No GRUNDEL discretization file specified Name file";
        write_screen(none);
        write_text(lu, none);
        dis.terminate();
        return 1;
    }
    if (!open_existing(dis_name, dis_unit)) {
        dis.terminate();
        return 1;
    }
    dis.set_unit(dis_unit);

    std::string line;
    dis.label("GRUNDEL discretization ITEM 0");
    // The dimension record is read only to get past it.
    if (!dis.data_line(line)) return 1;
    dis.label("GRUNDEL confining layer ITEM 2");
    if (!dis.data_line(line)) return 1;
    std::span<std::int32_t> flags = laycon.first(static_cast<std::size_t>(nlay));
    if (!dis.parse(line, [&](platform::ListReader& rd) { rd.i(flags); })) return 1;
    // The flags are kept with their sign reversed in laycon. Zero stays zero, so the test for a
    // confining bed further down is unaffected.
    for (std::int32_t& f : flags) f = -f;

    write_screen("      .Processing for cell widths along rows (x-direction)");
    // delx holds the ncol widths along a row first, then the nrow widths along a column. With 4
    // columns, element 4 is the first DELC value.
    arrayio::u1drel(delx.first(static_cast<std::size_t>(ncol)), "                    DELR", ncol, dis_unit, lu);
    write_screen("      .Processing for cell widths along columns (y-direction)");
    arrayio::u1drel(delx.subspan(static_cast<std::size_t>(ncol), static_cast<std::size_t>(nrow)),
                    "                    DELC", nrow, dis_unit, lu);
    // Every position in a cell is measured in its widths: a width of zero or
    // less would make the local coordinates of the particle coverages
    // infinite or meaningless.
    for (int n = 0; n < ncol + nrow; ++n) {
        const float w = delx[static_cast<std::size_t>(n)];
        // Written as a test for the good case so that a NaN, which compares false, is refused
        // along with zero and negative widths.
        if (w > 0.0f) continue;
        static const Format f = Format::compile("(//,A,1PE14.6,A)");
        const bool row = n < ncol;
        // Turns the joint index into the 1-based number within its own direction: with 4 columns,
        // n = 3 is DELR(4) and n = 5 is DELC(2).
        const std::string what = std::string(" Cell width ") + (row ? "DELR(" : "DELC(") +
                                 std::to_string(row ? n + 1 : n - ncol + 1) + ") =";
        const std::string where = " in file " + first_word(dis_name) + " must be greater than 0";
        platform::write_formatted(screen, f, what, w, where);
        platform::write_formatted(lu, f, what, w, where);
        close_file(dis_name);
        dis.terminate();
        return 1;
    }

    write_screen("      .Processing Elevations....");
    for (int k = 1; k <= nlay; ++k) {
        const std::size_t first = static_cast<std::size_t>(k - 1) * layer;
        // Only the top of layer 1 is read from the file; the top of each lower layer is derived
        // from the layer above it.
        if (k == 1) {
            write_layer_step("      ..top of layer ", k);
            arrayio::u2drel(ztop.subspan(first, layer), "    TOP LAYER ELEVATIONS", nrow, ncol, k, dis_unit, lu);
        }
        write_layer_step("      ..bottom of layer ", k);
        arrayio::u2drel(zbot.subspan(first, layer), " BOTTOM LAYER ELEVATIONS", nrow, ncol, k, dis_unit, lu);
        if (flags[static_cast<std::size_t>(k - 1)] != 0) {
            write_layer_step("      ..bottom of confining layer ", k);
            arrayio::u2drel(zcon.subspan(first, layer), "  BOTTOM CONFINING LAYER", nrow, ncol, k, dis_unit, lu);
        } else {
            // Without a confining bed its bottom is set to the layer bottom, a bed of zero
            // thickness. This keeps zcon filled for every layer and lets the next step use it
            // without a case distinction.
            std::copy_n(zbot.begin() + static_cast<std::ptrdiff_t>(first), layer,
                        zcon.begin() + static_cast<std::ptrdiff_t>(first));
        }
        if (k < nlay) {
            write_layer_step("      ..top of layer ", k);
            // The next layer begins where the confining bed ends. With a layer bottom of 50 and a
            // bed bottom of 45 the next top is 45; without a bed it is 50. The last layer is left
            // out, as the copy would run past the end of ztop.
            std::copy_n(zcon.begin() + static_cast<std::ptrdiff_t>(first), layer,
                        ztop.begin() + static_cast<std::ptrdiff_t>(first + layer));
        }
    }
    if (!dis.close()) return 1;
    return 0;
}

// Fills ibound layer by layer and stores the no-flow head in covpmr. As in disrp1, the reads
// follow the file order.
int disbas(int lu, std::string& bas_name, int& bas_unit, const ModelGrid& model, std::span<float> covpmr) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<std::int32_t> ibound = model.ibound;
    const std::size_t layer = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol);
    require(nlay >= 1 && nrow >= 1 && ncol >= 1, "an empty grid");
    require(ibound.size() >= layer * static_cast<std::size_t>(nlay), "IBOUND");
    // The no-flow head is slot 15, the only slot written here.
    require(covpmr.size() >= 15, "the coverage parameters");

    write_module_banner(lu, "BASIC PACKAGE READ/PREPARE MODULE", 35, 3, 3);
    LabelledReader bas(lu, bas_name, 0, "Disbas", true, 132);
    if (bas_unit <= 0) {
        static const std::string none = "      .No GRUNDEL Basic file specified Name file";
        write_screen(none);
        write_text(lu, none);
        bas.terminate();
        return 1;
    }
    if (!open_existing(bas_name, bas_unit)) {
        bas.terminate();
        return 1;
    }
    bas.set_unit(bas_unit);
    write_screen("      ..GRUNDEL Basic file specified " + first_word(bas_name) + " file");

    std::string line;
    bas.label("GRUNDEL Basic Package");
    // Passes over the leading lines that start with #, echoing each one. The loop ends on the
    // first other line, an empty one included, and that line stays in the buffer as the options
    // record, so it must not be read again.
    do {
        if (!bas.line(line)) return 1;
        write_screen(" Buffer " + trimmed(line));
    } while (!line.empty() && line[0] == '#');
    bas.label("GRUNDEL Options ITEM 1");
    write_screen(" Options " + trimmed(line));

    bas.label("GRUNDEL Ibound ITEM 2");
    for (int k = 1; k <= nlay; ++k) {
        write_layer_step("      ..ibound array for layer ", k);
        arrayio::u2dint(ibound.subspan(static_cast<std::size_t>(k - 1) * layer, layer), "          BOUNDARY ARRAY",
                        nrow, ncol, k, bas_unit, lu);
    }

    bas.label("GRUNDEL Options ITEM 3");
    if (!bas.line(line)) return 1;
    float hnoflo = 0.0f;
    if (!bas.parse(line, [&](platform::ListReader& rd) { rd.r(hnoflo); })) return 1;
    static const Format f_hnoflo = Format::compile("(' HNOFLO ',F20.6)");
    platform::write_formatted(screen, f_hnoflo, hnoflo);
    // Stored only after the value has parsed; a failed read leaves the slot as it was.
    pmr(covpmr).noflow_head() = hnoflo;

    if (!bas.close()) return 1;
    return 0;
}

}  // namespace converter
