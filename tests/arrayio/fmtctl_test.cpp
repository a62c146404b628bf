// Format-control-file array readers: layer records and whole-array records
// in keyword and fixed-column form, the binary search paths, and every
// failure message with its termination line.
#include "arraylib_fixture.hpp"
#include "arrayio/fmtctl.hpp"

namespace arraylib_test {
namespace {

using arrayio::u2dary;
using arrayio::u3dary;
using testing_support::Framing;
using testing_support::ModelResults;
using testing_support::StepResults;
using testing_support::write_file;

// Both readers connect the control file to this unit, and the tests check afterwards that it is
// free again, after success and after failure.
constexpr int control_unit = 10;
// With one row per layer, a layer is two consecutive values: layer k takes a[2(k-1)] and
// a[2(k-1)+1], so layer 3 is a[4] and a[5]. The expected vectors below follow that order.
constexpr int ncol = 2, nrow = 1, nlay = 3;
// Marks an element that no reader has written. The test data never produces -7, so finding it
// means the layer was left alone.
constexpr float untouched = -7.0f;
// Header texts are 16 characters wide, which is why the second one keeps its trailing blank; that
// blank shows up again in the expected messages, as in "FLOW RIGHT FACE  in file".
const std::string misc = "MISCELLANEO TERM";
const std::string right = "FLOW RIGHT FACE ";

std::string rule(char c) { return std::string(10, ' ') + std::string(85, c); }

// Both readers start the listing with this block, differing just in the module name. Tests that
// compare the whole listing put it in front, so one blank changed here breaks them; the others
// search for a fragment.
std::string banner(const std::string& module) {
    return "\n\n\n" + rule('-') + "\n" + std::string(30, ' ') + "        KORVELIN UTILITY PACKAGE\n" + rule('-') +
           "\n" + std::string(30, ' ') + "VERSION 1.00, DECEMBER 2026\n" + rule('*') + "\n" + rule('-') + "\n" +
           std::string(30, ' ') + "                " + module + " READER MODULE \n" + rule('=') + "\n\n\n\n";
}

// A fixed-column control record: unit (I10), value (10 columns), format (20
// columns), print code (I10).
std::string fixed(int unit, const std::string& value, const std::string& format, int iprn) {
    // A record is 10 + 10 + 20 + 10 columns and a newline, 51 characters, so 128 leaves room. The
    // widths are minimums: a value longer than 10 or a format longer than 20 would push the later
    // fields out of their columns.
    char buf[128];
    std::snprintf(buf, sizeof buf, "%10d%10s%-20s%10d\n", unit, value.c_str(), format.c_str(), iprn);
    return buf;
}

// Last lines of a failed run. Expected texts append them directly to the message, so a match also
// shows that nothing is printed between the two.
std::string termination(const std::string& who) { return "\n\n Abnormal Termination of " + who + "_Subroutine\n"; }

// Holds the readers' arguments as members because a call can change them: data_unit may come back
// as another number, and control_name as the name typed in. A second call in the same test starts
// from what the first one left, so a test must reset what it needs. Googletest builds a new
// fixture object for each test, so these members do not carry over between tests.
class FmtCtlTest : public ArrayLibTest {
protected:
    // The parentheses give six elements of -7. With braces the same two numbers would become a
    // two-element vector holding 6 and -7.
    std::vector<float> a = std::vector<float>(ncol * nrow * nlay, untouched);
    std::string data_name = pad("data.txt", 256);
    std::string control_name = pad("ctl.txt", 256);
    int data_unit = 40;

    // Passes on the reader's result, 0 for success and 1 for failure. The default period and step,
    // both 1, are the ones write_layers puts in its headers, so binary searches match without
    // further arguments.
    int run2(const std::string& header = misc, int kper = 1, int kstp = 1) {
        return u2dary(a, header, nrow, ncol, nlay, data_name, data_unit, control_name, control_unit, listing_unit,
                      kper, kstp);
    }
    int run3(const std::string& header = misc, int kper = 1, int kstp = 1) {
        return u3dary(a, header, nrow, ncol, nlay, data_name, data_unit, control_name, control_unit, listing_unit,
                      kper, kstp);
    }
};

// A head-like file of one step holding the given layers of MISCELLANEO TERM.
void write_layers(const std::vector<int>& layers) {
    // Creates the file before any record is built, so that it exists even for an empty list of
    // layers, as in the NoMatch case.
    testing_support::write_file("heads.bin", "");
    Raw r;
    // Each value tells its layer and column: layer 2 holds 21 and 22. A layer loaded into the
    // wrong place is therefore visible in the result.
    for (int k : layers)
        r.layer_header(1, 1, misc, ncol, nrow, k).r4s({static_cast<float>(10 * k + 1), static_cast<float>(10 * k + 2)});
    r.write("heads.bin");
}

// The first record fills layer 1 with 5. The second takes its values from the control file itself
// and multiplies them: 3 and 4 times 2 give 6 and 8. The control file then ends, which counts as
// success because layers were read; with no record at all the same end is a failure, as
// EmptyControlFile shows.
TEST_F(FmtCtlTest, LayerRecordsFillTheirLayersAndAMissingRecordLeavesOne) {
    write_file("ctl.txt", "CONSTANT 5\nINTERNAL 2.0 (FREE) -1\n3 4\n");
    EXPECT_EQ(run2(), 0);
    EXPECT_EQ(a, (std::vector<float>{5, 5, 6, 8, untouched, untouched}));
    // Neither record names a unit for the data file, so the caller's 40 comes back as 0.
    EXPECT_EQ(data_unit, 0);
    EXPECT_EQ(screen(),
              "      ..Found header information for MISCELLANEO TERM\n"
              "      ...for layer               2\n"
              "      ...for stress period               1\n"
              "      ...for time step                   1\n");
    // INDEX is where FREE starts in the format field, counted from 1: 2 in "(FREE)", 4 in
    // "xx(FREE)", and 0 in "(2F5.1)", which lacks it. FREE is 1 for this keyword record and 0 in
    // the tests with fixed-column records. Print code -1 keeps the values themselves out of the
    // listing.
    EXPECT_EQ(listing(), banner("U2DARY") +
                             "\n MISCELLANEO TERM =   5.000000     FOR LAYER         1\n"
                             "\n\n\n           MISCELLANEO TERM FOR LAYER         2\n"
                             " READING ON UNIT        10 WITH FORMAT: (FREE)              \n"
                             " FREE          1 INDEX          2\n");
    EXPECT_FALSE(platform::units().is_connected(control_unit));
}

// The format cuts the line into two fields of five characters, 1.5 and 2.5, and the multiplier
// doubles them. The record's unit 30 replaces the caller's 40 and is handed back in data_unit.
TEST_F(FmtCtlTest, LayerFromTheDataFileWithARowFormatAndEcho) {
    write_file("data.txt", "  1.5  2.5\n");
    // Fixed-column record: unit 30, multiplier 2, row format, print code 3.
    write_file("ctl.txt", fixed(30, "2.0", "(2F5.1)", 3));
    EXPECT_EQ(run2(), 0);
    EXPECT_EQ(a[0], 3.0f);
    EXPECT_EQ(a[1], 5.0f);
    EXPECT_EQ(a[2], untouched);
    EXPECT_EQ(data_unit, 30);
    EXPECT_FALSE(platform::units().is_connected(30));  // closed at the end
    const std::string l = listing();
    EXPECT_NE(l.find(" READING ON UNIT        30 WITH FORMAT: (2F5.1)             \n"
                     " FREE          0 INDEX          0\n"),
              std::string::npos)
        << l;
    EXPECT_NE(l.find("0  1      3.0     5.0\n"), std::string::npos) << l;
}

// Unit 0 makes a fixed-column record a constant. Its print code 3 has the filled layer echoed,
// whereas the keyword constant in the first test, which gives no code, leaves just the one-line
// entry.
TEST_F(FmtCtlTest, FixedColumnConstantCarriesAPrintCodeAndIsEchoed) {
    write_file("ctl.txt", fixed(0, "4.0", "", 3));
    EXPECT_EQ(run2(), 0);
    const std::string l = listing();
    EXPECT_NE(l.find("\n MISCELLANEO TERM =   4.000000     FOR LAYER         1\n"), std::string::npos) << l;
    EXPECT_NE(l.find("0  1      4.0     4.0\n"), std::string::npos) << l;
}

// Three equal records read three successive lines, so the data file must keep its position from
// one layer to the next; reopening it for each record would give 1 2 three times.
TEST_F(FmtCtlTest, FreeAnywhereInTheFixedFormatFieldReadsFreeInU2daryOnly) {
    write_file("data.txt", "1 2\n3 4\n5 6\n");
    const std::string record = fixed(40, "1.0", "xx(FREE)", -1);
    write_file("ctl.txt", record + record + record);
    EXPECT_EQ(run2(), 0);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_NE(listing().find(" FREE          0 INDEX          4\n"), std::string::npos);

    // u3dary takes the same field as a row format, which cannot be read.
    platform::units().open(listing_unit, {"listing3.txt", platform::Status::replace});
    // Reading the screen takes what has been written so far. The result is dropped here so that
    // the comparison below sees the output of run3 alone.
    screen();
    write_file("ctl.txt", record);
    EXPECT_EQ(run3(), 1);
    EXPECT_EQ(screen(), "\n\n Unable to read values for cell-by-cell terms from file data.txt\n" + termination("U3dary"));
    EXPECT_FALSE(platform::units().is_connected(40));
    EXPECT_FALSE(platform::units().is_connected(control_unit));
}

// One binary record loads all three layers, so the control file needs no record per layer. The
// unit may be negative: -30 connects the data file to unit 30, and 30 is what data_unit returns.
TEST_F(FmtCtlTest, BinaryRecordSearchesTheDataFileForTheWholeArray) {
    write_layers({1, 2, 3});
    data_name = pad("heads.bin", 256);
    write_file("ctl.txt", "EXTERNAL -30 1.0 (BINARY) 0\n");
    EXPECT_EQ(run2(), 0);
    EXPECT_EQ(a, (std::vector<float>{11, 12, 21, 22, 31, 32}));
    EXPECT_EQ(data_unit, 30);
    // The data file stays connected on its unit after a successful search.
    EXPECT_TRUE(platform::units().is_connected(30));
    EXPECT_EQ(platform::units().inquire("heads.bin").unit, 30);
    EXPECT_FALSE(platform::units().is_connected(control_unit));
    const std::string s = screen();
    EXPECT_NE(s.find("Found data for MISCELLANEO TERM in file heads.bin for 3 layers\n"
                     "      .....loaded cell_by_cell terms \n"
                     "      ..Found header information for MISCELLANEO TERM\n"
                     "      ...for layer               3\n"),
              std::string::npos)
        << s;
    // There are two headings: the one written before the search shows the unit as the record gives
    // it, -30, and the one written after it shows the number of layers and the unit in use, 30.
    const std::string l = listing();
    EXPECT_NE(l.find("\n\n\n           MISCELLANEO TERM FOR LAYER          1\n"
                     "  READING BINARY ON UNIT        -30\n"
                     "      .....loaded cell_by_cell terms \n"
                     "\n\n\n           MISCELLANEO TERM FOR LAYERS    3\n"
                     "  READING BINARY ON UNIT   30\n"),
              std::string::npos)
        << l;
}

// A search that must fail: the layers present in the file and the lines expected for them. PrintTo
// is found by googletest through the argument's type and makes it print the case name instead of
// raw bytes. The name also becomes the test's suffix, so it must be unique and hold no blanks.
struct SearchOutcome {
    const char* name;
    friend void PrintTo(const SearchOutcome& c, std::ostream* os) { *os << c.name; }
    std::vector<int> layers;
    std::string lines;
};

class U2daryBinaryShortfall : public FmtCtlTest, public ::testing::WithParamInterface<SearchOutcome> {};

// The record differs from the successful search in a positive unit and a lower-case format, and
// still leads to the binary search. After a failure the data file is closed, whereas a successful
// search leaves it connected.
TEST_P(U2daryBinaryShortfall, WarnsAndFails) {
    write_layers(GetParam().layers);
    data_name = pad("heads.bin", 256);
    write_file("ctl.txt", "EXTERNAL 30 1.0 (binary) 0\n");
    EXPECT_EQ(run2(), 1);
    const std::string s = screen();
    EXPECT_NE(s.find(GetParam().lines + termination("U2dary")), std::string::npos) << s;
    EXPECT_NE(listing().find(GetParam().lines), std::string::npos);
    EXPECT_FALSE(platform::units().is_connected(30));
    EXPECT_FALSE(platform::units().is_connected(control_unit));
}

// u2dary leaves TERM out of the header text in this warning; u3dary prints the header in full, so
// its test spells out its own lines.
const std::string fewer_lines =
    "      ....Warning:Did not find cell_by_cell MISCELLANEO terms for every layer\n"
    "      .        or for proper stress period or time step\n"
    "      .  in file heads.bin\n";

// MoreLayers has three records, as many as nlay, but one of them is for layer 4, beyond the
// array's three. That gives a message of its own instead of the warning about missing layers.
INSTANTIATE_TEST_SUITE_P(
    Cases, U2daryBinaryShortfall,
    ::testing::Values(SearchOutcome{"TwoOfThreeLayers", {1, 2}, fewer_lines},
                      SearchOutcome{"NoMatch", {}, fewer_lines},
                      SearchOutcome{"MoreLayers", {1, 2, 4},
                                    "      ....Did not find cell_by_cell MISCELLANEO terms in file heads.bin\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The quotes let the file name contain a blank. Layer 1 first becomes 3 and 6, then the binary
// record overwrites the whole array from heads.bin, which is why 11 and 12 are expected. No
// other.bin is ever created, so an attempt to open it could not pass unnoticed.
TEST_F(FmtCtlTest, OpenCloseRecordsReadTheirFileOrSearchTheDataFile) {
    write_file("layer one.txt", "1 2\n");
    write_layers({1, 2, 3});
    data_name = pad("heads.bin", 256);
    // Text: the named file is opened on unit 99 for the layer and closed.
    // Binary: the named file is not opened; the data file is searched.
    write_file("ctl.txt", "OPEN/CLOSE 'layer one.txt' 3.0 (FREE) -1\nOPEN/CLOSE other.bin 1.0 (BINARY) -1\n");
    EXPECT_EQ(run2(), 0);
    EXPECT_EQ(a, (std::vector<float>{11, 12, 21, 22, 31, 32}));
    EXPECT_FALSE(platform::units().is_connected(99));
    EXPECT_EQ(data_unit, 0);
    const std::string l = listing();
    // The name is printed in a field of 80 characters: 13 for the name and 67 blanks.
    EXPECT_NE(l.find("\n OPENING FILE ON UNIT  99:\n layer one.txt" + std::string(67, ' ') + "\n"), std::string::npos)
        << l;
    EXPECT_NE(l.find(" READING ON UNIT        99 WITH FORMAT: (FREE)"), std::string::npos) << l;
}

// The constant needs no data file, so the first EXTERNAL record is the one that opens it. The
// second continues on the same connection and gets the next line, 3 and 4.
TEST_F(FmtCtlTest, RecordNamingAUnitAfterAConstantOpensTheDataFile) {
    write_file("data.txt", "1 2\n3 4\n");
    write_file("ctl.txt", "CONSTANT 1\nEXTERNAL 30 1.0 (FREE) -1\nEXTERNAL 30 1.0 (FREE) -1\n");
    EXPECT_EQ(run2(), 0);
    EXPECT_EQ(a, (std::vector<float>{1, 1, 1, 2, 3, 4}));
    EXPECT_EQ(data_unit, 30);
    EXPECT_FALSE(platform::units().is_connected(30));
}

// Here the readers differ: u2dary reports that no terms were found and names the data file, while
// u3dary reports the end of the control file and names that.
TEST_F(FmtCtlTest, EmptyControlFile) {
    write_file("ctl.txt", "");
    EXPECT_EQ(run2(), 1);
    EXPECT_EQ(screen(), "      .Did not find cell_by_cell terms in file data.txt\n" + termination("U2dary"));
    const std::string l = listing();
    // The listing has two blanks before "terms" where the screen has one, so the two texts cannot
    // share a constant.
    EXPECT_NE(l.find("      .Did not find cell_by_cell  terms in file data.txt\n" + termination("U2dary")),
              std::string::npos);

    platform::units().open(listing_unit, {"listing3.txt", platform::Status::replace});
    EXPECT_EQ(run3(), 1);
    EXPECT_EQ(screen(), "\n\n End-of-file; Unable to read control line from file ctl.txt\n" + termination("U3dary"));
}

// Failures of both readers that have the same cause.
struct Failure {
    const char* name;
    friend void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }
    std::string control;
    std::string data;  // data.txt ("" : none)
    // Both messages are held without the blank lines before them and the termination after them;
    // the test adds these, since they are the same in each case.
    std::string u2dary_message;
    std::string u3dary_message;
};

class BothReadersFail : public FmtCtlTest, public ::testing::WithParamInterface<Failure> {};

// The same control file goes through both readers in turn. The first must release the control unit
// and unit 40 even though it failed, or the second would not start from the same state.
TEST_P(BothReadersFail, WithTheirMessages) {
    const Failure& c = GetParam();
    write_file("ctl.txt", c.control);
    if (!c.data.empty()) write_file("data.txt", c.data);
    EXPECT_EQ(run2(), 1);
    EXPECT_EQ(screen(), "\n\n" + c.u2dary_message + "\n" + termination("U2dary"));
    EXPECT_NE(listing().find("\n\n" + c.u2dary_message + "\n" + termination("U2dary")), std::string::npos);
    EXPECT_FALSE(platform::units().is_connected(control_unit));
    EXPECT_FALSE(platform::units().is_connected(40));

    // A new listing file keeps the second reader's output apart from the first one's.
    platform::units().open(listing_unit, {"listing3.txt", platform::Status::replace});
    EXPECT_EQ(run3(), 1);
    EXPECT_EQ(screen(), "\n\n" + c.u3dary_message + "\n" + termination("U3dary"));
    EXPECT_FALSE(platform::units().is_connected(control_unit));
    EXPECT_FALSE(platform::units().is_connected(40));
}

// ValuesEndEarly supplies one value where a row needs two. In ValueUnreadable the first five
// columns give 1.0 and the next five hold "abc", which is no number. For these two the readers'
// messages differ in a single word, "from" against "for".
INSTANTIATE_TEST_SUITE_P(
    Cases, BothReadersFail,
    ::testing::Values(
        // An abbreviated keyword is read in the fixed-column form and fails.
        Failure{"AbbreviatedKeyword", "CONST 5\n", "",
                " Unable to read parameters from control line from array control file ctl.txt",
                " Unable to read parameters from control line from array control file ctl.txt"},
        Failure{"ValuesEndEarly", "EXTERNAL 40 1.0 (FREE) -1\n", "1\n",
                " End-of-file; Unable to read values from cell-by-cell terms from file data.txt",
                " End-of-file; Unable to read values for cell-by-cell terms from file data.txt"},
        Failure{"ValueUnreadable", "EXTERNAL 40 1.0 (2F5.1) -1\n", "  1.0  abc\n",
                " Unable to read values from cell-by-cell terms from file data.txt",
                " Unable to read values for cell-by-cell terms from file data.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A full keyword followed by a bad number does not return 1 like the failures above: the run is
// stopped, and catch_stop turns that into a value the test can inspect. The assertion on it must
// come first, because the status is read through it.
TEST_F(FmtCtlTest, BadNumberInAKeywordRecordStopsTheRun) {
    write_file("ctl.txt", "INTERNAL x2 (FREE) -1\n");
    const auto stop = testing_support::catch_stop([&] { run2(); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_NE(listing().find(" FILE UNIT  10 : ERROR CONVERTING \"x2\" TO A REAL NUMBER IN LINE:"), std::string::npos);
}

TEST_F(FmtCtlTest, MissingControlFileAsksForAnotherName) {
    write_file("other.txt", "CONSTANT 1\n");
    keyboard("other.txt\n");
    EXPECT_EQ(run2(), 0);
    EXPECT_EQ(control_name, "other.txt");
    EXPECT_EQ(a[0], 1.0f);
    // With start position 0, rfind can match at the very beginning or not at all, so this checks a
    // prefix without comparing the rest of the screen.
    EXPECT_EQ(screen().rfind("\n\n File does not exists ctl.txt\n\n Enter the name of an existing file (<Cr>=Quit):\n"
                             "      ..Found header information",
                             0),
              0u);

    // A blank answer gives up.
    control_name = "ctl.txt";
    // The first run left "other.txt" in control_name, which exists, so the missing name had to be
    // restored for the question to be asked again. Giving up prints two terminations, one for
    // opening the file and one for the reader.
    keyboard("\n");
    platform::units().open(listing_unit, {"listing3.txt", platform::Status::replace});
    EXPECT_EQ(run3(), 1);
    EXPECT_EQ(screen(),
              "\n\n File does not exists ctl.txt\n\n Enter the name of an existing file (<Cr>=Quit):\n"
              "\n\n Abnormal Termination of Open_File_Subroutine\n" +
                  termination("U3dary"));
}

// One record serves all layers, and data_unit keeps the caller's 40 where u2dary can return 0.
// Despite print code 3 the listing holds a single line: a constant is not echoed here.
TEST_F(FmtCtlTest, U3daryConstantFillsEveryLayer) {
    write_file("ctl.txt", fixed(0, "2.5", "", 3));
    EXPECT_EQ(run3(), 0);
    for (float v : a) EXPECT_EQ(v, 2.5f);
    EXPECT_EQ(data_unit, 40);
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(listing(), banner("U3DARY") + "0" + std::string(52, ' ') +
                             "MISCELLANEO TERM =   2.500000     FOR          3 LAYERS\n");
    EXPECT_FALSE(platform::units().is_connected(control_unit));
}

// Free format lets a row run over several lines: layer 2 takes its two values from the lines "3"
// and "4". All values are doubled by the multiplier.
TEST_F(FmtCtlTest, U3daryTextReadsEveryRowOfEveryLayerFromTheDataUnit) {
    write_file("data.txt", "1 2\n3\n4\n5 6\n");
    write_file("ctl.txt", "EXTERNAL 40 2.0 (FREE) 3\n");
    EXPECT_EQ(run3(), 0);
    EXPECT_EQ(a, (std::vector<float>{2, 4, 6, 8, 10, 12}));
    // The data file was opened on the caller's unit and is left to it.
    EXPECT_EQ(platform::units().inquire("data.txt").unit, 40);
    EXPECT_EQ(screen(),
              "      ..Found header information for MISCELLANEO TERM\n"
              "      ...for layer               3\n"
              "      ...for stress period               1\n"
              "      ...for time step                   1\n");
    const std::string l = listing();
    EXPECT_NE(l.find("0\n\n\n" + std::string(30, ' ') +
                     "MISCELLANEO TERM FOR          3 LAYERS WILL BE READ ON UNIT        40 USING FORMAT: "
                     "(FREE)              \n" +
                     std::string(30, ' ') + std::string(96, '-') + "\n"),
              std::string::npos)
        << l;
    // Each layer is echoed with its title.
    EXPECT_NE(l.find("1 MISCELLANEO TERM IN LAYER  3 AT END OF TIME STEP  0 IN STRESS PERIOD  0\n"), std::string::npos)
        << l;
    EXPECT_NE(l.find("0  1     10.0    12.0\n"), std::string::npos) << l;
}

// A multiplier of 0 means no scaling, so the values arrive as written rather than as zeros. The
// fields are two characters wide: " 1" and " 2".
TEST_F(FmtCtlTest, U3daryNegativePrintCodeReturnsAtOnceAndCanBeCalledAgain) {
    write_file("data.txt", " 1 2\n 3 4\n 5 6\n");
    write_file("ctl.txt", fixed(40, "0.0", "(2F2.0)", -1));
    EXPECT_EQ(run3(), 0);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(screen(), "");
    // The control file is closed, so a second read of it works.
    platform::units().close(40);
    // Wipes the first result, so the second comparison cannot pass on values left from the first
    // run.
    a.assign(a.size(), untouched);
    EXPECT_EQ(run3(), 0);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

// u3dary opens the data file on the caller's unit 40 but reads from the unit in the record, 41,
// which nothing has connected. To read the file, the two numbers must agree.
TEST_F(FmtCtlTest, U3daryExternalOnAnotherUnitReadsAnUnconnectedUnit) {
    write_file("data.txt", "1 2 3 4 5 6\n");
    write_file("ctl.txt", "EXTERNAL 41 1.0 (FREE) -1\n");
    EXPECT_EQ(run3(), 1);
    EXPECT_EQ(screen(), "\n\n Unable to read values for cell-by-cell terms from file data.txt\n" + termination("U3dary"));
    EXPECT_FALSE(platform::units().is_connected(40));
    EXPECT_FALSE(platform::units().is_connected(41));
}

// Builds one step with one full term whose values count up through rows and layers: three layers
// give 1 to 6, two layers give 1 to 4.
ModelResults budget_of(int layers_in_file) {
    ModelResults m;
    m.ncol = ncol;
    m.nrow = nrow;
    m.nlay = layers_in_file;
    StepResults s;
    testing_support::BudgetTerm t;
    t.text = right;
    for (int k = 0; k < ncol * nrow * layers_in_file; ++k) t.values.push_back(static_cast<float>(k + 1));
    s.budget.push_back(t);
    m.steps.push_back(s);
    return m;
}

// The record's unit is again negative: the heading prints -40, and the budget file stays connected
// on 40.
TEST_F(FmtCtlTest, U3daryBinarySearchesTheBudgetFile) {
    testing_support::write_budget_file("budget.bin", budget_of(3), Framing::stream);
    data_name = pad("budget.bin", 256);
    write_file("ctl.txt", "EXTERNAL -40 1.0 (BINARY) 0\n");
    EXPECT_EQ(run3(right), 0);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(platform::units().inquire("budget.bin").unit, 40);
    EXPECT_FALSE(platform::units().is_connected(control_unit));
    const std::string s = screen();
    EXPECT_NE(s.find("     ..Found data for FLOW RIGHT FACE  in file budget.bin for 3 layers\n"
                     "      .....loaded cell_by_cell terms \n"
                     "      ..Found header information for FLOW RIGHT FACE \n"),
              std::string::npos)
        << s;
    const std::string l = listing();
    EXPECT_NE(l.find("0\n\n\n" + std::string(30, ' ') +
                     "FLOW RIGHT FACE  FOR          3 LAYERS WILL BE READ UNFORMATTED ON UNIT       -40\n" +
                     std::string(30, ' ') + std::string(73, '-') + "\n"),
              std::string::npos)
        << l;
}

// The file holds four values in two layers where the array has three. As with u2dary, the failed
// search closes the data file.
TEST_F(FmtCtlTest, U3daryBinaryWithFewerLayersWarnsWithTheWholeHeaderText) {
    testing_support::write_budget_file("budget.bin", budget_of(2), Framing::stream);
    data_name = pad("budget.bin", 256);
    write_file("ctl.txt", "EXTERNAL -40 1.0 (BINARY) 0\n");
    EXPECT_EQ(run3(right), 1);
    const std::string s = screen();
    EXPECT_NE(s.find("      ....Warning:Did not find cell_by_cell FLOW RIGHT FACE  terms for every layer\n"
                     "      .        or for proper stress period or time step\n"
                     "      .  in file budget.bin\n" +
                     termination("U3dary")),
              std::string::npos)
        << s;
    EXPECT_FALSE(platform::units().is_connected(40));
}

}  // namespace
}  // namespace arraylib_test
