#pragma once
// The bare arithmetic of cell crossings, the baseline of the tracking
// benchmarks: per cell, the six face velocities from the face flows, three
// exit times with their logarithms, the smallest of them and one
// exponential move, along a path that goes two columns east for every row
// north.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <span>

#include "tracker/flowmodel/flow_field.hpp"

namespace bench_support {

// Exit time along one axis with its logarithm, as one crossing computes it.
inline float exit_time(float vL, float vH, float xL, float xH, float x, float& v, float& a) {
    a = (vH - vL) / (xH - xL);
    const float f = (x - xL) / (xH - xL);
    v = (1.0f - f) * vL + f * vH;
    return std::log(vH / v) / a;
}

// A grid of square cells of width dx and thickness dz with its face flows
// (laid out as the tracker's QX, QY, QZ) and face tables.
struct CrossingGrid {
    int ncol = 0, nrow = 0, nlay = 0;
    float dx = 10.0f, dz = 10.0f, porosity = 0.25f;
    std::span<const float> qx, qy, qz, xf, yf;
};

// Walks the path from cell (j, i, k) at (x, y, z), doing the arithmetic of
// one crossing per cell (the high face taken 1.5 times larger so that every
// axis has a gradient), until the path leaves the grid or `limit` crossings
// are done.  Returns the crossings done.
inline std::int64_t walk_crossings(const CrossingGrid& g, int j, int i, int k, float x, float y,
                                   float z, std::int64_t limit) {
    const int NCOL = g.ncol, NROW = g.nrow;
    const float DX = g.dx, DZ = g.dz, POR = g.porosity;
    std::int64_t crossings = 0;
    int step = 0;
    while (j <= NCOL && i >= 1 && crossings < limit) {
        const float b = DZ;
        const float vx1 = g.qx[tracker::qx_at(j, i, k, NCOL, NROW)] / POR / DX / b;
        const float vx2 = 1.5f * g.qx[tracker::qx_at(j + 1, i, k, NCOL, NROW)] / POR / DX / b;
        const float vy1 = g.qy[tracker::qy_at(j, i + 1, k, NCOL, NROW)] / POR / DX / b;
        const float vy2 = 1.5f * g.qy[tracker::qy_at(j, i, k, NCOL, NROW)] / POR / DX / b;
        const float vz1 = g.qz[tracker::qz_at(j, i, k + 1, NCOL, NROW)] / POR / DX / DX + 1.0f;
        const float vz2 = 1.5f * g.qz[tracker::qz_at(j, i, k, NCOL, NROW)] / POR / DX / DX + 1.5f;
        const float xL = g.xf[static_cast<std::size_t>(j - 1)] - DX, xH = g.xf[static_cast<std::size_t>(j - 1)];
        const float yL = g.yf[static_cast<std::size_t>(i - 1)] - DX, yH = g.yf[static_cast<std::size_t>(i - 1)];
        float v[3], a[3];
        const float tx = exit_time(vx1, vx2, xL, xH, x, v[0], a[0]);
        const float ty = exit_time(vy1, vy2, yL, yH, y, v[1], a[1]);
        const float tz = exit_time(vz1, vz2, 0.0f, DZ, z, v[2], a[2]);
        float dt = tx;
        int axis = 0;
        if (ty < dt) {
            dt = ty;
            axis = 1;
        }
        if (tz < dt) {
            dt = tz;
            axis = 2;
        }
        const float moved = (std::exp(a[axis] * dt) - 1.0f) * v[axis] / a[axis];
        benchmark::DoNotOptimize(moved);
        // Next cell along a path like flolin's: two columns per row.
        if (++step % 3 == 0) {
            --i;
            y = yH;
            x = x + 0.5f * moved;
        } else {
            ++j;
            x = xH;
            y = y + 0.5f * moved;
        }
        if (x > xH) x = xH;
        if (y > yH) y = yH;
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        ++crossings;
    }
    return crossings;
}

}  // namespace bench_support
