// The cell-value tables and velocity vectors are not built yet: each
// creator and reader here reports that and fails, so that a run asking for
// one ends on the abnormal path.  The allocators already do their work, so
// that the layout of the master work array is that of a full run.
#include <exception>
#include <string>
#include <string_view>

#include "converter/celltables/coverages.hpp"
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

int strall(int lu, std::int64_t lenx, const std::string& stream_name, int stream_unit, std::int64_t& isum,
           std::int64_t& maxstm, std::int64_t& lcbudt) {
    const std::string name = stream_name.substr(0, stream_name.find(' '));
    auto fail = [&](bool read_failure) {
        if (read_failure) {
            line(platform::screen_unit, "");
            line(platform::screen_unit, "");
            line(platform::screen_unit, " Unable to read values for Streamflow-Routing terms from file " + name);
            line(lu, "");
            line(lu, "");
            line(lu, " Unable to read header line for Streamflow-Routing terms from file " + name);
        }
        after_two_blank_lines(platform::screen_unit, " Abnormal Termination of Strall_Subroutine");
        after_two_blank_lines(lu, " Abnormal Termination of Strall_Subroutine");
        return 1;
    };
    if (stream_unit == 0) return fail(false);
    const int unit = stream_unit < 0 ? -stream_unit : stream_unit;
    auto& units = platform::units();
    if (units.is_connected(unit) || units.inquire(name).opened) return fail(false);
    platform::OpenRequest request;
    request.name = name;
    request.status = platform::Status::old_file;
    if (units.try_open(unit, request) != 0) return fail(false);

    // The count stands between "MAXIMUM OF" and "STREAM NODES" on a line met
    // once the stream package has been announced.
    bool package_seen = false;
    bool found = false;
    std::int64_t count = 0;
    std::string text;
    while (!found && units.try_read_line(unit, text)) {
        if (text.find("STREAM PACKAGE") != std::string::npos) package_seen = true;
        const std::size_t nodes = text.find("STREAM NODES");
        const std::size_t maximum = text.find("MAXIMUM OF");
        if (!package_seen || nodes == std::string::npos) continue;
        found = true;
        if (maximum == std::string::npos || maximum + 10 > nodes) break;
        const std::string field = text.substr(maximum + 10, nodes - (maximum + 10));
        const std::size_t b = field.find_first_not_of(' ');
        if (b == std::string::npos) break;
        // The count is the first value of the text, as a free-format read
        // takes it: up to the next blank or comma.
        const std::size_t e = field.find_first_of(" ,", b);
        const std::string word = field.substr(b, e == std::string::npos ? std::string::npos : e - b);
        try {
            std::size_t used = 0;
            count = std::stoll(word, &used);
            if (used != word.size()) count = -1;
        } catch (const std::exception&) {
            count = -1;
        }
    }
    units.close(unit);
    if (!found || count < 0) return fail(true);
    maxstm = count;
    lcbudt = hand_out(isum, times(11, count));
    if (isum - 1 > lenx) return too_small(lu, lenx, isum - 1, "Strall");
    return 0;
}

int strrp1(const std::string&, int lu, const std::string&, int, int, std::int64_t, std::span<float>,
           std::span<float>) {
    return not_built(lu, "stream reach reader", "Strrp1");
}

int pelstr(int lu, const std::string&, int, std::int64_t, int, int, int, std::span<float>,
           std::span<std::int32_t>, std::span<std::int32_t>, std::span<std::int32_t>, std::span<float>) {
    return not_built(lu, "stream reach table", "Pelstr");
}

}  // namespace converter
