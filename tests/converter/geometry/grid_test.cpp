// The model-grid polygon coverage: cell rectangles in map coordinates,
// polygon numbers column by column, ROWCOL/SEQNUM records, the command
// script and the statistics.
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "converter/geometry/coverages.hpp"
#include "coverage_dir_fixture.hpp"

namespace {

using gridcov_testing::CoverageTest;
using gridcov_testing::fixed;
using gridcov_testing::rectangle;

class GridCoverage : public CoverageTest {
protected:
    // NROW = 2, NCOL = 3: DELR 10 20 30, DELC 5 15.
    std::vector<float> delx{10, 20, 30, 5, 15, 0};
    // All parameters start at zero and a test sets those it needs. pelgrd also writes into this
    // array, so a second run in one test starts from what the first one left.
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    // Layer by layer, and row by row within a layer. The first six values hold one zero, giving 1
    // inactive and 5 active cells, with -1 counted as active. The nines of layer 2 do not enter
    // the counts.
    std::vector<std::int32_t> ibound{1, 1, 0, -1, 1, 1, 9, 9, 9, 9, 9, 9};
    int run(const std::string& name = "grid") {
        return converter::pelgrd(lu, name, {.nlay = 2, .nrow = 2, .ncol = 3, .delx = delx, .ibound = ibound}, covpmr);
    }
};

TEST_F(GridCoverage, TwoRowsThreeColumnsShiftedToTheOrigin) {
    covpmr[2] = 1.0f;     // x-y multiplier
    covpmr[5] = 100.0f;   // origin
    covpmr[6] = 200.0f;
    covpmr[7] = -2.0f;    // vertical exaggeration, reset
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(covpmr[7], 1.0f);
    // This value was left at 0 and comes back as 1. A positive one is kept, as the 6 in the
    // one-cell test.
    EXPECT_EQ(covpmr[8], 1.0f);

    // Column by column from the west, row by row from the north.
    const std::string gen = rectangle(1, 100, 110, 200, 195, 5) + rectangle(2, 100, 110, 195, 180, 5) +
                            rectangle(3, 110, 130, 200, 195, 5) + rectangle(4, 110, 130, 195, 180, 5) +
                            rectangle(5, 130, 160, 200, 195, 5) + rectangle(6, 130, 160, 195, 180, 5) + "END\n";
    // Cell row 2, column 2 is polygon (2 - 1) * 2 + 2 = 4. Its x runs from 100 + 10 to 130, and
    // its y falls from 200 - 5 to 180, since rows go south from the origin.
    EXPECT_EQ(file("arcscrs"), gen);
    // The polygon number counts down the columns while SEQNUM, the last value, counts along the
    // rows. Polygon 4 therefore has SEQNUM (2 - 1) * 3 + 2 = 5.
    EXPECT_EQ(file("cellitem"),
              "         1,11,         1,         1,         1,\n"
              "         2,21,         2,         1,         4,\n"
              "         3,12,         1,         2,         2,\n"
              "         4,22,         2,         2,         5,\n"
              "         5,13,         1,         3,         3,\n"
              "         6,23,         2,         3,         6,\n");
    EXPECT_EQ(file("cellitems"),
              "grid-id         , 4, 5,B, 0,,,,,,,,,,\n"
              "ROWCOL          , 2, 2,C, 0,,,,,,,,,,\n"
              "ROW             , 1, 1,I, 0,,,,,,,,,,\n"
              "COLUMN          , 1, 1,I, 0,,,,,,,,,,\n"
              "SEQNUM          ,10,10,I, 0,,,,,,,,,,\n");
    // Smallest DELC 5, smallest DELR 10: (5 + 1) / 10^6 is raised to 10^-5.
    EXPECT_EQ(file("arccrs"),
              "create grid\n"
              "generate grid arcscrs polygons\n"
              "tables cellitems cellitem\n"
              "clean grid #              0.00001              0.00001 poly\n"
              "joinitem grid.PAT cellitem grid.PAT grid-id grid-id ordered\n"
              "build grid line\n");
    // Widths in row direction come from DELC (5 and 15), those in column direction from DELR (10
    // to 30).
    const std::string stats =
        "       ..Model grid polygon coverage grid consists of \n"
        "       ..         5 active cells\n"
        "       ..         1 inactive cells\n"
        "       ..         6 labels\n"
        "       ..           cells had maximum width in row direction             15.000\n"
        "       ..           cells had minimum width in row direction              5.000\n"
        "       ..           cells had maximum width in column direction          30.000\n"
        "       ..           cells had minimum width in column direction          10.000\n";
    EXPECT_EQ(screen.str(),
              "       ..Processing Information for model grid \n"
              "       ..Processing cell coordinates for Model grid now...\n" +
                  stats);
    const std::string list = listing();
    EXPECT_TRUE(list.ends_with(std::string(10, ' ') + std::string(85, '-') + "\n" + stats)) << list;
    EXPECT_TRUE(list.starts_with(std::string(10, ' ') + std::string(85, '-') + "\n" + std::string(30, ' ') +
                                 "MODEL GRID GIS OUTPUT PACKAGE\n"));
    EXPECT_TRUE(gridcov_testing::contains(list, std::string(30, ' ') + "GRID GENERATION MODULE\n"));
}

TEST_F(GridCoverage, OneCellScaledByTheMultiplier) {
    delx = {4, 3};
    // Widths 4 and 3 become 10 and 7.5. With the origin left at zero, the cell reaches down to y =
    // -7.5.
    covpmr[2] = 2.5f;
    covpmr[8] = 6.0f;
    // An inactive cell still gets its polygon and its record; only the statistics tell it apart.
    std::vector<std::int32_t> one{0};
    ASSERT_EQ(converter::pelgrd(lu, "one", {.nlay = 1, .nrow = 1, .ncol = 1, .delx = delx, .ibound = one}, covpmr), 0);
    EXPECT_EQ(file("arcscrs"), rectangle(1, 0, 10, 0, -7.5, 5) + "END\n");
    EXPECT_EQ(file("cellitem"), "         1,11,         1,         1,         1,\n");
    EXPECT_EQ(covpmr[8], 6.0f);
    EXPECT_TRUE(gridcov_testing::contains(screen.str(), "       ..         0 active cells\n"
                                                        "       ..         1 inactive cells\n"));
    // Smallest widths 3 and 4: (1 + 1) / 10^6 is raised to 10^-5.
    EXPECT_TRUE(gridcov_testing::contains(file("arccrs"), "clean one #              0.00001              0.00001 poly\n"));
}

TEST_F(GridCoverage, TenColumnsWidenRowcolAndColumnItems) {
    delx.assign(11, 1.0f);  // DELR(1..10), DELC(1)
    std::vector<std::int32_t> ib(10, 1);
    covpmr[2] = 1.0f;
    ASSERT_EQ(converter::pelgrd(lu, "wide", {.nlay = 1, .nrow = 1, .ncol = 10, .delx = delx, .ibound = ib}, covpmr), 0);
    // Ten columns need two digits, so COLUMN grows to 2 and ROWCOL to 1 + 2 = 3. The first cell
    // then reads 101, with the column filled by a zero.
    EXPECT_EQ(file("cellitems"),
              "wide-id         , 4, 5,B, 0,,,,,,,,,,\n"
              "ROWCOL          , 3, 3,C, 0,,,,,,,,,,\n"
              "ROW             , 1, 1,I, 0,,,,,,,,,,\n"
              "COLUMN          , 2, 2,I, 0,,,,,,,,,,\n"
              "SEQNUM          ,10,10,I, 0,,,,,,,,,,\n");
    const std::string data = file("cellitem");
    EXPECT_TRUE(data.starts_with("         1,101,         1,         1,         1,\n")) << data;
    EXPECT_TRUE(data.ends_with("        10,110,         1,        10,        10,\n")) << data;
}

TEST_F(GridCoverage, ToleranceFromTheSmallestWidths) {
    delx = {10, 80, 50, 60};  // DELR 10 80, DELC 50 60
    std::vector<std::int32_t> ib(4, 1);
    covpmr[2] = 1.0f;
    ASSERT_EQ(converter::pelgrd(lu, "t", {.nlay = 1, .nrow = 2, .ncol = 2, .delx = delx, .ibound = ib}, covpmr), 0);
    // (|50 - 10| + 1) / 10^6 = 0.000041.
    EXPECT_TRUE(gridcov_testing::contains(file("arccrs"), "clean t #              0.00004              0.00004 poly\n"));
}

TEST_F(GridCoverage, RotationTurnsTheGridNorthAndEastOfTheOrigin) {
    covpmr[2] = 1.0f;
    covpmr[4] = 90.0f;
    ASSERT_EQ(run(), 0);
    // Read the south-east corner of the last cell (column 3, row 2): (60, -20)
    // turned by 90 degrees is (20, 60).
    std::istringstream in(file("arcscrs"));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    // Each of the six polygons takes seven lines: its number, five vertices with the first
    // repeated, and END. One more END closes the file.
    ASSERT_EQ(lines.size(), 6u * 7u + 1u);
    // Skips five polygons of seven lines. Offset 0 is the number line, so offset 3 is the third
    // vertex.
    const std::string& se = lines[5 * 7 + 3];
    const double x = std::stod(se.substr(0, 20));
    const double y = std::stod(se.substr(21));
    EXPECT_NEAR(x, 20.0, 1e-4);
    EXPECT_NEAR(y, 60.0, 1e-4);
    // Every vertex now lies north and east of the origin.
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // A vertex line has 20 + 1 + 20 = 41 characters. The length test passes over the longer
        // number lines, which also carry a label point.
        if (lines[k] == "END" || lines[k].size() != 41) continue;
        // The corner on the origin may come out slightly below zero after the turn, hence the
        // small negative limit.
        EXPECT_GT(std::stod(lines[k].substr(0, 20)), -1e-4) << lines[k];
        EXPECT_GT(std::stod(lines[k].substr(21)), -1e-4) << lines[k];
    }
}

TEST_F(GridCoverage, OrientationAndSelectionDoNotChangeTheFiles) {
    covpmr[2] = 1.0f;
    ASSERT_EQ(run(), 0);
    // The contents are kept in memory because the later runs write to the same file names.
    const std::array<std::string, 4> first{file("cellitems"), file("cellitem"), file("arcscrs"), file("arccrs")};
    for (float orientation : {4.0f, 5.0f, 6.0f}) {
        covpmr[9] = orientation;
        covpmr[10] = 2.0f;
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(file("cellitems"), first[0]);
        EXPECT_EQ(file("cellitem"), first[1]);
        EXPECT_EQ(file("arcscrs"), first[2]);
        EXPECT_EQ(file("arccrs"), first[3]);
    }
}

TEST_F(GridCoverage, FileServiceFailureEndsWithTheTerminationLine) {
    // A directory in the way of the data file cannot be replaced.
    std::filesystem::create_directory("cellitem");
    // The entry inside keeps the directory from being empty, so a plain remove of it fails as
    // well.
    std::filesystem::create_directory("cellitem/keep");
    covpmr[2] = 1.0f;
    EXPECT_EQ(run(), 1);
    // Progress lines may come before the failure, so only the end of the screen and of the listing
    // is compared.
    EXPECT_TRUE(screen.str().ends_with("\n\n Abnormal termination of Pelgrd_Subroutine\n")) << screen.str();
    EXPECT_TRUE(listing().ends_with("\n\n Abnormal termination of Pelgrd_Subroutine\n"));
}

}  // namespace
