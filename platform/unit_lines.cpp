// The line sources of formatted and list-directed reads: a connected text
// unit, or strings in memory.
#include "platform/format.hpp"
#include "platform/units.hpp"

namespace platform {

bool UnitLines::next(std::string& line) { return units().try_read_line(unit_, line); }

std::string UnitLines::describe() const {
    // "unit 12 (heads.txt)", as the unit table names units in its messages.
    const std::string unit = "unit " + std::to_string(unit_);
    const Inquiry q = units().inquire(unit_);
    if (!q.name.empty()) return unit + " (" + q.name + ")";
    if (unit_ == keyboard_unit) return unit + " (keyboard)";
    return unit;
}

bool StringLines::next(std::string& line) {
    if (pos_ >= lines_.size()) return false;
    line = lines_[pos_++];
    return true;
}

}  // namespace platform
