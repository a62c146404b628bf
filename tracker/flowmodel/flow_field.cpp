// Placement of boundary flows on cell faces and reversal of the face flows.
#include "tracker/flowmodel/flow_field.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/format.hpp"

namespace tracker {

namespace {

// Marks a cell as holding a weak sink.  An IBOUND that is marked again (a
// negative one passes the test of fluxbc) keeps its value once another
// factor would leave the 32-bit range: it is marked already.
void mark_weak_sink(std::int32_t& ib, std::int32_t from) {
    // The product is formed in 64 bits so that it can be compared with the 32-bit range before it
    // is stored. Thus 1 becomes 1000, while -1000000000 would give -1000000000000 and is left
    // alone.
    const std::int64_t marked = static_cast<std::int64_t>(from) * weak_sink_factor;
    if (marked >= std::numeric_limits<std::int32_t>::min() &&
        marked <= std::numeric_limits<std::int32_t>::max())
        ib = static_cast<std::int32_t>(marked);
}

// Returns a view into the caller's text, which must outlive it; a text of blanks gives an empty
// view.
std::string_view trim_right(std::string_view s) {
    const auto last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

// Internal source or sink: a negative rate marks the cell as a weak sink.
void add_internal(float q, std::span<float> qss, std::span<std::int32_t> ibound, std::int32_t ibd,
                  std::size_t n) {
    // The test and the new mark both use ibd, the value the caller fetched, so two sinks passed
    // with ibd 1 both store 1000 rather than 1000000. The widening matters because the lowest
    // 32-bit integer has no positive counterpart.
    if (q < 0.0f && std::abs(static_cast<std::int64_t>(ibd)) <= 999) mark_weak_sink(ibound[n], ibd);
    qss[n] += q;
}

}  // namespace

void addq(float q, const PackageGrid& g, std::int32_t ibd, int j, int i, int k, int face,
          std::string_view package) {
    const int ncol = g.ncol, nrow = g.nrow, nlay = g.nlay;
    const std::span<float> qss = g.qss, qx = g.qx, qy = g.qy, qz = g.qz;
    const std::span<std::int32_t> ibound = g.ibound;
    // Negative faces leave here, so the switch below sees only 1 to 6.
    if (face < 0) {
        fluxbc(q, g, j, i, k);
        return;
    }
    const std::size_t n = cell_at(j, i, k, ncol, nrow);
    if (face == 0 || face > 6) {
        add_internal(q, qss, ibound, ibd, n);
        return;
    }
    int boundary = 0;
    // q is positive into the cell. Inflow through the x-low, y-low or bottom face runs in the
    // positive direction of its array and is added; through the opposite faces it runs against it
    // and is subtracted. A flow of -5 on face 2 thus adds 5 to QX(J+1, I, K), water leaving
    // towards higher columns.
    switch (face) {
        case face_x_low:
            factyp(j, 1, j - 1, i, k, boundary, g, j, i, k, face, package);
            if (boundary == 1) qx[qx_at(j, i, k, ncol, nrow)] += q;
            break;
        case face_x_high:
            factyp(j, ncol, j + 1, i, k, boundary, g, j, i, k, face, package);
            if (boundary == 1) qx[qx_at(j + 1, i, k, ncol, nrow)] -= q;
            break;
        case face_y_low:
            factyp(i, nrow, j, i + 1, k, boundary, g, j, i, k, face, package);
            if (boundary == 1) qy[qy_at(j, i + 1, k, ncol, nrow)] += q;
            break;
        case face_y_high:
            factyp(i, 1, j, i - 1, k, boundary, g, j, i, k, face, package);
            if (boundary == 1) qy[qy_at(j, i, k, ncol, nrow)] -= q;
            break;
        case face_bottom:
            factyp(k, nlay, j, i, k + 1, boundary, g, j, i, k, face, package);
            if (boundary == 1) qz[qz_at(j, i, k + 1, ncol, nrow)] += q;
            break;
        default:  // face_top
            factyp(k, 1, j, i, k - 1, boundary, g, j, i, k, face, package);
            if (boundary == 1) qz[qz_at(j, i, k, ncol, nrow)] -= q;
            break;
    }
    // A face with an active neighbour cannot take a boundary flow, so q is kept in the cell and
    // may mark it as a weak sink. Flows placed on a face leave qss and IBOUND untouched.
    if (boundary != 1) add_internal(q, qss, ibound, ibd, n);
}

void factyp(int index, int edge, int jn, int in, int kn, int& result, const PackageGrid& g, int j,
            int i, int k, int face, std::string_view package) {
    result = 1;
    // Must come before the neighbour test: at the grid edge the neighbour's index is 0 or one past
    // the end, and looking it up would read outside the grid.
    if (index == edge) return;
    if (g.ibound[cell_at(jn, in, kn, g.ncol, g.nrow)] == 0) return;
    result = 0;
    static const platform::Format line = platform::Format::compile("(A,I2,A,I4,A,I4,A,I4,A,A,A)");
    platform::write_formatted(g.iout, line, "FACE", face, " OF (J,I,K) = ", j, ",", i, ",", k,
                              " IS NOT A BOUNDARY FACE. ", trim_right(package),
                              " FLOW TREATED AS SOURCE/SINK TERM");
}

void fluxbc(float q, const PackageGrid& g, int j, int i, int k) {
    const int ncol = g.ncol, nrow = g.nrow;
    const std::span<float> qss = g.qss, qx = g.qx, qy = g.qy;
    const std::span<std::int32_t> ibound = g.ibound;
    const std::span<const float> delr = g.delr, delc = g.delc;
    float w1 = 0.0f, w2 = 0.0f, w3 = 0.0f, w4 = 0.0f;
    // Each weight is the width of a lateral face at the grid edge or next to an inactive cell, and
    // 0 for other faces. Faces across the columns are as wide as the row (delc), faces across the
    // rows as wide as the column (delr).
    if (j == 1 || ibound[cell_at(j - 1, i, k, ncol, nrow)] == 0) w1 = delc[i - 1];
    if (j == ncol || ibound[cell_at(j + 1, i, k, ncol, nrow)] == 0) w2 = delc[i - 1];
    if (i == 1 || ibound[cell_at(j, i - 1, k, ncol, nrow)] == 0) w4 = delr[j - 1];
    if (i == nrow || ibound[cell_at(j, i + 1, k, ncol, nrow)] == 0) w3 = delr[j - 1];
    const float total = w1 + w2 + w3 + w4;
    // A total near zero means no face qualified, and dividing by it must be avoided.
    if (std::fabs(total) >= 1.0E-20f) {
        // Each share replaces its weight. In a corner cell at column 1 and row 1 with delc 100,
        // delr 300 and otherwise active neighbours, q = -8 splits into w1 = -2 and w4 = -6, so QX
        // changes by -2 and QY by +6, both outward.
        w1 = q * (w1 / total);
        w2 = q * (w2 / total);
        w3 = q * (w3 / total);
        w4 = q * (w4 / total);
        qx[qx_at(j, i, k, ncol, nrow)] += w1;
        qx[qx_at(j + 1, i, k, ncol, nrow)] -= w2;
        qy[qy_at(j, i + 1, k, ncol, nrow)] += w3;
        qy[qy_at(j, i, k, ncol, nrow)] -= w4;
        return;
    }
    const std::size_t n = cell_at(j, i, k, ncol, nrow);
    qss[n] += q;
    if (q <= 0.0f && ibound[n] <= 999) mark_weak_sink(ibound[n], ibound[n]);
}

void flipq(std::span<float> qx, std::span<float> qy, std::span<float> qz, int ncol, int nrow,
           int nlay) {
    // Each array is walked over its own length, one column, row or layer longer than the grid. A
    // second call restores the original signs; source/sink and storage values are not changed.
    for (std::size_t n = 0, e = qx_size(ncol, nrow, nlay); n < e; ++n) qx[n] = -qx[n];
    for (std::size_t n = 0, e = qy_size(ncol, nrow, nlay); n < e; ++n) qy[n] = -qy[n];
    for (std::size_t n = 0, e = qz_size(ncol, nrow, nlay); n < e; ++n) qz[n] = -qz[n];
}

}  // namespace tracker
