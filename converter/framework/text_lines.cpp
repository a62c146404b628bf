/*
 * Builds lines as complete strings, leading blanks included, and sends them to a unit through
 * compiled formats. Banners, rules, titles and blank lines end in write_text, while
 * write_value_line uses a format of its own for its number. The only state kept between calls is
 * the compiled formats and the version text, each created at first use.
 */
#include "converter/framework/text_lines.hpp"

#include "platform/format.hpp"

namespace converter {

namespace {

using platform::Format;

const Format& fmt_text() {
    static const Format f = Format::compile("(A)");
    return f;
}

}  // namespace

std::string first_word(std::string_view text) {
    // A text that starts with a blank gives an empty word.
    const std::size_t b = text.find(' ');
    return std::string(b == std::string_view::npos ? text : text.substr(0, b));
}

std::string trimmed(std::string_view text) {
    const std::size_t e = text.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string padded(std::string_view text, std::size_t n) {
    // substr does the cutting and resize the padding, so one path serves both long and short
    // texts.
    std::string s(text.substr(0, std::min(n, text.size())));
    s.resize(n, ' ');
    return s;
}

const std::string& version_line() {
    static const std::string v = "VERSION 1.00, DECEMBER 2026";
    return v;
}

void write_text(int unit, std::string_view line) {
    // An empty line is an empty record: a WRITE without items.
    static const Format empty_record = Format::compile("()");
    if (line.empty())
        platform::write_formatted(unit, empty_record);
    else
        platform::write_formatted(unit, fmt_text(), line);
}

void write_blank_lines(int unit, int n) {
    // A zero or negative count writes nothing.
    for (int k = 0; k < n; ++k) write_text(unit, "");
}

void write_after_blank_lines(int unit, int n, std::string_view line) {
    write_blank_lines(unit, n);
    write_text(unit, line);
}

void write_rule(int unit, char c) { write_text(unit, std::string(10, ' ') + std::string(85, c)); }

void write_list_title(int unit, std::string_view title) {
    // In Fortran carriage control, a "1" in column 1 starts a new page.
    write_text(unit, "1" + std::string(36, ' ') + std::string(title));
}

void write_value_line(int unit, std::string_view label, std::int64_t value, std::string_view tag) {
    // The value ends in column 82 (10 + 47 + 10 + 15) and the tag follows directly.
    static const Format f = Format::compile("(10X,A,10X,I15,A)");
    platform::write_formatted(unit, f, padded(label, 47), value, tag);
}

void write_module_banner(int unit, std::string_view title, int title_column, int before, int after) {
    const std::string col41(40, ' ');
    write_blank_lines(unit, before);
    write_rule(unit);
    write_text(unit, col41 + "KORVELIN GIS OUTPUT PACKAGE");
    write_rule(unit);
    write_text(unit, col41 + version_line());
    write_rule(unit, '*');
    write_rule(unit);
    // Column 45 needs 44 blanks. Columns of 1 or less give none, which also keeps a negative
    // number from turning into a huge unsigned length.
    write_text(unit, std::string(static_cast<std::size_t>(title_column > 1 ? title_column - 1 : 0), ' ') +
                         std::string(title));
    write_rule(unit, '=');
    write_blank_lines(unit, after);
}

}  // namespace converter
