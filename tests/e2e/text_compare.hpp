#pragma once
// Comparison of a program's output file with its expected copy, for the
// end-to-end tests: byte for byte, as a prefix or a suffix (the output begins
// or ends with the expected text), or line by line and token by token with numbers compared
// relative to their size.
#include <string>

namespace e2e {

enum class CompareMode {
    exact,      // identical bytes
    prefix,     // the actual text begins with the expected bytes
    suffix,     // the actual text ends with the expected bytes
    tolerance,  // same lines and line lengths; numeric tokens within a relative tolerance
};

struct CompareResult {
    bool equal = true;
    std::string message;  // where and how the texts differ (empty when equal)
};

// True when the token is a decimal number: optional sign, digits with an
// optional point, an optional exponent (E or D).  "*****" is not a number.
bool is_number(const std::string& token);

// Relative closeness: |a - b| <= tolerance * max(|a|, |b|).
bool numbers_close(double a, double b, double tolerance);

CompareResult compare_texts(const std::string& expected, const std::string& actual,
                            CompareMode mode, double tolerance = 0.0);

// The reference that a renewal writes in place of `reference` from a run's
// `actual` output: the whole output for exact (and tolerance); for prefix the
// output's first lines, for suffix its last lines, as many lines as the old
// reference holds (the whole output when it holds none).
std::string renewed_reference(const std::string& reference, const std::string& actual,
                              CompareMode mode);

}  // namespace e2e
