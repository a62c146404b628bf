/*
 * Runs the comparison modes, the number check and the renewal of references on short literal
 * texts, without files. Several tests pin the full message as well as the equal flag, so rewording
 * a message in compare_texts means changing it here too. The tolerance cases are rows of a table
 * that share one test body; a new case needs only a row.
 */
#include "text_compare.hpp"

#include <gtest/gtest.h>

namespace {

using e2e::CompareMode;
using e2e::compare_texts;

// The refused list holds near misses: strtod alone would read "1.0E" as 1 and "0x10" as 16, so the
// pattern has to turn them away.
TEST(E2eCompare, RecognisesNumbersButNotAsterisksOrWords) {
    for (const char* t : {"0", "-12", "+3.", ".5", "1.00000E+01", "-9.99999E-01", "2.5d-3", "7E5"})
        EXPECT_TRUE(e2e::is_number(t)) << t;
    for (const char* t : {"*****", "E+01", "1.0E", "1.2.3", "(TREF=", "-", "1,0", "0x10", ""})
        EXPECT_FALSE(e2e::is_number(t)) << t;
}

// The rows below fill this by position, so the order of the fields matters. The first field only
// labels a failure.
struct ToleranceCase {
    const char* what;
    const char* expected;
    const char* actual;
    double tolerance;
    bool equal;
};

class E2eToleranceCompare : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(E2eToleranceCompare, ComparesLineByLineAndTokenByToken) {
    const ToleranceCase& c = GetParam();
    const auto r = compare_texts(c.expected, c.actual, CompareMode::tolerance, c.tolerance);
    EXPECT_EQ(r.equal, c.equal) << c.what << ": " << r.message;
    // Ties the two result fields together: a message must be there exactly when the texts differ.
    EXPECT_EQ(r.message.empty(), c.equal) << c.what;
}

// At 28125 a tolerance of 1e-5 allows about 0.28: 28125.2 passes, 28126 is 1 away and fails, and
// 1e-4 allows about 2.8 and accepts it. Rows about a token's value keep both lines equally long,
// or the length check would decide before the token is reached. Test names come from the row
// index, so inserting a row renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, E2eToleranceCompare,
    ::testing::Values(
        ToleranceCase{"identical", "  1 2.81250E+04\n", "  1 2.81250E+04\n", 1e-5, true},
        ToleranceCase{"last digit within 1e-5", "  1 2.81250E+04\n", "  1 2.81252E+04\n", 1e-5,
                      true},
        ToleranceCase{"outside 1e-5", "  1 2.81250E+04\n", "  1 2.81260E+04\n", 1e-5, false},
        ToleranceCase{"tolerance 1e-4 accepts it", "  1 2.81250E+04\n", "  1 2.81260E+04\n",
                      1e-4, true},
        ToleranceCase{"exponent form differs, value close", " 1.00000E+01\n", " 9.99999E+00\n",
                      1e-5, true},
        ToleranceCase{"both zero", " 0.00000E+00\n", "-0.00000E+00\n", 1e-5, true},
        ToleranceCase{"zero against a small number", " 0.00000E+00\n", " 1.00000E-30\n", 1e-5,
                      false},
        ToleranceCase{"sign differs", " 1.00000E+00\n", "-1.00000E+00\n", 1e-5, false},
        ToleranceCase{"integers are numbers too", "  11\n", "  12\n", 1e-5, false},
        ToleranceCase{"asterisks must match exactly", " *****\n", " 12345\n", 0.5, false},
        ToleranceCase{"text must match exactly", " (TREF=  0.0 )\n", " (TREF:  0.0 )\n", 1e-5,
                      false},
        ToleranceCase{"a line of a different length", " 1.0 2.0\n", " 1.0  2.0\n", 1e-5, false},
        ToleranceCase{"a missing line", "a\nb\n", "a\n", 1e-5, false},
        ToleranceCase{"an extra line", "a\n", "a\nb\n", 1e-5, false},
        ToleranceCase{"a missing final newline", "a\n", "a", 1e-5, false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(E2eExactCompare, NamesTheFirstDifferingLine) {
    // The lines differ only in a trailing space, which the brackets in the message make visible.
    const auto r = compare_texts("one\ntwo\nthree\n", "one\ntwo \nthree\n", CompareMode::exact);
    EXPECT_FALSE(r.equal);
    EXPECT_EQ(r.message, "line 2: expected [two], got [two ]");
    EXPECT_TRUE(compare_texts("a\n", "a\n", CompareMode::exact).equal);
    // Both texts split into the same single line, so this relies on the byte comparison.
    EXPECT_FALSE(compare_texts("a\n", "a", CompareMode::exact).equal);
    EXPECT_FALSE(compare_texts("a\n", "a\nb\n", CompareMode::exact).equal);
}

TEST(E2ePrefixCompare, AcceptsAnyContinuationOfTheExpectedBeginning) {
    EXPECT_TRUE(compare_texts("a\nb\n", "a\nb\nc\n", CompareMode::prefix).equal);
    EXPECT_TRUE(compare_texts("a\nb\n", "a\nb\n", CompareMode::prefix).equal);
    // Running out of output is reported at the first expected line that has no partner.
    const auto shorter = compare_texts("a\nb\n", "a\n", CompareMode::prefix);
    EXPECT_FALSE(shorter.equal);
    EXPECT_EQ(shorter.message, "line 2: expected [b], got end of file");
    const auto wrong = compare_texts("a\nb\n", "a\nx\nb\n", CompareMode::prefix);
    EXPECT_FALSE(wrong.equal);
    EXPECT_EQ(wrong.message, "line 2: expected [b], got [x]");
}

TEST(E2eSuffixCompare, AcceptsAnyTextBeforeTheExpectedEnd) {
    EXPECT_TRUE(compare_texts("b\nc\n", "a\nb\nc\n", CompareMode::suffix).equal);
    EXPECT_TRUE(compare_texts("b\nc\n", "b\nc\n", CompareMode::suffix).equal);
    const auto wrong = compare_texts("b\nc\n", "a\nx\nc\n", CompareMode::suffix);
    EXPECT_FALSE(wrong.equal);
    EXPECT_EQ(wrong.message, "line 2 from the end: expected [b], got [x]");
    // The reference is longer than the output, the case in which the suffix start would lie before
    // the text.
    const auto longer = compare_texts("a\nb\nc\n", "b\nc\n", CompareMode::suffix);
    EXPECT_FALSE(longer.equal);
    EXPECT_EQ(longer.message, "line 3 from the end: expected [a], got start of file");
    // The last two bytes of the output are "\nc", not "c\n".
    EXPECT_FALSE(compare_texts("c\n", "a\nc", CompareMode::suffix).equal);
}

// A renewal keeps the kind of reference it replaces: all of the output, or
// as many of its first or last lines as the old reference held.
TEST(E2eRenewedReference, KeepsTheOldReferencesLineCount) {
    using e2e::renewed_reference;
    // Exact mode ignores the old line count: one line is replaced by two.
    EXPECT_EQ(renewed_reference("a\n", "x\ny\n", CompareMode::exact), "x\ny\n");
    EXPECT_EQ(renewed_reference("a\nb\n", "x\ny\nz\n", CompareMode::prefix), "x\ny\n");
    // An output with fewer lines than the old reference is taken whole.
    EXPECT_EQ(renewed_reference("a\nb\n", "x\n", CompareMode::prefix), "x\n");
    EXPECT_EQ(renewed_reference("b\nc\n", "x\ny\nz\n", CompareMode::suffix), "y\nz\n");
    // The unfinished "z" counts as a line, and no newline is added to it.
    EXPECT_EQ(renewed_reference("b\nc\n", "x\ny\nz", CompareMode::suffix), "y\nz");
    EXPECT_EQ(renewed_reference("a\nb\nc\n", "z\n", CompareMode::suffix), "z\n");
    // An empty old reference gives no count to keep, so the whole output is taken instead of
    // nothing.
    EXPECT_EQ(renewed_reference("", "x\ny\n", CompareMode::suffix), "x\ny\n");
}

}  // namespace
