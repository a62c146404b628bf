// The four choice menus (coverage option, tracking mode, cell-by-cell term,
// orientation) with their help menus, quits and back answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "menus_fixture.hpp"

namespace menus_test {
namespace {

using testing_support::read_file;
using testing_support::write_file;

// Answers after the orientation menu that finish a pathline map-view
// dialogue: five conversions and placements, then the two heads.
const std::string MAP_REST = "0\n0\n0\n0\n0\n1\n2\n";

TEST_F(MenusTest, QuitsLeaveAnExistingFileAlone) {
    struct Case {
        const char* keys;
        std::string screen;
    };
    // At the tracking, term and orientation menus an answer that starts with a blank quits, even
    // if a valid choice follows it. The option menu quits on a wholly blank answer.
    const Case cases[] = {
        {"", OPTION_MENU + QUIT},                                                   // end of input
        {"\n", OPTION_MENU + QUIT},                                                 // blank answer
        {"      \n", OPTION_MENU + QUIT},                                           // blank throughout
        {"e\n s\n", OPTION_MENU + " ...Endpoint GIS output selected\n" + TRACKING_MENU + QUIT},
        {"i\n hed\n", OPTION_MENU + " ...Cell values GIS output selected\n" + term_menu(true) + QUIT},
        {"p\n m\n", OPTION_MENU + " ...Pathline GIS output selected\n" + orientation_menu(O_M + O_R + O_C + O_P) +
                        QUIT},
        {"p\nm\n-999\n", OPTION_MENU + " ...Pathline GIS output selected\n" +
                             orientation_menu(O_M + O_R + O_C + O_P) + " ...Map view orientation\n" + XY_MENU + QUIT},
        // A number question whose answer holds only a tab finds no data.
        {"p\nm\n\t\n", OPTION_MENU + " ...Pathline GIS output selected\n" +
                              orientation_menu(O_M + O_R + O_C + O_P) + " ...Map view orientation\n" + XY_MENU + QUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The file is written anew for each case, so a change made by one case cannot pass for the
        // result of another.
        write_file("korvelin.out", "kept\n");
        const MenuRun r = run(c.keys);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.screen, c.screen);
        EXPECT_EQ(read_file("korvelin.out"), "kept\n");
    }
}

TEST_F(MenusTest, OptionMenuTakesTheFirstLowerCaseLetterOnly) {
    // Upper case and a leading blank are refused; "pathline" is p.
    const MenuRun r = run("P\n p\npathline\n m\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.screen, OPTION_MENU + "\n\n Invalid response try again\n" + OPTION_MENU +
                            "\n\n Invalid response try again\n" + OPTION_MENU + " ...Pathline GIS output selected\n" +
                            orientation_menu(O_M + O_R + O_C + O_P) + QUIT);
}

TEST_F(MenusTest, EachOptionConfirmsStoresAndLabels) {
    struct Case {
        // The dialogues differ in length: i and c ask for a term first, z has one more answer (4)
        // near its end, and c and v use l because their orientation menu offers no map view.
        const char* keys;  // the option and whatever its dialogue asks, map view
        float option;
        const char* confirmation;
        const char* label2;
    };
    // Option 2, the endpoint coverage, is absent here because it goes through the tracking menu
    // and has its own test.
    const Case cases[] = {
        {"p\nm\n0\n0\n0\n0\n0\n1\n2\n", 1, " ...Pathline GIS output selected", "PATHLINE GIS OUTPUT"},
        {"t\nm\n0\n0\n0\n0\n0\n1\n2\n", 3, " ...Time series GIS output selected", "TIME-SERIES GIS OUTPUT"},
        {"z\nm\n0\n0\n0\n0\n0\n4\n1\n2\n", 4, " ...Zone_of_transport GIS output selected",
         "ZONES_OF_TRANSPORT GIS OUTPUT"},
        {"g\nm\n0\n0\n0\n0\n0\n1\n2\n", 5, " ...Model grid GIS output selected", "MODEL GRID GIS OUTPUT"},
        {"i\nhed\nm\n1\n1\n1\n2\n", 6, " ...Cell values GIS output selected", "CELL VALUES OUTPUT"},
        {"c\nhed\nl\n0\n0\n0\n0\n0\n1\n1\n1\n1\n1\n2\n", 7, " ...Contour GIS output selected",
         "CONTOUR GIS OUTPUT"},
        {"v\nl\n0\n0\n0\n0\n0\n1\n1\n1\n1\n1\n2\n", 8, " ...Velocity vectors GIS output selected",
         "VELOCITY VECTORS GIS OUTPUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Without an old file, the values read back below must come from this run.
        std::filesystem::remove("korvelin.out");
        const MenuRun r = run(c.keys);
        ASSERT_EQ(r.status, 0) << r.screen;
        // The confirmation comes straight after the first menu; the added 1 takes in its line end.
        EXPECT_EQ(r.screen.substr(OPTION_MENU.size(), std::string(c.confirmation).size() + 1),
                  std::string(c.confirmation) + "\n");
        EXPECT_EQ(r.covpmr[1], c.option);
        // Fourteen blanks and one digit: the value is right-aligned in 15 characters.
        EXPECT_EQ(file_value(2), "              " + std::to_string(static_cast<int>(c.option)));
        EXPECT_EQ(file_label(2), c.label2);
        if (c.option != 6 && c.option != 7) {
            EXPECT_EQ(file_line(1), "              0 NO PELTRAK TRACKING OPTION NEEDED" + std::string(47, ' '));
            EXPECT_EQ(r.covpmr[0], 0.0f);
        }
    }
}

TEST_F(MenusTest, TrackingModes) {
    struct Case {
        const char* mode;
        float code;
        const char* label1;
        const char* label2;
    };
    const Case cases[] = {
        {"s", 1, "FORWARD TRACKING FOR PELTRAK", "STARTING PARTICLE COVERAGE (FORWARD TRACKING)"},
        {"S", 1, "FORWARD TRACKING FOR PELTRAK", "STARTING PARTICLE COVERAGE (FORWARD TRACKING)"},
        {"f", 2, "FORWARD TRACKING FOR PELTRAK", "FINAL PARTICLE COVERAGE (FORWARD TRACKING)"},
        {"Final", 2, "FORWARD TRACKING FOR PELTRAK", "FINAL PARTICLE COVERAGE (FORWARD TRACKING)"},
        {"e", 3, "BACKWARD TRACKING FOR PELTRAK", "FINAL PARTICLE COVERAGE (BACKWARD TRACKING)"},
        {"E", 3, "BACKWARD TRACKING FOR PELTRAK", "FINAL PARTICLE COVERAGE (BACKWARD TRACKING)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::filesystem::remove("korvelin.out");
        // MAP_REST can follow the mode directly because an endpoint run is not asked for an
        // orientation.
        const MenuRun r = run("e\n" + std::string(c.mode) + "\n" + MAP_REST);
        // In the comparison below, 33 is the length of the endpoint confirmation with its line
        // end.
        ASSERT_EQ(r.status, 0);
        // No confirmation line and no orientation menu: the x-y question follows.
        EXPECT_EQ(r.screen.substr(0, OPTION_MENU.size() + 33 + TRACKING_MENU.size() + XY_MENU.size()),
                  OPTION_MENU + " ...Endpoint GIS output selected\n" + TRACKING_MENU + XY_MENU);
        EXPECT_EQ(r.covpmr[0], c.code);
        EXPECT_EQ(r.covpmr[1], 2.0f);
        EXPECT_EQ(file_value(1), "              " + std::to_string(static_cast<int>(c.code)));
        EXPECT_EQ(file_label(1), c.label1);
        EXPECT_EQ(file_label(2), c.label2);
        // The orientation is still written, as 0 for map view, although this run had no such
        // question.
        EXPECT_EQ(file_line(10), "              0 MAPVIEW ORIENTATION" + std::string(61, ' '));
    }
}

TEST_F(MenusTest, TrackingMenuRefusalsHelpAndBack) {
    // The answers in turn: x is refused, h shows the help, the empty line answers its Continue?
    // and brings the tracking menu back, and b returns to the option menu, where the input ends.
    const MenuRun r = run("e\nx\nh\n\nb\n");
    EXPECT_EQ(r.status, 1);
    const std::string help =
        "\n"
        " PELTRAK can be run using two tracking modes.\n"
        "\n"
        " Response: =----->  s\n"
        "  Starting locations of a forward-tracking run, whose\n"
        "  particles move with the ground-water flow toward\n"
        "  discharge points.\n"
        " Response: =----->  f\n"
        "  Final locations of a forward-tracking run.\n"
        " Response: =----->  e\n"
        "  Final locations of a backward-tracking run, whose\n"
        "  particles move against the ground-water flow toward\n"
        "  recharge points.\n"
        " Continue?\n";
    EXPECT_EQ(r.screen, OPTION_MENU + " ...Endpoint GIS output selected\n" + TRACKING_MENU +
                            "\n\n Unavailable choice\n" + TRACKING_MENU + help + TRACKING_MENU + OPTION_MENU + QUIT);
    // Back to the start: the coverage option is reset.
    EXPECT_EQ(r.covpmr[1], 0.0f);
}

TEST_F(MenusTest, TermCodesAndLabels) {
    struct Case {
        const char* code;
        // The codes run from 1 to 16 in the order of this table. The answers mix all-lower and
        // all-upper spellings, both of which are accepted.
        float term;
        const char* confirmation;
        const char* label1;
    };
    const Case cases[] = {
        {"hed", 1, " ...Cell-by-cell head terms from Basic Package", "CELL-BY-CELL HEAD TERMS FROM BAS PACKAGE"},
        {"DDN", 2, " ...Cell-by-cell drawdown terms from Basic Package",
         "CELL-BY-CELL DRAWDOWN TERMS FROM BAS PACKAGE"},
        {"BCF", 3, " ...Cell face flow terms from Block-Centered-Flow Package",
         "CELL-BY-CELL FLOW TERMS FROM BCF PACKAGE"},
        {"sto", 4, " ...Storage terms from Block-Centered-Flow Package", "CELL-BY-CELL STORAGE TERMS FROM BCF PACKAGE"},
        {"riv", 5, " ...Cell-by-cell terms from River Package", "CELL-BY-CELL FLOW TERMS FROM RIVER PACKAGE"},
        {"rch", 6, " ...Cell-by-cell terms from Recharge Package", "CELL-BY-CELL FLOW TERMS FROM RECHARGE PACKAGE"},
        {"wel", 7, " ...Cell-by-cell terms from Well Package", "CELL-BY-CELL FLOW TERMS FROM WELL PACKAGE"},
        {"drn", 8, " ...Cell-by-cell terms from Drain Package", "CELL-BY-CELL FLOW TERMS FROM DRAIN PACKAGE"},
        {"ghb", 9, " ...Cell-by-cell terms from General Head Boundary Package",
         "CELL-BY-CELL FLOW TERMS FROM GHB PACKAGE"},
        {"evt", 10, " ...Cell-by-cell terms from Evapotranspiration Package",
         "CELL-BY-CELL FLOW TERMS FROM EVT PACKAGE"},
        {"str", 11, " ...Cell-by-cell terms from Streamflow-Routing Package",
         "CELL-BY-CELL FLOW TERMS FROM STR PACKAGE"},
        {"flow", 12, " ...Streamflow terms from Streamflow-Routing Package",
         "CELL-BY-CELL STREAMFLOW TERMS FROM STR PACKAGE"},
        {"ibs", 13, " ...Interbed-Storage terms from Interbed-Storage Package",
         "CELL-BY-CELL STORAGE TERMS FROM IBS PACKAGE"},
        {"ARR", 14, " ...Gridded array formatted like those of GRUNDEL", "GRIDDED ARRAY LIKE THOSE OF GRUNDEL"},
        {"seg", 15, " ...Segment and Reach terms from Streamflow-Routing Package",
         "SEGMENT AND REACH TERMS FROM STR PACKAGE"},
        {"sen", 16, " ...Sensitivity terms from Grundel 2000", "CELL-BY-CELL SENSITIVITY TERMS FROM GRUNDEL 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Cell values: quit at the orientation menu.
        const MenuRun r = run("i\n" + std::string(c.code) + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.screen, OPTION_MENU + " ...Cell values GIS output selected\n" + term_menu(true) + c.confirmation +
                                "\n" + orientation_menu(O_M6 + O_L + O_I + O_U + O_R + O_C + O_P) + QUIT);
        EXPECT_EQ(r.covpmr[0], c.term);
    }
    // The term and its label reach line 1 of the file.
    const MenuRun r = run("i\nwel\nm\n1\n1\n1\n2\n");
    ASSERT_EQ(r.status, 0);
    // The expected line is cut to the 96 characters of value, blank and label.
    EXPECT_EQ(file_line(1), pline("              7", "CELL-BY-CELL FLOW TERMS FROM WELL PACKAGE").substr(0, 96));
}

TEST_F(MenusTest, TermMenuRefusalsAndBack) {
    // Mixed case is refused; only the whole answer b goes back; "BCF" is a term.
    const MenuRun r = run("i\nBcf\nb\ni\nBCF\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.screen, OPTION_MENU + " ...Cell values GIS output selected\n" + term_menu(true) +
                            "\n\n Error Unavailable choice\n" + term_menu(true) + OPTION_MENU +
                            " ...Cell values GIS output selected\n" + term_menu(true) +
                            " ...Cell face flow terms from Block-Centered-Flow Package\n" +
                            orientation_menu(O_M6 + O_L + O_I + O_U + O_R + O_C + O_P) + QUIT);
}

// The coverage option changes the text of the term menu but not the set of accepted answers.
TEST_F(MenusTest, ContourTermMenuHidesButAcceptsTheFlowTerms) {
    const MenuRun r = run("c\nbcf\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.screen, OPTION_MENU + " ...Contour GIS output selected\n" + term_menu(false) +
                            " ...Cell face flow terms from Block-Centered-Flow Package\n" +
                            orientation_menu(O_L + O_I + O_U + O_R + O_C) + QUIT);
    // The hidden term is stored under the same code, 3, as in a cell-values run.
    EXPECT_EQ(r.covpmr[0], 3.0f);
}

TEST_F(MenusTest, TermHelpMenu) {
    // What the screen shows up to the point where h is typed, common to the three runs below.
    const std::string head = OPTION_MENU + " ...Cell values GIS output selected\n" + term_menu(true);
    // Followed in this menu by the help menu itself, without an introduction.
    const std::string invalid = "\n =-----> Invalid Response <-----=\n\n";
    {
        // ARR is no code in the help menu; q pauses and returns; a blank answer
        // returns at once.
        const MenuRun r = run("i\nh\nARR\nq\n\nh\n \n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.screen, head + TERM_HELP_MENU + invalid + TERM_HELP_MENU + " Continue?\n" + term_menu(true) +
                                TERM_HELP_MENU + term_menu(true) + QUIT);
    }
    {
        // A code's page, then the pause, then the term menu.
        const MenuRun r = run("i\nh\nSEG\n\n");
        EXPECT_EQ(r.status, 1);
        const std::string page =
            " Response: =-----> seg\n"
            "  The terms of each stream segment and reach of the\n"
            "  Streamflow-Routing Package, from the listing file of\n"
            "  GRUNDEL, which the name file lists under STREAM.\n"
            "  Only a map view can be given for these terms; their\n"
            "  table is then linked to the cell coverage.\n"
            " Continue?\n";
        EXPECT_EQ(r.screen, head + TERM_HELP_MENU + page + term_menu(true) + QUIT);
    }
    {
        // The end of input at the help menu quits.
        const MenuRun r = run("i\nh\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.screen, head + TERM_HELP_MENU + QUIT);
    }
}

// The particle line appears for p, g and i. The map line is missing for c and v, and i has a map
// line of its own besides the longest list.
TEST_F(MenusTest, OrientationLinesFollowTheOption) {
    struct Case {
        const char* keys;
        std::string lines;
    };
    const Case cases[] = {
        {"p\n", O_M + O_R + O_C + O_P},       {"t\n", O_M + O_R + O_C},
        {"z\n", O_M + O_R + O_C},             {"g\n", O_M + O_R + O_C + O_P},
        {"i\nhed\n", O_M6 + O_L + O_I + O_U + O_R + O_C + O_P},
        {"c\nhed\n", O_L + O_I + O_U + O_R + O_C}, {"v\n", O_L + O_I + O_U + O_R + O_C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const MenuRun r = run(c.keys);
        // The orientation menu is the last thing shown before the quit, so comparing the end of
        // the screen works for dialogues of different lengths.
        const std::string tail = orientation_menu(c.lines) + QUIT;
        // A screen shorter than the tail would make the unsigned subtraction below wrap around and
        // substr throw.
        ASSERT_GE(r.screen.size(), tail.size());
        EXPECT_EQ(r.screen.substr(r.screen.size() - tail.size()), tail);
    }
}

TEST_F(MenusTest, OrientationChoices) {
    struct Case {
        const char* letter;
        // The codes do not follow the order of the menu: m 0, r 1, c 2, p 3, l 4, i 5, u 6.
        float orientation;
        const char* confirmation;
        const char* label10;
    };
    // Any of the seven letters is taken, in either case, whatever the menu showed.
    const Case cases[] = {
        {"m", 0, " ...Map view orientation", "MAPVIEW ORIENTATION"},
        {"L", 4, " ...Model layer orientation", "MODEL LAYER MAPVIEW ORIENTATION"},
        {"i", 5, " ...Model ibound value orientation", "MODEL IBOUND VALUE MAPVIEW ORIENTATION"},
        {"U", 6, " ...Model all ibound values orientation", "MODEL ACTIVE IBOUND VALUES MAPVIEW ORIENTATION"},
        {"row", 1, " ...Row vertical profile orientation", "ROW TRAVERSE ORIENTATION"},
        {"C", 2, " ...Column vertical profile orientation", "COLUMN TRAVERSE ORIENTATION"},
        {"p", 3, " ...Particle vertical profile orientation", "PARTICLE PATHLINE ORIENTATION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        // Zones of transport; quit at the first question after the menu.
        const MenuRun r = run("z\n" + std::string(c.letter) + "\n\n");
        EXPECT_EQ(r.status, 1);
        const std::string head = OPTION_MENU + " ...Zone_of_transport GIS output selected\n" +
                                 orientation_menu(O_M + O_R + O_C) + c.confirmation + "\n";
        EXPECT_EQ(r.screen.substr(0, head.size()), head);
        // The orientation is already stored when the run quits.
        EXPECT_EQ(r.covpmr[9], c.orientation);
    }
    // One finished run shows the same code and its label in the file. The 4 answers the question
    // particular to zones of transport.
    const MenuRun r = run("z\nu\n4\n1\n2\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(file_line(10), pline("              6", "MODEL ACTIVE IBOUND VALUES MAPVIEW ORIENTATION").substr(0, 96));
}

TEST_F(MenusTest, OrientationMenuRefusalBackAndHelp) {
    const std::string menu = orientation_menu(O_M + O_R + O_C + O_P);
    const std::string head = OPTION_MENU + " ...Pathline GIS output selected\n" + menu;
    const std::string intro = "\n KORVELIN needs to know what type of orientation will be used.\n\n";
    {
        // An unknown letter, then back to the option menu with the option and
        // orientation reset.
        const MenuRun r = run("p\nx\nbogus\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.screen, head + "\n\n Invalid response try again\n" + menu + OPTION_MENU + QUIT);
        EXPECT_EQ(r.covpmr[1], 0.0f);
        EXPECT_EQ(r.covpmr[9], 0.0f);
    }
    {
        // Help: an unknown letter shows the intro and the invalid lines; a
        // letter's page; q and a blank answer return to the menu.
        const MenuRun r = run("p\nh\nz\nR\n\nh\nq\nh\n\n");
        EXPECT_EQ(r.status, 1);
        const std::string page_r =
            " Response: =----->  r\n"
            "  A vertical profile along a row of the model grid;\n"
            "  KORVELIN will ask for the row.\n"
            " Continue?\n";
        EXPECT_EQ(r.screen, head + ORIENTATION_HELP_MENU + intro + "\n =-----> Invalid Response <-----=\n\n" +
                                ORIENTATION_HELP_MENU + intro + page_r + menu + ORIENTATION_HELP_MENU + menu +
                                ORIENTATION_HELP_MENU + menu + QUIT);
    }
}

// Leaving this help with q prints a line of its own and does not wait, unlike q in the term help.
TEST_F(MenusTest, OptionHelpMenu) {
    const std::string intro = "\n KORVELIN needs to know what type of GIS output will be created.\n\n";
    {
        // After q, a second visit tries the unknown letter x, which shows the help menu again; the
        // empty line then returns to the option menu, where the input ends.
        const MenuRun r = run("h\nq\nh\nx\n\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.screen, OPTION_MENU + OPTION_HELP_MENU + "\n\n Quiting help menu\n" + OPTION_MENU +
                                OPTION_HELP_MENU + intro + "\n =-----> Invalid Response <-----=\n\n" +
                                OPTION_HELP_MENU + OPTION_MENU + QUIT);
    }
    {
        // H opens the help in upper case, although the coverage letters of the same menu are taken
        // in lower case only. The empty line answers the pause after the page.
        const MenuRun r = run("H\ng\n\n");
        EXPECT_EQ(r.status, 1);
        const std::string page_g =
            " Response: =----->  g\n"
            "  A polygon coverage of the model grid is created in\n"
            "  map view or along a row, a column or a particle path.\n"
            "  The particle-path view needs the PATHLINE file and\n"
            "  also creates a pathline coverage.\n"
            " Continue?\n";
        EXPECT_EQ(r.screen, OPTION_MENU + OPTION_HELP_MENU + intro + page_g + OPTION_MENU + QUIT);
    }
    {
        // Only lower-case letters have pages; the end of input quits.
        const MenuRun r = run("h\nG\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.screen, OPTION_MENU + OPTION_HELP_MENU + intro + "\n =-----> Invalid Response <-----=\n\n" +
                                OPTION_HELP_MENU + QUIT);
    }
}

// A pause differs from a menu: a menu takes the end of input as a quit and returns status 1, while
// a pause stops the run by throwing RunStop.
TEST_F(MenusTest, EndOfInputAtAHelpPauseEndsTheRunWithAnInputError) {
    // The input ends at the pause of an option page, of the tracking help and of the help at the
    // x-y question.
    for (const char* keys : {"h\np\n", "e\nh\n", "p\nm\nh\n"}) {
        SCOPED_TRACE(keys);
        std::optional<platform::RunStop> stop;
        stop = testing_support::catch_stop([&] { run(keys); });
        // An empty optional means that the run returned normally; the status can be read only
        // after this check.
        ASSERT_TRUE(stop.has_value());
        EXPECT_NE(stop->status(), 0);
        // The stop comes before an output file exists, so nothing half-written is left behind.
        EXPECT_FALSE(std::filesystem::exists("korvelin.out"));
    }
}

}  // namespace
}  // namespace menus_test
