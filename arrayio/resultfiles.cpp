/*
 * Turns arrays and cell lists of a layered grid into result-file records, and a cell number back
 * into its row, column and layer. The writers that take grid sizes check them through cell_count
 * or block_size, then send their records to the unit table in file order, so the order of the
 * write calls is the file layout. A compact budget term is a header with negated nlay, a second
 * header with the type code, and a body that depends on that code. For the two list types the
 * caller supplies the body afterwards, one entry per call on the same unit; nothing here counts
 * those entries against the announced length.
 */
#include "arrayio/resultfiles.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/binary.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace arrayio {

namespace {

using platform::Format;
using platform::RecordBuilder;
using platform::units;
using platform::write_formatted;

// Width of the term text and of each auxiliary name. It fixes the record sizes: a budget header is
// five four-byte integers and this text, 36 bytes, so a change here changes the file layout.
constexpr std::size_t text_width = 16;
constexpr std::size_t row_format_width = 20;

// The number of values of an ncol x nrow x nlay block, after checking that
// the sizes are sensible.
std::size_t cell_count(const char* who, int ncol, int nrow, int nlay) {
    // Must come before the casts below, where a negative int would turn into a huge unsigned size.
    // Zero sizes pass and give a count of 0.
    if (ncol < 0 || nrow < 0 || nlay < 0)
        platform::bad_value(std::string(who) + ": negative grid size");
    // Three int factors below 2^31 each: the product of the first two fits,
    // the third is checked before multiplying.
    const std::size_t per_layer = static_cast<std::size_t>(ncol) * static_cast<std::size_t>(nrow);
    // Dividing the limit of 2^40 cells by nlay tests the product without forming it, so it cannot
    // overflow. With nlay = 4, a layer may hold up to 2^38 cells. The nlay > 0 test also keeps the
    // division from dividing by zero.
    if (nlay > 0 && per_layer > (std::size_t{1} << 40) / static_cast<std::size_t>(nlay))
        platform::bad_value(std::string(who) + ": grid too large");
    return per_layer * static_cast<std::size_t>(nlay);
}

// As cell_count, and the caller's array must hold that many values.
std::size_t block_size(const char* who, int ncol, int nrow, int nlay, std::size_t available) {
    const std::size_t n = cell_count(who, ncol, nrow, nlay);
    if (available < n)
        platform::bad_value(std::string(who) + ": array holds fewer values than the grid has cells");
    return n;
}

// The cell number of (col, row, lay), which must fit a four-byte integer.
std::int32_t cell_number(const char* who, int ncol, int nrow, int col, int row, int lay) {
    // Counts from 1, with columns running fastest, then rows, then layers; nd2ijk is the inverse.
    // With 10 columns and 5 rows, column 3 of row 2 in layer 2 is 1*50 + 1*10 + 3 = 63. Column,
    // row and layer are 1-based and taken as given; only the result is range-checked.
    const long long cell = (static_cast<long long>(lay) - 1) * nrow * ncol +
                           (static_cast<long long>(row) - 1) * ncol + col;
    if (cell < INT32_MIN || cell > INT32_MAX) platform::bad_value(std::string(who) + ": cell number out of range");
    return static_cast<std::int32_t>(cell);
}

// Header record of a budget term: nlay is written as given (negative for a
// compact term).
void write_budget_header(int unit, int kstp, int kper, std::string_view text, int ncol, int nrow,
                         int nlay) {
    RecordBuilder rec;
    rec.i4(kstp).i4(kper).text(text, text_width).i4(ncol).i4(nrow).i4(nlay);
    units().write_record(unit, rec.bytes());
}

// Second header record of a compact budget term.
void write_compact_header(int unit, int type, float delt, float pertim, float totim) {
    RecordBuilder rec;
    rec.i4(type).r4(delt).r4(pertim).r4(totim);
    units().write_record(unit, rec.bytes());
}

// Puts the whole span into a single record, so on a sequential unit a block of several layers
// still has just one pair of length markers.
void write_values(int unit, std::span<const float> values) {
    RecordBuilder rec;
    rec.r4s(values);
    units().write_record(unit, rec.bytes());
}

// Cuts or blank-pads the text to 16 characters, which keeps the columns after it in the same place
// on every line.
std::string quoted_text(std::string_view text) {
    std::string s(text.substr(0, std::min(text.size(), text_width)));
    s.resize(text_width, ' ');
    return s;
}

// " UBDSVn SAVING "text" ON UNIT...": the listing line of the compact-term
// writers, written only when there is a listing unit.
void list_compact(const char* name, std::string_view text, int unit, int kstp, int kper, int iout) {
    static const Format line = Format::compile(
        "(1X,A,' SAVING \"',A,'\" ON UNIT',I4,' AT TIME STEP',I3,', STRESS PERIOD',I3)");
    if (iout > 0) write_formatted(iout, line, name, quoted_text(text), unit, kstp, kper);
}

}  // namespace

// Undoes cell_number by dividing out layers, then rows. The 1 taken off before each division keeps
// the last cell of a layer or row from spilling into the next. With 5 rows and 10 columns, cell 63
// gives layer 1 + 62/50 = 2, row 1 + 12/10 = 2 and column 63 - 50 - 10 = 3, while cell 50 stays in
// layer 1 as row 5, column 10.
void nd2ijk(int cell, int& row, int& col, int& lay, int nrow, int ncol) {
    if (nrow < 1 || ncol < 1) platform::bad_value("nd2ijk: grid without cells");
    const long long nrc = static_cast<long long>(nrow) * ncol;
    const long long c = cell;
    const long long k = 1 + (c - 1) / nrc;
    const long long i = 1 + (c - (k - 1) * nrc - 1) / ncol;
    const long long j = c - (k - 1) * nrc - (i - 1) * ncol;
    lay = static_cast<int>(k);
    row = static_cast<int>(i);
    col = static_cast<int>(j);
}

void ulasav(std::span<const float> values, std::string_view text, int kstp, int kper, float pertim,
            float totim, int ncol, int nrow, int layer, int unit) {
    // The check uses one layer because `layer` is only a label for the header; the span starts at
    // that layer's first value. Extra values beyond n are not written.
    const std::size_t n = block_size("ulasav", ncol, nrow, 1, values.size());
    RecordBuilder header;
    header.i4(kstp).i4(kper).r4(pertim).r4(totim).text(text, text_width).i4(ncol).i4(nrow).i4(layer);
    units().write_record(unit, header.bytes());
    write_values(unit, values.first(n));
}

void ulasv2(std::span<const float> values, std::string_view text, int kstp, int kper, float pertim,
            float totim, int ncol, int nrow, int layer, int unit, std::string_view row_format,
            int header_flag) {
    static const Format header = Format::compile("(1X,2I5,1P,2E15.6,1X,A,3I6,1X,A)");
    block_size("ulasv2", ncol, nrow, 1, values.size());
    // The row format is a 20-character field of the header line; the rows are
    // written with exactly what the header names, so a reader can use it.
    std::string fmt(row_format.substr(0, std::min(row_format.size(), row_format_width)));
    fmt.resize(row_format_width, ' ');
    // Compiled from the cut and padded text, not from the caller's, so the rows cannot follow a
    // longer format than the header line shows.
    const Format rows = Format::compile(fmt);
    if (header_flag != 0)
        write_formatted(unit, header, kstp, kper, pertim, totim, quoted_text(text), ncol, nrow, layer, fmt);
    const auto width = static_cast<std::size_t>(ncol);
    // Values are stored row after row, so row i starts at i * ncol: with 10 columns, the third row
    // takes values 20 to 29.
    for (int i = 0; i < nrow; ++i)
        write_formatted(unit, rows, values.subspan(static_cast<std::size_t>(i) * width, width));
}

// The listing line of ubudsv is written whenever there is a listing unit to
// write it to: a unit number above 0, or any other number that is connected.
void ubudsv(int kstp, int kper, std::string_view text, int unit, std::span<const float> values,
            int ncol, int nrow, int nlay, int iout) {
    static const Format line = Format::compile(
        "(1X,'UBUDSV SAVING \"',A,'\" ON UNIT',I3,' AT TIME STEP',I3,', STRESS PERIOD',I3)");
    const std::size_t n = block_size("ubudsv", ncol, nrow, nlay, values.size());
    if (iout > 0 || units().is_connected(iout))
        write_formatted(iout, line, quoted_text(text), unit, kstp, kper);
    // nlay goes out with its own sign here; the compact writers negate it, and that sign is how a
    // reader tells that no second header follows.
    write_budget_header(unit, kstp, kper, text, ncol, nrow, nlay);
    write_values(unit, values.first(n));
}

void ubdsv1(int kstp, int kper, std::string_view text, int unit, std::span<const float> values,
            int ncol, int nrow, int nlay, int iout, float delt, float pertim, float totim) {
    const std::size_t n = block_size("ubdsv1", ncol, nrow, nlay, values.size());
    list_compact("UBDSV1", text, unit, kstp, kper, iout);
    write_budget_header(unit, kstp, kper, text, ncol, nrow, -nlay);
    write_compact_header(unit, 1, delt, pertim, totim);
    write_values(unit, values.first(n));
}

void ubdsv2(int kstp, int kper, std::string_view text, int unit, int ncol, int nrow, int nlay,
            int list_length, int iout, float delt, float pertim, float totim) {
    // Called only for its checks, since there is no array to measure against the grid.
    cell_count("ubdsv2", ncol, nrow, nlay);
    if (list_length < 0) platform::bad_value("ubdsv2: negative list length");
    list_compact("UBDSV2", text, unit, kstp, kper, iout);
    write_budget_header(unit, kstp, kper, text, ncol, nrow, -nlay);
    write_compact_header(unit, 2, delt, pertim, totim);
    RecordBuilder rec;
    // The length is written ahead of the entries, so the caller must already know it and then call
    // ubdsva exactly that many times.
    rec.i4(list_length);
    units().write_record(unit, rec.bytes());
}

void ubdsva(int unit, int ncol, int nrow, int col, int row, int lay, float value,
            std::span<const std::int32_t> /*ibound*/, int /*nlay*/) {
    RecordBuilder rec;
    rec.i4(cell_number("ubdsva", ncol, nrow, col, row, lay)).r4(value);
    units().write_record(unit, rec.bytes());
}

void ubdsv5(int kstp, int kper, std::string_view text, int unit, int ncol, int nrow, int nlay,
            std::span<const std::string_view> aux_names, int list_length, int iout, float delt,
            float pertim, float totim) {
    cell_count("ubdsv5", ncol, nrow, nlay);
    if (list_length < 0) platform::bad_value("ubdsv5: negative list length");
    // Leaves room for the 1 added to the name count below, so that the sum still fits a four-byte
    // integer.
    if (aux_names.size() > static_cast<std::size_t>(INT32_MAX - 1)) platform::bad_value("ubdsv5: too many names");
    list_compact("UBDSV5", text, unit, kstp, kper, iout);
    write_budget_header(unit, kstp, kper, text, ncol, nrow, -nlay);
    write_compact_header(unit, 5, delt, pertim, totim);
    RecordBuilder rec;
    // The count covers the budget value as well as the auxiliary ones: two names give 3, and each
    // ubdsv5_entry call must then pass three values.
    rec.i4(static_cast<std::int32_t>(aux_names.size()) + 1);
    units().write_record(unit, rec.bytes());
    if (!aux_names.empty()) {
        // The builder is reused for the next record, so the value count already written has to be
        // emptied out first.
        rec.clear();
        for (std::string_view name : aux_names) rec.text(name, text_width);
        units().write_record(unit, rec.bytes());
    }
    rec.clear();
    rec.i4(list_length);
    units().write_record(unit, rec.bytes());
}

void ubdsv5_entry(int unit, int ncol, int nrow, int col, int row, int lay, std::span<const float> values) {
    if (values.empty()) platform::bad_value("ubdsv5_entry: an entry without values");
    RecordBuilder rec;
    rec.i4(cell_number("ubdsv5_entry", ncol, nrow, col, row, lay)).r4s(values);
    units().write_record(unit, rec.bytes());
}

void ubdsv3(int kstp, int kper, std::string_view text, int unit, std::span<const float> values,
            std::span<const std::int32_t> layer_numbers, int option, int ncol, int nrow, int nlay,
            int iout, float delt, float pertim, float totim) {
    // Cells in one layer, which is the number of values both options write; the call after it
    // checks the full grid.
    const std::size_t ncell = cell_count("ubdsv3", ncol, nrow, 1);
    cell_count("ubdsv3", ncol, nrow, nlay);
    // Option 1 takes `values` as a single layer and never reads layer_numbers. Any other option
    // needs the full grid of values plus one layer number for each cell of a layer.
    if (option == 1) {
        block_size("ubdsv3", ncol, nrow, 1, values.size());
    } else {
        block_size("ubdsv3", ncol, nrow, nlay, values.size());
        if (layer_numbers.size() < ncell)
            platform::bad_value("ubdsv3: layer-number array holds fewer values than a layer has cells");
        // A layer number outside the grid would take a value from outside
        // the array.
        for (std::size_t c = 0; c < ncell; ++c)
            if (layer_numbers[c] < 1 || layer_numbers[c] > nlay)
                platform::bad_value("ubdsv3: layer number " + std::to_string(layer_numbers[c]) +
                                    " outside layers 1 to " + std::to_string(nlay));
    }
    list_compact("UBDSV3", text, unit, kstp, kper, iout);
    write_budget_header(unit, kstp, kper, text, ncol, nrow, -nlay);
    if (option == 1) {
        write_compact_header(unit, 4, delt, pertim, totim);
        write_values(unit, values.first(ncell));
        return;
    }
    write_compact_header(unit, 3, delt, pertim, totim);
    // The layer numbers go out before the values, in the same cell order, so a reader can pair the
    // two records position by position.
    RecordBuilder rec;
    rec.i4s(layer_numbers.first(ncell));
    units().write_record(unit, rec.bytes());
    std::vector<float> picked(ncell);
    // Takes one value per column of cells from the layer named for it. With 50 cells in a layer, c
    // = 12 and layer number 3 read values[2 * 50 + 12], index 112. The range check above keeps
    // this index inside the array.
    for (std::size_t c = 0; c < ncell; ++c)
        picked[c] = values[static_cast<std::size_t>(layer_numbers[c] - 1) * ncell + c];
    write_values(unit, picked);
}

}  // namespace arrayio
