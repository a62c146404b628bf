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

// What the first pass learns from the release records.
struct Releases {
    std::int64_t cells = 0, count = 0;
    int last_column = -99, last_row = -99, last_layer = -99;
    int min_column = 0, max_column = 0, min_row = 0, max_row = 0, min_layer = 0, max_layer = 0;
    float box[6] = {0, 0, 0, 0, 0, 0};  // x min/max, y min/max, z min/max
    bool centre_known = false;          // a record past the release was met
};

// One zones-of-transport coverage: the grid, the drawing parameters, the
// sector table and the output files its phases share.
class ZotRun {
public:
    ZotRun(int lu, const std::string& timeseries_name, int timeseries_unit, int maxatb, int maxpts, int nlay,
           int nrow, int ncol, std::span<float> delx, std::span<float> covpmr, std::span<std::int32_t> ibound,
           std::span<float> ztop, std::span<float> zbot, std::span<float> atrb)
        : lu_(lu), timeseries_name_(timeseries_name), timeseries_unit_(timeseries_unit), maxpts_(maxpts),
          nlay_(nlay), nrow_(nrow), ncol_(ncol), delx_(delx), covpmr_(covpmr), ibound_(ibound), ztop_(ztop),
          zbot_(zbot), ncells_(static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol)),
          table_(atrb, maxpts, maxatb) {}

    void read_parameters();
    int open_files(std::string_view coverage);
    int find_centre();
    void report_centre();
    int follow_particles();
    int close_files();
    void write_summary(const std::string& cov) const;
    int write_script(const std::string& cov) const;
    bool centre_known() const { return releases_.centre_known; }

private:
    Position place(const particles::TimeSeriesRecord& r) const;
    particles::ReadStatus next(particles::ParticleReader& reader, particles::TimeSeriesRecord& r) const;
    std::size_t cell(const particles::TimeSeriesRecord& r) const {
        return static_cast<std::size_t>(r.layer - 1) * ncells_ +
               static_cast<std::size_t>(r.row - 1) * static_cast<std::size_t>(ncol_) +
               static_cast<std::size_t>(r.column - 1);
    }
    void add_release(const particles::TimeSeriesRecord& r, const Position& p);
    void record_position(const particles::TimeSeriesRecord& r, const Position& p, float t);
    void widen_sector(const particles::TimeSeriesRecord& r, const Position& p);
    void close_point();

    int lu_;
    const std::string& timeseries_name_;
    int timeseries_unit_;
    int maxpts_, nlay_, nrow_, ncol_;
    std::span<float> delx_, covpmr_;
    std::span<std::int32_t> ibound_;
    std::span<float> ztop_, zbot_;
    std::size_t ncells_;
    particles::AttributeTable table_;
    particles::ReaderStyle style_ = particles::pelzot_style();

    float s3_ = 0, s4_ = 0, angle_ = 0, x0_ = 0, y0_ = 0, f_ = 0, fz_ = 0, datum_ = 0;
    int orientation_ = 0;
    bool map_view_ = true;
    int format_code_ = 0;
    float tolerance_ = 1.0e9f;
    int n_ = 0;    // sectors
    float d_ = 0;  // degrees per sector
    particles::SectorTable sectors_;
    float ylen_ = 0.0f;
    particles::ZotFiles files_ = particles::zot_files();

    Releases releases_;
    float centre_h_ = 0, centre_v_ = 0;

    std::int64_t total_ = 0, polygons_ = 0, counted_ = 0, updates_ = 0;
    std::int32_t previous_ = 0;
};

// The drawing parameters, and the sector count (asked if not given).
void ZotRun::read_parameters() {
    if (pmr(covpmr_).map_scale() <= 0.0f) pmr(covpmr_).map_scale() = 1.0f;
    if (pmr(covpmr_).exaggeration() <= 0.0f) pmr(covpmr_).exaggeration() = 1.0f;
    s3_ = pmr(covpmr_).xy_multiplier();
    s4_ = pmr(covpmr_).z_multiplier();
    angle_ = pmr(covpmr_).rotation();
    x0_ = pmr(covpmr_).origin_x();
    y0_ = pmr(covpmr_).origin_y();
    f_ = 12.0f / pmr(covpmr_).map_scale();
    fz_ = f_ * pmr(covpmr_).exaggeration();
    datum_ = pmr(covpmr_).datum();
    orientation_ = whole_int(pmr(covpmr_).orientation());
    map_view_ = orientation_ <= 0;
    format_code_ = whole_int(pmr(covpmr_).particle_format()) / 100;

    n_ = sector_count(whole_int(pmr(covpmr_).sectors()));
    pmr(covpmr_).sectors() = static_cast<float>(n_);
    d_ = 360.0f / static_cast<float>(n_);
    for (int s = 1; s <= n_; ++s) sectors_[static_cast<std::size_t>(s - 1)].angle = static_cast<float>(s);

    for (int i = 1; i <= nrow_; ++i) ylen_ += delx_[static_cast<std::size_t>(ncol_ + i - 1)];
}

// The two item files, and the five data files created empty.
int ZotRun::open_files(std::string_view coverage) {
    const std::vector<gis::Item> items = zot_items(coverage, nlay_, nrow_, ncol_);
    gis::OutputFile timitems{files_[0].name, files_[0].unit}, zotitems{files_[1].name, files_[1].unit};
    if (gis::write_item_file(timitems, items, 1, 59) != 0) return 1;
    if (gis::write_item_file(zotitems, items, 60, 61) != 0) return 1;
    for (std::size_t k = 2; k <= 6; ++k) {
        gis::OutputFile file{files_[k].name, files_[k].unit};
        if (gis::create_new(file) != 0) return 1;
        files_[k].name = file.name;
    }
    return 0;
}

// Drawing position of a record in its cell.
Position ZotRun::place(const particles::TimeSeriesRecord& r) const {
    Position p;
    local_coordinates(ncol_, nrow_, delx_, r.column, r.row, r.x, r.y, ylen_, p.xl, p.yl);
    if (map_view_) {
        p.x = r.x * s3_;
        p.y = (r.y - ylen_) * s3_;
        p.z = r.z * s4_;
        if (angle_ != 0.0f) rotate(angle_, p.x, p.y);
        p.x += x0_;
        p.y += y0_;
        p.h = p.x;
        p.v = p.y;
    } else {
        const std::size_t c = cell(r);
        p.x = r.x * s3_ * f_;
        p.y = orientation_ == 2 ? (ylen_ - r.y) * s3_ * f_ : r.y * s3_ * f_;
        p.z = (zbot_[c] + (ztop_[c] - zbot_[c]) * r.local_z) * fz_ - datum_;
        p.h = orientation_ == 2 ? p.y : p.x;
        p.v = p.z;
    }
    return p;
}

// Reads the next record to use: records of negative index are passed
// over; a cell outside the grid ends the coverage.
particles::ReadStatus ZotRun::next(particles::ParticleReader& reader, particles::TimeSeriesRecord& r) const {
    for (;;) {
        const particles::ReadStatus got = reader.next(r);
        if (got != particles::ReadStatus::record) return got;
        if (r.time_point < 0) continue;
        if (!particles::cell_in_grid(r.column, r.row, r.layer, ncol_, nrow_, nlay_)) {
            particles::report_read_error(lu_, style_, " Particle record outside the model grid in Timeseries file");
            reader.close();
            return particles::ReadStatus::failed;
        }
        return got;
    }
}

// Pass 1: the release records, up to the first record past the release.
int ZotRun::find_centre() {
    particles::ParticleReader reader(lu_, style_, nrow_, ncol_, format_code_);
    std::string name = timeseries_name_;
    if (reader.open(name, timeseries_unit_) != 0) return 1;
    for (;;) {
        particles::TimeSeriesRecord r;
        const particles::ReadStatus got = next(reader, r);
        if (got == particles::ReadStatus::failed) return 1;
        if (got == particles::ReadStatus::end) break;
        if (r.time_point >= 1) {
            releases_.centre_known = true;
            break;
        }
        add_release(r, place(r));
    }
    return reader.close() != 0 ? 1 : 0;
}

// Counts a release record's cell and widens the box around the releases.
void ZotRun::add_release(const particles::TimeSeriesRecord& r, const Position& p) {
    Releases& e = releases_;
    int& last_column = e.last_column;
    int& last_row = e.last_row;
    int& last_layer = e.last_layer;
    ++e.count;
    if (r.column != last_column && r.row != last_row) {
        ++e.cells;
        last_column = r.column;
        last_row = r.row;
        last_layer = r.layer;
        e.min_column = e.max_column = r.column;
        e.min_row = e.max_row = r.row;
        e.min_layer = e.max_layer = r.layer;
    }
    if (r.column != last_column) {
        ++e.cells;
        last_column = r.column;
        e.min_column = std::min(e.min_column, r.column);
        e.max_column = std::max(e.max_column, r.column);
    }
    if (r.row != last_row) {
        ++e.cells;
        last_row = r.row;
        e.min_row = std::min(e.min_row, r.row);
        e.max_row = std::max(e.max_row, r.row);
    }
    if (r.layer != last_layer) {
        ++e.cells;
        last_layer = r.layer;
        e.min_layer = std::min(e.min_layer, r.layer);
        e.max_layer = std::max(e.max_layer, r.layer);
    }
    if (e.count == 1) {
        e.box[0] = e.box[1] = p.x;
        e.box[2] = e.box[3] = p.y;
        e.box[4] = e.box[5] = p.z;
    }
    e.box[0] = std::min(e.box[0], p.x);
    e.box[1] = std::max(e.box[1], p.x);
    e.box[2] = std::min(e.box[2], p.y);
    e.box[3] = std::max(e.box[3], p.y);
    e.box[4] = std::min(e.box[4], p.z);
    e.box[5] = std::max(e.box[5], p.z);
}

// The centre of the release positions, in the drawing plane, and its
// table in the listing.
void ZotRun::report_centre() {
    static const Format f_centre_heads = Format::compile("(5X,A10,1X,4(A15,1X),A15)");
    static const Format f_centre = Format::compile("(5X,I10,1X,4(F15.3,1X),I15)");
    const Releases& e = releases_;
    const float cx = (e.box[0] + e.box[1]) / 2.0f, cy = (e.box[2] + e.box[3]) / 2.0f,
                cz = (e.box[4] + e.box[5]) / 2.0f;
    const float column_at = static_cast<float>(e.max_column + e.min_column - 1) / 2.0f;
    const float row_at = static_cast<float>(e.max_row + e.min_row - 1) / 2.0f;
    const float layer_at = static_cast<float>(nlay_) - static_cast<float>(e.max_layer + e.min_layer) / 2.0f + 0.5f;
    float first_at = column_at, second_at = row_at;
    const char *gh = "X", *gv = "Y";
    if (map_view_) {
        centre_h_ = cx;
        centre_v_ = cy;
    } else if (orientation_ == 2) {
        centre_h_ = cy;
        centre_v_ = cz;
        first_at = row_at;
        second_at = layer_at;
        gh = "Y";
        gv = "Z";
    } else {
        centre_h_ = cx;
        centre_v_ = cz;
        second_at = layer_at;
        gv = "Z";
    }
    rule96(lu_);
    write_text(lu_, std::string(30, ' ') + " CENTER COORDINATES OF FOR ZONES OF TRANSPORT ");
    write_formatted(lu_, f_centre_heads, "NUMBER OF", "GLOBAL", "GLOBAL", "LOCAL", "LOCAL", "NUMBER OF");
    write_formatted(lu_, f_centre_heads, "CELLS", gh, gv, gh, gv, "PARTICLES");
    write_formatted(lu_, f_centre, e.cells, centre_h_, centre_v_, first_at, second_at, e.count);
    rule96(lu_);
}

// The end of a time point: its counts, and its polygon if a sector grew.
void ZotRun::close_point() {
    static const Format f_done = Format::compile("(6X,'. Processed ',I10,A)");
    write_formatted(screen, f_done, counted_, " particles");
    write_formatted(screen, f_done, updates_, " quadrants");
    if (updates_ > 0) {
        ++polygons_;
        particles::output_zot(lu_, files_, static_cast<int>(polygons_), previous_, covpmr_, centre_h_, centre_v_,
                              sectors_, table_);
    }
}

// Pass 2: the particles and the sectors they reach.
int ZotRun::follow_particles() {
    static const Format f_exceed = Format::compile("(//,' Exceed maximum number of points > ',I10)");
    static const Format f_interval =
        Format::compile("(1X,' COORDINATES OF POLYGONS FOR ZONES OF TRANSPORT AT DEGREE INTERVALS OF ',F10.3)");
    static const Format f_sector_heads = Format::compile("(5X,3(A10,1X),4(A15,1X),2(A10,1X))");
    static const Format f_step = Format::compile("(6X,'.Processing time step ',I10)");
    bool point_open = false;
    // The rows still hold the ENDPOINT records of the merge; the mark
    // column tells the particles met in this pass.
    for (int q = 1; q <= maxpts_; ++q) table_.at(q, started) = 0.0f;
    const char* h_head = orientation_ == 2 ? "Y_COORDINATE" : "X_COORDINATE";
    const char* v_head = map_view_ ? "Y_COORDINATE" : "Z_COORDINATE";
    particles::ParticleReader reader(lu_, style_, nrow_, ncol_, format_code_);
    std::string name = timeseries_name_;
    if (reader.open(name, timeseries_unit_) != 0) return 1;
    for (;;) {
        particles::TimeSeriesRecord r;
        const particles::ReadStatus got = next(reader, r);
        if (got == particles::ReadStatus::failed) return 1;
        if (got == particles::ReadStatus::end) break;
        const Position p = place(r);
        const float t = std::fabs(r.time) < 1.0e-9f ? 0.0f : std::fabs(r.time);

        if (!point_open || r.time_point != previous_) {
            if (point_open) close_point();
            counted_ = updates_ = 0;
            write_formatted(screen, f_step, r.time_point);
            previous_ = r.time_point;
            point_open = true;
            write_formatted(lu_, f_interval, d_);
            write_formatted(lu_, f_sector_heads, "TIME_STEP", "SECTOR", "PARTICLE", h_head, v_head, h_head, v_head,
                            "RADIUS", "ANGLE");
        }
        ++counted_;
        ++total_;
        if (r.particle > maxpts_) {
            write_formatted(screen, f_exceed, maxpts_);
            write_formatted(lu_, f_exceed, maxpts_);
            reader.close();
            return 1;
        }
        if (r.particle < 1) {
            // A particle number below 1 has no row in the attribute table.
            tell(lu_, " Particle number below 1 in Timeseries file");
            reader.close();
            return 1;
        }
        record_position(r, p, t);
        widen_sector(r, p);
    }
    if (point_open) close_point();
    return reader.close() != 0 ? 1 : 0;
}

// The particle's row of the attribute table: start, last, previous and
// present positions, velocities and their sums.
void ZotRun::record_position(const particles::TimeSeriesRecord& r, const Position& p, float t) {
    const int q = r.particle;
    const std::size_t c = cell(r);
    const float here[11] = {static_cast<float>(r.column), static_cast<float>(r.row), static_cast<float>(r.layer),
                            static_cast<float>(ibound_[c]), p.x, p.xl, p.y, p.yl, p.z, r.local_z, t};
    const auto at = [&](int col) -> float& { return table_.at(q, col); };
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
}

// The sector the position falls in, widened if the position lies beyond
// the sector's farthest point so far.
void ZotRun::widen_sector(const particles::TimeSeriesRecord& r, const Position& p) {
    static const Format f_sector = Format::compile("(5X,3(I10,1X),4(F15.3,1X),2(F10.3,1X))");
    const float dh = p.h - centre_h_, dv = p.v - centre_v_;
    const float radius = static_cast<float>(std::sqrt(static_cast<double>(dh) * dh + static_cast<double>(dv) * dv));
    if (!(radius > 0.0f)) return;
    const double a = std::asin(std::min(1.0, std::fabs(static_cast<double>(dv) / radius))) / degree;
    double theta = 0;
    if (dh > 0.0f) {
        if (dv > 0.0f) theta = map_view_ ? 360.0 - a : a;
        else if (dv == 0.0f) theta = map_view_ ? d_ / 2.0 : 0.0;
        else theta = map_view_ ? a : 360.0 - a;
    } else if (dh == 0.0f) {
        theta = (dv > 0.0f) == map_view_ ? 270.0 : 90.0;
    } else {
        if (dv > 0.0f) theta = map_view_ ? 180.0 + a : 180.0 - a;
        else if (dv == 0.0f) theta = 180.0;
        else theta = map_view_ ? 180.0 - a : 180.0 + a;
    }
    int s = static_cast<int>(theta / d_) + 1;
    if (s < 1) s = 1;
    if (s > n_) s = n_;
    particles::Sector& e = sectors_[static_cast<std::size_t>(s - 1)];
    if (radius > e.radius) {
        ++updates_;
        e = {radius, static_cast<float>(theta), r.time_point, r.particle, p.h, p.v};
        write_formatted(lu_, f_sector, r.time_point, s, r.particle, p.h, p.v, e.h, e.v, radius, theta);
        if (radius < tolerance_) tolerance_ = radius / 10.0f;
    }
}

// Closes the data files (the point and line files end with END) and
// writes the polygon file from them.
int ZotRun::close_files() {
    for (std::size_t k : {2, 3})
        if (close_file(files_[k].name) != 0) return failed();
    for (std::size_t k : {4, 5, 6}) {
        write_text(files_[k].unit, "END");
        if (close_file(files_[k].name) != 0) return failed();
    }
    return particles::shape_zot(lu_, files_) != 0 ? 1 : 0;
}

void ZotRun::write_summary(const std::string& cov) const {
    static const Format f_summary_screen =
        Format::compile("(6X,'.',I10,' particles generating ',I5,' zones of transport for ',I5,' cells')");
    static const Format f_summary_listing =
        Format::compile("(6X,'.',I10,' particles generating ',I15,' zones of transport for ',I5,' cells')");
    both(lu_, "      Zot coverage " + cov + " consists of ");
    write_formatted(screen, f_summary_screen, total_, polygons_, releases_.cells);
    write_formatted(lu_, f_summary_listing, total_, polygons_, releases_.cells);
}

// The command script.  A script left by an earlier run is replaced.
int ZotRun::write_script(const std::string& cov) const {
    gis::OutputFile script{files_[7].name, files_[7].unit};
    if (gis::create_new(script) != 0) return 1;
    const std::string tim = cov + "tim";
    const std::string id = gis::user_id_name(cov);
    const int u = script.unit;
    gis::write_command(u, "create", {cov});
    gis::write_command(u, "generate", {cov, files_[6].name, "polygons"});
    gis::write_command(u, "tables", {files_[1].name, files_[3].name});
    gis::write_clean(u, cov, tolerance_ > 0.0f ? tolerance_ : 1.0e-6f);
    gis::write_command(u, "joinitem", {cov + ".PAT", files_[3].name, cov + ".PAT", id, id, "ordered"});
    gis::write_command(u, "create", {tim});
    gis::write_command(u, "generate", {tim, files_[4].name, "points"});
    gis::write_command(u, "tables", {files_[0].name, files_[2].name});
    gis::write_command(u, "build", {tim, "point"});
    gis::write_command(u, "joinitem", {tim + ".PAT", files_[2].name, tim + ".PAT", "$recno", tim + "-id", "link"});
    return close_file(script.name) != 0 ? 1 : 0;
}

}  // namespace

int pelzot(int lu, const std::string& timeseries_name, int timeseries_unit, const std::string& coverage, int maxatb,
           int maxpts, const ModelGrid& model, std::span<float> covpmr, std::span<float> atrb) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx;
    const std::span<std::int32_t> ibound = model.ibound;
    const std::span<float> ztop = model.ztop, zbot = model.zbot;
    static const Format f_processing =
        Format::compile("(6X,'.Processing particles from Time-Series file ',A,' on unit number',I5)");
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

    ZotRun run(lu, timeseries_name, timeseries_unit, maxatb, maxpts, nlay, nrow, ncol, delx, covpmr, ibound, ztop,
               zbot, atrb);
    run.read_parameters();
    if (run.open_files(coverage) != 0) return failed();
    if (run.find_centre() != 0) return failed();
    if (run.centre_known()) {
        run.report_centre();
        if (run.follow_particles() != 0) return failed();
    }
    if (run.close_files() != 0) return 1;

    const std::string cov = first_word(coverage);
    run.write_summary(cov);
    if (run.write_script(cov) != 0) return failed();
    return 0;
}

}  // namespace converter
