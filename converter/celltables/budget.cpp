// Budget terms: the allocator, the reader of one term of the cell-by-cell
// budget file (binary or text) and the table writer, which also writes the
// sensitivity tables.
#include <string>
#include <string_view>

#include "arrayio/readers.hpp"
#include "arrayio/search.hpp"
#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/parameters_file.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

using namespace celltables;

namespace {

const std::string budget_package = "          CELL-BY-CELL BUDGET TERMS PACKAGE";

// The value item and progress line of a term code; the console line of
// code 12 has one more blank before "from".
struct Term {
    // The name given to the value item in the table's item list; pelbud passes it to table_items.
    std::string item;
    // The listing gets this line and the screen the next one; the two differ for code 12 alone.
    std::string progress;
    std::string console_progress;
};

// Maps the term code of the coverage parameters to its item name and progress lines. Code 5 gives
// RIVTRM and the river line; a code outside 4 to 13, such as 0 or 20, is not an error but falls to
// UNKTRM and the gridded-terms line.
Term term_of(int code) {
    const std::string flow = "      .Processing Cell-By-Cell Flow Terms from ";
    auto same = [](std::string item, std::string line) { return Term{item, line, line}; };
    switch (code) {
        case 4: return same("STOTRM", "      .Processing Cell-By-Cell Storage Terms from Block-Centered Package ");
        case 5: return same("RIVTRM", flow + "River Package ");
        case 6: return same("RCHTRM", flow + "Recharge Package ");
        case 7: return same("WELTRM", flow + "Well Package ");
        case 8: return same("DRNTRM", flow + "Drain Package ");
        case 9: return same("GHBTRM", flow + "General Head Boundary Package ");
        case 10: return same("EVTTRM", flow + "Evapotranspiration Package ");
        case 11: return same("STRTRM", flow + "Streamflow-Routing Package ");
        case 12:
            return Term{"STRFLO", "      .Processing Cell-By-Cell Streamflow Terms from Streamflow-Routing Package ",
                        "      .Processing Cell-By-Cell Streamflow Terms  from Streamflow-Routing Package "};
        case 13:
            return same("IBSTRM",
                        "      .Processing Interbed-Storage Terms from Aquifer-System Compaction Package ");
        default: return same("UNKTRM", "      .Processing Gridded Terms ");
    }
}

}  // namespace

// The reservation has to come before the listing: it sets lcbudt and updates isum, and both are
// then reported, with isum set against the available length lenx. The result of that listing is
// the result of the allocator.
int budall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lcbudt) {
    const std::int64_t nrcl = cell_count(nlay, nrow, ncol);
    lcbudt = reserve(isum, nrcl);
    write_blank_lines(lu, 3);
    gis::write_banner(lu, budget_package, "                 ALLOCATION MODULE ");
    return write_index_listing(lu,
                               {{"MAXIMUM NUMBER OF CELL BUDGET TERMS", nrcl, " NRCL"},
                                {"STARTING ARRAY INDEX FOR BUDGET TERMS", lcbudt, " LCBUDT"}},
                               nrcl, " ELEMENTS IN COMMON BLOCK ARRAY USED FOR CELL-BY-CELL BUDGET TERMS PACKAGE",
                               isum, lenx, "Budall_Subroutine");
}

// Loads one budget term into the first nlay * nrow * ncol elements of budt and returns 0, or 1
// after a termination message. The sign of budget_unit selects the route: negative means a binary
// file on the unit of opposite sign, zero means no file and fails, positive means a text file that
// also needs a control file.
int budrp1(int lu, const std::string& budget_name, int budget_unit, const std::string& control_name, int control_unit,
           const std::string& params_name, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    need_parameters(covpmr);
    // Checked before anything is read, because the fill loop and budt.first(n) below do no bounds
    // checking of their own.
    need_cells(budt, nlay, nrow, ncol, "budget term");
    const std::string word = "Budrp1_Subroutine";
    const std::string file = first_word(budget_name);
    // Writes the termination message and yields the error status, so that each failing path can
    // end with a single return.
    auto fail = [&] {
        write_reader_termination(lu, word);
        return 1;
    };
    write_blank_lines(lu, 3);
    gis::write_banner(lu, budget_package, "                READ/PREPARE MODULE ");
    const int kper = int_of(pmr(covpmr).stress_period());
    const int kstp = int_of(pmr(covpmr).time_step());

    // Line 12 of the coverage parameters file names the term.
    std::string params = params_name;
    int punit = 99;
    if (open_existing(punit, params) != 0) return fail();
    std::string line12;
    {
        std::string text;
        int lines = 0;
        const LeadingLines got = read_leading_lines(punit, 12, text, lines);
        // An early end of the file and a read error both stop the reader; they differ only in the
        // wording of the message. It goes to the screen and the listing before the files are
        // closed.
        if (got != LeadingLines::read) {
            const std::string line =
                std::string(got == LeadingLines::ended ? " Unable to read values for " : " Unable to read header line for ") +
                "flow terms from file " + file;
            write_after_blank_lines(platform::screen_unit, 2, line);
            write_after_blank_lines(lu, 2, line);
            close_file(params);
            close_file(budget_name);
            return fail();
        }
        // Kept outside the block because the text buffer ends with it. Padding a short line to 180
        // characters gives line12_header a line of fixed width to work on.
        line12 = padded(text, 180);
    }
    if (close_file(params) != 0) return fail();

    write_text(lu, " BUFFER " + line12);
    const std::string header = line12_header(line12);
    console_then_listing(lu, {"      .Reading cell-by-cell terms for Budget Package ",
                              "      ..Reading Cell-By-Cell " + header + " Terms ",
                              "      .. for Grundel stress period " + int_field(kper, 10),
                              "      .. for Grundel time step " + int_field(kstp, 10)});
    // The dimension code affects only this message. The text route below reads with u3drel
    // whatever its value.
    console_then_listing(
        lu, {int_of(pmr(covpmr).dimension_code()) < 3 ? "      .. for a 2-D array" : "      .. for a 3-D array"});

    const std::size_t n = static_cast<std::size_t>(cell_count(nlay, nrow, ncol));
    // The fill must precede the readers. A cell that a reader leaves untouched keeps the no-flow
    // value, and the table writer then classes it as a no-flow cell instead of showing leftover
    // data.
    for (std::size_t x = 0; x < n; ++x) budt[x] = pmr(covpmr).noflow_head();

    if (budget_unit < 0) {
        // The minus sign is only the mark of a binary file; the messages show the positive unit
        // number, so -50 is reported as unit 50.
        const int u = -budget_unit;
        console_then_listing(lu, {"      ....for unformatted cell_by_cell flow terms ",
                                  "      ....recorded in file " + file, "      ....on unit " + int_field(u, 10)});
        int found = 0;
        // The dimensions go in as columns, rows, layers, the reverse of the order used by
        // cell_count and need_cells.
        arrayio::read_ubudsv(budget_name, header, kper, kstp, budt.first(n), found, {ncol, nrow, nlay});
        const LayerSearch got = report_layer_search(lu, found, nlay, header, file);
        if (got == LayerSearch::every_layer) write_binary_loaded(lu, header, header + " FOR ALL LAYERS ", u);
        // Only a term that was not found at all is a failure. A search that found some of the
        // layers still returns 0, and the others keep the no-flow fill.
        return got == LayerSearch::not_found ? fail() : 0;
    }
    if (budget_unit == 0) {
        console_then_listing(lu, {"      ....No file containing cell_by_cell terms specified in NAME file"});
        return fail();
    }

    console_then_listing(lu, {"      ....for text formatted cell_by_cell flow terms "});
    // A text file is not self-describing here: without a control file, marked by a unit below 1,
    // the values cannot be read, so the reader stops.
    if (control_unit < 1) {
        console_then_listing(lu, {"      ....Can not read text formatted cell_by_cell flow terms ",
                                  "      ....recorded in file " + file,
                                  "      ....on unit " + int_field(budget_unit, 10),
                                  "      ....Need file containing U3DREL control lines for format of cell-by-cell "
                                  "flow file"});
        close_file(budget_name);
        return fail();
    }
    // The open calls and the messages after them work on these copies, so the caller's names and
    // units stay as they were.
    std::string control = control_name;
    int cunit = control_unit;
    std::string data = budget_name;
    int dunit = budget_unit;
    if (open_existing(cunit, control) != 0 || open_existing(dunit, data) != 0) return fail();
    console_then_listing(lu, {"      ....recorded in file " + first_word(data), "      ....on unit " + int_field(dunit, 10),
                              "      ....Using control lines ", "      ....recorded in file " + first_word(control)});
    // The call receives the control unit but not the data unit. The data file therefore has to be
    // open already, for control lines that refer to it by unit number.
    arrayio::u3drel(budt.first(n), "CELL_BY_CELL BUDGET TERM", nrow, ncol, nlay, cunit, lu);
    if (close_file(data) != 0 || close_file(control) != 0) return fail();
    return 0;
}

namespace {

// Each classified cell falls in exactly one class. In the map views of one layer and of the
// uppermost cell, only a regular cell gets a record in the data file.
enum class BudgetClass { inactive, noflow, dry, regular };

struct BudgetCounts {
    // Counts regular layer cells, not records: an all-layers record with three regular layers adds
    // 3.
    std::int64_t regular = 0;
    std::int64_t inactive = 0;
    std::int64_t dry = 0;
    std::int64_t noflow = 0;
    // Only the view of one IBOUND value adds to this count, and only the profile adds to the count
    // of beds; elsewhere they stay 0.
    std::int64_t other_ibound = 0;
    std::int64_t beds = 0;
};

// What the budget table's cell writers share: the grid, the values, the
// no-flow and dry values, the data file, the listing and the counts they add
// to.  Held by reference so the cell loops index the caller's arrays
// directly.
struct BudgetTable {
    int lu = 0;
    int nlay = 0, nrow = 0, ncol = 0;
    View view;
    std::span<const std::int32_t> ibound;
    std::span<const float> budt;
    float noflow = 0, dry = 0;
    int out = 0;
    // Being a reference, it can be added to from the const methods. The counts object must outlive
    // the table.
    BudgetCounts& counts;

    // Takes the column first, then row and layer, all counted from 1. The note method takes the
    // row first, so the two argument orders must not be mixed up.
    std::size_t at(int j, int i, int k) const { return cell_index(j, i, k, nrow, ncol); }
    // The order of the tests decides overlaps: IBOUND 0 wins over any value, and no-flow wins when
    // both marker values are equal. With a no-flow value of 1.0E30, a cell holding 1.0E30 is
    // inactive for IBOUND 0 and no-flow for IBOUND 1. Exact comparison suits markers that are
    // stored unchanged, as the reader's fill is.
    BudgetClass classify(std::int32_t ib, float v) const {
        if (ib == 0) return BudgetClass::inactive;
        if (v == noflow) return BudgetClass::noflow;
        if (v == dry) return BudgetClass::dry;
        return BudgetClass::regular;
    }
    // Counts and lists a classified cell; a regular cell shows `shown`.
    void note(BudgetClass c, float shown, int i, int j, int k, std::int32_t ib) const {
        // Each call adds to one counter and writes one listing line. The value in `shown` is used
        // for a regular cell only.
        switch (c) {
            case BudgetClass::inactive:
                ++counts.inactive;
                write_class_line(lu, "INACTIVE CELL", {i, j, k, ib});
                break;
            case BudgetClass::noflow:
                ++counts.noflow;
                write_class_line(lu, "NO FLOW CELL", {i, j, k, ib});
                break;
            case BudgetClass::dry:
                ++counts.dry;
                write_class_line(lu, "DRY CELL", {i, j, k, ib});
                break;
            case BudgetClass::regular:
                ++counts.regular;
                write_text(lu, std::string(10, ' ') + real_field(shown, "F20.6") + std::string(10, ' ') +
                                   int_field(i, 10) + int_field(j, 10) + int_field(k, 10) + int_field(ib, 10));
                break;
        }
    }
};

// The progress line and the listing's table heading with the dry and
// no-flow values.
void write_budget_heading(int lu, View view, int nlay, float noflow, float dry) {
    if (view.o == 5 || view.o == 6)
        console_then_listing(lu, {"      .Processing the cell-by-cell flow terms " + orientation_progress_tail(view, nlay)});
    else
        console_then_listing(lu, {orientation_progress(view, "      .Processing cell-by-cell budget terms ", nlay)});

    write_blank_lines(lu, 3);
    write_text(lu, std::string(40, ' ') + orientation_heading(view));
    write_rule(lu);
    // The dry value is printed first although the parameters have no-flow first. Both are plain
    // floats, so the compiler would not notice a swap.
    write_text(lu, std::string(10, ' ') + padded("    DRY CELL VALUE", 30) + real_field(dry, "F20.6"));
    write_text(lu, std::string(10, ' ') + padded("    NOFLOW CELL VALUE", 30) + real_field(noflow, "F20.6"));
    write_rule(lu);
    write_text(lu, std::string(10, ' ') + padded("    CELL VALUE", 30) + "       ROW" + "    COLUMN" + "     LAYER" +
                       "    IBOUND");
    write_rule(lu);
}

// A profile: one record per active cell and a record of 0 per confining
// bed.
void write_budget_profile(const BudgetTable& t, std::span<const std::int32_t> rwcl,
                          std::span<const std::int32_t> laycon) {
    const int out = t.out;
    // The record count returned by the walk is not used, because the summary counts cells by class
    // and a profile also writes records for cells that are not regular.
    walk_profile(
        t.view, t.nlay, t.nrow, t.ncol, rwcl, t.ibound, laycon,
        [&](const Cell& c, int k, std::int64_t) { t.note(BudgetClass::inactive, 0, c.row, c.column, k, 0); },
        [&](const Cell& c, int k, std::int64_t n) {
            const std::size_t x = t.at(c.column, c.row, k);
            const float values[] = {t.budt[x]};
            // Written before and regardless of the classification: a dry or no-flow cell also gets
            // its record, holding the marker value, while the listing and the counts show its
            // class.
            write_profile_record(out, n, values);
            t.note(t.classify(t.ibound[x], t.budt[x]), t.budt[x], c.row, c.column, k, t.ibound[x]);
        },
        [&](const Cell& c, int k, std::int64_t n) {
            // Beds are counted here and not through note, since a confining bed has no budget
            // class.
            ++t.counts.beds;
            write_class_line(t.lu, "CONFINING LAYER CELL", {c.row, c.column, k, t.ibound[t.at(c.column, c.row, k)]});
            const float values[] = {0.0f};
            write_profile_record(out, n, values);
        });
}

// Map view of all layers: every layer listed, one record of all layers when
// any layer is regular.
void write_all_layers_cell(const BudgetTable& t, int i, int j, std::vector<float>& column_values) {
    bool any = false;
    for (int k = 1; k <= t.nlay; ++k) {
        const std::size_t x = t.at(j, i, k);
        // All nlay elements are overwritten for each cell, so the shared buffer carries nothing
        // over from the cell before.
        column_values[static_cast<std::size_t>(k - 1)] = t.budt[x];
        const BudgetClass c = t.classify(t.ibound[x], t.budt[x]);
        any = any || c == BudgetClass::regular;
        t.note(c, t.budt[x], i, j, k, t.ibound[x]);
    }
    // One regular layer is enough for a record, which then holds all layers, markers included.
    // With layers 5.0, dry and 7.0 the record has three values, the second being the dry value;
    // with all layers dry there is none.
    if (any) write_map_record(t.out, i, j, t.nrow, t.ncol, {}, column_values);
}

// Map view of the selected layer: a record for a regular cell.
void write_layer_cell(const BudgetTable& t, int i, int j) {
    const int k = t.view.s;
    const std::size_t x = t.at(j, i, k);
    const BudgetClass c = t.classify(t.ibound[x], t.budt[x]);
    // The cell is listed and counted whatever its class; only the record below depends on it.
    t.note(c, t.budt[x], i, j, k, t.ibound[x]);
    if (c == BudgetClass::regular) {
        const float values[] = {t.budt[x]};
        write_map_record(t.out, i, j, t.nrow, t.ncol, {}, values);
    }
}

// Map view of one IBOUND value: the sum of the regular matching layers,
// each listed with the sum so far.
void write_ibound_cell(const BudgetTable& t, int i, int j) {
    bool matched = false;
    bool other = false;
    float sum = 0.0f;
    for (int k = 1; k <= t.nlay; ++k) {
        const std::size_t x = t.at(j, i, k);
        // Widened to 64 bits before the sign change, since the most negative 32-bit number has no
        // positive counterpart in 32 bits. IBOUND -2 and 2 both match a selected value of 2.
        const std::int64_t b = t.ibound[x] < 0 ? -static_cast<std::int64_t>(t.ibound[x]) : t.ibound[x];
        if (b == t.view.s) {
            matched = true;
            const float v = t.budt[x];
            // The layer is already chosen by its IBOUND, so only its value is classed here, with
            // no-flow tested before dry as in classify.
            BudgetClass c = v == t.noflow ? BudgetClass::noflow : v == t.dry ? BudgetClass::dry : BudgetClass::regular;
            if (c == BudgetClass::regular) sum += v;
            // The sum is updated first, so a regular layer is listed with its own value included.
            // Matching layers of 5.0, dry and 7.0 are listed as 5.0, a dry cell and 12.0, and the
            // record holds 12.0.
            t.note(c, sum, i, j, k, t.ibound[x]);
        } else if (b != 0) {
            other = true;
        }
    }
    if (matched) {
        // A match alone brings a record, even if every matching layer is dry or no-flow; the sum
        // is then 0.
        const float values[] = {sum};
        write_map_record(t.out, i, j, t.nrow, t.ncol, {t.view.s}, values);
    } else {
        // With no match, `other` tells the helper whether the column holds some other nonzero
        // IBOUND or is inactive throughout, which decides between the two counts it is given.
        list_unmatched_cell(t.lu, t.view.s, i, j, other, t.counts.inactive, t.counts.other_ibound);
    }
}

// Map view of the uppermost active cell: a record for a regular value.
void write_uppermost_cell(const BudgetTable& t, int i, int j) {
    const int top = uppermost_active(t.ibound, j, i, t.nrow, t.ncol, t.nlay);
    // Layers count from 1, so 0 means that no layer of the column is active. It must not reach the
    // index calculation below.
    if (top == 0) {
        ++t.counts.inactive;
        write_no_value_line(t.lu, i, j, true);
        return;
    }
    const std::size_t x = t.at(j, i, top);
    // Only the uppermost active cell is looked at. If it is dry or no-flow it is listed as such
    // and gets no record; the layers under it are not tried.
    const BudgetClass c = t.classify(t.ibound[x], t.budt[x]);
    t.note(c, t.budt[x], i, j, top, t.ibound[x]);
    if (c == BudgetClass::regular) {
        // The record carries the IBOUND without its sign, while the listing line above shows it
        // with the sign.
        const std::int64_t b = t.ibound[x] < 0 ? -static_cast<std::int64_t>(t.ibound[x]) : t.ibound[x];
        const float values[] = {t.budt[x]};
        write_map_record(t.out, i, j, t.nrow, t.ncol, {top, b}, values);
    }
}

// Map view: the cells row by row, each by the orientation's writer.
void write_budget_map(const BudgetTable& t) {
    // Allocated once for the whole map and refilled by the all-layers writer for each cell; the
    // other views do not use it.
    std::vector<float> column_values(static_cast<std::size_t>(t.nlay));
    for (int i = 1; i <= t.nrow; ++i) {
        for (int j = 1; j <= t.ncol; ++j) {
            if (t.view.o == 0) write_all_layers_cell(t, i, j, column_values);
            else if (t.view.o == 4) write_layer_cell(t, i, j);
            else if (t.view.o == 5) write_ibound_cell(t, i, j);
            else write_uppermost_cell(t, i, j);
        }
    }
}

// The counts by class, on the console and in the listing.
void write_budget_summary(int lu, const std::string& coverage, View view, const BudgetCounts& counts) {
    std::vector<std::string> summary = {
        "      .Cell-by-cell budget term file " + first_word(coverage) + " consists of ",
        "      ." + int_field(counts.regular, 10) + " cells",
        "      ." + int_field(counts.inactive, 10) + " cells were ommited (ibound = 0)",
        "      ." + int_field(counts.dry, 10) + " cells were ommited (dry)",
        "      ." + int_field(counts.noflow, 10) + " cells were ommited (noflow)"};
    if (view.o == 5) summary.push_back("      .." + int_field(counts.other_ibound, 10) + " cells were ommited (wrong ibound)");
    summary.push_back("      ." + int_field(counts.beds, 10) + " cells were in confining layer");
    gis::write_console_then_listing(lu, summary);
}

}  // namespace

// Writes the table of one term in a fixed order: checks, data file with its item definitions,
// heading, cells, closing, summary, command script. Returns 0, or 1 after a termination message
// when a file step fails.
int pelbud(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, std::span<float> budt) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<std::int32_t> ibound = model.ibound, laycon = model.laycon;
    const std::string word = "Pelbud_Subroutine";
    write_writer_banner(lu, budget_package);

    need_parameters(covpmr);
    const View view = view_of(covpmr);
    // These checks come before the cell loops, which index the arrays with the view's selection
    // and the grid sizes without testing them.
    check_view(view, nlay, nrow, ncol, rwcl);
    need_cells(budt, nlay, nrow, ncol, "budget term");
    need_cells(ibound, nlay, nrow, ncol, "IBOUND");

    // The same parameter that budrp1 uses to fill the array, which is why unfilled cells are
    // recognised as no-flow.
    const float noflow = pmr(covpmr).noflow_head();
    const float dry = pmr(covpmr).dry_head();
    const Term term = term_of(int_of(pmr(covpmr).term_code()));
    write_text(platform::screen_unit, term.console_progress);
    write_text(lu, term.progress);

    auto fail = [&] {
        gis::write_termination(lu, word, gis::First::console);
        return 1;
    };
    TableFiles files{{"budgetitems", 91}, {"budgetitem", 92}, {"arccmd", 93}};
    // The number of decimals is fixed at 6 here, whereas the gridded-term table derives it from
    // the range of its data.
    const std::vector<gis::Item> items = table_items(view, coverage, nlay, nrow, ncol, term.item, 6);
    if (open_table(files, view, coverage, items) != 0) return fail();

    write_budget_heading(lu, view, nlay, noflow, dry);

    BudgetCounts counts;
    // Built only after the files are open, because it copies the unit of the data file. The values
    // are matched to the members by position, so their order must follow the struct.
    const BudgetTable table{lu, nlay, nrow, ncol, view, ibound, budt, noflow, dry, files.data.unit, counts};
    if (view.profile()) write_budget_profile(table, rwcl, laycon);
    else write_budget_map(table);

    write_table_end(lu);
    // The data file is closed, and the result checked, before the summary and the command script,
    // so neither is written for a table that failed to close.
    if (gis::close(files.data) != 0) return fail();

    write_budget_summary(lu, coverage, view, counts);

    if (write_command_script(files, view, coverage) != 0) return fail();
    return 0;
}

}  // namespace converter
