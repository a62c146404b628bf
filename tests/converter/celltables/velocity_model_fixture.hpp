#pragma once
// A velocity-vector test in a fresh working directory: the screen is a
// string, the listing unit 81 is the file "list.txt".  A VelocityModel holds
// every array the coverage reads, in grid order (column fastest, then row,
// then layer), on a grid of 10 x 10 cells with tops 10, bottoms 0, heads
// 10, porosity 0.25, no flow and layer-type code 0, and coverage
// parameters with x-y multiplier 1, map scale 12 (profile scale 1),
// vertical exaggeration 1 and vector scale 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "converter/celltables/coverages.hpp"
#include "support/converter_fixture.hpp"

namespace velcov_testing {

class VelocityTest : public testing_support::ListingTest {
protected:
    std::string screen() const { return screen_out_.str(); }
};

struct VelocityModel {
    int nlay = 1, nrow = 1, ncol = 1;
    std::vector<std::int32_t> laytyp, ibound;
    std::vector<float> delx, frf, fff, flf, head, ztop, zbot, poro, atrb;
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    std::int64_t maxnum = 0;

    VelocityModel(int l, int r, int c) : nlay(l), nrow(r), ncol(c) {
        const std::size_t n = static_cast<std::size_t>(l * r * c);
        laytyp.assign(static_cast<std::size_t>(l), 0);
        ibound.assign(n, 1);
        delx.assign(static_cast<std::size_t>(r + c), 10.0f);
        frf.assign(n, 0.0f);
        fff.assign(n, 0.0f);
        flf.assign(n, 0.0f);
        head.assign(n, 10.0f);
        ztop.assign(n, 10.0f);
        zbot.assign(n, 0.0f);
        poro.assign(n, 0.25f);
        maxnum = 80 * static_cast<std::int64_t>(n + static_cast<std::size_t>(r + c));
        atrb.assign(static_cast<std::size_t>(maxnum), 0.0f);
        covpmr[2] = 1.0f;      // x-y multiplier
        covpmr[7] = 1.0f;      // vertical exaggeration
        covpmr[8] = 12.0f;     // map scale: profile scale 1
        covpmr[11] = 1.0f;     // vector scale
        covpmr[14] = 1.0e30f;  // no-flow head
        covpmr[15] = -1.0e30f; // dry head
    }
    std::size_t at(int j, int i, int k) const {
        return static_cast<std::size_t>(((k - 1) * nrow + (i - 1)) * ncol + (j - 1));
    }
    void view(int orientation, int selection) {
        covpmr[9] = static_cast<float>(orientation);
        covpmr[10] = static_cast<float>(selection);
    }
    // The grid view of the arrays.
    converter::ModelGrid grid() {
        return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .delx = delx, .ibound = ibound, .zbot = zbot, .ztop = ztop};
    }
    int run(int listing_unit, const std::string& coverage = "vel") {
        return converter::pelvel(listing_unit, coverage, maxnum, grid(), covpmr, laytyp,
                                 {.fffb = fff, .flfb = flf, .frfb = frf}, head, atrb, poro);
    }
};

using testing_support::contains;
using testing_support::item;
using testing_support::pad;

// One vertex line of a generate file: F20.10, a comma, F20.10.
inline std::string vertex(double x, double y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%20.10f,%20.10f\n", x, y);
    return buf;
}

// An arc of the generate file: the ROWCOL text, tail, head, END.
inline std::string arc(const std::string& rowcol, double tx, double ty, double hx, double hy) {
    return rowcol + "\n" + vertex(tx, ty) + vertex(hx, hy) + "END\n";
}

// An arc record: ROWCOL twice, ROW, COLUMN, LAYER, SEQNUM, IBOUND (I10) and
// the six velocities and speeds (F16.10), each followed by a comma.
inline std::string record(const std::string& rowcol, int row, int column, int layer, int seqnum, int ibound,
                          std::initializer_list<double> values) {
    std::string s = rowcol + "," + rowcol + ",";
    char buf[64];
    for (int v : {row, column, layer, seqnum, ibound}) {
        std::snprintf(buf, sizeof buf, "%10d,", v);
        s += buf;
    }
    for (double v : values) {
        std::snprintf(buf, sizeof buf, "%16.10f,", v);
        s += buf;
    }
    return s + "\n";
}

// The line features of a generate file as (tail, head) coordinate pairs.
struct Arc {
    std::string id;
    double tx = 0, ty = 0, hx = 0, hy = 0;
};
inline std::vector<Arc> arcs_of(const std::string& text) {
    std::vector<Arc> out;
    std::istringstream in(text);
    std::string id;
    while (std::getline(in, id) && id != "END") {
        Arc a;
        a.id = id;
        std::string line;
        char comma = 0;
        std::getline(in, line);
        std::istringstream(line) >> a.tx >> comma >> a.ty;
        std::getline(in, line);
        std::istringstream(line) >> a.hx >> comma >> a.hy;
        std::getline(in, line);  // END
        out.push_back(a);
    }
    return out;
}

}  // namespace velcov_testing
