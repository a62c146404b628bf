/*
 * Turns the array offsets and sizes fixed at start-up into the spans through which the run reaches
 * its storage. driver_arrays has to come first: it pairs each offset of the layout with an element
 * count, and grid_geometry then passes on some of those same spans beside copied grid sizes. Both
 * results look at one storage, so values written through one are seen through the other.
 */
#include "tracker/run/run_arrays.hpp"

#include "tracker/flowmodel/flow_field.hpp"

namespace tracker {

// The lengths are worked out again here from the sizes in d, so they must agree with the room that
// start-up gave each array.
RunArrays driver_arrays(const Idat1& d, const StartupResult& start) {
    const Layout& l = start.layout;
    const std::size_t ncol = static_cast<std::size_t>(d.ncol), nrow = static_cast<std::size_t>(d.nrow),
                      nlay = static_cast<std::size_t>(d.nlay);
    const std::size_t nodes = ncol * nrow * nlay;
    const std::size_t np = static_cast<std::size_t>(d.npartmax);
    const std::size_t nper = static_cast<std::size_t>(d.nper);
    const std::size_t nzdim = static_cast<std::size_t>(d.nzdim);
    // A list with no entries still gets a view of one word: lenwel = 0 gives a span of length 1,
    // not an empty one.
    auto list_len = [](int words) { return static_cast<std::size_t>(words > 0 ? words : 1); };
    RunArrays a;
    a.ncol = d.ncol;
    a.nrow = d.nrow;
    a.nlay = d.nlay;
    a.qx = a_real(l.lcqx, qx_size(d.ncol, d.nrow, d.nlay));
    a.qy = a_real(l.lcqy, qy_size(d.ncol, d.nrow, d.nlay));
    a.qz = a_real(l.lcqz, qz_size(d.ncol, d.nrow, d.nlay));
    // With 10 columns, 5 rows, 3 layers and 1 confining bed this view holds 10 * 5 * 4 = 200
    // values.
    a.porosity = a_real(l.lcporo, ncol * nrow * static_cast<std::size_t>(d.nlay + d.ncbl));
    a.ibound = a_int(l.lcibou, nodes);
    a.xf = a_real(l.lcxf, ncol);
    a.delr = a_real(l.lcdelr, ncol);
    a.yf = a_real(l.lcyf, nrow);
    a.delc = a_real(l.lcdelc, nrow);
    a.zbot = a_real(l.lczbot, nzdim);
    a.ztop = a_real(l.lcztop, nzdim);
    a.delz = a_real(l.lcdelz, nlay);
    a.head = a_real(l.lchead, nodes);
    a.buff = a_real(l.lcbuff, nodes);
    a.laycon = a_int(l.lclaycon, nlay);
    a.ncon = a_int(l.lcncon, nlay);
    a.delzcb = a_real(l.lcdelzcb, nlay);
    a.pkflags = a_int(l.lcpkflg, nodes);
    a.iunit = start.iunit;
    a.xp = a_real(l.lcxp, np);
    a.yp = a_real(l.lcyp, np);
    a.zp = a_real(l.lczp, np);
    a.zlp = a_real(l.lczlp, np);
    a.tslot = a_real(l.lctslot, np);
    a.jp = a_int(l.lcjp, np);
    a.ip = a_int(l.lcip, np);
    a.kp = a_int(l.lckp, np);
    a.qss = a_real(l.lcqss, nodes);
    a.qsto = a_real(l.lcqsto, nodes);
    a.lists.wel = a_real(l.lcwel, list_len(d.lenwel));
    a.lists.drn = a_real(l.lcdrn, list_len(d.lendrn));
    a.lists.riv = a_real(l.lcriv, list_len(d.lenriv));
    a.lists.ghb = a_real(l.lcghb, list_len(d.lenghb));
    a.lists.str = a_real(l.lcstr, list_len(d.lenstr));
    a.rech = a_real(l.lcrech, ncol * nrow);
    a.irch = a_int(l.lcirch, ncol * nrow);
    a.counts = a_int(l.lclstcnt, static_cast<std::size_t>(d.nlstcnt > 0 ? d.nlstcnt : 10));
    a.start_cells = a_int(l.lcstcel, np);
    a.steps.perlen = a_real(l.lcperlen, nper);
    a.steps.nstp = a_int(l.lcnstp, nper);
    a.steps.tsmult = a_real(l.lctsmult, nper);
    a.steps.nper = d.nper;
    a.zone = a_int(l.lczone, nodes);
    a.hdry = start.hdry;
    a.hnoflo = start.hnoflo;
    a.version = start.version;
    // Shorter text is filled with blanks and longer text is cut.
    a.version.resize(80, ' ');
    return a;
}

// The sizes are copied at the call, so d must already hold its final values.
GridGeometry grid_geometry(const RunArrays& a, const Idat1& d) {
    GridGeometry g;
    g.IGRID = d.igrid;
    g.NCOL = d.ncol;
    g.NROW = d.nrow;
    g.NLAY = d.nlay;
    g.NLAYCB = d.nlay + d.ncbl;
    g.LENZ = d.nzdim;
    g.LAYCON = a.laycon;
    g.NCON = a.ncon;
    g.ZBOT = a.zbot;
    g.ZTOP = a.ztop;
    g.XF = a.xf;
    g.YF = a.yf;
    g.DELR = a.delr;
    g.DELC = a.delc;
    g.POROSITY = a.porosity;
    g.IBOUND = a.ibound;
    return g;
}

}  // namespace tracker
