// Stream reaches: the node count and the printed reach table of the flow
// model's listing file become a reach table in the master array, and then
// a map-view attribute table with one record per reach.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

using namespace celltables;

namespace {

// Carries stream reaches from a printed listing to an attribute table in three calls that must run
// in order. strall scans the listing for the node count and reserves the table, strrp1 opens the
// listing again and copies the printed reach rows into it, and pelstr writes the rows that lie in
// active cells as records. They share the row layout of the table and the count maxstm, which
// strall sets and the other two check against the table's size. Each returns 0, or 1 after listing
// a failure; a table too small for maxstm is instead raised through bad_value.
const std::string stream_package = "         STREAMFLOW_ROUTING TERMS PACKAGE";
// Distance between rows in the table, so the third reach starts at word 22. Words 0 to 7 hold
// layer, row, column, segment, reach and the three flows; the remaining three are neither filled
// nor read here.
constexpr std::size_t reach_words = 11;

bool holds(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

// The listing file is read as lines of 128 characters.
std::string cut(const std::string& line) { return line.size() > 128 ? line.substr(0, 128) : line; }

// A table value as an integer, truncated; values beyond the integer range
// are held at its ends.
std::int64_t truncated(float v) {
    const double d = static_cast<double>(v);
    // NaN is the one value unequal to itself. As 0 it lies below the lowest layer, row or column
    // number, so pelstr lists such a row as not in the grid.
    if (!(d == d)) return 0;
    // The range tests must come before the cast, because converting a double that does not fit the
    // integer type is undefined. Within range 2.9 becomes 2 and -2.9 becomes -2.
    if (d >= 2147483647.0) return 2147483647;
    if (d <= -2147483648.0) return -2147483647LL - 1;
    return static_cast<std::int64_t>(d);
}

// Opens the stream listing file as an existing file on its unit (a
// negative unit opens it unformatted): 0 or 1.
int open_listing(const std::string& name, int& unit, std::string& opened) {
    // The name goes back to the caller, which needs it to close the file.
    opened = name;
    int kind = 1;
    int prompt = 1;
    return open_file(unit, opened, kind, prompt);
}

// Reads the next line; false at the end of the file.  A read error stops
// the run with an IoError, which the callers report.
bool next_line(int unit, std::string& line) {
    if (!platform::units().try_read_line(unit, line)) return false;
    // Text past column 128 is invisible to both the heading searches and the number reader.
    line = cut(line);
    return true;
}

}  // namespace

// Sets maxstm and lcbudt only after the count has been read and the file closed; an earlier
// failure leaves them and isum as they were.
int strall(int lu, std::int64_t lenx, const std::string& stream_name, int stream_unit, std::int64_t& isum,
           std::int64_t& maxstm, std::int64_t& lcbudt) {
    const std::string file = first_word(stream_name);
    auto fail = [&] {
        write_reader_termination(lu, "Strall_Subroutine");
        return 1;
    };
    auto read_failure = [&] {
        write_after_blank_lines(platform::screen_unit, 2,
                                " Unable to read values for Streamflow-Routing terms from file " + file);
        write_after_blank_lines(lu, 2, " Unable to read header line for Streamflow-Routing terms from file " + file);
        return fail();
    };

    write_blank_lines(lu, 3);
    gis::write_banner(lu, stream_package, "                 ALLOCATION MODULE ");
    // Negative units are refused along with zero, as the count is searched for in lines of text.
    if (stream_unit < 1) {
        console_then_listing(lu, {"      .No file containing Streamflow-Routing terms specified in KORVELIN name file"});
        return fail();
    }
    console_then_listing(lu, {"      .Reading text formatted Streamflow-Routing terms ", "      ..recorded in file " + file,
                              "      ..on unit " + int_field(stream_unit, 10)});
    int unit = stream_unit;
    std::string opened;
    if (open_listing(stream_name, unit, opened) != 0) return fail();

    // The node count stands between "MAXIMUM OF" and "STREAM NODES" on a
    // line met once the stream package has been announced.  Without such a
    // line, or without a count there, there is nothing to size the table by.
    bool package_seen = false;
    // Kept apart from the count so that a printed count of 0 is told from no count at all; 0 is
    // accepted and reserves no words.
    bool counted = false;
    std::int64_t count = 0;
    try {
        std::string line;
        while (next_line(unit, line)) {
            // Tested before the count, so an announcement and a count on the same line also work.
            if (holds(line, "STREAM PACKAGE")) package_seen = true;
            const std::size_t nodes = line.find("STREAM NODES");
            if (!package_seen || nodes == std::string::npos) continue;
            const std::size_t maximum = line.find("MAXIMUM OF");
            // Rejects a line where "STREAM NODES" comes too early; without this the unsigned
            // length below would wrap around to a huge value.
            if (maximum == std::string::npos || maximum + 10 > nodes + 1) break;
            // The piece runs from just after "MAXIMUM OF" up to and including the first letter of
            // "STREAM". In "MAXIMUM OF 25 STREAM NODES" the two positions are 0 and 14, which
            // gives " 25 S", and the reader takes 25.
            platform::StringLines source(line.substr(maximum + 10, nodes + 1 - (maximum + 10)));
            platform::ListReader reader(source);
            std::int32_t value = 0;
            if (reader.i(value)) {
                count = value;
                counted = true;
            }
            // The first node line after the announcement settles the matter, whether or not it
            // gave a count.
            break;
        }
    } catch (const platform::RunStop&) {
        // A read error or an unreadable count ends like a missing one, in the failure report
        // below.
        counted = false;
    }
    if (!counted || count < 0) {
        close_file(opened);
        return read_failure();
    }
    if (close_file(opened) != 0) return fail();

    maxstm = count;
    // Computed in 64 bits, so no 32-bit count can overflow it. 25 nodes need 275 words.
    const std::int64_t words = count * static_cast<std::int64_t>(reach_words);
    lcbudt = reserve(isum, words);
    return write_index_listing(lu,
                               {{"MAXIMUM NUMBER OF ACTIVE STREAM NODES", maxstm, " MAXSTM"},
                                {"STARTING ARRAY INDEX FOR STREAM TERMS", lcbudt, " LCBUDT"}},
                               words, " ELEMENTS IN COMMON BLOCK ARRAY USED FOR STREAMFLOW-ROUTING TERMS PACKAGE",
                               isum, lenx, "Strall_Subroutine");
}

int strrp1(int lu, const std::string& stream_name, int stream_unit, std::int64_t maxstm, std::span<float> covpmr,
           std::span<float> budt) {
    // Dividing the size avoids a product that could overflow. A table of 30 words holds 30 / 11 =
    // 2 whole reaches, so maxstm = 3 is refused.
    if (maxstm < 0 || static_cast<std::uint64_t>(budt.size()) / reach_words < static_cast<std::uint64_t>(maxstm))
        platform::bad_value("The stream reach table holds fewer words than " + std::to_string(maxstm) +
                            " reaches need");
    const std::string file = first_word(stream_name);
    auto fail = [&] {
        write_reader_termination(lu, "Strrp1_Subroutine");
        return 1;
    };

    write_blank_lines(lu, 3);
    gis::write_banner(lu, "        STREAMFLOW_ROUTING TERMS PACKAGE", "                READ/PREPARE MODULE ");
    int kper = int_of(pmr(covpmr).stress_period());
    int kstp = int_of(pmr(covpmr).time_step());
    if (int_of(pmr(covpmr).nper()) == 0) {
        kper = 1;
        kstp = 1;
        console_then_listing(lu, {"      .Reading steady-state Streamflow-Routing terms"});
    } else {
        console_then_listing(lu, {"      .Reading transient Streamflow-Routing terms",
                                  "      .. for Grundel stress period " + int_field(kper, 10),
                                  "      .. for Grundel time step " + int_field(kstp, 10)});
    }
    if (stream_unit == 0) {
        write_text(platform::screen_unit,
                   "      .No file containing Streamflow-Routing terms specified in KORVELIN name file");
        write_text(lu, "      .No file containing miscellaneous terms specified in KORVELIN name file");
        return fail();
    }
    console_then_listing(lu, {stream_unit < 0 ? "      .Reading binary formatted Streamflow-Routing terms "
                                              : "      .Reading text formatted Streamflow-Routing terms ",
                              "      ..recorded in file " + file, "      ..on unit " + int_field(stream_unit, 10)});
    int unit = stream_unit;
    std::string opened;
    if (open_listing(stream_name, unit, opened) != 0) return fail();

    // The scan: "STREAM NODES" sets state 1, a line holding "STREAM" and
    // "FLOW INTO" state 2, the heading of the reach table (holding
    // "NUMBER", "STREAM REACH" and "AQUIFER") state 3.  The heading and the
    // two lines after it are passed over; then each line is a reach row
    // until a blank line, a new page or more rows than the table holds.
    int state = 0;
    bool heading_seen = false;
    std::int64_t counter = 0;
    std::int64_t rows = 0;
    try {
        std::string line;
        while (next_line(unit, line)) {
            if (holds(line, "STREAM NODES")) state = 1;
            if (holds(line, "STREAM") && holds(line, "FLOW INTO")) state = 2;
            // This test stands last because a heading may also hold "FLOW INTO", which has just
            // set state 2. It does not ask for states 1 or 2 to have come before.
            if (holds(line, "NUMBER") && holds(line, "STREAM REACH") && holds(line, "AQUIFER")) {
                state = 3;
                heading_seen = true;
                counter = 0;
            }
            if (state != 3) continue;
            ++counter;
            // The heading itself counts as 1 and the two lines below it as 2 and 3, so the fourth
            // line is the first reach row.
            if (counter <= 3) continue;
            // The blank test comes first and is also true for an empty line, so line[0] is read
            // only when there is a character. A "1" in the first column marks a new page. Either
            // one ends the whole scan, so later reach tables are not read.
            if (line.find_first_not_of(' ') == std::string::npos || line[0] == '1') break;
            ++rows;
            // The row is counted before the test and stored after it, so nothing is written past
            // the table. With maxstm = 25, a 26th row leaves rows at 26, and that excess is what
            // the check after closing detects.
            if (rows > maxstm) break;
            platform::StringLines source(line);
            platform::ListReader reader(source);
            // Cleared for each row, so a value the reader leaves unset is stored as 0 and not as
            // the one from the row before.
            float values[8] = {};
            reader.r(std::span<float>(values));
            const std::size_t at = static_cast<std::size_t>(rows - 1) * reach_words;
            for (std::size_t v = 0; v < 8; ++v) budt[at + v] = values[v];
        }
    } catch (const platform::RunStop&) {
        write_after_blank_lines(platform::screen_unit, 2,
                                " Unable to read values for segement and reach terms from file " + file);
        write_after_blank_lines(lu, 2, " Unable to read header line for segement and reach terms from file " + file);
        return fail();
    }
    if (close_file(opened) != 0) return fail();

    if (rows > maxstm) {
        console_then_listing(lu, {"      .Too many records for Streamflow-Routing terms specified in KORVELIN name file",
                                  "      ..Streamflow-Routing " + int_field(maxstm, 10),
                                  "      ..Found records " + int_field(rows, 10)});
        return fail();
    }
    // Only a missing heading is a failure. A heading with no rows under it is reported as 0
    // records and returns 0.
    if (!heading_seen) {
        console_then_listing(lu, {"      .No records for Streamflow-Routing terms specified in KORVELIN name file"});
        return fail();
    }
    // Fewer rows than maxstm are accepted; the rest of the table keeps what it held before the
    // call.
    console_then_listing(lu, {"      ." + int_field(rows, 10) +
                              " records for Streamflow-Routing terms specified in KORVELIN name file"});
    return 0;
}

int pelstr(int lu, const std::string& coverage, std::int64_t maxstm, const ModelGrid& model, std::span<float> budt) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<std::int32_t> ibound = model.ibound;
    write_writer_banner(lu, stream_package);
    if (maxstm < 0 || static_cast<std::uint64_t>(budt.size()) / reach_words < static_cast<std::uint64_t>(maxstm))
        platform::bad_value("The stream reach table holds fewer words than " + std::to_string(maxstm) +
                            " reaches need");
    // The row loop looks up IBOUND by cell index, so the array must cover the whole grid.
    if (static_cast<std::int64_t>(ibound.size()) < cell_count(nlay, nrow, ncol))
        platform::bad_value("The IBOUND array holds fewer words than the grid has cells");
    auto fail = [&] {
        gis::write_termination(lu, "Pelstr_Subroutine", gis::First::console);
        return 1;
    };
    console_then_listing(lu, {"      .Processing Streamflow-Routing Terms "});

    TableFiles files{{"budgetitems", 91}, {"budgetitem", 92}, {"arccmd", 93}};
    // The row and column widths are added for SEQNUM and ROWCOL because a product never has more
    // digits than its two factors together: 120 rows by 85 columns make 10200 cells, five digits
    // from three and two.
    const int dr = gis::digit_width(nrow);
    const int dc = gis::digit_width(ncol);
    const int dl = gis::digit_width(nlay);
    // The order here must match the order in which the record is filled in the loop below, since
    // the values are added there without names.
    const std::vector<gis::Item> items = {
        {"SEQNUM", 'I', dr + dc, dr + dc, 0}, {"ROWCOL", 'C', dr + dc, dr + dc, 0}, {"ROW", 'I', dr, dr, 0},
        {"COLUMN", 'I', dc, dc, 0},           {"LAYER", 'I', dl, dl, 0},            {"BOUND", 'I', 10, 10, 0},
        {"SEGMENT", 'I', 10, 10, 0},          {"REACH", 'I', 10, 10, 0},            {"FLOWIN", 'F', 8, 16, 6},
        {"LEAKAGE", 'F', 8, 16, 6},           {"FLOWOUT", 'F', 8, 16, 6},
    };
    // The table is a map-view table whatever the orientation.
    if (open_table(files, View{0, 0}, coverage, items) != 0) return fail();

    console_then_listing(lu, {"      .Processing segment and reach terms for all layers " + int_field(nlay, 10)});
    const std::string rule = std::string(10, ' ') + std::string(125, '-');
    write_blank_lines(lu, 3);
    write_text(lu, std::string(50, ' ') + " SEGMENT AND REACH VALUES ");
    write_text(lu, rule);
    write_text(lu, std::string(10, ' ') + "    SEQNUM" + "       ROW" + "    COLUMN" + "     LAYER" + "    IBOUND" +
                       "   SEGMENT" + "     REACH" + "     FLOW INTO   " + "     FLOW INTO   " + "    FLOW OUT OF  ");
    write_text(lu, std::string(10, ' ') + std::string(70, ' ') + "   STREAM REACH  " + "      AQUIFER    " +
                       "   STREAM REACH  ");
    write_text(lu, rule);

    std::int64_t count = 0, omitted = 0;
    // Goes through all maxstm rows, not just those strrp1 filled, as the number of rows read is
    // not handed over.
    for (std::int64_t r = 0; r < maxstm; ++r) {
        const std::size_t at = static_cast<std::size_t>(r) * reach_words;
        const std::int64_t k = truncated(budt[at]);
        const std::int64_t i = truncated(budt[at + 1]);
        const std::int64_t j = truncated(budt[at + 2]);
        const std::int64_t segment = truncated(budt[at + 3]);
        const std::int64_t reach = truncated(budt[at + 4]);
        const std::int64_t seq = gis::seqnum(i, j, ncol);
        std::string line = std::string(10, ' ') + int_field(seq, 10) + int_field(i, 10) + int_field(j, 10) +
                           int_field(k, 10);
        // A row that names no cell of the grid (a row the printed table did
        // not fill, or a damaged one) is listed and left out.
        if (k < 1 || k > nlay || i < 1 || i > nrow || j < 1 || j > ncol) {
            // The grid test has to come before the IBOUND lookup, which would otherwise index
            // outside the array. No IBOUND value exists for such a row, so 0 is printed in its
            // place.
            ++omitted;
            write_text(lu, line + int_field(0, 10) + int_field(segment, 10) + int_field(reach, 10) +
                               "    ====> NOT IN GRID <====     ");
            continue;
        }
        // The casts lose nothing, as the three numbers have just been held to the grid's int
        // bounds.
        const std::int32_t b = ibound[cell_index(static_cast<int>(j), static_cast<int>(i), static_cast<int>(k), nrow, ncol)];
        line += int_field(b, 10) + int_field(segment, 10) + int_field(reach, 10);
        // Only exactly 0 is left out; cells with a negative IBOUND are written like positive ones.
        if (b == 0) {
            ++omitted;
            write_text(lu, line + "    ====> IBOUND = 0 <====    ");
            continue;
        }
        ++count;
        write_text(lu, line + real_field(budt[at + 5], "F17.6") + real_field(budt[at + 6], "F17.6") +
                           real_field(budt[at + 7], "F17.6"));
        gis::AttributeRecord rec;
        // The flows are written 16 wide with six decimals to agree with the item definitions; the
        // listing uses 17 to match its column headings.
        rec.i(seq).a(gis::rowcol(i, j, nrow, ncol)).i(i).i(j).i(k).i(b).i(segment).i(reach);
        rec.r(budt[at + 5], "F16.6").r(budt[at + 6], "F16.6").r(budt[at + 7], "F16.6");
        rec.write(files.data.unit);
    }
    write_text(lu, rule);
    write_blank_lines(lu, 3);
    // The data file must close without error before the command file that names it is created.
    if (gis::close(files.data) != 0) return fail();

    // omitted counts rows outside the grid as well as those with IBOUND 0, so the two counts add
    // up to maxstm.
    console_then_listing(lu, {"      .Segment and reach term file " + first_word(coverage) + " consists of ",
                              "      ." + int_field(count, 10) + " segments",
                              "      ." + int_field(omitted, 10) + " segments were ommited (ibound = 0)"});

    if (gis::create_new(files.command) != 0) return fail();
    gis::write_command(files.command.unit, "tables", {files.items.name, files.data.name});
    if (gis::close(files.command) != 0) return fail();
    return 0;
}

}  // namespace converter
