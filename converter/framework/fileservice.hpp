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
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
class Format;
class FormattedReader;
class ListReader;
}  // namespace platform

namespace converter {

int open_file(int& unit, std::string& name, int& kind, int& prompt);
// Removes the file, whether or not it is connected; 0 also when it never
// existed.
int delete_file(std::string_view name);
// Closes the file (its first 80 characters name it) if it is connected; 0
// also when it is not connected or does not exist.
int close_file(std::string_view name);

// The reads of one routine from one file, each under the label that its
// failure messages name.  A failed read writes, after two empty lines on the
// console and on the listing unit `lu`, " End-of-file; Unable to read " (or
// " Unable to read ") + label + " from file " + the name's first word,
// closes the file and writes the routine's termination line; it then gives
// false.
class LabelledReader {
public:
    // `name` is the caller's file name (kept by reference); `routine` the
    // routine's name with a capital first letter; the termination line goes
    // to the listing as well when `listing_termination`; lines are cut to
    // `width` characters.
    LabelledReader(int lu, std::string& name, int unit, std::string_view routine, bool listing_termination,
                   std::size_t width);

    // The label of the reads that follow (blank padded to 80 characters).
    void label(std::string_view text);
    void set_unit(int unit) { unit_ = unit; }

    // The next line, cut to the width.
    bool line(std::string& out);
    // The next line that does not begin with "#".
    bool data_line(std::string& out);
    // Free-format reads from one line of text (an internal file of one
    // record): too few values are an end of file.
    bool parse(const std::string& text, const std::function<void(platform::ListReader&)>& fn);
    // Free-format reads from the file.
    bool parse_file(const std::function<void(platform::ListReader&)>& fn);
    // One formatted read from the file.
    bool formatted(const platform::Format& f, const std::function<void(platform::FormattedReader&)>& fn);

    // The end of a read failure: message, close, termination line; false.
    bool report(bool end_of_file);
    // Two empty lines and " Abnormal Termination of <routine>_Subroutine" on
    // the console, and on the listing when asked for.
    void terminate() const;
    // Closes the file; a failure closes it again, terminates and gives false.
    bool close();

private:
    int lu_;
    std::string& name_;
    int unit_;
    std::string routine_;
    bool listing_termination_;
    std::size_t width_;
    std::string label_;
};

}  // namespace converter
