// The velocity allocator (block layout, listing, capacity checks) and the
// porosity reader (control file, missing files).
#include <string>
#include <vector>

#include "converter/celltables/coverages.hpp"
#include "converter/framework/text_lines.hpp"
#include "velocity_model_fixture.hpp"

namespace {

using velcov_testing::contains;
using velcov_testing::pad;
using velcov_testing::VelocityTest;

// Ten blanks, then 85 copies of the character, as one listing line. The allocator's listing uses
// it with dashes, asterisks and equals signs.
std::string rule(char c = '-') { return std::string(10, ' ') + std::string(85, c) + "\n"; }
// Titles start after 30 blanks. Any further blanks that centre a title belong to the string the
// caller passes.
std::string lead(const std::string& s) { return std::string(30, ' ') + s + "\n"; }
// One line of the index listing. The number is right-justified in 15 columns, and a longer one
// would widen the line instead of being cut. The tag brings its own leading blank.
std::string value(const std::string& label, long v, const std::string& tag) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%15ld", v);
    return std::string(10, ' ') + pad(label, 47) + std::string(10, ' ') + buf + tag + "\n";
}

// The values velall fills in, with isum both read and advanced. Indices count from 1, so a start
// of 31 means that 30 words are already taken ahead of the first block.
struct Layout {
    std::int64_t maxnum = 0, isum = 31, head = 0, poro = 0, atrb = 0;
    converter::FlowStarts flows;
};

// Returns velall's status: 0 when the blocks fit, 1 when a check refuses them. Because isum moves
// with each successful call, a test that wants the first block at 31 passes a new Layout.
int allocate(int lu, std::int64_t lenx, int nlay, int nrow, int ncol, int maxatb, int maxpts, Layout& l) {
    return converter::velall(lu, lenx, nlay, nrow, ncol, maxatb, maxpts, l.maxnum, l.isum, l.flows, l.head, l.poro,
                             l.atrb);
}

using VelocityAllocator = VelocityTest;

TEST_F(VelocityAllocator, HandsOutFiveGridBlocksAndTwoResultBlocksAndListsThem) {
    Layout l;
    // The last two arguments before the layout, 70 and 100000, multiply to the 7000000 words
    // expected in maxnum.
    ASSERT_EQ(allocate(lu, 20000000, 2, 3, 4, 70, 100000, l), 0);
    // 24 cells: five blocks of 24 from 31, then two of seven million.
    EXPECT_EQ(l.maxnum, 7000000);
    // The flow blocks follow the order constant head, front face, lower face, right face, each 2 x
    // 3 x 4 = 24 words after the one before.
    EXPECT_EQ(l.flows.lcchdb, 31);
    EXPECT_EQ(l.flows.lcfffb, 55);
    EXPECT_EQ(l.flows.lcflfb, 79);
    EXPECT_EQ(l.flows.lcfrfb, 103);
    EXPECT_EQ(l.head, 127);
    EXPECT_EQ(l.poro, 151);
    // Porosity takes a block of maxnum words, not one of 24, so the attributes start at 151 +
    // 7000000.
    EXPECT_EQ(l.atrb, 7000151);
    // isum ends one past the last word handed out: 7000151 + 7000000.
    EXPECT_EQ(l.isum, 14000151);
    // Taken from the converter so that a new version text does not break the comparison.
    const std::string version = converter::version_line();
    // The two totals differ by the 30 words ahead of the first block: 5 x 24 + 2 x 7000000 =
    // 14000120 for this package, and isum - 1 = 14000150 for the whole array.
    const std::string expected =
        "\n\n" + rule() + lead("          VELOCITY GIS OUTPUT PACKAGE") + rule() + lead(version) + rule('*') + rule() +
        lead("               ALLOCATION MODULE ") + rule('=') + "\n\n" + rule() +
        lead("         CELL VELOCITY VECTORS PACKAGE") + rule() + lead(version) + rule('*') + "\n\n" + "1" +
        std::string(38, ' ') + "COMMON BLOCK INDEX LISTING\n" + rule() +
        value("MAXIMUM DIMENSION OF THE COMMON BLOCK ARRAY", 20000000, " LENX") +
        value("MAXIMUM NUMBER OF CELL VECTOR TERMS ATTRIBUTES", 7000000, " MAXNUM") +
        value("MAXIMUM NUMBER OF CELLS IN MODEL GRID", 700000, " MAXGRD") +
        value("STARTING ARRAY INDEX FOR CONSTANT HEAD TERMS", 31, " LCCHDB") +
        value("STARTING ARRAY INDEX FOR FLOW FRONT FACE TERMS", 55, " LCFFFB") +
        value("STARTING ARRAY INDEX FOR FLOW LOWER FACE TERMS", 79, " LCFLFB") +
        value("STARTING ARRAY INDEX FOR FLOW RIGHT FACE TERMS", 103, " LCFRFB") +
        value("STARTING ARRAY INDEX FOR HEAD TERMS", 127, " LCHEAD") +
        value("STARTING ARRAY INDEX FOR POROSITY TERMS", 151, " LCPORO") +
        value("STARTING ARRAY INDEX FOR ATTRIBUTE TERMS", 7000151, " LCATRB") + rule() + "\n" +
        "          14000120 ELEMENTS IN COMMON BLOCK ARRAY USED FOR CELL VELOCITY VECTORS PACKAGE\n" +
        "          14000150 ELEMENTS OF COMMON BLOCK ARRAY USED OUT OF   20000000\n" + rule();
    // Compared whole, so an extra, missing or reordered line fails as well as a wrong number.
    EXPECT_EQ(listing(), expected);
    EXPECT_EQ(screen(), "");
}

// Both grids need about 17.5 million words, well inside the 20000000 given, so the work-space
// check cannot be what refuses the second one.
TEST_F(VelocityAllocator, GridCheckAcceptsSevenHundredThousandCellsALayerAndNoMore) {
    Layout fits;
    EXPECT_EQ(allocate(lu, 20000000, 1, 700, 1000, 70, 100000, fits), 0);
    Layout over;
    EXPECT_EQ(allocate(lu, 20000000, 1, 700001, 1, 70, 100000, over), 1);
    // The exact match also shows that the accepted call before it wrote nothing to the screen.
    EXPECT_EQ(screen(), "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER***\n"
                        " Increase maxpts or maxatb \n"
                        "\n\n Abnormal termination of Velall_Subroutine\n");
    // Searched for, not compared whole, because the listing also holds the headings and index
    // table of the accepted call.
    EXPECT_TRUE(contains(listing(), "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER***\n"
                                    " Increase maxpts or maxatb \n"
                                    "\n\n Abnormal termination of Velall_Subroutine\n"));
}

TEST_F(VelocityAllocator, MoreCellsThanThePorosityBlockHoldsAreRefused) {
    // 11 layers of 700000 cells: each layer fits the grid check, but the
    // porosity of all of them would run past its seven million words.
    Layout l;
    // 7700000 cells need 5 x 7700000 + 14000000 = 52500000 words, far below the length given, so
    // the refusal comes from the porosity block and not from the work space.
    EXPECT_EQ(allocate(lu, 2000000000, 11, 700, 1000, 70, 100000, l), 1);
    EXPECT_TRUE(contains(screen(), " Increase maxpts or maxatb \n"));
    Layout ten;
    // Ten layers make exactly 7000000 cells, which fills the porosity block to its last word and
    // is still accepted.
    EXPECT_EQ(allocate(lu, 2000000000, 10, 700, 1000, 70, 100000, ten), 0);
}

TEST_F(VelocityAllocator, WorkSpaceExceededNamesTheWordsInUse) {
    Layout l;
    // Four cells give five blocks of 4 words, the 20 in the sum below. The array is 50 words
    // short, while the cell count is far below either grid limit.
    EXPECT_EQ(allocate(lu, 14000000, 1, 2, 2, 70, 100000, l), 1);
    // 31 + 20 + 14000000 - 1 words in use.
    EXPECT_EQ(screen(), "\n\n Cell array must be dimensioned larger ISUM   14000050 > LENX   14000000\n"
                        "\n\n Abnormal termination of Velall_Subroutine\n");
    // The listing words this message differently from the screen, with asterisks and capitals, so
    // the two texts are checked separately.
    EXPECT_TRUE(contains(listing(), "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM   14000050 > LENX   14000000\n"
                                    "\n\n Abnormal termination of Velall_Subroutine\n"));
}

using PorosityReader = VelocityTest;

TEST_F(PorosityReader, ReadsEachLayerUnderItsControlRecordAndClosesBothFiles) {
    // The EXTERNAL record names unit 33, which must be the unit passed for por.txt. Its multiplier
    // of 1.0 leaves the values as read. The CONSTANT record fills layer 2 by itself, so por.txt
    // holds four values for eight cells.
    testing_support::write_file("por.ctl", "EXTERNAL 33 1.0 (FREE) -1\nCONSTANT 0.3\n");
    testing_support::write_file("por.txt", "0.25 0.2\n0.15 0.1\n");
    std::vector<float> covpmr(30, 0.0f);
    // Starting from -1, which no input supplies, makes a cell the reader skipped show up in the
    // comparison.
    std::vector<float> poro(8, -1.0f);
    ASSERT_EQ(converter::velrp1(lu, "por.txt", 33, "por.ctl", 34, {.nlay = 2, .nrow = 2, .ncol = 2}, poro), 0);
    // Layer 1 comes first, with the column running fastest, then the constant for all four cells
    // of layer 2.
    EXPECT_EQ(poro, (std::vector<float>{0.25f, 0.2f, 0.15f, 0.1f, 0.3f, 0.3f, 0.3f, 0.3f}));
    // Both units must be free again after a successful read, so that their numbers can be reused.
    EXPECT_FALSE(platform::units().is_connected(33));
    EXPECT_FALSE(platform::units().is_connected(34));
    EXPECT_EQ(screen(), "      ..reading text formatted cell_by_cell  porosity terms \n"
                        "      ....recorded in file por.txt\n"
                        "      ....on unit         33\n"
                        "      ..using control lines \n"
                        "      ....recorded in file por.ctl\n");
    const std::string list = listing();
    EXPECT_TRUE(contains(list, lead("          CELL-BY-CELL POROSITY TERMS PACKAGE")));
    EXPECT_TRUE(contains(list, lead("                  READ/PREPARE MODULE ")));
    // The listing puts two dots before the control file name where the screen puts four.
    EXPECT_TRUE(contains(list, "      ..reading text formatted cell_by_cell  porosity terms \n"
                               "      ....recorded in file por.txt\n"
                               "      ....on unit         33\n"
                               "      ..using control lines \n"
                               "      ..recorded in file por.ctl\n"));
}

TEST_F(PorosityReader, OneLayerReadsOnlyTheFirstControlRecord) {
    // A second record that could not be read would stop the run.
    testing_support::write_file("por.ctl", "CONSTANT 0.35\nNOT A CONTROL RECORD\n");
    // Empty on purpose: a constant layer takes no values from the porosity file, and an attempt to
    // read one would meet the end of the file.
    testing_support::write_file("por.txt", "");
    std::vector<float> covpmr(30, 0.0f);
    std::vector<float> poro(2, 0.0f);
    ASSERT_EQ(converter::velrp1(lu, "por.txt", 33, "por.ctl", 34, {.nlay = 1, .nrow = 1, .ncol = 2}, poro), 0);
    EXPECT_EQ(poro, (std::vector<float>{0.35f, 0.35f}));
}

TEST_F(PorosityReader, MissingPorosityOrControlFileFails) {
    std::vector<float> covpmr(30, 0.0f);
    std::vector<float> poro(2, 0.0f);
    // The name NONE with unit 0 marks a file that was not given. With both absent, the message is
    // about the porosity file, which shows that it is checked first.
    EXPECT_EQ(converter::velrp1(lu, "NONE", 0, "NONE", 0, {.nlay = 1, .nrow = 1, .ncol = 2}, poro), 1);
    EXPECT_EQ(screen(), "      ..reading text formatted cell_by_cell  porosity terms \n"
                        "      ..No file containing cell_by_cell POROSITY terms specified in KORVELIN name file\n"
                        "\n\n Abnormal Termination of Velrp1_Subroutine\n");

    // With the porosity file present, the next call gets past the first check and fails on the
    // control file.
    testing_support::write_file("por.txt", "0.2 0.2\n");
    EXPECT_EQ(converter::velrp1(lu, "por.txt", 33, "NONE", 0, {.nlay = 1, .nrow = 1, .ncol = 2}, poro), 1);
    // The screen still holds the text of the first call, hence a search instead of an exact match.
    EXPECT_TRUE(contains(screen(), "      ..Can not read text formatted cell_by_cell POROSITY terms \n"
                                   "      ....recorded in file por.txt\n"
                                   "      ....on unit         33\n"
                                   "      ..Need file containing U2DREL control lines for format of cell-by-cell "
                                   "POROSITY file\n"
                                   "\n\n Abnormal Termination of Velrp1_Subroutine\n"));
    EXPECT_TRUE(contains(listing(), "      ..Need file containing U2DREL control lines for format of cell-by-cell "
                                    "POROSITY file\n\n\n Abnormal Termination of Velrp1_Subroutine\n"));
}

TEST_F(PorosityReader, ControlFileThatCannotBeOpenedFails) {
    // The file service asks for another name; the blank answer fails.
    std::istringstream keyboard("\n");
    // The units keep a pointer to this local stream, so it must be detached before the test ends.
    platform::units().attach_keyboard(&keyboard);
    std::vector<float> covpmr(30, 0.0f);
    std::vector<float> poro(2, 0.0f);
    testing_support::write_file("por.txt", "0.2 0.2\n");
    // por.txt exists, so the control file is the one that cannot be opened.
    EXPECT_EQ(converter::velrp1(lu, "por.txt", 33, "missing.ctl", 34, {.nlay = 1, .nrow = 1, .ncol = 2}, poro), 1);
    platform::units().attach_keyboard(nullptr);
    EXPECT_TRUE(contains(screen(), "\n\n Abnormal Termination of Velrp1_Subroutine\n"));
    // The failure must not leave the porosity unit connected.
    EXPECT_FALSE(platform::units().is_connected(33));
}

}  // namespace
