/*
 * Defines four converter entry points whose bodies are each a single throw of std::logic_error.
 * None of them reads a parameter or writes to a reference argument, so a caller gets neither a
 * return value nor a changed argument: control leaves through the exception to whichever handler
 * up the call chain catches it.
 */
#include "converter/framework/oldinput.hpp"

#include <stdexcept>

namespace converter {

int pelbas(const std::string&, int, std::string&, int&, int&, int&, int&, int&, int&, int&, float&, float&) {
    throw std::logic_error("not built yet");
}

std::int64_t old_cell_width_words(int, int) { throw std::logic_error("not built yet"); }

int pelall(int, std::int64_t, int, int, int, int, int, int, std::int64_t&, std::int64_t, std::int64_t&,
           std::int64_t&, std::int64_t&, std::int64_t&, std::int64_t&, std::int64_t&, std::int64_t&,
           std::int64_t&, std::int64_t&) {
    throw std::logic_error("not built yet");
}

int pelrp1(const std::string&, int, std::string&, int&, std::string&, int&, std::string&, int&, int, int, int,
           int, int, int, int, int, std::span<float>, std::span<std::int32_t>, std::span<float>,
           std::span<float>, std::span<float>, std::span<std::int32_t>, std::span<float>, std::span<float>,
           std::span<float>) {
    throw std::logic_error("not built yet");
}

}  // namespace converter
