// Coverage option 2: particle ending or starting points in map view.
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

class EndpointOption final : public CoverageOption {
public:
    // The start index goes into g.lcatrb, the same field that the pathline table uses, so lay_out
    // exposes this table as run.atrb.
    int reserve(CoverageRun& run) const override {
        say(" .....Allocating space for ending/starting point coverage");
        return run.ops.endall_op(run.request.lu, LENX, MAXATB, run.sum, run.g.lcatrb);
    }

    // There is no read step for this option: the inherited one returns 0, and the endpoint file is
    // handed to pelend here, once the grid is filled.
    int create(CoverageRun& run) const override {
        say(" .....Creating Particle Endpoint " + run.c + " Mapview coverage...");
        FileSlot& endpoint = run.file(Slot::endpoint);
        return run.ops.pelend_op(run.request.lu, endpoint.name, endpoint.unit, run.c, MAXPMR, run.grid, run.cov) != 0
                   ? coverage_failed
                   : coverage_done;
    }
};

}  // namespace

const CoverageOption& endpoint_option() {
    static const EndpointOption driver;
    return driver;
}

}  // namespace converter
