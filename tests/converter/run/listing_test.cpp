// The listing of the run's arguments and coverage parameters.
#include <string>
#include <vector>

#include "converter/run/listing.hpp"
#include "converter/framework/converter_fixture.hpp"

namespace {

using converter::FileSlots;
using converter::pellst;
using converter::Slot;
using converter_testing::banner;
using converter_testing::rule;

// Checks the text that pellst writes to the listing: the block of run arguments and file names,
// then the block of coverage parameters numbered COVPMR(1) to COVPMR(16). A test names the input
// files in slots, loads parameter values into cov, then calls run(), which opens a listing, makes
// the call and hands back the text. Expected blocks are compared as exact strings, so blanks, line
// order and number formats all count. The coverage name and the first two parameters steer most of
// the wording, which is why the tests vary those and keep the rest plain. A separate test covers
// argument_name, which fits a name into the 30-column field.
class ListingModuleTest : public converter_testing::ConverterTest {
protected:
    // The base SetUp runs first so the converter fixture is ready before this class adds to it.
    // The two names set here appear in the argument blocks that the tests spell out in full, so
    // changing either means changing those literals.
    void SetUp() override {
        ConverterTest::SetUp();
        slots[Slot::dis].name = "model.dis";
        slots[Slot::bas6].name = "model.bas";
    }
    // Can be called repeatedly within one test: the listing is opened anew each time, while slots
    // and cov carry over from the previous call. Callers that search for absent text depend on the
    // result holding just the latest run. The status check is an EXPECT because a fatal ASSERT
    // cannot be used in a function that returns a value.
    std::string run(const std::string& coverage) {
        open_listing();
        EXPECT_EQ(pellst("korvelin.list", lu, coverage, "params.txt", slots, cov), 0);
        return listing();
    }
    // Takes the 1-based number shown in COVPMR(k) and maps it to the 0-based vector, so set(16, v)
    // writes cov[15]. k must lie in 1 to 30; 0 would wrap to a huge index, and operator[] does no
    // range check.
    void set(int k, float v) { cov[static_cast<std::size_t>(k - 1)] = v; }
    FileSlots slots;
    // Thirty zeros, written with parentheses because braces would give a two-element vector. The
    // tests fill at most the first 16, and googletest builds a new fixture per test, so values do
    // not leak between tests.
    std::vector<float> cov = std::vector<float>(30, 0.0f);
};

// Both headings end with a rule, so appending a block to one of them and closing with rule() pins
// the whole block, with no room for a stray line at either end.
const std::string argument_head = "\n\n                                          KORVELIN ARGUMENT LIST\n" + rule();
const std::string parameter_head = "\n\n                                    KORVELIN COVERAGE PARAMETERS LIST\n" + rule();

// Compares the complete text, banner included, so an extra, missing or reordered line fails here
// even if the substring searches in the other tests still pass.
TEST_F(ListingModuleTest, EndpointCoverageListingInFull) {
    slots[Slot::endpoint].name = "run.end";
    // Entry k - 1 feeds COVPMR(k). The last two show both faces of the general number form: -999
    // prints as -999.000 followed by blanks, while 1.0e30 is too large for that and prints as
    // 0.100000E+31. Parameters 3 to 9 use five fixed decimals instead, as in 1000.50000.
    const float values[] = {2, 2, 1, 1, 30, 1000.5f, -2000, 1, 24000, 0, 0, 0, 0, 0, -999, 1.0e30f};
    for (int k = 1; k <= 16; ++k) set(k, values[k - 1]);
    EXPECT_EQ(run("endpts"),
              banner("LISTING MODULE", 50, 0, 3) + argument_head +
                  "            FINAL ENDPOINT COVERAGE                                                 endpts\n"
                  "            CROSS-SECTION COVERAGE NAME                                               NONE\n"
                  "            GRUNDEL DISCRETIZATION FILE NAME                                     model.dis\n"
                  "            GRUNDEL BASIC FILE NAME                                              model.bas\n"
                  "            COVERAGE PARAMETERS FILE NAME                                       params.txt\n"
                  "            KORVELIN INPUT DATA FILE NAME                                          run.end\n"
                  "            KORVELIN LISTING FILE NAME                                       korvelin.list\n" +
                  rule() + parameter_head +
                  "          PELTRAK WAS RUN IN THE FORWARD MODE                                    2 COVPMR(1)\n"
                  "          MAPVIEW ENDING POINT COVERAGE (FORWARD TRACKING)                      2 COVPMR(2)\n"
                  "          MULTIPLIER FACTOR X AND Y DIRECTION                              1.00000 COVPMR(3)\n"
                  "          MULTIPLIER FACTOR Z DIRECTION                                    1.00000 COVPMR(4)\n"
                  "          ANGLE OF ROTATION (COUNTERCLOCKWISE DIRECTION)                  30.00000 COVPMR(5)\n"
                  "          X ORIGIN IN REAL-WORLD COORDINATES                            1000.50000 COVPMR(6)\n"
                  "          Y ORIGIN IN REAL-WORLD COORDINATES                           -2000.00000 COVPMR(7)\n"
                  "          VERTICAL EXAGGERATION                                            1.00000 COVPMR(8)\n"
                  "          HORIZONTAL MAPSCALE (1:XXXXXXXXX)                            24000.00000 COVPMR(9)\n"
                  "          MAPVIEW ORIENTATION                                                    0 COVPMR(10)\n"
                  "          MAPVIEW ORIENTATION (IRWCL NOT USED)                                   0 COVPMR(11)\n"
                  "          DIMENSION OF GRIDDED ARRAY                                             0 COVPMR(12)\n"
                  "          CONTOUR INTERVAL (NOT USED)                                      0.00000 COVPMR(13)\n"
                  "          NUMBER OF EQUAL ARCS (NOT USED)                                        0 COVPMR(14)\n"
                  "          HYDRAULIC HEAD ASSIGNED TO NOFLOW CELLS                     -999.000     COVPMR(15)\n"
                  "          HYDRAULIC HEAD ASSIGNED TO DRY CELLS                        0.100000E+31 COVPMR(16)\n" +
                  rule() + "\n\n");
}

// The first parameter picks both the kind of endpoint and the tracking direction: 1 gives starting
// and forward, 3 gives final and backward. The full listing test covers 2, which gives final and
// forward.
TEST_F(ListingModuleTest, EndpointSlotTwoLinesByTrackingMode) {
    set(2, 2);
    const struct {
        float sub;
        std::string kind, mode, line;
    } cases[] = {
        {1, "STARTING ENDPOINT COVERAGE", "FORWARD",
         "          MAPVIEW STARTING POINT COVERAGE (FORWARD TRACKING)                    2 COVPMR(2)\n"},
        {3, "FINAL ENDPOINT COVERAGE", "BACKWARD",
         "          MAPVIEW ENDING POINT COVERAGE (BACKWARD TRACKING)                       2 COVPMR(2)\n"},
    };
    // The second parameter stays at 2 throughout, so differences between passes come from the
    // first one alone. Streaming c.sub into the checks names the failing case.
    for (const auto& c : cases) {
        set(1, c.sub);
        const std::string text = run("e");
        // The blank after the kind makes the match end at a whole title, and the leading blanks
        // tie it to the start of the name column.
        EXPECT_NE(text.find("            " + c.kind + " "), std::string::npos) << c.sub;
        EXPECT_NE(text.find("          PELTRAK WAS RUN IN THE " + c.mode + " MODE"), std::string::npos) << c.sub;
        EXPECT_NE(text.find(c.line), std::string::npos) << c.sub;
    }
    set(1, 4);
    // With 4 as the first parameter, the line for the second one is left out altogether. This
    // search works because run() returns a new listing; text from the loop above would otherwise
    // still match.
    EXPECT_EQ(run("e").find(" COVPMR(2)\n"), std::string::npos);
}

// Follows a gridded array through both blocks. An orientation of 2 selects a column profile, which
// turns the cross-section name from NONE into the coverage name with XS added, here plumeXS.
TEST_F(ListingModuleTest, GriddedArrayTermInAColumnProfile) {
    slots[Slot::array].name = "arr.dat";
    slots[Slot::array_control].name = "arr.ctl";
    // The 12th value goes in as 1403 but is listed as 3 on the dimension line, so the printed
    // number is derived rather than copied. The 14 in front selects the miscellaneous title and
    // the arr.ctl and arr.dat names.
    const float values[] = {14, 6, 1, 1, 0, 0, 0, 1, 1, 2, 5, 1403, 2, 1, -999, 1.5f};
    for (int k = 1; k <= 16; ++k) set(k, values[k - 1]);
    const std::string text = run("plume");
    const std::string arguments =
        "            MISCELLANEOUS TERM INFO FILE                                             plume\n"
        "            CROSS-SECTION COVERAGE NAME                                            plumeXS\n"
        "            GRUNDEL DISCRETIZATION FILE NAME                                     model.dis\n"
        "            GRUNDEL BASIC FILE NAME                                              model.bas\n"
        "            COVERAGE PARAMETERS FILE NAME                                       params.txt\n"
        "            KORVELIN MISCELLANEOUS CONTROL FILE NAME                               arr.ctl\n"
        "            KORVELIN INPUT DATA FILE NAME                                          arr.dat\n"
        "            KORVELIN LISTING FILE NAME                                       korvelin.list\n";
    // Starts at COVPMR(2): for this kind of coverage the first parameter gets no line of its own.
    // Because the block is matched directly after its heading, an added COVPMR(1) line would fail
    // the test.
    const std::string parameters =
        "          CELL-BY-CELL TERM INFO FILE                                            6 COVPMR(2)\n"
        "          MULTIPLIER FACTOR X AND Y DIRECTION                              1.00000 COVPMR(3)\n"
        "          MULTIPLIER FACTOR Z DIRECTION                                    1.00000 COVPMR(4)\n"
        "          ANGLE OF ROTATION (COUNTERCLOCKWISE DIRECTION)                   0.00000 COVPMR(5)\n"
        "          X ORIGIN IN REAL-WORLD COORDINATES                               0.00000 COVPMR(6)\n"
        "          Y ORIGIN IN REAL-WORLD COORDINATES                               0.00000 COVPMR(7)\n"
        "          VERTICAL EXAGGERATION                                            1.00000 COVPMR(8)\n"
        "          HORIZONTAL MAPSCALE (1:XXXXXXXXX)                                1.00000 COVPMR(9)\n"
        "          COLUMN ORIENTATION                                                     2 COVPMR(10)\n"
        "          VERTICAL PROFILE ALONG COLUMN                                          5 COVPMR(11)\n"
        "          DIMENSION OF GRIDDED ARRAY                                             3 COVPMR(12)\n"
        "          GRUNDEL STRESS PERIOD                                                  2 COVPMR(13)\n"
        "          GRUNDEL TIME STEP                                                      1 COVPMR(14)\n"
        "          HYDRAULIC HEAD ASSIGNED TO NOFLOW CELLS                     -999.000     COVPMR(15)\n"
        "          HYDRAULIC HEAD ASSIGNED TO DRY CELLS                         1.50000     COVPMR(16)\n";
    // Matching from heading to closing rule checks the block as one piece, without repeating the
    // banner as the full listing test does.
    EXPECT_NE(text.find(argument_head + arguments + rule()), std::string::npos);
    EXPECT_NE(text.find(parameter_head + parameters + rule() + "\n\n"), std::string::npos);
}

// All the candidate data files are named at once, so picking the wrong slot for a code prints a
// wrong name rather than NONE. The head control slot is left unnamed on purpose of the first case,
// which expects NONE there.
TEST_F(ListingModuleTest, TermCodesChooseDescriptionDataAndControlFiles) {
    slots[Slot::budget].name = "flows.cbc";
    slots[Slot::budget_control].name = "cbc.ctl";
    slots[Slot::head].name = "heads.bin";
    slots[Slot::stream].name = "model.lst";
    set(2, 6);
    // Code 15 is the mixed case: its data comes from the stream slot while its control file is
    // still the cell-by-cell one. Code 16 falls back to the general cell-by-cell title but keeps
    // the budget files.
    const struct {
        float code;
        const char* kind;
        const char* control;
        const char* data;
    } cases[] = {
        {1, "HEAD TERM INFO FILE", "KORVELIN HEAD CONTROL FILE NAME                                           NONE",
         "heads.bin"},
        {6, "RECHARGE TERM INFO FILE", "KORVELIN CELL-BY-CELL CONTROL FILE                                     cbc.ctl",
         "flows.cbc"},
        {15, "STREAM SEGMENT/REACH TERM INFO FILE",
         "KORVELIN CELL-BY-CELL CONTROL FILE                                     cbc.ctl", "model.lst"},
        {16, "CELL-BY-CELL TERM INFO FILE", "KORVELIN CELL-BY-CELL CONTROL FILE                                     cbc.ctl",
         "flows.cbc"},
    };
    for (const auto& c : cases) {
        set(1, c.code);
        const std::string text = run("tbl");
        EXPECT_NE(text.find("            " + std::string(c.kind) + " "), std::string::npos) << c.code;
        EXPECT_NE(text.find("            " + std::string(c.control) + "\n"), std::string::npos) << c.code;
        // Rebuilds the right-aligned 30-column name field: flows.cbc has 9 characters, so 21
        // blanks go in front. A name longer than 30 would make the unsigned subtraction wrap, so
        // new cases must stay within that length.
        EXPECT_NE(text.find("KORVELIN INPUT DATA FILE NAME                   " +
                            std::string(30 - std::string(c.data).size(), ' ') + c.data + "\n"),
                  std::string::npos)
            << c.code;
        // The tracking direction line belongs to endpoint coverages; here the second parameter is
        // 6, so it must be absent even for code 1, which does mean a direction when the second
        // parameter is 2.
        EXPECT_EQ(text.find("PELTRAK WAS RUN"), std::string::npos);
    }
}

// No data file slot is named, and the input data line shows the coverage name vec instead. The
// porosity control slot is also unset and is listed as NONE.
TEST_F(ListingModuleTest, VelocityVectorsListTheCoverageAsDataAndTheScaleInGeneralForm) {
    slots[Slot::por].name = "por.dat";
    // The 12th value, -0.5, is listed as a logarithmic vector scale in general form, -0.500000
    // plus trailing blanks, where the gridded array test has a whole-number dimension. The 10th
    // value, 4, is a layer in map view, so the cross-section name stays NONE.
    const float values[] = {0, 8, 1, 1, 0, 0, 0, 1, 1, 4, 3, -0.5f, 1, 1, 0, 0};
    for (int k = 1; k <= 16; ++k) set(k, values[k - 1]);
    const std::string text = run("vec");
    // Adjacent literals join into one block whose lines must follow each other directly; a comma
    // starts a new block that may sit elsewhere in the text. Dropping a comma would therefore
    // demand that two separate blocks touch.
    for (const std::string line : {
             "            FLOW VECTOR COVERAGE                                                       vec\n"
             "            CROSS-SECTION COVERAGE NAME                                               NONE\n",
             "            KORVELIN POROSITY FILE NAME                                            por.dat\n"
             "            KORVELIN POROSITY CONTROL FILE NAME                                       NONE\n"
             "            KORVELIN INPUT DATA FILE NAME                                              vec\n",
             "          FLOW VECTOR LINE COVERAGE                                              8 COVPMR(2)\n",
             "          USER SPECIFIED LAYER IN MAPVIEW ORIENTATION                            4 COVPMR(10)\n"
             "          MAPVIEW ORIENTATION OF LAYER                                           3 COVPMR(11)\n"
             "          VELOCITY VECTOR SCALING (LOGARITHMIC)                      -0.500000     COVPMR(12)\n"
             "          GRUNDEL STRESS PERIOD                                                  1 COVPMR(13)\n"
             "          GRUNDEL TIME STEP                                                      1 COVPMR(14)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The first parameter holds the contour interval here, 2.5, instead of a code. Its line is printed
// out of numeric order, between COVPMR(12) and COVPMR(13).
TEST_F(ListingModuleTest, ContourIntervalFollowsTheDimensionLine) {
    slots[Slot::contour_data].name = "c.dat";
    const float values[] = {2.5f, 7, 1, 1, 0, 0, 0, 1, 1, 1, 4, 2, 1, 3, 0, 0};
    for (int k = 1; k <= 16; ++k) set(k, values[k - 1]);
    const std::string text = run("con");
    EXPECT_NE(text.find("          CONTOUR LINE COVERAGE                                                  7 COVPMR(2)\n"),
              std::string::npos);
    // The three lines are searched as one string because their order is the point; separate
    // searches would pass wherever the interval was printed.
    EXPECT_NE(text.find("          TWO-DIMENSIONAL ARRAY                                                  2 COVPMR(12)\n"
                        "          CONTOUR INTERVAL                                                 2.50000 COVPMR(1)\n"
                        "          GRUNDEL STRESS PERIOD                                                  1 COVPMR(13)\n"),
              std::string::npos);
    // An orientation of 1 also counts as a cross-section, so con becomes conXS, just as 2 does in
    // the gridded array test.
    EXPECT_NE(text.find("            CROSS-SECTION COVERAGE NAME                                              conXS\n"),
              std::string::npos);
}

// Uses plain TEST because argument_name is called on its own, with no listing or slots. The result
// is 30 characters wide in each case.
TEST(ArgumentName, ReductionToThirtyColumns) {
    EXPECT_EQ(converter::argument_name(std::string(40, 'a')), std::string(30, 'a'));
    // 60 characters: the last 48, cut to 30, are characters 13 to 42.
    EXPECT_EQ(converter::argument_name(std::string(12, 'b') + std::string(30, 'c') + std::string(18, 'd')),
              std::string(30, 'c'));
    // The name stops at its first blank, so a leading blank leaves nothing and the field is all
    // blanks.
    EXPECT_EQ(converter::argument_name(" lead"), std::string(30, ' '));
    // Text after the first blank is dropped and the remainder is right-aligned: the 5 letters of
    // short take 25 blanks in front.
    EXPECT_EQ(converter::argument_name("short name"), std::string(25, ' ') + "short");
    // A much longer name still comes back as 30 characters; since they are all alike, this checks
    // the length and not which part is kept.
    EXPECT_EQ(converter::argument_name(std::string(256, 'x')), std::string(30, 'x'));
}

}  // namespace
