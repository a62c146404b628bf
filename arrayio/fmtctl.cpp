/*
 * Fills a gridded array of floats from a control file, whose records give a constant, rows of text
 * or a binary search by header, stress period and time step. Both readers turn a control line into
 * a Record through parse_record, and its locat then picks the path: zero fills, negative searches
 * the data file, positive reads rows from that unit. u2dary takes one record per layer, u3dary a
 * single one for the whole array. Named files are connected through open_existing, and DataFile
 * frees the data file while a search reads it by name. Reported failures close what was opened,
 * write a termination message and return 1.
 */
#include "arrayio/fmtctl.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "arrayio/listing.hpp"
#include "arrayio/readers.hpp"
#include "arrayio/search.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace arrayio {

namespace {

using platform::Format;
using platform::units;

// A control line is cut or padded to this width before parsing, so text past column 80 is ignored.
constexpr std::size_t record_width = 80;
// Equals the A20 field of the fixed formats. Tests for "(BINARY)" and "(FREE)" compare strings
// padded to this width, so both sides must use it.
constexpr std::size_t format_width = 20;
constexpr std::size_t name_width = 80;
constexpr std::size_t text_width = 16;
// The converter's version line (its banners show the same text).
constexpr const char* version_line = "VERSION 1.00, DECEMBER 2026";

// Gives text a fixed length, cutting or padding on the right: "(FREE)" at width 20 becomes six
// characters and 14 blanks.
std::string fitted(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

// Drops trailing blanks only; leading ones stay, and an all-blank string becomes empty.
std::string trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1));
}

// Shortens names for messages by stopping at the first blank, so "my file.dat" shows as "my".
// Opening uses trimmed() instead, which keeps inner blanks.
std::string up_to_blank(std::string_view s) {
    const std::size_t end = s.find(' ');
    return std::string(s.substr(0, end == std::string_view::npos ? s.size() : end));
}

std::string i_field(long long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

void screen(std::string_view line) { units().write_line(platform::screen_unit, line); }
void listing(int iout, std::string_view line) { units().write_line(iout, line); }
void both(int iout, std::string_view line) {
    screen(line);
    listing(iout, line);
}
// A message after two empty lines, on the screen and then on the listing.
void message(int iout, const std::string& text) {
    screen("");
    screen("");
    screen(text);
    listing(iout, "");
    listing(iout, "");
    listing(iout, text);
}

struct Formats {
    // The two fixed-column layouts differ only in the second field; u2dary parses with this one
    // and u3dary with fixed_real. Both take 50 columns: unit, constant or multiplier, format text,
    // print code.
    Format fixed_general = Format::compile("(I10,G10.0,A20,I10)");
    Format fixed_real = Format::compile("(I10,F10.0,A20,I10)");
    Format opening = Format::compile("(/,1X,'OPENING FILE ON UNIT',I4,':',/,1X,A)");
    Format layer_constant = Format::compile("(/,1X,A,' =',G15.7,' FOR LAYER',I10)");
    Format layer_text = Format::compile(
        "(///11X,A,' FOR LAYER',I10,/,1X,'READING ON UNIT',I10,' WITH FORMAT: ',A)");
    Format free_index = Format::compile("(1X,'FREE ',I10,' INDEX ',I10)");
    Format layer_binary = Format::compile("(///11X,A,' FOR LAYER ',I10,/,1X,' READING BINARY ON UNIT ',I10)");
    Format loaded = Format::compile("(///11X,A,' FOR LAYERS ',I4,/,1X,' READING BINARY ON UNIT ',I4)");
    Format summary = Format::compile(
        "(6X,'..Found header information for ',A,/,6X,'...for layer ',I15,/,"
        "6X,'...for stress period ',I15,/,6X,'...for time step     ',I15)");
    Format layers_binary = Format::compile(
        "('0',///30X,A,' FOR ',I10,' LAYERS',' WILL BE READ UNFORMATTED ON UNIT',I10,/,30X,'" +
        std::string(73, '-') + "')");
    Format layers_constant = Format::compile("('0',52X,A,' =',G15.7,' FOR ',I10,' LAYERS')");
    Format layers_text = Format::compile(
        "('0',///30X,A,' FOR ',I10,' LAYERS WILL BE READ ON UNIT',I10,' USING FORMAT: ',A,/,30X,'" +
        std::string(96, '-') + "')");
};

// The formats are compiled once, on the first call, and live until the program ends, so the
// returned reference stays valid.
const Formats& formats() {
    static const Formats f;
    return f;
}

// ---- opening and closing files by name ----

void error_block(const std::string& line, int iostat) {
    screen("");
    screen("");
    screen(" *********************__ERROR__*************************");
    screen(line);
    screen(" IOSTAT=" + i_field(iostat, 10));
}

// Returns the failure code itself, so that open_existing can end with the termination lines and
// the result in one statement.
int open_failed() {
    screen("");
    screen("");
    screen(" Abnormal Termination of Open_File_Subroutine");
    return 1;
}

// Connects an existing file to `unit` (a negative unit: unformatted, and the
// unit is made positive).  A missing file makes it ask on the keyboard for
// another name, which replaces `name`; a blank answer fails.  Returns 0 or 1.
int open_existing(int& unit, std::string& name) {
    // A typed name goes round the loop again and meets the same tests as the first one, including
    // the one for an already connected file.
    for (;;) {
        const std::string file = trimmed(name);
        const platform::Inquiry q = units().inquire(file);
        if (!q.exists) {
            screen("");
            screen("");
            screen(" File does not exists " + up_to_blank(name));
            std::string answer;
            for (;;) {
                screen("");
                screen(" Enter the name of an existing file (<Cr>=Quit):");
                try {
                    // End of input on the keyboard counts as quitting. Only an unreadable answer
                    // repeats the question.
                    if (!units().try_read_line(platform::keyboard_unit, answer)) return open_failed();
                    break;
                } catch (const platform::IoError&) {
                    // An unreadable answer: ask again.
                }
            }
            // Only the first character is tested, so an answer that starts with a blank quits even
            // if a name follows.
            if (answer.empty() || answer[0] == ' ') return open_failed();
            // The caller's name is replaced before the new file has been tested, so it keeps the
            // typed name even when the open fails later.
            name = answer;
            continue;
        }
        // A connected file is refused rather than shared, so a caller must close it before coming
        // here. The 0 passed as IOSTAT means no open was attempted.
        if (q.opened) {
            error_block(" File already open for file " + up_to_blank(name) + " for unit" + i_field(q.unit, 10), 0);
            return open_failed();
        }
        platform::OpenRequest request;
        request.name = file;
        request.status = platform::Status::old_file;
        // The sign of the unit must be read here, before the next line removes it: -31 opens unit
        // 31 unformatted, 31 opens it formatted.
        request.form = unit < 0 ? platform::Form::unformatted : platform::Form::formatted;
        unit = std::abs(unit);
        const int status = units().try_open(unit, request);
        if (status != 0) {
            error_block(" Can not open file " + up_to_blank(name) + " on unit " + i_field(unit, 10), status);
            return open_failed();
        }
        return 0;
    }
}

// Closes a file by name if it is connected.  Returns 0 or 1.
int close_by_name(const std::string& name) {
    // Only the first 80 characters of the name are used for the lookup, while open_existing looks
    // up the whole name.
    const std::string file = trimmed(name.substr(0, std::min(name.size(), name_width)));
    const platform::Inquiry q = units().inquire(file);
    // A missing file is reported on the screen but does not count as a failure, since nothing is
    // left to close.
    if (!q.exists) {
        screen("");
        screen("");
        screen(" System File " + up_to_blank(name) + " does not exist");
        return 0;
    }
    if (!q.opened) return 0;
    try {
        units().close(q.unit);
    } catch (const platform::IoError&) {
        // The 1 shown as IOSTAT is fixed; the status of the failed close is not passed on.
        error_block(" Can not close file " + up_to_blank(name) + " on unit " + i_field(q.unit, 10), 1);
        screen("");
        screen("");
        screen(" Abnormal Termination of Close_File_Subroutine");
        return 1;
    }
    return 0;
}

// Closes a unit on a failure path; the failure is what gets reported.
void close_quietly(int unit) {
    // Zero stands for "nothing connected" in OpenCloseFile, so it must pass through without a
    // close.
    if (unit <= 0) return;
    try {
        units().close(unit);
    } catch (const platform::IoError&) {
    }
}

// ---- the array control record ----

enum class Kind { constant, internal, external, open_close, fixed };

// What one control record asks for. locat drives both readers: 0 means fill with cnstnt, a
// positive unit means text rows scaled by cnstnt, a negative one means a binary search.
struct Record {
    Kind kind = Kind::fixed;
    int locat = 0;
    float cnstnt = 0.0f;
    std::string fmtin = std::string(format_width, ' ');
    int iprn = 0;
    // Stays false for a CONSTANT record, which has no print code; without this flag the default
    // iprn of 0 would make u2dary print the layer.
    bool has_iprn = false;
    std::string open_name;
    bool keyword() const { return kind != Kind::fixed; }
    // Records that name the data file's unit.
    bool names_unit() const { return kind == Kind::external || kind == Kind::fixed; }
};

enum class Parse { ok, ended_early, unreadable };

// The word reader's positions count from 1 and include both ends: 1 and 8 select the eight letters
// of "CONSTANT". An end before the start means an empty word.
std::string word_of(const std::string& line, int istart, int istop) {
    if (istop < istart) return {};
    return line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1));
}

// Reads a control record in the keyword or the fixed-column form.  A bad
// number in a keyword record stops the run with the word reader's message.
Parse parse_record(const std::string& raw, const Format& fixed, int control_unit, int iout, Record& rec) {
    std::string cntrl = fitted(raw, record_width);
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    // icol carries the position from one call to the next, so the calls must follow the order of
    // the words on the line. Code 2 delivers an integer through one argument and code 3 a real
    // through another; n and r take the results that are not wanted.
    urword(cntrl, icol, istart, istop, 1, n, r, iout, control_unit);
    const std::string first = word_of(cntrl, istart, istop);
    if (first == "CONSTANT") {
        rec.kind = Kind::constant;
        rec.locat = 0;
    } else if (first == "INTERNAL") {
        rec.kind = Kind::internal;
        // The values follow in the control file itself, so the rows are read from the unit that
        // supplied this record.
        rec.locat = control_unit;
    } else if (first == "EXTERNAL") {
        rec.kind = Kind::external;
        urword(cntrl, icol, istart, istop, 2, rec.locat, r, iout, control_unit);
    } else if (first == "OPEN/CLOSE") {
        rec.kind = Kind::open_close;
        urword(cntrl, icol, istart, istop, 0, n, r, iout, control_unit);
        rec.open_name = fitted(word_of(cntrl, istart, istop), name_width);
        // Only the unit number is chosen here. The file is connected by the caller once the whole
        // record is parsed, because the format word comes later on the line.
        rec.locat = nunopn();
        platform::write_formatted(iout, formats().opening, rec.locat, rec.open_name);
    } else {
        // A first word that is no keyword means fixed columns, and the line is read again from its
        // start: columns 1-10 hold the unit, 11-20 the multiplier, 21-40 the format and 41-50 the
        // print code.
        rec.kind = Kind::fixed;
        platform::StringLines source(cntrl);
        try {
            platform::FormattedReader rd(fixed, source);
            rec.locat = rd.i();
            rec.cnstnt = rd.r();
            rec.fmtin = fitted(rd.a(format_width), format_width);
            rec.iprn = rd.i();
            rd.finish();
        } catch (const platform::EndOfFile&) {
            return Parse::ended_early;
        } catch (const platform::IoError&) {
            return Parse::unreadable;
        }
        // A fixed record returns before the "(BINARY)" test below, so it asks for a binary search
        // only through a negative unit in its first field.
        rec.has_iprn = true;
        return Parse::ok;
    }
    // This number is the fill value when locat is 0 and the multiplier otherwise.
    urword(cntrl, icol, istart, istop, 3, n, rec.cnstnt, iout, control_unit);
    // With locat 0 the record ends after its number, so format and print code are neither expected
    // nor read.
    if (rec.locat != 0) {
        urword(cntrl, icol, istart, istop, 1, n, r, iout, control_unit);
        rec.fmtin = fitted(word_of(cntrl, istart, istop), format_width);
        urword(cntrl, icol, istart, istop, 2, rec.iprn, r, iout, control_unit);
        rec.has_iprn = true;
    }
    // The sign marks a binary source from here on: "EXTERNAL 31 1.0 (BINARY) 3" ends with locat
    // -31. A unit that is already negative is left alone, since negating it would turn the record
    // into a text read.
    if (rec.locat > 0 && rec.fmtin == fitted("(BINARY)", format_width)) rec.locat = -rec.locat;
    return Parse::ok;
}

void parse_message(Parse p, int iout, const std::string& control_name) {
    if (p == Parse::ended_early)
        message(iout, " End-of-file; Unable to read parameters from control line from array control file " +
                          up_to_blank(control_name));
    else
        message(iout, " Unable to read parameters from control line from array control file " +
                          up_to_blank(control_name));
}

// The file of an OPEN/CLOSE record, connected for one read.
class OpenCloseFile {
public:
    OpenCloseFile() = default;
    // Copying is off because two objects holding the same unit would both close it.
    OpenCloseFile(const OpenCloseFile&) = delete;
    OpenCloseFile& operator=(const OpenCloseFile&) = delete;
    // Closes the file on early returns and when an exception leaves the reader, so the failure
    // paths need not name it.
    ~OpenCloseFile() { close(); }

    void open(int unit, const std::string& name, bool binary) {
        platform::OpenRequest request;
        request.name = trimmed(name);
        request.status = platform::Status::old_file;
        request.form = binary ? platform::Form::unformatted : platform::Form::formatted;
        units().open(unit, request);
        // Set only after the open has returned; if it throws, the destructor finds 0 and leaves
        // the unit alone.
        unit_ = unit;
    }
    void close() {
        const int unit = unit_;
        // Cleared before closing, so a second close() or the destructor does nothing more.
        unit_ = 0;
        close_quietly(unit);
    }

private:
    int unit_ = 0;
};

// ---- reading values ----

enum class Read { ok, end, error };

// Reads the rows of one or more layers (rows x ncol values) from a text
// unit, each row by its own read.
Read read_rows(std::span<float> values, std::size_t rows, int ncol, int unit, const std::string& fmtin,
               bool free) {
    const auto cols = static_cast<std::size_t>(ncol);
    try {
        std::optional<Format> f;
        if (!free) {
            // The format text comes from the control record, so one that does not compile is an
            // input error like a bad value, found before a row is read.
            f = Format::try_compile(trimmed(fmtin));
            if (!f) return Read::error;
        }
        for (std::size_t i = 0; i < rows; ++i) {
            // Rows lie one after another: with 5 columns, row index 2 covers values 10 to 14. They
            // are filled in place, so a failure part way leaves the earlier rows already
            // overwritten.
            std::span<float> row = values.subspan(i * cols, cols);
            platform::UnitLines source(unit);
            if (free) {
                platform::ListReader rd(source);
                rd.r(row);
                rd.finish();
            } else {
                platform::FormattedReader rd(*f, source);
                rd.r(row);
                rd.finish();
            }
        }
    } catch (const platform::EndOfFile&) {
        return Read::end;
    } catch (const platform::IoError&) {
        return Read::error;
    }
    return Read::ok;
}

void multiply(std::span<float> values, float factor) {
    // A multiplier of zero means "no scaling"; the values stay as read instead of becoming zero.
    if (factor == 0.0f) return;
    for (float& v : values) v = v * factor;
}

// Returns ncol x nrow x nlay after checking that the caller's array can hold it. A bad size is a
// programming error and throws, unlike input errors, which return 1. A larger array is accepted.
std::size_t checked_count(std::size_t slice_size, const char* who, int ncol, int nrow, int nlay) {
    if (ncol < 0 || nrow < 0 || nlay < 0) throw std::logic_error(std::string(who) + ": negative array dimension");
    // Three dimensions of up to 31 bits each can need 93 bits, so the product is formed in 128
    // bits; in 64 it could wrap to a small number and pass the test.
    const unsigned __int128 n = static_cast<unsigned __int128>(ncol) * static_cast<unsigned>(nrow) *
                                static_cast<unsigned>(nlay);
    if (n > slice_size)
        throw std::logic_error(std::string(who) + ": the array holds " + std::to_string(slice_size) +
                               " values, fewer than the grid");
    return static_cast<std::size_t>(n);
}

void banner(int iout, const char* module) {
    const std::string ten(10, ' ');
    const std::string thirty(30, ' ');
    for (int i = 0; i < 3; ++i) listing(iout, "");
    listing(iout, ten + std::string(85, '-'));
    listing(iout, thirty + "        KORVELIN UTILITY PACKAGE");
    listing(iout, ten + std::string(85, '-'));
    listing(iout, thirty + version_line);
    listing(iout, ten + std::string(85, '*'));
    listing(iout, ten + std::string(85, '-'));
    listing(iout, thirty + "                " + module + " READER MODULE ");
    listing(iout, ten + std::string(85, '='));
    for (int i = 0; i < 3; ++i) listing(iout, "");
}

// The layers read, on the screen.
void summary(std::string_view header, int layers, int kper, int kstp) {
    units().write_lines(platform::screen_unit,
                        platform::format_text(formats().summary, header, layers, kper, kstp));
}

// What the caller needs to undo around a search: the data file, if the
// reader opened it, is closed while the search reads it by name and then
// connected again as it was.
struct DataFile {
    // True only while this object is responsible for a file it opened. There is no destructor:
    // unless close() is called, the file stays connected after the reader returns.
    bool open = false;
    int unit = 0;
    platform::OpenRequest request;

    int open_on(int record_unit, std::string& name) {
        // Works on a copy because open_existing drops the sign, which is needed again below to
        // record the form for reconnecting.
        int u = record_unit;
        if (open_existing(u, name) != 0) return 1;
        open = true;
        unit = u;
        // Taken after the open, since the user may have typed another name.
        request.name = trimmed(name);
        request.status = platform::Status::old_file;
        request.form = record_unit < 0 ? platform::Form::unformatted : platform::Form::formatted;
        return 0;
    }
    void release() {
        // The flag stays set, which is how reconnect() knows there is a file to open again.
        if (open) close_quietly(unit);
    }
    // Succeeds at once when this reader had opened no file.
    bool reconnect() { return !open || units().try_open(unit, request) == 0; }
    void close() {
        if (open) close_quietly(unit);
        open = false;
    }
};

// Outcome of a binary search against the number of layers wanted.
enum class Search { complete, fewer, more };

// With 3 layers wanted, 3 found is complete, 2 is fewer and 4 is more; only complete counts as
// success.
Search judge(int found, int nlay) {
    if (found == nlay) return Search::complete;
    return found < nlay ? Search::fewer : Search::more;
}

void loaded_lines(int iout, std::string_view header, int nlay, int data_unit) {
    both(iout, "      .....loaded cell_by_cell terms ");
    platform::write_formatted(iout, formats().loaded, header, nlay, data_unit);
}

void search_warning(int iout, Search s, const std::string& shown_text, const std::string& data_name) {
    if (s == Search::fewer) {
        both(iout, "      ....Warning:Did not find cell_by_cell " + shown_text + " terms for every layer");
        both(iout, "      .        or for proper stress period or time step");
        both(iout, "      .  in file " + up_to_blank(data_name));
    } else {
        both(iout, "      ....Did not find cell_by_cell " + shown_text + " terms in file " + up_to_blank(data_name));
    }
}

// The end of a binary search that found `found` layers: the data file is
// connected again and the loaded lines are written.  False, for the caller
// to close its files and fail, when the file cannot be connected again or
// the search did not find exactly `nlay` layers (after the warning, which
// names the terms as `shown_text`).
bool binary_search_done(int iout, DataFile& data, int found, int nlay, const std::string& shown_text,
                        std::string_view header, const std::string& data_name, int data_unit) {
    // Reconnecting comes before the count is judged, so the data file is back on its unit whether
    // or not the layers were found.
    if (!data.reconnect()) {
        // The unit is not connected now, so the flag is cleared to keep the caller's cleanup from
        // closing it.
        data.open = false;
        return false;
    }
    const Search s = judge(found, nlay);
    if (s != Search::complete) {
        search_warning(iout, s, shown_text, data_name);
        return false;
    }
    loaded_lines(iout, header, nlay, data_unit);
    return true;
}

}  // namespace

// Loops over the layers, one control record each, until nlay layers are done, the control file
// ends or a binary record takes over. Returns 0 if at least one layer was filled or the search
// found exactly nlay layers.
int u2dary(std::span<float> values, std::string_view text, int nrow, int ncol, int nlay,
           std::string& data_name, int& data_unit, std::string& control_name, int control_unit,
           int iout, int kper, int kstp) {
    // The search may write only into the caller's grid, never past it.
    const std::span<float> grid = values.first(checked_count(values.size(), "u2dary", ncol, nrow, nlay));
    const std::string header = fitted(text, text_width);
    const std::size_t per_layer = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
    auto fail = [&]() {
        message(iout, " Abnormal Termination of U2dary_Subroutine");
        return 1;
    };

    // Must precede the loop: the test for opening the data file compares the record's unit with
    // this value.
    data_unit = 0;
    banner(iout, "U2DARY");
    // A copy, because open_existing makes a negative unit positive and the caller's argument is
    // passed by value.
    int cu = control_unit;
    if (open_existing(cu, control_name) != 0) return fail();

    DataFile data;
    // For failures after the control file is open; a return that skips it would leave units
    // connected.
    auto close_both = [&]() {
        close_quietly(cu);
        data.close();
    };
    int counted = 0;
    for (int k = 1; k <= nlay; ++k) {
        std::string line;
        try {
            // The end of the control file is not an error here. With 5 layers and 3 records,
            // layers 4 and 5 keep their old contents and the result is still success.
            if (!units().try_read_line(cu, line)) break;
        } catch (const platform::IoError&) {
            message(iout, " Unable to read control line from array control file " + up_to_blank(control_name));
            close_both();
            return fail();
        }
        Record rec;
        if (const Parse p = parse_record(line, formats().fixed_general, cu, iout, rec); p != Parse::ok) {
            parse_message(p, iout, control_name);
            close_both();
            return fail();
        }
        const int unit = std::abs(rec.locat);
        // The data file is opened at most once, by the first record that names a unit other than
        // the control file's. If three layers all name unit 31, the first opens it and the others
        // read on from where the last one stopped.
        if (rec.names_unit() && !data.open && rec.locat != 0 && unit != cu && unit != data_unit) {
            if (data.open_on(rec.locat, data_name) != 0) {
                close_both();
                return fail();
            }
            data_unit = data.unit;
        }

        // One binary record stands for the whole array: the search is handed the full grid, not
        // just layer k, and no further control records are read.
        if (rec.locat < 0) {
            platform::write_formatted(iout, formats().layer_binary, header, k, rec.locat);
            int found = 0;
            data.release();
            read_ulasav(data_name, header, kper, kstp, grid, found, {ncol, nrow, nlay});
            if (!binary_search_done(iout, data, found, nlay, up_to_blank(header), header, data_name, data_unit)) {
                close_both();
                return fail();
            }
            // Only the control file is closed on this success path; a data file opened here stays
            // connected on data_unit.
            close_quietly(cu);
            summary(header, nlay, kper, kstp);
            return 0;
        }

        // Layer k starts after k-1 full layers: with 4 columns and 3 rows, layer 2 covers values
        // 12 to 23.
        std::span<float> layer = grid.subspan(static_cast<std::size_t>(k - 1) * per_layer, per_layer);
        OpenCloseFile oc;
        if (rec.locat == 0) {
            std::fill(layer.begin(), layer.end(), rec.cnstnt);
            platform::write_formatted(iout, formats().layer_constant, header, rec.cnstnt, k);
        } else {
            // Opened as text, since negative units have already left the loop above.
            if (rec.kind == Kind::open_close) oc.open(rec.locat, rec.open_name, false);
            platform::write_formatted(iout, formats().layer_text, header, k, rec.locat, rec.fmtin);
            // This position only goes to the listing, counted from 1 with 0 for absent. The choice
            // of free format is made below and needs the brackets: "(FREEX)" shows index 2 but is
            // compiled as a format.
            const std::size_t at = rec.fmtin.find("FREE");
            platform::write_formatted(iout, formats().free_index, rec.keyword() ? 1 : 0,
                                      at == std::string::npos ? 0 : static_cast<int>(at) + 1);
            const bool free = rec.fmtin.find("(FREE)") != std::string::npos;
            const Read r = read_rows(layer, static_cast<std::size_t>(nrow), ncol, rec.locat, rec.fmtin, free);
            if (r != Read::ok) {
                message(iout, std::string(r == Read::end ? " End-of-file; Unable to read values from "
                                                         : " Unable to read values from ") +
                                  "cell-by-cell terms from file " + up_to_blank(data_name));
                close_both();
                return fail();
            }
        }
        // Counted only once the layer has its values; the total decides between success and
        // failure after the loop.
        ++counted;
        oc.close();
        // A constant layer must not be scaled: cnstnt already is its value, so 2.5 would become
        // 6.25.
        if (rec.locat != 0) multiply(layer, rec.cnstnt);
        // Printing follows scaling, so the listing shows the final values. A negative print code
        // suppresses it.
        if (rec.has_iprn && rec.iprn >= 0) ulaprw(layer, header, 0, 0, ncol, nrow, 0, rec.iprn, iout);
    }

    // The flag is saved and cleared because the files are now closed by name, where, unlike in
    // close_both, a failed close is reported and makes the call fail.
    const bool data_was_open = data.open;
    data.open = false;
    if (close_by_name(control_name) != 0) return fail();
    if (data_was_open && close_by_name(data_name) != 0) return fail();
    if (counted > 0) {
        summary(header, counted, kper, kstp);
        return 0;
    }
    // Reached when no layer was filled, as with an empty control file; that is a failure although
    // nothing went wrong while reading.
    screen("      .Did not find cell_by_cell terms in file " + up_to_blank(data_name));
    listing(iout, "      .Did not find cell_by_cell  terms in file " + up_to_blank(data_name));
    return fail();
}

int u3dary(std::span<float> values, std::string_view text, int nrow, int ncol, int nlay,
           std::string& data_name, int& data_unit, std::string& control_name, int control_unit,
           int iout, int kper, int kstp) {
    const std::size_t count = checked_count(values.size(), "u3dary", ncol, nrow, nlay);
    std::span<float> a = values.first(count);
    const std::string header = fitted(text, text_width);
    const std::size_t per_layer = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
    auto fail = [&]() {
        message(iout, " Abnormal Termination of U3dary_Subroutine");
        return 1;
    };

    banner(iout, "U3DARY");
    int cu = control_unit;
    if (open_existing(cu, control_name) != 0) return fail();

    DataFile data;
    auto close_both = [&]() {
        close_quietly(cu);
        data.close();
        // The data file may be connected on the caller's unit already.
        if (!data_name.empty()) {
            const platform::Inquiry q = units().inquire(trimmed(data_name));
            // Closed only if it is connected on data_unit, so the same file held on another unit
            // is left as it is.
            if (q.opened && q.unit == data_unit) close_quietly(q.unit);
        }
    };

    std::string line;
    bool got = false;
    try {
        got = units().try_read_line(cu, line);
    } catch (const platform::IoError&) {
        message(iout, " Unable to read control line for cell-by-cell terms from file " + up_to_blank(control_name));
        close_both();
        return fail();
    }
    // With a single record for the whole array, an empty control file fails at once, where u2dary
    // would simply stop its loop.
    if (!got) {
        message(iout, " End-of-file; Unable to read control line from file " + up_to_blank(control_name));
        close_both();
        return fail();
    }
    Record rec;
    if (const Parse p = parse_record(line, formats().fixed_real, cu, iout, rec); p != Parse::ok) {
        parse_message(p, iout, control_name);
        close_both();
        return fail();
    }
    // A record that names the control file's own unit, or no unit, needs no data file, so none is
    // opened and no name is asked for.
    if (rec.names_unit() && rec.locat != 0 && std::abs(rec.locat) != cu) {
        if (data.open_on(rec.locat < 0 ? rec.locat : data_unit, data_name) != 0) {
            close_both();
            return fail();
        }
        data_unit = data.unit;
    }

    OpenCloseFile oc;
    if (rec.kind == Kind::open_close) oc.open(std::abs(rec.locat), rec.open_name, rec.locat < 0);

    if (rec.locat < 0) {
        platform::write_formatted(iout, formats().layers_binary, header, nlay, rec.locat);
        int found = 0;
        data.release();
        read_ubudsv(data_name, header, kper, kstp, a, found, {ncol, nrow, nlay});
        oc.close();
        if (!binary_search_done(iout, data, found, nlay, header, header, data_name, data_unit)) {
            close_both();
            return fail();
        }
        close_quietly(cu);
        summary(header, nlay, kper, kstp);
        return 0;
    }
    // A constant array returns without scaling, printing or the screen summary, even if a fixed
    // record carried a print code.
    if (rec.locat == 0) {
        std::fill(a.begin(), a.end(), rec.cnstnt);
        platform::write_formatted(iout, formats().layers_constant, header, rec.cnstnt, nlay);
        close_quietly(cu);
        return 0;
    }

    platform::write_formatted(iout, formats().layers_text, header, nlay, rec.locat, rec.fmtin);
    // The whole field must be "(FREE)" followed by blanks, while u2dary accepts it at a later
    // position in the field too.
    const bool free = rec.fmtin == fitted("(FREE)", format_width);
    // The layers are read as one run of nrow x nlay rows: with 3 rows and 2 layers, row index 4 is
    // the second row of layer 2.
    const Read r = read_rows(a, static_cast<std::size_t>(nrow) * static_cast<std::size_t>(nlay), ncol, rec.locat,
                             rec.fmtin, free);
    oc.close();
    if (r != Read::ok) {
        message(iout, std::string(r == Read::end ? " End-of-file; Unable to read values for "
                                                 : " Unable to read values for ") +
                          "cell-by-cell terms from file " + up_to_blank(data_name));
        close_both();
        return fail();
    }
    multiply(a, rec.cnstnt);
    close_quietly(cu);
    // A negative print code ends the call here, so the screen summary is left out along with the
    // printed layers.
    if (rec.iprn < 0) return 0;
    for (int k = 0; k < nlay; ++k)
        ulaprw(a.subspan(static_cast<std::size_t>(k) * per_layer, per_layer), header, 0, 0, ncol, nrow, k + 1,
               rec.iprn, iout);
    summary(header, nlay, kper, kstp);
    return 0;
}

}  // namespace arrayio
