// The velocity-vector line coverage.
#include "converter/celltables/celltable.hpp"
#include "converter/celltables/coverages.hpp"
#include "converter/geometry/gisout.hpp"

namespace converter {

int pelvel(int lu, const std::string&, std::int64_t, int, int, int, int, std::span<float>,
           std::span<std::int32_t>, std::span<float>, std::span<float>, std::span<std::int32_t>,
           std::span<std::int32_t>, std::span<std::int32_t>, std::span<float>, std::span<float>,
           std::span<float>, std::span<float>, std::span<float>, std::span<float>, std::span<float>,
           std::span<float>) {
    gis::write_termination(lu, "Pelvel_Subroutine");
    return 1;
}

}  // namespace converter
