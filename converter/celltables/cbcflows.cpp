// Cell-by-cell flow terms: the allocator of the four flow arrays, their
// reader (binary budget file by search, or text file under a control file;
// also used for the velocity vectors) and the table writer, which writes
// four tables in map view of all layers or one layer and one table of the
// four values otherwise.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "arrayio/readers.hpp"
#include "arrayio/search.hpp"
#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

using namespace celltables;

namespace {

const std::string flow_package = "          CELL-BY-CELL FLOW TERMS PACKAGE";

// The rule of the flow-term listing: 10 blanks and 108 "-".
void write_wide_rule(int lu) { write_text(lu, std::string(10, ' ') + std::string(108, '-')); }

// Negative IBOUND values count as active here, so code that compares or prints the bare number
// drops the sign first. The argument must not be the most negative 32-bit integer, whose negation
// does not fit.
std::int32_t magnitude(std::int32_t b) { return b < 0 ? -b : b; }

// The listing line of a cell without a record: row, column, layer, IBOUND 0
// and the mark.
const std::string inactive_mark = std::string(20, ' ') + "INACTIVE CELL                 ";

// What the flow table's cell writers share: the grid, the four flow arrays,
// the data files, the listing and the counts they add to.  Held by
// reference so the cell loops index the caller's arrays directly.
struct FlowTable {
    int lu = 0;
    int nlay = 0, nrow = 0, ncol = 0;
    View view;
    std::span<const std::int32_t> ibound;
    std::span<const float> chdb, frfb, fffb, flfb;
    // The order constant head, right, front, lower matches the item and data file arrays in
    // pelcbc, so one index t picks a flow array together with its files. Reordering one list means
    // reordering the others.
    std::array<std::span<const float>, 4> arrays;  // the four in table order
    // Names and units are read through this reference at write time, so the data files must
    // already be created when a cell writer runs.
    const std::array<gis::OutputFile, 4>& data_files;
    // The cell writers take a const FlowTable and still raise these counts, because const does not
    // reach through a reference member. The variables belong to pelcbc and must outlive the table.
    std::int64_t &cells, &omitted, &wrong, &beds;

    // Indices are 1-based and the column comes first, unlike value_line, which takes the row
    // first.
    std::size_t at(int j, int i, int k) const { return cell_index(j, i, k, nrow, ncol); }
    // The result follows the table order, so it can go straight into a four-value record or a
    // listing line.
    std::array<float, 4> values_at(std::size_t x) const { return {chdb[x], frfb[x], fffb[x], flfb[x]}; }
    // Row, column, layer, IBOUND and the four values in F17.6.
    void value_line(int i, int j, std::int64_t k, std::int64_t ib, const std::array<float, 4>& v) const {
        // The widths match the column heading: 10 blanks, four fields of 10 and four of 17 give
        // 118 characters, the length of the wide rule.
        std::string line = std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(k, 10) + int_field(ib, 10);
        for (float x : v) line += real_field(x, "F17.6");
        write_text(lu, line);
    }
};

// Removes the item-definition files, the data files and the script, then
// writes the items: four tables in map view of all layers or one layer
// (their data files named after the coverage), one table of the four values
// otherwise.  0, or 1 after a failure of the file service.
int open_flow_items(std::array<gis::OutputFile, 4>& item_files, std::array<gis::OutputFile, 4>& data_files,
                    const gis::OutputFile& command, View view, const std::string& coverage, int nlay, int nrow,
                    int ncol, bool four_tables) {
    // Old output goes before anything new is written, so a run that fails later leaves no earlier
    // script or item file beside its own partial output.
    for (const gis::OutputFile& f : item_files)
        if (gis::remove(f) != 0) return 1;
    // At this point the data files still carry their default names; the names built from the
    // coverage are removed separately below.
    for (const gis::OutputFile& f : data_files)
        if (gis::remove(f) != 0) return 1;
    if (gis::remove(command) != 0) return 1;

    const std::string cov = first_word(coverage);
    if (four_tables) {
        // One item list serves the four tables, since their records share the same layout and
        // differ only in the flow they hold.
        const std::vector<gis::Item> items = table_items(view, coverage, nlay, nrow, ncol, "", 6);
        for (std::size_t t = 0; t < 4; ++t) {
            if (gis::create_new(item_files[t]) != 0) return 1;
            if (write_items_and_close(item_files[t], items) != 0) return 1;
            // For a coverage "site" the names become site_chd, site_frf, site_fff and site_flf.
            // Cutting the word to 28 characters keeps the whole name within 32. The change reaches
            // the caller's array, which later creates the files and names them in the script.
            data_files[t].name = cov.substr(0, 28) + "_" + item_files[t].name.substr(0, 3);
            if (gis::remove(data_files[t]) != 0) return 1;
        }
    } else {
        if (gis::create_new(item_files[0]) != 0) return 1;
        // A profile keeps the default data file name set in pelcbc; the single-table map views
        // take the first word of the coverage, cut to 80 characters.
        if (!view.profile()) {
            data_files[0].name = cov.substr(0, 80);
            if (gis::remove(data_files[0]) != 0) return 1;
        }
        std::vector<gis::Item> items = table_items(view, coverage, nlay, nrow, ncol, "CHDTRM", 6);
        // These items follow CHDTRM in the order of values_at. The records are written in that
        // order, so changing one side alone would put flows under the wrong item names.
        for (const char* name : {"FRFTRM", "FFFTRM", "FLFTRM"}) items.push_back({name, 'F', 8, 16, 6});
        if (write_items_and_close(item_files[0], items) != 0) return 1;
    }
    return 0;
}

// The progress lines and the listing's table heading.
void write_flow_heading(int lu, View view, int nlay) {
    console_then_listing(lu, {"      .Block-Centered Package "});
    if (view.o == 5 || view.o == 6)
        console_then_listing(lu, {"      ..Processing the cell-by-cell flow terms " + orientation_progress_tail(view, nlay)});
    else
        console_then_listing(lu, {orientation_progress(view, "      ..Processing cell-by-cell flow terms ", nlay)});

    write_blank_lines(lu, 3);
    write_text(lu, std::string(40, ' ') + orientation_heading(view));
    write_wide_rule(lu);
    write_text(lu, std::string(10, ' ') + "       ROW" + "    COLUMN" + "     LAYER" + "    IBOUND" + " CONSTANT HEAD   " +
                       " FLOW RIGHT FACE " + " FLOW FRONT FACE " + " FLOW LOWER FACE ");
    write_wide_rule(lu);
}

// A profile: one record of the four values per active cell and a record of
// zeros per confining bed; the cell count is the last record number.
void write_flow_profile(const FlowTable& ft, std::span<const std::int32_t> rwcl, std::span<const std::int32_t> laycon) {
    const int lu = ft.lu;
    const int out = ft.data_files[0].unit;
    // The walk's return value sets the cell count, while the callbacks raise the omitted and bed
    // counts as they run. The callbacks stand in the order inactive cell, active cell, confining
    // bed.
    ft.cells = walk_profile(
        ft.view, ft.nlay, ft.nrow, ft.ncol, rwcl, ft.ibound, laycon,
        [&](const Cell& c, int k, std::int64_t) {
            // An inactive cell is listed and counted but gets no table record, so this callback
            // leaves its record number unnamed.
            ++ft.omitted;
            write_text(lu, std::string(10, ' ') + int_field(c.row, 10) + int_field(c.column, 10) + int_field(k, 10) +
                               int_field(0, 10) + inactive_mark);
        },
        [&](const Cell& c, int k, std::int64_t n) {
            const std::size_t x = ft.at(c.column, c.row, k);
            const std::array<float, 4> v = ft.values_at(x);
            write_profile_record(out, n, v);
            ft.value_line(c.row, c.column, k, magnitude(ft.ibound[x]), v);
        },
        [&](const Cell& c, int k, std::int64_t n) {
            ++ft.beds;
            // A bed has no flow terms of its own: its listing line borrows the layer number and
            // IBOUND magnitude of model cell k, and its record holds four zeros.
            write_class_line(lu, "CONFINING LAYER CELL", {c.row, c.column, k, magnitude(ft.ibound[ft.at(c.column, c.row, k)])});
            const std::array<float, 4> zeros{0.0f, 0.0f, 0.0f, 0.0f};
            write_profile_record(out, n, zeros);
        });
}

// Map view of all layers: a record of all layers in each of the four
// tables, and every active layer listed.
void write_all_layers_cell(const FlowTable& ft, int i, int j, std::vector<float>& column_values) {
    // The records take the values of inactive layers too, because IBOUND is tested only in the
    // listing loop below. With three layers and layer 2 inactive, each table still gets three
    // values, while the listing shows two value lines and one omitted line.
    for (std::size_t t = 0; t < 4; ++t) {
        // The buffer is shared by the four tables and by successive cells. It needs exactly nlay
        // elements, and each pass overwrites them all before the record is written.
        for (int k = 1; k <= ft.nlay; ++k) column_values[static_cast<std::size_t>(k - 1)] = ft.arrays[t][ft.at(j, i, k)];
        write_map_record(ft.data_files[t].unit, i, j, ft.nrow, ft.ncol, {}, column_values);
    }
    for (int k = 1; k <= ft.nlay; ++k) {
        const std::size_t x = ft.at(j, i, k);
        if (ft.ibound[x] == 0) {
            ++ft.omitted;
            write_text(ft.lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(k, 10) +
                                 int_field(0, 10) + std::string(20, ' ') + "           IBOUND = 0         ");
            continue;
        }
        // Counts here are per layer, not per record: a column of three active layers adds 3 to the
        // cells although it gives one record in each table.
        ++ft.cells;
        // IBOUND is listed with its sign in this view and in the one-layer view; the other writers
        // list its magnitude.
        ft.value_line(i, j, k, ft.ibound[x], ft.values_at(x));
    }
}

// Map view of the selected layer: a record in each of the four tables for
// an active cell.
void write_layer_cell(const FlowTable& ft, int i, int j) {
    const int k = ft.view.s;
    const std::size_t x = ft.at(j, i, k);
    // Only zero is inactive. Returning before the table loop leaves the cell out of the four
    // tables alike, so their records keep matching one another.
    if (ft.ibound[x] == 0) {
        ++ft.omitted;
        write_text(ft.lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(k, 10) +
                             int_field(0, 10) + inactive_mark);
        return;
    }
    ++ft.cells;
    for (std::size_t t = 0; t < 4; ++t) {
        // The record writer takes a sequence of values, so the single flow is wrapped in an array
        // of one element.
        const float value[] = {ft.arrays[t][x]};
        write_map_record(ft.data_files[t].unit, i, j, ft.nrow, ft.ncol, {}, value);
    }
    ft.value_line(i, j, k, ft.ibound[x], ft.values_at(x));
}

// Map view of one IBOUND value: the matching layers add up, except that the
// lower-face flow of a layer below an unbroken run of matching layers from
// layer 1 replaces the combined value.
void write_ibound_cell(const FlowTable& ft, int i, int j) {
    std::array<float, 4> v{0.0f, 0.0f, 0.0f, 0.0f};
    int matched = 0;
    bool other = false;
    for (int k = 1; k <= ft.nlay; ++k) {
        const std::size_t x = ft.at(j, i, k);
        const std::int32_t b = magnitude(ft.ibound[x]);
        // The sign is ignored, so a cell with IBOUND -2 matches a selected value of 2.
        if (b == ft.view.s) {
            ++matched;
            v[0] += ft.chdb[x];
            v[1] += ft.frfb[x];
            v[2] += ft.fffb[x];
            // matched equals k only while every layer from 1 to k has matched. For a selected
            // value of 2, IBOUND 2, 2, 1, 2 and lower-face flows 5, 3, 9, 4, the value becomes 5,
            // is replaced by 3, skips the 9 and ends as 3 + 4 = 7. The other three terms are plain
            // sums over the matching layers.
            v[3] = matched == k ? ft.flfb[x] : v[3] + ft.flfb[x];
        } else if (b != 0) {
            // This flag separates a column that is wholly inactive, counted as omitted, from one
            // that has active layers but none with the selected value, counted as wrong.
            other = true;
        }
    }
    if (matched > 0) {
        ++ft.cells;
        write_map_record(ft.data_files[0].unit, i, j, ft.nrow, ft.ncol, {ft.view.s}, v);
        // The layer column shows nlay + 1, a number no real layer has, because the values combine
        // several layers.
        ft.value_line(i, j, ft.nlay + 1, magnitude(ft.ibound[ft.at(j, i, ft.nlay)]), v);
    } else if (!other) {
        ++ft.omitted;
        write_text(ft.lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + "   NONE   " + "   NONE   " +
                             inactive_mark);
    } else {
        ++ft.wrong;
        // The -999 in the layer and IBOUND columns marks a column without a matching layer; the
        // selected value follows at the end of the line. No table record is written.
        write_text(ft.lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(-999, 10) +
                             int_field(-999, 10) + std::string(20, ' ') + "           IBOUND = " +
                             int_field(ft.view.s, 10));
    }
}

// Map view of the uppermost active cell: its layer, IBOUND and values.
void write_uppermost_cell(const FlowTable& ft, int i, int j) {
    const int top = uppermost_active(ft.ibound, j, i, ft.nrow, ft.ncol, ft.nlay);
    // Layers count from 1, so 0 means that no layer of this column is active. The test must
    // precede the index calculation, which needs a real layer.
    if (top == 0) {
        ++ft.omitted;
        write_text(ft.lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + "   NONE   " +
                             int_field(0, 10) + inactive_mark);
        return;
    }
    ++ft.cells;
    const std::size_t x = ft.at(j, i, top);
    const std::array<float, 4> v = ft.values_at(x);
    write_map_record(ft.data_files[0].unit, i, j, ft.nrow, ft.ncol, {top, magnitude(ft.ibound[x])}, v);
    ft.value_line(i, j, top, magnitude(ft.ibound[x]), v);
}

// Map view: the cells row by row, each by the orientation's writer.
void write_flow_map(const FlowTable& ft) {
    // The buffer is allocated once for the whole map rather than per cell; only the all-layers
    // writer uses it.
    std::vector<float> column_values(static_cast<std::size_t>(ft.nlay));
    for (int i = 1; i <= ft.nrow; ++i) {
        for (int j = 1; j <= ft.ncol; ++j) {
            if (ft.view.o == 0) write_all_layers_cell(ft, i, j, column_values);
            else if (ft.view.o == 4) write_layer_cell(ft, i, j);
            else if (ft.view.o == 5) write_ibound_cell(ft, i, j);
            else write_uppermost_cell(ft, i, j);
        }
    }
}

// The counts on the console and in the listing, then the command script
// with the table lines.  0, or 1 after a failure of the file service.
int write_flow_summary_and_script(const FlowTable& ft, const std::string& coverage, gis::OutputFile& command,
                                  const std::array<gis::OutputFile, 4>& item_files, bool four_tables) {
    const std::string cov = first_word(coverage);
    std::vector<std::string> summary = {"      ..Cell-by-cell flow terms file " + cov + " consists of ",
                                        "      .." + int_field(ft.cells, 10) + " cells",
                                        "      .." + int_field(ft.omitted, 10) + " cells were ommited (ibound = 0)"};
    // Only write_ibound_cell raises this count, so the line would be a constant zero in the other
    // views.
    if (ft.view.o == 5) summary.push_back("      .." + int_field(ft.wrong, 10) + " cells were ommited (wrong ibound)");
    // Only the profile writer counts beds, so map views report zero here.
    summary.push_back("      .." + int_field(ft.beds, 10) + " cells were in confining layer");
    gis::write_console_then_listing(ft.lu, summary);

    if (begin_command_script(command, ft.view, 90) != 0) return 1;
    if (four_tables) {
        // The names come from the same arrays that open_flow_items filled in, so the script refers
        // to the files under the names they were created with.
        for (std::size_t t = 0; t < 4; ++t)
            gis::write_command(command.unit, "tables", {item_files[t].name, ft.data_files[t].name});
    } else {
        write_table_commands(command.unit, ft.view, coverage, item_files[0].name, ft.data_files[0].name);
    }
    return gis::close(command) != 0 ? 1 : 0;
}

}  // namespace

int cbcall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, FlowStarts& flows) {
    // These aliases write the starting indices straight into the caller's FlowStarts.
    std::int64_t &lcchdb = flows.lcchdb, &lcfffb = flows.lcfffb, &lcflfb = flows.lcflfb, &lcfrfb = flows.lcfrfb;
    gis::write_banner(lu, flow_package, "                 ALLOCATION MODULE ");
    const std::int64_t nrcl = cell_count(nlay, nrow, ncol);
    // The constant-head array must be reserved first, because the listing below reports isum -
    // lcchdb as the space used by the four arrays together.
    lcchdb = reserve(isum, nrcl);
    lcfffb = reserve(isum, nrcl);
    lcflfb = reserve(isum, nrcl);
    lcfrfb = reserve(isum, nrcl);
    return write_index_listing(lu,
                               {{"MAXIMUM NUMBER OF CELL FLOW TERMS ATTRIBUTES   ", nrcl, " NRCL"},
                                {"STARTING ARRAY INDEX FOR CONSTANT HEAD TERMS   ", lcchdb, " LCCHDB"},
                                {"STARTING ARRAY INDEX FOR FLOW FRONT FACE TERMS ", lcfffb, " LCFFFB"},
                                {"STARTING ARRAY INDEX FOR FLOW LOWER FACE TERMS ", lcflfb, " LCFLFB"},
                                {"STARTING ARRAY INDEX FOR FLOW RIGHT FACE TERMS ", lcfrfb, " LCFRFB"}},
                               isum - lcchdb, " ELEMENTS IN COMMON BLOCK ARRAY USED FOR CELL-BY-CELL FLOW TERMS PACKAGE",
                               isum, lenx, "Cbcall_Subroutine");
}

int cbcrp1(int lu, const std::string& budget_name, int budget_unit, const std::string& control_name, int control_unit,
           const ModelGrid& model, std::span<float> covpmr, const CellFlows& flows) {
    const std::span<float> chdb = flows.chdb, fffb = flows.fffb, flfb = flows.flfb, frfb = flows.frfb;
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    // The size checks must come before first(n) below, which has undefined behaviour on a span
    // shorter than n.
    need_cells(chdb, nlay, nrow, ncol, "constant-head flow");
    need_cells(fffb, nlay, nrow, ncol, "front-face flow");
    need_cells(flfb, nlay, nrow, ncol, "lower-face flow");
    need_cells(frfb, nlay, nrow, ncol, "right-face flow");
    const std::size_t n = static_cast<std::size_t>(cell_count(nlay, nrow, ncol));
    // Failures detected below leave through this lambda, so the termination message is written
    // once and the caller gets 1.
    auto fail = [&] {
        write_reader_termination(lu, "Cbcrp1_Subroutine");
        return 1;
    };

    write_blank_lines(lu, 3);
    gis::write_banner(lu, flow_package, "                READ/PREPARE MODULE ");
    const int kper = int_of(pmr(covpmr).stress_period());
    const int kstp = int_of(pmr(covpmr).time_step());
    console_then_listing(lu, {"      .Reading cell_by_cell flow terms from Block_Centered Flow Package",
                              "      ..for Grundel stress period " + int_field(kper, 10),
                              "      ..for Grundel time step " + int_field(kstp, 10)});

    struct Term {
        // The blanks belong to the text: each header is padded to 16 characters, on the left for
        // constant head and on the right for the face flows. Trimming them would change what is
        // searched for.
        const char* header;  // searched in the binary file
        const char* title;   // listing title of the text reader
        const char* words;   // in messages
        bool wanted;
        std::span<float> values;
    };
    // A face flow is read only if the grid has a neighbour in that direction. A model with one
    // layer has no lower-face term, so its absence from the file is no error. Constant head is
    // always wanted. The spans view the caller's arrays, so reading fills those directly.
    const std::array<Term, 4> terms{{
        {"   CONSTANT HEAD", "           CONSTANT HEAD", "constant head", true, chdb.first(n)},
        {"FLOW RIGHT FACE ", "          FLOW RIGHTFACE", "flow right face", ncol > 1, frfb.first(n)},
        {"FLOW FRONT FACE ", "          FLOW FRONTFACE", "flow front face", nrow > 1, fffb.first(n)},
        {"FLOW LOWER FACE ", "          FLOW LOWERFACE", "flow lower face", nlay > 1, flfb.first(n)},
    }};
    // The fill comes before any reading and covers the unwanted terms too; in a one-row grid the
    // front-face array therefore keeps the no-flow head value throughout.
    for (const Term& t : terms)
        for (float& v : t.values) v = pmr(covpmr).noflow_head();

    const std::string file = first_word(budget_name);
    // The sign of the unit selects the format: -50 means a binary file on unit 50, 50 a text file
    // on unit 50, and 0 no budget file.
    if (budget_unit < 0) {
        // Widening before the negation keeps even the most negative int representable.
        const std::int64_t u = -static_cast<std::int64_t>(budget_unit);
        console_then_listing(lu, {"      ..for unformatted cell_by_cell flow terms ", "      ....recorded in file " + file,
                                  "      ....on unit " + int_field(u, 10)});
        for (const Term& t : terms) {
            if (!t.wanted) continue;
            console_then_listing(lu, {std::string("      .....reading cell_by_cell ") + t.words + " flow terms "});
            int found = 0;
            arrayio::read_ubudsv(budget_name, t.header, kper, kstp, t.values, found, {ncol, nrow, nlay});
            // A term counts as read only if the search found as many layers as the grid has; 2 of
            // 3 layers ends the whole read with a failure.
            if (found != nlay) {
                console_then_listing(lu, {std::string("      ..Did not find cell_by_cell ") + t.words +
                                          " flow terms in file " + file});
                close_file(budget_name);
                return fail();
            }
            console_then_listing(lu, {std::string("      .....loaded cell_by_cell ") + t.words + " flow terms "});
            write_text(lu, " ");
            write_blank_lines(lu, 2);
            write_text(lu, std::string(11, ' ') + t.header + " FOR ALL LAYERS ");
            write_text(lu, "  READING BINARY ON UNIT " + int_field(u, 4));
        }
        return 0;
    }
    if (budget_unit == 0) {
        console_then_listing(lu, {"      ..No file containing cell_by_cell flow terms specified in PELTRAK name file"});
        return fail();
    }

    console_then_listing(lu, {"      ..reading text formatted cell_by_cell flow terms "});
    // The text file is read by the control lines of a second file, so a positive unit for that
    // file is required as well.
    if (control_unit <= 0) {
        console_then_listing(lu, {"      ..Can not read text formatted cell_by_cell flow terms ",
                                  "      ....recorded in file " + file,
                                  "      ....on unit " + int_field(budget_unit, 10),
                                  "      ..Need file containing U3DREL control lines for format of cell-by-cell flow file"});
        close_file(budget_name);
        return fail();
    }
    // open_file gets local copies of names, units and options, because it may change them and the
    // parameters are read-only. The listing, the reads and the closes below use the copies as they
    // stand after opening.
    std::string control = control_name;
    int cunit = control_unit;
    int kind = 1;
    int prompt = 1;
    if (open_file(cunit, control, kind, prompt) != 0) return fail();
    std::string data = budget_name;
    int dunit = budget_unit;
    // Both options are set again so that nothing the first open left in them carries over to the
    // second.
    kind = 1;
    prompt = 1;
    if (open_file(dunit, data, kind, prompt) != 0) return fail();
    write_text(lu, "      ....on unit " + int_field(dunit, 10));
    write_text(lu, "      ...using control lines ");
    write_text(lu, "      ....recorded in file " + first_word(control));
    // The terms are read one after another from the control unit, so its entries must stand in the
    // order constant head, right, front, lower, with none for a term the grid makes unwanted.
    for (const Term& t : terms)
        if (t.wanted) arrayio::u3drel(t.values, t.title, nrow, ncol, nlay, cunit, lu);
    if (close_file(data) != 0) return fail();
    if (close_file(control) != 0) return fail();
    return 0;
}

// Writes the flow tables for the chosen view in a fixed order: checks, removal of old output and
// item files, data files, cells, closing, script. Returns 0, or 1 with a termination message when
// a step of the file service fails.
int pelcbc(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, const CellFlows& flows) {
    const std::span<float> chdb = flows.chdb, frfb = flows.frfb, fffb = flows.fffb, flfb = flows.flfb;
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<std::int32_t> ibound = model.ibound, laycon = model.laycon;
    write_writer_banner(lu, flow_package);

    const View view = view_of(covpmr);
    check_view(view, nlay, nrow, ncol, rwcl);
    need_cells(chdb, nlay, nrow, ncol, "constant-head flow");
    need_cells(frfb, nlay, nrow, ncol, "right-face flow");
    need_cells(fffb, nlay, nrow, ncol, "front-face flow");
    need_cells(flfb, nlay, nrow, ncol, "lower-face flow");
    if (static_cast<std::int64_t>(ibound.size()) < cell_count(nlay, nrow, ncol))
        platform::bad_value("The IBOUND array holds fewer words than the grid has cells");

    auto fail = [&] {
        gis::write_termination(lu, "Pelcbc_Subroutine", gis::First::console);
        return 1;
    };
    // Item-definition files 1 to 4, data files 1 to 4, the command script.
    std::array<gis::OutputFile, 4> item_files{{{"chditems", 90}, {"frfitems", 91}, {"fffitems", 92}, {"flfitems", 93}}};
    // The data files reuse units 90 to 93 of the item files. This works because open_flow_items
    // closes each item file before the data files are created.
    std::array<gis::OutputFile, 4> data_files{{{"chditem", 90}, {"frfitem", 91}, {"fffitem", 92}, {"flfitem", 93}}};
    gis::OutputFile command{"arccmd", 94};
    // The all-layers and one-layer views give each flow a table of its own; the others put the
    // four values into one record of the first data file.
    const bool four_tables = view.o == 0 || view.o == 4;
    if (open_flow_items(item_files, data_files, command, view, coverage, nlay, nrow, ncol, four_tables) != 0)
        return fail();

    write_flow_heading(lu, view, nlay);

    const std::size_t tables = four_tables ? 4 : 1;
    // The data files are created only after open_flow_items has given them their final names. With
    // one table, only the first entry is used.
    for (std::size_t t = 0; t < tables; ++t)
        if (gis::create_new(data_files[t]) != 0) return fail();

    std::int64_t cells = 0, omitted = 0, wrong = 0, beds = 0;
    // The members are filled by position and the four flow spans have the same type, so a swapped
    // pair would compile and put flows into the wrong tables. The braced list repeats them in
    // table order.
    const FlowTable table{lu,   nlay, nrow, ncol, view, ibound, chdb, frfb, fffb, flfb, {chdb, frfb, fffb, flfb},
                          data_files, cells, omitted, wrong, beds};
    if (view.profile()) write_flow_profile(table, rwcl, laycon);
    else write_flow_map(table);

    write_rule(lu);
    write_blank_lines(lu, 3);
    // A failed close returns before the script is written, and the old script is already gone, so
    // no script is left naming an incomplete table.
    for (std::size_t t = 0; t < tables; ++t)
        if (gis::close(data_files[t]) != 0) return fail();

    if (write_flow_summary_and_script(table, coverage, command, item_files, four_tables) != 0) return fail();
    return 0;
}

}  // namespace converter
