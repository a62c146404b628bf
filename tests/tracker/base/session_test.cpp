// Start-up of the prompted-input layer, recording a keyboard session into
// the response file and replaying it.
#include <array>

#include "prompt_fixture.hpp"
#include "tracker/base/text_helpers.hpp"

namespace prompts_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;
using namespace tracker;

// A label line gives the label, then how many short help lines follow and how many longer ones
// after those: ":2.1.4 3 5" owns three "Short" and five "More" lines, and ":kis 0 1" has no short
// text. The counts must agree with the lines below them.
const char* kHelp =
    "Help file of the tests\n"
    ":2.1.4 3 5\n"
    "Short one.\nShort two.\nShort three.\n"
    "More one.\nMore two.\nMore three.\nMore four.\nMore five.\n"
    ":kis 0 1\n"
    "more about kis\n";

// The defaulted comparison goes member by member and takes the floats exactly, so a replay must
// turn the recorded text into the very same values.
struct Answers {
    std::string name_file;
    std::int32_t layers = 0;
    std::array<std::int32_t, 3> n{};
    std::array<float, 2> times{};
    // Starts at -1 because yesno answers 0 or 1, so a question that set nothing shows up in the
    // comparison.
    int stop_zone = -1;
    std::string title;
    bool operator==(const Answers&) const = default;
};

// The questions of a small session, asked as the tracker's set-up asks them.
Answers session(Dialogue& dlg) {
    Answers a;
    int batch = 0;
    // Reads the interactive switch, which the next line turns round: 1 (keyboard) becomes batch 0,
    // so opnfil may ask again, while 0 (replay) becomes batch 1, so it stops instead.
    dlg.gparam(ki_interactive, batch);
    batch = 1 - batch;

    dlg.pkrmpt("ENTER THE NAME FILE:");
    // Mode -1 writes the marker but not the answer, since the name may still be wrong. putstr adds
    // the name once opnfil has settled on a file, so "wrong.nam" is never recorded.
    dlg.getstr(a.name_file, -1, "4.2.1");
    int unit = 91;
    opnfil(unit, a.name_file, 1, 97, batch);
    dlg.putstr(a.name_file);
    // One test runs this session several times, so the unit is given back for the next pass.
    platform::units().close(91);

    dlg.pkrmpt("HOW MANY LAYERS?");
    // The limits 1 and 3 make the keyboard answer 5 draw the range message and a second read. This
    // is the one label here with an entry in kHelp.
    dlg.geti(1, std::span(&a.layers, 1), 3, 1, 3, "2.1.4");
    dlg.pkrmpt("ENTER NX NY NZ");
    // The label begins like 2.1.4 but has no entry of its own in kHelp. The recorded marker still
    // carries it, yet the screen offers no help, so a common beginning must not count as a match.
    dlg.geti(3, a.n, 0, 0, 0, "2.1.41");
    dlg.pkrmpt("ENTER TIME AND FACTOR");
    // An empty label gives a marker with blanks in place of the label text.
    dlg.getr(2, a.times, 0, 0.0f, 0.0f, "");
    dlg.yesno("STOP AT ZONE?", a.stop_zone, "2.1.5");
    dlg.pkrmpt("ENTER A TITLE:");
    dlg.getstr(a.title, 0, "2.1.6");
    return a;
}

// The title keeps its two leading blanks and loses the trailing ones. 25.0 is what "2.5E1" must
// give, and the layer count is the accepted 2, not the refused 5.
const Answers kExpected{"names.nam", 2, {4, 5, 6}, {1.5f, 25.0f}, 1, "  My run"};

// The lines are consumed strictly in order, so an extra or missing read anywhere shifts every
// later answer. The first, empty line belongs to the start-up question, which is asked only when
// no argument settles the input source.
const char* kKeyboard =
    "\n"              // kis: no replay file, record
    "wrong.nam\n"     // the name file, mistyped
    "names.nam\n"     // opnfil's own re-prompt
    "?\n5\n2\n"       // help, out of range, accepted
    "4 5\n6\n"        // three values on two lines
    "1.5, 2.5E1\n"
    "yes\ny\n"
    "  My run  \n";

// Only what a replay needs is kept: the help request, the 5 out of range and the refused "yes" are
// absent. Numbers stay as typed, so "4 5" and "6" remain two lines and are read back as two.
const std::string kRecorded =
    "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n"
    "* ENTER THE NAME FILE:\n"
    "@RESPONSE: HELP LABEL = 4.2.1\n"
    "names.nam\n"
    "* HOW MANY LAYERS?\n"
    "@RESPONSE: HELP LABEL = 2.1.4\n"
    "2\n"
    "* ENTER NX NY NZ\n"
    "@RESPONSE: HELP LABEL = 2.1.41\n"
    "4 5\n"
    "6\n"
    "* ENTER TIME AND FACTOR\n"
    "@RESPONSE:          \n"
    "1.5, 2.5E1\n"
    "* STOP AT ZONE?\n"
    "@RESPONSE: HELP LABEL = 2.1.5\n"
    "y\n"
    "* ENTER A TITLE:\n"
    "@RESPONSE: HELP LABEL = 2.1.6\n"
    "  My run\n";

// Adds a restart to the fixture, so that one test can record a response file and then replay it
// from the same directory.
class Session : public PromptTest {
protected:
    // A new run of the program in the same directory.
    void new_run() {
        // The old run is finished before its dialogue is replaced, and the tests compare the
        // recorded file only after this call.
        finish();
        run_->dialogue = tracker::Dialogue{};
        // screen() hands over what was written since its last call. Calling it here drops
        // leftovers, so the next check sees the new run alone.
        screen();
        // With no keyboard text left, a replay that wrongly asked a question could not get an
        // answer from the earlier run.
        keyboard("");
    }
};

TEST_F(Session, KeyboardSessionIsRecordedAndReplays) {
    write_file("names.nam", "MAIN 10 main.dat\n");
    write_file("pltrk.hlp", kHelp);
    keyboard(kKeyboard);
    start({}, true);
    EXPECT_EQ(screen(),
              " PELTRAK Version 3.00 (V3, Release 2, 6-2000)\n"
              " TO READ INPUT FROM AN EXISTING RESPONSE FILE, ENTER FILE NAME:\n"
              " ( <CR> = ENTER DATA INTERACTIVELY )\n");
    EXPECT_EQ(session(dlg()), kExpected);
    // A refused answer brings only its own message, not the whole prompt again. The blank before
    // each line is added on output.
    EXPECT_EQ(screen(),
              " ENTER THE NAME FILE:\n"
              " THE FOLLOWING FILE DOES NOT EXIST:\n"
              " wrong.nam\n"
              " ENTER THE NAME OF AN EXISTING FILE (<CR>=QUIT):\n"
              " HOW MANY LAYERS?\n"
              "  [ ? = Help ]\n"
              " Short one.\n Short two.\n Short three.\n"
              "  [ ?? = More Help ]\n"
              "  --> ENTER A RESPONSE:\n"
              " Enter a value in the range      1 to      3\n"
              " ENTER NX NY NZ\n"
              " ENTER TIME AND FACTOR\n"
              " STOP AT ZONE?\n"
              " Enter Y or N :\n"
              " ENTER A TITLE:\n");
    new_run();
    EXPECT_EQ(read_file("pltrk.rsp"), kRecorded);

    // Replayed from the command line: the same answers, nothing asked, and
    // only the banner on the screen.
    start({"pltrk.rsp"}, true);
    // Naming the file as an argument is enough to switch to replay; its title line carries no
    // BATCH.
    EXPECT_EQ(dlg().keyinp()(ki_interactive), 0);
    EXPECT_EQ(session(dlg()), kExpected);
    EXPECT_EQ(screen(), " PELTRAK Version 3.00 (V3, Release 2, 6-2000)\n");
    new_run();
    EXPECT_EQ(read_file("pltrk.rsp"), kRecorded);  // a replay never writes

    // Replayed as the default file marked BATCH and SILENT: not even the banner.
    std::string edited = kRecorded;
    // The marks stand after the closing bracket of the title line. The mixed case checks that they
    // are recognised in any spelling of upper and lower case.
    edited.insert(edited.find(']') + 1, " batch Silent");
    write_file("pltrk.rsp", edited);
    start({}, true);
    EXPECT_EQ(dlg().keyinp()(ki_silent), 1);
    EXPECT_EQ(session(dlg()), kExpected);
    EXPECT_EQ(screen(), "");
}

TEST_F(Session, WithoutHelpFileMarkersCarryNoLabel) {
    keyboard("3\nn\n");
    start({"i"});
    // The temporary array lives until the end of the full statement, so the span stays valid
    // during the call. The value is not needed, only the record it leaves.
    dlg().geti(1, std::span<std::int32_t>(std::array<std::int32_t, 1>{}.data(), 1), 0, 0, 0,
               "2.1.4");
    int a = -1;
    dlg().yesno("OK?", a, "2.1.5");
    EXPECT_EQ(a, 0);
    new_run();
    EXPECT_EQ(read_file("pltrk.rsp"),
              "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n"
              "@RESPONSE:          \n"
              "3\n"
              "* OK?\n"
              "@RESPONSE:          \n"
              "n\n");
}

// Record modes: a negative mode keeps the answer out; getst2 below -1 keeps
// its marker out too; a negative limit mode keeps a number out.
TEST_F(Session, RecordModes) {
    // One line for each of the five calls below. The file ends with four markers and a single
    // answer, because the third getst2 call leaves no trace at all.
    keyboard("a\nb\nb\nx\n9\n");
    start({"i"});
    std::string t;
    // The choice typed as "a" comes back, and is recorded, as "A". The getstr call further down
    // returns its "x" as typed.
    dlg().getst2(t, 0, "", "A", "B");
    EXPECT_EQ(t, "A");
    dlg().getst2(t, -1, "", "A", "B");
    dlg().getst2(t, -2, "", "A", "B");
    EXPECT_EQ(t, "B");
    dlg().getstr(t, -1, "");
    EXPECT_EQ(t, "x");
    std::int32_t v = 0;
    // The negative mode affects the recording alone: the 9 still reaches the caller, and the
    // marker is still written.
    dlg().geti(1, std::span(&v, 1), -1, 0, 0, "");
    EXPECT_EQ(v, 9);
    new_run();
    EXPECT_EQ(read_file("pltrk.rsp"),
              "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n"
              "@RESPONSE:          \n"
              "A\n"
              "@RESPONSE:          \n"
              "@RESPONSE:          \n"
              "@RESPONSE:          \n");
}

TEST_F(Session, DefaultFileWithoutBatchIsRecordedOverFromItsStart) {
    std::string old = "@[old title]\n";
    // Makes the old file far longer than the new recording, so any part not cut off would show at
    // the end.
    for (int k = 0; k < 50; ++k) old += "* an old prompt line of some length\n@RESPONSE:\n1\n";
    write_file("pltrk.rsp", old);
    // The empty line answers the start-up question, which is asked because the title has no BATCH
    // mark. The 4 is for geti.
    keyboard("\n4\n");
    start({});
    EXPECT_EQ(dlg().keyinp()(ki_interactive), 1);
    EXPECT_EQ(dlg().keyinp()(ki_recording), 1);
    EXPECT_EQ(read_file("pltrk.rsp"), "");  // cut at once: no stale tail, however the run ends
    std::int32_t v = 0;
    dlg().geti(1, std::span(&v, 1), 0, 0, 0, "");
    new_run();
    EXPECT_EQ(read_file("pltrk.rsp"),
              "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n@RESPONSE:          \n4\n");
}

TEST_F(Session, ArgumentIForcesKeyboardOverABatchFile) {
    write_file("pltrk.rsp", "@[x] BATCH\n@RESPONSE:\n1\n");
    // Without an argument the BATCH mark would start a replay. The letter works in upper case here
    // and in lower case in the tests above.
    start({"I"}, true);
    EXPECT_EQ(dlg().keyinp()(ki_interactive), 1);
    EXPECT_EQ(dlg().keyinp()(ki_recording), 1);
    // No start-up question, just the banner.
    EXPECT_EQ(screen(), " PELTRAK Version 3.00 (V3, Release 2, 6-2000)\n");
    new_run();
    EXPECT_EQ(read_file("pltrk.rsp"), "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n");
}

TEST_F(Session, CommandLineFileReplaysWithoutBatchAndIsCutTo20) {
    // The file name has 20 letters, a to t, while the argument has 23, a to w. The file is found
    // only if the argument is cut to its first 20.
    write_file("abcdefghijklmnopqrst", "@[mine] silent\n* Q\n@RESPONSE:\n42\n");
    start({"abcdefghijklmnopqrstuvw"}, true);
    EXPECT_EQ(response_name_, "abcdefghijklmnopqrst");
    EXPECT_EQ(dlg().keyinp()(ki_interactive), 0);
    EXPECT_EQ(dlg().keyinp()(ki_silent), 1);
    EXPECT_EQ(screen(), "");
    std::int32_t v = 0;
    dlg().geti(1, std::span(&v, 1), 0, 0, 0, "");
    EXPECT_EQ(v, 42);
}

TEST_F(Session, CommandLineFileWithoutMarkIsReplayedNeverOverwritten) {
    // There is no title line at all. The first line is passed over like a prompt, and the answer
    // is still found after the marker.
    const std::string mine = "my answers\n@RESPONSE:\n17\n";
    write_file("answers.txt", mine);
    start({"answers.txt"});
    EXPECT_EQ(dlg().keyinp()(ki_interactive), 0);
    EXPECT_EQ(dlg().keyinp()(ki_recording), 0);
    std::int32_t v = 0;
    dlg().geti(1, std::span(&v, 1), 0, 0, 0, "");
    EXPECT_EQ(v, 17);
    new_run();
    EXPECT_EQ(read_file("answers.txt"), mine);
}

TEST_F(Session, ReplayFileNamedAtTheKeyboard) {
    write_file("old.rsp", "@[old] BATCH SILENT\n@RESPONSE:\n5\n");
    // Leading blanks before the typed name are dropped, otherwise the file would not be found.
    keyboard("  old.rsp\n");
    start({}, true);
    EXPECT_EQ(dlg().keyinp()(ki_interactive), 0);
    EXPECT_EQ(dlg().keyinp()(ki_silent), 0);  // its first line is not examined
    std::int32_t v = 0;
    dlg().geti(1, std::span(&v, 1), 0, 0, 0, "");
    EXPECT_EQ(v, 5);
    // Answers come from the named file, so no recording under the default name is begun.
    EXPECT_FALSE(std::filesystem::exists("pltrk.rsp"));
}

TEST_F(Session, StartUpStops) {
    struct Case {
        std::vector<std::string> args;
        std::string keyboard;
        std::string screen;
    };
    // A missing file stops the run in both cases, but with different text: one line for an
    // argument, and the name of the file for a keyboard answer. Both stops carry status 0.
    for (const Case& c : {Case{{"missing.rsp"}, "", " ERROR OPENING RESPONSE FILE. STOP.\n"},
                          Case{{}, "gone.rsp\n",
                               " TO READ INPUT FROM AN EXISTING RESPONSE FILE, ENTER FILE NAME:\n"
                               " ( <CR> = ENTER DATA INTERACTIVELY )\n"
                               " THE FOLLOWING FILE DOES NOT EXIST:\n"
                               " gone.rsp\n"}}) {
        // Clears the dialogue and screen left by the previous case, which ended in the middle of
        // start-up.
        new_run();
        keyboard(c.keyboard);
        auto stop = catch_stop([&] { start(c.args); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(screen(), c.screen);
    }
}

TEST_F(Session, Pksrch) {
    // Starts with a value so that the missing file is seen to clear it, not just to leave it
    // alone.
    std::string dir = "x";
    pksrch(88, dir);
    EXPECT_EQ(dir, "");
    write_file("pksearch", "");
    pksrch(88, dir);
    EXPECT_EQ(dir, "");
    // Only the first line counts, and its trailing blanks are removed.
    write_file("pksearch", "/opt/help/   \nsecond\n");
    pksrch(88, dir);
    EXPECT_EQ(dir, "/opt/help/");
    EXPECT_FALSE(platform::units().is_connected(88));
}

TEST_F(Session, PutscrIsQuietedBySilent) {
    dlg().putscr("progress line   ");
    dlg().sparam(ki_silent, 1);
    dlg().putscr("not shown");
    EXPECT_EQ(screen(), " progress line\n");
}

// When 100 lines pass without a marker the question counts as not marked
// and the next line is its answer.
TEST_F(Session, StripGivesUpAfterItsLineLimit) {
    std::string body = "@[t]\n";  // the title line counts among the 100
    for (int k = 0; k < 99; ++k) body += "* prompt (?)\n";
    write_file("long.rsp", body + "8\n");
    start({"long.rsp"});
    std::int32_t v = 0;
    dlg().geti(1, std::span(&v, 1), 0, 0, 0, "");
    EXPECT_EQ(v, 8);
    EXPECT_EQ(screen(), "");
}

TEST_F(Session, GparamSparamAndNamarg) {
    dlg().sparam(3, 7);
    int v = 0;
    dlg().gparam(3, v);
    EXPECT_EQ(v, 7);
    // Index 9 is ignored by sparam and gparam alike, so v keeps its -4 below.
    dlg().sparam(9, 5);
    dlg().sparam(0, 5);
    v = -4;
    dlg().gparam(9, v);
    EXPECT_EQ(v, -4);
    std::string a = "x";
    // With no arguments the string is cleared; with several, just the first is handed over.
    dlg().namarg(a);
    EXPECT_EQ(a, "");
    dlg().set_command_line({"first", "second"});
    dlg().namarg(a);
    EXPECT_EQ(a, "first");
}

}  // namespace
}  // namespace prompts_test
