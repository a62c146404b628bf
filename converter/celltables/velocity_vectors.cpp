// The velocity-vector line coverage: for every cell of a map view or of a
// profile along a row or a column, a short line centred on the cell in the
// direction of the average linear velocity, whose length grows with the
// speed arithmetically or logarithmically.  The velocities come from the
// face flows, the saturated thickness (heads, cell tops and bottoms), the
// cell widths and the porosity; the lines go to the generate file "arcs",
// one attribute record per line to "veloitem", and the commands that build
// the coverage and join the table to "arccmd".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/framework/coverage_parameters.hpp"
#include "converter/framework/item_files.hpp"
#include "converter/framework/text_lines.hpp"
#include "converter/framework/parameters_file.hpp"
#include "converter/geometry/gisout.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace converter {

using namespace celltables;

namespace {

const std::string word = "Pelvel_Subroutine";

// Magnitudes below this are written as this, with their sign.
constexpr float thresd = 1.0E-10f;
// The smallest meaningful speed or scale factor.
constexpr float tiny = 1.0E-36f;
// The start value of every minimum.
constexpr float no_minimum = 9.9E+19f;
constexpr float radians_per_degree = 0.01745329f;
// End points closer than this in x and in y make a coincident vector.
constexpr float coincidence = 1.0E-4f;
// Words of the velocity attribute block per cell.
constexpr std::size_t words_per_cell = 8;

std::int64_t magnitude(std::int32_t v) { return v < 0 ? -static_cast<std::int64_t>(v) : v; }

// A speed: the square root of the sum of the two squares, each square
// rounded to single precision first.
float speed(float a, float b) {
    const float a2 = a * a;
    const float b2 = b * b;
    return std::sqrt(a2 + b2);
}

// A written magnitude: a value that is not 0 but no larger than the floor
// takes the floor with its own sign.
float floored(float v) {
    if (v != 0.0f && std::fabs(v) <= thresd) return v < 0.0f ? -thresd : thresd;
    return v;
}

std::string g10(float v) { return real_field(static_cast<double>(v), "G10.3"); }

// 15 blanks, the label padded to 25 characters (a longer one as it is) and
// the values in G10.3.
void write_values_line(int lu, std::string_view label, std::initializer_list<float> values) {
    std::string line = std::string(15, ' ') + (label.size() < 25 ? padded(label, 25) : std::string(label));
    for (float v : values) line += g10(v);
    write_text(lu, line);
}

// 15 blanks, a 25-character label and a speed in F16.8.
void write_speed_line(int lu, std::string_view label, float v) {
    write_text(lu, std::string(15, ' ') + padded(label, 25) + real_field(static_cast<double>(v), "F16.8"));
}

void write_long_rule(int lu) { write_text(lu, std::string(10, ' ') + std::string(130, '-')); }

// Head lines of a table: the labels of each line right-aligned in their
// column widths, after 10 blanks.
void write_heads(int lu, std::initializer_list<std::pair<std::string_view, std::size_t>> columns) {
    std::string line(10, ' ');
    for (const auto& [text, width] : columns)
        line += std::string(width > text.size() ? width - text.size() : 0, ' ') + std::string(text);
    write_text(lu, line);
}

struct Counts {
    std::int64_t cells = 0;
    std::int64_t inactive = 0;
    std::int64_t dry = 0;
    std::int64_t noflow = 0;
    std::int64_t no_thickness = 0;
    std::int64_t two_faces = 0;
    std::int64_t no_flow_through = 0;
    std::int64_t too_little = 0;
    std::int64_t right = 0;
    std::int64_t front = 0;
    std::int64_t lower = 0;
};

struct Extremes {
    float max_speed = 0.0f;
    std::int64_t max_row = 0;
    std::int64_t max_column = 0;
    float min_speed = no_minimum;
    void see_max(float s, int i, int j) {
        if (s > max_speed) {
            max_speed = s;
            max_row = i;
            max_column = j;
        }
    }
    void see_min(float s) {
        if (s > tiny && s < min_speed) min_speed = s;
    }
};

// The vector length scale: the multiplier M and, for logarithmic scaling,
// the shift factor F that lifts the smallest speed above 1.
struct Scale {
    float m = 1.0f;
    bool logarithmic = false;
    float shift = 1.0f;

    Scale(float v, float min_speed) {
        m = v;
        if (std::fabs(m) <= tiny) m = 1.0f;
        logarithmic = m < 0.0f;
        if (logarithmic) {
            m = std::fabs(m);
            const float lg = std::log10(min_speed);
            if (lg < 0.0f) shift = std::pow(10.0f, static_cast<float>(static_cast<int>(std::fabs(lg) + 1.5f)));
        }
    }
    // The multiplier Mf of a speed s > 0; the half-length is Mf x s.
    float mf(float s) const { return logarithmic ? std::log10(s * shift) * m / s : m; }
};

// The offset of the head point from the centre for a vector of half-length
// h along the velocity (u, w): its angle t from the u axis is taken from
// |w / u| and the signs place it in its quadrant.
struct Offset {
    float du = 0.0f;
    float dw = 0.0f;
    float angle = 0.0f;  // degrees, 0 when u is 0
};
Offset offset_of(float u, float w, float h) {
    Offset o;
    float t = 0.0f;
    if (u != 0.0f) {
        t = std::atan(std::fabs(w / u));
        o.angle = t / radians_per_degree;
    }
    if (u > 0.0f || u < 0.0f) {
        const float sign = u > 0.0f ? 1.0f : -1.0f;
        if (w > 0.0f) {
            o.du = sign * (h * std::cos(t));
            o.dw = h * std::sin(t);
        } else if (w < 0.0f) {
            o.du = sign * (h * std::cos(t));
            o.dw = -(h * std::sin(t));
        } else {
            o.du = sign * h;
            o.dw = 0.0f;
        }
    } else {
        if (w > 0.0f) o.dw = h;
        if (w < 0.0f) o.dw = -h;
    }
    return o;
}

// The six velocities and speeds of one cell.
struct Velocity {
    float vx = 0, vy = 0, vz = 0, sxy = 0, sxz = 0, syz = 0;
    void floor() {
        vx = floored(vx);
        vy = floored(vy);
        vz = floored(vz);
        sxy = floored(sxy);
        sxz = floored(sxz);
        syz = floored(syz);
    }
};

void store(std::span<float> atrb, std::int64_t n, const Velocity& v) {
    const std::size_t at = static_cast<std::size_t>(n - 1) * words_per_cell;
    atrb[at] = v.vx;
    atrb[at + 1] = v.vy;
    atrb[at + 2] = v.vz;
    atrb[at + 3] = v.sxy;
    atrb[at + 4] = v.sxz;
    atrb[at + 5] = v.syz;
}

Velocity load(std::span<const float> atrb, std::int64_t n) {
    const std::size_t at = static_cast<std::size_t>(n - 1) * words_per_cell;
    return {atrb[at], atrb[at + 1], atrb[at + 2], atrb[at + 3], atrb[at + 4], atrb[at + 5]};
}

// Everything the two passes read.
struct Grid {
    int nlay = 0, nrow = 0, ncol = 0;
    std::span<const std::int32_t> laytyp;
    std::span<const float> delx;
    std::span<std::int32_t> ibound;
    std::span<const float> frf, fff, flf, head, ztop, zbot, poro;
    float noflow = 0, dry = 0;

    std::size_t at(int j, int i, int k) const { return cell_index(j, i, k, nrow, ncol); }
    float delr(int j) const { return delx[static_cast<std::size_t>(j - 1)]; }
    float delc(int i) const { return delx[static_cast<std::size_t>(ncol + i - 1)]; }
    // The level that bounds the saturated thickness: the head, or the cell
    // top in a layer whose type code is 0 or 2.
    float level(int j, int i, int k) const {
        const std::int32_t type = laytyp[static_cast<std::size_t>(k - 1)];
        return type == 0 || type == 2 ? ztop[at(j, i, k)] : head[at(j, i, k)];
    }
    // Flows through the two faces of an axis, averaged; the face beyond the
    // grid edge carries nothing.  A grid of one column, one row or one
    // layer has no flow term of that axis: its array holds only the fill
    // value of the flow reader (the no-flow head), which is no flow, so the
    // axis carries nothing either.
    float flow_x(int j, int i, int k) const {
        if (ncol < 2) return 0.0f;
        return (frf[at(j, i, k)] + (j > 1 ? frf[at(j - 1, i, k)] : 0.0f)) / 2.0f;
    }
    float flow_y(int j, int i, int k) const {
        if (nrow < 2) return 0.0f;
        return (fff[at(j, i, k)] + (i > 1 ? fff[at(j, i - 1, k)] : 0.0f)) / 2.0f;
    }
    float flow_z(int j, int i, int k) const {
        if (nlay < 2) return 0.0f;
        return (flf[at(j, i, k)] + (k > 1 ? flf[at(j, i, k - 1)] : 0.0f)) / 2.0f;
    }
};

// A velocity component: the flow over porosity and area; 0 for a face of
// no area and for a cell whose porosity is not above 0 (which would give no
// finite velocity).
float velocity(float q, float porosity, float area) {
    if (area == 0.0f || !(porosity > 0.0f)) return 0.0f;
    return q / porosity / area;
}

void note_porosity(int lu, const Grid& g, int i, int j, int k, std::int64_t ib) {
    if (!(g.poro[g.at(j, i, k)] > 0.0f))
        write_class_line(lu, "POROSITY NOT ABOVE ZERO", {i, j, k, ib});
}

// The output files.
struct Files {
    gis::OutputFile items{"veloitems", 91};
    gis::OutputFile data{"veloitem", 92};
    gis::OutputFile arcs{"arcs", 93};
    gis::OutputFile command{"arccmd", 94};
};

std::vector<gis::Item> velocity_items(std::string_view coverage, int nlay, int nrow, int ncol) {
    const int dr = gis::digit_width(nrow);
    const int dc = gis::digit_width(ncol);
    const int dl = gis::digit_width(nlay);
    const int ds = static_cast<int>(std::to_string(static_cast<std::int64_t>(nrow) * ncol).size());
    std::vector<gis::Item> items{gis::user_id_item(coverage),
                                 {"ROWCOL", 'C', dr + dc, dr + dc, 0},
                                 {"ROW", 'I', dr, dr, 0},
                                 {"COLUMN", 'I', dc, dc, 0},
                                 {"LAYER", 'I', dl, dl, 0},
                                 {"SEQNUM", 'I', ds, ds, 0},
                                 {"IBOUND", 'I', 10, 10, 0}};
    for (const char* name : {"XVELOCITY", "YVELOCITY", "ZVELOCITY", "XY-SPEED", "XZ-SPEED", "YZ-SPEED"})
        items.push_back({name, 'F', 8, 16, 10});
    return items;
}

// One drawn vector: the arc from the tail to the head point, then its
// attribute record with the floored values.
void write_arc(const Files& files, const std::string& rowcol, float tx, float ty, float hx, float hy) {
    gis::write_line(files.arcs.unit, rowcol);
    gis::write_vertex(files.arcs.unit, static_cast<double>(tx), static_cast<double>(ty));
    gis::write_vertex(files.arcs.unit, static_cast<double>(hx), static_cast<double>(hy));
    gis::write_end(files.arcs.unit);
}

void write_record(const Files& files, const std::string& rowcol, int i, int j, std::int64_t layer,
                  std::int64_t seq, std::int64_t ib, const Velocity& v) {
    gis::AttributeRecord rec;
    rec.a(rowcol).a(rowcol).i(i).i(j).i(layer).i(seq).i(ib);
    for (float x : {v.vx, v.vy, v.vz, v.sxy, v.sxz, v.syz}) rec.r(static_cast<double>(x), "F16.10");
    rec.write(files.data.unit);
}

void write_coincident(int lu, int i, int j, std::int64_t layer, std::int64_t ib) {
    write_text(lu, std::string(10, ' ') + int_field(i, 10) + int_field(j, 10) + int_field(layer, 10) +
                       int_field(ib, 10) + " ##---> CONCIDENT VECTOR IN CELL <---##");
}

// ---- Map view ---------------------------------------------------------------

struct MapRun {
    const Grid& g;
    View view;
    int lu;
    Counts counts;
    Extremes extremes;

    int first_layer() const { return view.o == 0 || view.o == 4 ? view.s : 1; }
    int last_layer() const { return view.o == 0 || view.o == 4 ? view.s : g.nlay; }

    // First pass over the examined layers of (i, j): lists and marks the
    // layers that do not count, and returns the total saturated thickness
    // of those that do.
    float first_pass(int i, int j) {
        float total = 0.0f;
        for (int k = first_layer(); k <= last_layer(); ++k) {
            const std::size_t c = g.at(j, i, k);
            const std::int64_t ib = magnitude(g.ibound[c]);
            if (ib == 0) {
                ++counts.inactive;
                write_class_line(lu, "INACTIVE CELL", {i, j, k, ib});
                continue;
            }
            if (view.o == 5 && ib != view.s) {
                write_class_line(lu, "WRONG CELL IBOUND", {i, j, k, ib});
                continue;
            }
            const float h = g.head[c];
            if (h == g.noflow) {
                ++counts.noflow;
                write_class_line(lu, "NOFLOW CELL", {i, j, k, ib});
                g.ibound[c] = 0;
                continue;
            }
            if (h == g.dry) {
                ++counts.dry;
                write_class_line(lu, "DRY CELL", {i, j, k, ib});
                g.ibound[c] = 0;
                continue;
            }
            write_class_line(lu, "CELL", {i, j, k, ib});
            const float top = g.ztop[c];
            const float bottom = g.zbot[c];
            write_values_line(lu, "HEAD  TOP  BOTTOM", {h, top, bottom});
            const float level = g.level(j, i, k);
            if (level >= top) {
                total += top - bottom;
            } else if (level > bottom) {
                total += level - bottom;
            } else {
                ++counts.no_thickness;
            }
            if (view.o != 5) break;
        }
        return total;
    }

    // Second pass: the flows and velocities of the layers that count.  In
    // orientation 5 each layer's flows are weighted by its share b / B of the
    // saturated thickness, so that the velocities are the thickness-weighted
    // averages of the layer velocities.
    Velocity second_pass(int i, int j, float total, std::int64_t& layer, std::int64_t& ib_kept) {
        float qx = 0.0f, qy = 0.0f, qz = 0.0f;
        float wqx = 0.0f, wqy = 0.0f;
        Velocity v;
        bool kept = false;
        for (int k = first_layer(); k <= last_layer(); ++k) {
            const std::size_t c = g.at(j, i, k);
            const std::int64_t ib = magnitude(g.ibound[c]);
            if (!kept) {
                // A cell in which no layer counts shows the last layer
                // examined.
                layer = k;
                ib_kept = ib;
            }
            if (view.o == 4 && ib == 0) break;
            if ((view.o == 5 && ib != view.s) || ib == 0 || g.head[c] == g.noflow || g.head[c] == g.dry) continue;
            const float top = g.ztop[c];
            const float bottom = g.zbot[c];
            const float level = g.level(j, i, k);
            const float b = level >= top ? top - bottom : level > bottom ? level - bottom : 0.0f;
            const float ax = b * g.delc(i);
            const float ay = b * g.delr(j);
            const float az = g.delc(i) * g.delr(j);
            write_values_line(lu, "FACE WIDTH", {g.delc(i), g.delr(j), az});
            write_values_line(lu, "FACE SATURATED AREA", {ax, ay, az, b, total});
            float fx = g.flow_x(j, i, k);
            // Subtracted from 0 so that no flow is +0, not -0.
            float fy = 0.0f - g.flow_y(j, i, k);
            const float fz = 0.0f - g.flow_z(j, i, k);
            qx += fx;
            qy += fy;
            qz += fz;
            if (qx == 0.0f) ++counts.right;
            if (qy == 0.0f) ++counts.front;
            if (qz == 0.0f) ++counts.lower;
            if (qx == 0.0f && qy == 0.0f) ++counts.two_faces;
            write_values_line(lu, "FLOW", {qx, qy, qz});
            if (view.o == 5) {
                // B is 0 only when every matching layer is without saturated
                // thickness; such layers have no face area and add nothing.
                const float share = total > 0.0f ? b / total : 0.0f;
                fx *= share;
                fy *= share;
                wqx += fx;
                wqy += fy;
                write_values_line(lu, "FLOW                          WEIGHTED FLOW            ", {wqx, wqy, qz});
            }
            const float porosity = g.poro[c];
            note_porosity(lu, g, i, j, k, ib);
            v.vx += velocity(fx, porosity, ax);
            v.vy += velocity(fy, porosity, ay);
            v.vz = velocity(qz, porosity, az);
            if (!kept) {
                layer = k;
                ib_kept = ib;
                kept = true;
            }
            if (view.o != 5) break;
        }
        return v;
    }
};

// ---- Output of the end of the run ----------------------------------------------------

std::string i10(std::int64_t n) { return int_field(n, 10); }
std::string g16(float v) { return real_field(static_cast<double>(v), "G16.6"); }

void write_summary(int lu, const std::string& coverage, View view, const Counts& c, const Extremes& e,
                   const Scale& scale) {
    const std::string two = view.o == 1   ? " cells with ommited (no flow right and lower faces)"
                            : view.o == 2 ? " cells with ommited (no flow front and lower faces)"
                                          : " cells with ommited (no flow right and front faces)";
    const std::string no_flow_line = "      ." + i10(c.no_flow_through) + " cells were ommited (no flow through cell)";
    auto lines = [&](int unit, const std::string& head, bool with_no_flow) {
        write_text(unit, head);
        write_text(unit, "      ." + i10(c.cells) + " cells");
        write_text(unit, "      ." + i10(c.inactive) + " cells were ommited (ibound = 0)");
        write_text(unit, "      ." + i10(c.dry) + " cells were ommited (dry)");
        write_text(unit, "      ." + i10(c.noflow) + " cells were ommited (noflow)");
        write_text(unit, "      ." + i10(c.no_thickness) + " cells were ommited (saturated thickness = 0)");
        write_text(unit, "      ." + i10(c.two_faces) + two);
        if (with_no_flow) write_text(unit, no_flow_line);
        write_text(unit, "      ." + i10(c.too_little) + " cells were ommited (too little flow through cell)");
        write_text(unit, "      ." + i10(c.no_flow_through + c.too_little) +
                             " total cells with ommited (no flow through faces)");
        write_text(unit, "      ." + i10(c.right) + " cells with no flow through right face of cell");
        write_text(unit, "      ." + i10(c.front) + " cells with no flow through front face of cell");
        write_text(unit, "      ." + i10(c.lower) + " cells with no flow through lower face of cell");
        write_text(unit, "      ." + g16(e.min_speed) + " minimum speed in cells ");
        write_text(unit, "      ." + g16(e.max_speed) + " maximum speed in cells ");
        write_text(unit, "      ." + i10(e.max_row) + " row contains maximum speed ");
        write_text(unit, "      ." + i10(e.max_column) + " column contains maximum speed ");
        write_text(unit, "      ." + g16(scale.m) + " vector multipler ");
    };
    lines(platform::screen_unit, "      .Velocity vector line coverage " + coverage + " consists of ", true);
    lines(lu, "      .Cell-by-cell velocity term file " + coverage + " consists of ", false);
}

// The command that joins the table: the user-identifier item written with
// "-ID".
std::string join_key(std::string_view coverage) {
    std::string key = gis::user_id_name(coverage);
    if (key.size() >= 3 && key.compare(key.size() - 3, 3, "-id") == 0) key.replace(key.size() - 3, 3, "-ID");
    return key;
}

void check_inputs(View view, int nlay, int nrow, int ncol, std::span<const float> covpmr, const Grid& g,
                  std::span<const std::int32_t> laytyp, std::span<const float> delx) {
    if (covpmr.size() < 30) platform::bad_value("The velocity vectors need 30 coverage parameters");
    if (nlay < 1 || nrow < 1 || ncol < 1)
        platform::bad_value("The velocity vectors cannot be drawn for a grid of " + std::to_string(nlay) +
                            " layers, " + std::to_string(nrow) + " rows and " + std::to_string(ncol) + " columns");
    auto selection = [&](const std::string& what, int limit) {
        if (view.s < 1 || view.s > limit)
            platform::bad_value("The velocity vectors in orientation " + std::to_string(view.o) + " need " + what +
                                " from 1 to " + std::to_string(limit) + "; the selection is " +
                                std::to_string(view.s));
    };
    switch (view.o) {
        case 0:  // the layer is resolved before the check
        case 4: selection("a layer", nlay); break;
        case 1: selection("a row", nrow); break;
        case 2: selection("a column", ncol); break;
        case 5:
        case 6: break;
        default:
            platform::bad_value("The velocity vectors cannot be drawn in orientation " + std::to_string(view.o) +
                                ": the orientations are 0, 1, 2, 4, 5 and 6");
    }
    const std::int64_t nrcl = cell_count(nlay, nrow, ncol);
    auto need = [&](std::size_t size, std::int64_t words, const std::string& what) {
        if (static_cast<std::int64_t>(size) < words)
            platform::bad_value("The " + what + " array of the velocity vectors holds fewer words than it needs");
    };
    need(g.ibound.size(), nrcl, "IBOUND");
    need(g.frf.size(), nrcl, "right-face flow");
    need(g.fff.size(), nrcl, "front-face flow");
    need(g.flf.size(), nrcl, "lower-face flow");
    need(g.head.size(), nrcl, "head");
    need(g.ztop.size(), nrcl, "cell top");
    need(g.zbot.size(), nrcl, "cell bottom");
    need(g.poro.size(), nrcl, "porosity");
    need(laytyp.size(), nlay, "layer-type");
    need(delx.size(), static_cast<std::int64_t>(nrow) + ncol, "cell width");
}

}  // namespace

namespace {

// What the map-view and the profile drawings of the vectors share: the
// grid, the view and the placing of the coverage, the output files, and
// the counts, extremes and scale that the summary reports.
struct VectorRun {
    int lu;
    const Grid& g;
    const View& view;
    int nlay, nrow, ncol;
    std::span<float> atrb;
    float scale_factor, m, rotation, x0, y0, datum, f, fz;
    Files& files;
    Counts counts;
    Extremes extremes;
    Scale scale;
};

// The cell conditions of a map view: the face velocities and speeds of
// each cell, kept in the attribute block, and the scale of the vectors.
void map_conditions(VectorRun& r) {
    int lu = r.lu;
    const Grid& g = r.g;
    const View& view = r.view;
    const int nrow = r.nrow, ncol = r.ncol;
    std::span<float> atrb = r.atrb;
    const float scale_factor = r.scale_factor;
    float min_for_scale = no_minimum;
    Counts& counts = r.counts;
    Extremes& extremes = r.extremes;
    Scale& scale = r.scale;
    const std::string what = view.o == 5   ? "for ibound value " + i10(view.s) + " now..."
                             : view.o == 6 ? std::string("for uppermost active cell now...")
                                           : "for layer " + i10(view.s) + " now...";
    write_text(platform::screen_unit, "      .Processing velocity vectors " + what);
    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(40, ' ') +
                       (view.o == 5   ? " CELLS CONDITIONS FOR SPECIFIED IBOUND"
                        : view.o == 6 ? " CELLS CONDITIONS FOR UPPERMOST ACTIVE CELL"
                        : view.o == 0 ? " CELLS CONDITIONS FOR LAYER " + i10(view.s)
                                      : std::string(" CELLS CONDITIONS FOR SPECIFIED LAYER ")));
    write_rule(lu);
    write_text(lu, std::string(40, ' ') + "       ROW    COLUMN     LAYER    IBOUND");
    write_rule(lu);

    MapRun run{g, view, lu, {}, {}};
    std::int64_t n = 0;
    for (int i = 1; i <= nrow; ++i) {
        for (int j = 1; j <= ncol; ++j) {
            ++n;
            const float total = run.first_pass(i, j);
            std::int64_t layer = 0;
            std::int64_t ib = 0;
            Velocity v = run.second_pass(i, j, total, layer, ib);
            write_values_line(lu, "FACE VELOCITIES", {v.vx, v.vy, v.vz});
            v.sxy = speed(v.vx, v.vy);
            v.sxz = speed(v.vx, v.vz);
            v.syz = speed(v.vy, v.vz);
            write_speed_line(lu, "XYFACE SPEED", v.sxy);
            run.extremes.see_max(v.sxy, i, j);
            run.extremes.see_min(v.sxy);
            store(atrb, n, v);
            const std::size_t at = static_cast<std::size_t>(n - 1) * words_per_cell;
            atrb[at + 6] = static_cast<float>(layer);
            atrb[at + 7] = static_cast<float>(ib);
        }
    }
    write_rule(lu);
    counts = run.counts;
    extremes = run.extremes;
    counts.cells = n;
    min_for_scale = extremes.min_speed;
    scale = Scale(scale_factor, min_for_scale);
}

// The drawing of a map view: one arc per cell with flow through it, from
// the velocities kept by map_conditions.
void map_drawing(VectorRun& r) {
    int lu = r.lu;
    const Grid& g = r.g;
    const View& view = r.view;
    const int nrow = r.nrow, ncol = r.ncol;
    std::span<float> atrb = r.atrb;
    const float m = r.m, rotation = r.rotation, x0 = r.x0, y0 = r.y0;
    Files& files = r.files;
    Counts& counts = r.counts;
    const Scale& scale = r.scale;
    std::int64_t n = 0;
    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(40, ' ') + " CELL VELOCITY IN MAPVIEW" +
                       (view.o == 5   ? " FOR SPECIFIED IBOUND " + i10(view.s)
                        : view.o == 6 ? std::string(" FOR UPPERMOST ACTIVE CELL ")
                                      : " FOR LAYER " + i10(view.s)));
    if (view.o == 6) {
        write_long_rule(lu);
    } else {
        write_rule(lu);
    }
    write_heads(lu, {{"", 40}, {"X", 11}, {"Y", 11}, {"Z", 11}, {"X-Y", 11}, {"X-Y", 11}, {"VECTOR", 11}, {"", 11}});
    write_heads(lu, {{"       ROW    COLUMN     LAYER    IBOUND", 40}, {"VELOCITY", 11}, {"VELOCITY", 11},
                     {"VELOCITY", 11}, {"SPEED", 11}, {"DISTANCE", 11}, {"MULTIPLIER", 11}, {"ANGLE", 11}});
    write_long_rule(lu);

    // Cell centres, from the west and the north edges of the grid.
    std::vector<float> xc(static_cast<std::size_t>(ncol));
    std::vector<float> yc(static_cast<std::size_t>(nrow));
    float sum = 0.0f;
    for (int j = 1; j <= ncol; ++j) {
        xc[static_cast<std::size_t>(j - 1)] = (sum + g.delr(j) / 2.0f) * m;
        sum += g.delr(j);
    }
    sum = 0.0f;
    for (int i = 1; i <= nrow; ++i) {
        yc[static_cast<std::size_t>(i - 1)] = -((sum + g.delc(i) / 2.0f) * m);
        sum += g.delc(i);
    }
    auto to_map = [&](float& x, float& y) {
        if (rotation != 0.0f) rotate(rotation, x, y);
        x += x0;
        y += y0;
    };

    n = 0;
    for (int i = 1; i <= nrow; ++i) {
        for (int j = 1; j <= ncol; ++j) {
            ++n;
            Velocity v = load(atrb, n);
            const std::size_t at = static_cast<std::size_t>(n - 1) * words_per_cell;
            const auto layer = static_cast<std::int64_t>(atrb[at + 6]);
            const auto ib = static_cast<std::int64_t>(atrb[at + 7]);
            const float x = xc[static_cast<std::size_t>(j - 1)];
            const float y = yc[static_cast<std::size_t>(i - 1)];
            float h = 0.0f;
            float mf = 0.0f;
            Offset off;
            float hx = x, hy = y, tx = x, ty = y;
            if (v.sxy <= 0.0f) {
                ++counts.no_flow_through;
                to_map(hx, hy);
                to_map(tx, ty);
            } else {
                mf = scale.mf(v.sxy);
                h = mf * v.sxy;
                off = offset_of(v.vx, v.vy, h);
                hx = x + off.du;
                hy = y + off.dw;
                tx = x - off.du;
                ty = y - off.dw;
                to_map(hx, hy);
                to_map(tx, ty);
                if (std::fabs(hx - tx) <= coincidence && std::fabs(hy - ty) <= coincidence) {
                    ++counts.too_little;
                    write_coincident(lu, i, j, layer, ib);
                    continue;
                }
                const std::string rc = gis::rowcol(i, j, nrow, ncol);
                write_arc(files, rc, tx, ty, hx, hy);
                v.floor();
                write_record(files, rc, i, j, layer, gis::seqnum(i, j, ncol), ib, v);
            }
            std::string line = std::string(10, ' ') + i10(i) + i10(j) + i10(layer) + i10(ib);
            for (float value : {v.vx, v.vy, v.vz, v.sxy, h, mf}) line.append(" ").append(g10(value));
            line.append(" ").append(real_field(static_cast<double>(off.angle), "F10.3"));
            write_text(lu, line);
            line = std::string(30, ' ');
            for (float value : {x, y, off.du, off.dw, hx, hy, tx, ty})
                line.append(" ").append(real_field(static_cast<double>(value), "F15.2"));
            write_text(lu, line);
            write_blank_lines(lu, 2);
        }
    }
    write_rule(lu);
}

// Row and column of cell `p` along the profile of `view`.
void profile_cell_of(const View& view, int p, int& i, int& j) {
    const bool along_row = view.o == 1;
    i = along_row ? view.s : p;
    j = along_row ? p : view.s;
}

// The cell conditions along a row or column profile: the velocities of
// each cell, kept in the attribute block, and the scale of the vectors.
void profile_conditions(VectorRun& r) {
    int lu = r.lu;
    const Grid& g = r.g;
    const View& view = r.view;
    const int nlay = r.nlay, nrow = r.nrow, ncol = r.ncol;
    std::span<float> atrb = r.atrb;
    const float scale_factor = r.scale_factor;
    Counts& counts = r.counts;
    Extremes& extremes = r.extremes;
    Scale& scale = r.scale;
    const bool along_row = view.o == 1;
    const int cells = along_row ? ncol : nrow;
    write_text(platform::screen_unit, std::string("      .Processing velocity vectors ") +
                                          (along_row ? "along row " : "along column ") + i10(view.s) +
                                          " now...");
    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(40, ' ') +
                       (along_row ? " CELLS CONDITIONS ALONG ROW DIRECTION" : " CELLS CONDITIONS ALONG COLUMN DIRECTION"));
    write_rule(lu);
    write_text(lu, std::string(40, ' ') + "       ROW    COLUMN     LAYER    IBOUND");
    write_rule(lu);

    std::int64_t n = 0;
    for (int p = 1; p <= cells; ++p) {
        int i = 0, j = 0;
        profile_cell_of(view, p, i, j);
        for (int k = 1; k <= nlay; ++k) {
            ++n;
            Velocity v;
            const std::size_t c = g.at(j, i, k);
            const std::int64_t ib = magnitude(g.ibound[c]);
            if (ib == 0) {
                ++counts.inactive;
                write_class_line(lu, "IBOUND = 0", {i, j, k, 0});
            } else if (g.head[c] == g.noflow) {
                ++counts.noflow;
                write_class_line(lu, "NOFLOW CELL", {i, j, k, ib});
                g.ibound[c] = 0;
            } else if (g.head[c] == g.dry) {
                ++counts.dry;
                write_class_line(lu, "DRY CELL", {i, j, k, ib});
                g.ibound[c] = 0;
            } else {
                write_class_line(lu, "CELL", {i, j, k, ib});
                const float qx = g.flow_x(j, i, k);
                const float qy = g.flow_y(j, i, k);
                const float qz = 0.0f - g.flow_z(j, i, k);
                if (qx == 0.0f) ++counts.right;
                if (qy == 0.0f) ++counts.front;
                if (qz == 0.0f) ++counts.lower;
                if ((along_row ? qx : qy) == 0.0f && qz == 0.0f) ++counts.two_faces;
                write_values_line(lu, "FLOW", {qx, qy, qz});
                const float top = g.ztop[c];
                const float bottom = g.zbot[c];
                const float level = g.level(j, i, k);
                float b = 0.0f;
                if (level >= top) {
                    b = top - bottom;
                } else if (level > bottom) {
                    b = level - bottom;
                } else {
                    ++counts.no_thickness;
                }
                const float ax = b * g.delc(i);
                const float ay = b * g.delr(j);
                const float az = g.delc(i) * g.delr(j);
                write_values_line(lu, "FACE WIDTH", {g.delc(i), g.delr(j), b});
                write_values_line(lu, "FACE SATURATED AREA", {ax, ay, az, b});
                const float porosity = g.poro[c];
                note_porosity(lu, g, i, j, k, ib);
                v.vx = velocity(qx, porosity, ax);
                v.vy = velocity(qy, porosity, ay);
                v.vz = velocity(qz, porosity, az);
                write_values_line(lu, "FACE VELOCITIES", {v.vx, v.vy, v.vz, porosity});
                v.sxy = speed(v.vx, v.vy);
                v.sxz = speed(v.vx, v.vz);
                v.syz = speed(v.vy, v.vz);
                if (along_row) {
                    write_speed_line(lu, "XZFACE SPEED", v.sxz);
                } else {
                    write_speed_line(lu, "YZFACE SPEED", v.syz);
                }
                extremes.see_max(v.sxy, i, j);
                extremes.see_min(along_row ? v.sxz : v.syz);
            }
            store(atrb, n, v);
        }
    }
    write_rule(lu);
    counts.cells = n;
    scale = Scale(scale_factor, extremes.min_speed);
}

// The drawing of a row or column profile from the velocities kept by
// profile_conditions.
void profile_drawing(VectorRun& r) {
    int lu = r.lu;
    const Grid& g = r.g;
    const View& view = r.view;
    const int nlay = r.nlay, nrow = r.nrow, ncol = r.ncol;
    std::span<float> atrb = r.atrb;
    const float m = r.m;
    const float datum = r.datum, f = r.f, fz = r.fz;
    Files& files = r.files;
    Counts& counts = r.counts;
    const Scale& scale = r.scale;
    const bool along_row = view.o == 1;
    const int cells = along_row ? ncol : nrow;
    std::int64_t n = 0;
    write_blank_lines(lu, 2);
    write_text(lu, "1" + std::string(40, ' ') +
                       (along_row ? " CELL FLOWS ALONG ROW DIRECTION" : " CELL FLOWS ALONG COLUMN DIRECTION"));
    write_rule(lu);
    write_heads(lu, {{"", 40}, {"X", 10}, {"", 1}, {"Y", 10}, {"", 1}, {"Z", 10}, {"", 1}, {"", 10}});
    write_heads(lu, {{"       ROW    COLUMN     LAYER    IBOUND", 40}, {"VELOCITY", 10}, {"", 1},
                     {"VELOCITY", 10}, {"", 1}, {"VELOCITY", 10}, {"", 1}, {"SPEED", 10}});
    write_rule(lu);

    n = 0;
    float sum = 0.0f;
    for (int p = 1; p <= cells; ++p) {
        int i = 0, j = 0;
        profile_cell_of(view, p, i, j);
        const float length = along_row ? g.delr(p) : g.delc(p);
        const float x = (sum + length / 2.0f) * m * f;
        sum += length;
        for (int k = 1; k <= nlay; ++k) {
            ++n;
            const std::size_t c = g.at(j, i, k);
            const std::int64_t ib = magnitude(g.ibound[c]);
            if (ib == 0) continue;
            Velocity v = load(atrb, n);
            const float z = ((g.ztop[c] + g.zbot[c]) / 2.0f) * fz - datum;
            const float u = along_row ? v.vx : v.vy;
            const float s = along_row ? v.sxz : v.syz;
            float shown = s;
            if (s <= 0.0f) {
                ++counts.no_flow_through;
            } else {
                const float h = scale.mf(s) * s * f;
                const Offset off = offset_of(u, v.vz, h);
                const float hx = x + off.du;
                const float hz = z + off.dw;
                const float tx = x - off.du;
                const float tz = z - off.dw;
                if (std::fabs(hx - tx) <= coincidence && std::fabs(hz - tz) <= coincidence) {
                    ++counts.too_little;
                    write_coincident(lu, i, j, k, ib);
                    continue;
                }
                const std::string rc = gis::rowcol(i, j, nrow, ncol);
                write_arc(files, rc, tx, tz, hx, hz);
                v.floor();
                shown = along_row ? v.sxz : v.syz;
                write_record(files, rc, i, j, k, gis::seqnum(i, j, ncol), ib, v);
            }
            std::string line = std::string(10, ' ') + i10(i) + i10(j) + i10(k) + i10(ib);
            for (float value : {v.vx, v.vy, v.vz, shown}) line += g10(value) + " ";
            write_text(lu, line);
        }
    }
    write_rule(lu);
}

}  // namespace

int pelvel(int lu, const std::string& coverage, std::int64_t maxnum, const ModelGrid& model, std::span<float> covpmr,
           std::span<std::int32_t> laytyp, const CellFlows& flows, std::span<float> head, std::span<float> atrb,
           std::span<float> poro) {
    const std::span<float> frf = flows.frfb, fff = flows.fffb, flf = flows.flfb;
    const int nlay = model.nlay, nrow = model.nrow, ncol = model.ncol;
    const std::span<float> delx = model.delx, ztop = model.ztop, zbot = model.zbot;
    const std::span<std::int32_t> ibound = model.ibound;
    write_blank_lines(lu, 1);
    gis::write_banner(lu, "          VELOCITY GIS OUTPUT PACKAGE", "               GIS OUTPUT MODULE ");

    if (covpmr.size() < 30) platform::bad_value("The velocity vectors need 30 coverage parameters");
    if (pmr(covpmr).map_scale() <= 0.0f) pmr(covpmr).map_scale() = 1.0f;
    if (pmr(covpmr).exaggeration() <= 0.0f) pmr(covpmr).exaggeration() = 1.0f;
    const float f = 12.0f / pmr(covpmr).map_scale();
    const float fz = f * pmr(covpmr).exaggeration();
    View view = view_of(covpmr);
    // Orientation 0 draws the layer that the contours draw in orientation 0.
    if (view.o == 0) view.s = orientation0_layer(view.s, nlay);
    const float scale_factor = pmr(covpmr).vector_scale();
    const float m = pmr(covpmr).xy_multiplier();
    const float rotation = pmr(covpmr).rotation();
    const float x0 = pmr(covpmr).origin_x();
    const float y0 = pmr(covpmr).origin_y();
    const float datum = pmr(covpmr).datum();

    const CoverageParameters p = pmr(covpmr);
    Grid g{nlay, nrow, ncol, laytyp, delx, ibound, frf, fff, flf, head, ztop, zbot, poro, p.noflow_head(),
           p.dry_head()};
    check_inputs(view, nlay, nrow, ncol, covpmr, g, laytyp, delx);
    const std::string cov = first_word(coverage);

    auto fail = [&] {
        gis::write_termination(lu, word, gis::First::console);
        return 1;
    };

    // The attribute block keeps eight words for every cell visited.
    const bool profile = view.o == 1 || view.o == 2;
    const std::int64_t visited = profile ? static_cast<std::int64_t>(view.o == 1 ? ncol : nrow) * nlay
                                         : static_cast<std::int64_t>(nrow) * ncol;
    const std::int64_t room = std::min<std::int64_t>(maxnum, static_cast<std::int64_t>(atrb.size()));
    if (visited > room / static_cast<std::int64_t>(words_per_cell)) {
        for (int unit : {platform::screen_unit, lu}) {
            write_after_blank_lines(unit, 2, "    ***CELL ARRAY MUST BE DIMENSIONED LARGER***");
            write_text(unit, " Increase maxpts or maxatb ");
        }
        return fail();
    }

    Files files;
    if (gis::create_new(files.items) != 0 || gis::create_new(files.data) != 0 || gis::create_new(files.arcs) != 0)
        return fail();
    const std::vector<gis::Item> items = velocity_items(coverage, nlay, nrow, ncol);
    if (write_items_and_close(files.items, items) != 0) return fail();

    Counts counts;
    Extremes extremes;
    Scale scale(scale_factor, no_minimum);

    VectorRun run{lu, g, view, nlay, nrow, ncol, atrb, scale_factor, m, rotation, x0, y0, datum, f, fz, files,
                  counts, extremes, scale};
    if (!profile) {
        map_conditions(run);
        map_drawing(run);
    } else {
        profile_conditions(run);
        profile_drawing(run);
    }
    counts = run.counts;
    extremes = run.extremes;
    scale = run.scale;

    if (gis::close(files.data) != 0) return fail();
    gis::write_end(files.arcs.unit);
    if (gis::close(files.arcs) != 0) return fail();

    write_summary(lu, cov, view, counts, extremes, scale);

    if (gis::create_new(files.command) != 0) return fail();
    const int u = files.command.unit;
    gis::write_command(u, "create", {cov});
    gis::write_command(u, "generate", {cov, "arcs", "lines"});
    gis::write_command(u, "build", {cov, "line"});
    gis::write_command(u, "tables", {"veloitems", "veloitem", "kill"});
    const std::string aat = cov + ".AAT";
    gis::write_command(u, "joinitem", {aat, "veloitem", aat, "$recno", join_key(coverage), "link"});
    if (gis::close(files.command) != 0) return fail();
    return 0;
}

}  // namespace converter
