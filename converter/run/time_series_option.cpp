// Coverage option 3: particle time-series points, with the cell cross
// section before and after them on a row or column profile.
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

// Reserves its table first and fills it while creating the coverage. Only orientations 1 and 2
// count as a profile; any other value gets the points without a section.
class TimeSeriesOption final : public CoverageOption {
public:
    int reserve(CoverageRun& run) const override {
        say(" .....Allocating space for time-series point coverage");
        return run.ops.timall_op(run.request.lu, LENX, MAXATB, MAXPTS, run.sum, run.g.lcatrb);
    }

    int create(CoverageRun& run) const override {
        const bool profile = run.orientation == 1 || run.orientation == 2;
        if (profile) {
            say(" .....Creating Vertical Profile Cell " + run.cx + "  coverage...");
            // A failure here stops the coverage before any points are made.
            if (run.cross_section(run.cx) != 0) return coverage_failed;
        }
        say(" .....Creating Particle Time-series " + run.c + " coverage...");
        FileSlot& timeseries = run.file(Slot::time_series);
        if (run.ops.peltim_op(run.request.lu, timeseries.name, timeseries.unit, run.c, MAXATB, MAXPTS, run.grid,
                              run.cov, run.atrb) != 0)
            return coverage_failed;
        // The section is repeated only once the points have succeeded, and a failure in this
        // second pass still fails the whole coverage.
        if (profile && run.cross_section(run.cx) != 0) return coverage_failed;
        return coverage_done;
    }
};

}  // namespace

// The one stateless instance, created on the first call and owned by this function.
const CoverageOption& time_series_option() {
    static const TimeSeriesOption driver;
    return driver;
}

}  // namespace converter
