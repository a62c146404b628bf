// Starting locations read from a starting-locations file or an ENDPOINT file.
#include "tracker/engine/starting_locations.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "arrayio/readers.hpp"
#include "arrayio/resultfiles.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {

namespace {

constexpr std::size_t header_width = 132;
constexpr std::size_t locations_width = 81;
constexpr std::size_t endpoint_width = 200;

std::string fitted(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Reads the words of one record in turn.
class Words {
public:
    Words(std::string& line, int listing_unit, int unit)
        : line_(line), iout_(listing_unit), in_(unit) {}
    int integer() {
        int n = 0;
        float r = 0.0f;
        arrayio::urword(line_, icol_, istart_, istop_, 2, n, r, iout_, in_);
        return n;
    }
    float real() {
        int n = 0;
        float r = 0.0f;
        arrayio::urword(line_, icol_, istart_, istop_, 3, n, r, iout_, in_);
        return r;
    }
    void skip(int words) {
        int n = 0;
        float r = 0.0f;
        for (int w = 0; w < words; ++w)
            arrayio::urword(line_, icol_, istart_, istop_, 0, n, r, iout_, in_);
    }

private:
    std::string& line_;
    int iout_;
    int in_;
    int icol_ = 1;
    int istart_ = 0;
    int istop_ = 0;
};

bool usable_head(float h, float hnoflo, float hdry) { return h != hnoflo && h != hdry; }

void need(std::size_t have, std::size_t want, const char* what) {
    if (have < want)
        throw std::invalid_argument(std::string("starting locations: ") + what + " holds " +
                                    std::to_string(have) + " values, " + std::to_string(want) +
                                    " needed");
}

// Index into ZTOP/ZBOT of cell (J, I, K).
std::size_t zindex(int igrid, int j, int i, int k, int ncol, int nrow) {
    return igrid == 1 ? static_cast<std::size_t>(k - 1) : cell_at(j, i, k, ncol, nrow);
}

}  // namespace

void slftyp(int& kind, int unit, int /*listing_unit*/, int& selection) {
    auto& u = platform::units();
    kind = locations_file_kind;
    selection = 0;
    u.rewind(unit);
    std::string line;
    try {
        if (!u.try_read_line(unit, line)) return;
    } catch (const platform::IoError&) {
        return;
    }
    line = fitted(line, header_width);
    if (line.compare(0, 11, "@ [ PELTRAK") != 0) {
        u.rewind(unit);
        return;
    }
    kind = endpoint_file_kind;
    upcase(line);
    int s = 0;
    if (line.find("ACTIVE") != std::string::npos) s += 1;
    if (line.find("AUTOMATIC") != std::string::npos) s += 10;
    if (line.find("TERMINATED") != std::string::npos) s += 100;
    if (s == 0) s = 1;
    if (line.find("(COMPACT)") != std::string::npos) s = -s;
    selection = s;
}

void epsloc(int unit, int listing_unit, int selection, int& J, int& I, int& K, float& X, float& Y,
            float& Z, int& xcode, int& ycode, int& zcode, float& release_time, int& end_flag,
            int NCOL, int NROW, int NLAY, int& line) {
    auto& u = platform::units();
    const int s = selection < 0 ? -selection : selection;
    const bool take_active = !(s == 10 || s == 100 || s == 110);
    const bool take_terminated = s > 99;
    const bool take_automatic = s == 10 || s == 11 || s == 110 || s == 111;
    const bool compact = selection < 0;
    const long long cells = static_cast<long long>(NCOL) * NROW * NLAY;

    end_flag = 0;
    std::string raw;
    for (;;) {
        if (!u.try_read_line(unit, raw)) {
            end_flag = 1;
            return;
        }
        ++line;
        std::string record = fitted(raw, endpoint_width);
        // Comment lines, and lines that hold no record at all.
        if (record[0] == '@' || all_blank(record)) continue;

        Words w(record, listing_unit, unit);
        int j = 0, i = 0, k = 0, ipcode = 0;
        float x = 0.0f, y = 0.0f, zl = 0.0f;
        if (compact) {
            w.skip(1);
            const int cell = w.integer();
            x = w.real();
            y = w.real();
            zl = w.real();
            w.skip(7);
            ipcode = w.integer();
            // A cell outside the grid is left as 0, 0, 0 for getijk to reject.
            if (cell >= 1 && cell <= cells) arrayio::nd2ijk(cell, i, j, k, NROW, NCOL);
        } else {
            w.skip(1);
            j = w.integer();
            i = w.integer();
            k = w.integer();
            x = w.real();
            y = w.real();
            w.skip(1);
            zl = w.real();
            w.skip(9);
            ipcode = w.integer();
        }
        if (ipcode < 0) continue;
        const int status = ipcode % 10;
        const bool selected = (status == 0 && take_active) || (status == 1 && take_terminated) ||
                              (status == 2 && take_automatic);
        if (!selected) continue;
        J = j;
        I = i;
        K = k;
        X = x;
        Y = y;
        Z = zl;
        xcode = 1;
        ycode = 1;
        zcode = 0;
        release_time = 0.0f;
        return;
    }
}

void getijk(int& I, int& J, int& K, float& X, float& Y, float Z, float& zl, float& z, int ycode,
            int xcode, int zcode, const GridGeometry& grid, std::span<const float> HEAD,
            float HNOFLO, float HDRY, float release_time) {
    const int NCOL = grid.NCOL, NROW = grid.NROW, NLAY = grid.NLAY;
    const int lenz = grid.LENZ, IGRID = grid.IGRID;
    const std::span<const float> XF = grid.XF, YF = grid.YF, ZTOP = grid.ZTOP, ZBOT = grid.ZBOT;
    const std::span<const std::int32_t> LAYCON = grid.LAYCON, NCON = grid.NCON;
    zl = local_z_unknown;
    z = local_z_unknown;
    if (NCOL < 1 || NROW < 1 || NLAY < 1)
        throw std::invalid_argument("getijk: grid sizes must be at least 1");
    const std::size_t cells = static_cast<std::size_t>(NCOL) * NROW * NLAY;
    need(XF.size(), static_cast<std::size_t>(NCOL), "column-face table");
    need(YF.size(), static_cast<std::size_t>(NROW), "row-face table");
    need(HEAD.size(), cells, "head array");
    need(LAYCON.size(), static_cast<std::size_t>(NLAY), "LAYCON");
    need(NCON.size(), static_cast<std::size_t>(NLAY), "NCON");
    if (zcode == 1 || zcode == 2) {
        const std::size_t nz = IGRID == 1 ? static_cast<std::size_t>(NLAY) : cells;
        if (IGRID != 0) {
            need(static_cast<std::size_t>(std::max(lenz, 0)), nz, "length of the top and bottom arrays");
            need(ZTOP.size(), nz, "ZTOP");
            need(ZBOT.size(), nz, "ZBOT");
        }
    }
    if (std::isnan(X) || std::isnan(Y) || std::isnan(Z)) {
        J = 0;
        return;
    }

    auto xf = [&](int j) { return XF[static_cast<std::size_t>(j - 1)]; };
    auto yf = [&](int i) { return YF[static_cast<std::size_t>(i - 1)]; };
    auto x_low = [&](int j) { return j == 1 ? 0.0f : xf(j - 1); };
    auto y_low = [&](int i) { return i == NROW ? 0.0f : yf(i + 1); };
    auto head = [&](int j, int i, int k) { return HEAD[cell_at(j, i, k, NCOL, NROW)]; };
    auto usable = [&](int j, int i, int k) { return usable_head(head(j, i, k), HNOFLO, HDRY); };

    int tx = 0, ty = 0, tz = 0;

    // Column.
    if (xcode == 0 || xcode == 1) {
        if (J < 1 || J > NCOL) {
            J = 0;
            return;
        }
        const float xl = x_low(J);
        const float xh = xf(J);
        const float w = xh - xl;
        if (xcode == 0) {
            if (X > 0.0f && X < 1.0f)
                X = xl + X * w;
            else if (X >= 1.0f)
                X = xl + 0.999f * w;
            else
                X = xl + 0.001f * w;
        } else {
            if (X < 0.99999f * xl || X > 1.00001f * xh) {
                J = 0;
                return;
            }
            if (X <= xl)
                X = xl + 0.001f * w;
            else if (X >= xh)
                X = xl + 0.999f * w;
        }
    } else if (xcode == 2) {
        if (!(X >= 0.0f && X <= xf(NCOL))) {
            J = 0;
            return;
        }
        int j = 1;
        while (X > xf(j)) ++j;
        J = j;
        if (X == xf(J) && J < NCOL) tx = 1;
    } else {
        J = 0;
        return;
    }

    // Row.
    if (ycode == 0 || ycode == 1) {
        if (I < 1 || I > NROW) {
            I = 0;
            return;
        }
        const float yl = y_low(I);
        const float yh = yf(I);
        const float w = yh - yl;
        if (ycode == 0) {
            if (Y > 0.0f && Y < 1.0f)
                Y = yl + Y * w;
            else if (Y >= 1.0f)
                Y = yl + 0.999f * w;
            else
                Y = yl + 0.001f * w;
        } else {
            if (Y < 0.99999f * yl || Y > 1.00001f * yh) {
                I = 0;
                return;
            }
            if (Y <= yl)
                Y = yl + 0.001f * w;
            else if (Y >= yh)
                Y = yl + 0.999f * w;
        }
    } else if (ycode == 2) {
        if (!(Y >= 0.0f && Y <= yf(1))) {
            I = 0;
            return;
        }
        int i = NROW;
        while (Y > yf(i)) --i;
        I = i;
        if (Y == yf(I) && I > 1) ty = 1;
    } else {
        I = 0;
        return;
    }

    // Layer.  zb: layer bottom; zc: bottom of the confining bed under the
    // layer (zb when there is none); zt: saturated top.
    struct Extent {
        float zb, zc, zt;
    };
    auto extent = [&](int k) {
        Extent e{};
        e.zb = ZBOT[zindex(IGRID, J, I, k, NCOL, NROW)];
        e.zc = (k < NLAY && NCON[static_cast<std::size_t>(k - 1)] != 0)
                   ? ZTOP[zindex(IGRID, J, I, k + 1, NCOL, NROW)]
                   : e.zb;
        const float top = ZTOP[zindex(IGRID, J, I, k, NCOL, NROW)];
        const int laycon = LAYCON[static_cast<std::size_t>(k - 1)];
        const float h = head(J, I, k);
        e.zt = laycon < 1 ? top : laycon == 1 ? h : std::min(top, h);
        return e;
    };
    auto local_z_known = [&](int k) {
        return LAYCON[static_cast<std::size_t>(k - 1)] < 1 || release_time == 0.0f;
    };

    if (zcode == 0) {
        if (K == 0) {
            int k = 1;
            while (k <= NLAY && !usable(J, I, k)) ++k;
            if (k > NLAY) return;  // K stays 0: rejected
            K = k;
        } else if (K < 1 || K > NLAY) {
            K = 0;
            return;
        }
        zl = Z;
        if (Z >= 1.0f)
            zl = 0.999f;
        else if (Z == 0.0f)
            zl = 0.001f;
        else if (Z <= -1.0f)
            zl = -0.999f;
    } else if (zcode == 1) {
        if (K < 1 || K > NLAY || IGRID == 0) {
            K = 0;
            return;
        }
        const Extent e = extent(K);
        if (Z > e.zt || Z < e.zc) {
            K = 0;
            return;
        }
        z = Z;
        if (e.zc == e.zb || Z > e.zb) {
            if (local_z_known(K)) {
                zl = (Z - e.zb) / (e.zt - e.zb);
                if (zl >= 1.0f)
                    zl = 0.999f;
                else if (!(zl > 0.0f))
                    zl = 0.001f;
            }
        } else {
            zl = (Z - e.zb) / (e.zb - e.zc);
            if (zl >= 0.0f)
                zl = 0.001f;
            else if (zl <= -1.0f)
                zl = -0.999f;
        }
    } else if (zcode == 2) {
        if (IGRID == 0) {
            K = 0;
            return;
        }
        int k = 1;
        Extent e{};
        for (; k <= NLAY; ++k) {
            e = extent(k);
            if (e.zc <= Z && Z <= e.zt) break;
        }
        if (k > NLAY) {
            K = 0;
            return;
        }
        K = k;
        z = Z;
        if (Z == e.zt && K > 1) tz = 1;
        if (Z == e.zc && K < NLAY) tz = -1;
        if (e.zc == e.zb || Z > e.zb) {
            if (local_z_known(K)) {
                const float f = (Z - e.zb) / (e.zt - e.zb);
                zl = f > 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f);
            }
        } else {
            const float f = (Z - e.zb) / (e.zb - e.zc);
            zl = f > 0.0f ? 0.0f : (f < -1.0f ? -1.0f : f);
        }
    } else {
        K = 0;
        return;
    }

    if (xcode != 2 && ycode != 2 && zcode != 2) {
        if (!usable(J, I, K)) K = 0;
        return;
    }

    // A searched point on a face shared with a cell whose head is usable
    // moves into that cell.
    if (!usable(J, I, K) && (tx != 0 || ty != 0 || tz != 0)) {
        int jn = 0, in = 0, kn = 0;
        bool found = false;
        for (int a = 0; a <= 1 && !found; ++a)
            for (int b = 0; b <= 1 && !found; ++b)
                for (int c = 0; c <= 1 && !found; ++c) {
                    const int j = J + a * tx, i = I - b * ty, k = K - c * tz;
                    if (usable(j, i, k)) {
                        jn = j;
                        in = i;
                        kn = k;
                        found = true;
                    }
                }
        if (!found) {
            K = 0;
            return;
        }
        if (kn != K) {
            if (!local_z_known(kn))
                zl = local_z_unknown;  // the release step computes it from the global z
            else if (kn < K)
                zl = (kn < NLAY && NCON[static_cast<std::size_t>(kn - 1)] != 0) ? -1.0f : 0.0f;
            else
                zl = 1.0f;
        }
        J = jn;
        I = in;
        K = kn;
    }
    if (!usable(J, I, K)) {
        K = 0;
        return;
    }

    // Searched coordinates move off the faces into the cell.
    if (xcode == 2) {
        const float xl = x_low(J), xh = xf(J), w = xh - xl;
        if (X <= xl)
            X = xl + 0.001f * w;
        else if (X >= xh)
            X = xl + 0.999f * w;
    }
    if (ycode == 2) {
        const float yl = y_low(I), yh = yf(I), w = yh - yl;
        if (Y <= yl)
            Y = yl + 0.001f * w;
        else if (Y >= yh)
            Y = yl + 0.999f * w;
    }
    if (zcode == 2 && zl >= -1.0f && zl <= 1.0f) {
        if (zl == 1.0f)
            zl = 0.999f;
        else if (zl == 0.0f)
            zl = 0.001f;
        else if (zl == -1.0f)
            zl = -0.999f;
    }
}

void read_starting_locations(const Idat1& d, int& count, int direction, float stop_time, float TREF,
                             float t0, std::span<const float> perlen,
                             std::span<const std::int32_t> nstp, std::span<const float> tsmult,
                             const GridGeometry& grid, std::span<float> HEAD, float HNOFLO,
                             float HDRY, ParticleArrays& particles, ParticleScratch& scratch) {
    const std::span<std::int32_t> JP = particles.jp, IP = particles.ip, KP = particles.kp;
    const std::span<float> XP = particles.xp, YP = particles.yp, ZP = particles.zp,
                           ZLP = particles.zlp;
    const std::span<float> time_slot = particles.tslot;
    const std::span<std::int32_t> start_cell = particles.start_cells;
    const int ncol = grid.NCOL, nrow = grid.NROW, nlay = grid.NLAY;
    const int lst = d.iulist, loc = d.iuloc;
    const int npartmax = d.npartmax;
    if (npartmax < 1) throw std::invalid_argument("read_starting_locations: NPARTMAX below 1");
    const std::size_t np = static_cast<std::size_t>(npartmax);
    for (std::size_t have : {JP.size(), IP.size(), KP.size(), XP.size(), YP.size(), ZP.size(),
                             ZLP.size(), time_slot.size(), start_cell.size()})
        need(have, np, "particle array");

    auto& u = platform::units();
    static const platform::Format valid = platform::Format::compile("(' NUMBER OF VALID PARTICLES =',I10)");
    static const platform::Format ignored = platform::Format::compile(
        "(' MAXIMUM NUMBER OF PARTICLES',I10,' REACHED: THE REST OF THE STARTING-LOCATIONS FILE IS IGNORED.')");

    u.write_line(lst, "  STARTING LOCATIONS NOW BEING READ FROM FILE...");
    count = 0;
    int kper_last = 0, kstp_last = 0;
    float release_last = -1.0E30f;

    int kind = 0, selection = 0;
    slftyp(kind, loc, lst, selection);
    const bool endpoint = kind == endpoint_file_kind;
    int line = endpoint ? 1 : 0;
    if (endpoint) {
        u.write_line(lst, "");
        u.write_line(lst, " STARTING LOCATIONS WILL BE READ FROM ENDPOINT FILE.");
        u.write_line(lst, "");
    }

    std::string raw;
    for (;;) {
        int j = 0, i = 0, k = 0, xcode = 0, ycode = 0, zcode = 0;
        float x = 0.0f, y = 0.0f, zin = 0.0f, release = 0.0f;
        if (endpoint) {
            int end = 0;
            epsloc(loc, lst, selection, j, i, k, x, y, zin, xcode, ycode, zcode, release, end,
                   ncol, nrow, nlay, line);
            if (end == 1) break;
        } else {
            if (!u.try_read_line(loc, raw)) break;
            ++line;
            std::string record = fitted(raw, locations_width);
            if (all_blank(record)) break;
            Words w(record, lst, loc);
            j = w.integer();
            i = w.integer();
            k = w.integer();
            x = w.real();
            y = w.real();
            zin = w.real();
            xcode = w.integer();
            ycode = w.integer();
            zcode = w.integer();
            release = w.real();

            // Indices outside the grid and unknown coordinate codes are rejected
            // by getijk.
            if (release != 0.0f && direction == 1) continue;
            if (release >= stop_time) continue;
        }

        if (d.isteady != 1 && release != release_last) {
            float t = TREF + release;
            int p = 0, s = 0, error = 0;
            getps(perlen, nstp, tsmult, d.nper, t, t0, p, s, error);
            if (error != 0) continue;
            if (p != kper_last || s != kstp_last) {
                kper_last = p;
                kstp_last = s;
                int kstep = 0, ierr = 0, first = 0, last = 0, kper = p, kstp = s;
                cbfhed(HEAD, ncol, nrow, nlay, d.iucbf, kstep, ierr, nstp, d.nper, first, last,
                       kper, kstp, 2, lst);
            }
            release_last = release;
        }

        float zl = 0.0f, z = 0.0f;
        getijk(i, j, k, x, y, zin, zl, z, ycode, xcode, zcode, grid, HEAD, HNOFLO, HDRY, release);
        if (i == 0 || j == 0 || k == 0) continue;

        const std::size_t n = static_cast<std::size_t>(count);
        ++count;
        start_cell[n] = cell_number(j, i, k, ncol, nrow);
        JP[n] = j;
        IP[n] = i;
        KP[n] = k;
        XP[n] = x;
        YP[n] = y;
        ZP[n] = z;
        ZLP[n] = zl;
        const bool at_once = release == 0.0f;
        time_slot[n] = at_once ? time_slot_moving : time_slot_waiting;
        ParticleRecord r;
        r.x = x;
        r.y = y;
        r.zl = zl;
        r.status = at_once ? status_released : status_waiting;
        r.release_time = release;
        r.start_step = 0;
        scratch.write(count, r);

        if (count >= npartmax) {
            // Tell whether anything but comments or blank lines was left unread.
            bool more = false;
            while (u.try_read_line(loc, raw)) {
                const std::string rest = fitted(raw, endpoint ? endpoint_width : locations_width);
                if (!endpoint) {
                    more = !all_blank(rest);
                    break;
                }
                if (rest[0] != '@' && !all_blank(rest)) {
                    more = true;
                    break;
                }
            }
            if (more) platform::write_formatted(lst, ignored, npartmax);
            break;
        }
    }

    u.write_line(lst, " STARTING LOCATIONS HAVE BEEN READ FROM FILE");
    if (count == 0) stop_reported(" NUMBER OF VALID PARTICLES = 0. RUN STOPPED.", lst);
    platform::write_formatted(lst, valid, count);
}

}  // namespace tracker
