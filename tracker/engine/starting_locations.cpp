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
// Text beyond this width is cut off before any word is read, so a line whose first 81 characters
// are blank counts as a blank line.
constexpr std::size_t locations_width = 81;
constexpr std::size_t endpoint_width = 200;

// Cuts or pads with blanks to exactly `width` characters, as a fixed-length record would hold
// them. The padding lets callers look at record[0] or compare a prefix even when the line read was
// empty.
std::string fitted(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Reads the words of one record in turn.
class Words {
public:
    // Keeps a reference to the line, not a copy, so the record must outlive this object. The
    // cursor icol_ carries over from call to call, which makes the order of the calls the column
    // layout of the record.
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
    // Moves the cursor over words without converting them to numbers; n and r only fill the
    // argument list.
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

// Exact comparison is intended: the two markers are stored values, not results of arithmetic.
bool usable_head(float h, float hnoflo, float hdry) { return h != hnoflo && h != hdry; }

void need(std::size_t have, std::size_t want, const char* what) {
    if (have < want)
        throw std::invalid_argument(std::string("starting locations: ") + what + " holds " +
                                    std::to_string(have) + " values, " + std::to_string(want) +
                                    " needed");
}

// Index into ZTOP/ZBOT of cell (J, I, K).
std::size_t zindex(int igrid, int j, int i, int k, int ncol, int nrow) {
    // With IGRID 1 the elevations hold one value per layer, so column and row drop out; otherwise
    // they are indexed cell by cell, like the heads.
    return igrid == 1 ? static_cast<std::size_t>(k - 1) : cell_at(j, i, k, ncol, nrow);
}

}  // namespace

void slftyp(int& kind, int unit, int /*listing_unit*/, int& selection) {
    auto& u = platform::units();
    // The answer for a plain locations file is set first, so the early returns below leave valid
    // results behind.
    kind = locations_file_kind;
    selection = 0;
    u.rewind(unit);
    std::string line;
    try {
        if (!u.try_read_line(unit, line)) return;
    } catch (const platform::IoError&) {
        return;
    }
    // Padding makes the 11-character comparison valid for a shorter line. The comparison comes
    // before upcase, so the opening mark must match in case while the keywords below need not.
    line = fitted(line, header_width);
    if (line.compare(0, 11, "@ [ PELTRAK") != 0) {
        // The line just read is already the first location, so it has to be read again. An
        // ENDPOINT file is left positioned after its header instead.
        u.rewind(unit);
        return;
    }
    kind = endpoint_file_kind;
    upcase(line);
    // Each keyword owns one decimal digit, so the sum keeps them apart: a header with TERMINATED
    // and AUTOMATIC gives 110, and (COMPACT) turns that into -110.
    int s = 0;
    if (line.find("ACTIVE") != std::string::npos) s += 1;
    if (line.find("AUTOMATIC") != std::string::npos) s += 10;
    if (line.find("TERMINATED") != std::string::npos) s += 100;
    if (s == 0) s = 1;
    if (line.find("(COMPACT)") != std::string::npos) s = -s;
    selection = s;
}

void epsloc(int unit, int listing_unit, int selection, StartingLocation& location,
            int& end_flag, const GridGeometry& grid, int& line) {
    auto& u = platform::units();
    const int NCOL = grid.NCOL, NROW = grid.NROW, NLAY = grid.NLAY;
    // The sign carries only the record layout; the digits carry the choice of records. For -110
    // the records are compact, and terminated and automatic ones are taken but active ones are
    // not.
    const int s = selection < 0 ? -selection : selection;
    const bool take_active = !(s == 10 || s == 100 || s == 110);
    const bool take_terminated = s > 99;
    const bool take_automatic = s == 10 || s == 11 || s == 110 || s == 111;
    const bool compact = selection < 0;
    // Widened before multiplying, so the product of three int sizes is not formed in int.
    const long long cells = static_cast<long long>(NCOL) * NROW * NLAY;

    end_flag = 0;
    std::string raw;
    for (;;) {
        if (!u.try_read_line(unit, raw)) {
            // `location` is left as it was at the end of the file, so the caller must test
            // end_flag before using it.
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
            // Compact layout: word 2 is the cell number, words 3 to 5 are x, y and local z, and
            // word 13 is the IPCODE.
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
        // Only the last digit decides the choice, so an IPCODE of 21 counts as 1, a terminated
        // particle. Last digits from 3 to 9 match no group and are passed over.
        const int status = ipcode % 10;
        const bool selected = (status == 0 && take_active) || (status == 1 && take_terminated) ||
                              (status == 2 && take_automatic);
        if (!selected) continue;
        // X and Y get code 1 because a final position is global and its cell is known; getijk then
        // checks them against that cell, with a little slack for a particle that ended on a face.
        location = StartingLocation{j, i, k, x, y, zl, 1, 1, 0, 0.0f};
        return;
    }
}

namespace {

// The placement of one location by getijk, phase by phase.  Each phase
// returns false when it rejects the location (one of J, I, K set to 0).
class Placement {
public:
    // Checks the grid and the arrays that a placement reads.
    Placement(StartingLocation& location, const GridGeometry& grid, const HeadField& heads)
        : loc_(location), g_(grid), HEAD_(heads.HEAD), HNOFLO_(heads.HNOFLO),
          HDRY_(heads.HDRY) {
        const int NCOL = g_.NCOL, NROW = g_.NROW, NLAY = g_.NLAY;
        if (NCOL < 1 || NROW < 1 || NLAY < 1)
            throw std::invalid_argument("getijk: grid sizes must be at least 1");
        const std::size_t cells = static_cast<std::size_t>(NCOL) * NROW * NLAY;
        need(g_.XF.size(), static_cast<std::size_t>(NCOL), "column-face table");
        need(g_.YF.size(), static_cast<std::size_t>(NROW), "row-face table");
        need(HEAD_.size(), cells, "head array");
        need(g_.LAYCON.size(), static_cast<std::size_t>(NLAY), "LAYCON");
        need(g_.NCON.size(), static_cast<std::size_t>(NLAY), "NCON");
        // Elevations matter only for a global z. With IGRID 0 there are none to check, and layer()
        // rejects the location instead.
        if (loc_.zcode == 1 || loc_.zcode == 2) {
            const std::size_t nz = g_.IGRID == 1 ? static_cast<std::size_t>(NLAY) : cells;
            if (g_.IGRID != 0) {
                // A negative LENZ is raised to 0 first, since converting it to an unsigned size
                // would make it look huge and pass the check.
                need(static_cast<std::size_t>(std::max(g_.LENZ, 0)), nz,
                     "length of the top and bottom arrays");
                need(g_.ZTOP.size(), nz, "ZTOP");
                need(g_.ZBOT.size(), nz, "ZBOT");
            }
        }
    }

    // These run in the order column, row, layer. layer() reads heads and elevations at J and I, so
    // both must already be inside the grid.
    bool column();
    bool row();
    bool layer(float& zl, float& z);
    // A location with no searched coordinate is done once its cell is known
    // to have a usable head.
    bool searched() const { return loc_.xcode == 2 || loc_.ycode == 2 || loc_.zcode == 2; }
    // Reads the head at J, I, K, so all three phases must have accepted the location first.
    bool cell_usable() const { return usable(loc_.J, loc_.I, loc_.K); }
    bool into_usable_cell(float& zl);
    void off_the_faces(float& zl) const;

private:
    // Layer k at the location's column and row.  zb: layer bottom; zc:
    // bottom of the confining bed under the layer (zb when there is none);
    // zt: saturated top.
    struct Extent {
        float zb, zc, zt;
    };

    float xf(int j) const { return g_.XF[static_cast<std::size_t>(j - 1)]; }
    float yf(int i) const { return g_.YF[static_cast<std::size_t>(i - 1)]; }
    // XF holds the high-x face of each column, so the low face is the entry before it, and 0 for
    // column 1.
    float x_low(int j) const { return j == 1 ? 0.0f : xf(j - 1); }
    // Rows count from high y down to low y: YF holds the high face of each row, the low face comes
    // from the next row, and the last row starts at 0.
    float y_low(int i) const { return i == g_.NROW ? 0.0f : yf(i + 1); }
    float head(int j, int i, int k) const { return HEAD_[cell_at(j, i, k, g_.NCOL, g_.NROW)]; }
    bool usable(int j, int i, int k) const { return usable_head(head(j, i, k), HNOFLO_, HDRY_); }
    std::size_t z_at(int k) const { return zindex(g_.IGRID, loc_.J, loc_.I, k, g_.NCOL, g_.NROW); }
    // The lowest layer never has a bed here, which also keeps the k + 1 in extent() inside the
    // grid.
    bool bed_under(int k) const {
        return k < g_.NLAY && g_.NCON[static_cast<std::size_t>(k - 1)] != 0;
    }
    Extent extent(int k) const {
        Extent e{};
        e.zb = g_.ZBOT[z_at(k)];
        e.zc = bed_under(k) ? g_.ZTOP[z_at(k + 1)] : e.zb;
        const float top = g_.ZTOP[z_at(k)];
        const int laycon = g_.LAYCON[static_cast<std::size_t>(k - 1)];
        const float h = head(loc_.J, loc_.I, k);
        e.zt = laycon < 1 ? top : laycon == 1 ? h : std::min(top, h);
        return e;
    }
    // Whether the local z can be known now: in a layer whose top does not
    // follow the head, or for a release at once.
    bool local_z_known(int k) const {
        return g_.LAYCON[static_cast<std::size_t>(k - 1)] < 1 || loc_.release_time == 0.0f;
    }

    StartingLocation& loc_;
    const GridGeometry& g_;
    std::span<const float> HEAD_;
    float HNOFLO_, HDRY_;
    // The face a searched point lies on, shared with the next column (tx),
    // the row above (ty), the layer above (tz 1) or below (tz -1).
    int tx_ = 0, ty_ = 0, tz_ = 0;
};

// Turns X into a global x strictly inside a column for codes 0 and 1. For code 2 it finds the
// column but leaves X on a face if it lies there, because into_usable_cell may still move the
// point across that face.
bool Placement::column() {
    int& J = loc_.J;
    float& X = loc_.X;
    const int NCOL = g_.NCOL;
    if (loc_.xcode == 0 || loc_.xcode == 1) {
        if (J < 1 || J > NCOL) {
            J = 0;
            return false;
        }
        const float xl = x_low(J);
        const float xh = xf(J);
        const float w = xh - xl;
        // A local X is a fraction of the column width, held 0.1 percent away from the faces. In a
        // column from 100 to 200, 0.25 becomes 125, 1 becomes 199.9 and 0 becomes 100.1.
        if (loc_.xcode == 0) {
            if (X > 0.0f && X < 1.0f)
                X = xl + X * w;
            else if (X >= 1.0f)
                X = xl + 0.999f * w;
            else
                X = xl + 0.001f * w;
        } else {
            // The relative slack accepts a coordinate that rounding has put just outside the face;
            // the lines below then pull it inside. In a column from 100 to 200, 99.9995 is
            // accepted and becomes 100.1. For column 1 the low face is 0, so there is no slack
            // below it.
            if (X < 0.99999f * xl || X > 1.00001f * xh) {
                J = 0;
                return false;
            }
            if (X <= xl)
                X = xl + 0.001f * w;
            else if (X >= xh)
                X = xl + 0.999f * w;
        }
    } else if (loc_.xcode == 2) {
        // This range check is what ends the search below: X is at most the last face, so j stops
        // at NCOL at the latest.
        if (!(X >= 0.0f && X <= xf(NCOL))) {
            J = 0;
            return false;
        }
        int j = 1;
        while (X > xf(j)) ++j;
        J = j;
        // A point on an inner face is found in the lower-numbered column; tx_ remembers that
        // column J + 1 touches it too. The last column has no such neighbour.
        if (X == xf(J) && J < NCOL) tx_ = 1;
    } else {
        J = 0;
        return false;
    }
    return true;
}

bool Placement::row() {
    int& I = loc_.I;
    float& Y = loc_.Y;
    const int NROW = g_.NROW;
    if (loc_.ycode == 0 || loc_.ycode == 1) {
        if (I < 1 || I > NROW) {
            I = 0;
            return false;
        }
        const float yl = y_low(I);
        const float yh = yf(I);
        const float w = yh - yl;
        if (loc_.ycode == 0) {
            if (Y > 0.0f && Y < 1.0f)
                Y = yl + Y * w;
            else if (Y >= 1.0f)
                Y = yl + 0.999f * w;
            else
                Y = yl + 0.001f * w;
        } else {
            if (Y < 0.99999f * yl || Y > 1.00001f * yh) {
                I = 0;
                return false;
            }
            if (Y <= yl)
                Y = yl + 0.001f * w;
            else if (Y >= yh)
                Y = yl + 0.999f * w;
        }
    } else if (loc_.ycode == 2) {
        if (!(Y >= 0.0f && Y <= yf(1))) {
            I = 0;
            return false;
        }
        // Searching from the last row upward visits the faces in order of rising y, so the first
        // face at or above Y belongs to the right row. yf(1) is the highest face, and the check
        // above keeps i from going below 1.
        int i = NROW;
        while (Y > yf(i)) --i;
        I = i;
        // A point on a face is found in the row below it, and ty_ notes that row I - 1 shares the
        // face.
        if (Y == yf(I) && I > 1) ty_ = 1;
    } else {
        I = 0;
        return false;
    }
    return true;
}

// Fills zl for a local z, z for a global one, and both when the local z can be worked out at once.
// Whatever it does not set keeps the 1.0E30 given by getijk.
bool Placement::layer(float& zl, float& z) {
    int& K = loc_.K;
    const float Z = loc_.Z;
    const int NLAY = g_.NLAY;
    if (loc_.zcode == 0) {
        // Layer 0 with a local z asks for the uppermost layer with a usable head at this column
        // and row. The test of k against NLAY comes first so that no head beyond the grid is read.
        if (K == 0) {
            int k = 1;
            while (k <= NLAY && !usable(loc_.J, loc_.I, k)) ++k;
            if (k > NLAY) return false;  // K stays 0: rejected
            K = k;
        } else if (K < 1 || K > NLAY) {
            K = 0;
            return false;
        }
        // Values strictly between -1 and 0 pass unchanged, as positions in the confining bed. Only
        // the faces and anything past them are adjusted, and 0 itself goes into the layer, not the
        // bed.
        zl = Z;
        if (Z >= 1.0f)
            zl = 0.999f;
        else if (Z == 0.0f)
            zl = 0.001f;
        else if (Z <= -1.0f)
            zl = -0.999f;
    } else if (loc_.zcode == 1) {
        if (K < 1 || K > NLAY || g_.IGRID == 0) {
            K = 0;
            return false;
        }
        const Extent e = extent(K);
        // The bounds run from the bottom of the bed, if there is one, to the saturated top, so a
        // point above the water level of a layer whose top follows the head is rejected. There is
        // no slack here, unlike in x and y.
        if (Z > e.zt || Z < e.zc) {
            K = 0;
            return false;
        }
        z = Z;
        // Here the point is in the layer proper. With a bottom at 10 and a saturated top at 30, Z
        // = 15 gives 0.25. If the local z cannot be known yet, zl stays 1.0E30 and the global z is
        // kept for the release.
        if (e.zc == e.zb || Z > e.zb) {
            if (local_z_known(K)) {
                zl = (Z - e.zb) / (e.zt - e.zb);
                if (zl >= 1.0f)
                    zl = 0.999f;
                else if (!(zl > 0.0f))
                    zl = 0.001f;
            }
        } else {
            // In the bed the local z runs from 0 at its top to -1 at its bottom: with the layer
            // bottom at 10 and the bed bottom at 4, Z = 7 gives -0.5. The head plays no part, so
            // this is computed whatever the release time. A point exactly on the layer bottom
            // becomes 0.001, inside the layer.
            zl = (Z - e.zb) / (e.zb - e.zc);
            if (zl >= 0.0f)
                zl = 0.001f;
            else if (zl <= -1.0f)
                zl = -0.999f;
        }
    } else if (loc_.zcode == 2) {
        if (g_.IGRID == 0) {
            K = 0;
            return false;
        }
        int k = 1;
        Extent e{};
        // Layers are tried from the top down, so a point on the face between two layers is
        // normally met in the upper one first.
        for (; k <= NLAY; ++k) {
            e = extent(k);
            if (e.zc <= Z && Z <= e.zt) break;
        }
        if (k > NLAY) {
            K = 0;
            return false;
        }
        K = k;
        z = Z;
        if (Z == e.zt && K > 1) tz_ = 1;
        // With layer 1 ending at 20 and layer 2 starting there, Z = 20 is found in layer 1, and
        // tz_ = -1 points to layer 2.
        if (Z == e.zc && K < NLAY) tz_ = -1;
        if (e.zc == e.zb || Z > e.zb) {
            if (local_z_known(K)) {
                const float f = (Z - e.zb) / (e.zt - e.zb);
                // Clamped to the exact face values 0 and 1, not to 0.001 and 0.999 as for code 1;
                // off_the_faces makes that step after the final cell is chosen.
                zl = f > 1.0f ? 1.0f : (f > 0.0f ? f : 0.0f);
            }
        } else {
            const float f = (Z - e.zb) / (e.zb - e.zc);
            zl = f > 0.0f ? 0.0f : (f < -1.0f ? -1.0f : f);
        }
    } else {
        K = 0;
        return false;
    }
    return true;
}

// A searched point on a face shared with a cell whose head is usable moves
// into that cell.
bool Placement::into_usable_cell(float& zl) {
    int &J = loc_.J, &I = loc_.I, &K = loc_.K;
    if (!usable(J, I, K) && (tx_ != 0 || ty_ != 0 || tz_ != 0)) {
        int jn = 0, in = 0, kn = 0;
        bool found = false;
        // Tries the combinations of the shared faces, so a point on an edge or corner can reach
        // diagonal cells as well. The layer varies fastest, then the row, then the column, and the
        // first usable cell wins. The indices stay in the grid because tx_, ty_ and tz_ are set
        // only where a neighbour exists.
        for (int a = 0; a <= 1 && !found; ++a)
            for (int b = 0; b <= 1 && !found; ++b)
                for (int c = 0; c <= 1 && !found; ++c) {
                    const int j = J + a * tx_, i = I - b * ty_, k = K - c * tz_;
                    if (usable(j, i, k)) {
                        jn = j;
                        in = i;
                        kn = k;
                        found = true;
                    }
                }
        if (!found) {
            K = 0;
            return false;
        }
        // A change of layer changes what the local z means. Moving up, the point lands on the
        // bottom of the upper layer's extent: -1 under a bed, 0 without one. Moving down, it lands
        // on the top, 1.
        if (kn != K) {
            if (!local_z_known(kn))
                zl = local_z_unknown;  // the release step computes it from the global z
            else if (kn < K)
                zl = bed_under(kn) ? -1.0f : 0.0f;
            else
                zl = 1.0f;
        }
        J = jn;
        I = in;
        K = kn;
    }
    // Also catches a searched point inside an unusable cell, which has no shared face and so
    // skipped the block above.
    if (!usable(J, I, K)) {
        K = 0;
        return false;
    }
    return true;
}

// Searched coordinates move off the faces into the cell.
void Placement::off_the_faces(float& zl) const {
    if (loc_.xcode == 2) {
        float& X = loc_.X;
        const float xl = x_low(loc_.J), xh = xf(loc_.J), w = xh - xl;
        if (X <= xl)
            X = xl + 0.001f * w;
        else if (X >= xh)
            X = xl + 0.999f * w;
    }
    if (loc_.ycode == 2) {
        float& Y = loc_.Y;
        const float yl = y_low(loc_.I), yh = yf(loc_.I), w = yh - yl;
        if (Y <= yl)
            Y = yl + 0.001f * w;
        else if (Y >= yh)
            Y = yl + 0.999f * w;
    }
    // The range test leaves the 1.0E30 of a local z not yet known untouched.
    if (loc_.zcode == 2 && zl >= -1.0f && zl <= 1.0f) {
        if (zl == 1.0f)
            zl = 0.999f;
        else if (zl == 0.0f)
            zl = 0.001f;
        else if (zl == -1.0f)
            zl = -0.999f;
    }
}

}  // namespace

void getijk(StartingLocation& location, float& zl, float& z, const GridGeometry& grid,
            const HeadField& heads) {
    zl = local_z_unknown;
    z = local_z_unknown;
    Placement p(location, grid, heads);
    // A NaN makes every ordered comparison false, so it would slip through range checks written as
    // "below or above"; it is rejected before any phase runs.
    if (std::isnan(location.X) || std::isnan(location.Y) || std::isnan(location.Z)) {
        location.J = 0;
        return;
    }
    // The first phase that fails ends the placement, with its zero index already set. X or Y may
    // have been rewritten by then, so a rejected location should not be reused.
    if (!p.column() || !p.row() || !p.layer(zl, z)) return;
    if (!p.searched()) {
        if (!p.cell_usable()) location.K = 0;
        return;
    }
    if (!p.into_usable_cell(zl)) return;
    p.off_the_faces(zl);
}

// Locations released in the same step share one read of the heads. On an error from getps both the
// heads and the remembered step stay as they were.
int ReleaseStepHeads::load(float release_time) {
    float t = o_.TREF + release_time;
    int p = 0, s = 0, error = 0;
    const TimeSteps& ts = o_.steps;
    getps(ts.perlen, ts.nstp, ts.tsmult, ts.nper, t, o_.t0, p, s, error);
    if (error != 0) return error;
    if (p != kper_last_ || s != kstp_last_) {
        kper_last_ = p;
        kstp_last_ = s;
        int kstep = 0, ierr = 0, first = 0, last = 0, kper = p, kstp = s;
        // The HeadField is const, but its span gives write access to the elements, so the heads go
        // into the same array that getijk reads.
        cbfhed(heads_.HEAD, g_.NCOL, g_.NROW, g_.NLAY, o_.cbf_unit, kstep, ierr, ts.nstp, ts.nper,
               first, last, kper, kstp, 2, o_.listing_unit);
    }
    return 0;
}

namespace {

// The file of read_starting_locations, one location after another.
class LocationFile {
public:
    LocationFile(const LocationOptions& options, const GridGeometry& grid)
        : o_(options), g_(grid), u_(platform::units()) {
        int kind = 0;
        slftyp(kind, o_.locations_unit, o_.listing_unit, selection_);
        endpoint_ = kind == endpoint_file_kind;
        // slftyp has consumed the header of an ENDPOINT file, while a locations file was rewound,
        // so the line counts start at 1 and 0.
        line_ = endpoint_ ? 1 : 0;
    }
    bool endpoint() const { return endpoint_; }

    // The next location to place; false at the end of the file.  Lines of
    // a starting-locations file whose release the run does not make are
    // passed over.
    bool next(StartingLocation& loc) {
        // ENDPOINT records carry release time 0, so the filters on release time below are not
        // applied to them.
        if (endpoint_) {
            int end = 0;
            epsloc(o_.locations_unit, o_.listing_unit, selection_, loc, end, g_, line_);
            return end != 1;
        }
        for (;;) {
            if (!u_.try_read_line(o_.locations_unit, raw_)) return false;
            ++line_;
            std::string record = fitted(raw_, locations_width);
            // A blank line ends a locations file, whereas epsloc steps over blank lines in an
            // ENDPOINT file.
            if (all_blank(record)) return false;
            Words w(record, o_.listing_unit, o_.locations_unit);
            loc.J = w.integer();
            loc.I = w.integer();
            loc.K = w.integer();
            loc.X = w.real();
            loc.Y = w.real();
            loc.Z = w.real();
            loc.xcode = w.integer();
            loc.ycode = w.integer();
            loc.zcode = w.integer();
            loc.release_time = w.real();

            // Indices outside the grid and unknown coordinate codes are
            // rejected by getijk.
            if (loc.release_time != 0.0f && o_.direction == 1) continue;
            // Two filters act here: a backward run keeps only locations released at 0, and a
            // release at the stop time itself is already too late. With a stop time of 100, 99.9
            // is kept and 100 is passed over.
            if (loc.release_time >= o_.stop_time) continue;
            return true;
        }
    }

    // Whether anything but comments or blank lines is left unread.
    bool more_left() {
        while (u_.try_read_line(o_.locations_unit, raw_)) {
            const std::string rest = fitted(raw_, endpoint_ ? endpoint_width : locations_width);
            if (!endpoint_) return !all_blank(rest);
            if (rest[0] != '@' && !all_blank(rest)) return true;
        }
        return false;
    }

private:
    const LocationOptions& o_;
    const GridGeometry& g_;
    platform::UnitTable& u_;
    int selection_ = 0;
    bool endpoint_ = false;
    int line_ = 0;
    std::string raw_;
};

// Stores a placed location as particle `count` + 1.
void store_particle(int& count, const StartingLocation& loc, float zl, float z,
                    const GridGeometry& grid, ParticleArrays& particles,
                    ParticleScratch& scratch) {
    // The arrays are indexed from 0 by the old count, while the scratch record below uses the new
    // count as the 1-based particle number. There is no capacity check here; the caller stops at
    // NPARTMAX.
    const std::size_t n = static_cast<std::size_t>(count);
    ++count;
    particles.start_cells[n] = cell_number(loc.J, loc.I, loc.K, grid.NCOL, grid.NROW);
    particles.jp[n] = loc.J;
    particles.ip[n] = loc.I;
    particles.kp[n] = loc.K;
    particles.xp[n] = loc.X;
    particles.yp[n] = loc.Y;
    particles.zp[n] = z;
    particles.zlp[n] = zl;
    // The time slot and the record's status both follow from this one test and must agree: moving
    // with released, or waiting with waiting.
    const bool at_once = loc.release_time == 0.0f;
    particles.tslot[n] = at_once ? time_slot_moving : time_slot_waiting;
    ParticleRecord r;
    r.x = loc.X;
    r.y = loc.Y;
    r.zl = zl;
    r.status = at_once ? status_released : status_waiting;
    r.release_time = loc.release_time;
    r.start_step = 0;
    scratch.write(count, r);
}

}  // namespace

void read_starting_locations(int& count, const LocationOptions& options,
                             const GridGeometry& grid, const HeadField& heads,
                             ParticleArrays& particles, ParticleScratch& scratch) {
    const int lst = options.listing_unit;
    const int npartmax = options.NPARTMAX;
    if (npartmax < 1) throw std::invalid_argument("read_starting_locations: NPARTMAX below 1");
    const std::size_t np = static_cast<std::size_t>(npartmax);
    // All arrays are checked once up front, so store_particle can index them up to the capacity
    // without further tests.
    for (std::size_t have :
         {particles.jp.size(), particles.ip.size(), particles.kp.size(), particles.xp.size(),
          particles.yp.size(), particles.zp.size(), particles.zlp.size(), particles.tslot.size(),
          particles.start_cells.size()})
        need(have, np, "particle array");

    auto& u = platform::units();
    static const platform::Format valid = platform::Format::compile("(' NUMBER OF VALID PARTICLES =',I10)");
    static const platform::Format ignored = platform::Format::compile(
        "(' MAXIMUM NUMBER OF PARTICLES',I10,' REACHED: THE REST OF THE STARTING-LOCATIONS FILE IS IGNORED.')");

    u.write_line(lst, "  STARTING LOCATIONS NOW BEING READ FROM FILE...");
    count = 0;
    LocationFile file(options, grid);
    if (file.endpoint()) {
        u.write_line(lst, "");
        u.write_line(lst, " STARTING LOCATIONS WILL BE READ FROM ENDPOINT FILE.");
        u.write_line(lst, "");
    }

    // Lives through the whole loop, so the step loaded last is remembered from one location to the
    // next.
    ReleaseStepHeads step_heads(options, grid, heads);
    float release_last = -1.0E30f;
    StartingLocation loc;
    while (file.next(loc)) {
        // A steady run uses the heads it already has. In a transient run a location whose time
        // lies in no step is skipped, and release_last is not updated, so the next location with
        // that time is looked up again.
        if (options.steady != 1 && loc.release_time != release_last) {
            if (step_heads.load(loc.release_time) != 0) continue;
            release_last = loc.release_time;
        }

        float zl = 0.0f, z = 0.0f;
        getijk(loc, zl, z, grid, heads);
        if (loc.I == 0 || loc.J == 0 || loc.K == 0) continue;
        store_particle(count, loc, zl, z, grid, particles, scratch);

        // Tested after storing, so the last free place is used. The message appears only if
        // something was left unread; a file that fits the capacity exactly ends without it.
        if (count >= npartmax) {
            if (file.more_left()) platform::write_formatted(lst, ignored, npartmax);
            break;
        }
    }

    u.write_line(lst, " STARTING LOCATIONS HAVE BEEN READ FROM FILE");
    if (count == 0) stop_reported(" NUMBER OF VALID PARTICLES = 0. RUN STOPPED.", lst);
    platform::write_formatted(lst, valid, count);
}

}  // namespace tracker
