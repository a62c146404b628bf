// The true cross-section coverage: profile cells, refusal pass, profile
// polygon numbers, bed codes, profile datum, listing, statistics and the
// command script.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/geometry/coverages.hpp"
#include "converter/geometry/section.hpp"
#include "coverage_dir_fixture.hpp"

namespace {

using gridcov_testing::contains;
using gridcov_testing::CoverageTest;
using gridcov_testing::fixed;
using gridcov_testing::int10;
using gridcov_testing::rectangle;

// One line of "cellitem", with the last three values as F16.3 and a comma after the last value
// too. For a confining bed the layer field takes the bed code, so 91 marks the bed under layer 1.
// The thickness is derived here as top minus bottom.
std::string record(long n, long row, long col, long layer, long ib, double top, double bottom) {
    return int10(n) + "," + int10(row) + "," + int10(col) + "," + int10(layer) + "," + int10(ib) + "," +
           fixed(top, 16, 3) + "," + fixed(bottom, 16, 3) + "," + fixed(top - bottom, 16, 3) + ",\n";
}
std::string rule() { return std::string(10, ' ') + std::string(85, '-') + "\n"; }
// Padding the text to 30 characters puts the row number under a heading that starts with 40
// blanks. The text may not be longer than that: the subtraction is unsigned and would wrap to a
// huge count, and std::string would throw.
std::string cell_line(const std::string& text, long row, long col, long layer, long value) {
    return std::string(10, ' ') + text + std::string(30 - text.size(), ' ') + int10(row) + int10(col) + int10(layer) +
           int10(value) + "\n";
}
// The blank after the last value is only a move of the position: the line
// ends with the value.
std::string elevation_line(const std::string& text, long row, long col, long layer, double top, double bottom) {
    // The text is padded to 29 here, not 30, so the numbers stand one position further left than
    // in cell_line and the text limit is one shorter.
    return std::string(10, ' ') + text + std::string(29 - text.size(), ' ') + int10(row) + int10(col) +
           int10(layer) + fixed(top, 12, 5) + " " + fixed(bottom, 12, 5) + "\n";
}

// A section model: arrays in grid order (column fastest, then row, layer).
struct Model {
    // Counted from one, a cell has the index (layer - 1) * nrow * ncol + (row - 1) * ncol +
    // (column - 1). With 2 layers, 2 rows and 3 columns, index 10 is layer 2, row 2, column 2.
    int nlay = 0, nrow = 0, ncol = 0;
    // The column widths come first, then the row widths: with three columns, entry 3 is the width
    // of row 1.
    std::vector<float> delx;
    // Zero is inactive and either sign is active. The run also writes here, setting refused cells
    // to zero.
    std::vector<std::int32_t> ibound;
    // One value per layer; in these tests -1 gives the layer a confining bed below it and 0 gives
    // none.
    std::vector<std::int32_t> laycon;
    // A bed reaches from the zbot of its layer down to zcon, so zcon has no effect on the section
    // where the layer has no bed.
    std::vector<float> ztop, zbot, zcon;
    converter::PathCells path;  // the path a particle profile returned
    // Input and output in one block: the run resets unusable scale values in place and leaves the
    // profile datum in element 29.
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    // The grid view of the arrays.
    converter::ModelGrid grid() {
        // The run's changes to ibound come back through this view, so the model has to outlive the
        // call.
        return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .laycon = laycon, .delx = delx, .ibound = ibound,
                .zbot = zbot, .ztop = ztop, .zcon = zcon};
    }
};

// Sets the dimensions alone; the arrays stay empty and the parameters zero until the test fills
// them to match.
Model model(int nlay, int nrow, int ncol) {
    Model m;
    m.nlay = nlay;
    m.nrow = nrow;
    m.ncol = ncol;
    return m;
}

class CrossSection : public CoverageTest {
protected:
    // Returns the status, 0 for success and 1 for failure. The model is taken by reference because
    // the tests inspect what the run changed in it.
    int run(Model& m, const std::string& name) {
        return converter::pelcrs(lu, name, m.grid(), m.covpmr, m.path);
    }
};

// 2 layers, 2 rows, 3 columns; layer 1 has a confining bed.  Row 1 holds
// values far away from row 2 so that a wrong row shows at once.
Model three_by_two_by_two() {
    Model m = model(2, 2, 3);
    m.delx = {10, 20, 30, 5, 15, 0};
    m.ibound = {1, 1, 1, 1, 1, -1, /**/ 1, 1, 1, 1, 0, 1};
    m.laycon = {-1, 0};
    m.ztop = {500, 500, 500, 100, 100, 100, /**/ 400, 400, 400, 70, 70, 72};
    m.zbot = {450, 450, 450, 80, 82, 84, /**/ 300, 300, 300, 50, 40, 52};
    // In row 2 the bed bottoms of layer 1 equal the tops of layer 2, so cell, bed and cell stack
    // without a gap.
    m.zcon = {420, 420, 420, 70, 70, 72, /**/ 300, 300, 300, 50, 40, 52};
    m.covpmr[7] = 2.0f;    // vertical exaggeration
    // f is 12 divided by the map scale, and fz is f times the exaggeration: 12 / 12 = 1, then 1 x
    // 2 = 2.
    m.covpmr[8] = 12.0f;   // map scale: f = 1, fz = 2
    m.covpmr[9] = 1.0f;    // along a row
    m.covpmr[10] = 2.0f;   // row 2
    // A cell whose top equals this value is treated as a no-flow cell; no elevation in this model
    // does.
    m.covpmr[14] = -999.0f;
    return m;
}

TEST_F(CrossSection, RowSectionThroughThreeByTwoByTwoGrid) {
    Model m = three_by_two_by_two();
    ASSERT_EQ(run(m, "sect"), 0);
    // Lowest elevation 50 (the inactive cell's bottom 40 does not count):
    // datum 50 x 2; y = (z - 50) x 2.
    EXPECT_EQ(m.covpmr[29], 100.0f);
    // Polygons are numbered column by column, downwards, each bed right after its layer. The x
    // edges add up the widths 10, 20 and 30. In column 1 the elevations 100, 80, 70 and 50 become
    // y = 100, 60, 40 and 0. Column 2 has no third polygon because its lower cell is inactive.
    EXPECT_EQ(file("arcscrs"), rectangle(1, 0, 10, 100, 60, 10) + rectangle(2, 0, 10, 60, 40, 10) +
                                   rectangle(3, 0, 10, 40, 0, 10) + rectangle(4, 10, 30, 100, 64, 10) +
                                   rectangle(5, 10, 30, 64, 40, 10) + rectangle(6, 30, 60, 100, 68, 10) +
                                   rectangle(7, 30, 60, 68, 44, 10) + rectangle(8, 30, 60, 44, 4, 10) + "END\n");
    // The records follow the polygon numbers, which is what the later join relies on. Beds repeat
    // the IBOUND of the cell above them, sign included, as record 7 shows with -1.
    EXPECT_EQ(file("cellitem"), record(1, 2, 1, 1, 1, 100, 80) + record(2, 2, 1, 91, 1, 80, 70) +
                                    record(3, 2, 1, 2, 1, 70, 50) + record(4, 2, 2, 1, 1, 100, 82) +
                                    record(5, 2, 2, 91, 1, 82, 70) + record(6, 2, 3, 1, -1, 100, 84) +
                                    record(7, 2, 3, 91, -1, 84, 72) + record(8, 2, 3, 2, 1, 72, 52));
    // LAYER is two wide because the bed code 91 needs two digits, although the model has just two
    // layers.
    EXPECT_EQ(file("cellitems"),
              "sect-id         , 4, 5,B, 0,,,,,,,,,,\n"
              "ROW             , 1, 1,I, 0,,,,,,,,,,\n"
              "COLUMN          , 1, 1,I, 0,,,,,,,,,,\n"
              "LAYER           , 2, 2,I, 0,,,,,,,,,,\n"
              "IBOUND          ,10,10,I, 0,,,,,,,,,,\n"
              "TOPELEV         , 8,16,F, 3,,,,,,,,,,\n"
              "BOTELEV         , 8,16,F, 3,,,,,,,,,,\n"
              "THICK           , 8,16,F, 3,,,,,,,,,,\n");
    // Tolerance |100 x 2 - 50| / 10^9.
    EXPECT_EQ(file("arccrs"),
              "create sect\n"
              "generate sect arcscrs polygon\n"
              "tables cellitems cellitem\n"
              "clean sect #         0.0000001500         0.0000001500 poly\n"
              "joinitem sect.PAT cellitem sect.PAT sect-id sect-id ordered\n"
              "build sect line\n");
    // Five active cells and three beds give the eight arcs and labels. The same block is expected
    // on the screen and at the end of the listing.
    const std::string stats =
        "      ..Vertical profile polygon coverage sect consists of \n"
        "      ..         5 cells\n"
        "      ..         3 confining cells\n"
        "      ..         1 inactive cells\n"
        "      ..         0 noflow cells\n"
        "      ..         0 cells omitted tops equals bottoms\n"
        "      ..           cells had maximum elevation of    0.100000E+03\n"
        "      ..           cells had minimum elevation of    0.500000E+02\n"
        "      ..         8 arcs\n"
        "      ..         8 labels\n"
        "      ..         0 arcs having zero length\n";
    EXPECT_EQ(screen.str(),
              "       .Processing vertical profile Information along row          2\n"
              "      .Processing coordinates for Vertical Cell profile now...\n" +
                  stats);
    // The listing shows two passes over the cells: the first reports the cells left out, the
    // second lists what is drawn. The inactive cell appears in both.
    const std::string passes =
        "\n\n1" + std::string(15, ' ') + " CELLS WITH INVALID VALUES WILL BE OMITTED FROM CROSS-SECTION COVERAGE\n" +
        rule() + std::string(40, ' ') + "       ROW    COLUMN     LAYER    IBOUND\n" + rule() +
        cell_line("INACTIVE CELL (IBOUND=0)", 2, 2, 2, 0) + "\n\n1" + std::string(40, ' ') +
        " TRUE CROSS-SECTION COVERAGE\n" + rule() + std::string(40, ' ') +
        "       ROW    COLUMN     LAYER         TOP       BOTTOM\n" + std::string(70, ' ') +
        "  ELEVATIONS   ELEVATIONS\n" + rule() + elevation_line("ACTIVE CELL", 2, 1, 1, 100, 80) +
        elevation_line("CONFINING CELL", 2, 1, 1, 80, 70) + elevation_line("ACTIVE CELL", 2, 1, 2, 70, 50) +
        elevation_line("ACTIVE CELL", 2, 2, 1, 100, 82) + elevation_line("CONFINING CELL", 2, 2, 1, 82, 70) +
        cell_line("INACTIVE CELL (IBOUND=0)", 2, 2, 2, 0) + elevation_line("ACTIVE CELL", 2, 3, 1, 100, 84) +
        elevation_line("CONFINING CELL", 2, 3, 1, 84, 72) + elevation_line("ACTIVE CELL", 2, 3, 2, 72, 52) + rule() +
        "\n\n" + stats;
    const std::string list = listing();
    // Only the end is compared, since the listing also holds text written before the passes.
    EXPECT_TRUE(list.ends_with(passes)) << list;
    EXPECT_TRUE(contains(list, std::string(30, ' ') + "TRUE CROSS-SECTION MODULE\n"));
    // Nothing changes IBOUND when every active cell is usable.
    EXPECT_EQ(m.ibound, (std::vector<std::int32_t>{1, 1, 1, 1, 1, -1, 1, 1, 1, 1, 0, 1}));
}

TEST_F(CrossSection, ColumnSectionUsesRowWidths) {
    Model m = three_by_two_by_two();
    m.covpmr[9] = 2.0f;    // along a column
    m.covpmr[10] = 3.0f;   // column 3
    // Without the bed of layer 1 the space between 84 and 72 in row 2 stays empty, which shows as
    // the gap between y = 64 and y = 40 in the expected polygons.
    m.laycon = {0, 0};
    m.ztop[2] = 110;  // row 1, column 3, layer 1
    m.zbot[2] = 90;
    m.ztop[8] = 90;   // row 1, column 3, layer 2
    m.zbot[8] = 60;
    ASSERT_EQ(run(m, "col"), 0);
    // Lowest 52, fz 2: row 1 (width 5) then row 2 (width 15).
    EXPECT_EQ(m.covpmr[29], 104.0f);
    // The x edges are 0, 5 and 5 + 15 = 20, so the widths come from the row part of delx. For row
    // 1 the top is (110 - 52) x 2 = 116.
    EXPECT_EQ(file("arcscrs"), rectangle(1, 0, 5, 116, 76, 10) + rectangle(2, 0, 5, 76, 16, 10) +
                                   rectangle(3, 5, 20, 96, 64, 10) + rectangle(4, 5, 20, 40, 0, 10) + "END\n");
    EXPECT_EQ(file("cellitem"), record(1, 1, 3, 1, 1, 110, 90) + record(2, 1, 3, 2, 1, 90, 60) +
                                    record(3, 2, 3, 1, -1, 100, 84) + record(4, 2, 3, 2, 1, 72, 52));
    EXPECT_TRUE(contains(screen.str(), "Information along column          3\n"));
}

// One row of five cells in one layer with a bed: the three kinds of refused
// cells, an inactive cell whose bed still reaches the extremes, one valid cell.
Model refusals() {
    Model m = model(1, 1, 5);
    m.delx = {1, 1, 1, 1, 1, 0};
    m.ibound = {1, 1, -3, 0, 1};
    m.laycon = {-1};
    // By column: the top is the no-flow value, top equals bottom, top lies below bottom, the cell
    // is inactive, and the last cell is usable.
    m.ztop = {-999, 7, 10, 30, 20};
    m.zbot = {5, 7, 12, 25, 10};
    m.zcon = {5, 7, 12, -5, 8};
    m.covpmr[7] = -2.0f;  // both reset to 1: f = fz = 12
    m.covpmr[8] = 0.0f;
    m.covpmr[9] = 1.0f;
    m.covpmr[10] = 1.0f;
    m.covpmr[14] = -999.0f;
    return m;
}

TEST_F(CrossSection, RefusedCellsGetIboundZeroAndNoPolygon) {
    Model m = refusals();
    ASSERT_EQ(run(m, "ref"), 0);
    EXPECT_EQ(m.covpmr[7], 1.0f);
    EXPECT_EQ(m.covpmr[8], 1.0f);
    // The three refused cells join the one that was already zero.
    EXPECT_EQ(m.ibound, (std::vector<std::int32_t>{0, 0, 0, 0, 1}));
    // Lowest -5 (the inactive cell's bed), datum -5 x 12.
    EXPECT_EQ(m.covpmr[29], -60.0f);
    // Refused cells still take up their width: four cells of 1 x 12 put the left edge at 48. The
    // top is (20 + 5) x 12 = 300 and the bed bottom (8 + 5) x 12 = 156.
    EXPECT_EQ(file("arcscrs"), rectangle(1, 48, 60, 300, 180, 10) + rectangle(2, 48, 60, 180, 156, 10) + "END\n");
    EXPECT_EQ(file("cellitem"), record(1, 1, 5, 1, 1, 20, 10) + record(2, 1, 5, 91, 1, 10, 8));
    const std::string list = listing();
    // The lines show IBOUND as it was before the reset and without its sign, so -3 is printed as
    // 3.
    EXPECT_TRUE(contains(list, rule() + cell_line("NOFLOW CELL RESET IBOUND TO 0", 1, 1, 1, 1) +
                                   cell_line("CELL ELEVATION (TOP=BOTTOM)", 1, 2, 1, 1) +
                                   cell_line("CELL ELEVATION (TOP<BOTTOM)", 1, 3, 1, 3) +
                                   cell_line("INACTIVE CELL (IBOUND=0)", 1, 4, 1, 0) + "\n\n1"))
        << list;
    // The highest value comes from the inactive cell's bed top (25).
    EXPECT_TRUE(contains(screen.str(),
                         "      ..         4 cells\n"
                         "      ..         1 confining cells\n"
                         "      ..         1 inactive cells\n"
                         "      ..         1 noflow cells\n"
                         "      ..         2 cells omitted tops equals bottoms\n"
                         "      ..           cells had maximum elevation of    0.250000E+02\n"
                         "      ..           cells had minimum elevation of   -0.500000E+01\n"
                         "      ..         2 arcs\n"
                         "      ..         2 labels\n"))
        << screen.str();
}

TEST_F(CrossSection, SecondCallFindsRefusedCellsInactiveAndDrawsTheSame) {
    Model m = refusals();
    ASSERT_EQ(run(m, "ref"), 0);
    const std::string first = file("arcscrs");
    screen.str("");
    ASSERT_EQ(run(m, "ref"), 0);
    EXPECT_EQ(file("arcscrs"), first);
    EXPECT_EQ(m.covpmr[29], -60.0f);
    EXPECT_TRUE(contains(screen.str(),
                         "      ..         1 cells\n"
                         "      ..         1 confining cells\n"
                         "      ..         4 inactive cells\n"
                         "      ..         0 noflow cells\n"
                         "      ..         0 cells omitted tops equals bottoms\n"))
        << screen.str();
}

TEST_F(CrossSection, ParticlePathWithAZeroLengthCell) {
    Model m = model(1, 2, 2);
    m.delx = {1, 1, 1, 1};  // cell widths: the section follows the path lengths
    m.ibound = {1, 1, 1, 1};
    m.laycon = {0};
    m.ztop = {10, 11, 12, 13};
    m.zbot = {0, 1, 2, 3};
    m.zcon = m.zbot;
    m.path = {{1, 1, 2, 1, 2, 2, 0, 0}, {12, 0, 6, 0}};  // (column, row) pairs and path lengths
    m.covpmr[7] = 1.0f;
    m.covpmr[8] = 12.0f;
    m.covpmr[9] = 3.0f;
    m.covpmr[10] = 3.0f;
    ASSERT_EQ(run(m, "pathxs"), 0);
    EXPECT_EQ(file("arcscrs"), rectangle(1, 0, 12, 10, 0, 10) + rectangle(2, 12, 18, 13, 3, 10) + "END\n");
    EXPECT_EQ(file("cellitem"), record(1, 1, 1, 1, 1, 10, 0) + record(2, 2, 2, 1, 1, 13, 3));
    EXPECT_TRUE(contains(listing(), cell_line("ZERO LENGTH TOP ARC", 1, 2, 0, 0)));
    EXPECT_TRUE(contains(screen.str(), "Information along particle          3\n"));
    EXPECT_TRUE(contains(screen.str(), "      ..         1 arcs having zero length\n"));
    EXPECT_TRUE(contains(file("cellitems"), "pathxs-id       , 4, 5,B, 0,"));
}

TEST_F(CrossSection, MapOrientationHasNoProfileCells) {
    Model m = three_by_two_by_two();
    m.covpmr[9] = 4.0f;  // map view of one layer, through the pathline option
    m.covpmr[10] = 1.0f;
    ASSERT_EQ(run(m, "map"), 0);
    EXPECT_EQ(file("arcscrs"), "END\n");
    EXPECT_EQ(file("cellitem"), "");
    EXPECT_TRUE(contains(screen.str(), "Information along particle          1\n"));
}

TEST_F(CrossSection, SelectionOutsideTheGridFails) {
    struct Case {
        float orientation, selection;
        std::vector<std::int32_t> rwcl;
        const char* message;
    };
    const std::vector<Case> cases{
        {1, 3, {}, " Profile row 3 lies outside the grid of 2 rows"},
        {1, 0, {}, " Profile row 0 lies outside the grid of 2 rows"},
        {2, 4, {}, " Profile column 4 lies outside the grid of 3 columns"},
        {3, 7, {}, " Particle path of 7 cells exceeds the path cell list of 6 cells"},
        {3, 2, {1, 1, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0}, " Particle path cell 2 (row 2, column 4) lies outside the grid"},
    };
    for (const Case& c : cases) {
        Model m = three_by_two_by_two();
        m.covpmr[9] = c.orientation;
        m.covpmr[10] = c.selection;
        // A path of six cells (all outside the grid unless the case says).
        m.path.column_row = c.rwcl.empty() ? std::vector<std::int32_t>(12, 0) : c.rwcl;
        m.path.lengths.assign(6, 1.0f);
        screen.str("");
        EXPECT_EQ(run(m, "bad"), 1) << c.message;
        EXPECT_TRUE(contains(screen.str(), std::string("\n\n") + c.message + "\n")) << screen.str();
        EXPECT_TRUE(screen.str().ends_with("\n\n Abnormal termination of Cross_section_Subroutine\n"));
        EXPECT_EQ(m.ibound, three_by_two_by_two().ibound);
    }
    EXPECT_TRUE(listing().ends_with("\n\n Abnormal termination of Cross_section_Subroutine\n"));
}

TEST_F(CrossSection, FileServiceFailureEndsWithTheTerminationLine) {
    std::filesystem::create_directories("arccrs/keep");
    Model m = three_by_two_by_two();
    EXPECT_EQ(run(m, "sect"), 1);
    EXPECT_TRUE(screen.str().ends_with("\n\n Abnormal termination of Cross_section_Subroutine\n")) << screen.str();
    EXPECT_TRUE(listing().ends_with("\n\n Abnormal termination of Cross_section_Subroutine\n"));
    EXPECT_EQ(m.covpmr[29], 0.0f);
}

TEST(BedCode, OneDigitMoreThanAnyLayer) {
    using converter::section::bed_code;
    const std::array<std::array<int, 3>, 6> cases{
        {{1, 1, 91}, {3, 9, 93}, {3, 10, 903}, {12, 99, 912}, {3, 100, 9003}, {250, 300, 9250}}};
    for (const auto& [k, nlay, code] : cases) EXPECT_EQ(bed_code(k, nlay), code) << k << " " << nlay;
}

TEST_F(CrossSection, TwelveLayersGiveBedCode903AndLayerWidthThree) {
    Model m = model(12, 1, 1);
    m.delx = {1, 1};
    m.ibound.assign(12, 1);
    m.laycon.assign(12, 0);
    m.laycon[2] = -1;
    for (int k = 0; k < 12; ++k) {
        m.ztop.push_back(100.0f - 5.0f * static_cast<float>(k));
        m.zbot.push_back(96.0f - 5.0f * static_cast<float>(k));
    }
    m.zcon = m.zbot;
    m.zcon[2] = 85.0f;  // bed of layer 3 from 86 down to 85
    m.covpmr[8] = 12.0f;
    m.covpmr[9] = 2.0f;
    m.covpmr[10] = 1.0f;
    ASSERT_EQ(run(m, "deep"), 0);
    EXPECT_TRUE(contains(file("cellitems"), "LAYER           , 3, 3,I, 0,"));
    EXPECT_TRUE(contains(file("cellitem"), record(4, 1, 1, 903, 1, 86, 85)));
    EXPECT_TRUE(contains(file("cellitem"), record(5, 1, 1, 4, 1, 85, 81)));
}

}  // namespace
