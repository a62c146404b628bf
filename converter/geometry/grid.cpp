// The model-grid polygon coverage: one rectangle per cell of the grid in map
// view, keyed by ROWCOL, ROW, COLUMN and SEQNUM for the map-view tables.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;
constexpr const char* word = "Pelgrd_Subroutine";

std::string text_of(const Format& f, auto... items) { return platform::format_record(f, items...); }

// The attribute record: polygon number, ROWCOL, ROW, COLUMN, SEQNUM.
// ROWCOL is edited as an integer of its width where that gives its
// text, otherwise passed as text.
Format attribute_record(bool rowcol_whole, int drow, int dcol) {
    std::string record_text = "(I10,',',";
    if (rowcol_whole)
        record_text.append("I").append(std::to_string(drow + dcol));
    else
        record_text.append("A");
    record_text.append(",',',3(I10,','))");
    return gis::comma_record_format(record_text);
}

// The vertex text of a grid point, rotated and moved to the map origin.
//
// Without rotation a mapped x depends on the column alone and a mapped
// y on the row alone, so each coordinate is edited once, its text found
// by its value (at most two per row and two per column, plus one).
class PointTexts {
public:
    PointTexts(float angle, float x0, float y0) : angle_(angle), x0_(x0), y0_(y0) {}

    std::string operator()(float x, float y) {
        map(x, y);
        if (angle_ != 0.0f) return gis::vertex_text(x, y, gis::grid_style);
        std::string text = coordinate(x);
        text.push_back(',');
        text.append(coordinate(y));
        return text;
    }

private:
    void map(float& x, float& y) const {
        if (angle_ != 0.0f) rotate(angle_, x, y);
        x += x0_;
        y += y0_;
    }
    const std::string& coordinate(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        auto it = coordinates_.find(bits);
        if (it == coordinates_.end()) it = coordinates_.emplace(bits, gis::coordinate_text(v, gis::grid_style)).first;
        return it->second;
    }

    float angle_, x0_, y0_;
    std::unordered_map<std::uint32_t, std::string> coordinates_;
};

// What the cell pass counts: the polygons, active and inactive cells and
// the extremes of the cell widths.
struct GridStats {
    std::int64_t number = 0, active = 0, inactive = 0;
    float max_delr = -1.0e10f, min_delr = 1.0e10f, max_delc = -1.0e10f, min_delc = 1.0e10f;
};

// The cells column by column, each a polygon on the generate file and an
// attribute record on the data file.
//
// The vertex lines of a column's west edge are those of the previous
// column's east edge (the same edge mapped from the same numbers), and
// a cell's north corners are the south corners of the cell above it:
// each corner is edited once.  edge[0] is the corner on the grid's
// north edge, edge[i] the south corner of row i.
GridStats write_cells(int nrow, int ncol, std::span<const float> delx, std::span<const std::int32_t> ibound,
                      float scale, PointTexts& point_text, const Format& record, bool rowcol_whole, int gen_unit,
                      int data_unit) {
    auto& corner = point_text;
    std::vector<std::string> west_edge(static_cast<std::size_t>(nrow) + 1), east_edge(west_edge.size());

    GridStats s;
    std::int64_t &number = s.number, &active = s.active, &inactive = s.inactive;
    float &max_delr = s.max_delr, &min_delr = s.min_delr, &max_delc = s.max_delc, &min_delc = s.min_delc;
    float west = 0.0f;
    for (int j = 1; j <= ncol; ++j) {
        const float delr = delx[static_cast<std::size_t>(j - 1)];
        const float east = west + delr * scale;
        const float xc = (west + east) / 2.0f;
        max_delr = std::max(max_delr, delr);
        min_delr = std::min(min_delr, delr);
        float north = 0.0f;
        if (j == 1) west_edge[0] = corner(west, north);
        east_edge[0] = corner(east, north);
        for (int i = 1; i <= nrow; ++i) {
            ++number;
            const float delc = delx[static_cast<std::size_t>(ncol + i - 1)];
            max_delc = std::max(max_delc, delc);
            min_delc = std::min(min_delc, delc);
            const float south = north - delc * scale;
            const float yc = (north + south) / 2.0f;

            const auto row = static_cast<std::size_t>(i);
            if (j == 1) west_edge[row] = corner(west, south);
            east_edge[row] = corner(east, south);
            const std::string_view nw = west_edge[row - 1], ne = east_edge[row - 1];
            const std::string_view se = east_edge[row], sw = west_edge[row];
            const std::array<std::string_view, 5> ring{{nw, ne, se, sw, nw}};
            gis::write_polygon(gen_unit, number, point_text(xc, yc), ring, gis::grid_style);

            const std::size_t cell = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(ncol) +
                                     static_cast<std::size_t>(j - 1);
            if (ibound[cell] != 0)
                ++active;
            else
                ++inactive;
            gis::CommaRecord rec(record);
            rec.i(number);
            if (rowcol_whole)
                rec.i(gis::rowcol_number(i, j, ncol));
            else
                rec.a(gis::rowcol(i, j, nrow, ncol));
            rec.i(i).i(j).i(gis::seqnum(i, j, ncol)).write(data_unit);
            north = south;
        }
        west = east;
        west_edge.swap(east_edge);
    }
    return s;
}

// The counts and widths, on the console and in the listing.
void write_grid_summary(int lu, const std::string& coverage, const GridStats& s) {
    static const Format count = Format::compile("(A,I10,A)");
    static const Format width = Format::compile("(A,F15.3)");
    const std::string lead = "       ..";
    const std::string had = "       ..           cells had ";
    const std::array<std::string, 8> stats{
        lead + "Model grid polygon coverage " + first_word(coverage) + " consists of ",
        text_of(count, lead, s.active, std::string(" active cells")),
        text_of(count, lead, s.inactive, std::string(" inactive cells")),
        text_of(count, lead, s.number, std::string(" labels")),
        text_of(width, had + "maximum width in row direction    ", s.max_delc),
        text_of(width, had + "minimum width in row direction    ", s.min_delc),
        text_of(width, had + "maximum width in column direction ", s.max_delr),
        text_of(width, had + "minimum width in column direction ", s.min_delr)};
    gis::write_console_then_listing(lu, stats);
}

// The command script: create, generate, the tables, clean with a tolerance
// from the narrowest cells, join the attributes and build.
void write_grid_script(int unit, const std::string& coverage, const GridStats& s, const std::string& id) {
    float tolerance = (std::fabs(s.min_delc - s.min_delr) + 1.0f) / 1.0e6f;
    if (tolerance < 0.00001f) tolerance = 0.00001f;

    const std::string cov = first_word(coverage);
    gis::write_command(unit, "create", {cov});
    gis::write_command(unit, "generate", {cov, "arcscrs", "polygons"});
    gis::write_command(unit, "tables", {"cellitems", "cellitem"});
    gis::write_clean(unit, cov, tolerance, 5);
    const std::string pat = cov + ".PAT";
    gis::write_command(unit, "joinitem", {pat, "cellitem", pat, id, id, "ordered"});
    gis::write_command(unit, "build", {cov, "line"});
}

}  // namespace

int pelgrd(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr) {
    const int nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx;
    const std::span<std::int32_t> ibound = model.ibound;
    if (nrow < 1 || ncol < 1 || covpmr.size() < 30 ||
        delx.size() < static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol) ||
        ibound.size() < static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol))
        platform::bad_value("Model grid coverage: the grid arrays do not match NROW " + std::to_string(nrow) +
                            " and NCOL " + std::to_string(ncol));

    gis::write_banner(lu, "MODEL GRID GIS OUTPUT PACKAGE", "GRID GENERATION MODULE");
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    write_text(platform::screen_unit, "       ..Processing Information for model grid ");

    std::array<gis::OutputFile, 4> files{{{"cellitems", 90}, {"cellitem", 91}, {"arcscrs", 92}, {"arccrs", 93}}};
    auto& items_file = files[0];
    auto& data = files[1];
    auto& gen = files[2];
    auto& script = files[3];
    const auto fail = [&] {
        gis::write_termination(lu, word);
        return 1;
    };
    if (gis::create_new(files) != 0) return fail();

    const int drow = gis::digit_width(nrow);
    const int dcol = gis::digit_width(ncol);
    const std::array<gis::Item, 5> items{{gis::user_id_item(coverage),
                                          {"ROWCOL", 'C', drow + dcol, drow + dcol, 0},
                                          {"ROW", 'I', drow, drow, 0},
                                          {"COLUMN", 'I', dcol, dcol, 0},
                                          {"SEQNUM", 'I', 10, 10, 0}}};
    gis::write_item_definitions(items_file.unit, items, true);
    if (gis::close(items_file) != 0) return fail();

    write_text(platform::screen_unit, "       ..Processing cell coordinates for Model grid now...");
    const float scale = pmr(covpmr).xy_multiplier();
    PointTexts point_text(pmr(covpmr).rotation(), pmr(covpmr).origin_x(), pmr(covpmr).origin_y());
    const bool rowcol_whole = gis::rowcol_as_integer(nrow, ncol);
    const Format record = attribute_record(rowcol_whole, drow, dcol);
    const GridStats stats =
        write_cells(nrow, ncol, delx, ibound, scale, point_text, record, rowcol_whole, gen.unit, data.unit);

    write_rule(lu);
    gis::write_end(gen.unit);
    if (gis::close(gen) != 0) return fail();
    if (gis::close(data) != 0) return fail();

    write_grid_summary(lu, coverage, stats);
    write_grid_script(script.unit, coverage, stats, items[0].name);
    if (gis::close(script) != 0) return fail();
    return 0;
}

}  // namespace converter
