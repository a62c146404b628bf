#pragma once
// The coverage parameters file: 16 lines, line n carrying COVPMR(n).
#include <span>
#include <string>

namespace converter {

// The unit of the coverage parameters file.
constexpr int parameters_unit = 60;

// The header text that line 12 of a coverage parameters file names for the
// budget-term and contour readers: columns 17 to 32 of the line (padded to
// 180 columns).  Files written by earlier versions of the menus spell the
// stream flow out term "  STREAM FLOWOUT"; that label names the header that
// the flow model writes, "STREAM FLOW OUT ".
std::string line12_header(const std::string& line12);

// The layer that a map view of orientation 0 draws: the selected layer when
// the selection names one of the grid's layers, otherwise layer 1, the top
// of the model (the menus leave the selection 0 for orientation 0).
int orientation0_layer(int selection, int nlay);

// Reads the coverage parameters file into slots 1 to 16 of `covpmr` (the 30
// reals of COVPMR); touches no other slot.  The file may end after line 12
// (the slots not read keep their values).  Returns 0, or 1 after its
// messages.  `name` may come back changed when the file service asked for
// another name.
int pelpmr(int lu, std::string& name, std::span<float> covpmr);

}  // namespace converter
