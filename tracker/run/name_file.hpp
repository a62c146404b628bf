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

// files(dialogue that asks the name, deferred file names out, name-file
// unit, main data unit out, listing unit in/out, batch flag, IUNIT out,
// file-type table, reserved unit list, version text).
// Every stop here is a normal end of the run (exit status 0).
void files(Dialogue& dlg, Dfnams& dfnams, int name_unit, int& main_unit, int& listing_unit,
           int batch, Iunit& iunit, std::span<const std::string> file_types,
           std::span<const int> reserved_units, std::string_view version);

}  // namespace tracker
