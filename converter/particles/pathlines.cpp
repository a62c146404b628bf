// The pathline line coverage: every pair of successive, visibly distinct
// positions of a particle in the PATHLINE file becomes a two-vertex arc with
// one record in each of four attribute tables (start, last, present,
// cumulative), and a final table gives each particle's end state.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/master_array.hpp"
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

using particles::AttributeTable;
using platform::Format;
constexpr int console = platform::screen_unit;
constexpr const char* word = "Pellns_Subroutine";

// Columns of the table used here.
constexpr int used_columns = 63;
// A spare column of the table: marks a particle whose final velocities
// have been computed.
constexpr int final_done = 64;

float floor_velocity(float v) {
    if (std::fabs(v) <= 1.0e-8f) return v < 0.0f ? -1.0e-8f : 1.0e-8f;
    return v;
}
float floor_speed(float v) { return v <= 1.0e-8f ? 1.0e-8f : v; }

// An integer attribute as written: the stored real truncated.
std::int64_t whole(float v) {
    if (!(v == v)) return 0;
    if (v >= 9.0e18f) return INT64_MAX;
    if (v <= -9.0e18f) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

std::vector<gis::Item> pathline_items(int nrow, int ncol, int nlay) {
    const char* names[used_columns] = {
        "PARTID", "STRSTP", "STRROW", "STRCOL", "STRLAY", "STRIBD", "STRXGC", "STRXLC", "STRYGC", "STRYLC",
        "STRZGC", "STRZLC", "STRTIM", "LSTROW", "LSTCOL", "LSTLAY", "LSTIBD", "LSTXGC", "LSTXLC", "LSTYGC",
        "LSTYLC", "LSTZGC", "LSTZLC", "LSTTIM", "PRESTP", "PREROW", "PRECOL", "PRELAY", "PREIBD", "PREXGC",
        "PREXLC", "PREYGC", "PREYLC", "PREZGC", "PREZLC", "PRETIM", "PRETRV", "PREXVL", "PREYVL", "PREZVL",
        "PRESPD", "PARTID", "FINSTP", "FINROW", "FINCOL", "FINLAY", "FINIBD", "FINXGC", "FINXLC", "FINYGC",
        "FINYLC", "FINZGC", "FINZLC", "FINTIM", "FINXVL", "FINYVL", "FINZVL", "FINSPD", "CUMXVL", "CUMYVL",
        "CUMZVL", "CUMSPD", "MODSTP"};
    const int dr = gis::digit_width(nrow), dc = gis::digit_width(ncol), dl = gis::digit_width(nlay);
    std::vector<gis::Item> items;
    for (const char* n : names) {
        const std::string s = n;
        const std::string tail = s.substr(3);
        gis::Item it{s, 'F', 8, 16, 3};
        if (tail == "ROW") it = {s, 'I', dr, dr, 0};
        else if (tail == "COL") it = {s, 'I', dc, dc, 0};
        else if (tail == "LAY") it = {s, 'I', dl, dl, 0};
        else if (s == "PARTID" || tail == "STP" || tail == "IBD") it = {s, 'I', 10, 10, 0};
        else if (tail == "XVL" || tail == "YVL" || tail == "ZVL" || tail == "SPD") it = {s, 'F', 8, 16, 8};
        items.push_back(it);
    }
    return items;
}

// The text of the last record of one kind, kept with its particle: the
// start and final records of a particle are the same for each of its arcs,
// and are then written again rather than edited again.
struct RepeatedRecord {
    std::int64_t particle = 0;  // 0: nothing kept yet
    std::string text;

    template <class Edit>
    void write(int unit, std::int64_t p, Edit&& edit) {
        if (particle != p) {
            text = edit();
            particle = p;
        }
        platform::units().write_lines(unit, text);
    }
};

// The texts of the two vertices of the last arc, kept with their
// coordinates: an arc starts where the particle's previous arc ended.
class ArcVertices {
public:
    // The texts of the vertices of an arc from (x0, y0) to (x1, y1).
    std::array<std::string_view, 2> of(float x0, float y0, float x1, float y1) {
        const int from = slot(x0, y0, -1);
        const int to = slot(x1, y1, from);
        return {{slots_[from].text, slots_[to].text}};
    }

private:
    struct Slot {
        float x = 0, y = 0;
        bool kept = false;
        std::string text;
    };
    static bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
    // The slot that holds the vertex, edited into one other than `keep`.
    int slot(float x, float y, int keep) {
        for (int k = 0; k < 2; ++k)
            if (slots_[k].kept && same(slots_[k].x, x) && same(slots_[k].y, y)) return k;
        const int k = keep == 0 ? 1 : keep == 1 ? 0 : next_;
        next_ = 1 - k;
        Slot& s = slots_[k];
        s.text.clear();
        gis::append_vertex_text(s.text, x, y);
        s.x = x;
        s.y = y;
        s.kept = true;
        return k;
    }
    Slot slots_[2];
    int next_ = 0;
};

// The text of a position as the start, last, present and final records
// write it (x, local x, y, local y, global z, local z in G16.6 and the
// time in G16.3, each with its comma), for the two positions met last: a
// record's position is written in its present record and again in the last
// record of the particle's next arc, the first position in the start and
// the first last record.
class PositionTexts {
public:
    const std::string& of(const float* v) {
        static const gis::CommaFields f({{"G16.6", 6}, {"G16.3", 1}});
        for (Entry& e : entries_)
            if (e.kept && std::memcmp(e.v, v, sizeof e.v) == 0) return e.text;
        Entry& e = entries_[next_];
        next_ = 1 - next_;
        gis::CommaLine w(f);
        for (int k = 0; k < 7; ++k) w.r(v[k]);
        e.text.clear();
        w.append_to(e.text);
        std::memcpy(e.v, v, sizeof e.v);
        e.kept = true;
        return e.text;
    }

private:
    struct Entry {
        float v[7] = {};
        bool kept = false;
        std::string text;
    };
    Entry entries_[2];
    int next_ = 0;
};

struct Counts {
    std::int64_t records = 0, particles = 0, arcs = 0, stationary = 0, coincident = 0;
};

class Pathlines {
public:
    Pathlines(int lu, int nlay, int nrow, int ncol, std::span<float> delx, std::span<float> covpmr,
              std::span<std::int32_t> ibound, AttributeTable& table)
        : lu_(lu), nlay_(nlay), nrow_(nrow), ncol_(ncol), delx_(delx), covpmr_(covpmr), ibound_(ibound),
          t_(table), i10_("I10", std::max({nlay, nrow, ncol}) + std::int64_t(1)),
          i5_("I5", std::max({nlay, nrow, ncol}) + std::int64_t(1)) {}

    int run(const std::string& pathline_name, int pathline_unit, const std::string& coverage);

private:
    int lu_, nlay_, nrow_, ncol_;
    std::span<float> delx_, covpmr_;
    std::span<std::int32_t> ibound_;
    AttributeTable& t_;
    float f_ = 1, fz_ = 1, datum_ = 0, ylen_ = 0;
    int orientation_ = 0;
    Counts n_;
    RepeatedRecord start_record_, final_record_;
    ArcVertices arc_vertices_;
    PositionTexts positions_;
    bool coincident_heading_ = false, stationary_heading_ = false;
    std::string line_;  // the record being put together
    // The integer fields: rows, columns, layers, IBOUND values and steps
    // repeat from record to record, and their texts are kept.
    gis::IntegerTexts i10_, i5_;
    // The integer attributes first..last of the particle's row, each as
    // its stored real truncated and followed by a comma.
    void append_integers(gis::IntegerTexts& texts, std::int64_t p, int first, int last) {
        for (int k = first; k <= last; ++k) {
            texts.append(line_, whole(c(p, k)));
            line_.push_back(',');
        }
    }
    // The particle numbers of the start file's records, in their order,
    // while every one reads back as itself; the final table takes them
    // from here rather than reading the file again.
    std::vector<std::int32_t> start_ids_;
    std::int64_t start_id_ = 0;
    bool start_ids_kept_ = true;

    gis::OutputFile startitems_{"startitems", 98}, lastitems_{"lastitems", 97},
        presentitems_{"presentitems", 96}, finalitems_{"finalitems", 95}, cumitems_{"cumitems", 94};
    gis::OutputFile start_{"start", 98}, last_{"last", 97}, present_{"present", 96}, cum_{"cum", 94},
        arcs_{"arcs", 93}, final_{"final", 95}, arccmd_{"arccmd", 92};

    float& c(std::int64_t row, int column) { return t_.at(row, column); }

    void plot(float x, float y, float z, float& px, float& py) const {
        if (orientation_ <= 0) {
            px = x;
            py = y;
        } else if (orientation_ == 1) {
            px = x * f_;
            py = z * fz_ - datum_;
        } else {
            px = -y * f_;
            py = z * fz_ - datum_;
        }
    }
    // The widths of the columns west of each column and of the rows up to
    // each row, summed once in the order in which local_coordinates sums
    // them for every record.
    std::vector<float> west_of_column_, rows_through_;
    void sum_widths() {
        west_of_column_.assign(static_cast<std::size_t>(ncol_), 0.0f);
        float sum = 0.0f;
        for (int c = 1; c < ncol_; ++c)
            west_of_column_[static_cast<std::size_t>(c)] = sum += delx_[static_cast<std::size_t>(c - 1)];
        rows_through_.assign(static_cast<std::size_t>(nrow_) + 1, 0.0f);
        sum = 0.0f;
        for (int r = 1; r <= nrow_; ++r)
            rows_through_[static_cast<std::size_t>(r)] = sum += delx_[static_cast<std::size_t>(ncol_ + r - 1)];
    }
    // local_coordinates of a record, from the sums.
    void local_position(const particles::PathlineRecord& r, float& xl, float& yl) const {
        if (r.column < 1 || r.column > ncol_ || r.row < 1 || r.row > nrow_)
            return local_coordinates(ncol_, nrow_, delx_, r.column, r.row, r.x, r.y, ylen_, xl, yl);
        const auto j = static_cast<std::size_t>(r.column), i = static_cast<std::size_t>(r.row);
        xl = (r.x - west_of_column_[j - 1]) / delx_[j - 1];
        yl = (rows_through_[i] + (r.y - ylen_)) / delx_[static_cast<std::size_t>(ncol_) + i - 1];
    }
    int record(const particles::PathlineRecord& r, std::int64_t step_counter);
    void list_coincident(const particles::PathlineRecord& r, float dx, float dy, float time);
    void list_stationary(std::int64_t p);
    int final_table();
    // The position text of columns first..first+6 of the particle's row.
    const std::string& position(std::int64_t p, int first) {
        float v[7];
        for (int k = 0; k < 7; ++k) v[k] = c(p, first + k);
        return positions_.of(v);
    }
    void write_start(std::int64_t p);
    void write_last(std::int64_t p);
    void write_present(std::int64_t p);
    void write_cum(std::int64_t p);
    void write_final(std::int64_t p);
    void summary(const std::string& coverage, float tref);
    int command_script(const std::string& coverage, const std::vector<gis::Item>& items);
    int fail() {
        gis::write_termination(lu_, word, gis::First::console);
        return 1;
    }
};

// The records of the tables: each field followed by a comma (the last
// field of the cum record has none), the integer attributes as their
// stored reals truncated.

void Pathlines::write_start(std::int64_t p) {
    // Columns 1-13 are set once, at the particle's first record.
    start_record_.write(start_.unit, p, [&] {
        start_id_ = whole(c(p, 1));
        line_.clear();
        append_integers(i10_, p, 1, 6);
        line_.append(position(p, 7)).push_back('\n');
        return line_;
    });
    // The number that reading the record back gives: the I10 text of an
    // integer in that range is read as that integer.
    start_ids_kept_ = start_ids_kept_ && start_id_ >= -999999999 && start_id_ <= INT32_MAX;
    if (start_ids_kept_) start_ids_.push_back(static_cast<std::int32_t>(start_id_));
}

void Pathlines::write_last(std::int64_t p) {
    line_.clear();
    append_integers(i10_, p, 14, 17);
    line_.append(position(p, 18)).push_back('\n');
    platform::units().write_lines(last_.unit, line_);
}

void Pathlines::write_present(std::int64_t p) {
    static const gis::CommaFields rates({{"G16.3", 1}, {"G16.8", 4}});
    line_.clear();
    append_integers(i5_, p, 25, 29);
    line_.append(position(p, 30));
    gis::CommaLine v(rates);
    for (int k = 37; k <= 41; ++k) v.r(c(p, k));
    v.append_to(line_);
    line_.push_back('\n');
    platform::units().write_lines(present_.unit, line_);
}

void Pathlines::write_cum(std::int64_t p) {
    static const gis::CommaFields rates({{"G16.8", 4}});
    gis::CommaLine w(rates);
    for (int k = 59; k <= 62; ++k) w.r(c(p, k));
    line_.clear();
    w.append_to(line_);
    i10_.append(line_, whole(c(p, 63)));
    line_.push_back('\n');
    platform::units().write_lines(cum_.unit, line_);
}

void Pathlines::write_final(std::int64_t p) {
    // Columns 43-58 do not change once the final table is written.
    static const gis::CommaFields reals({{"G16.6", 6}, {"G16.3", 1}, {"G16.8", 4}});
    final_record_.write(final_.unit, p, [&] {
        line_.clear();
        i10_.append(line_, p);
        line_.push_back(',');
        append_integers(i5_, p, 43, 47);
        gis::CommaLine w(reals);
        for (int k = 48; k <= 58; ++k) w.r(c(p, k));
        w.append_to(line_);
        line_.push_back('\n');
        return line_;
    });
}

void Pathlines::list_coincident(const particles::PathlineRecord& r, float dx, float dy, float time) {
    static const Format line = Format::compile("(10X,I12,I10,I10,I10,2(F19.5,1X),F20.3)");
    if (!coincident_heading_) {
        coincident_heading_ = true;
        static const Format head = Format::compile("(//,1H1,32X,'  POTENTIALLY CONCIDENT PARTICLE POSITIONS ')");
        platform::write_formatted(lu_, head);
        write_text(lu_, std::string(15, ' ') +
                            "  IF POSITIONS WERE NOT COMPUTED AT SPECIFIC POINTS IN TIME UNDER STEADY-STATE "
                            "CONDITIONS");
        const std::string rule = std::string(10, ' ') + std::string(105, '-');
        write_text(lu_, rule);
        write_text(lu_, std::string(10, ' ') + " PARTICLE ID" + "    COLUMN" + "       ROW" + "     LAYER" +
                            "       X DIFFERENCE" + "       Y DIFFERENCE" + "                TIME");
        write_text(lu_, rule);
    }
    platform::write_formatted(lu_, line, r.particle, r.column, r.row, r.layer, dx, dy, time);
}

void Pathlines::list_stationary(std::int64_t p) {
    static const Format line = Format::compile("(13X,I10,4(8X,I10))");
    if (!stationary_heading_) {
        stationary_heading_ = true;
        write_blank_lines(lu_, 2);
        write_text(lu_, "1" + std::string(30, ' ') + "  PARTICLES THAT REMAINED STATIONARY IN PATHLINE COVERAGE");
        write_rule(lu_);
        std::string heads = std::string(10, ' ') + "  PARTICLE-ID";
        for (int k = 0; k < 4; ++k) heads += "          STARTING";
        write_text(lu_, heads);
        static const Format second = Format::compile("(35X,'ROW',15X,'COLUMN',13X,'LAYER',12X,'IBOUND')");
        platform::write_formatted(lu_, second);
        write_rule(lu_);
    }
    platform::write_formatted(lu_, line, p, whole(c(p, 3)), whole(c(p, 4)), whole(c(p, 5)), whole(c(p, 6)));
}

// One record of a particle whose number and cell have been checked.
int Pathlines::record(const particles::PathlineRecord& r, std::int64_t step_counter) {
    const std::int64_t p = r.particle;
    float xl = 0, yl = 0;
    local_position(r, xl, yl);
    float x = r.x * pmr(covpmr_).xy_multiplier();
    float y = (r.y - ylen_) * pmr(covpmr_).xy_multiplier();
    const float z = r.z * pmr(covpmr_).z_multiplier();
    if (orientation_ <= 0) {
        if (pmr(covpmr_).rotation() != 0.0f) rotate(pmr(covpmr_).rotation(), x, y);
        x = x + pmr(covpmr_).origin_x();
        y = y + pmr(covpmr_).origin_y();
    }
    float px = 0, py = 0;
    plot(x, y, z, px, py);
    float time = std::fabs(r.time);
    if (time < 1.0e-13f) time = 0.0f;
    const std::size_t cell = (static_cast<std::size_t>(r.layer) - 1) * static_cast<std::size_t>(nrow_) *
                                 static_cast<std::size_t>(ncol_) +
                             (static_cast<std::size_t>(r.row) - 1) * static_cast<std::size_t>(ncol_) +
                             (static_cast<std::size_t>(r.column) - 1);
    const float ibd = static_cast<float>(ibound_[cell]);
    const float cellvals[11] = {static_cast<float>(r.row), static_cast<float>(r.column),
                                static_cast<float>(r.layer), ibd, x, xl, y, yl, z, r.local_z, time};
    const float stepf = static_cast<float>(step_counter);

    const bool known = c(p, 1) >= 1.0f;
    float ppx = 0, ppy = 0;
    if (!known) {
        ++n_.particles;
        c(p, 1) = static_cast<float>(p);
        c(p, 2) = stepf;
        for (int k = 0; k < 11; ++k) c(p, 3 + k) = cellvals[k];
    } else {
        plot(c(p, 18), c(p, 20), c(p, 22), ppx, ppy);
        const float dpx = std::fabs(px - ppx), dpy = std::fabs(py - ppy);
        if (dpx <= 1.0e-4f && dpy <= 1.0e-4f) {
            ++n_.coincident;
            list_coincident(r, dpx, dpy, time);
            return 0;
        }
        write_start(p);
    }

    c(p, 25) = stepf;
    for (int k = 0; k < 11; ++k) c(p, 26 + k) = cellvals[k];

    float dx = 0, dy = 0, dz = 0, d = 0;
    if (!known) {
        for (int k = 37; k <= 40; ++k) c(p, k) = 0.0f;
    } else {
        const float dt = std::fabs(time - c(p, 24));
        c(p, 37) = dt;
        if (dt > 0.0f) {
            dx = x - c(p, 18);
            dy = y - c(p, 20);
            dz = z - c(p, 22);
            d = std::sqrt(dx * dx + dy * dy + dz * dz);
            c(p, 38) = floor_velocity(dx / dt);
            c(p, 39) = floor_velocity(dy / dt);
            c(p, 40) = floor_velocity(dz / dt);
            c(p, 41) = floor_speed(d / dt);
        } else {
            for (int k = 38; k <= 41; ++k) c(p, k) = 0.0f;
        }
        // The present record belongs to the arc that this record closes.
        write_present(p);
        write_last(p);
    }

    for (int k = 0; k < 11; ++k) c(p, 14 + k) = cellvals[k];
    c(p, 42) = static_cast<float>(p);
    c(p, 43) = stepf;
    for (int k = 0; k < 11; ++k) c(p, 44 + k) = cellvals[k];
    c(p, 55) += dx;
    c(p, 56) += dy;
    c(p, 57) += dz;
    c(p, 58) += d;

    const float dtc = std::fabs(time - c(p, 13));
    if (dtc > 0.0f) {
        const float s55 = c(p, 55), s56 = c(p, 56), s57 = c(p, 57);
        c(p, 59) = floor_velocity(s55 / dtc);
        c(p, 60) = floor_velocity(s56 / dtc);
        c(p, 61) = floor_velocity(s57 / dtc);
        c(p, 62) = floor_speed(std::sqrt(s55 * s55 + s56 * s56 + s57 * s57) / dtc);
    } else {
        for (int k = 59; k <= 62; ++k) c(p, k) = 0.0f;
    }
    c(p, 63) = static_cast<float>(r.step);

    if (known) {
        ++n_.arcs;
        write_cum(p);
        const std::array<std::string_view, 2> vertices = arc_vertices_.of(ppx, ppy, px, py);
        line_.clear();
        gis::append_line_feature(line_, p, vertices);
        platform::units().write_lines(arcs_.unit, line_);
    }
    return 0;
}

int Pathlines::final_table() {
    if (gis::create_new(final_) != 0) return 1;
    int unit = start_.unit, kind = 1, prompt = 1;
    if (open_file(unit, start_.name, kind, prompt) != 0) return 1;
    start_.unit = unit;
    for (std::size_t next = 0;; ++next) {
        std::int32_t id = 0;
        if (start_ids_kept_) {
            if (next == start_ids_.size()) break;
            id = start_ids_[next];
        } else {
            try {
                platform::UnitLines src(start_.unit);
                platform::ListReader in(src);
                in.i(id);
                in.finish();
            } catch (const platform::EndOfFile&) {
                break;
            }
        }
        // The start file is this run's own: a number outside the table
        // means it was changed under us.
        if (!t_.has_row(id)) {
            write_after_blank_lines(console, 2, " Wrong format in start file");
            write_after_blank_lines(lu_, 2, " Wrong format in start file");
            return 1;
        }
        const std::int64_t p = id;
        if (c(p, 13) == c(p, 54)) {
            ++n_.stationary;
            list_stationary(p);
            continue;
        }
        if (c(p, final_done) == 0.0f) {
            c(p, final_done) = 1.0f;
            const float dtf = std::fabs(c(p, 54) - c(p, 13));
            const float s55 = c(p, 55), s56 = c(p, 56), s57 = c(p, 57);
            c(p, 55) = floor_velocity(s55 / dtf);
            c(p, 56) = floor_velocity(s56 / dtf);
            c(p, 57) = floor_velocity(s57 / dtf);
            c(p, 58) = floor_speed(std::sqrt(s55 * s55 + s56 * s56 + s57 * s57) / dtf);
        }
        write_final(p);
    }
    if (gis::close(start_) != 0) return 1;
    return gis::close(final_);
}

void Pathlines::summary(const std::string& coverage, float tref) {
    static const Format count = Format::compile("(6X,'.',I10,A)");
    static const Format time = Format::compile("(6X,'.',G16.7,' simulation reference time ')");
    for (int unit : {console, lu_}) {
        write_text(unit, "      Pathline coverage " + first_word(coverage) + " consists of ");
        platform::write_formatted(unit, count, n_.records, " total number of particle records");
        platform::write_formatted(unit, count, n_.particles, " total number of particles found");
        platform::write_formatted(unit, count, n_.arcs, " number of pathline segments generated ");
        platform::write_formatted(unit, count, n_.stationary, " particles that remained stationary");
        platform::write_formatted(
            unit, count, n_.coincident,
            " particle records that are concident when projected or were duplicate records");
        platform::write_formatted(unit, time, tref);
    }
}

int Pathlines::command_script(const std::string& coverage, const std::vector<gis::Item>& items) {
    if (gis::create_new(arccmd_) != 0) return 1;
    const int u = arccmd_.unit;
    const std::string cov = first_word(coverage);
    const std::string aat = cov + ".AAT";
    const std::string id = cov + "-ID";
    gis::write_command(u, "create", {cov});
    gis::write_command(u, "generate", {cov, "arcs", "lines"});
    gis::write_command(u, "build", {cov, "line"});
    for (const char* t : {"start", "last", "present", "final", "cum"})
        gis::write_command(u, "tables", {std::string(t) + "items", t, "kill"});
    for (const char* t : {"cum", "present", "last", "start"})
        gis::write_command(u, "joinitem", {aat, t, aat, "$recno", id, "link"});
    gis::write_command(u, "joinitem", {aat, "final", aat, "PARTID", items[12].name, "ordered"});
    return gis::close(arccmd_);
}

int Pathlines::run(const std::string& pathline_name, int pathline_unit, const std::string& coverage) {
    write_blank_lines(lu_, 3);
    gis::write_banner(lu_, std::string(10, ' ') + "PATHLINE GIS OUTPUT PACKAGE",
                      std::string(18, ' ') + "GIS OUTPUT MODULE");
    if (pmr(covpmr_).map_scale() <= 0.0f) pmr(covpmr_).map_scale() = 1.0f;
    if (pmr(covpmr_).exaggeration() <= 0.0f) pmr(covpmr_).exaggeration() = 1.0f;
    f_ = 12.0f / pmr(covpmr_).map_scale();
    fz_ = f_ * pmr(covpmr_).exaggeration();
    orientation_ = whole_int(pmr(covpmr_).orientation());
    datum_ = pmr(covpmr_).datum();
    const int nper = whole_int(pmr(covpmr_).nper());

    for (std::int64_t p = 1; p <= t_.rows(); ++p) {
        c(p, 1) = -99.0f;
        c(p, 2) = 0.0f;
        c(p, 25) = 0.0f;
        c(p, 43) = 0.0f;
        c(p, final_done) = 0.0f;
    }
    ylen_ = 0.0f;
    for (int i = 0; i < nrow_; ++i) ylen_ += delx_[static_cast<std::size_t>(ncol_ + i)];
    sum_widths();
    const std::vector<gis::Item> items = pathline_items(nrow_, ncol_, nlay_);

    struct Group {
        gis::OutputFile* file;
        int first, last;
    };
    for (const Group& g : {Group{&startitems_, 1, 13}, Group{&lastitems_, 14, 24}, Group{&presentitems_, 25, 41},
                           Group{&finalitems_, 42, 58}, Group{&cumitems_, 59, 63}})
        if (gis::write_item_file(*g.file, items, g.first, g.last) != 0) return fail();
    for (gis::OutputFile* file : {&start_, &last_, &present_, &cum_, &arcs_})
        if (gis::create_new(*file) != 0) return fail();

    particles::ReaderStyle style = particles::pellns_style();
    if (!particles::file_listed(lu_, pathline_unit, style)) return fail();
    static const Format processing = Format::compile("(A,A,' on unit number',I5)");
    for (int unit : {console, lu_})
        platform::write_formatted(unit, processing,
                                  nper < 2 ? "      .Processing steady-state pathlines from file "
                                           : "      .Processing transient pathlines from file ",
                                  first_word(pathline_name), pathline_unit);

    particles::ParticleReader reader(lu_, style, nrow_, ncol_);
    std::string name = pathline_name;
    if (reader.open(name, pathline_unit) != 0) return fail();
    const std::int64_t step_counter = 0;  // no record form tells the steps apart

    particles::PathlineRecord r;
    for (;;) {
        const particles::ReadStatus s = reader.next(r);
        if (s == particles::ReadStatus::failed) return fail();
        if (s == particles::ReadStatus::end) break;
        ++n_.records;
        if (r.particle > t_.rows()) {
            static const Format exceed = Format::compile("(//,' Exceed maximum number of arcs > ',I10)");
            platform::write_formatted(console, exceed, t_.rows());
            platform::write_formatted(lu_, exceed, t_.rows());
            reader.close();
            return fail();
        }
        // Records that have no row in the table or no cell in the grid are
        // refused rather than read past the arrays.
        if (r.particle < 1) {
            particles::report_read_error(lu_, style, " Particle number below 1 in Pathline file");
            reader.close();
            return fail();
        }
        if (!particles::cell_in_grid(r.column, r.row, r.layer, ncol_, nrow_, nlay_)) {
            particles::report_read_error(lu_, style, " Particle position outside the model grid in Pathline file");
            reader.close();
            return fail();
        }
        record(r, step_counter);
    }

    gis::write_end(arcs_.unit);
    if (reader.close() != 0) return fail();
    for (gis::OutputFile* file : {&start_, &last_, &present_, &cum_, &arcs_})
        if (gis::close(*file) != 0) return fail();
    if (n_.records == 0) {
        write_text(console, "      .No particle records found in Pathline file " + first_word(name));
        return fail();
    }
    if (final_table() != 0) return fail();
    summary(coverage, reader.tref());
    if (command_script(coverage, items) != 0) return fail();
    return 0;
}

}  // namespace

int pellns(int lu, const std::string& pathline_name, int pathline_unit, const std::string& coverage, int maxatb,
           int maxpmr, int maxpts, const ModelGrid& model, std::span<float> covpmr, std::span<float> atrb) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx;
    const std::span<std::int32_t> ibound = model.ibound;
    if (maxatb < final_done || maxpmr < 30 || static_cast<int>(covpmr.size()) < 30 || nrow < 1 || ncol < 1 ||
        nlay < 1 || delx.size() < static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol) ||
        ibound.size() < static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol) *
                            static_cast<std::size_t>(nlay))
        throw std::invalid_argument("pellns: arrays smaller than the grid and the table");
    AttributeTable table(atrb, maxpts, maxatb);
    Pathlines job(lu, nlay, nrow, ncol, delx, covpmr, ibound, table);
    return job.run(pathline_name, pathline_unit, coverage);
}

}  // namespace converter
