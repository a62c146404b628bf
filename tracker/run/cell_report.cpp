/*
 * Runs a question loop that picks one grid cell at a time and prints what the loaded flow arrays
 * hold for it. In a transient run each round first turns the period and step into a cumulative
 * step number, and reads that step into the shared arrays unless it is the one already loaded. The
 * cell's extent, face flows and velocities are then derived on the spot, and the same face flows
 * go on to the water balance and the confining-bed lines. The step must be loaded before the
 * report, because the report only indexes the arrays and checks nothing about their age.
 */
#include "tracker/run/cell_report.hpp"

#include <array>
#include <cmath>
#include <string>

#include "platform/format.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {
namespace {

// Fills a question with blanks to 78 characters; a text of 78 or more comes back at full length,
// never cut.
std::string padded(std::string_view text) {
    std::string s(text);
    if (s.size() < 78) s.resize(78, ' ');
    return s;
}

// The parentheses matter: with braces this would be a two-character string instead of 27
// asterisks.
const std::string asterisks(27, '*');

// Lines of one cell report: every line goes to the listing, and to the
// screen when answers come from the keyboard.
struct Report {
    int iout;
    bool screen;
    // Writes the text as it stands, so it must already carry its line ends; formatted text is
    // passed here directly, plain text goes through line().
    void both(const std::string& text) const {
        auto& u = platform::units();
        if (screen) u.write_lines(platform::screen_unit, text);
        u.write_lines(iout, text);
    }
    void line(std::string_view text) const { both(std::string(text) + "\n"); }
};

using platform::Format;
using platform::format_text;

// The flows into and out of the cell, its sources, sinks and storage, and
// the percentage error of its water balance.
void report_balance(const Report& r, int iout, float q1, float q2, float q3, float q4, float q5,
                    float q6, float qs, float qst) {
    static const auto f_bal = Format::compile("(1X,A21,1PE13.5,A21,1PE13.5)");
    static const auto f_diff = Format::compile("(1X,'IN - OUT = ',1PE13.2)");
    static const auto f_pct = Format::compile("(' PERCENT ERROR =',F10.5)");
    auto& u = platform::units();
    float fin = 0.0f, fout = 0.0f;
    // Faces 1, 3 and 5 lie on the low-coordinate side, so a positive flow enters the cell there.
    // With q1 = 5, q3 = -2 and q5 = 0, fin becomes 5 and fout 2.
    for (const float q : {q1, q3, q5}) {
        if (q > 0.0f) fin = fin + q;
        else fout = fout + std::fabs(q);
    }
    // Faces 2, 4 and 6 lie on the high-coordinate side, where a positive flow leaves, so the test
    // is the reverse of the one above.
    for (const float q : {q2, q4, q6}) {
        if (q >= 0.0f) fout = fout + q;
        else fin = fin + std::fabs(q);
    }
    float sources = 0.0f, sinks = 0.0f, sto_in = 0.0f, sto_out = 0.0f;
    if (qs > 0.0f) sources = qs;
    else if (qs < 0.0f) sinks = std::fabs(qs);
    // Positive storage flow counts as water entering the cell, negative as water leaving it; zero
    // leaves both sides at 0.
    if (qst > 0.0f) sto_in = qst;
    else if (qst < 0.0f) sto_out = std::fabs(qst);
    const float total_in = fin + sources + sto_in;
    const float total_out = fout + sinks + sto_out;

    const std::string gap(13, ' ');
    r.line(" " + std::string("           INFLOW    ") + gap + "             OUTFLOW");
    // The underline goes to the listing only, unlike the lines around it.
    u.write_line(iout, " " + std::string("           ------    ") + gap + "             -------");
    r.both(format_text(f_bal, " FLOW ACROSS FACES = ", fin, " FLOW ACROSS FACES = ", fout));
    r.both(format_text(f_bal, "       NET SOURCES = ", sources, "         NET SINKS = ", sinks));
    r.both(format_text(f_bal, "           STORAGE = ", sto_in, "           STORAGE = ", sto_out));
    r.line(" " + std::string(" ------------------- ") + gap + " --------------------- ");
    r.both(format_text(f_bal, "      TOTAL INFLOW = ", total_in, "     TOTAL OUTFLOW = ", total_out));
    r.both(format_text(f_diff, total_in - total_out));

    const float mean = (total_in + total_out) / 2.0f;
    // Both totals are sums of magnitudes, so the mean is near zero only when nothing flows; the
    // test keeps the division below from dividing by it. For 10 in and 8 out the mean is 9 and the
    // error 2 / 9 * 100 = 22.22 percent.
    if (mean > 1.0E-20f) {
        r.both(format_text(f_pct, (total_in - total_out) / mean * 100.0f));
    } else {
        r.line("NO FLOW INTO OR OUT OF THIS CELL");
        r.line("  NO MASS BALANCE COMPUTED");
    }
}

// The confining bed under layer k, when there is one: its thickness,
// porosity and the vertical velocity through it.
void report_bed(const RunArrays& a, const Idat1& c, const Report& r, int j, int i, int k,
                std::size_t n, float q5, float dx, float dy) {
    static const auto f_bed = Format::compile("('  THICKNESS =',1PE13.5,'  POROSITY =',1PE13.5,'  VZ =',1PE13.5)");
    const int ncol = c.ncol, nrow = c.nrow, nlay = c.nlay;
    const int bed = a.ncon[static_cast<std::size_t>(k - 1)];
    if (bed > 0) {
        if (nlay + bed > c.nlaycb) {
            // A bed index beyond the beds the porosity array holds.
            r.line(" CONFINING BED:");
            r.line("  NO POROSITY STORED FOR THIS CONFINING BED");
        } else {
            // Bed porosities are stored as extra layers after the nlay model layers: with nlay =
            // 3, bed 2 is read from layer 5.
            const float pcb = a.porosity[cell_at(j, i, nlay + bed, ncol, nrow)];
            const float vz = q5 / dx / dy / pcb;
            // With igrid 1 the bed thickness is stored per layer; otherwise it is the gap between
            // this cell's bottom and the top of the cell below. The last layer has no cell below,
            // so there it stays 0.
            float bthick = 0.0f;
            if (c.igrid == 1) bthick = a.delzcb[static_cast<std::size_t>(k - 1)];
            else if (k < nlay) bthick = a.zbot[n] - a.ztop[cell_at(j, i, k + 1, ncol, nrow)];
            r.line(" CONFINING BED:");
            r.both(format_text(f_bed, bthick, pcb, vz));
        }
    }
}

// The report of cell (j, i, k) of the loaded step.
void report_cell(const RunArrays& a, const Idat1& c, const Report& r, int j, int i, int k, int kper,
                 int kstp, float delt) {
    static const auto f_head = Format::compile("(' DATA FOR CELL: ROW',I4,', COLUMN',I4,', LAYER',I4)");
    static const auto f_step = Format::compile(
        "(' STRESS PERIOD =',I4,', TIME STEP =',I4,' TIME STEP LENGTH =',E13.5)");
    static const auto f_cell = Format::compile("(' IBOUND=',I7,' HEAD=',E15.5,' POROSITY=',F6.3)");
    static const auto f_x = Format::compile("(' X1=',E15.5,' X2=',E15.5,' (X2-X1)=',E15.5)");
    static const auto f_y = Format::compile("(' Y1=',E15.5,' Y2=',E15.5,' (Y2-Y1)=',E15.5)");
    static const auto f_z = Format::compile("(' Z1=',E15.5,' Z2=',E15.5,' (Z2-Z1)=',E15.5)");
    static const auto f_qx = Format::compile(
        "(' X(FACES 1&2): Q1=',1PE13.5,' Q2=',1PE13.5,' V1=',1PE11.3,' V2=',1PE11.3)");
    static const auto f_qy = Format::compile(
        "(' Y(FACES 3&4): Q3=',1PE13.5,' Q4=',1PE13.5,' V3=',1PE11.3,' V4=',1PE11.3)");
    static const auto f_qz = Format::compile(
        "(' Z(FACES 5&6): Q5=',1PE13.5,' Q6=',1PE13.5,' V5=',1PE11.3,' V6=',1PE11.3)");
    auto& u = platform::units();
    const bool transient = c.isteady == 0;
    const int ncol = c.ncol, nrow = c.nrow;
    const std::size_t n = cell_at(j, i, k, ncol, nrow);
    // The row is printed first, although the user enters the column first.
    r.both(format_text(f_head, i, j, k));
    if (transient) r.both(format_text(f_step, kper, kstp, delt));

    // Removes the factor 1000 before the zone code is applied: -1000 in zone 3 becomes -1 and is
    // printed as -3.
    std::int32_t ib = a.ibound[n];
    if (std::abs(ib) > 999) ib = ib / 1000;
    ib = ib * a.zone[n];
    const float por = a.porosity[n];
    const float head = a.head[n];
    r.both(format_text(f_cell, ib, head, por));

    const float x1 = j > 1 ? a.xf[static_cast<std::size_t>(j - 2)] : 0.0f;
    const float x2 = a.xf[static_cast<std::size_t>(j - 1)];
    r.both(format_text(f_x, x1, x2, a.delr[static_cast<std::size_t>(j - 1)]));
    // Rows are numbered against the y axis: yf[i - 1] is the high face of row i, and its low face
    // is the high face of row i + 1, or 0 for the last row.
    const float y1 = i < nrow ? a.yf[static_cast<std::size_t>(i)] : 0.0f;
    const float y2 = a.yf[static_cast<std::size_t>(i - 1)];
    r.both(format_text(f_y, y1, y2, a.delc[static_cast<std::size_t>(i - 1)]));
    // Elevations are held per layer when igrid is 1, per cell otherwise.
    const std::size_t iz = c.igrid == 1 ? static_cast<std::size_t>(k - 1) : n;
    const float bottom = a.zbot[iz];
    float top = a.ztop[iz];
    const int lc = a.laycon[static_cast<std::size_t>(k - 1)];
    // Layer type 1 takes the head as its top in every case; types above 1 do so only when the head
    // is below the grid top. Other layers keep their full thickness.
    if (lc == 1 || (lc > 1 && head < top)) top = head;
    const float thick = top - bottom;
    r.both(format_text(f_z, bottom, top, thick));

    const float q1 = a.qx[qx_at(j, i, k, ncol, nrow)];
    const float q2 = a.qx[qx_at(j + 1, i, k, ncol, nrow)];
    const float q3 = a.qy[qy_at(j, i + 1, k, ncol, nrow)];
    const float q4 = a.qy[qy_at(j, i, k, ncol, nrow)];
    float q5 = a.qz[qz_at(j, i, k + 1, ncol, nrow)];
    float q6 = a.qz[qz_at(j, i, k, ncol, nrow)];
    // A zone code of 0 also gives ib = 0. The cleared q5 is passed on, so the balance and the bed
    // velocity see no vertical flow either.
    if (ib == 0) {
        q5 = 0.0f;
        q6 = 0.0f;
    }
    const float dx = x2 - x1, dy = y2 - y1;
    // Side-face areas contain the thickness, so a cell with almost none gets side velocities of 0;
    // the vertical velocities use dx * dy and need no such test.
    const bool thick_ok = std::fabs(thick) > 1.0E-20f;
    const float v1 = thick_ok ? q1 / dy / thick / por : 0.0f;
    const float v2 = thick_ok ? q2 / dy / thick / por : 0.0f;
    const float v3 = thick_ok ? q3 / dx / thick / por : 0.0f;
    const float v4 = thick_ok ? q4 / dx / thick / por : 0.0f;
    const float v5 = q5 / dx / dy / por;
    const float v6 = q6 / dx / dy / por;
    r.line("VOLUMETRIC FLOW (Q1-Q6) AND VELOCITY (V1-V6) AT CELL FACES");
    r.both(format_text(f_qx, q1, q2, v1, v2));
    r.both(format_text(f_qy, q3, q4, v3, v4));
    r.both(format_text(f_qz, q5, q6, v5, v6));

    report_balance(r, c.iulist, q1, q2, q3, q4, q5, q6, a.qss[n], a.qsto[n]);
    report_bed(a, c, r, j, i, k, n, q5, dx, dy);
    u.write_line(c.iulist, "");
    u.write_line(c.iulist, asterisks);
}

}  // namespace

void celdat(Dialogue& dlg, RunArrays& a, const Idat1& c) {
    using platform::Format;
    using platform::format_text;
    static const auto f_notcbf = Format::compile("(1X,'PERIOD ',I4,' STEP ',I4,' NOT INCLUDED IN CBF.')");

    auto& u = platform::units();
    const Report r{c.iulist, c.ibatch == 0};
    const bool transient = c.isteady == 0;
    const int ncol = c.ncol, nrow = c.nrow, nlay = c.nlay;

    // Both values live outside the loop, so that a further cell of the same step is reported
    // without a new read and still shows the right step length. 0 means that nothing has been read
    // here yet.
    int loaded = 0;
    float delt = 0.0f;
    u.write_line(c.iulist, "");
    u.write_line(c.iulist, asterisks);

    for (;;) {
        // A steady run keeps these values and never reads a step: it reports the arrays as they
        // came in.
        int kper = 1, kstp = 1, kstep = 1;
        if (transient) {
            dlg.pkrmpt("ENTER: STRESS PERIOD & TIME STEP NUMBER");
            std::array<std::int32_t, 2> ps{};
            dlg.geti(2, ps, 0, 0, 0, "5.7.1");
            kper = ps[0];
            kstp = ps[1];
            getstp(kper, kstp, a.steps.nstp, c.nper, c.iulist, kstep);
        }
        // A cell outside the grid is asked again at the keyboard; replayed,
        // it stops the run.
        static constexpr std::array<std::string_view, 1> cell_prompt{
            "ENTER J I K COORDINATES OF CELL:  J   I   K"};
        std::array<std::int32_t, 3> jik{};
        // An empty string accepts the answer; any other text is the message for the first
        // coordinate found out of range.
        dlg.ask_checked(cell_prompt, 3, jik, "5.7.2",
                        [&](std::span<std::int32_t> v) -> std::string {
                            if (v[0] < 1 || v[0] > ncol) return outside_grid("J", v[0], 1, ncol);
                            if (v[1] < 1 || v[1] > nrow) return outside_grid("I", v[1], 1, nrow);
                            if (v[2] < 1 || v[2] > nlay) return outside_grid("K", v[2], 1, nlay);
                            return {};
                        });
        const int j = jik[0], i = jik[1], k = jik[2];

        bool report = true;
        if (transient && kstep != loaded) {
            // The read gets copies, so the period and step the user asked for stay intact for the
            // messages below.
            int ierr = 0, first = 0, last = 0, p = kper, s = kstp, step = kstep;
            float totim = 0.0f, d = 0.0f;
            readhq(a, c.iucbf, step, d, totim, ierr, a.steps.nstp, c.nper, first, last, p, s, 1,
                   c.iulist);
            if (ierr != 0) {
                r.both(format_text(f_notcbf, kper, kstp));
                report = false;
            } else {
                // Recorded only after a successful read, so a step that failed is tried again when
                // next asked for.
                loaded = kstep;
                delt = d;
            }
        }

        if (report) report_cell(a, c, r, j, i, k, kper, kstp, delt);

        int again = 0;
        dlg.yesno(padded(" DO YOU WANT TO CHECK DATA FOR ANOTHER CELL ?"), again, "5.7.3");
        if (again != 1) return;
    }
}

}  // namespace tracker
