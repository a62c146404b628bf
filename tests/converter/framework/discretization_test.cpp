// The converter's grid input: discretization pre-read, layout of the grid
// arrays in XCMN, the full discretization read and the basic package.
#include <cstdint>
#include <string>
#include <vector>

#include "converter/framework/discretization.hpp"
#include "converter_fixture.hpp"

namespace {

using converter::disall;
using converter::disbas;
using converter::dispre;
using converter::disrp1;
using converter_testing::banner;
using converter_testing::rule;
using platform::units;
using testing_support::write_file;

// Fixture for dispre. The six dimension values and ncbl are members because dispre hands its
// results back through these arguments, and each test reads them after pre() has returned.
class GridTest : public converter_testing::ConverterTest {
protected:
    // Writes the content as model.dis, starts a new listing and returns the code of dispre, 0 for
    // success and 1 for failure. The listing is opened with status replace, so a repeated call
    // does not add to the old text, but the screen text keeps growing. A test that calls this in a
    // loop and compares the whole screen has to clear it first.
    int pre(const std::string& content) {
        write_file("model.dis", content);
        open_listing();
        name = "model.dis";
        unit = 11;
        return dispre(lu, name, unit, nlay, nrow, ncol, nper, itmuni, lenuni, ncbl);
    }
    std::string name;
    int unit = 0;
    int nlay = 0, nrow = 0, ncol = 0, nper = 0, itmuni = 0, lenuni = 0, ncbl = 0;
};

// A grid of 3 layers, 2 rows, 3 columns; layer 2 has a confining bed.
const std::string dis_file =
    "# first\n# second\n# third\n"
    "3 2 3 1 4 2\n"
    "0 1 0\n"
    "INTERNAL 1.0 (FREE) -1\n"
    "10 20 30\n"
    "CONSTANT 5.0\n"
    "INTERNAL 1.0 (FREE) -1\n"
    "100 101 102\n103 104 105\n"
    "INTERNAL 1.0 (FREE) -1\n"
    "90 91 92\n93 94 95\n"
    "CONSTANT 80.0\n"
    "CONSTANT 75.0\n"
    "INTERNAL 2.0 (FREE) -1\n"
    "30 30 30\n30 30 31\n";

// Fills a label with blanks to the 80 character field in which the messages print it:
// "GRUNDEL_LAYCBD_DATA" has 19 characters and gets 61 blanks. The label must not be longer than
// 80, because the subtraction is unsigned.
std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

// The three confining bed flags are spread over two lines with a comment line between them, so the
// read of the flags has to go on across lines until it has one for each layer. The text after the
// last flag would fail as a number, which shows that the read stops there. Only the flag 1 is not
// zero, so ncbl is 1.
TEST_F(GridTest, PreReadSkipsCommentsCountsConfiningBedsAndLists) {
    ASSERT_EQ(pre("# c\n3 2 3 1 4 2\n0 1\n# between\n0\nrest is not read\n"), 0);
    EXPECT_EQ(nlay, 3);
    EXPECT_EQ(nrow, 2);
    EXPECT_EQ(ncol, 3);
    EXPECT_EQ(nper, 1);
    EXPECT_EQ(itmuni, 4);
    EXPECT_EQ(lenuni, 2);
    EXPECT_EQ(ncbl, 1);
    EXPECT_FALSE(units().is_connected(11));
    EXPECT_EQ(screen.str(), "");
    // listing() closes unit 81 before it reads the file, so it comes after the call under test and
    // is taken once for each opening.
    EXPECT_EQ(listing(),
              banner("DISCRETIZATION PREPARATION MODULE", 40, 2, 2) +
                  "\n\n"
                  "1                                    MODEL DIMENSION AND PARAMETER LIST\n" +
                  rule() +
                  "          NUMBER OF MODEL LAYERS                                                 3 NLAY\n"
                  "          NUMBER OF MODEL ROWS                                                   2 NROW\n"
                  "          NUMBER OF MODEL COLUMNS                                                3 NCOL\n"
                  "          NUMBER OF STRESS PERIODS                                               1 NPER\n"
                  "          STEADY-STATE GROUND-WATER SIMULATION                                   1 NPER\n"
                  "          TIME UNITS GROUND-WATER SIMULATION                                     4 DAYS\n"
                  "          LENGTH UNITS GROUND-WATER SIMULATION                                   2 METERS\n"
                  "          NUMBER OF QUASI-3D CONFINING LAYERS                                    1 NCBL\n" +
                  rule() + "\n\n");
}

// Four stress periods give the transient label here, while the test above gets the steady-state
// label for one. Codes beyond the known tags, such as time unit 7 or length unit 5, are accepted
// and listed as NONE SPECIFIED; they do not make the read fail.
TEST_F(GridTest, PreReadUnitTagsAndTransientLabel) {
    struct Case {
        int time, length;
        const char* time_tag;
        const char* length_tag;
    };
    const Case cases[] = {{0, 0, " UNDEFINED", " UNDEFINED"}, {1, 1, " SECONDS", " FEET"},
                          {3, 3, " HOURS", " CENTIMETERS"},   {5, 4, " YEARS", " NONE SPECIFIED"},
                          {7, 5, " NONE SPECIFIED", " NONE SPECIFIED"}};
    for (const Case& c : cases) {
        ASSERT_EQ(pre("1 1 1 4 " + std::to_string(c.time) + " " + std::to_string(c.length) + "\n0\n"), 0);
        const std::string text = listing();
        EXPECT_NE(text.find("          TRANSIENT GROUND-WATER SIMULATION                                      4 NPER\n"),
                  std::string::npos);
        // The search starts in the middle of the label, so the number of blanks tells the two unit
        // lines apart. "LENGTH UNITS" is two characters longer than "TIME UNITS", and its value
        // therefore follows after two blanks fewer. This matters where both codes are equal, as in
        // the case 1, 1.
        EXPECT_NE(text.find("GROUND-WATER SIMULATION                                     " +
                            std::to_string(c.time) + c.time_tag + "\n"),
                  std::string::npos)
            << c.time;
        EXPECT_NE(text.find("GROUND-WATER SIMULATION                                   " +
                            std::to_string(c.length) + c.length_tag + "\n"),
                  std::string::npos)
            << c.length;
    }
}

// Each failure returns 1, leaves unit 11 closed and names the item that could not be read. A value
// that is no number and a value that is absent give different messages: only the second one begins
// with End-of-file.
TEST_F(GridTest, PreReadFailuresNameTheLabelAndTheFile) {
    const std::string end = "\n\n Abnormal Termination of Dispre_Subroutine\n";
    struct Case {
        const char* what;
        std::string content;
        std::string message;
    };
    // The first case has more numbers on its second line and still reports the end of the file, so
    // the six dimensions must stand on one line, unlike the flags. The last case has no flags at
    // all and still gets the message on the dimensions, so these are checked before the flags are
    // read.
    const Case cases[] = {
        {"five values", "3 2 3 1 4\n0 0 0\n",
         "\n\n End-of-file; Unable to read " + pad80("GRUNDEL_DISCRETIZATION_DATA") + " from file model.dis\n"},
        {"bad value", "3 2 x 1 4 2\n0 0 0\n",
         "\n\n Unable to read " + pad80("GRUNDEL_DISCRETIZATION_DATA") + " from file model.dis\n"},
        {"only comments", "# a\n# b\n",
         "\n\n End-of-file; Unable to read " + pad80("GRUNDEL_DISCRETIZATION_DATA") + " from file model.dis\n"},
        {"too few flags", "3 2 3 1 4 2\n0 1\n# c\n",
         "\n\n End-of-file; Unable to read " + pad80("GRUNDEL_LAYCBD_DATA") + " from file model.dis\n"},
        {"bad flag", "3 2 3 1 4 2\n0 a 1\n",
         "\n\n Unable to read " + pad80("GRUNDEL_LAYCBD_DATA") + " from file model.dis\n"},
        {"no rows", "3 0 3 1 4 2\n0 0 0\n",
         "\n\n Grid dimensions NLAY, NROW, NCOL of           3           0           3 in file model.dis must "
         "each be at least 1\n"},
        {"negative layers", "-2 2 3 1 4 2\n",
         "\n\n Grid dimensions NLAY, NROW, NCOL of          -2           2           3 in file model.dis must "
         "each be at least 1\n"},
    };
    for (const Case& c : cases) {
        // The string stream keeps its text from one pass to the next, and the comparison below is
        // for the whole screen.
        screen.str("");
        EXPECT_EQ(pre(c.content), 1) << c.what;
        EXPECT_EQ(screen.str(), c.message + end) << c.what;
        const std::string text = listing();
        const std::string b = banner("DISCRETIZATION PREPARATION MODULE", 40, 2, 2);
        // The listing gets the banner and the message but not the termination line, which dispre
        // writes to the screen alone. The failures of disrp1 and disbas put that line in both
        // places.
        EXPECT_EQ(text, b + c.message) << c.what;
        EXPECT_FALSE(units().is_connected(11)) << c.what;
    }
}

// Fixture for disall, which hands out index ranges in one long array. No array is needed for these
// tests, as only the starting indices and the texts are checked.
class LayoutTest : public converter_testing::ConverterTest {
protected:
    // Words 1 to 30 belong to the coverage parameters, so the first free index is 31. disall moves
    // isum forward, and it has to be set again before each call. The 1 before isum is the number
    // of stress periods.
    int layout(std::int64_t lenx, int nl, int nr, int nc) {
        open_listing();
        isum = 31;
        return disall(lu, lenx, 30, {.nlay = nl, .nrow = nr, .ncol = nc, .ncbl = 1}, 1, isum, 1, s);
    }
    std::int64_t isum = 0;
    converter::GridStarts s;
};

const std::string parameters_head = "\n\n1                                    KORVELIN OPERATION PARAMETERS LIST\n";

TEST_F(LayoutTest, HandsOutTheGridArraysInOrderAndListsThem) {
    // 3 layers of 2 x 3 cells: 18 cells; the cell-width block holds
    // max(6, 2 + 3) = 6 words.  ISUM1 equal to LENX is accepted.
    ASSERT_EQ(layout(126, 3, 2, 3), 0);
    // The indices count from 1, and each one is the previous start plus the previous length: 31 +
    // 3 = 34, 34 + 3 = 37, 37 + 6 = 43, 43 + 18 = 61, 61 + 12 = 73, then three blocks of 18 words
    // up to word 126.
    EXPECT_EQ(s.laycon, 31);
    EXPECT_EQ(s.laycbd, 34);
    EXPECT_EQ(s.lcdelx, 37);
    EXPECT_EQ(s.lcibou, 43);
    EXPECT_EQ(s.lcrwcl, 61);
    EXPECT_EQ(s.lczbot, 73);
    EXPECT_EQ(s.lcztop, 91);
    EXPECT_EQ(s.lczcon, 109);
    // On return isum is the next free index, one more than the 126 words in use that the listing
    // reports. A limit of 126 is therefore just enough.
    EXPECT_EQ(isum, 127);
    EXPECT_EQ(listing(),
              banner("ALLOCATION MODULE", 48, 2, 2) + parameters_head + rule() + "\n\n" +
                  "          MAXIMUM DIMENSION OF THE COMMON BLOCK ARRAY                          126 LENX\n"
                  "          ELEMENTS IN THE COMMON BLOCK ARRAY USED                              126 ISUM\n"
                  "          MAXIMUM NUMBER OF COVERAGE PARAMETERS                                 30 MAXPMR\n"
                  "          NUMBER OF MODEL LAYERS                                                 3 NLAY\n"
                  "          NUMBER OF MODEL ROWS                                                   2 NROW\n"
                  "          NUMBER OF MODEL COLUMNS                                                3 NCOL\n"
                  "          QUASI-3D CONFINING FLAG                                                1 NCBL\n"
                  "          TRANSIENT GROUND-WATER SIMULATION                                      1 NPER\n" +
                  rule() + "\n\n" +
                  "\n\n1                                    KORVELIN COMMON BLOCK INDEX LISTING\n" + rule() +
                  "          STARTING ARRAY INDEX FOR COVERAGE PARAMETERS                           1 LCCVPR\n"
                  "          STARTING ARRAY INDEX FOR LAYER TYPE CODES                             31 LAYCON\n"
                  "          STARTING ARRAY INDEX FOR CONFINING LAYER CODES                        34 LAYCBD\n"
                  "          STARTING ARRAY INDEX FOR CELL WIDTHS                                  37 LCDELX\n"
                  "          STARTING ARRAY INDEX FOR IBOUND ARRAY                                 43 LCIBOU\n"
                  "          STARTING ARRAY INDEX FOR CELL ROW AND COLUMN                          61 LCRWCL\n"
                  "          STARTING ARRAY INDEX FOR CELL BOTTOM ELEVATION                        73 LCZBOT\n"
                  "          STARTING ARRAY INDEX FOR CELL TOP ELEVATION                           91 LCZTOP\n"
                  "          STARTING ARRAY INDEX FOR CONFINING BOTTOMS                           109 LCZCON\n"
                  "          TOTAL NUMBER OF ELEMENTS USED IN COMMON BLOCK                        126 ISUM1\n" +
                  rule() + "\n\n");
    EXPECT_EQ(screen.str(), "");
}

TEST_F(LayoutTest, OneRowGridGetsRoomForAllCellWidths) {
    // 1 x 1 cell: NROW*NCOL = 1, but DELR and DELC need 2 words.
    ASSERT_EQ(layout(converter::LENX, 1, 1, 1), 0);
    EXPECT_EQ(s.lcibou - s.lcdelx, 2);
    ASSERT_EQ(layout(converter::LENX, 2, 1, 7), 0);
    // Here the sum decides again: max(1 * 7, 1 + 7) = 8 words, one more than the number of cells
    // in a layer.
    EXPECT_EQ(s.lcibou - s.lcdelx, 8);
}

// The same grid as above needs 126 words and gets 125, so this is the largest limit that must
// fail.
TEST_F(LayoutTest, ShortArrayFailsWithoutTheIndexListing) {
    EXPECT_EQ(layout(125, 3, 2, 3), 1);
    const std::string fail_listing =
        "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM        126 > LENX        125\n"
        "\n\n Abnormal termination of Disall_Subroutine\n";
    const std::string text = listing();
    ASSERT_GE(text.size(), fail_listing.size());
    // Only the end of the listing is compared, because the banner and the parameter list come
    // before the failure. The listing and the screen word the message differently, so each has its
    // own expected text.
    EXPECT_EQ(text.substr(text.size() - fail_listing.size()), fail_listing);
    EXPECT_EQ(text.find("INDEX LISTING"), std::string::npos);
    EXPECT_EQ(screen.str(),
              "\n\n Cell array must be dimensioned larger ISUM        126 > LENX        125\n"
              "\n\n Abnormal termination of Disall_Subroutine\n");
}

TEST_F(LayoutTest, HugeGridFailsWithoutOverflow) {
    // 2e9 cubed words overflow 64 bits; the count is held at its cap.
    EXPECT_EQ(layout(converter::LENX, 2000000000, 2000000000, 2000000000), 1);
    // The capped count has more digits than its field of 10 characters, and the field is filled
    // with asterisks as in Fortran output. The limit of 20000000 still fits.
    EXPECT_EQ(screen.str(),
              "\n\n Cell array must be dimensioned larger ISUM ********** > LENX   20000000\n"
              "\n\n Abnormal termination of Disall_Subroutine\n");
    // A count that had wrapped round could be negative or small and pass as a grid that fits.
    EXPECT_GT(isum, converter::LENX);
}

// Fixture for disrp1 with the dimensions of dis_file. The arrays start with values that no test
// expects, 7 and -1, so an element that was not written shows up in the comparison.
class GridReadTest : public converter_testing::ConverterTest {
protected:
    static constexpr int nl = 3, nr = 2, nc = 3, cells = 18;
    // The file is written even when dis_unit is 0, so a refusal then comes from the unit number
    // and not from an absent file. disrp1 fills the vectors of the fixture, which the tests
    // compare afterwards.
    int read_dis(const std::string& content, int dis_unit = 11) {
        write_file("model.dis", content);
        open_listing();
        name = "model.dis";
        unit = dis_unit;
        return disrp1(lu, name, unit,
                      {.nlay = nl, .nrow = nr, .ncol = nc, .laycon = laycon, .delx = delx, .zbot = zbot, .ztop = ztop,
                       .zcon = zcon});
    }
    std::string name;
    int unit = 0;
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    std::vector<std::int32_t> laycon = std::vector<std::int32_t>(nl, 7);
    // Holds the 3 widths along the rows, then the 2 widths along the columns. The size is max(2 *
    // 3, 2 + 3) = 6 as in the layout of disall, so the last word is spare.
    std::vector<float> delx = std::vector<float>(6, -1.0f);
    // ztop and zcon are copies of zbot, which works because the declarators are initialized from
    // left to right.
    std::vector<float> zbot = std::vector<float>(cells, -1.0f), ztop = zbot, zcon = zbot;
};

TEST_F(GridReadTest, ReadsWidthsAndElevationsAndFillsTheMissingSurfaces) {
    ASSERT_EQ(read_dis(dis_file), 0);
    // A confining bed flag of 1 is stored as -1, and a flag of 0 stays 0.
    EXPECT_EQ(laycon, (std::vector<std::int32_t>{0, -1, 0}));
    // The sixth word is left out of the comparison, since it holds no width.
    EXPECT_EQ(std::vector<float>(delx.begin(), delx.begin() + 5), (std::vector<float>{10, 20, 30, 5, 5}));
    const std::vector<float> top1 = {100, 101, 102, 103, 104, 105};
    const std::vector<float> bot1 = {90, 91, 92, 93, 94, 95};
    const std::vector<float> c80(6, 80.0f), c75(6, 75.0f);
    // The multiplier 2.0 of the INTERNAL record applies to each value: 30 becomes 60 and the last
    // one, 31, becomes 62.
    const std::vector<float> bot3 = {60, 60, 60, 60, 60, 62};
    // Cuts out layer k, counted from 1, from an array that stores the 6 cells of each layer
    // together: layer 2 is the elements 6 to 11.
    auto layer = [](const std::vector<float>& a, int k) {
        return std::vector<float>(a.begin() + (k - 1) * 6, a.begin() + k * 6);
    };
    EXPECT_EQ(layer(ztop, 1), top1);
    EXPECT_EQ(layer(zbot, 1), bot1);
    EXPECT_EQ(layer(zcon, 1), bot1);  // no bed: the cell bottom
    // The file gives no top for layer 2. Layer 1 has no bed, so its bottom becomes the top of the
    // layer below.
    EXPECT_EQ(layer(ztop, 2), bot1);
    EXPECT_EQ(layer(zbot, 2), c80);
    EXPECT_EQ(layer(zcon, 2), c75);
    EXPECT_EQ(layer(ztop, 3), c75);  // the top of layer 3 is the bed's bottom
    EXPECT_EQ(layer(zbot, 3), bot3);
    EXPECT_EQ(layer(zcon, 3), bot3);
    EXPECT_FALSE(units().is_connected(11));
    EXPECT_EQ(screen.str(),
              "      .Processing for cell widths along rows (x-direction)\n"
              "      .Processing for cell widths along columns (y-direction)\n"
              "      .Processing Elevations....\n"
              "      ..top of layer          1\n"
              "      ..bottom of layer          1\n"
              "      ..top of layer          1\n"
              "      ..bottom of layer          2\n"
              "      ..bottom of confining layer          2\n"
              "      ..top of layer          2\n"
              "      ..bottom of layer          3\n");
    EXPECT_EQ(listing().substr(0, banner("DISCRETIZATION READ/PREPARE MODULE", 35, 3, 3).size()),
              banner("DISCRETIZATION READ/PREPARE MODULE", 35, 3, 3));
}

// Unit 0 stands for a file that was not given, and the read ends before anything is opened. The
// second part uses flags split over two lines, which dispre accepts and disrp1 refuses.
TEST_F(GridReadTest, FailuresOfTheFullRead) {
    const std::string end = "\n\n Abnormal Termination of Disrp1_Subroutine\n";
    EXPECT_EQ(read_dis(dis_file, 0), 1);
    EXPECT_EQ(screen.str(), "      .No GRUNDEL discretization file specified Name file\n" + end);
    EXPECT_EQ(listing(), banner("DISCRETIZATION READ/PREPARE MODULE", 35, 3, 3) +
                             "      .No GRUNDEL discretization file specified Name file\n" + end);

    // All flags must stand on one line here.
    screen.str("");
    EXPECT_EQ(read_dis("3 2 3 1 4 2\n0 1\n0\n"), 1);
    const std::string msg =
        "\n\n End-of-file; Unable to read " + pad80("GRUNDEL confining layer ITEM 2") + " from file model.dis\n";
    EXPECT_EQ(screen.str(), msg + end);
    EXPECT_EQ(listing(), banner("DISCRETIZATION READ/PREPARE MODULE", 35, 3, 3) + msg + end);
    EXPECT_FALSE(units().is_connected(11));
}

// A cell width of zero or less ends the read with its name and place.
TEST_F(GridReadTest, NonPositiveCellWidthsAreRefused) {
    const std::string end = "\n\n Abnormal Termination of Disrp1_Subroutine\n";
    struct Case {
        std::string widths, message;
    };
    const Case cases[] = {
        {"INTERNAL 1.0 (FREE) -1\n10 0 30\nCONSTANT 5.0\n", " Cell width DELR(2) =  0.000000E+00 in file model.dis"},
        {"CONSTANT 10.0\nINTERNAL 1.0 (FREE) -1\n5 -1\n", " Cell width DELC(2) = -1.000000E+00 in file model.dis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        screen.str("");
        EXPECT_EQ(read_dis("# first\n3 2 3 1 4 2\n0 1 0\n" + c.widths + "CONSTANT 100.0\n"), 1);
        const std::string msg = "\n\n" + c.message + " must be greater than 0\n";
        // The progress lines come before the message, so the text is searched and not compared as
        // a whole. The message and the termination line must follow each other directly.
        EXPECT_NE(screen.str().find(msg + end), std::string::npos) << screen.str();
        EXPECT_NE(listing().find(msg + end), std::string::npos);
        EXPECT_FALSE(units().is_connected(11));
    }
}

// disall takes zero stress periods as steady-state, and one already gives the transient label in
// the layout test above. dispre differs: it prints the steady-state label for one period.
TEST_F(LayoutTest, SteadyLabelNeedsNperZero) {
    open_listing();
    isum = 31;
    ASSERT_EQ(disall(lu, converter::LENX, 30, {.nlay = 1, .nrow = 1, .ncol = 1}, 0, isum, 1, s), 0);
    EXPECT_NE(listing().find(
                  "          STEADY-STATE GROUND-WATER SIMULATION                                   0 NPER\n"),
              std::string::npos);
}

class GridReadOneLayer : public converter_testing::ConverterTest {};

// The last layer of a grid can have a confining bed too. The records follow in the order row
// widths 2, column width 3, top 9, bottom 4, bed bottom 1, and zcon must get the 1 from the file,
// not a copy of the cell bottom.
TEST_F(GridReadOneLayer, TopBottomAndConfiningBedOfASingleLayer) {
    write_file("one.dis", "1 1 2 1 4 2\n1\nCONSTANT 2.0\nCONSTANT 3.0\nCONSTANT 9.0\nCONSTANT 4.0\nCONSTANT 1.0\n");
    open_listing();
    std::string name = "one.dis";
    int unit = 11;
    // With 1 row and 2 columns the width block needs max(2, 1 + 2) = 3 words, and all of them are
    // used.
    std::vector<float> cov(30), delx(3, -1), zbot(2, -1), ztop(2, -1), zcon(2, -1);
    std::vector<std::int32_t> laycon(1, 5);
    ASSERT_EQ(disrp1(lu, name, unit,
                     {.nlay = 1, .nrow = 1, .ncol = 2, .laycon = laycon, .delx = delx, .zbot = zbot, .ztop = ztop,
                      .zcon = zcon}),
              0);
    EXPECT_EQ(laycon[0], -1);
    EXPECT_EQ(delx, (std::vector<float>{2, 2, 3}));
    EXPECT_EQ(ztop, (std::vector<float>{9, 9}));
    EXPECT_EQ(zbot, (std::vector<float>{4, 4}));
    EXPECT_EQ(zcon, (std::vector<float>{1, 1}));
    EXPECT_EQ(screen.str(),
              "      .Processing for cell widths along rows (x-direction)\n"
              "      .Processing for cell widths along columns (y-direction)\n"
              "      .Processing Elevations....\n"
              "      ..top of layer          1\n"
              "      ..bottom of layer          1\n"
              "      ..bottom of confining layer          1\n");
}

// Fixture for disbas, which reads IBOUND for each layer and changes one coverage parameter. IBOUND
// starts as 9, a value that does not occur in the file.
class BasicTest : public converter_testing::ConverterTest {
protected:
    int read_bas(const std::string& content, int bas_unit = 12) {
        write_file("model.bas", content);
        open_listing();
        name = "model.bas";
        unit = bas_unit;
        return disbas(lu, name, unit, {.nlay = 3, .nrow = 2, .ncol = 3, .ibound = ibound}, covpmr);
    }
    std::string name;
    int unit = 0;
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    std::vector<std::int32_t> ibound = std::vector<std::int32_t>(18, 9);
};

// One array record for each of the 3 layers follows the options line. The last line has text after
// the number, which the read must ignore.
const std::string bas_file =
    "# basic package\n"
    "FREE options\n"
    "CONSTANT 1\n"
    "INTERNAL 1 (FREE) -1\n"
    "1 1 0\n-1 1 1\n"
    "CONSTANT 2\n"
    "  -999.5  no-flow head\n";

// The head for no-flow cells from the file takes the place of the value already in element 14 of
// the coverage parameters. Layer 2 has its own values and the layers around it are constant, so a
// layer stored in the wrong place would be seen.
TEST_F(BasicTest, ReadsIboundAndReplacesTheNoFlowHead) {
    covpmr[14] = 123.0f;  // as the coverage parameters gave it
    ASSERT_EQ(read_bas(bas_file), 0);
    EXPECT_EQ(ibound, (std::vector<std::int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 0, -1, 1, 1, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(covpmr[14], -999.5f);
    EXPECT_EQ(screen.str(),
              "      ..GRUNDEL Basic file specified model.bas file\n"
              " Buffer # basic package\n"
              " Buffer FREE options\n"
              " Options FREE options\n"
              "      ..ibound array for layer          1\n"
              "      ..ibound array for layer          2\n"
              "      ..ibound array for layer          3\n"
              " HNOFLO          -999.500000\n");
    EXPECT_FALSE(units().is_connected(12));
}

TEST_F(BasicTest, FailuresOfTheBasicRead) {
    const std::string end = "\n\n Abnormal Termination of Disbas_Subroutine\n";
    // Cuts the file just before its last line, so the options and all three IBOUND layers are
    // still read and only the no-flow head is absent.
    const std::string no_hnoflo = bas_file.substr(0, bas_file.rfind("  -999.5"));
    EXPECT_EQ(read_bas(no_hnoflo), 1);
    const std::string msg =
        "\n\n End-of-file; Unable to read " + pad80("GRUNDEL Options ITEM 3") + " from file model.bas\n";
    EXPECT_NE(screen.str().find(msg + end), std::string::npos);
    const std::string text = listing();
    EXPECT_EQ(text.substr(text.size() - (msg + end).size()), msg + end);
    EXPECT_FALSE(units().is_connected(12));

    screen.str("");
    // With a word in place of the number the same item fails without the End-of-file prefix.
    EXPECT_EQ(read_bas(no_hnoflo + "abc\n"), 1);
    EXPECT_NE(screen.str().find("\n\n Unable to read " + pad80("GRUNDEL Options ITEM 3") + " from file model.bas\n" +
                                end),
              std::string::npos);
    // The text is not needed here; the call closes unit 81 before read_bas opens it again.
    listing();

    screen.str("");
    EXPECT_EQ(read_bas("# only a comment\n"), 1);
    EXPECT_EQ(screen.str(), "      ..GRUNDEL Basic file specified model.bas file\n"
                            " Buffer # only a comment\n"
                            "\n\n End-of-file; Unable to read " +
                                pad80("GRUNDEL Basic Package") + " from file model.bas\n" + end);
    listing();

    screen.str("");
    // A negative unit number is refused like zero in disrp1, although the file itself is complete.
    // The screen has no line that names the file, so the check comes before that output.
    EXPECT_EQ(read_bas(bas_file, -12), 1);
    EXPECT_EQ(screen.str(), "      .No GRUNDEL Basic file specified Name file\n" + end);
}

}  // namespace
