#include "converter/framework/xcmn.hpp"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "converter/framework/kvtext.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

// Static storage: zero at program start, never freed.  Its pages become
// resident only when a table is written into them, so a run's memory grows
// with its model.
alignas(8) std::byte xcmn_storage[static_cast<std::size_t>(LENX) * 4];
std::int64_t the_isum = 1;
// The number of leading words that any slice handed out since the last
// clear can reach: every word past it is still zero.
std::int64_t the_high_water = 0;

std::byte* slice_start(std::int64_t start, std::size_t n) {
    if (start < 1 || start > LENX + 1 || n > static_cast<std::size_t>(LENX - (start - 1)))
        throw std::out_of_range("slice outside the master work array");
    const std::int64_t end = start - 1 + static_cast<std::int64_t>(n);
    if (end > the_high_water) the_high_water = end;
    return xcmn_storage + static_cast<std::size_t>(start - 1) * 4;
}

}  // namespace

std::span<std::uint32_t> xcmn_words() {
    the_high_water = LENX;
    return {reinterpret_cast<std::uint32_t*>(xcmn_storage), static_cast<std::size_t>(LENX)};
}

std::span<float> x_real(std::int64_t start, std::size_t n) {
    return {reinterpret_cast<float*>(slice_start(start, n)), n};
}

std::span<std::int32_t> x_int(std::int64_t start, std::size_t n) {
    return {reinterpret_cast<std::int32_t*>(slice_start(start, n)), n};
}

std::span<float> covpmr() { return x_real(LCCVPR, MAXPMR); }

std::int64_t& isum() { return the_isum; }

std::int64_t xcmn_high_water() { return the_high_water; }

void reset_xcmn() {
    // Only the words a slice could have reached since the last clear (and
    // any laid out by ISUM) can be non-zero.
    std::int64_t used = the_high_water;
    if (the_isum - 1 > used) used = the_isum - 1;
    if (used > LENX) used = LENX;
    if (used > 0) std::memset(xcmn_storage, 0, static_cast<std::size_t>(used) * 4);
    the_high_water = 0;
    the_isum = 1;
}

std::int64_t whole(float value) {
    if (std::isnan(value)) return 0;
    const double t = std::trunc(static_cast<double>(value));
    // 2^63 as a double; every double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (t >= limit) return INT64_MAX;
    if (t <= -limit) return INT64_MIN;
    return static_cast<std::int64_t>(t);
}

int whole_int(float value) {
    const std::int64_t w = whole(value);
    if (w > INT32_MAX) return INT32_MAX;
    if (w < INT32_MIN) return INT32_MIN;
    return static_cast<int>(w);
}

std::int64_t words_times(std::int64_t a, std::int64_t b) {
    if (a <= 0 || b <= 0) return 0;
    if (a > word_count_cap / b) return word_count_cap;
    return a * b;
}

std::int64_t words_plus(std::int64_t a, std::int64_t b) {
    const std::int64_t s = a + b;  // both at most the cap plus LENX: no overflow
    return s > word_count_cap ? word_count_cap : s;
}

int allocation_failure(int lu, std::int64_t words_in_use, std::int64_t lenx, std::string_view routine) {
    using platform::Format;
    static const Format f_listing =
        Format::compile("(//,'    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM ',I10,' > LENX ',I10)");
    static const Format f_screen =
        Format::compile("(//,' Cell array must be dimensioned larger ISUM ',I10,' > LENX ',I10)");
    const std::string end = " Abnormal termination of " + std::string(routine) + "_Subroutine";
    platform::write_formatted(lu, f_listing, words_in_use, lenx);
    write_after_blank_lines(lu, 2, end);
    platform::write_formatted(platform::screen_unit, f_screen, words_in_use, lenx);
    write_after_blank_lines(platform::screen_unit, 2, end);
    return 1;
}

}  // namespace converter
