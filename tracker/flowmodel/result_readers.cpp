/*
 * Reads result files forward, one record or line at a time, and turns each budget term or head
 * layer into a full array of reals. For a budget file, rdbudg takes headers through getbdh until
 * it meets the wanted step, has getbdr expand each body, and puts a header back when it belongs to
 * a later step. For a head file, getlay picks the binary or the formatted reader by the sign of
 * the unit. What carries over between calls is the file position, so a body must be read directly
 * after its header. Bad file contents stop the run with a reason in the listing; bad sizes or
 * buffers from the caller throw.
 */
#include "tracker/flowmodel/result_readers.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "arrayio/readers.hpp"
#include "platform/binary.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"

namespace tracker {

namespace {

using platform::Format;

// Message layouts as Fortran formats: 1X puts a blank in front, a slash starts a new line, and I3
// sets the unit right-justified in three places, so unit 42 ends the first message with "UNIT  42
// STOP.".
struct Formats {
    Format header_error = Format::compile("(1X,'ERROR READING BUDGET HEADER RECORD ON UNIT ',I3,' STOP.')");
    Format second_error =
        Format::compile("(1X,'ERROR READING SECONDARY BUDGET HEADER RECORD ON UNIT ',I3,' STOP.')");
    Format dimensions = Format::compile(
        "(1X,'INCONSISTENT GRID DIMENSIONS IN BUDGET HEADER RECORD.',/,"
        "1X,'FILE CONTAINED (NROW,NCOL,NLAY) = (',I4,',',I4,',',I4,')',/,1X,'STOP.')");
    Format end_of_rows = Format::compile("(1X,'END-OF-FILE ON UNIT ',I3,'. STOP.')");
};

// Compiled on the first call and shared afterwards. The callers are all error paths, so a run
// without such an error does not compile them.
const Formats& formats() {
    static const Formats f;
    return f;
}

// Number of cells in the grid. Sizes below 1 are refused first because a negative int cast to
// size_t would become a huge count, and the product is formed in size_t so that it does not
// overflow int.
std::size_t cells(int ncol, int nrow, int nlay) {
    if (ncol < 1 || nrow < 1 || nlay < 1)
        throw std::invalid_argument("grid sizes must be at least 1");
    return static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow) *
           static_cast<std::size_t>(nlay);
}

// Must run before buff.first(n) or any indexing: a span does not check its bounds, so a short
// buffer would be overrun.
void need_buffer(std::span<const float> buff, std::size_t n) {
    if (buff.size() < n) throw std::invalid_argument("result buffer smaller than the grid");
}

// A stop of a reader: its reason goes to the listing and the screen.
[[noreturn]] void stop_with(int iout, const std::string& lines) { stop_reported(lines, iout); }

// The file connected to a unit, for messages.
std::string file_name(int unit) {
    // The name is cut to the length that chop reports; a unit without a name is called "on unit
    // 42" instead, so a message still identifies the file.
    const platform::Inquiry q = platform::units().inquire(unit);
    std::string name = q.name;
    const int n = chop(name);
    name.resize(static_cast<std::size_t>(n));
    if (name.empty()) name = "on unit " + std::to_string(unit);
    return name;
}

// The first value of a layer or budget term that is not a finite number,
// as a 0-based index; npos when all are finite.  A flow or head of NaN or
// infinity would make every path through its cell meaningless.
std::size_t first_nonfinite(std::span<const float> values) {
    for (std::size_t n = 0; n < values.size(); ++n)
        if (!std::isfinite(values[n])) return n;
    return std::string::npos;
}

std::string record_words(int kper, int kstp) {
    return "STRESS PERIOD " + std::to_string(kper) + ", TIME STEP " + std::to_string(kstp);
}

// Turns a 0-based array index into 1-based column, row and layer, columns running fastest. With 10
// columns and 5 rows, index 73 leaves 23 within its layer of 50, which gives (4,3,2). The head
// reader passes with_layer false because its array holds a single layer, whose number comes from
// the header.
std::string cell_words(std::size_t n, int ncol, int nrow, bool with_layer) {
    const std::size_t layer_cells = static_cast<std::size_t>(ncol) * nrow;
    const std::size_t c = n % layer_cells;
    std::string words = with_layer ? "CELL (J,I,K) = (" : "CELL (J,I) = (";
    words.append(std::to_string(c % static_cast<std::size_t>(ncol) + 1))
        .append(",")
        .append(std::to_string(c / static_cast<std::size_t>(ncol) + 1));
    if (with_layer) words.append(",").append(std::to_string(n / layer_cells + 1));
    return words.append(")");
}

bool is_stream(int unit) {
    return platform::units().inquire(unit).access == platform::Access::stream;
}

// The list length and the entries of a list term, each entry a cell number
// and `nvalues` values of which the first is placed at the cell (a later
// entry for a cell replaces an earlier one).  A negative length or a cell
// outside the grid stops the run.
void read_list(std::span<float> buff, std::size_t nodes, std::int32_t nvalues, int unit, int iout) {
    auto& u = platform::units();
    std::int32_t count = 0;
    // The list length is a record of its own, and so is each entry after it; the number of reads
    // must match this layout or the next header would be taken from the wrong place.
    u.read_record(unit, std::as_writable_bytes(std::span<std::int32_t>(&count, 1)));
    if (count < 0)
        stop_with(iout, " NEGATIVE LIST LENGTH " + std::to_string(count) + " IN BUDGET FILE " + file_name(unit) +
                            ". STOP.\n");
    // One entry is a 4-byte cell number and 4 bytes per value: 8 bytes for a single value, 16 for
    // three. The whole entry is read even though only its first value is decoded.
    std::vector<std::byte> entry(4 + 4 * static_cast<std::size_t>(nvalues));
    for (std::int32_t e = 0; e < count; ++e) {
        u.read_record(unit, entry);
        platform::RecordReader r(entry);
        const std::int32_t cell = r.i4();
        const float value = r.r4();
        // Cell numbers count from 1 through the whole grid, not within a layer. The test for below
        // 1 comes first, so the cast to an unsigned type never sees a negative number.
        if (cell < 1 || static_cast<std::size_t>(cell) > nodes)
            stop_with(iout, " CELL NUMBER " + std::to_string(cell) + " OUTSIDE THE GRID (1 TO " +
                                std::to_string(nodes) + ") IN BUDGET FILE " + file_name(unit) + ". STOP.\n");
        buff[static_cast<std::size_t>(cell) - 1] = value;
    }
}

// A writable byte view of the caller's own storage, so that a record is read straight into the
// array without a copy in between.
template <class T>
std::span<std::byte> bytes_of(std::span<T> values) {
    return std::as_writable_bytes(values);
}

// Reports the outcome in two flags instead of throwing, since the callers treat an end of file as
// normal and word their own message for an unreadable record. The bytes in `out` count only when
// both flags are false.
void read_header_record(int unit, std::span<std::byte> out, bool& at_end, bool& failed) {
    at_end = false;
    failed = false;
    try {
        at_end = !platform::units().try_read_record(unit, out);
    } catch (const platform::IoError&) {
        failed = true;
    }
}

// The part of the request that must occur in a head-file header text.
std::string requested_part(std::string_view text) {
    std::string req(text);
    upcase(req);
    const int n = chop(req);
    // Trailing blanks are dropped so that "HEAD" is found wherever it stands in a 16-character
    // header text. A blank request keeps one blank rather than becoming empty.
    req.resize(static_cast<std::size_t>(n < 1 ? 1 : n), ' ');
    return req;
}

std::string word_of(const std::string& line, int istart, int istop) {
    // Positions are 1-based and inclusive: 3 to 5 gives the three characters from index 2. A start
    // below 1 or a stop before the start means no word.
    if (istart < 1 || istop < istart) return "";
    return line.substr(static_cast<std::size_t>(istart - 1),
                       static_cast<std::size_t>(istop - istart + 1));
}

// The caller's sizes, not those of the header, decide how many values are read, so both must agree
// before the body is touched.
void check_dimensions(int nc, int nr, int ncol, int nrow, int iout) {
    if (nc != ncol || nr != nrow)
        stop_with(iout, " INCONSISTENT DIMENSIONS IN HEAD FILE. STOP.\n");
}

void getlay_binary(std::span<float> buff, LayerHeader& h, const std::string& req, int ncol,
                   int nrow, int unit, int iout, int& iend) {
    int &kstp = h.kstp, &kper = h.kper, &nc = h.nc, &nr = h.nr, &layer = h.layer;
    float &pertim = h.pertim, &totim = h.totim;
    std::array<std::byte, 44> header{};
    bool at_end = false, failed = false;
    read_header_record(unit, header, at_end, failed);
    // The end of the file is the normal way out of a loop over layers; `h` and `buff` keep their
    // former contents in that case.
    if (at_end) {
        iend = 1;
        return;
    }
    if (failed)
        stop_with(iout, " ERROR READING HEADER RECORD IN UNFORMATTED " + req + " FILE. STOP.\n");
    // The fields must be taken in file order, as each call moves the reader on: four 4-byte
    // values, 16 characters and three integers make up the 44 bytes.
    platform::RecordReader r(header);
    kstp = r.i4();
    kper = r.i4();
    pertim = r.r4();
    totim = r.r4();
    const std::string htext = r.text(16);
    nc = r.i4();
    nr = r.i4();
    layer = r.i4();
    if (htext.find(req) == std::string::npos)
        stop_with(iout, " " + req + " FILE DOES NOT HAVE VALID HEADER RECORD. STOP.\n");
    // A record of another grid would fill the layer with misplaced values.
    check_dimensions(nc, nr, ncol, nrow, iout);
    const std::size_t n = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
    // The header is followed by one record with the whole layer; getlay has already made sure that
    // buff can hold it.
    platform::units().read_record(unit, bytes_of(buff.first(n)));
}

void getlay_formatted(std::span<float> buff, LayerHeader& h, const std::string& req, int ncol,
                      int nrow, int unit, int iout, int& iend) {
    int &kstp = h.kstp, &kper = h.kper, &nc = h.nc, &nr = h.nr, &layer = h.layer;
    float &pertim = h.pertim, &totim = h.totim;
    std::string line;
    bool got = false;
    try {
        got = platform::units().try_read_line(unit, line);
    } catch (const platform::IoError&) {
        stop_with(iout, " ERROR READING HEADER RECORD IN FORMATTED " + req + " FILE. STOP.\n");
    }
    if (!got) {
        iend = 1;
        return;
    }
    // Brings the line to exactly 132 characters: a short one is filled with blanks, a longer one
    // is cut.
    line.resize(132, ' ');
    int icol = 1, istart = 0, istop = 0, n = 0;
    float r = 0.0f;
    // urword moves icol past each word, so the calls must follow the order of the header. Code 2
    // converts to an integer, 3 to a real, 1 gives the word in upper case and 0 leaves it as it
    // stands; n and r take the results that are not wanted.
    arrayio::urword(line, icol, istart, istop, 2, kstp, r, iout, unit);
    arrayio::urword(line, icol, istart, istop, 2, kper, r, iout, unit);
    arrayio::urword(line, icol, istart, istop, 3, n, pertim, iout, unit);
    arrayio::urword(line, icol, istart, istop, 3, n, totim, iout, unit);
    // Upper case is asked for here because the requested text was put in upper case too.
    arrayio::urword(line, icol, istart, istop, 1, n, r, iout, unit);
    if (word_of(line, istart, istop).find(req) == std::string::npos)
        stop_with(iout, " " + req + " FILE DOES NOT HAVE VALID HEADER RECORD. STOP.\n");
    arrayio::urword(line, icol, istart, istop, 2, nc, r, iout, unit);
    arrayio::urword(line, icol, istart, istop, 2, nr, r, iout, unit);
    arrayio::urword(line, icol, istart, istop, 2, layer, r, iout, unit);
    arrayio::urword(line, icol, istart, istop, 0, n, r, iout, unit);
    // The row format is the last word of the header, limited to 20 characters. A header without
    // one is read as free format.
    std::string fmt = word_of(line, istart, istop).substr(0, 20);
    fmt.resize(static_cast<std::size_t>(chop(fmt)));
    if (fmt.empty()) fmt = "(FREE)";
    check_dimensions(nc, nr, ncol, nrow, iout);

    const auto cols = static_cast<std::size_t>(ncol);
    std::optional<Format> rowfmt;
    if (fmt != "(FREE)") {
        std::string error;
        // Compiled once for the layer, before any row is read, so an unreadable format is reported
        // with its own text rather than as a bad value in some row.
        rowfmt = Format::try_compile(fmt, &error);
        if (!rowfmt)
            platform::bad_value("unreadable row format \"" + fmt + "\" in the head file on unit " +
                                std::to_string(unit) + ": " + error);
    }
    try {
        // Each grid row gets a reader of its own and so begins on a new line, however many lines
        // the row before it took. Row i fills the values from i*cols onward: with 10 columns, i =
        // 2 fills 20 to 29.
        for (int i = 0; i < nrow; ++i) {
            std::span<float> row = buff.subspan(static_cast<std::size_t>(i) * cols, cols);
            platform::UnitLines source(unit);
            if (rowfmt) {
                platform::FormattedReader rd(*rowfmt, source);
                rd.r(row);
                rd.finish();
            } else {
                platform::ListReader rd(source);
                rd.r(row);
                rd.finish();
            }
        }
    } catch (const platform::EndOfFile&) {
        // Unlike an end of file at the header, one inside the rows leaves a partly filled layer
        // and therefore stops the run.
        stop_with(iout, platform::format_text(formats().end_of_rows, unit));
    }
}

}  // namespace

void getbdh(int unit, BudgetHeader& h, int& ierr) {
    int &kstp = h.kstp, &kper = h.kper, &nc = h.nc, &nr = h.nr, &nl = h.nl, &itype = h.itype,
        &icode = h.icode;
    float &delt = h.delt, &pertim = h.pertim, &totim = h.totim;
    std::string& text = h.text;
    // Preset so that the caller finds defined values after an early return: with ierr 1 or 2 the
    // numbers are 0 and the text is 16 blanks.
    icode = 0;
    ierr = 0;
    kstp = kper = nc = nr = nl = itype = 0;
    delt = pertim = totim = 0.0f;
    text.assign(16, ' ');
    std::array<std::byte, 36> header{};
    bool at_end = false, failed = false;
    read_header_record(unit, header, at_end, failed);
    if (at_end) {
        ierr = 1;
        return;
    }
    if (failed) {
        ierr = 2;
        return;
    }
    platform::RecordReader r(header);
    kstp = r.i4();
    kper = r.i4();
    text = r.text(16);
    nc = r.i4();
    nr = r.i4();
    nl = r.i4();
    // A layer count of 0 or more marks a full term, which has no second header. A negative count
    // marks a compact one: -3 means 3 layers and a second header record.
    itype = 1;
    if (nl >= 0) return;
    icode = 1;
    // The smallest 32-bit integer has no positive counterpart, and negating it would overflow; the
    // largest one is put in its place.
    nl = nl == INT32_MIN ? INT32_MAX : -nl;
    std::array<std::byte, 16> second{};
    try {
        platform::units().read_record(unit, second);
    } catch (const platform::EndOfFile&) {
        // This handler must stand before the one for IoError, so that an end of file between the
        // two headers passes up to the caller instead of becoming ierr 3.
        throw;
    } catch (const platform::IoError&) {
        ierr = 3;
        return;
    }
    platform::RecordReader s(second);
    itype = s.i4();
    delt = s.r4();
    pertim = s.r4();
    totim = s.r4();
}

void getbdr(std::span<float> buff, int ncol, int nrow, int nlay, int itype, int unit, int iout) {
    const std::size_t nodes = cells(ncol, nrow, nlay);
    need_buffer(buff, nodes);
    auto& u = platform::units();
    // A full array covers each cell, so it is read straight into buff and needs no clearing.
    if (itype == 1) {
        u.read_record(unit, bytes_of(buff.first(nodes)));
        return;
    }
    // The other types may set only some of the cells; clearing first gives the rest a flow of 0
    // instead of values from an earlier term.
    std::fill(buff.begin(), buff.begin() + static_cast<std::ptrdiff_t>(nodes), 0.0f);
    const std::size_t nrc = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
    switch (itype) {
    case 2:
        read_list(buff, nodes, 1, unit, iout);
        return;
    case 3: {
        std::vector<std::int32_t> layers(nrc);
        std::vector<float> values(nrc);
        u.read_record(unit, bytes_of(std::span<std::int32_t>(layers)));
        u.read_record(unit, bytes_of(std::span<float>(values)));
        // With a single layer the layer numbers decide nothing and are not checked. Both records
        // have been read by now, so the file stands behind the term either way.
        if (nlay == 1) {
            std::copy(values.begin(), values.end(), buff.begin());
            return;
        }
        for (std::size_t c = 0; c < nrc; ++c) {
            const std::int32_t k = layers[c];
            if (k < 1 || k > nlay)
                stop_with(iout, " LAYER NUMBER " + std::to_string(k) + " OUTSIDE 1 TO " +
                                    std::to_string(nlay) + " IN BUDGET FILE " + file_name(unit) +
                                    ". STOP.\n");
            // Each column of cells gets its value in one layer only. With 50 cells per layer,
            // layer 3 and c = 7 give index 2 * 50 + 7 = 107.
            buff[static_cast<std::size_t>(k - 1) * nrc + c] = values[c];
        }
        return;
    }
    case 4:
        // One layer of values, which belongs to layer 1; the layers below keep the 0 set above.
        u.read_record(unit, bytes_of(buff.first(nrc)));
        return;
    case 5: {
        // A list with auxiliary values: the number of values per entry, the
        // names of the values after the first (16 characters each, in one
        // record that is missing when there are none), the list length, and
        // per entry the cell number and its values, the first of which is
        // the flow.
        std::int32_t nvalues = 0;
        u.read_record(unit, std::as_writable_bytes(std::span<std::int32_t>(&nvalues, 1)));
        // The names must fit into the rest of the file, which bounds what is
        // taken for them and for each entry.
        const std::int64_t left = u.size(unit) - u.tell(unit);
        // Three values per entry mean two names, so at least 32 bytes must be left. The product is
        // formed in 64 bits, because a damaged count could overflow 32.
        if (nvalues < 1 || (static_cast<std::int64_t>(nvalues) - 1) * 16 > left)
            stop_with(iout, " NUMBER OF VALUES PER LIST ENTRY " + std::to_string(nvalues) +
                                " IN BUDGET FILE " + file_name(unit) + " CANNOT BE READ. STOP.\n");
        // The names are read only to move past them. With one value per entry there is no such
        // record, and reading one would swallow the list length.
        if (nvalues > 1) {
            std::vector<std::byte> names(static_cast<std::size_t>(nvalues - 1) * 16);
            u.read_record(unit, names);
        }
        read_list(buff, nodes, nvalues, unit, iout);
        return;
    }
    default:
        // Its body records cannot be passed over reliably: reading on would
        // take them for the next term.
        stop_with(iout, " BUDGET RECORD TYPE " + std::to_string(itype) + " IN BUDGET FILE " +
                            file_name(unit) + " CANNOT BE READ. STOP.\n");
    }
}

void rdbudg(std::span<float> buff, std::string& text, int ncol, int nrow, int nlay, int unit,
            int iout, int kper, int kstp) {
    const std::size_t nodes = cells(ncol, nrow, nlay);
    need_buffer(buff, nodes);
    auto& u = platform::units();
    const bool stream = is_stream(unit);
    for (;;) {
        // Noted before the header is read, as a stream unit has no records to step back over and
        // can only return to a byte position.
        const std::int64_t start = u.tell(unit);
        BudgetHeader h;
        int ierr = 0;
        getbdh(unit, h, ierr);
        text = h.text;
        int &hkstp = h.kstp, &hkper = h.kper, &nc = h.nc, &nr = h.nr, &nl = h.nl, &itype = h.itype,
            &icode = h.icode;
        // An unreadable header has no time step (ierr 2); a compact header
        // with an unreadable second record (ierr 3) still has one.
        const bool later = ierr != 2 && (hkper > kper || (hkper == kper && hkstp > kstp));
        // For period 2, step 3, headers of (2,4) and (3,1) are later, while (1,9) is earlier. This
        // test precedes the error stops below, so a bad second header of a later step is not
        // reported until a call asks for that step or a later one. At the end of the file there is
        // no header to put back.
        if (ierr == 1 || later) {
            if (ierr != 1) {
                // Leave the header for the next call.
                if (stream) {
                    u.seek(unit, start);
                } else {
                    // A full term has one header record and a compact term two; stepping back over
                    // too few would make the next call take the second header for a first one.
                    u.backspace(unit);
                    if (icode == 1) u.backspace(unit);
                }
            }
            text = std::string(end_data_text);
            std::fill(buff.begin(), buff.begin() + static_cast<std::ptrdiff_t>(nodes), 0.0f);
            return;
        }
        // From here on the term belongs to the wanted step or an earlier one, or its step is
        // unknown.
        if (ierr == 2) stop_with(iout, platform::format_text(formats().header_error, unit));
        if (ierr == 3) stop_with(iout, platform::format_text(formats().second_error, unit));
        // Applies to terms that are passed over as well, because getbdr works out record lengths
        // from the caller's grid. The message gives rows before columns.
        if (nc != ncol || nr != nrow || nl != nlay)
            stop_with(iout, platform::format_text(formats().dimensions, nr, nc, nl));
        // The body of an earlier term is read too, as that is how the file moves on to the next
        // header; its values in buff are overwritten in the next turn.
        getbdr(buff, ncol, nrow, nlay, itype, unit, iout);
        // Only the term that is returned is tested for finite values, so a bad number in a step
        // that is passed over does not stop the run.
        if (hkper == kper && hkstp == kstp) {
            if (const std::size_t bad = first_nonfinite(buff.first(nodes)); bad != std::string::npos)
                stop_with(iout, " NON-FINITE VALUE IN BUDGET FILE " + file_name(unit) + ":\n " +
                                    record_words(hkper, hkstp) + ", TERM \"" + text + "\", " +
                                    cell_words(bad, ncol, nrow, true) + ". STOP.\n");
            return;
        }
    }
}

void getlay(std::span<float> buff, LayerHeader& h, std::string_view text, int ncol, int nrow,
            int unit, int iout, int& iend) {
    if (ncol < 1 || nrow < 1) throw std::invalid_argument("grid sizes must be at least 1");
    need_buffer(buff, static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow));
    // Set before either reader runs, since they change iend only at an end of file.
    iend = 0;
    const std::string req = requested_part(text);
    if (unit < 0)
        getlay_binary(buff, h, req, ncol, nrow, -unit, iout, iend);
    else
        getlay_formatted(buff, h, req, ncol, nrow, unit, iout, iend);
    // No layer was read, so testing buff would examine old or unset values.
    if (iend == 1) return;
    const std::size_t n = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
    // The term "HEAD" is printed without its leading blanks. For a blank request find_first_not_of
    // gives npos, which min brings down to the string length so that substr does not throw.
    if (const std::size_t bad = first_nonfinite(buff.first(n)); bad != std::string::npos)
        stop_with(iout, " NON-FINITE VALUE IN " +
                            req.substr(std::min(req.find_first_not_of(' '), req.size())) +
                            " FILE " + file_name(unit < 0 ? -unit : unit) + ":\n " +
                            record_words(h.kper, h.kstp) + ", LAYER " + std::to_string(h.layer) +
                            ", " + cell_words(bad, ncol, nrow, false) + ". STOP.\n");
}

}  // namespace tracker
