#pragma once
// Whole-program fuzzing on a case folder: the input names a case and one of
// its files, and holds that file's new contents.  The case folders are the
// end-to-end cases (tests/e2e/cases) and the fuzz-only cases (fuzz/cases),
// which bring in files that no end-to-end case has.
//
// Input layout: "<case>/<file>\n<contents>".  <case> is the name of a case
// folder; <file> is any simple file name (a new file may be added).  An
// input of any other shape is passed over.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Enters a fresh working directory, copies the case's inputs into it (the
// files of the models its MODEL names, then its own files, not its expected/
// folder, MODEL nor NOTE.txt) and writes the replaced file, with
// every '/' and '\\' of a text file made '_' as fuzz::confined does, so that no
// file it names lies outside the working directory.  Returns
// the case name, or an empty string when the input names no case.
std::string load_case(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
