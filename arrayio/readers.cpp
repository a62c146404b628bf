/*
 * Loads real and integer arrays as a control record directs: a constant, rows of text, or a binary
 * record. The array readers check the caller's slice, parse the record into a Control, open an
 * OPEN/CLOSE file where a keyword record names one, announce the source, fill the values, apply
 * the multiplier and echo the result. urword, which cuts a line into words and converts numbers,
 * serves both the keyword records and LineWords. OPEN/CLOSE files share one unit number held by
 * units(), so such a file is closed before its reader returns.
 */
#include "arrayio/readers.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "arrayio/framing.hpp"
#include "arrayio/listing.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace arrayio {

namespace {

using platform::Format;
using platform::units;

constexpr std::size_t record_width = 80;   // an array control record
constexpr std::size_t format_width = 20;   // the format field of a record
constexpr std::size_t name_width = 80;     // an OPEN/CLOSE file name
constexpr std::size_t number_field = 20;   // the internal field of urword's conversions
// Size of the header record that u2drel and u2dint read past ahead of the values; its contents are
// not used.
constexpr std::size_t layer_header_bytes = 44;
constexpr std::size_t budget_header_bytes = 36;

std::string dashes(std::size_t n) { return std::string(n, '-'); }

// The fixed formats of the readers' listing lines and internal reads,
// compiled once.
struct Formats {
    // The width 20 has to agree with number_field, the length of the field that urword hands over.
    // F20.0 implies no decimals: 25 reads as 25, not as 0.25.
    Format int20 = Format::compile("(I20)");
    Format real20 = Format::compile("(F20.0)");
    Format file_unit_error = Format::compile(
        "(/,1X,'FILE UNIT',I4,' : ERROR CONVERTING \"',A,'\" TO ',A,' IN LINE:',/,1X,A)");
    Format keyboard_error = Format::compile(
        "(/,1X,'KEYBOARD INPUT : ERROR CONVERTING \"',A,'\" TO ',A,' IN LINE:',/,1X,A)");

    // Both use columns 1 to 10, 11 to 20, 21 to 40 and 41 to 50; just the second field differs, a
    // real for real arrays and an integer for integer ones.
    Format fixed_real = Format::compile("(I10,F10.0,A20,I10)");
    Format fixed_int = Format::compile("(I10,I10,A20,I10)");
    Format record_error = Format::compile(
        "(/,1X,'ERROR READING ARRAY CONTROL RECORD FOR ',A,':',/,1X,A)");
    Format record_error_layer = Format::compile(
        "(/,1X,'ERROR READING ARRAY CONTROL RECORD FOR ',A,' FOR LAYER',I4,':',/,1X,A)");
    Format opening = Format::compile("(/,1X,'OPENING FILE ON UNIT',I4,':',/,1X,A)");

    Format constant_real = Format::compile("(/,1X,A,' =',G15.7)");
    Format constant_real_layer = Format::compile("(/,1X,A,' =',G15.7,' FOR LAYER',I4)");
    Format constant_int = Format::compile("(/,1X,A,' =',I15)");
    Format constant_int_layer = Format::compile("(/,1X,A,' =',I15,' FOR LAYER',I4)");

    Format text_read = Format::compile("(///11X,A,/,1X,'READING ON UNIT',I4,' WITH FORMAT: ',A)");
    Format text_read_layer = Format::compile(
        "(///11X,A,' FOR LAYER',I4,/,1X,'READING ON UNIT',I4,' WITH FORMAT: ',A)");
    Format text_read_section = Format::compile(
        "(///11X,A,' FOR CROSS SECTION',/,1X,'READING ON UNIT',I4,' WITH FORMAT: ',A)");

    Format binary_read_11 = Format::compile("(///11X,A,/,1X,'READING BINARY ON UNIT',I4)");
    Format binary_read_1 = Format::compile("(///1X,A,/,1X,'READING BINARY ON UNIT',I4)");
    Format binary_read_layer = Format::compile(
        "(///11X,A,' FOR LAYER',I4,/,1X,'READING BINARY ON UNIT',I4)");
    Format binary_read_section_11 = Format::compile(
        "(///11X,A,' FOR CROSS SECTION',/,1X,'READING BINARY ON UNIT',I4)");
    Format binary_read_section_1 = Format::compile(
        "(///1X,A,' FOR CROSS SECTION',/,1X,'READING BINARY ON UNIT',I4)");

    // The inner parentheses matter: when values remain, Fortran reverts to the last group at that
    // level, so a full line again holds ten values. Without them the reversion would go to
    // 9(1X,G12.5) and later lines would hold nine.
    Format echo_1d_ten = Format::compile("((1X,1P,G12.5,9(1X,G12.5)))");
    Format echo_1d_five = Format::compile("((1X,1P,G12.5,4(1X,G12.5)))");

    Format layers_binary = Format::compile(
        "('0',///30X,A,', FOR ',I3,' LAYERS',' WILL BE READ UNFORMATTED ON UNIT',I3,/,30X,'" +
        dashes(73) + "')");
    Format layers_constant = Format::compile("('0',52X,A,' =',G15.7,' FOR ',I3,' LAYERS')");
    Format layers_text = Format::compile(
        "('0',///30X,A,' FOR ',I3,' LAYERS WILL BE READ ON UNIT',I3,' USING FORMAT: ',A,/,30X,'" +
        dashes(96) + "')");
};

const Formats& formats() {
    static const Formats f;
    return f;
}

std::string fitted(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

std::string without_trailing_blanks(std::string_view s) {
    std::size_t end = s.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1));
}

bool field_is(const std::string& field, std::string_view keyword) {
    return field == fitted(keyword, format_width);
}

// Positions are 1-based and inclusive, as urword sets them. When urword finds no word it points at
// the blank in the last position, so the result is one blank and not an empty string.
std::string word_of(const std::string& line, int istart, int istop) {
    if (istop < istart) return {};
    return line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1));
}

// Number of values of an array, checked against the caller's slice.
std::size_t checked_count(std::size_t slice_size, const char* who, std::initializer_list<int> dims) {
    std::size_t n = 1;
    for (int d : dims) {
        if (d < 0) throw std::logic_error(std::string(who) + ": negative array dimension");
        // Tests by division before multiplying, because a wrapped product could look small enough
        // to pass. The d != 0 test guards the division; a zero dimension gives 0 values, which is
        // accepted.
        if (d != 0 && n > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(d))
            throw std::logic_error(std::string(who) + ": array dimensions overflow");
        n *= static_cast<std::size_t>(d);
    }
    if (slice_size < n)
        throw std::logic_error(std::string(who) + ": the array holds " + std::to_string(slice_size) +
                               " values, " + std::to_string(n) + " are to be read");
    return n;
}

// The file of an OPEN/CLOSE record: connected for one read and closed again
// however the read ends.
class OpenCloseFile {
public:
    OpenCloseFile() = default;
    // Not copyable: two owners would each close the unit, and the second close could hit a file
    // opened on it since.
    OpenCloseFile(const OpenCloseFile&) = delete;
    OpenCloseFile& operator=(const OpenCloseFile&) = delete;
    ~OpenCloseFile() {
        try {
            close();
        } catch (...) {
            // The run is already ending with the error that unwound us.
        }
    }

    // A binary file is the flow model's, in either framing.
    void open(int unit, const std::string& name, bool binary) {
        platform::OpenRequest request;
        request.name = without_trailing_blanks(name);
        request.status = platform::Status::old_file;
        request.form = binary ? platform::Form::unformatted : platform::Form::formatted;
        request.access = platform::Access::sequential;
        const int status = binary ? open_result_file(unit, request.name) : units().try_open(unit, request);
        if (status != 0)
            platform::io_error("cannot open array file \"" + request.name + "\" on unit " +
                               std::to_string(unit) + ": " + units().last_error());
        // Set after the status test, so a failed open leaves unit_ as it was and there is nothing
        // new to close.
        unit_ = unit;
    }

    void close() {
        // Does nothing when no file is open, so the readers can call it for INTERNAL and EXTERNAL
        // sources as well.
        if (unit_ == 0) return;
        int unit = unit_;
        // Cleared first: if the close throws, the destructor does not try the same unit again.
        unit_ = 0;
        units().close(unit);
    }

private:
    int unit_ = 0;
};

// What an array control record says.
struct Control {
    int locat = 0;                            // 0 constant, > 0 text unit, < 0 binary unit
    float cnstnt = 0.0f;                      // constant or multiplier (real arrays)
    std::int32_t icnst = 0;                   // constant or multiplier (integer arrays)
    std::string fmtin = std::string(format_width, ' ');
    int iprn = 0;
};

// Selects the type of the second number, whether an OPEN/CLOSE file is opened at once, and whether
// (BINARY) is recognized.
enum class Reader { one_d, real_layer, int_layer };

[[noreturn]] void bad_record(const std::string& record, std::string_view title, int layer, bool with_layer,
                             int iout) {
    if (with_layer && layer > 0)
        platform::stop_with_reason(iout, platform::format_text(formats().record_error_layer, title, layer, record));
    platform::stop_with_reason(iout, platform::format_text(formats().record_error, title, record));
}

// Reads one control record of u1drel, u2drel or u2dint from unit `in`.  An
// OPEN/CLOSE file of u1drel is opened here at once; those of the layer
// readers are opened by the caller once the format is known.
Control read_control(Reader reader, std::string_view title, int layer, int in, int iout,
                     OpenCloseFile& file, std::string& open_name) {
    std::string cntrl = fitted(units().read_line(in), record_width);
    Control c;
    open_name.clear();

    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    urword(cntrl, icol, istart, istop, 1, n, r, iout, in);
    const std::string first = word_of(cntrl, istart, istop);

    if (first == "CONSTANT") {
        c.locat = 0;
    } else if (first == "INTERNAL") {
        c.locat = in;
    } else if (first == "EXTERNAL") {
        urword(cntrl, icol, istart, istop, 2, c.locat, r, iout, in);
    } else if (first == "OPEN/CLOSE") {
        // ncode 0 keeps the name's letter case, which matters on systems with case-sensitive file
        // names.
        urword(cntrl, icol, istart, istop, 0, n, r, iout, in);
        open_name = fitted(word_of(cntrl, istart, istop), name_width);
        c.locat = nunopn();
        platform::write_formatted(iout, formats().opening, c.locat, open_name);
        if (reader == Reader::one_d) file.open(c.locat, open_name, false);
    } else {
        // The fixed-column form.
        platform::StringLines source(cntrl);
        try {
            platform::FormattedReader rd(reader == Reader::int_layer ? formats().fixed_int
                                                                     : formats().fixed_real,
                                         source);
            // The sign is taken as typed: for the layer readers -30 means binary values on unit
            // 30. The early return below skips the (BINARY) test, which belongs to keyword
            // records.
            c.locat = rd.i();
            if (reader == Reader::int_layer)
                c.icnst = rd.i();
            else
                c.cnstnt = rd.r();
            c.fmtin = fitted(rd.a(format_width), format_width);
            c.iprn = rd.i();
            rd.finish();
        } catch (const platform::IoError&) {
            bad_record(cntrl, title, layer, reader != Reader::one_d, iout);
        }
        return c;
    }

    // The keyword form: constant or multiplier, then format and print code.
    if (reader == Reader::int_layer)
        urword(cntrl, icol, istart, istop, 2, c.icnst, r, iout, in);
    else
        urword(cntrl, icol, istart, istop, 3, n, c.cnstnt, iout, in);
    // u1drel has no binary form and treats a negative unit as a constant, so in that case it looks
    // for no format or print code.
    const bool has_source = reader == Reader::one_d ? c.locat > 0 : c.locat != 0;
    if (has_source) {
        urword(cntrl, icol, istart, istop, 1, n, r, iout, in);
        c.fmtin = fitted(word_of(cntrl, istart, istop), format_width);
        urword(cntrl, icol, istart, istop, 2, c.iprn, r, iout, in);
    }
    // EXTERNAL 30 with (BINARY) becomes -30, the same coding as in a fixed-column record; the
    // layer readers then test the sign alone.
    if (reader != Reader::one_d && c.locat > 0 && field_is(c.fmtin, "(BINARY)")) c.locat = -c.locat;
    return c;
}

// A user's row format, compiled once per array read.
Format row_format(const std::string& fmtin, std::string_view title) {
    std::string error;
    std::optional<Format> f = Format::try_compile(without_trailing_blanks(fmtin), &error);
    if (!f)
        platform::bad_value("unreadable array format \"" + without_trailing_blanks(fmtin) + "\" for " +
                            std::string(title) + ": " + error);
    return *f;
}

void read_row_formatted(const Format& f, std::span<float> row, int unit) {
    platform::UnitLines source(unit);
    platform::FormattedReader rd(f, source);
    rd.r(row);
    rd.finish();
}

void read_row_formatted(const Format& f, std::span<std::int32_t> row, int unit) {
    platform::UnitLines source(unit);
    platform::FormattedReader rd(f, source);
    rd.i(row);
    rd.finish();
}

void read_row_free(std::span<float> row, int unit) {
    platform::UnitLines source(unit);
    platform::ListReader rd(source);
    rd.r(row);
    rd.finish();
}

void read_row_free(std::span<std::int32_t> row, int unit) {
    platform::UnitLines source(unit);
    platform::ListReader rd(source);
    rd.i(row);
    rd.finish();
}

// Reads nrow rows of ncol values from a text unit, each row by its own read.
template <class T>
void read_text_layer(std::span<T> values, int ncol, int nrow, int unit, const std::string& fmtin,
                     std::string_view title) {
    const auto cols = static_cast<std::size_t>(ncol);
    // Tested ahead of the compile step, because (FREE) is a keyword here and not a valid Fortran
    // format.
    if (field_is(fmtin, "(FREE)")) {
        for (int i = 0; i < nrow; ++i)
            read_row_free(values.subspan(static_cast<std::size_t>(i) * cols, cols), unit);
        return;
    }
    const Format f = row_format(fmtin, title);
    for (int i = 0; i < nrow; ++i)
        read_row_formatted(f, values.subspan(static_cast<std::size_t>(i) * cols, cols), unit);
}

void multiply(std::span<float> values, float factor) {
    // A multiplier of 0 means none and leaves the values as read; it does not clear the array.
    if (factor == 0.0f) return;
    for (float& v : values) v = v * factor;
}

void multiply(std::span<std::int32_t> values, std::int32_t factor, std::string_view title) {
    if (factor == 0) return;
    for (std::int32_t& v : values) {
        // A product of two 32-bit numbers always fits in 64 bits, so the range test sees the true
        // value: 100000 * 30000 = 3000000000 exceeds 2147483647 and is refused. Values ahead of it
        // have been multiplied already.
        const std::int64_t p = static_cast<std::int64_t>(v) * factor;
        if (p < std::numeric_limits<std::int32_t>::min() || p > std::numeric_limits<std::int32_t>::max())
            platform::bad_value("integer array " + std::string(title) + ": value " + std::to_string(v) +
                                " times multiplier " + std::to_string(factor) + " is out of range");
        v = static_cast<std::int32_t>(p);
    }
}

// The listing lines that announce a layer read: for a layer (> 0), a
// single array (0) or a cross section (< 0).  The real and integer readers
// word their binary announcements alike but indent the single-array and
// cross-section forms differently, so those two formats are passed in.
void announce_text_read(int iout, std::string_view title, int layer, const Control& c) {
    const Formats& f = formats();
    if (layer > 0)
        platform::write_formatted(iout, f.text_read_layer, title, layer, c.locat, c.fmtin);
    else if (layer == 0)
        platform::write_formatted(iout, f.text_read, title, c.locat, c.fmtin);
    else
        platform::write_formatted(iout, f.text_read_section, title, c.locat, c.fmtin);
}

void announce_binary_read(int iout, std::string_view title, int layer, int unit, const Format& single,
                          const Format& section) {
    if (layer > 0)
        platform::write_formatted(iout, formats().binary_read_layer, title, layer, unit);
    else if (layer == 0)
        platform::write_formatted(iout, single, title, unit);
    else
        platform::write_formatted(iout, section, title, unit);
}

}  // namespace

// The unit number for OPEN/CLOSE files is held by units(), so a change here also applies to
// read_control and to the skipping readers.
void set_nunopn(int unit) { units().set_open_close_unit(unit); }
int nunopn() { return units().open_close_unit(); }

namespace {

// The one record of an internal read of a word's field, without copies.
class FieldLine final : public platform::LineSource {
public:
    // Holds a view, not a copy: the characters must stay in place until the read is over, as
    // urword's local field does.
    explicit FieldLine(std::string_view field) : field_(field) {}
    bool next(std::string& line) override {
        if (done_) return false;
        done_ = true;
        line.assign(field_);
        return true;
    }
    std::string describe() const override { return "internal file"; }

private:
    std::string_view field_;
    bool done_ = false;
};

}  // namespace

// Finds the next word from icol on, sets istart and istop to it, and moves icol behind its
// terminator. Positions count from 1. In "INTERNAL 1.5 (FREE)" the first call gives 1 to 8 and
// icol 10, the next 10 to 12 and icol 14. ncode 1 makes the word upper case in the line, 2
// converts it into n, 3 into r; other codes just locate it. Callers pass dummies for the number
// they do not want.
void urword(std::string& line, int& icol, int& istart, int& istop, int ncode, int& n, float& r, int iout,
            int in) {
    const int len = static_cast<int>(line.size());
    if (len == 0) {
        // Nothing to blank and no word: a number reads as 0.
        istart = istop = 0;
        if (ncode == 2) n = 0;
        if (ncode == 3) r = 0.0f;
        return;
    }
    // The last position is working space: it supplies the blank word when none is found and
    // carries the error mark. A character there is lost, so a caller who needs the full width has
    // to add a blank, as LineWords does.
    line[static_cast<std::size_t>(len - 1)] = ' ';
    istart = len;
    istop = len;
    const int linlen = len - 1;
    auto at = [&](int pos) { return line[static_cast<std::size_t>(pos - 1)]; };

    bool found = false;
    if (icol >= 1 && icol <= linlen) {
        int i = icol;
        while (i <= linlen && (at(i) == ' ' || at(i) == ',')) ++i;
        if (i > linlen) {
            // No word left: icol goes to the last position, past linlen, so later calls find
            // nothing as well.
            icol = len;
        } else {
            int start = 0, k = 0;
            // A quoted word may hold blanks and commas, as in 'my file.dat'. It ends at the next
            // quote, and without one it runs to linlen.
            if (at(i) == '\'') {
                start = i + 1;
                k = start;
                while (k <= linlen && at(k) != '\'') ++k;
            } else {
                start = i;
                k = start;
                while (k <= linlen && at(k) != ' ' && at(k) != ',') ++k;
            }
            // k is the terminator's position, linlen + 1 when there is none.
            icol = k + 1;
            // Two quotes with nothing between give an empty word: icol moves on, but istart and
            // istop keep pointing at the final blank.
            if (k - 1 >= start) {
                istart = start;
                istop = k - 1;
                found = true;
            }
        }
    }

    if (ncode == 1) {
        if (found)
            for (int p = istart; p <= istop; ++p) {
                char& ch = line[static_cast<std::size_t>(p - 1)];
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            }
        return;
    }
    if (ncode != 2 && ncode != 3) return;

    // Right-align the word (or the blank at position L) in a 20-character
    // field and read it as an integer or a real.
    const std::string_view word = std::string_view(line).substr(
        static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1));
    bool converted = false;
    if (word.size() <= number_field) {
        char field[number_field];
        std::memset(field, ' ', number_field - word.size());
        std::memcpy(field + (number_field - word.size()), word.data(), word.size());
        try {
            FieldLine source(std::string_view(field, number_field));
            if (ncode == 2) {
                platform::FormattedReader rd(formats().int20, source);
                const std::int32_t v = rd.i();
                rd.finish();
                n = v;
            } else {
                platform::FormattedReader rd(formats().real20, source);
                const float v = rd.r();
                rd.finish();
                r = v;
            }
            converted = true;
        } catch (const platform::IoError&) {
            converted = false;
        }
    }
    if (converted) return;

    const char* kind = ncode == 3 ? "A REAL NUMBER" : "AN INTEGER";
    // A negative iout asks for no stop: both numbers become 0 and an E in the last position tells
    // the caller. It has to be tested before the next call, which blanks that position.
    if (iout < 0) {
        n = 0;
        r = 0.0f;
        line[static_cast<std::size_t>(len - 1)] = 'E';
        return;
    }
    // iout 0 sends the message to the screen. The sign of in then picks the wording: a file unit
    // for in > 0, keyboard input otherwise.
    const int unit = iout > 0 ? iout : platform::screen_unit;
    if (in > 0)
        platform::stop_with_reason(unit, platform::format_text(formats().file_unit_error, in, word, kind, line));
    platform::stop_with_reason(unit, platform::format_text(formats().keyboard_error, word, kind, line));
}

void u1drel(std::span<float> values, std::string_view title, int n, int in, int iout) {
    const std::size_t count = checked_count(values.size(), "u1drel", {n});
    // A slice larger than n is cut, so that the read, the multiplier and the echo stay within the
    // array proper.
    std::span<float> a = values.first(count);
    OpenCloseFile file;
    std::string open_name;
    const Control c = read_control(Reader::one_d, title, 0, in, iout, file, open_name);

    if (c.locat <= 0) {
        std::fill(a.begin(), a.end(), c.cnstnt);
        platform::write_formatted(iout, formats().constant_real, title, c.cnstnt);
        // Returning here keeps the constant away from multiply, which would apply the number a
        // second time: 2.5 would become 6.25.
        return;
    }

    platform::write_formatted(iout, formats().text_read, title, c.locat, c.fmtin);
    platform::UnitLines source(c.locat);
    if (field_is(c.fmtin, "(FREE)")) {
        platform::ListReader rd(source);
        rd.r(a);
        rd.finish();
    } else {
        const Format f = row_format(c.fmtin, title);
        platform::FormattedReader rd(f, source);
        rd.r(a);
        rd.finish();
    }
    // Closing by hand lets an error from the close reach the caller; the destructor would swallow
    // it.
    file.close();
    multiply(a, c.cnstnt);

    // Negative codes suppress the echo, 0 prints ten values to a line and a positive code five.
    if (c.iprn >= 0) {
        platform::write_formatted(iout, c.iprn == 0 ? formats().echo_1d_ten : formats().echo_1d_five,
                                  std::span<const float>(a));
    }
}

void u2drel(std::span<float> values, std::string_view title, int nrow, int ncol, int layer, int in,
            int iout) {
    const std::size_t count = checked_count(values.size(), "u2drel", {ncol, nrow});
    std::span<float> a = values.first(count);
    OpenCloseFile file;
    std::string open_name;
    Control c = read_control(Reader::real_layer, title, layer, in, iout, file, open_name);
    // read_control has to finish first: the sign of locat, which the format word can set, decides
    // between a text and a binary open.
    if (!open_name.empty()) file.open(nunopn(), open_name, c.locat < 0);

    const Formats& f = formats();
    if (c.locat < 0) {
        const int unit = -c.locat;
        announce_binary_read(iout, title, layer, unit, f.binary_read_1, f.binary_read_section_1);
        std::array<std::byte, layer_header_bytes> header{};
        units().read_record(unit, header);
        // The bytes go straight into the array with no conversion here, so the record has to hold
        // nrow * ncol floats in memory form, column fastest.
        units().read_record(unit, std::as_writable_bytes(a));
    } else if (c.locat == 0) {
        std::fill(a.begin(), a.end(), c.cnstnt);
        if (layer > 0)
            platform::write_formatted(iout, f.constant_real_layer, title, c.cnstnt, layer);
        else
            platform::write_formatted(iout, f.constant_real, title, c.cnstnt);
        return;
    } else {
        announce_text_read(iout, title, layer, c);
        read_text_layer(a, ncol, nrow, c.locat, c.fmtin, title);
    }
    file.close();
    multiply(a, c.cnstnt);
    if (c.iprn >= 0) ulaprw(a, title, 0, 0, ncol, nrow, 0, c.iprn, iout);
}

void u2dint(std::span<std::int32_t> values, std::string_view title, int nrow, int ncol, int layer, int in,
            int iout) {
    const std::size_t count = checked_count(values.size(), "u2dint", {ncol, nrow});
    std::span<std::int32_t> a = values.first(count);
    OpenCloseFile file;
    std::string open_name;
    Control c = read_control(Reader::int_layer, title, layer, in, iout, file, open_name);
    if (!open_name.empty()) file.open(nunopn(), open_name, c.locat < 0);

    const Formats& f = formats();
    if (c.locat < 0) {
        const int unit = -c.locat;
        announce_binary_read(iout, title, layer, unit, f.binary_read_11, f.binary_read_section_11);
        skip_header_record(unit, layer_header_bytes);
        units().read_record(unit, std::as_writable_bytes(a));
    } else if (c.locat == 0) {
        std::fill(a.begin(), a.end(), c.icnst);
        if (layer > 0)
            platform::write_formatted(iout, f.constant_int_layer, title, c.icnst, layer);
        else
            platform::write_formatted(iout, f.constant_int, title, c.icnst);
        return;
    } else {
        announce_text_read(iout, title, layer, c);
        read_text_layer(a, ncol, nrow, c.locat, c.fmtin, title);
    }
    file.close();
    multiply(a, c.icnst, title);
    if (c.iprn >= 0) print_int_layer(a, ncol, nrow, c.iprn, iout);
}

void u3drel(std::span<float> values, std::string_view title, int nrow, int ncol, int nlay, int in,
            int iout) {
    const std::size_t count = checked_count(values.size(), "u3drel", {ncol, nrow, nlay});
    std::span<float> a = values.first(count);
    const std::string name = fitted(title, 24);

    // This reader takes the fixed-column form alone, with no keywords and no OPEN/CLOSE file.
    Control c;
    {
        // The block ends the control-record read before the values are read, since locat may be
        // the same unit.
        platform::UnitLines source(in);
        platform::FormattedReader rd(formats().fixed_real, source);
        c.locat = rd.i();
        c.cnstnt = rd.r();
        c.fmtin = fitted(rd.a(format_width), format_width);
        c.iprn = rd.i();
        rd.finish();
    }

    const Formats& f = formats();
    if (c.locat < 0) {
        const int unit = -c.locat;
        platform::write_formatted(iout, f.layers_binary, name, nlay, unit);
        skip_header_record(unit, budget_header_bytes);
        units().read_record(unit, std::as_writable_bytes(a));
    } else if (c.locat == 0) {
        std::fill(a.begin(), a.end(), c.cnstnt);
        platform::write_formatted(iout, f.layers_constant, name, c.cnstnt, nlay);
        return;
    } else {
        platform::write_formatted(iout, f.layers_text, name, nlay, c.locat, c.fmtin);
        const Format row = row_format(c.fmtin, name);
        const auto cols = static_cast<std::size_t>(ncol);
        // Rows of successive layers follow each other without a break: 3 rows and 2 layers are
        // read as 6 rows.
        const std::size_t rows = static_cast<std::size_t>(nrow) * static_cast<std::size_t>(nlay);
        for (std::size_t i = 0; i < rows; ++i) read_row_formatted(row, a.subspan(i * cols, cols), c.locat);
    }
    multiply(a, c.cnstnt);
    if (c.iprn >= 0) {
        const std::size_t per_layer = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
        // The array is echoed layer by layer; k + 1 is above 0, so each layer gets its own title.
        for (int k = 0; k < nlay; ++k)
            ulaprw(a.subspan(static_cast<std::size_t>(k) * per_layer, per_layer), name.substr(0, 16), 0, 0,
                   ncol, nrow, k + 1, c.iprn, iout);
    }
}

LineWords::LineWords(int in, std::size_t width, int iout) : in_(in), iout_(iout) {
    line_ = units().read_line(in);
    // Cuts or pads the line to width, then adds one blank. urword blanks the last position, and
    // with this extra one a number that ends in column width keeps its last digit.
    line_.resize(width, ' ');
    line_.push_back(' ');
}

// icol_ carries the position from call to call, so integer() and real() have to be called in the
// order of the fields on the line. With a negative iout_ a bad field gives 0 instead of a stop.
int LineWords::integer() {
    int n = 0;
    float r = 0.0f;
    urword(line_, icol_, istart_, istop_, 2, n, r, iout_, in_);
    return n;
}

float LineWords::real() {
    int n = 0;
    float r = 0.0f;
    urword(line_, icol_, istart_, istop_, 3, n, r, iout_, in_);
    return r;
}

}  // namespace arrayio
