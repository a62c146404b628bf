#pragma once
// The converter's file service: every file that the converter opens, closes
// or deletes by name goes through these three routines.  Each returns 0 on
// success and 1 on failure, after printing its own error lines and its
// termination line on the screen.
//
// open_file(unit, name, kind, prompt):
//   kind 0 inquire only (no file opened; unit, kind and prompt receive the
//          result codes: -999 for a missing file; for an existing one kind
//          99/-99/0 for sequential/direct/neither possible, unit 99/-99/0
//          for only formatted/only unformatted/neither established, prompt
//          99/-99 for connected/not connected);
//   kind 1 existing file, 2 new file, 3 scratch file, 4 existing or new;
//   a negative kind asks for stream access (kinds 1, 2) or direct access
//   without a record length (kinds 3, 4), which is read and written record
//   by record like sequential access;
//   a negative unit asks for an unformatted file (records with length
//   markers) and is made positive; a positive unit for a text file;
//   a prompt flag above 0 lets the service ask on the keyboard for another
//   name when the file is missing (kind 1) or exists (kinds 2, 3); the name
//   typed replaces the caller's name.  A blank answer fails.
// Names are blank-padded texts; the name is the text without its trailing
// blanks, and messages print it up to its first blank.
#include <string>
#include <string_view>

namespace converter {

int open_file(int& unit, std::string& name, int& kind, int& prompt);
// Removes the file, whether or not it is connected; 0 also when it never
// existed.
int delete_file(std::string_view name);
// Closes the file (its first 80 characters name it) if it is connected; 0
// also when it is not connected or does not exist.
int close_file(std::string_view name);

}  // namespace converter
