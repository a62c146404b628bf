// Zone polygons of the zones-of-transport coverage: one polygon per time
// point from the sector table, and the final assembly of the polygon
// generate file from the label points and the vertex rings.
#include "converter/particles/zones_polygons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter::particles {

namespace {

using platform::Format;
using platform::write_formatted;
constexpr int screen = platform::screen_unit;
constexpr double degree = 0.01745329;
constexpr std::string_view package_title = "ZONES OF TRANSPORT GIS OUTPUT PACKAGE";

struct Vertex {
    double x = 0;
    double y = 0;
};

const Format& xy_line() {
    static const Format f = Format::compile("(F20.10,',',F20.10)");
    return f;
}
const Format& id_xy_line() {
    static const Format f = Format::compile("(I10,',',F20.10,',',F20.10)");
    return f;
}
const Format& two_integers() {
    static const Format f = Format::compile("(2(I10,','))");
    return f;
}

void rule96(int lu) { write_text(lu, std::string(5, ' ') + std::string(96, '-')); }

// Moves a profile point that lies outside the section box onto its edge,
// along the ray from the centre through the point.  A ray that runs along
// the edge it would cross (the centre itself outside the box) has no
// crossing; the point is then only moved onto the edge's line.
void clip(double ch, double cv, double right, double top, Vertex& p) {
    const bool vertical = p.x == ch;
    const double b = vertical ? 0.0 : (p.y - cv) / (p.x - ch);
    const double c = cv - b * ch;
    if (p.y < 0.0) {
        p.y = 0.0;
        if (p.x != ch && b != 0.0) p.x = (0.0 - c) / b;
    }
    if (p.y > top) {
        p.y = top;
        if (p.x != ch && b != 0.0) p.x = (top - c) / b;
    }
    if (p.x < 0.0) {
        p.x = 0.0;
        if (p.y != cv && !vertical) p.y = c;
    }
    if (p.x > right) {
        p.x = right;
        if (p.y != cv && !vertical) p.y = right * b + c;
    }
}

std::int64_t whole(float v) {
    if (!(std::fabs(v) < 9.0e18f)) return 0;
    return static_cast<std::int64_t>(std::trunc(v));
}

// One timatr record: the 59 items from the particle's attribute row, the
// integer groups written row, column, layer, IBOUND.
void write_particle_record(int unit, const AttributeTable& t, int p) {
    static const Format f = Format::compile(
        "(6(I10,','),6(G16.4,','),1(G16.3,','),4(I10,','),6(G16.4,','),1(G16.3,','),4(I10,','),"
        "6(G13.4,','),2(G13.3,','),4(G13.7,','),4(I10,','),6(G13.4,','),1(G13.3,','),4(G14.7,','),"
        "4(G16.7,','))");
    platform::FormattedWriter w(f);
    const auto integer_group = [&](int first) {
        w.i(whole(t.at(p, first + 1)));
        w.i(whole(t.at(p, first)));
        w.i(whole(t.at(p, first + 2)));
        w.i(whole(t.at(p, first + 3)));
    };
    const auto reals = [&](int first, int last) {
        for (int c = first; c <= last; ++c) w.r(static_cast<double>(t.at(p, c)));
    };
    w.i(whole(t.at(p, 1)));
    w.i(whole(t.at(p, 2)));
    integer_group(3);
    reals(7, 13);
    integer_group(14);
    reals(18, 24);
    integer_group(25);
    reals(29, 40);
    integer_group(41);
    reals(45, 59);
    w.write(unit);
}

// A line read by shape_zot, cut to 80 characters.  False at the end of the
// file; a line that cannot be read throws IoError.
bool next_line(int unit, std::string& line) {
    if (!platform::units().try_read_line(unit, line)) return false;
    if (line.size() > 80) line.resize(80);
    return true;
}

bool holds_end(const std::string& line) { return line.find("END") != std::string::npos; }

int shape_failed(int lu, std::string_view message) {
    if (!message.empty()) {
        write_after_blank_lines(screen, 2, message);
        write_after_blank_lines(lu, 2, message);
    }
    write_after_blank_lines(screen, 2, " Abnormal termination of ZOT_Subroutine");
    return 1;
}

}  // namespace

ZotFiles zot_files() {
    return ZotFiles{{{"timitems", 92},
                     {"zotitems", 93},
                     {"timatr", 92},
                     {"zotatr", 93},
                     {"timpnts", 94},
                     {"zotpnts", 95},
                     {"zotarcs", 96},
                     {"arccmd", 97}}};
}

namespace {

// The vertices of the sectors before clipping, their offsets from the
// centre, and the box that the listing shows (the section box in a
// profile, the vertices' extent in map view).
struct SectorVertices {
    std::vector<Vertex> raw, offset;
    double box[4] = {0.0, 0.0, 0.0, 0.0};
};

SectorVertices sector_vertices(const SectorTable& sectors, int n, bool profile, double ch, double cv,
                               const double (&section_box)[4]) {
    const double d = 360.0 / n;
    SectorVertices sv;
    std::vector<Vertex>& raw = sv.raw;
    std::vector<Vertex>& offset = sv.offset;
    double(&box)[4] = sv.box;
    raw.resize(static_cast<std::size_t>(n));
    offset.resize(static_cast<std::size_t>(n));
    std::copy(std::begin(section_box), std::end(section_box), box);
    bool any = false;
    for (int s = 1; s <= n; ++s) {
        const Sector& e = sectors[static_cast<std::size_t>(s - 1)];
        if (e.time_point <= -99) continue;
        const double m = (d / 2.0 + (s - 1) * d) * degree;
        const double r = e.radius;
        Vertex& o = offset[static_cast<std::size_t>(s - 1)];
        o = {r * std::cos(m), r * std::sin(m)};
        raw[static_cast<std::size_t>(s - 1)] = {ch + o.x, profile ? cv + o.y : cv - o.y};
        if (!profile) {
            const Vertex& v = raw[static_cast<std::size_t>(s - 1)];
            if (!any) {
                box[0] = box[1] = v.x;
                box[2] = box[3] = v.y;
                any = true;
            }
            box[0] = std::min(box[0], v.x);
            box[1] = std::max(box[1], v.x);
            box[2] = std::min(box[2], v.y);
            box[3] = std::max(box[3], v.y);
        }
    }
    if (!profile && !any) box[0] = box[1] = box[2] = box[3] = 0.0;
    return sv;
}

// The listing's polygon heading: the time step, the box and the column
// names of the sector lines.
void write_polygon_heading(int lu, int time_point, const double (&box)[4], int orientation, bool profile) {
    static const Format f_title =
        Format::compile("(12X,' COORDINATES OF POLYGONS FOR ZONES OF TRANSPORT AT TIME STEP ',I10)");
    static const Format f_box_heads = Format::compile("(5X,4(A20,1X))");
    static const Format f_box = Format::compile("(5X,4(F20.5,1X))");
    static const Format f_heads = Format::compile("(5X,3(A10,1X),3(A20,1X))");
    rule96(lu);
    write_formatted(lu, f_title, time_point);
    write_formatted(lu, f_box_heads, "MINIMUM X COORDINATE", "MAXIMUM X COORDINATE", "MINIMUM Y COORDINATE",
                    "MAXIMUM Y COORDINATE");
    write_formatted(lu, f_box, box[0], box[1], box[2], box[3]);
    const char* h_head = orientation == 2 ? "Y_COORDINATE" : "X_COORDINATE";
    const char* v_head = profile ? "Z_COORDINATE" : "Y_COORDINATE";
    write_formatted(lu, f_heads, "TIME_STEP", "SECTOR", "PARTICLE", h_head, v_head, "SECTOR RADIUS");
}

// The label candidate of a polygon: the (clipped) vertex of the largest
// sector of the polygon's own time point.
struct LabelCandidate {
    bool have_label = false;
    Vertex candidate;
};

// The sectors' vertices: each listed with its steps, one ring line on the
// arcs file (closed on the first vertex), a point and a particle record.
LabelCandidate write_sector_vertices(int lu, const ZotFiles& files, int time_point, const SectorTable& sectors,
                                     const AttributeTable& table, const SectorVertices& sv, bool profile, double ch,
                                     double cv, double right, double top) {
    static const Format f_sector = Format::compile("(5X,3(I10,1X),3(F20.3,1X))");
    static const Format f_pair = Format::compile("(10X,A,2(F20.3,1X))");
    static const Format f_id = Format::compile("(I11)");
    const int n = static_cast<int>(sv.raw.size());  // the accepted sector count
    const int zotarcs = files[6].unit, timpnts = files[4].unit, timatr = files[2].unit;
    bool first = true;
    Vertex first_vertex;
    double largest = -1.0e7;
    LabelCandidate label;
    bool& have_label = label.have_label;
    Vertex& candidate = label.candidate;
    for (int s = 1; s <= n; ++s) {
        const Sector& e = sectors[static_cast<std::size_t>(s - 1)];
        if (e.time_point <= -99) continue;
        write_formatted(lu, f_sector, e.time_point, s, e.particle, e.h, e.v, e.radius);
        const Vertex& o = sv.offset[static_cast<std::size_t>(s - 1)];
        Vertex v = sv.raw[static_cast<std::size_t>(s - 1)];
        write_formatted(lu, f_pair, "CELL CENTER COORDINATES     ", ch, cv);
        write_formatted(lu, f_pair, "CALCULATED VERTEX OFFSET    ", o.x, o.y);
        write_formatted(lu, f_pair, "CALCULATED COORDINATES      ", v.x, v.y);
        if (profile) clip(ch, cv, right, top, v);
        write_formatted(lu, f_pair, "POLYGON VERTEX COORDINATES  ", v.x, v.y);
        write_blank_lines(lu, 2);

        if (first) {
            write_formatted(zotarcs, f_id, time_point);
            first_vertex = v;
            first = false;
        }
        write_formatted(zotarcs, xy_line(), v.x, v.y);

        if (e.radius > largest && e.time_point == time_point) {
            largest = e.radius;
            candidate = v;
            have_label = true;
            write_formatted(lu, f_pair, "POLYGON LABEL COORDINATES   ", v.x, v.y);
        }

        write_formatted(timpnts, id_xy_line(), e.particle, v.x, v.y);
        write_particle_record(timatr, table, e.particle);
    }
    rule96(lu);
    if (!first) write_formatted(zotarcs, xy_line(), first_vertex.x, first_vertex.y);
    write_text(zotarcs, "END");
    return label;
}

}  // namespace

void output_zot(int lu, const ZotFiles& files, int polygon, int time_point, std::span<float> covpmr,
                float centre_h, float centre_v, const SectorTable& sectors, const AttributeTable& table) {
    write_blank_lines(lu, 2);
    gis::write_banner(lu, package_title, "GIS ZOT MODULE");
    const int n = static_cast<int>(pmr(covpmr).sectors());
    if (n < 1 || n > max_sectors) return;  // pelzot stores only an accepted count
    const int orientation = static_cast<int>(pmr(covpmr).orientation());
    const bool profile = orientation == 1 || orientation == 2;
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    const double right = pmr(covpmr).zot_second_lower();
    const double top =
        static_cast<double>(pmr(covpmr).zot_first_upper()) - static_cast<double>(pmr(covpmr).zot_first_lower());
    const double ch = centre_h, cv = centre_v;

    const double section_box[4] = {pmr(covpmr).zot_second_upper(), right, 0.0, top};
    const SectorVertices sv = sector_vertices(sectors, n, profile, ch, cv, section_box);
    write_polygon_heading(lu, time_point, sv.box, orientation, profile);
    const LabelCandidate found =
        write_sector_vertices(lu, files, time_point, sectors, table, sv, profile, ch, cv, right, top);

    Vertex label{ch, cv};
    if (time_point >= 1 && found.have_label) {
        const Vertex& candidate = found.candidate;
        label = {ch + 0.999 * (candidate.x - ch), cv + 0.999 * (candidate.y - cv)};
        if (profile) clip(ch, cv, right, top, label);
    }
    write_formatted(files[5].unit, id_xy_line(), polygon, label.x, label.y);
    write_formatted(files[3].unit, two_integers(), polygon, time_point);
}

namespace {

// Label points by polygon number.
int read_labels(int lu, const ZotFile& file, std::map<std::int64_t, Vertex>& labels) {
    std::string name = file.name;
    int unit = file.unit, kind = 1, prompt = 1;
    if (open_file(unit, name, kind, prompt) != 0) return shape_failed(lu, "");
    for (;;) {
        std::string line;
        try {
            if (!next_line(unit, line)) break;
        } catch (const platform::IoError&) {
            close_file(name);
            return shape_failed(lu, " Unable to read line from ZOT label point file");
        }
        if (holds_end(line)) break;
        std::int32_t p = 0;
        double x = 0, y = 0;
        bool ok = false;
        try {
            platform::StringLines text(line);
            platform::ListReader in(text);
            ok = in.i(p) && in.d(x) && in.d(y);
        } catch (const platform::IoError&) {
            ok = false;
        }
        if (!ok) {
            close_file(name);
            return shape_failed(lu, " Unable to read from line in ZOT label point file");
        }
        labels[p] = {x, y};
    }
    if (close_file(name) != 0) return shape_failed(lu, "");
    return 0;
}

// Vertex rings in file order; ring k goes with label point k.
int read_rings(int lu, const ZotFile& file, std::vector<std::vector<Vertex>>& rings) {
    std::string name = file.name;
    int unit = file.unit, kind = 1, prompt = 1;
    if (open_file(unit, name, kind, prompt) != 0) return shape_failed(lu, "");
    const auto unreadable = [&] {
        close_file(name);
        return shape_failed(lu, " Unable to read line from ZOT arc file");
    };
    const auto undecodable = [&] {
        close_file(name);
        return shape_failed(lu, " Unable to read from line in ZOT arc file");
    };
    for (;;) {
        std::string line;
        try {
            if (!next_line(unit, line)) break;
        } catch (const platform::IoError&) {
            return unreadable();
        }
        if (holds_end(line)) continue;
        try {
            platform::StringLines text(line);
            platform::ListReader in(text);
            std::int32_t id = 0;
            if (!in.i(id)) return undecodable();
        } catch (const platform::IoError&) {
            return undecodable();
        }
        std::vector<Vertex>& ring = rings.emplace_back();
        for (;;) {
            try {
                if (!next_line(unit, line)) break;
            } catch (const platform::IoError&) {
                return unreadable();
            }
            if (holds_end(line)) break;
            Vertex v;
            bool ok = false;
            try {
                platform::StringLines text(line);
                platform::ListReader in(text);
                ok = in.d(v.x) && in.d(v.y);
            } catch (const platform::IoError&) {
                ok = false;
            }
            if (!ok) return undecodable();
            ring.push_back(v);
        }
    }
    if (close_file(name) != 0) return shape_failed(lu, "");
    return 0;
}

// The polygon generate file, the last polygon first.
int write_polygons(int lu, ZotFile& file, const std::map<std::int64_t, Vertex>& labels,
                   const std::vector<std::vector<Vertex>>& rings) {
    file.name = "zotpoly";
    gis::OutputFile poly{file.name, file.unit};
    if (gis::create_new(poly) != 0) return shape_failed(lu, "");
    file.name = poly.name;
    for (std::size_t k = rings.size(); k >= 1; --k) {
        const auto found = labels.find(static_cast<std::int64_t>(k));
        const Vertex label = found == labels.end() ? Vertex{} : found->second;
        write_formatted(poly.unit, id_xy_line(), static_cast<std::int64_t>(k), label.x, label.y);
        for (const Vertex& v : rings[k - 1]) write_formatted(poly.unit, xy_line(), v.x, v.y);
        write_text(poly.unit, "END");
    }
    write_text(poly.unit, "END");
    if (close_file(poly.name) != 0) return shape_failed(lu, "");
    return 0;
}

// The polygon attribute records, reversed to follow zotpoly.
int reverse_attributes(int lu, ZotFile& file) {
    std::string name = file.name;
    const int unit0 = file.unit;
    write_text(screen, std::string(10, ' ') + " Opening file " + padded(name, 80));
    int unit = unit0, kind = 1, prompt = 1;
    if (open_file(unit, name, kind, prompt) != 0) return shape_failed(lu, "");
    std::vector<std::array<std::int32_t, 2>> records;
    for (;;) {
        std::string line;
        try {
            if (!next_line(unit, line)) break;
        } catch (const platform::IoError&) {
            close_file(name);
            return shape_failed(lu, " Unable to read line from ZOT polygon attribute file");
        }
        std::array<std::int32_t, 2> r{0, 0};
        bool ok = false;
        try {
            platform::StringLines text(line);
            platform::ListReader in(text);
            ok = in.i(r[0]) && in.i(r[1]);
        } catch (const platform::IoError&) {
            ok = false;
        }
        if (!ok) {
            close_file(name);
            return shape_failed(lu, " Unable to read from line in ZOT polygon attribute file");
        }
        records.push_back(r);
    }
    if (close_file(name) != 0) return shape_failed(lu, "");
    gis::OutputFile atr{name, unit0};
    if (gis::create_new(atr) != 0) return shape_failed(lu, "");
    file.name = atr.name;
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        write_formatted(atr.unit, two_integers(), (*it)[0], (*it)[1]);
    if (close_file(atr.name) != 0) return shape_failed(lu, "");
    return 0;
}

}  // namespace

int shape_zot(int lu, ZotFiles& files) {
    gis::write_banner(lu, package_title, "SHAPE ZOT MODULE");
    std::map<std::int64_t, Vertex> labels;
    if (read_labels(lu, files[5], labels) != 0) return 1;
    std::vector<std::vector<Vertex>> rings;
    if (read_rings(lu, files[6], rings) != 0) return 1;
    if (write_polygons(lu, files[6], labels, rings) != 0) return 1;
    return reverse_attributes(lu, files[3]);
}

}  // namespace converter::particles
