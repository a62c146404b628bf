// The true cross-section coverage, and the pieces that the normalized
// cross-section coverage shares with it.
#include <algorithm>
#include <cmath>
#include <string>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/master_array.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/geometry/gisout.hpp"
#include "converter/geometry/section.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace section {

namespace {

using platform::Format;
constexpr int screen = platform::screen_unit;

template <class... T>
std::string text_of(const Format& f, const T&... items) {
    return platform::format_record(f, items...);
}

// Sends the reason for a refusal to the console and the listing. The functions that call it only
// return false; the termination line comes later, from the coverage operation itself.
void report(int lu, const std::string& message) {
    write_after_blank_lines(screen, 2, message);
    write_after_blank_lines(lu, 2, message);
}

// Rows and columns are counted from 1 here, as in the ProfileCell entries, so the upper bounds are
// inclusive.
bool inside(int row, int column, const Grid& g) {
    return row >= 1 && row <= g.nrow && column >= 1 && column <= g.ncol;
}

void list_elevations(int lu, std::string_view text, int row, int column, int layer, float top, float bottom) {
    static const Format f = Format::compile("(10X,A,3I10,F12.5,1X,F12.5,1X)");
    platform::write_formatted(lu, f, padded(text, 29), row, column, layer, top, bottom);
}

// One polygon of the section and its attribute record.
void polygon(int gen, int data, std::int64_t number, float x, float xr, float w, float st, float sb, int row,
             int column, int layer_code, int ib, float top, float bottom) {
    // The ring ends on its starting point, because write_polygon does not close a ring. The order
    // is top left, top right, bottom right, bottom left. The label lies midway between x and x + w
    // and midway between the two elevations. Drawn coordinates are scaled, while the attribute
    // record takes the unscaled top and bottom.
    const std::array<gis::Point, 5> ring{{{x, st}, {xr, st}, {xr, sb}, {x, sb}, {x, st}}};
    const float lx = x + w / 2.0f;
    const float ly = sb + std::fabs(st - sb) / 2.0f;
    gis::write_polygon(gen, number, {lx, ly}, ring);
    gis::AttributeRecord()
        .i(number)
        .i(row)
        .i(column)
        .i(layer_code)
        .i(ib)
        .r(top, "F16.3")
        .r(bottom, "F16.3")
        .r(top - bottom, "F16.3")
        .write(data);
}

}  // namespace

// Must run before any other use of the grid, since the loops index the arrays without checks of
// their own. The sizes are widened to size_t before multiplying, so NLAY*NROW*NCOL is not formed
// in int. DELX needs NCOL + NROW entries because it holds both width lists, and COVPMR needs 30
// because the profile datum is its entry 30.
void check_arrays(const Grid& g) {
    const auto n = [](int v) { return static_cast<std::size_t>(v); };
    const std::size_t cells = n(g.nlay) * n(g.nrow) * n(g.ncol);
    if (g.nlay < 1 || g.nrow < 1 || g.ncol < 1 || g.covpmr.size() < 30 || g.laycon.size() < n(g.nlay) ||
        g.delx.size() < n(g.nrow) + n(g.ncol) || g.ibound.size() < cells || g.ztop.size() < cells ||
        g.zbot.size() < cells || g.zcon.size() < cells)
        platform::bad_value("Cross-section coverage: the grid arrays do not match NLAY " + std::to_string(g.nlay) +
                            ", NROW " + std::to_string(g.nrow) + " and NCOL " + std::to_string(g.ncol));
}

// Derives the two drawing factors. A zero or negative map scale or exaggeration becomes 1, and the
// replacement is stored in COVPMR itself, so later users of the array see it too. With map scale
// 12000 and exaggeration 10, f is 12/12000 = 0.001 for horizontal lengths and fz is 0.01 for
// elevations: a cell 500 wide is drawn 0.5 wide.
Setup reset_parameters(std::span<float> covpmr) {
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    Setup s;
    s.f = 12.0f / pmr(covpmr).map_scale();
    s.fz = s.f * pmr(covpmr).exaggeration();
    s.orientation = whole_int(pmr(covpmr).orientation());
    s.selection = whole_int(pmr(covpmr).selection());
    return s;
}

void write_section_line(std::string_view lead, const Setup& s) {
    static const Format f = Format::compile("(A,A,I10)");
    const char* along = s.orientation == 1 ? "along row " : s.orientation == 2 ? "along column " : "along particle ";
    platform::write_formatted(screen, f, std::string(lead), std::string(along), s.selection);
}

// Turns the selection into the ordered list of cell stacks that the section crosses, each with its
// width before scaling. The list order is the drawing order from left to right. A selection
// outside the grid is reported and gives false. An orientation other than 1, 2 or 3 leaves the
// list empty and still returns true.
bool profile_cells(int lu, const Grid& g, const Setup& s, std::vector<ProfileCell>& cells) {
    cells.clear();
    const int sel = s.selection;
    if (s.orientation == 1) {
        if (sel < 1 || sel > g.nrow) {
            report(lu, " Profile row " + std::to_string(sel) + " lies outside the grid of " +
                           std::to_string(g.nrow) + " rows");
            return false;
        }
        // DELX starts with the NCOL column widths, so the width met at column k of a row profile
        // is entry k - 1.
        for (int k = 1; k <= g.ncol; ++k) cells.push_back({sel, k, g.delx[static_cast<std::size_t>(k - 1)]});
    } else if (s.orientation == 2) {
        if (sel < 1 || sel > g.ncol) {
            report(lu, " Profile column " + std::to_string(sel) + " lies outside the grid of " +
                           std::to_string(g.ncol) + " columns");
            return false;
        }
        // The NROW row widths follow the column widths in DELX. With 20 columns, row 1 is at index
        // 20 and row 3 at index 22.
        for (int k = 1; k <= g.nrow; ++k)
            cells.push_back({k, sel, g.delx[static_cast<std::size_t>(g.ncol + k - 1)]});
    } else if (s.orientation == 3) {
        // A path entry needs a (column, row) pair and a length, so the shorter of the two lists
        // sets how many entries can be used. Here the selection is a count of entries, not an
        // index, and 0 is accepted and gives no cells.
        const std::size_t room = std::min(g.path_cells.size() / 2, g.path_lengths.size());
        if (sel < 0 || static_cast<std::size_t>(sel) > room) {
            report(lu, " Particle path of " + std::to_string(sel) + " cells exceeds the path cell list of " +
                           std::to_string(room) + " cells");
            return false;
        }
        for (int k = 1; k <= sel; ++k) {
            // The pairs are stored column first, whereas a ProfileCell takes the row first. Entry
            // k = 3 has its column at index 4 and its row at index 5.
            const std::size_t p = 2 * static_cast<std::size_t>(k - 1);
            const int column = g.path_cells[p];
            const int row = g.path_cells[p + 1];
            if (!inside(row, column, g)) {
                report(lu, " Particle path cell " + std::to_string(k) + " (row " + std::to_string(row) +
                               ", column " + std::to_string(column) + ") lies outside the grid");
                return false;
            }
            cells.push_back({row, column, g.path_lengths[static_cast<std::size_t>(k - 1)]});
        }
    }
    return true;
}

// The position in this array fixes the role of each file: 0 item definitions, 1 attribute records,
// 2 generate file, 3 command script. write_script names the first three in its commands, so a
// changed name must be changed there as well.
std::array<gis::OutputFile, 4> output_files() {
    return {{{"cellitems", 90}, {"cellitem", 91}, {"arcscrs", 92}, {"arccrs", 93}}};
}

// Creates all four files and completes the first one, which is closed here; the others stay open
// for draw and finish_section. The items must keep the order in which polygon writes its fields,
// since the records carry no names.
bool start_files(std::array<gis::OutputFile, 4>& files, std::string_view coverage, const Grid& g) {
    if (gis::create_new(files) != 0) return false;
    const int drow = gis::digit_width(g.nrow);
    const int dcol = gis::digit_width(g.ncol);
    // The layer item is one digit wider than the layer count because confining beds are stored
    // under the longer codes of bed_code. With 9 layers it is 2 wide, enough for 99; with 12
    // layers it is 3 wide, enough for 912.
    const int dlay = gis::digit_width(g.nlay) + 1;
    const std::array<gis::Item, 8> items{{gis::user_id_item(coverage),
                                          {"ROW", 'I', drow, drow, 0},
                                          {"COLUMN", 'I', dcol, dcol, 0},
                                          {"LAYER", 'I', dlay, dlay, 0},
                                          {"IBOUND", 'I', 10, 10, 0},
                                          {"TOPELEV", 'F', 8, 16, 3},
                                          {"BOTELEV", 'F', 8, 16, 3},
                                          {"THICK", 'F', 8, 16, 3}}};
    gis::write_item_definitions(files[0].unit, items, true);
    if (gis::close(files[0]) != 0) return false;
    write_text(screen, "      .Processing coordinates for Vertical Cell profile now...");
    return true;
}

void write_refusal_heading(int lu) {
    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(15, ' ') +
                       " CELLS WITH INVALID VALUES WILL BE OMITTED FROM CROSS-SECTION COVERAGE");
    write_rule(lu);
    write_text(lu, std::string(40, ' ') + "       ROW    COLUMN     LAYER    IBOUND");
    write_rule(lu);
}

// The text is padded to 30 characters after 10 blanks, so the four numbers start in column 41,
// under the headings that write_refusal_heading sets after 40 blanks.
void list_cell(int lu, std::string_view text, int row, int column, int layer, int value) {
    static const Format f = Format::compile("(10X,A,4I10)");
    platform::write_formatted(lu, f, padded(text, 30), row, column, layer, value);
}

// Tests one cell, counts the outcome and lists each cell that is turned away. An inactive cell is
// counted apart and does not enter r.cells, so the accepted cells number r.cells - r.noflow -
// r.omitted. A refusal changes the model's own IBOUND, which is how draw learns to pass over the
// cell.
bool refuse_or_accept(int lu, const Grid& g, const ProfileCell& c, int layer, Refusals& r) {
    const std::size_t at = g.at(c.row, c.column, layer);
    // The sign of IBOUND is dropped only for the test and the listing; an accepted cell keeps its
    // negative value in the array.
    const int ib = std::abs(g.ibound[at]);
    if (ib == 0) {
        ++r.inactive;
        list_cell(lu, "INACTIVE CELL (IBOUND=0)", c.row, c.column, layer, ib);
        return false;
    }
    ++r.cells;
    const float top = g.ztop[at];
    const float bottom = g.zbot[at];
    const char* refused = nullptr;
    // This test comes before the thickness tests, so a cell whose top holds the no-flow value is
    // counted once, as no-flow, even when its bottom holds the same value. The comparison is
    // exact.
    if (top == pmr(g.covpmr).noflow_head()) {
        ++r.noflow;
        refused = "NOFLOW CELL RESET IBOUND TO 0";
    } else if (bottom == top) {
        ++r.omitted;
        refused = "CELL ELEVATION (TOP=BOTTOM)";
    } else if (top < bottom) {
        ++r.omitted;
        refused = "CELL ELEVATION (TOP<BOTTOM)";
    }
    if (refused == nullptr) return true;
    g.ibound[at] = 0;
    list_cell(lu, refused, c.row, c.column, layer, ib);
    return false;
}

// Gives the confining bed under layer k a number that stands apart from the layer numbers: layer 3
// yields 93 in a grid of 9 layers, 903 in one of 12 and 9003 in one of 100.
int bed_code(int k, int nlay) {
    if (nlay <= 9) return k + 90;
    if (nlay <= 99) return k + 900;
    return k + 9000;
}

void write_drawing_heads(int lu) {
    write_rule(lu);
    write_text(lu, std::string(40, ' ') + "       ROW    COLUMN     LAYER         TOP       BOTTOM");
    write_text(lu, std::string(70, ' ') + "  ELEVATIONS   ELEVATIONS");
    write_rule(lu);
}

// Draws the stacks from left to right and the layers from the top down, writing each polygon's
// outline to the generate unit and its attributes to the data unit under the same number. It
// relies on the refusal pass having run: `lowest` must be final, and cells to be left out must
// already have IBOUND 0.
Drawing draw(int lu, const Grid& g, const Setup& s, std::span<const ProfileCell> cells, float lowest,
             bool bed_needs_cell, int generate_unit, int data_unit) {
    Drawing d;
    std::int64_t number = 0;
    float x = 0.0f;
    for (const ProfileCell& c : cells) {
        const float w = c.width * s.f;
        const float xr = x + w;
        // True for a zero width, and also for a width so small beside x that the float sum does
        // not change. Such a stack would have no horizontal extent, so all its layers are skipped
        // and x stays where it is.
        if (xr == x) {
            ++d.zero_arcs;
            list_cell(lu, "ZERO LENGTH TOP ARC", c.row, c.column, 0, 0);
            continue;
        }
        for (int k = 1; k <= g.nlay; ++k) {
            const std::size_t at = g.at(c.row, c.column, k);
            // The signed value is kept, so the attribute record shows a negative IBOUND as it
            // stands in the grid.
            const int ib = g.ibound[at];
            if (ib == 0) {
                list_cell(lu, "INACTIVE CELL (IBOUND=0)", c.row, c.column, k, 0);
                continue;
            }
            ++d.arcs;
            const float top = g.ztop[at];
            const float bottom = g.zbot[at];
            // Subtracting the lowest elevation puts the foot of the section at height 0. With
            // lowest 100 and fz 0.01, a top of 150 is drawn at 0.5.
            const float st = (top - lowest) * s.fz;
            const float sb = (bottom - lowest) * s.fz;
            bool drawn = false;
            // The test is on the scaled heights, since a thin cell with top above bottom can still
            // collapse to one float value here. It is listed but gets no polygon.
            if (sb == st) {
                list_elevations(lu, "CELL WITH NO THICKNESS", c.row, c.column, k, top, bottom);
            } else {
                list_elevations(lu, "ACTIVE CELL", c.row, c.column, k, top, bottom);
                // Raised only when a polygon is written, so the numbers run from 1 without gaps
                // and the last one is also the label count. Two layers with a bed under the first
                // give 1 for the cell, 2 for its bed and 3 for the second cell.
                ++number;
                polygon(generate_unit, data_unit, number, x, xr, w, st, sb, c.row, c.column, k, ib, top, bottom);
                drawn = true;
            }
            // A nonzero LAYCON marks a confining bed under the layer, reaching from the cell's
            // bottom down to ZCON. `bed_needs_cell` decides whether the bed is dropped when the
            // cell above it was too thin to draw.
            if (g.laycon[static_cast<std::size_t>(k - 1)] != 0 && (drawn || !bed_needs_cell)) {
                ++d.arcs;
                ++d.confining;
                const float bed_top = g.zbot[at];
                const float bed_bottom = g.zcon[at];
                const float sbt = (bed_top - lowest) * s.fz;
                const float sbb = (bed_bottom - lowest) * s.fz;
                list_elevations(lu, "CONFINING CELL", c.row, c.column, k, bed_top, bed_bottom);
                ++number;
                polygon(generate_unit, data_unit, number, x, xr, w, sbt, sbb, c.row, c.column,
                        bed_code(k, g.nlay), ib, bed_top, bed_bottom);
            }
        }
        x = xr;
    }
    d.labels = number;
    d.x = x;
    return d;
}

// The lines are built once and written to both units, so the console and the listing agree. A
// descriptor other than "F15.6" selects the E15.6 form for the two elevations.
void write_statistics(int lu, std::string_view coverage, const Refusals& r, const Drawing& d, float highest,
                      float lowest, std::string_view extreme_descriptor) {
    static const Format count = Format::compile("(A,I10,A)");
    static const Format fixed = Format::compile("(A,F15.6)");
    static const Format exponent = Format::compile("(A,E15.6)");
    const Format& extreme = extreme_descriptor == "F15.6" ? fixed : exponent;
    const std::string lead = "      ..";
    const std::string had = "      ..           cells had ";
    const auto line = [&](std::int64_t n, const char* text) { return text_of(count, lead, n, std::string(text)); };
    const std::array<std::string, 11> lines{
        lead + "Vertical profile polygon coverage " + first_word(coverage) + " consists of ",
        line(r.cells, " cells"),
        line(d.confining, " confining cells"),
        line(r.inactive, " inactive cells"),
        line(r.noflow, " noflow cells"),
        line(r.omitted, " cells omitted tops equals bottoms"),
        text_of(extreme, had + "maximum elevation of ", highest),
        text_of(extreme, had + "minimum elevation of ", lowest),
        line(d.arcs, " arcs"),
        line(d.labels, " labels"),
        line(d.zero_arcs, " arcs having zero length")};
    for (const std::string& l : lines) write_text(screen, l);
    write_blank_lines(lu, 2);
    for (const std::string& l : lines) write_text(lu, l);
}

// The commands depend on one another: the outlines and the item table must be loaded before clean,
// and joinitem comes after it because it works on the polygon table. The join matches on the user
// ID, the number that polygon puts in both the generate file and the attribute record.
void write_script(int unit, std::string_view coverage, float highest_scaled, float lowest) {
    const float tolerance = std::fabs(highest_scaled - lowest) / 1.0e9f;
    const std::string cov = first_word(coverage);
    const std::string pat = cov + ".PAT";
    const std::string id = gis::user_id_name(coverage);
    gis::write_command(unit, "create", {cov});
    gis::write_command(unit, "generate", {cov, "arcscrs", "polygon"});
    gis::write_command(unit, "tables", {"cellitems", "cellitem"});
    gis::write_clean(unit, cov, tolerance, 10);
    gis::write_command(unit, "joinitem", {pat, "cellitem", pat, id, id, "ordered"});
    gis::write_command(unit, "build", {cov, "line"});
}

// The profile is checked before any file is touched, because creating the files first deletes
// those of the same names; a bad selection thus leaves them alone. On success `s`, `cells` and
// `files` are filled, and the units to write to are the ones in `files`.
bool open_section(int lu, const Grid& g, std::string_view module_title, std::string_view lead,
                  std::string_view coverage, Setup& s, std::vector<ProfileCell>& cells,
                  std::array<gis::OutputFile, 4>& files) {
    gis::write_banner(lu, "MODEL GRID GIS OUTPUT PACKAGE", module_title);
    s = reset_parameters(g.covpmr);
    write_section_line(lead, s);
    if (!profile_cells(lu, g, s, cells)) return false;

    files = output_files();
    return start_files(files, coverage, g);
}

bool finish_section(int lu, std::string_view coverage, std::array<gis::OutputFile, 4>& files, const Refusals& r,
                    const Drawing& d, float highest, float lowest, float highest_scaled,
                    std::string_view extreme_descriptor) {
    write_rule(lu);
    // Each polygon has already ended with its own END; this further one closes the whole generate
    // file.
    gis::write_end(files[2].unit);
    if (gis::close(files[2]) != 0) return false;
    if (gis::close(files[1]) != 0) return false;

    write_statistics(lu, coverage, r, d, highest, lowest, extreme_descriptor);
    write_script(files[3].unit, coverage, highest_scaled, lowest);
    return gis::close(files[3]) == 0;
}

}  // namespace section

int pelcrs(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr,
           const PathCells& path) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx, ztop = model.ztop, zbot = model.zbot, zcon = model.zcon;
    const std::span<std::int32_t> ibound = model.ibound, laycon = model.laycon;
    using namespace section;
    const Grid g{nlay, nrow, ncol, delx, covpmr, path.column_row, path.lengths, ibound, laycon, ztop, zbot, zcon};
    check_arrays(g);
    // The helpers report at most their reason, so every failing exit goes through here to print
    // the termination line that the operation owes its caller.
    const auto fail = [&] {
        gis::write_termination(lu, failure_word);
        return 1;
    };

    Setup s;
    std::vector<ProfileCell> cells;
    std::array<gis::OutputFile, 4> files;
    if (!open_section(lu, g, "TRUE CROSS-SECTION MODULE", "       .Processing vertical profile Information ", coverage, s, cells, files)) return fail();

    // Refusal pass: cells with unusable elevations leave the section (and
    // every later coverage of the run) with IBOUND 0.
    write_refusal_heading(lu);
    // The starting values lie beyond the elevations expected, so the first accepted cell replaces
    // both. The whole profile has to be scanned before drawing, because each polygon's height
    // depends on the final lowest value.
    float highest = -1.0e10f;
    float lowest = 1.0e10f;
    Refusals r;
    for (const ProfileCell& c : cells) {
        for (int k = 1; k <= nlay; ++k) {
            const std::size_t at = g.at(c.row, c.column, k);
            if (refuse_or_accept(lu, g, c, k, r)) {
                highest = std::max(highest, ztop[at]);
                lowest = std::min(lowest, zbot[at]);
            }
            // A bed extends the section below its layer, so ZCON must take part in the lowest
            // value; otherwise the bed under the bottom layer would be drawn at negative heights.
            if (laycon[static_cast<std::size_t>(k - 1)] != 0) {
                highest = std::max(highest, zbot[at]);
                lowest = std::min(lowest, zcon[at]);
            }
        }
    }
    // The datum is kept in drawing units: a drawn height plus the datum equals elevation times fz.
    // With lowest 100 and fz 0.01 the datum is 1.0, and the height 0.5 belongs to elevation
    // 1.5/0.01 = 150.
    pmr(covpmr).datum() = lowest * s.fz;
    const float highest_scaled = highest * s.fz;

    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(40, ' ') + " TRUE CROSS-SECTION COVERAGE");
    write_drawing_heads(lu);
    // With `false`, a confining bed is drawn even when its own cell vanished in scaling.
    const Drawing d = draw(lu, g, s, cells, lowest, false, files[2].unit, files[1].unit);

    if (!finish_section(lu, coverage, files, r, d, highest, lowest, highest_scaled, "E15.6")) return fail();
    return 0;
}

}  // namespace converter
