// The budget-term table (also the sensitivity table): value items by term
// code, map view of all layers, one IBOUND value with its sums and its
// "wrong ibound" cells, the uppermost active cell, and profiles whose
// confining beds carry 0.
#include <array>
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

// Marker values that no ordinary term in these tests uses. A cell holding one of them is classed
// as no-flow or dry even though its IBOUND is not 0.
constexpr float noflow = 999.0f;
constexpr float dry = -888.0f;

// Runs the budget-term writer on small grids whose cells can be followed by hand through the
// table, the listing and the counts.
class Pelbud : public CellTableTest {
protected:
    int run(Model& m, const std::string& coverage) {
        return converter::pelbud(lu, coverage, m.grid(), m.covpmr, m.rwcl, m.values);
    }
    // Builds a model with the term code in the first parameter and both markers in place. The view
    // is left at the model's default, which gives all layers; tests that need another call view
    // afterwards.
    static Model terms(int code, int nlay, int nrow, int ncol) {
        Model m(nlay, nrow, ncol);
        m.covpmr[0] = static_cast<float>(code);
        m.covpmr[14] = noflow;
        m.covpmr[15] = dry;
        return m;
    }
};

// The start of a map record up to the comma before its values. rowcol is passed as text because it
// is the row and column digits joined, such as 12 for row 1, column 2.
std::string map_head(long seq, const std::string& rowcol, long row, long col) {
    return int10(seq) + "," + rowcol + "," + int10(row) + "," + int10(col) + ",";
}
std::string four_items() {
    return item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) + item("ROW", 1, 1, 'I', 0) +
           item("COLUMN", 1, 1, 'I', 0);
}

TEST_F(Pelbud, ValueItemAndProgressLineByTermCode) {
    struct Case {
        int code;
        const char* item;
        const char* progress;
    };
    // Code 40 has no term name of its own and falls back to the same UNKTRM item and progress line
    // as 16.
    const std::array<Case, 5> cases{{
        {4, "STOTRM", "      .Processing Cell-By-Cell Storage Terms from Block-Centered Package \n"},
        {9, "GHBTRM", "      .Processing Cell-By-Cell Flow Terms from General Head Boundary Package \n"},
        {13, "IBSTRM", "      .Processing Interbed-Storage Terms from Aquifer-System Compaction Package \n"},
        {16, "UNKTRM", "      .Processing Gridded Terms \n"},
        {40, "UNKTRM", "      .Processing Gridded Terms \n"},
    }};
    for (const Case& c : cases) {
        Model m = terms(c.code, 1, 1, 1);
        // Zone 1 matches the default IBOUND of the single cell, so each code gives a complete
        // table.
        m.view(5, 1);
        m.values = {2.5f};
        ASSERT_EQ(run(m, "bud"), 0) << c.code;
        // The item definition states 6 decimals for any value; unlike the gridded-array table,
        // this writer does not take them from the data.
        EXPECT_EQ(file("budgetitems"), four_items() + item("IBOUND", 10, 10, 'I', 0) + item(c.item, 8, 16, 'F', 6))
            << c.code;
        EXPECT_TRUE(contains(screen(), c.progress)) << c.code;
    }
}

TEST_F(Pelbud, StreamflowProgressHasOneMoreBlankOnTheConsole) {
    Model m = terms(12, 1, 1, 1);
    m.values = {1.0f};
    ASSERT_EQ(run(m, "sfr"), 0);
    // The two expected texts differ on purpose of the check: two blanks follow Terms on the
    // screen, one in the listing. Making them alike would break the test.
    EXPECT_TRUE(contains(screen(), "      .Processing Cell-By-Cell Streamflow Terms  from Streamflow-Routing Package \n"));
    EXPECT_TRUE(contains(listing(), "      .Processing Cell-By-Cell Streamflow Terms from Streamflow-Routing Package \n"));
}

TEST_F(Pelbud, AllLayersNeedOneRegularLayer) {
    // (1, 1): inactive and no-flow, no record; (2, 1): dry over regular.
    Model m = terms(6, 2, 1, 2);
    m.ibound = {0, 1, 1, 1};
    m.values = {5.0f, dry, noflow, 0.125f};
    ASSERT_EQ(run(m, "rch"), 0);
    EXPECT_EQ(file("budgetitems"), four_items() + item("LAYER_1", 8, 16, 'F', 6) + item("LAYER_2", 8, 16, 'F', 6));
    // One regular layer is enough to keep the whole record, and the dry layer beside it then shows
    // the marker -888. The sequence number stays 2 although the first map cell was dropped.
    EXPECT_EQ(file("rch"), map_head(2, "12", 1, 2) + fixed(-888, 16, 3) + "," + fixed(0.125, 16, 3) + ",\n");
    EXPECT_EQ(file("arccmd"), "tables budgetitems rch\n");
    const std::string list = listing();
    EXPECT_TRUE(contains(list, std::string(10, ' ') + pad("    DRY CELL VALUE", 30) + fixed(-888, 20, 6) + "\n" +
                                   std::string(10, ' ') + pad("    NOFLOW CELL VALUE", 30) + fixed(999, 20, 6) + "\n"));
    // The integers are row, column, layer and IBOUND. The lines go down through the layers of one
    // map cell before moving to the next.
    EXPECT_TRUE(contains(list, class_line("INACTIVE CELL", {1, 1, 1, 0}) + class_line("NO FLOW CELL", {1, 1, 2, 1}) +
                                   class_line("DRY CELL", {1, 2, 1, 1}) + std::string(10, ' ') + fixed(0.125, 20, 6) +
                                   std::string(10, ' ') + int10(1) + int10(2) + int10(2) + int10(1) + "\n"));
    // Each of the four grid cells falls into exactly one class, so the first four counts are all
    // 1.
    EXPECT_TRUE(contains(list, "      .Cell-by-cell budget term file rch consists of \n"
                               "      .         1 cells\n"
                               "      .         1 cells were ommited (ibound = 0)\n"
                               "      .         1 cells were ommited (dry)\n"
                               "      .         1 cells were ommited (noflow)\n"
                               "      .         0 cells were in confining layer\n"));
}

TEST_F(Pelbud, IboundValueSumsMatchingLayersAndNamesOtherIbounds) {
    // V = 2.  (1, 1): two regular matches, sum 3.75; (2, 1): only a dry
    // match, sum 0; (1, 2): IBOUND 1 and 3 only; (2, 2): all inactive.
    Model m = terms(7, 2, 2, 2);
    m.view(5, 2);
    // Layer 1 holds 2, -2 in row 1 and 1, 0 in row 2; layer 2 holds 2, 1 and 3, 0. The dry value
    // lies under the -2, which matches zone 2 by its absolute value.
    m.ibound = {2, -2, 1, 0, 2, 1, 3, 0};
    m.values = {1.5f, dry, 7.0f, 0.0f, 2.25f, 4.0f, 7.0f, 0.0f};
    ASSERT_EQ(run(m, "wel"), 0);
    EXPECT_EQ(file("budgetitems"), four_items() + item("IBOUND", 10, 10, 'I', 0) + item("WELTRM", 8, 16, 'F', 6));
    // A dry match adds nothing to the sum but still earns the map cell a record, here with 0. Row
    // 2 has no match and leaves no records.
    EXPECT_EQ(file("wel"), map_head(1, "11", 1, 1) + int10(2) + "," + fixed(3.75, 16, 3) + ",\n" +
                               map_head(2, "12", 1, 2) + int10(2) + "," + fixed(0, 16, 3) + ",\n");
    const std::string list = listing();
    // The regular lines show the sum so far.
    EXPECT_TRUE(contains(list, std::string(10, ' ') + fixed(1.5, 20, 6) + std::string(10, ' ') + int10(1) + int10(1) +
                                   int10(1) + int10(2) + "\n" + std::string(10, ' ') + fixed(3.75, 20, 6) +
                                   std::string(10, ' ') + int10(1) + int10(1) + int10(2) + int10(2) + "\n"));
    // A map cell with active layers but no match is reported once, with -999 in place of the layer
    // and the IBOUND.
    EXPECT_TRUE(contains(list, std::string(10, ' ') + "IBOUND != " + int10(2) + std::string(10, ' ') + int10(2) +
                                   int10(1) + int10(-999) + int10(-999) + "\n"));
    EXPECT_TRUE(contains(list, std::string(10, ' ') + pad("INACTIVE CELL", 30) + int10(2) + int10(2) +
                                   "   NONE      NONE   \n"));
    // Wrong-ibound and inactive are counted once per map cell, not per layer: cell (1, 2) has two
    // other zones and adds 1, and cell (2, 2) has two inactive layers and adds 1.
    EXPECT_TRUE(contains(list, "      .         2 cells\n"
                               "      .         1 cells were ommited (ibound = 0)\n"
                               "      .         1 cells were ommited (dry)\n"
                               "      .         0 cells were ommited (noflow)\n"
                               "      ..         1 cells were ommited (wrong ibound)\n"
                               "      .         0 cells were in confining layer\n"));
    EXPECT_TRUE(contains(screen(), "      .Processing the cell-by-cell flow terms for ibound value          2 now...\n"));
}

TEST_F(Pelbud, UppermostActiveCellDropsDryCells) {
    Model m = terms(8, 2, 1, 3);
    m.view(6, 0);
    // Column 1 is active only in layer 2, column 2 in both layers, column 3 in neither.
    m.ibound = {0, 1, 0, -4, 1, 0};
    m.values = {0.0f, dry, 0.0f, -3.5f, 1.0f, 0.0f};
    ASSERT_EQ(run(m, "drn"), 0);
    EXPECT_EQ(file("budgetitems"), item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) +
                                       item("ROW", 1, 1, 'I', 0) + item("COLUMN", 1, 1, 'I', 0) +
                                       item("LAYER", 1, 1, 'I', 0) + item("IBOUND", 10, 10, 'I', 0) +
                                       item("DRNTRM", 8, 16, 'F', 6));
    // Column 2 is dry in its uppermost active layer and is dropped; the regular 1.0 in layer 2
    // does not take its place.
    EXPECT_EQ(file("drn"), map_head(1, "11", 1, 1) + int10(2) + "," + int10(4) + "," + fixed(-3.5, 16, 3) + ",\n");
    const std::string list = listing();
    EXPECT_TRUE(contains(list, class_line("DRY CELL", {1, 2, 1, 1})));
    EXPECT_TRUE(contains(list, std::string(10, ' ') + pad("INACTIVE CELL", 30) + int10(1) + int10(3) + "   NONE   " +
                                   int10(0) + "\n"));
    // The inactive layer 1 above the cell written for column 1 is not counted; only column 3, with
    // no active layer, is.
    EXPECT_TRUE(contains(list, "      .         1 cells\n"
                               "      .         1 cells were ommited (ibound = 0)\n"
                               "      .         1 cells were ommited (dry)\n"));
}

TEST_F(Pelbud, RowProfileBedsCarryZeroAndInactiveCellsLeaveNoGap) {
    // Two layers, a bed below layer 1; column 2 is inactive in layer 1.
    Model m = terms(16, 2, 1, 3);
    m.view(1, 1);
    m.laycon = {-1, 0};
    // Column 2 is inactive in layer 1, so neither that cell nor the bed below it gets a record.
    m.ibound = {1, 0, 1, 1, 1, 1};
    m.values = {1, 2, dry, 4, 5, 6};
    testing_support::write_file("arccrs", "create senxs\n");
    ASSERT_EQ(run(m, "senxs"), 0);
    EXPECT_EQ(file("budgetitems"), item("senxs-id", 4, 5, 'B', 0) + item("UNKTRM", 8, 16, 'F', 6));
    auto rec = [](long n, double v) { return int10(n) + "," + fixed(v, 16, 3) + ",\n"; };
    // Column 1 gives 1, its bed 0 and 4; column 2 gives only 5; column 3 gives the dry marker, its
    // bed and 6. Numbers are handed out as records are written, so they run from 1 to 7 without a
    // break.
    EXPECT_EQ(file("budgetitem"), rec(1, 1) + rec(2, 0) + rec(3, 4) + rec(4, 5) + rec(5, -888) + rec(6, 0) + rec(7, 6));
    EXPECT_EQ(file("arccmd"), pad("create senxs", 128) + "\n" + "tables budgetitems budgetitem kill\n" +
                                  "joinitem senxs.pat budgetitem senxs.pat senxs-id thick linear\n");
    const std::string list = listing();
    EXPECT_TRUE(contains(list, class_line("INACTIVE CELL", {1, 2, 1, 0})));
    // The bed below the dry cell of column 3 is kept: an inactive cell removes its bed, a dry one
    // does not.
    EXPECT_TRUE(contains(list, class_line("CONFINING LAYER CELL", {1, 3, 1, 1})));
    // The 7 records are 4 regular cells, 2 beds and the dry cell, which is counted as omitted
    // although it has record 5. Beds are not part of the 4, unlike in the gridded-array table.
    EXPECT_TRUE(contains(list, "      .         4 cells\n"
                               "      .         1 cells were ommited (ibound = 0)\n"
                               "      .         1 cells were ommited (dry)\n"
                               "      .         0 cells were ommited (noflow)\n"
                               "      .         2 cells were in confining layer\n"));
}

TEST_F(Pelbud, ParticlePathProfileFollowsTheCellList) {
    Model m = terms(5, 1, 2, 2);
    m.view(3, 3);
    // The list holds pairs of column and row. (2, 2) gives 4, (1, 2) gives 3 from row 2, column 1,
    // and (1, 1) gives 1. The view's second argument limits the path to 3 cells, so the closing
    // pair of zeros is not used.
    m.rwcl = {2, 2, 1, 2, 1, 1, 0, 0};
    m.values = {1, 2, 3, 4};
    // An empty section script is accepted; the records do not depend on its contents.
    testing_support::write_file("arccrs", "");
    ASSERT_EQ(run(m, "pathxs"), 0);
    auto rec = [](long n, double v) { return int10(n) + "," + fixed(v, 16, 3) + ",\n"; };
    EXPECT_EQ(file("budgetitem"), rec(1, 4) + rec(2, 3) + rec(3, 1));
    EXPECT_TRUE(contains(listing(), std::string(40, ' ') + " CELLS CONDITIONS ALONG PARTICLE DIRECTION\n"));
}

}  // namespace
