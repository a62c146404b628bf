#pragma once
// The coverage-parameter menus: the interactive way of giving the converter
// its coverage parameters.  A fixed sequence of console questions (keyboard
// unit 5, screen unit 6) fills COVPMR(1) to COVPMR(16); the answers are then
// written to the coverage parameters file, 16 lines that `pelpmr` reads back.
#include <span>
#include <string>

namespace converter {

// Runs the menus and writes the coverage parameters file `name` (deleted
// first, then created new on unit 60).  `lu` is the listing unit, which gets
// the module banner only; `maxpmr` is the length of `covpmr`; NROW, NCOL and
// NLAY bound the selection question; COVPMR(17) holds NPER.  COVPMR(17) to COVPMR(30) are not written.
// Returns 0 when every question was answered and the file written, 1 when the
// user quit (end of input, a blank answer, -999 at the x-y conversion) or the
// file could not be deleted, created or closed.  `name` may come back changed
// when the file service asked for another name.
int pelpmt(int lu, std::string& name, int maxpmr, int nrow, int ncol, int nlay, std::span<float> covpmr);

}  // namespace converter
