// The converter's main program: command string, start-up questions,
// banner, the sequence of steps and the two abnormal ends.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "converter/run/main_program.hpp"
#include "converter/framework/converter_fixture.hpp"

namespace {

using converter::CommandString;
using converter::split_command_string;
using converter::StartNames;
using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;
namespace fs = std::filesystem;

// The split takes single blanks as separators, so two blanks in a row enclose an empty word: "cov
// names.nam" yields an empty name file and takes names.nam as the parameters file. Blanks before
// the first word are skipped, and a coverage name is cut to 11 characters, as the twelve-letter
// case shows.
TEST(CommandStringSplit, WordsAndTheirRules) {
    struct Case {
        std::string record;
        CommandString result;
        const char* coverage;
        const char* names;
        const char* parameters;
        // 1 when the third word names a parameters file, 0 when that word is missing, empty or
        // "#". With 0 the parameters name falls back to korvelin.out, and the main program prompts
        // through its menus instead of reading a file.
        int flag;
    };
    // The 600-character records mark the limit of what is examined: the blank after 600 x's comes
    // too late to count, so that record is reported as having no separator, just like the one with
    // no blank at all.
    const Case cases[] = {
        {"  plume names.nam params.txt", CommandString::ok, "plume", "names.nam", "params.txt", 1},
        {"abcdefghijkl names.nam p.txt", CommandString::ok, "abcdefghijk", "names.nam", "p.txt", 1},
        {"abcdefghijk names.nam", CommandString::ok, "abcdefghijk", "names.nam", "korvelin.out", 0},
        {"cov names.nam #", CommandString::ok, "cov", "names.nam", "korvelin.out", 0},
        {"cov names.nam # extra", CommandString::ok, "cov", "names.nam", "korvelin.out", 0},
        {"cov names.nam", CommandString::ok, "cov", "names.nam", "korvelin.out", 0},
        {"cov names.nam  p.txt", CommandString::ok, "cov", "names.nam", "korvelin.out", 0},
        {"cov  names.nam", CommandString::ok, "cov", "", "names.nam", 1},
        {"cov_1-a n p", CommandString::ok, "cov_1-a", "n", "p", 1},
        {"", CommandString::blank, "", "", "", 0},
        {std::string(700, ' '), CommandString::blank, "", "", "", 0},
        {std::string(600, 'x'), CommandString::no_separator, "", "", "", 0},
        {std::string(600, 'x') + " names.nam", CommandString::no_separator, "", "", "", 0},
        {"a;rm names.nam", CommandString::bad_coverage, "a;rm", "", "", 0},
        {"../up names.nam", CommandString::bad_coverage, "../up", "", "", 0},
        {"-x names.nam", CommandString::bad_coverage, "-x", "", "", 0},
    };
    for (const Case& c : cases) {
        // A fresh StartNames for each case keeps one record's words from satisfying the checks of
        // the next.
        StartNames n;
        EXPECT_EQ(split_command_string(c.record, n), c.result) << c.record;
        // For these two results only the return value is specified; the empty strings and the 0 in
        // the table are fillers and are not compared.
        if (c.result == CommandString::blank || c.result == CommandString::no_separator) continue;
        EXPECT_EQ(n.coverage, c.coverage) << c.record;
        // A refused coverage name is still handed back, because the program quotes it in its
        // message; the other words are not specified in that case.
        if (c.result != CommandString::ok) continue;
        EXPECT_EQ(n.name_file, c.names) << c.record;
        EXPECT_EQ(n.parameters_file, c.parameters) << c.record;
        EXPECT_EQ(n.parameters_flag, c.flag) << c.record;
    }
}

// The 18 banner lines, checked by hand.
std::string listing_banner() {
    // Left margin of the listing banner. The screen banner has no such margin and uses narrower
    // rules, so the two texts are built separately.
    const std::string l10(10, ' ');
    const std::string notice[6] = {
        "  KORVELIN turns the files of a GRUNDEL model and the particle files of PELTRAK",
        "  into the source files of GIS coverages: GENERATE geometry, attribute tables,",
        "  item definitions and GIS command scripts.",
        "",
        "  Lengths are in model units unless the coverage parameters scale them.",
        "  This program is provided as is, without warranty of any kind.",
    };
    std::string s = "0" + l10 + std::string(85, '*') + "\n" + std::string(40, ' ') + "TALVERN \n" + l10 +
                    std::string(85, '-') + "\n" + std::string(35, ' ') +
                    "KORVELIN 2000 -- GRUNDEL/PELTRAK GIS PACKAGE\n" + l10 + std::string(85, '-') + "\n" +
                    std::string(40, ' ') + "VERSION 1.00, DECEMBER 2026\n" + l10 + std::string(85, '*') + "\n" +
                    l10 + "C*" + std::string(80, '=') + "*C\n" + l10 + "C*" + std::string(80, ':') + "*C\n";
    // Pads each notice to 80 characters so that the closing *C lines up with the rules above; the
    // empty notice becomes 80 blanks. A notice longer than 80 would make the unsigned subtraction
    // wrap to a huge count and the string constructor throw.
    for (const std::string& n : notice) s += l10 + "C*" + n + std::string(80 - n.size(), ' ') + "*C\n";
    s += l10 + "C*" + std::string(80, ' ') + "*C\n" + l10 + "C*" + std::string(80, ':') + "*C\n" + l10 + "C*" +
         std::string(80, '=') + "*C\n";
    return s;
}

// The expected text is spelled out here rather than taken from the program, so that a change in
// the program's banner shows up as a failure. A change to the notice wording has to be made in
// both banner functions.
std::string screen_banner() {
    const std::string notice[6] = {
        "  KORVELIN turns the files of a GRUNDEL model and the particle files of PELTRAK",
        "  into the source files of GIS coverages: GENERATE geometry, attribute tables,",
        "  item definitions and GIS command scripts.",
        "",
        "  Lengths are in model units unless the coverage parameters scale them.",
        "  This program is provided as is, without warranty of any kind.",
    };
    // Lines begin with a blank, which is often written at the end of the preceding piece, after
    // its newline. Moving a "\n " therefore shifts the start of the following line.
    std::string s = " " + std::string(79, '*') + "\n" + std::string(30, ' ') + "TALVERN \n " + std::string(79, '-') +
                    "\n" + std::string(21, ' ') + "KORVELIN 2000 -- GRUNDEL/PELTRAK GIS PACKAGE\n " +
                    std::string(79, '-') + "\n" + std::string(30, ' ') + "VERSION 1.00, DECEMBER 2026\n " +
                    std::string(79, '-') + "\n C*" + std::string(75, '=') + "*C\n C*" + std::string(75, ':') +
                    "*C\n";
    for (const std::string& n : notice) s += " C*" + n + std::string(80 - n.size(), ' ') + "*C\n";
    s += " C*" + std::string(75, ':') + "*C\n C*" + std::string(75, ':') + "*C\n C*" + std::string(75, '=') +
         "*C\n";
    return s;
}

// Fixture that lays out a complete small model with its name file and parameters file, so that a
// test only has to supply a command string in arccmd or typed answers, then call run() and compare
// the screen, the listing and the files left behind.
class MainProgramTest : public converter_testing::ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        write_file("model.dis", "2 1 2 1 4 2\n0 0\nCONSTANT 10\nCONSTANT 10\nCONSTANT 100\nCONSTANT 50\n"
                                "CONSTANT 0\n");
        // The last number is the HNOFLO value that a successful run reports on the screen and
        // stores in the coverage parameters.
        write_file("model.bas", "FREE\nCONSTANT 1\nCONSTANT 1\n-999\n");
        write_file("names.nam", "DIS 11 model.dis\nBAS6 12 model.bas\nPATHLINE 30 run.path\n");
        write_parameters("5");
        // A leftover script from an earlier run. Whether it still exists after run() tells which
        // ending was taken: failures after a command file delete it, while a normal end and
        // failures at the keyboard questions leave it.
        write_file("arccrs", "old section script\n");
    }
    void write_parameters(const std::string& option, const std::string& orientation = "0") {
        std::string p;
        for (const std::string& v : {std::string("1"), option, std::string("2.0"), std::string("1"), std::string("0"), std::string("0"), std::string("0"), std::string("1"),
              std::string("1"), orientation, std::string("0"), std::string("0"), std::string("0"), std::string("0"),
              std::string("-999"), std::string("0")})
            p += std::string(15 - v.size(), ' ') + v + " label\n";
        write_file("params.txt", p);
    }
    // Runs the program; it must end through a stop of status 0.
    // A run on a fresh master array, which stays for the test to look at.
    void run() {
        xcmn.reset();
        xcmn.emplace();
        // Normal and abnormal runs both leave through a stop of status 0, so the status cannot
        // tell them apart; the tests have to look for the termination text.
        const auto stop = catch_stop([&] { converter::korvelin_program(*xcmn); });
        // A failed ASSERT returns only from run(), not from the test that called it; the caller
        // goes on with its own checks.
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        // Closes whatever the run left connected, so that the tests read korvelin.list after its
        // unit is closed and another run() in the same test begins with no open units.
        platform::units().close_all();
    }
    // The program's own closing message. When a step fails, that step first writes a similar
    // message with its own name, and this one follows as the very last text, which is why the
    // tests compare it with the end of the output.
    const std::string abnormal = "\n\n Abnormal Termination of Korvelin_Program\n";
    std::optional<converter::MasterArray> xcmn;
};

TEST_F(MainProgramTest, CommandStringRunReadsEverythingAndDispatches) {
    // Option 5 in map view: the grid is laid out and read, the model-grid
    // coverage is made and the run ends normally.
    write_file("arccmd", "  plume names.nam params.txt\n");
    run();
    // The command file is used up by the run, so a test that runs the program repeatedly must
    // write arccmd again each time; otherwise the program turns to the keyboard.
    EXPECT_FALSE(fs::exists("arccmd"));
    EXPECT_TRUE(fs::exists("arccrs"));
    const std::string s = screen.str();
    const std::string steps = " .Parsing Korvelin argument string...\n"
                              " ..Reading KORVELIN Name file names.nam\n"
                              " ...Reading discretization file \n"
                              " ....Reading coverage parameters...\n"
                              " .....Allocating space for discretization terms...\n";
    // Comparing the beginning rather than searching for pieces also proves that nothing is written
    // between the banner and the steps, or between one step and the next.
    EXPECT_EQ(s.substr(0, screen_banner().size() + steps.size()), screen_banner() + steps);
    EXPECT_NE(s.find(" HNOFLO          -999.000000\n"), std::string::npos);
    EXPECT_EQ(s.find("Abnormal"), std::string::npos);
    const std::string text = read_file("korvelin.list");
    EXPECT_EQ(text.substr(0, listing_banner().size()), listing_banner());
    // The steps in order, and the listing of arguments.
    const std::size_t names = text.find("FILE READER MODULE");
    const std::size_t dims = text.find("MODEL DIMENSION AND PARAMETER LIST");
    const std::size_t batch = text.find("BATCH FILE MODULE");
    const std::size_t args = text.find("KORVELIN ARGUMENT LIST");
    const std::size_t layout = text.find("ALLOCATION MODULE");
    const std::size_t basic = text.find("BASIC PACKAGE READ/PREPARE MODULE");
    // Asserting the last title alone is enough. A title that is not found has position npos, the
    // largest size_t, so any earlier one that is missing fails the comparison in which it must be
    // the smaller.
    ASSERT_NE(basic, std::string::npos);
    EXPECT_LT(names, dims);
    EXPECT_LT(dims, batch);
    EXPECT_LT(batch, args);
    EXPECT_LT(args, layout);
    EXPECT_LT(layout, basic);
    EXPECT_NE(text.find("            MAPVIEW MODEL GRID COVERAGE                                              plume\n"),
              std::string::npos);
    EXPECT_NE(text.find("          MULTIPLIER FACTOR X AND Y DIRECTION                              2.00000 COVPMR(3)\n"),
              std::string::npos);
    // The index is zero-based while the listing counts from one: [16] is COVPMR(17). It lies
    // beyond the 16 lines of params.txt, so the value comes from the model's files.
    EXPECT_EQ(xcmn->covpmr()[16], 1.0f);   // NPER
    EXPECT_EQ(xcmn->covpmr()[14], -999.0f);  // HNOFLO of the basic package
    // 30 parameters, then 2 + 2 + 3 + 4 + 4 + 3 x 4 words of grid arrays.
    EXPECT_EQ(xcmn->isum, 58);
    EXPECT_FALSE(platform::units().is_connected(81));
}

// The bytes of XCMN's pages that are resident in memory.
std::size_t resident_xcmn_bytes(converter::MasterArray& xcmn) {
    // mincore accepts only a page-aligned address, so the start is rounded down to its page: with
    // 4096-byte pages, address 4112 becomes 4096. The length then grows by the same offset, and
    // the vector needs one byte for each page touched, a partial last page included.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(xcmn.ints(1, 0).data());
    const std::uintptr_t first = begin / page * page;
    const std::uintptr_t end = begin + static_cast<std::uintptr_t>(converter::LENX) * 4;
    std::vector<unsigned char> in_core((end - first + page - 1) / page);
    // On failure the largest possible size is returned, so that the caller's upper bound fails
    // instead of passing without a measurement.
    if (mincore(reinterpret_cast<void*>(first), end - first, in_core.data()) != 0) return SIZE_MAX;
    // Only the lowest bit of each byte reports residency; the other bits are masked off because
    // their content is not defined.
    return page * static_cast<std::size_t>(std::count_if(in_core.begin(), in_core.end(),
                                                         [](unsigned char c) { return (c & 1) != 0; }));
}

// A run uses only the words its model needs, and the next run in the same
// process clears exactly those (and any other slice handed out) at its start.
TEST_F(MainProgramTest, ARunTouchesOnlyItsWordsAndTheNextStartsFromZeros) {
    write_file("arccmd", "plume names.nam params.txt\n");
    run();
    ASSERT_EQ(xcmn->isum, 58);
    const std::int64_t used = xcmn->high_water();
    // isum is the next free word, counted from one, so 58 means that words 1 to 57 are in use.
    EXPECT_EQ(used, 57);
    // The 80 MB array is not brought into memory by a 57-word run (a little
    // slack for huge pages).
    EXPECT_LT(resident_xcmn_bytes(*xcmn), std::size_t{8} << 20);

    // Words left by the run, and a slice far beyond it.
    for (std::int32_t& w : xcmn->ints(1, static_cast<std::size_t>(used))) w = -1;
    // Ten words starting at LENX - 9 end exactly on the last word, LENX, which is why the
    // high-water mark then equals LENX.
    for (std::int32_t& w : xcmn->ints(converter::LENX - 9, 10)) w = 7;
    EXPECT_EQ(xcmn->high_water(), converter::LENX);
    // A run that ends at its first question still starts from zeros.
    run();
    // The first run deleted arccmd, so the second one asks at the keyboard, gets no answer and
    // ends before reading a model. The zeros checked below thus come from the start of the run and
    // not from later steps that overwrite the words.
    EXPECT_NE(screen.str().find("Enter the name of the GIS output"), std::string::npos);
    const auto zero = [](std::span<const std::int32_t> s) {
        return std::all_of(s.begin(), s.end(), [](std::int32_t w) { return w == 0; });
    };
    EXPECT_TRUE(zero(xcmn->ints(1, static_cast<std::size_t>(used))));
    EXPECT_TRUE(zero(xcmn->ints(converter::LENX - 9, 10)));
    // Nothing has been laid out yet, so the next free word is still the first.
    EXPECT_EQ(xcmn->isum, 1);
}

TEST_F(MainProgramTest, DispatchFailureDeletesTheScripts) {
    // Option 1 lies inside the permitted 1 to 8, so the parameters are accepted and the failure
    // comes later, in the step the option selects.
    write_parameters("1");
    write_file("arccmd", "plume names.nam params.txt\n");
    run();
    EXPECT_FALSE(fs::exists("arccrs"));
    const std::string s = screen.str();
    EXPECT_EQ(s.substr(s.size() - abnormal.size()), abnormal);
    // The failing step's own message must stand directly before the program's. The search accepts
    // any name ending in _Subroutine, so the test does not depend on which step gave up.
    EXPECT_NE(s.find("_Subroutine\n" + abnormal), std::string::npos);
}

// A coverage option or orientation outside its table in the parameters
// file ends the run abnormally with a message, before anything is made.
TEST_F(MainProgramTest, OptionOrOrientationOutsideItsTableEndsAbnormally) {
    struct Case {
        const char* option;
        const char* orientation;
        const char* message;
    };
    // One value far above its range and one below it. 2000000000 still fits a 32-bit int, so the
    // message can repeat it digit for digit.
    const Case cases[] = {
        {"2000000000", "0", " Coverage option 2000000000 read from file params.txt lies outside 1 to 8\n"},
        {"5", "-7", " Orientation -7 read from file params.txt lies outside 0 to 6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The screen text accumulates over runs; without clearing it, a search could find the
        // message of the previous case.
        screen.str("");
        write_parameters(c.option, c.orientation);
        write_file("arccmd", "plume names.nam params.txt\n");
        run();
        const std::string s = screen.str();
        // Three parts in a fixed order: the reason, the end of the step that read the parameters,
        // and the end of the program.
        EXPECT_NE(s.find(std::string("\n\n") + c.message + "\n\n Abnormal Termination of Pelpmr_Subroutine\n" +
                         abnormal),
                  std::string::npos)
            << s;
        EXPECT_EQ(s.substr(s.size() - abnormal.size()), abnormal);
        EXPECT_FALSE(fs::exists("arccrs"));
        const std::string text = read_file("korvelin.list");
        EXPECT_NE(text.find(c.message), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - abnormal.size()), abnormal);
    }
}

TEST_F(MainProgramTest, TheListingIsRecreated) {
    // Text that the run must not keep: the listing is written anew, not appended to.
    write_file("korvelin.list", "stale listing\n");
    write_file("arccmd", "plume names.nam params.txt\n");
    run();
    EXPECT_EQ(read_file("korvelin.list").find("stale"), std::string::npos);
}

TEST_F(MainProgramTest, HashOrTwoWordsRunTheMenus) {
    // The keyboard gives no answer: the menus end with status 1.
    for (const char* cmd : {"plume names.nam #\n", "plume names.nam\n"}) {
        write_file("arccmd", cmd);
        // The previous pass deleted the script. Without writing it again, the check at the end of
        // the loop would hold even if the run deleted nothing.
        write_file("arccrs", "x\n");
        screen.str("");
        run();
        const std::string s = screen.str();
        EXPECT_NE(s.find(" ....Prompting for coverage parameters...\n"), std::string::npos) << cmd;
        EXPECT_EQ(s.find(" ....Reading coverage parameters"), std::string::npos) << cmd;
        EXPECT_EQ(s.substr(s.size() - abnormal.size()), abnormal) << cmd;
        EXPECT_FALSE(fs::exists("arccrs")) << cmd;
    }
}

TEST_F(MainProgramTest, EmptyCommandFileEndsAbnormallyAndDeletesTheScripts) {
    // A file without any record is told apart from one holding a blank record: this one reports
    // end-of-file, the blank one only a missing command string.
    write_file("arccmd", "");
    run();
    EXPECT_FALSE(fs::exists("arccmd"));
    EXPECT_FALSE(fs::exists("arccrs"));
    const std::string msg = "\n\n End-of-file; Missing Korvelin command string in file arccmd\n";
    EXPECT_EQ(screen.str(), screen_banner() + " .Parsing Korvelin argument string...\n" + msg + abnormal);
    // The listing gets the same banner-message-end sequence as the screen but without the "
    // .Parsing" line, which goes to the screen alone.
    EXPECT_EQ(read_file("korvelin.list"), listing_banner() + msg + abnormal);
}

TEST_F(MainProgramTest, BlankOrUnsafeCommandStringEndsAbnormally) {
    const struct {
        const char* record;
        // The text must match in full and stand directly before the program's closing message; for
        // a refused name it includes the name as given.
        const char* message;
    } cases[] = {
        {"     \n", " Missing Korvelin command string in file arccmd"},
        {"x/../y names.nam params.txt\n",
         " Coverage name x/../y may hold only letters, digits, '_' and '-', and may not begin with '-'"},
    };
    for (const auto& c : cases) {
        write_file("arccmd", c.record);
        write_file("arccrs", "x\n");
        screen.str("");
        run();
        EXPECT_NE(screen.str().find("\n\n" + std::string(c.message) + "\n" + abnormal), std::string::npos) << c.record;
        EXPECT_FALSE(fs::exists("arccmd"));
        EXPECT_FALSE(fs::exists("arccrs"));
    }
}

TEST_F(MainProgramTest, NameFileFailureTakesTheScriptDeletingPath) {
    // Cuts the name file down to its first entry, so that the reader meets the end of the file
    // while it still needs more names.
    write_file("names.nam", "DIS 11 model.dis\n");
    write_file("arccmd", "plume names.nam params.txt\n");
    run();
    EXPECT_FALSE(fs::exists("arccrs"));
    const std::string s = screen.str();
    const std::string last = "\n\n End-of-file; Missing filenames in file names.nam\n"
                             "\n\n Abnormal Termination of Pelfls_Subroutine\n" + abnormal;
    EXPECT_EQ(s.substr(s.size() - last.size()), last);
    const std::string text = read_file("korvelin.list");
    EXPECT_EQ(text.substr(text.size() - abnormal.size()), abnormal);
}

TEST_F(MainProgramTest, ConsoleQuestionsAskAgainForMissingFiles) {
    // With no arccmd present, each question takes one typed line. A file that does not exist uses
    // up its answer and the same question is asked again, hence five lines for three questions.
    type("plume\nnothere.nam\nnames.nam\nnothere.txt\nparams.txt\n");
    run();
    EXPECT_TRUE(fs::exists("arccrs"));
    const std::string s = screen.str();
    EXPECT_EQ(s.substr(0, screen_banner().size()), screen_banner());
    const std::string questions =
              " Enter the name of the GIS output that will  be created by KORVELIN\n"
              " Enter the name of the KORVELIN NAME file\n"
              " KORVELIN NAME file nothere.nam  does not exist\n"
              " Enter the name of the KORVELIN NAME file\n"
              " Enter the name of the optional KORVELIN batch file\n"
              " KORVELIN BATCH file nothere.txt  does not exist\n"
              " Enter the name of the optional KORVELIN batch file\n"
              " ..Reading KORVELIN Name file names.nam\n";
    EXPECT_EQ(s.substr(screen_banner().size(), questions.size()), questions);
    EXPECT_NE(s.find(" ....Reading coverage parameters...\n"), std::string::npos);
    EXPECT_NE(read_file("korvelin.list").find("COVERAGE PARAMETERS FILE NAME                                       params.txt\n"),
              std::string::npos);
}

TEST_F(MainProgramTest, ConsoleBlankBatchAnswerRunsTheMenus) {
    // The empty third line counts as an answer and selects the menus. Compare the next test, where
    // the input simply ends at that question and the run stops.
    type("plume\nnames.nam\n\n");
    run();
    EXPECT_NE(screen.str().find(" ....Prompting for coverage parameters...\n"), std::string::npos);
    EXPECT_EQ(screen.str().find(" ....Reading coverage parameters"), std::string::npos);
}

TEST_F(MainProgramTest, BadConsoleAnswersEndWithoutDeletingTheScripts) {
    // Covers input that ends at the first, second or third question, answers that begin with a
    // blank, and a character not allowed in a coverage name. A leading blank is refused here,
    // although the command string may begin with blanks.
    for (const char* keys : {"", " plume\n", "plume\n", "plume\n names.nam\n", "plume\nnames.nam\n", "a&b\n"}) {
        type(keys);
        screen.str("");
        run();
        const std::string s = screen.str();
        EXPECT_EQ(s.substr(s.size() - abnormal.size()), abnormal) << keys;
        // Runs started from the keyboard leave the scripts alone even when they fail, unlike runs
        // started from a command file.
        EXPECT_TRUE(fs::exists("arccrs")) << keys;
        const std::string text = read_file("korvelin.list");
        EXPECT_EQ(text.substr(text.size() - abnormal.size()), abnormal) << keys;
    }
}

TEST_F(MainProgramTest, ListingThatCannotBeCreatedStillEndsCleanly) {
    // A directory with the listing's name cannot be replaced by a file, so the run fails while
    // clearing the old listing.
    fs::create_directory("korvelin.list");
    write_file("arccmd", "plume names.nam params.txt\n");
    run();
    // The scripts are deleted as after any failure; the end goes to the
    // screen only.
    EXPECT_FALSE(fs::exists("arccmd"));
    EXPECT_FALSE(fs::exists("arccrs"));
    // The whole screen is compared: the failure comes before the banner, so only the two closing
    // messages appear, the step's and the program's.
    EXPECT_EQ(screen.str(), "\n\n Abnormal Termination of Delete_File_Subroutine\n" + abnormal);
}

}  // namespace

namespace {

// A parameter read from a file may hold any real; taken as an int it is
// truncated and held inside the int range.
TEST(ParameterAsInt, TruncatesAndHoldsTheIntRange) {
    // Converting a float outside the int range, or a NaN, is undefined behaviour in C++, so these
    // inputs need rules of their own: large values stop at the nearest limit and NaN gives 0.
    // Ordinary values are cut towards zero, so -2.9 becomes -2 and not -3.
    const struct {
        float value;
        int expected;
    } cases[] = {{2.9f, 2},          {-2.9f, -2},        {0.0f, 0},
                 {-1.0e30f, INT32_MIN}, {1.0e30f, INT32_MAX}, {std::nanf(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(converter::whole_int(c.value), c.expected) << c.value;
}

}  // namespace
