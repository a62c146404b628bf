// The contour line coverage: pelcon builds the contour mesh from the values
// read by conrp1, closes the mesh edges next to cells that are not
// contoured, chooses the levels, has each level traced and writes the
// coverage's files; pltlin writes one traced arc.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/parameters_file.hpp"
#include "converter/framework/master_array.hpp"
#include "converter/geometry/contour_trace.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;

constexpr std::string_view word = "Pelcon_Subroutine";

// More levels than this are refused: every level scans the whole mesh, so
// an interval that is tiny against the range of the values would otherwise
// keep the run going for ever.
constexpr std::int64_t max_levels = 100000;

// Writes the termination notice on the given unit and hands back 1, so that pelcon can leave from
// any check with a single return statement; 0 is its only success code.
int failed(int lu) {
    gis::write_termination(lu, word, gis::First::console);
    return 1;
}

// Writes text, number and tail as one record. The number is right-justified in ten columns, so 42
// comes out as eight blanks and the digits.
void text_int(int unit, std::string_view text, std::int64_t value, std::string_view tail = {}) {
    static const Format f = Format::compile("(A,I10,A)");
    platform::write_formatted(unit, f, text, value, tail);
}

// The clamp keeps the cast defined for a parameter beyond the range of int; such a value becomes
// the nearest int limit instead.
int int_of(float value) {
    return static_cast<int>(std::clamp<std::int64_t>(whole(value), INT32_MIN, INT32_MAX));
}

// The statistics of the mesh.
struct Counts {
    // In the view of the uppermost active cell these counts need not add up to the number of
    // nodes. A column of two dry cells adds 2 to dry and then 1 to inactive, because the node
    // itself ends up without a contoured cell.
    std::int64_t contoured = 0;
    std::int64_t inactive = 0;
    std::int64_t dry = 0;
    std::int64_t noflow = 0;
    std::int64_t wrong = 0;
};

// What a node's cell is.
enum class State { contoured, inactive, dry, noflow, wrong };

// The node listing of the mesh on the listing unit.
void list_blocked(int lu, State s, std::int64_t row, std::int64_t col, std::int64_t lay, std::int64_t ib) {
    // The three texts are padded to one width so that the numbers after them line up. Any state
    // that is neither inactive nor dry prints as no-flow, so callers must not pass a contoured
    // one.
    static const Format f = Format::compile("(10X,A,4I10)");
    const char* text = s == State::inactive ? "INACTIVE CELL                 "
                       : s == State::dry    ? "DRY CELL                      "
                                            : "NOFLOW CELL                   ";
    platform::write_formatted(lu, f, std::string_view(text), row, col, lay, ib);
}
// Used when a node has no layer to show: the word NONE fills the ten columns that the layer number
// takes in the other listing lines.
void list_none(int lu, std::int64_t row, std::int64_t col, std::int64_t ib) {
    static const Format f = Format::compile("(10X,A,2I10,A,I10)");
    platform::write_formatted(lu, f, std::string_view("INACTIVE CELL                 "), row, col,
                              std::string_view("   NONE   "), ib);
}
// No cell was matched, so there is no layer or IBOUND to report, and -999 fills both columns.
void list_wrong(int lu, std::int64_t v, std::int64_t row, std::int64_t col) {
    static const Format f = Format::compile("(10X,'IBOUND != ',I10,10X,4I10)");
    platform::write_formatted(lu, f, v, row, col, -999, -999);
}
// The 20 blanks and the 20-column value take the same 40 columns as the indent and text of
// list_blocked, which keeps row, column, layer and IBOUND in line under the heading.
void list_contoured(int lu, float value, std::int64_t row, std::int64_t col, std::int64_t lay, std::int64_t ib) {
    static const Format f = Format::compile("(20X,F20.6,4I10)");
    platform::write_formatted(lu, f, value, row, col, lay, ib);
}
void list_profile(int lu, std::int64_t row, std::int64_t col, std::int64_t lay, std::int64_t ib, float x, float y,
                  float value) {
    static const Format f = Format::compile("(10X,A,4I5,3F10.3)");
    platform::write_formatted(lu, f, std::string_view("ACTIVE CELL                   "), row, col, lay, ib, x, y,
                              value);
}

// The contour mesh being built: node values, edge mask and counters.
class MeshBuilder {
public:
    // The builder works directly in the caller's arrays, which must outlive it. The mask has to be
    // zeroed beforehand, because block only ever adds bits.
    MeshBuilder(int mx, std::span<float> cntr, std::span<std::int32_t> mbnd) : mx_(mx), cntr_(cntr), mbnd_(mbnd) {}

    void set(int i, int j, float value) { cntr_[index(i, j)] = value; }

    // Closes every edge that touches node (i, j).
    void block(int i, int j) {
        // Bit 1 of a node closes its edge towards (i + 1, j) and bit 2 its edge towards (i, j +
        // 1). The other two edges belong to the neighbours before it, so block(3, 2) sets both
        // bits on (3, 2), bit 2 on (3, 1) and bit 1 on (2, 2). The bits are or-ed in to keep what
        // an earlier blocked neighbour has closed.
        mbnd_[index(i, j)] |= 3;
        if (j > 1) mbnd_[index(i, j - 1)] |= 2;
        if (i > 1) mbnd_[index(i - 1, j)] |= 1;
    }

    // A contoured node's value widens the range.
    void note(float value) {
        // Two separate tests, not an else: the first value noted has to replace both ends of the
        // range.
        if (value > maximum) maximum = value;
        if (value < minimum) minimum = value;
    }

    Counts counts;
    // The range starts inside out so that the first ordinary value sets both ends. It means
    // nothing until a node has been contoured, which pelcon checks before it uses it.
    float maximum = -1.0e10f;
    float minimum = 1.0e10f;

private:
    // Turns 1-based node indices into a 0-based offset with i running fastest. With mx = 10, node
    // (3, 2) is at 2 + 1 x 10 = 12. The tracer is given the same mx, so both must agree on this
    // stride.
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(mx_);
    }
    int mx_;
    std::span<float> cntr_;
    std::span<std::int32_t> mbnd_;
};

// The grid arrays as the mesh reads them (1-based cell indices).
struct Grid {
    int nlay, nrow, ncol;
    std::span<const std::int32_t> ibound;
    std::span<const float> values, ztop, zbot;
    float dry, noflow;

    // Columns run fastest, then rows, then layers. With 10 columns and 5 rows, row 2, column 3,
    // layer 2 is at 2 + 10 x (1 + 5 x 1) = 62. Indices are not checked here; pelcon compares the
    // array sizes with the grid first.
    std::size_t cell(int row, int col, int lay) const {
        return static_cast<std::size_t>(col - 1) +
               static_cast<std::size_t>(ncol) *
                   (static_cast<std::size_t>(row - 1) + static_cast<std::size_t>(nrow) * static_cast<std::size_t>(lay - 1));
    }
    // The sign of IBOUND is dropped, so a cell with -1 is active just like one with 1, and a
    // selected IBOUND value matches either sign.
    std::int32_t ib(int row, int col, int lay) const { return std::abs(ibound[cell(row, col, lay)]); }
    float value(int row, int col, int lay) const { return values[cell(row, col, lay)]; }
    // Inactive, then dry, then no-flow, otherwise contoured.
    State test(int row, int col, int lay) const {
        // The order decides how a cell is counted: one with IBOUND 0 is inactive even if it holds
        // the dry value, and dry wins if both marker values are the same. The markers are compared
        // exactly, so they must be the very numbers stored in the values.
        if (ib(row, col, lay) == 0) return State::inactive;
        const float v = value(row, col, lay);
        if (v == dry) return State::dry;
        if (v == noflow) return State::noflow;
        return State::contoured;
    }
};

void count(Counts& c, State s) {
    switch (s) {
        case State::contoured: ++c.contoured; break;
        case State::inactive: ++c.inactive; break;
        case State::dry: ++c.dry; break;
        case State::noflow: ++c.noflow; break;
        case State::wrong: ++c.wrong; break;
    }
}

// Map view: node (i, j) is the cell of column i and row j.
void build_map(int lu, const Grid& g, std::span<const float> delx, int orientation, int v, MeshBuilder& mesh,
               std::span<float> xnod, std::span<float> ynod) {
    // s is the near edge of the current cell and the node sits half a width further on. Widths of
    // 10 and 20 put the nodes at 5 and 20.
    float s = 0.0f;
    for (int i = 1; i <= g.ncol; ++i) {
        const float w = delx[static_cast<std::size_t>(i - 1)];
        xnod[static_cast<std::size_t>(i - 1)] = s + w / 2.0f;
        s += w;
    }
    s = 0.0f;
    for (int j = 1; j <= g.nrow; ++j) {
        // delx holds the ncol column widths first and the nrow row widths after them. ynod
        // therefore grows with the row number; pltlin changes the sign when it writes the
        // vertices.
        const float w = delx[static_cast<std::size_t>(g.ncol + j - 1)];
        ynod[static_cast<std::size_t>(j - 1)] = s + w / 2.0f;
        s += w;
    }
    // Read only in the single-layer views 0 and 4. Under orientation 5, v is an IBOUND value and
    // not a layer.
    const int layer = orientation == 0 ? orientation0_layer(v, g.nlay) : v;

    for (int row = 1; row <= g.nrow; ++row) {
        for (int col = 1; col <= g.ncol; ++col) {
            const int i = col;
            const int j = row;
            if (orientation == 0 || orientation == 4) {
                const State st = g.test(row, col, layer);
                count(mesh.counts, st);
                // The value goes into the mesh even when the cell is blocked. It is kept out of
                // the range by not being noted, and its edges are closed by block.
                mesh.set(i, j, g.value(row, col, layer));
                if (st == State::contoured) {
                    mesh.note(g.value(row, col, layer));
                    list_contoured(lu, g.value(row, col, layer), row, col, layer, g.ib(row, col, layer));
                } else {
                    list_blocked(lu, st, row, col, layer, g.ib(row, col, layer));
                    mesh.block(i, j);
                }
            } else if (orientation == 5) {
                // Layers count from 1, which leaves 0 free to mean that none matched. The search
                // stops at the uppermost match; a negative v can never match, since ib returns a
                // magnitude.
                int found = 0;
                for (int k = 1; k <= g.nlay && found == 0; ++k)
                    if (g.ib(row, col, k) == v) found = k;
                if (found == 0) {
                    ++mesh.counts.wrong;
                    // No layer belongs to this node, so it takes the value of the bottom one, and
                    // block then closes its edges.
                    if (g.nlay > 0) mesh.set(i, j, g.value(row, col, g.nlay));
                    list_wrong(lu, v, row, col);
                    mesh.block(i, j);
                    continue;
                }
                mesh.set(i, j, g.value(row, col, found));
                // The matched cell has IBOUND equal to v, so this branch is taken only when v
                // itself is 0.
                if (g.ib(row, col, found) == 0) {
                    ++mesh.counts.inactive;
                    list_none(lu, row, col, 0);
                    mesh.block(i, j);
                    continue;
                }
                // IBOUND is not 0 from here on, so the cell can only be contoured, dry or no-flow.
                const State st = g.test(row, col, found);
                count(mesh.counts, st);
                if (st == State::contoured) {
                    mesh.note(g.value(row, col, found));
                    list_contoured(lu, g.value(row, col, found), row, col, found, g.ib(row, col, found));
                } else {
                    list_blocked(lu, st, row, col, found, g.ib(row, col, found));
                    mesh.block(i, j);
                }
            } else {
                // The uppermost cell that is active and neither dry nor
                // no-flow.
                bool done = false;
                for (int k = 1; k <= g.nlay && !done; ++k) {
                    // Set for each layer on the way down, so the node keeps the value of the layer
                    // where the search stops, or of the bottom layer if it finds nothing.
                    mesh.set(i, j, g.value(row, col, k));
                    const State st = g.test(row, col, k);
                    // Inactive layers are passed over uncounted; a node without any usable cell is
                    // counted once, after the loop. Dry and no-flow layers are counted and listed
                    // as they are met.
                    if (st == State::inactive) continue;
                    count(mesh.counts, st);
                    if (st == State::contoured) {
                        mesh.note(g.value(row, col, k));
                        list_contoured(lu, g.value(row, col, k), row, col, k, g.ib(row, col, k));
                        done = true;
                    } else {
                        list_blocked(lu, st, row, col, k, g.ib(row, col, k));
                    }
                }
                // Blocking waits until all layers have been tried, because a dry upper cell must
                // not close the edges of a node that a lower cell can still supply.
                if (!done) {
                    ++mesh.counts.inactive;
                    list_none(lu, row, col, g.nlay > 0 ? g.ib(row, col, g.nlay) : 0);
                    mesh.block(i, j);
                }
            }
        }
    }
}

// Profile along row v (orientation 1) or column v (2): node (i, j) is the
// i-th cell of the section in layer NLAY - j + 1.
void build_profile(int lu, const Grid& g, std::span<const float> delx, int orientation, int v, float f, float fz,
                   float datum, MeshBuilder& mesh, std::span<float> xnod, std::span<float> ynod) {
    // The section runs across the columns when it follows a row, and across the rows when it
    // follows a column.
    const int n = orientation == 1 ? g.ncol : g.nrow;
    for (int k = 1; k <= g.nlay; ++k) {
        // Layers are numbered downwards but j upwards, so with three layers, layer 1 becomes j = 3
        // and layer 3 becomes j = 1.
        const int j = g.nlay - k + 1;
        float s = 0.0f;
        for (int i = 1; i <= n; ++i) {
            const int row = orientation == 1 ? v : i;
            const int col = orientation == 1 ? i : v;
            const float w = orientation == 1 ? delx[static_cast<std::size_t>(i - 1)]
                                             : delx[static_cast<std::size_t>(g.ncol + i - 1)];
            // Unlike the map view, the nodes are stored already scaled here: f applies to the
            // distance along the section and fz to the height.
            xnod[static_cast<std::size_t>(i - 1)] = (s + w * 0.5f) * f;
            s += w;
            const std::size_t c = g.cell(row, col, k);
            const float top = g.ztop[c];
            const float bottom = g.zbot[c];
            // The middle of the cell, scaled, less the datum, which is thus in scaled units: top
            // 100, bottom 80, fz 0.5 and datum 10 give 90 x 0.5 - 10 = 35. There is one entry for
            // each layer, so every cell along the section writes it again and the last one's
            // height stays.
            ynod[static_cast<std::size_t>(j - 1)] = (top - (top - bottom) * 0.5f) * fz - datum;

            const State st = g.test(row, col, k);
            count(mesh.counts, st);
            const float value = g.value(row, col, k);
            mesh.set(i, j, value);
            if (st == State::contoured) {
                mesh.note(value);
            } else {
                list_blocked(lu, st, row, col, k, g.ib(row, col, k));
                mesh.block(i, j);
            }
            // The IBOUND column shows 0 for a node that is not contoured; its actual value is on
            // the line list_blocked has just written.
            list_profile(lu, row, col, k, st == State::contoured ? g.ib(row, col, k) : 0,
                         xnod[static_cast<std::size_t>(i - 1)], ynod[static_cast<std::size_t>(j - 1)], value);
        }
    }
}

// Round half away from zero.
float nearest(float r) { return r >= 0.0f ? std::floor(r + 0.5f) : -std::floor(0.5f - r); }

// The screen line that names the view, and the listing's heading of the
// cell table.
void write_view_headings(int lu, int orientation, int v, int nlay, std::span<float> covpmr) {
    // The chain tests orientation 0 before anything below 1, so the second branch is left with
    // negative orientations only. Both chains must name the same view that build_map or
    // build_profile goes on to build.
    std::string line = "      .Processing cell-by-cell terms ";
    static const Format f_i10 = Format::compile("(I10)");
    const auto i10 = [](std::int64_t n) { return platform::format_record(f_i10, n); };
    if (orientation == 0)
        line += "for layer " + i10(orientation0_layer(v, nlay));
    else if (orientation < 1)
        line += "for all layers " + i10(nlay);
    else if (orientation == 1)
        line += "along row " + i10(v) + " now...";
    else if (orientation == 2)
        line += "along column " + i10(v) + " now...";
    else if (orientation == 4)
        line += "for layer " + i10(v);
    else if (orientation == 5)
        line += "for ibound value " + i10(v) + " now...";
    else
        line += "for uppermost active cell...";
    write_text(platform::screen_unit, line);
    write_text(lu, line);

    write_blank_lines(lu, 3);
    const std::string lead(40, ' ');
    std::string title;
    if (orientation == 0)
        title = " CELLS CONDITIONS MAPVIEW FOR LAYER " + i10(orientation0_layer(v, nlay));
    else if (orientation == 1)
        title = " CELLS CONDITIONS ALONG ROW DIRECTION";
    else if (orientation == 2)
        title = " CELLS CONDITIONS ALONG COLUMN DIRECTION";
    else if (orientation == 4)
        title = " CELLS CONDITIONS MAPVIEW FOR LAYER " + i10(v);
    else if (orientation == 5)
        title = " CELLS CONDITIONS MAPVIEW FOR IBOUND " + i10(v);
    else
        title = " CELLS CONDITIONS MAPVIEW FOR UPPER MOST ACTIVE CELL";
    write_text(lu, lead + title);
    write_rule(lu);
    static const Format f_value = Format::compile("(10X,A,F20.6)");
    platform::write_formatted(lu, f_value, std::string_view("    DRY CELL VALUE            "),
                              pmr(covpmr).dry_head());
    platform::write_formatted(lu, f_value, std::string_view("    NOFLOW CELL VALUE         "),
                              pmr(covpmr).noflow_head());
    write_rule(lu);
    // The column titles are as wide as the fields of list_blocked and list_contoured: 10 blanks,
    // 30 for the value and 10 for each integer.
    write_text(lu, std::string(10, ' ') + "    CELL VALUE                " + "       ROW" + "    COLUMN" +
                       "     LAYER" + "    IBOUND");
    write_rule(lu);
}

// The contour levels from the interval `c` and the range of the values:
// false after the messages when there is none or there are too many.
bool contour_levels(int lu, float c, float minimum, float maximum, float& low, std::int64_t& levels) {
    // Levels: L0 the largest multiple of the interval below the minimum, H
    // the smallest above the maximum.
    float r = nearest(minimum / c);
    // The comparison is strict, so the result lies below the minimum even when that is itself a
    // multiple. With c = 5, a minimum of 12 gives 10, 13 rounds up to 15 and steps back to 10, and
    // 10 gives 5.
    low = r * c < minimum ? r * c : r * c - c;
    r = nearest(maximum / c);
    // The mirror of the lower end: with c = 5, a maximum of 37 gives 40, and 40 gives 45.
    const float high = maximum < r * c ? r * c : r * c + c;
    {
        static const Format f_range =
            Format::compile("('        .Maximum ',G20.3,/,'        ..Minimum  ',G20.3)");
        // The figures printed are the rounded ends, not the extremes of the data.
        for (int unit : {platform::screen_unit, lu}) platform::write_formatted(unit, f_range, high, low);
    }
    // Worked in double so that a huge range over a tiny interval does not overflow. Ends of 10 and
    // 40 with c = 5 give 6 levels, drawn at 10 to 35; the upper end lies above every value and is
    // not drawn.
    const double ratio = std::fabs(static_cast<double>(high - low)) / static_cast<double>(c);
    // Written as a negation so that a ratio that is not a number is refused as well. The fraction
    // is dropped from the count, so anything below max_levels + 1 still passes. The cap of 9.0e18
    // keeps the conversion within 64 bits for the message.
    const bool too_many = !(ratio < static_cast<double>(max_levels + 1));
    // The count as the message shows it (I10 fills with asterisks when it
    // does not fit); only a count within the limit is drawn.
    levels =
        std::isfinite(ratio) ? static_cast<std::int64_t>(std::min(ratio, 9.0e18)) : max_levels + 1;
    static const Format f_count = Format::compile("('        ...Number of intervals is     ',I10)");
    static const Format f_interval = Format::compile("('        ....Present contour interval  ',F10.3)");
    if (levels < 1 || too_many) {
        for (int unit : {platform::screen_unit, lu}) {
            platform::write_formatted(unit, f_count, levels);
            platform::write_formatted(unit, f_interval, c);
        }
        for (int unit : {platform::screen_unit, lu}) {
            if (too_many) {
                text_int(unit, "        .Too many contour levels: more than ", max_levels,
                         " for this interval and range of values");
                write_text(unit, "        .No contour is drawn and the run stops; choose a larger contour interval");
            } else {
                write_text(unit, "        .Contour level too small");
                write_text(unit, "        .number of intervals is zero ");
            }
        }
        return false;
    }
    // On success these lines go to the screen only; pelcon puts the number of levels on the
    // listing later with the statistics.
    platform::write_formatted(platform::screen_unit, f_count, levels);
    platform::write_formatted(platform::screen_unit, f_interval, c);
    return true;
}

// The screen line that starts the contouring.
void write_contouring_line(int orientation, int v, int nlay) {
    // The joined strings are temporaries that last until the call ends, which is long enough for
    // the view that text_int takes.
    std::string line = "      .Contouring cell-by-cell terms ";
    if (orientation == 0)
        text_int(platform::screen_unit, line + "for layer ", orientation0_layer(v, nlay), " now...");
    else if (orientation < 1 || orientation == 4)
        text_int(platform::screen_unit, line + "for layer ", v, " now...");
    else if (orientation == 1)
        text_int(platform::screen_unit, line + "for row ", v, " now...");
    else if (orientation == 2)
        text_int(platform::screen_unit, line + "for column ", v, " now...");
    else if (orientation == 5)
        text_int(platform::screen_unit, line + "for ibound ", v, " now...");
    else
        write_text(platform::screen_unit, line + "for uppermost active cell now...");
}

// The counts of the coverage, on one unit.
void write_statistics(int unit, const std::string& cov, std::int64_t levels, const Counts& counts, int orientation) {
    write_text(unit, "      .Contour line coverage " + cov + " consists of ");
    text_int(unit, "      .", levels, " contour levels");
    text_int(unit, "      .", counts.contoured, " cells were contoured");
    text_int(unit, "      .", counts.inactive, " cells were ommited (ibound = 0)");
    text_int(unit, "      .", counts.dry, " cells were ommited (dry)");
    text_int(unit, "      .", counts.noflow, " cells were ommited (noflow)");
    // Only the IBOUND view raises this count, so the other views leave the line out.
    if (orientation == 5) text_int(unit, "      ..", counts.wrong, " cells were ommited (wrong ibound)");
}

// The item definition of the contour value: an integer for a whole
// interval, else a number with the decimals the interval needs.
void write_contour_item(int unit, float interval) {
    gis::Item item{"contour", 'I', 10, 10, 0};
    // Levels are multiples of the interval, so a whole interval gives whole levels and the integer
    // item is enough. An interval of 0.05 needs n = 2, since 0.05 x 10 is still below 1 and 0.05 x
    // 100 is not.
    if (interval != std::floor(interval)) {
        item.type = 'N';
        // The smallest n >= 1 with interval x 10^n >= 1, the product taken
        // in the interval's own precision.
        item.decimals = gis::power_to_reach_one(interval, 1, 98);
    }
    write_text(unit, gis::item_definition_line(item, true));
}

// The command script (its file is closed by the caller).
void write_script(const std::array<gis::OutputFile, 4>& files, const std::string& cov,
                  const std::string& coverage) {
    // The files are taken by position, so this must follow the order in which pelcon lists them:
    // item definition, attributes, arcs, script.
    const int cmd = files[3].unit;
    const std::string aat = cov + ".AAT";
    // The steps depend on one another: an old coverage is removed before it is created again, arcs
    // are read before the build, and the table is defined before it is joined.
    gis::write_command(cmd, "kill", {cov});
    gis::write_command(cmd, "create", {cov});
    gis::write_command(cmd, "generate", {cov, files[2].name, "lines"});
    gis::write_command(cmd, "build", {cov, "lines"});
    gis::write_command(cmd, "tables", {files[0].name, files[1].name});
    // The join goes by record number, so the attribute file must hold one record for each arc, in
    // the order of the generate file. pltlin keeps this by writing both in the same call.
    gis::write_command(cmd, "joinitem", {aat, files[1].name, aat, "$recno", gis::user_id_name(coverage), "link"});
}

// Traces the levels in turn, each on the attribute and generate files; a
// node value on the level is first moved just off it, so that no line
// passes through a node.
void trace_levels(int imx, int imy, float low, float c, std::int64_t levels, std::span<float> cntr,
                  std::span<std::int32_t> ibrm, std::span<float> xnod, std::span<float> ynod,
                  std::span<std::int32_t> mbnd, std::span<float> covpmr, int attr_unit, int gen_unit) {
    const std::size_t nodes = static_cast<std::size_t>(imx) * static_cast<std::size_t>(imy);
    const TraceMesh mesh{.mx = imx, .z = cntr, .ibrm = ibrm, .xnod = xnod, .ynod = ynod};
    const TraceWindow window{.ix1 = 1, .ix2 = imx, .iy1 = 1, .iy2 = imy};
    const ArcOutput out{.covpmr = covpmr, .attr_unit = attr_unit, .gen_unit = gen_unit};
    for (std::int64_t n = 1; n <= levels; ++n) {
        // Worked out from the lowest level each time, not by adding to the previous one, so that
        // rounding does not build up. With low = 10 and c = 5, n = 3 gives 20.
        const float level = n == 1 ? low : low + static_cast<float>(n - 1) * c;
        // A value of 20 on level 20 becomes 20.002, and -20 becomes -20.002. Zero needs its own
        // tiny number because a proportional shift would leave it at zero. The changed values stay
        // in the mesh for the levels that follow.
        for (std::size_t k = 0; k < nodes; ++k)
            if (cntr[k] == level) cntr[k] = level == 0.0f ? 1.0e-20f : level + level * 0.0001f;
        points(mesh, level, mbnd, window, out);
    }
}

}  // namespace

// Writes one attribute record and one arc of n vertices; x and y must hold at least n entries. The
// coordinates come in the units of xnod and ynod, so map and profile arcs need different treatment
// here.
void pltlin(float level, std::span<const float> x, std::span<const float> y, int n, std::span<float> covpmr,
            int attr_unit, int gen_unit) {
    static const Format f_level = Format::compile("(F8.2,',')");
    // Negated comparisons also catch a value that is not a number. The replacement is stored back
    // in covpmr, so it holds for later readers too.
    if (!(pmr(covpmr).exaggeration() > 0.0f)) pmr(covpmr).exaggeration() = 1.0f;
    if (!(pmr(covpmr).map_scale() > 0.0f)) pmr(covpmr).map_scale() = 1.0f;
    const int orientation = int_of(pmr(covpmr).orientation());
    const bool profile = orientation >= 1 && orientation <= 3;
    platform::write_formatted(attr_unit, f_level, level);
    // The identifier is not unique: every arc of a level gets the same one. The attribute record
    // carries the level to two decimals.
    gis::write_line_id(gen_unit, whole(level));
    for (int k = 0; k < n; ++k) {
        float px = x[static_cast<std::size_t>(k)] * pmr(covpmr).xy_multiplier();
        // In a profile the height is written as it stands, since build_profile has already applied
        // the scale, the exaggeration and the datum.
        float py = y[static_cast<std::size_t>(k)];
        if (!profile) {
            // Rows count downwards while map y grows upwards, hence the sign: a node 30 down with
            // a multiplier of 0.5 is written at -15 before the origin is added.
            py = -(py * pmr(covpmr).xy_multiplier());
            // Turning has to come before the shift to the origin; the other way round the offset
            // would be turned as well and the arc would land elsewhere.
            if (pmr(covpmr).rotation() != 0.0f) rotate(pmr(covpmr).rotation(), px, py);
            px += pmr(covpmr).origin_x();
            py += pmr(covpmr).origin_y();
        }
        gis::write_vertex(gen_unit, px, py);
    }
    gis::write_end(gen_unit);
}

// Returns 0 when all files are written and closed, and 1 after any failure. The arrays in
// contour_mesh are working space and are overwritten, and missing scale factors are filled in
// within covpmr.
int pelcon(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr, std::span<float> budt,
           const ContourMesh& contour_mesh) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx, ztop = model.ztop, zbot = model.zbot;
    const std::span<std::int32_t> ibound = model.ibound;
    const std::int64_t maxrow = contour_mesh.maxrow, maxcol = contour_mesh.maxcol;
    const std::int64_t maxxnd = contour_mesh.maxxnd, maxynd = contour_mesh.maxynd;
    const std::span<std::int32_t> ibrm = contour_mesh.ibrm, mbnd = contour_mesh.mbnd;
    const std::span<float> cntr = contour_mesh.cntr, xnod = contour_mesh.xnod, ynod = contour_mesh.ynod;
    write_blank_lines(lu, 3);
    gis::write_banner(lu, "          CONTOUR GIS OUTPUT PACKAGE", "               GIS OUTPUT MODULE ");

    // All three tables are indexed node by node, so each must hold the full mesh before the mask
    // is cleared and the values are written.
    const std::int64_t mesh_words = words_times(maxrow, maxcol);
    if (mesh_words > static_cast<std::int64_t>(mbnd.size()) || mesh_words > static_cast<std::int64_t>(ibrm.size()) ||
        mesh_words > static_cast<std::int64_t>(cntr.size()))
        return failed(lu);
    // The mask may hold bits from an earlier use, and MeshBuilder never clears one; a leftover bit
    // would close an edge between two contoured cells.
    std::fill_n(mbnd.begin(), static_cast<std::size_t>(mesh_words), 0);

    // Must come before the two factors below, which divide by the map scale.
    if (!(pmr(covpmr).map_scale() > 0.0f)) pmr(covpmr).map_scale() = 1.0f;
    if (!(pmr(covpmr).exaggeration() > 0.0f)) pmr(covpmr).exaggeration() = 1.0f;
    // A map scale of 24 gives f = 0.5, and an exaggeration of 5 then gives fz = 2.5. Only profiles
    // use these two factors.
    const float f = 12.0f / pmr(covpmr).map_scale();
    const float fz = 12.0f / pmr(covpmr).map_scale() * pmr(covpmr).exaggeration();
    const int orientation = int_of(pmr(covpmr).orientation());
    const int v = int_of(pmr(covpmr).selection());
    const float interval = pmr(covpmr).contour_interval();

    // contour_levels divides by the interval, so zero, negative and not-a-number values all stop
    // here.
    if (!(interval > 0.0f)) {
        static const Format f_zero = Format::compile("('        ....Contour interval was set to 0.0 ',F10.3)");
        platform::write_formatted(platform::screen_unit, f_zero, interval);
        write_text(platform::screen_unit, "        ....Check input parameters to Korvelin");
        return failed(lu);
    }

    // The mesh of the view, and a check that the view fits the grid and the
    // tables that conall reserved for it.
    const bool profile = orientation == 1 || orientation == 2;
    // mx counts the nodes in i and my those in j. A map has columns by rows; a section has its
    // cells by the layers.
    const std::int64_t mx = orientation == 1 ? ncol : orientation == 2 ? nrow : ncol;
    const std::int64_t my = profile ? nlay : nrow;
    // Negative dimensions count as zero, so two of them cannot multiply into a plausible positive
    // size.
    const std::int64_t cells = words_times(words_times(std::max(nlay, 0), std::max(nrow, 0)), std::max(ncol, 0));
    // mx has to equal maxrow exactly because it is the stride of the mesh, while the other
    // dimensions only have to fit. Widening nrow before the sum keeps it from overflowing an int.
    bool fits = orientation != 3 && nlay >= 1 && nrow >= 1 && ncol >= 1 && mx == maxrow && my <= maxcol &&
                mx <= maxxnd && my <= maxynd && mx <= static_cast<std::int64_t>(xnod.size()) &&
                my <= static_cast<std::int64_t>(ynod.size()) &&
                static_cast<std::int64_t>(delx.size()) >= ncol + static_cast<std::int64_t>(nrow) &&
                static_cast<std::int64_t>(ibound.size()) >= cells && static_cast<std::int64_t>(budt.size()) >= cells;
    // Tops and bottoms are read only by build_profile, so a map view runs without them.
    if (profile) fits = fits && static_cast<std::int64_t>(ztop.size()) >= cells &&
                        static_cast<std::int64_t>(zbot.size()) >= cells;
    // In these three views v is used directly as a row, column or layer index and must lie in the
    // grid. Under orientation 5 it is an IBOUND value, and one that matches no cell is counted as
    // wrong instead.
    const bool selection_ok = orientation == 1   ? v >= 1 && v <= nrow
                              : orientation == 2 ? v >= 1 && v <= ncol
                              : orientation == 4 ? v >= 1 && v <= nlay
                                                 : true;
    if (fits && !selection_ok) {
        for (int unit : {platform::screen_unit, lu})
            text_int(unit, "        ....Selection ", v, " lies outside the model grid");
    }
    if (!fits || !selection_ok) return failed(lu);

    std::array<gis::OutputFile, 4> files{{{"conitems", 96}, {"conitem", 97}, {"conarcs", 98}, {"arccmd", 99}}};
    // Done after the checks on the input, so a refused view or interval creates no files.
    if (gis::create_new(files) != 0) return failed(lu);
    write_contour_item(files[0].unit, interval);
    // The item definition is complete at this point; the attribute, arc and script files stay open
    // until the tracing is done.
    if (gis::close(files[0]) != 0) return failed(lu);

    write_view_headings(lu, orientation, v, nlay, covpmr);

    // Filled by position, so the order must match the members of Grid; budt becomes the values to
    // contour.
    const Grid grid{nlay, nrow, ncol, ibound, budt, ztop, zbot, pmr(covpmr).dry_head(), pmr(covpmr).noflow_head()};
    MeshBuilder mesh(static_cast<int>(mx), cntr, mbnd);
    if (profile)
        build_profile(lu, grid, delx, orientation, v, f, fz, pmr(covpmr).datum(), mesh, xnod, ynod);
    else
        build_map(lu, grid, delx, orientation, v, mesh, xnod, ynod);
    write_rule(lu);

    // Without a contoured cell the range still holds its inside-out starting values, and no levels
    // could be chosen from it.
    if (mesh.counts.contoured == 0) {
        for (int unit : {platform::screen_unit, lu})
            write_text(unit, "      .all cells were omitted (either dry or no flow conditions)");
        return failed(lu);
    }

    const float c = interval;
    float low = 0.0f;
    std::int64_t levels = 0;
    if (!contour_levels(lu, c, mesh.minimum, mesh.maximum, low, levels)) return failed(lu);
    write_contouring_line(orientation, v, nlay);

    const int imx = static_cast<int>(mx);
    const int imy = static_cast<int>(my);
    // Must follow contour_levels, because tracing moves node values that lie on a level.
    trace_levels(imx, imy, low, c, levels, cntr, ibrm, xnod, ynod, mbnd, covpmr, files[1].unit, files[2].unit);

    if (gis::close(files[1]) != 0) return failed(lu);
    // Each arc already has its own end line from pltlin; this further one ends the list of arcs.
    gis::write_end(files[2].unit);
    if (gis::close(files[2]) != 0) return failed(lu);

    const std::string cov = first_word(coverage);
    write_statistics(platform::screen_unit, cov, levels, mesh.counts, orientation);
    write_blank_lines(lu, 2);
    write_statistics(lu, cov, levels, mesh.counts, orientation);

    // The script comes last, so its commands are written only once the files it reads have been
    // closed without error.
    write_script(files, cov, coverage);
    if (gis::close(files[3]) != 0) return failed(lu);
    return 0;
}

}  // namespace converter
