#pragma once
// The arrays of a test run held in vectors of the test's own, and the run's
// views onto them, as the master-array layout would give them.
#include <cstdint>
#include <vector>

#include "tracker/run/run_arrays.hpp"

namespace testing_support {

struct RunArrayStore {
    int ncol = 0, nrow = 0, nlay = 0;
    std::vector<float> qx, qy, qz, por, xf, delr, yf, delc, zbot, ztop, delz, head, buff, delzcb;
    std::vector<std::int32_t> ibound, laycon, ncon, pkflags, zone;
    std::vector<float> qss, qsto, wel{0}, drn{0}, riv{0}, ghb{0}, str{0}, rech, perlen, tsmult;
    std::vector<std::int32_t> irch, counts, nstp;
    std::vector<float> xp, yp, zp, zlp, tslot;
    std::vector<std::int32_t> jp, ip, kp, start;

    RunArrayStore(int c, int r, int l) : ncol(c), nrow(r), nlay(l) {}

    // Every view of the run on these vectors; the number of stress periods
    // is the length of NSTP, HDRY -1.0E30 and HNOFLO 999.
    tracker::RunArrays views() {
        tracker::RunArrays a;
        a.ncol = ncol;
        a.nrow = nrow;
        a.nlay = nlay;
        a.qx = qx;
        a.qy = qy;
        a.qz = qz;
        a.porosity = por;
        a.ibound = ibound;
        a.xf = xf;
        a.delr = delr;
        a.yf = yf;
        a.delc = delc;
        a.zbot = zbot;
        a.ztop = ztop;
        a.delz = delz;
        a.head = head;
        a.buff = buff;
        a.laycon = laycon;
        a.ncon = ncon;
        a.delzcb = delzcb;
        a.pkflags = pkflags;
        a.xp = xp;
        a.yp = yp;
        a.zp = zp;
        a.zlp = zlp;
        a.tslot = tslot;
        a.jp = jp;
        a.ip = ip;
        a.kp = kp;
        a.qss = qss;
        a.qsto = qsto;
        a.lists.wel = wel;
        a.lists.drn = drn;
        a.lists.riv = riv;
        a.lists.ghb = ghb;
        a.lists.str = str;
        a.rech = rech;
        a.irch = irch;
        a.counts = counts;
        a.start_cells = start;
        a.steps.perlen = perlen;
        a.steps.nstp = nstp;
        a.steps.tsmult = tsmult;
        a.steps.nper = static_cast<int>(nstp.size());
        a.zone = zone;
        a.hdry = -1.0E30f;
        a.hnoflo = 999.0f;
        return a;
    }
};

}  // namespace testing_support
