// Writes the inputs and the reference outputs of the end-to-end cases of the
// particle tracker:  make_cases <folder>  makes <folder>/cases/<case>/... for
// every case below, and <folder>/models/<model>/... for the inputs that
// several cases share (see share_inputs).  The written files are kept with
// the sources (tests/e2e), so that each case can be read on its own; the test
// e2e.generated_inputs_current checks that they are still what this program
// writes.
//
// The reference ENDPOINT records come from the travel times derived by hand
// for each flow field (formulas next to each case), never from a run of the
// tracker.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "support/model_files.hpp"

namespace fs = std::filesystem;
using testing_support::BudgetTerm;
using testing_support::Framing;
using testing_support::ModelResults;
using testing_support::StepResults;

namespace {

const std::string version = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";

std::string pad(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string lines(const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
}

// Answers of a replayed run, laid out as a keyboard run records them: the
// prompt lines, the marker (no help file is open) and the answer.
class ResponseFile {
public:
    ResponseFile() { lines_.push_back("@[" + version + "]"); }
    ResponseFile& ask(const std::vector<std::string>& prompts, const std::string& answer) {
        for (const auto& p : prompts) lines_.push_back("* " + p);
        lines_.push_back(pad("@RESPONSE:", 20));
        lines_.push_back(answer);
        return *this;
    }
    std::string text() const { return lines(lines_); }

private:
    std::vector<std::string> lines_;
};

// Fortran-like fields: Iw, and the "1P,E12.5" real of the particle files.
std::string iw(long v, int w) {
    char b[32];
    std::snprintf(b, sizeof b, "%*ld", w, v);
    return b;
}
std::string e12(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%12.5E", v);
    return b;
}

// The header of a text particle file of a run with reference time 0.
std::string endpoint_header(bool compact) {
    return "@ [ " + version + (compact ? "(COMPACT)" : " ") + "(TREF=   0.000000E+00 ) ]";
}

// One particle as the tracker ends it in these flow fields of one row and
// one layer: it stops on an x face (a grid edge, or the face of a cell it
// may not leave or must stop in), in the row and layer it started in, with y
// unchanged.
struct Particle {
    int j, i, k;              // start cell
    double x, y, gz, lz;      // start position (global x, y, z and local z)
    int final_j;              // the column it stops in
    double final_x;           // x where it stops
    double final_gz, final_lz;
    double time;              // hand-derived tracking time at which it stops
    double release = 0.0;     // release time
    int stop_step = 1;        // cumulative time step in which it stops
    int final_zone = 1;
    int status = 1;           // 1 stopped at a boundary, 2 in the stop zone
};

// Every particle of these runs starts in zone 1, in the first time step (the
// reference step, or the step of its release).
constexpr int start_step = 1;
int ipcode(const Particle& p) { return 10 * p.stop_step + p.status; }

// Appends each field after one blank.
template <class... Field>
void fields(std::string& s, const Field&... f) {
    ((s += ' ', s += f), ...);
}

std::string endpoint_record_full(const Particle& p) {
    std::string s;
    s += iw(p.final_zone, 3);
    fields(s, iw(p.final_j, 4), iw(p.i, 4), iw(p.k, 4));
    fields(s, e12(p.final_x), e12(p.y), e12(p.final_gz), e12(p.final_lz));
    fields(s, e12(p.time));
    fields(s, e12(p.x), e12(p.y), e12(p.lz));
    fields(s, iw(p.j, 4), iw(p.i, 4), iw(p.k, 4));
    fields(s, iw(1, 3));  // start zone
    fields(s, iw(start_step, 5), iw(ipcode(p), 6));
    fields(s, e12(p.release));
    return s;
}

// The compact form: cell numbers instead of column, row and layer (one row
// and one layer here, so the cell number is the column), no global z.
std::string endpoint_record_compact(const Particle& p) {
    std::string s;
    s += iw(p.final_zone, 3);
    fields(s, iw(p.final_j, 6));
    fields(s, e12(p.final_x), e12(p.y), e12(p.final_lz), e12(p.time));
    fields(s, e12(p.x), e12(p.y), e12(p.lz));
    fields(s, iw(p.j, 6), iw(1, 3), iw(start_step, 5), iw(ipcode(p), 6));
    fields(s, e12(p.release));
    return s;
}

std::string endpoint_file(const std::vector<Particle>& ps, bool compact) {
    std::vector<std::string> ep = {endpoint_header(compact)};
    for (const auto& p : ps) ep.push_back(compact ? endpoint_record_compact(p) : endpoint_record_full(p));
    return lines(ep);
}

const std::vector<std::string> q_stop_time = {
    "DO YOU WANT TO STOP COMPUTING PATHS AFTER A SPECIFIED LENGTH OF TIME ?"};
const std::vector<std::string> q_output_mode = {"SELECT THE OUTPUT MODE:", "    1 = ENDPOINTS",
                                                "    2 = PATHLINE", "    3 = TIME SERIES"};
const std::vector<std::string> q_locations = {
    "HOW ARE STARTING LOCATIONS TO BE ENTERED?", "    1 = FROM AN EXISTING DATA FILE",
    "    2 = ARRAYS OF PARTICLES WILL BE GENERATED INTERNALLY"};
const std::vector<std::string> q_locations_file = {
    "ENTER NAME OF DATA FILE CONTAINING STARTING LOCATIONS:"};
const std::vector<std::string> q_direction = {"IN WHICH DIRECTION SHOULD PARTICLES BE TRACKED?",
                                              "    1 = FORWARD IN THE DIRECTION OF FLOW",
                                              "    2 = BACKWARDS TOWARD RECHARGE LOCATIONS"};
const std::vector<std::string> q_weak_sinks = {
    "HOW SHOULD PARTICLES BE TREATED WHEN THEY ENTER CELLS WITH INTERNAL SINKS ?",
    "    1 = PASS THROUGH WEAK SINK CELLS", "    2 = STOP AT WEAK SINK CELLS",
    "    3 = STOP AT WEAK SINK CELLS THAT EXCEED A SPECIFIED STRENGTH"};
const std::vector<std::string> q_stop_zone = {
    "DO YOU WANT TO STOP PARTICLES WHENEVER THEY ENTER ONE SPECIFIC ZONE ?"};
const std::vector<std::string> q_budgets = {
    "DO YOU WANT TO COMPUTE VOLUMETRIC BUDGETS FOR ALL CELLS ?"};
const std::vector<std::string> q_cell_check = {"DO YOU WANT TO CHECK DATA CELL BY CELL ?"};
const std::vector<std::string> q_summary = {
    "SUMMARIZE FINAL STATUS OF PARTICLES IN SUMMARY.PEL FILE ?"};
const std::vector<std::string> q_name_file = {"ENTER THE NAME FILE:"};

const std::vector<std::string> q_time_points = {
    "DO YOU WANT TO COMPUTE LOCATIONS AT SPECIFIC POINTS IN TIME ?"};
const std::vector<std::string> q_time_point_kind = {
    "HOW SHOULD POINTS IN TIME BE SPECIFIED ?", "    1 = WITH A CONSTANT TIME INTERVAL",
    "    2 = VALUES OF TIME POINTS ARE READ FROM A FILE"};
const std::vector<std::string> q_time_interval = {
    "ENTER: TIME INTERVAL & TIME UNITS CONVERSION FACTOR"};
const std::vector<std::string> q_time_point_count = {
    "ENTER THE MAXIMUM NUMBER OF TIME POINTS ALLOWED"};

enum class Output { endpoints, pathlines, time_series };

const std::vector<std::string> q_zone_number = {"ENTER THE ZONE NUMBER (MUST BE > 1):"};
const std::vector<std::string> q_endpoint_filter = {
    "SPECIFY WHICH ENDPOINTS TO RECORD:", "   1 = ENDPOINT DATA RECORDED FOR ALL PARTICLES",
    "   2 = ENDPOINT DATA RECORDED ONLY FOR PARTICLES", "        TERMINATING IN ZONE   2"};
const std::vector<std::string> q_change_zones = {
    "DO YOU WANT TO CHANGE ANY OF THE ZONE CODES IN THE IBOUND ARRAY ?"};
const std::vector<std::string> q_change_kind = {
    "WHAT TYPE OF CHANGE DO YOU WANT TO MAKE ?", "   1 = CHANGE AN ENTIRE LAYER",
    "   2 = CHANGE AN INDIVIDUAL CELL", "   3 = CHANGE ALL CELLS IN A SUBREGION OF THE GRID"};
const std::vector<std::string> q_cell_indices = {"ENTER THE CELL INDICES:  J  I  K"};
const std::vector<std::string> q_new_zone = {"ENTER THE NEW ZONE CODE:"};
const std::vector<std::string> q_more_zones = {"DO YOU WANT TO CHANGE SOME MORE ZONE CODES ?"};

// A steady run of particles read from a file.  Pathlines without time
// points; time series every 5000 time units (the factor 2.0 turns the 2500
// entered into 5000), at most 10 points.  With zone_cell (J I K) the run
// stops particles in zone 2, keeps only their endpoints, and makes that one
// cell zone 2 by a zone-code edit.
std::string steady_run(const std::string& name_file, const std::string& locations,
                       bool backward = false, Output output = Output::endpoints,
                       const std::string& zone_cell = "") {
    ResponseFile r;
    r.ask(q_name_file, name_file).ask(q_stop_time, "n");
    switch (output) {
    case Output::endpoints:
        r.ask(q_output_mode, "1");
        break;
    case Output::pathlines:
        r.ask(q_output_mode, "2").ask(q_time_points, "n");
        break;
    case Output::time_series:
        r.ask(q_output_mode, "3")
            .ask(q_time_point_kind, "1")
            .ask(q_time_interval, "2500.0 2.0")
            .ask(q_time_point_count, "10");
        break;
    }
    r.ask(q_locations, "1")
        .ask(q_locations_file, locations)
        .ask(q_direction, backward ? "2" : "1")
        .ask(q_weak_sinks, "1");
    if (zone_cell.empty()) {
        r.ask(q_stop_zone, "n");
    } else {
        r.ask(q_stop_zone, "y").ask(q_zone_number, "2");
        if (output == Output::endpoints) r.ask(q_endpoint_filter, "2");
        r.ask(q_change_zones, "y")
            .ask(q_change_kind, "2")
            .ask(q_cell_indices, zone_cell)
            .ask(q_new_zone, "2")
            .ask(q_more_zones, "n");
    }
    r.ask(q_budgets, "n").ask(q_cell_check, "n").ask(q_summary, "y");
    return r.text();
}

const std::vector<std::string> q_reference = {
    "DEFINE A REFERENCE TIME FOR RELEASING PARTICLES ...", "  SELECT AN OPTION:",
    "     1 = SPECIFY BY ENTERING A STRESS PERIOD AND TIME STEP",
    "     2 = SPECIFY BY ENTERING A VALUE OF SIMULATION TIME"};
const std::vector<std::string> q_reference_step = {"  ENTER: STRESS PERIOD & TIME STEP"};
const std::vector<std::string> q_reference_relative = {"  ENTER: RELATIVE TIME WITHIN TIME STEP",
                                                       "         (VALUE FROM 0 TO 1)"};
const std::vector<std::string> q_transient_stop = {
    "STOP COMPUTING PATHS AT A SPECIFIED VALUE OF TRACKING TIME ?"};
const std::vector<std::string> q_flow_data = {
    "SPECIFY AN OPTION FOR READING HEAD AND FLOW RATE DATA:",
    "  1 = READ STANDARD GRUNDEL UNFORMATTED FILES & GENERATE A", "      COMPOSITE BUDGET FILE",
    "  2 = READ FROM AN EXISTING COMPOSITE BUDGET FILE"};
const std::vector<std::string> q_cbf_name = {"ENTER A NAME FOR THE COMPOSITE BUDGET FILE (CBF):"};

// A transient endpoint run from the start of stress period 1, building a new
// composite budget file, forward, particles read from a file.
std::string transient_endpoint_run(const std::string& name_file, const std::string& cbf,
                                   const std::string& locations) {
    ResponseFile r;
    r.ask(q_name_file, name_file)
        .ask(q_reference, "1")
        .ask(q_reference_step, "1 1")
        .ask(q_reference_relative, "0.0")
        .ask(q_transient_stop, "n")
        .ask(q_flow_data, "1")
        .ask(q_cbf_name, cbf)
        .ask(q_output_mode, "1")
        .ask(q_locations, "1")
        .ask(q_locations_file, locations)
        .ask(q_direction, "1")
        .ask(q_weak_sinks, "1")
        .ask(q_stop_zone, "n")
        .ask(q_budgets, "n")
        .ask(q_cell_check, "n")
        .ask(q_summary, "y");
    return r.text();
}

// One steady time step of one row and one layer: heads per cell and the
// budget terms in the order the flow model writes them.
ModelResults one_row_model(int ncol, const std::vector<float>& heads,
                           const std::vector<float>& right_face,
                           const std::vector<BudgetTerm>& package_terms) {
    ModelResults m;
    m.ncol = ncol;
    m.nrow = 1;
    m.nlay = 1;
    StepResults s;
    s.heads = {heads};
    s.budget.push_back({"   CONSTANT HEAD", BudgetTerm::Kind::full,
                        std::vector<float>(static_cast<std::size_t>(ncol), 0.0f), {}, {}});
    s.budget.push_back({"FLOW RIGHT FACE ", BudgetTerm::Kind::full, right_face, {}, {}});
    for (const auto& t : package_terms) s.budget.push_back(t);
    m.steps.push_back(s);
    return m;
}

// ---------------------------------------------------------------------------
// Uniform flow along a row of five cells.
//
// Five cells of DELR = 100 by DELC = 50, one confined layer of thickness
// b = 10 (bottom 0, top 10), porosity n = 0.25.  A well on the low-x face of
// column 1 injects Q = 2 and a well on the high-x face of column 5 takes Q
// out, so Q crosses every face of the row: the velocity is
// v = Q / (n DELC b) = 0.016 everywhere.  A particle starting at x0 leaves
// the grid at x = 500 after t = n (500 - x0) A / Q, A = DELC b = 500; tracked
// backward it leaves at x = 0 after t = n x0 A / Q.  y and z do not change.
//
// Variants: "uniform_row" forward, full text; "uniform_row_backward"
// backward, compact text (the options line asks for it); "uniform_row_pathline"
// and "uniform_row_timeseries" forward, full text, with the PATHLINE or
// TIME-SERIES file besides the ENDPOINT file.
//
// Pathline points of a particle: its start, every face crossing (the face's
// x, at t = n (x_face - x0) A / Q, in the column entered) and the exit point
// (in the column left).  Time-series points: every particle at time 0, then
// every particle still moving at t = 5000, 10000, ... at x0 + v t.
//
// "uniform_row_zone": forward, with column 4 made zone 2 (the stop zone) by a
// zone-code edit and only the endpoints in zone 2 kept: the particles that
// start in columns 1 to 3 stop on entering column 4 at x = 300 after
// t = n (300 - x0) A / Q with status code 2; those of column 5 leave the grid
// in zone 1 and have no ENDPOINT record.
void uniform_row(const fs::path& root, const std::string& name, bool backward,
                 Output output = Output::endpoints, bool zone = false) {
    const fs::path d = root / name;
    fs::create_directories(d);
    const int ncol = 5;
    const double delr = 100, delc = 50, b = 10, n = 0.25, q = 2;
    const double xe = ncol * delr;

    std::vector<float> heads, right(ncol, static_cast<float>(q));
    right[ncol - 1] = 0.0f;  // no face beyond the last column
    for (int j = 0; j < ncol; ++j) heads.push_back(static_cast<float>(20.0 - 0.004 * (j + 0.5) * delr));
    BudgetTerm wells{"           WELLS", BudgetTerm::Kind::full, std::vector<float>(ncol, 0.0f), {}, {}};
    wells.values.front() = static_cast<float>(q);
    wells.values.back() = static_cast<float>(-q);
    const ModelResults m = one_row_model(ncol, heads, right, {wells});
    testing_support::write_head_file(d / "uniform.hed", m, Framing::records);
    testing_support::write_budget_file(d / "uniform.cbb", m, Framing::records);

    write_text(d / "uniform.nam", lines({
        "@ Uniform flow along one row of five cells, steady state.",
        "MAIN          10  uniform.dat",
        "HEAD(BINARY)  11  uniform.hed",
        "BUDGET        12  uniform.cbb",
        "WEL           13  uniform.wel",
        "ENDPOINT      14  endpoint",
    }));
    write_text(d / "uniform.dat", lines({
        "5 1 1 0 1 0 0 -999.0 -888.0 100",
        backward ? "UNIFORM FLOW ALONG ONE ROW OF FIVE CELLS, COMPACT PARTICLE FILES"
                 : "UNIFORM FLOW ALONG ONE ROW OF FIVE CELLS",
        "0",
        "INTERNAL 1.0 (FREE) 0",
        "100.0 100.0 100.0 100.0 100.0",
        "CONSTANT 50.0",
        "CONSTANT 10.0",
        "0.0",
        "INTERNAL 1 (FREE) 0",
        "1 1 1 1 1",
        "CONSTANT 0.25",
    }));
    // Maximum number of wells and no budget output unit; one block for the
    // single stress period: layer, row, column, rate, face number.
    write_text(d / "uniform.wel", lines({
        "2 0",
        "2",
        "1 1 1  2.0 1",
        "1 1 5 -2.0 2",
    }));
    // Column, row, layer, x, y, z and the codes: local coordinates, global
    // ones inside the given cell (1) and searched ones (2).
    write_text(d / "uniform.loc", lines({
        "1 1 1 0.5 0.5 0.5",
        "3 1 1 0.25 0.2 0.8",
        "5 1 1 0.9 0.7 0.1",
        "2 1 1 150.0 25.0 5.0 1 1 1 0.0",
        "0 0 0 437.5 10.0 2.5 2 2 2 0.0",
    }));
    write_text(d / "uniform.rsp",
               steady_run("uniform.nam", "uniform.loc", backward, output, zone ? "4 1 1" : ""));

    auto particle = [&](int j, double x, double y, double lz) {
        const double distance = backward ? x : xe - x;
        return Particle{j, 1, 1, x, y, lz * b, lz, backward ? 1 : ncol, backward ? 0.0 : xe,
                        lz * b, lz, n * distance * delc * b / q};
    };
    const std::vector<Particle> ps = {
        particle(1, 50.0, 25.0, 0.5),  particle(3, 225.0, 10.0, 0.8),
        particle(5, 490.0, 35.0, 0.1), particle(2, 150.0, 25.0, 0.5),
        particle(5, 437.5, 10.0, 0.25),
    };
    if (zone) {
        std::vector<Particle> in_zone;
        for (Particle p : ps) {
            if (p.j >= 4) continue;
            p.final_j = 4;
            p.final_x = 300.0;
            p.time = n * (p.final_x - p.x) * delc * b / q;
            p.final_zone = 2;
            p.status = 2;
            in_zone.push_back(p);
        }
        write_text(d / "expected" / "endpoint", endpoint_file(in_zone, false));
        return;
    }
    write_text(d / "expected" / "endpoint", endpoint_file(ps, backward));

    const double v = q / (n * delc * b);
    if (output == Output::pathlines) {
        std::vector<std::string> pl = {endpoint_header(false)};
        auto point = [&](int number, double x, const Particle& p, double t, int j) {
            pl.push_back(iw(number, 7) + " " + e12(x) + " " + e12(p.y) + " " + e12(p.lz) + " " +
                         e12(p.gz) + " " + e12(t) + " " + iw(j, 4) + " " + iw(p.i, 4) + " " +
                         iw(p.k, 4) + " " + iw(1, 7));
        };
        for (std::size_t m = 0; m < ps.size(); ++m) {
            const Particle& p = ps[m];
            const int number = static_cast<int>(m) + 1;
            point(number, p.x, p, 0.0, p.j);
            for (int j = p.j + 1; j <= ncol; ++j) point(number, (j - 1) * delr, p, ((j - 1) * delr - p.x) / v, j);
            point(number, xe, p, p.time, ncol);
        }
        write_text(d / "expected" / "pathline", lines(pl));
    }
    if (output == Output::time_series) {
        std::vector<std::string> ts = {endpoint_header(false)};
        auto point = [&](int index, int number, const Particle& p, double t) {
            const double x = p.x + v * t;
            const int j = static_cast<int>(x / delr) + 1;
            ts.push_back(iw(index, 4) + " " + iw(number, 7) + " " + iw(j, 4) + " " + iw(p.i, 4) +
                         " " + iw(p.k, 4) + " " + e12(x) + " " + e12(p.y) + " " + e12(p.gz) +
                         " " + e12(p.lz) + " " + e12(t) + " " + iw(1, 7));
        };
        for (int index = 0; index <= 10; ++index) {
            const double t = 5000.0 * index;
            for (std::size_t m = 0; m < ps.size(); ++m)
                if (ps[m].time > t) point(index, static_cast<int>(m) + 1, ps[m], t);
        }
        write_text(d / "expected" / "timesers", lines(ts));
    }
}

// ---------------------------------------------------------------------------
// Uniform flow along the same row in a transient run of two stress periods
// of one time step each: Q = 2 for the first 10000 time units, Q = 4 for the
// next 20000, so v = 0.016 and then 0.032.  The run starts at the beginning
// of period 1 (TREF = 0) and writes both steps into a composite budget file.
// A particle released at t0 in x0 covers 0.016 (10000 - t0) in period 1; if
// that does not bring it to x = 500 it goes on at 0.032 from t = 10000, and
// its status word then names cumulative step 2.
void uniform_row_transient(const fs::path& root) {
    const fs::path d = root / "uniform_row_transient";
    fs::create_directories(d);
    const int ncol = 5;
    const double delr = 100, delc = 50, b = 10, n = 0.25;
    const double xe = ncol * delr;
    struct Period { double length, q; };
    const std::vector<Period> periods = {{10000.0, 2.0}, {20000.0, 4.0}};

    ModelResults m;
    m.ncol = ncol;
    double total = 0.0;
    for (std::size_t p = 0; p < periods.size(); ++p) {
        const float q = static_cast<float>(periods[p].q);
        total += periods[p].length;
        StepResults s;
        s.time = {1, static_cast<int>(p) + 1, static_cast<float>(periods[p].length),
                  static_cast<float>(total), static_cast<float>(periods[p].length)};
        std::vector<float> heads;
        for (int j = 0; j < ncol; ++j)
            heads.push_back(static_cast<float>(20.0 - 0.002 * q * (j + 0.5) * delr));
        s.heads = {heads};
        std::vector<float> right(ncol, q), wells(ncol, 0.0f);
        right[ncol - 1] = 0.0f;
        wells.front() = q;
        wells.back() = -q;
        const std::vector<float> zeros(ncol, 0.0f);
        s.budget = {{"         STORAGE", BudgetTerm::Kind::full, zeros, {}, {}},
                    {"   CONSTANT HEAD", BudgetTerm::Kind::full, zeros, {}, {}},
                    {"FLOW RIGHT FACE ", BudgetTerm::Kind::full, right, {}, {}},
                    {"           WELLS", BudgetTerm::Kind::full, wells, {}, {}}};
        m.steps.push_back(s);
    }
    testing_support::write_head_file(d / "transient.hed", m, Framing::records);
    testing_support::write_budget_file(d / "transient.cbb", m, Framing::records);

    write_text(d / "transient.nam", lines({
        "@ Uniform flow along one row of five cells, two stress periods.",
        "MAIN          10  transient.dat",
        "HEAD(BINARY)  11  transient.hed",
        "BUDGET        12  transient.cbb",
        "WEL           13  transient.wel",
        "ENDPOINT      14  endpoint",
    }));
    write_text(d / "transient.dat", lines({
        "5 1 1 0 1 2 0 -999.0 -888.0 100",
        "UNIFORM FLOW ALONG ONE ROW OF FIVE CELLS, TWO STRESS PERIODS",
        "0",
        "CONSTANT 100.0",
        "CONSTANT 50.0",
        "CONSTANT 10.0",
        "0.0",
        "CONSTANT 1",
        "CONSTANT 0.25",
        "0.0",
        "10000.0 1 1.0",
        "20000.0 1 1.0",
        "1 1 2 1",
    }));
    write_text(d / "transient.wel", lines({
        "2 0",
        "2",
        "1 1 1  2.0 1",
        "1 1 5 -2.0 2",
        "2",
        "1 1 1  4.0 1",
        "1 1 5 -4.0 2",
    }));
    // The last particle waits until t = 5000 (the release time).
    write_text(d / "transient.loc", lines({
        "1 1 1 0.5 0.5 0.5",
        "3 1 1 0.25 0.2 0.8",
        "4 1 1 0.0 0.5 0.5",
        "5 1 1 0.5 0.5 0.5",
        "4 1 1 0.1 0.5 0.5 0 0 0 5000.0",
    }));
    write_text(d / "transient.rsp",
               transient_endpoint_run("transient.nam", "transient.cbf", "transient.loc"));

    auto particle = [&](int j, double x, double y, double lz, double release) {
        Particle p{j, 1, 1, x, y, lz * b, lz, ncol, xe, lz * b, lz, 0.0, release, 0};
        double t = release, xp = x, start = 0.0;
        for (std::size_t k = 0; k < periods.size(); ++k) {
            const double end = start + periods[k].length;
            const double v = periods[k].q / (n * delc * b);
            const double from = std::max(t, start);
            if (from < end) {
                const double need = (xe - xp) / v;
                if (from + need <= end) {
                    p.time = from + need;
                    p.stop_step = static_cast<int>(k) + 1;
                    return p;
                }
                xp += v * (end - from);
                t = end;
            }
            start = end;
        }
        throw std::logic_error("uniform_row_transient: a particle does not leave the grid");
    };
    // Local x 0 in column 4 is placed at 0.001 of the cell width.
    const std::vector<Particle> ps = {
        particle(1, 50.0, 25.0, 0.5, 0.0), particle(3, 225.0, 10.0, 0.8, 0.0),
        particle(4, 300.1, 25.0, 0.5, 0.0), particle(5, 450.0, 25.0, 0.5, 0.0),
        particle(4, 310.0, 25.0, 0.5, 5000.0),
    };
    write_text(d / "expected" / "endpoint", endpoint_file(ps, false));
}

// ---------------------------------------------------------------------------
// The uniform row of five cells with heads that set the saturated thickness.
// LAYCON 2 takes the head as the top of a cell whose head lies below the
// layer top (10), and every head given lies below it, so the saturated
// thickness of column j is its head h_j (bottom 0).  With the same flow Q on
// every face a particle crosses column j at v_j = Q / (n DELC h_j) and needs
// n DELC h_j L / Q for a distance L in it; its local z is kept, and its
// global z where it leaves the grid (x = 500, in column 5) is lz h_5.
//
// The heads are given twice, in the binary head file and in a formatted one
// (rows under "(5F10.4)"), each with its own name file and response file;
// both runs must give the ENDPOINT file derived here.
//
// "uniform_row_heads": steady, Q = 2, heads 9.0, 8.5, 8.0, 7.5, 7.0.
// "uniform_row_transient_heads": two stress periods of one step each, as in
// uniform_row_transient Q = 2 for 10000 time units and Q = 4 for the next
// 20000, with the heads above in period 1 and each 1 lower in period 2, so
// that each stored step must get its own heads.  A particle still in the
// grid at t = 10000 goes on from where it is at the speeds of period 2; one
// particle is released at t = 5000.
void uniform_row_heads(const fs::path& root, bool transient) {
    const fs::path d = root / (transient ? "uniform_row_transient_heads" : "uniform_row_heads");
    fs::create_directories(d);
    const int ncol = 5;
    const double delr = 100, delc = 50, n = 0.25;
    const double xe = ncol * delr;
    struct Period {
        double length, q;
        std::vector<float> heads;
    };
    std::vector<Period> periods = {{10000.0, 2.0, {9.0f, 8.5f, 8.0f, 7.5f, 7.0f}}};
    if (transient) periods.push_back({20000.0, 4.0, {8.0f, 7.5f, 7.0f, 6.5f, 6.0f}});

    ModelResults m;
    m.ncol = ncol;
    double total = 0.0;
    for (std::size_t p = 0; p < periods.size(); ++p) {
        const float q = static_cast<float>(periods[p].q);
        total += periods[p].length;
        StepResults s;
        s.time = {1, static_cast<int>(p) + 1, static_cast<float>(periods[p].length),
                  static_cast<float>(total), static_cast<float>(periods[p].length)};
        s.heads = {periods[p].heads};
        std::vector<float> right(ncol, q), wells(ncol, 0.0f);
        right[ncol - 1] = 0.0f;
        wells.front() = q;
        wells.back() = -q;
        const std::vector<float> zeros(ncol, 0.0f);
        if (transient) s.budget.push_back({"         STORAGE", BudgetTerm::Kind::full, zeros, {}, {}});
        s.budget.push_back({"   CONSTANT HEAD", BudgetTerm::Kind::full, zeros, {}, {}});
        s.budget.push_back({"FLOW RIGHT FACE ", BudgetTerm::Kind::full, right, {}, {}});
        s.budget.push_back({"           WELLS", BudgetTerm::Kind::full, wells, {}, {}});
        m.steps.push_back(s);
    }
    testing_support::write_head_file(d / "heads.hed", m, Framing::records);
    testing_support::write_formatted_head_file(d / "heads.fhd", m, "(5F10.4)");
    testing_support::write_budget_file(d / "flow.cbb", m, Framing::records);

    for (const bool formatted : {false, true}) {
        const std::string form = formatted ? "formatted" : "binary";
        write_text(d / (form + ".nam"), lines({
            "@ Uniform flow along one row of five cells, heads below the top, " + form + " heads.",
            "MAIN          10  heads.dat",
            formatted ? "HEAD          11  heads.fhd" : "HEAD(BINARY)  11  heads.hed",
            "BUDGET        12  flow.cbb",
            "WEL           13  flow.wel",
            "ENDPOINT      14  endpoint",
        }));
        write_text(d / (form + ".rsp"),
                   transient ? transient_endpoint_run(form + ".nam", "heads.cbf", "heads.loc")
                             : steady_run(form + ".nam", "heads.loc"));
    }
    std::vector<std::string> data = {
        transient ? "5 1 1 0 1 2 0 -999.0 -888.0 100" : "5 1 1 0 1 0 0 -999.0 -888.0 100",
        "UNIFORM FLOW ALONG ONE ROW OF FIVE CELLS, HEADS BELOW THE TOP",
        "2",
        "CONSTANT 100.0",
        "CONSTANT 50.0",
        "CONSTANT 10.0",
        "0.0",
        "CONSTANT 1",
        "CONSTANT 0.25",
    };
    if (transient) {
        for (const char* l : {"0.0", "10000.0 1 1.0", "20000.0 1 1.0", "1 1 2 1"}) data.push_back(l);
    }
    write_text(d / "heads.dat", lines(data));
    std::vector<std::string> wel = {"2 0"};
    for (const Period& p : periods) {
        const std::string q = std::to_string(static_cast<int>(p.q)) + ".0";
        for (const std::string& l : {std::string("2"), "1 1 1  " + q + " 1", "1 1 5 -" + q + " 2"})
            wel.push_back(l);
    }
    write_text(d / "flow.wel", lines(wel));
    // Local coordinates; in the transient run the last particle waits until
    // t = 5000.
    std::vector<std::string> loc = {"1 1 1 0.5 0.5 0.5", "2 1 1 0.25 0.2 0.8", "4 1 1 0.75 0.7 0.1",
                                    "5 1 1 0.9 0.5 0.3"};
    if (transient) loc.push_back("4 1 1 0.1 0.5 0.5 0 0 0 5000.0");
    write_text(d / "heads.loc", lines(loc));

    // Follows a particle from column j, local x lx, released at t0, cell by
    // cell and period by period until it reaches x = 500.
    auto particle = [&](int j, double lx, double ly, double lz, double t0) {
        const double x0 = (j - 1 + lx) * delr;
        Particle p{j, 1, 1, x0, ly * delc, lz * periods[0].heads[j - 1], lz, ncol, xe, 0.0, lz,
                   0.0, t0, 0};
        double t = t0, x = x0, start = 0.0;
        int col = j;
        for (std::size_t k = 0; k < periods.size(); ++k) {
            // A steady step lasts as long as the particle needs.
            const double end = transient ? start + periods[k].length : 1.0E300;
            if (t < end) {
                t = std::max(t, start);
                for (;;) {
                    const double v = periods[k].q / (n * delc * periods[k].heads[col - 1]);
                    const double face = col * delr;
                    if (t + (face - x) / v <= end) {
                        t += (face - x) / v;
                        x = face;
                        if (col == ncol) {
                            p.time = t;
                            p.stop_step = static_cast<int>(k) + 1;
                            p.final_gz = lz * periods[k].heads[ncol - 1];
                            return p;
                        }
                        ++col;
                        continue;
                    }
                    x += v * (end - t);
                    t = end;
                    break;
                }
            }
            start = end;
        }
        throw std::logic_error("uniform_row_heads: a particle does not leave the grid");
    };
    std::vector<Particle> ps = {particle(1, 0.5, 0.5, 0.5, 0.0), particle(2, 0.25, 0.2, 0.8, 0.0),
                                particle(4, 0.75, 0.7, 0.1, 0.0), particle(5, 0.9, 0.5, 0.3, 0.0)};
    if (transient) ps.push_back(particle(4, 0.1, 0.5, 0.5, 5000.0));
    write_text(d / "expected" / "endpoint", endpoint_file(ps, false));
}

// ---------------------------------------------------------------------------
// Uniform recharge on a one-layer aquifer with a divide at x = 0.
//
// Ten cells of DELR = DELC = 100, one confined layer of thickness b = 20
// (bottom 0), porosity n = 0.3, recharge R = 0.001 on every cell.  No water
// crosses the low-x edge (the divide); a well on the high-x face of column 10
// takes out the whole recharge.  The flow across the face at x is R x DELC,
// the velocity v(x) = R x / (n b), so a particle starting at x0 reaches the
// grid edge x1 = 1000 after t = (n b / R) ln(x1 / x0).
//
// Variants: "recharge_divide" takes the recharge as a distributed source
// (face option 0), so the particles keep their z.  "recharge_divide_top"
// lets it in through the top face (face option 1): the vertical velocity
// then falls linearly from -R/n at the top to 0 at the bottom, and with
// dz/dt = -R z / (n b) the height above the bottom shrinks as
// z = z0 exp(-R t / (n b)) = z0 x0 / x1 while the travel time stays the same.
// "recharge_divide_chd" takes the water out through column 10 made a
// constant-head cell instead of the well (a source/sink recharge as in the
// first variant): no water leaves that cell through a face, so a particle
// stops on entering it, at x1 = 900, after t = (n b / R) ln(900 / x0); one
// that starts in it stops at once, with travel time 0.
void recharge_divide(const fs::path& root, const std::string& name, bool top_face,
                     bool constant_head = false) {
    const fs::path d = root / name;
    fs::create_directories(d);
    const int ncol = 10;
    const double delr = 100, delc = 100, b = 20, n = 0.3, rech = 0.001;
    const double x1 = constant_head ? (ncol - 1) * delr : ncol * delr;
    const float cell_recharge = static_cast<float>(rech * delr * delc);  // 10

    std::vector<float> heads, right;
    for (int j = 1; j <= ncol; ++j) {
        // Heads of the confined aquifer with hydraulic conductivity 10:
        // h = 30 - R x^2 / (2 K b) at the cell centres.
        const double x = (j - 0.5) * delr;
        heads.push_back(static_cast<float>(30.0 - rech * x * x / (2 * 10 * b)));
        right.push_back(j < ncol ? static_cast<float>(j * cell_recharge) : 0.0f);
    }
    BudgetTerm wells{"           WELLS", BudgetTerm::Kind::full, std::vector<float>(ncol, 0.0f), {}, {}};
    wells.values.back() = -ncol * cell_recharge;
    BudgetTerm recharge{"        RECHARGE", BudgetTerm::Kind::full,
                        std::vector<float>(ncol, cell_recharge), {}, {}};
    ModelResults m = constant_head ? one_row_model(ncol, heads, right, {recharge})
                                   : one_row_model(ncol, heads, right, {wells, recharge});
    if (constant_head) {
        // The constant-head cell takes in what crosses its low-x face; the
        // flow model applies no recharge to it.
        m.steps[0].budget[0].values.back() = -(ncol - 1) * cell_recharge;
        m.steps[0].budget.back().values.back() = 0.0f;
    }
    testing_support::write_head_file(d / "divide.hed", m, Framing::records);
    testing_support::write_budget_file(d / "divide.cbb", m, Framing::records);

    write_text(d / "divide.nam", lines({
        "@ Uniform recharge on one confined layer, divide at x = 0, steady state.",
        "MAIN          10  divide.dat",
        "HEAD(BINARY)  11  divide.hed",
        "BUDGET        12  divide.cbb",
        constant_head ? "@ no wells: the constant-head cell takes the water out"
                      : "WEL           13  divide.wel",
        "RCH           15  divide.rch",
        "ENDPOINT      14  endpoint",
    }));
    std::vector<std::string> data = {
        "10 1 1 0 1 0 0 -999.0 -888.0 100",
        "UNIFORM RECHARGE, DIVIDE AT THE LOW-X EDGE",
        "0",
        "CONSTANT 100.0",
        "CONSTANT 100.0",
        "CONSTANT 20.0",
        "0.0",
    };
    if (constant_head) {
        data.push_back("INTERNAL 1 (FREE) 0");
        data.push_back("1 1 1 1 1 1 1 1 1 -1");
    } else {
        data.push_back("CONSTANT 1");
    }
    data.push_back("CONSTANT 0.3");
    write_text(d / "divide.dat", lines(data));
    if (!constant_head)
        write_text(d / "divide.wel", lines({
            "1 0",
            "1",
            "1 1 10 -100.0 2",
        }));
    // Recharge into layer 1, no budget output unit, the face option; one
    // block: read the rates, then the rate array.
    write_text(d / "divide.rch", lines({
        top_face ? "1 0 1" : "1 0 0",
        "1",
        "CONSTANT 0.001",
    }));
    write_text(d / "divide.loc", lines({
        "1 1 1 0.5 0.5 0.5",
        "1 1 1 0.1 0.5 0.5",
        "4 1 1 0.5 0.25 0.75",
        "10 1 1 0.5 0.5 0.5",
        "0 0 0 612.5 80.0 5.0 2 2 2 0.0",
    }));
    write_text(d / "divide.rsp", steady_run("divide.nam", "divide.loc"));

    auto particle = [&](int j, double x, double y, double lz) {
        const double final_lz = top_face ? lz * x / x1 : lz;
        if (x > x1)  // starts in the constant-head cell and stays there
            return Particle{j, 1, 1, x, y, lz * b, lz, j, x, lz * b, lz, 0.0};
        return Particle{j, 1, 1, x, y, lz * b, lz, ncol, x1, final_lz * b, final_lz,
                        (n * b / rech) * std::log(x1 / x)};
    };
    const std::vector<Particle> ps = {
        particle(1, 50.0, 50.0, 0.5),  particle(1, 10.0, 50.0, 0.5),
        particle(4, 350.0, 25.0, 0.75), particle(10, 950.0, 50.0, 0.5),
        particle(7, 612.5, 80.0, 0.25),
    };
    write_text(d / "expected" / "endpoint", endpoint_file(ps, false));
}

// ---------------------------------------------------------------------------
// Start-up only: the replay answers the name-file question and nothing else.
// The listing begins with the version text, the handling of each name-file
// entry and the master-array report of `space`.  The grid of five cells with
// no boundary package and 100 particles takes 112 words before the particle
// arrays (face flows 6 + 10 + 10, then 5 each for porosity, IBOUND, zones,
// heads, work buffer, cell flags, source/sink, storage, recharge rate and
// layer, 5 + 5 for the column tables, 1 each for the row tables, ZBOT, ZTOP,
// DELZ, LAYCON, NCON, DELZCB and the three period tables, 10 list counts
// and 1 word for each of the five boundary lists) and 9 x 100 after them.
void startup_listing(const fs::path& root) {
    const fs::path d = root / "startup_listing";
    write_text(d / "startup.nam", lines({
        "@ Every kind of entry of the name file, and a blank line.",
        "",
        "main 10 startup.dat",
        "BAS6 11 startup.ba6",
        "ENDPOINT -14 startup.end",
    }));
    write_text(d / "startup.dat", lines({
        "5 1 1 0 1 0 0 -999.0 -888.0 100",
        "START-UP ONLY",
    }));
    ResponseFile r;
    r.ask(q_name_file, "startup.nam");
    write_text(d / "startup.rsp", r.text());
    write_text(d / "expected" / "summary.pel", lines({
        pad(version, 80),
        "",
        " FILE UNIT NUMBER  10 HAS BEEN CONNECTED TO <startup.dat>",
        " SKIPPING UNRECOGNIZED FILE TYPE: BAS6",
        " FILE UNIT NUMBER  14 WILL BE CONNECTED TO <startup.end>",
        "",
        " MAXIMUM NUMBER OF PARTICLES IS      100",
        "    1012 ELEMENTS OUT OF 15000000 USED IN THE \"A\" ARRAY",
    }));
}

// Clean stops with a message, each a whole listing.
void stop_cases(const fs::path& root) {
    {
        // The main data file named in the name file does not exist: a replay
        // run cannot ask for another name and stops.
        const fs::path d = root / "stop_missing_main";
        write_text(d / "missing.nam", lines({"MAIN 10 absent.dat"}));
        ResponseFile r;
        r.ask(q_name_file, "missing.nam");
        write_text(d / "missing.rsp", r.text());
        write_text(d / "expected" / "summary.pel", lines({
            pad(version, 80),
            "",
            " FILE DOES NOT EXIST: absent.dat",
        }));
    }
    {
        // A name-file entry on a unit the tracker keeps for itself.
        const fs::path d = root / "stop_reserved_unit";
        write_text(d / "reserved.nam", lines({"MAIN 10 reserved.dat", "HEAD 95 reserved.hed"}));
        write_text(d / "reserved.dat", lines({"5 1 1 0 1 0 0 -999.0 -888.0"}));
        write_text(d / "reserved.hed", "");
        ResponseFile r;
        r.ask(q_name_file, "reserved.nam");
        write_text(d / "reserved.rsp", r.text());
        write_text(d / "expected" / "summary.pel", lines({
            pad(version, 80),
            "",
            " FILE UNIT NUMBER  10 HAS BEEN CONNECTED TO <reserved.dat>",
            " ERROR IN NAME & UNIT NUMBER FILE ON LINE:",
            " " + pad("HEAD 95 reserved.hed", 80),
            " UNIT NUMBER  95 IS RESERVED. PICK ANOTHER NUMBER.",
            "",
            " PELTRAK RESERVES THE FOLLOWING UNIT NUMBERS:",
            "  91  92  93  94  95  96  97  98  99  90  85  86  87  88  89",
        }));
    }
    {
        // Record 1 of the main data file without HDRY: the message goes to
        // the screen only, after the banner.
        const fs::path d = root / "stop_missing_hdry";
        write_text(d / "nohdry.nam", lines({"MAIN 10 nohdry.dat"}));
        write_text(d / "nohdry.dat", lines({"5 1 1 0 1 0 0 -999.0"}));
        ResponseFile r;
        r.ask(q_name_file, "nohdry.nam");
        write_text(d / "nohdry.rsp", r.text());
        write_text(d / "expected" / "screen.txt", lines({
            " " + version,
            " You must enter a value for HDRY in the main data file. Stop.",
        }));
    }
}

// Clean stops in the middle of a tracking run, on the uniform-flow inputs
// with one file spoilt; the listing must end with the stop message.
void tracking_stops(const fs::path& root) {
    auto variant = [&](const std::string& name) {
        uniform_row(root, name, false);
        fs::remove(root / name / "expected" / "endpoint");
        return root / name;
    };
    {
        // The budget file holds the constant-head term but no face flows.
        const fs::path d = variant("stop_budget_term_missing");
        ModelResults m;
        m.ncol = 5;
        StepResults st;
        st.budget.push_back({"   CONSTANT HEAD", BudgetTerm::Kind::full,
                             std::vector<float>(5, 0.0f), {}, {}});
        m.steps.push_back(st);
        testing_support::write_budget_file(d / "uniform.cbb", m, Framing::records);
        write_text(d / "expected" / "summary.pel", lines({
            " READING BCF BUDGET DATA FOR STRESS PERIOD    1 , TIME STEP    1 ...",
            " DATA IN GRUNDEL BUDGET FILE IS MISSING OR OUT OF ORDER. STOP",
        }));
    }
    {
        // Every starting location lies outside the grid or outside its cell.
        const fs::path d = variant("stop_no_valid_particles");
        write_text(d / "uniform.loc", lines({
            "7 1 1 0.5 0.5 0.5",
            "1 2 1 0.5 0.5 0.5",
            "0 0 0 650.0 10.0 2.5 2 2 2 0.0",
            "2 1 1 250.0 25.0 5.0 1 1 1 0.0",
        }));
        write_text(d / "expected" / "summary.pel", lines({
            " STARTING LOCATIONS HAVE BEEN READ FROM FILE",
            " NUMBER OF VALID PARTICLES = 0. RUN STOPPED.",
        }));
    }
    {
        // A zone code of 1000 in IBOUND.
        const fs::path d = variant("stop_ibound_too_large");
        std::ifstream in(d / "uniform.dat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string row = "\n1 1 1 1 1\n";
        text.replace(text.find(row), row.size(), "\n1 1 1000 1 1\n");
        write_text(d / "uniform.dat", text);
        write_text(d / "expected" / "summary.pel", lines({
            " PELTRAK requires the absolute value of IBOUND to be < 1000",
            " Stop.",
        }));
    }
}

// Moves the inputs that cases of one model hold alike into
// <root>/models/<model>/ and names the model in each case's file MODEL: a
// file that every case holds is shared with the first case's bytes, and a
// case whose copy differs keeps its own, which the run folder takes over the
// model's.
void share_inputs(const fs::path& root, const std::string& model,
                  const std::vector<std::string>& cases, const std::vector<std::string>& files) {
    const fs::path m = root / "models" / model;
    fs::create_directories(m);
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const auto& file : files) {
        for (const auto& c : cases)
            if (!fs::exists(root / "cases" / c / file))
                throw std::runtime_error(c + " has no " + file + " to share");
        const std::string shared = read(root / "cases" / cases.front() / file);
        write_text(m / file, shared);
        for (const auto& c : cases)
            if (read(root / "cases" / c / file) == shared) fs::remove(root / "cases" / c / file);
    }
    for (const auto& c : cases) write_text(root / "cases" / c / "MODEL", model + "\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_cases <folder of cases/ and models/>\n";
        return 2;
    }
    try {
        const fs::path e2e = argv[1];
        const fs::path root = e2e / "cases";
        uniform_row(root, "uniform_row", false);
        uniform_row(root, "uniform_row_backward", true);
        uniform_row(root, "uniform_row_pathline", false, Output::pathlines);
        uniform_row(root, "uniform_row_timeseries", false, Output::time_series);
        uniform_row(root, "uniform_row_zone", false, Output::endpoints, true);
        uniform_row_transient(root);
        uniform_row_heads(root, false);
        uniform_row_heads(root, true);
        recharge_divide(root, "recharge_divide", false);
        recharge_divide(root, "recharge_divide_top", true);
        recharge_divide(root, "recharge_divide_chd", false, true);
        startup_listing(root);
        stop_cases(root);
        tracking_stops(root);
        share_inputs(e2e, "uniform_row",
                     {"uniform_row", "uniform_row_backward", "uniform_row_pathline",
                      "uniform_row_timeseries", "uniform_row_zone", "stop_budget_term_missing",
                      "stop_no_valid_particles", "stop_ibound_too_large"},
                     {"uniform.nam", "uniform.dat", "uniform.hed", "uniform.cbb", "uniform.wel",
                      "uniform.loc"});
        share_inputs(e2e, "recharge_divide",
                     {"recharge_divide", "recharge_divide_top", "recharge_divide_chd"},
                     {"divide.nam", "divide.dat", "divide.hed", "divide.cbb", "divide.rch",
                      "divide.loc"});
    } catch (const std::exception& e) {
        std::cerr << "make_cases: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
