#include "converter/framework/master_array.hpp"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "converter/framework/text_lines.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

// Static storage: zero at program start, never freed.  Its pages become
// resident only when a table is written into them, so a run's memory grows
// with its model.
alignas(8) std::byte xcmn_storage[static_cast<std::size_t>(LENX) * 4];
// The number of leading words of XCMN that the runs ended since the last
// clear reached: every word past it is zero.  It describes the array, not a
// run: the next run clears these words when it starts.
std::int64_t words_left_by_past_runs = 0;

}  // namespace

MasterArray::MasterArray() {
    const std::int64_t used = words_left_by_past_runs > LENX ? LENX : words_left_by_past_runs;
    if (used > 0) std::memset(xcmn_storage, 0, static_cast<std::size_t>(used) * 4);
    words_left_by_past_runs = 0;
}

MasterArray::~MasterArray() {
    // ISUM may have run past the slices handed out (the tables a run lays
    // out but never reads).
    std::int64_t used = high_water_;
    if (isum - 1 > used) used = isum - 1;
    if (used > words_left_by_past_runs) words_left_by_past_runs = used;
}

std::byte* MasterArray::slice_start(std::int64_t start, std::size_t n) {
    if (start < 1 || start > LENX + 1 || n > static_cast<std::size_t>(LENX - (start - 1)))
        throw std::out_of_range("slice outside the master work array");
    const std::int64_t end = start - 1 + static_cast<std::int64_t>(n);
    if (end > high_water_) high_water_ = end;
    return xcmn_storage + static_cast<std::size_t>(start - 1) * 4;
}

std::span<float> MasterArray::real(std::int64_t start, std::size_t n) {
    return {reinterpret_cast<float*>(slice_start(start, n)), n};
}

std::span<std::int32_t> MasterArray::ints(std::int64_t start, std::size_t n) {
    return {reinterpret_cast<std::int32_t*>(slice_start(start, n)), n};
}

std::span<float> MasterArray::covpmr() { return real(LCCVPR, MAXPMR); }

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
