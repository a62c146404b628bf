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
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"

namespace tracker {

namespace {

// Local coordinates for particles on a face: 0.0001 of the cell size inside it, so that a particle
// belongs to its own cell and does not sit on the boundary shared with the neighbour.
constexpr float low_face = 0.0001f;
constexpr float high_face = 0.9999f;
// The typed face list is padded or cut to this many characters before it is split into words.
constexpr std::size_t face_list_width = 78;

// Centre of part i (1-based) of n equal parts of the unit interval.
float centre(int i, int n) {
    // With n = 4, d is 0.25, so part 1 gives 0.125 and part 4 gives 0.875. n must be at least 1;
    // the callers loop from 1 to n, so a count of 0 does not get here.
    const float d = 1.0f / static_cast<float>(n);
    return 0.5f * d + static_cast<float>(i - 1) * d;
}

// Ends the run. The listing gets the message only if its unit is connected, the screen in any
// case. Because this does not return, next_particle can hand out its index without a further test.
[[noreturn]] void too_many_particles(int listing_unit) {
    const char* text = " MAXIMUM NUMBER OF PARTICLES EXCEEDED. RUN STOPPED.";
    auto& u = platform::units();
    if (listing_unit > 0 && u.is_connected(listing_unit)) u.write_line(listing_unit, text);
    u.write_line(platform::screen_unit, text);
    platform::stop_run();
}

// Raises the count by one particle; beyond the capacity the run stops.
std::size_t next_particle(int& count, int npartmax, std::size_t capacity, int listing_unit) {
    // The count is raised before the test, so the run stops before a slot past the end is used.
    // The count is the 1-based number of the newest particle and the result its 0-based index: a
    // count of 4 becomes 5 and index 4 is returned.
    ++count;
    if (count > npartmax || static_cast<std::size_t>(count) > capacity)
        too_many_particles(listing_unit);
    return static_cast<std::size_t>(count - 1);
}

// How many particles the arrays that voldiv and facdiv fill can hold.
std::size_t capacity_of(const ParticleArrays& p) {
    // One index serves all six arrays, so the shortest sets the limit. tslot and start_cells are
    // left out because voldiv and facdiv do not write them; check() adds them for genpar.
    std::size_t c = p.jp.size();
    for (std::size_t s : {p.ip.size(), p.kp.size(), p.xp.size(), p.yp.size(), p.zlp.size()})
        c = std::min(c, s);
    return c;
}

// The comparison is exact, without a tolerance: a head is refused only when it equals one of the
// two marker values.
bool usable_head(float h, float hnoflo, float hdry) { return h != hnoflo && h != hdry; }

// Only a shortfall throws; an array larger than needed is accepted.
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

// Gives the message for the first negative value, or an empty string when there is none. The loop
// follows names, so values must hold at least as many entries.
std::string below_zero(std::span<std::int32_t> values, std::span<const std::string_view> names) {
    for (std::size_t v = 0; v < names.size(); ++v)
        if (values[v] < 0)
            return std::string(names[v]) + " = " + std::to_string(values[v]) + " IS BELOW 0";
    return {};
}

// One subregion of genpar over all its releases, phase by phase.
class SubregionReleases {
public:
    // The object keeps references to its arguments, so they must outlive it. Through count_ and p_
    // it changes the caller's count and arrays directly.
    SubregionReleases(int& count, const Subregion& region, const LocationOptions& options,
                      const GridGeometry& grid, const HeadField& heads, ParticleArrays& particles,
                      ParticleScratch& scratch)
        : count_(count), r_(region), o_(options), g_(grid), IBOUND_(grid.IBOUND), h_(heads),
          p_(particles), scratch_(scratch), step_heads_(options, grid, heads) {}

    // Checks the grid, the arrays and the bounds, and takes the capacity of
    // the particle arrays.
    void check();
    // Needs check() first: that sets capacity_, and with its initial 0 the first copied particle
    // would stop the run.
    void run();

private:
    // The time is computed from m and not summed up, so rounding errors do not build up over many
    // releases. The limit keeps the last release from passing the final time through rounding.
    // Example: first 0, interval 10 and last 25 give 0, 10 and 20 for m = 1 to 3.
    float release_time(long long m) const {
        float t = r_.first + static_cast<float>(m - 1) * r_.interval;
        if (t > r_.last && r_.first <= r_.last) t = r_.last;
        return t;
    }
    // The particles of one release in the cells of the subregion.
    void fill();
    // A steady run releases the particles of release 1 again.
    void copy_first_release();
    // The time slots, start cells, records and stored lines of the particles
    // from `from` on, released at t.
    void record(int from, float t);
    // The particle arrays hold local x and y until every release is made, so
    // that copies carry the local coordinates they were made from; then
    // they get the global ones.
    void to_global(int from);
    // x and y of the low faces of column j and row i.
    float x_low(int j) const { return j == 1 ? 0.0f : g_.XF[static_cast<std::size_t>(j - 2)]; }
    // Row numbers grow as y falls, so the low face of row i is the high face of row i + 1, found
    // at index i of the 0-based table. Row NROW has no row below it and starts at 0.
    float y_low(int i) const { return i == g_.NROW ? 0.0f : g_.YF[static_cast<std::size_t>(i)]; }
    float head(int j, int i, int k) const { return h_.HEAD[cell_at(j, i, k, g_.NCOL, g_.NROW)]; }

    // The running count over all subregions, owned by the caller. It is also the 0-based index of
    // the next free slot.
    int& count_;
    const Subregion& r_;
    const LocationOptions& o_;
    const GridGeometry& g_;
    std::span<const std::int32_t> IBOUND_;
    const HeadField& h_;
    ParticleArrays& p_;
    ParticleScratch& scratch_;
    ReleaseStepHeads step_heads_;
    std::size_t capacity_ = 0;
    // The particles of release 1: from first_start_ to first_end_ - 1.
    int first_start_ = 0, first_end_ = 0;
};

// All checks come before the first particle is made, so an exception here leaves the count and the
// arrays as they were.
void SubregionReleases::check() {
    const int NCOL = g_.NCOL, NROW = g_.NROW, NLAY = g_.NLAY;
    if (NCOL < 1 || NROW < 1 || NLAY < 1)
        throw std::invalid_argument("genpar: grid sizes must be at least 1");
    // The cast comes first, so the whole product is formed in size_t and a large grid does not
    // overflow int.
    const std::size_t cells = static_cast<std::size_t>(NCOL) * NROW * NLAY;
    need(IBOUND_.size(), cells, "IBOUND");
    need(h_.HEAD.size(), cells, "head array");
    need(g_.XF.size(), static_cast<std::size_t>(NCOL), "column-face table");
    need(g_.YF.size(), static_cast<std::size_t>(NROW), "row-face table");
    // record() also writes tslot and start_cells, so they limit the capacity too.
    capacity_ = std::min({capacity_of(p_), p_.tslot.size(), p_.start_cells.size()});
    // After this check NPARTMAX is the limit that is met first; a negative NPARTMAX asks for no
    // room.
    need(capacity_, static_cast<std::size_t>(std::max(o_.NPARTMAX, 0)), "particle array");
    // A range with lo above hi passes, since the loops of fill() then simply do nothing. A range
    // that is not empty must lie wholly within 1 to n, because fill() indexes the arrays with it
    // unchecked.
    auto bounds_ok = [](int lo, int hi, int n) { return lo > hi || (lo >= 1 && hi <= n); };
    if (!bounds_ok(r_.JMIN, r_.JMAX, NCOL) || !bounds_ok(r_.IMIN, r_.IMAX, NROW) ||
        !bounds_ok(r_.KMIN, r_.KMAX, NLAY))
        throw std::invalid_argument("genpar: subregion bounds outside the grid");
}

void SubregionReleases::run() {
    // Particles before this index belong to earlier subregions and already have global
    // coordinates, so the conversion at the end must start here.
    const int entry = count_;
    first_start_ = first_end_ = count_;
    // Release 1 is followed by nrel more, so nrel = 3 gives four passes. The long long arithmetic
    // keeps 1 + nrel from overflowing at the largest int.
    for (long long m = 1; m <= 1LL + r_.nrel; ++m) {
        const float t = release_time(m);
        // With a positive interval release times never decrease, so no
        // later release is made either.
        if (t >= o_.stop_time) {
            if (r_.interval > 0.0f) break;
            continue;
        }
        // Only a run that is not steady loads the heads for the release time, and it must do so
        // before fill() tests them. A release whose heads give an error is left out.
        if (o_.steady != 1) {
            const int error = step_heads_.load(t);
            if (error == 2 && r_.interval > 0.0f) break;  // after the simulated time
            if (error != 0) continue;
        }

        const int before = count_;
        if (m == 1) first_start_ = count_;
        // In a run that is not steady the usable cells can differ between releases, so the cells
        // are searched again for each one. In a steady run the first search holds for all.
        if (o_.steady != 1 || m == 1)
            fill();
        else
            copy_first_release();
        if (m == 1) first_end_ = count_;
        // A steady run whose first release is empty has nothing to copy.
        if (o_.steady == 1 && first_end_ == first_start_) break;
        // Must come before to_global(), since the stored lines and the conversion in record() both
        // start from local x and y.
        record(before, t);
    }
    // The breaks above lead here as well, so particles of the releases already made are converted
    // when the loop ends early.
    to_global(entry);
}

void SubregionReleases::fill() {
    const int NLAY = g_.NLAY;
    for (int k = r_.KMIN; k <= r_.KMAX; ++k)
        for (int i = r_.IMIN; i <= r_.IMAX; ++i)
            for (int j = r_.JMIN; j <= r_.JMAX; ++j) {
                int layer = k;
                // Searches downwards from layer 1 for the first usable head. The search stops at
                // NLAY even if that head is unusable too; the test after it then drops the column.
                // k itself is not used in this case, so KMIN to KMAX must span one layer, or the
                // same particles would be placed once per k.
                if (r_.top_layer == 1) {
                    layer = 1;
                    while (layer < NLAY && !usable_head(head(j, i, layer), h_.HNOFLO, h_.HDRY))
                        ++layer;
                }
                if (!usable_head(head(j, i, layer), h_.HNOFLO, h_.HDRY)) continue;
                // Without chflag, cells with a negative IBOUND, the constant-head cells, get no
                // particles.
                if (r_.chflag == 0 && IBOUND_[cell_at(j, i, layer, g_.NCOL, g_.NROW)] < 0)
                    continue;
                if (r_.placement == 0) {
                    voldiv(j, i, layer, r_.NY, r_.NX, r_.NZ, p_, count_, o_);
                } else {
                    // The counts lie in pairs, two per face: face 3 reads elements 4 and 5. A face
                    // flagged with a count of 0 gets no particles.
                    for (int face = 1; face <= 6; ++face)
                        if (r_.face_flags[static_cast<std::size_t>(face - 1)] != 0)
                            facdiv(j, i, layer, face,
                                   r_.face_counts[static_cast<std::size_t>(2 * face - 2)],
                                   r_.face_counts[static_cast<std::size_t>(2 * face - 1)], p_,
                                   count_, o_);
                }
            }
}

void SubregionReleases::copy_first_release() {
    // The range was fixed after release 1, so the growing count does not make the loop copy its
    // own copies.
    for (int p = first_start_; p < first_end_; ++p) {
        const std::size_t from = static_cast<std::size_t>(p);
        const std::size_t n = next_particle(count_, o_.NPARTMAX, capacity_, o_.listing_unit);
        p_.jp[n] = p_.jp[from];
        p_.ip[n] = p_.ip[from];
        p_.kp[n] = p_.kp[from];
        p_.xp[n] = p_.xp[from];
        p_.yp[n] = p_.yp[from];
        p_.zlp[n] = p_.zlp[from];
    }
}

void SubregionReleases::record(int from, float t) {
    static const platform::Format stored =
        platform::Format::compile("(3I5,2X,3F12.7,2X,3(I1,1X),1X,E13.5)");
    // Only a release at exactly time 0 starts as released; later ones wait, and their time slot is
    // set to match.
    const std::int32_t status = t == 0.0f ? status_released : status_waiting;
    for (int p = from; p < count_; ++p) {
        const std::size_t n = static_cast<std::size_t>(p);
        const int j = p_.jp[n], i = p_.ip[n], k = p_.kp[n];
        // Stored as a positive number; flolin negates it once the particle has left its start
        // cell.
        p_.start_cells[n] = cell_number(j, i, k, g_.NCOL, g_.NROW);
        p_.tslot[n] = status == status_waiting ? time_slot_waiting : time_slot_moving;
        // The stored line carries the local coordinates, which do not depend on the cell size, and
        // ends with the release time.
        if (o_.store == 1)
            platform::write_formatted(o_.locations_unit, stored, j, i, k, p_.xp[n], p_.yp[n],
                                      p_.zlp[n], 0, 0, 0, t);
        const float xl = x_low(j), yl = y_low(i);
        ParticleRecord rec;
        // Interpolates between the low and high face. With faces at 100 and 200, a local x of 0.25
        // gives 125. The arrays keep the local value; only the record gets the global one.
        rec.x = xl + p_.xp[n] * (g_.XF[static_cast<std::size_t>(j - 1)] - xl);
        rec.y = yl + p_.yp[n] * (g_.YF[static_cast<std::size_t>(i - 1)] - yl);
        rec.zl = p_.zlp[n];
        rec.status = status;
        rec.release_time = t;
        rec.start_step = 0;
        // Records go by the 1-based particle number, one above the array index.
        scratch_.write(p + 1, rec);
    }
}

// Must run once per particle, as a second pass would take global values for local ones. z is left
// local. The formula is that of record(), so arrays and records agree.
void SubregionReleases::to_global(int from) {
    for (int p = from; p < count_; ++p) {
        const std::size_t n = static_cast<std::size_t>(p);
        const int j = p_.jp[n], i = p_.ip[n];
        const float xl = x_low(j), yl = y_low(i);
        p_.xp[n] = xl + p_.xp[n] * (g_.XF[static_cast<std::size_t>(j - 1)] - xl);
        p_.yp[n] = yl + p_.yp[n] * (g_.YF[static_cast<std::size_t>(i - 1)] - yl);
    }
}

}  // namespace

// Places NX*NY*NZ particles at the centres of equal blocks, x varying fastest and z slowest. NX =
// 2 with NY = NZ = 1 gives x 0.25 and 0.75, y and z 0.5. A count of 0 places none.
void voldiv(int J, int I, int K, int NY, int NX, int NZ, ParticleArrays& particles, int& count,
            const LocationOptions& options) {
    const std::size_t capacity = capacity_of(particles);
    for (int iz = 1; iz <= NZ; ++iz)
        for (int iy = 1; iy <= NY; ++iy)
            for (int ix = 1; ix <= NX; ++ix) {
                const std::size_t n =
                    next_particle(count, options.NPARTMAX, capacity, options.listing_unit);
                particles.jp[n] = J;
                particles.ip[n] = I;
                particles.kp[n] = K;
                particles.xp[n] = centre(ix, NX);
                particles.yp[n] = centre(iy, NY);
                particles.zlp[n] = centre(iz, NZ);
            }
}

void facdiv(int J, int I, int K, int face, int n1, int n2, ParticleArrays& particles, int& count,
            const LocationOptions& options) {
    if (face < 1 || face > 6) throw std::invalid_argument("facdiv: face number outside 1 to 6");
    const std::size_t capacity = capacity_of(particles);
    // Odd faces are the low ones (x, y, bottom) and even faces the high ones, in the order of the
    // face velocities in CellFlow.
    const float normal = face % 2 == 1 ? low_face : high_face;
    for (int a = 1; a <= n1; ++a)
        for (int b = 1; b <= n2; ++b) {
            const std::size_t n =
                next_particle(count, options.NPARTMAX, capacity, options.listing_unit);
            particles.jp[n] = J;
            particles.ip[n] = I;
            particles.kp[n] = K;
            // u runs along the first axis of the face and v along the second, v varying fastest.
            // Face 2 with n1 = 1 and n2 = 2 gives x 0.9999, y 0.5 and z 0.25, then 0.75.
            const float u = centre(a, n1), v = centre(b, n2);
            float& x = particles.xp[n];
            float& y = particles.yp[n];
            float& z = particles.zlp[n];
            if (face <= 2) {
                x = normal;
                y = u;
                z = v;
            } else if (face <= 4) {
                x = u;
                y = normal;
                z = v;
            } else {
                x = u;
                y = v;
                z = normal;
            }
        }
}

void genpar(int& count, const Subregion& region, const LocationOptions& options,
            const GridGeometry& grid, const HeadField& heads, ParticleArrays& particles,
            ParticleScratch& scratch) {
    // A new object for each call, so the range of release 1 is that of this subregion alone.
    SubregionReleases releases(count, region, options, grid, heads, particles, scratch);
    releases.check();
    releases.run();
}

namespace {

// Removes line ends at the end of the text only, so that a formatted line can be passed as a
// single prompt line.
std::string one_line(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The bounds of a subregion: maximums outside the grid become the grid
// sizes; KMIN 0 asks for the uppermost layer with a valid head.
void ask_bounds(Dialogue& dlg, const GridGeometry& grid, Subregion& region) {
    const int ncol = grid.NCOL, nrow = grid.NROW, nlay = grid.NLAY;
    std::array<std::int32_t, 6> b{};
    const std::array<std::string_view, 2> bounds_prompt{
        "DEFINE THE SUBREGION BY ENTERING THE MINIMUM AND MAXIMUM J,I,K COORDINATES.",
        "  ENTER:  MINIMUM J, MAXIMUM J, MINIMUM I, MAXIMUM I, MINIMUM K, MAXIMUM K"};
    dlg.ask_checked(bounds_prompt, 6, b, "2.1.14", [&](std::span<std::int32_t> v) -> std::string {
        // Maximums are corrected silently, before the minimums are tested: with 50 columns, a
        // maximum J of 0 or 99 becomes 50. A minimum outside the grid gives a message instead. A
        // minimum above its maximum is let through and leaves the subregion empty.
        if (v[1] < 1 || v[1] > ncol) v[1] = ncol;
        if (v[3] < 1 || v[3] > nrow) v[3] = nrow;
        if (v[5] < 1 || v[5] > nlay) v[5] = nlay;
        if (v[0] < 1 || v[0] > ncol) return outside_grid("MINIMUM J", v[0], 1, ncol);
        if (v[2] < 1 || v[2] > nrow) return outside_grid("MINIMUM I", v[2], 1, nrow);
        if (v[4] < 0 || v[4] > nlay) return outside_grid("MINIMUM K", v[4], 0, nlay);
        return {};
    });
    // The single layer makes fill() visit each column once; the maximum K that was typed is
    // dropped.
    if (b[4] == 0) {
        region.top_layer = 1;
        b[4] = 1;
        b[5] = 1;
    }
    region.JMIN = b[0];
    region.JMAX = b[1];
    region.IMIN = b[2];
    region.IMAX = b[3];
    region.KMIN = b[4];
    region.KMAX = b[5];
}

// NX, NY and NZ of particles within each cell (0 counts as 1).
void ask_cell_counts(Dialogue& dlg, Subregion& region) {
    std::array<std::int32_t, 3> n{1, 1, 1};
    const std::array<std::string_view, 1> prompt{"ENTER A 3-D ARRAY OF PARTICLES: NX  NY  NZ"};
    dlg.ask_checked(prompt, 3, n, "2.1.16", [](std::span<std::int32_t> v) {
        const std::array<std::string_view, 3> names{"NX", "NY", "NZ"};
        return below_zero(v, names);
    });
    // Negative counts were refused above. A 0 left in place would make voldiv create nothing.
    for (std::int32_t& c : n)
        if (c == 0) c = 1;
    region.NX = n[0];
    region.NY = n[1];
    region.NZ = n[2];
}

// The faces to place particles on, typed on one line (numbers other than 1
// to 6 are passed over), and the two counts of each.
void ask_faces(Dialogue& dlg, int listing_unit, Subregion& region) {
    dlg.pkrmpt("WHAT CELL FACES DO YOU WANT TO PLACE PARTICLES ON ?");
    dlg.pkrmpt("  (ENTER ALL THE FACE NUMBERS ON A SINGLE LINE)");
    std::string list;
    dlg.getstr(list, 0, "2.1.47");
    // The fixed width guarantees blanks after a short list, which is where the word loop ends;
    // text beyond the width is lost.
    list.resize(face_list_width, ' ');
    const bool keyboard = keyinp_word(dlg, ki_interactive) == 1;
    const int iout = keyboard ? 0 : listing_unit;
    const int in = keyboard ? 0 : keyinp_word(dlg, ki_scratch_unit);
    int icol = 1;
    for (;;) {
        int istart = 0, istop = 0, face = 0;
        float r = 0.0f;
        arrayio::urword(list, icol, istart, istop, 2, face, r, iout, in);
        // urword gives 1-based positions, hence the shift by one. An empty or wholly blank word
        // means the list is used up.
        if (istop < istart || list.substr(static_cast<std::size_t>(istart - 1),
                                          static_cast<std::size_t>(istop - istart + 1))
                                      .find_first_not_of(' ') == std::string::npos)
            break;
        // Setting a flag twice changes nothing, so "3 1 3" selects faces 1 and 3.
        if (face >= 1 && face <= 6) region.face_flags[static_cast<std::size_t>(face - 1)] = 1;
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
    // The counts are asked for in face order, whatever order the faces were typed in.
    for (std::size_t f = 0; f < 6; ++f) {
        if (region.face_flags[f] == 0) continue;
        std::array<std::int32_t, 2> c{};
        const std::array<std::string_view, 1> prompt{face_prompt[f]};
        const std::array<std::string_view, 2> names = face_names[f];
        dlg.ask_checked(prompt, 2, c, face_label[f], [&names](std::span<std::int32_t> v) {
            return below_zero(v, names);
        });
        // f is 0-based, so this pair is the one fill() reads at 2 * face - 2 and 2 * face - 1.
        // Zeros stay zeros here, unlike the counts within a cell.
        region.face_counts[2 * f] = c[0];
        region.face_counts[2 * f + 1] = c[1];
    }
}

// Within the cells or on their faces, and how many particles.
void ask_placement(Dialogue& dlg, int listing_unit, Subregion& region) {
    dlg.pkrmpt("WHERE SHOULD THE PARTICLES BE LOCATED ?");
    dlg.pkrmpt("  1 = WITHIN A CELL");
    dlg.pkrmpt("  2 = ON ONE OR MORE OF THE CELL FACES");
    std::int32_t where = 1;
    dlg.geti(1, std::span(&where, 1), 3, 1, 2, "2.1.15");
    // The answers 1 and 2 become 0 and 1, the form that fill() tests.
    region.placement = where - 1;
    if (region.placement == 0)
        ask_cell_counts(dlg, region);
    else
        ask_faces(dlg, listing_unit, region);
}

// The release times of multiple releases: a final time before the initial
// one gives a single release at 0, an interval that is not positive a single
// release at the initial time.
void ask_release_times(Dialogue& dlg, Subregion& region) {
    dlg.pkrmpt("SPECIFY THE TIME PERIOD FOR RELEASING PARTICLES:");
    dlg.pkrmpt("  INITIAL TIME, FINAL TIME, RELEASE INTERVAL, & TIME CONVERSION FACTOR");
    std::array<float, 4> v{};
    dlg.getr(4, v, 0, 0.0f, 0.0f, "2.1.53A");
    // The factor applies to all three times, so they are in the same units when compared and
    // divided.
    float first = v[0] * v[3], last = v[1] * v[3], interval = v[2] * v[3];
    if (last < first) {
        first = last = interval = 0.0f;
    } else if (!(interval > 0.0f)) {
        interval = 0.0f;
    } else {
        // Whole intervals are counted and the fraction dropped: 0 to 100 by 30 gives 3.33, so nrel
        // is 3 and releases fall at 0, 30, 60 and 90. The cap is needed because converting a float
        // too large for int is undefined.
        const float steps = (last - first) / interval;
        region.nrel = steps > 0.0f ? (steps < static_cast<float>(INT_MAX / 2)
                                          ? static_cast<int>(steps)
                                          : INT_MAX / 2)
                                   : 0;
    }
    region.first = first;
    region.last = last;
    region.interval = interval;
}

}  // namespace

void generate_starting_locations(Dialogue& dlg, int& count, const LocationOptions& options,
                                 const GridGeometry& grid, const HeadField& heads,
                                 ParticleArrays& particles, ParticleScratch& scratch) {
    static const platform::Format subregion =
        platform::Format::compile("(' ENTER DATA FOR SUBREGION ',I2,' :')");
    static const platform::Format used =
        platform::Format::compile("(1X,I6,' PARTICLES USED OUT OF ',I6,' MAXIMUM')");

    dlg.pkrmpt(" STARTING LOCATIONS WILL BE GENERATED FOR 3-D SUBREGIONS.");
    dlg.pkrmpt(" ");
    // Asked once and applied to all subregions.
    int chflag = 0;
    dlg.yesno("SHOULD PARTICLES BE PLACED IN CONSTANT HEAD CELLS ?", chflag, "2.1.46");

    count = 0;
    int number = 0;
    // Stays 1 unless the run is forward: a backward run is not asked, so it has a single release.
    std::int32_t release_option = 1;
    if (options.direction == 0) {
        dlg.pkrmpt("SELECT AN OPTION FOR RELEASING PARTICLES:");
        dlg.pkrmpt("  1 = SINGLE, INSTANTANEOUS RELEASE");
        dlg.pkrmpt("  2 = MULTIPLE RELEASE TIMES");
        dlg.geti(1, std::span(&release_option, 1), 3, 1, 2, "2.1.14A");
    }

    for (;;) {
        ++number;
        dlg.pkrmpt(one_line(platform::format_text(subregion, number)));
        dlg.pkrmpt(" ");
        // Made anew on each pass, so face flags, counts and the uppermost-layer choice of one
        // subregion do not carry over to the next.
        Subregion region;
        region.chflag = chflag;
        ask_bounds(dlg, grid, region);
        ask_placement(dlg, options.listing_unit, region);
        if (release_option == 2) ask_release_times(dlg, region);

        // The particles are made before the next question, so the count shown after it includes
        // this subregion.
        genpar(count, region, options, grid, heads, particles, scratch);

        dlg.pkrmpt(one_line(platform::format_text(used, count, options.NPARTMAX)));
        int another = 0;
        dlg.yesno("DO YOU WANT TO SPECIFY ANOTHER SUBREGION ?", another, "2.1.53");
        if (another != 1) break;
    }
    // Closed only after the last subregion, since each genpar call may still write lines to it.
    if (options.store == 1) platform::units().close(options.locations_unit);
}

}  // namespace tracker
