// Coverage option 7: contours of a gridded value in map view or on a
// normalized row or column profile.
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

class ContourOption final : public CoverageOption {
public:
    // Runs before the grid arrays are laid out, so run.x is still empty here. The start indices
    // and sizes land in run.g.contour, and read and create turn them into slices later.
    int reserve(CoverageRun& run) const override {
        say(" .....Allocating space for contour terms...");
        return run.ops.conall_op(run.request.lu, LENX, run.orient, run.grid, run.sum, run.g.contour);
    }

    int read(CoverageRun& run) const override {
        const CoverageRequest& rq = run.request;
        FileSlot& contour = run.file(Slot::contour_data);
        FileSlot& control = run.file(Slot::contour_control);
        return run.ops.conrp1_op(rq.lu, contour.name, contour.unit, control.name, control.unit, rq.params_name,
                                 run.grid, run.cov, run.x.real(run.g.contour.lcbudt));
    }

    // Orientations of 0 or less and 4 share the single-layer map view, 1 and 2 are profiles, 3 is
    // refused, and 5 and the remaining values differ here only in the line they print.
    int create(CoverageRun& run) const override {
        const std::int64_t o = run.orientation;
        const std::string& c = run.c;
        if (o <= 0 || o == 4) {
            say(" .....Creating Mapview Single Model Layer Contour Coverage " + c);
        } else if (o == 1 || o == 2) {
            say((o == 1 ? " .....Creating Vertical Row Profile Contour coverage "
                        : " .....Creating Vertical Column Profile Contour coverage ") +
                c);
            // The section is made under cx before the contours are; if it fails, pelcon is not
            // called.
            if (run.normalized_section(run.cx) != 0) return coverage_failed;
        } else if (o == 3) {
            return run.refuse(" .....No Vertical Particle Profile Contour coverage availble", false);
        } else if (o == 5) {
            say(" .....Creating Mapview Specified Ibound Value Contour Coverage " + c);
        } else {
            say(" .....Creating Uppermost Active Cell of Cell-By-Cell Flow Terms Info File " + c);
        }
        const ContourTables& t = run.g.contour;
        const Slices& x = run.x;
        // A slice reaches to the next start index, so an empty node table would show its
        // neighbour's words: with maxxnd 0 and lcxnod equal to lcynod, x.real(lcxnod) returns the
        // ynod words. first_words cuts that to nothing.
        const ContourMesh mesh{.maxrow = t.maxrow,
                               .maxcol = t.maxcol,
                               .maxxnd = t.maxxnd,
                               .maxynd = t.maxynd,
                               .ibrm = x.ints(t.lcibrm),
                               .mbnd = x.ints(t.lcmbnd),
                               .cntr = x.real(t.lccntr),
                               .xnod = first_words(x.real(t.lcxnod), t.maxxnd),
                               .ynod = first_words(x.real(t.lcynod), t.maxynd)};
        // Folding each nonzero result into coverage_failed keeps a routine's code of 2 from
        // reading as coverage_refused.
        return run.ops.pelcon_op(run.request.lu, c, run.grid, run.cov, x.real(t.lcbudt), mesh) != 0 ? coverage_failed
                                                                                                   : coverage_done;
    }
};

}  // namespace

const CoverageOption& contour_option() {
    static const ContourOption driver;
    return driver;
}

}  // namespace converter
