// The coverage parameters file.
#include <string>
#include <vector>

#include "converter/framework/parameters_file.hpp"
#include "converter_fixture.hpp"

namespace {

using converter::pelpmr;
using converter_testing::banner;
using testing_support::write_file;

// The tests share one path: run() writes the lines to params.txt, opens the listing and hands cov
// to pelpmr. cov is not cleared between runs, so a slot that a run does not fill keeps what was
// there before.
class ParametersTest : public converter_testing::ConverterTest {
protected:
    int run(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        write_file("params.txt", text);
        open_listing();
        name = "params.txt";
        return pelpmr(lu, name, cov);
    }
    // Slots count from 1, as the lines of the file do: slot(1) is cov[0] and slot(16) is cov[15].
    // A k of 0 would wrap to a huge index.
    float slot(int k) const { return cov[static_cast<std::size_t>(k - 1)]; }
    std::string name;
    // Thirty zeros are more than the sixteen slots read from the file, which leaves room to detect
    // a write past slot 16.
    std::vector<float> cov = std::vector<float>(30, 0.0f);
};

// Lines 1 to 16 as the menus write them: value in 15 columns, a blank, label.
std::vector<std::string> file_of(const std::vector<std::string>& values) {
    std::vector<std::string> lines;
    // The value is right-justified: "6" gets 14 blanks in front. It must not exceed 15 characters,
    // because the unsigned subtraction would wrap and the string constructor would throw.
    for (const std::string& v : values) lines.push_back(std::string(15 - v.size(), ' ') + v + " label text");
    return lines;
}

// Labels in the messages are blank-filled to 80 characters. A longer s would wrap the unsigned
// subtraction, as in file_of.
std::string pad80(const std::string& s) { return s + std::string(80 - s.size(), ' '); }

TEST_F(ParametersTest, ReadsTheSixteenSlotsAndReplacesNonPositiveMultipliers) {
    cov[16] = 4.0f;  // NPER, set before by the main program
    cov[25] = 9.0f;
    ASSERT_EQ(run(file_of({"-2.7", "6", "0.00000", "-2.50000", "-30.00000", "100.5", "-200.25", "0.0", "-1.0",
                           "4", "2", "1402.9", "3.9", "2", "-999.0", "-1.0E+30"})),
              0);
    // Slots 3, 4, 8 and 9 are the multipliers: 0, -2.5, 0 and -1 become 1, while -30 in slot 5 and
    // -200.25 in slot 7 stay negative. Slots 1, 12 and 13 drop their fractions toward zero, so
    // -2.7 gives -2 and 1402.9 gives 1402.
    const std::vector<float> expected = {-2, 6, 1, 1, -30, 100.5f, -200.25f, 1, 1, 4, 2, 1402, 3, 2, -999, -1.0e30f};
    for (int k = 1; k <= 16; ++k) EXPECT_EQ(slot(k), expected[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(slot(17), 4.0f);
    EXPECT_EQ(slot(26), 9.0f);
    EXPECT_EQ(screen.str(), "");
    EXPECT_EQ(listing(), banner("BATCH FILE MODULE", 49, 0, 3));
    EXPECT_FALSE(platform::units().is_connected(converter::parameters_unit));
}

TEST_F(ParametersTest, OptionDecidesHowLinesOneAndTwelveAreKept) {
    struct Case {
        const char* option;
        float slot1, slot12;
    };
    const Case cases[] = {{"7", 2.5f, -0.0f}, {"6", 2.0f, -0.0f}, {"8", 2.0f, -0.5f}};
    for (const Case& c : cases) {
        ASSERT_EQ(run(file_of({"2.5", c.option, "1", "1", "0", "0", "0", "1", "1", "0", "0", "-0.5"})), 0);
        EXPECT_EQ(slot(1), c.slot1) << c.option;
        EXPECT_EQ(slot(12), c.slot12) << c.option;
        // The file ends after line 12: slots 13 to 16 stay as they were.
        for (int k = 13; k <= 16; ++k) EXPECT_EQ(slot(k), 0.0f) << k;
        listing();
    }
}

TEST_F(ParametersTest, ValueAloneOrAfterBlankLinesReadsTheSame) {
    // Seventeen values stand on nineteen lines. The two blank lines do not count, so 5 is the
    // second value and lands in slot 2. The tenth value is 4 because an orientation must lie in 0
    // to 6.
    ASSERT_EQ(run({"1", "", "   ", "5", "2", "3", "4", "5", "6", "7", "8", "4", "10", "11", "12", "13", "14", "15",
                   "16"}),
              0);
    EXPECT_EQ(slot(2), 5.0f);
    EXPECT_EQ(slot(3), 2.0f);
    EXPECT_EQ(slot(10), 4.0f);
    EXPECT_EQ(slot(16), 15.0f);  // lines 3 to 16 hold 2 to 15 (line 10 an orientation); "16" is not read
}

TEST_F(ParametersTest, FailuresNameTheLineLabel) {
    // This tail reaches the screen after the message itself; the listing gets the message without
    // it.
    const std::string end = "\n\n Abnormal Termination of Pelpmr_Subroutine\n";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::string message;
    };
    const std::vector<std::string> eleven = {"1", "4", "1", "1", "0", "0", "0", "1", "1", "0", "0"};
    std::vector<std::string> bad3 = eleven;
    bad3[2] = "***************";
    std::vector<std::string> bad14 = eleven;
    bad14.insert(bad14.end(), {"0", "0", "2.5"});
    std::vector<std::string> vector_option = eleven;
    vector_option[1] = "8";
    // The line number counts from 1, so with(2, "9") replaces lines[1]. Each call works on its own
    // copy and leaves eleven as it was.
    const auto with = [&](std::size_t line, const char* value) {
        std::vector<std::string> lines = eleven;
        lines[line - 1] = value;
        return lines;
    };
    const Case cases[] = {
        // An option or orientation outside its table ends the run.
        {"option far above 8", with(2, "2000000000"),
         " Coverage option 2000000000 read from file params.txt lies outside 1 to 8"},
        {"option 9", with(2, "9"), " Coverage option 9 read from file params.txt lies outside 1 to 8"},
        {"option 0", with(2, "0"), " Coverage option 0 read from file params.txt lies outside 1 to 8"},
        {"negative option", with(2, "-7"), " Coverage option -7 read from file params.txt lies outside 1 to 8"},
        {"negative orientation", with(10, "-7"), " Orientation -7 read from file params.txt lies outside 0 to 6"},
        {"orientation 7", with(10, "7"), " Orientation 7 read from file params.txt lies outside 0 to 6"},
        {"ends after line 11", eleven,
         " End-of-file; Unable to find " + pad80("12th line -->Array dimension") + " in file params.txt"},
        {"ends after line 11, option 8", vector_option,
         " End-of-file; Unable to find " + pad80("12th line -->Velocity vector scaling") + " in file params.txt"},
        {"empty file", {},
         " End-of-file; Unable to find " + pad80("1st line -->PELTRAK Tracking Mode") + " in file params.txt"},
        {"asterisks on line 3", bad3, " Unable to read " + pad80("COVPMR 3") + " from file params.txt"},
        {"real on the integer line 14, option 4", bad14,
         " Unable to read " + pad80("14th line -->Number of arcs") + " from file params.txt"},
        {"text on line 2", {"1", "pathline"},
         " Unable to read " + pad80("2nd line -->KORVELIN Options") + " from file params.txt"},
    };
    for (const Case& c : cases) {
        // The screen stream gathers the output of successive runs, so it must be emptied before
        // each exact comparison.
        screen.str("");
        EXPECT_EQ(run(c.lines), 1) << c.what;
        EXPECT_EQ(screen.str(), "\n\n" + c.message + "\n" + end) << c.what;
        EXPECT_EQ(listing(), banner("BATCH FILE MODULE", 49, 0, 3) + "\n\n" + c.message + "\n") << c.what;
        EXPECT_FALSE(platform::units().is_connected(converter::parameters_unit)) << c.what;
    }
}

TEST_F(ParametersTest, MissingFileFailsAfterTheFileServiceMessages) {
    open_listing();
    // The empty answer has to be waiting before pelpmr starts, since the missing file leads to a
    // prompt where a bare return means quit. The open routine then reports its termination first
    // and pelpmr adds its own.
    type("\n");
    name = "none.txt";
    EXPECT_EQ(pelpmr(lu, name, cov), 1);
    EXPECT_EQ(screen.str(), "\n\n File does not exists none.txt\n\n Enter the name of an existing file "
                            "(<Cr>=Quit):\n\n\n Abnormal Termination of Open_File_Subroutine\n"
                            "\n\n Abnormal Termination of Pelpmr_Subroutine\n");
}

}  // namespace
