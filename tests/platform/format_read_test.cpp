// Formatted and list-directed input: field semantics, records, errors.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "support/test_support.hpp"

using platform::Format;
using platform::FormattedReader;
using platform::ListReader;
using platform::StringLines;

namespace {

float read_real(const char* fmt, const char* text) {
    StringLines src(text);
    FormattedReader r(Format::compile(fmt), src);
    float v = r.r();
    r.finish();
    return v;
}

TEST(FormatRead, RealFields) {
    struct Case {
        const char* fmt;
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"(F8.2)", "  123.45", 123.45f},
        {"(F8.2)", "   12345", 123.45f},   // no point: the last two digits are decimals
        {"(F8.2)", " 1 2 3 4", 12.34f},     // blanks are ignored
        {"(F8.2)", "        ", 0.0f},       // all blank reads as zero
        {"(F8.2)", "", 0.0f},               // a short record is padded with blanks
        {"(F8.2)", "1.5E3", 1500.0f},
        {"(F8.2)", "1.5D3", 1500.0f},
        {"(F8.2)", "1.5+3", 1500.0f},
        {"(F8.2)", "1.5-3", 1.5e-3f},
        {"(F8.2)", "  15E1", 1.5f},        // implied decimals also with an exponent
        {"(F8.2)", " -1.5e 1", -15.0f},
        {"(F8.2)", "       -", 0.0f},
        {"(F4.1)", "12345678", 123.4f},    // only the field's columns
        {"(E12.4)", "  0.1234E+01", 1.234f},
        {"(G12.4)", "1.234", 1.234f},
        {"(D12.4)", "1.234D2", 123.4f},
        {"(2P,F8.2)", "  123.45", 1.2345f},  // the scale factor divides when there is no exponent
        {"(2P,F8.2)", "  1.23E2", 123.0f},
        {"(BZ,F4.1)", " 1 2", 10.2f},        // BZ: embedded and trailing blanks are zeros
        {"(BZ,F4.0)", "1", 1.0f},            // ... but not the padding of a short record
        {"(F12.0)", "3.4028235E38", 3.4028235e38f},
        {"(F10.0)", "1E-50", 0.0f},
    };
    for (const auto& c : cases) EXPECT_EQ(read_real(c.fmt, c.text), c.value) << c.fmt << " [" << c.text << "]";
    // A REAL read is rounded once, straight from the decimal text.
    EXPECT_EQ(read_real("(F12.0)", "0.1"), 0.1f);
    StringLines src("0.1");
    FormattedReader r(Format::compile("(F12.0)"), src);
    EXPECT_EQ(r.d(), 0.1);
}

TEST(FormatRead, IntegerLogicalText) {
    std::string rec = std::string("   12") + " - 3" + "  4" + "  +7" + "T" + "fX" + ".F" + " ab" + "long";
    StringLines src(rec);
    FormattedReader r(Format::compile("(I5,I4,I3,I4,L1,L2,L2,A3,A4)"), src);
    EXPECT_EQ(r.i(), 12);
    EXPECT_EQ(r.i(), -3);
    EXPECT_EQ(r.i(), 4);
    EXPECT_EQ(r.i(), 7);
    EXPECT_TRUE(r.l());
    EXPECT_FALSE(r.l());          // "fX": the rest of the field is not looked at
    EXPECT_FALSE(r.l());          // ".F"
    EXPECT_EQ(r.a(5), " ab  ");   // A3 into CHARACTER*5: left-justified, blank-padded
    EXPECT_EQ(r.a(2), "ng");      // A4 into CHARACTER*2: the rightmost two
    r.finish();
    // A without a width takes the item's length; past the record end: blanks.
    StringLines src2("abc");
    FormattedReader r2(Format::compile("(A,I3)"), src2);
    EXPECT_EQ(r2.a(5), "abc  ");
    EXPECT_EQ(r2.i(), 0);
    r2.finish();
    StringLines src3("-2147483648 2147483647");
    FormattedReader r3(Format::compile("(I11,I12)"), src3);
    EXPECT_EQ(r3.i(), INT32_MIN);
    EXPECT_EQ(r3.i(), INT32_MAX);
}

TEST(FormatRead, PositioningRecordsAndReversion) {
    StringLines src(std::vector<std::string>{"abcdefghij", "  1  2  3", "  4  5", "  6", "next"});
    FormattedReader r(Format::compile("(T3,A2,TL4,A1,X,A1/(3I3))"), src);
    EXPECT_EQ(r.a(2), "cd");
    EXPECT_EQ(r.a(1), "a");
    EXPECT_EQ(r.a(1), "c");
    std::int32_t v[6];
    r.i(std::span<std::int32_t>(v));  // reversion moves to the next record
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 6), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 0}));
    // the third value of the second group comes from the padding of "  4  5";
    r.finish();
    // the next READ starts on the record after the last one used
    FormattedReader r2(Format::compile("(A4)"), src);
    EXPECT_EQ(r2.a(4), "  6 ");
    r2.finish();
}

TEST(FormatRead, FinishSkipsAndFollowsSlashes) {
    StringLines src(std::vector<std::string>{"1 2 3", "skipped", "4"});
    FormattedReader r(Format::compile("(I2/)"), src);
    EXPECT_EQ(r.i(), 1);
    r.finish();  // the trailing "/" passes over one record
    FormattedReader r2(Format::compile("(I2)"), src);
    EXPECT_EQ(r2.i(), 4);
    r2.finish();
    // A READ without items still passes over a record; at the end it is an
    // end of file.
    StringLines one("x");
    FormattedReader r3(Format::compile("(I2)"), one);
    r3.finish();
    FormattedReader r4(Format::compile("(I2)"), one);
    EXPECT_THROW(r4.finish(), platform::EndOfFile);
}

TEST(FormatRead, Errors) {
    {
        StringLines src("  12.3.4");
        FormattedReader r(Format::compile("(F8.2)"), src);
        try {
            r.r();
            FAIL();
        } catch (const platform::BadValue& e) {
            EXPECT_EQ(std::string(e.what()), "bad value \"  12.3.4\" for F8.2 on internal file");
        }
    }
    const char* bad_reals[] = {"1.5E", "1.5x", "abc", "1..5", "1.5E+", "E5", "1E99"};
    for (const char* t : bad_reals) {
        StringLines src(t);
        FormattedReader r(Format::compile("(F8.2)"), src);
        EXPECT_THROW(r.r(), platform::BadValue) << t;
    }
    const char* bad_ints[] = {"1.5", "x", "99999999999", "1-2"};
    for (const char* t : bad_ints) {
        StringLines src(t);
        FormattedReader r(Format::compile("(I12)"), src);
        EXPECT_THROW(r.i(), platform::BadValue) << t;
    }
    {
        StringLines src("  ");
        FormattedReader r(Format::compile("(L2)"), src);
        EXPECT_THROW(r.l(), platform::BadValue);
    }
    {
        StringLines src("1");
        FormattedReader r(Format::compile("(I2)"), src);
        EXPECT_THROW(r.r(), platform::BadValue);  // I cannot read a real item
    }
    {
        StringLines src(std::vector<std::string>{"1"});
        FormattedReader r(Format::compile("(I2)"), src);
        EXPECT_EQ(r.i(), 1);
        try {
            r.i();
            FAIL();
        } catch (const platform::EndOfFile& e) {
            EXPECT_EQ(std::string(e.what()), "end of file on internal file");
        }
    }
    {
        StringLines empty(std::vector<std::string>{});
        FormattedReader r(Format::compile("(I2)"), empty);
        EXPECT_THROW(r.i(), platform::EndOfFile);
    }
}

TEST(ListRead, ValuesSeparatorsAndRecords) {
    StringLines src(std::vector<std::string>{" 1, 2 3 ,4", "", "  5,", ",6", "7 , , 8", "skipped 9", "10"});
    ListReader r(src);
    std::int32_t v[8];
    for (auto& x : v) x = -1;
    for (int k = 0; k < 8; ++k) r.i(v[k]);
    // "5," then ",6": two commas with only the record end between them is a null
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 8), (std::vector<std::int32_t>{1, 2, 3, 4, 5, -1, 6, 7}));
    std::int32_t n = -1, m = -1;
    EXPECT_FALSE(r.i(n));  // ", ," is a null
    EXPECT_TRUE(r.i(m));
    EXPECT_EQ(n, -1);
    EXPECT_EQ(m, 8);
    r.finish();
    // The next READ starts on a new record.
    ListReader r2(src);
    std::string word;
    EXPECT_TRUE(r2.a(word));
    EXPECT_EQ(word, "skipped");
    r2.finish();
    ListReader r3(src);
    EXPECT_TRUE(r3.i(n));
    EXPECT_EQ(n, 10);
    r3.finish();
    // a record end followed by a comma is one separator
    StringLines src4(std::vector<std::string>{"1", ",2"});
    ListReader r4(src4);
    EXPECT_TRUE(r4.i(n));
    EXPECT_TRUE(r4.i(m));
    EXPECT_EQ(m, 2);
    // a leading comma is a null
    StringLines src5(",3");
    ListReader r5(src5);
    n = -5;
    EXPECT_FALSE(r5.i(n));
    EXPECT_EQ(n, -5);
    EXPECT_TRUE(r5.i(n));
    EXPECT_EQ(n, 3);
}

TEST(ListRead, RepeatsSlashAndStrings) {
    StringLines src(std::vector<std::string>{"3*1.5 2* 'it''s' 2*'a b',\"x\"", "plain / 9"});
    ListReader r(src);
    float f[5] = {0, 0, 0, -1, -1};
    for (float& x : f) r.r(x);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[2], 1.5f);
    EXPECT_EQ(f[3], -1.0f);  // 2* : two nulls
    EXPECT_EQ(f[4], -1.0f);
    std::string s[5];
    for (auto& x : s) EXPECT_TRUE(r.a(x));
    EXPECT_EQ(s[0], "it's");
    EXPECT_EQ(s[1], "a b");
    EXPECT_EQ(s[2], "a b");
    EXPECT_EQ(s[3], "x");
    EXPECT_EQ(s[4], "plain");
    // "/" ends the statement: the remaining items keep their values
    float g = 7;
    EXPECT_FALSE(r.r(g));
    EXPECT_FALSE(r.r(g));
    EXPECT_EQ(g, 7.0f);
    r.finish();
    // a quoted string continues on the next record
    StringLines src2(std::vector<std::string>{"'abc", "def' 5"});
    ListReader r2(src2);
    std::string t;
    EXPECT_TRUE(r2.a(t));
    EXPECT_EQ(t, "abcdef");
    std::int32_t k = 0;
    EXPECT_TRUE(r2.i(k));
    EXPECT_EQ(k, 5);
    // spans, with repeat counts and across records
    StringLines src3(std::vector<std::string>{"1 2*2.5", "3,4e1"});
    ListReader r3(src3);
    std::vector<float> vals(5);
    r3.r(std::span<float>(vals));
    EXPECT_EQ(vals, (std::vector<float>{1, 2.5f, 2.5f, 3, 40}));
    r3.finish();
}

TEST(ListRead, NumberSyntax) {
    struct Case {
        const char* text;
        double value;
    };
    const Case good[] = {{"1", 1},         {"1.", 1},          {".5", 0.5},   {"1e3", 1000},  {"1d3", 1000},
                         {"1.5+3", 1500},  {"1.5-3", 1.5e-3},  {"-2.5E-1", -0.25}, {"+7", 7}, {"1.5Q3", 1500},
                         {"1e-400", 0},    {"-0", 0}};
    for (const auto& c : good) {
        StringLines src(c.text);
        ListReader r(src);
        double v = -99;
        EXPECT_TRUE(r.d(v)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    const char* bad[] = {".", "+", "1e", "e5", "inf", "nan", "1.5x", "1..2", "1e400", "'1.5'", "0*5", "x*5"};
    for (const char* t : bad) {
        StringLines src(t);
        ListReader r(src);
        float v = 0;
        EXPECT_THROW(r.r(v), platform::BadValue) << t;
    }
    const char* bad_int[] = {"1.0", "x", "2147483648", "1e3", "--1"};
    for (const char* t : bad_int) {
        StringLines src(t);
        ListReader r(src);
        std::int32_t v = 0;
        EXPECT_THROW(r.i(v), platform::BadValue) << t;
    }
    StringLines src("-2147483648 +5");
    ListReader r(src);
    std::int32_t a = 0, b = 0;
    r.i(a);
    r.i(b);
    EXPECT_EQ(a, INT32_MIN);
    EXPECT_EQ(b, 5);
    // float values are rounded once from the text
    StringLines src2("0.1 16777217");
    ListReader r2(src2);
    float x = 0, y = 0;
    r2.r(x);
    r2.r(y);
    EXPECT_EQ(x, 0.1f);
    EXPECT_EQ(y, 16777216.0f);
}

TEST(ListRead, ErrorsNameTheSource) {
    StringLines src(std::vector<std::string>{"1 abc"});
    ListReader r(src);
    float v = 0;
    r.r(v);
    try {
        r.r(v);
        FAIL();
    } catch (const platform::BadValue& e) {
        EXPECT_EQ(std::string(e.what()), "bad value \"abc\" for a real number on internal file");
    }
    StringLines src2(std::vector<std::string>{"1 2", ""});
    ListReader r2(src2);
    std::int32_t k[3];
    r2.i(k[0]);
    r2.i(k[1]);
    try {
        r2.i(k[2]);
        FAIL();
    } catch (const platform::EndOfFile& e) {
        EXPECT_EQ(std::string(e.what()), "end of file on internal file");
    }
    StringLines empty(std::vector<std::string>{});
    ListReader r3(empty);
    EXPECT_THROW(r3.finish(), platform::EndOfFile);
}

}  // namespace

namespace {

// What list-directed input gives for a plain decimal text: the value that
// std::from_chars reads from it (after a leading "+").
template <class T>
bool from_chars_value(const std::string& text, T& v) {
    const char* b = text.data();
    const char* e = b + text.size();
    if (b < e && *b == '+') ++b;
    const auto r = std::from_chars(b, e, v);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(v);
}

template <class T>
void expect_list_reads_as_from_chars(const std::vector<std::string>& texts) {
    StringLines src(texts);
    ListReader in(src);
    int failures = 0;
    for (const std::string& t : texts) {
        T want{}, got{};
        ASSERT_TRUE(from_chars_value(t, want)) << t;
        if constexpr (sizeof(T) == sizeof(float)) in.r(got);
        else in.d(got);
        if (std::memcmp(&got, &want, sizeof got) != 0 && ++failures <= 5)
            ADD_FAILURE() << "\"" << t << "\": read " << std::hexfloat << got << ", from_chars " << want;
    }
}

}  // namespace

// Short decimals are converted by one rounded operation; the value must be
// the one from_chars gives, bit for bit, on both sides of every limit of
// that path (mantissa digits and size, powers of ten) and for the texts of
// a sweep of float bit patterns in the forms the particle files and
// listings use.
TEST(ListRead, ShortDecimalsReadAsFromChars) {
    std::vector<std::string> f = {"0",           "-0",          "+0.0",         "-0.00000E+00", "5.",
                                  ".5",          "-.5E-3",      "16777216",     "16777217",     "1677721.6",
                                  "16777216e10", "16777216e11", "1e-10",        "1e-11",        "1E10",
                                  "0.0000000001", "123456789012345678", "1234567890123456789", "9.99999E+37",
                                  "1.17549E-38", "3.40282E+38", "7.00649E-45",  "1e0005",       "+-2.5"};
    std::vector<std::string> d = {"9007199254740992", "9007199254740993", "1e22",  "1e23", "1e-22",
                                  "1e-23",            "4.9E-324",         "-0.0", "2.2250738585072014E-308"};
    char buf[64];
    for (std::uint64_t b = 0; b < (std::uint64_t(1) << 32); b += 19997) {
        float x;
        const auto bits = static_cast<std::uint32_t>(b);
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x)) continue;
        for (const char* form : {"%.5E", "%.6g", "%.9g", "%.3f"}) {
            std::snprintf(buf, sizeof buf, form, static_cast<double>(x));
            std::string t = buf;
            float v;
            if (from_chars_value(t, v)) f.push_back(t);
        }
        std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(x) * 1.1);
        double v;
        if (from_chars_value(std::string(buf), v)) d.push_back(buf);
    }
    expect_list_reads_as_from_chars<float>(f);
    expect_list_reads_as_from_chars<double>(d);
}

namespace {

// What a ListReader reads from the record (and the records after it, when
// it needs them): the values, or the report.
std::string list_read(const std::vector<std::string>& lines, std::string_view kinds) {
    StringLines src(lines);
    std::string out;
    try {
        ListReader in(src);
        for (char k : kinds) {
            char buf[64];
            if (k == 'i') {
                std::int32_t v = -77;
                in.i(v);
                std::snprintf(buf, sizeof buf, "%d;", v);
            } else {
                float v = -77.0f;
                in.r(v);
                std::snprintf(buf, sizeof buf, "%a;", static_cast<double>(v));
            }
            out += buf;
        }
        in.finish();
    } catch (const platform::RunStop& e) {
        out += std::string("stop: ") + e.what();
    }
    return out;
}

std::string plain_read(const std::string& line, std::string_view kinds) {
    std::int32_t n[16];
    float x[16];
    if (!platform::read_plain_numbers(line, kinds, n, x)) return "not plain";
    std::string out;
    std::size_t ni = 0, nr = 0;
    for (char k : kinds) {
        char buf[64];
        if (k == 'i') std::snprintf(buf, sizeof buf, "%d;", n[ni++]);
        else std::snprintf(buf, sizeof buf, "%a;", static_cast<double>(x[nr++]));
        out += buf;
    }
    return out;
}

}  // namespace

// Plain records of numbers read outside the ListReader give its values; a
// record with anything else is left to it (with what the record after it
// holds: the ListReader may go on reading there).
TEST(ListRead, PlainNumbersAsTheListReaderReadsThem) {
    constexpr std::string_view kinds = "irrrrriiii";
    struct Case {
        std::string line;
        bool plain;
    };
    const std::vector<Case> cases = {
        {"      1  1.50000E+00  2.50000E+00  2.50000E-01  7.50000E+00  3.00000E+00    2    3    1    4", true},
        {"1 1.5 2.5 0.25 7.5 3 2 3 1 4", true},
        {"\t-7\t-0.00000E+00 +1.5e3 .5 5. -.25E-8 -2 +3 0 999999999", true},
        {"1 1.5 2.5 0.25 7.5 3 2 3 1 4 extra, text / 'quoted'", true},
        {"+-1 1 1 1 1 1 1 1 1 1", false},
        {"1 +-1.5 2 3 4 5 6 7 8 9", true},
        {"1 16777217 2 3 4 5 6 7 8 9", false},
        {"1 1e11 2 3 4 5 6 7 8 9", false},
        {"1 -.25E-10 2 3 4 5 6 7 8 9", false},
        {"1 1.5e00001 2 3 4 5 6 7 8 9", false},
        {"1 1.5x 2 3 4 5 6 7 8 9", false},
        {"1 1.5,2 3 4 5 6 7 8 9 10", false},
        {"1 1.5e0001 2 3 4 5 6 7 8 9", true},
        {"0001 0000000000000000001.5 2 3 4 5 6 7 8 9", false},
        {"1 1.5D+00 2 3 4 5 6 7 8 9", false},
        {"1,1.5,2.5,0.25,7.5,3,2,3,1,4", false},
        {"1 1.5 2.5 0.25 7.5 3 2 3 1", false},
        {"1 1.5 2.5 0.25 7.5 3 2 3 1 4/", false},
        {"1 2*1.5 0.25 7.5 3 2 3 1 4", false},
        {"1 1.5 2.5 0.25 7.5 3 2 3 1 1234567890", false},
        {"1 1.5 2.5 0.25 7.5 3 2 3 1 2147483648", false},
        {"1 1.5 2.5 0.25 7.5 3 2.5 3 1 4", false},
        {"1 1.5 2.5 0.25 7.5 3 - 3 1 4", false},
        {"1 1.5 2.5 0.25 7.5 1.5e 2 3 1 4", false},
        {"1 1.5 2.5 0.25 7.5 . 2 3 1 4", false},
        {"1 1.5 2.5 0.25 7.5 'x' 2 3 1 4", false},
        {"", false},
        {"   ", false},
    };
    for (const Case& c : cases) {
        const std::string plain = plain_read(c.line, kinds);
        if (!c.plain) {
            EXPECT_EQ(plain, "not plain") << c.line;
            continue;
        }
        EXPECT_EQ(plain, list_read({c.line, "5 5 5 5 5 5 5 5 5 5"}, kinds)) << c.line;
    }
    // The same for the texts of float values of every magnitude.
    char buf[160];
    for (std::uint64_t b = 0; b < (std::uint64_t(1) << 32); b += 104729) {
        float x;
        const auto bits = static_cast<std::uint32_t>(b);
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x)) continue;
        const double v = x;
        std::snprintf(buf, sizeof buf, "%7d %12.5E %12.5E %12.5E %12.5E %12.5E %4d %4d %4d %7d",
                      static_cast<int>(b % 1000000), v, -v, v * 1e-3, v * 10, v, 1, 2, 3, 4);
        const std::string line = buf;
        const std::string plain = plain_read(line, kinds);
        if (plain != "not plain") {
            EXPECT_EQ(plain, list_read({line}, kinds)) << line;
        }
    }
}
