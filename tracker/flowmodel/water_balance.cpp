/*
 * Checks the water balance of each active cell that is not dry, from the flows through its six
 * faces, its sources and sinks and its storage. balnce sums inflow and outflow cell by cell,
 * expresses their difference as a percentage of their mean, and keeps the largest error and the
 * first cells above the tolerance in one pass over the grid. The report is written after that
 * pass, because its heading needs the final count. The flow field is only read, and errors are
 * reported and counted but do not stop the run.
 */
#include "tracker/flowmodel/water_balance.hpp"

#include <array>
#include <cmath>
#include <string>

#include "platform/format.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/flow_field.hpp"

namespace tracker {
namespace {

// Row, column and layer are 1-based. The error is a signed percentage, the imbalance is inflow
// minus outflow in the units of the flows; both are positive when more water enters than leaves.
struct Offender {
    int row = 0, col = 0, lay = 0;
    float error = 0.0f;
    float imbalance = 0.0f;
};

// Inflow and outflow of one face value: faces on the low side of a cell
// (low x, low y, bottom) bring water in when positive; faces on the high side
// when negative.
inline void low_face(float q, float& in, float& out) {
    if (q > 0.0f) in = in + q;
    else out = out + std::fabs(q);
}
inline void high_face(float q, float& in, float& out) {
    if (q < 0.0f) in = in + std::fabs(q);
    else out = out + q;
}

}  // namespace

void balnce(const FlowField& f, int& count, int iout, int silent, float tol, int kper, int kstp,
            int steady, float hdry) {
    const int ncol = f.ncol, nrow = f.nrow, nlay = f.nlay;
    const std::span<const float> qx = f.qx, qy = f.qy, qz = f.qz, qss = f.qss, qsto = f.qsto,
                                 head = f.head;
    const std::span<const std::int32_t> ibound = f.ibound;
    // The first offenders of this call, in grid order; only the entries
    // below `count` are read back.
    std::array<Offender, balnce_list_size> list;
    count = 0;
    float largest = 0.0f;
    // Cell of the largest error; the first cell of the grid when no cell has
    // a non-zero error.
    int lrow = 1, lcol = 1, llay = 1;

    for (int k = 1; k <= nlay; ++k) {
        for (int i = 1; i <= nrow; ++i) {
            for (int j = 1; j <= ncol; ++j) {
                const std::size_t n = cell_at(j, i, k, ncol, nrow);
                // The dry-cell value is a marker stored as such in the head array, hence the exact
                // comparison.
                if (ibound[n] <= 0 || head[n] == hdry) continue;
                float in = 0.0f, out = 0.0f;
                low_face(qx[qx_at(j, i, k, ncol, nrow)], in, out);
                // Row numbers rise as y falls, so the low-y face of row i has index i + 1;
                // likewise the bottom of layer k has index k + 1. Exchanging these with the faces
                // below would reverse the signs.
                low_face(qy[qy_at(j, i + 1, k, ncol, nrow)], in, out);
                low_face(qz[qz_at(j, i, k + 1, ncol, nrow)], in, out);
                high_face(qx[qx_at(j + 1, i, k, ncol, nrow)], in, out);
                high_face(qy[qy_at(j, i, k, ncol, nrow)], in, out);
                high_face(qz[qz_at(j, i, k, ncol, nrow)], in, out);
                // Here the sign alone decides: a positive source or storage term is inflow, a
                // negative one outflow.
                for (const float q : {qss[n], qsto[n]}) {
                    if (q > 0.0f) in = in + q;
                    else if (q < 0.0f) out = out + std::fabs(q);
                }
                const float imbalance = in - out;
                const float mean = (in + out) / 2.0f;
                // Skips cells with practically no flow, where the division would fail or inflate
                // rounding noise. Written as a negated test so that a NaN mean is skipped too.
                if (!(mean > 1.0E-20f)) continue;
                // Inflow 10 and outflow 9 give 1 / 9.5 * 100, about 10.5 %. A cell with inflow
                // only reaches the upper limit of 200 %.
                const float error = imbalance / mean * 100.0f;
                // Sizes are compared without sign but the sign is kept; of equal errors the first
                // in grid order stays.
                if (std::fabs(error) > std::fabs(largest)) {
                    largest = error;
                    lrow = i;
                    lcol = j;
                    llay = k;
                }
                if (std::fabs(error) > tol) {
                    // Counting goes on after the list is full, so the heading gives the true total
                    // while the list holds only the first cells.
                    ++count;
                    if (count <= balnce_list_size)
                        list[static_cast<std::size_t>(count - 1)] = {i, j, k, error, imbalance};
                }
            }
        }
    }

    static const auto steady_head = platform::Format::compile("(1X,I6,' CELLS HAD ERRORS >',F9.4)");
    static const auto transient_head = platform::Format::compile(
        "(1X,'PERIOD',I3,', STEP',I3,':',I6,' CELLS HAD ERRORS >',F9.4,'%')");
    static const auto worst = platform::Format::compile(
        "(3X,'MAXIMUM ERROR = ',F9.4,'% IN ROW',I5,' COL',I5,' LAYER',I5)");
    std::string text = steady == 1 ? platform::format_text(steady_head, count, tol)
                                   : platform::format_text(transient_head, kper, kstp, count, tol);
    text += platform::format_text(worst, largest, lrow, lcol, llay);
    auto& u = platform::units();
    // The flag affects the screen only; the listing gets the summary in either case.
    if (silent == 0) u.write_lines(platform::screen_unit, text);
    u.write_line(iout, "");
    u.write_lines(iout, text);

    if (count > 0) {
        u.write_line(iout,
                     " CELL-BY-CELL ERROR SUMMARY:  ROW  COLUMN  LAYER  ERROR(%)  ERROR(ABSOLUTE)");
        // The number is written out in the text and has to be kept equal to balnce_list_size by
        // hand.
        if (count > balnce_list_size) u.write_line(iout, " (ONLY FIRST 500 ERRORS ARE LISTED)");
        static const auto line = platform::Format::compile("(3I5,F9.4,E15.5)");
        // The count may exceed the array, so the loop is held to the entries that were stored.
        const int listed = count < balnce_list_size ? count : balnce_list_size;
        for (int c = 0; c < listed; ++c) {
            const Offender& o = list[static_cast<std::size_t>(c)];
            platform::write_formatted(iout, line, o.row, o.col, o.lay, o.error, o.imbalance);
        }
    }
}

}  // namespace tracker
