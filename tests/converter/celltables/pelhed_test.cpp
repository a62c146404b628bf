// The head and drawdown table: map view of all layers, one layer, one
// IBOUND value (saturated-thickness weighting) and the uppermost active
// cell; profiles with confining-bed records; listing lines, summary and
// command script.
#include <string>

#include "cell_table_model_fixture.hpp"
#include "converter/celltables/coverages.hpp"

namespace {

using cellcov_testing::CellTableTest;
using cellcov_testing::class_line;
using cellcov_testing::contains;
using cellcov_testing::fixed;
using cellcov_testing::int10;
using cellcov_testing::item;
using cellcov_testing::Model;
using cellcov_testing::pad;

// Head values that mark a cell's state. heads() and all_layers_model() pass them in covpmr[14] and
// covpmr[15], and a cell is classed by its head matching one of them, even where its IBOUND is
// active.
constexpr float noflow = 999.0f;
constexpr float dry = -888.0f;

class Pelhed : public CellTableTest {
protected:
    int run(Model& m, const std::string& coverage) {
        return converter::pelhed(lu, coverage, m.grid(), m.covpmr, m.rwcl, m.values);
    }
    // Arguments are layers, rows, columns. covpmr[0] selects the quantity: 1 for heads, 2 for
    // drawdowns. Cells start out active, so a test sets ibound just where it needs something else.
    static Model heads(int nlay, int nrow, int ncol) {
        Model m(nlay, nrow, ncol);
        m.covpmr[0] = 1;
        m.covpmr[14] = noflow;
        m.covpmr[15] = dry;
        return m;
    }
};

// Builds the four fields that open a map record. The sequence number is (row - 1) x columns +
// column and is worked out by the caller: (2, 2) in a 2 x 2 grid is 4.
std::string map_head(long seq, const std::string& rowcol, long row, long col) {
    return int10(seq) + "," + rowcol + "," + int10(row) + "," + int10(col) + ",";
}

// 2 layers of 2 x 2 cells.  Column (1, 1) reportable in both layers; (2, 1)
// dry over reportable; (1, 2) inactive over no-flow; (2, 2) reportable.
Model all_layers_model() {
    Model m(2, 2, 2);
    m.covpmr[0] = 1;
    m.covpmr[14] = noflow;
    m.covpmr[15] = dry;
    // The pairs above are column, row, while listing lines give the row first. Index 1 is thus
    // column 2 of row 1, and shows up in the listing as 1, 2.
    m.ibound = {1, 1, 0, 1, 1, 1, 1, -1};
    m.values = {10.5f, dry, 0.0f, 12.25f, 9.0f, 8.0f, noflow, 7.5f};
    return m;
}

TEST_F(Pelhed, AllLayersWriteEveryLayerWhereOneIsReportable) {
    Model m = all_layers_model();
    ASSERT_EQ(run(m, "grid"), 0);
    EXPECT_EQ(file("headitems"), item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) +
                                     item("ROW", 1, 1, 'I', 0) + item("COLUMN", 1, 1, 'I', 0) +
                                     item("LAYER_1", 8, 16, 'F', 3) + item("LAYER_2", 8, 16, 'F', 3));
    // Number 3 is missing because neither layer of that grid column has a head to report. In
    // record 2 the dry value is written as it stands, since layer 2 makes the record worth
    // keeping.
    EXPECT_EQ(file("grid"), map_head(1, "11", 1, 1) + fixed(10.5, 16, 3) + "," + fixed(9, 16, 3) + ",\n" +
                                map_head(2, "12", 1, 2) + fixed(-888, 16, 3) + "," + fixed(8, 16, 3) + ",\n" +
                                map_head(4, "22", 2, 2) + fixed(12.25, 16, 3) + "," + fixed(7.5, 16, 3) + ",\n");
    // headitem, without the s, is the data file of a profile run. A map view puts its records in a
    // file named after the coverage instead.
    EXPECT_FALSE(std::filesystem::exists("headitem"));
    EXPECT_EQ(file("arccmd"), "tables headitems grid\n");

    const std::string list = listing();
    EXPECT_TRUE(contains(list, std::string(10, ' ') + " CELL-BY-CELL HEAD VALUES \n" + std::string(40, ' ') +
                                   " CELLS CONDITIONS MAPVIEW FOR ALL LAYERS\n"));
    EXPECT_TRUE(contains(list, std::string(20, ' ') + fixed(10.5, 20, 6) + int10(1) + int10(1) + int10(1) + int10(1) + "\n"));
    EXPECT_TRUE(contains(list, class_line("DRY CELL", {1, 2, 1, 1})));
    EXPECT_TRUE(contains(list, class_line(pad("INACTIVE CELL", 30) + pad("IBOUND = 0", 30), {2, 1, 1, 0})));
    EXPECT_TRUE(contains(list, class_line("NOFLOW CELL", {2, 1, 2, 1})));
    // The cell has IBOUND -1 but is listed with 1: this listing shows the absolute value.
    EXPECT_TRUE(contains(list, std::string(20, ' ') + fixed(7.5, 20, 6) + int10(2) + int10(2) + int10(2) + int10(1) + "\n"));
    // The classes add up to the 8 cells of the grid: 5 reported, 1 inactive, 1 dry and 1 no-flow.
    // Layers are counted one by one, so a grid column can add to two classes.
    const std::string summary =
        "      .Cell-by-cell head term file grid consists of \n"
        "      .         5 cells\n"
        "      .         1 cells were ommited (ibound = 0)\n"
        "      .         1 cells were ommited (dry)\n"
        "      .         1 cells were ommited (noflow)\n"
        "      .         0 cells were ommited (head exceed maximum)\n"
        "      .         0 cells were in confining layer\n";
    EXPECT_TRUE(contains(list, summary));
    EXPECT_TRUE(contains(screen(), summary + "      .         0 IVIEW \n"));
    EXPECT_TRUE(contains(screen(), "      .Processing cell-by-cell head terms from Basic Package \n"
                                   "      .Processing cell-by-cell terms for all layers          2\n"));
}

TEST_F(Pelhed, OneLayerListsInactiveCellsWithTheirStoredValue) {
    Model m = all_layers_model();
    m.covpmr[0] = 2;  // drawdowns
    // Index 2 is the inactive cell at row 2, column 1. Its value must turn up in the listing line
    // but not in the table.
    m.values[2] = 3.25f;
    // Far above the largest head accepted, so the cell is dropped and counted on its own. The
    // listing text says HEAD for drawdowns as well.
    m.values[1] = 2.0e8f;  // out of range
    m.view(4, 1);
    ASSERT_EQ(run(m, "ddn"), 0);
    EXPECT_EQ(file("headitems"), item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) +
                                     item("ROW", 1, 1, 'I', 0) + item("COLUMN", 1, 1, 'I', 0) +
                                     item("LAYER_1", 8, 16, 'F', 3));
    EXPECT_EQ(file("ddn"), map_head(1, "11", 1, 1) + fixed(10.5, 16, 3) + ",\n" + map_head(4, "22", 2, 2) +
                               fixed(12.25, 16, 3) + ",\n");
    const std::string list = listing();
    EXPECT_TRUE(contains(list, std::string(10, ' ') + pad("IBOUND = 0", 30) + int10(2) + int10(1) + int10(1) +
                                   fixed(3.25, 10, 3) + "\n"));
    EXPECT_TRUE(contains(list, class_line("HEAD EXCEEDED MAXIMUM HEAD", {1, 2, 1, 1})));
    EXPECT_TRUE(contains(list, std::string(10, ' ') + " CELL-BY-CELL DRAWDOWN VALUES \n"));
    EXPECT_TRUE(contains(list, " CELLS CONDITIONS MAPVIEW FOR LAYER          1\n"));
    // With one layer selected the counts cover that layer alone: 2 written, 1 inactive and 1 out
    // of range make up its 4 cells.
    EXPECT_TRUE(contains(list, "      .Cell-by-cell drawdown term file ddn consists of \n"
                               "      .         2 cells\n"
                               "      .         1 cells were ommited (ibound = 0)\n"));
    EXPECT_TRUE(contains(list, "      .         1 cells were ommited (head exceed maximum)\n"));
}

TEST_F(Pelhed, IboundValueWeightsHeadsBySaturatedThickness) {
    // Layers 2 and 3 have IBOUND 2: tops 10 and 5, bottoms 5 and 0, heads 8
    // and 7; thicknesses 3 and 5 give (3 x 8 + 5 x 7) / 8 = 7.375.  The
    // second column's only matching layer lies below its head (thickness 0)
    // and gets no record; the third matches nowhere.
    Model m = heads(3, 1, 3);
    m.view(5, 2);
    // IBOUND is matched by absolute value, so the -2 in layer 3 of column 1 belongs to the zone.
    // Column 2 holds 2 in layers 1 and 2, but its head of 4 lies under both bottoms, 10 and 5,
    // which leaves no thickness to weight with.
    m.ibound = {1, 2, 1, 2, 2, 1, -2, 1, 1};
    m.ztop = {20, 20, 20, 10, 10, 10, 5, 5, 5};
    m.zbot = {10, 10, 10, 5, 5, 5, 0, 0, 0};
    // The saturated thickness is capped at the layer's own: in layer 3 the head 7 stands above the
    // top at 5, so the weight is 5 - 0 and not 7. In layer 2 the head 8 is below the top, giving 8
    // - 5 = 3.
    m.values = {15, 4, 15, 8, 4, 8, 7, 4, 7};
    ASSERT_EQ(run(m, "hedibd"), 0);
    EXPECT_EQ(file("headitems"), item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) +
                                     item("ROW", 1, 1, 'I', 0) + item("COLUMN", 1, 1, 'I', 0) +
                                     item("IBOUND", 10, 10, 'I', 0) + item("HEDTRM", 8, 16, 'F', 3));
    EXPECT_EQ(file("hedibd"), map_head(1, "11", 1, 1) + int10(2) + "," + fixed(7.375, 16, 3) + ",\n");
    EXPECT_TRUE(contains(listing(), "      .         1 cells\n      .         0 cells were ommited (ibound = 0)\n"));
}

TEST_F(Pelhed, UppermostActiveCellSkipsInactiveAndDryLayers) {
    Model m = heads(2, 1, 2);
    m.view(6, 0);
    m.ibound = {0, 1, -3, 1};
    // Column 1 is inactive and then 6.5, so layer 2 is reported. Column 2 is dry and then no-flow,
    // so the search runs out of layers and no record is written for it.
    m.values = {1.0f, dry, 6.5f, noflow};
    ASSERT_EQ(run(m, "top"), 0);
    EXPECT_EQ(file("headitems"), item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) +
                                     item("ROW", 1, 1, 'I', 0) + item("COLUMN", 1, 1, 'I', 0) +
                                     item("LAYER", 1, 1, 'I', 0) + item("IBOUND", 10, 10, 'I', 0) +
                                     item("HEDTRM", 8, 16, 'F', 3));
    EXPECT_EQ(file("top"), map_head(1, "11", 1, 1) + int10(2) + "," + int10(3) + "," + fixed(6.5, 16, 3) + ",\n");
    const std::string list = listing();
    EXPECT_TRUE(contains(list, class_line("INACTIVE CELL", {1, 1, 1, 0})));
    EXPECT_TRUE(contains(list, std::string(10, ' ') + "HEAD " + fixed(6.5, 25, 6) + int10(1) + int10(1) + int10(2) +
                                   int10(3) + "\n"));
    EXPECT_TRUE(contains(list, class_line("DRY CELL", {1, 2, 1, 1})));
    EXPECT_TRUE(contains(list, class_line("NOFLOW CELL", {1, 2, 2, 1})));
    // Both columns are in the cell count; inactive cells are not counted here.
    EXPECT_TRUE(contains(list, "      .         2 cells\n      .         0 cells were ommited (ibound = 0)\n"
                               "      .         1 cells were ommited (dry)\n      .         1 cells were ommited (noflow)\n"));
}

TEST_F(Pelhed, RowProfileNumbersConfiningBedsAndCopiesArccrs) {
    // Three layers, a confining bed below layer 2; the second column is dry
    // in layer 1 and inactive in layer 2 (so its bed gets no record).
    Model m = heads(3, 1, 2);
    m.view(1, 1);
    m.laycon = {0, -1, 0};
    // Two values per layer: the single 0 is column 2 of layer 2, the layer with the bed below it.
    m.ibound = {1, 1, 1, 0, 1, 1};
    m.values = {5, dry, 4, 0, 3, 2.5f};
    testing_support::write_file("arccrs", "create gridxs\ngenerate gridxs xsgen polygon\n");
    ASSERT_EQ(run(m, "gridxs"), 0);
    EXPECT_EQ(file("headitems"), item("gridxs-id", 4, 5, 'B', 0) + item("HEDTRM", 8, 16, 'F', 3));
    auto rec = [](long n, double v) { return int10(n) + "," + fixed(v, 16, 3) + ",\n"; };
    // Column 1: layer 1, layer 2, its bed, layer 3; column 2: layer 1 (dry,
    // written with the no-flow head), layer 3.
    EXPECT_EQ(file("headitem"), rec(1, 5) + rec(2, 4) + rec(3, 999) + rec(4, 3) + rec(5, 999) + rec(6, 2.5));
    EXPECT_EQ(file("arccmd"), pad("create gridxs", 128) + "\n" + pad("generate gridxs xsgen polygon", 128) + "\n" +
                                  "tables headitems headitem kill\n"
                                  "joinitem gridxs.pat headitem gridxs.pat gridxs-id thick linear\n");
    // The script is used up: its lines now stand at the start of arccmd, so another profile run
    // needs a new arccrs.
    EXPECT_FALSE(std::filesystem::exists("arccrs"));
    const std::string list = listing();
    // The last field holds a code in place of IBOUND: a 9 followed by the layer number, 92 for the
    // bed below layer 2. The number is padded to the digits of the layer count, which gives 902
    // with twelve layers.
    EXPECT_TRUE(contains(list, class_line("CONFINING LAYER CELL", {1, 1, 2, 92})));
    EXPECT_TRUE(contains(list, class_line("DRY CELL", {1, 2, 1, 1}) + std::string(10, ' ') + fixed(999, 20, 6) +
                                   std::string(10, ' ') + int10(1) + int10(2) + int10(1) + int10(1) + "\n"));
    EXPECT_TRUE(contains(list, class_line("IBOUND = 0", {1, 2, 2, 0})));
    // The first count is of records written, so it takes in the dry cell and the bed, which are
    // counted again on their own lines.
    EXPECT_TRUE(contains(list, "      .         6 cells\n      .         1 cells were ommited (ibound = 0)\n"
                               "      .         1 cells were ommited (dry)\n"));
    EXPECT_TRUE(contains(list, "      .         1 cells were in confining layer\n"));
}

TEST_F(Pelhed, BedCodeOfATwelveLayerModelAndNoFlowHeadNeverOutOfRange) {
    Model m = heads(12, 1, 1);
    // The no-flow value itself lies beyond the largest head accepted. The no-flow test therefore
    // has to come before the range test, or layer 1 would be counted as exceeding the maximum.
    m.covpmr[14] = 1.0e30f;
    m.view(2, 1);
    m.laycon[1] = -1;
    m.values.assign(12, 1.0f);
    m.values[0] = 1.0e30f;
    // An empty script is enough; a missing one makes the run fail.
    testing_support::write_file("arccrs", "");
    ASSERT_EQ(run(m, "colxs"), 0);
    const std::string list = listing();
    EXPECT_TRUE(contains(list, class_line("CONFINING LAYER CELL", {1, 1, 2, 902})));
    EXPECT_TRUE(contains(list, "      .         1 cells were ommited (noflow)\n"
                               "      .         0 cells were ommited (head exceed maximum)\n"));
    // Twelve layers and one bed; the no-flow cell in layer 1 is part of the count.
    EXPECT_TRUE(contains(list, "      .        13 cells\n"));
}

TEST_F(Pelhed, AllInactiveProfileGivesAnEmptyTableAndTheCommands) {
    Model m = heads(1, 2, 1);
    m.view(2, 1);
    // With nothing to report the run still succeeds. headitem is created empty and the join
    // commands are written, so the script refers to a file that exists.
    m.ibound = {0, 0};
    testing_support::write_file("arccrs", "create cxs\n");
    ASSERT_EQ(run(m, "cxs"), 0);
    EXPECT_EQ(file("headitem"), "");
    EXPECT_EQ(file("arccmd"), pad("create cxs", 128) + "\n" + "tables headitems headitem kill\n" +
                                  "joinitem cxs.pat headitem cxs.pat cxs-id thick linear\n");
}

TEST_F(Pelhed, MissingArccrsEndsWithTheTerminationLine) {
    Model m = heads(1, 1, 1);
    m.view(1, 1);
    // The blank line stands ready as an answer should the run ask at the keyboard, so the test
    // does not wait for input.
    std::istringstream keyboard("\n");
    platform::units().attach_keyboard(&keyboard);
    // EXPECT rather than ASSERT matters here: an early return would skip the detach below and
    // leave the units pointing at a stream that no longer exists.
    EXPECT_EQ(run(m, "cxs"), 1);
    platform::units().attach_keyboard(nullptr);
    EXPECT_TRUE(contains(screen(), "\n\n Abnormal termination of Pelhed_Subroutine\n"));
    EXPECT_TRUE(contains(listing(), "\n\n Abnormal termination of Pelhed_Subroutine\n"));
}

TEST_F(Pelhed, SelectionOutsideTheGridStopsBeforeAnyFile) {
    Model m = heads(2, 2, 2);
    // Layer 3 of a model with two. The bad selection ends in a stop with a nonzero status, not in
    // a return value of 1, so the call is wrapped in catch_stop.
    m.view(4, 3);
    const auto stop = testing_support::catch_stop([&] { run(m, "grid"); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
    EXPECT_FALSE(std::filesystem::exists("headitems"));
}

}  // namespace
