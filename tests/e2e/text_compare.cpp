/*
 * Judges an output text against a reference and cuts a new reference out of fresh output. A
 * comparison starts out equal and stops at the first mismatch, which clears the flag and words the
 * message. Exact, prefix and suffix are settled on the raw bytes; only after a failure are the
 * texts split into lines, to name the place. Tolerance mode checks line count, then each line's
 * length, token count and tokens, so one index is valid on both sides.
 */
#include "text_compare.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <vector>

namespace e2e {

namespace {

// Drops the newlines, and a final newline adds no empty line: "a\n" and "a" both give one line, so
// callers must look at the final newline themselves.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> split_tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string t;
    while (in >> t) tokens.push_back(t);
    return tokens;
}

// strtod stops at a D exponent and would read 2.5d-3 as 2.5, so D becomes E first. The token is a
// copy; the caller's text stays intact for messages.
double to_number(std::string token) {
    std::replace(token.begin(), token.end(), 'D', 'E');
    std::replace(token.begin(), token.end(), 'd', 'e');
    return std::strtod(token.c_str(), nullptr);
}

std::string show(const std::string& line) { return "[" + line + "]"; }

}  // namespace

bool is_number(const std::string& token) {
    // The whole token must match, and both mantissa and exponent need a digit: "12." and ".5"
    // pass, "1.0E" does not. Static, so the pattern is compiled once.
    static const std::regex number(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([EeDd][+-]?[0-9]+)?)");
    return std::regex_match(token, number);
}

// Scaling by the larger size makes the order of a and b irrelevant. Two zeros pass because 0 <= 0;
// zero against a nonzero number fails for any tolerance below 1.
bool numbers_close(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance * std::max(std::fabs(a), std::fabs(b));
}

CompareResult compare_texts(const std::string& expected, const std::string& actual,
                            CompareMode mode, double tolerance) {
    CompareResult r;
    if (mode == CompareMode::suffix) {
        // The size test must come first: the unsigned subtraction would wrap for a shorter output,
        // and compare throws on a start beyond the end.
        if (actual.size() >= expected.size() &&
            actual.compare(actual.size() - expected.size(), expected.size(), expected) == 0)
            return r;
        r.equal = false;
        // Name the first line, counted from the end, that differs.
        const auto e = split_lines(expected), a = split_lines(actual);
        for (std::size_t i = 1; i <= e.size(); ++i) {
            const std::string& el = e[e.size() - i];
            if (i <= a.size() && a[a.size() - i] == el) continue;
            std::ostringstream m;
            m << "line " << i << " from the end: expected " << show(el) << ", got "
              << (i <= a.size() ? show(a[a.size() - i]) : std::string("start of file"));
            r.message = m.str();
            return r;
        }
        // Reached when every expected line matches but the bytes do not, as with "c\n" against
        // "a\nc".
        r.message = "the texts differ in their line ends or final newline";
        return r;
    }
    if (mode == CompareMode::exact || mode == CompareMode::prefix) {
        // compare clips its count to the output's length, so an output shorter than the prefix is
        // unequal and does not throw.
        const bool ok = mode == CompareMode::exact
                            ? expected == actual
                            : actual.compare(0, expected.size(), expected) == 0;
        if (ok) return r;
        r.equal = false;
        // Name the first line that differs.
        const auto e = split_lines(expected), a = split_lines(actual);
        // Runs to the longer text, so a missing or surplus line is reported against "end of file".
        const std::size_t n = std::max(e.size(), a.size());
        for (std::size_t i = 0; i < n; ++i) {
            const bool have_e = i < e.size(), have_a = i < a.size();
            if (have_e && have_a && e[i] == a[i]) continue;
            if (mode == CompareMode::prefix && !have_e) break;
            std::ostringstream m;
            m << "line " << i + 1 << ": expected "
              << (have_e ? show(e[i]) : std::string("end of file")) << ", got "
              << (have_a ? show(a[i]) : std::string("end of file"));
            r.message = m.str();
            return r;
        }
        r.message = mode == CompareMode::exact
                        ? "the texts differ in their line ends or final newline"
                        : "the output is shorter than the expected beginning";
        return r;
    }

    const auto e = split_lines(expected), a = split_lines(actual);
    if (e.size() != a.size()) {
        r.equal = false;
        r.message = "expected " + std::to_string(e.size()) + " lines, got " +
                    std::to_string(a.size());
        return r;
    }
    for (std::size_t i = 0; i < e.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        // Splitting into tokens hides spacing; the length catches " 1.0 2.0" against " 1.0  2.0",
        // 8 characters against 9.
        if (e[i].size() != a[i].size()) {
            r.equal = false;
            r.message = where + "expected " + std::to_string(e[i].size()) + " characters, got " +
                        std::to_string(a[i].size()) + ": expected " + show(e[i]) + ", got " +
                        show(a[i]);
            return r;
        }
        const auto te = split_tokens(e[i]), ta = split_tokens(a[i]);
        if (te.size() != ta.size()) {
            r.equal = false;
            r.message = where + "expected " + show(e[i]) + ", got " + show(a[i]);
            return r;
        }
        for (std::size_t k = 0; k < te.size(); ++k) {
            // Text is compared first; the tolerance helps only when both tokens are numbers, so
            // asterisks never match a figure.
            bool same = te[k] == ta[k];
            if (!same && is_number(te[k]) && is_number(ta[k]))
                same = numbers_close(to_number(te[k]), to_number(ta[k]), tolerance);
            if (!same) {
                r.equal = false;
                std::ostringstream m;
                m << where << "token " << k + 1 << ": expected " << te[k] << ", got " << ta[k]
                  << " (relative tolerance " << tolerance << ")";
                r.message = m.str();
                return r;
            }
        }
    }
    // The split lost this difference. The empty checks guard back(); if just one text were empty,
    // the line counts would have differed above.
    if (!expected.empty() && !actual.empty() && (expected.back() == '\n') != (actual.back() == '\n')) {
        r.equal = false;
        r.message = "the texts differ in their final newline";
    }
    return r;
}

namespace {

// Lines of a text, a last line without its newline counting as one.
std::size_t line_count(const std::string& text) {
    std::size_t n = 0;
    for (char c : text)
        if (c == '\n') ++n;
    if (!text.empty() && text.back() != '\n') ++n;
    return n;
}

}  // namespace

std::string renewed_reference(const std::string& reference, const std::string& actual,
                              CompareMode mode) {
    const std::size_t keep = line_count(reference);
    if (keep == 0 || mode == CompareMode::exact || mode == CompareMode::tolerance) return actual;
    if (mode == CompareMode::prefix) {
        std::size_t end = 0;
        for (std::size_t n = 0; n < keep && end < actual.size(); ++n) {
            const auto nl = actual.find('\n', end);
            end = nl == std::string::npos ? actual.size() : nl + 1;
        }
        return actual.substr(0, end);
    }
    // suffix: walk back over `keep` line ends, the output's own last line
    // counting even without its newline.
    std::size_t begin = actual.size();
    // begin stays at a line start or the end of the text. For "x\ny\nz\n" and two lines it goes 6,
    // 4, 2, leaving "y\nz\n".
    for (std::size_t n = 0; n < keep && begin > 0; ++n) {
        // Starting one byte back steps over this line's own newline, which would otherwise end the
        // search at once.
        std::size_t at = begin - 1;  // the newline (or last byte) of this line
        while (at > 0 && actual[at - 1] != '\n') --at;
        begin = at;
    }
    return actual.substr(begin);
}

}  // namespace e2e
