#pragma once
// Array readers driven by a format-control file: a text file of array
// control records that says, layer by layer (u2dary) or for the whole array
// (u3dary), where the values of a gridded 3-D array come from.  A binary
// record turns the read into a search of the data file by header text,
// stress period and time step.  Both return 0 on success and 1 on failure,
// after writing their messages and termination line to the screen and the
// listing; a bad number in a keyword record stops the run as the array
// readers do.
//
// The data file and the format-control file are opened as existing files by
// name; a missing file makes the reader ask on the keyboard for another name
// (a blank answer fails), and the name typed replaces the caller's.
#include <span>
#include <string>
#include <string_view>

namespace arrayio {

// values: ncol x nrow x nlay; data_unit is set to 0 on entry and then to the
// unit on which the data file was opened.
int u2dary(std::span<float> values, std::string_view text, int nrow, int ncol, int nlay,
           std::string& data_name, int& data_unit, std::string& control_name, int control_unit,
           int iout, int kper, int kstp);

// As u2dary with one control record for the whole array; data_unit is the
// data file's unit from the name file (a negative binary record unit
// replaces it by its absolute value).
int u3dary(std::span<float> values, std::string_view text, int nrow, int ncol, int nlay,
           std::string& data_name, int& data_unit, std::string& control_name, int control_unit,
           int iout, int kper, int kstp);

}  // namespace arrayio
