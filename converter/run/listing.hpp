#pragma once
// The listing of the run's arguments and coverage parameters.
#include <span>
#include <string>

#include "converter/framework/name_file.hpp"

namespace converter {

// Writes the "KORVELIN ARGUMENT LIST" (coverage, cross-section coverage,
// input and listing files) and the "KORVELIN COVERAGE PARAMETERS LIST" (the
// used slots of COVPMR in words) on the listing unit `lu`.  Only the names
// of `slots` are used.  Always returns 0.
int pellst(const std::string& ln, int lu, const std::string& coverage, const std::string& parameters_file,
           const FileSlots& slots, std::span<const float> covpmr);

// A name as the argument list shows it, in 30 columns.
std::string argument_name(std::string_view name);

}  // namespace converter
