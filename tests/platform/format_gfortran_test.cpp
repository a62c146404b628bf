// The engine against reference tables written by gfortran (tests/platform/gen:
// table.f90 runs the case lists cases.txt and input_cases.txt; regenerate.sh
// rebuilds data/gfortran_table.txt and data/gfortran_input_table.txt).
//
// Output table, per case:
//   @ TYPES|FORMAT|VALUES|NOTE|EXPECTED|
//   records written by gfortran
//   @@
// Input table, per case:
//   @ TYPES|FORMAT|TEXT|NOTE|EXPECTED|
//   = RESULT            (bits of the values read, or ERR / EOF)
// A case with a NOTE is one where this system follows FORTRAN 77 (or keeps
// a sound behaviour) instead of gfortran: EXPECTED is then this system's
// output, and the test checks that gfortran's really differs.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "support/test_support.hpp"

using namespace platform;

namespace {

// N separators give N + 1 pieces, empty ones included: "a||b" gives "a", "" and "b", and an empty
// string gives one empty piece. parse_header counts on this, since a dropped empty field would
// shift the ones after it.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    out.push_back(cur);
    return out;
}

// Runs of whitespace count as one separator, so a blank text gives no words, unlike split.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out = split(text, '\n');
    // A final newline makes split add an empty last piece. Just one is dropped, so a blank line
    // before it still counts as a line.
    if (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// One header serves both tables; for input cases `values` holds the TEXT column.
struct Header {
    std::string types, format, values, note, expected;
};

// "@ TYPES|FORMAT|VALUES|NOTE|EXPECTED|"; formats and notes hold no "|".
Header parse_header(const std::string& line) {
    Header h;
    // Callers check for the leading "@ " first, so substr(2) stays in range. A header with fewer
    // than three fields throws from at().
    auto f = split(line.substr(2), '|');
    h.types = f.at(0);
    h.format = f.at(1);
    h.values = f.at(2);
    // A full header splits into six pieces, the last one empty after the closing "|". With four or
    // fewer, note stays empty and the case counts as an ordinary one.
    if (f.size() > 4) {
        h.note = f[3];
        h.expected = f[4];
    }
    return h;
}

// The tables give reals as hex bit patterns, so no decimal conversion can disturb the value:
// 3F800000 is exactly 1.0f.
float float_bits(const std::string& hex) { return std::bit_cast<float>(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16))); }
double double_bits(const std::string& hex) { return std::bit_cast<double>(static_cast<std::uint64_t>(std::stoull(hex, nullptr, 16))); }

// Runs one WRITE statement per case. REAL values are widened to double, which is exact; type N
// passes no item, so finish() alone produces the text.
std::string run_output_case(const Header& h) {
    Format f = Format::compile(h.format);
    FormattedWriter w(f);
    auto v = words(h.values);
    if (h.types == "R") {
        for (auto& x : v) w.r(static_cast<double>(float_bits(x)));
    } else if (h.types == "D") {
        for (auto& x : v) w.r(double_bits(x));
    } else if (h.types == "I") {
        for (auto& x : v) w.i(std::stoll(x));
    } else if (h.types == "L") {
        for (auto& x : v) w.l(x == "T");
    } else if (h.types == "A") {
        // The whole field is a single item, with its blanks kept; words() would lose them.
        w.a(h.values);
    } else if (h.types == "IR") {
        w.i(std::stoll(v.at(0)));
        for (std::size_t k = 1; k < v.size(); ++k) w.r(static_cast<double>(float_bits(v[k])));
    } else if (h.types != "N") {
        ADD_FAILURE() << "unknown case type " << h.types;
    }
    return w.finish();
}

TEST(FormatAgainstGfortran, OutputTable) {
    auto table = lines_of(testing_support::read_file(std::string(PK_TEST_DATA) + "/gfortran_table.txt"));
    std::size_t cases = 0, deviations = 0, failures = 0;
    // There is no step here: the body moves i past the closing "@@" of the case.
    for (std::size_t i = 0; i < table.size();) {
        ASSERT_EQ(table[i].rfind("@ ", 0), 0u) << "line " << i + 1;
        Header h = parse_header(table[i]);
        std::string want;
        std::size_t j = i + 1;
        // Each record gets back the newline that lines_of removed, because finish() ends its
        // records with one.
        for (; j < table.size() && table[j] != "@@"; ++j) want += table[j] + "\n";
        ASSERT_LT(j, table.size()) << "unterminated case at line " << i + 1;
        i = j + 1;
        ++cases;
        std::string got;
        try {
            got = run_output_case(h);
        } catch (const RunStop& e) {
            // A stop becomes the case's output, so it is reported with its format and the loop
            // goes on.
            got = std::string("stop: ") + e.what();
        }
        if (!h.note.empty()) {
            ++deviations;
            // The table's text is compared with EXPECTED before being replaced by it, so a note
            // that no longer marks a difference fails.
            EXPECT_NE(want, h.expected + "\n") << "marked as differing from gfortran but does not: " << h.format;
            want = h.expected + "\n";
        }
        if (got != want) {
            ++failures;
            ADD_FAILURE() << h.types << " " << h.format << " [" << h.values << "]\n  gfortran: [" << want
                          << "]\n  ours:     [" << got << "]";
            if (failures > 40) break;
        }
    }
    // These floors keep an empty or cut-off table from passing with little compared.
    EXPECT_GT(cases, 1000u);
    EXPECT_GT(deviations, 0u);
}

// Comparing bits tells apart values that == calls equal: 0.0f is 00000000 and -0.0f is 80000000.
std::string hex_of(float v) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X", std::bit_cast<std::uint32_t>(v));
    return b;
}
std::string hex_of(double v) {
    char b[24];
    std::snprintf(b, sizeof b, "%016llX", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    return b;
}

// "~" separates the records in TEXT. The first letter of TYPES sets the kind and its length the
// item count, so "RRR" reads three reals.
std::string run_input_case(const Header& h) {
    std::vector<std::string> recs = split(h.values, '~');
    StringLines src(recs);
    std::string out = "=";
    char kind = h.types.at(0);
    std::size_t n = h.types.size();
    try {
        if (h.format == "*") {
            ListReader r(src);
            for (std::size_t k = 0; k < n; ++k) {
                if (kind == 'R') {
                    // A null value leaves the variable as it was, so the preset shows up in the
                    // result: ",3" read as "II" gives "= -999 3".
                    float v = -999.0f;
                    r.r(v);
                    out += ' ';
                    out += hex_of(v);
                } else if (kind == 'D') {
                    double v = -999.0;
                    r.d(v);
                    out += ' ';
                    out += hex_of(v);
                } else {
                    std::int32_t v = -999;
                    r.i(v);
                    out += ' ';
                    out += std::to_string(v);
                }
            }
            r.finish();
        } else {
            FormattedReader r(Format::compile(h.format), src);
            if (kind == 'A') {
                // For A the length of TYPES is the character length of one item, not a count. The
                // brackets make trailing blanks visible.
                out += " [" + r.a(n) + "]";
            } else {
                for (std::size_t k = 0; k < n; ++k) {
                    out += ' ';
                    if (kind == 'R') out += hex_of(r.r());
                    else if (kind == 'D') out += hex_of(r.d());
                    else if (kind == 'I') out += std::to_string(r.i());
                    else out += r.l() ? "T" : "F";
                }
            }
            r.finish();
        }
    } catch (const EndOfFile&) {
        // Values read before the failure are dropped, as the result line then holds only the word.
        // finish() is inside the try too, so its errors count.
        return "= EOF";
    } catch (const BadValue&) {
        return "= ERR";
    }
    return out;
}

TEST(FormatAgainstGfortran, InputTable) {
    auto table = lines_of(testing_support::read_file(std::string(PK_TEST_DATA) + "/gfortran_input_table.txt"));
    // Each case takes exactly two lines, header and result; an odd count means the pairs have
    // slipped.
    ASSERT_EQ(table.size() % 2, 0u);
    std::size_t deviations = 0;
    for (std::size_t i = 0; i < table.size(); i += 2) {
        ASSERT_EQ(table[i].rfind("@ ", 0), 0u) << "line " << i + 1;
        Header h = parse_header(table[i]);
        std::string want = table[i + 1];
        if (!h.note.empty()) {
            ++deviations;
            // The EXPECTED column lacks the "= " that result lines start with, so it is added for
            // both the check and the comparison.
            EXPECT_NE(want, "= " + h.expected) << "marked as differing from gfortran but does not: " << table[i];
            want = "= " + h.expected;
        }
        EXPECT_EQ(run_input_case(h), want) << table[i];
    }
    EXPECT_GT(table.size() / 2, 100u);
    EXPECT_GT(deviations, 0u);
}

}  // namespace
