#pragma once
// Text helpers of the converter's listing and screen output: module
// banners, rules, title and value lines, and the handling of blank-padded
// names.  Every line goes out through the format engine.
#include <cstdint>
#include <string>
#include <string_view>

namespace converter {

// A name as the messages print it: the text up to its first blank.
std::string first_word(std::string_view text);
// The text without its trailing blanks.
std::string trimmed(std::string_view text);
// The text cut or blank-padded to exactly n characters.
std::string padded(std::string_view text, std::size_t n);

// The version line of the banners.
const std::string& version_line();

// One line of text on a unit.
void write_text(int unit, std::string_view line);
// n empty lines.
void write_blank_lines(int unit, int n);
// n empty lines and then the line (error and termination lines).
void write_after_blank_lines(int unit, int n, std::string_view line);
// A rule: 10 blanks and 85 times `c`.
void write_rule(int unit, char c = '-');
// A list title: "1" in column 1, 36 blanks and the title.
void write_list_title(int unit, std::string_view title);
// A value line: 10 blanks, the label blank-padded to 47, 10 blanks, the
// value as I15, and the tag.
void write_value_line(int unit, std::string_view label, std::int64_t value, std::string_view tag);

// A module banner on the listing: `before` empty lines, a rule, the package
// title "KORVELIN GIS OUTPUT PACKAGE" from column 41, a rule, the version
// line from column 41, a rule of "*", a rule, the module title from column
// `title_column`, a rule of "=", and `after` empty lines.
void write_module_banner(int unit, std::string_view title, int title_column, int before, int after);

}  // namespace converter
