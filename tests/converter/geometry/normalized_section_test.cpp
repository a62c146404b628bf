// The normalized cross-section coverage: layer averages over the valid
// cells, the averages written back for the section's cells, the section
// extents, and beds drawn only below drawn cells.
#include <string>
#include <vector>

#include "converter/geometry/coverages.hpp"
#include "coverage_dir_fixture.hpp"

namespace {

using gridcov_testing::contains;
using gridcov_testing::CoverageTest;
using gridcov_testing::fixed;
using gridcov_testing::int10;
using gridcov_testing::rectangle;

std::string record(long n, long row, long col, long layer, long ib, double top, double bottom) {
    return int10(n) + "," + int10(row) + "," + int10(col) + "," + int10(layer) + "," + int10(ib) + "," +
           fixed(top, 16, 3) + "," + fixed(bottom, 16, 3) + "," + fixed(top - bottom, 16, 3) + ",\n";
}
// The blank after the last value is only a move of the position.
std::string average_line(const std::string& text, long layer, double top, double bottom) {
    return std::string(10, ' ') + text + std::string(20, ' ') + int10(layer) + fixed(top, 12, 5) + " " +
           fixed(bottom, 12, 5) + "\n";
}

struct Section {
    int nlay = 0, nrow = 0, ncol = 0;
    std::vector<float> delx;
    std::vector<std::int32_t> ibound, laycon;
    std::vector<float> ztop, zbot, zcon;
    converter::PathCells path;  // no particle path: rows and columns only
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    // The grid view of the arrays.
    converter::ModelGrid grid() {
        return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .laycon = laycon, .delx = delx, .ibound = ibound,
                .zbot = zbot, .ztop = ztop, .zcon = zcon};
    }
};

Section section(int nlay, int nrow, int ncol) {
    Section s;
    s.nlay = nlay;
    s.nrow = nrow;
    s.ncol = ncol;
    s.covpmr[7] = 1.0f;
    s.covpmr[8] = 12.0f;  // f = fz = 1
    s.covpmr[9] = 1.0f;
    s.covpmr[10] = 1.0f;
    s.covpmr[14] = -999.0f;
    return s;
}

class NormalizedSection : public CoverageTest {
protected:
    int normalized(Section& s, const std::string& name) {
        return converter::pelnor(lu, name, s.grid(), s.covpmr);
    }
    int true_section(Section& s, const std::string& name) {
        return converter::pelcrs(lu, name, s.grid(), s.covpmr, s.path);
    }
};

// Row 1 of a 2 x 2 x 4 grid.  Layer 1 (with a bed) has valid tops 10 12 14,
// bottoms 0 2 4 and bed bottoms -2 -4 -6, and an inactive third cell; layer 2
// (no bed) averages to -4 and -11.  Row 2 must stay untouched.
Section four_columns() {
    Section s = section(2, 2, 4);
    s.delx = {1, 2, 3, 4, 1, 1, 0, 0};
    s.ibound = {1, 1, 0, 1, 1, 1, 1, 1, /**/ 1, 1, 1, 1, 1, 1, 1, 1};
    s.laycon = {-1, 0};
    s.ztop = {10, 12, 99, 14, 50, 50, 50, 50, /**/ -4, -3, -5, -4, 40, 40, 40, 40};
    s.zbot = {0, 2, 50, 4, 45, 45, 45, 45, /**/ -10, -12, -14, -8, 30, 30, 30, 30};
    s.zcon = {-2, -4, -100, -6, 44, 44, 44, 44, /**/ -10, -12, -14, -8, 30, 30, 30, 30};
    return s;
}

TEST_F(NormalizedSection, LayersAreDrawnWithTheirAverageElevations) {
    Section s = four_columns();
    ASSERT_EQ(normalized(s, "norm"), 0);
    // Averages: layer 1 top 12, bottom 2, bed bottom -4 (over the valid cells);
    // layer 2 top -4, bottom -11.  Highest 12, lowest -11.
    EXPECT_EQ(s.covpmr[29], -11.0f);
    EXPECT_EQ(s.covpmr[28], 12.0f);
    EXPECT_EQ(s.covpmr[27], 10.0f);
    std::string gen;
    long n = 0;
    const double edges[] = {0, 1, 3, 6, 10};
    for (int c = 0; c < 4; ++c) {
        if (c != 2) {
            gen += rectangle(++n, edges[c], edges[c + 1], 23, 13, 10);
            gen += rectangle(++n, edges[c], edges[c + 1], 13, 7, 10);
        }
        gen += rectangle(++n, edges[c], edges[c + 1], 7, 0, 10);
    }
    EXPECT_EQ(file("arcscrs"), gen + "END\n");
    EXPECT_EQ(file("cellitem"),
              record(1, 1, 1, 1, 1, 12, 2) + record(2, 1, 1, 91, 1, 2, -4) + record(3, 1, 1, 2, 1, -4, -11) +
                  record(4, 1, 2, 1, 1, 12, 2) + record(5, 1, 2, 91, 1, 2, -4) + record(6, 1, 2, 2, 1, -4, -11) +
                  record(7, 1, 3, 2, 1, -4, -11) + record(8, 1, 4, 1, 1, 12, 2) + record(9, 1, 4, 91, 1, 2, -4) +
                  record(10, 1, 4, 2, 1, -4, -11));
    // Every cell of the section, the inactive one included, holds the
    // averages; a layer without a bed gets 0 as its bed bottom; row 2 keeps
    // its values.
    const std::vector<float> top{12, 12, 12, 12, 50, 50, 50, 50, -4, -4, -4, -4, 40, 40, 40, 40};
    const std::vector<float> bottom{2, 2, 2, 2, 45, 45, 45, 45, -11, -11, -11, -11, 30, 30, 30, 30};
    const std::vector<float> bed{-4, -4, -4, -4, 44, 44, 44, 44, 0, 0, 0, 0, 30, 30, 30, 30};
    EXPECT_EQ(s.ztop, top);
    EXPECT_EQ(s.zbot, bottom);
    EXPECT_EQ(s.zcon, bed);

    const std::string list = listing();
    const std::string pad(10, ' ');
    EXPECT_TRUE(contains(list, pad + "INACTIVE CELL (IBOUND=0)      " + int10(1) + int10(3) + int10(1) + int10(0) +
                                   "\n" + average_line("AVERAGE CELL ELEVATIONS LAYER", 1, 12, 2) +
                                   average_line("AVERAGE CONFINING ELEVATIONS  LAYER", 1, 2, -4) +
                                   average_line("AVERAGE CELL ELEVATIONS LAYER", 2, -4, -11) +
                                   average_line("AVERAGE CONFINING ELEVATIONS  LAYER", 2, 0, 0) + "\n\n1" +
                                   std::string(35, ' ') + " NORMALIZED CROSS-SECTION COVERAGE\n"))
        << list;
    EXPECT_TRUE(contains(list, std::string(30, ' ') + "NORMALIZED CROSS-SECTION MODULE\n"));
    EXPECT_TRUE(contains(screen.str(), "       .Constructing normalized vertical profile along row          1\n"));
    EXPECT_TRUE(contains(screen.str(),
                         "      ..         7 cells\n"
                         "      ..         3 confining cells\n"
                         "      ..         1 inactive cells\n"
                         "      ..         0 noflow cells\n"
                         "      ..         0 cells omitted tops equals bottoms\n"
                         "      ..           cells had maximum elevation of       12.000000\n"
                         "      ..           cells had minimum elevation of      -11.000000\n"
                         "      ..        10 arcs\n"
                         "      ..        10 labels\n"
                         "      ..         0 arcs having zero length\n"))
        << screen.str();
    // Tolerance |12 x 1 - (-11)| / 10^9.
    EXPECT_TRUE(contains(file("arccrs"), "clean norm #         0.0000000230         0.0000000230 poly\n"));
}

TEST_F(NormalizedSection, ExtentsInProfileUnitsBelowTheDatumPlane) {
    Section s = section(1, 1, 3);
    s.delx = {100, 200, 300, 1};
    s.ibound = {1, 1, 1};
    s.laycon = {0};
    s.ztop = {-10, -12, -8};
    s.zbot = {-30, -29, -31};
    s.zcon = s.zbot;
    s.covpmr[8] = 1200.0f;  // f = 0.01
    s.covpmr[7] = 5.0f;     // fz = 0.05
    ASSERT_EQ(normalized(s, "deep"), 0);
    EXPECT_FLOAT_EQ(s.covpmr[27], 6.0f);
    EXPECT_FLOAT_EQ(s.covpmr[28], -0.5f);
    EXPECT_FLOAT_EQ(s.covpmr[29], -1.5f);
}

TEST_F(NormalizedSection, LayerWithoutValidCellKeepsItsElevations) {
    Section s = section(2, 1, 2);
    s.delx = {1, 1, 1};
    s.ibound = {1, 1, 0, 0};
    s.laycon = {0, -1};
    s.ztop = {10, 10, 5, 6};
    s.zbot = {4, 6, 1, 2};
    s.zcon = {4, 6, 0, -1};
    ASSERT_EQ(normalized(s, "gap"), 0);
    EXPECT_EQ(s.ztop, (std::vector<float>{10, 10, 5, 6}));
    EXPECT_EQ(s.zbot, (std::vector<float>{5, 5, 1, 2}));
    EXPECT_EQ(s.zcon, (std::vector<float>{0, 0, 0, -1}));
    // Layer 2 takes no part in the extremes: lowest 5.
    EXPECT_EQ(s.covpmr[29], 5.0f);
    EXPECT_EQ(file("cellitem"), record(1, 1, 1, 1, 1, 10, 5) + record(2, 1, 2, 1, 1, 10, 5));
    const std::string list = listing();
    EXPECT_TRUE(contains(list, average_line("AVERAGE CELL ELEVATIONS LAYER", 2, 0, 0) +
                                   average_line("AVERAGE CONFINING ELEVATIONS  LAYER", 2, 0, 0)))
        << list;
}

// A cell whose scaled thickness vanishes (an exaggeration so small that the
// scaled elevations underflow to the same value) above a bed that keeps its
// scaled thickness: the true section draws the bed, the normalized one not.
Section thin_cell_over_bed() {
    Section s = section(1, 1, 1);
    s.delx = {1, 1};
    s.ibound = {1};
    s.laycon = {-1};
    s.ztop = {0.3f};
    s.zbot = {0.0f};
    s.zcon = {-10.0f};
    s.covpmr[7] = 1.0e-45f;
    return s;
}

TEST_F(NormalizedSection, NoBedBelowACellWithNoThickness) {
    Section s = thin_cell_over_bed();
    ASSERT_EQ(normalized(s, "thin"), 0);
    EXPECT_EQ(file("arcscrs"), "END\n");
    EXPECT_EQ(file("cellitem"), "");
    const std::string list = listing();
    EXPECT_TRUE(contains(list, "CELL WITH NO THICKNESS"));
    EXPECT_FALSE(contains(list, "CONFINING CELL"));
    EXPECT_TRUE(contains(screen.str(), "      ..         0 confining cells\n"));
    EXPECT_TRUE(contains(screen.str(), "      ..         0 labels\n"));
}

TEST_F(NormalizedSection, TrueSectionDrawsTheBedBelowACellWithNoThickness) {
    Section s = thin_cell_over_bed();
    ASSERT_EQ(true_section(s, "thin"), 0);
    EXPECT_EQ(file("cellitem"), record(1, 1, 1, 91, 1, 0, -10));
    EXPECT_TRUE(contains(screen.str(), "      ..         1 confining cells\n"));
}

TEST_F(NormalizedSection, RowOutsideTheGridFails) {
    Section s = four_columns();
    s.covpmr[10] = 5.0f;
    EXPECT_EQ(normalized(s, "norm"), 1);
    EXPECT_TRUE(screen.str().ends_with("\n\n Abnormal termination of Cross_section_Subroutine\n"));
    EXPECT_EQ(s.ztop, four_columns().ztop);
}

}  // namespace
