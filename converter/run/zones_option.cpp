// Coverage option 4: zones of transport, in map view or on a normalized
// row or column profile.
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

// Works in three stages that share the run's attribute table: space is reserved, the time-series
// and endpoint files are read, and the coverage is created from the result.
class ZonesOption final : public CoverageOption {
public:
    int reserve(CoverageRun& run) const override {
        say(" .....Allocating space for Zones_of_transport coverage");
        return run.ops.zotall_op(run.request.lu, LENX, MAXATB, MAXPTS, run.sum, run.g.lcatrb);
    }

    // Hands the status of zotrp1_op back unchanged, without mapping it to a coverage status as
    // create() does.
    int read(CoverageRun& run) const override {
        FileSlot& timeseries = run.file(Slot::time_series);
        FileSlot& endpoint = run.file(Slot::endpoint);
        return run.ops.zotrp1_op(run.request.lu, timeseries.name, timeseries.unit, endpoint.name, endpoint.unit,
                                 MAXATB, MAXPTS, run.grid, run.cov, run.atrb);
    }

    int create(CoverageRun& run) const override {
        // Negative orientations count as map view too, so the profile branch sees only 1 and 2,
        // and 3 or more is refused.
        if (run.orientation <= 0) {
            say(" .....Creating ZOT " + run.c + " Mapview coverage...");
        } else if (run.orientation == 1 || run.orientation == 2) {
            say(" .....Creating ZOT " + run.c +
                (run.orientation == 1 ? " Row vertical profile coverage..." : " Column vertical profile coverage..."));
            // The section comes first, and if it fails no zones are written.
            if (run.normalized_section(run.cx) != 0) return coverage_failed;
        } else {
            // Returns before pelzot_op is reached, so a refused orientation creates no zones.
            return run.refuse(" .....No Vertical Particle Profile ZOT coverage availble yet", false);
        }
        // The time-series slot is used a second time here, after read() has already passed it on.
        FileSlot& timeseries = run.file(Slot::time_series);
        return run.ops.pelzot_op(run.request.lu, timeseries.name, timeseries.unit, run.c, MAXATB, MAXPTS, run.grid,
                                 run.cov, run.atrb) != 0
                   ? coverage_failed
                   : coverage_done;
    }
};

}  // namespace

// Returns the same object on each call; it lives until the program ends.
const CoverageOption& zones_option() {
    static const ZonesOption driver;
    return driver;
}

}  // namespace converter
