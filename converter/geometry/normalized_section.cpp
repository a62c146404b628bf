// The normalized cross-section coverage: the section of the true cross
// section with every layer flattened to its average top and bottom over the
// valid cells of the section.  The averages are left in the elevation
// arrays, and the extents of the section in the coverage parameters, for
// the profile coverages drawn after it.
#include <algorithm>
#include <string>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/geometry/gisout.hpp"
#include "converter/geometry/section.hpp"
#include "platform/format.hpp"

namespace converter {

namespace {

void list_average(int lu, std::string_view text, int layer, float top, float bottom) {
    static const platform::Format f = platform::Format::compile("(10X,A,20X,I10,2(F12.5,1X))");
    platform::write_formatted(lu, f, std::string(text), layer, top, bottom);
}

}  // namespace

int pelnor(int lu, const std::string& coverage, const ModelGrid& model, std::span<float> covpmr) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx, ztop = model.ztop, zbot = model.zbot, zcon = model.zcon;
    const std::span<std::int32_t> ibound = model.ibound, laycon = model.laycon;
    using namespace section;
    const Grid g{nlay, nrow, ncol, delx, covpmr, {}, {}, ibound, laycon, ztop, zbot, zcon};
    check_arrays(g);
    const auto fail = [&] {
        gis::write_termination(lu, failure_word);
        return 1;
    };

    Setup s;
    std::vector<ProfileCell> cells;
    std::array<gis::OutputFile, 4> files;
    if (!open_section(lu, g, "NORMALIZED CROSS-SECTION MODULE", "       .Constructing normalized vertical profile ", coverage, s, cells, files)) return fail();

    // Refusal and averaging pass, layer by layer.  The bed averages are taken
    // over the same valid cells as the cell averages, so that a refused or
    // inactive cell does not distort them.  A layer without a valid cell has
    // no average: its elevations stay as they are (nothing of it is drawn).
    write_refusal_heading(lu);
    float highest = -1.0e10f;
    float lowest = 1.0e10f;
    Refusals r;
    for (int k = 1; k <= nlay; ++k) {
        const bool bed = laycon[static_cast<std::size_t>(k - 1)] != 0;
        float sum_top = 0.0f, sum_bottom = 0.0f, sum_bed_top = 0.0f, sum_bed_bottom = 0.0f;
        int count = 0;
        for (const ProfileCell& c : cells) {
            const std::size_t at = g.at(c.row, c.column, k);
            if (!refuse_or_accept(lu, g, c, k, r)) continue;
            sum_top += ztop[at];
            sum_bottom += zbot[at];
            ++count;
            if (bed) {
                sum_bed_top += zbot[at];
                sum_bed_bottom += zcon[at];
            }
        }
        float top = 0.0f, bottom = 0.0f, bed_top = 0.0f, bed_bottom = 0.0f;
        if (count > 0) {
            const float n = static_cast<float>(count);
            top = sum_top / n;
            bottom = sum_bottom / n;
            bed_top = sum_bed_top / n;
            bed_bottom = sum_bed_bottom / n;
            highest = std::max(highest, top);
            lowest = std::min(lowest, bottom);
            if (bed) {
                highest = std::max(highest, bed_top);
                lowest = std::min(lowest, bed_bottom);
            }
        }
        list_average(lu, "AVERAGE CELL ELEVATIONS LAYER", k, top, bottom);
        list_average(lu, "AVERAGE CONFINING ELEVATIONS  LAYER", k, bed_top, bed_bottom);
        if (count == 0) continue;
        for (const ProfileCell& c : cells) {
            const std::size_t at = g.at(c.row, c.column, k);
            ztop[at] = top;
            zbot[at] = bottom;
            zcon[at] = bed_bottom;
        }
    }
    pmr(covpmr).datum() = lowest * s.fz;
    pmr(covpmr).section_top() = highest * s.fz;
    const float highest_scaled = highest * s.fz;

    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(35, ' ') + " NORMALIZED CROSS-SECTION COVERAGE");
    write_drawing_heads(lu);
    const Drawing d = draw(lu, g, s, cells, lowest, true, files[2].unit, files[1].unit);
    pmr(covpmr).section_length() = d.x;

    if (!finish_section(lu, coverage, files, r, d, highest, lowest, highest_scaled, "F15.6")) return fail();
    return 0;
}

}  // namespace converter
