// Text helpers and the checked open.
#include <array>

#include "prompt_fixture.hpp"
#include "tracker/base/text_helpers.hpp"

namespace prompts_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;
using tracker::chop;
using tracker::opnfil;

// Leading and inner blanks count. "  a b   " has eight characters, three of them trailing blanks,
// which leaves 5.
TEST(Chop, LengthWithoutTrailingBlanks) {
    EXPECT_EQ(chop(""), 0);
    EXPECT_EQ(chop("     "), 0);
    EXPECT_EQ(chop("abc"), 3);
    EXPECT_EQ(chop("  a b   "), 5);
}

TEST(Upcase, LettersOnly) {
    // In ASCII the signs ` and { stand just outside a-z, and @ and [ just outside A-Z, so a range
    // test that is off by one would change one of them.
    std::string t = "head(binary) 9x_z-AZ az{`@[";
    tracker::upcase(t);
    EXPECT_EQ(t, "HEAD(BINARY) 9X_Z-AZ AZ{`@[");
}

TEST(Zero, WholeProductOnly) {
    std::array<float, 7> r{1, 2, 3, 4, 5, 6, 7};
    // Clears 2 * 3 * 1 = 6 elements from the front and must leave the seventh alone, although the
    // array has room for it. The call below clears 2 * 2 * 2 = 8, the whole array.
    tracker::zero(r, 2, 3, 1);
    EXPECT_EQ(r, (std::array<float, 7>{0, 0, 0, 0, 0, 0, 7}));
    std::array<std::int32_t, 8> i{1, 2, 3, 4, 5, 6, 7, 8};
    tracker::zero(i, 2, 2, 2);
    EXPECT_EQ(i, (std::array<std::int32_t, 8>{}));
}

class Ureadi : public PromptTest {
protected:
    // Writes the text to a file, connects it to unit 30 and returns n values. Unit 97 is passed as
    // the listing for error messages. The unit stays connected afterwards, and a test may call
    // this again.
    std::vector<std::int32_t> read(const std::string& text, int n) {
        write_file("in.dat", text);
        platform::units().open(30, {"in.dat", platform::Status::old_file});
        // The -99 marks an element that was never filled, which a zero would hide.
        std::vector<std::int32_t> v(static_cast<std::size_t>(n), -99);
        tracker::ureadi(v, n, 30, 97);
        return v;
    }
};

TEST_F(Ureadi, ValuesAcrossLinesAndEmptyLines) {
    EXPECT_EQ(read("1 2\n3 4 5\n", 5), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    // An empty line is passed over and gives no zeros, and a comma separates values as well as a
    // blank does.
    EXPECT_EQ(read("1 2\n\n3,4 5\n", 5), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(Ureadi, RestOfLineNotReadAgain) {
    write_file("in.dat", "7 8 9\n10\n");
    platform::units().open(30, {"in.dat", platform::Status::old_file});
    std::vector<std::int32_t> v(2);
    // Takes 7 and 8 and leaves the 9 behind. The next call starts on a new line, so it gets 10 and
    // not the 9.
    tracker::ureadi(v, 2, 30, 97);
    EXPECT_EQ(v, (std::vector<std::int32_t>{7, 8}));
    // first(1) is a view of the same vector, so the new value replaces the 7 in v[0].
    tracker::ureadi(std::span(v).first(1), 1, 30, 97);
    EXPECT_EQ(v[0], 10);
}

TEST_F(Ureadi, NoValuesStillTakesOneLine) {
    write_file("in.dat", "1\n2\n");
    platform::units().open(30, {"in.dat", platform::Status::old_file});
    std::vector<std::int32_t> v(1);
    // A count of 0 stores nothing but still uses up the line with the 1, so the next call reads
    // the 2.
    tracker::ureadi(v, 0, 30, 97);
    tracker::ureadi(v, 1, 30, 97);
    EXPECT_EQ(v[0], 2);
}

TEST_F(Ureadi, ValueEndingInLastColumnIsKeptWhole) {
    // 130 blanks put the digits in columns 131 to 133. A line cut one column early would give 12.
    std::string line(130, ' ');
    line += "123";  // columns 131-133
    EXPECT_EQ(read(line + "\n", 1), (std::vector<std::int32_t>{123}));
}

TEST_F(Ureadi, BadWordStopsAndEndOfFileIsInputError) {
    // The conversion message goes to the listing, so the unit is connected before the read that
    // fails.
    platform::units().open(97, {"list.txt", platform::Status::replace});
    auto stop = catch_stop([&] { read("1 x2\n", 2); });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status(), 0);
    // Closed before the file is read back, so that the whole message is on disk.
    platform::units().close(97);
    EXPECT_NE(read_file("list.txt").find("ERROR CONVERTING \"x2\" TO AN INTEGER"),
              std::string::npos);
    // The stop left unit 30 connected to the bad file, so it is released before read() opens it
    // again.
    platform::units().close(30);
    // Two values are wanted but the file holds one, so the search for the second meets the end of
    // the file. That stop has a status other than 0, unlike the stop for a bad word.
    auto eof = catch_stop([&] { read("1\n", 2); });
    ASSERT_TRUE(eof);
    EXPECT_NE(eof->status(), 0);
}

// The third argument of opnfil selects the kind of open: 1 wants an existing file, 2 a new one, 3
// a scratch file, and 4 takes either. Another value, such as 5, is an error. The last argument is
// 0 when a keyboard user can be asked again and 1 in a replay.
class Opnfil : public PromptTest {};

TEST_F(Opnfil, KeyboardReprompt) {
    write_file("good.dat", "x\n");
    // The first answer is missing too, which shows that the question is repeated until a name
    // fits. The caller's string then holds the name that was opened.
    keyboard("bad2.dat\ngood.dat\n");
    int unit = 40;
    std::string name = "bad1.dat";
    opnfil(unit, name, 1, 97, 0);
    EXPECT_EQ(name, "good.dat");
    EXPECT_EQ(platform::units().read_line(40), "x");
    EXPECT_EQ(screen(),
              " THE FOLLOWING FILE DOES NOT EXIST:\n"
              " bad1.dat\n"
              " ENTER THE NAME OF AN EXISTING FILE (<CR>=QUIT):\n"
              " THE FOLLOWING FILE DOES NOT EXIST:\n"
              " bad2.dat\n"
              " ENTER THE NAME OF AN EXISTING FILE (<CR>=QUIT):\n");
}

TEST_F(Opnfil, KeyboardBlankAnswerStops) {
    write_file("old.dat", "x\n");
    // An answer of blanks alone counts as a bare return, which means quit.
    keyboard("   \n");
    int unit = 40;
    std::string name = "old.dat";
    auto stop = catch_stop([&] { opnfil(unit, name, 2, 97, 0); });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(screen(),
              " THE FOLLOWING FILE ALREADY EXISTS:\n"
              " old.dat\n"
              " ENTER THE NAME OF A NEW FILE (<CR>=QUIT):\n");
    EXPECT_FALSE(platform::units().is_connected(40));
}

// In a replay run nobody answers: the stop is written to the listing (when
// connected) and to the screen, and the keyboard is never read.
TEST_F(Opnfil, ReplayStopsWithMessageOnListingAndScreen) {
    struct Case {
        int kind;
        const char* name;
        bool listing;
        const char* line;
    };
    write_file("there.dat", "x\n");
    for (const Case& c : {Case{1, "gone.dat", true, " FILE DOES NOT EXIST: gone.dat\n"},
                          Case{1, "gone.dat", false, " FILE DOES NOT EXIST: gone.dat\n"},
                          Case{2, "there.dat", true, " FILE ALREADY EXISTS: there.dat\n"}}) {
        SCOPED_TRACE(c.line);
        // Removes the listing of the case before, so that what is read below comes from this one.
        std::remove("list.txt");
        if (c.listing) platform::units().open(97, {"list.txt", platform::Status::replace});
        // For kind 1 this answer would name a file that exists, so a wrongly asked question would
        // succeed and no stop would come.
        keyboard("there.dat\n");
        int unit = 40;
        std::string name = c.name;
        auto stop = catch_stop([&] { opnfil(unit, name, c.kind, 97, 1); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(screen(), c.line);
        // The read position is still 0, so not one character was taken.
        EXPECT_EQ(keyboard_.tellg(), 0);
        platform::units().close(97);
        if (c.listing) {
            EXPECT_EQ(read_file("list.txt"), c.line);
        }
    }
}

TEST_F(Opnfil, NegativeUnitOpensUnformatted) {
    {
        platform::units().open(41, {"bin.dat", platform::Status::replace,
                                    platform::Form::unformatted});
        const std::array<std::byte, 4> b{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
        platform::units().write_record(41, b);
        platform::units().close(41);
    }
    // The minus sign asks for an unformatted open. opnfil turns the caller's variable into the
    // plain unit number, 42, which later calls must use.
    int unit = -42;
    std::string name = "bin.dat";
    opnfil(unit, name, 1, 97, 0);
    EXPECT_EQ(unit, 42);
    EXPECT_EQ(platform::units().inquire(42).form, platform::Form::unformatted);
    // The record written above has four bytes, so its size comes back as 4 only if the file is
    // read in the unformatted form.
    EXPECT_EQ(platform::units().record_size(42), 4);
    // A file already connected unformatted stays unformatted when opened again.
    int unit2 = 42;
    // The unit number is positive this time, so the form can come only from the connection that is
    // already there.
    opnfil(unit2, name, 1, 97, 0);
    EXPECT_EQ(platform::units().inquire(42).form, platform::Form::unformatted);
    EXPECT_EQ(platform::units().record_size(42), 4);
}

TEST_F(Opnfil, ExistingOrNewIsRewrittenFromItsStart) {
    write_file("out.txt", "an old line that is long\nsecond old line\nthird\n");
    int unit = 45;
    std::string name = "out.txt";
    opnfil(unit, name, 4, 97, 1);
    // Nothing written yet and the run ends badly: no old line survives.
    EXPECT_EQ(read_file("out.txt"), "");
    platform::units().write_line(45, "new");
    // The unit is still connected, so the line is pushed out before the file is read from outside.
    platform::units().flush_all();
    EXPECT_EQ(read_file("out.txt"), "new\n");
    platform::units().close(45);
    EXPECT_EQ(read_file("out.txt"), "new\n");
    // A missing file is created.
    int unit2 = 46;
    std::string fresh = "fresh.txt";
    opnfil(unit2, fresh, 4, 97, 1);
    platform::units().close(46);
    EXPECT_TRUE(std::filesystem::exists("fresh.txt"));
}

TEST_F(Opnfil, ScratchAndBadKind) {
    int unit = 47;
    std::string name = "ignored";
    opnfil(unit, name, 3, 97, 0);
    EXPECT_TRUE(platform::units().is_connected(47));
    // A scratch file does not use the given name, so no file of that name appears.
    EXPECT_FALSE(std::filesystem::exists("ignored"));

    platform::units().open(97, {"list.txt", platform::Status::replace});
    // The unknown kind ends the run in both modes, without a question even when a keyboard user is
    // there.
    for (int batch : {0, 1}) {
        int u = 12;
        auto stop = catch_stop([&] { opnfil(u, name, 5, 97, batch); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(screen(), " ERROR OPENING FILE TO UNIT  12\n");
    }
    platform::units().close(97);
    EXPECT_EQ(read_file("list.txt"),
              " ERROR OPENING FILE TO UNIT  12\n ERROR OPENING FILE TO UNIT  12\n");

    // A failed open of the listing unit itself: the screen still gets the line.
    platform::units().open(97, {"list.txt", platform::Status::replace});
    // A directory cannot be opened for writing as a file, which makes the open fail although kind
    // 4 accepts existing names.
    std::filesystem::create_directory("adir");
    int listing = 97;
    std::string dir_name = "adir";
    auto stop = catch_stop([&] { opnfil(listing, dir_name, 4, 97, 0); });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(screen(), " ERROR OPENING FILE TO UNIT  97\n");
}

}  // namespace
}  // namespace prompts_test
