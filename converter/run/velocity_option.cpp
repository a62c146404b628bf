// Coverage option 8: velocity vectors from the porosities, heads and flows,
// in map view or on a row or column profile.
#include <algorithm>

#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

class VelocityOption final : public CoverageOption {
public:
    int reserve(CoverageRun& run) const override {
        say(" .....Allocating space for cell-by-cell flow vector terms...");
        TableStarts& g = run.g;
        return run.ops.velall_op(run.request.lu, LENX, run.grid.nlay, run.grid.nrow, run.grid.ncol, MAXATB,
                                 MAXPTS, g.maxnum, run.sum, g.flows, g.lchead, g.lcporo, g.lcatrb);
    }

    int read(CoverageRun& run) const override {
        const CoverageRequest& rq = run.request;
        FileSlot& por = run.file(Slot::por);
        FileSlot& control = run.file(Slot::por_control);
        if (run.ops.velrp1_op(rq.lu, por.name, por.unit, control.name, control.unit, run.grid,
                              run.x.real(run.g.lcporo)) != 0)
            return 1;
        if (run.read_heads(run.file(Slot::head), run.file(Slot::head_control)) != 0) return 1;
        return run.read_flows();
    }

    int create(CoverageRun& run) const override {
        const std::int64_t o = run.orientation;
        const std::string& c = run.c;
        if (o <= 0 || o == 4) {
            say(" .....Creating Mapview for Specified Layer Velocity Vector coverage " + c);
        } else if (o == 1 || o == 2) {
            say((o == 1 ? " .....Creating Vertical Row Profile Velocity Vector coverage "
                        : " .....Creating Vertical Column Profile Velocity Vector coverage ") +
                c);
            if (run.cross_section(run.cx) != 0) return coverage_failed;
        } else if (o == 3) {
            return run.refuse(" .....No Vertical Particle Profile Velocity Vector coverage availble yet", true);
        } else if (o == 5) {
            say(" .....Creating Mapview for Specified IBOUND Velocity Vector coverage " + c);
        } else {
            say(" .....Creating Mapview for Uppermost Active Cell Velocity Vector coverage " + c);
        }
        // The grid files carry no layer types: every layer is taken as
        // confined, its saturated thickness bounded by the cell top.  The
        // reserved confining-code block is the per-layer table for that.
        const TableStarts& g = run.g;
        const Slices& x = run.x;
        const auto laytyp = run.grid.laycbd;
        std::fill(laytyp.begin(), laytyp.end(), 0);
        return run.ops.pelvel_op(run.request.lu, c, g.maxnum, run.grid, run.cov, laytyp, run.cell_flows(),
                                 x.real(g.lchead), run.atrb, x.real(g.lcporo)) != 0
                   ? coverage_failed
                   : coverage_done;
    }
};

}  // namespace

const CoverageOption& velocity_option() {
    static const VelocityOption driver;
    return driver;
}

}  // namespace converter
