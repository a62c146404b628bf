// The merged time-series file of the zones-of-transport coverage: a
// particle that stops between two time points drops out of the TIME-SERIES
// file without its final position, so the ENDPOINT record of every such
// particle is inserted into a copy of the time-series records, "comtimend",
// which the coverage then reads in place of the TIME-SERIES file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "converter/particles/attribute_table.hpp"
#include "converter/particles/coverages.hpp"
#include "converter/particles/particle_records.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;
using platform::write_formatted;
constexpr int screen = platform::screen_unit;

constexpr float not_merged = -99.0f;
constexpr float merged = 99.0f;

int failed() {
    write_after_blank_lines(screen, 2, " Abnormal termination of Zotrp1_Subroutine");
    return 1;
}

void both(int lu, std::string_view line) {
    write_text(screen, line);
    write_text(lu, line);
}

// The record layouts of the merged file: the first for release records,
// the first record of a time point and every inserted record; the second
// (reals with one digit before the point) for the further records of a
// time point.
const Format& first_layout() {
    static const Format f = Format::compile("(I4,1X,I7,3(1X,I4),1X,E12.5,4(1X,E12.5),1X,I7)");
    return f;
}
const Format& further_layout() {
    static const Format f = Format::compile("(I4,1X,I7,3(1X,I4),1X,1PE12.5,4(1X,E12.5),1X,I7)");
    return f;
}

void write_record(int unit, const Format& f, const particles::TimeSeriesRecord& r) {
    write_formatted(unit, f, r.time_point, r.particle, r.column, r.row, r.layer, r.x, r.y, r.z, r.local_z, r.time,
                    r.step);
}

std::int64_t whole(float v) {
    if (!(std::fabs(v) < 9.0e18f)) return 0;
    return static_cast<std::int64_t>(std::trunc(v));
}

// Reads the ENDPOINT records into the attribute table: record n is
// particle n, its merge mark "not merged".  Only MAXPTS particles have a row
// in the table.  0, or 1 after a failure.
int read_endpoints(int lu, const std::string& endpoint_name, int endpoint_unit, int nrow, int ncol, int format_code,
                   int maxpts, particles::AttributeTable& table, std::int64_t& endpoints) {
    static const Format f_exceed = Format::compile("(//,' Exceed maximum number of points > ',I10)");
    particles::ParticleReader reader(lu, particles::zotrp1_endpoint_style(), nrow, ncol, format_code);
    std::string name = endpoint_name;
    if (reader.open(name, endpoint_unit) != 0) return 1;
    for (;;) {
        particles::EndpointRecord e;
        const particles::ReadStatus got = reader.next(e);
        if (got == particles::ReadStatus::end) break;
        if (got == particles::ReadStatus::failed) return 1;
        if (endpoints >= maxpts) {
            // Only MAXPTS particles have a row in the table.
            write_formatted(screen, f_exceed, maxpts);
            write_formatted(lu, f_exceed, maxpts);
            reader.close();
            return 1;
        }
        const std::int64_t n = ++endpoints;
        const float row[11] = {static_cast<float>(n),
                               not_merged,
                               static_cast<float>(e.final_column),
                               static_cast<float>(e.final_row),
                               static_cast<float>(e.final_layer),
                               e.final_x,
                               e.final_y,
                               e.final_z,
                               e.final_local_z,
                               e.final_time,
                               static_cast<float>(e.start_step)};
        for (int c = 1; c <= 11; ++c) table.at(n, c) = row[c - 1];
    }
    return reader.close() != 0 ? 1 : 0;
}

// The merged file being written and the ENDPOINT records that may join it.
struct MergedFile {
    int merged_unit = 0;
    particles::AttributeTable& table;
    std::int64_t endpoints = 0;

    // Inserts the ENDPOINT record of particle p with the given index when p
    // has one that is not merged yet.
    void insert(std::int64_t p, std::int32_t index) const {
        if (p < 1 || p > endpoints || table.at(p, 2) != not_merged) return;
        particles::TimeSeriesRecord r;
        r.time_point = index;
        r.particle = static_cast<std::int32_t>(p);
        r.column = static_cast<std::int32_t>(whole(table.at(p, 3)));
        r.row = static_cast<std::int32_t>(whole(table.at(p, 4)));
        r.layer = static_cast<std::int32_t>(whole(table.at(p, 5)));
        r.x = table.at(p, 6);
        r.y = table.at(p, 7);
        r.z = table.at(p, 8);
        r.local_z = table.at(p, 9);
        r.time = table.at(p, 10);
        r.step = static_cast<std::int32_t>(whole(table.at(p, 11)));
        write_record(merged_unit, first_layout(), r);
        table.at(p, 2) = merged;
    }
};

// Copies the TIME-SERIES records into the merged file, inserting before
// each time point the final positions of the particles that stopped before
// it.  Counts the time points and the copied further records.  0, or 1
// after a failure.
int merge_time_series(int lu, const std::string& timeseries_name, int timeseries_unit, int nrow, int ncol,
                      int format_code, const MergedFile& m, std::int64_t& time_points, std::int64_t& copied) {
    static const Format f_step = Format::compile("(6X,'.Processing time step ',I10)");
    const particles::AttributeTable& table = m.table;
    const std::int64_t endpoints = m.endpoints;
    const int merged_unit = m.merged_unit;
    std::int64_t last = 0, releases = 0;
    std::int32_t previous = -99;

    particles::ParticleReader reader(lu, particles::zotrp1_timeseries_style(), nrow, ncol, format_code);
    std::string name = timeseries_name;
    if (reader.open(name, timeseries_unit) != 0) return 1;
    write_text(merged_unit, trimmed(reader.header()));

    for (;;) {
        particles::TimeSeriesRecord r;
        const particles::ReadStatus got = reader.next(r);
        if (got == particles::ReadStatus::end) break;
        if (got == particles::ReadStatus::failed) return 1;
        if (r.time_point < 1) {
            ++releases;
            last = releases;
            write_record(merged_unit, first_layout(), r);
        } else if (r.time_point == previous) {
            ++last;
            if (last < r.particle) {
                // Particles between the last one met and this one that have
                // stopped: their final positions join this time point.
                const std::int64_t upto = std::min<std::int64_t>(r.particle - 1, endpoints);
                for (std::int64_t p = last; p <= upto; ++p) m.insert(p, r.time_point);
                last = r.particle;
            }
            write_record(merged_unit, further_layout(), r);
            ++copied;
        } else {
            if (last < releases)
                for (std::int64_t p = 1; p <= endpoints; ++p)
                    if (table.at(p, 2) == not_merged && table.at(p, 10) < r.time) m.insert(p, previous);
            if (r.particle > 1) {
                const std::int64_t upto = std::min(releases, endpoints);
                for (std::int64_t p = last + 1; p <= upto; ++p) m.insert(p, previous);
            }
            last = r.particle;
            write_formatted(screen, f_step, r.time_point);
            previous = r.time_point;
            ++time_points;
            write_record(merged_unit, first_layout(), r);
        }
    }
    return reader.close() != 0 ? 1 : 0;
}

}  // namespace

int zotrp1(int lu, std::string& timeseries_name, int timeseries_unit, const std::string& endpoint_name,
           int endpoint_unit, int maxatb, int maxpts, const ModelGrid& model, std::span<float> covpmr,
           std::span<float> atrb) {
    const int nrow = model.nrow, ncol = model.ncol;
    static const Format f_count = Format::compile("(6X,'.',I10,' particles generating ',I5)");
    static const Format f_processed = Format::compile("(6X,'.Processed ',I10,' particles from endpoint')");

    gis::write_banner(lu, "ZONES OF TRANSPORT GIS OUTPUT PACKAGE", "READ/PREPARE MODULE");

    if (timeseries_unit < 1) {
        both(lu, "      .No time-series file listed in PELTRAK name file");
        return failed();
    }
    if (covpmr.size() < 30 || maxpts < 1 || maxatb < 11 ||
        atrb.size() < static_cast<std::size_t>(maxpts) * static_cast<std::size_t>(maxatb))
        return failed();
    const int format_code = static_cast<int>(whole(pmr(covpmr).particle_format()) / 100);

    if (endpoint_unit < 1) {
        both(lu, "      .No endpoint file listed in PELTRAK name file");
        both(lu, "      ..These particle positions really should be included in the zone of transport analysis");
        if (timeseries_name.size() > 80) timeseries_name.resize(80);
        pmr(covpmr).particle_format() = 0.0f;
        write_formatted(screen, f_count, 0, 0);
        return 0;
    }

    write_text(screen, "      .Combining particles from time-series file " + first_word(timeseries_name));
    write_text(screen, "      ..with endpoint file " + first_word(endpoint_name));
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;

    particles::AttributeTable table(atrb, maxpts, maxatb);
    std::int64_t endpoints = 0;
    if (read_endpoints(lu, endpoint_name, endpoint_unit, nrow, ncol, format_code, maxpts, table, endpoints) != 0)
        return failed();
    write_formatted(screen, f_processed, endpoints);

    std::int64_t time_points = 0, copied = 0;

    std::string merged_name = "comtimend";
    int merged_unit = endpoint_unit;
    {
        if (delete_file(merged_name) != 0) return failed();
        int kind = 2, prompt = 1;
        if (open_file(merged_unit, merged_name, kind, prompt) != 0) return failed();
    }

    const MergedFile merged_file{merged_unit, table, endpoints};
    if (merge_time_series(lu, timeseries_name, timeseries_unit, nrow, ncol, format_code, merged_file, time_points,
                          copied) != 0)
        return failed();
    if (close_file(merged_name) != 0) return failed();

    timeseries_name = "comtimend";
    pmr(covpmr).particle_format() = 0.0f;
    write_formatted(screen, f_count, copied, time_points);
    return 0;
}

}  // namespace converter
