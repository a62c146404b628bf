// Record layouts give the characters of the format engine itself: every
// particle-file layout and a few others, over a table of edge values
// (zero, negative zero, rounding at every digit, the widest numbers,
// asterisk overflow, values that are not numbers), field by field against
// FormattedWriter with the same format.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "support/test_support.hpp"

using platform::FormattedWriter;
using platform::RecordLayout;
using platform::RecordLine;

namespace {

// Reals as the tracker hands them over (single precision), and a few
// doubles.
std::vector<double> real_values() {
    std::vector<double> v = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.1, 1.0E-20, -1.0E-20, 1.0E20,
                             1.0E29, -1.0E29, 1.0E30, -1.0E30, 123456.5, -2500.0, 2500.0,
                             1.0E-4, 99.999995, 0.000099999995};
    // Rounding at every digit: a carry out of each of the digits kept, the
    // values on both sides of it, and ties of the exact binary value.
    for (int k = -12; k <= 12; ++k) {
        const double p = std::pow(10.0, k);
        for (double m : {9.999995, 9.999994, 9.999996, 1.000005, 1.234565, 5.5, 9.5, 9.95, 9.995,
                         9.9995, 9.99995, 0.95, 0.995}) {
            const float f = static_cast<float>(m * p);
            v.push_back(f);
            v.push_back(-f);
            v.push_back(std::nextafter(f, 0.0f));
            v.push_back(std::nextafter(f, std::numeric_limits<float>::infinity()));
        }
        v.push_back(1.5 * p);  // exact ties where p allows
        v.push_back(2.5 * p);
    }
    // The widest numbers and the ends of the range.
    const float big = std::numeric_limits<float>::max();
    for (double x : {static_cast<double>(big), -static_cast<double>(big),
                     static_cast<double>(std::numeric_limits<float>::min()),
                     static_cast<double>(std::numeric_limits<float>::denorm_min()),
                     -static_cast<double>(std::numeric_limits<float>::denorm_min()), 1.0E-40,
                     -1.0E-38, 9.99999E99, 1.0E100, 1.0E-100, 1.0E300, 1.0E-310,
                     std::numeric_limits<double>::max()})
        v.push_back(x);
    v.push_back(std::numeric_limits<double>::infinity());
    v.push_back(-std::numeric_limits<double>::infinity());
    v.push_back(std::numeric_limits<double>::quiet_NaN());
    return v;
}

// Integers around every field width used (asterisks past it).
std::vector<std::int64_t> integer_values() {
    std::vector<std::int64_t> v = {0, 1, -1, 9, -9, 2147483647, -2147483647 - 1,
                                   std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()};
    std::int64_t p = 10;
    for (int d = 1; d <= 9; ++d, p *= 10) {
        v.push_back(p - 1);
        v.push_back(p);
        v.push_back(-(p / 10 - 1));
        v.push_back(-(p / 10));
    }
    return v;
}

struct LayoutCase {
    const char* name;
    const char* text;
    const char* kinds;  // per field: i integer, r real
};

const LayoutCase kLayouts[] = {
    {"full ENDPOINT", "(I3,3(1X,I4),8(1X,1P,E12.5),3(1X,I4),1X,I3,1X,I5,1X,I6,1X,1P,E12.5)",
     "iiiirrrrrrrriiiiiir"},
    {"compact ENDPOINT", "(I3,1X,I6,7(1X,1P,E12.5),1X,I6,1X,I3,1X,I5,1X,I6,1X,1P,E12.5)",
     "iirrrrrrriiiir"},
    {"compact ENDPOINT, wide cells",
     "(I3,1X,I9,7(1X,1P,E12.5),1X,I8,1X,I3,1X,I5,1X,I6,1X,1P,E12.5)", "iirrrrrrriiiir"},
    {"full PATHLINE", "(I7,5(1X,1P,E12.5),3(1X,I4),1X,I7)", "irrrrriiii"},
    {"compact PATHLINE", "(I7,5(1X,1P,E12.5),1X,I7,1X,I7)", "irrrrrii"},
    {"full TIME-SERIES", "(I4,1X,I7,3(1X,I4),5(1X,1P,E12.5),1X,I7)", "iiiiirrrrri"},
    {"compact TIME-SERIES", "(I4,1X,I7,1X,I7,5(1X,1P,E12.5),1X,I7)", "iiirrrrri"},
    {"fields side by side, 3 and 7 digits, no blank between",
     "(I1,I8,1P,E9.2,I2,1P,E13.6,1X,1P,E8.2,I3,1P,E10.3,I4)", "iirirriri"},
    {"other edits",
     "(2X,I5.3,SP,F9.3,SS,TR2,G12.4,1PD12.3,0P,E10.2E3,G11.3E1,-1P,E11.3,I2,F4.0,G8.2)",
     "irrrrrrirr"},
};

TEST(RecordLayout, EveryFieldGivesTheEnginesCharactersForEdgeValues) {
    const std::vector<double> reals = real_values();
    const std::vector<std::int64_t> ints = integer_values();
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        const RecordLayout layout = RecordLayout::compile(c.text);
        const std::string kinds = c.kinds;
        // Enough records that every value passes through every field.
        const std::size_t records = std::max(reals.size(), ints.size()) + kinds.size();
        for (std::size_t r = 0; r < records; ++r) {
            RecordLine line(layout);
            FormattedWriter engine(layout.format());
            std::string items;
            for (std::size_t f = 0; f < kinds.size(); ++f) {
                if (kinds[f] == 'r') {
                    const double x = reals[(r + 7 * f) % reals.size()];
                    line.r(x);
                    engine.r(x);
                    items += " r" + std::to_string(x);
                } else {
                    const std::int64_t v = ints[(r + 5 * f) % ints.size()];
                    line.i(v);
                    engine.i(v);
                    items += " i" + std::to_string(v);
                }
            }
            ASSERT_EQ(std::string(line.text()), engine.finish()) << "record " << r << ":" << items;
        }
    }
}

// The real fields of the record layouts against the engine for single
// precision values all over their range: a sweep of every 8192nd bit
// pattern (its low bits varied, both signs, denormals, infinities and
// NaNs), the neighbours of every power of ten, and exact rounding ties of
// the last digit kept with their neighbours.
TEST(RecordLayout, RealFieldsMatchTheEngineOverFloatBitPatterns) {
    std::vector<float> values;
    for (std::uint64_t k = 0; k < (std::uint64_t(1) << 19); ++k) {
        const auto bits = static_cast<std::uint32_t>((k << 13) | ((k * 2654435761u) & 0x1FFF));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(f);
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (int e = -45; e <= 38; ++e) {
        float f = static_cast<float>(std::pow(10.0, e));
        for (int s = 0; s < 4; ++s) f = std::nextafter(f, 0.0f);
        for (int s = 0; s < 9; ++s, f = std::nextafter(f, inf)) {
            values.push_back(f);
            values.push_back(-f);
        }
    }
    // D / 10^j for D of 4 to 8 digits ending in 5, exact in single
    // precision: a tie at the last digit of 3 to 7 significant digits.
    for (std::int64_t d : {1005LL, 2345LL, 9995LL, 10005LL, 99995LL, 123455LL, 999995LL, 1234565LL,
                           9999995LL, 3906255LL, 78125LL, 390625LL, 1953125LL, 9765625LL, 48828125LL}) {
        for (int j = 0; j <= 9; ++j) {
            const double x = static_cast<double>(d) / std::pow(10.0, j);
            const float f = static_cast<float>(x);
            if (static_cast<double>(f) != x) continue;
            for (float g : {f, std::nextafter(f, 0.0f), std::nextafter(f, inf)}) {
                values.push_back(g);
                values.push_back(-g);
            }
        }
    }
    for (const char* text : {"(1P,E12.5)", "(1P,E9.2)", "(1P,E13.6)", "(1P,E10.3)", "(1P,E8.2)"}) {
        SCOPED_TRACE(text);
        const RecordLayout layout = RecordLayout::compile(text);
        int failures = 0;
        for (float f : values) {
            RecordLine line(layout);
            line.r(f);
            const std::string want = platform::format_text(layout.format(), f);
            if (std::string(line.text()) != want && ++failures <= 5)
                ADD_FAILURE() << std::hexfloat << f << std::defaultfloat << " (" << f << "): got \""
                              << line.text() << "\", the engine \"" << want << "\"";
        }
        EXPECT_EQ(failures, 0);
    }
}

// The integer fields of up to eight columns against the engine over their
// range and past it: every value up to 10^5, then a stride through 10^9,
// and negative values.
TEST(RecordLayout, IntegerFieldsMatchTheEngineOverTheirRange) {
    std::vector<std::int64_t> values;
    for (std::int64_t v = 0; v <= 100000; ++v) values.push_back(v);
    for (std::int64_t v = 100001; v <= 1000000000; v += 9973) values.push_back(v);
    for (std::int64_t v = -1; v >= -10000000; v = v * 3 - 1) values.push_back(v);
    for (const char* text : {"(I1,I2)", "(I3,1X,I4)", "(I5,I6)", "(I7,1X,I8)"}) {
        SCOPED_TRACE(text);
        const RecordLayout layout = RecordLayout::compile(text);
        int failures = 0;
        for (std::size_t k = 0; k < values.size(); ++k) {
            const std::int64_t a = values[k], b = values[values.size() - 1 - k];
            RecordLine line(layout);
            line.i(a).i(b);
            const std::string want = platform::format_text(layout.format(), a, b);
            if (std::string(line.text()) != want && ++failures <= 5)
                ADD_FAILURE() << a << ", " << b << ": got \"" << line.text() << "\", the engine \"" << want
                              << "\"";
        }
        EXPECT_EQ(failures, 0);
    }
}

// A compact PATHLINE record checked by hand: negative zero keeps its sign,
// 9.999995 (as a float, 9.9999952...) carries into a new digit, a cell
// number of eight digits overflows I7.
TEST(RecordLayout, ACompactPathlineRecord) {
    const RecordLayout layout = RecordLayout::compile("(I7,5(1X,1P,E12.5),1X,I7,1X,I7)");
    RecordLine line(layout);
    line.i(12).r(1.5f).r(-0.0f).r(0.123456f).r(9.999995f).r(1.0E30f).i(10000000).i(3);
    EXPECT_EQ(std::string(line.text()),
              "     12  1.50000E+00 -0.00000E+00  1.23456E-01  1.00000E+01  1.00000E+30 *******"
              "       3\n");
    EXPECT_EQ(layout.width(), 88u);
}

// G fields take integers as I does; a record of fewer items ends after the
// last one, as the engine's does.
TEST(RecordLayout, IntegersInGFieldsAndShortRecordsMatchTheEngine) {
    const RecordLayout layout = RecordLayout::compile("(I3,2X,G8.3,1X,E12.5,TR3,I4)");
    for (std::int64_t v : {0LL, -5LL, 12345678LL, 123456789LL}) {
        RecordLine line(layout);
        line.i(7).i(v);
        EXPECT_EQ(std::string(line.text()), platform::format_text(layout.format(), 7, v));
    }
    RecordLine one(layout);
    one.i(-12);
    EXPECT_EQ(std::string(one.text()), "-12\n");
    RecordLine three(layout);
    three.i(1).r(2.5).r(-0.0);
    EXPECT_EQ(std::string(three.text()), platform::format_text(layout.format(), 1, 2.5, -0.0));
    EXPECT_EQ(layout.width(), 3u + 2u + 8u + 1u + 12u + 3u + 4u);
}

// An item of the wrong kind is the engine's report; an item past the last
// field, and a format that is not a fixed record, are refused.
TEST(RecordLayout, WrongItemsAndFormatsAreReported) {
    const RecordLayout layout = RecordLayout::compile("(I7,1X,1P,E12.5)");
    auto message = [](auto&& write) -> std::string {
        try {
            write();
        } catch (const platform::BadValue& e) {
            return e.what();
        }
        return "no report";
    };
    const std::string engine_real = message([&] { platform::format_text(layout.format(), 1.5); });
    const std::string layout_real = message([&] { RecordLine(layout).r(1.5); });
    EXPECT_EQ(layout_real, engine_real);
    EXPECT_NE(layout_real.find("I7 cannot write a real value"), std::string::npos);
    const std::string engine_int = message([&] { platform::format_text(layout.format(), 1, 2); });
    const std::string layout_int = message([&] { RecordLine(layout).i(1).i(2); });
    EXPECT_EQ(layout_int, engine_int);
    EXPECT_NE(message([&] { RecordLine(layout).i(1).r(2.0).i(3); }).find("more items"),
              std::string::npos);
    for (const char* text : {"(A)", "(I5,'X',I5)", "(I5/I5)", "(T10,I5)", "(L2)", "(I5,A4)"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RecordLayout::compile(text), platform::BadValue);
    }
}

// A record longer than the line's own buffer.
TEST(RecordLayout, LongRecords) {
    const RecordLayout layout = RecordLayout::compile("(30(1X,1P,E12.5))");
    RecordLine line(layout);
    FormattedWriter engine(layout.format());
    for (int k = 0; k < 30; ++k) {
        line.r(k * 1.25 - 3.0);
        engine.r(k * 1.25 - 3.0);
    }
    EXPECT_EQ(std::string(line.text()), engine.finish());
    EXPECT_EQ(layout.width(), 390u);
}

}  // namespace
