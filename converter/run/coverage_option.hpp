#pragma once
// The driver of one coverage option: what it reserves in XCMN before the
// grid arrays, what it reads after the grid, and what it creates.  Each
// option has its driver in a file of its own; the steps they share (the
// pathline table, the heads and flows readers, the cross sections and the
// particle-path profile) are the run's.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter/run/coverage_run.hpp"

namespace converter {

// The start indices and sizes that the allocators hand back (0: not handed
// out in this run).
struct TableStarts {
    std::int64_t lcatrb = 0, lchead = 0, lcbudt = 0, lcporo = 0;
    std::int64_t maxstm = 0, maxnum = 0;
    FlowStarts flows;       // the cell-by-cell flow blocks
    ContourTables contour;  // the contour tables
    GridStarts grid;        // the grid arrays

    std::vector<std::int64_t> starts() const;
};

// The slices of XCMN that the routines receive: each table reaches from its
// start index to the next start index handed out (the last one to ISUM), so
// a routine sees exactly the words its table was given.
class Slices {
public:
    Slices() = default;
    Slices(MasterArray& xcmn, std::vector<std::int64_t> starts, std::int64_t end);
    std::span<float> real(std::int64_t start) const;
    std::span<std::int32_t> ints(std::int64_t start) const;

private:
    std::size_t words(std::int64_t start) const;
    MasterArray* xcmn_ = nullptr;
    std::vector<std::int64_t> starts_;
    std::int64_t end_ = 0;
};

// A table whose size the data decide, cut to its own `words` (it may be
// empty, its start index then being the next table's).
std::span<float> first_words(std::span<float> s, std::int64_t words);

// One coverage run: the request, the operations, the tables reserved so far
// and, once laid out, the grid arrays.
class CoverageRun {
public:
    CoverageRun(MasterArray& xcmn, const CoverageRequest& request, const CoverageOps& ops);

    MasterArray& xcmn;
    const CoverageRequest& request;
    const CoverageOps& ops;
    const std::string c;   // the coverage name, to its first blank
    const std::string cx;  // the cross-section coverage name
    const std::int64_t option, orientation, code;
    const int orient;      // the orientation as an int
    // The grid sizes, and once laid out the views of the grid arrays.
    ModelGrid grid;
    std::int64_t& sum;     // ISUM
    const std::span<float> cov;
    TableStarts g;
    Slices x;  // set once the grid arrays are laid out
    std::span<float> atrb;
    PathCells path;  // the cells of the followed particle, once the particle-path profile has run

    FileSlot& file(Slot s) const { return request.slots[s]; }

    // Lays out the slices and the grid arrays after disall.
    void lay_out();
    // The views of the cell-by-cell flow blocks.
    CellFlows cell_flows() const;
    // The stream reaches: 11 words per reach.
    std::span<float> reaches() const;

    // Steps that several options share (0 or 1).
    int reserve_pathline_table();
    int read_heads(FileSlot& file, FileSlot& control) const;
    int read_flows() const;
    int cross_section(const std::string& name) const;
    int normalized_section(const std::string& name) const;
    int particle_profile();
    // Prints a refused combination (also on the listing when asked) and
    // returns coverage_refused.
    int refuse(std::string_view line, bool on_listing) const;
};

void say(std::string_view line);

class CoverageOption {
public:
    virtual ~CoverageOption() = default;
    // Reserves the option's tables before the grid arrays (0 or 1).
    virtual int reserve(CoverageRun&) const { return 0; }
    // Reads the option's data after the grid (0 or 1).
    virtual int read(CoverageRun&) const { return 0; }
    // Creates the coverage: coverage_done, coverage_failed or coverage_refused.
    virtual int create(CoverageRun&) const { return coverage_done; }
};

// The drivers, one per option; an option outside 1 to 8 creates nothing
// (below 1 it still reserves the pathline table).
const CoverageOption& pathline_option();       // 1
const CoverageOption& endpoint_option();       // 2
const CoverageOption& time_series_option();    // 3
const CoverageOption& zones_option();          // 4
const CoverageOption& model_grid_option();     // 5
const CoverageOption& cell_values_option();    // 6
const CoverageOption& contour_option();        // 7
const CoverageOption& velocity_option();       // 8
const CoverageOption& no_coverage_option(std::int64_t option);

}  // namespace converter
