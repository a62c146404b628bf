// The particle path profile: one particle of the PATHLINE file followed
// along its path and drawn as a vertical profile (distance travelled along
// the path against scaled elevation), with the five attribute tables of the
// pathline coverage.  It also leaves the particle path cell list (the cells
// that the path crosses, with the horizontal path length in each) and the
// profile datum for the cross section that is built along the same path.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/master_array.hpp"
#include "converter/geometry/gisout.hpp"
#include "converter/particles/attribute_table.hpp"
#include "converter/particles/coverages.hpp"
#include "converter/particles/particle_records.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;
using platform::write_formatted;
constexpr int screen = platform::screen_unit;
using particles::floor_component;
using particles::floor_speed;
using particles::particle_item_count;
using particles::write_particle_item_files;

constexpr std::string_view termination = " Abnormal termination of Pelprt_Subroutine";

int failed() {
    write_after_blank_lines(screen, 2, termination);
    return 1;
}

std::string dashes(int n) { return std::string(10, ' ') + std::string(static_cast<std::size_t>(n), '-'); }

}  // namespace

int pelprt(int lu, const std::string& pathline_name, int pathline_unit, const std::string& coverage, int maxatb,
           int /*maxpmr*/, int maxpts, int nlay, int nrow, int ncol, std::span<float> covpmr,
           std::span<std::int32_t> ibound, std::span<float> zbot, std::span<float> delx, std::span<float> atrb,
           PathCells& path) {
    static const Format f_processing =
        Format::compile("(6X,'.Processing pathlines from Pathline file ',A,' on unit number',I5)");
    static const Format f_position = Format::compile("(10X,I12,I10,I10,I10,3(G19.5,1X))");
    static const Format f_start =
        Format::compile("(10X,'START       ',I10,I10,I10,2(G10.3,1X),2(G15.3,1X))");
    static const Format f_segment =
        Format::compile("(10X,'  SEGMENT   ',I10,I10,I10,2(G10.3,1X),2(G15.3,1X))");
    static const Format f_stationary =
        Format::compile("(10X,'  STATIONARY',I10,I10,I10,2(G10.3,1X),2(G15.3,1X))");
    static const Format f_cell_width = Format::compile("(10X,'  CELL WIDTH  ',20X,I10,22X,2(G15.3,1X))");
    static const Format f_final_width = Format::compile("(10X,'  FINAL WIDTH',I10,I10,32X,2(G15.3,1X))");
    static const Format f_id = Format::compile("(I10)");
    static const Format f_vertices = Format::compile("(F20.10,',',F20.10,/,F20.10,',',F20.10)");
    static const Format f_start_rec = Format::compile("(6(I10,','),6(G16.6,','),1(G16.3,','))");
    static const Format f_final_rec =
        Format::compile("(I10,',',5(I5,','),6(G16.6,','),1(G16.3,','),4(G16.8,','))");
    static const Format f_present_rec =
        Format::compile("(5(I5,','),6(G16.6,','),2(G16.3,','),4(G16.8,','))");
    static const Format f_cum_rec = Format::compile("(4(G16.8,','),I10)");
    static const Format f_last_rec = Format::compile("(4(I10,','),6(G16.6,','),1(G16.3,','))");
    static const Format f_exceed = Format::compile("(//,' Exceed maximum number of arcs > ',I10)");
    static const Format f_no_match = Format::compile("(6X,'.No matching records for particle ',I10)");
    static const Format f_stationary_particle = Format::compile("(6X,'.Particle ',I10,' remained stationary')");
    static const Format f_count = Format::compile("(6X,'.',I10,A)");
    static const Format f_time = Format::compile("(6X,'.',G16.7,A)");
    static const Format f_cmd1 = Format::compile("(A,1X,A)");
    static const Format f_cmd2 = Format::compile("(A,2(1X,A))");
    static const Format f_cmd3 = Format::compile("(A,3(1X,A))");
    static const Format f_cmd6 = Format::compile("(A,6(1X,A))");

    gis::write_banner(lu, std::string(7, ' ') + "SINGLE PARTICLE GIS OUTPUT PACKAGE",
                      std::string(18, ' ') + "GIS OUTPUT MODULE");

    const std::string file_word = first_word(pathline_name);
    const particles::ReaderStyle style = particles::pelprt_style();
    if (!particles::file_listed(lu, pathline_unit, style)) return failed();
    write_formatted(screen, f_processing, file_word, pathline_unit);
    write_formatted(lu, f_processing, file_word, pathline_unit);

    // Parameters and scales.  A vertical exaggeration or map scale that is
    // not above 0 is taken as 1 for the rest of the run.
    if (covpmr.size() < 30) return failed();
    const std::int64_t np_whole = whole(pmr(covpmr).selection());
    const int np = static_cast<int>(np_whole > 2147483647 ? 2147483647 : np_whole < -2147483647 ? -2147483647 : np_whole);
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    const float f = 12.0f / pmr(covpmr).map_scale();
    const float fz = f * pmr(covpmr).exaggeration();
    const float xy_mult = pmr(covpmr).xy_multiplier();
    const float z_mult = pmr(covpmr).z_multiplier();
    float datum = 1.0e10f;

    const std::size_t ncells =
        static_cast<std::size_t>(nrow > 0 ? nrow : 0) * static_cast<std::size_t>(ncol > 0 ? ncol : 0);
    const std::size_t nall = ncells * static_cast<std::size_t>(nlay > 0 ? nlay : 0);
    if (nrow < 1 || ncol < 1 || nlay < 1 ||
        delx.size() < static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol) || ibound.size() < nall ||
        zbot.size() < nall || maxpts < 1 || maxatb < particle_item_count ||
        atrb.size() < static_cast<std::size_t>(maxpts) * static_cast<std::size_t>(maxatb))
        return failed();
    particles::AttributeTable table(atrb, maxpts, maxatb);
    const auto tab = [&table](int r, int c) -> float& { return table.at(r, c); };
    float ylen = 0.0f;
    for (int i = 1; i <= nrow; ++i) ylen += delx[static_cast<std::size_t>(ncol + i - 1)];

    // Item definitions, before the PATHLINE file is opened.
    if (write_particle_item_files(nlay, nrow, ncol) != 0) return failed();

    // Header line.
    write_text(lu, dashes(105));
    write_text(lu, std::string(10, ' ') + "PARTICLE POSITION RECORDS (MAPVIEW)");
    write_text(lu, dashes(105));
    write_text(lu, std::string(10, ' ') + " PARTICLE ID    COLUMN       ROW     LAYER" +
                       "           X GLOBAL            Y GLOBAL                TIME");
    write_text(lu, dashes(105));
    particles::ParticleReader reader(lu, style, nrow, ncol);
    std::string name = pathline_name;
    if (reader.open(name, pathline_unit) != 0) return failed();
    const float tref = reader.tref();

    // Records of the followed particle.
    int total = 0, n = 0;
    float s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    float px = 0, py = 0, pz = 0, prev_time = 0.0f;
    int step_counter = 0;
    int last_step = 0, last_row = 0, last_col = 0, last_lay = 0, last_ibd = 0;
    for (;;) {
        particles::PathlineRecord rec;
        const particles::ReadStatus got = reader.next(rec);
        if (got == particles::ReadStatus::end) break;
        if (got == particles::ReadStatus::failed) return failed();
        ++total;
        if (rec.particle != np) continue;
        ++n;
        if (n > maxpts) {
            write_formatted(screen, f_exceed, maxpts);
            reader.close();
            return failed();
        }
        if (!particles::cell_in_grid(rec.column, rec.row, rec.layer, ncol, nrow, nlay)) {
            particles::report_read_error(lu, style, " Particle record outside the model grid in Pathline file");
            reader.close();
            return failed();
        }
        const std::size_t stack = static_cast<std::size_t>(rec.row - 1) * static_cast<std::size_t>(ncol) +
                                  static_cast<std::size_t>(rec.column - 1);
        for (int k = 1; k <= nlay; ++k) {
            const std::size_t e = static_cast<std::size_t>(k - 1) * ncells + stack;
            if (ibound[e] != 0) {
                const float v = zbot[e] * z_mult * fz;
                if (v < datum) datum = v;
            }
        }
        float xl = 0, yl = 0;
        local_coordinates(ncol, nrow, delx, rec.column, rec.row, rec.x, rec.y, ylen, xl, yl);
        write_formatted(lu, f_position, rec.particle, rec.column, rec.row, rec.layer, rec.x, rec.y, rec.time);

        const float x = rec.x * xy_mult;
        const float y = (rec.y - ylen) * xy_mult;
        const float z = rec.z * z_mult;
        // The tracker marks an interval end that falls on a time point by
        // a negative time: the time itself is its absolute value.
        const float t_read = std::fabs(rec.time);
        const float t = t_read < 1.0e-13f ? 0.0f : t_read;
        const float prior = n == 1 ? 0.0f : prev_time;
        if (t == prior) ++step_counter;
        prev_time = t;
        const int ibd = ibound[static_cast<std::size_t>(rec.layer - 1) * ncells + stack];

        if (n == 1) {
            const float start[13] = {static_cast<float>(np), static_cast<float>(step_counter),
                                     static_cast<float>(rec.row), static_cast<float>(rec.column),
                                     static_cast<float>(rec.layer), static_cast<float>(ibd), x, xl, y, yl, z,
                                     rec.local_z, t};
            for (int c = 1; c <= 13; ++c) tab(1, c) = start[c - 1];
        }
        const float present[12] = {static_cast<float>(step_counter), static_cast<float>(rec.row),
                                   static_cast<float>(rec.column), static_cast<float>(rec.layer),
                                   static_cast<float>(ibd), x, xl, y, yl, z, rec.local_z, t};
        for (int c = 25; c <= 36; ++c) tab(n, c) = present[c - 25];
        tab(n, 63) = static_cast<float>(rec.step);
        const float fin[7] = {x, xl, y, yl, z, rec.local_z, t};
        for (int c = 48; c <= 54; ++c) tab(1, c) = fin[c - 48];
        last_step = step_counter;
        last_row = rec.row;
        last_col = rec.column;
        last_lay = rec.layer;
        last_ibd = ibd;

        const float dx = n == 1 ? 0.0f : std::fabs(x - px);
        const float dy = n == 1 ? 0.0f : std::fabs(y - py);
        const float dz = n == 1 ? 0.0f : std::fabs(z - pz);
        // The path length is the sum of the lengths of the steps.
        s1 += dx;
        s2 += dy;
        s3 += dz;
        s4 += std::sqrt(dx * dx + dy * dy + dz * dz);
        px = x;
        py = y;
        pz = z;
    }
    if (reader.close() != 0) return failed();

    if (total == 0) {
        write_text(screen, "      .No particle records found in Pathline file " + file_word);
        return failed();
    }
    if (n == 0) {
        write_formatted(screen, f_no_match, np);
        write_text(screen, "      ..in Pathline file " + file_word);
        write_formatted(lu, f_no_match, np);
        write_text(lu, "      ..in Pathline file " + file_word);
        return failed();
    }
    const float first_time = tab(1, 13);
    const float last_time = tab(1, 54);
    if (last_time == first_time) {
        write_formatted(screen, f_stationary_particle, np);
        write_formatted(lu, f_stationary_particle, np);
        return failed();
    }

    // Velocities over the whole path.
    {
        const float dt = last_time - first_time;
        float v[4] = {0, 0, 0, 0};
        if (dt > 0.0f) {
            v[0] = s1 / dt;
            v[1] = s2 / dt;
            v[2] = s3 / dt;
            v[3] = s4 / dt;
        }
        tab(1, 55) = floor_component(v[0]);
        tab(1, 56) = floor_component(v[1]);
        tab(1, 57) = floor_component(v[2]);
        tab(1, 58) = floor_speed(v[3]);
    }

    // Data files and the generate file.
    struct Out {
        const char* name;
        int unit;
    };
    constexpr Out start_file{"start", 98}, last_file{"last", 97}, present_file{"present", 96},
        final_file{"final", 95}, cum_file{"cum", 94}, arcs_file{"arcs", 93};
    for (const Out& o : {start_file, last_file, present_file, cum_file, final_file, arcs_file})
        if (gis::create_new(o.unit, o.name) != 0) return failed();

    write_text(lu, dashes(95));
    write_text(lu, std::string(10, ' ') + "PARTICLES POSITIONS IN FLOWLINE COVERAGE");
    write_text(lu, dashes(95));
    write_text(lu, std::string(10, ' ') + "              COLUMN       ROW     LAYER  X OR DX    Y OR DY " +
                       "      Z OR DZ    TIME OR DT ");
    write_text(lu, dashes(95));
    // The table keeps integers as reals; they are written truncated.
    auto whole_of = [](float v) -> std::int64_t { return whole(v); };
    write_formatted(lu, f_start, whole_of(tab(1, 4)), whole_of(tab(1, 3)), whole_of(tab(1, 5)), tab(1, 7),
                    tab(1, 9), tab(1, 11), tab(1, 13));

    // The segment walk.
    std::int64_t cur_row = whole_of(tab(1, 3)), cur_col = whole_of(tab(1, 4)), cur_lay = whole_of(tab(1, 5)),
                 cur_ibd = whole_of(tab(1, 6));
    for (int c = 18; c <= 24; ++c) tab(1, c) = tab(1, c - 11);  // the first record is the previous one
    float point_x = 0.0f;
    float point_z = tab(1, 11) * fz - datum;
    float run_length = 0.0f;
    int n_cells = 0;
    // The list holds at most NROW x NCOL entries.
    path.column_row.clear();
    path.lengths.clear();
    const std::size_t room = ncells;
    const int max_cells = static_cast<int>(room > 2147483647u ? 2147483647u : room);
    s1 = s2 = s3 = s4 = 0.0f;
    int coincident = 0;
    for (int m = 2; m <= n; ++m) {
        const float dt = std::fabs(tab(m, 36) - tab(m - 1, 36));
        const float dx = std::fabs(tab(m, 30) - tab(m - 1, 30));
        const float dy = std::fabs(tab(m, 32) - tab(m - 1, 32));
        const float dz = std::fabs(tab(m, 34) - tab(m - 1, 34));
        const std::int64_t row_m = whole_of(tab(m, 26)), col_m = whole_of(tab(m, 27)), lay_m = whole_of(tab(m, 28));
        write_formatted(lu, f_segment, col_m, row_m, lay_m, dx, dy, dz, dt);
        if (dx <= 1.0e-4f && dy <= 1.0e-4f) {
            ++coincident;
            write_formatted(lu, f_stationary, col_m, row_m, lay_m, dx, dy, dz, dt);
        } else {
            write_formatted(start_file.unit, f_start_rec, whole_of(tab(1, 1)), whole_of(tab(1, 2)),
                            whole_of(tab(1, 3)), whole_of(tab(1, 4)), whole_of(tab(1, 5)), whole_of(tab(1, 6)),
                            tab(1, 7), tab(1, 8), tab(1, 9), tab(1, 10), tab(1, 11), tab(1, 12), tab(1, 13));
            write_formatted(final_file.unit, f_final_rec, np, last_step, last_row, last_col, last_lay, last_ibd,
                            tab(1, 48), tab(1, 49), tab(1, 50), tab(1, 51), tab(1, 52), tab(1, 53), tab(1, 54),
                            tab(1, 55), tab(1, 56), tab(1, 57), tab(1, 58));
            float v[4] = {0, 0, 0, 0};
            if (dt > 0.0f) {
                v[0] = floor_component(dx / dt);
                v[1] = floor_component(dy / dt);
                v[2] = floor_component(dz / dt);
                v[3] = floor_speed(std::sqrt(dx * dx + dy * dy + dz * dz) / dt);
            }
            tab(m, 37) = dt;
            for (int c = 38; c <= 41; ++c) tab(m, c) = v[c - 38];
            write_formatted(present_file.unit, f_present_rec, whole_of(tab(m, 25)), row_m, col_m, lay_m,
                            whole_of(tab(m, 29)), tab(m, 30), tab(m, 31), tab(m, 32), tab(m, 33), tab(m, 34),
                            tab(m, 35), tab(m, 36), tab(m, 37), tab(m, 38), tab(m, 39), tab(m, 40), tab(m, 41));

            // Path cell list: a step that ends in another cell stack closes
            // the current one with the whole length of the step.
            const float h = std::sqrt(dx * dx + dy * dy);
            run_length += h;
            if (row_m == cur_row && col_m == cur_col) {
                write_formatted(lu, f_cell_width, n_cells, h, run_length);
            } else {
                if (n_cells >= max_cells) {
                    write_after_blank_lines(screen, 2,
                                            " Particle path crosses more cells than the path cell list holds");
                    return failed();
                }
                ++n_cells;
                path.lengths.push_back(run_length);
                path.column_row.push_back(static_cast<std::int32_t>(cur_col));
                path.column_row.push_back(static_cast<std::int32_t>(cur_row));
                write_formatted(lu, f_final_width, cur_col, cur_row, h, run_length);
                write_blank_lines(lu, 1);
                run_length = 0.0f;
            }

            const float new_x = point_x + h * f;
            const float new_z = tab(m, 34) * fz - datum;
            write_formatted(arcs_file.unit, f_id, np);
            write_formatted(arcs_file.unit, f_vertices, point_x, point_z, new_x, new_z);
            write_text(arcs_file.unit, "END");
            point_x = new_x;
            point_z = new_z;

            const float t0 = std::fabs(tab(m, 36) - first_time);
            s1 += dx;
            s2 += dy;
            s3 += dz;
            s4 += std::sqrt(dx * dx + dy * dy + dz * dz);
            float cum[4] = {0, 0, 0, 0};
            if (t0 > 0.0f) {
                cum[0] = floor_component(s1 / t0);
                cum[1] = floor_component(s2 / t0);
                cum[2] = floor_component(s3 / t0);
                cum[3] = floor_speed(s4 / t0);
            }
            for (int c = 59; c <= 62; ++c) tab(1, c) = cum[c - 59];
            write_formatted(cum_file.unit, f_cum_rec, tab(1, 59), tab(1, 60), tab(1, 61), tab(1, 62),
                            whole_of(tab(m, 63)));

            write_formatted(last_file.unit, f_last_rec, cur_row, cur_col, cur_lay, cur_ibd, tab(1, 18), tab(1, 19),
                            tab(1, 20), tab(1, 21), tab(1, 22), tab(1, 23), tab(1, 24));
        }
        cur_row = row_m;
        cur_col = col_m;
        cur_lay = lay_m;
        cur_ibd = whole_of(tab(m, 29));
        for (int c = 18; c <= 24; ++c) tab(1, c) = tab(m, c + 12);
    }
    if (run_length > 0.0f) {
        if (n_cells >= max_cells) {
            write_after_blank_lines(screen, 2, " Particle path crosses more cells than the path cell list holds");
            return failed();
        }
        ++n_cells;
        path.lengths.push_back(run_length);
        path.column_row.push_back(static_cast<std::int32_t>(cur_col));
        path.column_row.push_back(static_cast<std::int32_t>(cur_row));
    }
    pmr(covpmr).selection() = static_cast<float>(n_cells);
    pmr(covpmr).datum() = datum;
    write_text(arcs_file.unit, "END");

    for (const Out& o : {arcs_file, start_file, last_file, present_file, cum_file, final_file})
        if (close_file(o.name) != 0) return failed();

    const std::string cov_word = first_word(coverage);
    for (int u : {screen, lu}) {
        write_text(u, "      Pathline coverage " + cov_word + " consists of ");
        write_formatted(u, f_count, total, " total number of particle records");
        write_formatted(u, f_count, n, " total number of matching records found");
        write_formatted(u, f_count, np, " particle ID");
        write_formatted(u, f_count, n_cells, " number of pathline segments generated ");
        write_formatted(u, f_count, 0, " particles that remained stationary");
        write_formatted(u, f_count, coincident, " particle records that are concident when projected");
        write_formatted(u, f_time, tref, " simulation reference time ");
    }

    // GIS command script.
    if (gis::create_new(92, "arccmd") != 0) return failed();
    const std::string aat = first_word(padded(cov_word + ".AAT", 128));
    const std::string id = first_word(padded(cov_word + "-ID", 16));
    write_formatted(92, f_cmd1, "create", cov_word);
    write_formatted(92, f_cmd3, "generate", cov_word, "arcs", "lines");
    write_formatted(92, f_cmd2, "build", cov_word, "line");
    for (std::string_view t : {"start", "last", "present", "final", "cum"})
        write_formatted(92, f_cmd3, "tables", std::string(t) + "items", t, "kill");
    for (std::string_view t : {"final", "cum", "present", "last", "start"})
        write_formatted(92, f_cmd6, "joinitem", aat, t, aat, "$recno", id, "link");
    if (close_file("arccmd") != 0) return failed();
    return 0;
}

}  // namespace converter
