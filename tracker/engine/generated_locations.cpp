// Generated starting locations: the subregion dialogue, genpar, voldiv and
// facdiv.
#include "tracker/engine/generated_locations.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {

namespace {

constexpr float low_face = 0.0001f;
constexpr float high_face = 0.9999f;
constexpr std::size_t face_list_width = 78;

// Centre of part i (1-based) of n equal parts of the unit interval.
float centre(int i, int n) {
    const float d = 1.0f / static_cast<float>(n);
    return 0.5f * d + static_cast<float>(i - 1) * d;
}

[[noreturn]] void too_many_particles(int listing_unit) {
    const char* text = " MAXIMUM NUMBER OF PARTICLES EXCEEDED. RUN STOPPED.";
    auto& u = platform::units();
    if (listing_unit > 0 && u.is_connected(listing_unit)) u.write_line(listing_unit, text);
    u.write_line(platform::screen_unit, text);
    platform::stop_run();
}

// Raises the count by one particle; beyond the capacity the run stops.
std::size_t next_particle(int& count, int npartmax, std::size_t capacity, int listing_unit) {
    ++count;
    if (count > npartmax || static_cast<std::size_t>(count) > capacity)
        too_many_particles(listing_unit);
    return static_cast<std::size_t>(count - 1);
}

std::size_t capacity_of(std::span<std::int32_t> JP, std::span<std::int32_t> IP,
                        std::span<std::int32_t> KP, std::span<float> XP, std::span<float> YP,
                        std::span<float> ZLP) {
    std::size_t c = JP.size();
    for (std::size_t s : {IP.size(), KP.size(), XP.size(), YP.size(), ZLP.size()})
        c = std::min(c, s);
    return c;
}

bool usable_head(float h, float hnoflo, float hdry) { return h != hnoflo && h != hdry; }

void need(std::size_t have, std::size_t want, const char* what) {
    if (have < want)
        throw std::invalid_argument(std::string("generated locations: ") + what + " holds " +
                                    std::to_string(have) + " values, " + std::to_string(want) +
                                    " needed");
}

int keyinp_word(const Dialogue& dlg, int word) {
    int v = 0;
    dlg.gparam(word, v);
    return v;
}

std::string below_zero(std::span<std::int32_t> values, std::span<const std::string_view> names) {
    for (std::size_t v = 0; v < names.size(); ++v)
        if (values[v] < 0)
            return std::string(names[v]) + " = " + std::to_string(values[v]) + " IS BELOW 0";
    return {};
}

}  // namespace

void voldiv(int J, int I, int K, std::span<std::int32_t> JP, std::span<std::int32_t> IP,
            std::span<std::int32_t> KP, std::span<float> XP, std::span<float> YP,
            std::span<float> ZLP, int NY, int NX, int NZ, int NPARTMAX, int& count, int /*batch*/,
            int listing_unit) {
    const std::size_t capacity = capacity_of(JP, IP, KP, XP, YP, ZLP);
    const int lst = listing_unit;
    for (int iz = 1; iz <= NZ; ++iz)
        for (int iy = 1; iy <= NY; ++iy)
            for (int ix = 1; ix <= NX; ++ix) {
                const std::size_t n = next_particle(count, NPARTMAX, capacity, lst);
                JP[n] = J;
                IP[n] = I;
                KP[n] = K;
                XP[n] = centre(ix, NX);
                YP[n] = centre(iy, NY);
                ZLP[n] = centre(iz, NZ);
            }
}

void facdiv(int J, int I, int K, std::span<std::int32_t> JP, std::span<std::int32_t> IP,
            std::span<std::int32_t> KP, std::span<float> XP, std::span<float> YP,
            std::span<float> ZLP, int face, int n1, int n2, int NPARTMAX, int& count, int /*batch*/,
            int listing_unit) {
    if (face < 1 || face > 6) throw std::invalid_argument("facdiv: face number outside 1 to 6");
    const std::size_t capacity = capacity_of(JP, IP, KP, XP, YP, ZLP);
    const int lst = listing_unit;
    const float normal = face % 2 == 1 ? low_face : high_face;
    for (int a = 1; a <= n1; ++a)
        for (int b = 1; b <= n2; ++b) {
            const std::size_t n = next_particle(count, NPARTMAX, capacity, lst);
            JP[n] = J;
            IP[n] = I;
            KP[n] = K;
            const float u = centre(a, n1), v = centre(b, n2);
            if (face <= 2) {
                XP[n] = normal;
                YP[n] = u;
                ZLP[n] = v;
            } else if (face <= 4) {
                XP[n] = u;
                YP[n] = normal;
                ZLP[n] = v;
            } else {
                XP[n] = u;
                YP[n] = v;
                ZLP[n] = normal;
            }
        }
}

void genpar(int& count, int nrel, float TREF, float t0, float first, float last, float interval,
            int chflag, int placement, int batch, int store, int NY, int NX, int NZ,
            std::span<const int> face_flags, std::span<const int> face_counts, int NPARTMAX,
            const GridGeometry& grid, int steady, int top_layer,
            std::span<const std::int32_t> IBOUND, std::span<float> HEAD,
            ParticleArrays& particles, float HNOFLO, float HDRY, std::span<const float> perlen,
            std::span<const std::int32_t> nstp, std::span<const float> tsmult, int NPER,
            ParticleScratch& scratch, int locations_unit, int cbf_unit, int listing_unit,
            int JMIN, int JMAX, int IMIN, int IMAX, int KMIN, int KMAX, float stop_time) {
    const int NCOL = grid.NCOL, NROW = grid.NROW, NLAY = grid.NLAY;
    const std::span<const float> XF = grid.XF, YF = grid.YF;
    const std::span<std::int32_t> JP = particles.jp, IP = particles.ip, KP = particles.kp;
    const std::span<float> XP = particles.xp, YP = particles.yp, ZLP = particles.zlp;
    const std::span<float> time_slot = particles.tslot;
    const std::span<std::int32_t> start_cell = particles.start_cells;
    if (NCOL < 1 || NROW < 1 || NLAY < 1)
        throw std::invalid_argument("genpar: grid sizes must be at least 1");
    const std::size_t cells = static_cast<std::size_t>(NCOL) * NROW * NLAY;
    need(IBOUND.size(), cells, "IBOUND");
    need(HEAD.size(), cells, "head array");
    need(XF.size(), static_cast<std::size_t>(NCOL), "column-face table");
    need(YF.size(), static_cast<std::size_t>(NROW), "row-face table");
    need(face_flags.size(), 6, "face flags");
    need(face_counts.size(), 12, "face counts");
    const std::size_t capacity =
        std::min({capacity_of(JP, IP, KP, XP, YP, ZLP), time_slot.size(), start_cell.size()});
    need(capacity, static_cast<std::size_t>(std::max(NPARTMAX, 0)), "particle array");
    auto bounds_ok = [](int lo, int hi, int n) { return lo > hi || (lo >= 1 && hi <= n); };
    if (!bounds_ok(JMIN, JMAX, NCOL) || !bounds_ok(IMIN, IMAX, NROW) ||
        !bounds_ok(KMIN, KMAX, NLAY))
        throw std::invalid_argument("genpar: subregion bounds outside the grid");

    static const platform::Format stored =
        platform::Format::compile("(3I5,2X,3F12.7,2X,3(I1,1X),1X,E13.5)");
    auto head = [&](int j, int i, int k) { return HEAD[cell_at(j, i, k, NCOL, NROW)]; };

    const int entry = count;
    int first_start = count, first_end = count;
    int kper_last = 0, kstp_last = 0;
    for (long long m = 1; m <= 1LL + nrel; ++m) {
        float t = first + static_cast<float>(m - 1) * interval;
        if (t > last && first <= last) t = last;
        // With a positive interval release times never decrease, so no
        // later release is made either.
        if (t >= stop_time) {
            if (interval > 0.0f) break;
            continue;
        }
        const std::int32_t status = t == 0.0f ? status_released : status_waiting;

        if (steady != 1) {
            float time = TREF + t;
            int p = 0, s = 0, error = 0;
            getps(perlen, nstp, tsmult, NPER, time, t0, p, s, error);
            if (error == 2 && interval > 0.0f) break;  // after the simulated time
            if (error != 0) continue;
            if (p != kper_last || s != kstp_last) {
                kper_last = p;
                kstp_last = s;
                int kstep = 0, ierr = 0, f = 0, l = 0, kper = p, kstp = s;
                cbfhed(HEAD, NCOL, NROW, NLAY, cbf_unit, kstep, ierr, nstp, NPER, f, l, kper,
                       kstp, 2, listing_unit);
            }
        }

        const int before = count;
        if (m == 1) first_start = count;
        if (steady != 1 || m == 1) {
            for (int k = KMIN; k <= KMAX; ++k)
                for (int i = IMIN; i <= IMAX; ++i)
                    for (int j = JMIN; j <= JMAX; ++j) {
                        int layer = k;
                        if (top_layer == 1) {
                            layer = 1;
                            while (layer < NLAY && !usable_head(head(j, i, layer), HNOFLO, HDRY))
                                ++layer;
                        }
                        if (!usable_head(head(j, i, layer), HNOFLO, HDRY)) continue;
                        if (chflag == 0 && IBOUND[cell_at(j, i, layer, NCOL, NROW)] < 0) continue;
                        if (placement == 0) {
                            voldiv(j, i, layer, JP, IP, KP, XP, YP, ZLP, NY, NX, NZ, NPARTMAX,
                                   count, batch, listing_unit);
                        } else {
                            for (int face = 1; face <= 6; ++face)
                                if (face_flags[static_cast<std::size_t>(face - 1)] != 0)
                                    facdiv(j, i, layer, JP, IP, KP, XP, YP, ZLP, face,
                                           face_counts[static_cast<std::size_t>(2 * face - 2)],
                                           face_counts[static_cast<std::size_t>(2 * face - 1)],
                                           NPARTMAX, count, batch, listing_unit);
                        }
                    }
        } else {
            // A steady run releases the particles of release 1 again.
            for (int p = first_start; p < first_end; ++p) {
                const std::size_t from = static_cast<std::size_t>(p);
                const std::size_t n = next_particle(count, NPARTMAX, capacity, listing_unit);
                JP[n] = JP[from];
                IP[n] = IP[from];
                KP[n] = KP[from];
                XP[n] = XP[from];
                YP[n] = YP[from];
                ZLP[n] = ZLP[from];
            }
        }
        if (m == 1) first_end = count;
        // A steady run whose first release is empty has nothing to copy.
        if (steady == 1 && first_end == first_start) break;

        // The particle arrays hold local x and y until every release is
        // made, so that copies carry the local coordinates they were made
        // from; the records get the global ones.
        for (int p = before; p < count; ++p) {
            const std::size_t n = static_cast<std::size_t>(p);
            const int j = JP[n], i = IP[n], k = KP[n];
            start_cell[n] = cell_number(j, i, k, NCOL, NROW);
            time_slot[n] = status == status_waiting ? time_slot_waiting : time_slot_moving;
            if (store == 1)
                platform::write_formatted(locations_unit, stored, j, i, k, XP[n], YP[n], ZLP[n], 0,
                                          0, 0, t);
            const float xl = j == 1 ? 0.0f : XF[static_cast<std::size_t>(j - 2)];
            const float yl = i == NROW ? 0.0f : YF[static_cast<std::size_t>(i)];
            ParticleRecord r;
            r.x = xl + XP[n] * (XF[static_cast<std::size_t>(j - 1)] - xl);
            r.y = yl + YP[n] * (YF[static_cast<std::size_t>(i - 1)] - yl);
            r.zl = ZLP[n];
            r.status = status;
            r.release_time = t;
            r.start_step = 0;
            scratch.write(p + 1, r);
        }
    }

    for (int p = entry; p < count; ++p) {
        const std::size_t n = static_cast<std::size_t>(p);
        const int j = JP[n], i = IP[n];
        const float xl = j == 1 ? 0.0f : XF[static_cast<std::size_t>(j - 2)];
        const float yl = i == NROW ? 0.0f : YF[static_cast<std::size_t>(i)];
        XP[n] = xl + XP[n] * (XF[static_cast<std::size_t>(j - 1)] - xl);
        YP[n] = yl + YP[n] * (YF[static_cast<std::size_t>(i - 1)] - yl);
    }
}

void generate_starting_locations(Dialogue& dlg, const Idat1& d, int& count, int direction,
                                 int store, float TREF, float t0, float stop_time,
                                 std::span<const float> perlen, std::span<const std::int32_t> nstp,
                                 std::span<const float> tsmult, const GridGeometry& grid,
                                 std::span<const std::int32_t> IBOUND, std::span<float> HEAD,
                                 float HNOFLO, float HDRY, ParticleArrays& particles,
                                 ParticleScratch& scratch) {
    const int ncol = grid.NCOL, nrow = grid.NROW, nlay = grid.NLAY;
    static const platform::Format subregion =
        platform::Format::compile("(' ENTER DATA FOR SUBREGION ',I2,' :')");
    static const platform::Format used =
        platform::Format::compile("(1X,I6,' PARTICLES USED OUT OF ',I6,' MAXIMUM')");
    auto one_line = [](std::string text) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    };

    dlg.pkrmpt(" STARTING LOCATIONS WILL BE GENERATED FOR 3-D SUBREGIONS.");
    dlg.pkrmpt(" ");
    int chflag = 0;
    dlg.yesno("SHOULD PARTICLES BE PLACED IN CONSTANT HEAD CELLS ?", chflag, "2.1.46");

    count = 0;
    int number = 0;
    std::int32_t release_option = 1;
    if (direction == 0) {
        dlg.pkrmpt("SELECT AN OPTION FOR RELEASING PARTICLES:");
        dlg.pkrmpt("  1 = SINGLE, INSTANTANEOUS RELEASE");
        dlg.pkrmpt("  2 = MULTIPLE RELEASE TIMES");
        dlg.geti(1, std::span(&release_option, 1), 3, 1, 2, "2.1.14A");
    }

    for (;;) {
        ++number;
        dlg.pkrmpt(one_line(platform::format_text(subregion, number)));
        dlg.pkrmpt(" ");

        // Bounds: maximums outside the grid become the grid sizes; KMIN 0
        // asks for the uppermost layer with a valid head.
        std::array<std::int32_t, 6> b{};
        const std::array<std::string_view, 2> bounds_prompt{
            "DEFINE THE SUBREGION BY ENTERING THE MINIMUM AND MAXIMUM J,I,K COORDINATES.",
            "  ENTER:  MINIMUM J, MAXIMUM J, MINIMUM I, MAXIMUM I, MINIMUM K, MAXIMUM K"};
        dlg.ask_checked(bounds_prompt, 6, b, "2.1.14",
                        [&](std::span<std::int32_t> v) -> std::string {
                            if (v[1] < 1 || v[1] > ncol) v[1] = ncol;
                            if (v[3] < 1 || v[3] > nrow) v[3] = nrow;
                            if (v[5] < 1 || v[5] > nlay) v[5] = nlay;
                            if (v[0] < 1 || v[0] > ncol)
                                return outside_grid("MINIMUM J", v[0], 1, ncol);
                            if (v[2] < 1 || v[2] > nrow)
                                return outside_grid("MINIMUM I", v[2], 1, nrow);
                            if (v[4] < 0 || v[4] > nlay)
                                return outside_grid("MINIMUM K", v[4], 0, nlay);
                            return {};
                        });
        int top_layer = 0;
        if (b[4] == 0) {
            top_layer = 1;
            b[4] = 1;
            b[5] = 1;
        }

        dlg.pkrmpt("WHERE SHOULD THE PARTICLES BE LOCATED ?");
        dlg.pkrmpt("  1 = WITHIN A CELL");
        dlg.pkrmpt("  2 = ON ONE OR MORE OF THE CELL FACES");
        std::int32_t where = 1;
        dlg.geti(1, std::span(&where, 1), 3, 1, 2, "2.1.15");
        const int placement = where - 1;

        std::array<std::int32_t, 3> n{1, 1, 1};
        std::array<int, 6> flags{};
        std::array<int, 12> counts{};
        if (placement == 0) {
            const std::array<std::string_view, 1> prompt{"ENTER A 3-D ARRAY OF PARTICLES: NX  NY  NZ"};
            dlg.ask_checked(prompt, 3, n, "2.1.16", [](std::span<std::int32_t> v) {
                const std::array<std::string_view, 3> names{"NX", "NY", "NZ"};
                return below_zero(v, names);
            });
            for (std::int32_t& c : n)
                if (c == 0) c = 1;
        } else {
            dlg.pkrmpt("WHAT CELL FACES DO YOU WANT TO PLACE PARTICLES ON ?");
            dlg.pkrmpt("  (ENTER ALL THE FACE NUMBERS ON A SINGLE LINE)");
            std::string list;
            dlg.getstr(list, 0, "2.1.47");
            list.resize(face_list_width, ' ');
            const bool keyboard = keyinp_word(dlg, ki_interactive) == 1;
            const int iout = keyboard ? 0 : d.iulist;
            const int in = keyboard ? 0 : keyinp_word(dlg, ki_scratch_unit);
            int icol = 1;
            for (;;) {
                int istart = 0, istop = 0, face = 0;
                float r = 0.0f;
                arrayio::urword(list, icol, istart, istop, 2, face, r, iout, in);
                if (istop < istart || list.substr(static_cast<std::size_t>(istart - 1),
                                                  static_cast<std::size_t>(istop - istart + 1))
                                              .find_first_not_of(' ') == std::string::npos)
                    break;
                if (face >= 1 && face <= 6) flags[static_cast<std::size_t>(face - 1)] = 1;
            }
            static const std::array<const char*, 6> face_prompt{
                "ENTER A 2-D ARRAY OF PARTICLES FOR FACE 1:  NY  NZ",
                "ENTER A 2-D ARRAY OF PARTICLES FOR FACE 2:  NY  NZ",
                "ENTER A 2-D ARRAY OF PARTICLES FOR FACE 3:  NX  NZ",
                "ENTER A 2-D ARRAY OF PARTICLES FOR FACE 4:  NX  NZ",
                "ENTER A 2-D ARRAY OF PARTICLES FOR FACE 5:  NX  NY",
                "ENTER A 2-D ARRAY OF PARTICLES FOR FACE 6:  NX  NY"};
            static const std::array<std::array<std::string_view, 2>, 6> face_names{{
                {"NY", "NZ"}, {"NY", "NZ"}, {"NX", "NZ"}, {"NX", "NZ"}, {"NX", "NY"}, {"NX", "NY"}}};
            static const std::array<const char*, 6> face_label{"2.1.17", "2.1.18", "2.1.19",
                                                              "2.1.20", "2.1.21", "2.1.22"};
            for (std::size_t f = 0; f < 6; ++f) {
                if (flags[f] == 0) continue;
                std::array<std::int32_t, 2> c{};
                const std::array<std::string_view, 1> prompt{face_prompt[f]};
                const std::array<std::string_view, 2> names = face_names[f];
                dlg.ask_checked(prompt, 2, c, face_label[f], [&names](std::span<std::int32_t> v) {
                    return below_zero(v, names);
                });
                counts[2 * f] = c[0];
                counts[2 * f + 1] = c[1];
            }
        }

        float first = 0.0f, last = 0.0f, interval = 0.0f;
        int nrel = 0;
        if (release_option == 2) {
            dlg.pkrmpt("SPECIFY THE TIME PERIOD FOR RELEASING PARTICLES:");
            dlg.pkrmpt("  INITIAL TIME, FINAL TIME, RELEASE INTERVAL, & TIME CONVERSION FACTOR");
            std::array<float, 4> v{};
            dlg.getr(4, v, 0, 0.0f, 0.0f, "2.1.53A");
            first = v[0] * v[3];
            last = v[1] * v[3];
            interval = v[2] * v[3];
            if (last < first) {
                first = last = interval = 0.0f;
            } else if (!(interval > 0.0f)) {
                interval = 0.0f;
            } else {
                const float steps = (last - first) / interval;
                nrel = steps > 0.0f ? (steps < static_cast<float>(INT_MAX / 2)
                                           ? static_cast<int>(steps)
                                           : INT_MAX / 2)
                                    : 0;
            }
        }

        genpar(count, nrel, TREF, t0, first, last, interval, chflag, placement, d.ibatch, store,
               n[1], n[0], n[2], flags, counts, d.npartmax, grid, d.isteady, top_layer, IBOUND,
               HEAD, particles, HNOFLO, HDRY, perlen, nstp, tsmult, d.nper, scratch, d.iuloc,
               d.iucbf, d.iulist, b[0], b[1], b[2], b[3], b[4], b[5], stop_time);

        dlg.pkrmpt(one_line(platform::format_text(used, count, d.npartmax)));
        int another = 0;
        dlg.yesno("DO YOU WANT TO SPECIFY ANOTHER SUBREGION ?", another, "2.1.53");
        if (another != 1) break;
    }
    if (store == 1) platform::units().close(d.iuloc);
}

}  // namespace tracker
