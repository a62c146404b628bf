// The word reader: finding words, upper-casing, number conversion and the
// two ways of reporting a bad number.
#include <sstream>

#include "readers_fixture.hpp"

namespace readers_test {
namespace {

using arrayio::urword;
using testing_support::catch_stop;

struct FindCase {
    std::string line;
    int icol;
    int code;
    int istart, istop, icol_after;
    std::string line_after;
};

class UrwordFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(UrwordFind, PositionsAndLine) {
    const FindCase& c = GetParam();
    std::string line = c.line;
    int icol = c.icol, istart = -9, istop = -9, n = -5;
    float r = -5.0f;
    urword(line, icol, istart, istop, c.code, n, r, -1, 0);
    EXPECT_EQ(istart, c.istart);
    EXPECT_EQ(istop, c.istop);
    EXPECT_EQ(icol, c.icol_after);
    EXPECT_EQ(line, c.line_after);
    // Codes 0 and 1 set neither result.
    EXPECT_EQ(n, -5);
    EXPECT_EQ(r, -5.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrwordFind,
    ::testing::Values(
        // The last character of the line becomes a blank: "f" is lost.
        FindCase{"abc def", 1, 0, 1, 3, 5, "abc de "},
        FindCase{"abc def", 5, 0, 5, 6, 8, "abc de "},
        // Column past the usable length: no word, column unchanged.
        FindCase{"abc def", 8, 0, 7, 7, 8, "abc de "},
        FindCase{"abc ", 0, 0, 4, 4, 0, "abc "},
        // Only blanks and commas: column set to L.
        FindCase{"  ,, ,x", 1, 0, 7, 7, 7, "  ,, , "},
        // A quoted word holding a blank and a comma, then the next word.
        FindCase{"'a b,c' next x", 1, 0, 2, 6, 8, "'a b,c' next  "},
        FindCase{"'a b,c' next x", 8, 0, 9, 12, 14, "'a b,c' next  "},
        // Two apostrophes in a row: no word.
        FindCase{"'' x ", 1, 0, 5, 5, 3, "'' x "},
        // A quote without its closing apostrophe runs to L - 1.
        FindCase{"'abc ", 1, 0, 2, 4, 6, "'abc "},
        // A tab is an ordinary character.
        FindCase{"a\tb,c ", 1, 0, 1, 3, 5, "a\tb,c "},
        // Code 1 upper-cases the word in the line, and only the word.
        FindCase{"open/close 'My File' x", 1, 1, 1, 10, 12, "OPEN/CLOSE 'My File'  "},
        FindCase{"open/close 'My File' x", 12, 1, 13, 19, 21, "open/close 'MY FILE'  "},
        // A character in column 80 of an 80-character line is dropped.
        FindCase{pad("abc", 79) + "Z", 4, 1, 80, 80, 80, pad("abc", 80)}));

struct NumberCase {
    std::string line;
    int code;
    int n;
    float r;
};

class UrwordNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(UrwordNumber, Converts) {
    const NumberCase& c = GetParam();
    std::string line = c.line;
    int icol = 1, istart = 0, istop = 0, n = -5;
    float r = -5.0f;
    urword(line, icol, istart, istop, c.code, n, r, -1, 0);
    EXPECT_EQ(n, c.n);
    EXPECT_EQ(r, c.r);
    EXPECT_NE(line.back(), 'E');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrwordNumber,
    ::testing::Values(NumberCase{"  42 x", 2, 42, -5.0f},       // code 2 leaves the real alone
                      NumberCase{"-17,", 2, -17, -5.0f},
                      NumberCase{"1.5E2 ", 3, -5, 150.0f},        // code 3 leaves the integer alone
                      NumberCase{"7 ", 3, -5, 7.0f},
                      NumberCase{"-.25,x", 3, -5, -0.25f},
                      NumberCase{"'12' ", 2, 12, -5.0f},
                      // No word: the blank at position L reads as 0.
                      NumberCase{"    ", 2, 0, -5.0f},
                      NumberCase{"    ", 3, -5, 0.0f},
                      NumberCase{"'' ", 2, 0, -5.0f},
                      // A word of exactly 20 characters still converts.
                      NumberCase{"0000000000000000001. ", 3, -5, 1.0f}));

TEST(UrwordMark, BadNumberWithNegativeMessageUnitMarksTheLine) {
    for (auto [text, code] : {std::pair<std::string, int>{"12ab x", 2}, {"1.2.3 x", 3},
                              {"000000000000000000001 ", 2}}) {
        SCOPED_TRACE(text);
        std::string line = text;
        int icol = 1, istart = 0, istop = 0, n = 7;
        float r = 7.0f;
        urword(line, icol, istart, istop, code, n, r, -1, 10);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(r, 0.0f);
        EXPECT_EQ(line.back(), 'E');
        EXPECT_EQ(line.substr(0, line.size() - 1), text.substr(0, text.size() - 1));
    }
}

class UrwordMessage : public ReadersTest {};

TEST_F(UrwordMessage, FileUnitMessageOnTheListingThenStop) {
    std::string line = "12ab x";
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    auto stop = catch_stop([&] { urword(line, icol, istart, istop, 2, n, r, listing_unit, 10); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(listing(),
              "\n"
              " FILE UNIT  10 : ERROR CONVERTING \"12ab\" TO AN INTEGER IN LINE:\n"
              " 12ab  \n");
}

TEST_F(UrwordMessage, KeyboardMessageForARealAndAnOverlongWord) {
    std::string line = "x1.5 ";
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    auto stop = catch_stop([&] { urword(line, icol, istart, istop, 3, n, r, listing_unit, 0); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);

    std::string longer = "a 123456789012345678901 ";
    icol = 3;
    auto stop2 = catch_stop([&] { urword(longer, icol, istart, istop, 2, n, r, listing_unit, -3); });
    ASSERT_TRUE(stop2.has_value());
    EXPECT_EQ(stop2->status(), 0);
    EXPECT_EQ(listing(),
              "\n"
              " KEYBOARD INPUT : ERROR CONVERTING \"x1.5\" TO A REAL NUMBER IN LINE:\n"
              " x1.5 \n"
              "\n"
              " KEYBOARD INPUT : ERROR CONVERTING \"123456789012345678901\" TO AN INTEGER IN LINE:\n"
              " a 123456789012345678901 \n");
}

TEST_F(UrwordMessage, MessageUnitZeroWritesToTheScreen) {
    std::ostringstream screen;
    platform::units().attach_screen(&screen);
    std::string line = "5 abc ";
    int icol = 2, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    auto stop = catch_stop([&] { urword(line, icol, istart, istop, 2, n, r, 0, 5); });
    platform::units().flush_all();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(screen.str(),
              "\n"
              " FILE UNIT   5 : ERROR CONVERTING \"abc\" TO AN INTEGER IN LINE:\n"
              " 5 abc \n");
    EXPECT_EQ(listing(), "");
}

}  // namespace
}  // namespace readers_test
