#include "tracker/run/driver.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "arrayio/resultfiles.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/water_balance.hpp"
#include "tracker/run/cell_report.hpp"
#include "tracker/engine/cell_tracking.hpp"
#include "tracker/engine/particle_files.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/run/run_setup.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"
#include "tracker/base/time_steps.hpp"

namespace tracker {
namespace {

using platform::Format;
using platform::format_text;

std::string padded(std::string_view text) {
    std::string s(text);
    if (s.size() < 78) s.resize(78, ' ');
    return s;
}

void screen_line(std::string_view text) { platform::units().write_line(platform::screen_unit, text); }

// Tracking IBOUND: the loaded IBOUND (-1, 0, 1, times 1000 in weak-sink
// cells) times each cell's zone code.
void apply_zones(std::span<std::int32_t> ibound, std::span<const std::int32_t> zone) {
    for (std::size_t n = 0; n < ibound.size(); ++n) ibound[n] = ibound[n] * zone[n];
}

enum class StopState { running, pending, ended };

// One stored step read back into the flow arrays.
void read_step(const Idat1& d, RunArrays& a, int kstep, float& delt, int& ierr, int& first,
               int& last, int& kper, int& kstp) {
    float totim = 0.0f;
    int step = kstep;
    readhq(a, d.iucbf, step, delt, totim, ierr, a.steps.nstp, d.nper, first, last, kper, kstp, 1,
           d.iulist);
}

// The listing line of a time point that does not follow the one before it.
const Format& bad_time_point_format() {
    static const auto f_badtp = Format::compile(
        "(1X,'TIME POINT',I6,' DOES NOT FOLLOW THE PREVIOUS ONE. TRACKING ENDS AT TIME ',1PE12.5)");
    return f_badtp;
}

// Tallies of the ENDPOINT pass for the travel-time summary.
struct EndpointTally {
    float tmin = 1.0E30f, tmax = 0.0f, sum = 0.0f;
    int number = 0;
    int c0 = 0, c1 = 0, c2 = 0, cm1 = 0, cm2 = 0;
};

// One tracking job after the set-up.  Its phases share the arrays, the run
// options and the state of the interval loop: the time points, the loaded
// step and the interval being tracked.
class TrackingRun {
public:
    TrackingRun(RunContext& run, RunArrays& arrays, const RunOptions& options,
                ParticleScratch& records)
        : a(arrays),
          o(options),
          scratch(records),
          d(run.idat1),
          dlg(run.dialogue),
          u(platform::units()),
          ncol(d.ncol),
          nrow(d.nrow),
          nlay(d.nlay),
          iout(d.iulist),
          steady(d.isteady),
          outmode(o.output_mode),
          npart(o.particle_count),
          fmt(o.particle_format),
          iuend(std::abs(d.iuend)),
          iupath(std::abs(d.iupath)),
          iutser(std::abs(d.iutser)) {}

    void run();

private:
    // Before tracking: the cell budgets and the cell data report on offer;
    // check_budgets returns the answer, which the next question starts from.
    int check_budgets();
    void report_cells(int answer);
    // The start: time points, reference step, particle start records, the
    // first interval and the views of the cell loop.
    void open_time_points();
    void load_reference_step();
    void start_particles();
    void next_interval();
    void prepare_cell_loop();
    // The interval loop: every moving particle through one interval, then
    // the next step or the next time point (false: tracking ends).
    void track_intervals();
    int move_particles(bool final_interval);
    bool load_next_step();
    bool next_time_point();
    // The end: the particle files closed, the ENDPOINT file with the
    // termination list, the travel-time summary.
    void close_tracking_files();
    EndpointTally write_endpoints(int summary);
    void write_travel_time_summary(const EndpointTally& e);

    std::size_t cell(int j, int i, int k) const { return cell_at(j, i, k, ncol, nrow); }
    static std::size_t pi(int n) { return static_cast<std::size_t>(n - 1); }

    RunArrays& a;
    const RunOptions& o;
    ParticleScratch& scratch;
    const Idat1& d;
    Dialogue& dlg;
    platform::UnitTable& u;
    const int ncol, nrow, nlay;
    const int iout;
    const int steady;
    const int outmode;
    const int npart;
    const int fmt;
    const int iuend, iupath, iutser;

    // Time points.
    float current = 0.0f;
    int tpcount = 1;
    StopState stop = StopState::running;
    int tp_flag = 0;
    int tp_max = 0;
    float factor = 1.0f;
    float next_tp = 0.0f;
    // The loaded step and the stored range.
    int kstep = 1, first = 1, last = 1;
    float step_end = 1.0E30f;
    // The interval being tracked, ending at the step end (kind 1), at a time
    // point (2) or at both (3).
    float interval_end = 0.0f;
    int kind = 1;
    int last_tracked = 1;
    // The cell loop's views of the grid and of the loaded step; the face
    // velocities of the step are owned by this run outside the master array.
    GridGeometry g;
    FlowFieldView f;
    std::vector<CellFlow> velocities;
    TrackOptions t;
};

void TrackingRun::run() {
    report_cells(check_budgets());

    int summary = 0;
    dlg.yesno(padded("SUMMARIZE FINAL STATUS OF PARTICLES IN SUMMARY.PEL FILE ?"), summary,
              "3.1.3");

    if (d.ibatch == 0) {
        screen_line("");
        screen_line("NOW COMPUTING PARTICLE PATHS...");
        screen_line("");
    }
    if (npart == 0) stop_reported("NUMBER OF PARTICLES = 0. RUN STOPPED.", iout);

    open_time_points();
    load_reference_step();
    start_particles();
    next_interval();
    if (outmode == 1) filhdr(iupath, a.version, fmt, o.tref);
    apply_zones(a.ibound, a.zone);
    prepare_cell_loop();
    track_intervals();
    close_tracking_files();
    write_travel_time_summary(write_endpoints(summary));
}

// Volumetric budgets of every cell.
int TrackingRun::check_budgets() {
    static const auto f_range = Format::compile(
        "(1X,'COMPUTE BUDGETS FOR GRUNDEL CUMULATIVE TIME STEPS ',I6,' THROUGH ',I6)");
    int answer = 0;
    dlg.yesno(padded("DO YOU WANT TO COMPUTE VOLUMETRIC BUDGETS FOR ALL CELLS ?"), answer, "3.1.4");
    if (answer == 1) {
        dlg.pkrmpt("SPECIFY AN ERROR TOLERANCE (IN PERCENT):");
        std::array<float, 1> tol{};
        dlg.getr(1, tol, 1, 0.0f, 0.0f, "3.1.1");
        int count = 0;
        if (steady == 0) {
            int first = 0, last = 0, kper = 0, kstp = 0, ierr = 0, kstep = 0;
            float delt = 0.0f, totim = 0.0f;
            readhq(a, d.iucbf, kstep, delt, totim, ierr, a.steps.nstp, d.nper, first, last, kper,
                   kstp, 0, iout);
            u.write_line(iout, "");
            u.write_lines(iout, format_text(f_range, first, last));
            for (int ks = first; ks <= last; ++ks) {
                int f2 = 0, l2 = 0;
                read_step(d, a, ks, delt, ierr, f2, l2, kper, kstp);
                if (ierr != 0) continue;
                balnce(a, count, iout, d.isilent, tol[0], kper, kstp, 0, a.hdry);
            }
        } else {
            balnce(a, count, iout, d.isilent, tol[0], 1, 1, 1, a.hdry);
        }
    }
    return answer;
}

// Cell data report.
void TrackingRun::report_cells(int answer) {
    dlg.yesno(padded(" DO YOU WANT TO CHECK DATA CELL BY CELL ?"), answer, "3.1.2");
    if (answer == 1) {
        celdat(dlg, a, d);
    }
}

void TrackingRun::open_time_points() {
    tp_flag = o.tp_flag;
    tp_max = o.tp_max;
    if (tp_flag == 1 && o.tp_mode == 1) {
        platform::UnitLines source(d.iutime);
        platform::ListReader reader(source);
        std::int32_t number = 0;
        reader.i(number);
        reader.r(factor);
        reader.finish();
        // A count below 0 would pass as a file without time points.
        if (number < 0) {
            const std::string text = " NUMBER OF TIME POINTS = " + std::to_string(number) +
                                     " IN THE TIME-POINTS FILE IS BELOW 0. RUN STOPPED.";
            screen_line(text);
            u.write_line(iout, text);
            platform::stop_run();
        }
        tp_max = number;
    }
    getreq(tp_flag, o.tp_mode, tp_max, tpcount, o.tp_interval, factor, next_tp, d.iutime);
}

void TrackingRun::load_reference_step() {
    static const auto f_initial = Format::compile(
        "(1X,'INITIAL BUDGET AND HEAD DATA READ FROM CBF FOR:'/10X,'PERIOD ',I4,2X,'STEP ',I5,2X,"
        "'(CUMULATIVE TIME STEP = ',I6,')')");
    if (steady == 0) {
        int kper = o.ref_kper, kstp = o.ref_kstp, ierr = 0;
        float delt = 0.0f;
        getstp(o.ref_kper, o.ref_kstp, a.steps.nstp, d.nper, iout, kstep);
        read_step(d, a, kstep, delt, ierr, first, last, kper, kstp);
        if (ierr != 0) stop_reported("TIME STEP NOT FOUND IN COMPOSITE BUDGET FILE. STOP.", iout);
        u.write_line(iout, "");
        u.write_lines(iout, format_text(f_initial, kper, kstp, kstep));
        step_end = o.direction == 0 ? (1.0f - o.ref_relative) * delt : o.ref_relative * delt;
    }
    if (o.direction == 1) flipq(a.qx, a.qy, a.qz, ncol, nrow, nlay);
    if (o.stop_time <= step_end) {
        step_end = o.stop_time;
        stop = StopState::pending;
    }
}

void TrackingRun::start_particles() {
    if (outmode == 2) filhdr(iutser, a.version, fmt, o.tref);
    const GridGeometry grid = grid_geometry(a, d);
    for (int n = 1; n <= npart; ++n) {
        if (a.tslot[pi(n)] != time_slot_moving) continue;
        const int j = a.jp[pi(n)], i = a.ip[pi(n)], k = a.kp[pi(n)];
        zcalc(grid, a.zp[pi(n)], a.zlp[pi(n)], a.head[cell(j, i, k)], i, j, k, iout);
        ParticleRecord rec = scratch.read(n);
        rec.start_step = kstep;
        scratch.write(n, rec);
        if (outmode == 2)
            writts({iutser, fmt, nrow, ncol}, 0, n,
                   {j, i, k, a.xp[pi(n)], a.yp[pi(n)], a.zlp[pi(n)], a.zp[pi(n)]}, 0.0f, kstep);
    }
}

void TrackingRun::next_interval() {
    if (next_tp > step_end) {
        kind = 1;
        interval_end = step_end;
    } else if (next_tp < step_end) {
        kind = 2;
        interval_end = next_tp;
    } else {
        kind = 3;
        interval_end = step_end;
    }
}

void TrackingRun::prepare_cell_loop() {
    g = grid_geometry(a, d);
    f.IBOUND = a.ibound;
    f.HEAD = a.head;
    f.QX = a.qx;
    f.QY = a.qy;
    f.QZ = a.qz;
    f.QSS = a.qss;
    f.QSTO = a.qsto;
    f.HDRY = a.hdry;
    // The face velocities of the loaded step, owned by this run outside the
    // master array; made again whenever a new step is loaded.
    face_velocities(g, f, velocities);
    f.CELLS = velocities;
    t.output_mode = outmode;
    t.weak_sink_option = o.weak_sink_option;
    t.direction = o.direction;
    t.weak_sink_strength = o.weak_sink_strength;
    t.stop_zone = o.stop_zone;
    t.pathline_unit = iupath;
    t.listing_unit = iout;
    t.steady = steady;
    t.particle_format = fmt;
}

void TrackingRun::track_intervals() {
    last_tracked = kstep;
    // A first time point before the start of tracking gives no interval.
    if (next_tp < current) {
        u.write_lines(iout, format_text(bad_time_point_format(), tpcount, current));
        stop = StopState::ended;
        interval_end = current;
    }
    while (stop != StopState::ended) {
        // An interval that reaches the time that stands for "no further time
        // point" is the last one: nothing can follow it.
        const bool final_interval = interval_end >= no_more_time;
        t.interval_kind = kind;
        t.cumulative_step = kstep;
        const int active = move_particles(final_interval);
        if (active == 0) break;
        if (final_interval) {
            stop = StopState::ended;
            break;
        }
        if (stop == StopState::pending && (kind == 1 || kind == 3)) {
            stop = StopState::ended;
            break;
        }
        if ((kind == 1 || kind == 3) && !load_next_step()) break;
        if ((kind == 2 || kind == 3) && !next_time_point()) break;
        current = interval_end;
        next_interval();
    }
}

// Every moving particle through the current interval; returns the number
// still moving or just released.
int TrackingRun::move_particles(bool final_interval) {
    // The interval's values in locals: the calls in the loop cannot change them.
    const float current = this->current, interval_end = this->interval_end;
    const int kind = this->kind, kstep = this->kstep, tpcount = this->tpcount;
    const HeadField heads{a.head, a.hnoflo, a.hdry};
    bool tracked = false;
    int active = 0;
    for (int n = 1; n <= npart; ++n) {
        float& slot = a.tslot[pi(n)];
        float start = current;
        int release_flag = 0;
        if (o.direction == 0 && slot == time_slot_waiting) {
            releas(n, a, g, heads, start, interval_end, scratch, iout, release_flag, kstep);
        }
        if (slot >= 0.0f) continue;
        if (slot == time_slot_waiting) {
            if (o.direction == 0 && release_flag == 1) ++active;
            continue;
        }
        tracked = true;
        ParticleState p;
        p.particle = n;
        p.time = start;
        p.J = a.jp[pi(n)];
        p.I = a.ip[pi(n)];
        p.K = a.kp[pi(n)];
        p.x = a.xp[pi(n)];
        p.y = a.yp[pi(n)];
        p.z = a.zp[pi(n)];
        p.zl = a.zlp[pi(n)];
        const int result = flolin(p, interval_end, g, f, t, a.start_cells);
        a.jp[pi(n)] = p.J;
        a.ip[pi(n)] = p.I;
        a.kp[pi(n)] = p.K;
        a.xp[pi(n)] = p.x;
        a.yp[pi(n)] = p.y;
        a.zp[pi(n)] = p.z;
        a.zlp[pi(n)] = p.zl;
        bool stopped_early = false;
        if (result > 0) {
            ++active;
            // Still moving when no later interval can follow: it keeps
            // the time it reached.
            if (final_interval) slot = p.time;
        } else {
            slot = p.time;
            ParticleRecord rec = scratch.read(n);
            rec.status = result == track_stopped    ? 10 * kstep + 1
                         : result == track_stranded ? -1
                                                    : 10 * kstep + 2;
            scratch.write(n, rec);
            stopped_early = p.time < interval_end;
        }
        if (outmode == 2 && (kind == 2 || kind == 3) && !stopped_early && !final_interval)
            writts({iutser, fmt, nrow, ncol}, tpcount, n, {p.J, p.I, p.K, p.x, p.y, p.zl, p.z},
                   interval_end, kstep);
    }
    if (tracked) last_tracked = kstep;
    return active;
}

// The next stored step in the tracking direction.
bool TrackingRun::load_next_step() {
    static const auto f_readerr = Format::compile(
        "(1X,'ERROR READING COMPOSITE BUDGET FILE:'/10X,'CUMULATIVE TIME STEP = ',I6)");
    static const auto f_newstep = Format::compile(
        "(1X,'NEW GRUNDEL TIME STEP: DATA READ FROM CBF; CUMULATIVE TIME STEP = ',I6)");
    if (steady == 1) {
        stop = StopState::ended;
        return false;
    }
    kstep = o.direction == 0 ? kstep + 1 : kstep - 1;
    if (kstep < first || kstep > last) {
        stop = StopState::ended;
        return false;
    }
    int ierr = 0, f2 = 0, l2 = 0, kper = 0, kstp = 0;
    float delt = 0.0f;
    try {
        read_step(d, a, kstep, delt, ierr, f2, l2, kper, kstp);
    } catch (const platform::IoError&) {
        ierr = 3;
    }
    if (ierr != 0) {
        u.write_lines(iout, format_text(f_readerr, kstep));
        stop = StopState::ended;
        return false;
    }
    u.write_lines(iout, format_text(f_newstep, kstep));
    if (o.direction == 1) flipq(a.qx, a.qy, a.qz, ncol, nrow, nlay);
    step_end = step_end + delt;
    if (o.stop_time <= step_end) {
        step_end = o.stop_time;
        stop = StopState::pending;
    }
    apply_zones(a.ibound, a.zone);
    face_velocities(g, f, velocities);
    f.CELLS = velocities;
    return true;
}

// The next requested time point.
bool TrackingRun::next_time_point() {
    ++tpcount;
    const float reached = next_tp;
    getreq(tp_flag, o.tp_mode, tp_max, tpcount, o.tp_interval, factor, next_tp, d.iutime);
    // Time points must increase: one that does not would give an
    // interval ending before it starts.
    if (next_tp <= reached && next_tp < no_more_time) {
        u.write_lines(iout, format_text(bad_time_point_format(), tpcount, interval_end));
        stop = StopState::ended;
        return false;
    }
    return true;
}

void TrackingRun::close_tracking_files() {
    if (stop == StopState::ended) {
        for (int n = 1; n <= npart; ++n) {
            float& slot = a.tslot[pi(n)];
            if (slot < 0.0f && slot != time_slot_waiting) slot = interval_end;
        }
    }

    // The run is done with the PATHLINE and TIME-SERIES files: each is
    // closed here, so that a write that failed stops the run before any
    // summary claims it complete.
    for (const int unit : {iupath, iutser})
        if (unit != iuend) u.close(unit);
}

// ENDPOINT file and termination list.
EndpointTally TrackingRun::write_endpoints(int summary) {
    static const auto f_term = Format::compile(
        "(' PARTICLE ',I6,A,I3,', COL ',I3,', LAY ',I3,'  TIME= ',1PE11.4)");
    static const auto f_norel = Format::compile("(' PARTICLE ',I6,' WAS NOT RELEASED')");
    filhdr(iuend, a.version, fmt, o.tref);
    EndpointTally e;
    for (int n = 1; n <= npart; ++n) {
        const ParticleRecord rec = scratch.read(n);
        int ipcode = rec.status;
        const int code = ipcode >= 0 ? ipcode % 10 : ipcode;
        switch (code) {
            case 0: ++e.c0; break;
            case 1: ++e.c1; break;
            case 2: ++e.c2; break;
            case -1: ++e.cm1; break;
            case -2: ++e.cm2; break;
            default: break;
        }
        int is = 0, js = 0, ks = 0;
        arrayio::nd2ijk(std::abs(a.start_cells[pi(n)]), is, js, ks, nrow, ncol);
        const int j = a.jp[pi(n)], i = a.ip[pi(n)], k = a.kp[pi(n)];
        const float slot = a.tslot[pi(n)];
        if (summary == 1) {
            if (n == 1) {
                u.write_line(iout, "");
                u.write_line(iout, " ******** PARTICLE TERMINATION INFORMATION");
            }
            if (n <= 1000) {
                const char* text = nullptr;
                switch (code) {
                    case 2: text = "  WAS STOPPED IN ROW "; break;
                    case 1: text = "        EXITS IN ROW "; break;
                    case -1: text = " WAS STRANDED IN ROW "; break;
                    case 0: text = "    IS ACTIVE IN ROW "; break;
                    default: break;
                }
                if (text != nullptr)
                    u.write_lines(iout, format_text(f_term, n, text, i, j, k, slot));
                else
                    u.write_lines(iout, format_text(f_norel, n));
            } else if (n == 1001) {
                u.write_line(iout, "***** DATA SUMMARIZED FOR FIRST 1000 PARTICLES ONLY ****");
            }
        }
        const int final_zone = particle_zone(a.ibound[cell(j, i, k)]);
        const bool start_in_grid = js >= 1 && js <= ncol && is >= 1 && is <= nrow && ks >= 1 && ks <= nlay;
        const int start_zone = start_in_grid ? particle_zone(a.ibound[cell(js, is, ks)]) : 0;
        if (ipcode == 0) ipcode = 10 * last_tracked;
        if (o.endpoint_filter == 0 || final_zone == o.stop_zone) {
            if (slot >= 0.0f && ipcode != -2) {
                ++e.number;
                const float tt = slot - rec.release_time;
                e.sum = e.sum + tt;
                if (tt < e.tmin) e.tmin = tt;
                if (tt > e.tmax) e.tmax = tt;
            }
            // Endpoint mode leaves out only the particles never released:
            // every particle counted in the summary has its record.
            if (!(outmode == 0 && ipcode == -2))
                writep({iuend, fmt, nrow, ncol},
                       {final_zone, {j, i, k, a.xp[pi(n)], a.yp[pi(n)], a.zlp[pi(n)], a.zp[pi(n)]},
                        slot, {js, is, ks, rec.x, rec.y, rec.zl}, start_zone, rec.start_step,
                        ipcode, rec.release_time});
        }
    }
    // The ENDPOINT file is complete: closed and checked before the summary.
    u.close(iuend);
    return e;
}

void TrackingRun::write_travel_time_summary(const EndpointTally& e) {
    const float average = e.number > 0 ? e.sum / static_cast<float>(e.number) : 0.0f;
    int below = 0;
    for (int n = 1; n <= npart; ++n) {
        const ParticleRecord rec = scratch.read(n);
        const int code = rec.status >= 0 ? rec.status % 10 : rec.status;
        if (o.endpoint_filter == 1 && code != 2) continue;
        const float slot = a.tslot[pi(n)];
        if (slot >= 0.0f && rec.status != -2 && slot - rec.release_time <= average) ++below;
    }
    const float percent =
        below > 0 ? static_cast<float>(below) * 100.0f / static_cast<float>(e.number) : 0.0f;
    const int total = e.c0 + e.c1 + e.c2 + e.cm1 + (o.direction == 0 ? e.cm2 : 0);

    static const auto f_zone = Format::compile(
        "(1X,'TRAVEL TIME SUMMARY FOR PARTICLES TERMINATING IN ZONE',1X,I4,':')");
    static const auto f_times = Format::compile(
        "(1X,'MINIMUM TRAVEL TIME = ',1PE13.5/1X,'MAXIMUM TRAVEL TIME = ',1PE13.5/"
        "1X,'AVERAGE TRAVEL TIME = ',1PE13.5)");
    static const auto f_pct = Format::compile(
        "(1X,F6.1,'% OF THE PARTICLES HAD TRAVEL TIMES LESS THAN THE AVERAGE TRAVEL TIME')");
    static const auto f_count = Format::compile("(1X,I7,A)");
    static const auto f_total = Format::compile(
        "(1X,I7,' PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF ',I7)");
    std::string text = "\n";
    text += o.endpoint_filter == 0 ? std::string(" TRAVEL TIME SUMMARY FOR ALL PARTICLES:\n")
                                   : format_text(f_zone, o.stop_zone);
    text += format_text(f_times, e.tmin, e.tmax, average);
    text += format_text(f_pct, percent);
    text += "\n";
    text += format_text(f_count, e.c0, " PARTICLES REMAIN ACTIVE");
    text += format_text(f_count, e.c1, " PARTICLES STOPPED AT INTERNAL SINKS/SOURCES OR BOUNDARIES");
    text += format_text(f_count, e.c2, " PARTICLES STOPPED IN AN AUTOMATIC TERMINATION ZONE");
    text += format_text(f_count, e.cm1, " PARTICLES WERE STRANDED IN INACTIVE CELLS");
    if (o.direction == 0) text += format_text(f_count, e.cm2, " PARTICLES WERE NOT RELEASED");
    text += " -----\n";
    text += format_text(f_total, total, npart);
    if (d.isilent == 0) u.write_lines(platform::screen_unit, text);
    u.write_lines(iout, text);
}

}  // namespace

void track_particles(RunContext& run, RunArrays& a, const RunOptions& o, ParticleScratch& scratch) {
    TrackingRun(run, a, o, scratch).run();
}

void driver(RunContext& run, const StartupResult& start) {
    RunArrays a = driver_arrays(run.idat1, start);

    // The set-up dialogue fills the arrays and asks the run options.
    RunOptions r;
    // The particle scratch records of this run.
    ParticleScratch scratch;
    datin(run, a, r, standard_datin_services(scratch));

    track_particles(run, a, r, scratch);
}

}  // namespace tracker
