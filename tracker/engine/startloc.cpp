/*
 * Gives slftyp, epsloc, getijk and read_starting_locations bodies that throw std::logic_error as
 * soon as they are called. Control therefore never comes back to a caller in the normal way: the
 * call ends in a catch block or, with none, in std::terminate. No argument is read or written on
 * the way, so whatever the caller passed by reference or as a span still holds its earlier values
 * when the exception is caught.
 */
#include "tracker/engine/startloc.hpp"

#include <stdexcept>

namespace tracker {

void slftyp(int&, int, int, int&) { throw std::logic_error("not built yet"); }
void epsloc(int, int, int, int&, int&, int&, float&, float&, float&, int&, int&, int&, float&, int&,
            int, int, int, int&) {
    throw std::logic_error("not built yet");
}
void getijk(int&, int&, int&, float&, float&, float, float&, float&, int, int, int, float,
            std::span<const float>, std::span<const float>, std::span<const float>,
            std::span<const float>, std::span<const float>, std::span<const std::int32_t>,
            std::span<const std::int32_t>, int, int, int, int, int, float, float) {
    throw std::logic_error("not built yet");
}
void read_starting_locations(int&, int, float, float, float, std::span<const float>,
                             std::span<const std::int32_t>, std::span<const float>,
                             std::span<const float>, std::span<const float>,
                             std::span<const float>, std::span<const float>, std::span<float>,
                             std::span<const std::int32_t>, std::span<const std::int32_t>, float,
                             float, std::span<std::int32_t>, std::span<std::int32_t>,
                             std::span<std::int32_t>, std::span<float>, std::span<float>,
                             std::span<float>, std::span<float>, std::span<float>,
                             std::span<std::int32_t>) {
    throw std::logic_error("not built yet");
}

}  // namespace tracker
