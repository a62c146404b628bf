#pragma once
// A small flow field in memory (face flows, source/sink array, IBOUND and
// grid widths) for the package readers and the flow-field assembly.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/flowmodel/boundary_packages.hpp"

namespace flowfield_test {

struct Field {
    int ncol, nrow, nlay;
    std::vector<float> qx, qy, qz, qss, qsto, delr, delc, buff, head;
    std::vector<std::int32_t> ibound, flags;
    tracker::PackageGrid g;

    Field(int nc, int nr, int nl, std::vector<float> dr, std::vector<float> dc)
        : ncol(nc), nrow(nr), nlay(nl),
          qx(tracker::qx_size(nc, nr, nl)), qy(tracker::qy_size(nc, nr, nl)),
          qz(tracker::qz_size(nc, nr, nl)), qss(nodes()), qsto(nodes()), delr(std::move(dr)),
          delc(std::move(dc)), buff(nodes()), head(nodes()), ibound(nodes(), 1), flags(nodes()) {
        g.ncol = nc;
        g.nrow = nr;
        g.nlay = nl;
        g.qx = qx;
        g.qy = qy;
        g.qz = qz;
        g.qss = qss;
        g.ibound = ibound;
        g.delr = delr;
        g.delc = delc;
        g.iout = 97;
        g.silent = 0;
    }
    std::size_t nodes() const { return static_cast<std::size_t>(ncol) * nrow * nlay; }

    // Clears the flows and sets IBOUND to all 1.
    void reset() {
        for (auto* v : {&qx, &qy, &qz, &qss}) std::fill(v->begin(), v->end(), 0.0f);
        std::fill(ibound.begin(), ibound.end(), 1);
    }
    // Clears the flows and sets IBOUND (all 1 when empty).
    void reset(const std::vector<std::int32_t>& ib) {
        reset();
        std::copy(ib.begin(), ib.end(), ibound.begin());
    }
    float& QX(int j, int i, int k) { return qx[tracker::qx_at(j, i, k, ncol, nrow)]; }
    float& QY(int j, int i, int k) { return qy[tracker::qy_at(j, i, k, ncol, nrow)]; }
    float& QZ(int j, int i, int k) { return qz[tracker::qz_at(j, i, k, ncol, nrow)]; }
    float& QSS(int j, int i, int k) { return qss[tracker::cell_at(j, i, k, ncol, nrow)]; }
    float& BUFF(int j, int i, int k) { return buff[tracker::cell_at(j, i, k, ncol, nrow)]; }
    float& HEAD(int j, int i, int k) { return head[tracker::cell_at(j, i, k, ncol, nrow)]; }
    std::int32_t& IB(int j, int i, int k) { return ibound[tracker::cell_at(j, i, k, ncol, nrow)]; }

    // Every face flow and source/sink value that is not 0, as text, so
    // that a test states the whole field it expects.
    std::string nonzero() const {
        std::string s;
        auto add = [&](const char* name, const std::vector<float>& v, int nc, int nr) {
            for (std::size_t n = 0; n < v.size(); ++n) {
                if (v[n] == 0.0f) continue;
                const int j = static_cast<int>(n % nc) + 1;
                const int i = static_cast<int>((n / nc) % nr) + 1;
                const int k = static_cast<int>(n / (static_cast<std::size_t>(nc) * nr)) + 1;
                char buf[96];
                std::snprintf(buf, sizeof buf, "%s(%d,%d,%d)=%g ", name, j, i, k, v[n]);
                s += buf;
            }
        };
        add("QX", qx, ncol + 1, nrow);
        add("QY", qy, ncol, nrow + 1);
        add("QZ", qz, ncol, nrow);
        add("QSS", qss, ncol, nrow);
        return s;
    }
};

}  // namespace flowfield_test
