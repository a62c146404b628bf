// Coverage option 5: the model grid in map view, as a row or column cross
// section, or along a particle path.
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

class ModelGridOption final : public CoverageOption {
public:
    int reserve(CoverageRun& run) const override {
        return run.orientation == 3 ? run.reserve_pathline_table() : 0;
    }

    int create(CoverageRun& run) const override {
        say(" .....Creating model grid " + run.c + " coverage...");
        int status = 0;
        if (run.orientation == 1 || run.orientation == 2) {
            status = run.cross_section(run.c);
        } else if (run.orientation == 3) {
            say(" .....Creating vertical particle profile coverage for cell-by-cell flow terms");
            status = run.particle_profile() != 0 ? 1 : run.cross_section(run.cx);
        } else {
            status = run.ops.pelgrd_op(run.request.lu, run.c, run.grid, run.cov);
        }
        return status != 0 ? coverage_failed : coverage_done;
    }
};

}  // namespace

const CoverageOption& model_grid_option() {
    static const ModelGridOption driver;
    return driver;
}

}  // namespace converter
