// Skipping array readers: the report lines, where the input unit is left,
// and the status results that replace the array readers' stops.
#include <cstdio>

#include "arraylib_fixture.hpp"
#include "arrayio/omit.hpp"

namespace arraylib_test {
namespace {

using arrayio::u1drelomit;
using arrayio::u2dintomit;
using arrayio::u2drelomit;
using arrayio::u3drelomit;

// Records that name this unit have their values in the input file itself, right after the control
// record. Other units, such as 33 in the cases below, are not connected by these tests.
constexpr int in_unit = 10;
// This string, blanks30 and dashes79 must stay above constant_lines: namespace-scope strings in
// one source file are built in order of definition, and constant_lines is put together from them.
const std::string title = "    TOP LAYER ELEVATIONS";  // 24 characters
const std::string blanks30(30, ' ');
const std::string dashes79 = std::string(10, ' ') + std::string(79, '-');

// Expected report for a skipped array. The unit takes three columns, so 33 prints as " 33" and -33
// fills the field, and the format is padded to 20 characters even when it is blank.
std::string not_read(int unit, const std::string& format) {
    char u[8];
    std::snprintf(u, sizeof u, "%3d", unit);
    return "0\n\n\n" + blanks30 + title + " WILL NOT BE READ ON UNIT" + u + " USING FORMAT: " + pad(format, 20) + "\n" +
           dashes79 + "\n\n";
}

// Same layout as not_read with the other wording. In the cases below u2drelomit gives this report
// when the values stand in the input file, while the other two members still say NOT or print
// nothing.
std::string will_read(int unit, const std::string& format) {
    char u[8];
    std::snprintf(u, sizeof u, "%3d", unit);
    return "0\n\n\n" + blanks30 + title + " WILL BE READ ON UNIT" + u + " USING FORMAT: " + pad(format, 20) + "\n" +
           dashes79 + "\n\n";
}

// The report for a constant has neither unit nor format, and its text ends in a blank before the
// line break.
const std::string constant_lines = "0\n\n\n" + blanks30 + title + " WILL NOT BE READ \n" + dashes79 + "\n\n";

// Builds a control record in fixed columns: unit in 10, value right-aligned in 10, format
// left-aligned in 20, print code in 10. The widths are minimums, so a format longer than 20
// characters would push the print code out of its columns.
std::string fixed(int unit, const std::string& value, const std::string& format, int iprn) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%10d%10s%-20s%10d", unit, value.c_str(), format.c_str(), iprn);
    return buf;
}

// Lets one table of cases drive the three one- and two-dimensional members; run() turns the value
// into the call.
enum class Member { one_d, real_layer, int_layer };

// Connects the input text, offers buffers for the values and calls the member under test. A test
// calls input() first, then the member, and can then read on from the input unit to see where it
// was left.
class OmitTest : public ArrayLibTest {
protected:
    void input(const std::string& text) {
        testing_support::write_file("input.txt", text);
        platform::units().open(in_unit, {"input.txt", platform::Status::old_file});
    }
    // Reading consumes the line, so a second call gives the one after it.
    std::string next_input_line() { return platform::units().read_line(in_unit); }

    // The parentheses matter here and for ints: braces around 6 and 0 would make a vector of two
    // elements. Starting at zero lets the checks for 1 to 6 show that the values really arrived.
    std::vector<float> reals = std::vector<float>(6, 0.0f);
    std::vector<std::int32_t> ints = std::vector<std::int32_t>(6, 0);

    // Runs one member on a 3-column, 2-row array (6 values for u1drelomit).
    int run(Member m) {
        // The layer members get 2 rows, 3 columns and layer 4, a number that shows up in their
        // failure messages. The one-dimensional member has no layer and just takes the count of 6.
        switch (m) {
        case Member::one_d: return u1drelomit(reals, title, 6, in_unit, listing_unit);
        case Member::real_layer: return u2drelomit(reals, title, 2, 3, 4, in_unit, listing_unit);
        case Member::int_layer: return u2dintomit(ints, title, 2, 3, 4, in_unit, listing_unit);
        }
        // Reached only for a value outside the enumeration. As -1 is neither of the expected
        // statuses 0 and 1, such a call fails its test.
        return -1;
    }
};

// PrintTo makes GoogleTest show the name of a failing case instead of a dump of the object's
// bytes.
struct Case {
    const char* name;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
    Member member;
    std::string input;    // the record, the values and the caller's next record "NEXT"
    std::string listing;  // report lines
    std::vector<float> values;  // what lands in the buffer (empty: nothing checked)
};

// The fixture already has a test base class, so the parameter comes in through WithParamInterface.
class OmitCase : public OmitTest, public ::testing::WithParamInterface<Case> {};

// An empty expected listing is a check too: it demands that the member reported nothing.
TEST_P(OmitCase, ReportsAndLeavesTheInputAtTheNextRecord) {
    const Case& c = GetParam();
    input(c.input);
    EXPECT_EQ(run(c.member), 0);
    // Finding NEXT here proves that the member consumed its control record and value rows exactly.
    // One line too few or too many would return other text or run into the end of the file.
    EXPECT_EQ(next_input_line(), "NEXT");
    EXPECT_EQ(listing(), c.listing);
    EXPECT_EQ(screen(), "");
    if (!c.values.empty()) {
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            // The table keeps expected values as floats for all members; 1 to 6 convert to
            // integers without loss.
            if (c.member == Member::int_layer)
                EXPECT_EQ(ints[k], static_cast<std::int32_t>(c.values[k])) << k;
            else
                EXPECT_EQ(reals[k], c.values[k]) << k;
        }
    }
    // The OPEN/CLOSE case reports unit 99, yet the named file does not even exist in the test, so
    // that unit must not be connected afterwards.
    EXPECT_FALSE(platform::units().is_connected(99));
}

// A control record, two lines of three values and the caller's next record. The one-dimensional
// member gathers its six values across both lines; the layer members take one line per row.
const std::string free_values = "INTERNAL 1 (FREE) -1\n1 2 3\n4 5 6\nNEXT\n";
const std::vector<float> one_to_six = {1, 2, 3, 4, 5, 6};

// Similar records are given to several members because the outcomes differ: unit -33 is a constant
// to u1drelomit but a unit to report for u2drelomit. In the row-format cases (3F2.0) cuts " 1 2 3"
// into two-column fields, giving 1, 2 and 3. The closing lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, OmitCase,
    ::testing::Values(
        Case{"Constant1D", Member::one_d, "CONSTANT 5\nNEXT\n", constant_lines, {}},
        Case{"Constant2D", Member::real_layer, "CONSTANT 5\nNEXT\n", constant_lines, {}},
        Case{"ConstantInt", Member::int_layer, "constant 5\nNEXT\n", constant_lines, {}},
        Case{"BlankRecordIsAConstant", Member::real_layer, "\nNEXT\n", constant_lines, {}},
        // u1drel takes a negative unit as a constant.
        Case{"NegativeUnit1D", Member::one_d, "EXTERNAL -33 1.0\nNEXT\n", constant_lines, {}},
        Case{"NegativeUnit2D", Member::real_layer, "EXTERNAL -33 1.0\nNEXT\n", not_read(-33, ""), {}},
        // Free-format values in the input file: one read for u1drelomit
        // (which then reports nothing), one per row for the layer members.
        Case{"InternalFree1D", Member::one_d, free_values, "", one_to_six},
        Case{"InternalFree2D", Member::real_layer, free_values, will_read(in_unit, "(FREE)"), one_to_six},
        Case{"InternalFreeInt", Member::int_layer, free_values, "", one_to_six},
        Case{"ExternalRowFormat2D", Member::real_layer, "EXTERNAL 33 1.0 (3F5.0) 0\nNEXT\n", not_read(33, "(3F5.0)"), {}},
        Case{"ExternalRowFormat1D", Member::one_d, "EXTERNAL 33 1.0 (3F5.0) 0\nNEXT\n", not_read(33, "(3F5.0)"), {}},
        Case{"OpenCloseIsNotOpened", Member::real_layer, "OPEN/CLOSE 'my file.txt' 1 (FREE) 0\nNEXT\n",
             not_read(99, "(FREE)"), {}},
        // Row formats in the input file.
        Case{"InternalRows1D", Member::one_d, fixed(in_unit, "1.0", "(3F2.0)", 0) + "\n 1 2 3\n 4 5 6\nNEXT\n",
             not_read(in_unit, "(3F2.0)"), one_to_six},
        Case{"InternalRows2D", Member::real_layer, fixed(in_unit, "1.0", "(3F2.0)", 0) + "\n 1 2 3\n 4 5 6\nNEXT\n",
             will_read(in_unit, "(3F2.0)"), one_to_six},
        // u2dintomit reports again before every row.
        Case{"InternalRowsInt", Member::int_layer, fixed(in_unit, "1.0", "(3I2)", 0) + "\n 1 2 3\n 4 5 6\nNEXT\n",
             not_read(in_unit, "(3I2)") + not_read(in_unit, "(3I2)"), one_to_six}),
    [](const auto& info) { return std::string(info.param.name); });

// Failures: the screen message and the termination line, status 1.
struct FailureCase {
    const char* name;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
    Member member;
    std::string input;
    std::string screen;  // message lines, without the empty lines around them
};

class OmitFailure : public OmitTest, public ::testing::WithParamInterface<FailureCase> {};

// These failures come back as status 1 with the text on the screen, so the caller keeps control
// and no stop has to be caught.
TEST_P(OmitFailure, ReturnsOneWithItsMessage) {
    const FailureCase& c = GetParam();
    input(c.input);
    EXPECT_EQ(run(c.member), 1);
    // The termination line names the member with a capital U, so the name is chosen from the same
    // value that run() switches on.
    const std::string member = c.member == Member::one_d        ? "U1drelomit"
                               : c.member == Member::real_layer ? "U2drelomit"
                                                                : "U2dintomit";
    // The message brings its own line break, so two empty lines stand before it and two more
    // between it and the termination line.
    EXPECT_EQ(screen(), "\n\n" + c.screen + "\n\n Abnormal Termination of " + member + "_Subroutine\n");
}

const std::string layer4 = "          4";  // the caller's layer in 10 columns after a blank

// The cases follow the order of reading: a bad control record, none at all, a bad value or format,
// then too few values. In BadValue2D and ValuesEnd2D the first row is good and the second fails,
// which shows that errors past the first row are caught as well. The one-dimensional messages
// carry no layer.
INSTANTIATE_TEST_SUITE_P(
    Cases, OmitFailure,
    ::testing::Values(
        // An abbreviated keyword fails the fixed-column read: a status, not a stop.
        FailureCase{"AbbreviatedKeyword1D", Member::one_d, "CONST 5\n",
                    " Unable to read from control line  for item " + title + "\n  Reformat control line\n"},
        FailureCase{"AbbreviatedKeyword2D", Member::real_layer, "CONST 5\n",
                    " Unable to read from control line \n for layer" + layer4 + " and item " + title +
                        "; Reformat control line\n"},
        FailureCase{"BadUnitNumber", Member::int_layer, "EXTERNAL 3x 1.0 (FREE) 0\n",
                    " Unable to read from control line \n for layer" + layer4 + " and item " + title +
                        "; Reformat control line\n"},
        FailureCase{"BadMultiplier", Member::real_layer, "INTERNAL one (FREE) 0\n",
                    " Unable to read from control line \n for layer" + layer4 + " and item " + title +
                        "; Reformat control line\n"},
        FailureCase{"NoRecord1D", Member::one_d, "",
                    " End-of-file reached for item " + title + "\n; Missing input package control line\n"},
        FailureCase{"NoRecord2D", Member::real_layer, "",
                    " End-of-file reached for layer" + layer4 + " and item " + title +
                        "; Missing input package control line\n"},
        FailureCase{"BadValue1D", Member::one_d, "INTERNAL 1 (3F2.0) 0\n 1 x 3\n",
                    " Unable to read for item " + title + "; Bad format\n"},
        FailureCase{"BadValue2D", Member::real_layer, "INTERNAL 1 (3F2.0) 0\n 1 2 3\n 1 x 3\n",
                    " Unable to read for layer" + layer4 + " and item " + title + "; Bad format\n"},
        FailureCase{"UnusableFormat", Member::int_layer, "INTERNAL 1 (3Q2) 0\n 1 2 3\n",
                    " Unable to read for layer" + layer4 + " and item " + title + "; Bad format\n"},
        FailureCase{"ValuesEnd1D", Member::one_d, "INTERNAL 1 (3F2.0) 0\n 1 2 3\n",
                    " End-of-file reached for item " + title + "\n"},
        FailureCase{"ValuesEnd2D", Member::real_layer, "INTERNAL 1 (3F2.0) 0\n 1 2 3\n",
                    " End-of-file reached for layer" + layer4 + " and item " + title + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The exception to the status results: when free-format values run out, the member does not return
// 1 but stops, so the call has to run inside catch_stop.
TEST_F(OmitTest, FreeFormatValuesThatEndEarlyEndTheRunWithTheInputLayersReport) {
    input("INTERNAL 1 (FREE) -1\n1 2\n");
    const auto stop = testing_support::catch_stop([&] { run(Member::real_layer); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
}

TEST_F(OmitTest, ThreeDimensionalRecordInTheInputFileIsReadRowByRow) {
    // 12 columns, 2 rows, 2 layers; ten values a line: each row takes two
    // lines, so the 4 rows take 8.
    std::string text = fixed(in_unit, "1.0", "(10F3.0)", 0) + "\n";
    // The format takes ten fields of three columns from a line, so values 11 and 12 of a row come
    // from a second line and the next row starts on a fresh one.
    for (int row = 0; row < 4; ++row) text += "  1  2  3  4  5  6  7  8  9 10\n 11 12\n";
    input(text + "NEXT\n");
    std::vector<float> buffer(48);
    // 2 rows, 12 columns and 2 layers make the 48 values of the buffer.
    EXPECT_EQ(u3drelomit(buffer, title, 2, 12, 2, in_unit, listing_unit), 0);
    EXPECT_EQ(next_input_line(), "NEXT");
    // The last element was zero before the call, so 12 here shows that the fourth row was stored
    // in its place.
    EXPECT_EQ(buffer[47], 12.0f);
    EXPECT_EQ(listing(), "0\n\n\n" + blanks30 + title + " FOR   2 LAYERS WILL NOT BE READ ON UNIT 10\n" + blanks30 +
                             std::string(96, '-') + "\n");
}

// Each call takes just its control record: the first names unit 33, the second has unit 0 and so
// is a constant. NEXT must then be the third line.
TEST_F(OmitTest, ThreeDimensionalRecordOnAnotherUnitOrConstant) {
    input(fixed(33, "1.0", "(10F3.0)", 0) + "\n" + fixed(0, "2.0", "", 0) + "\nNEXT\n");
    std::vector<float> buffer(4);
    EXPECT_EQ(u3drelomit(buffer, title, 1, 2, 2, in_unit, listing_unit), 0);
    EXPECT_EQ(u3drelomit(buffer, title, 1, 2, 2, in_unit, listing_unit), 0);
    EXPECT_EQ(next_input_line(), "NEXT");
    EXPECT_EQ(listing(), "0\n\n\n" + blanks30 + title + " FOR   2 LAYERS WILL NOT BE READ ON UNIT 33\n" + blanks30 +
                             std::string(96, '-') + "\n" + "0" + std::string(52, ' ') + title +
                             " WILL BE OMITTED FOR   2 LAYERS\n" + blanks30 + std::string(83, '-') + "\n");
}

// A failing control record is blamed on layer 1. With one row a layer, the second value line
// belongs to layer 2, so a bad or absent second line must name layer 2.
TEST_F(OmitTest, ThreeDimensionalFailuresNameTheirLayer) {
    struct C {
        std::string input;
        std::string message;
    };
    const std::string l1 = "          1", l2 = "          2";
    // The keyword record in the second case, which the one- and two-dimensional members accept,
    // counts as unreadable here: u3drelomit wants fixed columns.
    for (const C& c : {C{"", " End-of-file reached for layer" + l1 + " and item " + title +
                                 "; Missing input package control line\n"},
                       C{"INTERNAL 1 (FREE) 0\n", " Unable to read from control line \n for layer" + l1 + " and item " +
                                                      title + "; Reformat control line\n"},
                       C{fixed(in_unit, "1.0", "(2F3.0)", 0) + "\n  1  2\n  3  x\n",
                         " Unable to read for layer" + l2 + " and item " + title + "; Bad format\n"},
                       C{fixed(in_unit, "1.0", "(2F3.0)", 0) + "\n  1  2\n",
                         " End-of-file reached for layer" + l2 + " and item " + title + "\n"}}) {
        input(c.input);
        std::vector<float> buffer(4);
        EXPECT_EQ(u3drelomit(buffer, title, 1, 2, 2, in_unit, listing_unit), 1);
        // The input text is added to a failed check to tell which case it was.
        EXPECT_EQ(screen(), "\n\n" + c.message + "\n\n Abnormal Termination of U3drelomit_Subroutine\n") << c.input;
        // Frees the unit before the next pass writes input.txt again and connects it anew.
        platform::units().close(in_unit);
    }
}

}  // namespace
}  // namespace arraylib_test
