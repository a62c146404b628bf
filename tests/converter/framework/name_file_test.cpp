// The converter's name file: slots, unit signs, listing, refusals.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "converter/framework/name_file.hpp"
#include "converter_fixture.hpp"

namespace {

using converter::FileSlots;
using converter::pelfls;
using converter::Slot;
using converter_testing::blank_lines;
using converter_testing::rule;
using platform::units;
using testing_support::write_file;

// Gives each test one call that goes from the text of a name file to filled slots. The results
// stay in the members, where the test checks them along with the listing, the screen and the
// connected units.
class ConverterNameFileTest : public converter_testing::ConverterTest {
protected:
    // Writes the content to names.nam and opens the listing before calling pelfls, which receives
    // the listing unit. The name is set again on each call, so several runs in one test start from
    // the same file name.
    int run(const std::string& content) {
        write_file("names.nam", content);
        open_listing();
        name = "names.nam";
        return pelfls(lu, name, name_unit, slots);
    }
    std::string name;
    // Starts at 0, so the 80 expected after a run must come from pelfls.
    int name_unit = 0;
    // run does not clear the slots between calls, so a test with several runs needs pelfls to
    // start afresh. In the failures test the "101st line" case expects a missing BASIC file
    // although the case before it supplied BAS6 on unit 12.
    FileSlots slots;
};

// The listing up to and including the table head, checked by hand.
const std::string head =
    "\n"
    "          -------------------------------------------------------------------------------------\n"
    "                                        KORVELIN GIS OUTPUT PACKAGE\n"
    "          -------------------------------------------------------------------------------------\n"
    "                                        VERSION 1.00, DECEMBER 2026\n"
    "          *************************************************************************************\n"
    "          -------------------------------------------------------------------------------------\n"
    "                                              FILE READER MODULE\n"
    "          =====================================================================================\n"
    "\n\n\n"
    "\n\n"
    "                                         KORVELIN NAME FILE LIST\n"
    "          -------------------------------------------------------------------------------------\n"
    "                           PACKAGES                                          FILENAME   LOGICAL\n"
    "                                                                                           UNIT\n"
    "                                                                                         NUMBER\n"
    "          -------------------------------------------------------------------------------------\n";

TEST_F(ConverterNameFileTest, FillsSlotsFixesUnitSignsAndListsEveryEntry) {
    write_file("data1.txt", "");
    // One file mixes the accepted forms: comment and empty lines are passed over, commas separate
    // like blanks, quotes are taken off a name and words after it are ignored. The last entry
    // makes the run return 1, yet the slots filled by earlier entries are still checked.
    const int st = run("# converter names\n"
                       "\n"
                       "DIS 11 model.dis\n"
                       "BAS6,12,'model.bas' trailing words\n"
                       "BUDGET 50 flows.cbc\n"
                       "BUDGET(ASCII) 51 flows.txt\n"
                       "CONTOUR-DATA -33 con.dat\n"
                       "budget-control 52 cbc.ctl\n"
                       "HEAD 62 h1.txt\n"
                       "HEAD 61 h2.txt\n"
                       "DATA -70 data1.txt\n"
                       "MYDATA -71 data2.bin\n");
    // Created after the run on purpose of the order: the entry for unit 71 must find no such file
    // while the name file is read.
    write_file("data2.bin", "");
    (void)st;
    // The unrecognised entry's file did not exist when it was read.
    EXPECT_EQ(st, 1);
    EXPECT_EQ(slots[Slot::dis].name, "model.dis");
    EXPECT_EQ(slots[Slot::dis].unit, 11);
    EXPECT_EQ(slots[Slot::bas6].name, "model.bas");
    EXPECT_EQ(slots[Slot::budget].unit, 51);  // the later BUDGET line wins
    EXPECT_EQ(slots[Slot::budget].name, "flows.txt");
    // The written minus sign stays for CONTOUR-DATA, whereas DATA -70 ends up connected as unit
    // 70.
    EXPECT_EQ(slots[Slot::contour_data].unit, -33);
    EXPECT_EQ(slots[Slot::budget_control].unit, 52);
    EXPECT_EQ(slots[Slot::head].name, "h2.txt");
    EXPECT_EQ(slots[Slot::head].unit, 61);
    // No PATHLINE entry was given; an unfilled slot reads NONE with unit 0.
    EXPECT_EQ(slots[Slot::pathline].name, "NONE");
    EXPECT_EQ(slots[Slot::pathline].unit, 0);
    EXPECT_EQ(name_unit, 80);
    EXPECT_TRUE(units().is_connected(70));  // the DATA file, made positive
}

TEST_F(ConverterNameFileTest, ListingOfAGoodNameFile) {
    write_file("data1.txt", "");
    // Sixty letters are more than the file name column holds. The expected listing shows the name
    // cut to the column and running straight on from the description.
    const std::string long_name(60, 'n');
    // Two entries share unit 50 and both are listed without a refusal. The third BUDGET entry is
    // the one that keeps the slot.
    ASSERT_EQ(run("DIS 11 model.dis\n"
                  "BAS6 12 model.bas\n"
                  "BUDGET 50 flows.cbc\n"
                  "BUDGET(ASCII) 50 flows.txt\n"
                  "CONTOUR-DATA -33 con.dat\n"
                  "Budget-CONTROL 52 " + long_name + "\n"
                  "DATA -70 data1.txt\n"),
              0);
    // The listing shows units as written for the slot entries: Budget-CONTROL prints 52 although
    // its slot holds -52. For DATA the sign is already removed, so -70 prints as 70.
    EXPECT_EQ(listing(),
              head +
                  "          GRUNDEL Discretization File                                            model.dis   11\n"
                  "          GRUNDEL 2000 BASIC                                                     model.bas   12\n"
                  "          Binary Cell-By-Cell Flow Terms                                         flows.cbc   50\n"
                  "          ASCII Cell-By-Cell Flow Terms                                          flows.txt   50\n"
                  "          Contour 2D or 3D Terms File                                              con.dat  -33\n"
                  "          Binary Cell-By-Cell Flow Termsnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn   52\n"
                  "          Data File                                                              data1.txt   70\n" +
                  rule());
    // Budget-CONTROL is none of the control spellings: it is a BUDGET entry.
    EXPECT_EQ(slots[Slot::budget].unit, -52);
    EXPECT_EQ(slots[Slot::budget_control].unit, 0);
    EXPECT_EQ(screen.str(), "");
    // The name file's unit is released on return, while the DATA file on unit 70 stays connected
    // for later use.
    EXPECT_FALSE(units().is_connected(80));
    EXPECT_TRUE(units().is_connected(70));
}

TEST_F(ConverterNameFileTest, KeywordOrderAndSubstringMatching) {
    struct Case {
        const char* type;
        Slot slot;
        int unit;  // as stored from a written 40
    };
    // The stored sign tells the two formats apart: 40 for text and -40 for binary. SENSIT is
    // binary unless ASCII is named, while HEAD and DRAWDOWN become binary when BINARY is named.
    // Letter case matters too: HEAD-CONTROL has its own slot, but Head-control is taken as a HEAD
    // entry.
    const Case cases[] = {
        {"DISCRETIZATION", Slot::dis, 40},   {"SENSIT-CONTROL", Slot::sensit_control, 40},
        {"SENSIT(ASCII)", Slot::sensit, 40}, {"sensit", Slot::sensit, -40},
        {"HEAD-CONTROL", Slot::head_control, 40}, {"Head(Binary)", Slot::head, -40},
        {"Head-control", Slot::head, 40},    {"POR-CONTROL", Slot::por_control, 40},
        {"Por", Slot::por, 40},              {"DRAWDOWN(BINARY)", Slot::drawdown, -40},
        {"drawdown", Slot::drawdown, 40},    {"CONTOUR-DATA(BINARY)", Slot::contour_data, -40},
        {"CONTOUR-CONTROL", Slot::contour_control, 40}, {"ARRAY-CONTROL", Slot::array_control, 40},
        {"Array(Binary)", Slot::array, -40}, {"ARRAY", Slot::array, 40},
        {"STREAM", Slot::stream, 40},        {"pathline", Slot::pathline, 40},
        {"Endpoint", Slot::endpoint, 40},    {"TIME-SERIES", Slot::time_series, 40},
    };
    for (const Case& c : cases) {
        // Releases what the previous pass left connected, so that every type word is tried from
        // the same state.
        units().close_all();
        // The type appears first with -40 and last with 40, with the two required entries between
        // them. For a text type such as ARRAY, a result of -40 would show that the first line had
        // won.
        ASSERT_EQ(run(std::string(c.type) + " -40 f.x\nDIS 11 a.dis\nBAS6 12 b.bas\n" +
                      std::string(c.type) + " 40 f.x\n"),
                  0)
            << c.type;
        // The last line of the type wins, DISCRETIZATION over the DIS line.
        EXPECT_EQ(slots[c.slot].unit, c.unit) << c.type;
        EXPECT_EQ(slots[c.slot].name, "f.x") << c.type;
    }
}

// One refused name file with everything it should print. The screen text is compared whole, and
// the listing only from the end of the table head on.
struct Failure {
    const char* what;
    std::string content;
    std::string screen;
    std::string listing_tail;  // after the table head
};

TEST_F(ConverterNameFileTest, FailuresPrintTheirMessagesAndTheTerminationLine) {
    const std::string end = "\n\n Abnormal Termination of Pelfls_Subroutine\n";
    std::string comments;
    for (int k = 0; k < 100; ++k) comments += "# comment\n";
    // Missing files are reported after the closing rule, BASIC before discretization, and a
    // negative unit counts as missing even though the entry is listed. Errors within a line stop
    // at once, without the rule. MAINFILE is refused before it is listed, while the entry with the
    // reserved unit -81 is listed first and refused by its absolute value.
    const Failure cases[] = {
        {"only comments", "# a\n# b\n",
         "\n\n End-of-file; Missing filenames in file names.nam\n" + end,
         rule() + "          ******* MISSING GRUNDEL BASIC FILE ********\n"},
        {"negative DIS and BAS6", "DIS -11 a.dis\nBAS6 -12 b.bas\n",
         "\n\n End-of-file; Missing filenames in file names.nam\n" + end,
         "          GRUNDEL Discretization File                                                a.dis  -11\n"
         "          GRUNDEL 2000 BASIC                                                         b.bas  -12\n" +
             rule() + "          ******* MISSING GRUNDEL BASIC FILE ********\n"},
        {"DIS missing", "BAS6 12 b.bas\n", "\n\n End-of-file; Missing filenames in file names.nam\n" + end,
         "          GRUNDEL 2000 BASIC                                                         b.bas   12\n" +
             rule() + "          ******* MISSING GRUNDEL DISCRETIZATION FILE ********\n"},
        {"101st line", comments + "DIS 11 a.dis\nBAS6 12 b.bas\n",
         "\n\n End-of-file; Missing filenames in file names.nam\n" + end,
         rule() + "          ******* MISSING GRUNDEL BASIC FILE ********\n"},
        {"no type word", ",,,''\n", "\n\n Unable to read type of data file in file names.nam\n" + end, ""},
        {"no unit", "DIS\n", "\n\n Unable to read unit number in file names.nam\n" + end, ""},
        {"bad unit", "DIS 1x a.dis\n", "\n\n Unable to read unit number in file names.nam\n" + end, ""},
        {"no file name", "DIS 11\n", "\n\n Unable to file name in file names.nam\n" + end, ""},
        {"MAIN refused", "DIS 11 a.dis\nMAINFILE 13 m.dat\n",
         "\n\n KORVELIN 2000 uses file types of GRUNDEL 2000\n" + end,
         "          GRUNDEL Discretization File                                                a.dis   11\n"
         "\n\n KORVELIN 2000 uses file types of GRUNDEL 2000\n"},
        {"reserved unit", "HEAD -81 h.txt\n",
         "\n\n File h.txt is being opened on unit number        -81\n"
         " Units 80 and 81 are reserved for the KORVELIN name file and listing\n" + end,
         "          ASCII Cell-By-Cell Head Terms                                              h.txt  -81\n"},
    };
    for (const Failure& c : cases) {
        // The screen stream gathers text across runs, so it is emptied to let the exact comparison
        // see this case alone.
        screen.str("");
        EXPECT_EQ(run(c.content), 1) << c.what;
        EXPECT_EQ(screen.str(), c.screen) << c.what;
        const std::string text = listing();
        // Stops the test when the listing is shorter than the head, since the substr that starts
        // at head.size() would then throw.
        ASSERT_GE(text.size(), head.size()) << c.what;
        EXPECT_EQ(text.substr(0, head.size()), head) << c.what;
        EXPECT_EQ(text.substr(head.size()), c.listing_tail) << c.what;
        EXPECT_FALSE(units().is_connected(80)) << c.what;
    }
}

// The keyboard and screen units and the units the converter connects itself
// later are refused like 80 and 81, for every kind of entry, before the
// file is opened: the file named on the entry keeps its contents.
TEST_F(ConverterNameFileTest, UnitsTheConverterUsesItselfAreRefused) {
    const std::string keyboard_and_screen = " Units 5 and 6 are reserved for the keyboard and the screen\n";
    const std::string own = " Units 60 and 90 to 99 are reserved for files that KORVELIN opens itself\n";
    const std::string end = "\n\n Abnormal Termination of Pelfls_Subroutine\n";
    struct Case {
        int unit;
        // A reference, so it must be bound to one of the named strings above, which outlive the
        // list. A literal would bind to a temporary that is gone before the loop reads it.
        const std::string& why;
    };
    std::vector<Case> cases = {{5, keyboard_and_screen}, {6, keyboard_and_screen}, {-6, keyboard_and_screen},
                               {60, own}};
    // Adds ten units to the four above; with five type words per unit the loops make 70 runs.
    for (int u = 90; u <= 99; ++u) cases.push_back({u, own});
    // Covers the different kinds of entry: a plain data file, three types with slots of their own
    // and a word that is not recognised.
    const char* const types[] = {"DATA", "HEAD", "PATHLINE", "BUDGET", "MYDATA"};
    const std::string content = "user's data, kept as it is\n";
    for (const Case& c : cases) {
        for (const char* type : types) {
            SCOPED_TRACE(std::string(type) + " " + std::to_string(c.unit));
            units().close_all();
            screen.str("");
            // The file is written again before each run, so damage done by one combination cannot
            // show up as a failure of the next.
            write_file("mine.txt", content);
            EXPECT_EQ(run("DIS 11 a.dis\nBAS6 12 b.bas\n" + std::string(type) + " " + std::to_string(c.unit) +
                          " mine.txt\n"),
                      1);
            char number[11];
            // The message prints the unit right-aligned in ten columns: -6 becomes eight blanks
            // and "-6". With the closing zero that fills the array of 11 exactly.
            std::snprintf(number, sizeof number, "%10d", c.unit);
            EXPECT_EQ(screen.str(), "\n\n File mine.txt is being opened on unit number " + std::string(number) +
                                        "\n" + c.why + end);
            EXPECT_EQ(testing_support::read_file("mine.txt"), content);
            // Units 5, 6 and -6 are left out of this check because they stand for the keyboard and
            // the screen.
            if (c.unit >= 60) {
                EXPECT_FALSE(units().is_connected(c.unit));
            }
        }
    }
    // Units next to the refused ones stay usable.
    for (int u : {4, 7, 59, 61, 89, 100}) {
        units().close_all();
        write_file("mine.txt", content);
        // DATA is used because its file is connected during the run, which lets the next line
        // confirm that the unit was really accepted.
        EXPECT_EQ(run("DIS 11 a.dis\nBAS6 12 b.bas\nDATA " + std::to_string(u) + " mine.txt\n"), 0) << u;
        EXPECT_TRUE(units().is_connected(u)) << u;
    }
}

TEST_F(ConverterNameFileTest, MissingDataFileIsAskedForOnTheKeyboard) {
    write_file("real.dat", "");
    // The answer is queued before the run, because pelfls asks for it in the middle of reading.
    type("real.dat\n");
    // The missing file is on the first line, so a result of 0 also shows that the DIS and BAS6
    // lines after the question were still read.
    ASSERT_EQ(run("DATA 20 gone.dat\nDIS 11 a.dis\nBAS6 12 b.bas\n"), 0);
    EXPECT_EQ(screen.str(),
              "\n\n File does not exists gone.dat\n\n Enter the name of an existing file (<Cr>=Quit):\n");
    EXPECT_TRUE(units().is_connected(20));
}

TEST_F(ConverterNameFileTest, MissingNameFileIsAskedForAndBlankAnswerFails) {
    // Calls pelfls directly, since run would create names.nam and select it. The listing is opened
    // first, as run does.
    open_listing();
    type("\n");
    name = "nothere.nam";
    EXPECT_EQ(pelfls(lu, name, name_unit, slots), 1);
    // Two termination lines are expected, first the one of the file opening and then the one of
    // pelfls, which passes the failure on as 1.
    EXPECT_EQ(screen.str(), "\n\n File does not exists nothere.nam\n\n Enter the name of an existing file "
                            "(<Cr>=Quit):\n\n\n Abnormal Termination of Open_File_Subroutine\n"
                            "\n\n Abnormal Termination of Pelfls_Subroutine\n");
}

}  // namespace
