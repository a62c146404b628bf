/*
 * Carries one coverage run from the reserved tables to the finished coverage. run_coverage builds
 * a CoverageRun, picks the driver for the option and calls its reserve, read and create around the
 * shared grid step, stopping at the first failure. The order matters: reserve and disall hand out
 * start indices in XCMN, and only then can lay_out cut the array into slices, which the later
 * steps use. Routines are reached through the CoverageOps table, and the run object carries the
 * state that the steps share.
 */
#include "converter/run/coverage_run.hpp"

#include <algorithm>
#include <climits>

#include "converter/framework/text_lines.hpp"
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"
#include "platform/units.hpp"

namespace converter {

const CoverageOps& coverage_ops() {
    // The initializer is positional, so the entries must stay in the order in which CoverageOps
    // declares its fields. Two neighbours with the same signature could be swapped without a
    // compile error.
    static const CoverageOps ops{
        &disall, &disrp1, &disbas,                                                    //
        &conall, &conrp1, &pelcon, &pelcrs, &pelnor, &pelgrd,                         //
        &lnsall, &endall, &timall, &zotall, &pellns, &pelprt, &pelend, &peltim,       //
        &zotrp1, &pelzot,                                                             //
        &hedall, &hedrp1, &pelhed, &cbcall, &cbcrp1, &pelcbc, &arrall, &arrrp1,       //
        &pelarr, &budall, &budrp1, &pelbud, &strall, &strrp1, &pelstr, &senall,       //
        &senrp1, &velall, &velrp1, &pelvel,
    };
    return ops;
}

void say(std::string_view line) { write_text(platform::screen_unit, line); }

// The order of the list is free because Slices sorts it, but a start index left out would let the
// table before it reach across the missing one. Tables not reserved in this run contribute 0,
// which Slices drops.
std::vector<std::int64_t> TableStarts::starts() const {
    return {lcatrb,         lchead,         flows.lcchdb,   flows.lcfffb,   flows.lcflfb,   flows.lcfrfb,
            lcbudt,         contour.lcbudt, contour.lccntr, contour.lcxnod, contour.lcynod, contour.lcibrm,
            contour.lcmbnd, lcporo,         grid.laycon,    grid.laycbd,    grid.lcdelx,    grid.lcibou,
            grid.lcrwcl,    grid.lczbot,    grid.lcztop,    grid.lczcon};
}

// Indices count from 1, so LENX + 1 is the furthest end that still lies just behind the last word
// of the array.
Slices::Slices(MasterArray& xcmn, std::vector<std::int64_t> starts, std::int64_t end)
    : xcmn_(&xcmn), end_(std::min(end, LENX + 1)) {
    for (std::int64_t s : starts)
        if (s >= 1 && s < end_) starts_.push_back(s);
    std::sort(starts_.begin(), starts_.end());
}

std::span<float> Slices::real(std::int64_t start) const {
    const std::size_t n = words(start);
    return n == 0 ? std::span<float>() : xcmn_->real(start, n);
}

std::span<std::int32_t> Slices::ints(std::int64_t start) const {
    const std::size_t n = words(start);
    return n == 0 ? std::span<std::int32_t>() : xcmn_->ints(start, n);
}

// Takes the distance to the next larger start, or to the end for the last table. With starts 101,
// 151, 151 and 201 and end 301, the lengths are 50, 50, 50 and 100: upper_bound steps over equal
// starts, so tables that share a start index see the same words. A start of 0 or one past the end
// gives no words.
std::size_t Slices::words(std::int64_t start) const {
    if (start < 1 || start >= end_) return 0;
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), start);
    return static_cast<std::size_t>((next == starts_.end() ? end_ : *next) - start);
}

// A negative count gives an empty span, and one larger than the slice gives the whole slice.
std::span<float> first_words(std::span<float> s, std::int64_t words) {
    const auto n = std::clamp<std::int64_t>(words, 0, static_cast<std::int64_t>(s.size()));
    return s.first(static_cast<std::size_t>(n));
}

namespace {

// Saturates instead of wrapping, so an orientation beyond the int range stays at the far end with
// its sign intact.
int as_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

}  // namespace

// cx is built from c, which works because c is declared first in the class. sum is a reference to
// the array's own ISUM, so an allocator that advances it moves the end that lay_out later reads.
CoverageRun::CoverageRun(MasterArray& array, const CoverageRequest& rq, const CoverageOps& operations)
    : xcmn(array),
      request(rq),
      ops(operations),
      c(first_word(rq.coverage)),
      cx(c + "xs"),
      option(rq.option),
      orientation(rq.orientation),
      code(rq.code),
      orient(as_int(rq.orientation)),
      grid{.nlay = rq.nlay, .nrow = rq.nrow, .ncol = rq.ncol, .ncbl = rq.ncbl},
      sum(array.isum),
      cov(array.covpmr()) {}

// Must run after the last reservation, since the slices take ISUM as it stands at this moment.
// Tables with start 0 come out as empty spans, atrb among them when the option reserved no such
// table.
void CoverageRun::lay_out() {
    x = Slices(xcmn, g.starts(), sum);
    grid.laycon = x.ints(g.grid.laycon);
    grid.laycbd = x.ints(g.grid.laycbd);
    grid.delx = x.real(g.grid.lcdelx);
    grid.ibound = x.ints(g.grid.lcibou);
    grid.zbot = x.real(g.grid.lczbot);
    grid.ztop = x.real(g.grid.lcztop);
    grid.zcon = x.real(g.grid.lczcon);
    atrb = x.real(g.lcatrb);
}

CellFlows CoverageRun::cell_flows() const {
    return {.chdb = x.real(g.flows.lcchdb),
            .fffb = x.real(g.flows.lcfffb),
            .flfb = x.real(g.flows.lcflfb),
            .frfb = x.real(g.flows.lcfrfb)};
}

// With maxstm 20 the view is cut to 220 words, even if the slice up to the next table is longer.
std::span<float> CoverageRun::reaches() const { return first_words(x.real(g.lcbudt), words_times(11, g.maxstm)); }

int CoverageRun::reserve_pathline_table() {
    say(" .....Allocating space for pathline coverage...");
    return ops.lnsall_op(request.lu, LENX, MAXATB, MAXPTS, sum, g.lcatrb);
}

int CoverageRun::read_heads(FileSlot& f, FileSlot& control) const {
    return ops.hedrp1_op(request.lu, f.name, f.unit, control.name, control.unit, grid, cov, x.real(g.lchead));
}

int CoverageRun::read_flows() const {
    FileSlot& budget = file(Slot::budget);
    FileSlot& control = file(Slot::budget_control);
    return ops.cbcrp1_op(request.lu, budget.name, budget.unit, control.name, control.unit, grid, cov, cell_flows());
}

// path stays empty until particle_profile has run, so a section along a particle's path has to
// come after it.
int CoverageRun::cross_section(const std::string& name) const {
    return ops.pelcrs_op(request.lu, name, grid, cov, path);
}

int CoverageRun::normalized_section(const std::string& name) const {
    return ops.pelnor_op(request.lu, name, grid, cov);
}

// Needs lay_out to have run, because atrb is set there, and fills path for a later cross_section.
int CoverageRun::particle_profile() {
    FileSlot& pathline = file(Slot::pathline);
    return ops.pelprt_op(request.lu, pathline.name, pathline.unit, c, MAXATB, MAXPTS, grid, cov, atrb, path);
}

// The result is always coverage_refused, so a driver can return this call directly from create.
int CoverageRun::refuse(std::string_view line, bool on_listing) const {
    say(line);
    if (on_listing) write_text(request.lu, line);
    return coverage_refused;
}

namespace {

// An option outside 1 to 8: the grid is read and nothing is created; below
// 1 the pathline table is reserved first.
class NoCoverage final : public CoverageOption {
public:
    explicit NoCoverage(bool below_one) : below_one_(below_one) {}
    int reserve(CoverageRun& run) const override { return below_one_ ? run.reserve_pathline_table() : 0; }

private:
    bool below_one_;
};

const CoverageOption& option_driver(std::int64_t option) {
    switch (option) {
        case 1: return pathline_option();
        case 2: return endpoint_option();
        case 3: return time_series_option();
        case 4: return zones_option();
        case 5: return model_grid_option();
        case 6: return cell_values_option();
        case 7: return contour_option();
        case 8: return velocity_option();
        default: return no_coverage_option(option);
    }
}

// The grid arrays: laid out after the option's tables, then read.
int grid_arrays(CoverageRun& run) {
    const CoverageRequest& rq = run.request;
    TableStarts& g = run.g;
    say(" .....Allocating space for discretization terms...");
    // disall comes before lay_out because it supplies the grid's start indices; the two readers
    // after it fill the views that lay_out made.
    if (run.ops.disall_op(rq.lu, LENX, MAXPMR, run.grid, rq.nper, run.sum, LCCVPR, g.grid) != 0)
        return coverage_failed;
    run.lay_out();
    FileSlot& dis = run.file(Slot::dis);
    FileSlot& bas = run.file(Slot::bas6);
    say(" ......Reading data arrays...");
    if (run.ops.disrp1_op(rq.lu, dis.name, dis.unit, run.grid) != 0) return coverage_failed;
    say(" ......Reading IBOUND arrays...");
    if (run.ops.disbas_op(rq.lu, bas.name, bas.unit, run.grid, run.cov) != 0) return coverage_failed;
    return coverage_done;
}

}  // namespace

const CoverageOption& no_coverage_option(std::int64_t option) {
    // Option 0 gets the first object and option 9 the second; they differ only in whether reserve
    // claims the pathline table.
    static const NoCoverage below_one(true), above_eight(false);
    return option < 1 ? static_cast<const CoverageOption&>(below_one) : above_eight;
}

int run_coverage(MasterArray& xcmn, const CoverageRequest& request, const CoverageOps& ops) {
    CoverageRun run(xcmn, request, ops);
    const CoverageOption& driver = option_driver(request.option);
    if (driver.reserve(run) != 0) return coverage_failed;
    if (grid_arrays(run) != 0) return coverage_failed;
    if (driver.read(run) != 0) return coverage_failed;
    // Passed on unchanged, so that coverage_refused reaches the caller distinct from the failures
    // above.
    return driver.create(run);
}

}  // namespace converter
