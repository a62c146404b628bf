// The contour option's allocator and reader: conall lays out the values to
// contour and the five tables of the contour mesh in XCMN; conrp1 reads the
// values under the header text on line 12 of the coverage parameters file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "arrayio/fmtctl.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/parameters_file.hpp"
#include "converter/framework/master_array.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;

// Shared by conall and conrp1, whose banners differ only in the module line passed beside it.
constexpr std::string_view package_title = "          CONTOUR GIS OUTPUT PACKAGE";

// 10 blanks, the label padded to `label_width`, 10 blanks, the value in I15
// and the tag.
void value_line(int lu, std::string_view label, std::size_t label_width, std::int64_t value, std::string_view tag) {
    // Being static, the format is compiled once, on the first call. Padding the label keeps the
    // values in one column: with a width of 46, the I15 field starts after 10 + 46 + 10 = 66
    // characters whatever the label's length.
    static const Format f = Format::compile("(10X,A,10X,I15,A)");
    platform::write_formatted(lu, f, padded(label, label_width), value, tag);
}

void text_int(int unit, std::string_view text, std::int64_t value) {
    static const Format f = Format::compile("(A,I10)");
    platform::write_formatted(unit, f, text, value);
}

// The coverage parameters are stored as floats, so codes and period numbers pass through here.
// whole() drops the fraction and gives 0 for NaN; clamping before the cast keeps a huge value in
// range, so 2.9 gives 2 and 1.0E30 gives 2147483647.
int int_of(float value) {
    const std::int64_t w = whole(value);
    return static_cast<int>(std::clamp<std::int64_t>(w, INT32_MIN, INT32_MAX));
}

// Two empty lines and the reader's termination line, console then listing.
int conrp1_failed(int lu) {
    for (int unit : {platform::screen_unit, lu})
        write_after_blank_lines(unit, 2, " Abnormal Termination of Conrp1_Subroutine");
    // Returning the failure status lets conrp1 leave with a single statement wherever it gives up.
    return 1;
}

// Line 12 of the coverage parameters file, cut or padded to 180 columns:
// 0, or 1 after the reader's messages (the file is closed again).
int read_parameter_line(int lu, const std::string& params_name, std::string& line12) {
    int unit = 99;
    int kind = 1;
    int prompt = 1;
    // open_file and close_file work on this copy, so the caller's file name stays as it was.
    std::string name = params_name;
    if (open_file(unit, name, kind, prompt) != 0) return 1;
    std::string line;
    std::string message;
    try {
        // Each read replaces the text of the one before, so after the loop only the twelfth line
        // is left. A file of 11 lines fails on the last turn.
        for (int k = 1; k <= 12; ++k) {
            if (!platform::units().try_read_line(unit, line)) {
                message = " End-of-file; Unable to read text string from file " + first_word(name);
                break;
            }
        }
    } catch (const platform::IoError&) {
        // Turning the exception into a message sends a read error down the same path as an early
        // end of file, so the file is still closed.
        message = " Unable to read text line from BATCH file " + first_word(name);
    }
    // An empty message means that all twelve reads succeeded. The status of the close below is not
    // needed, as the result is already 1.
    if (!message.empty()) {
        for (int u : {platform::screen_unit, lu}) write_after_blank_lines(u, 2, message);
        close_file(name);
        return 1;
    }
    if (close_file(name) != 0) return 1;
    // Set only after a successful close; on every failure the caller's text is left untouched.
    line12 = padded(line, 180);
    return 0;
}

}  // namespace

// Only computes sizes and start indices and advances ISUM; no table is written here. The results
// go into `tables`, and the return value is 0, or 1 when the words in use exceed `lenx`.
int conall(int lu, std::int64_t lenx, int orientation, const ModelGrid& model, std::int64_t& isum,
           ContourTables& tables) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    // These references name fields of `tables`, so each assignment below sets the caller's copy
    // directly.
    std::int64_t &maxcol = tables.maxcol, &maxrow = tables.maxrow, &maxxnd = tables.maxxnd, &maxynd = tables.maxynd;
    std::int64_t &lcbudt = tables.lcbudt, &lccntr = tables.lccntr, &lcxnod = tables.lcxnod, &lcynod = tables.lcynod;
    std::int64_t &lcibrm = tables.lcibrm, &lcmbnd = tables.lcmbnd;
    write_blank_lines(lu, 4);
    gis::write_banner(lu, package_title, "               ALLOCATION MODULE ");

    // A negative count is taken as 0, which leaves the tables that depend on it empty instead of
    // moving ISUM backwards.
    const std::int64_t lay = std::max(nlay, 0);
    const std::int64_t row = std::max(nrow, 0);
    const std::int64_t col = std::max(ncol, 0);
    // maxrow counts the nodes along x and maxcol those along y. With 3 layers and 20 columns,
    // orientation 1 gives maxrow = 20 and maxcol = 3. Any orientation other than 1, 2 or 3 takes
    // the last branch, columns by rows.
    if (orientation == 1) {
        maxrow = col, maxcol = lay, maxxnd = col, maxynd = lay;
    } else if (orientation == 2) {
        maxrow = row, maxcol = lay, maxxnd = row, maxynd = lay;
    } else if (orientation == 3) {
        // Refused after the values are read, but reserved all the same.
        maxrow = words_times(row, col), maxcol = lay, maxxnd = words_times(row, col), maxynd = lay;
    } else {
        maxrow = col, maxcol = row, maxxnd = col, maxynd = row;
    }

    const std::string lead(30, ' ');
    write_rule(lu);
    write_text(lu, lead + "          CONTOUR -- CONTOUR GIS PACKAGE");
    write_rule(lu);
    write_text(lu, lead + version_line());
    write_rule(lu, '*');

    write_blank_lines(lu, 2);
    write_list_title(lu, padded("CONTOUR MESH PARAMETER LISTING", 42));
    write_rule(lu);
    value_line(lu, "MAXIMUM NUMBER OF NODES IN X-DIRECTION", 46, maxxnd, " MAXXND");
    value_line(lu, "MAXIMUM NUMBER OF NODES IN Y-DIRECTION", 46, maxynd, " MAXYND");
    value_line(lu, "MAXIMUM NUMBER OF NODES IN X-DIRECTION", 46, maxrow, " MAXROW");
    value_line(lu, "MAXIMUM NUMBER OF NODES IN Y-DIRECTION", 46, maxcol, " MAXCOL");
    write_rule(lu);

    // Kept so that the words taken by this package alone can be listed after ISUM has moved.
    const std::int64_t entry = isum;
    const std::int64_t mesh = words_times(maxrow, maxcol);
    // Hands out the current ISUM as a start index, then moves it past the table. words_plus stops
    // at a cap, so an enormous model cannot overflow into a small index that would pass the length
    // test below.
    const auto take = [&isum](std::int64_t words) {
        const std::int64_t start = isum;
        isum = words_plus(isum, words);
        return start;
    };
    // The values cover all layers, the mesh tables a single section. With 2 layers, 3 rows, 4
    // columns, the default orientation and ISUM = 101, the starts are 101, 125, 137, 141, 144 and
    // 156, and ISUM ends at 168.
    lcbudt = take(words_times(words_times(lay, row), col));
    lccntr = take(mesh);
    lcxnod = take(maxxnd);
    lcynod = take(maxynd);
    lcibrm = take(mesh);
    lcmbnd = take(mesh);

    // ISUM is the next free word, so the last one used is one lower. In the example above isum1 is
    // 167 and isp is 167 - 100 = 67.
    const std::int64_t isum1 = isum - 1;
    const std::int64_t isp = isum1 - (entry - 1);
    write_blank_lines(lu, 2);
    write_list_title(lu, padded("CONTOUR COMMON BLOCK INDEX LISTING", 46));
    write_rule(lu);
    value_line(lu, "STARTING ARRAY INDEX FOR CONTOUR DATA", 47, lcbudt, " LCBUDT");
    value_line(lu, "STARTING ARRAY INDEX FOR CONTOUR VALUES", 47, lccntr, " LCCNTR");
    value_line(lu, "STARTING ARRAY INDEX FOR NODES FOR X-AXIS", 47, lcxnod, " LCXNOD");
    value_line(lu, "STARTING ARRAY INDEX FOR NODES FOR Y-AXIS", 47, lcynod, " LCYNOD");
    value_line(lu, "STARTING ARRAY INDEX FOR CELL FACES", 47, lcibrm, " LCIBRM");
    value_line(lu, "STARTING ARRAY INDEX FOR CELL ROW AND COLUMN", 47, lcmbnd, " LCMBND");
    value_line(lu, "NUMBER OF ELEMENTS USED BY CONTOUR PACKAGE", 47, isp, "    ISP");
    value_line(lu, "TOTAL NUMBER OF ELEMENTS USED IN COMMON BLOCK", 47, isum1, "  ISUM1");
    write_rule(lu);

    // Tested after the listing, so the sizes can be read even when the run fails. Filling the
    // array exactly is accepted. ISUM stays advanced on failure.
    if (lenx < isum1) return allocation_failure(lu, isum1, lenx, "Conall");
    return 0;
}

// Takes its choices from `covpmr` and the header from the parameters file, fills `budt` with the
// no-flow head, then lets an arrayio reader put the values over it. Every failure ends through
// conrp1_failed.
int conrp1(int lu, const std::string& data_name, int data_unit, const std::string& control_name, int control_unit,
           const std::string& params_name, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    write_blank_lines(lu, 2);
    gis::write_banner(lu, package_title, "               READ/PREPARE MODULE ");

    const int interval_code = int_of(pmr(covpmr).sub_option());
    const int dimension = int_of(pmr(covpmr).dimension_code());
    const int kper = int_of(pmr(covpmr).stress_period());
    const int kstp = int_of(pmr(covpmr).time_step());
    const float hnoflo = pmr(covpmr).noflow_head();

    std::string line12;
    if (read_parameter_line(lu, params_name, line12) != 0) return conrp1_failed(lu);
    write_text(lu, " BUFFER " + line12);
    // This text is shown in the messages and also handed to the reader below.
    const std::string header = line12_header(line12);

    for (int unit : {platform::screen_unit, lu}) {
        write_text(unit, "      .Reading cell-by-cell terms for Contour Package ");
        write_text(unit, "      ..Reading Cell-By-Cell " + header + " Terms ");
        text_int(unit, "      .. for Grundel stress period ", kper);
        text_int(unit, "      .. for Grundel time step ", kstp);
    }
    text_int(lu, "      .. for Grundel array ", interval_code);
    for (int unit : {platform::screen_unit, lu})
        write_text(unit, dimension < 3 ? "      .. for a 2-D array" : "      .. for a 3-D array");

    // Each count is widened before multiplying, since a product such as 2000 * 2000 * 1000 does
    // not fit in a 32-bit int.
    const std::size_t cells = static_cast<std::size_t>(std::max(0, nlay)) * static_cast<std::size_t>(std::max(0, nrow)) *
                              static_cast<std::size_t>(std::max(0, ncol));
    // first() requires a count no larger than the span, hence the minimum.
    std::span<float> values = budt.first(std::min(cells, budt.size()));
    // Done before the read, so a cell the reader does not set holds the no-flow head and not an
    // older value.
    std::fill(values.begin(), values.end(), hnoflo);

    // The reader needs the control lines to know the format of the data, so a unit of 0 or below
    // ends the routine before any value is read. `budt` has already been overwritten by then.
    if (control_unit < 1) {
        for (int unit : {platform::screen_unit, lu}) {
            write_text(unit, "      .Can not read cell_by_cell terms recorded in file " + first_word(data_name));
            text_int(unit, "      ..on unit ", data_unit);
            write_text(unit,
                       "      .Need file containing U2DREL control lines for format of cell-by-cell terms file");
        }
        return conrp1_failed(lu);
    }
    for (int unit : {platform::screen_unit, lu}) {
        write_text(unit, "      ..recorded in file " + first_word(data_name));
        text_int(unit, "      ..on unit ", data_unit);
        write_text(unit, "      .Using control lines ");
        write_text(unit, "      ..recorded in file " + first_word(control_name));
    }
    // The readers are given local copies, so the caller's names and unit number do not change.
    std::string data = data_name;
    int unit = data_unit;
    std::string control = control_name;
    // Dimension code 2 selects u2dary and any other code u3dary. Both take the same arguments, and
    // a non-zero status from either is a failure.
    const int status = dimension == 2
                           ? arrayio::u2dary(values, header, nrow, ncol, nlay, data, unit, control, control_unit, lu,
                                             kper, kstp)
                           : arrayio::u3dary(values, header, nrow, ncol, nlay, data, unit, control, control_unit, lu,
                                             kper, kstp);
    if (status != 0) return conrp1_failed(lu);
    return 0;
}

}  // namespace converter
