// Coverage option 7: contours of a gridded value in map view or on a
// normalized row or column profile.
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

class ContourOption final : public CoverageOption {
public:
    int reserve(CoverageRun& run) const override {
        say(" .....Allocating space for contour terms...");
        TableStarts& g = run.g;
        return run.ops.conall_op(run.request.lu, LENX, run.orient, run.grid.nlay, run.grid.nrow, run.grid.ncol,
                                 run.sum, g.maxcol, g.maxrow, g.maxxnd, g.maxynd, g.lcbudt, g.lccntr, g.lcxnod,
                                 g.lcynod, g.lcibrm, g.lcmbnd);
    }

    int read(CoverageRun& run) const override {
        const CoverageRequest& rq = run.request;
        FileSlot& contour = run.file(Slot::contour_data);
        FileSlot& control = run.file(Slot::contour_control);
        return run.ops.conrp1_op(rq.lu, contour.name, contour.unit, control.name, control.unit, rq.params_name,
                                 run.grid, run.cov, run.x.real(run.g.lcbudt));
    }

    int create(CoverageRun& run) const override {
        const std::int64_t o = run.orientation;
        const std::string& c = run.c;
        if (o <= 0 || o == 4) {
            say(" .....Creating Mapview Single Model Layer Contour Coverage " + c);
        } else if (o == 1 || o == 2) {
            say((o == 1 ? " .....Creating Vertical Row Profile Contour coverage "
                        : " .....Creating Vertical Column Profile Contour coverage ") +
                c);
            if (run.normalized_section(run.cx) != 0) return coverage_failed;
        } else if (o == 3) {
            return run.refuse(" .....No Vertical Particle Profile Contour coverage availble", false);
        } else if (o == 5) {
            say(" .....Creating Mapview Specified Ibound Value Contour Coverage " + c);
        } else {
            say(" .....Creating Uppermost Active Cell of Cell-By-Cell Flow Terms Info File " + c);
        }
        const TableStarts& g = run.g;
        const Slices& x = run.x;
        return run.ops.pelcon_op(run.request.lu, c, run.grid, run.cov, x.real(g.lcbudt), g.maxrow, g.maxcol,
                                 g.maxxnd, g.maxynd, x.ints(g.lcibrm), x.ints(g.lcmbnd), x.real(g.lccntr),
                                 first_words(x.real(g.lcxnod), g.maxxnd), first_words(x.real(g.lcynod), g.maxynd)) != 0
                   ? coverage_failed
                   : coverage_done;
    }
};

}  // namespace

const CoverageOption& contour_option() {
    static const ContourOption driver;
    return driver;
}

}  // namespace converter
