/*
 * All four routines throw std::logic_error at once, before reading or changing any argument, so
 * control returns to a caller only through a matching exception handler.
 */
#include "tracker/setup/hqdata.hpp"

#include <stdexcept>

namespace tracker {

void hqdata(HqdataArgs&, int, int, int, std::string_view) { throw std::logic_error("not built yet"); }
void rsetib(std::span<std::int32_t>, std::span<const std::int32_t>, int, int, int) {
    throw std::logic_error("not built yet");
}
void modibn(std::span<const float>, float, float, std::span<std::int32_t>, int, int, int, int) {
    throw std::logic_error("not built yet");
}
void hedfmt(int&, int, int, int) { throw std::logic_error("not built yet"); }

}  // namespace tracker
