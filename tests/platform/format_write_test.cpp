// Formatted output: each edit descriptor, records, reversion, colon and
// overflow.  Expected texts are hand-checked.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "support/test_support.hpp"

using platform::Format;
using platform::FormattedWriter;
using platform::format_text;

namespace {

std::string one_real(const char* fmt, double v) {
    FormattedWriter w(Format::compile(fmt));
    w.r(v);
    return w.finish();
}

struct RealCase {
    const char* fmt;
    double value;
    const char* out;  // without the final newline
};

TEST(FormatWrite, RealEditing) {
    const RealCase cases[] = {
        // F
        {"(F8.2)", 3.14159, "    3.14"},
        {"(F8.2)", -3.14159, "   -3.14"},
        {"(F5.4)", 0.5, ".5000"},           // the leading zero gives way when the field is full
        {"(F5.4)", -0.5, "*****"},
        {"(F7.1)", -0.04, "   -0.0"},       // a negative value keeps its sign after rounding
        {"(F6.0)", 12.7, "   13."},
        {"(F5.0)", 0.4, "   0."},
        {"(F4.1)", 123.4, "****"},
        {"(F5.2)", 0.125, " 0.12"},          // exact tie: to the even digit
        {"(F5.2)", 0.375, " 0.38"},
        {"(2P,F8.2)", 1.2345, "  123.45"},  // kP scales F output by 10^k
        {"(-1P,F8.3)", 12.5, "   1.250"},
        {"(SP,F6.2)", 1.5, " +1.50"},
        // E
        {"(E12.4)", 1.234, "  0.1234E+01"},
        {"(E10.4)", 1.234, "0.1234E+01"},
        {"(E9.4)", 1.234, ".1234E+01"},
        {"(E9.4)", -1.234, "*********"},
        {"(1P,E12.4)", 1.234, "  1.2340E+00"},
        {"(1P,E15.6)", -0.000123456, "  -1.234560E-04"},
        {"(2P,E12.4)", 1.234, "  12.340E-01"},
        {"(-1P,E12.4)", 1.234, "  0.0123E+02"},
        {"(E12.4)", 1.234e100, "  0.1234+101"},
        {"(E12.4)", 0.0, "  0.0000E+00"},
        {"(E12.4E3)", 1.5e10, " 0.1500E+011"},
        {"(E10.4E1)", 1.5e10, "**********"},
        {"(D12.4)", 1.234, "  0.1234D+01"},
        // G
        {"(G11.4)", 1.0, "  1.000    "},
        {"(G11.4)", 123.456, "  123.5    "},
        {"(G11.4)", 0.1, " 0.1000    "},
        {"(G11.4)", 0.09995, " 0.9995E-01"},
        {"(G11.4)", 9.9996, "  10.00    "},  // rounds to 10.00: one digit fewer after the point
        {"(G11.4)", 9999.4, "  9999.    "},
        {"(G11.4)", 9999.6, " 0.1000E+05"},
        {"(G11.4)", 1e10, " 0.1000E+11"},
        {"(G11.4)", 0.0, " 0.0000E+00"},  // zero is outside 0.1 <= N < 10**d
        {"(1P,G11.4)", 123.5, "  123.5    "},  // no scale factor on the fixed form
        {"(1P,G11.4)", 99999.5, " 1.0000E+05"},
        {"(G13.6E3)", 1.0, " 1.00000     "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(one_real(c.fmt, c.value), std::string(c.out) + "\n") << c.fmt << " " << c.value;
    }
}

TEST(FormatWrite, IntegerTextLogical) {
    EXPECT_EQ(format_text(Format::compile("(I5)"), 42), "   42\n");
    EXPECT_EQ(format_text(Format::compile("(I5)"), -42), "  -42\n");
    EXPECT_EQ(format_text(Format::compile("(I3)"), 1234), "***\n");
    EXPECT_EQ(format_text(Format::compile("(I3)"), -99), "-99\n");
    EXPECT_EQ(format_text(Format::compile("(I3)"), -100), "***\n");
    EXPECT_EQ(format_text(Format::compile("(I6.4)"), 7), "  0007\n");
    EXPECT_EQ(format_text(Format::compile("(I6.4)"), -7), " -0007\n");
    EXPECT_EQ(format_text(Format::compile("(I4.0,'|')"), 0), "    |\n");
    EXPECT_EQ(format_text(Format::compile("(SP,I4)"), 7), "  +7\n");
    EXPECT_EQ(format_text(Format::compile("(A)"), "hello"), "hello\n");
    EXPECT_EQ(format_text(Format::compile("(A3)"), "hello"), "hel\n");
    EXPECT_EQ(format_text(Format::compile("(A7)"), "hello"), "  hello\n");
    EXPECT_EQ(format_text(Format::compile("(L3,L1)"), true, false), "  TF\n");
    // G with an integer item edits it as Iw.
    EXPECT_EQ(format_text(Format::compile("(G5.2,G2.1)"), 42, 123), "   42**\n");
    EXPECT_EQ(format_text(Format::compile("(I19)"), INT64_MIN), "*******************\n");
    EXPECT_EQ(format_text(Format::compile("(I20)"), INT64_MIN), "-9223372036854775808\n");
}

TEST(FormatWrite, LiteralsAndPositioning) {
    EXPECT_EQ(format_text(Format::compile("(1H0,I3)"), 5), "0  5\n");
    EXPECT_EQ(format_text(Format::compile("('it''s',I2)"), 5), "it's 5\n");
    EXPECT_EQ(format_text(Format::compile("(\"q\",5HA B C,I2)"), 5), "qA B C 5\n");
    EXPECT_EQ(format_text(Format::compile("(I2,3X,I2)"), 1, 2), " 1    2\n");
    // X at the end writes nothing; T moves back and overwrites.
    EXPECT_EQ(format_text(Format::compile("(I3,5X)"), 1), "  1\n");
    EXPECT_EQ(format_text(Format::compile("(T5,I2,T1,I2)"), 1, 2), " 2   1\n");
    EXPECT_EQ(format_text(Format::compile("(I4,TL2,I2)"), 1, 2), "   2\n");
    EXPECT_EQ(format_text(Format::compile("(I2,TR2,I2)"), 1, 2), " 1   2\n");
}

TEST(FormatWrite, RecordsRepeatsAndReversion) {
    auto f = Format::compile("(I3/I3)");
    EXPECT_EQ(format_text(f, 1, 2), "  1\n  2\n");
    // An item after the end of the format starts a new record at the last
    // top-level group, with its repeat count.
    auto g = Format::compile("(1X,I1,2(I2))");
    EXPECT_EQ(format_text(g, 1, 2, 3, 4, 5, 6), " 1 2 3\n 4 5\n 6\n");
    auto h = Format::compile("(I2,2(I3,I1))");
    EXPECT_EQ(format_text(h, 1, 2, 3, 4, 5, 6, 7, 8), " 1  23  45\n  67  8\n");
    // Without an inner group the whole format is reused.
    EXPECT_EQ(format_text(Format::compile("(3I2)"), 1, 2, 3, 4), " 1 2 3\n 4\n");
    // After the last item, literals are written up to the next data descriptor.
    EXPECT_EQ(format_text(Format::compile("(I2,' a',I2,' b')"), 1), " 1 a\n");
    EXPECT_EQ(format_text(Format::compile("(I2,' a',I2,' b')"), 1, 2), " 1 a 2 b\n");
    // ... or up to a colon.
    EXPECT_EQ(format_text(Format::compile("(I2,:,' a',I2)"), 1), " 1\n");
    // A trailing "/" ends a record: the statement writes an empty one after it.
    EXPECT_EQ(format_text(Format::compile("(I2/)"), 1), " 1\n\n");
    EXPECT_EQ(format_text(Format::compile("(I2,2/,I2)"), 1, 2), " 1\n\n 2\n");
    // A statement without items writes one record.
    EXPECT_EQ(format_text(Format::compile("('title')")), "title\n");
    EXPECT_EQ(format_text(Format::compile("()")), "\n");
    // Nested groups with repeat counts.
    EXPECT_EQ(format_text(Format::compile("(2(I1,2(I2)))"), 1, 2, 3, 4, 5, 6), "1 2 34 5 6\n");
}

TEST(FormatWrite, ListingEchoFormat) {
    // The layer-array echo: a row number, ten values on the first line and
    // ten on each following line.
    auto f = Format::compile("(1H0,I3,2X,1P,G11.4,9(1X,G11.4),:,/,(5X,10(1X,G11.4)))");
    std::vector<float> row(12, 1.5f);
    row[11] = -2.5e-7f;
    FormattedWriter w(f);
    w.i(7);
    w.r(std::span<const float>(row));
    std::string v = "  1.500    ";
    std::string first = "0  7  " + v;
    for (int k = 0; k < 9; ++k) first += " " + v;
    EXPECT_EQ(w.finish(), first + "\n     " + " " + v + " " + "-2.5000E-07" + "\n");
    // Exactly ten values: the colon stops before the "/".
    FormattedWriter w10(f);
    w10.i(1);
    w10.r(std::span<const float>(row.data(), 10));
    EXPECT_EQ(w10.finish(), "0  1  " + v + [&] {
                  std::string s;
                  for (int k = 0; k < 9; ++k) s += " " + v;
                  return s;
              }() + "\n");
}

TEST(FormatWrite, Mismatches) {
    auto stop = testing_support::catch_stop([] { format_text(Format::compile("(I5)"), 1.5); });
    ASSERT_TRUE(stop);
    EXPECT_NE(stop->message().find("I5"), std::string::npos) << stop->message();
    EXPECT_TRUE(testing_support::catch_stop([] { format_text(Format::compile("('x')"), 1); }));
    EXPECT_TRUE(testing_support::catch_stop([] { format_text(Format::compile("(I2,(1X))"), 1, 2); }));
    EXPECT_TRUE(testing_support::catch_stop([] { format_text(Format::compile("(F5.2)"), "text"); }));
    // kP outside what Ew.d can show.
    EXPECT_TRUE(testing_support::catch_stop([] { format_text(Format::compile("(6P,E10.3)"), 1.0); }));
}

TEST(FormatCompile, BadTextsAreReported) {
    const char* bad[] = {
        "I5",        "(I5",       "(I0)",    "(F8)",   "(F8.)",  "(Q5)",       "(5)",
        "(3HAB)",    "('abc)",    "(E10.3E0)", "(I5,)", "(2(I5)",  "(0I5)",   "(T0)",
        "(I5.6)",    "(()))",     "(+P)",    "(AX5)",
    };
    for (const char* t : bad) {
        std::string err;
        EXPECT_FALSE(Format::try_compile(t, &err)) << t;
        EXPECT_NE(err.find(t), std::string::npos) << err;
        auto stop = testing_support::catch_stop([&] { Format::compile(t); });
        ASSERT_TRUE(stop) << t;
        EXPECT_NE(stop->status(), 0);
        EXPECT_THROW(Format::compile(t), platform::BadValue);
    }
    // A group without data descriptors that would run "forever" between two
    // items is refused.
    std::string big;
    EXPECT_FALSE(Format::try_compile("(10000(10000X),I1)", &big));
    EXPECT_EQ(big, "bad format \"(10000(10000X),I1)\": a group without data edit descriptors repeats too often");
    EXPECT_TRUE(Format::try_compile("(1000(1000(1X)),I1)"));
    EXPECT_TRUE(Format::try_compile("(100000(100000(I1,1X)))"));
    // Nesting: 30 inner groups are fine, 40 are refused.
    auto nested = [](int n) { return "(" + std::string(n, '(') + "I1" + std::string(n, ')') + ")"; };
    EXPECT_EQ(format_text(Format::compile(nested(30)), 1, 2), "1\n2\n");
    EXPECT_FALSE(Format::try_compile(nested(40)));
    std::string err;
    Format::try_compile("(I5,Q3)", &err);
    EXPECT_EQ(err, "bad format \"(I5,Q3)\": unexpected \"Q\" (column 5)");
    // Accepted forms: blanks, lower case, omitted commas, kP before a
    // repeated descriptor, text after the closing parenthesis.
    const char* good[] = {"( 1 0 F 8 . 2 )", "(10f8.2)", "(1P10E12.4)", "(I5/I5)", "(2X'a'I3)",
                          "(BN,BZ,S,SP,SS,I3)", "(10F8.2)   ", "(G12.4E2)", "(-2PE12.4)", "(T5,TL2,TR1,I2)"};
    for (const char* t : good) EXPECT_TRUE(Format::try_compile(t, &err)) << t << ": " << err;
}

}  // namespace

// An empty text item (which may have no storage at all) writes an empty field.
TEST(FormatWrite, EmptyTextItemStartingARecord) {
    const platform::Format f = platform::Format::compile("(A,I2)");
    EXPECT_EQ(platform::format_text(f, std::string_view(), 7), " 7\n");
    EXPECT_EQ(platform::format_text(platform::Format::compile("(A)"), std::string_view()), "\n");
}

// Positioning before an empty text item is still written out.
TEST(FormatWrite, BlankBeforeAnEmptyTextItemIsKept) {
    EXPECT_EQ(platform::format_text(platform::Format::compile("(1X,A)"), std::string_view()), " \n");
}
