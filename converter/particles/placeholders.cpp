// The particle coverages are not built yet: each
// creator and reader here reports that and fails, so that a run asking for
// one ends on the abnormal path.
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

}  // namespace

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
