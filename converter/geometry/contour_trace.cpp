#include "converter/geometry/contour_trace.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace converter {

namespace {

// A mesh edge: node (i, j) and side 1 (x-edge) or 2 (y-edge).
struct Edge {
    int i = 0;
    int j = 0;
    int side = 0;
    bool operator==(const Edge&) const = default;
};

// One candidate of the cell search: the edge relative to the current one,
// the direction the line then moves in and the reverse direction that a
// second pass from the start edge takes.
struct Candidate {
    int di = 0;
    int dj = 0;
    int side = 0;
    int direction = 0;
    int reverse = 0;
};

// The three candidates of each cell next to the current edge, in the order
// they are tried: [kind of current edge - 1][cell: 0 first, 1 second].
constexpr std::array<std::array<std::array<Candidate, 3>, 2>, 2> candidates{{
    // Current x-edge of (i, j): first the cell between node rows j-1 and j,
    // then the cell between rows j and j+1.
    {{{{{1, -1, 2, +1, +1}, {0, -1, 2, -1, +1}, {0, -1, 1, -1, +1}}},
      {{{0, 0, 2, -1, -1}, {1, 0, 2, +1, -1}, {0, 1, 1, +1, -1}}}}},
    // Current y-edge of (i, j): first the cell between node columns i-1 and
    // i, then the cell between columns i and i+1.
    {{{{{-1, 0, 1, -1, +1}, {-1, 1, 1, +1, +1}, {-1, 0, 2, -1, +1}}},
      {{{0, 0, 1, -1, -1}, {0, 1, 1, +1, -1}, {1, 0, 2, +1, -1}}}}},
}};

class Mesh {
public:
    Mesh(int mx, std::span<const float> z, std::span<std::int32_t> ibrm) : mx_(mx), z_(z), ibrm_(ibrm) {}

    float value(int i, int j) const { return z_[index(i, j)]; }
    bool marked(const Edge& e) const { return (ibrm_[index(e.i, e.j)] & bit(e.side)) != 0; }
    void mark(const Edge& e) { ibrm_[index(e.i, e.j)] |= bit(e.side); }

    // The level lies between the values of the edge's two nodes.
    bool crossed(const Edge& e, float level) const {
        const float a = value(e.i, e.j);
        const float b = e.side == 1 ? value(e.i + 1, e.j) : value(e.i, e.j + 1);
        return !(a > level && b > level) && !(a < level && b < level);
    }

private:
    static std::int32_t bit(int side) { return side == 1 ? 1 : 2; }
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(mx_);
    }
    int mx_;
    std::span<const float> z_;
    std::span<std::int32_t> ibrm_;
};

}  // namespace

void coords(const TraceMesh& nodes, int i, int j, int side, float level, float& x, float& y) {
    const int mx = nodes.mx;
    const std::span<const float> z = nodes.z, xnod = nodes.xnod, ynod = nodes.ynod;
    const auto at = [&](int ii, int jj) {
        return z[static_cast<std::size_t>(ii - 1) + static_cast<std::size_t>(jj - 1) * static_cast<std::size_t>(mx)];
    };
    const float z0 = at(i, j);
    const float a = std::fabs(level - z0);
    // Two equal node values (only possible for a level that the nudging of
    // node values could not move) put the point on the first node instead of
    // dividing by zero.
    const auto share = [&](float b, float w) { return b == 0.0f ? 0.0f : a * w / b; };
    if (side == 1) {
        const float b = std::fabs(at(i + 1, j) - z0);
        const float w = std::fabs(xnod[static_cast<std::size_t>(i)] - xnod[static_cast<std::size_t>(i - 1)]);
        x = xnod[static_cast<std::size_t>(i - 1)] + share(b, w);
        y = ynod[static_cast<std::size_t>(j - 1)];
    } else {
        const float b = std::fabs(at(i, j + 1) - z0);
        const float w = std::fabs(ynod[static_cast<std::size_t>(j)] - ynod[static_cast<std::size_t>(j - 1)]);
        x = xnod[static_cast<std::size_t>(i - 1)];
        y = ynod[static_cast<std::size_t>(j - 1)] + share(b, w);
    }
}

void follow(const TraceMesh& nodes, int i, int j, int& side, float level, const TraceWindow& window,
            const ArcOutput& out) {
    const int ix1 = window.ix1, ix2 = window.ix2, iy1 = window.iy1, iy2 = window.iy2;
    Mesh mesh(nodes.mx, nodes.z, nodes.ibrm);
    const Edge start{i, j, side};
    constexpr int last = contour_piece_points - 1;  // slots 1..5000 follow slot 0
    std::array<float, contour_piece_points> xb{};
    std::array<float, contour_piece_points> yb{};

    float x0 = 0.0f;
    float y0 = 0.0f;
    coords(nodes, start.i, start.j, start.side, level, x0, y0);
    mesh.mark(start);

    const auto flush = [&](int k) { pltlin(level, xb, yb, k + 1, out.covpmr, out.attr_unit, out.gen_unit); };

    int d = 0;
    // Every pass that takes a step marks at least one edge that was clear,
    // so the passes end after at most as many passes as the mesh has edges.
    for (;;) {
        Edge current = start;
        side = start.side;
        xb[0] = x0;
        yb[0] = y0;
        long long n = 0;
        int reverse = 0;
        for (;;) {
            const int kind = current.side;  // 1 x-edge, 2 y-edge
            // Which neighbouring cells exist inside the window.
            const bool first_exists = kind == 1 ? current.j != iy1 : current.i != ix1;
            const bool second_exists = kind == 1 ? current.j != iy2 : current.i != ix2;
            bool taken = false;
            bool closed = false;
            Candidate how{};
            Edge next{};
            for (int cell = 0; cell < 2 && !taken && !closed; ++cell) {
                if (cell == 0 && (d == +1 || !first_exists)) continue;
                if (cell == 1 && (d == -1 || !second_exists)) continue;
                for (const Candidate& c : candidates[static_cast<std::size_t>(kind - 1)][static_cast<std::size_t>(cell)]) {
                    const Edge e{current.i + c.di, current.j + c.dj, c.side};
                    if (!mesh.crossed(e, level)) continue;
                    if (!mesh.marked(e)) {
                        taken = true;
                        how = c;
                        next = e;
                        break;
                    }
                    if (e == start) {
                        closed = true;
                        break;
                    }
                }
            }
            if (closed) {
                const int k = static_cast<int>(n % last) + 1;
                ++n;
                xb[static_cast<std::size_t>(k)] = x0;
                yb[static_cast<std::size_t>(k)] = y0;
                flush(k);
                side = start.side;
                return;
            }
            if (!taken) break;
            float x = 0.0f;
            float y = 0.0f;
            coords(nodes, next.i, next.j, next.side, level, x, y);
            const int k = static_cast<int>(n % last) + 1;
            ++n;
            xb[static_cast<std::size_t>(k)] = x;
            yb[static_cast<std::size_t>(k)] = y;
            if (k == last) {
                flush(k);
                xb[0] = x;
                yb[0] = y;
            }
            mesh.mark(next);
            current = next;
            side = next.side;
            d = how.direction;
            if (n == 1) reverse = how.reverse;
        }
        // End of a pass: the points since the last full piece form one arc.
        const int k = static_cast<int>(n % last);
        if (k > 0) flush(k);
        side = start.side;
        if (n == 0) return;
        d = reverse;
    }
}

void points(const TraceMesh& nodes, float level, std::span<const std::int32_t> mbnd, const TraceWindow& window,
            const ArcOutput& out) {
    const int mx = nodes.mx;
    const std::span<std::int32_t> ibrm = nodes.ibrm;
    const int ix1 = window.ix1, ix2 = window.ix2, iy1 = window.iy1, iy2 = window.iy2;
    const auto index = [mx](int i, int j) {
        return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(mx);
    };
    for (int j = iy1; j <= iy2; ++j)
        for (int i = ix1; i <= ix2; ++i) ibrm[index(i, j)] = mbnd[index(i, j)];
    Mesh mesh(mx, nodes.z, ibrm);
    for (int j = iy1; j <= iy2 - 1; ++j) {
        for (int i = ix1; i <= ix2 - 1; ++i) {
            const Edge xe{i, j, 1};
            if (mesh.crossed(xe, level) && !mesh.marked(xe)) {
                int side = 1;
                follow(nodes, i, j, side, level, window, out);
            }
            const Edge ye{i, j, 2};
            if (mesh.crossed(ye, level) && !mesh.marked(ye)) {
                int side = 2;
                follow(nodes, i, j, side, level, window, out);
            }
        }
    }
}

}  // namespace converter
