// The time-series point coverage: one point for every record of the
// TIME-SERIES file (every particle that is active at a time point), in map
// view or in a vertical profile along a row or a column, with the five
// attribute tables of a particle coverage and a summary of the particles
// met per time point.
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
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

constexpr std::string_view termination = " Abnormal termination of Peltim_Subroutine";
constexpr std::size_t header_length = 300;

// Returns 1 so that a caller can report and leave in one statement, `return failed(lu)`. Within
// this file only peltim calls it, so the methods below just return 1 and the termination text
// appears once per run.
int failed(int lu) {
    write_after_blank_lines(screen, 2, termination);
    write_after_blank_lines(lu, 2, termination);
    return 1;
}

// A message after two empty lines, on the console and then the listing.
void tell(int lu, std::string_view line) {
    write_after_blank_lines(screen, 2, line);
    write_after_blank_lines(lu, 2, line);
}

// The name is a modifiable reference handed on to open_file, so the caller passes its own string
// and later closes the file under that same string, as write_finals does with points_name.
int open_existing(int unit, std::string& name) {
    int u = unit, kind = 1, prompt = 1;
    return open_file(u, name, kind, prompt);
}

std::int64_t whole_of(float v) { return static_cast<std::int64_t>(std::trunc(v)); }

// The data files of the coverage and the generate file.
struct Out {
    // The name both creates and closes the file, and the script of write_script repeats the same
    // words as literals, so a rename has to be made in both places.
    const char* name;
    int unit;
};
// Five of these are created by peltim before reading starts; final is created in write_finals,
// once the latest record of every particle is known. The points file is written, closed and then
// opened again on the same unit for reading.
constexpr Out start_file{"start", 98}, last_file{"last", 97}, present_file{"present", 96}, final_file{"final", 95},
    cum_file{"cum", 94}, points_file{"points", 93};

// The drawing parameters of the coverage.
struct Scales {
    // The multipliers apply in both views. Map view also uses angle, x0 and y0, while a vertical
    // profile uses f for the horizontal distance and fz and datum for the height.
    float f = 0, fz = 0, xy_mult = 0, z_mult = 0, angle = 0, x0 = 0, y0 = 0, datum = 0;
    // Zero or below is map view, 1 is a profile that plots x, and any other value is a profile
    // that plots y.
    std::int64_t orientation = 0;
};

// One time-series coverage: the particles' rows in the attribute table and
// the counts of the summary table.
class TimeSeriesPoints {
public:
    // The spans are views on the caller's arrays, which must outlive this object. delx holds the
    // ncol column widths followed by the nrow row widths, so the loop adds up the row widths
    // alone: with ncol 3 and nrow 2 it reads indexes 3 and 4. peltim checks the array sizes before
    // it constructs the object, because nothing is checked here.
    TimeSeriesPoints(int lu, Scales scales, int maxpts, const ModelGrid& model, std::span<float> atrb, int maxatb)
        : lu_(lu), sc_(scales), maxpts_(maxpts), nlay_(model.nlay), nrow_(model.nrow), ncol_(model.ncol),
          delx_(model.delx), ibound_(model.ibound),
          ncells_(static_cast<std::size_t>(model.nrow) * static_cast<std::size_t>(model.ncol)),
          table_(atrb, maxpts, maxatb) {
        for (int i = 1; i <= nrow_; ++i) ylen_ += delx_[static_cast<std::size_t>(ncol_ + i - 1)];
    }

    int read_records(const particles::ReaderStyle& style, const std::string& timeseries_name, int timeseries_unit);
    void write_summary_end() const;
    // Needs the columns filled by read_records and a points file that has been closed, since it
    // reads that file back from the start.
    int write_finals();
    void write_found(const std::string& cov_word) const;

private:
    // Row r is the particle number and both indexes start at 1. Column 1 holds the number and
    // marks the row as taken, 2-13 the first record, 14-24 the previous one, 25-36 the present
    // one, 37-41 the step time and velocities, 42-54 the latest record, 55-57 the summed
    // displacement, 59-62 the cumulative velocities and 63 the step number.
    float& tab(int r, int c) { return table_.at(r, c); }
    int add_record(const particles::ReaderStyle& style, const particles::TimeSeriesRecord& rec);
    void write_step_records(int p, bool first, const float (&here)[11], float t, int time_point, float& dx, float& dy,
                            float& dz);
    void write_cumulative(int p, bool first, const float (&here)[11], float t, float dx, float dy, float dz,
                          int step);

    int lu_;
    Scales sc_;
    int maxpts_, nlay_, nrow_, ncol_;
    std::span<float> delx_;
    std::span<std::int32_t> ibound_;
    std::size_t ncells_;
    particles::AttributeTable table_;
    // Total of the row widths, the y extent of the grid.
    float ylen_ = 0.0f;
    float tref_ = 0.0f;
    // particles_ counts distinct particles and records_ counts records, both over the whole run.
    // newly_ and previously_ cover the current time point only and go back to 0 when the next one
    // begins.
    int particles_ = 0, records_ = 0, newly_ = 0, previously_ = 0;
    // The start value is not compared with the first record, because add_record asks for records_
    // > 1 first. It does show up in the closing summary line when no record was read.
    int previous_point_ = -999;
};

// Reads the TIME-SERIES file, one point and one record in each data file
// per record, under the heading of the summary table.
int TimeSeriesPoints::read_records(const particles::ReaderStyle& style, const std::string& timeseries_name,
                                   int timeseries_unit) {
    // Marks every row as not yet seen. add_record takes a value below 1 in column 1 as a
    // particle's first record, so leftover numbers in the caller's array would otherwise pass for
    // earlier records.
    for (int r = 1; r <= maxpts_; ++r) tab(r, 1) = -99.0f;
    particles::ParticleReader reader(lu_, style, nrow_, ncol_);
    std::string name = timeseries_name;
    if (reader.open(name, timeseries_unit) != 0) return 1;
    tref_ = reader.tref();

    // Summary table heading.
    const std::string columns1 = "           TIME          NEWLY     PREVIOUSLY          TOTAL          TOTAL";
    const std::string columns2 = "           STEP       RELEASED       RELEASED         ACTIVE        RECORDS";
    write_text(screen, "1" + std::string(25, ' ') + "TIME-SERIES PARTICLE SUMMARY");
    write_text(screen, " " + std::string(80, '-'));
    write_text(screen, " " + columns1);
    write_text(screen, " " + columns2);
    write_text(screen, " " + std::string(80, '-'));
    write_text(lu_, "1" + std::string(34, ' ') + "TIME-SERIES PARTICLE SUMMARY");
    write_text(lu_, std::string(10, ' ') + std::string(80, '-'));
    write_text(lu_, std::string(10, ' ') + columns1);
    write_text(lu_, std::string(10, ' ') + columns2);
    write_text(lu_, std::string(10, ' ') + std::string(80, '-'));

    // Ends normally only when the reader reports the end. A record that add_record refuses stops
    // the whole run, after the reader has been closed; it is not skipped.
    for (;;) {
        particles::TimeSeriesRecord rec;
        const particles::ReadStatus got = reader.next(rec);
        if (got == particles::ReadStatus::end) break;
        if (got == particles::ReadStatus::failed) return 1;
        if (add_record(style, rec) != 0) {
            reader.close();
            return 1;
        }
    }
    return reader.close() != 0 ? 1 : 0;
}

// One record: its point, its line of the summary table when a new time
// point begins, and its particle's row of the table.
int TimeSeriesPoints::add_record(const particles::ReaderStyle& style, const particles::TimeSeriesRecord& rec) {
    static const Format f_point = Format::compile("(I10,',',F20.10,',',F20.10)");
    static const Format f_step_screen = Format::compile("(1X,I15,I15,I15,I15,I15)");
    static const Format f_step_listing = Format::compile("(10X,I15,I15,I15,I15,I15)");
    static const Format f_exceed = Format::compile("(//,' Exceed maximum number of points > ',I10)");
    // Must come before the coordinates and the ibound lookup below, which use the column, row and
    // layer as indexes without a further check.
    if (!particles::cell_in_grid(rec.column, rec.row, rec.layer, ncol_, nrow_, nlay_)) {
        particles::report_read_error(lu_, style, " Particle record outside the model grid in Timeseries file");
        return 1;
    }
    float xl = 0, yl = 0;
    // Takes the coordinates as read, before any multiplier, rotation or shift, so xl and yl belong
    // to the model grid in both views.
    local_coordinates(ncol_, nrow_, delx_, rec.column, rec.row, rec.x, rec.y, ylen_, xl, yl);
    float x = rec.x * sc_.xy_mult;
    // Moves the zero of y to the far edge of the grid, so y runs from minus the grid length up to
    // 0. With ylen_ 1000, a multiplier of 1 and rec.y 250, y becomes -750.
    float y = (rec.y - ylen_) * sc_.xy_mult;
    const float z = rec.z * sc_.z_mult;
    float point_x = 0, point_y = 0;
    // Map view changes x and y themselves, so the attribute tables and the velocities derived from
    // them follow the rotated and shifted axes. The profiles leave x and y alone and scale only
    // the plotted point.
    if (sc_.orientation <= 0) {
        // Rotation comes before the origin is added; in the other order the origin offset would be
        // turned as well.
        if (sc_.angle != 0.0f) rotate(sc_.angle, x, y);
        x += sc_.x0;
        y += sc_.y0;
        point_x = x;
        point_y = y;
    } else if (sc_.orientation == 1) {
        point_x = x * sc_.f;
        point_y = z * sc_.fz - sc_.datum;
    } else {
        // y is zero or negative inside the grid, so the sign change gives a positive distance
        // along the column: y = -750 with f = 0.01 plots at 7.5.
        point_x = -y * sc_.f;
        point_y = z * sc_.fz - sc_.datum;
    }
    // Tiny and negative times both become exactly 0, so they compare equal in the later
    // differences that test for zero elapsed time.
    const float t = rec.time < 1.0e-9f ? 0.0f : rec.time;

    ++records_;
    // The particle number is the row of the table, so it has to lie from 1 to maxpts_ before the
    // first use of tab below. The limit therefore applies to the highest particle number, not to
    // how many particles occur.
    if (rec.particle > maxpts_) {
        write_formatted(screen, f_exceed, maxpts_);
        write_formatted(lu_, f_exceed, maxpts_);
        return 1;
    }
    if (rec.particle < 1) {
        // A particle number below 1 has no row in the attribute table.
        particles::report_read_error(lu_, style, " Particle number below 1 in Timeseries file");
        return 1;
    }

    // A change of time point prints the line of the one just finished. The current record is
    // already counted, hence records_ - 1: if records 1 to 3 belong to point 1 and the fourth
    // opens point 2, the line shows 3. The final time point has no successor, so write_summary_end
    // prints it.
    if (records_ > 1 && rec.time_point != previous_point_) {
        const int active = newly_ + previously_;
        write_formatted(screen, f_step_screen, previous_point_, newly_, previously_, active, records_ - 1);
        write_formatted(lu_, f_step_listing, previous_point_, newly_, previously_, active, records_ - 1);
        newly_ = previously_ = 0;
    }
    previous_point_ = rec.time_point;

    const int p = rec.particle;
    // Cells are stored column fastest, then row, then layer. With 2 rows and 3 columns, layer 2,
    // row 1, column 3 is index 1*6 + 0*3 + 2 = 8.
    const int ibd = ibound_[static_cast<std::size_t>(rec.layer - 1) * ncells_ +
                            static_cast<std::size_t>(rec.row - 1) * static_cast<std::size_t>(ncol_) +
                            static_cast<std::size_t>(rec.column - 1)];
    // This order is copied unchanged into four column blocks starting at columns 3, 14, 26 and 44.
    // Column numbers elsewhere depend on it: x, y, z and time are entries 4, 6, 8 and 10, which
    // makes them columns 18, 20, 22 and 24 of the previous record.
    const float here[11] = {static_cast<float>(rec.row), static_cast<float>(rec.column),
                            static_cast<float>(rec.layer), static_cast<float>(ibd), x, xl, y, yl, z, rec.local_z, t};
    // Has to be read before column 1 receives the particle number, which ends the "first" state
    // for good.
    const bool first = tab(p, 1) < 1.0f;
    if (first) {
        ++newly_;
        ++particles_;
        tab(p, 1) = static_cast<float>(p);
        tab(p, 2) = static_cast<float>(rec.time_point);
        for (int c = 3; c <= 13; ++c) tab(p, c) = here[c - 3];
    } else {
        ++previously_;
    }
    float dx = 0, dy = 0, dz = 0;
    // This call must precede write_cumulative: it yields the step dx, dy, dz and fills column 25,
    // both of which the second call uses.
    write_step_records(p, first, here, t, rec.time_point, dx, dy, dz);
    write_cumulative(p, first, here, t, dx, dy, dz, rec.step);
    write_formatted(points_file.unit, f_point, p, point_x, point_y);
    return 0;
}

// The start, present and last records of a particle's record, and the step
// from its previous record (dx, dy, dz).
void TimeSeriesPoints::write_step_records(int p, bool first, const float (&here)[11], float t, int time_point,
                                          float& dx, float& dy, float& dz) {
    static const Format f_start_rec = Format::compile("(6(I10,','),6(G16.6,','),1(G16.3,','))");
    static const Format f_present_rec = Format::compile("(5(I5,','),6(G16.6,','),2(G16.3,','),4(G16.8,','))");
    static const Format f_last_rec = Format::compile("(4(I10,','),6(G16.6,','),1(G16.3,','))");
    const float x = here[4], y = here[6], z = here[8];
    // Columns 1-13 are set once, at the particle's first record, and written again for each later
    // one, so every point has its starting data at the same record position in the start file.
    write_formatted(start_file.unit, f_start_rec, whole_of(tab(p, 1)), whole_of(tab(p, 2)), whole_of(tab(p, 3)),
                    whole_of(tab(p, 4)), whole_of(tab(p, 5)), whole_of(tab(p, 6)), tab(p, 7), tab(p, 8), tab(p, 9),
                    tab(p, 10), tab(p, 11), tab(p, 12), tab(p, 13));

    // The record and the step from the particle's previous record.
    tab(p, 25) = static_cast<float>(time_point);
    for (int c = 26; c <= 36; ++c) tab(p, c) = here[c - 26];
    float step[5] = {0, 0, 0, 0, 0};
    // A first record has no predecessor, so its step time, velocities and displacement stay 0.
    if (!first) {
        // Column 24 still holds the time of the previous record here, because columns 14-24 are
        // replaced only at the end of this method.
        const float dt = std::fabs(t - tab(p, 24));
        step[0] = dt;
        // Avoids dividing by zero when two records share a time; the displacement then stays 0 and
        // adds nothing to the running sum. As an example, 30 in x and 40 in y over a time of 5
        // give 6 and 8 and a speed of 50 / 5 = 10, before the floor functions are applied.
        if (dt > 0.0f) {
            dx = x - tab(p, 18);
            dy = y - tab(p, 20);
            dz = z - tab(p, 22);
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            step[1] = floor_component(dx / dt);
            step[2] = floor_component(dy / dt);
            step[3] = floor_component(dz / dt);
            step[4] = floor_speed(length / dt);
        }
    }
    for (int c = 37; c <= 41; ++c) tab(p, c) = step[c - 37];
    write_formatted(present_file.unit, f_present_rec, whole_of(tab(p, 25)), whole_of(tab(p, 26)),
                    whole_of(tab(p, 27)), whole_of(tab(p, 28)), whole_of(tab(p, 29)), tab(p, 30), tab(p, 31),
                    tab(p, 32), tab(p, 33), tab(p, 34), tab(p, 35), tab(p, 36), tab(p, 37), tab(p, 38), tab(p, 39),
                    tab(p, 40), tab(p, 41));

    // For a first record the previous one is taken to be the record itself, so the last file still
    // gets a line for it.
    if (first)
        for (int c = 14; c <= 24; ++c) tab(p, c) = here[c - 14];
    write_formatted(last_file.unit, f_last_rec, whole_of(tab(p, 14)), whole_of(tab(p, 15)), whole_of(tab(p, 16)),
                    whole_of(tab(p, 17)), tab(p, 18), tab(p, 19), tab(p, 20), tab(p, 21), tab(p, 22), tab(p, 23),
                    tab(p, 24));
    // Only after the last record has been written may the present one take its place, ready for
    // the particle's next record.
    for (int c = 14; c <= 24; ++c) tab(p, c) = here[c - 14];
}

// The latest record, the displacement from the first one and the
// cumulative velocities.
void TimeSeriesPoints::write_cumulative(int p, bool first, const float (&here)[11], float t, float dx, float dy,
                                        float dz, int step) {
    static const Format f_cum_rec = Format::compile("(4(G16.8,','),I10)");
    tab(p, 42) = static_cast<float>(p);
    tab(p, 43) = tab(p, 25);
    for (int c = 44; c <= 54; ++c) tab(p, c) = here[c - 44];
    // The sums start from zero at the first record, since read_records prepares column 1 only.
    if (first) tab(p, 55) = tab(p, 56) = tab(p, 57) = 0.0f;
    // Adding up the steps gives the net displacement from the first record, not the length of the
    // path: 30 forward and 30 back sum to 0.
    tab(p, 55) += dx;
    tab(p, 56) += dy;
    tab(p, 57) += dz;

    // Column 13 is the time of the first record, so this is the elapsed time since then. It is 0
    // for a first record, which leaves the four velocities at 0. Sums of 30 and 40 after a time of
    // 10 give 3 and 4 and a speed of 5, before the floor functions.
    const float t0 = std::fabs(t - tab(p, 13));
    float cum[4] = {0, 0, 0, 0};
    if (t0 > 0.0f) {
        const float sx = tab(p, 55), sy = tab(p, 56), sz = tab(p, 57);
        cum[0] = floor_component(sx / t0);
        cum[1] = floor_component(sy / t0);
        cum[2] = floor_component(sz / t0);
        cum[3] = floor_speed(std::sqrt(sx * sx + sy * sy + sz * sz) / t0);
    }
    for (int c = 59; c <= 62; ++c) tab(p, c) = cum[c - 59];
    tab(p, 63) = static_cast<float>(step);
    write_formatted(cum_file.unit, f_cum_rec, tab(p, 59), tab(p, 60), tab(p, 61), tab(p, 62), step);
}

// The last line of the summary table.
void TimeSeriesPoints::write_summary_end() const {
    static const Format f_end_screen = Format::compile("(1X,'END OF ',I8,I15,I15,I15,I15)");
    static const Format f_end_listing = Format::compile("(10X,'END OF ',I8,I15,I15,I15,I15)");
    const int active = newly_ + previously_;
    // Here records_ is printed as it is, because no record of a following time point has been
    // counted yet.
    write_formatted(screen, f_end_screen, previous_point_, newly_, previously_, active, records_);
    write_text(screen, " " + std::string(80, '-'));
    write_formatted(lu_, f_end_listing, previous_point_, newly_, previously_, active, records_);
    write_text(lu_, std::string(10, ' ') + std::string(80, '-'));
}

// Final records: one per point, in the order of the generate file, each
// describing the last record of the point's particle.
int TimeSeriesPoints::write_finals() {
    // Reads the particle number from each line of the points file and looks up that particle's
    // row, which by now holds its latest record. A particle with four points therefore gets four
    // identical final records.
    static const Format f_final_rec = Format::compile("(I10,',',5(I5,','),6(G16.6,','),1(G16.3,','),4(G16.8,','))");
    if (gis::create_new(final_file.unit, final_file.name) != 0) return 1;
    std::string points_name = points_file.name;
    if (open_existing(points_file.unit, points_name) != 0) return 1;
    for (;;) {
        std::string line;
        int p = 0;
        try {
            if (!platform::units().try_read_line(points_file.unit, line)) break;
            // The closing END line carries no particle number and must be passed over before
            // parsing. The loop itself ends when no further line can be read.
            if (padded(line, header_length).find("END") != std::string::npos) continue;
            platform::StringLines text(line);
            platform::ListReader in(text);
            std::int32_t v = 0;
            in.i(v);
            p = v;
        } catch (const platform::IoError&) {
            // A line that cannot be read or parsed is turned into particle number 0, so it ends in
            // the same message and return as a number out of range.
            p = 0;
        }
        if (p < 1 || p > maxpts_) {
            tell(lu_, " Unable to read first line from Timeseries file");
            return 1;
        }
        // Latest time minus first time of the particle. With a single record this is 0 and the
        // velocities are written as 0.
        const float dt = std::fabs(tab(p, 54) - tab(p, 13));
        float v[4] = {0, 0, 0, 0};
        if (dt > 0.0f) {
            const float sx = tab(p, 55), sy = tab(p, 56), sz = tab(p, 57);
            v[0] = floor_component(sx / dt);
            v[1] = floor_component(sy / dt);
            v[2] = floor_component(sz / dt);
            v[3] = floor_speed(std::sqrt(sx * sx + sy * sy + sz * sz) / dt);
        }
        write_formatted(final_file.unit, f_final_rec, p, whole_of(tab(p, 43)), whole_of(tab(p, 44)),
                        whole_of(tab(p, 45)), whole_of(tab(p, 46)), whole_of(tab(p, 47)), tab(p, 48), tab(p, 49),
                        tab(p, 50), tab(p, 51), tab(p, 52), tab(p, 53), tab(p, 54), v[0], v[1], v[2], v[3]);
    }
    if (close_file(points_name) != 0) return 1;
    return close_file(final_file.name) != 0 ? 1 : 0;
}

// Counts distinct particles, not points, so the figure can be smaller than the record total in the
// summary table.
void TimeSeriesPoints::write_found(const std::string& cov_word) const {
    static const Format f_found = Format::compile("(5X,'.',I10,' particles were found for ',A,' time-series coverage')");
    static const Format f_tref = Format::compile("(5X,'.',G16.7,' simulation reference time ')");
    write_formatted(screen, f_found, particles_, cov_word);
    write_formatted(screen, f_tref, tref_);
    write_blank_lines(lu_, 2);
    write_formatted(lu_, f_found, particles_, cov_word);
    write_formatted(lu_, f_tref, tref_);
}

// The GIS command script.
int write_script(const std::string& cov_word) {
    static const Format f_cmd1 = Format::compile("(A,1X,A)");
    static const Format f_cmd2 = Format::compile("(A,2(1X,A))");
    static const Format f_cmd3 = Format::compile("(A,3(1X,A))");
    static const Format f_cmd6 = Format::compile("(A,6(1X,A))");
    // The script is written on unit 92, next to the 93-98 of the data files. It creates the
    // coverage and generates its points first, then builds the tables and finally joins them to
    // the .PAT table.
    if (gis::create_new(92, "arccmd") != 0) return 1;
    // For a coverage word WELLS this gives WELLS.PAT and WELLS-ID, the names used in the join
    // commands.
    const std::string pat = cov_word + ".PAT";
    const std::string id = cov_word + "-ID";
    write_formatted(92, f_cmd1, "create", cov_word);
    write_formatted(92, f_cmd3, "generate", cov_word, "points", "point");
    write_formatted(92, f_cmd2, "build", cov_word, "point");
    for (std::string_view t : {"start", "last", "present", "final", "cum"})
        write_formatted(92, f_cmd3, "tables", std::string(t) + "items", t, "kill");
    // These four tables are linked by record number, which relies on add_record writing exactly
    // one line to each of their files per point.
    for (std::string_view t : {"cum", "present", "last", "start"})
        write_formatted(92, f_cmd6, "joinitem", pat, t, pat, "$recno", id, "link");
    // final is joined on its own, by the PARTID item and with "ordered" instead of a record-number
    // link.
    write_formatted(92, f_cmd6, "joinitem", pat, "final", pat, "PARTID", "PRESPD", "ordered");
    return close_file("arccmd") != 0 ? 1 : 0;
}

}  // namespace

// Checks the input, creates the item and data files, reads all records, then closes the files and
// writes the summary end, the final records and the script. Returns 0 on success; the first step
// that fails writes the termination message and returns 1, and the later steps are not run. atrb
// is working storage and is overwritten.
int peltim(int lu, const std::string& timeseries_name, int timeseries_unit, const std::string& coverage, int maxatb,
           int maxpts, const ModelGrid& model, std::span<float> covpmr, std::span<float> atrb) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx;
    const std::span<std::int32_t> ibound = model.ibound;
    static const Format f_processing =
        Format::compile("(6X,'.Processing particles from Time-Series file ',A,' on unit number',I5)");
    write_blank_lines(lu, 3);
    gis::write_banner(lu, std::string(10, ' ') + "TIME-SERIES GIS OUTPUT PACKAGE",
                      std::string(17, ' ') + "ALLOCATION MODULE");

    const std::string file_word = first_word(timeseries_name);
    const particles::ReaderStyle style = particles::peltim_style();
    if (!particles::file_listed(lu, timeseries_unit, style)) return failed(lu);
    write_formatted(screen, f_processing, file_word, timeseries_unit);
    write_formatted(lu, f_processing, file_word, timeseries_unit);

    // Parameters and scales.  A vertical exaggeration or map scale that is
    // not above 0 is taken as 1 for the rest of the run.
    if (covpmr.size() < 30) return failed(lu);
    // The replacement values are stored in the caller's parameter array, so they remain in force
    // after this function returns.
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    Scales sc;
    // A map scale of 24000 gives f = 0.0005, and an exaggeration of 10 then gives fz = 0.005. The
    // correction above keeps the divisor from being zero or negative.
    sc.f = 12.0f / pmr(covpmr).map_scale();
    sc.fz = sc.f * pmr(covpmr).exaggeration();
    sc.xy_mult = pmr(covpmr).xy_multiplier();
    sc.z_mult = pmr(covpmr).z_multiplier();
    sc.angle = pmr(covpmr).rotation();
    sc.x0 = pmr(covpmr).origin_x();
    sc.y0 = pmr(covpmr).origin_y();
    sc.datum = pmr(covpmr).datum();
    sc.orientation = whole_of(pmr(covpmr).orientation());

    // Negative dimensions are taken as 0 because converting them to size_t would give a huge
    // count. The test that follows then rejects the grid.
    const std::size_t ncells =
        static_cast<std::size_t>(nrow > 0 ? nrow : 0) * static_cast<std::size_t>(ncol > 0 ? ncol : 0);
    const std::size_t nall = ncells * static_cast<std::size_t>(nlay > 0 ? nlay : 0);
    // These are the preconditions of TimeSeriesPoints: both sets of widths in delx, an ibound
    // value for each cell and maxpts rows of maxatb columns, with at least particle_item_count
    // columns per row.
    if (nrow < 1 || ncol < 1 || nlay < 1 ||
        delx.size() < static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol) || ibound.size() < nall ||
        maxpts < 1 || maxatb < particle_item_count ||
        atrb.size() < static_cast<std::size_t>(maxpts) * static_cast<std::size_t>(maxatb))
        return failed(lu);
    TimeSeriesPoints points(lu, sc, maxpts, model, atrb, maxatb);

    if (write_particle_item_files(nlay, nrow, ncol) != 0) return failed(lu);
    // final is absent from this list because write_finals creates it after reading.
    for (const Out& o : {start_file, last_file, present_file, cum_file, points_file})
        if (gis::create_new(o.unit, o.name) != 0) return failed(lu);
    if (points.read_records(style, timeseries_name, timeseries_unit) != 0) return failed(lu);
    // Closes the list of points in the generate file; write_finals skips this line when it reads
    // the file back.
    write_text(points_file.unit, "END");
    // points_file has to be closed here, as write_finals opens it again on the same unit and needs
    // every line to be there.
    for (const Out& o : {points_file, start_file, last_file, present_file, cum_file})
        if (close_file(o.name) != 0) return failed(lu);
    points.write_summary_end();
    if (points.write_finals() != 0) return failed(lu);

    const std::string cov_word = first_word(coverage);
    points.write_found(cov_word);
    if (write_script(cov_word) != 0) return failed(lu);
    return 0;
}

}  // namespace converter
