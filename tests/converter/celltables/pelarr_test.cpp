// The gridded-array option: the allocator's reservation, the reader's
// choice of layer-by-layer or whole-array reading and its failures, and the
// table writer with its decimals taken from the data, in map view and in a
// profile with confining beds.
#include <string>

#include "converter/celltables/cell_table_model_fixture.hpp"
#include "converter/celltables/coverages.hpp"
#include "support/test_support.hpp"

namespace {

using cellcov_testing::CellTableTest;
using cellcov_testing::contains;
using cellcov_testing::item;
using cellcov_testing::Model;

// Runs the table writer on a Model and checks the files, the listing and the screen text it
// leaves. A test must finish setting up the model, its view included, before it calls write,
// because everything except the coverage name is taken from the model.
class Gridded : public CellTableTest {
protected:
    // Passes on the writer's status: 0 for a finished table, 1 for a failure. In map view the
    // coverage name is also the name of the table file; a profile puts its records in budgetitem
    // instead.
    int write(Model& m, const std::string& coverage) {
        return converter::pelarr(lu, coverage, m.grid(), m.covpmr, m.rwcl, m.values);
    }
};

// The four items that open each map-view record, ahead of the items that depend on the view. The
// widths of 1 for ROW and COLUMN, and of 2 for ROWCOL, suit grids with one-digit row and column
// numbers.
const std::string map_items_1x2 =
    item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) + item("ROW", 1, 1, 'I', 0) + item("COLUMN", 1, 1, 'I', 0);

// Two layers of one row of two cells; cell (1, 1) of layer 2 is inactive.
Model two_layer_row() {
    Model m(2, 1, 2);
    // Both arrays run through layer 1 first and then layer 2, so the 0 in third place and the 7.0
    // below it belong to the same cell.
    m.ibound = {1, 1, 0, 1};
    m.values = {523.7f, 0.0042f, 7.0f, 12.5f};
    return m;
}

TEST_F(Gridded, AllLayersTakeTheirDecimalsFromTheActiveValues) {
    Model m = two_layer_row();
    // View 0 gives one record per map cell with one value column per layer.
    m.view(0, 0);
    ASSERT_EQ(write(m, "grid"), 0);
    // Largest 523.7 needs no power of ten, smallest 0.0042 three: 5 decimals.
    EXPECT_EQ(file("budgetitems"), map_items_1x2 + item("LAYER_1", 8, 16, 'F', 5) + item("LAYER_2", 8, 16, 'F', 5));
    // Every map cell has a record, the inactive value included.
    EXPECT_EQ(file("grid"),
              "         1,11,         1,         1,       523.70001,         7.00000,\n"
              "         2,12,         1,         2,         0.00420,        12.50000,\n");
    // A map table needs only the tables command; the join with a polygon file belongs to profiles.
    EXPECT_EQ(file("arccmd"), "tables budgetitems grid\n");
    // The separate record file is written for profiles alone, so a map view must not leave one
    // behind.
    EXPECT_FALSE(std::filesystem::exists("budgetitem"));

    const std::string list = listing();
    EXPECT_TRUE(contains(list, std::string(10, ' ') + " MISCELLANEOUS CELL-BY-CELL VALUES \n" + std::string(40, ' ') +
                                   " CELLS CONDITIONS MAPVIEW FOR ALL LAYERS\n"));
    // The four integers are row, column, layer and IBOUND. The extra digits come from single
    // precision, which holds 523.7 as 523.70001220703125; the same rounding gives 523.70001 in the
    // table.
    EXPECT_TRUE(contains(list, "                523.7000122070                   1         1         1         1\n"));
    EXPECT_TRUE(contains(list, "          INACTIVE CELL                          1         1         2         0\n"));
    const std::string summary =
        "      .Miscellaneous Gridded Terms \n"
        "      .Processing miscellaneous gridded terms for all layers          2\n";
    EXPECT_TRUE(contains(screen(), summary));
    // The 3 cells and the 1 omitted cell add up to the 4 of the grid. The omitted cell is counted
    // here although its value 7.0 stands in the table, and the extremes come from active cells.
    EXPECT_TRUE(contains(screen(),
                         "      .Miscellaneous gridded term file grid consists of \n"
                         "      .         3 cells\n"
                         "      .         1 cells were ommited (ibound = 0)\n"
                         "      .         0 cells were in confining layer\n"
                         "      . Maximum value found in terms      523.7000122    \n"
                         "      . Minimum value found in terms     0.4199999850E-02\n"));
}

TEST_F(Gridded, OneLayerBetweenOneAndHundredGetsTwoDecimals) {
    Model m = two_layer_row();
    m.values = {3.0f, 99.5f, 1.0f, 42.25f};
    m.ibound = {1, 1, 0, 1};
    // View 4 takes its second argument as the layer to write, here layer 2 with the values 1.0
    // (inactive) and 42.25.
    m.view(4, 2);
    ASSERT_EQ(write(m, "lay"), 0);
    EXPECT_EQ(file("budgetitems"), map_items_1x2 + item("LAYER_2", 8, 16, 'F', 2));
    // With a single layer an inactive cell gets no record at all, unlike the view of all layers.
    // The remaining record keeps sequence number 2, so the number follows the map position and not
    // the count of records written.
    EXPECT_EQ(file("lay"), "         2,12,         1,         2,           42.25,\n");
    EXPECT_TRUE(contains(screen(), "      .         1 cells\n      .         1 cells were ommited (ibound = 0)\n"));
}

TEST_F(Gridded, ZeroAndNegativeValuesCountByTheirSize) {
    // -0.05 needs two powers of ten, 0 none: 4 decimals rather than 16
    // columns of asterisks.
    Model m(1, 1, 2);
    // No ibound is set here: the model's cells are active by default, so both values take part in
    // choosing the decimals.
    m.values = {-0.05f, 0.0f};
    m.view(4, 1);
    ASSERT_EQ(write(m, "neg"), 0);
    EXPECT_EQ(file("neg"), "         1,11,         1,         1,         -0.0500,\n"
                           "         2,12,         1,         2,          0.0000,\n");
    // The extremes keep their sign, although the decimals go by size: -0.05 is the minimum. The
    // zero does not appear as 0 in the maximum, which is reported as 1.0E-14 in single precision.
    EXPECT_TRUE(contains(screen(), "      . Maximum value found in terms     0.9999999825E-14\n"
                                   "      . Minimum value found in terms    -0.5000000075E-01\n"));

    // Positive values below 1.0E-13 would take 16 decimals, which no value
    // fits in 16 columns: the decimals stop at the 15 that leave room.
    Model tiny(1, 1, 1);
    tiny.values = {1.0E-15f};
    tiny.view(4, 1);
    ASSERT_EQ(write(tiny, "tiny"), 0);
    EXPECT_EQ(file("budgetitems"), item("SEQNUM", 2, 2, 'I', 0) + item("ROWCOL", 2, 2, 'C', 0) + item("ROW", 1, 1, 'I', 0) +
                                       item("COLUMN", 1, 1, 'I', 0) + item("LAYER_1", 8, 16, 'F', 15));
    // The point and 15 digits fill all 16 columns, so the zero before the point has to be dropped.
    EXPECT_EQ(file("tiny"), "         1,11,         1,         1,.000000000000001,\n");
}

// Values that span many decades: -1.0E6 and 1.0E-6 would take 6 + 2 = 8
// decimals, and F16.8 of -1000000 needs 17 columns.  The decimals are cut
// to the 7 with which the widest value fits; every value is written.
TEST_F(Gridded, DecimalsAreCutSoThatTheWidestValueFitsItsField) {
    // One pair of values for a row of two cells, with the decimals expected in the item definition
    // and the exact records.
    struct Case {
        float low, high;
        int decimals;
        const char* records;
    };
    // The sign, the integer digits and the point are taken off the 16 columns first. For -1.0E8
    // that is 1 + 9 + 1 = 11, leaving 5 decimals instead of the 5 + 2 = 7 wanted. Without a sign,
    // 1.0E6 leaves 16 - 8 = 8, just what 1.0E-6 asks for. In single precision 1.0E12 is
    // 999999995904, which has 12 digits and not 13, so 3 decimals remain.
    const Case cases[] = {
        {-1.0E6f, 1.0E-6f, 7,
         "         1,11,         1,         1,-1000000.0000000,\n"
         "         2,12,         1,         2,       0.0000010,\n"},
        {1.0E-6f, 1.0E6f, 8,
         "         1,11,         1,         1,      0.00000100,\n"
         "         2,12,         1,         2,1000000.00000000,\n"},
        {-1.0E8f, 1.0E-5f, 5,
         "         1,11,         1,         1,-100000000.00000,\n"
         "         2,12,         1,         2,         0.00001,\n"},
        {1.0E12f, 0.001f, 3,
         "         1,11,         1,         1,999999995904.000,\n"
         "         2,12,         1,         2,           0.001,\n"},
    };
    for (const Case& c : cases) {
        // Names the case by its first value when a check in the loop fails.
        SCOPED_TRACE(c.low);
        Model m(1, 1, 2);
        m.values = {c.low, c.high};
        m.view(4, 1);
        ASSERT_EQ(write(m, "wide"), 0);
        EXPECT_EQ(file("budgetitems"), map_items_1x2 + item("LAYER_1", 8, 16, 'F', c.decimals));
        EXPECT_EQ(file("wide"), c.records);
    }
}

TEST_F(Gridded, IboundSumsAndUppermostCellsCarryThreeDecimals) {
    // Layer 1: (1,1) zone 2, (2,1) zone 3; layer 2: (1,1) zone -2, (2,1) zone 2.
    Model m = two_layer_row();
    // Zones are compared by absolute value, so -2 in layer 2 matches zone 2. Cell (1,1) sums 1.5 +
    // 0.125 = 1.625; cell (2,1) takes only 4.0, because its 2.25 lies in zone 3.
    m.ibound = {2, 3, -2, 2};
    m.values = {1.5f, 2.25f, 0.125f, 4.0f};
    m.view(5, 2);
    ASSERT_EQ(write(m, "zone"), 0);
    // The sums 1.625 and 4.0 set the decimals: 2.
    EXPECT_EQ(file("budgetitems"), map_items_1x2 + item("IBOUND", 10, 10, 'I', 0) + item("UNKTRM", 8, 16, 'F', 2));
    // The records print three decimals whatever the item definition says, and the IBOUND column
    // shows the zone without a sign.
    EXPECT_EQ(file("zone"),
              "         1,11,         1,         1,         2,           1.625,\n"
              "         2,12,         1,         2,         2,           4.000,\n");
    // The listing line of a matching cell shows the layer after the last
    // and the IBOUND of the last layer.

    Model u = two_layer_row();
    // The 0.001 sits in an inactive cell. If it counted, it would ask for 3 + 2 = 5 decimals, so
    // the 3 expected below proves that it is ignored.
    u.ibound = {0, 0, 0, -4};
    u.values = {1.0f, 1.0f, 0.001f, 0.5f};
    u.view(6, 0);
    ASSERT_EQ(write(u, "top"), 0);
    // Only (2,1) has an active layer: 0.5 needs one power of ten, 3 decimals.
    EXPECT_EQ(file("budgetitems"), map_items_1x2 + item("LAYER", 1, 1, 'I', 0) + item("IBOUND", 10, 10, 'I', 0) +
                                       item("UNKTRM", 8, 16, 'F', 3));
    // Layer 2 is the uppermost active one, and its IBOUND of -4 is written as 4. Cell (1,1) has no
    // active layer and therefore no record.
    EXPECT_EQ(file("top"), "         2,12,         1,         2,         2,         4,           0.500,\n");
    // The listing keeps the lines of both runs: the first check below belongs to the zone table,
    // the second to the uppermost-cell table.
    const std::string list = listing();
    EXPECT_TRUE(contains(list, "                      1.625000                   1         1         3         2\n"));
    EXPECT_TRUE(contains(list, "          INACTIVE CELL                          1         1   NONE            0\n"));
}

TEST_F(Gridded, ProfileNumbersBedsAndCopiesTheSectionScript) {
    Model m = two_layer_row();
    // A negative laycon places a confining bed below that layer, so only layer 1 has one.
    m.laycon = {-1, 0};
    m.ibound = {0, 1, 1, 1};
    m.values = {8.0f, 2.5f, 3.25f, 1.0f};
    m.view(1, 1);
    // A profile takes the commands that build its section from arccrs, so the file must exist
    // before the writer runs.
    testing_support::write_file("arccrs", "create gridxs\nbuild gridxs poly\n");
    ASSERT_EQ(write(m, "gridxs"), 0);
    EXPECT_EQ(file("budgetitems"), item("gridxs-id", 4, 5, 'B', 0) + item("UNKTRM", 8, 16, 'F', 2));
    // Column 1: layer 1 inactive (no bed record), layer 2 active; column 2:
    // layer 1 and its bed, layer 2.
    EXPECT_EQ(file("budgetitem"),
              "         1,        3.250000,\n"
              "         2,        2.500000,\n"
              "         3,        0.000000,\n"
              "         4,        1.000000,\n");
    // Each script line is padded to 128 columns (13 + 115 and 17 + 111) and comes ahead of the
    // tables and joinitem commands, which work on the section the script builds.
    EXPECT_EQ(file("arccmd"), std::string("create gridxs") + std::string(115, ' ') + "\n" + "build gridxs poly" +
                                  std::string(111, ' ') + "\n" + "tables budgetitems budgetitem kill\n" +
                                  "joinitem gridxs.pat budgetitem gridxs.pat gridxs-id thick linear\n");
    // The script is removed once its lines are in arccmd.
    EXPECT_FALSE(std::filesystem::exists("arccrs"));
    // The bed is included in the 4 cells here: three active cells and one bed, matching the four
    // records.
    EXPECT_TRUE(contains(screen(), "      .         4 cells\n      .         1 cells were ommited (ibound = 0)\n"
                                   "      .         1 cells were in confining layer\n"));
    EXPECT_TRUE(contains(listing(), "          CONFINING LAYER CELL                   1         2         1         1\n"));
}

TEST_F(Gridded, AFailedOutputFileEndsTheWriter) {
    Model m = two_layer_row();
    m.view(1, 1);  // a profile without arccrs: the prompt gets no name
    std::istringstream keyboard("\n");
    platform::units().attach_keyboard(&keyboard);
    // EXPECT rather than ASSERT, so that a failure still reaches the line that detaches the
    // keyboard; the stream is a local object and must not stay attached after the test.
    EXPECT_EQ(write(m, "gridxs"), 1);
    platform::units().attach_keyboard(nullptr);
    EXPECT_TRUE(contains(screen(), "\n\n Abnormal termination of Pelarr_Subroutine\n"));
    EXPECT_TRUE(contains(listing(), "\n\n Abnormal termination of Pelarr_Subroutine\n"));
}

TEST_F(Gridded, AllocatorReservesOneCellArray) {
    // isum is the next free element, counted from 1. The 2 * 3 * 4 = 24 cells take elements 31 to
    // 54, so start becomes 31 and isum 55.
    std::int64_t isum = 31, start = 0;
    ASSERT_EQ(converter::arrall(lu, 1000, 2, 3, 4, isum, start), 0);
    EXPECT_EQ(start, 31);
    EXPECT_EQ(isum, 55);
    // The first call moved isum on, so it is set back to repeat the same request. The last element
    // needed is 54, and a length of 53 is one too short.
    isum = 31;
    EXPECT_EQ(converter::arrall(lu, 53, 2, 3, 4, isum, start), 1);
    const std::string list = listing();
    EXPECT_TRUE(contains(list, std::string(10, ' ') + "MAXIMUM NUMBER OF GRIDDED TERMS" + std::string(16 + 10 + 13, ' ') + "24 NRCL\n"));
    EXPECT_TRUE(contains(list, "                24ELEMENTS IN COMMON BLOCK ARRAY USED FOR MISCELLANEOUS GRIDDED TERMS PACKAGE\n"));
    EXPECT_TRUE(contains(list, "    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM         54 > LENX         53\n\n\n"
                               " Abnormal termination of Arrall_Subroutine\n"));
    EXPECT_TRUE(contains(screen(), " Cell array must be dimensioned larger ISUM         54 > LENX         53\n\n\n"
                                   " Abnormal termination of Arrall_Subroutine\n"));
}

class GriddedReader : public CellTableTest {
protected:
    Model m{2, 1, 2};
    // Sets the dimension code and the period and step entries anew on each call, then returns the
    // reader's status. The values land in m.values, which later calls overwrite.
    int read(const std::string& name, int unit, const std::string& control, int control_unit, float code) {
        m.covpmr[11] = code;
        m.covpmr[12] = 1;
        m.covpmr[13] = 1;
        m.covpmr[14] = -1.0f;
        return converter::arrrp1(lu, name, unit, control, control_unit, m.grid(), m.covpmr, m.values);
    }
};

TEST_F(GriddedReader, LayerByLayerOrWholeArrayByTheDimensionCode) {
    // 1402: one control record per layer.
    testing_support::write_file("layers.ctl", "         0       2.5\n         0       3.5\n");
    testing_support::write_file("data.txt", "unused\n");
    ASSERT_EQ(read("data.txt", 20, "layers.ctl", 21, 1402.0f), 0);
    EXPECT_EQ(m.values, (std::vector<float>{2.5f, 2.5f, 3.5f, 3.5f}));

    // 1403: one record for the whole array, values from the data file.
    testing_support::write_file("whole.ctl", "        22       1.0(FREE)                      -1\n");
    testing_support::write_file("whole.txt", "1 2\n3 4\n");
    // The unit passed here must be the 22 named in the control record, since the values are read
    // through that unit. They fill layer 1 first, then layer 2.
    ASSERT_EQ(read("whole.txt", 22, "whole.ctl", 23, 1403.0f), 0);
    EXPECT_EQ(m.values, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_TRUE(contains(screen(), "      .Reading cell_by_cell miscellaneous terms\n"
                                   "      ..for Grundel stress period          1\n"
                                   "      ..for Grundel time step          1\n"
                                   "      .Reading text formatted miscellaneous gridded terms \n"
                                   "      ..recorded in file whole.txt\n"
                                   "      ..on unit         22\n"
                                   "      .Using control lines \n"
                                   "      ..recorded in file whole.ctl\n"
                                   "      ..on unit         23\n"));
}

TEST_F(GriddedReader, MissingFilesFail) {
    struct Case {
        int unit, control_unit;
        float code;
        std::string message;
    };
    // A data unit of 0 means no data file. A negative data unit passes that check, as the third
    // case shows by getting as far as the control file. The dimension code decides whether U2DREL
    // or U3DREL is named.
    const Case cases[] = {
        {0, 21, 1402.0f, "      .No file containing miscellaneous terms specified in KORVELIN name file\n"},
        {20, 0, 1402.0f, "      .Need file containing U2DREL control lines for format of miscellaneous terms file\n"},
        {-20, 0, 1403.0f, "      .Need file containing U3DREL control lines for format of miscellaneous terms file\n"},
    };
    for (const Case& c : cases) {
        // The screen text gathers over the loop, but the three messages differ, so no case can
        // pass on the output of an earlier one.
        EXPECT_EQ(read("data.bin", c.unit, "data.ctl", c.control_unit, c.code), 1) << c.message;
        EXPECT_TRUE(contains(screen(), c.message + "\n\n Abnormal Termination of Arrrp1_Subroutine\n")) << c.message;
    }
    // The first case has no unit 20, so this line comes from a case that lacked its control file:
    // the data file is announced before the reader gives up.
    EXPECT_TRUE(contains(listing(), "      ..on unit         20\n"));
}

}  // namespace
