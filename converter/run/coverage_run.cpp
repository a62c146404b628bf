#include "converter/run/coverage_run.hpp"

#include <algorithm>
#include <climits>
#include <span>
#include <string_view>
#include <vector>

#include "converter/framework/kvtext.hpp"
#include "converter/framework/xcmn.hpp"
#include "platform/units.hpp"

namespace converter {

const CoverageOps& coverage_ops() {
    static const CoverageOps ops{
        &disall, &disrp1, &disbas,                                                    //
        &conall, &conrp1, &pelcon, &pelcrs, &pelnor, &pelgrd,                         //
        &lnsall, &endall, &timall, &zotall, &pellns, &pelprt, &pelend, &peltim,       //
        &zotrp1, &pelzot,                                                             //
        &hedall, &hedrp1, &pelhed, &cbcall, &cbcrp1, &pelcbc, &arrall, &arrrp1,       //
        &pelarr, &budall, &budrp1, &pelbud, &strall, &strrp1, &pelstr, &senall,       //
        &senrp1, &velall, &velrp1, &pelvel,
    };
    return ops;
}

namespace {

void say(std::string_view line) { write_text(platform::screen_unit, line); }

int as_int(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// The start indices and sizes that the allocators hand back (0: not handed
// out in this run).
struct Layout {
    std::int64_t lcatrb = 0, lchead = 0, lcchdb = 0, lcfffb = 0, lcflfb = 0, lcfrfb = 0, lcbudt = 0;
    std::int64_t lccntr = 0, lcxnod = 0, lcynod = 0, lcibrm = 0, lcmbnd = 0, lcporo = 0;
    std::int64_t maxstm = 0, maxcol = 0, maxrow = 0, maxxnd = 0, maxynd = 0, maxnum = 0;
    std::int64_t laycon = 0, laycbd = 0, lcdelx = 0, lcibou = 0, lcrwcl = 0, lczbot = 0, lcztop = 0,
                 lczcon = 0;

    std::vector<std::int64_t> starts() const {
        return {lcatrb, lchead, lcchdb, lcfffb, lcflfb, lcfrfb, lcbudt, lccntr, lcxnod, lcynod, lcibrm,
                lcmbnd, lcporo, laycon, laycbd, lcdelx, lcibou, lcrwcl, lczbot, lcztop, lczcon};
    }
};

// The slices of XCMN that the routines receive: each table reaches from its
// start index to the next start index handed out (the last one to ISUM), so
// a routine sees exactly the words its table was given.
class Slices {
public:
    Slices(std::vector<std::int64_t> starts, std::int64_t end) : end_(std::min(end, LENX + 1)) {
        for (std::int64_t s : starts)
            if (s >= 1 && s < end_) starts_.push_back(s);
        std::sort(starts_.begin(), starts_.end());
    }
    std::span<float> real(std::int64_t start) const {
        const std::size_t n = words(start);
        return n == 0 ? std::span<float>() : x_real(start, n);
    }
    std::span<std::int32_t> ints(std::int64_t start) const {
        const std::size_t n = words(start);
        return n == 0 ? std::span<std::int32_t>() : x_int(start, n);
    }

private:
    std::size_t words(std::int64_t start) const {
        if (start < 1 || start >= end_) return 0;
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), start);
        return static_cast<std::size_t>((next == starts_.end() ? end_ : *next) - start);
    }
    std::vector<std::int64_t> starts_;
    std::int64_t end_;
};

}  // namespace

int dispatch(const std::string& ln, int lu, const std::string& coverage, const std::string& params_name,
             FileSlots& slots, std::int64_t option, std::int64_t orientation, std::int64_t code, int nlay,
             int nrow, int ncol, int ncbl, int nper) {
    return dispatch(ln, lu, coverage, params_name, slots, option, orientation, code, nlay, nrow, ncol, ncbl,
                    nper, coverage_ops());
}

int dispatch(const std::string& ln, int lu, const std::string& coverage, const std::string& params_name,
             FileSlots& slots, std::int64_t option, std::int64_t orientation, std::int64_t code, int nlay,
             int nrow, int ncol, int ncbl, int nper, const CoverageOps& ops) {
    constexpr int failed = dispatch_failed;
    std::int64_t& sum = isum();
    const std::span<float> cov = covpmr();
    Layout g;
    // The coverage name C and the cross-section coverage name CX.
    const std::string c = first_word(coverage);
    const std::string cx = c + "xs";
    FileSlot& dis = slots[Slot::dis];
    FileSlot& bas = slots[Slot::bas6];
    FileSlot& budget = slots[Slot::budget];
    FileSlot& budget_ctl = slots[Slot::budget_control];
    FileSlot& endpoint = slots[Slot::endpoint];
    FileSlot& pathline = slots[Slot::pathline];
    FileSlot& timeseries = slots[Slot::time_series];
    FileSlot& head = slots[Slot::head];
    FileSlot& head_ctl = slots[Slot::head_control];
    FileSlot& drawdown = slots[Slot::drawdown];
    FileSlot& drawdown_ctl = slots[Slot::drawdown_control];
    FileSlot& array = slots[Slot::array];
    FileSlot& array_ctl = slots[Slot::array_control];
    FileSlot& contour = slots[Slot::contour_data];
    FileSlot& contour_ctl = slots[Slot::contour_control];
    FileSlot& stream = slots[Slot::stream];
    FileSlot& por = slots[Slot::por];
    FileSlot& por_ctl = slots[Slot::por_control];
    FileSlot& sensit = slots[Slot::sensit];
    FileSlot& sensit_ctl = slots[Slot::sensit_control];
    const int orient = as_int(orientation);

    // Option allocation.
    const auto pathline_table = [&] {
        say(" .....Allocating space for pathline coverage...");
        return ops.lnsall_op(lu, LENX, MAXATB, MAXPTS, sum, g.lcatrb);
    };
    if (option <= 1 && pathline_table() != 0) return failed;
    if (option == 2) {
        say(" .....Allocating space for ending/starting point coverage");
        if (ops.endall_op(lu, LENX, MAXATB, MAXPTS, sum, g.lcatrb) != 0) return failed;
    }
    if (option == 3) {
        say(" .....Allocating space for time-series point coverage");
        if (ops.timall_op(lu, LENX, MAXATB, MAXPTS, sum, g.lcatrb) != 0) return failed;
    }
    if (option == 4) {
        say(" .....Allocating space for Zones_of_transport coverage");
        if (ops.zotall_op(lu, LENX, MAXATB, MAXPTS, sum, g.lcatrb) != 0) return failed;
    }
    if ((option == 5 || option == 6) && orientation == 3 && pathline_table() != 0) return failed;
    if (option == 6) {
        int status = 0;
        if (code <= 1) {
            say(" .....Allocating space for cell-by-cell head terms...");
            status = ops.hedall_op(head.name, head.unit, head_ctl.name, head_ctl.unit, lu, LENX, nlay, nrow, ncol,
                                   sum, g.lchead);
        } else if (code == 2) {
            say(" .....Allocating space for cell-by-cell drawdown terms...");
            status = ops.hedall_op(drawdown.name, drawdown.unit, drawdown_ctl.name, drawdown_ctl.unit, lu, LENX,
                                   nlay, nrow, ncol, sum, g.lchead);
        } else if (code == 3) {
            say(" .....Allocating space for cell-by-cell flow terms...");
            status = ops.cbcall_op(lu, LENX, nlay, nrow, ncol, sum, g.lcchdb, g.lcfffb, g.lcflfb, g.lcfrfb);
        } else if (code == 14) {
            say(" .....Allocating space for miscellaneous gridded terms...");
            status = ops.arrall_op(lu, LENX, nlay, nrow, ncol, sum, g.lcbudt);
        } else if (code == 15) {
            say(" .....Allocating space for segment and reach terms...");
            status = ops.strall_op(lu, LENX, stream.name, stream.unit, sum, g.maxstm, g.lcbudt);
        } else if (code == 16) {
            say(" .....Allocating space for cell-by-cell sensitivity terms...");
            status = ops.senall_op(sensit.name, sensit.unit, sensit_ctl.name, sensit_ctl.unit, lu, LENX, nlay, nrow,
                                   ncol, sum, g.lcbudt);
        } else {
            say(" .....Allocating space for cell-by-cell budget terms...");
            status = ops.budall_op(lu, LENX, nlay, nrow, ncol, sum, g.lcbudt);
        }
        if (status != 0) return failed;
    }
    if (option == 7) {
        say(" .....Allocating space for contour terms...");
        if (ops.conall_op(lu, LENX, orient, nlay, nrow, ncol, sum, g.maxcol, g.maxrow, g.maxxnd, g.maxynd,
                          g.lcbudt, g.lccntr, g.lcxnod, g.lcynod, g.lcibrm, g.lcmbnd) != 0)
            return failed;
    }
    if (option == 8) {
        say(" .....Allocating space for cell-by-cell flow vector terms...");
        if (ops.velall_op(lu, LENX, nlay, nrow, ncol, MAXATB, MAXPTS, g.maxnum, sum, g.lcchdb, g.lcfffb,
                          g.lcflfb, g.lcfrfb, g.lchead, g.lcporo, g.lcatrb) != 0)
            return failed;
    }

    // Grid arrays.
    say(" .....Allocating space for discretization terms...");
    if (ops.disall_op(lu, LENX, MAXPMR, nlay, nrow, ncol, ncbl, nper, sum, LCCVPR, g.laycon, g.laycbd, g.lcdelx,
                      g.lcibou, g.lcrwcl, g.lczbot, g.lcztop, g.lczcon) != 0)
        return failed;
    const Slices x(g.starts(), sum);
    const auto laycon = x.ints(g.laycon);
    const auto delx = x.real(g.lcdelx);
    const auto ibound = x.ints(g.lcibou);
    const auto rwcl = x.ints(g.lcrwcl);
    const auto zbot = x.real(g.lczbot);
    const auto ztop = x.real(g.lcztop);
    const auto zcon = x.real(g.lczcon);
    const auto atrb = x.real(g.lcatrb);
    // Tables whose size the data decide may be empty; their start index then
    // equals the next table's, so they are cut to their own size.
    const auto first = [](std::span<float> s, std::int64_t words) {
        const auto n = std::clamp<std::int64_t>(words, 0, static_cast<std::int64_t>(s.size()));
        return s.first(static_cast<std::size_t>(n));
    };
    const auto reaches = first(x.real(g.lcbudt), words_times(11, g.maxstm));
    say(" ......Reading data arrays...");
    if (ops.disrp1_op(ln, lu, dis.name, dis.unit, as_int(option), orient, nlay, nrow, ncol, ncbl, MAXPMR, cov,
                      laycon, delx, zbot, ztop, zcon) != 0)
        return failed;
    say(" ......Reading IBOUND arrays...");
    if (ops.disbas_op(ln, lu, bas.name, bas.unit, nlay, nrow, ncol, MAXPMR, cov, ibound) != 0) return failed;

    // Option readers.
    const auto read_heads = [&](const FileSlot& file, const FileSlot& control) {
        return ops.hedrp1_op(ln, lu, file.name, file.unit, control.name, control.unit, nlay, nrow, ncol, MAXPMR,
                             cov, x.real(g.lchead));
    };
    const auto read_flows = [&] {
        return ops.cbcrp1_op(ln, lu, budget.name, budget.unit, budget_ctl.name, budget_ctl.unit, MAXPMR, nlay,
                             nrow, ncol, cov, x.real(g.lcchdb), x.real(g.lcfffb), x.real(g.lcflfb),
                             x.real(g.lcfrfb));
    };
    if (option == 4) {
        if (ops.zotrp1_op(lu, timeseries.name, timeseries.unit, endpoint.name, endpoint.unit, MAXATB, MAXPTS, MAXPMR,
                          nlay, nrow, ncol, cov, atrb) != 0)
            return failed;
    }
    if (option == 6) {
        int status = 0;
        if (code <= 1) {
            status = read_heads(head, head_ctl);
        } else if (code == 2) {
            status = read_heads(drawdown, drawdown_ctl);
        } else if (code == 3) {
            status = read_flows();
        } else if (code == 14) {
            status = ops.arrrp1_op(ln, lu, array.name, array.unit, array_ctl.name, array_ctl.unit, MAXPMR, nlay,
                                   nrow, ncol, cov, x.real(g.lcbudt));
        } else if (code == 15) {
            status = ops.strrp1_op(ln, lu, stream.name, stream.unit, MAXPMR, g.maxstm, cov, reaches);
        } else if (code == 16) {
            status = ops.senrp1_op(ln, lu, sensit.name, sensit.unit, sensit_ctl.name, sensit_ctl.unit, params_name,
                                   MAXPMR, nlay, nrow, ncol, cov, x.real(g.lcbudt));
        } else {
            status = ops.budrp1_op(ln, lu, budget.name, budget.unit, budget_ctl.name, budget_ctl.unit, params_name,
                                   MAXPMR, nlay, nrow, ncol, cov, x.real(g.lcbudt));
        }
        if (status != 0) return failed;
    }
    if (option == 7) {
        if (ops.conrp1_op(ln, lu, contour.name, contour.unit, contour_ctl.name, contour_ctl.unit, params_name,
                          MAXPMR, cov, nlay, nrow, ncol, x.real(g.lcbudt)) != 0)
            return failed;
    }
    if (option == 8) {
        if (ops.velrp1_op(ln, lu, por.name, por.unit, por_ctl.name, por_ctl.unit, nlay, nrow, ncol, MAXPMR, cov,
                          x.real(g.lcporo)) != 0)
            return failed;
        if (read_heads(head, head_ctl) != 0) return failed;
        if (read_flows() != 0) return failed;
    }

    // Creators.
    const auto cross_section = [&](const std::string& name) {
        return ops.pelcrs_op(lu, name, MAXPMR, nlay, nrow, ncol, delx, cov, rwcl, ibound, laycon, ztop, zbot,
                             zcon);
    };
    const auto normalized_section = [&](const std::string& name) {
        return ops.pelnor_op(lu, name, MAXPMR, nlay, nrow, ncol, delx, cov, rwcl, ibound, laycon, ztop, zbot,
                             zcon);
    };
    const auto particle_profile = [&] {
        return ops.pelprt_op(lu, pathline.name, pathline.unit, c, MAXATB, MAXPMR, MAXPTS, nlay, nrow, ncol, cov,
                             ibound, zbot, delx, rwcl, atrb);
    };
    const auto refuse = [&](std::string_view line, bool on_listing) {
        say(line);
        if (on_listing) write_text(lu, line);
        return dispatch_refused;
    };

    if (option == 1) {
        const auto pathlines = [&] {
            say(" .....Creating Particle Pathline " + c + " coverage...");
            return ops.pellns_op(lu, pathline.name, pathline.unit, c, MAXATB, MAXPMR, MAXPTS, nlay, nrow, ncol,
                                 delx, cov, ibound, atrb);
        };
        if (orientation == 0) {
            if (pathlines() != 0) return failed;
        } else if (orientation == 3) {
            say(" .....Creating Vertical Profile Particle " + c + " coverage...");
            if (particle_profile() != 0) return failed;
            say(" .....Creating Vertical Profile Cell ");
            if (cross_section(cx) != 0) return failed;
        } else {
            say(" .....Creating Vertical Profile Cell " + cx + "  coverage...");
            if (cross_section(cx) != 0) return failed;
            if (pathlines() != 0) return failed;
        }
    } else if (option == 2) {
        say(" .....Creating Particle Endpoint " + c + " Mapview coverage...");
        if (ops.pelend_op(lu, endpoint.name, endpoint.unit, c, MAXPMR, nlay, nrow, ncol, delx, cov, ibound) != 0)
            return failed;
    } else if (option == 3) {
        const bool profile = orientation == 1 || orientation == 2;
        if (profile) {
            say(" .....Creating Vertical Profile Cell " + cx + "  coverage...");
            if (cross_section(cx) != 0) return failed;
        }
        say(" .....Creating Particle Time-series " + c + " coverage...");
        if (ops.peltim_op(lu, timeseries.name, timeseries.unit, c, MAXATB, MAXPMR, MAXPTS, nlay, nrow, ncol, delx,
                          cov, ibound, atrb) != 0)
            return failed;
        if (profile && cross_section(cx) != 0) return failed;
    } else if (option == 4) {
        if (orientation <= 0) {
            say(" .....Creating ZOT " + c + " Mapview coverage...");
        } else if (orientation == 1 || orientation == 2) {
            say(" .....Creating ZOT " + c +
                (orientation == 1 ? " Row vertical profile coverage..." : " Column vertical profile coverage..."));
            if (normalized_section(cx) != 0) return failed;
        } else {
            return refuse(" .....No Vertical Particle Profile ZOT coverage availble yet", false);
        }
        if (ops.pelzot_op(lu, timeseries.name, timeseries.unit, c, MAXATB, MAXPMR, MAXPTS, nlay, nrow, ncol, delx,
                          cov, rwcl, ibound, laycon, ztop, zbot, zcon, atrb) != 0)
            return failed;
    } else if (option == 5) {
        say(" .....Creating model grid " + c + " coverage...");
        if (orientation == 1 || orientation == 2) {
            if (cross_section(c) != 0) return failed;
        } else if (orientation == 3) {
            say(" .....Creating vertical particle profile coverage for cell-by-cell flow terms");
            if (particle_profile() != 0) return failed;
            if (cross_section(cx) != 0) return failed;
        } else {
            if (ops.pelgrd_op(lu, c, MAXPMR, nlay, nrow, ncol, delx, cov, ibound) != 0) return failed;
        }
    } else if (option == 6) {
        std::string n = c;
        if (orientation <= 0) {
            say(" .....Creating Cell-By-Cell Terms Info File " + c);
        } else if (orientation == 1 || orientation == 2) {
            say(orientation == 1 ? " .....Creating vertical row profile coverage for cell-by-cell terms"
                                 : " .....Creating vertical column profile coverage for cell-by-cell terms");
            if (cross_section(c) != 0) return failed;
        } else if (orientation == 3) {
            say(" .....Creating vertical particle profile coverage for cell-by-cell terms");
            if (particle_profile() != 0) return failed;
            n = cx;
            if (cross_section(cx) != 0) return failed;
        } else if (orientation == 4) {
            say(" .....Creating Single Model Layer of Cell-By-Cell Terms Info File " + c);
        } else if (orientation == 5) {
            say(" .....Creating Specified Ibound Value of Cell-By-Cell Terms Info File " + c);
        } else {
            say(" .....Creating Uppermost Active Cell of Cell-By-Cell Terms Info File " + c);
        }
        int status = 0;
        if (code <= 2) {
            status = ops.pelhed_op(lu, n, MAXPMR, nlay, nrow, ncol, cov, rwcl, ibound, laycon, ztop, zbot, zcon,
                                   x.real(g.lchead));
        } else if (code == 3) {
            status = ops.pelcbc_op(lu, n, MAXPMR, nlay, nrow, ncol, cov, rwcl, ibound, laycon, x.real(g.lcchdb),
                                   x.real(g.lcfrfb), x.real(g.lcfffb), x.real(g.lcflfb));
        } else if (code == 14) {
            status = ops.pelarr_op(lu, n, MAXPMR, nlay, nrow, ncol, cov, rwcl, ibound, laycon, x.real(g.lcbudt));
        } else if (code == 15) {
            status = ops.pelstr_op(lu, n, MAXPMR, g.maxstm, nlay, nrow, ncol, cov, laycon, rwcl, ibound, reaches);
        } else {
            status = ops.pelbud_op(lu, n, MAXPMR, nlay, nrow, ncol, cov, rwcl, ibound, laycon, x.real(g.lcbudt));
        }
        if (status != 0) return failed;
    } else if (option == 7) {
        if (orientation <= 0 || orientation == 4) {
            say(" .....Creating Mapview Single Model Layer Contour Coverage " + c);
        } else if (orientation == 1 || orientation == 2) {
            say((orientation == 1 ? " .....Creating Vertical Row Profile Contour coverage "
                                  : " .....Creating Vertical Column Profile Contour coverage ") +
                c);
            if (normalized_section(cx) != 0) return failed;
        } else if (orientation == 3) {
            return refuse(" .....No Vertical Particle Profile Contour coverage availble", false);
        } else if (orientation == 5) {
            say(" .....Creating Mapview Specified Ibound Value Contour Coverage " + c);
        } else {
            say(" .....Creating Uppermost Active Cell of Cell-By-Cell Flow Terms Info File " + c);
        }
        if (ops.pelcon_op(lu, c, MAXPMR, nlay, nrow, ncol, delx, cov, laycon, rwcl, ibound, ztop, zbot,
                          x.real(g.lcbudt), g.maxrow, g.maxcol, g.maxxnd, g.maxynd, x.ints(g.lcibrm),
                          x.ints(g.lcmbnd), x.real(g.lccntr), first(x.real(g.lcxnod), g.maxxnd),
                          first(x.real(g.lcynod), g.maxynd)) != 0)
            return failed;
    } else if (option == 8) {
        if (orientation <= 0 || orientation == 4) {
            say(" .....Creating Mapview for Specified Layer Velocity Vector coverage " + c);
        } else if (orientation == 1 || orientation == 2) {
            say((orientation == 1 ? " .....Creating Vertical Row Profile Velocity Vector coverage "
                                  : " .....Creating Vertical Column Profile Velocity Vector coverage ") +
                c);
            if (cross_section(cx) != 0) return failed;
        } else if (orientation == 3) {
            return refuse(" .....No Vertical Particle Profile Velocity Vector coverage availble yet", true);
        } else if (orientation == 5) {
            say(" .....Creating Mapview for Specified IBOUND Velocity Vector coverage " + c);
        } else {
            say(" .....Creating Mapview for Uppermost Active Cell Velocity Vector coverage " + c);
        }
        // The grid files carry no layer types: every layer is taken as
        // confined, its saturated thickness bounded by the cell top.  The
        // reserved confining-code block is the per-layer table for that.
        const auto laytyp = x.ints(g.laycbd);
        std::fill(laytyp.begin(), laytyp.end(), 0);
        if (ops.pelvel_op(lu, c, g.maxnum, MAXPMR, nlay, nrow, ncol, cov, laytyp, delx, zcon, laycon, rwcl, ibound,
                          x.real(g.lcfrfb), x.real(g.lcfffb), x.real(g.lcflfb), x.real(g.lchead), ztop, zbot, atrb,
                          x.real(g.lcporo)) != 0)
            return failed;
    }
    // Any other option value creates nothing.
    return dispatch_done;
}

}  // namespace converter
