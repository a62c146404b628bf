// The coverage run by coverage option, orientation and term code: which
// allocators, grid routines, readers and creators run, in which order, on
// which tables of XCMN, and what the screen shows.  The creators are
// recording stand-ins; the allocators and disall are the real ones (wrapped
// to record), so the tables are those of a real run.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "converter/run/coverage_run.hpp"
#include "converter/framework/master_array.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using namespace converter;

// What the stand-ins saw.
std::vector<std::string> calls;
// nm() looks slices up here, and the allocator wrappers fill it as tables are laid out. A start
// index is unique except for an empty table, which shares its start with the table after it.
std::map<std::int64_t, std::string> table_names;  // start index -> table name
std::map<std::string, std::size_t> table_words;   // table name -> words of the slice a routine received
// Compared by rec() with the first word of a recorded line. Empty means that no routine fails.
std::string fail_on;                              // the routine that returns 1
std::vector<std::int32_t> laytyp_seen;
// start_of() and r_disall() reach the array through this pointer, so it must be set before a run
// begins; fresh_run() does that.
MasterArray* the_xcmn = nullptr;                  // the master array of the run in progress

// A coverage run of the request these values make.
int run_of(MasterArray& xcmn, const std::string& ln, int lu, const std::string& coverage, const std::string& params,
           FileSlots& slots, std::int64_t option, std::int64_t orientation, std::int64_t code, int nlay, int nrow,
           int ncol, int ncbl, int nper, const CoverageOps& ops = coverage_ops()) {
    // The request is filled by position, so this list must keep the order of its fields. Several
    // neighbours are integers, and a swap among them would still compile.
    return run_coverage(xcmn,
                        {ln, lu, coverage, params, slots, option, orientation, code, nlay, nrow, ncol, ncbl, nper},
                        ops);
}

// Turns an address inside the master array into the 1-based word index that the allocators hand
// out. The empty slice at word 1 supplies the base address, so a table at offset 54 gives 55.
// Integer and real tables share the same 4-byte words, hence the cast. The pointer must point into
// the current array.
std::int64_t start_of(const void* p) {
    return static_cast<const std::int32_t*>(p) - the_xcmn->ints(1, 0).data() + 1;
}

// Names a slice by where it starts, so that a recorded line shows which table a routine was given,
// and notes its length on the way. A start that no allocator handed out gives "?" and the index,
// which makes the comparison fail with a useful hint.
template <class T>
std::string nm(std::span<T> s) {
    // Emptiness is tested before the lookup because an empty table starts where the next one does
    // and would otherwise take that table's name.
    if (s.empty()) return "-";
    const auto it = table_names.find(start_of(s.data()));
    if (it == table_names.end()) return "?" + std::to_string(start_of(s.data()));
    table_words[it->second] = s.size();
    return it->second;
}

// Records the call first and decides on failure after, so the failing routine is itself the last
// entry in `calls`. Only the text before the first blank is compared: "hedall hed hctl" fails when
// `fail_on` is "hedall".
int rec(const std::string& line) {
    calls.push_back(line);
    return line.substr(0, line.find(' ')) == fail_on ? 1 : 0;
}

// A later name for the same start replaces the earlier one, so of two tables at one index the one
// laid out last is known.
void name_table(std::int64_t start, const std::string& name) { table_names[start] = name; }

// The test's screen.  The real allocators and disall run with their console
// output kept aside, and shown only when they fail: the screen tests are
// about the run's own lines.
std::ostream* the_screen = nullptr;
// Returns the status of `f` unchanged. On failure the text kept aside is added after what the run
// has already shown, which keeps the order a real screen would have.
template <class F>
int quietly(F&& f) {
    std::ostringstream aside;
    platform::units().attach_screen(&aside);
    const int st = f();
    // Goes back to the test's screen before the status is examined, so that the run's later lines
    // are captured there.
    platform::units().attach_screen(the_screen);
    if (st != 0) *the_screen << aside.str();
    return st;
}

// Allocators: the real ones, recorded.
int r_lnsall(int lu, std::int64_t lenx, int a, int p, std::int64_t& isum, std::int64_t& lcatrb) {
    // A real failure returns before rec(), so an allocator that runs out of space leaves no entry
    // in `calls`. A failure asked for through `fail_on` does leave one. The other allocator
    // wrappers follow the same rule.
    const int st = quietly([&] { return lnsall(lu, lenx, a, p, isum, lcatrb); });
    name_table(lcatrb, "ATRB");
    return st != 0 ? st : rec("lnsall");
}
int r_endall(int lu, std::int64_t lenx, int a, std::int64_t& isum, std::int64_t& lcatrb) {
    const int st = quietly([&] { return endall(lu, lenx, a, isum, lcatrb); });
    // The table is named after the call, because its start is an output of the allocator.
    name_table(lcatrb, "ATRB");
    return st != 0 ? st : rec("endall");
}
int r_timall(int lu, std::int64_t lenx, int a, int p, std::int64_t& isum, std::int64_t& lcatrb) {
    const int st = quietly([&] { return timall(lu, lenx, a, p, isum, lcatrb); });
    name_table(lcatrb, "ATRB");
    return st != 0 ? st : rec("timall");
}
int r_zotall(int lu, std::int64_t lenx, int a, int p, std::int64_t& isum, std::int64_t& lcatrb) {
    const int st = quietly([&] { return zotall(lu, lenx, a, p, isum, lcatrb); });
    name_table(lcatrb, "ATRB");
    return st != 0 ? st : rec("zotall");
}
int r_hedall(const std::string& name, int unit, const std::string& cname, int cunit, int lu, std::int64_t lenx,
             int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lchead) {
    // The file names go into the recorded line because heads and drawdowns share this allocator:
    // "hedall hed hctl" and "hedall ddn dctl" tell which pair of slots the run chose.
    const int st = quietly([&] { return hedall(name, unit, cname, cunit, lu, lenx, nlay, nrow, ncol, isum, lchead); });
    name_table(lchead, "HEAD");
    return st != 0 ? st : rec("hedall " + name + " " + cname);
}
// Shared by the cell-by-cell and the velocity allocators, which both hand out their flow tables
// through FlowStarts.
void name_flows(const FlowStarts& f) {
    name_table(f.lcchdb, "CHDB"), name_table(f.lcfffb, "FFFB"), name_table(f.lcflfb, "FLFB");
    name_table(f.lcfrfb, "FRFB");
}
int r_cbcall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, FlowStarts& f) {
    const int st = quietly([&] { return cbcall(lu, lenx, nlay, nrow, ncol, isum, f); });
    name_flows(f);
    return st != 0 ? st : rec("cbcall");
}
int r_arrall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lc) {
    const int st = quietly([&] { return arrall(lu, lenx, nlay, nrow, ncol, isum, lc); });
    // The gridded, budget, stream, sensitivity and contour allocators all name their table BUDT,
    // so the recorded name tells the table's role and the allocator's own line tells who reserved
    // it.
    name_table(lc, "BUDT");
    return st != 0 ? st : rec("arrall");
}
int r_budall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lc) {
    const int st = quietly([&] { return budall(lu, lenx, nlay, nrow, ncol, isum, lc); });
    name_table(lc, "BUDT");
    return st != 0 ? st : rec("budall");
}
// The stream table size comes from a listing file; here it is set by the
// test (5 reaches unless a test says otherwise).
std::int64_t stream_nodes = 5;
// Lays the table out as the real allocator does, with 11 words for each reach, but without reading
// a file or checking LENX. Five reaches take 55 words; none leave ISUM unchanged, so the next
// table starts at the same index.
int r_strall(int, std::int64_t, const std::string& name, int, std::int64_t& isum, std::int64_t& maxstm,
             std::int64_t& lc) {
    maxstm = stream_nodes;
    lc = isum;
    isum += 11 * stream_nodes;
    name_table(lc, "BUDT");
    return rec("strall " + name);
}
int r_senall(const std::string& name, int unit, const std::string& cname, int cunit, int lu, std::int64_t lenx,
             int nlay, int nrow, int ncol, std::int64_t& isum, std::int64_t& lc) {
    const int st = quietly([&] { return senall(name, unit, cname, cunit, lu, lenx, nlay, nrow, ncol, isum, lc); });
    name_table(lc, "BUDT");
    return st != 0 ? st : rec("senall " + name + " " + cname);
}
// The orientation is recorded because it decides the mesh sizes. The starts are named for the
// creator, which receives the mesh as separate slices.
int r_conall(int lu, std::int64_t lenx, int orientation, const ModelGrid& grid, std::int64_t& isum,
             ContourTables& t) {
    const int st = quietly([&] { return conall(lu, lenx, orientation, grid, isum, t); });
    name_table(t.lcbudt, "BUDT"), name_table(t.lccntr, "CNTR"), name_table(t.lcxnod, "XNOD");
    name_table(t.lcynod, "YNOD"), name_table(t.lcibrm, "IBRM"), name_table(t.lcmbnd, "MBND");
    return st != 0 ? st : rec("conall " + std::to_string(orientation));
}
int r_velall(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, int a, int p, std::int64_t& maxnum,
             std::int64_t& isum, FlowStarts& f, std::int64_t& head, std::int64_t& poro, std::int64_t& atrb) {
    const int st =
        quietly([&] { return velall(lu, lenx, nlay, nrow, ncol, a, p, maxnum, isum, f, head, poro, atrb); });
    // The three starts after the flows are named in the order in which the allocator returns them,
    // so a caller that mixed up heads, porosity and attributes would show in the line of the
    // velocity creator.
    name_flows(f);
    name_table(head, "HEAD"), name_table(poro, "PORO"), name_table(atrb, "ATRB");
    return st != 0 ? st : rec("velall");
}

// Grid routines: the real layout, recorded readers.
int r_disall(int lu, std::int64_t lenx, int maxpmr, const ModelGrid& grid, int nper, std::int64_t& isum,
             std::int64_t lccvpr, GridStarts& s) {
    // Runs after the option's own allocator, so the grid tables follow the option's table in the
    // array. If that table is empty, the names given here replace its name.
    const int st = quietly([&] { return disall(lu, lenx, maxpmr, grid, nper, isum, lccvpr, s); });
    name_table(s.laycon, "LAYCON"), name_table(s.laycbd, "LAYCBD"), name_table(s.lcdelx, "DELX");
    name_table(s.lcibou, "IBOU"), name_table(s.lcrwcl, "RWCL"), name_table(s.lczbot, "ZBOT");
    name_table(s.lcztop, "ZTOP"), name_table(s.lczcon, "ZCON");
    if (st == 0) {
        // Leave something in the block the velocity creator receives as its
        // layer types, which the velocity driver must clear.
        for (auto& w : the_xcmn->ints(s.laycbd, static_cast<std::size_t>(grid.nlay))) w = 7;
    }
    return st != 0 ? st : rec("disall");
}
// Three different sizes, so that a swapped dimension changes a table length or a recorded line.
// The product is 24 cells.
constexpr int nlay = 2, nrow = 3, ncol = 4;

// The tables of the grid view and its sizes, when they differ from the
// run's grid.
std::string grid_sizes(const ModelGrid& g) {
    // Adds nothing for the usual grid, which keeps the expected lines short. A grid of 1 layer, 1
    // row and 2 columns would add " of 1 1 2", and the comparison would fail.
    return g.nlay == nlay && g.nrow == nrow && g.ncol == ncol ? std::string()
                                                                : " of " + std::to_string(g.nlay) + " " +
                                                                      std::to_string(g.nrow) + " " +
                                                                      std::to_string(g.ncol);
}
// Its line covers both the file slot and the five grid tables, so it fails if the view is built on
// wrong starts. The unit and the file contents play no part.
int f_disrp1(int, std::string& name, int&, const ModelGrid& g) {
    return rec("disrp1 " + name + " " + nm(g.laycon) + " " + nm(g.delx) + " " + nm(g.zbot) + " " + nm(g.ztop) + " " +
               nm(g.zcon) + grid_sizes(g));
}
int f_disbas(int, std::string& name, int&, const ModelGrid& g, std::span<float>) {
    return rec("disbas " + name + " " + nm(g.ibound));
}

// Readers.
int f_zotrp1(int, std::string& ts, int, const std::string& ep, int, int, int, const ModelGrid&, std::span<float>,
             std::span<float> atrb) {
    // The line is recorded before the name is changed, so it shows the name that the run passed
    // in.
    const int st = rec("zotrp1 " + ts + " " + ep + " " + nm(atrb));
    // The name is an in-out argument. Changing it here lets the test see whether the run hands the
    // reader's new name to the creator, which must then record "comtimend" and not "ts".
    ts = "comtimend";
    return st;
}
// Serves heads, drawdowns and the heads of the velocity option, which the recorded file names tell
// apart.
int f_hedrp1(int, const std::string& name, int, const std::string& cname, int, const ModelGrid&, std::span<float>,
             std::span<float> head) {
    return rec("hedrp1 " + name + " " + cname + " " + nm(head));
}
// Gives the four flow tables in one fixed order for the reader and both creators that take them,
// so a swapped pair shows as swapped names.
std::string flow_names(const CellFlows& f) {
    return nm(f.chdb) + " " + nm(f.fffb) + " " + nm(f.flfb) + " " + nm(f.frfb);
}
int f_cbcrp1(int, const std::string& name, int, const std::string& cname, int, const ModelGrid&, std::span<float>,
             const CellFlows& f) {
    return rec("cbcrp1 " + name + " " + cname + " " + flow_names(f));
}
int f_arrrp1(int, const std::string& name, int, const std::string& cname, int, const ModelGrid&, std::span<float>,
             std::span<float> budt) {
    return rec("arrrp1 " + name + " " + cname + " " + nm(budt));
}
// The parameter file is recorded too, since the budget, sensitivity and contour readers receive it
// while the head, flow and gridded readers do not.
int f_budrp1(int, const std::string& name, int, const std::string& cname, int, const std::string& params,
             const ModelGrid&, std::span<float>, std::span<float> budt) {
    return rec("budrp1 " + name + " " + cname + " " + params + " " + nm(budt));
}
// Records the reach count beside the table, so a count that doesn't match the allocator's shows up
// even when the slice is right.
int f_strrp1(int, const std::string& name, int, std::int64_t maxstm, std::span<float>, std::span<float> budt) {
    return rec("strrp1 " + name + " " + std::to_string(maxstm) + " " + nm(budt));
}
int f_senrp1(int, const std::string& name, int, const std::string& cname, int, const std::string& params,
             const ModelGrid&, std::span<float>, std::span<float> budt) {
    return rec("senrp1 " + name + " " + cname + " " + params + " " + nm(budt));
}
int f_conrp1(int, const std::string& name, int, const std::string& cname, int, const std::string& params,
             const ModelGrid&, std::span<float>, std::span<float> budt) {
    return rec("conrp1 " + name + " " + cname + " " + params + " " + nm(budt));
}
// Receives the porosity table alone; the heads and flows of the velocity option come from the
// ordinary readers called after it.
int f_velrp1(int, const std::string& name, int, const std::string& cname, int, const ModelGrid&,
             std::span<float> poro) {
    return rec("velrp1 " + name + " " + cname + " " + nm(poro));
}

// Creators.
// The particle path a creator received: "PATH" and its number of cells, or
// "-" when no particle was followed.
std::string path_name(std::span<const std::int32_t> column_row) {
    // The path holds two numbers for each cell, column then row, so four numbers give "PATH2".
    return column_row.empty() ? "-" : "PATH" + std::to_string(column_row.size() / 2);
}
int f_pelcrs(int, const std::string& c, const ModelGrid& g, std::span<float>, const PathCells& path) {
    // A path needs one length for each column and row pair. When the counts disagree the line
    // recorded matches no expected one, so the test fails there instead of accepting half a path.
    if (path.lengths.size() * 2 != path.column_row.size()) return rec("pelcrs with a torn path");
    return rec("pelcrs " + c + " " + nm(g.delx) + " " + path_name(path.column_row) + " " + nm(g.ibound) + " " +
               nm(g.laycon) + " " + nm(g.ztop) + " " + nm(g.zbot) + " " + nm(g.zcon) + grid_sizes(g));
}
// Unlike f_pelcrs it takes no path: the run uses it for row and column profiles of zones and
// contours, where no particle is followed.
int f_pelnor(int, const std::string& c, const ModelGrid& g, std::span<float>) {
    return rec("pelnor " + c + " " + nm(g.delx) + " " + nm(g.ibound) + " " + nm(g.laycon) + " " + nm(g.ztop) + " " +
               nm(g.zbot) + " " + nm(g.zcon) + grid_sizes(g));
}
int f_pelgrd(int, const std::string& c, const ModelGrid& g, std::span<float>) {
    return rec("pelgrd " + c + " " + nm(g.delx) + " " + nm(g.ibound) + grid_sizes(g));
}
// The sizes are recorded as maxrow, maxcol, maxxnd, maxynd. For the map view of 3 rows and 4
// columns that reads "4 3 4 3", and for a column profile of 2 layers and 3 rows "3 2 3 2".
int f_pelcon(int, const std::string& c, const ModelGrid& g, std::span<float>, std::span<float> budt,
             const ContourMesh& m) {
    return rec("pelcon " + c + " " + nm(g.delx) + " " + nm(g.ibound) + " " + nm(g.ztop) + " " + nm(g.zbot) +
               grid_sizes(g) + " " + nm(budt) + " " + std::to_string(m.maxrow) + " " + std::to_string(m.maxcol) +
               " " + std::to_string(m.maxxnd) + " " + std::to_string(m.maxynd) + " " + nm(m.ibrm) + " " +
               nm(m.mbnd) + " " + nm(m.cntr) + " " + nm(m.xnod) + " " + nm(m.ynod));
}
// The attribute table comes last in the line, after the path file and the grid tables, so one
// comparison covers the file slot and the slices.
int f_pellns(int, const std::string& path, int, const std::string& c, int, int, int, const ModelGrid& g,
             std::span<float>, std::span<float> atrb) {
    return rec("pellns " + c + " " + path + " " + nm(g.delx) + " " + nm(g.ibound) + grid_sizes(g) + " " + nm(atrb));
}
// Besides recording its call it fills the path, which the run must pass on to the cross section
// and cell value creators. They then record PATH2; a "-" there would mean that the path was lost
// on the way.
int f_pelprt(int, const std::string& path, int, const std::string& c, int, int, const ModelGrid& g, std::span<float>,
             std::span<float> atrb, PathCells& cells) {
    // A path of two cells for the creators after it.
    cells.column_row = {1, 1, 2, 1};
    cells.lengths = {10.0f, 10.0f};
    return rec("pelprt " + c + " " + path + " " + nm(g.ibound) + " " + nm(g.zbot) + " " + nm(g.delx) +
               grid_sizes(g) + " " + nm(atrb));
}
// Takes no attribute slice, so the table that the endpoint allocator reserved does not appear in
// this line.
int f_pelend(int, const std::string& ep, int, const std::string& c, int, const ModelGrid& g, std::span<float>) {
    return rec("pelend " + c + " " + ep + " " + nm(g.delx) + " " + nm(g.ibound) + grid_sizes(g));
}
int f_peltim(int, const std::string& ts, int, const std::string& c, int, int, const ModelGrid& g, std::span<float>,
             std::span<float> atrb) {
    return rec("peltim " + c + " " + ts + " " + nm(g.delx) + " " + nm(g.ibound) + grid_sizes(g) + " " + nm(atrb));
}
// Expects the merged file name set by the zone reader, and takes the layer tops and bottoms that
// the time series creator does without.
int f_pelzot(int, const std::string& ts, int, const std::string& c, int, int, const ModelGrid& g, std::span<float>,
             std::span<float> atrb) {
    return rec("pelzot " + c + " " + ts + " " + nm(g.delx) + " " + nm(g.ibound) + " " + nm(g.ztop) + " " +
               nm(g.zbot) + grid_sizes(g) + " " + nm(atrb));
}
// The common start of the lines of the head, flow, gridded and budget creators: the path, then the
// active cells and the layer types.
std::string table_args(std::span<const std::int32_t> path, const ModelGrid& g) {
    return path_name(path) + " " + nm(g.ibound) + " " + nm(g.laycon) + grid_sizes(g);
}
// The path comes as bare column and row numbers, without lengths. It is empty unless the particle
// profile ran first.
int f_pelhed(int, const std::string& c, const ModelGrid& g, std::span<float>, std::span<const std::int32_t> rwcl,
             std::span<float> head) {
    return rec("pelhed " + c + " " + table_args(rwcl, g) + " " + nm(g.ztop) + " " + nm(g.zbot) + " " + nm(head));
}
int f_pelcbc(int, const std::string& c, const ModelGrid& g, std::span<float>, std::span<const std::int32_t> rwcl,
             const CellFlows& f) {
    return rec("pelcbc " + c + " " + table_args(rwcl, g) + " " + flow_names(f));
}
int f_pelarr(int, const std::string& c, const ModelGrid& g, std::span<float>, std::span<const std::int32_t> rwcl,
             std::span<float> budt) {
    return rec("pelarr " + c + " " + table_args(rwcl, g) + " " + nm(budt));
}
// Used for sensitivities as well as budget terms, so only the reader's line before it shows which
// of the two was asked for.
int f_pelbud(int, const std::string& c, const ModelGrid& g, std::span<float>, std::span<const std::int32_t> rwcl,
             std::span<float> budt) {
    return rec("pelbud " + c + " " + table_args(rwcl, g) + " " + nm(budt));
}
// Takes a reach count where the other cell value creators take a path.
int f_pelstr(int, const std::string& c, std::int64_t maxstm, const ModelGrid& g, std::span<float> budt) {
    return rec("pelstr " + c + " " + std::to_string(maxstm) + " " + nm(g.ibound) + grid_sizes(g) + " " + nm(budt));
}
int f_pelvel(int, const std::string& c, std::int64_t maxnum, const ModelGrid& g, std::span<float>,
             std::span<std::int32_t> laytyp, const CellFlows& f, std::span<float> head, std::span<float> atrb,
             std::span<float> poro) {
    // Copied out, because the slice points into the master array, which fresh_run() replaces.
    laytyp_seen.assign(laytyp.begin(), laytyp.end());
    return rec("pelvel " + c + " " + std::to_string(maxnum) + " " + nm(laytyp) + " " + nm(g.delx) + " " +
               nm(g.ibound) + " " + flow_names(f) + " " + nm(head) + " " + nm(g.ztop) + " " + nm(g.zbot) +
               grid_sizes(g) + " " + nm(atrb) + " " + nm(poro));
}

// Starts from the real table of routines and replaces entries by name. An entry left out here
// would run the real routine, so a routine added to the coverage run needs a line of its own. The
// allocators go on to the real ones, except for the stream table; readers and creators only
// record.
CoverageOps recording_ops() {
    CoverageOps ops = coverage_ops();
    ops.disall_op = r_disall, ops.disrp1_op = f_disrp1, ops.disbas_op = f_disbas;
    ops.conall_op = r_conall, ops.conrp1_op = f_conrp1, ops.pelcon_op = f_pelcon;
    ops.pelcrs_op = f_pelcrs, ops.pelnor_op = f_pelnor, ops.pelgrd_op = f_pelgrd;
    ops.lnsall_op = r_lnsall, ops.endall_op = r_endall, ops.timall_op = r_timall, ops.zotall_op = r_zotall;
    ops.pellns_op = f_pellns, ops.pelprt_op = f_pelprt, ops.pelend_op = f_pelend, ops.peltim_op = f_peltim;
    ops.zotrp1_op = f_zotrp1, ops.pelzot_op = f_pelzot;
    ops.hedall_op = r_hedall, ops.hedrp1_op = f_hedrp1, ops.pelhed_op = f_pelhed;
    ops.cbcall_op = r_cbcall, ops.cbcrp1_op = f_cbcrp1, ops.pelcbc_op = f_pelcbc;
    ops.arrall_op = r_arrall, ops.arrrp1_op = f_arrrp1, ops.pelarr_op = f_pelarr;
    ops.budall_op = r_budall, ops.budrp1_op = f_budrp1, ops.pelbud_op = f_pelbud;
    ops.strall_op = r_strall, ops.strrp1_op = f_strrp1, ops.pelstr_op = f_pelstr;
    ops.senall_op = r_senall, ops.senrp1_op = f_senrp1;
    ops.velall_op = r_velall, ops.velrp1_op = f_velrp1, ops.pelvel_op = f_pelvel;
    return ops;
}

// Holds the master array, the file slots and the two outputs of one run. A test that makes several
// runs calls fresh_run() between them, since the recordings are globals and would otherwise pile
// up.
class CoverageRunTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;

    void SetUp() override {
        TempDirTest::SetUp();
        fresh_run();
        platform::units().attach_screen(&screen);
        // quietly() puts this stream back after each wrapped call, so it must be the one attached
        // above.
        the_screen = &screen;
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
    }
    // XCMN, the recordings and the file slots as at the start of a run.
    void fresh_run() {
        xcmn.reset();
        xcmn.emplace();
        the_xcmn = &*xcmn;
        // The option's table is laid out from here, leaving the 30 words that begin at LCCVPR
        // untouched.
        xcmn->isum = LCCVPR + 30;
        calls.clear();
        table_names.clear();
        table_words.clear();
        fail_on.clear();
        laytyp_seen.clear();
        stream_nodes = 5;
        screen.str("");
        // Every slot filled, so that each call shows which file it was given.
        const char* names[number_of_slots] = {"dis",   "bas",  "bud",   "budctl", "ep",     "path", "ts",
                                              "hed",   "hctl", "ddn",   "dctl",   "arr",    "actl", "con",
                                              "cctl",  "str",  "por",   "pctl",   "sen",    "sctl"};
        // The names stand in slot order, and the units run from -20 down to -39 for the twenty
        // slots. A slot added without a name in the list above would get a null pointer here, so
        // the list must grow with `number_of_slots`.
        for (int k = 0; k < number_of_slots; ++k) {
            slots.slot[static_cast<std::size_t>(k)].name = names[k];
            slots.slot[static_cast<std::size_t>(k)].unit = -(20 + k);  // binary: no control file needed
        }
    }
    void TearDown() override {
        // Detached before `screen` is destroyed, since the platform holds only its address.
        platform::units().attach_screen(nullptr);
        TempDirTest::TearDown();
    }

    // One run with fixed names, no confining beds, one stress period and the recording routines.
    // The three arguments are the choices that select the path through the coverage run.
    int run(std::int64_t option, std::int64_t orientation, std::int64_t code) {
        return run_of(*xcmn, "korvelin.list", lu, "plume", "params.txt", slots, option, orientation, code, nlay,
                      nrow, ncol, 0, 1, recording_ops());
    }
    // Needed after listing(), which leaves the unit closed. Opening with `replace` empties the
    // file, so text from an earlier run can't satisfy or spoil a later check.
    void open_listing_again() {
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
    }
    // Closes the unit so that what was written reaches the file; call it once for each opened
    // listing.
    std::string listing() {
        platform::units().close(lu);
        return testing_support::read_file("list.txt");
    }

    std::ostringstream screen;
    FileSlots slots;
    // Optional so that fresh_run() can build a new array in place and no words from an earlier run
    // remain.
    std::optional<MasterArray> xcmn;
};

// The recorded lines of the calls that every run makes.
const std::string disall_line = "disall";
// The grid part of every run, between the option's allocator and its readers. The names also check
// that disrp1 gets the layer types, widths and elevations while disbas gets the IBOUND table.
const std::vector<std::string> grid_lines = {"disall", "disrp1 dis LAYCON DELX ZBOT ZTOP ZCON",
                                             "disbas bas IBOU"};
const std::string G = "DELX IBOU ZTOP ZBOT";  // zones arguments
// Cross sections along a row or column, and along the path the particle
// profile returned.
std::string crs(const std::string& c) { return "pelcrs " + c + " DELX - IBOU LAYCON ZTOP ZBOT ZCON"; }
// PATH2 is the two-cell path that f_pelprt makes, so this line can be expected only after `prt`.
std::string crs_path(const std::string& c) { return "pelcrs " + c + " DELX PATH2 IBOU LAYCON ZTOP ZBOT ZCON"; }
// Has no path column, because the creator takes none.
std::string nor(const std::string& c) { return "pelnor " + c + " DELX IBOU LAYCON ZTOP ZBOT ZCON"; }
// The particle profile writes to the plain coverage name; the cross section made from its path
// gets the "xs" name.
const std::string prt = "pelprt plume path IBOU ZBOT DELX ATRB";
const std::string lns = "pellns plume path DELX IBOU ATRB";
const std::string grd = "pelgrd plume DELX IBOU";
const std::string tim = "peltim plume ts DELX IBOU ATRB";
const std::string tab = "- IBOU LAYCON";  // no particle path followed
std::string hed(const std::string& c) { return "pelhed " + c + " " + tab + " ZTOP ZBOT HEAD"; }
// Only the start of the line: the mesh sizes and mesh tables follow it and depend on the
// orientation.
const std::string con_creator = "pelcon plume DELX IBOU ZTOP ZBOT BUDT";
// The number is the size of the velocity block that the allocator returned. LAYCBD stands where
// the layer types go, because the run lends that block to the creator.
const std::string vel = "pelvel plume 7000000 LAYCBD DELX IBOU CHDB FFFB FLFB FRFB HEAD ZTOP ZBOT ATRB PORO";

// One request and what it should lead to. The three grid lines are the same for all requests, so
// they are left out of the lists and put in by expected().
struct Case {
    std::int64_t option, orientation, code;
    std::vector<std::string> before;  // calls before the grid
    std::vector<std::string> after;   // calls after the grid
    int result;
};

// Joins the lists in the order of a run: allocators, grid, then readers and creators. The whole
// sequence is compared, so an extra call fails as surely as a missing one.
std::vector<std::string> expected(const Case& k) {
    std::vector<std::string> all = k.before;
    all.insert(all.end(), grid_lines.begin(), grid_lines.end());
    all.insert(all.end(), k.after.begin(), k.after.end());
    return all;
}

// Walks the choices one by one. In option 6 the term code picks the reader: 2 is drawdowns, 3
// flows, 14 gridded terms, 15 streams, 16 sensitivities, codes of 1 or less heads, and the others
// tried go to the budget reader. Orientation 3 adds the pathline allocator in front: code 1 then
// gives lnsall, hedall, the grid, hedrp1, pelprt, pelcrs and pelhed. Refused requests stop after
// their reader, because the orientation is judged only when the creator is chosen.
TEST_F(CoverageRunTest, EachOptionOrientationAndCodeRunsItsRoutinesInOrder) {
    const std::string hedrp1_heads = "hedrp1 hed hctl HEAD";
    const std::string cbcrp1_line = "cbcrp1 bud budctl CHDB FFFB FLFB FRFB";
    const std::vector<Case> cases = {
        // Pathlines.
        {1, 0, 0, {"lnsall"}, {lns}, coverage_done},
        {1, 3, 0, {"lnsall"}, {prt, crs_path("plumexs")}, coverage_done},
        {1, 1, 0, {"lnsall"}, {crs("plumexs"), lns}, coverage_done},
        {1, 6, 0, {"lnsall"}, {crs("plumexs"), lns}, coverage_done},
        {1, -1, 0, {"lnsall"}, {crs("plumexs"), lns}, coverage_done},
        // Endpoints: only the endpoint coverage, in every orientation.
        {2, 0, 0, {"endall"}, {"pelend plume ep DELX IBOU"}, coverage_done},
        {2, 1, 0, {"endall"}, {"pelend plume ep DELX IBOU"}, coverage_done},
        {2, 3, 0, {"endall"}, {"pelend plume ep DELX IBOU"}, coverage_done},
        // Time series: the cross section before and again after for profiles.
        {3, 1, 0, {"timall"}, {crs("plumexs"), tim, crs("plumexs")}, coverage_done},
        {3, 2, 0, {"timall"}, {crs("plumexs"), tim, crs("plumexs")}, coverage_done},
        {3, 0, 0, {"timall"}, {tim}, coverage_done},
        {3, 3, 0, {"timall"}, {tim}, coverage_done},
        // Zones of transport: the creator reads the merged file that the reader named.
        {4, 0, 0, {"zotall"}, {"zotrp1 ts ep ATRB", "pelzot plume comtimend " + G + " ATRB"}, coverage_done},
        {4, -2, 0, {"zotall"}, {"zotrp1 ts ep ATRB", "pelzot plume comtimend " + G + " ATRB"}, coverage_done},
        {4, 1, 0, {"zotall"}, {"zotrp1 ts ep ATRB", nor("plumexs"), "pelzot plume comtimend " + G + " ATRB"},
         coverage_done},
        {4, 2, 0, {"zotall"}, {"zotrp1 ts ep ATRB", nor("plumexs"), "pelzot plume comtimend " + G + " ATRB"},
         coverage_done},
        {4, 3, 0, {"zotall"}, {"zotrp1 ts ep ATRB"}, coverage_refused},
        {4, 6, 0, {"zotall"}, {"zotrp1 ts ep ATRB"}, coverage_refused},
        // Model grid.
        {5, 0, 0, {}, {grd}, coverage_done},
        {5, 4, 0, {}, {grd}, coverage_done},
        {5, 1, 0, {}, {crs("plume")}, coverage_done},
        {5, 2, 0, {}, {crs("plume")}, coverage_done},
        {5, 3, 0, {"lnsall"}, {prt, crs_path("plumexs")}, coverage_done},
        // Cell values by term code.
        {6, 0, 1, {"hedall hed hctl"}, {hedrp1_heads, hed("plume")}, coverage_done},
        {6, 0, 0, {"hedall hed hctl"}, {hedrp1_heads, hed("plume")}, coverage_done},
        {6, 0, -4, {"hedall hed hctl"}, {hedrp1_heads, hed("plume")}, coverage_done},
        {6, 0, 2, {"hedall ddn dctl"}, {"hedrp1 ddn dctl HEAD", hed("plume")}, coverage_done},
        {6, 0, 3, {"cbcall"}, {cbcrp1_line, "pelcbc plume " + tab + " CHDB FFFB FLFB FRFB"}, coverage_done},
        {6, 0, 14, {"arrall"}, {"arrrp1 arr actl BUDT", "pelarr plume " + tab + " BUDT"}, coverage_done},
        {6, 0, 15, {"strall str"}, {"strrp1 str 5 BUDT", "pelstr plume 5 IBOU BUDT"}, coverage_done},
        {6, 0, 16, {"senall sen sctl"}, {"senrp1 sen sctl params.txt BUDT", "pelbud plume " + tab + " BUDT"},
         coverage_done},
        {6, 0, 4, {"budall"}, {"budrp1 bud budctl params.txt BUDT", "pelbud plume " + tab + " BUDT"}, coverage_done},
        {6, 0, 13, {"budall"}, {"budrp1 bud budctl params.txt BUDT", "pelbud plume " + tab + " BUDT"},
         coverage_done},
        {6, 0, 17, {"budall"}, {"budrp1 bud budctl params.txt BUDT", "pelbud plume " + tab + " BUDT"},
         coverage_done},
        // Cell values by orientation: profiles on C, the particle path on CX.
        {6, 1, 3, {"cbcall"}, {cbcrp1_line, crs("plume"), "pelcbc plume " + tab + " CHDB FFFB FLFB FRFB"},
         coverage_done},
        {6, 2, 1, {"hedall hed hctl"}, {hedrp1_heads, crs("plume"), hed("plume")}, coverage_done},
        {6, 3, 1, {"lnsall", "hedall hed hctl"},
         {hedrp1_heads, prt, crs_path("plumexs"), "pelhed plumexs PATH2 IBOU LAYCON ZTOP ZBOT HEAD"},
         coverage_done},
        {6, 4, 1, {"hedall hed hctl"}, {hedrp1_heads, hed("plume")}, coverage_done},
        {6, 5, 1, {"hedall hed hctl"}, {hedrp1_heads, hed("plume")}, coverage_done},
        {6, 9, 1, {"hedall hed hctl"}, {hedrp1_heads, hed("plume")}, coverage_done},
        // Contours.
        {7, 0, 0, {"conall 0"}, {"conrp1 con cctl params.txt BUDT", con_creator + " 4 3 4 3 IBRM MBND CNTR XNOD YNOD"},
         coverage_done},
        {7, 4, 0, {"conall 4"}, {"conrp1 con cctl params.txt BUDT", con_creator + " 4 3 4 3 IBRM MBND CNTR XNOD YNOD"},
         coverage_done},
        {7, 1, 0, {"conall 1"},
         {"conrp1 con cctl params.txt BUDT", nor("plumexs"), con_creator + " 4 2 4 2 IBRM MBND CNTR XNOD YNOD"},
         coverage_done},
        {7, 2, 0, {"conall 2"},
         {"conrp1 con cctl params.txt BUDT", nor("plumexs"), con_creator + " 3 2 3 2 IBRM MBND CNTR XNOD YNOD"},
         coverage_done},
        {7, 3, 0, {"conall 3"}, {"conrp1 con cctl params.txt BUDT"}, coverage_refused},
        {7, 5, 0, {"conall 5"}, {"conrp1 con cctl params.txt BUDT", con_creator + " 4 3 4 3 IBRM MBND CNTR XNOD YNOD"},
         coverage_done},
        // Velocity vectors: porosity, heads and flows, then the vectors.
        {8, 0, 0, {"velall"}, {"velrp1 por pctl PORO", hedrp1_heads, cbcrp1_line, vel}, coverage_done},
        {8, 1, 0, {"velall"}, {"velrp1 por pctl PORO", hedrp1_heads, cbcrp1_line, crs("plumexs"), vel},
         coverage_done},
        {8, 2, 0, {"velall"}, {"velrp1 por pctl PORO", hedrp1_heads, cbcrp1_line, crs("plumexs"), vel},
         coverage_done},
        {8, 3, 0, {"velall"}, {"velrp1 por pctl PORO", hedrp1_heads, cbcrp1_line}, coverage_refused},
        {8, 6, 0, {"velall"}, {"velrp1 por pctl PORO", hedrp1_heads, cbcrp1_line, vel}, coverage_done},
        // Outside 1 to 8: the grid is read and nothing is created; below 1
        // the pathline table is reserved first.
        {9, 0, 0, {}, {}, coverage_done},
        {100, 1, 3, {}, {}, coverage_done},
        {0, 0, 0, {"lnsall"}, {}, coverage_done},
        {-3, 3, 1, {"lnsall"}, {}, coverage_done},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("option " + std::to_string(k.option) + " orientation " + std::to_string(k.orientation) +
                     " code " + std::to_string(k.code));
        // Clears the calls and table names of the case before; the comparison below covers all of
        // `calls`.
        fresh_run();
        EXPECT_EQ(run(k.option, k.orientation, k.code), k.result);
        EXPECT_EQ(calls, expected(k));
    }
}


// Shown in every run that gets as far as the grid, whatever the option, so the cases below list
// just the lines around it.
const std::string grid_screen =
    " .....Allocating space for discretization terms...\n"
    " ......Reading data arrays...\n"
    " ......Reading IBOUND arrays...\n";

// Compares the whole screen, so a line too many fails as well. The readers and creators here are
// silent and the allocators' own output is kept aside, which leaves the lines that the coverage
// run itself writes. Spellings such as "availble" and the double blank after "plumexs" are part of
// the expected text.
TEST_F(CoverageRunTest, ScreenShowsEachStepAndRefusalsEndTheRun) {
    struct Screen {
        std::int64_t option, orientation, code;
        std::string before, after;  // screen lines before and after the grid lines
        int result;
    };
    const std::vector<Screen> cases = {
        {1, 0, 0, " .....Allocating space for pathline coverage...\n",
         " .....Creating Particle Pathline plume coverage...\n", coverage_done},
        {1, 3, 0, " .....Allocating space for pathline coverage...\n",
         " .....Creating Vertical Profile Particle plume coverage...\n"
         " .....Creating Vertical Profile Cell \n",
         coverage_done},
        {1, 2, 0, " .....Allocating space for pathline coverage...\n",
         " .....Creating Vertical Profile Cell plumexs  coverage...\n"
         " .....Creating Particle Pathline plume coverage...\n",
         coverage_done},
        {2, 4, 0, " .....Allocating space for ending/starting point coverage\n",
         " .....Creating Particle Endpoint plume Mapview coverage...\n", coverage_done},
        {3, 1, 0, " .....Allocating space for time-series point coverage\n",
         " .....Creating Vertical Profile Cell plumexs  coverage...\n"
         " .....Creating Particle Time-series plume coverage...\n",
         coverage_done},
        {4, 0, 0, " .....Allocating space for Zones_of_transport coverage\n",
         " .....Creating ZOT plume Mapview coverage...\n", coverage_done},
        {4, 1, 0, " .....Allocating space for Zones_of_transport coverage\n",
         " .....Creating ZOT plume Row vertical profile coverage...\n", coverage_done},
        {4, 2, 0, " .....Allocating space for Zones_of_transport coverage\n",
         " .....Creating ZOT plume Column vertical profile coverage...\n", coverage_done},
        {4, 5, 0, " .....Allocating space for Zones_of_transport coverage\n",
         " .....No Vertical Particle Profile ZOT coverage availble yet\n", coverage_refused},
        {5, 3, 0, " .....Allocating space for pathline coverage...\n",
         " .....Creating model grid plume coverage...\n"
         " .....Creating vertical particle profile coverage for cell-by-cell flow terms\n",
         coverage_done},
        {5, 0, 0, "", " .....Creating model grid plume coverage...\n", coverage_done},
        {6, 0, 2, " .....Allocating space for cell-by-cell drawdown terms...\n",
         " .....Creating Cell-By-Cell Terms Info File plume\n", coverage_done},
        {6, 1, 3, " .....Allocating space for cell-by-cell flow terms...\n",
         " .....Creating vertical row profile coverage for cell-by-cell terms\n", coverage_done},
        {6, 2, 14, " .....Allocating space for miscellaneous gridded terms...\n",
         " .....Creating vertical column profile coverage for cell-by-cell terms\n", coverage_done},
        {6, 3, 1,
         " .....Allocating space for pathline coverage...\n"
         " .....Allocating space for cell-by-cell head terms...\n",
         " .....Creating vertical particle profile coverage for cell-by-cell terms\n", coverage_done},
        {6, 4, 15, " .....Allocating space for segment and reach terms...\n",
         " .....Creating Single Model Layer of Cell-By-Cell Terms Info File plume\n", coverage_done},
        {6, 5, 16, " .....Allocating space for cell-by-cell sensitivity terms...\n",
         " .....Creating Specified Ibound Value of Cell-By-Cell Terms Info File plume\n", coverage_done},
        {6, 7, 9, " .....Allocating space for cell-by-cell budget terms...\n",
         " .....Creating Uppermost Active Cell of Cell-By-Cell Terms Info File plume\n", coverage_done},
        {7, 0, 0, " .....Allocating space for contour terms...\n",
         " .....Creating Mapview Single Model Layer Contour Coverage plume\n", coverage_done},
        {7, 1, 0, " .....Allocating space for contour terms...\n",
         " .....Creating Vertical Row Profile Contour coverage plume\n", coverage_done},
        {7, 2, 0, " .....Allocating space for contour terms...\n",
         " .....Creating Vertical Column Profile Contour coverage plume\n", coverage_done},
        {7, 3, 0, " .....Allocating space for contour terms...\n",
         " .....No Vertical Particle Profile Contour coverage availble\n", coverage_refused},
        {7, 5, 0, " .....Allocating space for contour terms...\n",
         " .....Creating Mapview Specified Ibound Value Contour Coverage plume\n", coverage_done},
        {7, 6, 0, " .....Allocating space for contour terms...\n",
         " .....Creating Uppermost Active Cell of Cell-By-Cell Flow Terms Info File plume\n", coverage_done},
        {8, 4, 0, " .....Allocating space for cell-by-cell flow vector terms...\n",
         " .....Creating Mapview for Specified Layer Velocity Vector coverage plume\n", coverage_done},
        {8, 1, 0, " .....Allocating space for cell-by-cell flow vector terms...\n",
         " .....Creating Vertical Row Profile Velocity Vector coverage plume\n", coverage_done},
        {8, 2, 0, " .....Allocating space for cell-by-cell flow vector terms...\n",
         " .....Creating Vertical Column Profile Velocity Vector coverage plume\n", coverage_done},
        {8, 3, 0, " .....Allocating space for cell-by-cell flow vector terms...\n",
         " .....No Vertical Particle Profile Velocity Vector coverage availble yet\n", coverage_refused},
        {8, 5, 0, " .....Allocating space for cell-by-cell flow vector terms...\n",
         " .....Creating Mapview for Specified IBOUND Velocity Vector coverage plume\n", coverage_done},
        {8, 6, 0, " .....Allocating space for cell-by-cell flow vector terms...\n",
         " .....Creating Mapview for Uppermost Active Cell Velocity Vector coverage plume\n", coverage_done},
        {9, 0, 0, "", "", coverage_done},
        {0, 0, 0, " .....Allocating space for pathline coverage...\n", "", coverage_done},
    };
    // The orientation shows in the wording: option 7 has different lines for 0, 1, 2, 5 and 6, and
    // a refusal for 3. A refused case still shows the allocator and grid lines, since both steps
    // come before the choice of creator.
    for (const Screen& k : cases) {
        SCOPED_TRACE("option " + std::to_string(k.option) + " orientation " + std::to_string(k.orientation));
        fresh_run();
        EXPECT_EQ(run(k.option, k.orientation, k.code), k.result);
        EXPECT_EQ(screen.str(), k.before + grid_screen + k.after);
    }
}

// The coverage name on the screen and in the "xs" name ends at its first
// blank.
TEST_F(CoverageRunTest, CoverageNamesEndAtTheirFirstBlank) {
    // Option 3 with orientation 2 is used because its screen shows both forms of the name: "plume
    // extra" must give "plumexs" for the cross section and "plume" for the time series.
    EXPECT_EQ(run_of(*xcmn, "korvelin.list", lu, "plume   extra", "params.txt", slots, 3, 2, 0, nlay, nrow, ncol, 0,
                     1, recording_ops()),
              coverage_done);
    EXPECT_EQ(screen.str(), " .....Allocating space for time-series point coverage\n" + grid_screen +
                                " .....Creating Vertical Profile Cell plumexs  coverage...\n"
                                " .....Creating Particle Time-series plume coverage...\n");
    // The last call of this option is the second cross section, so the shortened name is checked
    // in the argument too and not just on the screen.
    EXPECT_EQ(calls.back(), crs("plumexs"));
}

// The three refusals are run in turn, each with its own listing. For velocity the line must be the
// last one written; for contours and zones it must not appear at all, although the screen shows
// it.
TEST_F(CoverageRunTest, OnlyTheVelocityRefusalIsWrittenOnTheListing) {
    EXPECT_EQ(run(8, 3, 0), coverage_refused);
    const std::string line = " .....No Vertical Particle Profile Velocity Vector coverage availble yet\n";
    const std::string text = listing();
    // Stops the test when the listing is too short, because the subtraction on the next line would
    // wrap round.
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line);

    // The unit is opened again before the next run, since listing() closed it and the allocators
    // write on it.
    open_listing_again();
    fresh_run();
    EXPECT_EQ(run(7, 3, 0), coverage_refused);
    EXPECT_EQ(listing().find("No Vertical Particle Profile"), std::string::npos);
    open_listing_again();
    fresh_run();
    EXPECT_EQ(run(4, 4, 0), coverage_refused);
    EXPECT_EQ(listing().find("No Vertical Particle Profile"), std::string::npos);
}

// The first failure ends the coverage run at once with the failed result.
TEST_F(CoverageRunTest, AFailingRoutineStopsTheRun) {
    // `calls_made` fixes where the run must stop. For option 6, orientation 3, code 1, a failing
    // pelcrs is the eighth call: lnsall, hedall, disall, disrp1, disbas, hedrp1, pelprt, pelcrs.
    struct Failure {
        std::int64_t option, orientation, code;
        std::string routine;
        std::size_t calls_made;  // including the failing one
    };
    const std::vector<Failure> cases = {
        {1, 0, 0, "lnsall", 1}, {5, 3, 0, "lnsall", 1},  {6, 0, 1, "hedall", 1}, {6, 0, 15, "strall", 1},
        {2, 0, 0, "disall", 2}, {2, 0, 0, "disrp1", 3},  {2, 0, 0, "disbas", 4}, {4, 1, 0, "zotrp1", 5},
        {4, 1, 0, "pelnor", 6}, {8, 0, 0, "velrp1", 5},  {8, 0, 0, "hedrp1", 6}, {8, 0, 0, "cbcrp1", 7},
        {1, 3, 0, "pelprt", 5}, {3, 1, 0, "pelcrs", 5},  {6, 3, 1, "pelcrs", 8}, {6, 3, 1, "pelprt", 7},
        {6, 0, 3, "pelcbc", 6}, {7, 0, 0, "pelcon", 6},  {8, 1, 0, "pelcrs", 8}, {5, 0, 0, "pelgrd", 4},
    };
    for (const Failure& k : cases) {
        SCOPED_TRACE(k.routine + " in option " + std::to_string(k.option));
        fresh_run();
        // Set after fresh_run(), which clears it.
        fail_on = k.routine;
        EXPECT_EQ(run(k.option, k.orientation, k.code), coverage_failed);
        // Stops the case when the count is wrong, so that back() below is not called on an empty
        // list.
        ASSERT_EQ(calls.size(), k.calls_made);
        EXPECT_EQ(calls.back().substr(0, k.routine.size()), k.routine);
    }
}

// Each routine receives its table whole: from its start index to the next
// table's.
TEST_F(CoverageRunTest, EachTableIsPassedAtItsStartWithItsSize) {
    // 2 * 3 * 4 = 24 words, the size of a table with one value for each cell. A table that no
    // routine received reads as 0 words below, so it fails the comparison as well.
    const std::size_t ncell = nlay * nrow * ncol;
    EXPECT_EQ(run(1, 0, 0), coverage_done);
    EXPECT_EQ(table_words["ATRB"], 7000000u);
    EXPECT_EQ(table_words["DELX"], static_cast<std::size_t>(cell_width_words(nrow, ncol)));
    EXPECT_EQ(table_words["IBOU"], ncell);

    fresh_run();
    // The particle profile is run because its creators receive the elevation tables and layer
    // types, which the plain pathline map does not.
    EXPECT_EQ(run(1, 3, 0), coverage_done);
    EXPECT_EQ(table_words["ZBOT"], ncell);
    EXPECT_EQ(table_words["ZCON"], ncell);
    EXPECT_EQ(table_words["LAYCON"], static_cast<std::size_t>(nlay));


    fresh_run();
    EXPECT_EQ(run(7, 2, 0), coverage_done);  // column profile: NLAY by NROW mesh
    EXPECT_EQ(table_words["BUDT"], ncell);
    // The mesh has 2 layers by 3 rows: 6 contour values, 3 nodes one way, 2 the other and 6 words
    // of MBND. BUDT keeps all 24 cells, since the reader fills the whole grid.
    EXPECT_EQ(table_words["CNTR"], 6u);
    EXPECT_EQ(table_words["XNOD"], 3u);
    EXPECT_EQ(table_words["YNOD"], 2u);
    EXPECT_EQ(table_words["MBND"], 6u);

    fresh_run();
    EXPECT_EQ(run(6, 0, 15), coverage_done);
    // 5 reaches of 11 words each.
    EXPECT_EQ(table_words["BUDT"], 55u);

    fresh_run();
    EXPECT_EQ(run(8, 0, 0), coverage_done);
    EXPECT_EQ(table_words["HEAD"], ncell);
    // Porosity and attributes each get the full block of 7000000 words, not just one word for each
    // cell.
    EXPECT_EQ(table_words["PORO"], 7000000u);
    EXPECT_EQ(table_words["ATRB"], 7000000u);
}

// A stream table of no reaches is an empty slice, not the next table.
TEST_F(CoverageRunTest, AnEmptyStreamTableIsPassedEmpty) {
    // Set here because SetUp() has already put the count back to 5.
    stream_nodes = 0;
    EXPECT_EQ(run(6, 0, 15), coverage_done);
    // strall, disall, disrp1, disbas, strrp1 and pelstr. The check guards the two indexed reads
    // below.
    ASSERT_EQ(calls.size(), 6u);
    // The "-" shows that the reader got no words. The table's start index is also that of the
    // first table after it, so a slice sized from anything but the table itself would appear under
    // another name.
    EXPECT_EQ(calls[4], "strrp1 str 0 -");
    EXPECT_EQ(calls[5], "pelstr plume 0 IBOU -");
}

// The velocity creator gets one layer-type code per layer, all 0 (layers
// taken as confined), whatever the block held before.
TEST_F(CoverageRunTest, VelocityVectorsGetConfinedLayerTypes) {
    EXPECT_EQ(run(8, 0, 0), coverage_done);
    // r_disall filled this block with 7, so zeros here prove that the run cleared it after the
    // layout and before the creator was called.
    EXPECT_EQ(laytyp_seen, std::vector<std::int32_t>(nlay, 0));
}

// A master array too small for the option's table: the allocator's message
// and the failed result, before any grid array is laid out.
TEST_F(CoverageRunTest, AllocatorShortageFailsBeforeTheGrid) {
    // The table would start at 19999900 and end on word 19999900 + 7000000 - 1 = 26999899, the
    // number in both messages.
    xcmn->isum = LENX - 100;
    EXPECT_EQ(run(1, 0, 0), coverage_failed);
    // The wrapper records a call only after the real allocator succeeds, so an empty list shows
    // that neither it nor any grid routine got through.
    EXPECT_TRUE(calls.empty());
    const std::string text = screen.str();
    const std::string first = " .....Allocating space for pathline coverage...\n";
    const std::string last = "\n\n Cell array must be dimensioned larger ISUM   26999899 > LENX   20000000\n"
                             "\n\n Abnormal termination of Lnsall_Subroutine\n";
    // The run's own line comes first and the allocator's text last. What lies between them is left
    // unchecked.
    EXPECT_EQ(text.substr(0, first.size()), first);
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    const std::string list = listing();
    const std::string list_last =
        "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM   26999899 > LENX   20000000\n"
        "\n\n Abnormal termination of Lnsall_Subroutine\n";
    ASSERT_GE(list.size(), list_last.size());
    EXPECT_EQ(list.substr(list.size() - list_last.size()), list_last);
}

// The real grid routines under the coverage run: an option outside 1 to 8
// reads the grid and ends normally; the model grid gets the arrays read.
TEST_F(CoverageRunTest, RealGridRoutinesFeedTheCreators) {
    // A grid of one layer, one row and two columns: column widths 10, row width 5, top 20 and
    // bottom 0.
    testing_support::write_file("model.dis",
                                "# grid\n1 1 2 1 4 2\n0\nCONSTANT 10.0\nCONSTANT 5.0\nCONSTANT 20.0\nCONSTANT 0.0\n");
    testing_support::write_file("model.ba6", "# basic\nFREE\nCONSTANT 1\n-999.0\n");
    // Kept as a lambda because fresh_run() fills the slots with made-up names again, so the real
    // files must be put back after it.
    const auto use_files = [&] {
        slots[Slot::dis] = {"model.dis", 11};
        slots[Slot::bas6] = {"model.ba6", 12};
    };
    use_files();
    // No table of routines is passed, so the real ones run. Option 9 lets them read the grid
    // without asking any creator to work on it.
    EXPECT_EQ(run_of(*xcmn, "korvelin.list", lu, "plume", "params.txt", slots, 9, 0, 0, 1, 1, 2, 0, 1),
              coverage_done);
    // The value on the last line of model.ba6, which shows that the reader stored it in the covpmr
    // block.
    EXPECT_FLOAT_EQ(xcmn->covpmr()[14], -999.0f);
    // Both grid files are closed once they are read, so their units can be used again.
    EXPECT_FALSE(platform::units().is_connected(11));
    EXPECT_FALSE(platform::units().is_connected(12));

    fresh_run();
    use_files();
    CoverageOps ops = coverage_ops();
    // Only the layout is wrapped here; the two grid readers stay real and so leave no entry in
    // `calls`.
    ops.disall_op = r_disall;
    ops.pelgrd_op = [](int, const std::string& c, const ModelGrid& g, std::span<float>) {
        const auto delx = g.delx;
        const auto ibound = g.ibound;
        // DELR 10 10, DELC 5; IBOUND 1 1.
        EXPECT_EQ(std::vector<float>(delx.begin(), delx.begin() + 3), std::vector<float>({10, 10, 5}));
        EXPECT_EQ(std::vector<std::int32_t>(ibound.begin(), ibound.end()), std::vector<std::int32_t>({1, 1}));
        return rec("pelgrd " + c);
    };
    EXPECT_EQ(run_of(*xcmn, "korvelin.list", lu, "plume", "params.txt", slots, 5, 0, 0, 1, 1, 2, 0, 1, ops),
              coverage_done);
    // Shows that the creator ran, without which the checks inside the lambda would pass unnoticed
    // by never being made.
    EXPECT_EQ(calls, std::vector<std::string>({"disall", "pelgrd plume"}));
}

}  // namespace
