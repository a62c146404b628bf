// The cell water-balance check: hand-computed budgets of small fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/driver_fixture.hpp"
#include "support/test_support.hpp"
#include "tracker/flowmodel/water_balance.hpp"

namespace driver_test {
namespace {

using testing_support::read_file;

class BalnceTest : public DriverTest {
protected:
    // Runs the check on the model; returns the listing.
    std::string check(Model& m, float tol, int steady, int& count, int kper = 1, int kstp = 1) {
        tracker::balnce(tracker::FlowField{m.ncol, m.nrow, m.nlay, m.head, m.qx, m.qy, m.qz,
                                           m.ibound, m.qsto, m.qss},
                        count, listing_unit, 0, tol, kper, kstp, steady, -1.0E30f);
        platform::units().close(listing_unit);
        return read_file("summary.pel");
    }
};

TEST_F(BalnceTest, BalancedFieldReportsNoCell) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    int count = -1;
    const std::string listing = check(m, 1.0f, 1, count);
    EXPECT_EQ(count, 0);
    // No cell has an error: the largest is 0, reported at the first cell.
    const std::string report =
        "      0 CELLS HAD ERRORS >   1.0000\n"
        "   MAXIMUM ERROR =    0.0000% IN ROW    1 COL    1 LAYER    1\n";
    EXPECT_EQ(listing, "\n" + report);
    EXPECT_EQ(screen(), report);
}

TEST_F(BalnceTest, ImbalancedCellIsCountedAndListed) {
    // Cell (2,1,1) loses 5 to a sink on top of its through-flow of 25: in
    // 25, out 30, imbalance -5, mean 27.5, error -18.1818%.
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    m.qss[m.n(2, 1, 1)] = -5.0f;
    int count = -1;
    const std::string listing = check(m, 1.0f, 0, count, 2, 3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(listing,
              "\n"
              " PERIOD  2, STEP  3:     1 CELLS HAD ERRORS >   1.0000%\n"
              "   MAXIMUM ERROR =  -18.1818% IN ROW    1 COL    2 LAYER    1\n"
              " CELL-BY-CELL ERROR SUMMARY:  ROW  COLUMN  LAYER  ERROR(%)  ERROR(ABSOLUTE)\n"
              "    1    2    1 -18.1818   -0.50000E+01\n");
}

TEST_F(BalnceTest, ConstantHeadInactiveAndDryCellsAreLeftOut) {
    Model m(4, 1, 1);
    for (int j = 1; j <= 4; ++j) m.qss[m.n(j, 1, 1)] = 1.0f;  // 200% each
    m.ibound[m.n(1, 1, 1)] = -1;
    m.ibound[m.n(2, 1, 1)] = 0;
    m.head[m.n(3, 1, 1)] = -1.0E30f;  // dry
    m.ibound[m.n(4, 1, 1)] = 3000;     // weak-sink mark: still active
    int count = -1;
    const std::string listing = check(m, 1.0f, 1, count);
    EXPECT_EQ(count, 1);
    EXPECT_NE(listing.find("   MAXIMUM ERROR =  200.0000% IN ROW    1 COL    4 LAYER    1\n"),
              std::string::npos)
        << listing;
}

TEST_F(BalnceTest, ToleranceBoundaryAndTies) {
    // One cell: 11 in, 9 out: error exactly 20%.
    struct Case {
        float tol;
        int count;
    };
    for (const Case c : {Case{20.0f, 0}, Case{19.9f, 1}, Case{0.0f, 1}}) {
        Model m(1, 1, 1);
        m.QX(1, 1, 1) = 11.0f;
        m.QX(2, 1, 1) = 9.0f;
        int count = -1;
        tracker::balnce(
            tracker::FlowField{1, 1, 1, m.head, m.qx, m.qy, m.qz, m.ibound, m.qsto, m.qss}, count,
            listing_unit, 1, c.tol, 1, 1, 1, -1.0E30f);
        EXPECT_EQ(count, c.count) << "tolerance " << c.tol;
    }
    // A cell without any flow is no candidate; of two equal magnitudes the
    // first cell is reported.
    Model m(3, 1, 1);
    m.qss[m.n(2, 1, 1)] = 1.0f;
    m.qss[m.n(3, 1, 1)] = -1.0f;
    int count = -1;
    const std::string listing = check(m, 0.0f, 1, count);
    EXPECT_EQ(count, 2);
    EXPECT_NE(listing.find("   MAXIMUM ERROR =  200.0000% IN ROW    1 COL    2 LAYER    1\n"),
              std::string::npos)
        << listing;
}

TEST_F(BalnceTest, ListHoldsTheFirstFiveHundredCells) {
    Model m(26, 20, 1);  // 520 cells, each with an unbalanced source
    for (float& q : m.qss) q = 1.0f;
    int count = -1;
    const std::string listing = check(m, 1.0f, 1, count);
    EXPECT_EQ(count, 520);
    EXPECT_NE(listing.find(" CELL-BY-CELL ERROR SUMMARY:  ROW  COLUMN  LAYER  ERROR(%)  ERROR(ABSOLUTE)\n"
                           " (ONLY FIRST 500 ERRORS ARE LISTED)\n"
                           "    1    1    1 200.0000    0.10000E+01\n"),
              std::string::npos);
    // Cell 500 is row 20, column 6; nothing after it.
    const std::string last = "   20    6    1 200.0000    0.10000E+01\n";
    ASSERT_GE(listing.size(), last.size());
    EXPECT_EQ(listing.substr(listing.size() - last.size()), last);
    std::size_t lines = 0;
    for (const char ch : listing) lines += ch == '\n';
    EXPECT_EQ(lines, 1u + 2u + 2u + 500u);
}

}  // namespace
}  // namespace driver_test
