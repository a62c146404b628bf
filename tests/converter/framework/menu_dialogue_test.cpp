// Whole dialogues of the coverage-parameter menus: the exact screen, the
// listing banner, the parameters left in COVPMR and the coverage parameters
// file, byte for byte.
#include <gtest/gtest.h>

#include "converter/framework/text_lines.hpp"
#include "converter/framework/parameters_file.hpp"
#include "menus_fixture.hpp"

namespace menus_test {
namespace {

using testing_support::read_file;

// The nine answers are the option, the orientation, the x-y and z conversions, the rotation, the
// two origins and the two heads. Pathlines ask for no stress period or time step, so the first
// head question follows the step 13 message directly.
TEST_F(MenusTest, PathlineMapViewDialogueAndFile) {
    const MenuRun r = run("p\nm\n0\n0\n0\n0\n0\n100\n-1e30\n");
    ASSERT_EQ(r.status, 0);
    // The numbers show single precision at ten digits: the float nearest to -1e30 prints as
    // -0.1000000015E+31, while 100 prints as 100.0000000 with four blanks in the place of the
    // exponent.
    const std::string expected_screen =
        OPTION_MENU + " ...Pathline GIS output selected\n" + orientation_menu(O_M + O_R + O_C + O_P) +
        " ...Map view orientation\n" + XY_MENU + Z_MENU + ROTATION_MENU + X_ORIGIN_MENU + Y_ORIGIN_MENU +
        modflg("         0", "NO PELTRAK TRACKING OPTION NEEDED") + NOFLOW_MENU +
        " ...Hydraulic head assigned to noflow cells =      100.0000000    \n" + DRY_MENU +
        " ...Hydraulic head assigned to dry cells =    -0.1000000015E+31\n" + WRITING;
    EXPECT_EQ(r.screen, expected_screen);

    // One line stands for each of the first 16 slots, in slot order. A slot the pathline dialogue
    // does not ask about still gets its line, with a neutral value such as 1.00000 for the
    // exaggeration.
    const std::string expected_file =
        pline("              0", "NO PELTRAK TRACKING OPTION NEEDED") +
        pline("              1", "PATHLINE GIS OUTPUT") +
        pline("        1.00000", "NO X-Y COORDINATE CONVERSION FACTOR") +
        pline("        1.00000", "NO Z COORDINATE CONVERSION FACTOR") +
        pline("        0.00000", "NO ROTATION AROUND GRUNDEL ORIGIN") +
        pline("        0.00000", "X ORIGIN OF GRUNDEL GRID") + pline("        0.00000", "Y ORIGIN OF GRUNDEL GRID") +
        pline("        1.00000", "NO VERTICAL EXAGGERATION") + pline("        1.00000", "NO HORIZONTAL MAPSCALE") +
        pline("              0", "MAPVIEW ORIENTATION") + pline("              0", "UNUSED FOR MAPVIEW ORIENTATION") +
        pline("        0.00000", "NO PELTRAK TRACKING OPTION NEEDED") +
        pline("        0.00000", "NO CONTOUR INTERVAL OR GRUNDEL STRESS PERIOD") +
        pline("              0", "NO SECTORS FOR DELINEATING ZONES OF TRANSPORT") +
        pline("     100.00    ", "HYDRAULIC HEAD ASSIGNED TO NOFLOW CELLS") +
        pline("   -0.10000E+31", "HYDRAULIC HEAD ASSIGNED TO DRY CELLS");
    EXPECT_EQ(read_file("korvelin.out"), expected_file);

    // An answer of 0 to a conversion question is stored as the factor 1, so slots 3 and 4 hold 1
    // although 0 was typed. Slots 8 and 9 are 1 as well, because a map view has no profile scales.
    const float expected_cov[16] = {0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 100.0f, -1e30f};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(r.covpmr[k], expected_cov[k]) << "slot " << k + 1;
    EXPECT_EQ(r.covpmr[16], 1.0f);  // NPER, untouched
    for (int k = 17; k < 30; ++k) EXPECT_EQ(r.covpmr[k], 0.0f) << "slot " << k + 1;
}

// Empty input is enough, since the banner depends on no answer. The version text is taken from
// version_line, so a new version does not break the test.
TEST_F(MenusTest, ListingGetsTheMenuingBannerOnly) {
    const MenuRun r = run("");
    const std::string rule = std::string(10, ' ') + std::string(85, '-') + "\n";
    const std::string expected = "\n\n" + rule + std::string(40, ' ') + "KORVELIN GIS OUTPUT PACKAGE\n" + rule +
                                 std::string(40, ' ') + converter::version_line() + "\n" + std::string(10, ' ') +
                                 std::string(85, '*') + "\n" + rule + std::string(49, ' ') + "MENUING MODULE\n" +
                                 std::string(10, ' ') + std::string(85, '=') + "\n\n\n";
    EXPECT_EQ(r.listing, expected);
}

// A row profile asks for two scales and a row number where the pathline map view asks for rotation
// and origins. The keys give rows 6 and 0 before 5, so both refusals appear: above nrow, and not
// above 0.
TEST_F(MenusTest, CellValuesRowProfileDialogueAndFile) {
    nrow = 5;
    const MenuRun r = run("i\nhed\nr\n1\n-2\n0\n2.5\n6\n0\n5\n2\n3\n1e30\n-1\n", 4);
    ASSERT_EQ(r.status, 0);
    const std::string row_menu = selection_menu(" Enter number of row to view ");
    const std::string expected_screen =
        OPTION_MENU + " ...Cell values GIS output selected\n" + term_menu(true) +
        " ...Cell-by-cell head terms from Basic Package\n" +
        orientation_menu(O_M6 + O_L + O_I + O_U + O_R + O_C + O_P) + " ...Row vertical profile orientation\n" +
        XY_MENU + Z_MENU + EXAGGERATION_MENU + " ...Vertical Scale 1 foot =         1.0000000000 feet\n" +
        MAPSCALE_MENU + " ...Horizontal Scale 1 foot =         2.5000000000 feet\n" + row_menu +
        "\n Invalid response pick between 0 and          5\n" + row_menu +
        "\n Invalid response must be greater than 0\n" + row_menu + " ...Row vertical profile using row          5\n" +
        modflg("         1", "            HEAD") + PERIOD_MENU + " ...Stress period =          2\n" + STEP_MENU +
        " ...GRUNDEL time step =          3\n" + NOFLOW_MENU +
        " ...Hydraulic head assigned to noflow cells =     0.1000000015E+31\n" + DRY_MENU +
        " ...Hydraulic head assigned to dry cells =     -1.000000000    \n" + WRITING;
    EXPECT_EQ(r.screen, expected_screen);

    // The exaggeration answer 0 becomes 1.00000, the x-y answer 1 becomes 0.30480 and the z answer
    // -2 is kept as typed.
    const std::string expected_file =
        pline("              1", "CELL-BY-CELL HEAD TERMS FROM BAS PACKAGE") +
        pline("              6", "CELL VALUES OUTPUT") +
        pline("        0.30480", "X-Y COORDINATES FROM FEET TO METERS") +
        pline("       -2.00000", "USER SPECIFIED Z COORDINATE CONVERSION FACTOR") +
        pline("        0.00000", "NO ROTATION AROUND GRUNDEL ORIGIN") +
        pline("        0.00000", "NO X ORIGIN FOR GRUNDEL GRID") +
        pline("        0.00000", "NO Y ORIGIN FOR GRUNDEL GRID") +
        pline("        1.00000", "NO VERTICAL EXAGGERATION") + pline("        2.50000", "HORIZONTAL MAPSCALE") +
        pline("              1", "ROW TRAVERSE ORIENTATION") + pline("              5", "ROW") +
        pline("              2", "            HEAD") + pline("              2", "GRUNDEL STRESS PERIOD") +
        pline("              3", "GRUNDEL TIME STEP") +
        pline("    0.10000E+31", "HYDRAULIC HEAD ASSIGNED TO NOFLOW CELLS") +
        pline("    -1.0000    ", "HYDRAULIC HEAD ASSIGNED TO DRY CELLS");
    EXPECT_EQ(read_file("korvelin.out"), expected_file);

    const float expected_cov[16] = {1, 6, 0.3048f, -2, 0, 0, 0, 1, 2.5f, 1, 5, 2, 2, 3, 1e30f, -1};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(r.covpmr[k], expected_cov[k]) << "slot " << k + 1;
}

// The file the menus write is read back by the parameters reader into the
// same slots (the reader turns the non-positive z multiplier into 1).
TEST_F(MenusTest, WrittenFileReadsBackThroughTheParametersReader) {
    struct Case {
        const char* keys;
        int nper;
    };
    // The rows reach different sets of questions, because the meaning of a slot depends on the
    // option: slot 1 can hold a term, a contour interval or a tracking mode, and slot 14 a time
    // step or a number of sectors.
    const Case cases[] = {
        {"i\nhed\nr\n1\n-2\n0\n2.5\n5\n2\n3\n1e30\n-1\n", 4},          // option 6, row profile
        {"c\nsto\nl\n2\n1\n30\n1000.5\n-250.25\n2\n2.5\n1\n0\n-999\n1e30\n", 2},  // contours of layer 2
        {"v\nu\n0\n0\n-15\n12\n13\n-0.5\n1\n1\n0\n0\n", 1},              // velocity vectors, uppermost cells
        {"z\nm\n0\n0\n0\n0\n0\n8\n0\n0\n", 1},                           // zones of transport, 8 sectors
        {"e\ne\n2\n1\n0\n0\n0\n5\n6\n", 1},                             // endpoints, backward tracking
        {"i\narr\nm\n2\n1\n1\n0\n0\n", 1},                              // gridded 2-D array, map view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Without the removal, a run that wrote nothing would leave the file of the previous case
        // to be read back.
        std::filesystem::remove("korvelin.out");
        const MenuRun r = run(c.keys, c.nper);
        ASSERT_EQ(r.status, 0) << r.screen;
        std::array<float, 30> back{};
        std::string name = "korvelin.out";
        std::ostringstream quiet;
        // The reader's screen text is caught in a local stream and used as the failure message.
        // The stream is detached right after the call, before quiet leaves scope.
        platform::units().attach_screen(&quiet);
        const int status = converter::pelpmr(6, name, back);
        platform::units().attach_screen(nullptr);
        ASSERT_EQ(status, 0) << quiet.str();
        for (int k = 0; k < 16; ++k) {
            float want = r.covpmr[k];
            // These are the slots of the x-y factor, the z factor, the exaggeration and the map
            // scale. Only the -2 of the first case needs the replacement: it is written as
            // -2.00000 and comes back as 1.
            if ((k == 2 || k == 3 || k == 7 || k == 8) && want <= 0.0f) want = 1.0f;
            EXPECT_FLOAT_EQ(back[k], want) << "slot " << k + 1;
        }
    }
}

}  // namespace
}  // namespace menus_test
