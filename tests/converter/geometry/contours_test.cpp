// The contour line coverage on small grids whose contours lie at known
// positions: a head field that rises by 10 from one column to the next has
// its contours on the column boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/framework/converter_fixture.hpp"
#include "converter/geometry/coverages.hpp"

namespace {

using converter_testing::blank_lines;
using converter_testing::rule;
using testing_support::read_file;

// "x,y" as a vertex line of the generate file.
std::string v(const std::string& x, const std::string& y) {
    return std::string(20 - x.size(), ' ') + x + "," + std::string(20 - y.size(), ' ') + y + "\n";
}

// Text right-aligned in w columns, and a label blank-padded to 30.
std::string right(const std::string& text, std::size_t w) { return std::string(w - text.size(), ' ') + text; }
// Map listings print row, column, layer and IBOUND in fields of 10 columns, profile listings in
// fields of 5.
std::string i10(long n) { return right(std::to_string(n), 10); }
std::string i5(long n) { return right(std::to_string(n), 5); }
// With the 10 blanks of b10 before it, a label takes 40 columns. The value lines fill the same 40
// with 20 blanks and a 20-column number, so the fields after them line up.
std::string label(const std::string& text) { return text + std::string(30 - text.size(), ' '); }
const std::string b10(10, ' ');

// Runs pelcon on arrays built in memory, without the allocator and the reader. A test calls
// grid(lay, row, col), adjusts single cells and covpmr, and then run(); what the creator did is
// seen in the files, the listing, the console and the mesh tables. Changes to the arrays must come
// after grid(), which refills them, and before run(), which sizes the mesh from the orientation in
// covpmr.
class ContourCoverageTest : public converter_testing::ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        open_listing();
        // The indices are one below the parameter numbers: covpmr[9] is parameter 10. Entries left
        // at 0 matter too, since the origin, the datum and both scales then take their zero or
        // default meaning.
        covpmr.fill(0.0f);
        covpmr[0] = 10.0f;    // interval
        covpmr[2] = 1.0f;     // x-y multiplier
        covpmr[9] = 4.0f;     // map view of one layer
        covpmr[10] = 1.0f;    // layer 1
        covpmr[14] = -999.0f; // no-flow head
        covpmr[15] = -888.0f; // dry head
    }

    // A grid of square cells of width 10 whose values rise by 10 from one
    // column to the next: 15, 25, 35, ... in every row and layer.
    void grid(int lay, int row, int col, float width = 10.0f) {
        nlay = lay, nrow = row, ncol = col;
        const std::size_t n = static_cast<std::size_t>(lay * row * col);
        // Row and column widths share one array of row + col entries, all equal here.
        delx.assign(static_cast<std::size_t>(row + col), width);
        ibound.assign(n, 1);
        budt.resize(n);
        // The elevations stay 0. Map views give the right positions without them, but a profile
        // test that wants real heights has to set ztop and zbot itself.
        ztop.assign(n, 0.0f);
        zbot.assign(n, 0.0f);
        // The remainder is the zero-based column, so the value depends on the column alone: 15,
        // 25, 35 and so on in each row.
        for (std::size_t k = 0; k < n; ++k) budt[k] = 15.0f + 10.0f * static_cast<float>(k % static_cast<std::size_t>(col));
    }
    std::size_t cell(int row, int col, int lay) const {
        // Turns row, column and layer, counted from 1, into an offset with the column running
        // fastest. In a grid of 3 rows and 4 columns, cell(2, 2, 1) is 1 + 4 * 1 = 5.
        return static_cast<std::size_t>((col - 1) + ncol * ((row - 1) + nrow * (lay - 1)));
    }

    // The grid view of the arrays.
    converter::ModelGrid grid() {
        return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .delx = delx, .ibound = ibound, .zbot = zbot, .ztop = ztop};
    }
    // Sizes the mesh tables as the allocator does and runs the creator.
    int run(const std::string& coverage = "grid") {
        const int orientation = static_cast<int>(covpmr[9]);
        // A section along a row is ncol by nlay, one along a column nrow by nlay, and the map
        // views are ncol by nrow.
        maxrow = orientation == 1 ? ncol : orientation == 2 ? nrow : ncol;
        maxcol = orientation == 1 || orientation == 2 ? nlay : nrow;
        const std::size_t mesh = static_cast<std::size_t>(maxrow * maxcol);
        // The tables are cleared for each run, since a test may call run() more than once. They
        // are members so that cntr and mbnd can be inspected afterwards.
        cntr.assign(mesh, 0.0f);
        ibrm.assign(mesh, 0);
        mbnd.assign(mesh, 0);
        xnod.assign(static_cast<std::size_t>(maxrow), 0.0f);
        ynod.assign(static_cast<std::size_t>(maxcol), 0.0f);
        const converter::ContourMesh tables{.maxrow = maxrow,
                                            .maxcol = maxcol,
                                            .maxxnd = maxrow,
                                            .maxynd = maxcol,
                                            .ibrm = ibrm,
                                            .mbnd = mbnd,
                                            .cntr = cntr,
                                            .xnod = xnod,
                                            .ynod = ynod};
        return converter::pelcon(lu, coverage, grid(), covpmr, budt, tables);
    }

    int nlay = 0, nrow = 0, ncol = 0;
    std::int64_t maxrow = 0, maxcol = 0;
    std::array<float, 30> covpmr{};
    std::vector<float> delx, budt, ztop, zbot, cntr, xnod, ynod;
    std::vector<std::int32_t> ibound, ibrm, mbnd;
};

// Stands at the start of the listing even when the run is refused, because the creator prints it
// before it checks the parameters.
std::string pelcon_banner() {
    const std::string lead(30, ' ');
    return blank_lines(3) + rule() + lead + "          CONTOUR GIS OUTPUT PACKAGE\n" + rule() + lead +
           "VERSION 1.00, DECEMBER 2026\n" + rule('*') + rule() + lead + "               GIS OUTPUT MODULE \n" +
           rule('=') + blank_lines(3);
}

std::string termination() { return blank_lines(2) + " Abnormal termination of Pelcon_Subroutine\n"; }

TEST_F(ContourCoverageTest, PlanarFieldInMapViewGivesStraightLinesOnTheColumnBoundaries) {
    // The values run from 15 to 45 and are widened to whole intervals, 10 to 50, which gives (50 -
    // 10) / 10 = 4 levels. Nothing lies below 10, so three lines are drawn.
    grid(1, 3, 4);
    ASSERT_EQ(run(), 0);

    EXPECT_EQ(read_file("conitems"), "contour         ,10,10,I, 0,,,,,,,,,,\n");
    // conitem has one record for each arc of conarcs and in the same order, because the final join
    // matches them by record number.
    EXPECT_EQ(read_file("conitem"), "   20.00,\n   30.00,\n   40.00,\n");
    std::string arcs;
    // The line for 20 runs at x = 10, midway between the centres at 5 (value 15) and 15 (value
    // 25). It has a vertex at each row centre, with y negated because rows count downwards.
    for (auto [id, x] : {std::pair{20, "10.0000000000"}, std::pair{30, "20.0000000000"}, std::pair{40, "30.0000000000"}}) {
        arcs += i10(id) + "\n" + v(x, "-5.0000000000") + v(x, "-15.0000000000") +
                v(x, "-25.0000000000") + "END\n";
    }
    // The second END closes the file, as the first ones close the arcs.
    EXPECT_EQ(read_file("conarcs"), arcs + "END\n");
    EXPECT_EQ(read_file("arccmd"),
              "kill grid\ncreate grid\ngenerate grid conarcs lines\nbuild grid lines\ntables conitems conitem\n"
              "joinitem grid.AAT conitem grid.AAT $recno grid-id link\n");

    // Nodes are listed row by row with the column running fastest; the last two fields are the
    // layer and IBOUND.
    std::string nodes;
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 4; ++col)
            nodes += std::string(20, ' ') + right(std::to_string(5 + 10 * col) + ".000000", 20) + i10(row) +
                     i10(col) + i10(1) + i10(1) + "\n";
    // The same lines end both the listing and the console and are compared character by character,
    // so the spelling here has to stay that of the program.
    const std::string stats =
        "      .Contour line coverage grid consists of \n"
        "      .         4 contour levels\n"
        "      .        12 cells were contoured\n"
        "      .         0 cells were ommited (ibound = 0)\n"
        "      .         0 cells were ommited (dry)\n"
        "      .         0 cells were ommited (noflow)\n";
    // G20.3 of 50 and 10: F16.1 and four blanks.
    const std::string range = "        .Maximum " + right("50.0", 16) + "    \n" + "        ..Minimum  " +
                              right("10.0", 16) + "    \n";
    EXPECT_EQ(listing(), pelcon_banner() + "      .Processing cell-by-cell terms for layer          1\n" +
                             blank_lines(3) + std::string(40, ' ') + " CELLS CONDITIONS MAPVIEW FOR LAYER          1\n" +
                             rule() + std::string(10, ' ') + "    DRY CELL VALUE                     -888.000000\n" +
                             std::string(10, ' ') + "    NOFLOW CELL VALUE                  -999.000000\n" + rule() +
                             std::string(10, ' ') +
                             "    CELL VALUE                       ROW    COLUMN     LAYER    IBOUND\n" + rule() +
                             nodes + rule() + range + blank_lines(2) + stats);
    // The console gets the progress, the range and the statistics, but not the node table.
    EXPECT_EQ(screen.str(), "      .Processing cell-by-cell terms for layer          1\n" + range +
                                "        ...Number of intervals is              4\n"
                                "        ....Present contour interval      10.000\n"
                                "      .Contouring cell-by-cell terms for layer          1 now...\n" +
                                stats);
    // The files have to be released once the creator returns, or a second run could find them
    // still connected.
    for (const char* name : {"conitems", "conitem", "conarcs", "arccmd"})
        EXPECT_FALSE(platform::units().inquire(name).opened) << name;
    // COVPMR(8) and COVPMR(9) not above 0 are reset in place.
    EXPECT_EQ(covpmr[7], 1.0f);
    EXPECT_EQ(covpmr[8], 1.0f);
}

TEST_F(ContourCoverageTest, MultiplierAndOriginMoveTheMapLines) {
    grid(1, 2, 3);
    covpmr[2] = 2.0f;
    // A map position is origin + multiplier * x and origin - multiplier * y. The line at x = 10
    // goes to 100 + 2 * 10 = 120, and the row centres 5 and 15 go to 1000 - 10 = 990 and 1000 - 30
    // = 970.
    covpmr[5] = 100.0f;
    covpmr[6] = 1000.0f;
    ASSERT_EQ(run(), 0);
    // x = 10 and 20, y = 5 and 15 in model units.
    EXPECT_EQ(read_file("conarcs"), "        20\n" + v("120.0000000000", "990.0000000000") +
                                        v("120.0000000000", "970.0000000000") + "END\n" + "        30\n" +
                                        v("140.0000000000", "990.0000000000") + v("140.0000000000", "970.0000000000") +
                                        "END\nEND\n");
}

TEST_F(ContourCoverageTest, InactiveCellClosesItsEdgesToEveryLine) {
    grid(1, 3, 4);
    ibound[cell(2, 2, 1)] = 0;
    ASSERT_EQ(run(), 0);
    // The lines at x = 10 and x = 20 touch the inactive cell's node in
    // their first cell and never start; the one at x = 30 is whole.
    EXPECT_EQ(read_file("conarcs"), "        40\n" + v("30.0000000000", "-5.0000000000") +
                                        v("30.0000000000", "-15.0000000000") + v("30.0000000000", "-25.0000000000") +
                                        "END\nEND\n");
    // Levels without a line leave no record, so the records stay in step with the arcs.
    EXPECT_EQ(read_file("conitem"), "   40.00,\n");
    const std::string text = listing();
    EXPECT_NE(text.find(b10 + label("INACTIVE CELL") + i10(2) + i10(2) + i10(1) + i10(0) + "\n"),
              std::string::npos);
    // The 12 nodes split into 11 contoured and 1 omitted.
    EXPECT_NE(screen.str().find("      .        11 cells were contoured\n"
                                "      .         1 cells were ommited (ibound = 0)\n"),
              std::string::npos);
    // Bit 1 closes a node's x-edge, to the next column, and bit 2 its y-edge, to the next mesh
    // row. A blocked node needs both, plus the edges that its left and upper neighbours own;
    // otherwise a line could still pass beside it.
    EXPECT_EQ(mbnd[5], 3);  // node (2, 2)
    EXPECT_EQ(mbnd[1], 2);  // the y-edge of the node above it
    EXPECT_EQ(mbnd[4], 1);  // the x-edge of the node left of it
}

TEST_F(ContourCoverageTest, RowProfileUsesSectionAbscissaAndLayerMidElevations) {
    grid(2, 1, 3, 100.0f);
    for (int col = 1; col <= 3; ++col) {
        // The middles are 15 for layer 1 and 5 for layer 2. Scaled by 2 and lowered by the datum 4
        // they become 26 and 6.
        ztop[cell(1, col, 1)] = 20.0f, zbot[cell(1, col, 1)] = 10.0f;
        ztop[cell(1, col, 2)] = 10.0f, zbot[cell(1, col, 2)] = 0.0f;
    }
    covpmr[9] = 1.0f;    // along a row
    covpmr[10] = 1.0f;   // row 1
    covpmr[8] = 12.0f;   // map scale: horizontal scale 1
    covpmr[7] = 2.0f;    // vertical exaggeration
    // The datum is taken off after the exaggeration: 5 * 2 - 4 = 6, where subtracting first would
    // give 2.
    covpmr[29] = 4.0f;   // profile datum
    covpmr[2] = 2.0f;    // x-y multiplier: x twice the section abscissa
    ASSERT_EQ(run(), 0);
    // Layer 2 is mesh row 1 at (5 * 2 - 4) = 6, layer 1 mesh row 2 at 26.
    EXPECT_EQ(read_file("conarcs"), "        20\n" + v("200.0000000000", "6.0000000000") +
                                        v("200.0000000000", "26.0000000000") + "END\n" + "        30\n" +
                                        v("400.0000000000", "6.0000000000") + v("400.0000000000", "26.0000000000") +
                                        "END\nEND\n");
    const std::string text = listing();
    EXPECT_NE(text.find(std::string(40, ' ') + " CELLS CONDITIONS ALONG ROW DIRECTION\n"), std::string::npos);
    // The listing shows the abscissas 50 and 150 before the x-y multiplier, but the heights
    // already scaled. The last column is the value itself.
    EXPECT_NE(text.find(b10 + label("ACTIVE CELL") + i5(1) + i5(1) + i5(1) + i5(1) + right("50.000", 10) +
                        right("26.000", 10) + right("15.000", 10) + "\n" + b10 + label("ACTIVE CELL") + i5(1) +
                        i5(2) + i5(1) + i5(1) + right("150.000", 10) + right("26.000", 10) + right("25.000", 10) +
                        "\n"),
              std::string::npos);
    EXPECT_NE(screen.str().find("      .Processing cell-by-cell terms along row          1 now...\n"),
              std::string::npos);
}

TEST_F(ContourCoverageTest, BlockedProfileNodeIsListedTwice) {
    grid(1, 2, 2);
    // The cell is dry by its value only; its IBOUND stays 1, as the first of the two listed lines
    // shows.
    budt[cell(2, 1, 1)] = -888.0f;  // dry
    covpmr[9] = 2.0f;                // along column 1
    covpmr[10] = 1.0f;
    // One layer: the mesh has a single node row and no cell to contour, but
    // the two nodes are listed and counted.  Map scale 1: horizontal scale
    // 12, so the second row's centre at 15 lies at 180.
    ASSERT_EQ(run(), 0);
    // A lone END is what a run without any line leaves, and such a run still succeeds.
    EXPECT_EQ(read_file("conarcs"), "END\n");
    const std::string text = listing();
    // The first line reports why the node is blocked, with the 10-column fields of a map listing.
    // The second is the ordinary profile line, which calls the cell active but carries 0 in its
    // last flag.
    EXPECT_NE(text.find(b10 + label("DRY CELL") + i10(2) + i10(1) + i10(1) + i10(1) + "\n" + b10 +
                        label("ACTIVE CELL") + i5(2) + i5(1) + i5(1) + i5(0) + right("180.000", 10) +
                        right("0.000", 10) + right("-888.000", 10) + "\n"),
              std::string::npos) << text;
}

TEST_F(ContourCoverageTest, IntervalNotAboveZeroFailsBeforeAnyFile) {
    grid(1, 2, 2);
    // Zero and negative intervals take the same refusal, ahead of any division by the interval or
    // opening of a file.
    for (float interval : {0.0f, -5.0f}) {
        SCOPED_TRACE(interval);
        covpmr[0] = interval;
        // The console is cleared for each case but the listing is not, so the checks after the
        // loop see the message for -5 alone and two banners with terminations in the listing.
        screen.str("");
        EXPECT_EQ(run(), 1);
        EXPECT_FALSE(std::filesystem::exists("conitems"));
        EXPECT_FALSE(std::filesystem::exists("arccmd"));
    }
    // "was set to 0.0" is fixed text; the interval actually given follows it. This explanation
    // goes to the console and not to the listing.
    EXPECT_EQ(screen.str(), "        ....Contour interval was set to 0.0     -5.000\n"
                            "        ....Check input parameters to Korvelin\n" +
                                termination());
    EXPECT_EQ(listing(), pelcon_banner() + termination() + pelcon_banner() + termination());
}

TEST_F(ContourCoverageTest, TinyIntervalAgainstTheRangeIsRefusedQuickly) {
    grid(1, 2, 2);
    covpmr[0] = 1.0e-6f;  // some 2 * 10^7 levels between 15 and 25
    EXPECT_EQ(run(), 1);
    // The message says why nothing is drawn and that the run stops.
    const std::string refusal =
        "        .Too many contour levels: more than     100000 for this interval and range of values\n"
        "        .No contour is drawn and the run stops; choose a larger contour interval\n" + termination();
    EXPECT_NE(screen.str().find(refusal), std::string::npos) << screen.str();
    EXPECT_NE(listing().find(refusal), std::string::npos);
    // The refusal comes after conitem has been opened, so the file exists but is empty.
    EXPECT_EQ(read_file("conitem"), "");
}

TEST_F(ContourCoverageTest, NoContouredNodeFailsAfterTheItemDefinitions) {
    grid(1, 2, 2);
    std::fill(budt.begin(), budt.end(), -999.0f);
    // One dry cell among the no-flow cells makes both reasons for leaving out a node occur in the
    // same run.
    budt[0] = -888.0f;
    EXPECT_EQ(run(), 1);
    // The item definitions are written before the nodes are examined, so this file remains from a
    // failed run.
    EXPECT_EQ(read_file("conitems"), "contour         ,10,10,I, 0,,,,,,,,,,\n");
    EXPECT_NE(screen.str().find("      .all cells were omitted (either dry or no flow conditions)\n" + termination()),
              std::string::npos);
}

TEST_F(ContourCoverageTest, EqualValuesAreMovedOffTheLevelAndDrawNothing) {
    grid(1, 2, 2);
    std::fill(budt.begin(), budt.end(), 5.0f);
    covpmr[0] = 1.0f;
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(read_file("conarcs"), "END\n");
    EXPECT_EQ(read_file("conitem"), "");
    // 5 lies on a multiple of the interval 1, so the range is widened by a full interval on both
    // sides, to 4 and 6. That gives two intervals although the values are all equal.
    EXPECT_NE(screen.str().find("        .Maximum " + right("6.00", 16) + "    \n" + "        ..Minimum  " +
                                right("4.00", 16) + "    \n" + "        ...Number of intervals is     " + i10(2) +
                                "\n"),
              std::string::npos);
    // A node on a level is moved by 0.0001 of its own value, 5 to 5.0005. As the nodes move
    // together, no edge has ends on different sides of a level. The expected value repeats the
    // float arithmetic so that the comparison can be exact.
    for (float z : cntr) EXPECT_EQ(z, 5.0f + 5.0f * 0.0001f);
}

TEST_F(ContourCoverageTest, ZeroAndNegativeLevelsAreNudgedAwayFromTheNodes) {
    grid(1, 2, 2);
    // Levels -20, -10, 0: the nodes on -10 and 0 move, the others stay.
    budt = {-10.0f, 0.0f, -10.0f, 0.0f};
    covpmr[0] = 10.0f;
    ASSERT_EQ(run(), 0);
    // The shift is proportional to the value, so -10 moves down to -10.001. Zero would not move at
    // all that way and gets the tiny positive value 1.0e-20 instead.
    EXPECT_EQ(cntr, (std::vector<float>{-10.0f + -10.0f * 0.0001f, 1.0e-20f, -10.0f + -10.0f * 0.0001f, 1.0e-20f}));
}

TEST_F(ContourCoverageTest, FractionalIntervalsGiveNumericItemsAndTruncatedIds) {
    // A null records or ids pointer means that the case checks the item definition only.
    struct Case {
        float interval;
        float low, high;  // values of columns 1 and 2
        const char* item;
        const char* records;
        const char* ids;
    };
    // A whole interval gives an integer item (I, 0), a fractional one a numeric item (N) with a
    // count of decimals. In these cases the count is the place of the first non-zero decimal: 0.05
    // gives 2, while 0.25 and 2.25 give 1. The ids in conarcs are cut towards zero, so 12.00 and
    // 12.50 both become 12, and -0.50 becomes 0.
    const Case cases[] = {
        {0.5f, 11.75f, 12.75f, "contour         ,10,10,N, 1,,,,,,,,,,\n", "   12.00,\n   12.50,\n", "12 12"},
        {0.5f, -0.75f, 0.25f, "contour         ,10,10,N, 1,,,,,,,,,,\n", "   -0.50,\n    0.00,\n", "0 0"},
        {0.05f, 12.0f, 12.03f, "contour         ,10,10,N, 2,,,,,,,,,,\n", nullptr, nullptr},
        {2.25f, 1.0f, 2.0f, "contour         ,10,10,N, 1,,,,,,,,,,\n", nullptr, nullptr},
        // Intervals that single precision holds just below their value.
        {0.01f, 12.0f, 12.03f, "contour         ,10,10,N, 2,,,,,,,,,,\n", nullptr, nullptr},
        {0.001f, 12.0f, 12.003f, "contour         ,10,10,N, 3,,,,,,,,,,\n", nullptr, nullptr},
        {0.0001f, 1.0f, 1.0003f, "contour         ,10,10,N, 4,,,,,,,,,,\n", nullptr, nullptr},
        {0.25f, 1.0f, 2.0f, "contour         ,10,10,N, 1,,,,,,,,,,\n", nullptr, nullptr},
        {10.0f, 15.0f, 25.0f, "contour         ,10,10,I, 0,,,,,,,,,,\n", "   20.00,\n", "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        grid(1, 2, 2);
        budt = {c.low, c.high, c.low, c.high};
        covpmr[0] = c.interval;
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(read_file("conitems"), c.item);
        if (c.records) {
            EXPECT_EQ(read_file("conitem"), c.records);
        }
        if (c.ids) {
            std::string ids;
            const std::string arcs = read_file("conarcs");
            for (std::size_t p = 0; p < arcs.size();) {
                const std::size_t e = arcs.find('\n', p);
                const std::string line = arcs.substr(p, e - p);
                if (line.size() == 10) ids += (ids.empty() ? "" : " ") + line.substr(line.find_first_not_of(' '));
                p = e + 1;
            }
            EXPECT_EQ(ids, c.ids);
        }
    }
}

TEST_F(ContourCoverageTest, IboundViewTakesTheFirstLayerWithThatValue) {
    grid(3, 2, 2);
    covpmr[9] = 5.0f;
    covpmr[10] = 3.0f;
    // Every cell has IBOUND 1, 3, 1 down its layers, except row 2 column 2.
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 2; ++col) {
            // The value is negative to show that the sign is ignored: the selected 3 matches -3 as
            // well.
            ibound[cell(row, col, 2)] = -3;
            budt[cell(row, col, 2)] = 100.0f + static_cast<float>(col);
        }
    // Row 2, column 2 now has no layer with the value 3, so its node has nothing to contour.
    ibound[cell(2, 2, 2)] = 1;
    ASSERT_EQ(run(), 0);
    // 101 and 102 were set in layer 2, the layer that matched; layer 1 holds 15 and 25 in these
    // columns.
    EXPECT_EQ(cntr[0], 101.0f);
    EXPECT_EQ(cntr[1], 102.0f);
    // The unmatched node, the last of the 2 x 2 mesh, is blocked like an inactive one.
    EXPECT_EQ(mbnd[3], 3);
    const std::string text = listing();
    // No layer was found for the node, so the layer and IBOUND fields are filled with -999.
    EXPECT_NE(text.find(b10 + "IBOUND != " + i10(3) + b10 + i10(2) + i10(2) + i10(-999) + i10(-999) + "\n"),
              std::string::npos);
    EXPECT_NE(text.find(std::string(40, ' ') + " CELLS CONDITIONS MAPVIEW FOR IBOUND          3\n"), std::string::npos);
    EXPECT_NE(screen.str().find("      .         3 cells were contoured\n"), std::string::npos);
    // Nodes without a match have their own count, apart from the inactive, dry and no-flow ones.
    EXPECT_NE(screen.str().find("      ..         1 cells were ommited (wrong ibound)\n"), std::string::npos);
}

TEST_F(ContourCoverageTest, UppermostActiveViewLooksBelowDryAndInactiveCells) {
    grid(2, 2, 2);
    covpmr[9] = 6.0f;
    budt[cell(1, 1, 1)] = -888.0f;  // dry in layer 1
    budt[cell(1, 1, 2)] = 52.0f;
    ibound[cell(1, 2, 1)] = 0;      // inactive in layer 1
    budt[cell(1, 2, 2)] = 63.0f;
    ibound[cell(2, 2, 1)] = 0;      // inactive in both layers
    ibound[cell(2, 2, 2)] = 0;
    ASSERT_EQ(run(), 0);
    // 52 and 63 come from layer 2. The search goes down past a dry cell and past an inactive one
    // in the same way.
    EXPECT_EQ(cntr[0], 52.0f);
    EXPECT_EQ(cntr[1], 63.0f);
    EXPECT_EQ(mbnd[3], 3);
    const std::string text = listing();
    // The dry cell passed on the way down is listed first, and then the value used, with layer 2
    // in its layer field.
    EXPECT_NE(text.find(b10 + label("DRY CELL") + i10(1) + i10(1) + i10(1) + i10(1) + "\n" + std::string(20, ' ') +
                        right("52.000000", 20) + i10(1) + i10(1) + i10(2) + i10(1) + "\n"),
              std::string::npos);
    // With no active cell in the column of layers there is no layer number to print, and NONE
    // fills the same 10 columns.
    EXPECT_NE(text.find(b10 + label("INACTIVE CELL") + i10(2) + i10(2) + "   NONE   " + i10(0) + "\n"),
              std::string::npos);
    const std::string out = screen.str();
    EXPECT_NE(out.find("      .Processing cell-by-cell terms for uppermost active cell...\n"), std::string::npos);
    // The counts add up to 5 on a mesh of 4 nodes: the dry cell of row 1, column 1 is counted
    // although its node is contoured from layer 2. Of the inactive cells, three in number, just
    // one is counted.
    EXPECT_NE(out.find("      .         3 cells were contoured\n"
                       "      .         1 cells were ommited (ibound = 0)\n"
                       "      .         1 cells were ommited (dry)\n"),
              std::string::npos);
}

// Orientation 0 with the selection 0 that the menus leave contours layer 1;
// a selected layer is contoured instead.  The console and the listing name
// the layer contoured.
TEST_F(ContourCoverageTest, AllLayersViewContoursTheTopLayerOrTheSelectedOne) {
    struct Case {
        float selection;
        int layer;
        const char* records;
    };
    // Selection 7 lies beyond the two layers and falls back to layer 1, as 0 does.
    for (const Case& c : {Case{0.0f, 1, "   20.00,\n   30.00,\n"}, Case{7.0f, 1, "   20.00,\n   30.00,\n"},
                          Case{2.0f, 2, " 1020.00,\n 1030.00,\n"}}) {
        SCOPED_TRACE(c.selection);
        open_listing();
        grid(2, 2, 3);
        // Layer 2 becomes 1015, 1025, 1035, so the records 1020 and 1030 show which layer was
        // contoured.
        for (std::size_t k = cell(1, 1, 2); k < budt.size(); ++k) budt[k] += 1000.0f;
        covpmr[9] = 0.0f;
        covpmr[10] = c.selection;
        screen.str("");
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(read_file("conitem"), c.records);
        const std::string n = i10(c.layer);
        EXPECT_NE(screen.str().find("      .Processing cell-by-cell terms for layer " + n + "\n"), std::string::npos)
            << screen.str();
        EXPECT_NE(screen.str().find("      .Contouring cell-by-cell terms for layer " + n + " now...\n"),
                  std::string::npos);
        const std::string text = listing();
        EXPECT_NE(text.find(std::string(40, ' ') + " CELLS CONDITIONS MAPVIEW FOR LAYER " + n + "\n"),
                  std::string::npos);
        // The heading has to name the one layer that was drawn.
        EXPECT_EQ(text.find("FOR ALL LAYERS"), std::string::npos);
        // The nodes listed are those of the layer named.
        EXPECT_NE(text.find(i10(1) + i10(1) + n + i10(1) + "\n"), std::string::npos);
    }
}

TEST_F(ContourCoverageTest, SelectionOutsideTheGridFailsBeforeAnyFile) {
    struct Case {
        float orientation, selection;
    };
    // The grid has 2 layers, 2 rows and 3 columns. The cases ask for layer 3, layer 0, row 3 and
    // column 4, each just outside its range; unlike orientation 0, these views do not fall back to
    // layer 1.
    for (const Case& c : {Case{4, 3}, Case{4, 0}, Case{1, 3}, Case{2, 4}}) {
        // Packs both numbers into one label: orientation 4 with selection 3 shows as 43.
        SCOPED_TRACE(c.orientation * 10 + c.selection);
        grid(2, 2, 3);
        covpmr[9] = c.orientation;
        covpmr[10] = c.selection;
        screen.str("");
        EXPECT_EQ(run(), 1);
        EXPECT_NE(screen.str().find(" lies outside the model grid\n" + termination()), std::string::npos);
        // The selection is checked before the first output file is created, so a refused run
        // leaves no conitems behind.
        EXPECT_FALSE(std::filesystem::exists("conitems"));
    }
}

}  // namespace
