#pragma once
// The unit table: files addressed by unit number, as both programs use them.
//
// A unit is connected to a file with a form (formatted text or unformatted
// binary) and an access (sequential, direct with a fixed record length, or a
// raw byte stream).  Unit 5 is the keyboard and unit 6 the screen; both are
// connected from the start and can be redirected (tests drive the keyboard
// from a string).
//
// Sequential text: records are lines.  Sequential unformatted: every record is
// framed by four-byte little-endian length markers before and after it.
// Stream: raw bytes, no framing.  A sequential unformatted write on a unit
// opened with stream access writes the bytes without markers, so one writer
// produces either framing depending on how the unit was opened.
//
// As in the formatted-I/O tradition, writing a sequential record makes it the
// last record of the file: whatever followed is cut off when the unit is
// closed, rewound or backspaced (so a file reopened for writing never keeps a
// stale tail).
//
// Direct access without a record length (record_length 0) is read and
// written record by record exactly as sequential access: lines, or records
// with length markers.
//
// A file can be connected to one unit only; a second open of it on another
// unit is refused.  Files are identified by the file itself (device and
// inode), so different spellings of one name are the same file.  A scratch
// file is created in the working directory and removed from it at once, so
// it disappears when closed or when the program ends in any way.
//
// Errors (a file that cannot be opened, end of file, a record shorter than
// what is read, a record whose length markers are damaged) are runtime-error
// reports through platform::io_error and friends, naming the unit and its
// file, as "end of file on unit 12 (heads.bin)"; the try_ forms return a
// status instead where callers need one.
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Form { formatted, unformatted };
enum class Access { sequential, direct, stream };
// old: must exist; new_file: must not exist; scratch: unnamed, deleted at
// close or exit; unknown: open if it exists, create otherwise; replace:
// create, or truncate an existing file.
enum class Status { old_file, new_file, scratch, unknown, replace };

struct OpenRequest {
    std::string name;  // ignored for scratch
    Status status = Status::unknown;
    Form form = Form::formatted;
    Access access = Access::sequential;
    std::int64_t record_length = 0;  // bytes, direct access only
};

struct Inquiry {
    bool exists = false;     // by name: the file exists; by unit: the unit is connected
    bool opened = false;     // connected to a unit
    int unit = -1;           // the unit it is connected to (-1 if none)
    std::string name;        // the file name of a connected unit
    Form form = Form::formatted;
    Access access = Access::sequential;
    std::int64_t record_length = 0;
};

constexpr int keyboard_unit = 5;
constexpr int screen_unit = 6;

class UnitTable {
public:
    UnitTable();
    ~UnitTable();
    UnitTable(const UnitTable&) = delete;
    UnitTable& operator=(const UnitTable&) = delete;

    // Connects a unit.  A unit that is already connected is closed first.
    // Returns 0 on success, otherwise a non-zero status with a message in
    // last_error().  open() reports the failure through io_error.
    int try_open(int unit, const OpenRequest& request);
    void open(int unit, const OpenRequest& request);
    const std::string& last_error() const;

    // Closing (or rewinding) a unit that is not connected does nothing.
    void close(int unit);             // scratch files are deleted
    void close_and_delete(int unit);
    // Every unit but the keyboard and screen (a file connected to unit 5 or
    // 6 is closed, and the unit is the keyboard or screen again).  Neither
    // close_all nor flush_all throws: they run while a run ends, and tell a
    // failure on the standard error stream.
    void close_all();
    void flush_all();
    // close_all for a run that ends normally: every unit is closed, and the
    // first failure (a file whose last data could not be written, naming
    // its unit and file) is returned rather than told; "" when none failed.
    std::string close_all_checked();
    bool is_connected(int unit) const;

    Inquiry inquire(const std::string& name) const;
    Inquiry inquire(int unit) const;

    void rewind(int unit);
    void backspace(int unit);         // sequential units: back over one record

    // Sequential formatted text.  read_line reports end of file through
    // end_of_file(); try_read_line returns false there.  A line's end-of-line
    // character(s) ("\n" or "\r\n") are not part of it; a last line without
    // an end of line is a line.  try_read_line reuses the capacity of `line`.
    // Reading the keyboard first flushes the screen, so a prompt is seen.
    std::string read_line(int unit);
    bool try_read_line(int unit, std::string& line);
    void write_line(int unit, std::string_view line);
    // Writes several lines at once (each gets its own end of line).
    void write_lines(int unit, std::string_view text_with_newlines);

    // Sequential unformatted records.  read_record fills `out` from the next
    // record and skips the rest of it; a record shorter than `out` is an error
    // (the reading position is then after that record).  record_size returns
    // the length of the next record without consuming it (-1 at end of file).
    // A record length that is negative or runs past the end of the file, or a
    // trailing marker that differs from the leading one, is reported as a
    // corrupt record.  On a stream unit read_record reads exactly out.size()
    // raw bytes (false when none are left) and write_record writes the bytes
    // alone; the other record functions need length-marked records.
    void read_record(int unit, std::span<std::byte> out);
    bool try_read_record(int unit, std::span<std::byte> out);  // false at end of file
    std::vector<std::byte> read_whole_record(int unit);
    void skip_record(int unit);
    std::int64_t record_size(int unit);
    void write_record(int unit, std::span<const std::byte> bytes);

    // Raw byte stream.  read_bytes returns the number of bytes read (fewer at
    // end of file).  Offsets are 0-based bytes.
    std::size_t read_bytes(int unit, std::span<std::byte> out);
    void write_bytes(int unit, std::span<const std::byte> bytes);
    void seek(int unit, std::int64_t offset);
    std::int64_t tell(int unit);
    std::int64_t size(int unit);

    // Direct access, records numbered from 1.  A record shorter than the
    // record length is padded with zero bytes on writing; reading a record
    // that was never written is an error.
    void read_direct(int unit, std::int64_t record, std::span<std::byte> out);
    void write_direct(int unit, std::int64_t record, std::span<const std::byte> bytes);

    // Redirect the keyboard and screen (nullptr restores stdin/stdout).
    void attach_keyboard(std::istream* in);
    void attach_screen(std::ostream* out);

    // The program's own unit choices: the unit on which an OPEN/CLOSE array
    // file is opened for its one read (91 until set), and whether the reason
    // of a stop goes to the screen as well as to its unit (off until set).
    void set_open_close_unit(int unit);
    int open_close_unit() const;
    void set_stop_reasons_on_screen(bool on);
    bool stop_reasons_on_screen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The one table of the running program.
UnitTable& units();

}  // namespace platform
