// Cell-to-cell particle tracking through one time step's flow field.
#include "tracker/engine/cell_tracking.hpp"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "tracker/engine/particle_files.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/run_state.hpp"

namespace tracker {

namespace {

// A local z this close below 0 in a layer without a confining bed under it
// comes from rounding: the particle stands on the bottom face of its cell.
constexpr float bottom_face_tolerance = 1.0E-4f;

const platform::Format& text_format() {
    static const platform::Format f = platform::Format::compile("(A)");
    return f;
}

std::string real_word(float v) {
    static const platform::Format f = platform::Format::compile("(1PE13.6)");
    std::string s = platform::format_text(f, v);
    const auto first = s.find_first_not_of(' ');
    const auto last = s.find_last_not_of(" \n");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

std::string text_line(std::string_view text) { return platform::format_text(text_format(), text); }

// One free-format line: a blank, then the items separated by blanks.
std::string free_line(std::initializer_list<std::string> items) {
    std::string line;
    for (const auto& item : items) {
        line += ' ';
        line += item;
    }
    return text_line(line);
}

[[noreturn]] void bed_stop_short(int unit, const char* message, const ParticleState& p,
                                 int step) {
    stop_reported(text_line(message) +
                      free_line({std::to_string(p.particle), real_word(p.zl), std::to_string(step)}),
                  unit);
}

[[noreturn]] void bed_stop_2(int unit, const ParticleState& p, int step) {
    stop_reported(text_line(" RUN STOPPED. INCONSISTENT CONFINING BED LOCATION.(2)") +
                      text_line("PARTICLE,  LOCAL Z,  TIME STEP,  ROW  COLUMN  LAYER") +
                      free_line({std::to_string(p.particle), real_word(p.zl), std::to_string(step),
                                 std::to_string(p.I), std::to_string(p.J), std::to_string(p.K)}),
                  unit);
}

// Flows that are finite but extreme (or a tiny porosity, width or
// thickness) can overflow the velocities and exit times of a cell: the run
// stops there rather than carry a position or time that is not a number.
[[noreturn]] void nonfinite_stop(int unit, const ParticleState& p, int step, int j, int i, int k) {
    stop_reported(text_line(" RUN STOPPED. THE FLOWS OF A CELL GIVE A POSITION OR TIME THAT IS NOT A FINITE NUMBER") +
                      text_line("PARTICLE,  TIME STEP,  ROW  COLUMN  LAYER") +
                      free_line({std::to_string(p.particle), std::to_string(step), std::to_string(i),
                                 std::to_string(j), std::to_string(k)}),
                  unit);
}

std::size_t zindex_of(const GridGeometry& g, int j, int i, int k) {
    return g.IGRID == 1 ? static_cast<std::size_t>(k - 1) : cell_at(j, i, k, g.NCOL, g.NROW);
}

// Saturated top of a cell of layer k whose head is `head`: the top
// elevation, or the head in an unconfined layer and in a convertible layer
// whose head lies below the top.
float saturated_top_of(const GridGeometry& g, std::size_t zi, float head, int k) {
    float top = g.ZTOP[zi];
    const int laycon = g.LAYCON[static_cast<std::size_t>(k - 1)];
    if (laycon == 1) top = head;
    else if (laycon > 1 && head < top) top = head;
    return top;
}

// Bottom and top of cell (J, I, K) as the cell loop tracks it: a cell whose
// top equals its bottom is taken 0.01 thick.
struct CellExtent {
    float bottom, top;
};
CellExtent cell_extent(const GridGeometry& g, int J, int I, int K, float head) {
    const std::size_t zi = zindex_of(g, J, I, K);
    const float bottom = g.ZBOT[zi];
    float top = saturated_top_of(g, zi, head, K);
    if (bottom == top) top = top + 0.01f;
    return {bottom, top};
}

// The six face velocities of cell n = (J, I, K) with saturated thickness b.
void cell_velocities(const GridGeometry& g, const FlowFieldView& f, int J, int I, int K,
                     std::size_t n, float b, float* v) {
    const int NCOL = g.NCOL, NROW = g.NROW;
    const float por = g.POROSITY[n];
    const float delc = g.DELC[static_cast<std::size_t>(I - 1)];
    const float delr = g.DELR[static_cast<std::size_t>(J - 1)];
    v[0] = f.QX[qx_at(J, I, K, NCOL, NROW)] / por / delc / b;
    v[1] = f.QX[qx_at(J + 1, I, K, NCOL, NROW)] / por / delc / b;
    v[2] = f.QY[qy_at(J, I + 1, K, NCOL, NROW)] / por / delr / b;
    v[3] = f.QY[qy_at(J, I, K, NCOL, NROW)] / por / delr / b;
    v[4] = f.QZ[qz_at(J, I, K + 1, NCOL, NROW)] / por / delc / delr;
    v[5] = f.QZ[qz_at(J, I, K, NCOL, NROW)] / por / delc / delr;
}

// Whether the relative difference d / vmax of the face velocities (d >= 0,
// vmax > 0) is at most 1.0E-4, as the rounded quotient compares.  Far from
// the limit a product with vmax settles it without the division: d above
// 2.0E-4 * vmax gives a quotient above 1.0E-4, d below 5.0E-5 * vmax one
// below it, whatever the roundings (and infinities and NaN compare as the
// quotient would).
[[gnu::always_inline]] inline bool uniform_velocity(float d, float vmax) {
    if (d > 2.0E-4f * vmax) return false;
    if (d < 5.0E-5f * vmax) return true;
    return d / vmax <= 1.0E-4f;
}

// dtcalc and newxyz, inlined into the cell loop.
[[gnu::always_inline]] inline void axis_exit(float vL, float vH, float& v, float& A, float xL,
                                             float xH, float x, float& time, int& status) {
    status = axis_exits;
    time = 1.0E20f;
    v = 0.0f;
    A = 0.0f;
    const float avL = std::fabs(vL);
    const float avH = std::fabs(vH);
    if (!(avL > 1.0E-15f) && !(avH > 1.0E-15f)) {
        status = axis_still;
        return;
    }
    const float vmax = avL > avH ? avL : avH;
    if (uniform_velocity(std::fabs(vH - vL), vmax)) {
        status = axis_uniform;
        v = vL;
        if (vL > 1.0E-15f) time = (xH - x) / vL;
        else if (vL < -1.0E-15f) time = (xL - x) / vL;
        return;
    }
    A = (vH - vL) / (xH - xL);
    const float f = (x - xL) / (xH - xL);
    v = (1.0f - f) * vL + f * vH;
    if (vL >= 0.0f && vH <= 0.0f) {
        status = axis_no_exit;
        return;
    }
    if (vL <= 0.0f && vH >= 0.0f && v == 0.0f) {
        v = 1.0E-20f;
        if (!(vH > 0.0f)) v = -1.0E-20f;
    }
    // The ratio of the exit face's velocity to the particle's (only the
    // quotient that decides is computed).
    float r;
    if (vL * vH > 0.0f) {
        r = v > 0.0f ? vH / v : vL / v;
    } else {
        r = vL / v;
        if (!(r > 0.0f)) r = vH / v;
    }
    const float lr = std::log(r);
    time = lr / A;
}

[[gnu::always_inline]] inline void axis_move(float v, float A, float vL, float vH, float time,
                                             float x, float xL, float xH, float& xnew, int status,
                                             int exit_flag) {
    if (status == axis_still) {
        xnew = x;
    } else if (exit_flag > 0) {
        xnew = xH;
    } else if (exit_flag < 0) {
        xnew = xL;
    } else if (status == axis_uniform) {
        xnew = x + vL * time;
    } else {
        xnew = x + (std::exp(A * time) - 1.0f) * v / A;
    }
    const float w = xH - xL;
    if (xnew < xL) xnew = xL + 0.001f * w;
    if (xnew > xH) xnew = xH - 0.001f * w;
    if (xnew == xL && vL == 0.0f) xnew = xL + 0.001f * w;
    if (xnew == xH && vH == 0.0f) xnew = xH - 0.001f * w;
}

// The tracking of one call: the particle, the arrays and the options.
class Tracker {
public:
    Tracker(ParticleState& p, float tend, const GridGeometry& g, const FlowFieldView& f,
            const TrackOptions& o, std::span<std::int32_t> start_cells)
        : p_(p), tend_(tend), g_(g), f_(f), o_(o), start_cells_(start_cells) {}

    int run();

private:
    std::size_t cell(int j, int i, int k) const { return cell_at(j, i, k, g_.NCOL, g_.NROW); }
    // Index into ZTOP/ZBOT of cell (J, I, K) and of the cell below it.
    std::size_t zindex(int j, int i, int k) const { return zindex_of(g_, j, i, k); }
    std::size_t zindex_below(int j, int i, int k) const {
        return g_.IGRID == 1 ? static_cast<std::size_t>(k)
                             : cell(j, i, k) + static_cast<std::size_t>(g_.NCOL) * g_.NROW;
    }
    // IBOUND and head of cell n, from the cell blocks when there are some.
    std::int32_t ibound_at(std::size_t n) const {
        return f_.CELLS.empty() ? f_.IBOUND[n] : f_.CELLS[n].ibound;
    }
    float head_at(std::size_t n) const { return f_.CELLS.empty() ? f_.HEAD[n] : f_.CELLS[n].head; }
    float saturated_top(std::size_t zi, std::size_t n, int k) const {
        return saturated_top_of(g_, zi, head_at(n), k);
    }
    bool inactive_or_dry(std::size_t n) const {
        return ibound_at(n) == 0 || head_at(n) == f_.HDRY;
    }
    bool in_stop_zone(std::size_t n) const {
        int flag = 0;
        isizs(ibound_at(n), o_.stop_zone, flag);
        return flag == 1;
    }
    int stop_result(std::size_t n) const { return in_stop_zone(n) ? track_stop_zone : track_stopped; }
    float interval_end_time() const {
        return (o_.interval_kind == 2 || o_.interval_kind == 3) ? -tend_ : tend_;
    }
    void record(float x, float y, float zl, float z, float t, int j, int i, int k) const {
        if (o_.output_mode == 1) write_pathline(x, y, zl, z, t, j, i, k);
    }
    // Out of line, so that the record's arguments leave the crossing code
    // of the other output modes alone.
    [[gnu::noinline]] void write_pathline(float x, float y, float zl, float z, float t, int j,
                                          int i, int k) const {
        writpl({o_.pathline_unit, o_.particle_format, g_.NROW, g_.NCOL}, p_.particle,
               {j, i, k, x, y, zl, z}, t, o_.cumulative_step);
    }
    // Stops the run when a move in cell (j, i, k) gave a position or time
    // that is not finite.
    void finite_or_stop(float x, float y, float zl, float z, float t, int j, int i, int k) const {
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(zl) && std::isfinite(z) && std::isfinite(t))
            return;
        nonfinite_stop(o_.listing_unit, p_, o_.cumulative_step, j, i, k);
    }
    // Crosses the confining bed under the particle's layer.  Returns true
    // when the call ends there (result_ set).
    bool cross_bed();

    ParticleState& p_;
    float tend_;
    const GridGeometry& g_;
    const FlowFieldView& f_;
    const TrackOptions& o_;
    std::span<std::int32_t> start_cells_;
    int result_ = track_moving;
};

bool Tracker::cross_bed() {
    const int j = p_.J, i = p_.I, k = p_.K;
    // The bed's porosity is layer NLAY + NCON(K) of the porosity array; an
    // index beyond the beds that array holds has no porosity to use.
    if (g_.NLAY + g_.NCON[k - 1] > g_.NLAYCB) {
        static const auto f = platform::Format::compile(
            "(' RUN STOPPED. NO POROSITY IS STORED FOR THE CONFINING BED UNDER LAYER',I5)");
        stop_reported(platform::format_text(f, k), o_.listing_unit);
    }
    const std::size_t bed = cell_at(j, i, g_.NLAY + g_.NCON[k - 1], g_.NCOL, g_.NROW);
    const float ncb = g_.POROSITY[bed];
    const float v = f_.QZ[qz_at(j, i, k + 1, g_.NCOL, g_.NROW)] / ncb / g_.DELC[i - 1] / g_.DELR[j - 1];
    if (v == 0.0f) {
        result_ = track_stopped;
        return true;
    }
    const float zt = g_.ZBOT[zindex(j, i, k)];
    const float zb = g_.ZTOP[zindex_below(j, i, k)];
    float dt;
    if (v > 0.0f) dt = -(zt - zb) * p_.zl / v;
    else dt = -(zt - zb) * (p_.zl + 1.0f) / v;

    if (tend_ <= p_.time + dt) {
        p_.zl = p_.zl + v * (tend_ - p_.time) / (zt - zb);
        p_.z = (p_.zl + 1.0f) * zt - p_.zl * zb;
        finite_or_stop(p_.x, p_.y, p_.zl, p_.z, tend_, j, i, k);
        record(p_.x, p_.y, p_.zl, p_.z, interval_end_time(), j, i, k);
        p_.time = tend_;
        result_ = track_moving;
        return true;
    }
    p_.time = p_.time + dt;
    finite_or_stop(p_.x, p_.y, p_.zl, p_.z, p_.time, j, i, k);
    p_.z = zt;
    p_.zl = 0.0f;
    if (v < 0.0f) {
        p_.K = k + 1;
        p_.z = zb;
        p_.zl = 1.0f;
    }
    record(p_.x, p_.y, p_.zl, p_.z, p_.time, p_.J, p_.I, p_.K);
    if (v < 0.0f && inactive_or_dry(cell(p_.J, p_.I, p_.K))) {
        result_ = track_stopped;
        p_.K = k;
        p_.zl = -1.0f;
        return true;
    }
    return false;
}

int Tracker::run() {
    const int NCOL = g_.NCOL, NROW = g_.NROW, NLAY = g_.NLAY;
    const int lu = o_.listing_unit;
    const int step = o_.cumulative_step;

    // On entry.
    {
        const std::size_t n = cell(p_.J, p_.I, p_.K);
        if (inactive_or_dry(n)) return track_stranded;
        if (in_stop_zone(n)) return track_stop_zone;

        const int k = p_.K;
        const bool bed_below = k < NLAY && g_.NCON[k - 1] != 0;
        if (!bed_below && p_.zl < 0.0f && p_.zl >= -bottom_face_tolerance) p_.zl = 0.0f;
        if (k == NLAY && p_.zl < 0.0f)
            bed_stop_short(lu, " RUN STOPPED. INCONSISTENT CONFINING BED LOCATION (1)", p_, step);

        const std::size_t zi = zindex(p_.J, p_.I, k);
        if (p_.zl >= 0.0f) {
            const float top = saturated_top(zi, n, k);
            p_.z = (1.0f - p_.zl) * g_.ZBOT[zi] + p_.zl * top;
        } else {
            const float fr = p_.zl + 1.0f;
            p_.z = (1.0f - fr) * g_.ZTOP[zindex_below(p_.J, p_.I, k)] + fr * g_.ZBOT[zi];
        }
        record(p_.x, p_.y, p_.zl, p_.z, p_.time, p_.J, p_.I, p_.K);

        // A particle on the bottom face of a layer without a bed under it
        // simply goes on in its cell, whichever way the bottom face flows.
        const bool to_cells =
            p_.zl > 0.0f ||
            (p_.zl == 0.0f && (!bed_below || f_.QZ[qz_at(p_.J, p_.I, k + 1, NCOL, NROW)] >= 0.0f));
        if (!to_cells) {
            if (k == NLAY) bed_stop_2(lu, p_, step);
            if (g_.NCON[k - 1] == 0) {
                if (o_.steady != 0) bed_stop_2(lu, p_, step);
            } else if (cross_bed()) {
                return result_;
            }
        }
    }

    const bool backward = o_.direction == 1;
    const std::int64_t max_passes = static_cast<std::int64_t>(NCOL) * NROW * NLAY;
    for (std::int64_t pass = 0; pass < max_passes; ++pass) {
        const int J = p_.J, I = p_.I, K = p_.K;
        const std::size_t n = cell(J, I, K);

        const float xL = J == 1 ? 0.0f : g_.XF[J - 2];
        const float xH = g_.XF[J - 1];
        const float yL = I == NROW ? 0.0f : g_.YF[I];
        const float yH = g_.YF[I - 1];
        const CellExtent extent = cell_extent(g_, J, I, K, head_at(n));
        const float bottom = extent.bottom, top = extent.top;
        p_.z = (1.0f - p_.zl) * bottom + p_.zl * top;

        const float b = top - bottom;
        float own[6];
        const float* v6 = own;
        if (f_.CELLS.empty()) cell_velocities(g_, f_, J, I, K, n, b, own);
        else v6 = f_.CELLS[n].v;
        const float vx1 = v6[0], vx2 = v6[1], vy1 = v6[2], vy2 = v6[3], vz1 = v6[4], vz2 = v6[5];
        if (!f_.CELLS.empty()) {
            // The neighbours that the flow leaves towards are fetched while
            // the exit times are computed: the next cell is one of them.
            const CellFlow* here = f_.CELLS.data() + n;
            const std::ptrdiff_t row = NCOL, layer = static_cast<std::ptrdiff_t>(NCOL) * NROW;
            if (vx2 > 0.0f && J < NCOL) __builtin_prefetch(here + 1);
            if (vx1 < 0.0f && J > 1) __builtin_prefetch(here - 1);
            if (vy2 > 0.0f && I > 1) __builtin_prefetch(here - row);
            if (vy1 < 0.0f && I < NROW) __builtin_prefetch(here + row);
            if (vz2 > 0.0f && K > 1) __builtin_prefetch(here - layer);
            if (vz1 < 0.0f && K < NLAY) __builtin_prefetch(here + layer);
        }

        float vx, ax, dtx, vy, ay, dty, vz, az, dtz;
        int sx, sy, sz;
        axis_exit(vx1, vx2, vx, ax, xL, xH, p_.x, dtx, sx);
        axis_exit(vy1, vy2, vy, ay, yL, yH, p_.y, dty, sy);
        axis_exit(vz1, vz2, vz, az, bottom, top, p_.z, dtz, sz);

        // Exit axis: ties go to x, then y.
        int axis = 0;
        float dt = dtx;
        if (dty < dt) {
            axis = 1;
            dt = dty;
        }
        if (dtz < dt) {
            axis = 2;
            dt = dtz;
        }
        int ex = 0, ey = 0, ez = 0;
        if (axis == 0) ex = vx < 0.0f ? -1 : 1;
        else if (axis == 1) ey = vy < 0.0f ? -1 : 1;
        else ez = vz < 0.0f ? -1 : 1;

        // A cell without an exit on any axis.
        const auto no_exit = [](int s) { return s == axis_still || s == axis_no_exit; };
        if (no_exit(sx) && no_exit(sy) && no_exit(sz)) {
            const bool stop = o_.steady != 0 || (backward && f_.QSS[n] > 0.0f) ||
                              (!backward && f_.QSS[n] < 0.0f);
            if (stop) return stop_result(n);
        }

        if (in_stop_zone(n)) return track_stop_zone;

        // The particle has left its start cell.
        std::int32_t& start = start_cells_[static_cast<std::size_t>(p_.particle - 1)];
        const std::int32_t here = static_cast<std::int32_t>(n + 1);
        if (start > 0 && start != here) start = -start;

        // Weak sinks.
        if (std::abs(static_cast<std::int64_t>(ibound_at(n))) >= weak_sink_factor &&
            !(backward && (p_.time <= 0.0f || start > 0))) {
            if (o_.weak_sink_option == 1) return stop_result(n);
            if (o_.weak_sink_option == 0 || o_.weak_sink_option == 2) {
                const float q = f_.QSS[n];
                if (q < 0.0f) {
                    const float por = g_.POROSITY[n];
                    const float delc = g_.DELC[static_cast<std::size_t>(I - 1)];
                    const float delr = g_.DELR[static_cast<std::size_t>(J - 1)];
                    const float sign = backward ? -1.0f : 1.0f;
                    const float ax_area = delc * b;
                    const float ay_area = delr * b;
                    const float az_area = delr * delc;
                    float inflow = f_.QSTO[n];
                    if (sign * vx1 > 0.0f) inflow = inflow + sign * vx1 * ax_area * por;
                    if (sign * vx2 < 0.0f) inflow = inflow - sign * vx2 * ax_area * por;
                    if (sign * vy1 > 0.0f) inflow = inflow + sign * vy1 * ay_area * por;
                    if (sign * vy2 < 0.0f) inflow = inflow - sign * vy2 * ay_area * por;
                    if (sign * vz1 > 0.0f) inflow = inflow + sign * vz1 * az_area * por;
                    if (sign * vz2 < 0.0f) inflow = inflow - sign * vz2 * az_area * por;
                    const float strength =
                        o_.weak_sink_option == 0 ? 0.99f : o_.weak_sink_strength;
                    if (inflow > 0.0f && -q / inflow > strength) return stop_result(n);
                }
            }
        }

        // Move.
        if (tend_ <= p_.time + dt) {
            const float t = tend_ - p_.time;
            float xn, yn, zn;
            axis_move(vx, ax, vx1, vx2, t, p_.x, xL, xH, xn, sx, 0);
            axis_move(vy, ay, vy1, vy2, t, p_.y, yL, yH, yn, sy, 0);
            axis_move(vz, az, vz1, vz2, t, p_.z, bottom, top, zn, sz, 0);
            const float zl = (zn - bottom) / (top - bottom);
            finite_or_stop(xn, yn, zl, zn, tend_, J, I, K);
            record(xn, yn, zl, zn, interval_end_time(), J, I, K);
            p_.x = xn;
            p_.y = yn;
            p_.z = zn;
            p_.zl = zl;
            p_.time = tend_;
            return track_moving;
        }
        float xn, yn, zn;
        axis_move(vx, ax, vx1, vx2, dt, p_.x, xL, xH, xn, sx, ex);
        axis_move(vy, ay, vy1, vy2, dt, p_.y, yL, yH, yn, sy, ey);
        axis_move(vz, az, vz1, vz2, dt, p_.z, bottom, top, zn, sz, ez);
        p_.x = xn;
        p_.y = yn;
        p_.z = zn;
        p_.time = p_.time + dt;
        float zl = (p_.z - bottom) / (top - bottom);
        if (zl < 0.0f) zl = 0.0f;
        if (zl > 1.0f) zl = 1.0f;
        p_.zl = zl;
        finite_or_stop(p_.x, p_.y, p_.zl, p_.z, p_.time, J, I, K);

        // Next cell.
        int jn = J, in = I, kn = K;
        bool into_bed = false;
        if (ex != 0) jn = J + ex;
        else if (ey != 0) in = I - ey;
        else if (ez > 0) kn = K - 1;
        else if (g_.NCON[K - 1] == 0) kn = K + 1;
        else into_bed = true;

        if (jn < 1 || jn > NCOL || in < 1 || in > NROW || kn < 1 || kn > NLAY ||
            inactive_or_dry(cell(jn, in, kn))) {
            record(p_.x, p_.y, p_.zl, p_.z, p_.time, J, I, K);
            return track_stopped;
        }

        bool entered_bed = into_bed;
        if (into_bed) {
            p_.zl = 0.0f;
        } else if (ez < 0) {
            p_.zl = 1.0f;
        } else if (ez > 0) {
            if (g_.NCON[kn - 1] == 0) {
                p_.zl = 0.0f;
            } else {
                p_.zl = -1.0f;
                entered_bed = true;
            }
        }
        p_.J = jn;
        p_.I = in;
        p_.K = kn;
        record(p_.x, p_.y, p_.zl, p_.z, p_.time, jn, in, kn);

        if (entered_bed) {
            if (g_.NCON[kn - 1] == 0 || kn == NLAY)
                bed_stop_short(lu, " RUN STOPPED. INCONSISTENT CONFINING BED LOCATION.(3)", p_,
                               step);
            if (cross_bed()) return result_;
        }
    }
    return track_moving;
}

}  // namespace

void dtcalc(float vL, float vH, float& v, float& A, float xL, float xH, float x, float& time,
            int& status) {
    axis_exit(vL, vH, v, A, xL, xH, x, time, status);
}

void newxyz(float v, float A, float vL, float vH, float time, float x, float xL, float xH,
            float& xnew, int status, int exit_flag) {
    axis_move(v, A, vL, vH, time, x, xL, xH, xnew, status, exit_flag);
}

void isizs(std::int32_t ibound, int stop_zone, int& flag) {
    flag = 0;
    if (stop_zone > 1 && zone_code(ibound) == stop_zone) flag = 1;
}

void face_velocities(const GridGeometry& g, const FlowFieldView& f, std::vector<CellFlow>& cells) {
    const int NCOL = g.NCOL, NROW = g.NROW, NLAY = g.NLAY;
    cells.assign(static_cast<std::size_t>(NCOL) * NROW * NLAY, CellFlow{});
    for (int K = 1; K <= NLAY; ++K)
        for (int I = 1; I <= NROW; ++I)
            for (int J = 1; J <= NCOL; ++J) {
                const std::size_t n = cell_at(J, I, K, NCOL, NROW);
                CellFlow& c = cells[n];
                c.ibound = f.IBOUND[n];
                c.head = f.HEAD[n];
                if (c.ibound == 0 || c.head == f.HDRY) continue;
                const CellExtent e = cell_extent(g, J, I, K, c.head);
                cell_velocities(g, f, J, I, K, n, e.top - e.bottom, c.v);
            }
}

int flolin(ParticleState& p, float interval_end, const GridGeometry& g, const FlowFieldView& f,
           const TrackOptions& o, std::span<std::int32_t> start_cells) {
    Tracker t(p, interval_end, g, f, o, start_cells);
    return t.run();
}

}  // namespace tracker
