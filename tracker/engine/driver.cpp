/*
 * Each function here throws std::logic_error on any call and ignores its arguments, so a caller
 * gets neither arrays nor tracked particles.
 */
#include "tracker/engine/driver.hpp"

#include <stdexcept>

namespace tracker {

DriverArrays driver_arrays(const Layout&, const Iunit&, float, float, std::string_view) {
    throw std::logic_error("not built yet");
}
void track_particles(DriverArrays&, const DriverOptions&) { throw std::logic_error("not built yet"); }
void driver(const Layout&, const Iunit&, float, float, std::string_view) {
    throw std::logic_error("not built yet");
}

}  // namespace tracker
