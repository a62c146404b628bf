// The stream reach option: the node count and the reach table taken from
// the flow model's listing file, and the map-view table of the reaches.
#include <string>

#include "converter/celltables/cell_table_model_fixture.hpp"
#include "converter/celltables/coverages.hpp"
#include "support/test_support.hpp"

namespace {

using cellcov_testing::CellTableTest;
using cellcov_testing::contains;
using cellcov_testing::int10;
using cellcov_testing::item;
using cellcov_testing::Model;

class Streams : public CellTableTest {
protected:
    // isum starts at 31 so that offsets do not pass for plain sizes, and maxstm at -5, which is no
    // valid node count, so a failed call that writes to either one is noticed.
    std::int64_t isum = 31, maxstm = -5, lcbudt = 0;
    // Writes the text as the flow model's listing and has strall look for the node count in it, on
    // unit 30. lenx is the size of the shared array and is large enough unless a test lowers it.
    int allocate(const std::string& text, std::int64_t lenx = 20000000) {
        testing_support::write_file("model.lst", text);
        return converter::strall(lu, lenx, "model.lst", 30, isum, maxstm, lcbudt);
    }
    std::vector<float> table;
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    // Each reach has 11 values in the table, stored one reach after the other. They are cleared
    // first, so rows the reader does not reach stay 0. covpmr is left at zeros for a steady-state
    // run.
    int read(const std::string& text, std::int64_t rows) {
        testing_support::write_file("model.lst", text);
        table.assign(static_cast<std::size_t>(rows) * 11, 0.0f);
        return converter::strrp1(lu, "model.lst", 30, rows, covpmr, table);
    }
};

const std::string package = " STREAM PACKAGE, VERSION 1\n";
const std::string nodes_25 = "       MAXIMUM OF    25 STREAM NODES\n";

// The titles, the dashed line and one blank line have to be passed before the reaches start. A
// further blank line after this text already ends the table.
std::string heading() {
    return "\n   LAYER   ROW   COL   STREAM  REACH    FLOW INTO     FLOW TO    FLOW OUT OF\n"
           "                         NUMBER NUMBER STREAM REACH   AQUIFER   STREAM REACH\n"
           " ---------------------------------------------------------------------------\n"
           "\n";
}

// Makes n reaches of segment 1 in layer 1, column 1, with the row and reach numbers both counting
// up from 1, so a row of the table can be told from its neighbours.
std::string rows(int n) {
    std::string s;
    for (int r = 1; r <= n; ++r)
        s += "      1     " + std::to_string(r) + "     1      1      " + std::to_string(r) + "    1.5  -0.5  1.0\n";
    return s;
}

TEST_F(Streams, NodeCountSizesTheTable) {
    ASSERT_EQ(allocate(nodes_25 + package + "\n" + nodes_25), 0);
    EXPECT_EQ(maxstm, 25);
    EXPECT_EQ(lcbudt, 31);
    // 25 nodes with 11 values each take 275 elements from index 31 on, so the next free index is
    // 306 and the last one used is 305.
    EXPECT_EQ(isum, 306);
    const std::string list = listing();
    EXPECT_TRUE(contains(list, std::string(10, ' ') + "MAXIMUM NUMBER OF ACTIVE STREAM NODES" + std::string(10 + 10 + 13, ' ') +
                                   "25 MAXSTM\n"));
    EXPECT_TRUE(contains(list, "               275 ELEMENTS IN COMMON BLOCK ARRAY USED FOR STREAMFLOW-ROUTING TERMS PACKAGE\n"
                               "               305 ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF 20000000\n"));
}

TEST_F(Streams, ACountThatCannotBeTakenFails) {
    // The node line before the package line is passed over; no other follows.
    ASSERT_EQ(allocate(nodes_25 + package), 1);
    EXPECT_EQ(maxstm, -5);
    EXPECT_EQ(isum, 31);
    EXPECT_TRUE(contains(screen(), "\n\n Unable to read values for Streamflow-Routing terms from file model.lst\n"
                                   "\n\n Abnormal Termination of Strall_Subroutine\n"));
    EXPECT_TRUE(contains(listing(), "\n\n Unable to read header line for Streamflow-Routing terms from file model.lst\n"));
}

TEST_F(Streams, AllocatorFailures) {
    struct Case {
        std::string text;
        std::int64_t lenx;
        std::string message;
    };
    // A negative count and a word in place of the number are both refused as unreadable. In the
    // third case the count is good, but the last element needed is 31 + 275 - 1 = 305, one more
    // than lenx.
    const Case cases[] = {
        {package + "  MAXIMUM OF   -3 STREAM NODES\n", 20000000, " Unable to read values"},
        {package + "  MAXIMUM OF  lots STREAM NODES\n", 20000000, " Unable to read values"},
        {package + nodes_25, 304, " Cell array must be dimensioned larger ISUM        305 > LENX        304\n\n\n"
                                  " Abnormal termination of Strall_Subroutine\n"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same index; the 305 in the third message depends on it.
        isum = 31;
        EXPECT_EQ(allocate(c.text, c.lenx), 1) << c.text;
        EXPECT_TRUE(contains(screen(), c.message)) << c.text;
    }
    // model.lst is still there from the last case, so it is the unit number 0 that says no listing
    // file was named.
    EXPECT_EQ(converter::strall(lu, 100, "model.lst", 0, isum, maxstm, lcbudt), 1);
    EXPECT_TRUE(contains(screen(), "      .No file containing Streamflow-Routing terms specified in KORVELIN name file\n"
                                   "\n\n Abnormal Termination of Strall_Subroutine\n"));
}

TEST_F(Streams, ReachTableFillsEightValuesPerRow) {
    // The blank line after the second reach ends the table, so the three reaches behind it are not
    // read, although the array has room for one more.
    ASSERT_EQ(read(package + nodes_25 + heading() + rows(2) + "\n" + rows(3), 3), 0);
    // The eight values are layer, row, column, segment, reach, flow in, flow to the aquifer and
    // flow out. The last three places of each row are not filled by the reader.
    EXPECT_EQ(table, (std::vector<float>{1, 1, 1, 1, 1, 1.5f, -0.5f, 1.0f, 0, 0, 0,  //
                                         1, 2, 1, 1, 2, 1.5f, -0.5f, 1.0f, 0, 0, 0,  //
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(contains(screen(), "      .Reading steady-state Streamflow-Routing terms\n"
                                   "      .Reading text formatted Streamflow-Routing terms \n"
                                   "      ..recorded in file model.lst\n"
                                   "      ..on unit         30\n"
                                   "      .         2 records for Streamflow-Routing terms specified in KORVELIN name file\n"));
}

TEST_F(Streams, ReachTableOutcomes) {
    struct Case {
        std::string text;
        std::int64_t rows;
        int status;
        std::string message;
    };
    // Exactly as many reaches as rows is accepted and one more is an error. A blank line or a page
    // heading right after the titles ends the table with 0 reaches and status 0, while a listing
    // without the titles, or a line with too few numbers, gives status 1.
    const Case cases[] = {
        {package + heading() + rows(25), 25, 0, "      .        25 records for"},
        {package + heading() + rows(26), 25, 1,
         "      .Too many records for Streamflow-Routing terms specified in KORVELIN name file\n"
         "      ..Streamflow-Routing         25\n"
         "      ..Found records         26\n"},
        {package + heading() + "\n" + rows(2), 5, 0, "      .         0 records for"},
        {package + heading() + "1PAGE 2\n" + rows(2), 5, 0, "      .         0 records for"},
        {package + rows(2), 5, 1, "      .No records for Streamflow-Routing terms specified in KORVELIN name file\n"},
        {package + heading() + "      1  2  3  4\n", 5, 1,
         "\n\n Unable to read values for segement and reach terms from file model.lst\n"},
    };
    for (const Case& c : cases) {
        // Screen text piles up over the cases, so the checks look just at what was added since
        // this point. Otherwise a message from an earlier case could satisfy a later one.
        const std::size_t before = screen().size();
        EXPECT_EQ(read(c.text, c.rows), c.status) << c.message;
        const std::string said = screen().substr(before);
        EXPECT_TRUE(contains(said, c.message)) << said;
        // The termination line has to appear when the status is 1 and stay away when it is 0.
        EXPECT_EQ(contains(said, " Abnormal Termination of Strrp1_Subroutine"), c.status == 1) << c.message;
        // The next case writes model.lst again; with the unit closed, reading cannot carry on from
        // where this case left off.
        platform::units().close(30);
    }
}

TEST_F(Streams, TransientRunAnnouncesPeriodAndStep) {
    // Slots 12 and 13 come back on the screen as the stress period and the time step, lines that
    // go with the transient heading.
    covpmr[12] = 3;
    covpmr[13] = 2;
    covpmr[16] = 4;
    ASSERT_EQ(read(package + heading() + rows(1), 1), 0);
    EXPECT_TRUE(contains(screen(), "      .Reading transient Streamflow-Routing terms\n"
                                   "      .. for Grundel stress period          3\n"
                                   "      .. for Grundel time step          2\n"));
    // An empty listing file is a failure, unlike a table that is found but holds no reaches.
    EXPECT_EQ(read("", 1), 1);
    EXPECT_EQ(converter::strrp1(lu, "model.lst", 0, 1, covpmr, table), 1);
    EXPECT_TRUE(contains(screen(), "      .No file containing Streamflow-Routing terms specified in KORVELIN name file\n"));
    EXPECT_TRUE(contains(listing(), "      .No file containing miscellaneous terms specified in KORVELIN name file\n"));
}

TEST_F(Streams, ReachRecordsKeyedByCell) {
    Model m(2, 50, 12);
    // at() takes column, row, layer. The inactive cell is the one the third reach lies in, and the
    // -1 belongs to the cell of the fourth.
    m.ibound[m.at(1, 1, 2)] = 0;
    m.ibound[m.at(12, 2, 1)] = -1;
    // layer, row, column, segment, reach, flow in, leakage, flow out; the
    // last row was not filled by the reader.
    std::vector<float> t = {1, 7, 3, 1, 1, 10.0f, -2.5f, 12.5f, 0, 0, 0,  //
                            1, 7, 3, 1, 2, 12.5f, 0.25f, 12.25f, 0, 0, 0,  //
                            2, 1, 1, 2, 1, 4.0f, 1.0f, 3.0f, 0, 0, 0,      //
                            1, 2, 12, 3, 1, 1.0f, 0.0f, 1.0f, 0, 0, 0,     //
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    m.view(1, 7);  // the table is the same in every orientation
    ASSERT_EQ(converter::pelstr(lu, "streams", 5, m.grid(), t), 0);
    EXPECT_EQ(file("budgetitems"), item("SEQNUM", 4, 4, 'I', 0) + item("ROWCOL", 4, 4, 'C', 0) + item("ROW", 2, 2, 'I', 0) +
                                       item("COLUMN", 2, 2, 'I', 0) + item("LAYER", 1, 1, 'I', 0) +
                                       item("BOUND", 10, 10, 'I', 0) + item("SEGMENT", 10, 10, 'I', 0) +
                                       item("REACH", 10, 10, 'I', 0) + item("FLOWIN", 8, 16, 'F', 6) +
                                       item("LEAKAGE", 8, 16, 'F', 6) + item("FLOWOUT", 8, 16, 'F', 6));
    // The key is (row - 1) x 12 + column: row 7, column 3 gives 75 and row 2, column 12 gives 24.
    // ROWCOL pads the column to two digits, so 7 and 3 make 703. Two reaches in one cell share a
    // key and both stay, told apart by the reach number. IBOUND keeps its sign.
    EXPECT_EQ(file("streams"),
              "        75, 703,         7,         3,         1,         1,         1,         1,"
              "       10.000000,       -2.500000,       12.500000,\n"
              "        75, 703,         7,         3,         1,         1,         1,         2,"
              "       12.500000,        0.250000,       12.250000,\n"
              "        24, 212,         2,        12,         1,        -1,         3,         1,"
              "        1.000000,        0.000000,        1.000000,\n");
    EXPECT_EQ(file("arccmd"), "tables budgetitems streams\n");
    EXPECT_FALSE(std::filesystem::exists("budgetitem"));
    // The count is of reaches written, not of different segments, which are two here. The 2 left
    // out are the reach in the inactive cell and the unfilled row.
    EXPECT_TRUE(contains(screen(), "      .Segment and reach term file streams consists of \n"
                                   "      .         3 segments\n"
                                   "      .         2 segments were ommited (ibound = 0)\n"));
    const std::string list = listing();
    EXPECT_TRUE(contains(list, std::string(10, ' ') + int10(1) + int10(1) + int10(1) + int10(2) + int10(0) + int10(2) +
                                   int10(1) + "    ====> IBOUND = 0 <====    \n"));
    EXPECT_TRUE(contains(list, std::string(10, ' ') + int10(75) + int10(7) + int10(3) + int10(1) + int10(1) + int10(1) +
                                   int10(2) + "        12.500000         0.250000        12.250000\n"));
    // The unfilled row has layer, row and column 0, which is no cell of the grid, so it is flagged
    // as such and its IBOUND is not looked at.
    EXPECT_TRUE(contains(list, "    ====> NOT IN GRID <====     \n"));
}

}  // namespace
