// The question routines at the keyboard and in a replay, with limits, the
// disabled choices and the replay failures.
#include <array>

#include "prompt_fixture.hpp"

namespace prompts_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;
using namespace tracker;

class Questions : public PromptTest {
protected:
    // A keyboard run, recording into pltrk.rsp.
    void keyboard_run(const std::string& typed) {
        // The screen is emptied last, so that a test compares only what its own questions print
        // and not the output of the start.
        start({"i"});
        keyboard(typed);
        screen();
    }
    // A replay of `body` (the lines after the title line).
    void replay(const std::string& body, const std::string& typed = "") {
        // The first line stands in for the title line, so `body` begins with the first question.
        write_file("answers.rsp", "@[test]\n" + body);
        start({"answers.rsp"});
        keyboard(typed);
        screen();
    }
    // Ends the run, because the file is read back only after its unit is closed; no question can
    // follow. The title line is cut off at the first line end.
    std::string recorded() {
        finish();
        const std::string all = read_file("pltrk.rsp");
        return all.substr(all.find('\n') + 1);
    }
    std::int32_t one(int limit, int lo, int hi, const char* label = "2.1.4") {
        // The odd starting value makes an answer that was never stored show up in the comparison.
        std::int32_t v = -99;
        dlg().geti(1, std::span(&v, 1), limit, lo, hi, label);
        return v;
    }
};

TEST_F(Questions, GetiValuesAcrossLinesAreRecordedPerLine) {
    // Three values are wanted: "4 5" gives two, the blank line is passed over, and "6 7" gives the
    // third while its 7 is dropped. The recording keeps the used lines whole, so the 7 is still in
    // it, but the blank line is not.
    keyboard_run("4 5\n\n6 7\n");
    std::array<std::int32_t, 3> v{};
    dlg().geti(3, v, 0, 0, 0, "");
    EXPECT_EQ(v, (std::array<std::int32_t, 3>{4, 5, 6}));
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(recorded(), "@RESPONSE:          \n4 5\n6 7\n");
}

TEST_F(Questions, GetiKeyboardLimitsAndBadEntries) {
    struct Case {
        int limit, lo, hi;
        std::string typed;
        std::int32_t value;
        std::string screen;
    };
    const std::string illegal = "  Illegal data entry. Enter the last line again:\n\n";
    // The first number picks the check: 0 none, 1 lower limit, 2 upper limit, 3 both. A blank line
    // is never an answer: under limit 3 it brings the range message, under limit 0 the next line
    // is read silently. The limits themselves are accepted, as 10 is for "> or = 10".
    for (const Case& c : {
             Case{3, 1, 3, "5\n2\n", 2, " Enter a value in the range      1 to      3\n"},
             Case{3, 1, 3, "\n3\n", 3, " Enter a value in the range      1 to      3\n"},
             Case{0, 0, 0, "\n   \n7\n", 7, ""},
             Case{1, 10, 0, "9\n10\n", 10, " Enter a value > or =     10\n"},
             Case{2, 0, -3, "0\n-1000000\n", -1000000, " Enter a value < or =     -3\n"},
             Case{0, 0, 0, "abc\n12x\n,5\n5\n", 5, illegal + illegal + illegal},
             Case{3, 1, 3, "2 9\n", 2, ""},  // the rest of the line is not read
         }) {
        SCOPED_TRACE(c.typed);
        keyboard_run(c.typed);
        EXPECT_EQ(one(c.limit, c.lo, c.hi), c.value);
        EXPECT_EQ(screen(), c.screen);
        finish();
    }
}

TEST_F(Questions, GetrKeyboardLimitsAndRecording) {
    // 0.5 is below the limit 1.0 and is refused, so only the accepted "1.5E0" reaches the
    // recording.
    keyboard_run("0.5\n1.5E0\n");
    float v = 0.0f;
    dlg().getr(1, std::span(&v, 1), 1, 1.0f, 0.0f, "");
    EXPECT_EQ(v, 1.5f);
    EXPECT_EQ(screen(), " Enter a value > or =  1.00000    \n");
    std::array<float, 2> w{};
    // Fresh typing within the same run, so both questions end up in one recording.
    keyboard("-2.5\n1e3, 7\n");
    dlg().getr(2, w, 0, 0.0f, 0.0f, "");
    EXPECT_EQ(w, (std::array<float, 2>{-2.5f, 1000.0f}));
    EXPECT_EQ(recorded(), "@RESPONSE:          \n1.5E0\n@RESPONSE:          \n-2.5\n1e3, 7\n");
}

TEST_F(Questions, ReplayedAnswers) {
    // The answers are used up in file order, so the calls below must ask in the same order. An "@"
    // ends the answer on its line, as in "25  @ the usual", and a line that begins with "@" is
    // passed over between values, so 4 and "5 6" together fill three integers.
    replay("* Q\n@RESPONSE: HELP LABEL = 2.1.4\n25  @ the usual\n"
           "* THREE\n@RESPONSE:\n4\n@ a comment line\n5 6\n"
           "* REALS\n@RESPONSE:\n2.5 \n@\n1.0E2\n"
           "* A LINE\n@RESPONSE:\n  my title @ note\n"
           "* YES?\n@RESPONSE:\ny\n");
    EXPECT_EQ(one(3, 1, 30), 25);
    std::array<std::int32_t, 3> v{};
    dlg().geti(3, v, 0, 0, 0, "");
    EXPECT_EQ(v, (std::array<std::int32_t, 3>{4, 5, 6}));
    std::array<float, 2> r{};
    dlg().getr(2, r, 0, 0.0f, 0.0f, "");
    EXPECT_EQ(r, (std::array<float, 2>{2.5f, 100.0f}));
    std::string t;
    dlg().getstr(t, 0, "");
    // Leading blanks belong to the text; the blank before the "@" does not.
    EXPECT_EQ(t, "  my title");
    int yes = -1;
    dlg().yesno("YES?", yes, "");
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(screen(), "");
}

// A replayed value out of its limits stops the run with the limit message,
// the routine's lines and the help label, on the screen and, since nobody
// watches the screen of a replay, on the listing too.
TEST_F(Questions, ReplayFailuresStopWithMessageAndLabel) {
    struct Case {
        std::string answer;
        bool real;
        std::string text;
    };
    // Out-of-range answers (5 and 3.5 against 1 to 3) print the limit message first, while
    // unreadable ones go straight to the routine's error. The texts of GETI and GETR differ in
    // detail and are compared exactly.
    for (const Case& c : {
             Case{"5", false,
                  " Enter a value in the range      1 to      3\n"
                  "  ROUTINE (GETI) : ERROR READING RESPONSE FILE. \n"
                  "                   VALUE OUT OF SPECIFIED RANGE. STOP.\n"
                  " 2.1.4\n"},
             Case{"x5", false, "  ROUTINE (GETI) : ERROR READING RESPONSE FILE. STOP.\n 2.1.4\n"},
             Case{",5", false, "  ROUTINE (GETI) : ERROR READING RESPONSE FILE. STOP.\n 2.1.4\n"},
             Case{"3.5", true,
                  " Enter a value in the range  1.00000     to  3.00000    \n"
                  "  ROUTINE (GETR) : ERROR READING RESPONSE FILE. STOP.\n"
                  "                   VALUE OUT OF SPECIFIED RANGE. STOP.\n"
                  " 2.1.4\n"},
             Case{"1..5", true, " ROUTINE (GETR) : ERROR READING RESPONSE FILE. STOP.\n 2.1.4\n"},
         }) {
        SCOPED_TRACE(c.answer);
        replay("* Q\n@RESPONSE: HELP LABEL = 2.1.4\n" + c.answer + "\n");
        // Unit 97 is the listing unit that the fixture sets in the run state. Each case replaces
        // the file, so the comparison below sees one message only.
        platform::units().open(97, {"summary.pel", platform::Status::replace});
        auto stop = catch_stop([&] {
            if (c.real) {
                float v = 0.0f;
                dlg().getr(1, std::span(&v, 1), 3, 1.0f, 3.0f, "2.1.4");
            } else {
                one(3, 1, 3);
            }
        });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(screen(), c.text);
        finish();
        EXPECT_EQ(read_file("summary.pel"), c.text);
        // The stop left the dialogue in the middle of a replay; a new one lets the next case start
        // afresh.
        run_->dialogue = tracker::Dialogue{};
    }
}

TEST_F(Questions, ReplayChoiceAndEndOfFile) {
    replay("@RESPONSE:\nmaybe\n");
    std::string t;
    // "maybe" is neither of the two allowed choices, so the replay stops instead of asking again.
    auto stop = catch_stop([&] { dlg().getst2(t, 0, "", "Y", "N"); });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(screen(), "  ROUTINE (GETST2) : INVALID CHARACTER RESPONSE. STOP.\n");
    finish();
    run_->dialogue = tracker::Dialogue{};

    // The file ends right after a marker: the input layer's error.
    replay("* Q\n@RESPONSE:\n");
    // The nonzero status tells this stop from those for a wrong answer or a missing marker, which
    // end with 0.
    auto eof = catch_stop([&] { one(0, 0, 0); });
    ASSERT_TRUE(eof);
    EXPECT_NE(eof->status(), 0);
    finish();
    run_->dialogue = tracker::Dialogue{};

    // No marker where one is expected.
    replay("* Q\n@RESPONSE:\n1\n* NEXT\n");
    // The first question takes the 1; the second finds only the prompt line "* NEXT" and then the
    // end of the file.
    EXPECT_EQ(one(0, 0, 0), 1);
    auto missing = catch_stop([&] { one(0, 0, 0); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status(), 0);
    EXPECT_EQ(screen(), "  ROUTINE <STRIP> : ERROR READING RESPONSE FILE. STOP.\n");
}

// "(?)" on a marker after its prompt lines asks that question at the
// keyboard, refusing the DISABLED choices; without a prompt line before it
// the marker is replayed as usual.
TEST_F(Questions, MarkedQuestionIsAskedAtTheKeyboard) {
    // The typed 2 and 3 are refused as disabled and 1 is taken. The stored answer "3" is skipped,
    // or else the second question would meet it before its own marker. The prompt lines are shown
    // without their "@" note.
    replay("* CHOOSE AN OPTION @ editor's note\n"
           "* 1, 2 OR 3\n"
           "@RESPONSE: HELP LABEL = 2.1.4 (?) disabled 2 3\n"
           "3\n"
           "@RESPONSE: (?)\n"
           "7\n",
           "2\n3\n1\n");
    EXPECT_EQ(one(3, 1, 3), 1);
    EXPECT_EQ(screen(),
              "  CHOOSE AN OPTION\n"
              "  1, 2 OR 3\n"
              " Choice  2 is not available. Choose again.\n"
              " Choice  3 is not available. Choose again.\n");
    // No prompt line stands between the stored 3 and this marker, so the stored 7 is replayed and
    // nothing is shown.
    EXPECT_EQ(one(0, 0, 0), 7);
    EXPECT_EQ(screen(), "");
    // All three typed lines were used, and the second question took nothing from the keyboard.
    EXPECT_EQ(keyboard_.peek(), std::char_traits<char>::eof());
}

TEST_F(Questions, MarkedTextAndChoiceQuestions) {
    // The stored "old" and "y" give way to the typed answers, and the small "n" comes back as the
    // capital choice "N".
    replay("* NAME?\n@RESPONSE: (?)\nold\n* Y OR N\n@RESPONSE: (?)\ny\n", "new name\nn\n");
    std::string t;
    dlg().getstr(t, 0, "");
    EXPECT_EQ(t, "new name");
    dlg().getst2(t, 0, "", "Y", "N");
    EXPECT_EQ(t, "N");
    EXPECT_EQ(screen(), "  NAME?\n  Y OR N\n");
}

TEST_F(Questions, Limits) {
    struct Case {
        int mode;
        int value;
        int violated;
        std::string text;
    };
    // The limits are 1 and 5 throughout. Values equal to a limit pass, and the negative mode -3
    // checks nothing, so 0 passes there although mode 3 refuses it.
    for (const Case& c : {Case{0, 99, 0, ""}, Case{1, 0, 1, " Enter a value > or =      1\n"},
                          Case{1, 1, 0, ""}, Case{2, 6, 1, " Enter a value < or =      5\n"},
                          Case{3, 5, 0, ""},
                          Case{3, 0, 1, " Enter a value in the range      1 to      5\n"},
                          Case{-3, 0, 0, ""}}) {
        // Starting from -1 shows that limi also writes the 0 when no limit is broken.
        int violated = -1;
        limi(c.mode, c.value, 1, 5, violated);
        EXPECT_EQ(violated, c.violated);
        EXPECT_EQ(screen(), c.text);
    }
    int violated = -1;
    // 1.0E7 lies above 12345.6. Reals are printed in fixed-width fields with six significant
    // digits, so the minus sign of -0.500000 directly follows the word "range".
    limr(3, 1.0E7f, -0.5f, 12345.6f, violated);
    EXPECT_EQ(violated, 1);
    EXPECT_EQ(screen(), " Enter a value in the range-0.500000     to  12345.6    \n");
}

}  // namespace
}  // namespace prompts_test
