/*
 * Prints layer arrays to a listing unit: a ruler of column numbers, then the rows in a layout
 * chosen by a print code. The printing functions check the array size, map the code into the range
 * of a constant table, have ucolno write the ruler, and write the rows with the matching compiled
 * format. Ruler numbers and format strings are kept apart, so a change to one has to be matched in
 * the other. Compiled formats live in function-local statics and are shared by later calls;
 * otherwise no state passes between calls.
 */
#include "arrayio/listing.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"

namespace arrayio {

namespace {

using platform::Format;
using platform::write_formatted;

// One print layout: the row format and the ruler that goes with it.
struct Layout {
    // The colon ends output once the values run out, so a row that exactly fills its line gets no
    // empty continuation line. Longer rows go on by reverting to the last group, whose leading
    // blanks stand in for the carriage character, row number and gap.
    const char* row_format;
    // Blanks ahead of the first label slot, after the one blank that ucolno's own format puts out.
    // For integer code 1 the first label ends in column 1 + 4 + 2 = 7, where the first value also
    // sits after 1H0, I3, 1X and 1X.
    int leading_spaces;
    int labels_per_line;
    int label_width;
};

// Real layouts, print codes 1 to 18.
constexpr std::array<Layout, 18> real_layouts{{
    {"(1H0,I3,2X,1P,G10.3,10(1X,G10.3),:,/,(5X,11(1X,G10.3)))", 0, 11, 11},
    {"(1H0,I3,2X,1P,G13.6,8(1X,G13.6),:,/,(5X,9(1X,G13.6)))", 0, 9, 14},
    {"(1H0,I3,1X,15(1X,F7.1),:,/,(5X,15(1X,F7.1)))", 3, 15, 8},
    {"(1H0,I3,1X,15(1X,F7.2),:,/,(5X,15(1X,F7.2)))", 3, 15, 8},
    {"(1H0,I3,1X,15(1X,F7.3),:,/,(5X,15(1X,F7.3)))", 3, 15, 8},
    {"(1H0,I3,1X,15(1X,F7.4),:,/,(5X,15(1X,F7.4)))", 3, 15, 8},
    {"(1H0,I3,1X,20(1X,F5.0),:,/,(5X,20(1X,F5.0)))", 3, 20, 6},
    {"(1H0,I3,1X,20(1X,F5.1),:,/,(5X,20(1X,F5.1)))", 3, 20, 6},
    {"(1H0,I3,1X,20(1X,F5.2),:,/,(5X,20(1X,F5.2)))", 3, 20, 6},
    {"(1H0,I3,1X,20(1X,F5.3),:,/,(5X,20(1X,F5.3)))", 3, 20, 6},
    {"(1H0,I3,1X,20(1X,F5.4),:,/,(5X,20(1X,F5.4)))", 3, 20, 6},
    {"(1H0,I3,2X,1P,G11.4,9(1X,G11.4),:,/,(5X,10(1X,G11.4)))", 0, 10, 12},
    {"(1H0,I3,1X,10(1X,F6.0),:,/,(5X,10(1X,F6.0)))", 3, 10, 7},
    {"(1H0,I3,1X,10(1X,F6.1),:,/,(5X,10(1X,F6.1)))", 3, 10, 7},
    {"(1H0,I3,1X,10(1X,F6.2),:,/,(5X,10(1X,F6.2)))", 3, 10, 7},
    {"(1H0,I3,1X,10(1X,F6.3),:,/,(5X,10(1X,F6.3)))", 3, 10, 7},
    {"(1H0,I3,1X,10(1X,F6.4),:,/,(5X,10(1X,F6.4)))", 3, 10, 7},
    {"(1H0,I3,1X,10(1X,F6.5),:,/,(5X,10(1X,F6.5)))", 3, 10, 7},
}};

// The strip printer's single-line layouts: the real layouts without their
// continuation lines.
constexpr std::array<const char*, 18> strip_formats{{
    "(1H0,I3,2X,1P,G10.3,10(1X,G10.3))",
    "(1H0,I3,2X,1P,G13.6,8(1X,G13.6))",
    "(1H0,I3,1X,15(1X,F7.1))",
    "(1H0,I3,1X,15(1X,F7.2))",
    "(1H0,I3,1X,15(1X,F7.3))",
    "(1H0,I3,1X,15(1X,F7.4))",
    "(1H0,I3,1X,20(1X,F5.0))",
    "(1H0,I3,1X,20(1X,F5.1))",
    "(1H0,I3,1X,20(1X,F5.2))",
    "(1H0,I3,1X,20(1X,F5.3))",
    "(1H0,I3,1X,20(1X,F5.4))",
    "(1H0,I3,2X,1P,G11.4,9(1X,G11.4))",
    "(1H0,I3,1X,10(1X,F6.0))",
    "(1H0,I3,1X,10(1X,F6.1))",
    "(1H0,I3,1X,10(1X,F6.2))",
    "(1H0,I3,1X,10(1X,F6.3))",
    "(1H0,I3,1X,10(1X,F6.4))",
    "(1H0,I3,1X,10(1X,F6.5))",
}};

// Integer layouts, print codes 1 to 9.
constexpr std::array<Layout, 9> int_layouts{{
    {"(1H0,I3,1X,60(1X,I1),:,/,(5X,60(1X,I1)))", 4, 60, 2},
    {"(1H0,I3,1X,40(1X,I2),:,/,(5X,40(1X,I2)))", 4, 40, 3},
    {"(1H0,I3,1X,30(1X,I3),:,/,(5X,30(1X,I3)))", 4, 30, 4},
    {"(1H0,I3,1X,25(1X,I4),:,/,(5X,25(1X,I4)))", 4, 25, 5},
    {"(1H0,I3,1X,20(1X,I5),:,/,(5X,20(1X,I5)))", 4, 20, 6},
    {"(1H0,I3,1X,10(1X,I11),:,/,(5X,10(1X,I11)))", 4, 10, 12},
    {"(1H0,I3,1X,25(1X,I2),:,/,(5X,25(1X,I2)))", 4, 25, 3},
    {"(1H0,I3,1X,15(1X,I4),:,/,(5X,10(1X,I4)))", 4, 15, 5},
    {"(1H0,I3,1X,10(1X,I6),:,/,(5X,10(1X,I6)))", 4, 10, 7},
}};

// Each table of formats is compiled once, on first use.
template <std::size_t N, class TextOf>
std::vector<Format> compile_table(TextOf text_of) {
    std::vector<Format> formats;
    formats.reserve(N);
    for (std::size_t k = 0; k < N; ++k) formats.push_back(Format::compile(text_of(k)));
    return formats;
}

// The code must already be 1 to 18: there is no check here, and a 0 would turn into a huge index
// in the cast. real_code supplies a valid one.
const Format& real_format(int code) {
    static const std::vector<Format> formats =
        compile_table<18>([](std::size_t k) { return real_layouts[k].row_format; });
    return formats[static_cast<std::size_t>(code - 1)];
}

// These formats have no continuation group, so a caller has to pass at most one line of values;
// ulaprs cuts its strips to that number.
const Format& strip_format(int code) {
    static const std::vector<Format> formats =
        compile_table<18>([](std::size_t k) { return strip_formats[k]; });
    return formats[static_cast<std::size_t>(code - 1)];
}

const Format& int_format(int code) {
    static const std::vector<Format> formats =
        compile_table<9>([](std::size_t k) { return int_layouts[k].row_format; });
    return formats[static_cast<std::size_t>(code - 1)];
}

// Header texts are always printed 16 characters wide.
std::string text16(std::string_view text) {
    std::string s(text.substr(0, std::min<std::size_t>(text.size(), 16)));
    s.resize(16, ' ');
    return s;
}

void check_layer_size(std::size_t size, int ncol, int nrow, const char* who) {
    // Negative sizes have to be caught before the casts below, which would turn them into huge
    // counts. A larger array than needed is accepted, and so is a zero size.
    if (ncol < 0 || nrow < 0)
        platform::bad_value(std::string(who) + ": negative layer size");
    const auto needed = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
    if (size < needed)
        platform::bad_value(std::string(who) + ": layer array holds fewer values than ncol x nrow");
}

// The title lines of a real layer echo (none for layer 0).
void write_title(std::string_view text, int kstp, int kper, int layer, int iout) {
    // The dashes match the title's printed width: 16 for the text, 9 + 3 for the layer, 20 + 3 for
    // the time step and 17 + 3 for the stress period make 71. The cross-section title has 18
    // characters in place of the 12 for the layer and so needs 77.
    static const Format in_layer = Format::compile(
        "(1H1,1X,A,' IN LAYER',I3,' AT END OF TIME STEP',I3,' IN STRESS PERIOD',I3,/,2X,71('-'))");
    static const Format cross_section = Format::compile(
        "(1H1,1X,A,' FOR CROSS SECTION AT END OF TIME STEP',I3,' IN STRESS PERIOD',I3,/,2X,77('-'))");
    if (layer > 0)
        write_formatted(iout, in_layer, text16(text), layer, kstp, kper);
    else if (layer < 0)
        write_formatted(iout, cross_section, text16(text), kstp, kper);
}

int real_code(int iprn) { return (iprn < 1 || iprn > 18) ? 12 : iprn; }

}  // namespace

// Column numbers of 1000 and more get all their digits right-aligned in the
// slot; a number with more digits than the slot is wide keeps its last
// digits.  Numbers below 1000 are placed digit by digit from the slot's last
// character leftwards (units, tens, hundreds), so with slots narrower than
// three characters the hundreds digit lands just left of the slot.
void ucolno(int first, int last, int leading_spaces, int labels_per_line, int label_width, int iout) {
    static const Format blank_line = Format::compile("(' ')");
    static const Format text_line = Format::compile("(1X,A)");
    constexpr int line_width = 130;

    write_formatted(iout, blank_line);
    const long long n = static_cast<long long>(last) - first + 1;
    const long long m = std::min<long long>(n, labels_per_line);
    const long long w = leading_spaces + m * label_width;
    // Bad arguments or a ruler over 130 columns skip the labels only; the blank line and the dots
    // are still written. labels_per_line has to be at least 1, or the group loop would never
    // advance.
    if (n >= 1 && labels_per_line >= 1 && label_width >= 1 && leading_spaces >= 0 && w <= line_width) {
        for (long long group = first; group <= last; group += labels_per_line) {
            const long long group_end = std::min<long long>(last, group + labels_per_line - 1);
            std::string line(line_width, ' ');
            long long end = leading_spaces;
            for (long long label = group; label <= group_end; ++label) {
                // One past the slot's last character: after 3 blanks, the second slot of width 8
                // ends at 19, so its units digit goes to index 18.
                end = leading_spaces + (label - group + 1) * label_width;
                const long long units_pos = end - 1;
                const std::string digits = std::to_string(label < 0 ? -label : label);
                if (label >= 1000) {
                    // In a slot of width 4, label 12345 keeps 4 digits and shows as 2345.
                    const std::size_t keep = std::min<std::size_t>(digits.size(), label_width);
                    const std::string shown = digits.substr(digits.size() - keep);
                    line.replace(static_cast<std::size_t>(end) - keep, keep, shown);
                } else {
                    const long long places = label >= 100 ? 3 : (label >= 10 ? 2 : 1);
                    for (long long p = 0; p < places; ++p) {
                        const long long pos = units_pos - p;
                        // With no leading blanks and slots of width 2, label 100 at the start of a
                        // line would put its hundreds digit at index -1; that digit is dropped.
                        if (pos >= 0)
                            line[static_cast<std::size_t>(pos)] =
                                digits[digits.size() - 1 - static_cast<std::size_t>(p)];
                    }
                }
            }
            write_formatted(iout, text_line, std::string_view(line).substr(0, static_cast<std::size_t>(end)));
        }
    }
    // When the labels were skipped, w can exceed the line or be negative, so it is clamped before
    // it becomes a string length.
    const long long dots = std::clamp<long long>(w, 0, line_width);
    write_formatted(iout, text_line, std::string(static_cast<std::size_t>(dots), '.'));
}

void ulaprw(std::span<const float> values, std::string_view text, int kstp, int kper, int ncol,
            int nrow, int layer, int iprn, int iout) {
    check_layer_size(values.size(), ncol, nrow, "ulaprw");
    write_title(text, kstp, kper, layer, iout);
    const int code = real_code(iprn);
    const Layout& layout = real_layouts[static_cast<std::size_t>(code - 1)];
    ucolno(1, ncol, layout.leading_spaces, layout.labels_per_line, layout.label_width, iout);
    const Format& row_format = real_format(code);
    const auto width = static_cast<std::size_t>(ncol);
    for (int i = 1; i <= nrow; ++i)
        write_formatted(iout, row_format, i, values.subspan(static_cast<std::size_t>(i - 1) * width, width));
}

// Cuts the layer into blocks of columns that fit one line and prints title, ruler and rows again
// for each: 25 columns with code 3 give columns 1 to 15, then 16 to 25. With ncol 0 nothing is
// written.
void ulaprs(std::span<const float> values, std::string_view text, int kstp, int kper, int ncol,
            int nrow, int layer, int iprn, int iout) {
    check_layer_size(values.size(), ncol, nrow, "ulaprs");
    const int code = real_code(iprn);
    // The strip has to equal the number of values in the matching strip format, for example 1 + 10
    // for code 1; the default of 10 serves codes 12 to 18.
    int strip = 10;
    if (code == 1) strip = 11;
    else if (code == 2) strip = 9;
    else if (code >= 3 && code <= 6) strip = 15;
    else if (code >= 7 && code <= 11) strip = 20;
    // 129 / strip gives 11, 14, 8, 6 and 12 for strips of 11, 9, 15, 20 and 10, as in the layout
    // table. Codes above 12 also have 10 to a line but print F6 values, so their width of 7 is set
    // directly.
    const int label_width = code > 12 ? 7 : 129 / strip;
    const int leading_spaces = (strip > 12 || code > 12) ? 3 : 0;
    const Format& row_format = strip_format(code);
    const auto width = static_cast<std::size_t>(ncol);
    for (int first = 1; first <= ncol; first += strip) {
        const int last = std::min(ncol, first + strip - 1);
        write_title(text, kstp, kper, layer, iout);
        ucolno(first, last, leading_spaces, strip, label_width, iout);
        const auto count = static_cast<std::size_t>(last - first + 1);
        // In row 2 of a 25-column layer, the strip from column 16 starts at offset 25 + 15 = 40
        // and takes 10 values.
        for (int i = 1; i <= nrow; ++i)
            write_formatted(iout, row_format, i,
                            values.subspan(static_cast<std::size_t>(i - 1) * width +
                                               static_cast<std::size_t>(first - 1),
                                           count));
    }
}

void print_int_layer(std::span<const std::int32_t> values, int ncol, int nrow, int iprn, int iout) {
    if (iprn < 0) return;
    check_layer_size(values.size(), ncol, nrow, "print_int_layer");
    // Code 6 prints with I11, wide enough for any 32-bit integer: -2147483648 has 11 characters.
    const int code = (iprn == 0 || iprn > 9) ? 6 : iprn;
    const Layout& layout = int_layouts[static_cast<std::size_t>(code - 1)];
    ucolno(1, ncol, layout.leading_spaces, layout.labels_per_line, layout.label_width, iout);
    const Format& row_format = int_format(code);
    const auto width = static_cast<std::size_t>(ncol);
    for (int i = 1; i <= nrow; ++i)
        write_formatted(iout, row_format, i, values.subspan(static_cast<std::size_t>(i - 1) * width, width));
}

}  // namespace arrayio
