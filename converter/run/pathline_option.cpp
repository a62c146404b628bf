// Coverage option 1: particle pathlines, in map view or along a profile.
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

// Orientation selects the work: 0 draws the pathlines alone, 3 builds a particle profile and its
// cell section without calling pathlines(), and any other value makes the cell section first and
// the pathlines after it.
class PathlineOption final : public CoverageOption {
public:
    // Reserved whatever the orientation is.
    int reserve(CoverageRun& run) const override { return run.reserve_pathline_table(); }

    int create(CoverageRun& run) const override {
        if (run.orientation == 0) return pathlines(run);
        if (run.orientation == 3) {
            say(" .....Creating Vertical Profile Particle " + run.c + " coverage...");
            // The section is attempted only after the profile has succeeded.
            if (run.particle_profile() != 0) return coverage_failed;
            say(" .....Creating Vertical Profile Cell ");
            return run.cross_section(run.cx) != 0 ? coverage_failed : coverage_done;
        }
        say(" .....Creating Vertical Profile Cell " + run.cx + "  coverage...");
        // A failed section ends the coverage before the pathline file is used.
        if (run.cross_section(run.cx) != 0) return coverage_failed;
        return pathlines(run);
    }

private:
    // Turns any non-zero status of pellns_op into coverage_failed.
    static int pathlines(const CoverageRun& run) {
        say(" .....Creating Particle Pathline " + run.c + " coverage...");
        FileSlot& pathline = run.file(Slot::pathline);
        return run.ops.pellns_op(run.request.lu, pathline.name, pathline.unit, run.c, MAXATB, MAXPMR, MAXPTS,
                                 run.grid, run.cov, run.atrb) != 0
                   ? coverage_failed
                   : coverage_done;
    }
};

}  // namespace

// Built on the first call and shared afterwards; it holds no state, and callers must not delete
// it.
const CoverageOption& pathline_option() {
    static const PathlineOption driver;
    return driver;
}

}  // namespace converter
