// u1drel, u2drel and u2dint on constant and text sources: keyword and
// fixed-column records, free and row formats, multipliers and the listing.
#include <filesystem>

#include "arrayio/readers.hpp"
#include "readers_fixture.hpp"

namespace readers_test {
namespace {

using arrayio::u1drel;
using arrayio::u2dint;
using arrayio::u2drel;
using testing_support::catch_stop;
using testing_support::write_file;

// Opens the heading block of an array read from text. A constant's line has just one blank line
// before it, so the exact listing also shows which path the reader took.
const std::string three_blank = "\n\n\n";
// Trailing blanks count: the heading prints the format padded to 20 characters, and the listing is
// compared exactly.
const std::string free_field = "(FREE)              ";  // the 20-character format field

// ---------------------------------------------------------------- constants

struct ConstantCase {
    // Holds the control record without its line end; the test appends that together with a
    // following line.
    std::string record;
    // Only a positive layer adds the FOR LAYER suffix to a constant line; the cases with 0 and -2
    // expect none.
    int layer;
    float value;
    std::string line;  // the listing line after the blank line
};

// WithParamInterface adds only the parameter, so the fixture base stays ReadersTest. TestWithParam
// would bring in a second ::testing::Test base and make the class ambiguous.
class RealConstant : public ReadersTest, public ::testing::WithParamInterface<ConstantCase> {};

TEST_P(RealConstant, FillsTheLayerAndWritesTheConstantLine) {
    const ConstantCase& c = GetParam();
    // NEXT is a marker: reading it back afterwards proves that a constant consumes its control
    // record and not one line more.
    input(c.record + "\nNEXT\n");
    // No case expects -1, so an element the reader failed to fill shows up in the loop below.
    std::vector<float> a(6, -1.0f);
    u2drel(a, title, 2, 3, c.layer, in_unit, listing_unit);
    for (float v : a) EXPECT_EQ(v, c.value);
    EXPECT_EQ(listing(), "\n" + c.line + "\n");
    EXPECT_EQ(next_input_line(), "NEXT");
}

// The records cover both layouts. In the last case the keyword is padded to 72 characters, so the
// eight digits end exactly at column 80 and the final 8 is the one lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealConstant,
    ::testing::Values(
        ConstantCase{"CONSTANT 2.5", 3, 2.5f, " " + title + " =   2.500000     FOR LAYER   3"},
        // Lower-case keyword, comma separator, no layer.
        ConstantCase{"constant,-4", 0, -4.0f, " " + title + " =  -4.000000    "},
        // Fixed-column record, cross section: no suffix.
        ConstantCase{fixed_record(0, "1.5", "", 7), -2, 1.5f, " " + title + " =   1.500000    "},
        // "EXTERNAL 0" is a constant too; its value is the multiplier word.
        ConstantCase{"EXTERNAL 0 6.25", 1, 6.25f, " " + title + " =   6.250000     FOR LAYER   1"},
        // The 80th character of the record is dropped: 12345678 reads as 1234567.
        ConstantCase{pad("CONSTANT", 72) + "12345678", 0, 1234567.0f, " " + title + " =   1234567.    "}));

// With no keyword the record is taken in fixed columns, where blank fields read as zero: unit 0
// selects a constant and the blank multiplier supplies its value, 0.
TEST_F(ReadersTest, BlankRecordIsAConstantZero) {
    input("\n");
    std::vector<float> a(4, -1.0f);
    u2drel(a, title, 2, 2, 0, in_unit, listing_unit);
    for (float v : a) EXPECT_EQ(v, 0.0f);
    // A zero is outside the fixed-point range of the G edit descriptor.
    EXPECT_EQ(listing(), "\n " + title + " =  0.0000000E+00\n");
}

// One input holds both records, so the second call depends on the first having left the unit just
// past its own. Together they cover the keyword and the fixed-column layout for integers.
TEST_F(ReadersTest, IntegerConstantLines) {
    input("CONSTANT 7\n" + fixed_record(0, "-12", "", 0) + "\n");
    std::vector<std::int32_t> a(6, -1), b(6, -1);
    u2dint(a, title, 2, 3, 2, in_unit, listing_unit);
    u2dint(b, title, 2, 3, 0, in_unit, listing_unit);
    for (auto v : a) EXPECT_EQ(v, 7);
    for (auto v : b) EXPECT_EQ(v, -12);
    EXPECT_EQ(listing(), "\n " + title + " =              7 FOR LAYER   2\n"
                         "\n " + title + " =            -12\n");
}

TEST_F(ReadersTest, OneDimensionalConstants) {
    // A negative unit in u1drel is a constant: the multiplier word's value.
    input("CONSTANT 3.0\nEXTERNAL -5 4.0 (FREE) 1\n");
    // Both arrays start at -1 so that the expected 3 and 4 can only come from the reader. For b,
    // the format and print code left on its record have no effect: no heading or echo appears in
    // the listing.
    std::vector<float> a(3, -1.0f), b(3, -1.0f);
    u1drel(a, title, 3, in_unit, listing_unit);
    u1drel(b, title, 3, in_unit, listing_unit);
    for (float v : a) EXPECT_EQ(v, 3.0f);
    for (float v : b) EXPECT_EQ(v, 4.0f);
    EXPECT_EQ(listing(), "\n " + title + " =   3.000000    \n"
                         "\n " + title + " =   4.000000    \n");
}

// ---------------------------------------------------------------- text sources

struct TitleCase {
    int layer;
    std::string title_line;
};

class FreeLayer : public ReadersTest, public ::testing::WithParamInterface<TitleCase> {};

// A row begins on a fresh line but may run over several. Row 1 takes 1 2 3 and drops 99; row 2
// takes 4, finds its line used up and goes on to 5,6. One continuous read would have put 99 in the
// fourth element.
TEST_P(FreeLayer, EachRowIsItsOwnRead) {
    // Row 1 leaves a value on its line (skipped); row 2 spans two lines.
    input("INTERNAL 0 (FREE) -1\n1 2 3 99\n4\n5,6\nNEXT\n");
    std::vector<float> a(6, -1.0f);
    u2drel(a, title, 2, 3, GetParam().layer, in_unit, listing_unit);
    // The record's multiplier is 0, yet the values come back unchanged: zero means no scaling, not
    // an array of zeros.
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(next_input_line(), "NEXT");
    // INTERNAL takes its values from the unit that held the control record, hence unit 10 in the
    // heading.
    EXPECT_EQ(listing(), three_blank + GetParam().title_line + "\n READING ON UNIT  10 WITH FORMAT: " + free_field + "\n");
}

// Unlike the constant line, which leaves a negative layer unmarked, the heading of a text read
// names it as a cross section.
INSTANTIATE_TEST_SUITE_P(Shapes, FreeLayer,
                         ::testing::Values(TitleCase{0, "           " + title},
                                           TitleCase{4, "           " + title + " FOR LAYER   4"},
                                           TitleCase{-1, "           " + title + " FOR CROSS SECTION"}));

// The keyword form accepts a lower-case format word, and the heading shows it in upper case.
// Scaling by 2 gives 1.5 to 3, -2 to -4 and 3 to 6.
TEST_F(ReadersTest, LowerCaseFreeInKeywordFormAndMultiplierTwo) {
    input("internal 2.0 (free) -1\n1.5 -2 3\n");
    std::vector<float> a(3, -1.0f);
    u2drel(a, title, 1, 3, 0, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{3.0f, -4.0f, 6.0f}));
    EXPECT_EQ(listing(), three_blank + "           " + title + "\n READING ON UNIT  10 WITH FORMAT: " + free_field + "\n");
}

// The format holds two 5-column fields per line, so a row of three needs two lines and the format
// is used again from its start. Row 1 reads 1.0, 2.0, then 3.0; the 9.9 beside it is dropped
// because row 2 begins on a new line.
TEST_F(ReadersTest, RowFormatRowsSpanLinesAndEachRowStartsANewLine) {
    input("INTERNAL 1.0 (2F5.1) -1\n  1.0  2.0\n  3.0  9.9\n  4.0  5.0\n  6.0\nNEXT\n");
    std::vector<float> a(6, -1.0f);
    u2drel(a, title, 2, 3, 0, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(next_input_line(), "NEXT");
    EXPECT_EQ(listing(), three_blank + "           " + title +
                             "\n READING ON UNIT  10 WITH FORMAT: " + pad("(2F5.1)", 20) + "\n");
}

// The first array's values come from unit 30, so the input unit moves only past the control record
// and the second record is next. That one names unit 10, the input unit itself, so its rows follow
// it directly.
TEST_F(ReadersTest, ExternalTextUnitAndFixedColumnIntegerRows) {
    data_file("1 2 3\n4 5 6\n", false);
    input("EXTERNAL 30 0.5 (FREE) -1\n" + fixed_record(10, "3", "(3I4)", -1) + "\n   1   2   3\n   4   5   6\n");
    std::vector<float> a(6, -1.0f);
    std::vector<std::int32_t> b(6, -1);
    u2drel(a, title, 2, 3, 0, in_unit, listing_unit);
    u2dint(b, title, 2, 3, 5, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f}));
    // The multiplier 3 applies after the 4-column fields are read: the last field, 6, becomes 18.
    EXPECT_EQ(b, (std::vector<std::int32_t>{3, 6, 9, 12, 15, 18}));
    EXPECT_EQ(listing(), three_blank + "           " + title + "\n READING ON UNIT  30 WITH FORMAT: " + free_field + "\n" +
                             three_blank + "           " + title + " FOR LAYER   5" +
                             "\n READING ON UNIT  10 WITH FORMAT: " + pad("(3I4)", 20) + "\n");
}

// The integer reader takes its multiplier as an integer and keeps its sign; blanks and commas both
// separate the values.
TEST_F(ReadersTest, IntegerFreeRowsWithMultiplier) {
    input("INTERNAL -2 (FREE) -1\n1 2\n3,4\n");
    std::vector<std::int32_t> b(4, 0);
    u2dint(b, title, 2, 2, 0, in_unit, listing_unit);
    EXPECT_EQ(b, (std::vector<std::int32_t>{-2, -4, -6, -8}));
}

// The first product, 100000, fits. The second is 100000 * 100000 = 10000000000, above the 32-bit
// limit of 2147483647, and must stop the run instead of wrapping into a plausible number.
TEST_F(ReadersTest, IntegerMultiplierOverflowIsAnUnreadableValue) {
    input("INTERNAL 100000 (FREE) -1\n1 100000\n");
    std::vector<std::int32_t> b(2, 0);
    auto stop = catch_stop([&] { u2dint(b, title, 1, 2, 0, in_unit, listing_unit); });
    // ASSERT leaves the test here if nothing stopped, which keeps the next line from dereferencing
    // an empty optional.
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
}

// ---------------------------------------------------------------- echo

TEST_F(ReadersTest, RealLayerEchoWithPrintCodeZero) {
    // The last word is the print code: 0 asks for an echo, whereas the -1 used in earlier records
    // suppresses it.
    input("INTERNAL 1.0 (FREE) 0\n1 2 3\n4 5 6\n");
    std::vector<float> a(6);
    u2drel(a, title, 2, 3, 0, in_unit, listing_unit);
    // Columns stand 12 characters apart. The dotted rule starts after one blank and its 36 dots
    // end under the last column number.
    EXPECT_EQ(listing(), three_blank + "           " + title + "\n READING ON UNIT  10 WITH FORMAT: " + free_field + "\n" +
                             " \n" +
                             "            1           2           3\n" +
                             " " + std::string(36, '.') + "\n" +
                             "0  1    1.000       2.000       3.000    \n"
                             "0  2    4.000       5.000       6.000    \n");
}

TEST_F(ReadersTest, IntegerLayerEchoWithPrintCodeTwo) {
    // Print code 2 selects narrow columns, 3 characters apart, in which 12, 15 and 18 still fit.
    // The rule shrinks to 13 dots and again ends under the last column number.
    input("INTERNAL 1 (FREE) 2\n3 6 9\n12 15 18\n");
    std::vector<std::int32_t> a(6);
    u2dint(a, title, 2, 3, 0, in_unit, listing_unit);
    EXPECT_EQ(listing(), three_blank + "           " + title + "\n READING ON UNIT  10 WITH FORMAT: " + free_field + "\n" +
                             " \n"
                             "       1  2  3\n" +
                             " " + std::string(13, '.') + "\n" +
                             "0  1   3  6  9\n"
                             "0  2  12 15 18\n");
}

// A one-dimensional array is a single read that crosses lines until its count is met. The second
// array takes 1 2 3, then 3.5 0.5 -1 4, and drops 99; the next control record is then found on the
// following line. The third reuses its three-field format for the remaining two values.
TEST_F(ReadersTest, OneDimensionalTextReadsAndEchoes) {
    input("INTERNAL 1.0 (FREE) 0\n1 2 3 4 5 6 7 8 9 10 11\n123456\n"
          "INTERNAL 2.0 (FREE) 1\n1 2 3\n3.5 0.5 -1 4 99\n"
          "INTERNAL 0 (3F4.0) -1\n   1   2   3\n   4   5\n");
    std::vector<float> a(12), b(7), c(5);
    u1drel(a, title, 12, in_unit, listing_unit);
    u1drel(b, title, 7, in_unit, listing_unit);
    u1drel(c, title, 5, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 123456}));
    EXPECT_EQ(b, (std::vector<float>{2, 4, 6, 7, 1, -2, 8}));
    EXPECT_EQ(c, (std::vector<float>{1, 2, 3, 4, 5}));
    const std::string head = three_blank + "           " + title + "\n READING ON UNIT  10 WITH FORMAT: ";
    // The echo puts five values on a line, so 12 values split 5, 5, 2 and 7 values split 5, 2.
    // 123456 is too large for the fixed-point form and switches to an exponent. The third array
    // has print code -1 and ends with its heading.
    EXPECT_EQ(listing(),
              head + free_field + "\n" +
                  "   1.0000       2.0000       3.0000       4.0000       5.0000    "
                  "   6.0000       7.0000       8.0000       9.0000       10.000    \n"
                  "   11.000      1.23456E+05\n" +
                  head + free_field + "\n" +
                  "   2.0000       4.0000       6.0000       7.0000       1.0000    \n"
                  "  -2.0000       8.0000    \n" +
                  head + pad("(3F4.0)", 20) + "\n");
}

// Unit 10 in the fixed-column record is the input unit, so the values follow directly. They span
// two lines, and -1.5 turns 2, 4, 6 into -3, -6, -9.
TEST_F(ReadersTest, OneDimensionalFixedColumnRecordWithMultiplier) {
    input(fixed_record(10, "-1.5", "(FREE)", -1) + "\n2 4\n6\nNEXT\n");
    std::vector<float> a(3);
    u1drel(a, title, 3, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{-3.0f, -6.0f, -9.0f}));
    EXPECT_EQ(next_input_line(), "NEXT");
    EXPECT_EQ(listing(), three_blank + "           " + title + "\n READING ON UNIT  10 WITH FORMAT: " + free_field + "\n");
}

// ---------------------------------------------------------------- OPEN/CLOSE

TEST_F(ReadersTest, OpenCloseQuotedNameFreeNoEcho) {
    // The blank in the name makes the quotes necessary: without them the word would end after
    // "my".
    write_file("my layer.txt", "1 2 3\n4 5 6\n");
    input("OPEN/CLOSE 'my layer.txt' 1.0 (FREE) -1\nNEXT\n");
    std::vector<float> a(6, -1.0f);
    u2drel(a, title, 2, 3, 0, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // The unit must be released after the read, since a later OPEN/CLOSE record uses the same
    // number again.
    EXPECT_FALSE(platform::units().is_connected(91));
    EXPECT_EQ(next_input_line(), "NEXT");
    EXPECT_EQ(listing(), "\n OPENING FILE ON UNIT  91:\n " + pad("my layer.txt", 80) + "\n" + three_blank +
                             "           " + title + "\n READING ON UNIT  91 WITH FORMAT: " + free_field + "\n");
}

TEST_F(ReadersTest, OpenCloseOnTheConverterUnitForEveryReader) {
    // The unit number is kept outside the readers' arguments and outlives a single call. Tests
    // here that expect 91 depend on it having that value again when they start.
    arrayio::set_nunopn(99);
    EXPECT_EQ(arrayio::nunopn(), 99);
    write_file("Values.TXT", "1 2\n3 4\n");
    // The keyword may be lower case, but the file name keeps its case, which matters on a
    // case-sensitive file system. Reading one file three times works only if each reader closes
    // it, so that the next starts at its first value.
    input("open/close Values.TXT 2.0 (FREE) -1\n"
          "OPEN/CLOSE Values.TXT 1 (FREE) -1\n"
          "OPEN/CLOSE Values.TXT 0 (FREE) -1\n");
    std::vector<float> a(4), c(4);
    std::vector<std::int32_t> b(4);
    u2drel(a, title, 2, 2, 0, in_unit, listing_unit);
    EXPECT_FALSE(platform::units().is_connected(99));
    u2dint(b, title, 2, 2, 0, in_unit, listing_unit);
    EXPECT_FALSE(platform::units().is_connected(99));
    u1drel(c, title, 4, in_unit, listing_unit);
    EXPECT_FALSE(platform::units().is_connected(99));
    EXPECT_EQ(a, (std::vector<float>{2, 4, 6, 8}));
    EXPECT_EQ(b, (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(c, (std::vector<float>{1, 2, 3, 4}));
    const std::string block = "\n OPENING FILE ON UNIT  99:\n " + pad("Values.TXT", 80) + "\n" + three_blank +
                              "           " + title + "\n READING ON UNIT  99 WITH FORMAT: " + free_field + "\n";
    EXPECT_EQ(listing(), block + block + block);
}

TEST_F(ReadersTest, OpenCloseMissingFileIsARuntimeErrorAndCreatesNothing) {
    // Each call uses up one record, in the order of the list below. The second asks for a binary
    // read, so a missing file is covered for both kinds of opening.
    input("OPEN/CLOSE absent.txt 1.0 (FREE) -1\nOPEN/CLOSE absent.txt 1 (BINARY) -1\n"
          "OPEN/CLOSE absent.txt 1.0 (FREE) -1\n");
    std::vector<float> a(4);
    std::vector<std::int32_t> b(4);
    const std::vector<std::function<void()>> calls = {
        [&] { u2drel(a, title, 2, 2, 0, in_unit, listing_unit); },
        [&] { u2dint(b, title, 2, 2, 0, in_unit, listing_unit); },
        [&] { u1drel(a, title, 4, in_unit, listing_unit); }};
    for (const auto& call : calls) {
        auto stop = catch_stop(call);
        ASSERT_TRUE(stop.has_value());
        EXPECT_NE(stop->status(), 0);
        EXPECT_NE(stop->message().find("absent.txt"), std::string::npos) << stop->message();
        // Opening for input must require an existing file; an open that creates one would leave an
        // empty absent.txt behind and hide the mistyped name.
        EXPECT_FALSE(std::filesystem::exists("absent.txt"));
        EXPECT_FALSE(platform::units().is_connected(91));
    }
}

// Row 1 takes all three values and row 2 meets the end of the file. The stop leaves the reader
// midway, so the unit has to be released on that path as well.
TEST_F(ReadersTest, OpenCloseFileIsClosedWhenItsValuesRunOut) {
    write_file("short.txt", "1 2 3\n");
    input("OPEN/CLOSE short.txt 1.0 (FREE) -1\n");
    std::vector<float> a(6);
    auto stop = catch_stop([&] { u2drel(a, title, 2, 3, 0, in_unit, listing_unit); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
    EXPECT_FALSE(platform::units().is_connected(91));
}

// ---------------------------------------------------------------- errors

TEST_F(ReadersTest, AbbreviatedKeywordFailsTheFixedColumnReadAndStops) {
    // Only the full keyword is recognised, so "const" falls through to the fixed-column layout,
    // where its letters are no number.
    input("const 1.0\nconst 1.0\nconst 1.0\n");
    std::vector<float> a(4);
    std::vector<std::int32_t> b(4);
    const std::vector<std::function<void()>> calls = {
        [&] { u2drel(a, title, 2, 2, 2, in_unit, listing_unit); },
        [&] { u2dint(b, title, 2, 2, 0, in_unit, listing_unit); },
        [&] { u1drel(a, title, 4, in_unit, listing_unit); }};
    for (const auto& call : calls) {
        auto stop = catch_stop(call);
        ASSERT_TRUE(stop.has_value());
        // A control record the reader rejects with its own listing message stops with status 0;
        // failures of the reads or of opening a file give a non-zero status.
        EXPECT_EQ(stop->status(), 0);
    }
    // The keyword was upper-cased in the record before it was echoed.
    const std::string record = " " + pad("CONST 1.0", 80) + "\n";
    // Only the first call passes a layer, 2, so only its message carries the suffix before the
    // colon.
    EXPECT_EQ(listing(), "\n ERROR READING ARRAY CONTROL RECORD FOR " + title + " FOR LAYER   2:\n" + record +
                             "\n ERROR READING ARRAY CONTROL RECORD FOR " + title + ":\n" + record +
                             "\n ERROR READING ARRAY CONTROL RECORD FOR " + title + ":\n" + record);
}

TEST_F(ReadersTest, BadNumberInKeywordRecordNamesTheInputUnitAndStops) {
    // Each record fails on a different word: a real multiplier, an integer constant given as 2.5,
    // and a unit number, which must be an integer even for a real array.
    input("INTERNAL abc (FREE) 1\nCONSTANT 2.5\nEXTERNAL 3x\n");
    std::vector<float> a(4);
    std::vector<std::int32_t> b(4);
    const std::vector<std::function<void()>> calls = {
        [&] { u2drel(a, title, 2, 2, 0, in_unit, listing_unit); },
        [&] { u2dint(b, title, 2, 2, 0, in_unit, listing_unit); },
        [&] { u1drel(a, title, 4, in_unit, listing_unit); }};
    for (const auto& call : calls) {
        auto stop = catch_stop(call);
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
    }
    // The rejected word is quoted as typed: abc stays in lower case, because upper-casing does not
    // reach the number words.
    EXPECT_EQ(listing(),
              "\n FILE UNIT  10 : ERROR CONVERTING \"abc\" TO A REAL NUMBER IN LINE:\n " +
                  pad("INTERNAL abc (FREE) 1", 80) + "\n" +
                  "\n FILE UNIT  10 : ERROR CONVERTING \"2.5\" TO AN INTEGER IN LINE:\n " +
                  pad("CONSTANT 2.5", 80) + "\n" +
                  "\n FILE UNIT  10 : ERROR CONVERTING \"3x\" TO AN INTEGER IN LINE:\n " +
                  pad("EXTERNAL 3x", 80) + "\n");
}

TEST_F(ReadersTest, InputLayerErrorsEndTheRunWithNonZeroStatus) {
    struct Case {
        const char* what;
        std::string text;
    };
    // All cases ask for a 2 by 2 array. In "values run out", row 1 takes 1 2 and drops 3, which
    // leaves row 2 without a line.
    const std::vector<Case> cases = {
        {"no control record", ""},
        {"values run out", "INTERNAL 1.0 (FREE) -1\n1 2 3\n"},
        {"row format values run out", "INTERNAL 1.0 (2F5.1) -1\n  1.0  2.0\n"},
        {"unreadable value", "INTERNAL 1.0 (FREE) -1\n1 2 x 4\n"},
        {"row format that does not compile", "INTERNAL 1.0 (2F5.1 -1\n1 2\n3 4\n"},
        {"no format word", "INTERNAL 1.0\n1 2\n3 4\n"},
        // In the fixed-column form the format is taken as written.
        {"lower-case (free) in the fixed-column form", fixed_record(10, "1.0", "(free)", -1) + "\n1 2\n3 4\n"},
        // Only the keyword form turns "(BINARY)" into a binary read.
        {"(BINARY) in the fixed-column form", fixed_record(10, "1.0", "(BINARY)", -1) + "\n1 2\n3 4\n"},
    };
    for (const Case& c : cases) {
        // Adds the case's description to a failure message, since the checks in the loop are the
        // same for all cases.
        SCOPED_TRACE(c.what);
        input(c.text);
        std::vector<float> a(4);
        auto stop = catch_stop([&] { u2drel(a, title, 2, 2, 0, in_unit, listing_unit); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_NE(stop->status(), 0);
        EXPECT_FALSE(stop->message().empty());
        // The next turn calls input() with new text, so this turn's input unit is closed first.
        platform::units().close(in_unit);
    }
}

// Each call needs six elements, 2 * 3, 6 or 1 * 3 * 2, and is given five. The size check throws
// before the control record is read, so one record serves all four calls and is still there at the
// end.
TEST_F(ReadersTest, ArraySmallerThanItsDimensionsIsAProgrammingError) {
    input("CONSTANT 1\n");
    std::vector<float> a(5);
    std::vector<std::int32_t> b(5);
    EXPECT_THROW(u2drel(a, title, 2, 3, 0, in_unit, listing_unit), std::logic_error);
    EXPECT_THROW(u2dint(b, title, 2, 3, 0, in_unit, listing_unit), std::logic_error);
    EXPECT_THROW(u1drel(a, title, 6, in_unit, listing_unit), std::logic_error);
    EXPECT_THROW(arrayio::u3drel(a, title, 1, 3, 2, in_unit, listing_unit), std::logic_error);
    // Nothing was read.
    EXPECT_EQ(next_input_line(), "CONSTANT 1");
}

}  // namespace
}  // namespace readers_test
