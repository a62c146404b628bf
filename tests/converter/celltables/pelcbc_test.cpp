// The cell-by-cell flow option: the allocator's four arrays, the reader of
// the binary and the text budget file (terms a grid of one row, column or
// layer cannot have are not read) and the table writer with its four map
// tables, its combined IBOUND-zone record and its profile records.
#include <string>

#include "converter/celltables/cell_table_model_fixture.hpp"
#include "converter/celltables/coverages.hpp"
#include "support/model_files.hpp"
#include "support/test_support.hpp"

namespace {

using cellcov_testing::CellTableTest;
using cellcov_testing::contains;
using cellcov_testing::int10;
using cellcov_testing::item;
using cellcov_testing::Model;
using testing_support::BudgetTerm;

// The value goes in through covpmr[14]. The arrays in Flows start at 0, so a -7 found after a read
// was put there by the reader and cannot be mistaken for a real flow of 0.
constexpr float fill = -7.0f;

// Owns the four arrays and lends them out as views, so what the reader stores through views()
// shows up in these vectors. Keep the object alive and do not resize the vectors while a view is
// in use.
struct Flows {
    std::vector<float> chd, frf, fff, flf;
    explicit Flows(std::size_t n) : chd(n, 0.0f), frf(n, 0.0f), fff(n, 0.0f), flf(n, 0.0f) {}
    // Designators have to follow the declaration order of CellFlows, where the front and lower
    // faces come before the right face, unlike the vectors above.
    converter::CellFlows views() { return {.chdb = chd, .fffb = fff, .flfb = flf, .frfb = frf}; }
};

// Runs cbcrp1 on two layers of one row and two columns. The 2 x 1 x 2 = 4 cells lie with layer 1
// at indexes 0 and 1 and layer 2 at indexes 2 and 3.
class FlowReader : public CellTableTest {
protected:
    Model m{2, 1, 2};
    Flows f{4};
    // The unit number picks the format: -40 reads a binary file on unit 40, 41 reads text and
    // needs the control file too, and 0 means no file was named. covpmr[12] and covpmr[13] carry
    // the stress period and time step to look for.
    int read(const std::string& name, int unit, const std::string& control, int control_unit, int kper = 1) {
        m.covpmr[12] = static_cast<float>(kper);
        m.covpmr[13] = 1;
        m.covpmr[14] = fill;
        return converter::cbcrp1(lu, name, unit, control, control_unit, m.grid(), m.covpmr, f.views());
    }
    // Writes constant head, right face and lower face terms for the fixture's grid and leaves the
    // front face out. With a kper other than the period passed to read, none of the terms matches.
    static void budget_file(const std::string& name, int kper) {
        testing_support::ModelResults r;
        r.ncol = 2;
        r.nrow = 1;
        r.nlay = 2;
        testing_support::StepResults s;
        s.time.kper = kper;
        BudgetTerm chd;
        chd.text = "   CONSTANT HEAD";
        chd.kind = BudgetTerm::Kind::list2;
        // The entry is column, row, layer and value, so 0.5 belongs at index 1. The other three
        // cells are not in the list and must come out as the fill value.
        chd.entries = {{2, 1, 1, 0.5f}};
        BudgetTerm frf;
        frf.text = "FLOW RIGHT FACE ";
        frf.values = {1.0f, 2.0f, 3.0f, 4.0f};
        BudgetTerm flf;
        flf.text = "FLOW LOWER FACE ";
        flf.values = {-1.0f, -2.0f, 0.0f, 0.0f};
        s.budget = {chd, frf, flf};
        r.steps.push_back(s);
        testing_support::write_budget_file(name, r, testing_support::Framing::stream);
    }
};

TEST_F(FlowReader, BinaryFileFillsTheTermsTheGridHas) {
    budget_file("flow.cbc", 1);
    ASSERT_EQ(read("flow.cbc", -40, "", 0), 0);
    // The list term names one cell; the front face of a one-row grid is not
    // searched.
    EXPECT_EQ(f.chd, (std::vector<float>{fill, 0.5f, fill, fill}));
    EXPECT_EQ(f.frf, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    // An array whose term is not searched for still gets the fill value, in place of the 0 it was
    // built with.
    EXPECT_EQ(f.fff, (std::vector<float>(4, fill)));
    EXPECT_EQ(f.flf, (std::vector<float>{-1.0f, -2.0f, 0.0f, 0.0f}));
    const std::string s = screen();
    EXPECT_TRUE(contains(s, "      ..for unformatted cell_by_cell flow terms \n"
                            "      ....recorded in file flow.cbc\n"
                            "      ....on unit         40\n"
                            "      .....reading cell_by_cell constant head flow terms \n"));
    // budget_file stores no front face term, so a search for one could not succeed. The status of
    // 0 and the absent text together show that the reader passes the term over when the grid has
    // one row.
    EXPECT_FALSE(contains(s, "front face"));
    EXPECT_TRUE(contains(listing(), " \n\n\n" + std::string(11, ' ') + "FLOW LOWER FACE  FOR ALL LAYERS \n  READING BINARY ON UNIT   40\n"));
}

// The file holds period 2 while read asks for period 1 by default. Constant head is the first term
// looked for, so it is the one named in the message, and the reader gives up there with status 1.
TEST_F(FlowReader, ATermOfAnotherPeriodIsNotFound) {
    budget_file("flow.cbc", 2);
    EXPECT_EQ(read("flow.cbc", -40, "", 0), 1);
    EXPECT_TRUE(contains(screen(), "      ..Did not find cell_by_cell constant head flow terms in file flow.cbc\n\n\n"
                                   " Abnormal Termination of Cbcrp1_Subroutine\n"));
}

TEST_F(FlowReader, ATermOfAnotherGridEndsTheReaderBeforeAValueIsLoaded) {
    // One column where the model has two: both layers fit the array.
    testing_support::ModelResults r;
    r.ncol = 1;
    r.nrow = 1;
    r.nlay = 2;
    testing_support::StepResults s;
    BudgetTerm chd;
    chd.text = "   CONSTANT HEAD";
    // These 1 x 1 x 2 = 2 values are fewer than the 4 elements of the array, so a test on size
    // would let them through. The grid numbers in the term's header have to be compared with the
    // model's.
    chd.values = {1.0f, 2.0f};
    s.budget = {chd};
    r.steps.push_back(s);
    // Record framing here, stream framing in budget_file: the reader is given the same unit number
    // for both and still decodes this header, as the grid quoted in the message shows.
    testing_support::write_budget_file("flow.cbc", r, testing_support::Framing::records);
    EXPECT_EQ(read("flow.cbc", -40, "", 0), 1);
    // The array already holds the fill value and neither 1.0 nor 2.0 has reached it, so the grid
    // check comes after the fill and before the load.
    EXPECT_EQ(f.chd, (std::vector<float>(4, fill)));
    // The inner routine reports the mismatch, then the reader treats the term as not found. The
    // caller therefore gets status 1 with both termination lines in this order.
    EXPECT_TRUE(contains(screen(), "\nHeader information names another grid: NCOL 1, NROW 1, NLAY 2 in the file;"
                                   " NCOL 2, NROW 1, NLAY 2 in the model\n"
                                   "Abnormal Termination of Ubudsv_Subroutine\n"
                                   "      ..Did not find cell_by_cell constant head flow terms in file flow.cbc\n\n\n"
                                   " Abnormal Termination of Cbcrp1_Subroutine\n"));
}

TEST_F(FlowReader, TextFileReadsOneControlRecordPerTerm) {
    // A control record holds the unit, a multiplier, a Fortran format and a print code. Unit 0
    // reads no data and sets the whole array to the constant, here 9. The three records serve
    // constant head, right face and lower face; if the front face took one, none would be left for
    // the lower face.
    testing_support::write_file("flow.ctl", "        41       1.0(2F5.0)                     -1\n"
                                            "        41       2.0(2F5.0)                     -1\n"
                                            "         0       9.0\n");
    testing_support::write_file("flow.txt", "   1.   2.\n   3.   4.\n   5.   6.\n   7.   8.\n");
    ASSERT_EQ(read("flow.txt", 41, "flow.ctl", 42), 0);
    EXPECT_EQ(f.chd, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(f.frf, (std::vector<float>{10.0f, 12.0f, 14.0f, 16.0f}));
    EXPECT_EQ(f.fff, (std::vector<float>(4, fill)));
    EXPECT_EQ(f.flf, (std::vector<float>(4, 9.0f)));
}

TEST_F(FlowReader, MissingFilesFail) {
    EXPECT_EQ(read("none", 0, "", 0), 1);
    EXPECT_TRUE(contains(screen(), "      ..No file containing cell_by_cell flow terms specified in PELTRAK name file\n"));
    testing_support::write_file("flow.txt", "1\n");
    // flow.txt exists this time, so what ends the read is the lack of a control file: unit 0 and
    // an empty name give the reader no formats for the text.
    EXPECT_EQ(read("flow.txt", 41, "", 0), 1);
    EXPECT_TRUE(contains(screen(), "      ..reading text formatted cell_by_cell flow terms \n"
                                   "      ..Can not read text formatted cell_by_cell flow terms \n"
                                   "      ....recorded in file flow.txt\n"
                                   "      ....on unit         41\n"
                                   "      ..Need file containing U3DREL control lines for format of cell-by-cell flow file\n"
                                   "\n\n Abnormal Termination of Cbcrp1_Subroutine\n"));
}

class FlowTables : public CellTableTest {
protected:
    // pelcbc leaves its item file, tables and arccmd in the current directory, where the tests
    // pick them up with file(). The arrays in f need one value for each cell of m, in the order of
    // m.ibound.
    int write(Model& m, const std::string& coverage, Flows& f) {
        return converter::pelcbc(lu, coverage, m.grid(), m.covpmr, m.rwcl, f.views());
    }
};

// Field widths follow the grid: row and column numbers have one digit each here, so ROWCOL takes
// two characters.
const std::string map_items_1x2 =
    item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) + item("ROW", 1, 1, 'I', 0) + item("COLUMN", 1, 1, 'I', 0);

// Two layers of one row of two cells; (1, 1) of layer 2 is inactive.
Flows two_layer_flows() {
    // Indexes 0 and 1 are layer 1, 2 and 3 are layer 2. At (1, 1) the right face flow is 2 in the
    // upper layer and 3 in the lower, so swapped layers would change the expected text.
    Flows f(4);
    f.chd = {0.0f, 1.5f, 0.0f, 0.0f};
    f.frf = {2.0f, 0.0f, 3.0f, 0.0f};
    f.fff = {0.25f, 0.5f, 0.75f, 1.0f};
    f.flf = {-4.0f, -5.0f, 0.0f, 0.0f};
    return f;
}

TEST_F(FlowTables, AllLayersWriteFourTablesNamedAfterTheCoverage) {
    Model m(2, 1, 2);
    m.ibound = {1, -1, 0, 1};
    // View 0 gives one table per flow term, with a record for each grid column and a value field
    // for each layer.
    m.view(0, 0);
    Flows f = two_layer_flows();
    ASSERT_EQ(write(m, "basin", f), 0);
    const std::string items = map_items_1x2 + item("LAYER_1", 8, 16, 'F', 6) + item("LAYER_2", 8, 16, 'F', 6);
    for (const char* name : {"chditems", "frfitems", "fffitems", "flfitems"}) EXPECT_EQ(file(name), items) << name;
    EXPECT_EQ(file("basin_chd"), "         1,11,         1,         1,           0.000,           0.000,\n"
                                 "         2,12,         1,         2,           1.500,           0.000,\n");
    // The 3.000 is the stored flow of the inactive cell in layer 2. It is written all the same,
    // because the record exists for the active cell above it; the summary counts that cell as left
    // out and the listing flags it.
    EXPECT_EQ(file("basin_frf"), "         1,11,         1,         1,           2.000,           3.000,\n"
                                 "         2,12,         1,         2,           0.000,           0.000,\n");
    EXPECT_EQ(file("basin_fff"), "         1,11,         1,         1,           0.250,           0.750,\n"
                                 "         2,12,         1,         2,           0.500,           1.000,\n");
    EXPECT_EQ(file("basin_flf"), "         1,11,         1,         1,          -4.000,           0.000,\n"
                                 "         2,12,         1,         2,          -5.000,           0.000,\n");
    EXPECT_EQ(file("arccmd"), "tables chditems basin_chd\ntables frfitems basin_frf\n"
                              "tables fffitems basin_fff\ntables flfitems basin_flf\n");
    EXPECT_TRUE(contains(screen(), "      ..Cell-by-cell flow terms file basin consists of \n"
                                   "      ..         3 cells\n"
                                   "      ..         1 cells were ommited (ibound = 0)\n"
                                   "      ..         0 cells were in confining layer\n"));
    const std::string list = listing();
    // A listing line has row, column, layer and IBOUND, then constant head, right, front and lower
    // face flow. IBOUND keeps its sign here, so the cell shows -1.
    EXPECT_TRUE(contains(list, std::string(10, ' ') + int10(1) + int10(2) + int10(1) + int10(-1) +
                                   "         1.500000         0.000000         0.500000        -5.000000\n"));
    EXPECT_TRUE(contains(list, std::string(10, ' ') + int10(1) + int10(1) + int10(2) + int10(0) + std::string(20, ' ') +
                                   "           IBOUND = 0         \n"));
}

TEST_F(FlowTables, ALongCoverageNameIsCutBeforeTheSuffix) {
    Model m(1, 1, 1);
    m.view(4, 1);
    Flows f(1);
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
    ASSERT_EQ(write(m, name, f), 0);
    // The name is cut to 28 characters and the suffix adds 4, which keeps the file name at 32. A
    // cut after adding the suffix would lose the part that tells the four tables apart.
    EXPECT_TRUE(std::filesystem::exists("abcdefghijklmnopqrstuvwxyz01_chd"));
    EXPECT_EQ(file("chditems"), item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) + item("ROW", 1, 1, 'I', 0) +
                                    item("COLUMN", 1, 1, 'I', 0) + item("LAYER_1", 8, 16, 'F', 6));
    EXPECT_EQ(file("abcdefghijklmnopqrstuvwxyz01_flf"), "         1,11,         1,         1,           0.000,\n");
}

TEST_F(FlowTables, IboundZoneCombinesTheMatchingLayers) {
    // Three layers of one row of three cells.  Column 1 matches zone 5 in
    // layers 1 and 2, column 2 in layers 2 and 3, column 3 has zone 6 only.
    Model m(3, 1, 3);
    // Columns run fastest: layer 1 is 5 0 6, layer 2 is 5 -5 6 and layer 3 is 0 5 0. The zone is
    // compared with the absolute value, so the -5 belongs to zone 5.
    m.ibound = {5, 0, 6, 5, -5, 6, 0, 5, 0};
    m.view(5, 5);
    Flows f(9);
    // Each value is its index plus 1, so a sum tells which cells went into it: column 1 gives 1 +
    // 4 = 5 and column 2 gives 5 + 8 = 13.
    f.chd = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    f.frf = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    f.fff = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    // A plain sum for column 1 would be 10 + 40 = 50, but the record holds 40, since the lower
    // face of layer 1 lies between two layers of the zone. Column 2 gives 50 + 80 = 130.
    f.flf = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    ASSERT_EQ(write(m, "zone", f), 0);
    EXPECT_EQ(file("chditems"), item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) + item("ROW", 1, 1, 'I', 0) +
                                    item("COLUMN", 1, 1, 'I', 0) + item("IBOUND", 10, 10, 'I', 0) +
                                    item("CHDTRM", 8, 16, 'F', 6) + item("FRFTRM", 8, 16, 'F', 6) +
                                    item("FFFTRM", 8, 16, 'F', 6) + item("FLFTRM", 8, 16, 'F', 6));
    // Column 1: layers 1 and 2 from the top, so the lower face is that of
    // layer 2; column 2: layers 2 and 3, whose lower faces add up.
    EXPECT_EQ(file("zone"),
              "         1,11,         1,         1,         5,           5.000,           2.000,           0.000,          40.000,\n"
              "         2,12,         1,         2,         5,          13.000,           2.000,           0.000,         130.000,\n");
    EXPECT_EQ(file("arccmd"), "tables chditems zone\n");
    // These counts are of grid columns, not of single cells. The zeros in ibound do not show up,
    // and column 3, with 6, 6 and 0 from the top, counts once as a wrong ibound.
    EXPECT_TRUE(contains(screen(), "      ..         2 cells\n"
                                   "      ..         0 cells were ommited (ibound = 0)\n"
                                   "      ..         1 cells were ommited (wrong ibound)\n"));
    // No layer of column 3 matched, so the layer and IBOUND fields of its line hold -999 instead
    // of the numbers of a cell.
    EXPECT_TRUE(contains(listing(), std::string(10, ' ') + int10(1) + int10(3) + int10(-999) + int10(-999) +
                                        std::string(20, ' ') +
                                        "           IBOUND =          5\n"));
}

TEST_F(FlowTables, UppermostActiveCellAndProfileRecords) {
    Model m(2, 1, 2);
    m.ibound = {0, 1, -3, 1};
    m.view(6, 0);
    Flows f = two_layer_flows();
    ASSERT_EQ(write(m, "top", f), 0);
    // Column 1 passes over its inactive top cell and reports layer 2, with -3 written as 3; column
    // 2 stops at layer 1. The flows are those of the cell picked, at index 2 for column 1 and
    // index 1 for column 2.
    EXPECT_EQ(file("top"), "         1,11,         1,         1,         2,         3,           0.000,           3.000,"
                           "           0.750,           0.000,\n"
                           "         2,12,         1,         2,         1,         1,           1.500,           0.000,"
                           "           0.500,          -5.000,\n");

    // Row profile: layer 1 has a confining bed; (1, 1) of layer 1 inactive.
    Model p(2, 1, 2);
    p.ibound = {0, 1, -3, 1};
    // A negative entry puts a confining bed below that layer, here below layer 1.
    p.laycon = {-1, 0};
    p.view(1, 1);
    // A profile run takes arccrs as input, so it has to exist before the call. Its line is copied
    // to the start of arccmd and padded to 128 characters, 12 of text and 116 blanks.
    testing_support::write_file("arccrs", "create topxs\n");
    ASSERT_EQ(write(p, "topxs", f), 0);
    EXPECT_EQ(file("chditems"), item("topxs-id", 4, 5, 'B', 0) + item("CHDTRM", 8, 16, 'F', 6) +
                                    item("FRFTRM", 8, 16, 'F', 6) + item("FFFTRM", 8, 16, 'F', 6) +
                                    item("FLFTRM", 8, 16, 'F', 6));
    // Numbering goes down one column and then the next. Record 1 is layer 2 of column 1; records
    // 2, 3 and 4 are layer 1, its bed with zero flows, and layer 2 of column 2. The inactive cell
    // gets no record, and neither does the bed below it.
    EXPECT_EQ(file("chditem"),
              "         1,           0.000,           3.000,           0.750,           0.000,\n"
              "         2,           1.500,           0.000,           0.500,          -5.000,\n"
              "         3,           0.000,           0.000,           0.000,           0.000,\n"
              "         4,           0.000,           0.000,           1.000,           0.000,\n");
    EXPECT_EQ(file("arccmd"), "create topxs" + std::string(116, ' ') + "\n" + "tables chditems chditem kill\n" +
                                  "joinitem topxs.pat chditem topxs.pat topxs-id thick linear\n");
    EXPECT_TRUE(contains(screen(), "      ..         4 cells\n"
                                   "      ..         1 cells were ommited (ibound = 0)\n"
                                   "      ..         1 cells were in confining layer\n"));
}

TEST_F(FlowTables, AllocatorHandsOutFourBlocks) {
    std::int64_t isum = 31;
    converter::FlowStarts s;
    // One block takes 2 x 3 x 4 = 24 elements, so the starts are 31, 55, 79 and 103, and isum
    // moves on to 127, the next free index.
    ASSERT_EQ(converter::cbcall(lu, 1000, 2, 3, 4, isum, s), 0);
    EXPECT_EQ(s.lcchdb, 31);
    EXPECT_EQ(s.lcfffb, 55);
    EXPECT_EQ(s.lcflfb, 79);
    EXPECT_EQ(s.lcfrfb, 103);
    EXPECT_EQ(isum, 127);
    // The first call advanced isum, so it is put back to give the second call the same start.
    isum = 31;
    // The last element needed is 127 - 1 = 126, one past the 125 on offer. The check is on the
    // last index used, not on the next free one.
    EXPECT_EQ(converter::cbcall(lu, 125, 2, 3, 4, isum, s), 1);
    EXPECT_TRUE(contains(screen(), " Cell array must be dimensioned larger ISUM        126 > LENX        125\n\n\n"
                                   " Abnormal termination of Cbcall_Subroutine\n"));
    const std::string list = listing();
    EXPECT_TRUE(contains(list, "          STARTING ARRAY INDEX FOR FLOW RIGHT FACE TERMS           " +
                                   std::string(12, ' ') + "103 LCFRFB\n"));
    EXPECT_TRUE(contains(list, "                96 ELEMENTS IN COMMON BLOCK ARRAY USED FOR CELL-BY-CELL FLOW TERMS PACKAGE\n"));
}

}  // namespace
