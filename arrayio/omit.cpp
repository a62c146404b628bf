/*
 * Moves an input unit past an array that the program does not take. A control record is parsed
 * into a Control, and locat then decides: a constant, values on another unit, or values that
 * follow on the same unit. In the first two cases a listing report is enough; in the third the
 * values are read into the caller's buffer just to advance the unit, so counts and format have to
 * match what the file holds. Control-record and row-format failures become status 1 through
 * failure(), while free-format errors and bad sizes leave as exceptions.
 */
#include "arrayio/omit.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace arrayio {

namespace {

using platform::Format;
using platform::units;

// urword uses the last of these 80 positions as scratch space and as its error flag, so record
// text there is lost.
constexpr std::size_t record_width = 80;
constexpr std::size_t format_width = 20;
constexpr std::size_t title_width = 24;
// The layer that u3drelomit's control-record messages show: its one record
// stands for the array from layer 1 on.
constexpr int whole_array_layer = 1;

std::string fitted(std::string_view s, std::size_t width) {
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

std::string trimmed(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1));
}

std::string i_field(long long v, int width) {
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

// Columns 1 to 10 hold locat, 11 to 20 the multiplier, 21 to 40 the format and 41 to 50 the print
// code.
const Format& fixed_format() {
    static const Format f = Format::compile("(I10,F10.0,A20,I10)");
    return f;
}

void listing(int iout, std::initializer_list<std::string> lines) {
    for (const std::string& l : lines) units().write_line(iout, l);
}

// A failure: the message lines on the screen and the member's termination
// line; status 1.
int failure(const std::string& member, std::initializer_list<std::string> lines) {
    const int s = platform::screen_unit;
    units().write_line(s, "");
    units().write_line(s, "");
    for (const std::string& l : lines) units().write_line(s, l);
    units().write_line(s, "");
    units().write_line(s, "");
    units().write_line(s, " Abnormal Termination of " + member + "_Subroutine");
    return 1;
}

// ---- report lines ----

void report_not_read(int iout, const std::string& title, int unit, const std::string& fmtin) {
    // Also written just before row-format values are read past on the input unit, by u1drelomit
    // and, once per row, by u2dintomit; the wording alone does not tell whether the unit moved.
    listing(iout, {"0", "", "",
                   std::string(30, ' ') + title + " WILL NOT BE READ ON UNIT" + i_field(unit, 3) +
                       " USING FORMAT: " + fmtin,
                   std::string(10, ' ') + std::string(79, '-'), ""});
}

void report_read(int iout, const std::string& title, int unit, const std::string& fmtin) {
    listing(iout, {"0", "", "",
                   std::string(30, ' ') + title + " WILL BE READ ON UNIT" + i_field(unit, 3) + " USING FORMAT: " +
                       fmtin,
                   std::string(10, ' ') + std::string(79, '-'), ""});
}

void report_constant(int iout, const std::string& title) {
    listing(iout, {"0", "", "", std::string(30, ' ') + title + " WILL NOT BE READ ",
                   std::string(10, ' ') + std::string(79, '-'), ""});
}

// ---- the control record ----

struct Control {
    // 0 means constant; a value equal to the input unit means the values come next on it. The
    // multiplier and print code are parsed only to check them and have no field here.
    int locat = 0;
    std::string fmtin = std::string(format_width, ' ');
};

enum class Got { ok, end, unreadable };

std::string word_of(const std::string& line, int istart, int istop) {
    if (istop < istart) return {};
    return line.substr(static_cast<std::size_t>(istart - 1), static_cast<std::size_t>(istop - istart + 1));
}

// Reads and parses one control record (keyword or fixed-column form).  A bad
// number is reported through the status, never by a stop.
Got read_control(int in, Control& c) {
    std::string raw;
    try {
        if (!units().try_read_line(in, raw)) return Got::end;
    } catch (const platform::IoError&) {
        return Got::unreadable;
    }
    std::string cntrl = fitted(raw, record_width);
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    // Numbers are converted with a negative message unit: a bad one leaves an
    // "E" in the record's last position instead of stopping the run.
    auto bad = [&]() { return cntrl.back() == 'E'; };
    // ncode 1 turns the word into capitals inside cntrl, so keywords match in either case, and
    // moves icol behind it for the next call.
    urword(cntrl, icol, istart, istop, 1, n, r, -1, in);
    const std::string first = word_of(cntrl, istart, istop);
    if (first == "CONSTANT") {
        c.locat = 0;
    } else if (first == "INTERNAL") {
        c.locat = in;
    } else if (first == "EXTERNAL") {
        urword(cntrl, icol, istart, istop, 2, c.locat, r, -1, in);
        // Test at once: the next urword call blanks the last position and with it the error flag.
        if (bad()) return Got::unreadable;
    } else if (first == "OPEN/CLOSE") {
        // The file name is only stepped over and the file is not opened; its unit number is what
        // the caller compares with in and reports.
        urword(cntrl, icol, istart, istop, 0, n, r, -1, in);
        c.locat = nunopn();
    } else {
        // No keyword, so the record is parsed again from column 1 by fixed columns. The multiplier
        // and print code are still read, so a bad number there makes the record unreadable.
        platform::StringLines source(cntrl);
        try {
            platform::FormattedReader rd(fixed_format(), source);
            c.locat = rd.i();
            (void)rd.r();
            c.fmtin = fitted(rd.a(format_width), format_width);
            (void)rd.i();
            rd.finish();
        } catch (const platform::IoError&) {
            return Got::unreadable;
        }
        return Got::ok;
    }
    // The constant or multiplier is not kept, but it has to be passed for icol to reach the format
    // word.
    urword(cntrl, icol, istart, istop, 3, n, r, -1, in);
    if (bad()) return Got::unreadable;
    if (c.locat > 0) {
        urword(cntrl, icol, istart, istop, 1, n, r, -1, in);
        c.fmtin = fitted(word_of(cntrl, istart, istop), format_width);
        urword(cntrl, icol, istart, istop, 2, n, r, -1, in);
        if (bad()) return Got::unreadable;
    }
    return Got::ok;
}

// Compares all 20 characters, so the word has to start the field: with a blank ahead of (FREE) the
// field is taken as a row format.
bool is_free(const std::string& fmtin) { return fmtin == fitted("(FREE)", format_width); }

// ---- reading values to move past them ----

enum class Read { ok, end, bad };

template <class T>
Read read_formatted(std::span<T> values, const std::string& fmtin, int in) {
    // A format that does not compile gives Read::bad here rather than an exception, so the caller
    // can name the item in its message.
    const std::optional<Format> f = Format::try_compile(trimmed(fmtin));
    if (!f) return Read::bad;
    try {
        platform::UnitLines source(in);
        platform::FormattedReader rd(*f, source);
        if constexpr (std::is_same_v<T, float>)
            rd.r(values);
        else
            rd.i(values);
        rd.finish();
    } catch (const platform::EndOfFile&) {
        return Read::end;
    } catch (const platform::IoError&) {
        return Read::bad;
    }
    return Read::ok;
}

// A free-format read has no handling of its own: its failure ends the run
// with the input layer's report.
template <class T>
void read_free(std::span<T> values, int in) {
    platform::UnitLines source(in);
    platform::ListReader rd(source);
    if constexpr (std::is_same_v<T, float>)
        rd.r(values);
    else
        rd.i(values);
    rd.finish();
}

std::size_t checked_count(std::size_t slice_size, const char* who, std::initializer_list<int> dims) {
    // Three int dimensions multiply to less than 2 to the power 93, so the 128-bit product cannot
    // wrap before it is compared. The sign test comes before the cast, which would turn -1 into
    // 4294967295.
    unsigned __int128 n = 1;
    for (int d : dims) {
        if (d < 0) throw std::logic_error(std::string(who) + ": negative array dimension");
        n *= static_cast<unsigned>(d);
    }
    if (n > slice_size)
        throw std::logic_error(std::string(who) + ": the buffer holds " + std::to_string(slice_size) +
                               " values, fewer than the array");
    return static_cast<std::size_t>(n);
}

// The messages of the 2-D and 3-D members.
struct LayerMessages {
    std::string member;
    std::string title;

    // Expects a status other than ok: anything but end is reported as unreadable. The returned 1
    // comes from failure and goes straight back to the caller.
    int control(Got g, int layer) const {
        if (g == Got::end)
            return failure(member, {" End-of-file reached for layer " + i_field(layer, 10) + " and item " + title +
                                    "; Missing input package control line"});
        return failure(member, {" Unable to read from control line ",
                                " for layer " + i_field(layer, 10) + " and item " + title +
                                    "; Reformat control line"});
    }
    int values(Read r, int layer) const {
        if (r == Read::end)
            return failure(member, {" End-of-file reached for layer " + i_field(layer, 10) + " and item " + title});
        return failure(member,
                       {" Unable to read for layer " + i_field(layer, 10) + " and item " + title + "; Bad format"});
    }
};

// u2drelomit and u2dintomit.
template <class T>
int omit_layer(std::span<T> buffer, std::string_view title_in, int nrow, int ncol, int layer, int in, int iout,
               const char* member, bool report_each_row) {
    // Called for the check alone: the rows below are cut as subspans of ncol values and rely on
    // nrow * ncol fitting.
    checked_count(buffer.size(), member, {ncol, nrow});
    const std::string title = fitted(title_in, title_width);
    const LayerMessages msg{member, title};
    Control c;
    if (const Got g = read_control(in, c); g != Got::ok) return msg.control(g, layer);
    if (c.locat == 0) {
        report_constant(iout, title);
        return 0;
    }
    // The values are elsewhere, so the input unit already stands behind this item: with in 5 and a
    // record naming unit 15, or -15, the report is the whole job.
    if (c.locat != in) {
        report_not_read(iout, title, c.locat, c.fmtin);
        return 0;
    }
    const bool free = is_free(c.fmtin);
    // The real variant announces the read once; the integer variant instead reports ahead of each
    // row-format row and writes nothing for free format.
    if (!report_each_row) report_read(iout, title, c.locat, c.fmtin);
    const auto cols = static_cast<std::size_t>(ncol);
    for (int i = 0; i < nrow; ++i) {
        std::span<T> row = buffer.subspan(static_cast<std::size_t>(i) * cols, cols);
        if (free) {
            read_free(row, in);
            continue;
        }
        if (report_each_row) report_not_read(iout, title, c.locat, c.fmtin);
        if (const Read r = read_formatted(row, c.fmtin, in); r != Read::ok) return msg.values(r, layer);
    }
    return 0;
}

}  // namespace

int u1drelomit(std::span<float> buffer, std::string_view title_in, int n, int in, int iout) {
    const std::size_t count = checked_count(buffer.size(), "u1drelomit", {n});
    const std::string title = fitted(title_in, title_width);
    const std::string member = "U1drelomit";
    Control c;
    if (const Got g = read_control(in, c); g != Got::ok) {
        if (g == Got::end)
            return failure(member,
                           {" End-of-file reached for item " + title, "; Missing input package control line"});
        return failure(member, {" Unable to read from control line  for item " + title, "  Reformat control line"});
    }
    // Zero and below both count as constant here, unlike in omit_layer, where a negative unit is
    // reported as another unit.
    if (c.locat <= 0) {
        report_constant(iout, title);
        return 0;
    }
    if (c.locat != in) {
        report_not_read(iout, title, c.locat, c.fmtin);
        return 0;
    }
    // Cut to n values: a larger buffer would otherwise make the read take numbers that belong to
    // the next item.
    std::span<float> a = buffer.first(count);
    if (is_free(c.fmtin)) {
        read_free(a, in);
        return 0;
    }
    report_not_read(iout, title, c.locat, c.fmtin);
    if (const Read r = read_formatted(a, c.fmtin, in); r != Read::ok) {
        if (r == Read::end) return failure(member, {" End-of-file reached for item " + title});
        return failure(member, {" Unable to read for item " + title + "; Bad format"});
    }
    return 0;
}

int u2drelomit(std::span<float> buffer, std::string_view title, int nrow, int ncol, int layer, int in,
               int iout) {
    return omit_layer(buffer, title, nrow, ncol, layer, in, iout, "U2drelomit", false);
}

int u2dintomit(std::span<std::int32_t> buffer, std::string_view title, int nrow, int ncol, int layer, int in,
               int iout) {
    return omit_layer(buffer, title, nrow, ncol, layer, in, iout, "U2dintomit", true);
}

// Works from a single record for all layers, parsed by fixed columns straight from the unit, so
// the keywords of read_control are not recognized here.
int u3drelomit(std::span<float> buffer, std::string_view title_in, int nrow, int ncol, int nlay, int in,
               int iout) {
    checked_count(buffer.size(), "u3drelomit", {ncol, nrow, nlay});
    const std::string title = fitted(title_in, title_width);
    const LayerMessages msg{"U3drelomit", title};

    Control c;
    try {
        platform::UnitLines source(in);
        platform::FormattedReader rd(fixed_format(), source);
        c.locat = rd.i();
        (void)rd.r();
        c.fmtin = fitted(rd.a(format_width), format_width);
        (void)rd.i();
        rd.finish();
    } catch (const platform::EndOfFile&) {
        return msg.control(Got::end, whole_array_layer);
    } catch (const platform::IoError&) {
        return msg.control(Got::unreadable, whole_array_layer);
    }

    if (c.locat == 0) {
        listing(iout, {"0" + std::string(52, ' ') + title + " WILL BE OMITTED FOR " + i_field(nlay, 3) + " LAYERS",
                       std::string(30, ' ') + std::string(83, '-')});
        return 0;
    }
    listing(iout, {"0", "", "",
                   std::string(30, ' ') + title + " FOR " + i_field(nlay, 3) + " LAYERS" +
                       " WILL NOT BE READ ON UNIT" + i_field(c.locat, 3),
                   std::string(30, ' ') + std::string(96, '-')});
    if (c.locat != in) return 0;
    const auto cols = static_cast<std::size_t>(ncol);
    // at runs on through rows and layers: with 10 columns and 5 rows, layer 2 begins at 50. k is
    // kept just for the failure message.
    std::size_t at = 0;
    for (int k = 1; k <= nlay; ++k)
        for (int i = 0; i < nrow; ++i, at += cols)
            if (const Read r = read_formatted(buffer.subspan(at, cols), c.fmtin, in); r != Read::ok)
                return msg.values(r, k);
    return 0;
}

}  // namespace arrayio
