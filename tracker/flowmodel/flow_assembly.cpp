/*
 * Builds the flow field of one time step in the caller's arrays. flows checks the array sizes and
 * clears the source/sink array; on a stored step read_bcf_terms then assigns storage,
 * constant-head and face flows, and the package readers add boundary flows on top, so the
 * assignments must come first. Budget terms other than storage pass through the one work buffer
 * buff, and each must be used before the next is read. On a step whose budget is not read, the
 * face flows stay as they were, yet the list packages are still called to keep their forward-only
 * files in step.
 */
#include "tracker/flowmodel/flow_assembly.hpp"

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/result_readers.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/flowmodel/boundary_packages.hpp"
#include "tracker/base/run_state.hpp"

namespace tracker {

namespace {

using platform::Format;
using platform::write_formatted;

// Compiled once, on first use, and shared by all callers; the 1X puts a blank before the text.
const Format& fmt_text() {
    static const Format f = Format::compile("(1X,A)");
    return f;
}

// Budget headers are 16 characters wide and are compared whole, so the leading or trailing blanks
// are part of each name. A text shortened by one blank would no longer match its term.
constexpr std::string_view storage_text = "         STORAGE";
constexpr std::string_view constant_head_text = "   CONSTANT HEAD";
constexpr std::string_view right_face_text = "FLOW RIGHT FACE ";
constexpr std::string_view front_face_text = "FLOW FRONT FACE ";
constexpr std::string_view lower_face_text = "FLOW LOWER FACE ";

// The packages whose budget terms are looked for after the face flows, in
// the order of their passes.
struct TermPackage {
    // Also the index of the package's unit in iunit, where a value above 0 means the package is in
    // use.
    FileType type;
    std::string_view text;  // budget header text
    const char* word;       // package word of the listing line
};
constexpr std::array<TermPackage, 5> term_packages = {{
    {ft_drn, "          DRAINS", "DRAIN"},
    {ft_evt, "              ET", "ET"},
    {ft_riv, "   RIVER LEAKAGE", "RIVER"},
    {ft_ghb, " HEAD DEP BOUNDS", "GHB"},
    {ft_str, "  STREAM LEAKAGE", "STREAM"},
}};

void package_line(int iout, std::string_view word, int kper, int kstp) {
    static const Format f =
        Format::compile("(1X,A,' DATA BEING READ FOR STRESS PERIOD ',I4,' , TIME STEP ',I4)");
    write_formatted(iout, f, word, kper, kstp);
}

// A wrong header and an absent term end alike: the terms are read in sequence, so either one shows
// up as an unexpected text.
[[noreturn]] void missing_term(int iout) {
    stop_reported(platform::format_text(fmt_text(), "DATA IN GRUNDEL BUDGET FILE IS MISSING OR OUT OF ORDER. STOP"),
                  iout);
}

// Reads the next term of the step, which must carry `want`.
void required_term(FlowStepArrays& a, const FlowSettings& c, std::span<float> into,
                   std::string_view want, int kper, int kstp) {
    std::string text;
    rdbudg(into, text, c.ncol, c.nrow, c.nlay, a.iunit[ft_budget], c.iout, kper, kstp);
    if (text != want) missing_term(c.iout);
}

// Spans do not check their indices, so the lengths are compared here once, before flows touches an
// array. The grid sizes come from the settings c, not from the sizes stored in the FlowField base.
// Only the flow arrays along their own axis need more than one value per cell.
void check_sizes(const FlowStepArrays& a, const FlowSettings& c) {
    const std::size_t nodes = static_cast<std::size_t>(c.ncol) * c.nrow * c.nlay;
    const std::size_t layer = static_cast<std::size_t>(c.ncol) * c.nrow;
    const bool ok = c.ncol >= 1 && c.nrow >= 1 && c.nlay >= 1 &&
                    a.qx.size() >= qx_size(c.ncol, c.nrow, c.nlay) &&
                    a.qy.size() >= qy_size(c.ncol, c.nrow, c.nlay) &&
                    a.qz.size() >= qz_size(c.ncol, c.nrow, c.nlay) && a.buff.size() >= nodes &&
                    a.ibound.size() >= nodes && a.head.size() >= nodes &&
                    a.pkflags.size() >= nodes && a.qsto.size() >= nodes &&
                    a.qss.size() >= nodes && a.delr.size() >= static_cast<std::size_t>(c.ncol) &&
                    a.delc.size() >= static_cast<std::size_t>(c.nrow) && a.rech.size() >= layer &&
                    a.irch.size() >= layer && a.counts.size() >= 10;
    if (!ok) throw std::out_of_range("flows: an array is smaller than the grid");
}

}  // namespace

void need_budget_file(const Iunit& iunit, int iout, int silent) {
    if (iunit[ft_budget] > 0) return;
    const char* lines[2] = {"THE NAME FILE LISTS NO BUDGET FILE: THE FLOW FIELD OF A TIME STEP",
                            "IS BUILT FROM THE FLOW MODEL'S CELL-BY-CELL BUDGET. STOP."};
    (void)silent;  // a stop's reason is shown also in a silent run
    std::string text;
    for (const char* l : lines) text += platform::format_text(fmt_text(), l);
    stop_reported(text, iout);
}

namespace {

// The flow terms of the budget file: storage (transient), constant heads
// (their flows and the weak-sink marks), then the right, front and lower
// face flows.
void read_bcf_terms(FlowStepArrays& a, const FlowSettings& c, int kper, int kstp) {
    const int ncol = c.ncol, nrow = c.nrow, nlay = c.nlay;
    const std::size_t nodes = static_cast<std::size_t>(ncol) * nrow * nlay;
    static const Format f = Format::compile(
        "(1X,'READING BCF BUDGET DATA FOR STRESS PERIOD ',I4,' , TIME STEP ',I4,' ...')");
    write_formatted(c.iout, f, kper, kstp);
    // Storage goes straight into qsto without passing through buff. A steady run does not ask for
    // the term; flows has zeroed qsto for it.
    if (c.steady == 0) required_term(a, c, a.qsto, storage_text, kper, kstp);

    required_term(a, c, a.buff, constant_head_text, kper, kstp);
    for (std::size_t n = 0; n < nodes; ++n) {
        // A negative IBOUND is a constant-head cell; the others keep the zero that flows put in
        // qss.
        if (a.ibound[n] >= 0) continue;
        a.qss[n] = a.buff[n];
        // Net outflow, or none, marks the cell as a weak sink. The factor keeps the sign, so -1
        // becomes -1000 and the cell still counts as constant head.
        if (a.buff[n] <= 0.0f) a.ibound[n] *= 1000;
    }

    // A grid with a single column, row or layer has no faces between cells along that axis, and
    // its budget lacks the term. Asking for it would meet the next header and stop the run, so
    // buff is zeroed instead.
    auto face_term = [&](int count, std::string_view want) {
        if (count >= 2)
            required_term(a, c, a.buff, want, kper, kstp);
        else
            for (std::size_t n = 0; n < nodes; ++n) a.buff[n] = 0.0f;
    };
    face_term(ncol, right_face_text);
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i) {
            // The flow through the right face of cell J belongs to element J+1, which leaves
            // element 1, the grid edge, to be zeroed here. With three columns and right-face flows
            // 4, 5, 0 the row becomes 0, 4, 5, 0. The edge must be reset each time because
            // boundary flows are added to it later.
            a.qx[qx_at(1, i, k, ncol, nrow)] = 0.0f;
            for (int j = 1; j <= ncol; ++j)
                a.qx[qx_at(j + 1, i, k, ncol, nrow)] = a.buff[cell_at(j, i, k, ncol, nrow)];
        }
    // Each face flow is set once, so the loops walk the arrays in memory
    // order, columns innermost.
    face_term(nrow, front_face_text);
    for (int k = 1; k <= nlay; ++k) {
        // The budget counts front-face flow positive towards higher rows, QY towards lower ones,
        // hence the minus sign below. A flow of 4 from row 2 to row 3 is stored as -4 in row
        // element 3.
        for (int j = 1; j <= ncol; ++j) a.qy[qy_at(j, 1, k, ncol, nrow)] = 0.0f;
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j)
                a.qy[qy_at(j, i + 1, k, ncol, nrow)] = -a.buff[cell_at(j, i, k, ncol, nrow)];
    }
    face_term(nlay, lower_face_text);
    // Lower-face flow is positive downwards in the budget and QZ is positive upwards, so it is
    // negated too; the top face of layer 1 has no budget value and starts at 0.
    for (int i = 1; i <= nrow; ++i)
        for (int j = 1; j <= ncol; ++j) a.qz[qz_at(j, i, 1, ncol, nrow)] = 0.0f;
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= nrow; ++i)
            for (int j = 1; j <= ncol; ++j)
                a.qz[qz_at(j, i, k + 1, ncol, nrow)] = -a.buff[cell_at(j, i, k, ncol, nrow)];
    write_formatted(c.iout, fmt_text(), "  BCF FLOW RATES HAVE BEEN READ");
}

// The grid and flow arrays the package readers place their flows in.
PackageGrid package_grid(FlowStepArrays& a, const FlowSettings& c) {
    const int ncol = c.ncol, nrow = c.nrow, nlay = c.nlay;
    // The spans are views, not copies: what a package reader adds through g lands directly in the
    // arrays of a.
    PackageGrid g;
    g.ncol = ncol;
    g.nrow = nrow;
    g.nlay = nlay;
    g.qx = a.qx;
    g.qy = a.qy;
    g.qz = a.qz;
    g.qss = a.qss;
    g.ibound = a.ibound;
    g.delr = a.delr;
    g.delc = a.delc;
    g.iout = c.iout;
    g.silent = c.silent;
    return g;
}

// Wells and recharge, whose rates come from their own files.
void own_file_packages(FlowStepArrays& a, const FlowSettings& c, PackageGrid& g, int kper,
                       int kstp, int newper, int readbud) {
    // These two need no budget term, so they run before the search through the budget and do not
    // depend on the order of its terms.
    if (a.iunit[ft_wel] > 0) {
        package_line(c.iout, "WELL", kper, kstp);
        welinp(a.iunit[ft_wel], g, kper, a.lists.wel, a.counts[ft_wel], newper, readbud);
    }
    if (a.iunit[ft_rch] > 0) {
        package_line(c.iout, "RECHARGE", kper, kstp);
        rchinp(a.iunit[ft_rch], g, a.rech, a.irch, a.head, c.irchfc, c.nrchop, kper, newper,
               readbud, a.hdry);
    }
}

// Drains, evapotranspiration, rivers, general-head boundaries and streams.
void budget_term_packages(FlowStepArrays& a, const FlowSettings& c, PackageGrid& g, int kper,
                          int kstp, int newper, int readbud, int& etmsg) {
    const int ncol = c.ncol, nrow = c.nrow, nlay = c.nlay;
    // The other packages take theirs from their budget terms, in whatever
    // order the step holds them; a term the step lacks gives zero flows.
    std::array<bool, term_packages.size()> pending{};
    // A package is pending until its term has been handled. Packages without a unit never are, so
    // with none in use the budget is not searched at all.
    for (std::size_t p = 0; p < term_packages.size(); ++p)
        pending[p] = a.iunit[term_packages[p].type] > 0;
    auto any_pending = [&] {
        for (bool b : pending)
            if (b) return true;
        return false;
    };
    // With the budget, each pass reads one term and passes over those that match no package in
    // use. Without it, the passes walk the table instead: if only GHB is in use, passes 1 to 3 do
    // nothing and pass 4 handles it.
    for (std::size_t pass = 1; any_pending(); ++pass) {
        std::string text;
        if (readbud == 1) {
            rdbudg(a.buff, text, ncol, nrow, nlay, a.iunit[ft_budget], c.iout, kper, kstp);
        } else if (pass <= term_packages.size()) {
            text = std::string(term_packages[pass - 1].text);
        } else {
            break;
        }
        // Once the step's terms have run out, the first package still pending is handled under its
        // own text, one per pass. If drains and rivers are in use but the step holds only river
        // leakage, rivers go first and drains follow here.
        if (text == end_data_text) {
            for (std::size_t p = 0; p < term_packages.size(); ++p)
                if (pending[p]) {
                    text = std::string(term_packages[p].text);
                    break;
                }
        }
        for (std::size_t p = 0; p < term_packages.size(); ++p) {
            const TermPackage& tp = term_packages[p];
            if (text != tp.text || a.iunit[tp.type] <= 0) continue;
            pending[p] = false;
            package_line(c.iout, tp.word, kper, kstp);
            const int unit = a.iunit[tp.type];
            switch (tp.type) {
                case ft_drn:
                    drninp(unit, g, a.buff, a.pkflags, kper, a.counts[ft_drn], a.lists.drn, newper,
                           readbud);
                    break;
                case ft_evt:
                    // evtinp takes no file unit, so there is no file to advance when the budget is
                    // not read.
                    if (readbud == 1) evtinp(g, a.buff, c.ievtfc, etmsg);
                    break;
                case ft_riv:
                    rivinp(unit, g, a.buff, a.pkflags, kper, a.counts[ft_riv], a.lists.riv, newper,
                           readbud);
                    break;
                case ft_ghb:
                    ghbinp(unit, g, a.buff, a.pkflags, kper, a.counts[ft_ghb], a.lists.ghb, newper,
                           readbud);
                    break;
                // Streams are the only type left in the table; a package added there without its
                // own case would be read as streams.
                default:
                    strinp(unit, g, a.buff, a.pkflags, kper, a.counts[ft_str], a.lists.str, newper,
                           readbud);
                    break;
            }
            break;
        }
    }
}

}  // namespace

void flows(FlowStepArrays& a, const FlowSettings& c, int kper, int kstp, int newper, int readbud,
           int& etmsg) {
    check_sizes(a, c);
    need_budget_file(a.iunit, c.iout, c.silent);
    const std::size_t nodes = static_cast<std::size_t>(c.ncol) * c.nrow * c.nlay;

    // Needed on every call, since the packages add to qss and would otherwise pile up on the
    // previous step's values.
    for (std::size_t n = 0; n < nodes; ++n) a.qss[n] = 0.0f;
    if (c.steady != 0)
        for (std::size_t n = 0; n < nodes; ++n) a.qsto[n] = 0.0f;

    if (readbud == 1) read_bcf_terms(a, c, kper, kstp);
    PackageGrid g = package_grid(a, c);
    own_file_packages(a, c, g, kper, kstp, newper, readbud);
    budget_term_packages(a, c, g, kper, kstp, newper, readbud, etmsg);
}

}  // namespace tracker
