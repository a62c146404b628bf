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

std::int32_t magnitude(std::int32_t b) { return b < 0 ? -b : b; }

}  // namespace

int cbcall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lcchdb,
           std::int64_t& lcfffb, std::int64_t& lcflfb, std::int64_t& lcfrfb) {
    gis::write_banner(lu, flow_package, "                 ALLOCATION MODULE ");
    const std::int64_t nrcl = cell_count(nlay, nrow, ncol);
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
           const ModelGrid& model, std::span<float> covpmr, std::span<float> chdb, std::span<float> fffb,
           std::span<float> flfb, std::span<float> frfb) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    need_cells(chdb, nlay, nrow, ncol, "constant-head flow");
    need_cells(fffb, nlay, nrow, ncol, "front-face flow");
    need_cells(flfb, nlay, nrow, ncol, "lower-face flow");
    need_cells(frfb, nlay, nrow, ncol, "right-face flow");
    const std::size_t n = static_cast<std::size_t>(cell_count(nlay, nrow, ncol));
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
        const char* header;  // searched in the binary file
        const char* title;   // listing title of the text reader
        const char* words;   // in messages
        bool wanted;
        std::span<float> values;
    };
    const std::array<Term, 4> terms{{
        {"   CONSTANT HEAD", "           CONSTANT HEAD", "constant head", true, chdb.first(n)},
        {"FLOW RIGHT FACE ", "          FLOW RIGHTFACE", "flow right face", ncol > 1, frfb.first(n)},
        {"FLOW FRONT FACE ", "          FLOW FRONTFACE", "flow front face", nrow > 1, fffb.first(n)},
        {"FLOW LOWER FACE ", "          FLOW LOWERFACE", "flow lower face", nlay > 1, flfb.first(n)},
    }};
    for (const Term& t : terms)
        for (float& v : t.values) v = pmr(covpmr).noflow_head();

    const std::string file = first_word(budget_name);
    if (budget_unit < 0) {
        const std::int64_t u = -static_cast<std::int64_t>(budget_unit);
        console_then_listing(lu, {"      ..for unformatted cell_by_cell flow terms ", "      ....recorded in file " + file,
                                  "      ....on unit " + int_field(u, 10)});
        for (const Term& t : terms) {
            if (!t.wanted) continue;
            console_then_listing(lu, {std::string("      .....reading cell_by_cell ") + t.words + " flow terms "});
            int found = 0;
            arrayio::read_ubudsv(budget_name, t.header, kper, kstp, t.values, found, {ncol, nrow, nlay});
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
    if (control_unit <= 0) {
        console_then_listing(lu, {"      ..Can not read text formatted cell_by_cell flow terms ",
                                  "      ....recorded in file " + file,
                                  "      ....on unit " + int_field(budget_unit, 10),
                                  "      ..Need file containing U3DREL control lines for format of cell-by-cell flow file"});
        close_file(budget_name);
        return fail();
    }
    std::string control = control_name;
    int cunit = control_unit;
    int kind = 1;
    int prompt = 1;
    if (open_file(cunit, control, kind, prompt) != 0) return fail();
    std::string data = budget_name;
    int dunit = budget_unit;
    kind = 1;
    prompt = 1;
    if (open_file(dunit, data, kind, prompt) != 0) return fail();
    write_text(lu, "      ....on unit " + int_field(dunit, 10));
    write_text(lu, "      ...using control lines ");
    write_text(lu, "      ....recorded in file " + first_word(control));
    for (const Term& t : terms)
        if (t.wanted) arrayio::u3drel(t.values, t.title, nrow, ncol, nlay, cunit, lu);
    if (close_file(data) != 0) return fail();
    if (close_file(control) != 0) return fail();
    return 0;
}

int pelcbc(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, std::span<float> chdb, std::span<float> frfb, std::span<float> fffb,
           std::span<float> flfb) {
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
    std::array<gis::OutputFile, 4> data_files{{{"chditem", 90}, {"frfitem", 91}, {"fffitem", 92}, {"flfitem", 93}}};
    gis::OutputFile command{"arccmd", 94};
    for (const gis::OutputFile& f : item_files)
        if (gis::remove(f) != 0) return fail();
    for (const gis::OutputFile& f : data_files)
        if (gis::remove(f) != 0) return fail();
    if (gis::remove(command) != 0) return fail();

    const std::array<std::span<const float>, 4> arrays{chdb, frfb, fffb, flfb};
    const bool four_tables = view.o == 0 || view.o == 4;
    const std::string cov = first_word(coverage);
    if (four_tables) {
        const std::vector<gis::Item> items = table_items(view, coverage, nlay, nrow, ncol, "", 6);
        for (std::size_t t = 0; t < 4; ++t) {
            if (gis::create_new(item_files[t]) != 0) return fail();
            if (write_items_and_close(item_files[t], items) != 0) return fail();
            data_files[t].name = cov.substr(0, 28) + "_" + item_files[t].name.substr(0, 3);
            if (gis::remove(data_files[t]) != 0) return fail();
        }
    } else {
        if (gis::create_new(item_files[0]) != 0) return fail();
        if (!view.profile()) {
            data_files[0].name = cov.substr(0, 80);
            if (gis::remove(data_files[0]) != 0) return fail();
        }
        std::vector<gis::Item> items = table_items(view, coverage, nlay, nrow, ncol, "CHDTRM", 6);
        for (const char* name : {"FRFTRM", "FFFTRM", "FLFTRM"}) items.push_back({name, 'F', 8, 16, 6});
        if (write_items_and_close(item_files[0], items) != 0) return fail();
    }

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

    const std::size_t tables = four_tables ? 4 : 1;
    for (std::size_t t = 0; t < tables; ++t)
        if (gis::create_new(data_files[t]) != 0) return fail();

    std::int64_t cells = 0, omitted = 0, wrong = 0, beds = 0;
    auto at = [&](int j, int i, int k) { return cell_index(j, i, k, nrow, ncol); };
    auto value_line = [&](int i, int j, std::int64_t k, std::int64_t ib, const std::array<float, 4>& v) {
        std::string line = std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(k, 10) + int_field(ib, 10);
        for (float x : v) line += real_field(x, "F17.6");
        write_text(lu, line);
    };
    auto values_at = [&](std::size_t x) {
        return std::array<float, 4>{chdb[x], frfb[x], fffb[x], flfb[x]};
    };
    const std::string inactive_mark = std::string(20, ' ') + "INACTIVE CELL                 ";
    const int out = data_files[0].unit;

    if (view.profile()) {
        cells = walk_profile(
            view, nlay, nrow, ncol, rwcl, ibound, laycon,
            [&](const Cell& c, int k, std::int64_t) {
                ++omitted;
                write_text(lu, std::string(10, ' ') + int_field(c.row, 10) + int_field(c.column, 10) + int_field(k, 10) +
                                   int_field(0, 10) + inactive_mark);
            },
            [&](const Cell& c, int k, std::int64_t n) {
                const std::size_t x = at(c.column, c.row, k);
                const std::array<float, 4> v = values_at(x);
                write_profile_record(out, n, v);
                value_line(c.row, c.column, k, magnitude(ibound[x]), v);
            },
            [&](const Cell& c, int k, std::int64_t n) {
                ++beds;
                write_class_line(lu, "CONFINING LAYER CELL", {c.row, c.column, k, magnitude(ibound[at(c.column, c.row, k)])});
                const std::array<float, 4> zeros{0.0f, 0.0f, 0.0f, 0.0f};
                write_profile_record(out, n, zeros);
            });
    } else {
        std::vector<float> column_values(static_cast<std::size_t>(nlay));
        for (int i = 1; i <= nrow; ++i) {
            for (int j = 1; j <= ncol; ++j) {
                if (view.o == 0) {
                    for (std::size_t t = 0; t < 4; ++t) {
                        for (int k = 1; k <= nlay; ++k)
                            column_values[static_cast<std::size_t>(k - 1)] = arrays[t][at(j, i, k)];
                        write_map_record(data_files[t].unit, i, j, nrow, ncol, {}, column_values);
                    }
                    for (int k = 1; k <= nlay; ++k) {
                        const std::size_t x = at(j, i, k);
                        if (ibound[x] == 0) {
                            ++omitted;
                            write_text(lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(k, 10) +
                                               int_field(0, 10) + std::string(20, ' ') +
                                               "           IBOUND = 0         ");
                            continue;
                        }
                        ++cells;
                        value_line(i, j, k, ibound[x], values_at(x));
                    }
                } else if (view.o == 4) {
                    const int k = view.s;
                    const std::size_t x = at(j, i, k);
                    if (ibound[x] == 0) {
                        ++omitted;
                        write_text(lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(k, 10) +
                                           int_field(0, 10) + inactive_mark);
                        continue;
                    }
                    ++cells;
                    for (std::size_t t = 0; t < 4; ++t) {
                        const float value[] = {arrays[t][x]};
                        write_map_record(data_files[t].unit, i, j, nrow, ncol, {}, value);
                    }
                    value_line(i, j, k, ibound[x], values_at(x));
                } else if (view.o == 5) {
                    // The matching layers add up, except that the lower-face
                    // flow of a layer below an unbroken run of matching
                    // layers from layer 1 replaces the combined value.
                    std::array<float, 4> v{0.0f, 0.0f, 0.0f, 0.0f};
                    int matched = 0;
                    bool other = false;
                    for (int k = 1; k <= nlay; ++k) {
                        const std::size_t x = at(j, i, k);
                        const std::int32_t b = magnitude(ibound[x]);
                        if (b == view.s) {
                            ++matched;
                            v[0] += chdb[x];
                            v[1] += frfb[x];
                            v[2] += fffb[x];
                            v[3] = matched == k ? flfb[x] : v[3] + flfb[x];
                        } else if (b != 0) {
                            other = true;
                        }
                    }
                    if (matched > 0) {
                        ++cells;
                        write_map_record(out, i, j, nrow, ncol, {view.s}, v);
                        value_line(i, j, nlay + 1, magnitude(ibound[at(j, i, nlay)]), v);
                    } else if (!other) {
                        ++omitted;
                        write_text(lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + "   NONE   " +
                                           "   NONE   " + inactive_mark);
                    } else {
                        ++wrong;
                        write_text(lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(-999, 10) +
                                           int_field(-999, 10) + std::string(20, ' ') + "           IBOUND = " +
                                           int_field(view.s, 10));
                    }
                } else {
                    const int top = uppermost_active(ibound, j, i, nrow, ncol, nlay);
                    if (top == 0) {
                        ++omitted;
                        write_text(lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + "   NONE   " +
                                           int_field(0, 10) + inactive_mark);
                        continue;
                    }
                    ++cells;
                    const std::size_t x = at(j, i, top);
                    const std::array<float, 4> v = values_at(x);
                    write_map_record(out, i, j, nrow, ncol, {top, magnitude(ibound[x])}, v);
                    value_line(i, j, top, magnitude(ibound[x]), v);
                }
            }
        }
    }

    write_rule(lu);
    write_blank_lines(lu, 3);
    for (std::size_t t = 0; t < tables; ++t)
        if (gis::close(data_files[t]) != 0) return fail();

    std::vector<std::string> summary = {"      ..Cell-by-cell flow terms file " + cov + " consists of ",
                                        "      .." + int_field(cells, 10) + " cells",
                                        "      .." + int_field(omitted, 10) + " cells were ommited (ibound = 0)"};
    if (view.o == 5) summary.push_back("      .." + int_field(wrong, 10) + " cells were ommited (wrong ibound)");
    summary.push_back("      .." + int_field(beds, 10) + " cells were in confining layer");
    gis::write_console_then_listing(lu, summary);

    if (begin_command_script(command, view, 90) != 0) return fail();
    if (four_tables) {
        for (std::size_t t = 0; t < 4; ++t)
            gis::write_command(command.unit, "tables", {item_files[t].name, data_files[t].name});
    } else {
        write_table_commands(command.unit, view, coverage, item_files[0].name, data_files[0].name);
    }
    if (gis::close(command) != 0) return fail();
    return 0;
}

}  // namespace converter
