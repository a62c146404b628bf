// The grid, cross-section and contour coverages are not built yet: each
// creator and reader here reports that and fails, so that a run asking for
// one ends on the abnormal path.  The allocator already does its work, so
// that the layout of the master work array is that of a full run.
#include <string>
#include <string_view>

#include "converter/geometry/coverages.hpp"
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace converter {

namespace {

using platform::Format;

void line(int unit, std::string_view text) {
    static const Format f = Format::compile("(A)");
    platform::write_formatted(unit, f, text);
}

void after_two_blank_lines(int unit, std::string_view text) {
    line(unit, "");
    line(unit, "");
    line(unit, text);
}

std::string termination(std::string_view routine) {
    return " Abnormal termination of " + std::string(routine) + "_Subroutine";
}

int not_built(int lu, std::string_view what, std::string_view routine) {
    const std::string note = " The " + std::string(what) + " is not built yet";
    for (int unit : {lu, platform::screen_unit}) {
        after_two_blank_lines(unit, note);
        after_two_blank_lines(unit, termination(routine));
    }
    return 1;
}

// Word counts saturate far above any LENX, so that no product of grid sizes
// can overflow.
constexpr std::int64_t cap = 1000000000000000;
std::int64_t times(std::int64_t a, std::int64_t b) {
    if (a <= 0 || b <= 0) return 0;
    return a > cap / b ? cap : a * b;
}
std::int64_t hand_out(std::int64_t& isum, std::int64_t words) {
    const std::int64_t start = isum;
    isum = isum + words > cap ? cap : isum + words;
    return start;
}

int too_small(int lu, std::int64_t lenx, std::int64_t in_use, std::string_view routine) {
    static const Format f_listing =
        Format::compile("(//,'    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM ',I10,' > LENX ',I10)");
    static const Format f_screen =
        Format::compile("(//,' Cell array must be dimensioned larger ISUM ',I10,' > LENX ',I10)");
    platform::write_formatted(lu, f_listing, in_use, lenx);
    after_two_blank_lines(lu, termination(routine));
    platform::write_formatted(platform::screen_unit, f_screen, in_use, lenx);
    after_two_blank_lines(platform::screen_unit, termination(routine));
    return 1;
}

}  // namespace

int conall(int lu, std::int64_t lenx, int orientation, int nlay, int nrow, int ncol, std::int64_t& isum,
           std::int64_t& maxcol, std::int64_t& maxrow, std::int64_t& maxxnd, std::int64_t& maxynd,
           std::int64_t& lcbudt, std::int64_t& lccntr, std::int64_t& lcxnod, std::int64_t& lcynod,
           std::int64_t& lcibrm, std::int64_t& lcmbnd) {
    if (orientation == 1) {
        maxcol = nlay, maxrow = ncol, maxxnd = ncol, maxynd = nlay;
    } else if (orientation == 2) {
        maxcol = nlay, maxrow = nrow, maxxnd = nrow, maxynd = nlay;
    } else if (orientation == 3) {
        // Refused by the dispatch afterwards; the node tables stay empty.
        maxcol = nlay, maxrow = times(nrow, ncol), maxxnd = 0, maxynd = 0;
    } else {
        maxcol = nrow, maxrow = ncol, maxxnd = ncol, maxynd = nrow;
    }
    const std::int64_t mesh = times(maxcol, maxrow);
    lcbudt = hand_out(isum, times(times(nlay, nrow), ncol));
    lccntr = hand_out(isum, mesh);
    lcxnod = hand_out(isum, maxxnd);
    lcynod = hand_out(isum, maxynd);
    lcibrm = hand_out(isum, mesh);
    lcmbnd = hand_out(isum, mesh);
    if (isum - 1 > lenx) return too_small(lu, lenx, isum - 1, "Conall");
    return 0;
}

int conrp1(const std::string&, int lu, const std::string&, int, const std::string&, int, const std::string&, int,
           std::span<float>, int, int, int, std::span<float>) {
    return not_built(lu, "contour value reader", "Conrp1");
}

int pelcon(int lu, const std::string&, int, int, int, int, std::span<float>, std::span<float>,
           std::span<std::int32_t>, std::span<std::int32_t>, std::span<std::int32_t>, std::span<float>,
           std::span<float>, std::span<float>, std::int64_t, std::int64_t, std::int64_t, std::int64_t,
           std::span<std::int32_t>, std::span<std::int32_t>, std::span<float>, std::span<float>,
           std::span<float>) {
    return not_built(lu, "contour line coverage", "Pelcon");
}

int pelcrs(int lu, const std::string&, int, int, int, int, std::span<float>, std::span<float>,
           std::span<std::int32_t>, std::span<std::int32_t>, std::span<std::int32_t>, std::span<float>,
           std::span<float>, std::span<float>) {
    return not_built(lu, "true cross-section coverage", "Pelcrs");
}

int pelnor(int lu, const std::string&, int, int, int, int, std::span<float>, std::span<float>,
           std::span<std::int32_t>, std::span<std::int32_t>, std::span<std::int32_t>, std::span<float>,
           std::span<float>, std::span<float>) {
    return not_built(lu, "normalized cross-section coverage", "Pelnor");
}

int pelgrd(int lu, const std::string&, int, int, int, int, std::span<float>, std::span<float>,
           std::span<std::int32_t>) {
    return not_built(lu, "model-grid coverage", "Pelgrd");
}

}  // namespace converter
