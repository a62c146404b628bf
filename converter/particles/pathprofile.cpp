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

// The failing exits of pelprt end here. The helpers print their own specific message and return 1,
// and this line follows as the last one, so a helper should not call it itself.
int failed() {
    write_after_blank_lines(screen, 2, termination);
    return 1;
}

// A rule for the listing, indented ten columns like the text it frames. The count must not be
// negative, because the cast to size_t would turn it into a huge length.
std::string dashes(int n) { return std::string(10, ' ') + std::string(static_cast<std::size_t>(n), '-'); }

// The data files of the coverage and the generate file.
struct Out {
    const char* name;
    int unit;
};
// Units 93 to 98 are fixed here and the command script uses 92, so another output needs a number
// outside 92 to 98. The names double as the table names in write_script.
constexpr Out start_file{"start", 98}, last_file{"last", 97}, present_file{"present", 96}, final_file{"final", 95},
    cum_file{"cum", 94}, arcs_file{"arcs", 93};

int cell_list_full() {
    write_after_blank_lines(screen, 2, " Particle path crosses more cells than the path cell list holds");
    return 1;
}

// The drawing scales of the profile.
struct Scales {
    // f turns horizontal distance into drawing units and fz is f times the vertical exaggeration.
    // The two multipliers are applied earlier, when a record is stored, so table values need only
    // f or fz.
    float f = 0, fz = 0, xy_mult = 0, z_mult = 0;
};

// One path profile: the followed particle's records in the attribute
// table, the sums along its path and the path cell list being built.
class PathProfile {
public:
    // The sizes of the spans and the table must have been checked by the caller, since the
    // constructor body already reads delx. The grid arrays and the path cell list stay the
    // caller's; the list is filled in place.
    PathProfile(int lu, int np, Scales scales, int maxpts, const ModelGrid& model, std::span<float> atrb, int maxatb,
                PathCells& path)
        : lu_(lu), np_(np), sc_(scales), maxpts_(maxpts), nlay_(model.nlay), nrow_(model.nrow), ncol_(model.ncol),
          ibound_(model.ibound), zbot_(model.zbot), delx_(model.delx),
          ncells_(static_cast<std::size_t>(model.nrow) * static_cast<std::size_t>(model.ncol)),
          table_(atrb, maxpts, maxatb), path_(path) {
        // delx holds the column widths first and the row widths after them. With 3 columns and 2
        // rows the loop adds elements 3 and 4, which gives the full extent of the grid in y.
        for (int i = 1; i <= nrow_; ++i) ylen_ += delx_[static_cast<std::size_t>(ncol_ + i - 1)];
    }

    // The public methods depend on this order: read_records, check_records, path_velocities,
    // walk_segments, write_summary. Each relies on table columns, sums or counts left by the ones
    // before it.
    int read_records(const particles::ReaderStyle& style, const std::string& pathline_name, int pathline_unit);
    int check_records(const std::string& file_word);
    void path_velocities();
    int walk_segments();
    void write_summary(const std::string& cov_word) const;
    // The lowest scaled bottom elevation among the cells with nonzero ibound in the stacks the
    // particle visits. It is final once read_records has returned, and it keeps its huge starting
    // value when no such cell was met.
    float datum() const { return datum_; }
    int cells() const { return n_cells_; }

private:
    // Rows and columns count from 1. Columns 25 to 41 and 63 belong to record r. Row 1 also
    // carries values for the whole run: 1 to 13 the start, 18 to 24 the previous position, 48 to
    // 54 the end, 55 to 58 the path velocities and 59 to 62 the cumulative ones.
    float& tab(int r, int c) { return table_.at(r, c); }
    // The table keeps integers as reals; they are written truncated.
    static std::int64_t whole_of(float v) { return whole(v); }
    int add_record(const particles::ReaderStyle& style, const particles::PathlineRecord& rec);
    void write_records(int m, float dx, float dy, float dz, float dt, std::int64_t row_m, std::int64_t col_m,
                       std::int64_t lay_m);
    int close_cell(float h);
    void draw_step(int m, float h);
    void write_sums(int m, float dx, float dy, float dz);

    int lu_, np_;
    Scales sc_;
    int maxpts_, nlay_, nrow_, ncol_;
    std::span<std::int32_t> ibound_;
    std::span<float> zbot_, delx_;
    std::size_t ncells_;
    particles::AttributeTable table_;
    PathCells& path_;
    float ylen_ = 0.0f;
    // Starts far above real scaled elevations so that the first bottom found replaces it.
    float datum_ = 1.0e10f;
    float tref_ = 0.0f;

    // The records of the followed particle.
    int total_ = 0, n_ = 0;
    // Used twice: as totals over the whole path while reading, then set to zero and built up again
    // step by step in walk_segments. The totals must therefore be consumed by path_velocities
    // before the walk.
    float s1_ = 0, s2_ = 0, s3_ = 0, s4_ = 0;
    float px_ = 0, py_ = 0, pz_ = 0, prev_time_ = 0.0f;
    int step_counter_ = 0;
    // Overwritten by each record of the particle, so after reading they describe its last one. The
    // walk repeats them in every final record.
    int last_step_ = 0, last_row_ = 0, last_col_ = 0, last_lay_ = 0, last_ibd_ = 0;

    // The segment walk.
    std::int64_t cur_row_ = 0, cur_col_ = 0, cur_lay_ = 0, cur_ibd_ = 0;
    // The point is the end of the latest arc, in drawing units. The run length is the horizontal
    // distance gathered in the current cell stack, without the factor f.
    float point_x_ = 0.0f, point_z_ = 0.0f, run_length_ = 0.0f;
    int n_cells_ = 0, max_cells_ = 0, coincident_ = 0;
};

// Reads the PATHLINE file, keeping the followed particle's records.
int PathProfile::read_records(const particles::ReaderStyle& style, const std::string& pathline_name,
                              int pathline_unit) {
    particles::ParticleReader reader(lu_, style, nrow_, ncol_);
    std::string name = pathline_name;
    if (reader.open(name, pathline_unit) != 0) return 1;
    tref_ = reader.tref();
    for (;;) {
        particles::PathlineRecord rec;
        const particles::ReadStatus got = reader.next(rec);
        if (got == particles::ReadStatus::end) break;
        if (got == particles::ReadStatus::failed) return 1;
        // Counted before the particle filter, so that check_records can tell an empty file from a
        // file that lacks this particle.
        ++total_;
        if (rec.particle != np_) continue;
        if (add_record(style, rec) != 0) {
            reader.close();
            return 1;
        }
    }
    return reader.close() != 0 ? 1 : 0;
}

// One record of the followed particle: its row of the table, the profile
// datum below its cell stack and the sums along the path.
int PathProfile::add_record(const particles::ReaderStyle& style, const particles::PathlineRecord& rec) {
    static const Format f_position = Format::compile("(10X,I12,I10,I10,I10,3(G19.5,1X))");
    static const Format f_exceed = Format::compile("(//,' Exceed maximum number of arcs > ',I10)");
    ++n_;
    // Tested before the table is touched, because record n_ becomes row n_. With room for 500
    // records, the 501st stops the run instead of writing past the table.
    if (n_ > maxpts_) {
        write_formatted(screen, f_exceed, maxpts_);
        return 1;
    }
    // Must come before the index below: a row or column of 0 would wrap to a huge unsigned value
    // there.
    if (!particles::cell_in_grid(rec.column, rec.row, rec.layer, ncol_, nrow_, nlay_)) {
        particles::report_read_error(lu_, style, " Particle record outside the model grid in Pathline file");
        return 1;
    }
    // Zero-based position within one layer. With 10 columns, row 3 and column 4 give 2 * 10 + 3 =
    // 23; in a grid of 5 rows the same stack in layer 2 is element 50 + 23 = 73.
    const std::size_t stack = static_cast<std::size_t>(rec.row - 1) * static_cast<std::size_t>(ncol_) +
                              static_cast<std::size_t>(rec.column - 1);
    // The whole stack counts, not just the particle's layer, so the datum also lies below the
    // cells drawn underneath the path. The bottom gets both z_mult and fz, the same scaling as the
    // plotted points, and can be subtracted from them directly.
    for (int k = 1; k <= nlay_; ++k) {
        const std::size_t e = static_cast<std::size_t>(k - 1) * ncells_ + stack;
        if (ibound_[e] != 0) {
            const float v = zbot_[e] * sc_.z_mult * sc_.fz;
            if (v < datum_) datum_ = v;
        }
    }
    float xl = 0, yl = 0;
    // Works on the coordinates as read. The multiplier enters only in the lines further down, so
    // the local values are stored without it.
    local_coordinates(ncol_, nrow_, delx_, rec.column, rec.row, rec.x, rec.y, ylen_, xl, yl);
    write_formatted(lu_, f_position, rec.particle, rec.column, rec.row, rec.layer, rec.x, rec.y, rec.time);

    const float x = rec.x * sc_.xy_mult;
    // Shifts the origin to the far edge of the grid in y, so points inside the grid get zero or
    // negative values. With an extent of 1000, a y of 400 becomes -600 before the multiplier.
    const float y = (rec.y - ylen_) * sc_.xy_mult;
    const float z = rec.z * sc_.z_mult;
    // The tracker marks an interval end that falls on a time point by
    // a negative time: the time itself is its absolute value.
    const float t_read = std::fabs(rec.time);
    // Tiny times become exactly zero, which lets the equality test below recognise a path that
    // starts at time zero.
    const float t = t_read < 1.0e-13f ? 0.0f : t_read;
    const float prior = n_ == 1 ? 0.0f : prev_time_;
    // The counter rises when a time repeats, and the first record is compared with zero. Times 0,
    // 0, 5, 5 give 1, 2, 2, 3.
    if (t == prior) ++step_counter_;
    prev_time_ = t;
    const int ibd = ibound_[static_cast<std::size_t>(rec.layer - 1) * ncells_ + stack];

    const int n = n_;
    if (n == 1) {
        const float start[13] = {static_cast<float>(np_), static_cast<float>(step_counter_),
                                 static_cast<float>(rec.row), static_cast<float>(rec.column),
                                 static_cast<float>(rec.layer), static_cast<float>(ibd), x, xl, y, yl, z,
                                 rec.local_z, t};
        for (int c = 1; c <= 13; ++c) tab(1, c) = start[c - 1];
    }
    const float present[12] = {static_cast<float>(step_counter_), static_cast<float>(rec.row),
                               static_cast<float>(rec.column), static_cast<float>(rec.layer),
                               static_cast<float>(ibd), x, xl, y, yl, z, rec.local_z, t};
    for (int c = 25; c <= 36; ++c) tab(n, c) = present[c - 25];
    tab(n, 63) = static_cast<float>(rec.step);
    const float fin[7] = {x, xl, y, yl, z, rec.local_z, t};
    // Row 1 is rewritten for each record, so the end position that remains is that of the last one
    // read.
    for (int c = 48; c <= 54; ++c) tab(1, c) = fin[c - 48];
    last_step_ = step_counter_;
    last_row_ = rec.row;
    last_col_ = rec.column;
    last_lay_ = rec.layer;
    last_ibd_ = ibd;

    // Absolute differences, so the sums measure distance travelled and not net displacement: x
    // going 10, 14, 11 adds 4 and 3, not 1. The first record has no predecessor and adds nothing.
    const float dx = n == 1 ? 0.0f : std::fabs(x - px_);
    const float dy = n == 1 ? 0.0f : std::fabs(y - py_);
    const float dz = n == 1 ? 0.0f : std::fabs(z - pz_);
    // The path length is the sum of the lengths of the steps.
    s1_ += dx;
    s2_ += dy;
    s3_ += dz;
    s4_ += std::sqrt(dx * dx + dy * dy + dz * dz);
    // Saved only after the differences are taken; any earlier and each step would have zero
    // length.
    px_ = x;
    py_ = y;
    pz_ = z;
    return 0;
}

// A file without records, a particle without records or one that never
// moved ends the coverage.
int PathProfile::check_records(const std::string& file_word) {
    static const Format f_no_match = Format::compile("(6X,'.No matching records for particle ',I10)");
    static const Format f_stationary_particle = Format::compile("(6X,'.Particle ',I10,' remained stationary')");
    if (total_ == 0) {
        write_text(screen, "      .No particle records found in Pathline file " + file_word);
        return 1;
    }
    if (n_ == 0) {
        write_formatted(screen, f_no_match, np_);
        write_text(screen, "      ..in Pathline file " + file_word);
        write_formatted(lu_, f_no_match, np_);
        write_text(lu_, "      ..in Pathline file " + file_word);
        return 1;
    }
    // The test compares the time of the last record with that of the first, not their positions. A
    // particle with a single record ends here too, so the walk has at least two records.
    if (tab(1, 54) == tab(1, 13)) {
        write_formatted(screen, f_stationary_particle, np_);
        write_formatted(lu_, f_stationary_particle, np_);
        return 1;
    }
    return 0;
}

// Velocities over the whole path.
void PathProfile::path_velocities() {
    const float dt = tab(1, 54) - tab(1, 13);
    float v[4] = {0, 0, 0, 0};
    // If the end time is below the start time the velocities stay zero, but they still go through
    // the floor functions. In write_records and write_sums the floor applies only when the elapsed
    // time is above zero.
    if (dt > 0.0f) {
        v[0] = s1_ / dt;
        v[1] = s2_ / dt;
        v[2] = s3_ / dt;
        v[3] = s4_ / dt;
    }
    tab(1, 55) = floor_component(v[0]);
    tab(1, 56) = floor_component(v[1]);
    tab(1, 57) = floor_component(v[2]);
    tab(1, 58) = floor_speed(v[3]);
}

// The segment walk: one line per step between records, and for each step
// that moves in the drawing plane its records, its arc and its share of
// the path cell list.
int PathProfile::walk_segments() {
    static const Format f_start = Format::compile("(10X,'START       ',I10,I10,I10,2(G10.3,1X),2(G15.3,1X))");
    static const Format f_segment = Format::compile("(10X,'  SEGMENT   ',I10,I10,I10,2(G10.3,1X),2(G15.3,1X))");
    static const Format f_stationary = Format::compile("(10X,'  STATIONARY',I10,I10,I10,2(G10.3,1X),2(G15.3,1X))");
    static const Format f_cell_width = Format::compile("(10X,'  CELL WIDTH  ',20X,I10,22X,2(G15.3,1X))");
    write_text(lu_, dashes(95));
    write_text(lu_, std::string(10, ' ') + "PARTICLES POSITIONS IN FLOWLINE COVERAGE");
    write_text(lu_, dashes(95));
    write_text(lu_, std::string(10, ' ') + "              COLUMN       ROW     LAYER  X OR DX    Y OR DY " +
                        "      Z OR DZ    TIME OR DT ");
    write_text(lu_, dashes(95));
    write_formatted(lu_, f_start, whole_of(tab(1, 4)), whole_of(tab(1, 3)), whole_of(tab(1, 5)), tab(1, 7),
                    tab(1, 9), tab(1, 11), tab(1, 13));

    cur_row_ = whole_of(tab(1, 3));
    cur_col_ = whole_of(tab(1, 4));
    cur_lay_ = whole_of(tab(1, 5));
    cur_ibd_ = whole_of(tab(1, 6));
    // Columns 7 to 13 of the start record are copied to 18 to 24, so the first step already has a
    // previous position to write.
    for (int c = 18; c <= 24; ++c) tab(1, c) = tab(1, c - 11);  // the first record is the previous one
    point_x_ = 0.0f;
    // Drawing elevation above the datum. With z 100, fz 2 and a datum of 150 the profile starts at
    // height 50.
    point_z_ = tab(1, 11) * sc_.fz - datum_;
    run_length_ = 0.0f;
    n_cells_ = 0;
    // The list holds at most NROW x NCOL entries.
    path_.column_row.clear();
    // The two lists run in parallel: each length goes with two entries in column_row, the column
    // first and then the row.
    path_.lengths.clear();
    max_cells_ = static_cast<int>(ncells_ > 2147483647u ? 2147483647u : ncells_);
    // Restarted because write_sums needs sums since the release, not the full totals left from
    // reading.
    s1_ = s2_ = s3_ = s4_ = 0.0f;
    coincident_ = 0;
    for (int m = 2; m <= n_; ++m) {
        const float dt = std::fabs(tab(m, 36) - tab(m - 1, 36));
        const float dx = std::fabs(tab(m, 30) - tab(m - 1, 30));
        const float dy = std::fabs(tab(m, 32) - tab(m - 1, 32));
        const float dz = std::fabs(tab(m, 34) - tab(m - 1, 34));
        const std::int64_t row_m = whole_of(tab(m, 26)), col_m = whole_of(tab(m, 27)), lay_m = whole_of(tab(m, 28));
        write_formatted(lu_, f_segment, col_m, row_m, lay_m, dx, dy, dz, dt);
        // Only x and y decide. A purely vertical step gets no table records and no arc, but the
        // current cell and previous position still advance below. The next drawn arc starts at the
        // old point and ends at its own record's elevation, so it takes in the skipped rise or
        // fall.
        if (dx <= 1.0e-4f && dy <= 1.0e-4f) {
            ++coincident_;
            write_formatted(lu_, f_stationary, col_m, row_m, lay_m, dx, dy, dz, dt);
        } else {
            // Each drawn step must write exactly one record to each of the five tables and one
            // arc, because the command script joins them by record number. Skipping one of these
            // calls would shift all later rows.
            write_records(m, dx, dy, dz, dt, row_m, col_m, lay_m);
            // Path cell list: a step that ends in another cell stack closes
            // the current one with the whole length of the step.
            const float h = std::sqrt(dx * dx + dy * dy);
            // Added before the cell test, so the stack being left receives the entire step. With
            // 30 gathered and a step of 20 into the next stack, the closed entry is 50 and the new
            // one starts at 0.
            run_length_ += h;
            // The layer is not compared, so a move straight between layers of one stack keeps the
            // entry open. A path that returns to a stack later gets a new entry for it.
            if (row_m == cur_row_ && col_m == cur_col_) {
                write_formatted(lu_, f_cell_width, n_cells_, h, run_length_);
            } else if (close_cell(h) != 0) {
                return 1;
            }
            draw_step(m, h);
            write_sums(m, dx, dy, dz);
        }
        // From here the record just walked becomes the previous one. These updates must follow
        // write_sums, which still needs the old cell and columns 18 to 24.
        cur_row_ = row_m;
        cur_col_ = col_m;
        cur_lay_ = lay_m;
        cur_ibd_ = whole_of(tab(m, 29));
        for (int c = 18; c <= 24; ++c) tab(1, c) = tab(m, c + 12);
    }
    // The last stack is closed here because no later step leaves it. If the final moving step
    // crossed into a new stack, the length is already zero and no empty entry is added.
    if (run_length_ > 0.0f) {
        if (n_cells_ >= max_cells_) return cell_list_full();
        ++n_cells_;
        path_.lengths.push_back(run_length_);
        path_.column_row.push_back(static_cast<std::int32_t>(cur_col_));
        path_.column_row.push_back(static_cast<std::int32_t>(cur_row_));
    }
    // Each arc has its own END; this second one in a row ends the generate file.
    write_text(arcs_file.unit, "END");
    return 0;
}

// The start, final and present records of a step that moves.
void PathProfile::write_records(int m, float dx, float dy, float dz, float dt, std::int64_t row_m,
                                std::int64_t col_m, std::int64_t lay_m) {
    static const Format f_start_rec = Format::compile("(6(I10,','),6(G16.6,','),1(G16.3,','))");
    static const Format f_final_rec = Format::compile("(I10,',',5(I5,','),6(G16.6,','),1(G16.3,','),4(G16.8,','))");
    static const Format f_present_rec = Format::compile("(5(I5,','),6(G16.6,','),2(G16.3,','),4(G16.8,','))");
    // The start values are the same for every step, and so are the final ones below. They are
    // repeated to give each arc a row of its own.
    write_formatted(start_file.unit, f_start_rec, whole_of(tab(1, 1)), whole_of(tab(1, 2)), whole_of(tab(1, 3)),
                    whole_of(tab(1, 4)), whole_of(tab(1, 5)), whole_of(tab(1, 6)), tab(1, 7), tab(1, 8), tab(1, 9),
                    tab(1, 10), tab(1, 11), tab(1, 12), tab(1, 13));
    write_formatted(final_file.unit, f_final_rec, np_, last_step_, last_row_, last_col_, last_lay_, last_ibd_,
                    tab(1, 48), tab(1, 49), tab(1, 50), tab(1, 51), tab(1, 52), tab(1, 53), tab(1, 54), tab(1, 55),
                    tab(1, 56), tab(1, 57), tab(1, 58));
    float v[4] = {0, 0, 0, 0};
    if (dt > 0.0f) {
        v[0] = floor_component(dx / dt);
        v[1] = floor_component(dy / dt);
        v[2] = floor_component(dz / dt);
        v[3] = floor_speed(std::sqrt(dx * dx + dy * dy + dz * dz) / dt);
    }
    // The step's duration and velocities are put in the table first, because the present record is
    // written from it.
    tab(m, 37) = dt;
    for (int c = 38; c <= 41; ++c) tab(m, c) = v[c - 38];
    write_formatted(present_file.unit, f_present_rec, whole_of(tab(m, 25)), row_m, col_m, lay_m,
                    whole_of(tab(m, 29)), tab(m, 30), tab(m, 31), tab(m, 32), tab(m, 33), tab(m, 34), tab(m, 35),
                    tab(m, 36), tab(m, 37), tab(m, 38), tab(m, 39), tab(m, 40), tab(m, 41));
}

// Closes the current cell stack of the path cell list.
int PathProfile::close_cell(float h) {
    static const Format f_final_width = Format::compile("(10X,'  FINAL WIDTH',I10,I10,32X,2(G15.3,1X))");
    // Checked before anything is appended, so a full list never ends up with a length that lacks
    // its column and row.
    if (n_cells_ >= max_cells_) return cell_list_full();
    ++n_cells_;
    path_.lengths.push_back(run_length_);
    path_.column_row.push_back(static_cast<std::int32_t>(cur_col_));
    path_.column_row.push_back(static_cast<std::int32_t>(cur_row_));
    write_formatted(lu_, f_final_width, cur_col_, cur_row_, h, run_length_);
    write_blank_lines(lu_, 1);
    // Cleared only after the length is stored and printed; the next stack starts from zero.
    run_length_ = 0.0f;
    return 0;
}

// The step's arc in the profile: path distance against scaled elevation.
void PathProfile::draw_step(int m, float h) {
    static const Format f_id = Format::compile("(I10)");
    static const Format f_vertices = Format::compile("(F20.10,',',F20.10,/,F20.10,',',F20.10)");
    // Horizontal distance accumulates along the path whatever its direction, so the profile never
    // runs backwards. At a map scale of 1200, f is 12 / 1200 = 0.01 and a step of 500 moves the
    // point 5 units to the right.
    const float new_x = point_x_ + h * sc_.f;
    const float new_z = tab(m, 34) * sc_.fz - datum_;
    write_formatted(arcs_file.unit, f_id, np_);
    write_formatted(arcs_file.unit, f_vertices, point_x_, point_z_, new_x, new_z);
    write_text(arcs_file.unit, "END");
    point_x_ = new_x;
    point_z_ = new_z;
}

// The cumulative velocities since the release, and the last record.
void PathProfile::write_sums(int m, float dx, float dy, float dz) {
    static const Format f_cum_rec = Format::compile("(4(G16.8,','),I10)");
    static const Format f_last_rec = Format::compile("(4(I10,','),6(G16.6,','),1(G16.3,','))");
    // Time since the first record, not the length of this step, so the quotients below are
    // averages from the release to record m.
    const float t0 = std::fabs(tab(m, 36) - tab(1, 13));
    s1_ += dx;
    s2_ += dy;
    s3_ += dz;
    s4_ += std::sqrt(dx * dx + dy * dy + dz * dz);
    float cum[4] = {0, 0, 0, 0};
    if (t0 > 0.0f) {
        cum[0] = floor_component(s1_ / t0);
        cum[1] = floor_component(s2_ / t0);
        cum[2] = floor_component(s3_ / t0);
        cum[3] = floor_speed(s4_ / t0);
    }
    for (int c = 59; c <= 62; ++c) tab(1, c) = cum[c - 59];
    write_formatted(cum_file.unit, f_cum_rec, tab(1, 59), tab(1, 60), tab(1, 61), tab(1, 62), whole_of(tab(m, 63)));
    // Writes where the step began: the cell and columns 18 to 24 still hold the preceding record.
    write_formatted(last_file.unit, f_last_rec, cur_row_, cur_col_, cur_lay_, cur_ibd_, tab(1, 18), tab(1, 19),
                    tab(1, 20), tab(1, 21), tab(1, 22), tab(1, 23), tab(1, 24));
}

void PathProfile::write_summary(const std::string& cov_word) const {
    static const Format f_count = Format::compile("(6X,'.',I10,A)");
    static const Format f_time = Format::compile("(6X,'.',G16.7,A)");
    for (int u : {screen, lu_}) {
        write_text(u, "      Pathline coverage " + cov_word + " consists of ");
        write_formatted(u, f_count, total_, " total number of particle records");
        write_formatted(u, f_count, n_, " total number of matching records found");
        write_formatted(u, f_count, np_, " particle ID");
        write_formatted(u, f_count, n_cells_, " number of pathline segments generated ");
        // The constant holds because a stationary particle has already ended the run in
        // check_records.
        write_formatted(u, f_count, 0, " particles that remained stationary");
        write_formatted(u, f_count, coincident_, " particle records that are concident when projected");
        write_formatted(u, f_time, tref_, " simulation reference time ");
    }
}

// The GIS command script.
int write_script(const std::string& cov_word) {
    static const Format f_cmd1 = Format::compile("(A,1X,A)");
    static const Format f_cmd2 = Format::compile("(A,2(1X,A))");
    static const Format f_cmd3 = Format::compile("(A,3(1X,A))");
    static const Format f_cmd6 = Format::compile("(A,6(1X,A))");
    if (gis::create_new(92, "arccmd") != 0) return 1;
    const std::string aat = first_word(padded(cov_word + ".AAT", 128));
    const std::string id = first_word(padded(cov_word + "-ID", 16));
    write_formatted(92, f_cmd1, "create", cov_word);
    write_formatted(92, f_cmd3, "generate", cov_word, "arcs", "lines");
    write_formatted(92, f_cmd2, "build", cov_word, "line");
    // The item definitions are named after the tables with "items" appended, so these names must
    // match the data files created by pelprt.
    for (std::string_view t : {"start", "last", "present", "final", "cum"})
        write_formatted(92, f_cmd3, "tables", std::string(t) + "items", t, "kill");
    // Attaches each table to the arc attributes by record number, which relies on arcs and table
    // rows having been written in the same order.
    for (std::string_view t : {"final", "cum", "present", "last", "start"})
        write_formatted(92, f_cmd6, "joinitem", aat, t, aat, "$recno", id, "link");
    return close_file("arccmd") != 0 ? 1 : 0;
}

}  // namespace

// Returns 0 on success and 1 after a message on failure. On entry the selection parameter holds
// the particle number; on success it is replaced by the number of path cell entries, and the datum
// parameter is set for the cross section.
int pelprt(int lu, const std::string& pathline_name, int pathline_unit, const std::string& coverage, int maxatb,
           int maxpts, const ModelGrid& model, std::span<float> covpmr, std::span<float> atrb, PathCells& path) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<std::int32_t> ibound = model.ibound;
    const std::span<float> zbot = model.zbot, delx = model.delx;
    static const Format f_processing =
        Format::compile("(6X,'.Processing pathlines from Pathline file ',A,' on unit number',I5)");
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
    // Clamped before the cast, since a value outside the range of int could not be converted
    // faithfully.
    const int np = static_cast<int>(np_whole > 2147483647 ? 2147483647 : np_whole < -2147483647 ? -2147483647 : np_whole);
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    Scales scales;
    scales.f = 12.0f / pmr(covpmr).map_scale();
    scales.fz = scales.f * pmr(covpmr).exaggeration();
    scales.xy_mult = pmr(covpmr).xy_multiplier();
    scales.z_mult = pmr(covpmr).z_multiplier();

    // Negative dimensions count as zero here, because the casts would otherwise produce huge
    // sizes. The test below then rejects them before its own casts are evaluated.
    const std::size_t ncells =
        static_cast<std::size_t>(nrow > 0 ? nrow : 0) * static_cast<std::size_t>(ncol > 0 ? ncol : 0);
    const std::size_t nall = ncells * static_cast<std::size_t>(nlay > 0 ? nlay : 0);
    if (nrow < 1 || ncol < 1 || nlay < 1 ||
        delx.size() < static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol) || ibound.size() < nall ||
        zbot.size() < nall || maxpts < 1 || maxatb < particle_item_count ||
        atrb.size() < static_cast<std::size_t>(maxpts) * static_cast<std::size_t>(maxatb))
        return failed();
    PathProfile profile(lu, np, scales, maxpts, model, atrb, maxatb, path);

    // Item definitions, before the PATHLINE file is opened.
    if (write_particle_item_files(nlay, nrow, ncol) != 0) return failed();

    // Header line.
    write_text(lu, dashes(105));
    write_text(lu, std::string(10, ' ') + "PARTICLE POSITION RECORDS (MAPVIEW)");
    write_text(lu, dashes(105));
    write_text(lu, std::string(10, ' ') + " PARTICLE ID    COLUMN       ROW     LAYER" +
                       "           X GLOBAL            Y GLOBAL                TIME");
    write_text(lu, dashes(105));
    if (profile.read_records(style, pathline_name, pathline_unit) != 0) return failed();
    if (profile.check_records(file_word) != 0) return failed();
    profile.path_velocities();

    // Created only after the records have been read and checked, so a missing or stationary
    // particle ends the run before these files are made.
    for (const Out& o : {start_file, last_file, present_file, cum_file, final_file, arcs_file})
        if (gis::create_new(o.unit, o.name) != 0) return failed();
    if (profile.walk_segments() != 0) return failed();
    pmr(covpmr).selection() = static_cast<float>(profile.cells());
    pmr(covpmr).datum() = profile.datum();
    for (const Out& o : {arcs_file, start_file, last_file, present_file, cum_file, final_file})
        if (close_file(o.name) != 0) return failed();

    const std::string cov_word = first_word(coverage);
    profile.write_summary(cov_word);
    // Last, so that the script is written only when all the data files it refers to have been
    // closed without error.
    if (write_script(cov_word) != 0) return failed();
    return 0;
}

}  // namespace converter
