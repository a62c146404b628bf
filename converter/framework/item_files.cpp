/*
 * Writes a range of item descriptions to a fresh text file, and holds small independent helpers
 * for placing a point within a grid cell, turning a point about the origin and finding the tail of
 * a word. The file writer goes through the file service and reports failure by its return value;
 * the cell helper throws instead.
 */
#include "converter/framework/item_files.hpp"

#include <cmath>
#include <stdexcept>

#include "converter/framework/fileservice.hpp"
#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

int item_files_failed() {
    write_after_blank_lines(platform::screen_unit, 2, " Abnormal termination of Item_Files_Subroutine");
    return 1;
}

}  // namespace

int item_files(std::string& name, int& unit, int first, int last, int n, std::span<const int> decimals,
               std::span<const std::string_view> names, std::span<const int> output_widths,
               std::span<const std::string_view> types, std::span<const int> widths) {
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    // Checked before the old file is deleted, so a refused call leaves it untouched. A `first`
    // above `last` passes and gives an empty file.
    if (first < 1 || last > n || decimals.size() < count || names.size() < count || output_widths.size() < count ||
        types.size() < count || widths.size() < count)
        return item_files_failed();

    // Kind 2 below accepts only a name that does not exist yet, so an earlier file has to go
    // first.
    if (delete_file(name) != 0) return item_files_failed();
    int kind = 2, prompt = 1;
    if (open_file(unit, name, kind, prompt) != 0) return item_files_failed();

    static const platform::Format f =
        platform::Format::compile("(A,',',I2,',',I2,',',A1,',',I2,',,,,,,,,,,')");
    for (int k = first; k <= last; ++k) {
        const std::size_t e = static_cast<std::size_t>(k - 1);
        const std::string item = first_word(names[e].substr(0, std::min<std::size_t>(16, names[e].size())));
        const std::string type = padded(types[e], 1);
        platform::write_formatted(unit, f, item, widths[e], output_widths[e], type, decimals[e]);
    }

    // `name` may by now be one typed at the prompt, since open_file replaces the caller's text.
    if (close_file(name) != 0) return item_files_failed();
    return 0;
}

// Fractions of cell (j, i) from its left and lower edges, not clamped to 0..1. Rows count
// downwards from the top edge `yl_total`.
void local_coordinates(int ncol, int nrow, std::span<const float> delx, int j, int i, float x, float y,
                       float yl_total, float& xl, float& yl) {
    if (j < 1 || j > ncol || i < 1 || i > nrow ||
        delx.size() < static_cast<std::size_t>(ncol) + static_cast<std::size_t>(nrow))
        throw std::out_of_range("cell outside the grid in local_coordinates");
    float sum = 0.0f;
    for (int c = 1; c < j; ++c) sum += delx[static_cast<std::size_t>(c - 1)];
    xl = (x - sum) / delx[static_cast<std::size_t>(j - 1)];
    const std::span<const float> delc = delx.subspan(static_cast<std::size_t>(ncol));
    sum = 0.0f;
    for (int r = 1; r <= i; ++r) sum += delc[static_cast<std::size_t>(r - 1)];
    // With rows 100 high, yl_total 300, i 2 and y 150: (200 + (150 - 300)) / 100 = 0.5.
    yl = (sum + (y - yl_total)) / delc[static_cast<std::size_t>(i - 1)];
}

// Goes through polar form; `angle` is in degrees, positive counterclockwise.
void rotate(float angle, float& x, float& y) {
    const double dx = x, dy = y;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r == 0.0) {
        x = 0.0f;
        y = 0.0f;
        return;
    }
    const double theta = std::atan2(dy, dx) + static_cast<double>(angle) * 0.01745329;
    x = static_cast<float>(r * std::cos(theta));
    y = static_cast<float>(r * std::sin(theta));
}

// Sets `k` to the 1-based start of the last `n` characters before the first blank: "ABCDE " with n
// 3 gives 6 - 3 = 3, at "CDE". A shorter word, or text without a blank, gives 1 for n of 0 or
// more.
void chrstr(std::string_view text, int n, int& k) {
    const std::size_t p = text.find(' ');
    const long b = p == std::string_view::npos ? 0 : static_cast<long>(p) + 1;
    k = n < b - 1 ? static_cast<int>(b - n) : 1;
}

}  // namespace converter
