// The value questions that follow the orientation menu: their checks, read
// errors, help pages, back answers and what they leave in COVPMR and in the
// coverage parameters file.
#include <gtest/gtest.h>

#include <filesystem>

#include "menus_fixture.hpp"

namespace menus_test {
namespace {

using testing_support::read_file;
using testing_support::write_file;

// Pathline in map view: the screen up to the x-y question.
const std::string PATHLINE_MAP = OPTION_MENU + " ...Pathline GIS output selected\n" +
                                 orientation_menu(O_M + O_R + O_C + O_P) + " ...Map view orientation\n";
// The two heads, no-flow 1 and dry 2, are the last questions of a dialogue. Tests append them so
// that the run reaches the writing of the file and ends with status 0.
const std::string HEADS = "1\n2\n";
const std::string NOFLOW_1 = " ...Hydraulic head assigned to noflow cells =      1.000000000    \n";

// The screen between two markers (the first occurrence of `from`, after it,
// up to the next `to`).
std::string between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t a = text.find(from);
    // A missing marker gives a text that matches no expected screen, so the comparison fails and
    // its output names the marker. Only the first 40 characters are quoted, because a marker can
    // be several menus long.
    if (a == std::string::npos) return "<" + from.substr(0, 40) + " not found>";
    const std::size_t b = text.find(to, a + from.size());
    if (b == std::string::npos) return "<end not found>";
    // Both markers are left out of the result. When they stand next to each other the result is
    // empty, which is how the tests express that a question was accepted at the first answer.
    return text.substr(a + from.size(), b - a - from.size());
}

// The answers 0, 1 and 2 are choices that become the factors 1, 0.3048 and 3.28; another positive
// number is the factor itself. A negative number or an unreadable line repeats the question, each
// with its own message.
TEST_F(MenusTest, XyConversionAnswers) {
    struct Case {
        const char* answers;
        float factor;
        const char* value15;
        const char* label;
        std::string screen;  // between the first x-y question and the z question
    };
    // The choice is made on the number read, not on the text: 1.0 works like 1, and in "2 and
    // more" the reading stops at the blank and gives 2. A lone comma or slash holds no number, so
    // it counts as a reading error.
    const Case cases[] = {
        {"0", 1.0f, "        1.00000", "NO X-Y COORDINATE CONVERSION FACTOR", ""},
        {"1", 0.3048f, "        0.30480", "X-Y COORDINATES FROM FEET TO METERS", ""},
        {"1.0", 0.3048f, "        0.30480", "X-Y COORDINATES FROM FEET TO METERS", ""},
        {"2 and more", 3.28f, "        3.28000", "X-Y COORDINATES FROM METERS TO FEET", ""},
        {"7.5", 7.5f, "        7.50000", "USER SPECIFIED X-Y COORDINATE CONVERSION FACTOR", ""},
        {"-2\n1", 0.3048f, "        0.30480", "X-Y COORDINATES FROM FEET TO METERS",
         "\n\n Negative multiplier not valid\n" + XY_MENU},
        {"abc\n,\n/\n2", 3.28f, "        3.28000", "X-Y COORDINATES FROM METERS TO FEET",
         "\n\n Error reading x,y conversion factor\n" + XY_MENU + "\n\n Error reading x,y conversion factor\n" +
             XY_MENU + "\n\n Error reading x,y conversion factor\n" + XY_MENU},
        // Values that are no finite single-precision number are unreadable too.
        {"1e39\nnan\ninf\n2", 3.28f, "        3.28000", "X-Y COORDINATES FROM METERS TO FEET",
         "\n\n Error reading x,y conversion factor\n" + XY_MENU + "\n\n Error reading x,y conversion factor\n" +
             XY_MENU + "\n\n Error reading x,y conversion factor\n" + XY_MENU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        // The four zeros after the answers are the z conversion, the rotation and the two origins.
        // Each case must end with an accepted x-y answer, or these zeros would be taken by the
        // wrong questions.
        const MenuRun r = run("p\nm\n" + std::string(c.answers) + "\n0\n0\n0\n0\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        // The start marker includes the option and orientation screens, so it matches only the
        // first x-y question. Repeated questions then fall inside the compared text.
        EXPECT_EQ(between(r.screen, PATHLINE_MAP + XY_MENU, Z_MENU), c.screen);
        EXPECT_EQ(r.covpmr[2], c.factor);
        EXPECT_EQ(file_value(3), c.value15);
        EXPECT_EQ(file_label(3), c.label);
    }
}

// Unlike the x-y factor, the z factor may be negative: -2 is refused at the x-y question but
// stored here as -2, with the label for a user specified factor. Only text that is no number
// repeats the question.
TEST_F(MenusTest, ZConversionTakesEveryOtherNumber) {
    struct Case {
        const char* answers;
        float factor;
        const char* value15;
        const char* label;
    };
    const Case cases[] = {
        {"0", 1.0f, "        1.00000", "NO Z COORDINATE CONVERSION FACTOR"},
        {"1", 0.3048f, "        0.30480", "Z COORDINATES FROM FEET TO METERS"},
        {"2", 3.28f, "        3.28000", "Z COORDINATES FROM METERS TO FEET"},
        {"-2", -2.0f, "       -2.00000", "USER SPECIFIED Z COORDINATE CONVERSION FACTOR"},
        {"-999", -999.0f, "     -999.00000", "USER SPECIFIED Z COORDINATE CONVERSION FACTOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        const MenuRun r = run("p\nm\n0\n" + std::string(c.answers) + "\n0\n0\n0\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(between(r.screen, XY_MENU + Z_MENU, ROTATION_MENU), "");
        EXPECT_EQ(r.covpmr[3], c.factor);
        EXPECT_EQ(file_value(4), c.value15);
        EXPECT_EQ(file_label(4), c.label);
    }
    // The first 0 answers the x-y question, abc fails at the z question, and the next 0 is the
    // second z answer. The remaining three zeros go to the rotation and the origins.
    const MenuRun r = run("p\nm\n0\nabc\n0\n0\n0\n0\n" + HEADS);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(between(r.screen, XY_MENU + Z_MENU, ROTATION_MENU), "\n\n Error reading z conversion factor\n" + Z_MENU);
}

// The sign of the angle picks the label: above 0 counterclockwise, below 0 clockwise, and 0 no
// rotation. The stored angle keeps its sign, so 30 and -30 differ in slot 5 as well as in the
// text.
TEST_F(MenusTest, RotationAndOrigin) {
    struct Case {
        const char* answers;  // rotation, x origin, y origin
        float rotation, x, y;
        const char* label5;
        std::string rotation_screen;  // between the rotation and the x-origin questions
        std::string x_screen;         // between the x-origin and the y-origin questions
        std::string y_screen;         // between the y-origin and the no-flow head questions
    };
    // Step 13 prints its message between the y-origin answer and the no-flow head question. It
    // therefore belongs to the expected y-origin screen of each case, even when the origin is read
    // at once.
    const std::string modflg0 = modflg("         0", "NO PELTRAK TRACKING OPTION NEEDED");
    const Case cases[] = {
        {"30\n1000.5\n-250.25", 30, 1000.5f, -250.25f, "ANGLE COUNTERCLOCKWISE ROTATION AROUND GRUNDEL ORIGIN", "",
         "", modflg0},
        {"-30\n0\n0", -30, 0, 0, "ANGLE CLOCKWISE ROTATION AROUND GRUNDEL ORIGIN", "", "", modflg0},
        {"x\n0\nabc\n0\nabc\n0", 0, 0, 0, "NO ROTATION AROUND GRUNDEL ORIGIN",
         "\n\n Error reading rotation angle\n" + ROTATION_MENU,
         // The x-origin message has no empty line before it and ends in a blank.
         " Error reading x origin value \n" + X_ORIGIN_MENU,
         "\n\n Error reading y origin value\n" + Y_ORIGIN_MENU + modflg0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        const MenuRun r = run("p\nm\n0\n0\n" + std::string(c.answers) + "\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        // Each start marker joins two neighbouring menus. It matches where the earlier question
        // was finally accepted and the next one is asked for the first time, so an earlier repeat
        // does not shift the compared part.
        EXPECT_EQ(between(r.screen, Z_MENU + ROTATION_MENU, X_ORIGIN_MENU), c.rotation_screen);
        EXPECT_EQ(between(r.screen, ROTATION_MENU + X_ORIGIN_MENU, Y_ORIGIN_MENU), c.x_screen);
        EXPECT_EQ(between(r.screen, X_ORIGIN_MENU + Y_ORIGIN_MENU, NOFLOW_MENU), c.y_screen);
        EXPECT_EQ(r.covpmr[4], c.rotation);
        EXPECT_EQ(r.covpmr[5], c.x);
        EXPECT_EQ(r.covpmr[6], c.y);
        EXPECT_EQ(file_label(5), c.label5);
        EXPECT_EQ(file_label(6), "X ORIGIN OF GRUNDEL GRID");
        EXPECT_EQ(file_label(7), "Y ORIGIN OF GRUNDEL GRID");
    }
    // The file holds one run only, and the loop ended with a case of zeros. The first case is run
    // again to check the printed values, with five decimals and right-justified in 15 columns.
    const MenuRun r = run("p\nm\n0\n0\n30\n1000.5\n-250.25\n" + HEADS);
    EXPECT_EQ(file_value(5), "       30.00000");
    EXPECT_EQ(file_value(6), "     1000.50000");
    EXPECT_EQ(file_value(7), "     -250.25000");
}

// Both scales follow one rule: a negative number is refused and shown back, 0 means 1, and a
// positive number is kept. The label depends on the outcome, so an answer of 0 gives the NO form.
TEST_F(MenusTest, ProfileScales) {
    struct Case {
        const char* exaggeration;
        const char* mapscale;
        float v, h;
        const char* label8;
        const char* label9;
        std::string exaggeration_screen;  // after the exaggeration question, up to the map-scale question
        std::string mapscale_screen;      // after the map-scale question, up to the selection
    };
    // A refused number is preceded by two line ends, a reading error by one. The confirmation
    // closes each expected screen: abc then 10 gives the error, the question again and a scale of
    // 10.0000000000 feet.
    const Case cases[] = {
        {"-1\n0", "0", 1, 1, "NO VERTICAL EXAGGERATION", "NO HORIZONTAL MAPSCALE",
         "\n\n Invalid response       -1.0000000000\n" + EXAGGERATION_MENU +
             " ...Vertical Scale 1 foot =         1.0000000000 feet\n",
         " ...Horizontal Scale 1 foot =         1.0000000000 feet\n"},
        {"abc\n10", "-0.5\n24000", 10, 24000, "VERTICAL EXAGGERATION", "HORIZONTAL MAPSCALE",
         "\n Error in reading vertical exaggeration\n" + EXAGGERATION_MENU +
             " ...Vertical Scale 1 foot =        10.0000000000 feet\n",
         "\n\n Invalid response       -0.5000000000\n" + MAPSCALE_MENU +
             " ...Horizontal Scale 1 foot =     24000.0000000000 feet\n"},
        {"2.5", "x\n3", 2.5f, 3, "VERTICAL EXAGGERATION", "HORIZONTAL MAPSCALE",
         " ...Vertical Scale 1 foot =         2.5000000000 feet\n",
         "\n Error in reading horizontal mapscale\n" + MAPSCALE_MENU +
             " ...Horizontal Scale 1 foot =         3.0000000000 feet\n"},
    };
    const std::string row_menu = selection_menu(" Enter number of row to view ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exaggeration);
        // The two zeros before the scales are the x-y and z conversions. A row profile asks for no
        // rotation or origin, so the exaggeration comes next, and the 1 after the map scale is the
        // row number.
        const MenuRun r =
            run("p\nr\n0\n0\n" + std::string(c.exaggeration) + "\n" + c.mapscale + "\n1\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(between(r.screen, Z_MENU + EXAGGERATION_MENU, MAPSCALE_MENU), c.exaggeration_screen);
        // The marker starts with the expected exaggeration screen, which ends in the confirmation
        // line. This ties the match to the first map-scale question after the accepted
        // exaggeration.
        EXPECT_EQ(between(r.screen, c.exaggeration_screen + MAPSCALE_MENU, row_menu), c.mapscale_screen);
        EXPECT_EQ(r.covpmr[7], c.v);
        EXPECT_EQ(r.covpmr[8], c.h);
        EXPECT_EQ(file_label(8), c.label8);
        EXPECT_EQ(file_label(9), c.label9);
    }
}

TEST_F(MenusTest, SelectionBoundsByOrientation) {
    // The three grid sizes differ, so a selection checked against the wrong one would show. Row 5,
    // column 4 and layer 3 are each the highest number accepted for their orientation.
    nrow = 5;
    ncol = 4;
    nlay = 3;
    struct Case {
        const char* keys;  // grid coverage: orientation, conversions, scales, then the selection answers
        std::string title;
        int selection;
        const char* label11;
        std::string screen;  // after the first selection question, up to step 13
    };
    const std::string sel_err =
        "\n\n Error row or column or layer or particle number or ibound value invalid\n";
    // Rows, columns and layers are limited by the grid. The particle number 999999 is accepted
    // although it is far above all three sizes. The answer 99999999999 does not fit a 32-bit
    // integer and is handled as unreadable, like abc and 2.5.
    const Case cases[] = {
        {"r\n0\n0\n0\n0\nabc\n2.5\n99999999999\n5", " Enter number of row to view ", 5, "ROW", ""},
        {"c\n0\n0\n0\n0\n5\n4", " Enter number of column to view ", 4, "COLUMN",
         "\n Invalid response pick between 0 and          4\n"},
        {"p\n0\n0\n0\n0\n999999", " Enter number of particle-id to view ", 999999, "PARTICLE-ID", ""},
        {"l\n0\n0\n4\n3", " Enter number of model layer to view ", 3, "LAYER",
         "\n Invalid response pick between 0 and          3\n"},
        {"i\n0\n0\n-1\n0\n2", " Enter number of model ibound value to view", 2, "IBOUND VALUE",
         "\n Invalid response must be greater than 0\n"},
    };
    const std::string confirmations[] = {
        " ...Row vertical profile using row          5\n",
        " ...Column vertical profile using column          4\n",
        " ...Particle vertical profile using particle-id     999999\n",
        " ...Mapview using layer          3\n",
        " ...Mapview using ibound =          2\n",
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.keys);
        const MenuRun r = run("g\n" + std::string(c.keys) + "\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        const std::string menu = selection_menu(c.title);
        std::string expected;
        // Only the first case has unreadable answers, three of them, so its screen is built here
        // from the error text and the repeated question. Case 2 is accepted at once and expects
        // nothing before its confirmation.
        if (k == 0) expected = sel_err + menu + sel_err + menu + sel_err + menu;
        if (k == 1 || k == 3) expected = c.screen + menu;
        // The ibound case gives -1 and then 0. Both fall under the same message, so the refusal
        // and the question appear twice before 2 is accepted.
        if (k == 4) expected = c.screen + menu + c.screen + menu;
        EXPECT_EQ(between(r.screen, menu, " Modflg "), expected + confirmations[k]);
        EXPECT_EQ(r.covpmr[10], static_cast<float>(c.selection));
        const std::string digits = std::to_string(c.selection);
        // Whole numbers are right-justified in 15 columns: 999999 has six digits and gets nine
        // blanks in front.
        EXPECT_EQ(file_value(11), std::string(15 - digits.size(), ' ') + digits);
        EXPECT_EQ(file_label(11), c.label11);
    }
    // A refused number stands in COVPMR(11) until the next answer.
    const MenuRun r = run("g\nr\n0\n0\n0\n0\n6\n");
    // Row 6 is above nrow, which is 5, and the input ends before another answer. The dialogue then
    // quits with status 1 and the refused number is still in the slot.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.covpmr[10], 6.0f);
}

// Each dialogue stops straight after the back answer, so the last menu before the quit text is the
// step that b returned to. The answer works as b, B and back.
TEST_F(MenusTest, BackAnswersReturnToTheirSteps) {
    struct Case {
        const char* keys;  // ends with the back answer and the end of input
        std::string tail;  // the last screens before the quit
    };
    const std::string row = selection_menu(" Enter number of row to view ");
    const std::string layer = selection_menu(" Enter number of model layer to view ");
    const std::string o6 = orientation_menu(O_M6 + O_L + O_I + O_U + O_R + O_C + O_P);
    // Within the conversions, b goes one question back. From either head question it goes to the
    // orientation menu instead, so a back answer at the dry head does not return to the no-flow
    // head.
    const Case cases[] = {
        {"p\nm\nb\n", XY_MENU + orientation_menu(O_M + O_R + O_C + O_P)},
        {"p\nm\n0\nb\n", Z_MENU + XY_MENU},
        {"p\nm\n0\n0\nB\n", ROTATION_MENU + Z_MENU},
        {"p\nm\n0\n0\n0\nback\n", X_ORIGIN_MENU + ROTATION_MENU},
        {"p\nm\n0\n0\n0\n0\nb\n", Y_ORIGIN_MENU + X_ORIGIN_MENU},
        {"p\nm\n0\n0\n0\n0\n0\nb\n", NOFLOW_MENU + orientation_menu(O_M + O_R + O_C + O_P)},
        {"p\nm\n0\n0\n0\n0\n0\n1\nb\n", NOFLOW_1 + DRY_MENU + orientation_menu(O_M + O_R + O_C + O_P)},
        {"p\nr\n0\n0\nb\n", EXAGGERATION_MENU + Z_MENU},
        {"p\nr\n0\n0\n1\nb\n", MAPSCALE_MENU + EXAGGERATION_MENU},
        {"p\nr\n0\n0\n1\n1\nb\n", row + MAPSCALE_MENU},
        // Layer selections go back to the y origin, or further when it is not asked.
        {"c\nhed\nl\n0\n0\n0\n0\n0\nb\n", layer + Y_ORIGIN_MENU},
        {"g\nl\n0\n0\nb\n", layer + Z_MENU},
        {"i\nhed\nl\nb\n", layer + o6},
        // Under option 2 the back answers that go to the orientation menu go
        // to the tracking-mode menu.
        {"e\ne\nb\n", XY_MENU + TRACKING_MENU},
        {"e\ne\n0\n0\n0\n0\n0\nb\n", NOFLOW_MENU + TRACKING_MENU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const MenuRun r = run(c.keys);
        EXPECT_EQ(r.status, 1);
        const std::string tail = c.tail + QUIT;
        // The check must stop the test, because the sizes are unsigned. With a screen shorter than
        // the tail the subtraction would wrap to a huge position and substr would throw.
        ASSERT_GE(r.screen.size(), tail.size());
        EXPECT_EQ(r.screen.substr(r.screen.size() - tail.size()), tail);
    }
    // Back at the tracking-mode menu the mode starts again from 0.
    const MenuRun r = run("e\ne\nb\n");
    EXPECT_EQ(r.covpmr[0], 0.0f);
}

TEST_F(MenusTest, BackThenForwardGivesTheNewAnswers) {
    // Row profile first, then back to the orientation menu from the no-flow
    // head question and on in map view: the profile values are reset.
    const MenuRun r = run("p\nr\n0\n0\n3\n4\n2\nb\nm\n0\n0\n0\n0\n0\n" + HEADS);
    ASSERT_EQ(r.status, 0);
    // Left over from the row profile, these four slots would hold 3, 4, 1 and 2: exaggeration, map
    // scale, row orientation and row number. Map view must put back 1, 1, 0 and 0.
    EXPECT_EQ(r.covpmr[7], 1.0f);
    EXPECT_EQ(r.covpmr[8], 1.0f);
    EXPECT_EQ(r.covpmr[9], 0.0f);
    EXPECT_EQ(r.covpmr[10], 0.0f);
    // A line has 15 columns of value, one blank and a label padded to 80, which makes 96. The cut
    // at 96 drops the line end that pline adds, since file_line returns the line without it.
    EXPECT_EQ(file_line(8), pline("        1.00000", "NO VERTICAL EXAGGERATION").substr(0, 96));
    EXPECT_EQ(file_line(10), pline("              0", "MAPVIEW ORIENTATION").substr(0, 96));
    EXPECT_EQ(file_line(11), pline("              0", "UNUSED FOR MAPVIEW ORIENTATION").substr(0, 96));
}

TEST_F(MenusTest, LineTwelveByTerm) {
    struct Case {
        const char* keys;  // cell values in map view
        const char* modflg;
        const char* message;  // label 12 as step 13 shows it
        std::string line12;
    };
    // For a gridded array under cell values, the stored number joins the term and the dimension:
    // term 14 with answer 2 gives 1402. For a sensitivity the label becomes the parameter name,
    // padded to ten characters, followed by SENS.
    const Case cases[] = {
        {"i\nhed\nm\n", "         1", "            HEAD", pline("              2", "            HEAD")},
        {"i\nddn\nm\n", "         2", "        DRAWDOWN", pline("              2", "        DRAWDOWN")},
        {"i\nbcf\nm\n", "         3", "CELL-BY-CELL FLOW TERMS FROM BCF PACKAGE",
         pline("              3", "CELL-BY-CELL FLOW TERMS FROM BCF PACKAGE")},
        {"i\nsto\nm\n", "         4", "         STORAGE", pline("              3", "         STORAGE")},
        {"i\nriv\nm\n", "         5", "   RIVER LEAKAGE", pline("              3", "   RIVER LEAKAGE")},
        {"i\nrch\nm\n", "         6", "        RECHARGE", pline("              3", "        RECHARGE")},
        {"i\nwel\nm\n", "         7", "           WELLS", pline("              3", "           WELLS")},
        {"i\ndrn\nm\n", "         8", "          DRAINS", pline("              3", "          DRAINS")},
        {"i\nghb\nm\n", "         9", " HEAD DEP BOUNDS", pline("              3", " HEAD DEP BOUNDS")},
        {"i\nevt\nm\n", "        10", "              ET", pline("              3", "              ET")},
        {"i\nstr\nm\n", "        11", "  STREAM LEAKAGE", pline("              3", "  STREAM LEAKAGE")},
        {"i\nflo\nm\n", "        12", "STREAM FLOW OUT ", pline("              3", "STREAM FLOW OUT ")},
        {"i\nibs\nm\n", "        13", "INTERBED STORAGE", pline("              3", "INTERBED STORAGE")},
        {"i\narr\nm\n2\n", "        14", "MISCELLANEO TERM", pline("           1402", "2-D DATA ARRAY")},
        {"i\nseg\nm\n", "        15", "SEGMENT AND REACH TERMS FROM STR PACKAGE",
         pline("              3", "SEGMENT AND REACH TERMS FROM STR PACKAGE")},
        {"i\nsen\nm\nHK_1\n", "        16", "CELL-BY-CELL SENSITIVITY TERMS FROM GRUNDEL 2000",
         pline("              2", "HK_1       SENS.")},
        // Contours keep the dimension code 0 for a gridded array.
        {"c\narr\nl\n0\n0\n0\n0\n0\n1\n1\n", "        14", "MISCELLANEO TERM",
         pline("              0", "MISCELLANEO TERM")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::filesystem::remove("korvelin.out");
        // The two ones added to the keys are the stress period and the time step. Cell values in
        // map view ask for no conversions, rotation or origins, which is why most key strings are
        // so short.
        const MenuRun r = run(std::string(c.keys) + "1\n1\n" + HEADS);
        ASSERT_EQ(r.status, 0) << r.screen;
        EXPECT_NE(r.screen.find(modflg(c.modflg, c.message)), std::string::npos);
        EXPECT_EQ(file_line(12) + "\n", c.line12);
    }
}

TEST_F(MenusTest, StreamReachesForceTheMapView) {
    const MenuRun r = run("i\nseg\nr\n0\n0\n0\n0\n3\n1\n1\n" + HEADS);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.covpmr[9], 0.0f);
    // The label keeps the orientation answered; the selection stays.
    EXPECT_EQ(file_line(10), pline("              0", "ROW TRAVERSE ORIENTATION").substr(0, 96));
    EXPECT_EQ(file_line(11), pline("              3", "ROW").substr(0, 96));
}

TEST_F(MenusTest, DimensionOfAGriddedArray) {
    const std::string head = OPTION_MENU + " ...Cell values GIS output selected\n" + term_menu(true) +
                             " ...Gridded array formatted like those of GRUNDEL\n" +
                             orientation_menu(O_M6 + O_L + O_I + O_U + O_R + O_C + O_P) +
                             " ...Map view orientation\n" + modflg("        14", "MISCELLANEO TERM");
    // The first page pauses like the others although its text has no Continue? line. An answer has
    // to be supplied for it, or the next key would be taken by the pause.
    const std::string page1 =
        "\n"
        " KORVELIN needs to know the format of the data\n"
        "  array so the proper utility reading module\n"
        "  will be used\n";
    const std::string page2 =
        " Response: =----->  2\n"
        "  Two-dimensional data: one record per layer,\n"
        "  each with its text header, as GRUNDEL writes\n"
        "  heads and drawdowns.\n"
        " Continue?\n";
    const std::string page3 =
        " Response: =----->  3\n"
        "  Three-dimensional data: one text header, then\n"
        "  the values of all layers, as GRUNDEL writes\n"
        "  budget terms.\n"
        " Continue?\n";
    {
        // After 1, 5 and abc are turned down, h opens the help. Two empty answers turn the pages
        // and x leaves the last one. The second help ends at page 1 with q, the third at page 2
        // with N. Then 4 is accepted as three-dimensional, and the two ones are period and step.
        const MenuRun r = run("i\narr\nm\n1\n5\nabc\nh\n\n\nx\nh\nq\nhelp\n\nN\n4\n1\n1\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        const std::string expected =
            head + DIMENSION_MENU + "\n\n Invalid response         1\n" + DIMENSION_MENU +
            "\n\n Invalid response         5\n" + DIMENSION_MENU + "\n Error in reading dimension of gridded data\n" +
            DIMENSION_MENU + page1 + page2 + page3 + DIMENSION_MENU + page1 + DIMENSION_MENU + page1 + page2 +
            DIMENSION_MENU + " ...3-D Data Array\n" + PERIOD_MENU;
        // Only the screen up to the stress period question is compared, as the rest is covered by
        // other tests.
        EXPECT_EQ(r.screen.substr(0, expected.size()), expected);
        EXPECT_EQ(r.covpmr[11], 1403.0f);
        EXPECT_EQ(file_line(12), pline("           1403", "3-D DATA ARRAY").substr(0, 96));
    }
    {
        // The answer 3 gives the same stored value as 4 in the block above: 1403.
        const MenuRun r = run("i\narr\nm\n3\n1\n1\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.covpmr[11], 1403.0f);
    }
    {
        // b goes back to the orientation menu.
        const MenuRun r = run("i\narr\nm\nb\n");
        // The start position is the screen length minus the lengths of the three expected parts.
        // They must be the same three parts as in the comparison below, or the cut would be
        // misplaced.
        EXPECT_EQ(r.screen.substr(r.screen.size() - DIMENSION_MENU.size() - QUIT.size() -
                                  orientation_menu(O_M6 + O_L + O_I + O_U + O_R + O_C + O_P).size()),
                  DIMENSION_MENU + orientation_menu(O_M6 + O_L + O_I + O_U + O_R + O_C + O_P) + QUIT);
    }
}

// The sign of the answer selects the scaling: positive arithmetic, negative logarithmic, and 0 a
// factor of one. The number is stored as typed, so slot 12 holds 0 and not 1 in the last of these.
TEST_F(MenusTest, VectorScaling) {
    struct Case {
        const char* answer;
        float scale;
        const char* line12;
        std::string screen;
    };
    const Case cases[] = {
        {"2", 2, "        2.00000 ARITHMETIC SCALING", "\n\n Arithmetic scaling for length of velocity vectors\n"},
        {"0", 0, "        0.00000 SCALING FACTOR SET TO 1",
         "\n\n Scaling factor set to one for length of velocity vectors\n"},
        {"-1", -1, "       -1.00000 LOGARITHMETIC SCALING",
         "\n\n Logarithmetic scaling for length of velocity vectors\n"},
        {"abc\n-0.5", -0.5f, "       -0.50000 LOGARITHMETIC SCALING",
         "\n Error in reading scaling factor\n" + VECTOR_MENU +
             "\n\n Logarithmetic scaling for length of velocity vectors\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The seven answers before the scaling factor are the option, the layer orientation, the
        // two conversions, the rotation and the two origins, followed by layer 1. Stress period
        // and time step come after the factor.
        const MenuRun r = run("v\nl\n0\n0\n0\n0\n0\n1\n" + std::string(c.answer) + "\n1\n1\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(between(r.screen, VECTOR_MENU, PERIOD_MENU), c.screen);
        EXPECT_EQ(r.covpmr[11], c.scale);
        EXPECT_EQ(file_line(12), (std::string(c.line12) + std::string(80, ' ')).substr(0, 96));
    }
}

TEST_F(MenusTest, SensitivityParameterName) {
    const std::string help =
        "\n"
        " KORVELIN needs to know the name of parameter of the sensitivity\n"
        "  Its first 10 characters name the sensitivity array\n"
        "  in the file written by GRUNDEL.\n"
        " Continue?\n";
    struct Case {
        const char* answers;
        const char* label12;
        std::string screen;  // after the first name question, up to the stress period
    };
    const std::string o6 = orientation_menu(O_M6 + O_L + O_I + O_U + O_R + O_C + O_P);
    // Going back from the name question leads through the orientation answer again. The
    // confirmation, the step 13 message and the question are therefore all shown a second time.
    const std::string again = " ...Map view orientation\n" +
                              modflg("        16", "CELL-BY-CELL SENSITIVITY TERMS FROM GRUNDEL 2000") +
                              SENSITIVITY_MENU;
    // The name is cut to ten characters, so abcdefghijklm is stored as abcdefghij. The first
    // letter is tested before the name is taken: hk and H both open the help, and the empty line
    // after each answers its pause.
    const Case cases[] = {
        {"abcdefghijklm", "abcdefghij SENS.", ""},
        {"hk\n\nH\n\nK1", "K1         SENS.", help + SENSITIVITY_MENU + help + SENSITIVITY_MENU},
        // A name beginning with b goes back to the orientation menu.
        {"Bkx\nm\nK2", "K2         SENS.", o6 + again},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        const MenuRun r = run("i\nsen\nm\n" + std::string(c.answers) + "\n1\n1\n" + HEADS);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(between(r.screen, SENSITIVITY_MENU, PERIOD_MENU), c.screen);
        EXPECT_EQ(r.covpmr[11], 2.0f);
        EXPECT_EQ(file_line(12), pline("              2", c.label12).substr(0, 96));
    }
}

TEST_F(MenusTest, ContourInterval) {
    // After layer 1 the interval answers are 0 and -1, both refused, then bx, which is unreadable.
    // The h opens the help, the empty line ends it, and 2.5 is accepted. The last two ones are
    // period and step.
    const MenuRun r = run("c\nhed\nl\n0\n0\n0\n0\n0\n1\n0\n-1\nbx\nh\n\n2.5\n1\n1\n" + HEADS);
    ASSERT_EQ(r.status, 0);
    const std::string help =
        "\n"
        " KORVELIN needs to know what contour interval value will be used.\n"
        "  The interval is in the units of the contoured values.\n"
        " Continue?\n";
    EXPECT_EQ(between(r.screen, CONTOUR_MENU, PERIOD_MENU),
              "\n\n Invalid response        0.0000000000\n" + CONTOUR_MENU +
                  "\n\n Invalid response       -1.0000000000\n" + CONTOUR_MENU +
                  "\n Error in reading contour interval\n" + CONTOUR_MENU + help + CONTOUR_MENU +
                  " ...Contour interval =         2.5000000000\n");
    EXPECT_EQ(r.covpmr[0], 2.5f);
    EXPECT_EQ(file_line(1), pline("        2.50000", "CONTOUR INTERVAL").substr(0, 96));
    EXPECT_EQ(file_line(12), pline("              2", "            HEAD").substr(0, 96));
    EXPECT_EQ(file_line(13), pline("              1", "GRUNDEL STRESS PERIOD").substr(0, 96));

    // The whole answer b goes back to the orientation menu.
    const MenuRun back = run("c\nhed\nl\n0\n0\n0\n0\n0\n1\nb\n");
    // Here b must stand alone: bx in the run above was reported as unreadable instead. The
    // orientation menu for contours offers no map view, so O_M is not among its parts.
    const std::string tail = CONTOUR_MENU + orientation_menu(O_L + O_I + O_U + O_R + O_C) + QUIT;
    EXPECT_EQ(back.screen.substr(back.screen.size() - tail.size()), tail);
}

TEST_F(MenusTest, StressPeriodAndTimeStep) {
    const std::string period_help =
        "\n"
        " KORVELIN needs to know stress period number for  the cell-by-cell terms\n"
        "  The number selects the cell-by-cell terms that\n"
        "  GRUNDEL wrote for that stress period; GRUNDEL\n"
        "  writes them at the time steps its user chose.\n"
        " Continue?\n";
    // The x after h only ends the pause of the help. The 0 that follows is accepted as stress
    // period, so from the next x on the answers belong to the time step question.
    const MenuRun r = run("i\nhed\nm\n-1\n2.5\nh\nx\n0\nx\n-2\n99\n" + HEADS, 3);
    ASSERT_EQ(r.status, 0);
    // The help pauses first and says "Continue?" after the pause.
    EXPECT_EQ(between(r.screen, PERIOD_MENU, STEP_MENU),
              "\n\n Invalid response        -1\n" + PERIOD_MENU + "\n Error in reading stress period\n" + PERIOD_MENU +
                  period_help + PERIOD_MENU + " ...Stress period =          0\n");
    // The time step is checked only from below in these answers: x is unreadable and -2 is
    // refused, while 99 is accepted and stored.
    EXPECT_EQ(between(r.screen, STEP_MENU, NOFLOW_MENU),
              "\n Error in reading GRUNDEL time step\n" + STEP_MENU + "\n\n Invalid response        -2\n" + STEP_MENU +
                  " ...GRUNDEL time step =         99\n");
    EXPECT_EQ(r.covpmr[12], 0.0f);
    EXPECT_EQ(r.covpmr[13], 99.0f);
    EXPECT_EQ(file_line(13), pline("              0", "GRUNDEL STRESS PERIOD").substr(0, 96));
    EXPECT_EQ(file_line(14), pline("             99", "GRUNDEL TIME STEP").substr(0, 96));
}

TEST_F(MenusTest, NoStressPeriodsMeansNoQuestions) {
    const std::string message = modflg("         1", "            HEAD");
    {
        // With NPER at 0, neither the period nor the step is asked for. Both are set to 1 and
        // confirmed on the screen, and the two heads follow the term directly.
        const MenuRun r = run("i\nhed\nm\n" + HEADS, 0);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(between(r.screen, message, NOFLOW_MENU),
                  " ...GRUNDEL stress period =          1\n ...GRUNDEL time step =          1\n");
        EXPECT_EQ(file_line(13), pline("              1", "GRUNDEL STRESS PERIOD").substr(0, 96));
        EXPECT_EQ(file_line(14), pline("              1", "GRUNDEL TIME STEP").substr(0, 96));
        EXPECT_EQ(r.covpmr[12], 1.0f);
        EXPECT_EQ(r.covpmr[13], 1.0f);
    }
    {
        const MenuRun r = run("i\nhed\nm\n" + HEADS, -1);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(between(r.screen, message, NOFLOW_MENU), " ...GRUNDEL stress period =          1\n");
        EXPECT_EQ(file_line(13), pline("              1", "GRUNDEL STRESS PERIOD").substr(0, 96));
        EXPECT_EQ(file_line(14), pline("              0", "NO SECTORS FOR DELINEATING ZONES OF TRANSPORT").substr(0, 96));
        EXPECT_EQ(r.covpmr[13], 0.0f);
    }
}

TEST_F(MenusTest, NumberOfSectors) {
    const std::string help =
        "\n"
        " KORVELIN needs to know the number of equal arcs will be used.\n"
        "  The number is used to compute the vertices of a\n"
        "  polygon that stands for one time of travel of a\n"
        "  time-series run of PELTRAK, from a point that\n"
        "  represents a group of particles.\n"
        "  Vary the number until the results are best.\n"
        " Continue?\n";
    // The first five zeros after m are the conversions, the rotation and the origins. The sixth is
    // the first answer to the sectors question, where 0 is refused and 1.5 cannot be read as a
    // whole number.
    const MenuRun r = run("z\nm\n0\n0\n0\n0\n0\n0\n1.5\nh\n\n12\n" + HEADS);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(between(r.screen, SECTORS_MENU, NOFLOW_MENU),
              "\n\n Invalid response         0\n" + SECTORS_MENU + "\n Error in reading number of equal sectors\n" +
                  SECTORS_MENU + help + SECTORS_MENU + " ...Number of sectors =         12\n");
    // Slot 14 is shared: it holds the number of sectors for zones of transport and the time step
    // for cell values. Slot 13 stays 0, since this option asks for no stress period.
    EXPECT_EQ(r.covpmr[13], 12.0f);
    EXPECT_EQ(file_line(13), pline("        0.00000", "NO CONTOUR INTERVAL OR GRUNDEL STRESS PERIOD").substr(0, 96));
    EXPECT_EQ(file_line(14), pline("             12", "NUMBER OF SECTORS FOR DELINEATING ZOT").substr(0, 96));
}

TEST_F(MenusTest, HeadsTakeAnyNumber) {
    const std::string help =
        "\n"
        " KORVELIN needs to know the value for  the Hydraulic head assigned to dry cells\n"
        "  Cells whose value equals it are left out.\n"
        " Continue?\n";
    // The no-flow head 5 is accepted first. The help, its pause and the unreadable x then belong
    // to the dry head question, which finally takes -3.5.
    const MenuRun r = run("p\nm\n0\n0\n0\n0\n0\n5\nh\n\nx\n-3.5\n");
    ASSERT_EQ(r.status, 0);
    // Both head questions lie between these markers, so the compared text also shows that an error
    // at the second head repeats only that question and leaves the first answer alone.
    EXPECT_EQ(between(r.screen, Y_ORIGIN_MENU, WRITING),
              modflg("         0", "NO PELTRAK TRACKING OPTION NEEDED") + NOFLOW_MENU +
                  " ...Hydraulic head assigned to noflow cells =      5.000000000    \n" + DRY_MENU + help + DRY_MENU +
                  "\n Error in reading GRUNDEL Hydraulic head assigned to dry cells\n" + DRY_MENU +
                  " ...Hydraulic head assigned to dry cells =     -3.500000000    \n");
    EXPECT_EQ(r.covpmr[14], 5.0f);
    EXPECT_EQ(r.covpmr[15], -3.5f);
    // The file keeps five significant digits where the screen shows ten: 5.0000 here against
    // 5.000000000 in the dialogue.
    EXPECT_EQ(file_line(15), pline("     5.0000    ", "HYDRAULIC HEAD ASSIGNED TO NOFLOW CELLS").substr(0, 96));
    EXPECT_EQ(file_line(16), pline("    -3.5000    ", "HYDRAULIC HEAD ASSIGNED TO DRY CELLS").substr(0, 96));
}

TEST_F(MenusTest, HelpPagesOfTheConversionQuestion) {
    const std::string page1 =
        "\n"
        " KORVELIN needs to know how to translate\n"
        "  the particle or cell x-y coordinates from the \n"
        "  PELTRAK system to the user specified system.\n"
        " Hint: The user should translate particle and \n"
        "  cell coordinates into feet to ensure proper\n"
        "  scaling, when using a vertical orientation.\n"
        " Continue?\n";
    const std::string page2 =
        " Response: =----->  0\n"
        "  The x-y coordinates stay in the coordinate\n"
        "  system of PELTRAK.\n"
        " Continue?\n";
    const std::string page3 =
        " Response: =----->  1\n"
        "  The x-y coordinates are converted from feet\n"
        "  to meters.\n"
        " Continue?\n";
    const std::string page4 =
        " Response: =----->  2\n"
        "  The x-y coordinates are converted from meters\n"
        "  to feet.\n"
        " Continue?\n";
    struct Case {
        const char* pauses;
        std::string pages;
    };
    // An answer of q, quit, n or no in either case ends the help, while an empty line or yes turns
    // the page. The last case needs three empty lines to pass pages 1 to 3 before the pause on
    // page 4.
    const Case cases[] = {
        {"q", page1},
        {"\nNo", page1 + page2},
        {"yes\n\nQuit", page1 + page2 + page3},
        {"\n\n\nquit", page1 + page2 + page3 + page4},  // after the last page any answer returns
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pauses);
        // The input ends right after the last pause, so the dialogue quits when it asks the
        // question again. This allows the whole screen to be compared, with the x-y question
        // before and after the pages.
        const MenuRun r = run("p\nm\nhelp\n" + std::string(c.pauses) + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.screen, PATHLINE_MAP + XY_MENU + c.pages + XY_MENU + QUIT);
    }
}

TEST_F(MenusTest, ExistingParametersFileIsReplaced) {
    write_file("korvelin.out", "old contents\n");
    const MenuRun r = run("p\nm\n0\n0\n0\n0\n0\n" + HEADS);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(file_line(2), pline("              1", "PATHLINE GIS OUTPUT").substr(0, 96));
    EXPECT_EQ(occurrences(read_file("korvelin.out"), "\n"), 16);
    // The file is closed again: the unit is free.
    EXPECT_FALSE(platform::units().is_connected(60));
}

TEST_F(MenusTest, FileThatCannotBeCreatedEndsAbnormally) {
    // This test calls pelpmt itself, because it needs a file name of its own. It has to set up
    // what the call uses: keyboard, screen, listing unit and parameter array.
    MenuRun r;
    {
        // The name runs through a folder that does not exist.
        std::istringstream keyboard("p\nm\n0\n0\n0\n0\n0\n1\n2\n");
        std::ostringstream screen;
        platform::units().attach_keyboard(&keyboard);
        platform::units().attach_screen(&screen);
        std::string name = "missing/korvelin.out";
        std::array<float, 30> cov{};
        cov[16] = 1;
        platform::OpenRequest listing;
        listing.name = "korvelin.list";
        listing.status = platform::Status::replace;
        // The listing unit is opened before the call, and its number is passed as the first
        // argument of pelpmt.
        platform::units().open(81, listing);
        r.status = converter::pelpmt(81, name, 30, 5, 4, 3, cov);
        // The units are flushed while the screen is still attached, and the streams are detached
        // before the block ends. The units would otherwise keep pointers to streams that no longer
        // exist.
        platform::units().flush_all();
        platform::units().attach_keyboard(nullptr);
        platform::units().attach_screen(nullptr);
        r.screen = screen.str();
    }
    EXPECT_EQ(r.status, 1);
    // The failure is reported twice, first by the step that opens the file and then by the menus
    // as a whole. Both texts must close the screen, in this order.
    const std::string tail = "\n\n Abnormal Termination of Open_File_Subroutine\n\n\n Abnormal Terminal of Pel_Pmt_Subroutine\n";
    ASSERT_GE(r.screen.size(), tail.size());
    EXPECT_EQ(r.screen.substr(r.screen.size() - tail.size()), tail);
    // The writing notice comes directly before the error, which shows that the questions were all
    // answered and only the opening failed.
    EXPECT_NE(r.screen.find(WRITING + "\n\n *********************__ERROR__*************************\n Can not open file "),
              std::string::npos);
    // The failed opening must not create the folder in the path either.
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

}  // namespace
}  // namespace menus_test
