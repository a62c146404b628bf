// The endpoint point coverage: one point per ENDPOINT record, drawn at the
// particle's start or final position, with a start table and a final table
// joined to the points by record number.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/master_array.hpp"
#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "converter/particles/coverages.hpp"
#include "converter/particles/particle_records.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;
constexpr int console = platform::screen_unit;

// Prints the termination line on the console only and returns 1, so that every failing branch of
// pelend can end with return fail().
int fail() {
    write_after_blank_lines(console, 2, " Abnormal termination of Endpoint_Subroutine");
    return 1;
}

// Keeps the sign while lifting tiny values to 1.0E-8 in size: -3.0E-9 becomes -1.0E-8, and 0
// becomes +1.0E-8.
float floor_velocity(float v) {
    if (std::fabs(v) <= 1.0e-8f) return v < 0.0f ? -1.0e-8f : 1.0e-8f;
    return v;
}
// For quantities that cannot be negative, here the speed and the distance, so there is no sign to
// keep.
float floor_length(float v) { return v <= 1.0e-8f ? 1.0e-8f : v; }

// Builds the layout of both tables as one list of 33 items: the first 13 belong to the start table
// and the other 20 to the final table. The order must match the values that write_endpoint prints,
// as the data records carry no names.
std::vector<gis::Item> endpoint_items(int nrow, int ncol, int nlay) {
    const char* names[] = {"PARTID", "PINDEX", "STRROW", "STRCOL", "STRLAY", "STRIBD", "STRXGC", "STRXLC",
                           "STRYGC", "STRYLC", "STRZGC", "STRZLC", "STRTIM", "FINROW", "FINCOL", "FINLAY",
                           "FINIBD", "FINXGC", "FINXLC", "FINYGC", "FINYLC", "FINZGC", "FINZLC", "FINTIM",
                           "FINXVL", "FINYVL", "FINZVL", "FINSPD", "FINDIS", "MODSTP", "IPCODE", "IDCODE",
                           "RESTIM"};
    const int dr = gis::digit_width(nrow), dc = gis::digit_width(ncol), dl = gis::digit_width(nlay);
    std::vector<gis::Item> items;
    for (const char* n : names) {
        const std::string s = n;
        // The three letters after the prefix choose the layout, so STRROW and FINROW share one
        // rule. Names whose ending does not decide it, such as PINDEX and IPCODE, are matched
        // whole; whatever matches nothing, like FINDIS, keeps the real format with 3 decimals.
        const std::string tail = s.substr(3);
        gis::Item it{s, 'F', 8, 16, 3};
        if (s == "PARTID") it = {s, 'B', 4, 5, 0};
        else if (s == "PINDEX" || tail == "IBD" || s == "MODSTP" || s == "IPCODE" || s == "IDCODE")
            it = {s, 'I', 10, 10, 0};
        else if (tail == "ROW") it = {s, 'I', dr, dr, 0};
        else if (tail == "COL") it = {s, 'I', dc, dc, 0};
        else if (tail == "LAY") it = {s, 'I', dl, dl, 0};
        else if (tail == "XVL" || tail == "YVL" || tail == "ZVL" || tail == "SPD") it = {s, 'F', 8, 16, 6};
        items.push_back(it);
    }
    return items;
}

struct StatusCounts {
    // The status counts need not add up to particles: a code below -2, or one whose last digit is
    // 3 to 9, raises none of them, though its record is still written.
    std::int64_t particles = 0, unreleased = 0, stranded = 0, active = 0, discharged = 0, in_zone = 0;
};

// Where the points go: the grid, the coverage parameters, and the
// orientation and tracking mode they give.
struct Placement {
    int nrow = 0, ncol = 0;
    // Views of the caller's arrays, not copies, so a Placement must not outlive them.
    std::span<float> delx, covpmr;
    float ylen = 0.0f;
    int orientation = 0, mode = 0;
};

// One ENDPOINT record: its start and final records and its point, counted
// by its status.
void write_endpoint(const particles::EndpointRecord& r, std::int64_t id, const Placement& g, StatusCounts& n,
                    int start_unit, int final_unit, int points_unit) {
    // Both formats follow the item list field by field: 6 + 6 + 1 = 13 values for the start table
    // and 4 + 7 + 4 + 1 + 3 + 1 = 20 for the final one.
    static const Format f_start = Format::compile("(6(I10,','),6(G16.6,','),1(G16.3,','))");
    static const Format f_final =
        Format::compile("(4(I5,','),7(G16.6,','),4(G16.8,','),1(G16.3,','),3(I10,','),1(G16.3,','))");
    float sxl = 0, syl = 0, fxl = 0, fyl = 0;
    // The local coordinates are worked out from the record's own model coordinates, before any
    // scaling, rotation or shift is applied to the points.
    local_coordinates(g.ncol, g.nrow, g.delx, r.start_column, r.start_row, r.start_x, r.start_y, g.ylen, sxl, syl);
    local_coordinates(g.ncol, g.nrow, g.delx, r.final_column, r.final_row, r.final_x, r.final_y, g.ylen, fxl, fyl);
    // Subtracting ylen puts y = ylen at 0 and the rest of the grid below it. With ylen = 1000, y =
    // 400 and a multiplier of 2, the result is -1200.
    float sx = r.start_x * pmr(g.covpmr).xy_multiplier(), sy = (r.start_y - g.ylen) * pmr(g.covpmr).xy_multiplier();
    float fx = r.final_x * pmr(g.covpmr).xy_multiplier(), fy = (r.final_y - g.ylen) * pmr(g.covpmr).xy_multiplier();
    const float fz = r.final_z * pmr(g.covpmr).z_multiplier();
    // Only a plan view is rotated and moved to the map origin; with a positive orientation the
    // points keep their scaled model coordinates. The origin is added last so that it is neither
    // scaled nor turned.
    if (g.orientation <= 0) {
        if (pmr(g.covpmr).rotation() != 0.0f) {
            rotate(pmr(g.covpmr).rotation(), sx, sy);
            rotate(pmr(g.covpmr).rotation(), fx, fy);
        }
        sx += pmr(g.covpmr).origin_x();
        fx += pmr(g.covpmr).origin_x();
        sy += pmr(g.covpmr).origin_y();
        fy += pmr(g.covpmr).origin_y();
    }
    const float tf = std::fabs(r.final_time);
    // The last decimal digit of a code that is not negative gives the status: 21 becomes 1 and
    // counts as discharged. Negative codes are kept whole, since -10 % 10 would be 0 and count the
    // particle as active.
    const int idcode = r.ipcode >= 0 ? r.ipcode % 10 : r.ipcode;
    if (r.ipcode == -2) ++n.unreleased;
    else if (r.ipcode == -1) ++n.stranded;
    else if (idcode == 0) ++n.active;
    else if (idcode == 1) ++n.discharged;
    else if (idcode == 2) ++n.in_zone;

    // No record gives the start elevation: the start global z is written
    // as 0 and the straight distance is measured in plan.
    const float szg = 0.0f;
    // These stay exactly 0 when the final time is not later than the release time. The floors
    // below apply only to values that were really computed.
    float xv = 0, yv = 0, zv = 0, speed = 0, dist = 0;
    const float dt = tf - r.release_time;
    if (dt > 0.0f) {
        const float dx = fx - sx, dy = fy - sy;
        // The velocity is the mean over the straight line from start to final point, in map units
        // per time unit, not a velocity along the path. For dx = 30, dy = 40 and dt = 10 it is 3
        // and 4, with a distance of 50.
        xv = dx / dt;
        yv = dy / dt;
        // Layer less local z gives a position in layers that grows with the layer number. From
        // layer 3 at 0.5 to layer 1 at 0.5 is 2.5 - 0.5 = 2 layers, so moving to a lower layer
        // number gives a positive value, in layers per time unit.
        zv = ((static_cast<float>(r.start_layer) - r.start_local_z) -
              (static_cast<float>(r.final_layer) - r.final_local_z)) /
             dt;
        // Speed and distance are taken before the components are floored, so the 1.0E-8
        // substitutes do not enter them.
        speed = std::sqrt(xv * xv + yv * yv + zv * zv);
        dist = std::sqrt(dx * dx + dy * dy);
        xv = floor_velocity(xv);
        yv = floor_velocity(yv);
        zv = floor_velocity(zv);
        speed = floor_length(speed);
        dist = floor_length(dist);
    }

    // The start time of a particle is its release time.
    platform::write_formatted(start_unit, f_start, id, id, r.start_row, r.start_column, r.start_layer,
                              r.start_zone, sx, sxl, sy, syl, szg, r.start_local_z, r.release_time);
    // This record has no particle number. Its place in the file ties it to the point, so each
    // particle must write exactly one record to each table, in the same order as the points.
    platform::write_formatted(final_unit, f_final, r.final_row, r.final_column, r.final_layer, r.final_zone,
                              fx, fxl, fy, fyl, fz, r.final_local_z, tf, xv, yv, zv, speed, dist,
                              r.start_step, r.ipcode, idcode, r.release_time);
    // The tracking mode decides only where the point is drawn; both tables are filled in either
    // case.
    if (g.mode <= 1) gis::write_point(points_unit, id, sx, sy);
    else gis::write_point(points_unit, id, fx, fy);
}

// The counts by status, on the console and in the listing.
void write_summary(int lu, const std::string& coverage, const StatusCounts& n, float tref) {
    static const Format count = Format::compile("(7X,'.',I10,A)");
    static const Format time = Format::compile("(7X,'.',G16.7,' simulation reference time ')");
    for (int unit : {console, lu}) {
        // Only the listing gets the two empty lines ahead of the block; the console block follows
        // directly on earlier output.
        if (unit == lu) write_blank_lines(lu, 2);
        write_text(unit, "       .Endpoint coverage " + first_word(coverage) + " consists of ");
        platform::write_formatted(unit, count, n.particles, " particles");
        platform::write_formatted(unit, count, n.unreleased, " particles unreleased");
        platform::write_formatted(unit, count, n.stranded, " particles stranded in active [dry] cells");
        platform::write_formatted(unit, count, n.active, " particles remaining active");
        platform::write_formatted(unit, count, n.discharged, " particles discharged");
        platform::write_formatted(unit, count, n.in_zone, " particles stopped in a specified zone");
        platform::write_formatted(unit, time, tref);
    }
}

// The command script, written when there are particles.
int write_script(gis::OutputFile& arccmd, const std::string& coverage) {
    if (gis::create_new(arccmd) != 0) return 1;
    const int u = arccmd.unit;
    const std::string c = first_word(coverage);
    const std::string pat = c + ".PAT";
    gis::write_command(u, "create", {c});
    gis::write_command(u, "generate", {c, "points", "point"});
    gis::write_command(u, "build", {c, "point"});
    gis::write_command(u, "tables", {"startitems", "start", "kill"});
    gis::write_command(u, "tables", {"finalitems", "final", "kill"});
    // The joins match the table's record number with the point's id. That works because ids run 1,
    // 2, 3 without gaps and each table gets one record per id.
    gis::write_command(u, "joinitem", {pat, "final", pat, "$recno", c + "-ID", "link"});
    gis::write_command(u, "joinitem", {pat, "start", pat, "$recno", c + "-ID", "link"});
    return gis::close(arccmd) != 0 ? 1 : 0;
}

}  // namespace

// Checks the input, creates the files, writes the item definitions, and then makes a single pass
// over the records in which write_endpoint fills both tables and the point file. The closes, the
// summary and the command script follow. Failures in the work itself return 1 through fail(),
// while arrays that are too small throw.
int pelend(int lu, const std::string& endpoint_name, int endpoint_unit, const std::string& coverage, int maxpmr,
           const ModelGrid& model, std::span<float> covpmr) {
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx;
    // delx holds the ncol column widths followed by the nrow row widths, hence the sum of both as
    // its least size. The size checks must come before the first use of covpmr or delx.
    if (maxpmr < 30 || covpmr.size() < 30 || nrow < 1 || ncol < 1 || nlay < 1 ||
        delx.size() < static_cast<std::size_t>(nrow) + static_cast<std::size_t>(ncol))
        throw std::invalid_argument("pelend: arrays smaller than the grid");

    write_blank_lines(lu, 3);
    gis::write_banner(lu, std::string(10, ' ') + "ENDPOINT GIS OUTPUT PACKAGE",
                      std::string(17, ' ') + "GIS OUTPUT MODULE");

    const particles::ReaderStyle style = particles::pelend_style();
    if (!particles::file_listed(lu, endpoint_unit, style)) return fail();
    static const Format processing =
        Format::compile("('      .Processing particles from Endpoint file ',A,' on unit number',I5)");
    for (int unit : {console, lu}) platform::write_formatted(unit, processing, first_word(endpoint_name), endpoint_unit);

    // A zero or negative scale or exaggeration is replaced by 1 in the caller's own parameters, so
    // the change outlasts this call. It has to happen before the records are read, because the
    // multipliers are fetched again for each one.
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    const int orientation = whole_int(pmr(covpmr).orientation());
    const int mode = whole_int(pmr(covpmr).tracking_mode());
    float ylen = 0.0f;
    // Row widths start after the column widths: with ncol = 3 and nrow = 2 this adds delx[3] and
    // delx[4].
    for (int i = 0; i < nrow; ++i) ylen += delx[static_cast<std::size_t>(ncol + i)];
    const std::vector<gis::Item> items = endpoint_items(nrow, ncol, nlay);

    gis::OutputFile startitems{"startitems", 90}, finalitems{"finalitems", 91}, start{"start", 92},
        final_{"final", 93}, points{"points", 94}, arccmd{"arccmd", 95};
    // The command file is left out here because write_script creates it, and only when there are
    // particles.
    for (gis::OutputFile* file : {&startitems, &finalitems, &start, &final_, &points})
        if (gis::create_new(*file) != 0) return fail();
    const std::span<const gis::Item> all(items);
    // The split at 13 must agree with the number of values in the start record; the final table
    // takes all the items from index 13 on.
    gis::write_item_definitions(startitems.unit, all.subspan(0, 13), false);
    gis::write_item_definitions(finalitems.unit, all.subspan(13), false);
    if (gis::close(startitems) != 0 || gis::close(finalitems) != 0) return fail();

    StatusCounts n;
    particles::ParticleReader reader(lu, style, nrow, ncol);
    std::string name = endpoint_name;
    if (reader.open(name, endpoint_unit) != 0) return fail();

    const Placement place{nrow, ncol, delx, covpmr, ylen, orientation, mode};
    particles::EndpointRecord r;
    for (;;) {
        const particles::ReadStatus s = reader.next(r);
        if (s == particles::ReadStatus::failed) return fail();
        if (s == particles::ReadStatus::end) break;
        // Both cells index the cell widths: a record outside the grid is
        // refused rather than read past them.
        if (!particles::cell_in_grid(r.start_column, r.start_row, r.start_layer, ncol, nrow, nlay) ||
            !particles::cell_in_grid(r.final_column, r.final_row, r.final_layer, ncol, nrow, nlay)) {
            particles::report_read_error(lu, style, " Particle position outside the model grid in Endpoint file");
            reader.close();
            return fail();
        }
        // Counting first makes the ids start at 1 and keeps the count equal to the last id. It
        // comes after the grid check, so a refused record takes no number.
        const std::int64_t id = ++n.particles;

        write_endpoint(r, id, place, n, start.unit, final_.unit, points.unit);
    }

    if (reader.close() != 0 || gis::close(start) != 0 || gis::close(final_) != 0) return fail();
    // The points file needs its closing END line before it is closed; the two tables are plain
    // records without one.
    gis::write_end(points.unit);
    if (gis::close(points) != 0) return fail();

    write_summary(lu, coverage, n, reader.tref());
    // With no particles there is no command file, yet the run still succeeds and leaves empty
    // tables and a points file holding only its end.
    if (n.particles > 0 && write_script(arccmd, coverage) != 0) return fail();
    return 0;
}

}  // namespace converter
