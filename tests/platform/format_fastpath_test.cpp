// Output of everyday records: E digits checked against the C library's exact
// decimal conversion over many values, formats written item by item across
// reversion, and statements that overlap or stop half-way.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "support/test_support.hpp"

using platform::Format;
using platform::FormattedWriter;
using platform::format_text;

namespace {

// 1PEw.d as the C library writes %w.dE (exact, ties to even), for
// exponents of at most two digits.
std::string c_1pe(double v, int w, int d) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%*.*E", w, d, v);
    return buf;
}

// 0PEw.d from the C library's d significant digits: 0.ddddE+xx.
std::string c_0pe(double v, int w, int d) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(v));
    // buf: D[.DDD]e(+|-)XX
    std::string digits;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.') digits += *p;
    const int x = std::atoi(p + 1) + (v == 0 ? 0 : 1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", x < 0 ? '-' : '+', std::abs(x));
    std::string s = std::string(std::signbit(v) ? "-" : "") + "0." + digits + e;
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Values spread over the magnitudes that the integer digit path covers and
// past them, as doubles and as floats, with exact ties and neighbours of
// powers of ten.
std::vector<double> test_values() {
    std::mt19937_64 gen(20240611);
    std::uniform_real_distribution<double> mant(1.0, 10.0);
    std::uniform_int_distribution<int> ex(-45, 45);
    std::vector<double> v;
    for (int k = 0; k < 1500; ++k) {
        const double x = mant(gen) * std::pow(10.0, ex(gen));
        v.push_back(k % 2 ? x : -x);
        v.push_back(static_cast<double>(static_cast<float>(x)));
    }
    for (int k = -40; k <= 40; ++k) {
        const double p = std::pow(10.0, k);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, 1e300));
        v.push_back(static_cast<double>(static_cast<float>(p)));
        v.push_back(static_cast<double>(std::nextafter(static_cast<float>(p), 0.0f)));
    }
    // Exact ties at various digits: n + 1/2 scaled by powers of two, and
    // integers ending in 5.
    for (std::int64_t n : {0LL, 1LL, 2LL, 12LL, 99LL, 12344LL, 12345LL, 999999LL, 1234567LL, 99999999LL}) {
        for (int s = -8; s <= 8; ++s) v.push_back(std::ldexp(static_cast<double>(n) + 0.5, s));
        v.push_back(static_cast<double>(n * 10 + 5));
        v.push_back(static_cast<double>(n * 1000 + 500));
    }
    v.push_back(0.125);
    v.push_back(2.5);
    v.push_back(9.5);
    v.push_back(9999995.0);
    v.push_back(999999.5);
    v.push_back(std::numeric_limits<double>::min());
    v.push_back(std::numeric_limits<double>::denorm_min() * 12345);
    return v;
}

TEST(FormatFastPath, EDigitsMatchExactDecimal) {
    const std::vector<double> values = test_values();
    int failures = 0;
    for (int d : {1, 2, 5, 6, 9, 12, 17, 18, 25}) {
        const int w = d + 10;
        const Format one_p = Format::compile("(1P,E" + std::to_string(w) + "." + std::to_string(d) + ")");
        const Format zero_p = Format::compile("(E" + std::to_string(w) + "." + std::to_string(d) + ")");
        for (double v : values) {
            const double a = std::fabs(v);
            if (a != 0 && (a < 1e-98 || a >= 1e98)) continue;  // three-digit exponents differ in form
            const std::string want1 = c_1pe(v, w, d) + "\n";
            const std::string got1 = format_text(one_p, v);
            const std::string want0 = c_0pe(v, w, d) + "\n";
            const std::string got0 = format_text(zero_p, v);
            if (got1 != want1 || got0 != want0) {
                if (++failures <= 10) {
                    ADD_FAILURE() << "E" << w << "." << d << " of " << std::hexfloat << v << ": 1P " << got1
                                  << " expected " << want1 << " 0P " << got0 << " expected " << want0;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(FormatFastPath, EdgeValuesOfE) {
    const struct {
        const char* fmt;
        double value;
        const char* out;
    } cases[] = {
        {"(1P,E12.5)", 9.999995, " 1.00000E+01"},       // rounds up into the next decade
        {"(1P,E12.5)", 9.9999949999, " 9.99999E+00"},
        {"(1P,E12.5)", 0.0, " 0.00000E+00"},
        {"(1P,E12.5)", -0.0, "-0.00000E+00"},
        {"(1P,E12.5)", 1.0e-5, " 1.00000E-05"},
        {"(1P,E12.5)", 123456.5, " 1.23456E+05"},       // exact tie: to the even digit
        {"(1P,E12.5)", 123457.5, " 1.23458E+05"},
        {"(1P,E12.5)", 3.0e38, " 3.00000E+38"},
        {"(1P,E12.5)", 1.5e-300, " 1.50000-300"},
        {"(E12.5)", 0.5, " 0.50000E+00"},
        {"(2P,E12.4)", 0.015, "  15.000E-03"},
        {"(1P,E8.1)", 95.0, " 9.5E+01"},
        {"(1P,E8.0)", 95.0, "  1.E+02"},                 // d = 0 with 1P: one digit before the point
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_text(Format::compile(c.fmt), c.value), std::string(c.out) + "\n") << c.fmt << " " << c.value;
    }
}

TEST(FormatFastPath, IntegerLengths) {
    const struct {
        const char* fmt;
        std::int64_t value;
        const char* out;
    } cases[] = {
        {"(I7)", 0, "      0"},
        {"(I7)", 9, "      9"},
        {"(I7)", 10, "     10"},
        {"(I7)", 9999999, "9999999"},
        {"(I7)", 10000000, "*******"},
        {"(I7)", -999999, "-999999"},
        {"(I7)", -1000000, "*******"},
        {"(I7.7)", 42, "0000042"},
        {"(I20)", INT64_MAX, " 9223372036854775807"},
        {"(I20)", 1000000000000000000LL, " 1000000000000000000"},
        {"(I20)", 999999999999999999LL, "  999999999999999999"},
        {"(I20)", 4294967296LL, "          4294967296"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_text(Format::compile(c.fmt), c.value), std::string(c.out) + "\n") << c.fmt << " " << c.value;
    }
}

// Formats of plain record layouts are written item by item; past their end
// the format reverts, with the scale factor and sign mode left in effect.
TEST(FormatFastPath, RecordLayoutsAcrossReversion) {
    const Format pl = Format::compile("(I7,5(1X,1P,E12.5),1X,I7,1X,I7)");
    EXPECT_EQ(format_text(pl, 12, 1.5f, 2.0f, 0.25f, 100.0f, 3.0e5f, 400000, 7),
              "     12  1.50000E+00  2.00000E+00  2.50000E-01  1.00000E+02  3.00000E+05  400000       7\n");
    // Fewer items than the format has: the record ends after the last one.
    EXPECT_EQ(format_text(pl, 1, 2.0), "      1  2.00000E+00\n");
    const Format f = Format::compile("(F5.1,2P,(1X,F8.2))");
    EXPECT_EQ(format_text(f, 1.5, 1.5, 1.5, 2.5), "  1.5   150.00\n   150.00\n   250.00\n");
    const Format s = Format::compile("(SP,I3,SS,2(1X,I2))");
    EXPECT_EQ(format_text(s, 1, 2, 3, 4, 5, 6), " +1  2  3\n  4  5\n  6\n");
    const Format c = Format::compile("(2(I2,:,1X))");
    EXPECT_EQ(format_text(c, 1), " 1\n");
    EXPECT_EQ(format_text(c, 1, 2, 3), " 1  2\n 3\n");
    // The same statement mixing text and numbers.
    const Format a = Format::compile("(A4,1X,L1,1X,G10.3)");
    EXPECT_EQ(format_text(a, "ab", true, 2.5, "cdefg", false, 1e5),
              "  ab T   2.50    \ncdef F  0.100E+06\n");
}

TEST(FormatFastPath, RunawayPositioningIsReported) {
    // Thirty groups of nine million blanks before one digit: more than one
    // WRITE may produce.
    std::string text = "(";
    for (int k = 0; k < 30; ++k) text += "9(1000000X),";
    text += "I1)";
    const Format f = Format::compile(text);
    auto stop = testing_support::catch_stop([&] { format_text(f, 1); });
    ASSERT_TRUE(stop);
    EXPECT_NE(stop->message().find("would exceed"), std::string::npos) << stop->message();
    // A wide but allowed gap.
    EXPECT_EQ(format_text(Format::compile("(I1,9(1000X),I1)"), 1, 2).size(), 9003u);
}

TEST(FormatFastPath, StatementsOverlapAndRecover) {
    const Format f = Format::compile("(I3,1X,F6.2)");
    const Format g = Format::compile("(1P,E10.3)");
    // Several statements open at once (more than are kept for reuse).
    std::vector<std::unique_ptr<FormattedWriter>> open;
    for (int k = 0; k < 9; ++k) {
        open.push_back(std::make_unique<FormattedWriter>(k % 2 ? g : f));
        if (k % 2) open.back()->r(k * 1.5);
        else open.back()->i(k);
    }
    for (int k = 0; k < 9; k += 2) open[static_cast<std::size_t>(k)]->r(k * 0.5);
    for (int k = 0; k < 9; ++k) {
        char want[32];
        if (k % 2) std::snprintf(want, sizeof want, "%10.3E\n", k * 1.5);
        else std::snprintf(want, sizeof want, "%3d %6.2f\n", k, k * 0.5);
        EXPECT_EQ(open[static_cast<std::size_t>(k)]->finish(), want) << k;
    }
    open.clear();
    // A statement stopped by an error leaves nothing behind for the next.
    EXPECT_TRUE(testing_support::catch_stop([&] {
        FormattedWriter w(f);
        w.i(5);
        w.a("text");
    }));
    EXPECT_EQ(format_text(f, 7, 1.25), "  7   1.25\n");
    // A long statement, then a short one with the same state.
    std::vector<float> many(5000, 1.0f);
    EXPECT_EQ(format_text(g, many).size(), 5000u * 11);
    EXPECT_EQ(format_text(g, 2.0), " 2.000E+00\n");
    // finish() twice gives the same text.
    FormattedWriter w(f);
    w.i(1).r(2.0);
    EXPECT_EQ(w.finish(), "  1   2.00\n");
    EXPECT_EQ(w.finish(), "  1   2.00\n");
    // A format that goes away while the statement runs.
    FormattedWriter t(Format::compile("(I4)"));
    t.i(42);
    EXPECT_EQ(t.finish(), "  42\n");
}

}  // namespace
