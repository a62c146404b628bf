// Gridded arrays: the allocator, the reader (through the format-control
// file readers, layer by layer or as one 3-D array) and the table writer,
// which takes the number of decimals of its map-view records from the range
// of the data.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "arrayio/fmtctl.hpp"
#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

using namespace celltables;

namespace {

const std::string gridded_package = "         MISCELLANEOUS GRIDDED TERMS PACKAGE";

std::int32_t magnitude(std::int32_t b) { return b < 0 ? -b : b; }

// The first e of 0..13 for which 10^e * x, rounded to single precision, is
// 1 or more; 14 when there is none.  The magnitude counts, so that negative
// values get the decimals their size needs, and 0 needs none.
int decimals_for(float x) {
    const float a = std::fabs(x);
    if (a == 0.0f) return 0;
    return gis::power_to_reach_one(a, 0, 13);
}

// The extremes of the values a table carries: `largest` and `smallest`
// start where the summary expects them; the decimals come from the values
// actually seen.
struct Extremes {
    float largest = 1.0E-14f;
    float smallest = 1.0E+14f;
    bool seen = false;
    float seen_max = 0.0f;
    float seen_min = 0.0f;

    void add(float v) {
        if (v > largest) largest = v;
        if (v < smallest) smallest = v;
        if (!seen || v > seen_max) seen_max = v;
        if (!seen || v < seen_min) seen_min = v;
        seen = true;
    }
    // Two more decimals than the larger need of the two extremes (2 to 16),
    // but no more than lets the widest of them fit its F16 field: values
    // that span many decades would otherwise be written as asterisks.
    int decimals() const {
        if (!seen) return 2;
        const int a = decimals_for(seen_max);
        const int b = decimals_for(seen_min);
        int ndec = (a > b ? a : b) + 2;
        while (ndec > 0 && !(fits(seen_max, ndec) && fits(seen_min, ndec))) --ndec;
        return ndec;
    }
    static bool fits(float v, int ndec) {
        const platform::Format& f = platform::cached_format("(F16." + std::to_string(ndec) + ")");
        return platform::format_record(f, v).find('*') == std::string::npos;
    }
};

struct ArrayCounts {
    std::int64_t written = 0;
    std::int64_t inactive = 0;
    std::int64_t other_ibound = 0;
    std::int64_t beds = 0;
};

// What the gridded-term table's passes share: the grid, the values, the
// data file, the listing and the counts they add to.  Held by reference so
// the cell loops index the caller's arrays directly.
struct ArrayTable {
    int lu = 0;
    int nlay = 0, nrow = 0, ncol = 0;
    View view;
    std::span<const std::int32_t> ibound;
    std::span<const float> budt;
    int out = 0;
    ArrayCounts& counts;

    std::size_t at(int j, int i, int k) const { return cell_index(j, i, k, nrow, ncol); }
    // The value under `descriptor`, then row, column, layer and IBOUND.
    void value_line(float v, std::string_view descriptor, int i, int j, int k, std::int64_t ib) const {
        write_text(lu, std::string(10, ' ') + real_field(v, descriptor) + std::string(10, ' ') + int_field(i, 10) +
                           int_field(j, 10) + int_field(k, 10) + int_field(ib, 10));
    }
    void inactive_line(int i, int j, int k) const {
        ++counts.inactive;
        write_class_line(lu, "INACTIVE CELL", {i, j, k, 0});
    }
};

// The values the records carry, visited in record order; a profile visits
// its active layer cells.  Their extremes give the decimals of the table.
Extremes find_extremes(View view, int nlay, int nrow, int ncol, std::span<const std::int32_t> rwcl,
                       std::span<const std::int32_t> ibound, std::span<const std::int32_t> laycon,
                       std::span<const float> budt) {
    auto at = [&](int j, int i, int k) { return cell_index(j, i, k, nrow, ncol); };
    Extremes extremes;
    if (view.profile()) {
        walk_profile(
            view, nlay, nrow, ncol, rwcl, ibound, laycon, [](const Cell&, int, std::int64_t) {},
            [&](const Cell& c, int k, std::int64_t) { extremes.add(budt[at(c.column, c.row, k)]); },
            [](const Cell&, int, std::int64_t) {});
        return extremes;
    }
    for (int i = 1; i <= nrow; ++i) {
        for (int j = 1; j <= ncol; ++j) {
            if (view.o == 0) {
                for (int k = 1; k <= nlay; ++k)
                    if (ibound[at(j, i, k)] != 0) extremes.add(budt[at(j, i, k)]);
            } else if (view.o == 4) {
                if (ibound[at(j, i, view.s)] != 0) extremes.add(budt[at(j, i, view.s)]);
            } else if (view.o == 5) {
                bool matched = false;
                float sum = 0.0f;
                for (int k = 1; k <= nlay; ++k) {
                    if (magnitude(ibound[at(j, i, k)]) != view.s) continue;
                    matched = true;
                    sum += budt[at(j, i, k)];
                }
                if (matched) extremes.add(sum);
            } else {
                for (int k = 1; k <= nlay; ++k) {
                    if (ibound[at(j, i, k)] == 0) continue;
                    extremes.add(budt[at(j, i, k)]);
                    break;
                }
            }
        }
    }
    return extremes;
}

// The progress lines and the listing's table heading.
void write_array_heading(int lu, View view, int nlay) {
    console_then_listing(lu, {"      .Miscellaneous Gridded Terms ",
                              orientation_progress(view, "      .Processing miscellaneous gridded terms ", nlay)});

    write_blank_lines(lu, 3);
    write_text(lu, std::string(10, ' ') + " MISCELLANEOUS CELL-BY-CELL VALUES ");
    write_text(lu, std::string(40, ' ') + orientation_heading(view));
    write_rule(lu);
    write_text(lu, std::string(10, ' ') + padded("    CELL VALUE", 30) + "       ROW" + "    COLUMN" + "     LAYER" +
                       "    IBOUND");
    write_rule(lu);
}

// A profile: one record per active cell and a record of 0 per confining
// bed; the written count is the last record number.
void write_array_profile(const ArrayTable& t, std::span<const std::int32_t> rwcl,
                         std::span<const std::int32_t> laycon) {
    const int lu = t.lu;
    const int out = t.out;
    t.counts.written = walk_profile(
        t.view, t.nlay, t.nrow, t.ncol, rwcl, t.ibound, laycon,
        [&](const Cell& c, int k, std::int64_t) { t.inactive_line(c.row, c.column, k); },
        [&](const Cell& c, int k, std::int64_t n) {
            const std::size_t x = t.at(c.column, c.row, k);
            const float values[] = {t.budt[x]};
            write_profile_record(out, n, values, "F16.6");
            t.value_line(t.budt[x], "F20.6", c.row, c.column, k, t.ibound[x]);
        },
        [&](const Cell& c, int k, std::int64_t n) {
            ++t.counts.beds;
            write_class_line(lu, "CONFINING LAYER CELL", {c.row, c.column, k, t.ibound[t.at(c.column, c.row, k)]});
            const float values[] = {0.0f};
            write_profile_record(out, n, values, "F16.6");
        });
}

// Map view of all layers: one record of all layers, every active layer
// listed.
void write_all_layers_cell(const ArrayTable& t, int i, int j, std::vector<float>& column_values,
                           const std::string& map_descriptor) {
    for (int k = 1; k <= t.nlay; ++k) column_values[static_cast<std::size_t>(k - 1)] = t.budt[t.at(j, i, k)];
    write_map_record(t.out, i, j, t.nrow, t.ncol, {}, column_values, map_descriptor);
    for (int k = 1; k <= t.nlay; ++k) {
        const std::size_t x = t.at(j, i, k);
        if (t.ibound[x] == 0) {
            t.inactive_line(i, j, k);
            continue;
        }
        ++t.counts.written;
        t.value_line(t.budt[x], "F20.10", i, j, k, t.ibound[x]);
    }
}

// Map view of the selected layer: a record for an active cell.
void write_layer_cell(const ArrayTable& t, int i, int j, const std::string& map_descriptor) {
    const int k = t.view.s;
    const std::size_t x = t.at(j, i, k);
    if (t.ibound[x] == 0) {
        t.inactive_line(i, j, k);
        return;
    }
    ++t.counts.written;
    const float values[] = {t.budt[x]};
    write_map_record(t.out, i, j, t.nrow, t.ncol, {}, values, map_descriptor);
    t.value_line(t.budt[x], "F20.10", i, j, k, t.ibound[x]);
}

// Map view of one IBOUND value: the sum of the matching layers.
void write_ibound_cell(const ArrayTable& t, int i, int j) {
    bool matched = false;
    bool other = false;
    float sum = 0.0f;
    for (int k = 1; k <= t.nlay; ++k) {
        const std::int32_t b = magnitude(t.ibound[t.at(j, i, k)]);
        if (b == t.view.s) {
            matched = true;
            sum += t.budt[t.at(j, i, k)];
        } else if (b != 0) {
            other = true;
        }
    }
    if (matched) {
        ++t.counts.written;
        const float values[] = {sum};
        write_map_record(t.out, i, j, t.nrow, t.ncol, {t.view.s}, values);
        // The layer field shows the layer count after the
        // loop and the IBOUND field that of the last layer.
        t.value_line(sum, "F20.6", i, j, t.nlay + 1, magnitude(t.ibound[t.at(j, i, t.nlay)]));
    } else {
        list_unmatched_cell(t.lu, t.view.s, i, j, other, t.counts.inactive, t.counts.other_ibound);
    }
}

// Map view of the uppermost active cell: its layer, IBOUND and value.
void write_uppermost_cell(const ArrayTable& t, int i, int j) {
    const int top = uppermost_active(t.ibound, j, i, t.nrow, t.ncol, t.nlay);
    if (top == 0) {
        ++t.counts.inactive;
        write_no_value_line(t.lu, i, j, true);
        return;
    }
    ++t.counts.written;
    const std::size_t x = t.at(j, i, top);
    const float values[] = {t.budt[x]};
    write_map_record(t.out, i, j, t.nrow, t.ncol, {top, magnitude(t.ibound[x])}, values);
    t.value_line(t.budt[x], "F20.6", i, j, top, t.ibound[x]);
}

// Map view: the cells row by row, each by the orientation's writer.
void write_array_map(const ArrayTable& t, const std::string& map_descriptor) {
    std::vector<float> column_values(static_cast<std::size_t>(t.nlay));
    for (int i = 1; i <= t.nrow; ++i) {
        for (int j = 1; j <= t.ncol; ++j) {
            if (t.view.o == 0) write_all_layers_cell(t, i, j, column_values, map_descriptor);
            else if (t.view.o == 4) write_layer_cell(t, i, j, map_descriptor);
            else if (t.view.o == 5) write_ibound_cell(t, i, j);
            else write_uppermost_cell(t, i, j);
        }
    }
}

// The counts and the extremes, on the console and in the listing.
void write_array_summary(int lu, const std::string& coverage, View view, const ArrayCounts& counts,
                         const Extremes& extremes) {
    std::vector<std::string> summary = {
        "      .Miscellaneous gridded term file " + first_word(coverage) + " consists of ",
        "      ." + int_field(counts.written, 10) + " cells",
        "      ." + int_field(counts.inactive, 10) + " cells were ommited (ibound = 0)"};
    if (view.o == 5) summary.push_back("      .." + int_field(counts.other_ibound, 10) + " cells were ommited (wrong ibound)");
    summary.push_back("      ." + int_field(counts.beds, 10) + " cells were in confining layer");
    summary.push_back("      . Maximum value found in terms " + real_field(extremes.largest, "G20.10"));
    summary.push_back("      . Minimum value found in terms " + real_field(extremes.smallest, "G20.10"));
    gis::write_console_then_listing(lu, summary);
}

}  // namespace

int arrall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lcbudt) {
    const std::int64_t nrcl = cell_count(nlay, nrow, ncol);
    lcbudt = reserve(isum, nrcl);
    write_blank_lines(lu, 3);
    gis::write_banner(lu, gridded_package, "                 ALLOCATION MODULE ");
    return write_index_listing(lu,
                               {{"MAXIMUM NUMBER OF GRIDDED TERMS", nrcl, " NRCL"},
                                {"STARTING ARRAY INDEX FOR GRIDDED TERMS", lcbudt, " LCBUDT"}},
                               nrcl, "ELEMENTS IN COMMON BLOCK ARRAY USED FOR MISCELLANEOUS GRIDDED TERMS PACKAGE",
                               isum, lenx, "Arrall_Subroutine");
}

int arrrp1(int lu, const std::string& name, int unit, const std::string& control_name, int control_unit,
           const ModelGrid& model, std::span<float> covpmr, std::span<float> budt) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    need_cells(budt, nlay, nrow, ncol, "gridded term");
    auto fail = [&] {
        write_reader_termination(lu, "Arrrp1_Subroutine");
        return 1;
    };
    write_blank_lines(lu, 3);
    gis::write_banner(lu, "        MISCELLANEOUS GRIDDED TERMS PACKAGE", "                READ/PREPARE MODULE ");

    const int dimension = int_of(pmr(covpmr).dimension_code()) % 100;
    const int kper = int_of(pmr(covpmr).stress_period());
    const int kstp = int_of(pmr(covpmr).time_step());
    console_then_listing(lu, {"      .Reading cell_by_cell miscellaneous terms",
                              "      ..for Grundel stress period " + int_field(kper, 10),
                              "      ..for Grundel time step " + int_field(kstp, 10)});
    if (unit == 0) {
        console_then_listing(lu, {"      .No file containing miscellaneous terms specified in KORVELIN name file"});
        return fail();
    }
    console_then_listing(lu, {std::string(unit < 0 ? "      .Reading binary formatted " : "      .Reading text formatted ") +
                                  "miscellaneous gridded terms ",
                              "      ..recorded in file " + first_word(name),
                              "      ..on unit " + int_field(unit < 0 ? -static_cast<std::int64_t>(unit) : unit, 10)});
    if (control_unit == 0) {
        console_then_listing(lu, {std::string("      .Need file containing ") + (dimension == 2 ? "U2DREL" : "U3DREL") +
                                  " control lines for format of miscellaneous terms file"});
        return fail();
    }
    console_then_listing(lu, {"      .Using control lines ", "      ..recorded in file " + first_word(control_name),
                              "      ..on unit " + int_field(control_unit, 10)});

    const std::size_t n = static_cast<std::size_t>(cell_count(nlay, nrow, ncol));
    std::span<float> values = budt.first(n);
    for (float& v : values) v = pmr(covpmr).noflow_head();
    std::string data = name;
    int data_unit = unit;
    std::string control = control_name;
    const int status =
        dimension == 2
            ? arrayio::u2dary(values, "MISCELLANEO TERM", nrow, ncol, nlay, data, data_unit, control, control_unit, lu,
                              kper, kstp)
            : arrayio::u3dary(values, "MISCELLANEO TERM", nrow, ncol, nlay, data, data_unit, control, control_unit, lu,
                              kper, kstp);
    if (status != 0) return fail();
    return 0;
}

int pelarr(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           std::span<const std::int32_t> rwcl, std::span<float> budt) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<std::int32_t> ibound = model.ibound, laycon = model.laycon;
    write_writer_banner(lu, gridded_package);

    const View view = view_of(covpmr);
    check_view(view, nlay, nrow, ncol, rwcl);
    need_cells(budt, nlay, nrow, ncol, "gridded term");
    if (static_cast<std::int64_t>(ibound.size()) < cell_count(nlay, nrow, ncol))
        platform::bad_value("The IBOUND array holds fewer words than the grid has cells");

    auto fail = [&] {
        gis::write_termination(lu, "Pelarr_Subroutine", gis::First::console);
        return 1;
    };

    const Extremes extremes = find_extremes(view, nlay, nrow, ncol, rwcl, ibound, laycon, budt);
    const int ndec = extremes.decimals();
    const std::string map_descriptor = "F16." + std::to_string(ndec);

    TableFiles files{{"budgetitems", 91}, {"budgetitem", 92}, {"arccmd", 93}};
    const std::vector<gis::Item> items = table_items(view, coverage, nlay, nrow, ncol, "UNKTRM", ndec);
    if (open_table(files, view, coverage, items) != 0) return fail();

    write_array_heading(lu, view, nlay);

    ArrayCounts counts;
    const ArrayTable table{lu, nlay, nrow, ncol, view, ibound, budt, files.data.unit, counts};
    if (view.profile()) write_array_profile(table, rwcl, laycon);
    else write_array_map(table, map_descriptor);

    write_table_end(lu);
    if (gis::close(files.data) != 0) return fail();

    write_array_summary(lu, coverage, view, counts, extremes);

    if (write_command_script(files, view, coverage) != 0) return fail();
    return 0;
}

}  // namespace converter
