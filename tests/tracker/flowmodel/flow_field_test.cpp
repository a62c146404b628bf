// Placement of boundary flows on cell faces (addq, factyp, fluxbc), the
// weak-sink marks, and the reversal of the face flows (flipq).
#include "tracker/flowmodel/flow_field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/grid_model.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using flowtrack_test::GridModel;
using testing_support::read_file;

// The same number goes to the open call, the close call and the grid's iout, so the messages of
// addq and factyp land in the file that listing() reads back.
constexpr int kListing = 97;

// Each test builds its own GridModel, sends flows through add() or the tracker calls, and then
// compares the arrays of the model and the text of the listing.
class FaceFlows : public testing_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                          platform::Form::formatted,
                                          platform::Access::sequential});
    }
    // Closes the unit before reading, so that buffered lines are in the file. Call it once, after
    // the last flow of a test, since nothing reopens the unit.
    std::string listing() {
        platform::units().close(kListing);
        return read_file("summary.pel");
    }
    // The grid and flow-field arrays of `m` as the boundary packages see them.
    static tracker::PackageGrid grid(GridModel& m) {
        // The tests read their results from `m` after the call, so the array members set here have
        // to refer to the storage of `m`; with copies every flow would be lost.
        tracker::PackageGrid g;
        g.ncol = m.ncol;
        g.nrow = m.nrow;
        g.nlay = m.nlay;
        g.qx = m.qx;
        g.qy = m.qy;
        g.qz = m.qz;
        g.qss = m.qss;
        g.ibound = m.ibound;
        g.delr = m.delr;
        g.delc = m.delc;
        g.iout = kListing;
        return g;
    }
    // The cell's IBOUND is read here and passed by value next to the grid, while marks are written
    // to the array.
    void add(GridModel& m, float q, int j, int i, int k, int face, const char* package = "WELL") {
        tracker::addq(q, grid(m), m.IB(j, i, k), j, i, k, face, package);
    }
};

// The sums of every array, to check that exactly one element changed.
struct Totals {
    // Changes of opposite sign cancel in a sum, so a total is a useful check only together with
    // the value of the expected element.
    double qx = 0, qy = 0, qz = 0, qss = 0;
    explicit Totals(const GridModel& m) {
        for (float v : m.qx) qx += v;
        for (float v : m.qy) qy += v;
        for (float v : m.qz) qz += v;
        for (float v : m.qss) qss += v;
    }
};

// Low faces take +Q and high faces -Q, so inflow is positive along the axis it enters by. Rows
// count from the y-high side and layers from the top, so y-low and bottom use index + 1, as x-high
// does.
TEST_F(FaceFlows, EachFaceNumberPlacesTheFlowOnItsFaceElement) {
    struct Case {
        int face, j, i, k;
        char array;  // which face array gets the flow
        int fj, fi, fk;
        float sign;  // the rate Q changes the element by sign*Q
    };
    // Each cell lies on the grid edge at the named face. With Q = 7.5, face 2 of column 3 sets
    // QX(4,2,2) to -7.5.
    const Case cases[] = {
        {1, 1, 2, 2, 'x', 1, 2, 2, +1.0f},  // x-low face on the grid edge
        {2, 3, 2, 2, 'x', 4, 2, 2, -1.0f},  // x-high
        {3, 2, 3, 2, 'y', 2, 4, 2, +1.0f},  // y-low (row NROW)
        {4, 2, 1, 2, 'y', 2, 1, 2, -1.0f},  // y-high (row 1)
        {5, 2, 2, 3, 'z', 2, 2, 4, +1.0f},  // bottom of the lowest layer
        {6, 2, 2, 1, 'z', 2, 2, 1, -1.0f},  // top of layer 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("face " + std::to_string(c.face));
        // A new model for each case keeps the totals free of earlier flows.
        GridModel m(3, 3, 3, 10.0f, 10.0f, 30.0f, 10.0f);
        add(m, 7.5f, c.j, c.i, c.k, c.face);
        const Totals t(m);
        float got = 0.0f;
        if (c.array == 'x') got = m.QX(c.fj, c.fi, c.fk);
        if (c.array == 'y') got = m.QY(c.fj, c.fi, c.fk);
        if (c.array == 'z') got = m.QZ(c.fj, c.fi, c.fk);
        EXPECT_EQ(got, c.sign * 7.5f);
        EXPECT_EQ(t.qx + t.qy + t.qz, c.sign * 7.5);
        EXPECT_EQ(t.qss, 0.0);
        EXPECT_EQ(m.IB(c.j, c.i, c.k), 1);  // a flow on a face never marks its cell
    }
    EXPECT_EQ(listing(), "");
}

TEST_F(FaceFlows, AFaceBesideAnInactiveCellIsABoundaryFace) {
    // Cell (2,2,2) has neighbours on all six sides, so only the IBOUND of 0 set beside it can make
    // a face a boundary.
    GridModel m(3, 3, 3, 10.0f, 10.0f, 30.0f, 10.0f);
    m.IB(1, 2, 2) = 0;
    add(m, -4.0f, 2, 2, 2, 1);
    EXPECT_EQ(m.QX(2, 2, 2), -4.0f);
    m.IB(2, 2, 1) = 0;
    add(m, 3.0f, 2, 2, 2, 6);
    EXPECT_EQ(m.QZ(2, 2, 2), -3.0f);
    EXPECT_EQ(Totals(m).qss, 0.0);
    EXPECT_EQ(m.IB(2, 2, 2), 1);
    EXPECT_EQ(listing(), "");
}

TEST_F(FaceFlows, ANamedFaceThatIsNoBoundaryMakesTheFlowInternalWithAListingLine) {
    GridModel m(3, 3, 3, 10.0f, 10.0f, 30.0f, 10.0f);
    add(m, -5.0f, 2, 2, 2, 1);  // column 2 beside an active cell
    EXPECT_EQ(m.qss[m.n(2, 2, 2)], -5.0f);
    // The sink of -5 turns IBOUND 1 into 1 * 1000; the two sources added below carry positive
    // rates.
    EXPECT_EQ(m.IB(2, 2, 2), 1000);
    // Neighbours that are constant-head or already marked are no boundary.
    m.IB(3, 1, 3) = -1;
    add(m, 2.0f, 3, 2, 3, 4, "DRAIN");
    m.IB(1, 3, 1) = 1000;
    add(m, 1.0f, 1, 2, 1, 3, "EVAPOTRANSPIRATION");
    EXPECT_EQ(m.qss[m.n(3, 2, 3)], 2.0f);
    EXPECT_EQ(m.qss[m.n(1, 2, 1)], 1.0f);
    EXPECT_EQ(Totals(m).qx + Totals(m).qy + Totals(m).qz, 0.0);
    // One line per rejected face, in the order of the calls, with the package label as passed.
    EXPECT_EQ(listing(),
              "FACE 1 OF (J,I,K) =    2,   2,   2 IS NOT A BOUNDARY FACE. WELL FLOW TREATED AS "
              "SOURCE/SINK TERM\n"
              "FACE 4 OF (J,I,K) =    3,   2,   3 IS NOT A BOUNDARY FACE. DRAIN FLOW TREATED AS "
              "SOURCE/SINK TERM\n"
              "FACE 3 OF (J,I,K) =    1,   2,   1 IS NOT A BOUNDARY FACE. EVAPOTRANSPIRATION FLOW "
              "TREATED AS SOURCE/SINK TERM\n");
}

TEST_F(FaceFlows, FactypGivesOneForEdgeAndInactiveNeighbourElseZero) {
    GridModel m(3, 3, 1, 10.0f, 10.0f, 10.0f, 10.0f);
    int result = -1;
    // The first two arguments are the cell's index and the edge index along the face's axis,
    // followed by the neighbour. Here 3 equals 3 and neighbour column 4 is outside the grid, so
    // the edge has to settle the result without the neighbour's IBOUND.
    tracker::factyp(3, 3, 4, 2, 1, result, grid(m), 3, 2, 1, 2, "RIVER");
    EXPECT_EQ(result, 1);
    m.IB(2, 3, 1) = 0;
    // Row 2 is not the edge row 3, so the inactive neighbour (2,3,1) decides.
    tracker::factyp(2, 3, 2, 3, 1, result, grid(m), 2, 2, 1, 3, "RIVER");
    EXPECT_EQ(result, 1);
    // The result still holds 1 from the call before, so the 0 shows that factyp writes it in this
    // case too.
    tracker::factyp(2, 1, 2, 1, 1, result, grid(m), 2, 2, 1, 4, "GHB");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(listing(),
              "FACE 4 OF (J,I,K) =    2,   2,   1 IS NOT A BOUNDARY FACE. GHB FLOW TREATED AS "
              "SOURCE/SINK TERM\n");
}

TEST_F(FaceFlows, WeakSinkMarksOfInternalAndSpreadFlows) {
    struct Case {
        const char* what;
        int face;
        float q;
        std::int32_t ibound;
        std::int32_t marked;
        float qss;
    };
    // An internal flow marks only for a rate below 0 and an IBOUND magnitude under 1000; a spread
    // flow also marks at rate 0. The mark multiplies by 1000 and keeps the sign: 999 gives 999000.
    // For -1000000000 the product, -10^12, does not fit, so the value is kept.
    const Case cases[] = {
        {"internal sink", 0, -1.0f, 1, 1000, -1.0f},
        {"internal rate exactly 0", 0, 0.0f, 1, 1, 0.0f},
        {"internal source", 0, 2.0f, 1, 1, 2.0f},
        {"face above 6 is internal", 7, -1.0f, -1, -1000, -1.0f},
        {"largest unmarked IBOUND", 0, -1.0f, 999, 999000, -1.0f},
        {"already marked", 0, -1.0f, 1000, 1000, -1.0f},
        {"already marked constant head", 0, -1.0f, -1000, -1000, -1.0f},
        {"spread sink without lateral boundary", -1, -1.0f, 1, 1000, -1.0f},
        {"spread rate exactly 0", -1, 0.0f, 1, 1000, 0.0f},
        {"spread source", -2, 1.0f, 1, 1, 1.0f},
        {"spread into a marked cell", -1, -1.0f, 1000, 1000, -1.0f},
        // The spread rule tests IBOUND <= 999 with its sign.
        {"spread into a marked constant-head cell", -1, -1.0f, -1000, -1000000, -1.0f},
        {"a mark that would leave 32 bits stays", -1, -1.0f, -1000000000, -1000000000, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridModel m(3, 3, 3, 10.0f, 10.0f, 30.0f, 10.0f);
        m.IB(2, 2, 2) = c.ibound;
        // All neighbours are active, so a negative face number finds no lateral boundary and the
        // whole rate goes to qss, without a listing line.
        add(m, c.q, 2, 2, 2, c.face);
        EXPECT_EQ(m.IB(2, 2, 2), c.marked);
        EXPECT_EQ(m.qss[m.n(2, 2, 2)], c.qss);
        const Totals t(m);
        EXPECT_EQ(t.qx + t.qy + t.qz, 0.0);
    }
    EXPECT_EQ(listing(), "");
}

TEST_F(FaceFlows, AddqUsesTheIboundTheCallerFetched) {
    GridModel m(3, 3, 1, 10.0f, 10.0f, 10.0f, 10.0f);
    // The array holds 1 at this cell, so -1000 can only come from the -1 passed in.
    tracker::addq(-1.0f, grid(m), -1, 2, 2, 1, 0, "WELL");
    EXPECT_EQ(m.IB(2, 2, 1), -1000);
}

TEST_F(FaceFlows, FluxbcSpreadsOverTheLateralBoundaryFacesByWidth) {
    {
        SCOPED_TRACE("only the x-low face");
        GridModel m(3, 3, 1, 50.0f, 100.0f, 10.0f, 10.0f);
        add(m, 9.0f, 1, 2, 1, -1);
        EXPECT_EQ(m.QX(1, 2, 1), 9.0f);
        EXPECT_EQ(Totals(m).qx + Totals(m).qy, 9.0);
    }
    {
        SCOPED_TRACE("x-low (width 100) and y-high (width 50)");
        GridModel m(3, 3, 1, 50.0f, 100.0f, 10.0f, 10.0f);
        // Each face gets Q * width / total width: 9 * 100 / 150 = 6 through x-low and 9 * 50 / 150
        // = 3 through y-high, stored as -3. The signed sum is therefore 3, not 9.
        add(m, 9.0f, 1, 1, 1, -1);
        EXPECT_FLOAT_EQ(m.QX(1, 1, 1), 6.0f);
        EXPECT_FLOAT_EQ(m.QY(1, 1, 1), -3.0f);
        EXPECT_FLOAT_EQ(static_cast<float>(Totals(m).qx + Totals(m).qy), 3.0f);
    }
    {
        SCOPED_TRACE("all four faces of an isolated cell; never top or bottom");
        GridModel m(3, 3, 3, 50.0f, 100.0f, 30.0f, 10.0f);
        m.IB(1, 2, 2) = 0;
        m.IB(3, 2, 2) = 0;
        m.IB(2, 1, 2) = 0;
        m.IB(2, 3, 2) = 0;
        // The widths add up to 100 + 100 + 50 + 50 = 300, so each share equals its face width.
        add(m, 300.0f, 2, 2, 2, -3);
        EXPECT_FLOAT_EQ(m.QX(2, 2, 2), 100.0f);
        EXPECT_FLOAT_EQ(m.QX(3, 2, 2), -100.0f);
        EXPECT_FLOAT_EQ(m.QY(2, 3, 2), 50.0f);
        EXPECT_FLOAT_EQ(m.QY(2, 2, 2), -50.0f);
        EXPECT_EQ(Totals(m).qz, 0.0);
        EXPECT_EQ(Totals(m).qss, 0.0);
        EXPECT_EQ(m.IB(2, 2, 2), 1);
    }
    {
        SCOPED_TRACE("no lateral boundary face: internal");
        GridModel m(3, 3, 1, 50.0f, 100.0f, 10.0f, 10.0f);
        // With a single layer the top and bottom lie on the grid edge, yet they do not count and
        // the flow stays internal.
        add(m, 4.0f, 2, 2, 1, -1);
        EXPECT_EQ(m.qss[m.n(2, 2, 1)], 4.0f);
        EXPECT_EQ(Totals(m).qx + Totals(m).qy, 0.0);
    }
    EXPECT_EQ(listing(), "");
}

TEST_F(FaceFlows, FlipqNegatesEveryFaceFlowAndTwiceRestoresThem) {
    GridModel m(2, 3, 2, 10.0f, 10.0f, 20.0f, 10.0f);
    // Values that differ by element reveal a flip that skips or mixes up elements; the unequal
    // grid dimensions help in the same way.
    for (std::size_t n = 0; n < m.qx.size(); ++n) m.qx[n] = 1.0f + n;
    for (std::size_t n = 0; n < m.qy.size(); ++n) m.qy[n] = -2.0f - n;
    for (std::size_t n = 0; n < m.qz.size(); ++n) m.qz[n] = 0.5f * n;
    // Nonzero sinks show that the flip leaves qss alone.
    m.qss.assign(m.qss.size(), -3.0f);
    const GridModel before = m;
    m.flip();
    for (std::size_t n = 0; n < m.qx.size(); ++n) EXPECT_EQ(m.qx[n], -before.qx[n]);
    for (std::size_t n = 0; n < m.qy.size(); ++n) EXPECT_EQ(m.qy[n], -before.qy[n]);
    // Element 0 is zero and may become -0, which compares equal to 0.
    for (std::size_t n = 0; n < m.qz.size(); ++n) EXPECT_EQ(m.qz[n], -before.qz[n]);
    EXPECT_EQ(m.qss, before.qss);
    // Negating a float is exact, so the second flip can be compared without a tolerance.
    m.flip();
    EXPECT_EQ(m.qx, before.qx);
    EXPECT_EQ(m.qy, before.qy);
    EXPECT_EQ(m.qz, before.qz);
    // Called only to close the listing unit; the text is not checked.
    listing();
}

}  // namespace
