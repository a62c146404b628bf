/*
 * Provides four functions whose bodies each consist of a single throw of std::logic_error. A call
 * therefore reads no argument, leaves the count reference and the caller's arrays as they were,
 * and ends by exception, which a handler for std::exception also catches. The four do not call one
 * another and share no state, so no order of calls matters.
 */
#include "tracker/engine/genloc.hpp"

#include <stdexcept>

namespace tracker {

void generate_starting_locations(int&, int, int, float, float, float, std::span<const float>,
                                 std::span<const std::int32_t>, std::span<const float>,
                                 std::span<const float>, std::span<const float>,
                                 std::span<const std::int32_t>, std::span<float>, float, float,
                                 std::span<std::int32_t>, std::span<std::int32_t>,
                                 std::span<std::int32_t>, std::span<float>, std::span<float>,
                                 std::span<float>, std::span<float>, std::span<std::int32_t>) {
    throw std::logic_error("not built yet");
}
// The parameters carry no names because the body uses none of them; their types and order alone
// identify the overload a caller reaches.
void genpar(int&, int, float, float, float, float, float, int, int, int, int, int, int, int,
            std::span<const int>, std::span<const int>, int, int, int, int, int, int,
            std::span<const std::int32_t>, std::span<float>, std::span<std::int32_t>,
            std::span<std::int32_t>, std::span<std::int32_t>, std::span<float>, std::span<float>,
            std::span<float>, float, float, std::span<const float>, std::span<const std::int32_t>,
            std::span<const float>, std::span<float>, std::span<std::int32_t>,
            std::span<const float>, std::span<const float>, int, int, int, int, int, int, int, int,
            int, int, int, float) {
    throw std::logic_error("not built yet");
}
// The spans are views of storage the caller owns, and the count comes in by reference.
void voldiv(int, int, int, std::span<std::int32_t>, std::span<std::int32_t>, std::span<std::int32_t>,
            std::span<float>, std::span<float>, std::span<float>, int, int, int, int, int&, int) {
    throw std::logic_error("not built yet");
}
void facdiv(int, int, int, std::span<std::int32_t>, std::span<std::int32_t>, std::span<std::int32_t>,
            std::span<float>, std::span<float>, std::span<float>, int, int, int, int, int&, int) {
    throw std::logic_error("not built yet");
}

}  // namespace tracker
