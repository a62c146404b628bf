#pragma once
// A small gridded model built in memory for the tracking tests: uniform
// column and row widths, layers of uniform elevation (IGRID 1) and every
// array of one time step's flow field, all zero flows to start with.
#include <cstdint>
#include <vector>

#include "tracker/engine/cell_tracking.hpp"
#include "tracker/flowmodel/flow_field.hpp"

namespace flowtrack_test {

struct GridModel {
    int ncol, nrow, nlay, ncbl;
    std::vector<std::int32_t> laycon, ncon, ibound, start;
    std::vector<float> ztop, zbot, xf, yf, delr, delc, por, head, qx, qy, qz, qss, qsto;
    float hdry = -1.0E20f;

    // Layers of thickness `dz` stacked from `top` down; `beds` (one per
    // layer, 0 none) gives the thickness of the confining bed below each.
    GridModel(int ncol_, int nrow_, int nlay_, float dx, float dy, float top, float dz,
              std::vector<float> beds = {}, float porosity = 0.25f)
        : ncol(ncol_), nrow(nrow_), nlay(nlay_), ncbl(0) {
        beds.resize(static_cast<std::size_t>(nlay), 0.0f);
        laycon.assign(nlay, 0);
        ncon.assign(nlay, 0);
        for (int k = 0; k < nlay; ++k)
            if (beds[k] > 0.0f) ncon[k] = ++ncbl;
        float z = top;
        for (int k = 0; k < nlay; ++k) {
            ztop.push_back(z);
            zbot.push_back(z - dz);
            z = z - dz - beds[k];
        }
        delr.assign(ncol, dx);
        delc.assign(nrow, dy);
        for (int j = 0; j < ncol; ++j) xf.push_back(dx * static_cast<float>(j + 1));
        yf.assign(nrow, 0.0f);
        float y = 0.0f;
        for (int i = nrow - 1; i >= 0; --i) {
            y += dy;
            yf[i] = y;
        }
        const std::size_t nodes = static_cast<std::size_t>(ncol) * nrow * nlay;
        ibound.assign(nodes, 1);
        head.assign(nodes, 0.0f);
        por.assign(static_cast<std::size_t>(ncol) * nrow * (nlay + ncbl), porosity);
        qss.assign(nodes, 0.0f);
        qsto.assign(nodes, 0.0f);
        qx.assign(tracker::qx_size(ncol, nrow, nlay), 0.0f);
        qy.assign(tracker::qy_size(ncol, nrow, nlay), 0.0f);
        qz.assign(tracker::qz_size(ncol, nrow, nlay), 0.0f);
        start.assign(16, 0);
    }

    std::size_t n(int j, int i, int k) const { return tracker::cell_at(j, i, k, ncol, nrow); }
    float& QX(int j, int i, int k) { return qx[tracker::qx_at(j, i, k, ncol, nrow)]; }
    float& QY(int j, int i, int k) { return qy[tracker::qy_at(j, i, k, ncol, nrow)]; }
    float& QZ(int j, int i, int k) { return qz[tracker::qz_at(j, i, k, ncol, nrow)]; }
    std::int32_t& IB(int j, int i, int k) { return ibound[n(j, i, k)]; }
    float& HEAD(int j, int i, int k) { return head[n(j, i, k)]; }
    float& QSS(int j, int i, int k) { return qss[n(j, i, k)]; }
    // Porosity of confining bed `bed` (1-based) at column J, row I.
    float& bed_porosity(int j, int i, int bed) { return por[n(j, i, nlay + bed)]; }

    tracker::GridGeometry geometry() const {
        tracker::GridGeometry g;
        g.IGRID = 1;
        g.NCOL = ncol;
        g.NROW = nrow;
        g.NLAY = nlay;
        g.NLAYCB = nlay + ncbl;
        g.LENZ = nlay;
        g.LAYCON = laycon;
        g.NCON = ncon;
        g.ZBOT = zbot;
        g.ZTOP = ztop;
        g.XF = xf;
        g.YF = yf;
        g.DELR = delr;
        g.DELC = delc;
        g.POROSITY = por;
        return g;
    }
    tracker::FlowFieldView flow() const {
        tracker::FlowFieldView f;
        f.IBOUND = ibound;
        f.HEAD = head;
        f.QX = qx;
        f.QY = qy;
        f.QZ = qz;
        f.QSS = qss;
        f.QSTO = qsto;
        f.HDRY = hdry;
        return f;
    }
    void flip() { tracker::flipq(qx, qy, qz, ncol, nrow, nlay); }
};

// A particle in cell (J, I, K) at (x, y, local z), time t.
inline tracker::ParticleState particle_at(int number, int j, int i, int k, float x, float y,
                                          float zl, float t = 0.0f) {
    tracker::ParticleState p;
    p.particle = number;
    p.J = j;
    p.I = i;
    p.K = k;
    p.x = x;
    p.y = y;
    p.zl = zl;
    p.time = t;
    return p;
}

}  // namespace flowtrack_test
