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
    const float angle = pmr(covpmr).rotation();
    const float x0 = pmr(covpmr).origin_x();
    const float y0 = pmr(covpmr).origin_y();
    const auto map = [&](float& x, float& y) {
        if (angle != 0.0f) rotate(angle, x, y);
        x += x0;
        y += y0;
    };

    // The attribute record: polygon number, ROWCOL, ROW, COLUMN, SEQNUM.
    // ROWCOL is edited as an integer of its width where that gives its
    // text, otherwise passed as text.
    const bool rowcol_whole = gis::rowcol_as_integer(nrow, ncol);
    std::string record_text = "(I10,',',";
    if (rowcol_whole)
        record_text.append("I").append(std::to_string(drow + dcol));
    else
        record_text.append("A");
    record_text.append(",',',3(I10,','))");
    const Format record = gis::comma_record_format(record_text);

    // The vertex lines of a column's west edge are those of the previous
    // column's east edge (the same edge mapped from the same numbers), and
    // a cell's north corners are the south corners of the cell above it:
    // each corner is edited once.  edge[0] is the corner on the grid's
    // north edge, edge[i] the south corner of row i.
    //
    // Without rotation a mapped x depends on the column alone and a mapped
    // y on the row alone, so each coordinate is edited once, its text found
    // by its value (at most two per row and two per column, plus one).
    std::unordered_map<std::uint32_t, std::string> coordinates;
    const auto coordinate = [&](float v) -> const std::string& {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        auto it = coordinates.find(bits);
        if (it == coordinates.end()) it = coordinates.emplace(bits, gis::coordinate_text(v, gis::grid_style)).first;
        return it->second;
    };
    const auto point_text = [&](float x, float y) {
        map(x, y);
        if (angle != 0.0f) return gis::vertex_text(x, y, gis::grid_style);
        std::string text = coordinate(x);
        text.push_back(',');
        text.append(coordinate(y));
        return text;
    };
    const auto corner = point_text;
    std::vector<std::string> west_edge(static_cast<std::size_t>(nrow) + 1), east_edge(west_edge.size());

    std::int64_t number = 0, active = 0, inactive = 0;
    float max_delr = -1.0e10f, min_delr = 1.0e10f, max_delc = -1.0e10f, min_delc = 1.0e10f;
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
            gis::write_polygon(gen.unit, number, point_text(xc, yc), ring, gis::grid_style);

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
            rec.i(i).i(j).i(gis::seqnum(i, j, ncol)).write(data.unit);
            north = south;
        }
        west = east;
        west_edge.swap(east_edge);
    }

    write_rule(lu);
    gis::write_end(gen.unit);
    if (gis::close(gen) != 0) return fail();
    if (gis::close(data) != 0) return fail();

    static const Format count = Format::compile("(A,I10,A)");
    static const Format width = Format::compile("(A,F15.3)");
    const std::string lead = "       ..";
    const std::string had = "       ..           cells had ";
    const std::array<std::string, 8> stats{
        lead + "Model grid polygon coverage " + first_word(coverage) + " consists of ",
        text_of(count, lead, active, std::string(" active cells")),
        text_of(count, lead, inactive, std::string(" inactive cells")),
        text_of(count, lead, number, std::string(" labels")),
        text_of(width, had + "maximum width in row direction    ", max_delc),
        text_of(width, had + "minimum width in row direction    ", min_delc),
        text_of(width, had + "maximum width in column direction ", max_delr),
        text_of(width, had + "minimum width in column direction ", min_delr)};
    gis::write_console_then_listing(lu, stats);

    float tolerance = (std::fabs(min_delc - min_delr) + 1.0f) / 1.0e6f;
    if (tolerance < 0.00001f) tolerance = 0.00001f;

    const std::string cov = first_word(coverage);
    gis::write_command(script.unit, "create", {cov});
    gis::write_command(script.unit, "generate", {cov, "arcscrs", "polygons"});
    gis::write_command(script.unit, "tables", {"cellitems", "cellitem"});
    gis::write_clean(script.unit, cov, tolerance, 5);
    const std::string pat = cov + ".PAT";
    const std::string id = items[0].name;
    gis::write_command(script.unit, "joinitem", {pat, "cellitem", pat, id, id, "ordered"});
    gis::write_command(script.unit, "build", {cov, "line"});
    if (gis::close(script) != 0) return fail();
    return 0;
}

}  // namespace converter
