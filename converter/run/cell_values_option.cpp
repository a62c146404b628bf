// Coverage option 6: cell-by-cell values (heads, drawdowns, flows, budget
// terms, gridded arrays, stream reaches, sensitivities), chosen by the term
// code, in map view, on a profile or along a particle path.
#include "converter/framework/master_array.hpp"
#include "converter/run/coverage_option.hpp"

namespace converter {
namespace {

class CellValuesOption final : public CoverageOption {
public:
    int reserve(CoverageRun& run) const override {
        if (run.orientation == 3 && run.reserve_pathline_table() != 0) return 1;
        const int lu = run.request.lu;
        const int nlay = run.grid.nlay, nrow = run.grid.nrow, ncol = run.grid.ncol;
        TableStarts& g = run.g;
        if (run.code <= 1 || run.code == 2) {
            const bool heads = run.code <= 1;
            say(heads ? " .....Allocating space for cell-by-cell head terms..."
                      : " .....Allocating space for cell-by-cell drawdown terms...");
            FileSlot& f = run.file(heads ? Slot::head : Slot::drawdown);
            FileSlot& control = run.file(heads ? Slot::head_control : Slot::drawdown_control);
            return run.ops.hedall_op(f.name, f.unit, control.name, control.unit, lu, LENX, nlay, nrow, ncol, run.sum,
                                     g.lchead);
        }
        if (run.code == 3) {
            say(" .....Allocating space for cell-by-cell flow terms...");
            return run.ops.cbcall_op(lu, LENX, nlay, nrow, ncol, run.sum, g.flows);
        }
        if (run.code == 14) {
            say(" .....Allocating space for miscellaneous gridded terms...");
            return run.ops.arrall_op(lu, LENX, nlay, nrow, ncol, run.sum, g.lcbudt);
        }
        if (run.code == 15) {
            say(" .....Allocating space for segment and reach terms...");
            FileSlot& stream = run.file(Slot::stream);
            return run.ops.strall_op(lu, LENX, stream.name, stream.unit, run.sum, g.maxstm, g.lcbudt);
        }
        if (run.code == 16) {
            say(" .....Allocating space for cell-by-cell sensitivity terms...");
            FileSlot& sensit = run.file(Slot::sensit);
            FileSlot& control = run.file(Slot::sensit_control);
            return run.ops.senall_op(sensit.name, sensit.unit, control.name, control.unit, lu, LENX, nlay, nrow, ncol,
                                     run.sum, g.lcbudt);
        }
        say(" .....Allocating space for cell-by-cell budget terms...");
        return run.ops.budall_op(lu, LENX, nlay, nrow, ncol, run.sum, g.lcbudt);
    }

    int read(CoverageRun& run) const override {
        const CoverageRequest& rq = run.request;
        const auto budt = run.x.real(run.g.lcbudt);
        if (run.code <= 1) return run.read_heads(run.file(Slot::head), run.file(Slot::head_control));
        if (run.code == 2) return run.read_heads(run.file(Slot::drawdown), run.file(Slot::drawdown_control));
        if (run.code == 3) return run.read_flows();
        if (run.code == 14) {
            FileSlot& array = run.file(Slot::array);
            FileSlot& control = run.file(Slot::array_control);
            return run.ops.arrrp1_op(rq.lu, array.name, array.unit, control.name, control.unit, run.grid, run.cov,
                                     budt);
        }
        if (run.code == 15) {
            FileSlot& stream = run.file(Slot::stream);
            return run.ops.strrp1_op(rq.lu, stream.name, stream.unit, run.g.maxstm, run.cov, run.reaches());
        }
        if (run.code == 16) {
            FileSlot& sensit = run.file(Slot::sensit);
            FileSlot& control = run.file(Slot::sensit_control);
            return run.ops.senrp1_op(rq.lu, sensit.name, sensit.unit, control.name, control.unit, rq.params_name,
                                     run.grid, run.cov, budt);
        }
        FileSlot& budget = run.file(Slot::budget);
        FileSlot& control = run.file(Slot::budget_control);
        return run.ops.budrp1_op(rq.lu, budget.name, budget.unit, control.name, control.unit, rq.params_name,
                                 run.grid, run.cov, budt);
    }

    int create(CoverageRun& run) const override {
        const std::string name = run.orientation == 3 ? run.cx : run.c;
        if (announce(run) != 0) return coverage_failed;
        return tables(run, name) != 0 ? coverage_failed : coverage_done;
    }

private:
    // The screen line of the orientation, and the cross section or particle
    // path that a profile draws first (0 or 1).
    static int announce(CoverageRun& run) {
        const std::int64_t o = run.orientation;
        const std::string& c = run.c;
        if (o <= 0) {
            say(" .....Creating Cell-By-Cell Terms Info File " + c);
        } else if (o == 1 || o == 2) {
            say(o == 1 ? " .....Creating vertical row profile coverage for cell-by-cell terms"
                       : " .....Creating vertical column profile coverage for cell-by-cell terms");
            return run.cross_section(c);
        } else if (o == 3) {
            say(" .....Creating vertical particle profile coverage for cell-by-cell terms");
            if (run.particle_profile() != 0) return 1;
            return run.cross_section(run.cx);
        } else if (o == 4) {
            say(" .....Creating Single Model Layer of Cell-By-Cell Terms Info File " + c);
        } else if (o == 5) {
            say(" .....Creating Specified Ibound Value of Cell-By-Cell Terms Info File " + c);
        } else {
            say(" .....Creating Uppermost Active Cell of Cell-By-Cell Terms Info File " + c);
        }
        return 0;
    }

    // The cell-value table of the term code (0 or 1).
    static int tables(const CoverageRun& run, const std::string& n) {
        // The tables of a particle path follow its cells.
        const std::span<const std::int32_t> path = run.path.column_row;
        const int lu = run.request.lu;
        const TableStarts& g = run.g;
        const Slices& x = run.x;
        if (run.code <= 2)
            return run.ops.pelhed_op(lu, n, run.grid, run.cov, path, x.real(g.lchead));
        if (run.code == 3)
            return run.ops.pelcbc_op(lu, n, run.grid, run.cov, path, run.cell_flows());
        if (run.code == 14)
            return run.ops.pelarr_op(lu, n, run.grid, run.cov, path, x.real(g.lcbudt));
        if (run.code == 15)
            return run.ops.pelstr_op(lu, n, g.maxstm, run.grid, run.reaches());
        return run.ops.pelbud_op(lu, n, run.grid, run.cov, path, x.real(g.lcbudt));
    }
};

}  // namespace

const CoverageOption& cell_values_option() {
    static const CellValuesOption driver;
    return driver;
}

}  // namespace converter
