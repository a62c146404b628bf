#pragma once
// The bundled example model: a small synthetic two-layer aquifer whose flow
// field is computed here, and every file that `peltrak` needs to track
// particles through it.
//
// The aquifer: 15 columns by 10 rows of 100 m cells; layer 1 (20 m thick,
// convertible, heads above its top) over a 5 m confining bed over layer 2
// (25 m, confined).  Both layers are held at constant head along the west
// and east columns, recharge falls on layer 1, the north and south edges are
// closed, and one well pumps from layer 2.  Without the well the heads are
// known in closed form: a uniform west-to-east gradient plus the parabolic
// mound of the recharge, layer 1 standing a constant step above layer 2 so
// that the leakage through the bed carries layer 2's share of the recharge.
// The well's drawdown is found with a small iterative solver of the same
// cell equations, started from that field.
//
// Face flows follow Darcy's law between neighbouring cells and are stored,
// like the heads, in single precision.  The rounding left over in each cell
// is then booked so that every cell balances as exactly as single precision
// allows:
// in a layer-2 cell to the flow through the bed above it, in the well cell
// to the well rate, in a layer-1 cell to its recharge, in a constant-head
// cell to its constant-head term.
//
// Two variants: a steady-state model (one step), and a transient model of
// two stress periods (the well is off in the first and on in the second; the
// storage of the aquifer is taken as negligible, so each period's heads are
// its steady heads and the storage term is zero).
//
// Everything is inline so that the generator program and the tests use the
// same code without a library of their own.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "arrayio/resultfiles.hpp"
#include "platform/units.hpp"

namespace example_model {

enum class Variant { steady, transient };

// Grid.
inline constexpr int ncol = 15;
inline constexpr int nrow = 10;
inline constexpr int nlay = 2;
inline constexpr int nodes = ncol * nrow * nlay;
inline constexpr double cell_width = 100.0;             // DELR and DELC, m
inline constexpr double layer1_bottom = 30.0;            // m
inline constexpr std::array<double, nlay> thickness = {20.0, 25.0};
inline constexpr double bed_thickness = 5.0;             // confining bed below layer 1
// Aquifer properties (lengths in m, times in days).
inline constexpr std::array<double, nlay> conductivity = {10.0, 20.0};
inline constexpr double bed_conductivity = 0.01;
inline constexpr double recharge_rate = 0.001;           // m/d onto layer 1
inline constexpr double west_head = 60.0;                // layer 2 at the west column
inline constexpr double east_head = 52.0;                // layer 2 at the east column
// The well: layer, row, column and pumping rate (m3/d, negative out).
inline constexpr int well_layer = 2, well_row = 5, well_col = 10;
inline constexpr double well_rate = -1500.0;
// Head markers of the main data file.
inline constexpr float hnoflo = 999.0f;
inline constexpr float hdry = -999.0f;

// The stress periods of the transient variant: length, steps, multiplier,
// and whether the well pumps.
struct PeriodPlan {
    float length;
    int steps;
    float multiplier;
    bool well_on;
};
inline constexpr std::array<PeriodPlan, 2> transient_periods = {
    PeriodPlan{3650.0f, 2, 1.0f, false}, PeriodPlan{7300.0f, 3, 1.5f, true}};

// 0-based index of cell (column j, row i, layer k), all 1-based.
inline int cell_index(int j, int i, int k) { return ((k - 1) * nrow + (i - 1)) * ncol + (j - 1); }
inline bool is_constant_head(int j) { return j == 1 || j == ncol; }

// The flow field of one stress period, as written to the flow model's files.
// Budget arrays are NCOL x NROW x NLAY, column fastest, in the flow model's
// signs: right-face flow from column J to J+1, front-face flow from row I to
// I+1, lower-face flow from layer K to K+1; the constant-head, well and
// recharge terms are inflows to the cell.
struct PeriodField {
    std::vector<float> heads;           // NODES
    std::vector<float> right, front, lower;
    std::vector<float> constant_head;   // non-zero only in constant-head cells
    bool well_on = false;
    float well = 0.0f;                  // the well's rate, as written to the WEL file
    std::vector<float> recharge_rate;   // NCOL x NROW, the rates of the RCH file
    std::vector<float> recharge;        // NCOL x NROW x NLAY, the recharge term (layer 1)
};

// Heads of the field without the well, in closed form.
inline double analytic_head(int j, int k) {
    const double x = (j - 0.5) * cell_width;
    const double x1 = 0.5 * cell_width;
    const double xn = (ncol - 0.5) * cell_width;
    const double t = conductivity[0] * thickness[0] + conductivity[1] * thickness[1];
    const double p = west_head + (east_head - west_head) * (x - x1) / (xn - x1) +
                     recharge_rate / (2.0 * t) * (x - x1) * (xn - x);
    if (k == 2) return p;
    // Layer 1 stands above layer 2 by the step that drives layer 2's share of
    // the recharge through the bed.
    const double vertical = cell_width * cell_width /
                            (0.5 * thickness[0] / conductivity[0] + bed_thickness / bed_conductivity +
                             0.5 * thickness[1] / conductivity[1]);
    const double share = conductivity[1] * thickness[1] * recharge_rate * cell_width * cell_width / t;
    return p + share / vertical;
}

namespace detail {

// Conductances between neighbouring cells: along rows and columns of one
// layer (square cells, so both are K times the thickness), and vertical
// between the layers through half of each layer and the bed.
inline double lateral_conductance(int k) {
    return conductivity[static_cast<std::size_t>(k - 1)] * thickness[static_cast<std::size_t>(k - 1)];
}
inline double vertical_conductance() {
    return cell_width * cell_width /
           (0.5 * thickness[0] / conductivity[0] + bed_thickness / bed_conductivity +
            0.5 * thickness[1] / conductivity[1]);
}

// Steady heads with the well pumping `rate` (0 for none), by successive
// over-relaxation of the cell equations, started from the analytic field.
inline std::vector<double> solve_heads(double rate) {
    std::vector<double> h(nodes);
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j) h[cell_index(j, i, k)] = analytic_head(j, k);
    const double cv = vertical_conductance();
    const double area = cell_width * cell_width;
    const double omega = 1.7;
    for (int sweep = 0; sweep < 200000; ++sweep) {
        double largest = 0.0;
        for (int k = 1; k <= nlay; ++k)
            for (int i = 1; i <= nrow; ++i)
                for (int j = 2; j < ncol; ++j) {
                    const double c = lateral_conductance(k);
                    double sum_c = 2.0 * c;
                    double sum_ch = c * (h[cell_index(j - 1, i, k)] + h[cell_index(j + 1, i, k)]);
                    if (i > 1) { sum_c += c; sum_ch += c * h[cell_index(j, i - 1, k)]; }
                    if (i < nrow) { sum_c += c; sum_ch += c * h[cell_index(j, i + 1, k)]; }
                    const int other = k == 1 ? 2 : 1;
                    sum_c += cv;
                    sum_ch += cv * h[cell_index(j, i, other)];
                    double source = k == 1 ? recharge_rate * area : 0.0;
                    if (k == well_layer && i == well_row && j == well_col) source += rate;
                    double& hc = h[cell_index(j, i, k)];
                    const double change = omega * ((sum_ch + source) / sum_c - hc);
                    hc += change;
                    largest = std::max(largest, std::fabs(change));
                }
        if (largest < 1.0e-12) return h;
    }
    throw std::runtime_error("example model: the head solver did not converge");
}

// The recharge term that the tracker makes of a rate: rate x DELR x DELC,
// multiplied in single precision in that order.
inline float tracker_recharge(float rate) {
    const float w = static_cast<float>(cell_width);
    const float a = rate * w;
    return a * w;
}

}  // namespace detail

// Net inflow of cell (j, i, k) through its faces, from the budget arrays, in
// double precision.
inline double face_inflow(const PeriodField& f, int j, int i, int k) {
    const int c = cell_index(j, i, k);
    double q = -static_cast<double>(f.right[c]) - f.front[c] - f.lower[c];
    if (j > 1) q += f.right[cell_index(j - 1, i, k)];
    if (i > 1) q += f.front[cell_index(j, i - 1, k)];
    if (k > 1) q += f.lower[cell_index(j, i, k - 1)];
    return q;
}

// The flow field of one stress period.
inline PeriodField make_field(bool well_on) {
    PeriodField f;
    f.well_on = well_on;
    const std::vector<double> h = detail::solve_heads(well_on ? well_rate : 0.0);
    f.heads.resize(nodes);
    for (int n = 0; n < nodes; ++n) f.heads[n] = static_cast<float>(h[n]);
    for (int i = 1; i <= nrow; ++i)
        for (int j = 1; j <= ncol; ++j)
            if (f.heads[cell_index(j, i, 1)] <= layer1_bottom + thickness[0])
                throw std::runtime_error("example model: a layer-1 head fell below the layer top");

    // Darcy's law from the heads as solved; each flow is then stored in
    // single precision, as the flow model's budget file holds it.
    f.right.assign(nodes, 0.0f);
    f.front.assign(nodes, 0.0f);
    f.lower.assign(nodes, 0.0f);
    const double cv = detail::vertical_conductance();
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j) {
                const int c = cell_index(j, i, k);
                const double hc = h[c];
                const double cl = detail::lateral_conductance(k);
                if (j < ncol) f.right[c] = static_cast<float>(cl * (hc - h[cell_index(j + 1, i, k)]));
                if (i < nrow) f.front[c] = static_cast<float>(cl * (hc - h[cell_index(j, i + 1, k)]));
                if (k < nlay) f.lower[c] = static_cast<float>(cv * (hc - h[cell_index(j, i, k + 1)]));
            }

    // Book what is left over in each cell.  Layer 2 first: the flow through
    // the bed above takes up the rounding of the lateral flows, except in the
    // well cell, whose rate takes it.
    for (int i = 1; i <= nrow; ++i)
        for (int j = 2; j < ncol; ++j) {
            const double rest = face_inflow(f, j, i, 2);
            if (well_on && i == well_row && j == well_col) {
                f.well = static_cast<float>(-rest);
            } else {
                float& down = f.lower[cell_index(j, i, 1)];
                down = static_cast<float>(down - rest);
            }
        }
    if (well_on && std::fabs(f.well - well_rate) > 1.0e-5 * std::fabs(well_rate))
        throw std::runtime_error("example model: the booked well rate is not the well's rate");

    // Layer 1: the recharge rate whose recharge term, as the tracker forms
    // it, comes closest to the cell's net outflow.
    f.recharge_rate.assign(ncol * nrow, static_cast<float>(recharge_rate));
    f.recharge.assign(nodes, 0.0f);
    const double area = cell_width * cell_width;
    for (int i = 1; i <= nrow; ++i)
        for (int j = 2; j < ncol; ++j) {
            const double need = -face_inflow(f, j, i, 1);
            const float guess = static_cast<float>(need / area);
            float best = guess;
            double best_miss = std::fabs(detail::tracker_recharge(guess) - need);
            for (float r : {std::nextafter(guess, -1.0f), std::nextafter(guess, 1.0f)}) {
                const double miss = std::fabs(detail::tracker_recharge(r) - need);
                if (miss < best_miss) { best = r; best_miss = miss; }
            }
            if (std::fabs(best - recharge_rate) > 1.0e-5 * recharge_rate)
                throw std::runtime_error("example model: the booked recharge is not the recharge rate");
            f.recharge_rate[(i - 1) * ncol + (j - 1)] = best;
            f.recharge[cell_index(j, i, 1)] = detail::tracker_recharge(best);
        }

    // Constant-head cells: their term is whatever keeps them balanced.
    f.constant_head.assign(nodes, 0.0f);
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i)
            for (int j : {1, ncol})
                f.constant_head[cell_index(j, i, k)] = static_cast<float>(-face_inflow(f, j, i, k));
    return f;
}

// One time step of the model run.
struct Step {
    int kper = 1, kstp = 1;
    float delt = 1.0f, pertim = 1.0f, totim = 1.0f;
};

// The time steps of a variant; the steady model has one step of length 1.
inline std::vector<Step> model_steps(Variant v) {
    std::vector<Step> steps;
    if (v == Variant::steady) {
        steps.push_back(Step{});
        return steps;
    }
    float totim = 0.0f;
    for (std::size_t p = 0; p < transient_periods.size(); ++p) {
        const PeriodPlan& s = transient_periods[p];
        float delt = s.length / static_cast<float>(s.steps);
        if (s.multiplier != 1.0f) {
            float power = 1.0f;
            for (int n = 0; n < s.steps; ++n) power *= s.multiplier;
            delt = s.length * (1.0f - s.multiplier) / (1.0f - power);
        }
        float pertim = 0.0f;
        for (int n = 1; n <= s.steps; ++n) {
            if (n > 1 && s.multiplier != 1.0f) delt *= s.multiplier;
            pertim += delt;
            totim += delt;
            steps.push_back(Step{static_cast<int>(p) + 1, n, delt, pertim, totim});
        }
    }
    return steps;
}

// The flow field of each stress period of a variant.
inline std::vector<PeriodField> model_fields(Variant v) {
    std::vector<PeriodField> fields;
    if (v == Variant::steady) {
        fields.push_back(make_field(true));
    } else {
        for (const PeriodPlan& s : transient_periods) fields.push_back(make_field(s.well_on));
    }
    return fields;
}

// The shortest decimal text that reads back as the same single-precision
// value, always with a decimal point and never in exponent form.
inline std::string real_text(float value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc()) throw std::runtime_error("example model: number too long");
    std::string s(buf, res.ptr);
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

namespace detail {

inline std::string pad_left(std::string s, std::size_t width) {
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}
inline std::string int_field(int v, std::size_t width = 10) { return pad_left(std::to_string(v), width); }

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("example model: cannot write " + path.string());
}

// A unit that no example file uses, taken only while a binary file is written.
inline constexpr int work_unit = 60;

}  // namespace detail

// How the flow model's binary files are written: the framing of their
// records, and the form of the budget terms.  The flow model writes one or
// the other depending on how it was built and run; the tracker and the
// converter read every combination alike.
enum class Framing {
    records,  // every record between four-byte length markers
    stream,   // the same bytes one after another
};
enum class BudgetForm {
    saved,    // full arrays, the well as a compact list (type 2), the recharge of layer 1 (type 4)
    full,     // every term a full array
    compact,  // compact terms: arrays of type 1, the well as a list (type 2), the recharge
              // as layer 1 (steady: type 4) or by layer number (transient: type 3)
    aux,      // as compact, the well as a list with auxiliary values (type 5): one value
              // named IFACE in the steady model, none in the transient one
};
struct ResultForm {
    Framing framing = Framing::records;
    BudgetForm budget = BudgetForm::saved;
};

// The form of the bundled example: the steady variant as raw streams, the
// transient one with record markers, so that running both shows both.
inline ResultForm example_form(Variant v) {
    return {v == Variant::steady ? Framing::stream : Framing::records, BudgetForm::saved};
}

namespace detail {

inline void open_binary(const std::filesystem::path& path, Framing framing) {
    platform::OpenRequest req;
    req.name = path.string();
    req.status = platform::Status::replace;
    req.form = platform::Form::unformatted;
    req.access = framing == Framing::records ? platform::Access::sequential : platform::Access::stream;
    platform::units().open(work_unit, req);
}

}  // namespace detail

// Texts of the files that are kept beside the generator in the repository
// (the generator writes them too, so that a folder it fills is complete).
inline std::string name_file_text(Variant v) {
    std::string s;
    if (v == Variant::steady)
        s += "@ Name file of the steady example (a synthetic model written by make_example).\n";
    else
        s += "@ Name file of the transient example (a synthetic model written by make_example).\n";
    s += "LIST            11  summary.pel\n"
         "MAIN            10  main.dat\n"
         "WEL             12  example.wel\n"
         "RCH             13  example.rch\n"
         "BUDGET          50  example.cbc\n"
         "HEAD(BINARY)    51  example.hds\n"
         "ENDPOINT        21  endpoint.txt\n"
         "PATHLINE        22  pathline.txt\n";
    if (v == Variant::steady)
        s += "LOCATIONS       23  startloc.dat\n";
    else
        s += "CBF             24  example.cbf\n";
    return s;
}

// Starting locations of the steady example: a line of particles near the
// top of layer 1 across every row of column 3, three in layer 2 at the west
// side, and one given by global coordinates (its cell is searched).
inline std::string starting_locations_text() {
    std::string s;
    for (int i = 1; i <= nrow; ++i)
        s += "    3" + detail::int_field(i, 5) + "    1    0.5    0.5    0.9\n";
    for (int i : {3, 5, 7}) s += "    2" + detail::int_field(i, 5) + "    2    0.5    0.5    0.5\n";
    s += "    0    0    0  650.0  450.0   40.0  2 2 2  0.0\n";
    return s;
}

namespace detail {

// One question of a response file: its prompt lines, its marker with the
// help label, and the answer.
inline std::string question(std::initializer_list<std::string_view> prompts, std::string_view label,
                            std::string_view answer) {
    std::string s;
    for (std::string_view p : prompts) {
        s += "*";
        if (!p.empty()) s.append(" ").append(p);
        s += "\n";
    }
    s.append("@RESPONSE: HELP LABEL = ").append(label).append("\n");
    s.append(answer).append("\n");
    return s;
}

inline std::string yes_no(std::string_view prompt, std::string_view label, bool yes) {
    return question({prompt}, label, yes ? "y" : "n");
}

inline std::string after_set_up_questions() {
    return yes_no("DO YOU WANT TO COMPUTE VOLUMETRIC BUDGETS FOR ALL CELLS ?", "3.1.4", true) +
           question({"SPECIFY AN ERROR TOLERANCE (IN PERCENT):"}, "3.1.1", "0.01") +
           yes_no("DO YOU WANT TO CHECK DATA CELL BY CELL ?", "3.1.2", false) +
           yes_no("SUMMARIZE FINAL STATUS OF PARTICLES IN SUMMARY.PEL FILE ?", "3.1.3", true);
}

inline std::string mode_to_zone_questions(std::string_view locations) {
    return question({"SELECT THE OUTPUT MODE:", "    1 = ENDPOINTS", "    2 = PATHLINE",
                     "    3 = TIME SERIES"},
                    "2.1.6", "2") +
           yes_no("DO YOU WANT TO COMPUTE LOCATIONS AT SPECIFIC POINTS IN TIME ?", "2.1.43", false) +
           question({"HOW ARE STARTING LOCATIONS TO BE ENTERED?", "    1 = FROM AN EXISTING DATA FILE",
                     "    2 = ARRAYS OF PARTICLES WILL BE GENERATED INTERNALLY"},
                    "2.1.9", locations) +
           (locations == "2" ? yes_no("DO YOU WANT TO STORE INTERNALLY-GENERATED STARTING LOCATIONS ON DISK ?",
                                      "2.1.44", false)
                             : std::string()) +
           question({"IN WHICH DIRECTION SHOULD PARTICLES BE TRACKED?",
                     "    1 = FORWARD IN THE DIRECTION OF FLOW",
                     "    2 = BACKWARDS TOWARD RECHARGE LOCATIONS"},
                    "2.1.10", "1") +
           question({"HOW SHOULD PARTICLES BE TREATED WHEN THEY ENTER CELLS WITH INTERNAL SINKS ?",
                     "    1 = PASS THROUGH WEAK SINK CELLS", "    2 = STOP AT WEAK SINK CELLS",
                     "    3 = STOP AT WEAK SINK CELLS THAT EXCEED A SPECIFIED STRENGTH"},
                    "2.1.11", "2") +
           yes_no("DO YOU WANT TO STOP PARTICLES WHENEVER THEY ENTER ONE SPECIFIC ZONE ?", "2.1.45", false);
}

}  // namespace detail

// The response file: every answer of a forward run that writes the ENDPOINT
// and PATHLINE files, checks the water balance of every cell and lists the
// final status of the particles.  The steady run reads its starting
// locations from a file; the transient run generates one particle on the top
// face of each cell of columns 2 to 4 of layer 1.
inline std::string response_file_text(Variant v) {
    using detail::question;
    using detail::yes_no;
    std::string s = "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)] BATCH\n";
    s += v == Variant::steady ? "@ Answers of the steady example, replayed by: peltrak example.rsp\n"
                              : "@ Answers of the transient example, replayed by: peltrak example.rsp\n";
    s += question({"ENTER THE NAME FILE:"}, "4.2.1", "peltrak.nam");
    if (v == Variant::steady) {
        s += yes_no("DO YOU WANT TO STOP COMPUTING PATHS AFTER A SPECIFIED LENGTH OF TIME ?", "2.1.41",
                    false);
        s += detail::mode_to_zone_questions("1");
    } else {
        s += question({"DEFINE A REFERENCE TIME FOR RELEASING PARTICLES ...", "  SELECT AN OPTION:",
                       "     1 = SPECIFY BY ENTERING A STRESS PERIOD AND TIME STEP",
                       "     2 = SPECIFY BY ENTERING A VALUE OF SIMULATION TIME"},
                      "2.1.2A", "1");
        s += question({"  ENTER: STRESS PERIOD & TIME STEP"}, "2.1.2", "1 1");
        s += question({"  ENTER: RELATIVE TIME WITHIN TIME STEP", "         (VALUE FROM 0 TO 1)"}, "2.1.32",
                      "0.0");
        s += yes_no("STOP COMPUTING PATHS AT A SPECIFIED VALUE OF TRACKING TIME ?", "2.1.42", false);
        s += question({"SPECIFY AN OPTION FOR READING HEAD AND FLOW RATE DATA:",
                       "  1 = READ STANDARD GRUNDEL UNFORMATTED FILES & GENERATE A",
                       "      COMPOSITE BUDGET FILE", "  2 = READ FROM AN EXISTING COMPOSITE BUDGET FILE"},
                      "2.1.3", "1");
        s += detail::mode_to_zone_questions("2");
        s += question({"STARTING LOCATIONS WILL BE GENERATED FOR 3-D SUBREGIONS.", "",
                       "SHOULD PARTICLES BE PLACED IN CONSTANT HEAD CELLS ?"},
                      "2.1.46", "n");
        s += question({"SELECT AN OPTION FOR RELEASING PARTICLES:", "  1 = SINGLE, INSTANTANEOUS RELEASE",
                       "  2 = MULTIPLE RELEASE TIMES"},
                      "2.1.14A", "1");
        s += question({"ENTER DATA FOR SUBREGION  1 :", "",
                       "DEFINE THE SUBREGION BY ENTERING THE MINIMUM AND MAXIMUM J,I,K COORDINATES.",
                       "  ENTER:  MINIMUM J, MAXIMUM J, MINIMUM I, MAXIMUM I, MINIMUM K, MAXIMUM K"},
                      "2.1.14", "2 4 1 10 1 1");
        s += question({"WHERE SHOULD THE PARTICLES BE LOCATED ?", "  1 = WITHIN A CELL",
                       "  2 = ON ONE OR MORE OF THE CELL FACES"},
                      "2.1.15", "2");
        s += question({"WHAT CELL FACES DO YOU WANT TO PLACE PARTICLES ON ?",
                       "  (ENTER ALL THE FACE NUMBERS ON A SINGLE LINE)"},
                      "2.1.47", "6");
        s += question({"ENTER A 2-D ARRAY OF PARTICLES FOR FACE 6:  NX  NY"}, "2.1.22", "1 1");
        s += question({"30 PARTICLES USED OUT OF 500000 MAXIMUM", "DO YOU WANT TO SPECIFY ANOTHER SUBREGION ?"},
                      "2.1.53", "n");
    }
    s += detail::after_set_up_questions();
    return s;
}

// The main data file: grid, layer types, IBOUND, porosity and (transient)
// the time discretization and the range of steps to store.
inline std::string main_data_text(Variant v) {
    using detail::int_field;
    const int nper = v == Variant::steady ? 0 : static_cast<int>(transient_periods.size());
    std::string s;
    s += std::to_string(ncol) + " " + std::to_string(nrow) + " " + std::to_string(nlay) + " 1 1 " +
         std::to_string(nper) + " 0 " + real_text(hnoflo) + " " + real_text(hdry) + "\n";
    s += "SYNTHETIC EXAMPLE MODEL, PARTICLE FILES IN FULL TEXT\n";
    s += "2 0\n";   // layer types: convertible over confined
    s += "1 0\n";   // a confining bed below layer 1
    s += "CONSTANT " + real_text(static_cast<float>(cell_width)) + "\n";
    s += "CONSTANT " + real_text(static_cast<float>(cell_width)) + "\n";
    s += "INTERNAL 1.0 (FREE) 0\n" + real_text(static_cast<float>(thickness[0])) + " " +
         real_text(static_cast<float>(thickness[1])) + "\n";
    s += "INTERNAL 1.0 (FREE) 0\n" + real_text(static_cast<float>(bed_thickness)) + " 0.0\n";
    s += real_text(static_cast<float>(layer1_bottom)) + "\n";
    for (int k = 1; k <= nlay; ++k) {
        s += "INTERNAL 1 (FREE) 3\n";
        for (int i = 1; i <= nrow; ++i) {
            for (int j = 1; j <= ncol; ++j) s += is_constant_head(j) ? " -1" : "  1";
            s += "\n";
        }
    }
    s += "CONSTANT 0.25\n";   // layer 1
    s += "CONSTANT 0.3\n";    // the confining bed below it
    s += "CONSTANT 0.2\n";    // layer 2
    if (v == Variant::transient) {
        s += "0.0\n";
        for (const PeriodPlan& p : transient_periods)
            s += real_text(p.length) + " " + std::to_string(p.steps) + " " + real_text(p.multiplier) + "\n";
        const int last_steps = transient_periods.back().steps;
        s += "1 1 " + std::to_string(transient_periods.size()) + " " + std::to_string(last_steps) + "\n";
    }
    return s;
}

// The well file: line 1 (maximum number of wells, budget unit), then per
// stress period the count and the wells (layer, row, column, rate, face 0).
inline std::string well_file_text(const std::vector<PeriodField>& fields) {
    using detail::int_field;
    std::string s = int_field(1) + int_field(50) + "\n";
    for (const PeriodField& f : fields) {
        if (!f.well_on) {
            s += int_field(0) + "\n";
            continue;
        }
        s += int_field(1) + "\n";
        s += int_field(well_layer) + int_field(well_row) + int_field(well_col) +
             detail::pad_left(real_text(f.well), 15) + int_field(0) + "\n";
    }
    return s;
}

// The recharge file: line 1 (recharge into layer 1, budget unit, recharge
// through the top face), then per stress period the rate flag and the rates.
inline std::string recharge_file_text(const std::vector<PeriodField>& fields) {
    using detail::int_field;
    std::string s = int_field(1) + int_field(50) + int_field(1) + "\n";
    for (const PeriodField& f : fields) {
        s += int_field(1) + "\n";
        s += "INTERNAL 1.0 (FREE) -1\n";
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j) {
                s += detail::pad_left(real_text(f.recharge_rate[(i - 1) * ncol + (j - 1)]), 14);
                s += (j % 5 == 0 || j == ncol) ? "\n" : "";
            }
    }
    return s;
}

// The binary head file: both layers of every time step.
inline void write_head_file(const std::filesystem::path& path, Variant v,
                            const std::vector<PeriodField>& fields, Framing framing) {
    detail::open_binary(path, framing);
    for (const Step& st : model_steps(v)) {
        const PeriodField& f = fields[static_cast<std::size_t>(st.kper - 1)];
        for (int k = 1; k <= nlay; ++k)
            arrayio::ulasav(std::span<const float>(f.heads).subspan(static_cast<std::size_t>(cell_index(1, 1, k)),
                                                                    ncol * nrow),
                            "            HEAD", st.kstp, st.kper, st.pertim, st.totim, ncol, nrow, k,
                            detail::work_unit);
    }
    platform::units().close(detail::work_unit);
}

// The cell-by-cell budget file, terms in the flow model's order: storage
// (transient only), constant head, the three face flows, wells, recharge;
// each in the form that `budget` asks for.  Every form holds the same flows.
inline void write_budget_file(const std::filesystem::path& path, Variant v,
                              const std::vector<PeriodField>& fields, ResultForm form) {
    const int u = detail::work_unit;
    detail::open_binary(path, form.framing);
    const std::vector<float> zero(nodes, 0.0f);
    const bool compact = form.budget == BudgetForm::compact || form.budget == BudgetForm::aux;
    for (const Step& st : model_steps(v)) {
        const PeriodField& f = fields[static_cast<std::size_t>(st.kper - 1)];
        auto array = [&](const char* text, const std::vector<float>& values) {
            if (compact)
                arrayio::ubdsv1(st.kstp, st.kper, text, u, values, ncol, nrow, nlay, 0, st.delt, st.pertim, st.totim);
            else
                arrayio::ubudsv(st.kstp, st.kper, text, u, values, ncol, nrow, nlay, 0);
        };
        if (v == Variant::transient) array("         STORAGE", zero);
        array("   CONSTANT HEAD", f.constant_head);
        array("FLOW RIGHT FACE ", f.right);
        array("FLOW FRONT FACE ", f.front);
        array("FLOW LOWER FACE ", f.lower);

        const int wells = f.well_on ? 1 : 0;
        if (form.budget == BudgetForm::full) {
            std::vector<float> well(nodes, 0.0f);
            if (f.well_on) well[static_cast<std::size_t>(cell_index(well_col, well_row, well_layer))] = f.well;
            arrayio::ubudsv(st.kstp, st.kper, "           WELLS", u, well, ncol, nrow, nlay, 0);
        } else if (form.budget == BudgetForm::aux) {
            // The auxiliary value IFACE 0 of the steady well; the transient
            // list has no auxiliary values.
            const bool named = v == Variant::steady;
            const std::vector<std::string_view> names =
                named ? std::vector<std::string_view>{"IFACE"} : std::vector<std::string_view>{};
            arrayio::ubdsv5(st.kstp, st.kper, "           WELLS", u, ncol, nrow, nlay, names, wells, 0, st.delt,
                            st.pertim, st.totim);
            const std::vector<float> values =
                named ? std::vector<float>{f.well, 0.0f} : std::vector<float>{f.well};
            if (f.well_on) arrayio::ubdsv5_entry(u, ncol, nrow, well_col, well_row, well_layer, values);
        } else {
            arrayio::ubdsv2(st.kstp, st.kper, "           WELLS", u, ncol, nrow, nlay, wells, 0, st.delt,
                            st.pertim, st.totim);
            if (f.well_on) arrayio::ubdsva(u, ncol, nrow, well_col, well_row, well_layer, f.well, {}, nlay);
        }

        if (form.budget == BudgetForm::full) {
            arrayio::ubudsv(st.kstp, st.kper, "        RECHARGE", u, f.recharge, ncol, nrow, nlay, 0);
        } else if (compact && v == Variant::transient) {
            const std::vector<std::int32_t> layer_one(static_cast<std::size_t>(ncol * nrow), 1);
            arrayio::ubdsv3(st.kstp, st.kper, "        RECHARGE", u, f.recharge, layer_one, 0, ncol, nrow, nlay, 0,
                            st.delt, st.pertim, st.totim);
        } else {
            arrayio::ubdsv3(st.kstp, st.kper, "        RECHARGE", u, f.recharge, {}, 1, ncol, nrow, nlay, 0,
                            st.delt, st.pertim, st.totim);
        }
    }
    platform::units().close(u);
}

// The two binary files of one variant in the given form.
inline void write_result_files(const std::filesystem::path& folder, Variant v, ResultForm form) {
    const std::vector<PeriodField> fields = model_fields(v);
    write_head_file(folder / "example.hds", v, fields, form.framing);
    write_budget_file(folder / "example.cbc", v, fields, form);
}

// ---- the converter's inputs ----
//
// korvelin turns the model and the tracker's PATHLINE file into GIS source
// files.  Each coverage is made in a folder of its own, gis/<coverage>
// below the variant's folder (its outputs have fixed names), from the
// variant's name file korvelin.nam and the coverage's parameters file
// <coverage>.pmr.

// The discretization file of the grid.
inline std::string discretization_text() {
    return "# Discretization of the example model: 2 layers, 10 rows, 15 columns of\n"
           "# 100 m cells; layer 1 from 50 to 30 m, a confining bed to 25 m, layer 2 to 0.\n"
           "2 10 15 1 4 2\n"
           "1 0\n"
           "CONSTANT " + real_text(static_cast<float>(cell_width)) + "\n"
           "CONSTANT " + real_text(static_cast<float>(cell_width)) + "\n"
           "CONSTANT " + real_text(static_cast<float>(layer1_bottom + thickness[0])) + "\n"
           "CONSTANT " + real_text(static_cast<float>(layer1_bottom)) + "\n"
           "CONSTANT " + real_text(static_cast<float>(layer1_bottom - bed_thickness)) + "\n"
           "CONSTANT 0.0\n";
}

// The basic-package file: IBOUND of both layers and the no-flow head.
inline std::string basic_package_text() {
    std::string s = "# Basic package of the example model: constant heads in columns 1 and 15\nFREE\n";
    for (int k = 1; k <= nlay; ++k) {
        s += "INTERNAL 1 (FREE) 3\n";
        for (int i = 1; i <= nrow; ++i) {
            for (int j = 1; j <= ncol; ++j) s += is_constant_head(j) ? " -1" : "  1";
            s += "\n";
        }
    }
    s += real_text(hnoflo) + "\n";
    return s;
}

// The coverages made of each variant: the model grid (steady only), the
// pathlines, and the heads of layer 1 at the last time step.
inline std::vector<std::string> coverages(Variant v) {
    if (v == Variant::steady) return {"grid", "paths", "heads"};
    return {"paths", "heads"};
}

inline std::string converter_name_file_text(Variant v) {
    return std::string("# korvelin name file of the ") + (v == Variant::steady ? "steady" : "transient") +
           " example, read in gis/<coverage>\n"
           "DIS            10  ../../model.dis\n"
           "BAS6           11  ../../model.ba6\n"
           "HEAD(BINARY)   30  ../../example.hds\n"
           "PATHLINE       20  ../../pathline.txt\n";
}

// The coverage-parameters file of one coverage: 16 lines, the value in
// columns 1-15 and a label from column 17.
inline std::string coverage_parameters_text(Variant v, const std::string& coverage) {
    const bool grid = coverage == "grid", heads = coverage == "heads";
    const int last_period = v == Variant::steady ? 1 : static_cast<int>(transient_periods.size());
    const int last_step = v == Variant::steady ? 1 : transient_periods.back().steps;
    auto line = [](const std::string& value, const std::string& label) {
        return detail::pad_left(value, 15) + " " + label + "\n";
    };
    std::string s;
    s += line(heads ? "1" : "0", "Tracking mode / term code");
    s += line(grid ? "5" : heads ? "6" : "1", "Coverage option");
    s += line("1.0", "Multiplier x and y");
    s += line("1.0", "Multiplier z");
    s += line("0.0", "Rotation");
    s += line("0.0", "X origin");
    s += line("0.0", "Y origin");
    s += line("1.0", "Vertical exaggeration");
    s += line("1.0", "Map scale");
    s += line(heads ? "4" : "0", "Orientation");
    s += line(heads ? "1" : "0", "Row, column, layer etc");
    s += heads ? line("2", "            HEAD") : line("0.0", "Array dimension");
    s += line(heads ? std::to_string(last_period) : "0.0", "Stress period");
    s += line(heads ? std::to_string(last_step) : "0", "Time step");
    s += line(real_text(hnoflo), "Head value for noflow cells");
    s += line(real_text(hdry), "Head value for dry cells");
    return s;
}

// The files kept in the repository beside the generator, and those it
// makes from the model.
inline std::vector<std::string> kept_files(Variant v) {
    std::vector<std::string> files = {"peltrak.nam", "example.rsp"};
    if (v == Variant::steady) files.push_back("startloc.dat");
    files.push_back("korvelin.nam");
    for (const std::string& c : coverages(v)) files.push_back(c + ".pmr");
    return files;
}
inline std::vector<std::string> generated_files() {
    return {"main.dat", "example.wel", "example.rch", "example.hds", "example.cbc", "model.dis", "model.ba6"};
}

// Writes every file of one variant into `folder` (created when missing).
inline void write_example(const std::filesystem::path& folder, Variant v) {
    std::filesystem::create_directories(folder);
    const std::vector<PeriodField> fields = model_fields(v);
    detail::write_text(folder / "peltrak.nam", name_file_text(v));
    detail::write_text(folder / "example.rsp", response_file_text(v));
    if (v == Variant::steady) detail::write_text(folder / "startloc.dat", starting_locations_text());
    detail::write_text(folder / "main.dat", main_data_text(v));
    detail::write_text(folder / "example.wel", well_file_text(fields));
    detail::write_text(folder / "example.rch", recharge_file_text(fields));
    write_head_file(folder / "example.hds", v, fields, example_form(v).framing);
    write_budget_file(folder / "example.cbc", v, fields, example_form(v));
    detail::write_text(folder / "korvelin.nam", converter_name_file_text(v));
    for (const std::string& c : coverages(v))
        detail::write_text(folder / (c + ".pmr"), coverage_parameters_text(v, c));
    detail::write_text(folder / "model.dis", discretization_text());
    detail::write_text(folder / "model.ba6", basic_package_text());
}

// Both variants: base/steady and base/transient.
inline void write_examples(const std::filesystem::path& base) {
    write_example(base / "steady", Variant::steady);
    write_example(base / "transient", Variant::transient);
}

}  // namespace example_model
