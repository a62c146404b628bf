// The zones-of-transport coverage: for every time point the area that the
// particles have swept since their release, as one polygon around the
// centre of the release positions.  The full circle around the centre is
// divided into equal sectors; each sector keeps the largest distance from
// the centre reached so far, so a zone never shrinks.  A point coverage
// "<cov>tim" marks every polygon vertex with the particle that set it.
//
// The time-series file is read twice: the first pass finds the centre from
// the release records, the second follows the particles and grows the
// sectors, writing one polygon per time point in which a sector grew.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "converter/particles/attribute_table.hpp"
#include "converter/particles/coverages.hpp"
#include "converter/particles/particle_records.hpp"
#include "converter/particles/zones_polygons.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using particles::max_sectors;
using platform::Format;
using platform::write_formatted;
constexpr int screen = platform::screen_unit;
constexpr double degree = 0.01745329;
constexpr int item_count = 61;
// Column of the attribute table, beyond the 59 of the vertex attributes,
// that marks the particles met in the second pass.
constexpr int started = 60;

int failed() {
    write_after_blank_lines(screen, 2, " Abnormal termination of ZOT_Subroutine");
    return 1;
}

void both(int lu, std::string_view line) {
    write_text(screen, line);
    write_text(lu, line);
}

void tell(int lu, std::string_view line) {
    write_after_blank_lines(screen, 2, line);
    write_after_blank_lines(lu, 2, line);
}

void rule96(int lu) { write_text(lu, std::string(5, ' ') + std::string(96, '-')); }

// INT() of a coverage parameter, kept inside the integer range (a value
// that is not a number counts as 0).
int whole_int(float v) {
    if (!(v == v)) return 0;
    if (v >= 1.0e9f) return 1000000000;
    if (v <= -1.0e9f) return -1000000000;
    return static_cast<int>(v);
}

// The sector count: a count below 1 is asked at the keyboard (an answer
// that cannot be read asks again), a count of 1 or above the table's
// 3603 sectors is refused with a message and asked again.  The end of the
// keyboard input ends the run.
int sector_count(int first) {
    static const Format f_refused = Format::compile("(1X,A,I12)");
    static const Format f_answer = Format::compile("(I10)");
    int n = first;
    for (;;) {
        if (n < 1) {
            for (;;) {
                write_text(screen, " Enter the number of equal arcs to search in");
                const std::string answer = platform::units().read_line(platform::keyboard_unit);
                try {
                    platform::StringLines text(answer);
                    platform::FormattedReader in(f_answer, text);
                    n = in.i();
                    break;
                } catch (const platform::IoError&) {
                }
            }
        }
        if (n < 2) {
            write_formatted(screen, f_refused, "Must specify two or more equal arcs ", n);
            n = 0;
            continue;
        }
        if (n > max_sectors) {
            write_formatted(screen, f_refused, "Exceed maximum number of equal arcs ", max_sectors);
            n = 0;
            continue;
        }
        return n;
    }
}

// The 61 items: 1-59 the vertex points' attributes (timitems), 60-61 the
// polygons' (zotitems).
std::vector<gis::Item> zot_items(std::string_view coverage, int nlay, int nrow, int ncol) {
    const std::string id = gis::user_id_name(coverage);
    std::vector<gis::Item> items;
    const auto integer = [&](std::string name, int w) { items.push_back({std::move(name), 'I', w, w, 0}); };
    const auto real = [&](std::string name, int decimals) { items.push_back({std::move(name), 'F', 8, 16, decimals}); };
    const auto group = [&](const std::string& g) {
        integer(g + "ROW", gis::digit_width(nrow));
        integer(g + "COL", gis::digit_width(ncol));
        integer(g + "LAY", gis::digit_width(nlay));
        integer(g + "IBD", 10);
        for (const char* f : {"XGC", "XLC", "YGC", "YLC", "ZGC", "ZLC", "TIM"}) real(g + f, 3);
    };
    const auto velocities = [&](const std::string& g) {
        for (const char* f : {"XVL", "YVL", "ZVL", "SPD"}) real(g + f, 8);
    };
    integer(id, 10);
    integer("TIMSTP", 10);
    group("STR");
    group("LST");
    group("PRE");
    real("PRETRV", 3);
    velocities("PRE");
    group("FIN");
    velocities("FIN");
    velocities("CUM");
    items.push_back(gis::user_id_item(coverage));
    integer("TIMSTP", 10);
    return items;
}

// A drawing position of a record and what the attribute table keeps of it.
struct Position {
    float x = 0, y = 0, z = 0;  // drawing coordinates
    float xl = 0, yl = 0;       // local x and y inside the cell
    float h = 0, v = 0;         // the position in the drawing plane
};

}  // namespace

int pelzot(int lu, const std::string& timeseries_name, int timeseries_unit, const std::string& coverage,
           int maxatb, int maxpts, int nlay, int nrow, int ncol, std::span<float> delx, std::span<float> covpmr,
           std::span<std::int32_t> ibound, std::span<float> ztop, std::span<float> zbot, std::span<float> atrb) {
    static const Format f_processing =
        Format::compile("(6X,'.Processing particles from Time-Series file ',A,' on unit number',I5)");
    static const Format f_exceed = Format::compile("(//,' Exceed maximum number of points > ',I10)");
    static const Format f_centre_heads = Format::compile("(5X,A10,1X,4(A15,1X),A15)");
    static const Format f_centre = Format::compile("(5X,I10,1X,4(F15.3,1X),I15)");
    static const Format f_interval =
        Format::compile("(1X,' COORDINATES OF POLYGONS FOR ZONES OF TRANSPORT AT DEGREE INTERVALS OF ',F10.3)");
    static const Format f_sector_heads = Format::compile("(5X,3(A10,1X),4(A15,1X),2(A10,1X))");
    static const Format f_sector = Format::compile("(5X,3(I10,1X),4(F15.3,1X),2(F10.3,1X))");
    static const Format f_step = Format::compile("(6X,'.Processing time step ',I10)");
    static const Format f_done = Format::compile("(6X,'. Processed ',I10,A)");
    static const Format f_summary_screen =
        Format::compile("(6X,'.',I10,' particles generating ',I5,' zones of transport for ',I5,' cells')");
    static const Format f_summary_listing =
        Format::compile("(6X,'.',I10,' particles generating ',I15,' zones of transport for ',I5,' cells')");

    gis::write_banner(lu, "ZONES OF TRANSPORT GIS OUTPUT PACKAGE", "GIS OUTPUT MODULE");
    if (timeseries_unit < 1) {
        both(lu, "      .No time-series file listed in PELTRAK name file");
        return failed();
    }
    write_text(screen, "      .Processing polygons for zones of transport coverage");
    write_formatted(screen, f_processing, first_word(timeseries_name), timeseries_unit);
    write_formatted(lu, f_processing, first_word(timeseries_name), timeseries_unit);

    const std::size_t ncells =
        static_cast<std::size_t>(nrow > 0 ? nrow : 0) * static_cast<std::size_t>(ncol > 0 ? ncol : 0);
    const std::size_t nall = ncells * static_cast<std::size_t>(nlay > 0 ? nlay : 0);
    if (covpmr.size() < 30 || nrow < 1 || ncol < 1 || nlay < 1 ||
        delx.size() < static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol) || ibound.size() < nall ||
        ztop.size() < nall || zbot.size() < nall || maxpts < 1 || maxatb < started ||
        atrb.size() < static_cast<std::size_t>(maxpts) * static_cast<std::size_t>(maxatb))
        return failed();

    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    const float s3 = pmr(covpmr).xy_multiplier(), s4 = pmr(covpmr).z_multiplier(), angle = pmr(covpmr).rotation(),
                x0 = pmr(covpmr).origin_x(), y0 = pmr(covpmr).origin_y();
    const float f = 12.0f / pmr(covpmr).map_scale();
    const float fz = f * pmr(covpmr).exaggeration();
    const float datum = pmr(covpmr).datum();
    const int orientation = whole_int(pmr(covpmr).orientation());
    const bool map_view = orientation <= 0;
    const int format_code = whole_int(pmr(covpmr).particle_format()) / 100;
    float tolerance = 1.0e9f;

    const int n = sector_count(whole_int(pmr(covpmr).sectors()));
    pmr(covpmr).sectors() = static_cast<float>(n);
    const float d = 360.0f / static_cast<float>(n);
    particles::SectorTable sectors;
    for (int s = 1; s <= n; ++s) sectors[static_cast<std::size_t>(s - 1)].angle = static_cast<float>(s);

    float ylen = 0.0f;
    for (int i = 1; i <= nrow; ++i) ylen += delx[static_cast<std::size_t>(ncol + i - 1)];

    const std::vector<gis::Item> items = zot_items(coverage, nlay, nrow, ncol);
    particles::ZotFiles files = particles::zot_files();
    {
        gis::OutputFile timitems{files[0].name, files[0].unit}, zotitems{files[1].name, files[1].unit};
        if (gis::write_item_file(timitems, items, 1, 59) != 0) return failed();
        if (gis::write_item_file(zotitems, items, 60, 61) != 0) return failed();
        for (std::size_t k = 2; k <= 6; ++k) {
            gis::OutputFile file{files[k].name, files[k].unit};
            if (gis::create_new(file) != 0) return failed();
            files[k].name = file.name;
        }
    }

    particles::AttributeTable table(atrb, maxpts, maxatb);
    const particles::ReaderStyle style = particles::pelzot_style();

    // Drawing position of a record in its cell.
    const auto place = [&](const particles::TimeSeriesRecord& r) {
        Position p;
        local_coordinates(ncol, nrow, delx, r.column, r.row, r.x, r.y, ylen, p.xl, p.yl);
        if (map_view) {
            p.x = r.x * s3;
            p.y = (r.y - ylen) * s3;
            p.z = r.z * s4;
            if (angle != 0.0f) rotate(angle, p.x, p.y);
            p.x += x0;
            p.y += y0;
            p.h = p.x;
            p.v = p.y;
        } else {
            const std::size_t c = static_cast<std::size_t>(r.layer - 1) * ncells +
                                  static_cast<std::size_t>(r.row - 1) * static_cast<std::size_t>(ncol) +
                                  static_cast<std::size_t>(r.column - 1);
            p.x = r.x * s3 * f;
            p.y = orientation == 2 ? (ylen - r.y) * s3 * f : r.y * s3 * f;
            p.z = (zbot[c] + (ztop[c] - zbot[c]) * r.local_z) * fz - datum;
            p.h = orientation == 2 ? p.y : p.x;
            p.v = p.z;
        }
        return p;
    };
    // Reads the next record to use: records of negative index are passed
    // over; a cell outside the grid ends the coverage.
    const auto next = [&](particles::ParticleReader& reader, particles::TimeSeriesRecord& r) {
        for (;;) {
            const particles::ReadStatus got = reader.next(r);
            if (got != particles::ReadStatus::record) return got;
            if (r.time_point < 0) continue;
            if (!particles::cell_in_grid(r.column, r.row, r.layer, ncol, nrow, nlay)) {
                particles::report_read_error(lu, style,
                                             " Particle record outside the model grid in Timeseries file");
                reader.close();
                return particles::ReadStatus::failed;
            }
            return got;
        }
    };

    // Pass 1: the centre of the release positions.
    std::int64_t cells = 0, releases = 0;
    int last_column = -99, last_row = -99, last_layer = -99;
    int min_column = 0, max_column = 0, min_row = 0, max_row = 0, min_layer = 0, max_layer = 0;
    float box[6] = {0, 0, 0, 0, 0, 0};  // x min/max, y min/max, z min/max
    bool centre_known = false;
    float centre_h = 0, centre_v = 0;
    {
        particles::ParticleReader reader(lu, style, nrow, ncol, format_code);
        std::string name = timeseries_name;
        if (reader.open(name, timeseries_unit) != 0) return failed();
        for (;;) {
            particles::TimeSeriesRecord r;
            const particles::ReadStatus got = next(reader, r);
            if (got == particles::ReadStatus::failed) return failed();
            if (got == particles::ReadStatus::end) break;
            if (r.time_point >= 1) {
                centre_known = true;
                break;
            }
            const Position p = place(r);
            ++releases;
            if (r.column != last_column && r.row != last_row) {
                ++cells;
                last_column = r.column;
                last_row = r.row;
                last_layer = r.layer;
                min_column = max_column = r.column;
                min_row = max_row = r.row;
                min_layer = max_layer = r.layer;
            }
            if (r.column != last_column) {
                ++cells;
                last_column = r.column;
                min_column = std::min(min_column, r.column);
                max_column = std::max(max_column, r.column);
            }
            if (r.row != last_row) {
                ++cells;
                last_row = r.row;
                min_row = std::min(min_row, r.row);
                max_row = std::max(max_row, r.row);
            }
            if (r.layer != last_layer) {
                ++cells;
                last_layer = r.layer;
                min_layer = std::min(min_layer, r.layer);
                max_layer = std::max(max_layer, r.layer);
            }
            if (releases == 1) {
                box[0] = box[1] = p.x;
                box[2] = box[3] = p.y;
                box[4] = box[5] = p.z;
            }
            box[0] = std::min(box[0], p.x);
            box[1] = std::max(box[1], p.x);
            box[2] = std::min(box[2], p.y);
            box[3] = std::max(box[3], p.y);
            box[4] = std::min(box[4], p.z);
            box[5] = std::max(box[5], p.z);
        }
        if (reader.close() != 0) return failed();
    }
    if (centre_known) {
        const float cx = (box[0] + box[1]) / 2.0f, cy = (box[2] + box[3]) / 2.0f, cz = (box[4] + box[5]) / 2.0f;
        const float column_at = static_cast<float>(max_column + min_column - 1) / 2.0f;
        const float row_at = static_cast<float>(max_row + min_row - 1) / 2.0f;
        const float layer_at = static_cast<float>(nlay) - static_cast<float>(max_layer + min_layer) / 2.0f + 0.5f;
        float first_at = column_at, second_at = row_at;
        const char *gh = "X", *gv = "Y";
        if (map_view) {
            centre_h = cx;
            centre_v = cy;
        } else if (orientation == 2) {
            centre_h = cy;
            centre_v = cz;
            first_at = row_at;
            second_at = layer_at;
            gh = "Y";
            gv = "Z";
        } else {
            centre_h = cx;
            centre_v = cz;
            second_at = layer_at;
            gv = "Z";
        }
        rule96(lu);
        write_text(lu, std::string(30, ' ') + " CENTER COORDINATES OF FOR ZONES OF TRANSPORT ");
        write_formatted(lu, f_centre_heads, "NUMBER OF", "GLOBAL", "GLOBAL", "LOCAL", "LOCAL", "NUMBER OF");
        write_formatted(lu, f_centre_heads, "CELLS", gh, gv, gh, gv, "PARTICLES");
        write_formatted(lu, f_centre, cells, centre_h, centre_v, first_at, second_at, releases);
        rule96(lu);
    }

    // Pass 2: the particles and the sectors they reach.
    std::int64_t total = 0, polygons = 0, counted = 0, updates = 0;
    std::int32_t previous = 0;
    bool point_open = false;
    const auto close_point = [&] {
        write_formatted(screen, f_done, counted, " particles");
        write_formatted(screen, f_done, updates, " quadrants");
        if (updates > 0) {
            ++polygons;
            particles::output_zot(lu, files, static_cast<int>(polygons), previous, covpmr, centre_h, centre_v,
                                  sectors, table);
        }
    };
    if (centre_known) {
        // The rows still hold the ENDPOINT records of the merge; the mark
        // column tells the particles met in this pass.
        for (int q = 1; q <= maxpts; ++q) table.at(q, started) = 0.0f;
        const char* h_head = orientation == 2 ? "Y_COORDINATE" : "X_COORDINATE";
        const char* v_head = map_view ? "Y_COORDINATE" : "Z_COORDINATE";
        particles::ParticleReader reader(lu, style, nrow, ncol, format_code);
        std::string name = timeseries_name;
        if (reader.open(name, timeseries_unit) != 0) return failed();
        for (;;) {
            particles::TimeSeriesRecord r;
            const particles::ReadStatus got = next(reader, r);
            if (got == particles::ReadStatus::failed) return failed();
            if (got == particles::ReadStatus::end) break;
            const Position p = place(r);
            const float t = std::fabs(r.time) < 1.0e-9f ? 0.0f : std::fabs(r.time);

            if (!point_open || r.time_point != previous) {
                if (point_open) close_point();
                counted = updates = 0;
                write_formatted(screen, f_step, r.time_point);
                previous = r.time_point;
                point_open = true;
                write_formatted(lu, f_interval, d);
                write_formatted(lu, f_sector_heads, "TIME_STEP", "SECTOR", "PARTICLE", h_head, v_head, h_head,
                                v_head, "RADIUS", "ANGLE");
            }
            ++counted;
            ++total;
            if (r.particle > maxpts) {
                write_formatted(screen, f_exceed, maxpts);
                write_formatted(lu, f_exceed, maxpts);
                reader.close();
                return failed();
            }
            if (r.particle < 1) {
                // A particle number below 1 has no row in the attribute table.
                tell(lu, " Particle number below 1 in Timeseries file");
                reader.close();
                return failed();
            }

            // The particle's row of the attribute table.
            const int q = r.particle;
            const std::size_t c = static_cast<std::size_t>(r.layer - 1) * ncells +
                                  static_cast<std::size_t>(r.row - 1) * static_cast<std::size_t>(ncol) +
                                  static_cast<std::size_t>(r.column - 1);
            const float here[11] = {static_cast<float>(r.column), static_cast<float>(r.row),
                                    static_cast<float>(r.layer), static_cast<float>(ibound[c]),
                                    p.x, p.xl, p.y, p.yl, p.z, r.local_z, t};
            const auto at = [&](int col) -> float& { return table.at(q, col); };
            at(1) = static_cast<float>(q);
            at(2) = static_cast<float>(r.time_point);
            // A particle released after the reference time has no release
            // record: its first record starts it, as a release record does.
            const bool first_record = at(started) == 0.0f;
            at(started) = 1.0f;
            if (r.time_point < 1 || first_record) {
                for (int k = 0; k < 11; ++k) at(3 + k) = at(14 + k) = at(25 + k) = here[k];
                for (int col = 36; col <= 40; ++col) at(col) = 0.0f;
                for (int col = 52; col <= 59; ++col) at(col) = 0.0f;
            } else {
                for (int k = 0; k < 11; ++k) {
                    at(14 + k) = at(25 + k);
                    at(25 + k) = here[k];
                }
                const float dt = t - at(24);
                at(36) = dt;
                float vel[4] = {0, 0, 0, 0};
                if (dt > 0.0f) {
                    vel[0] = (p.x - at(18)) / dt;
                    vel[1] = (p.y - at(20)) / dt;
                    vel[2] = (p.z - at(22)) / dt;
                    vel[3] = std::sqrt(vel[0] * vel[0] + vel[1] * vel[1] + vel[2] * vel[2]);
                    for (int k = 0; k < 3; ++k)
                        if (std::fabs(vel[k]) <= 1.0e-7f) vel[k] = vel[k] < 0.0f ? -1.0e-7f : 1.0e-7f;
                    if (vel[3] <= 1.0e-7f) vel[3] = 1.0e-7f;
                }
                for (int k = 0; k < 4; ++k) {
                    at(37 + k) = vel[k];
                    at(52 + k) += vel[k];
                    at(56 + k) += vel[k];
                }
            }
            for (int k = 0; k < 11; ++k) at(41 + k) = here[k];

            // The sector the position falls in, and whether it widens it.
            const float dh = p.h - centre_h, dv = p.v - centre_v;
            const float radius = static_cast<float>(std::sqrt(static_cast<double>(dh) * dh + static_cast<double>(dv) * dv));
            if (!(radius > 0.0f)) continue;
            const double a = std::asin(std::min(1.0, std::fabs(static_cast<double>(dv) / radius))) / degree;
            double theta = 0;
            if (dh > 0.0f) {
                if (dv > 0.0f) theta = map_view ? 360.0 - a : a;
                else if (dv == 0.0f) theta = map_view ? d / 2.0 : 0.0;
                else theta = map_view ? a : 360.0 - a;
            } else if (dh == 0.0f) {
                theta = (dv > 0.0f) == map_view ? 270.0 : 90.0;
            } else {
                if (dv > 0.0f) theta = map_view ? 180.0 + a : 180.0 - a;
                else if (dv == 0.0f) theta = 180.0;
                else theta = map_view ? 180.0 - a : 180.0 + a;
            }
            int s = static_cast<int>(theta / d) + 1;
            if (s < 1) s = 1;
            if (s > n) s = n;
            particles::Sector& e = sectors[static_cast<std::size_t>(s - 1)];
            if (radius > e.radius) {
                ++updates;
                e = {radius, static_cast<float>(theta), r.time_point, r.particle, p.h, p.v};
                write_formatted(lu, f_sector, r.time_point, s, r.particle, p.h, p.v, e.h, e.v, radius, theta);
                if (radius < tolerance) tolerance = radius / 10.0f;
            }
        }
        if (point_open) close_point();
        if (reader.close() != 0) return failed();
    }

    for (std::size_t k : {2, 3})
        if (close_file(files[k].name) != 0) return failed();
    for (std::size_t k : {4, 5, 6}) {
        write_text(files[k].unit, "END");
        if (close_file(files[k].name) != 0) return failed();
    }
    if (particles::shape_zot(lu, files) != 0) return 1;

    const std::string cov = first_word(coverage);
    both(lu, "      Zot coverage " + cov + " consists of ");
    write_formatted(screen, f_summary_screen, total, polygons, cells);
    write_formatted(lu, f_summary_listing, total, polygons, cells);

    // The command script.  A script left by an earlier run is replaced.
    gis::OutputFile script{files[7].name, files[7].unit};
    if (gis::create_new(script) != 0) return failed();
    const std::string tim = cov + "tim";
    const std::string id = gis::user_id_name(cov);
    const int u = script.unit;
    gis::write_command(u, "create", {cov});
    gis::write_command(u, "generate", {cov, files[6].name, "polygons"});
    gis::write_command(u, "tables", {files[1].name, files[3].name});
    gis::write_clean(u, cov, tolerance > 0.0f ? tolerance : 1.0e-6f);
    gis::write_command(u, "joinitem", {cov + ".PAT", files[3].name, cov + ".PAT", id, id, "ordered"});
    gis::write_command(u, "create", {tim});
    gis::write_command(u, "generate", {tim, files[4].name, "points"});
    gis::write_command(u, "tables", {files[0].name, files[2].name});
    gis::write_command(u, "build", {tim, "point"});
    gis::write_command(u, "joinitem", {tim + ".PAT", files[2].name, tim + ".PAT", "$recno", tim + "-id", "link"});
    if (close_file(script.name) != 0) return failed();
    return 0;
}

}  // namespace converter
