// The particle coverages are not built yet: each
// creator and reader here reports that and fails, so that a run asking for
// one ends on the abnormal path.  The allocators already do their work, so
// that the layout of the master work array is that of a full run.
#include <string>
#include <string_view>

#include "converter/particles/coverages.hpp"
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

namespace {

// The particle attribute table, or its one-row block for endpoints.
int reserve_table(int lu, std::int64_t lenx, std::int64_t words, std::int64_t& isum, std::int64_t& lcatrb,
                  std::string_view routine) {
    lcatrb = hand_out(isum, words);
    if (isum - 1 > lenx) return too_small(lu, lenx, isum - 1, routine);
    return 0;
}

}  // namespace

int lnsall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb) {
    return reserve_table(lu, lenx, times(maxatb, maxpts), isum, lcatrb, "Lnsall");
}

int endall(int lu, std::int64_t lenx, int maxatb, int, std::int64_t& isum, std::int64_t& lcatrb) {
    return reserve_table(lu, lenx, maxatb > 0 ? maxatb : 0, isum, lcatrb, "Endall");
}

int timall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb) {
    return reserve_table(lu, lenx, times(maxatb, maxpts), isum, lcatrb, "Timall");
}

int zotall(int lu, std::int64_t lenx, int maxatb, int maxpts, std::int64_t& isum, std::int64_t& lcatrb) {
    return reserve_table(lu, lenx, times(maxatb, maxpts), isum, lcatrb, "Zotall");
}

int pellns(int lu, const std::string&, int, const std::string&, int, int, int, int, int, int, std::span<float>,
           std::span<float>, std::span<std::int32_t>, std::span<float>) {
    return not_built(lu, "pathline line coverage", "Pellns");
}

int pelprt(int lu, const std::string&, int, const std::string&, int, int, int, int, int, int, std::span<float>,
           std::span<std::int32_t>, std::span<float>, std::span<float>, std::span<std::int32_t>,
           std::span<float>) {
    return not_built(lu, "particle path profile coverage", "Pelprt");
}

int pelend(int lu, const std::string&, int, const std::string&, int, int, int, int, std::span<float>,
           std::span<float>, std::span<std::int32_t>) {
    return not_built(lu, "endpoint point coverage", "Pelend");
}

int peltim(int lu, const std::string&, int, const std::string&, int, int, int, int, int, int, std::span<float>,
           std::span<float>, std::span<std::int32_t>, std::span<float>) {
    return not_built(lu, "time-series point coverage", "Peltim");
}

int zotrp1(int lu, std::string&, int, const std::string&, int, int, int, int, int, int, int, std::span<float>,
           std::span<float>) {
    return not_built(lu, "merged time-series file", "Zotrp1");
}

int pelzot(int lu, const std::string&, int, const std::string&, int, int, int, int, int, int, std::span<float>,
           std::span<float>, std::span<std::int32_t>, std::span<std::int32_t>, std::span<std::int32_t>,
           std::span<float>, std::span<float>, std::span<float>, std::span<float>) {
    return not_built(lu, "zones-of-transport coverage", "Pelzot");
}

}  // namespace converter
