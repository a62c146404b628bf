#pragma once
// The tracker's name file: asks for its name, reads it, opens the listing
// file and every model file read from the start of the run, and remembers the
// names of the files that set-up opens later (`dfnams`).
#include <span>
#include <string>
#include <string_view>

#include "tracker/base/run_state.hpp"

namespace tracker {

// Name of the listing file when the name file has no LIST line first.
constexpr const char* default_listing_name = "summary.pel";

// files(run, name-file unit, IUNIT out, file-type table, reserved unit
// list, version text): asks the name through the run's dialogue and fills
// its deferred file names (dfnams) and, in its idat1, the main data unit
// (iumain) and the listing unit (iulist, in/out), with the batch flag
// ibatch as start-up set it.
// Every stop here is a normal end of the run (exit status 0).
void files(RunContext& run, int name_unit, Iunit& iunit, std::span<const std::string> file_types,
           std::span<const int> reserved_units, std::string_view version);

}  // namespace tracker
