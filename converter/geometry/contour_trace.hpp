#pragma once
// Tracing of contour lines through the contour mesh.
//
// The mesh has mx by my nodes (i = 1..mx along x, j = 1..my along y); the
// node values, the edge marks and the edge mask are tables with mx as their
// leading dimension (node (i, j) is element (i-1) + (j-1)*mx).  The x-edge of
// node (i, j) joins it to (i+1, j) and is bit 1 of the node's mark word; the
// y-edge joins it to (i, j+1) and is bit 2.  A set bit closes the edge.
//
// points() scans one level; follow() traces one line from a start edge in
// both directions, marking every edge it crosses, so that each edge is used
// at most once per level and a trace always ends; coords() places the
// crossing point on an edge.  The points of a line go out through pltlin()
// in pieces of at most 5001 points, each piece one arc of the coverage.
#include <cstdint>
#include <span>

namespace converter {

// Points of one arc piece at most: the piece buffer of follow().
inline constexpr int contour_piece_points = 5001;

// The mesh as the tracer reads it: mx nodes along x, the node values `z`,
// the edge marks `ibrm` and the node coordinates `xnod` (x) and `ynod` (y).
struct TraceMesh {
    int mx = 0;
    std::span<const float> z{};
    std::span<std::int32_t> ibrm{};
    std::span<const float> xnod{}, ynod{};
};

// The search window: node columns ix1..ix2, node rows iy1..iy2.
struct TraceWindow {
    int ix1 = 0, ix2 = 0, iy1 = 0, iy2 = 0;
};

// Where the arcs go (pltlin): the coverage parameters and the units of the
// attribute data file and of the generate file.
struct ArcOutput {
    std::span<float> covpmr{};
    int attr_unit = 0, gen_unit = 0;
};

// Traces every line of `level` through the edges of the search window: the
// marks are renewed from `mbnd`, then every crossed, unmarked x-edge and
// y-edge of the nodes ix1..ix2-1, iy1..iy2-1 starts a trace.
void points(const TraceMesh& nodes, float level, std::span<const std::int32_t> mbnd, const TraceWindow& window,
            const ArcOutput& out);

// Traces the line of `level` that crosses the edge (i, j, side) of the
// window; `side` ends as the start side.
void follow(const TraceMesh& nodes, int i, int j, int& side, float level, const TraceWindow& window,
            const ArcOutput& out);

// The point where `level` crosses the edge (i, j, side), by linear
// interpolation between the edge's two nodes.
void coords(const TraceMesh& nodes, int i, int j, int side, float level, float& x, float& y);

// Writes one arc of n points at `level`: the level (F8.2 and a comma) to the
// attribute data file, and to the generate file the line feature numbered
// INT(level) with the points in map coordinates (multiplied by COVPMR(3),
// y turned to point north, rotated by COVPMR(5), shifted by COVPMR(6),
// COVPMR(7)) or, in a profile (orientations 1 to 3), with x multiplied by
// COVPMR(3) and y as it is.  Sets COVPMR(8) and COVPMR(9) to 1.0 where they
// are not above 0.
void pltlin(float level, std::span<const float> x, std::span<const float> y, int n, std::span<float> covpmr,
            int attr_unit, int gen_unit);

}  // namespace converter
