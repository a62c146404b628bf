#pragma once
// Writers of the flow model's result-file layouts (binary and formatted
// layer-array files, cell-by-cell budget files) and the cell-number decoder.
// The writers go through the unit table: on a unit opened for sequential
// unformatted access each record gets its length markers, on a unit opened
// for stream access the same bytes follow one another without them.
//
// Sizes are checked before anything is written: a negative grid size, an
// array smaller than its grid, or (ubdsv3, type 3) a layer number outside
// 1 to nlay stops the run with a message (platform::bad_value).
#include <cstdint>
#include <span>
#include <string_view>

namespace arrayio {

// Cell number -> row, column, layer.
void nd2ijk(int cell, int& row, int& col, int& lay, int nrow, int ncol);

// Binary layer-array file: 44-byte header record, then the layer's values.
void ulasav(std::span<const float> values, std::string_view text, int kstp, int kper,
            float pertim, float totim, int ncol, int nrow, int layer, int unit);
// Formatted layer-array file: header line (header_flag != 0), then each row
// as one write with the row format (its first 20 characters, which is what
// the header line names).
void ulasv2(std::span<const float> values, std::string_view text, int kstp, int kper,
            float pertim, float totim, int ncol, int nrow, int layer, int unit,
            std::string_view row_format, int header_flag);
// Budget terms.  ubudsv writes a full term and lists it on iout whenever
// there is a listing unit (iout > 0, or another number that is connected);
// ubdsv1/ubdsv2/ubdsv3 write compact terms of type 1, 2 (followed by the
// caller's ubdsva entries), 3 or 4 (option 1) and list them when iout > 0;
// ubdsv5 (below) writes type 5.
void ubudsv(int kstp, int kper, std::string_view text, int unit, std::span<const float> values,
            int ncol, int nrow, int nlay, int iout);
void ubdsv1(int kstp, int kper, std::string_view text, int unit, std::span<const float> values,
            int ncol, int nrow, int nlay, int iout, float delt, float pertim, float totim);
void ubdsv2(int kstp, int kper, std::string_view text, int unit, int ncol, int nrow, int nlay,
            int list_length, int iout, float delt, float pertim, float totim);
void ubdsva(int unit, int ncol, int nrow, int col, int row, int lay, float value,
            std::span<const std::int32_t> ibound, int nlay);
void ubdsv3(int kstp, int kper, std::string_view text, int unit, std::span<const float> values,
            std::span<const std::int32_t> layer_numbers, int option, int ncol, int nrow, int nlay,
            int iout, float delt, float pertim, float totim);
// A compact list term with auxiliary values (type 5): header with -nlay,
// second header with type 5, then the value count m (1 + the number of
// auxiliary names), the auxiliary names of 16 characters (one record for all
// of them, none when there are none) and the list length; the caller then
// writes exactly that many entries with ubdsv5_entry, each with m values.
// Listed on iout when iout > 0.
void ubdsv5(int kstp, int kper, std::string_view text, int unit, int ncol, int nrow, int nlay,
            std::span<const std::string_view> aux_names, int list_length, int iout, float delt,
            float pertim, float totim);
// One entry of a type 5 list: the cell number of (col, row, lay) and the
// values (the budget value first, then the auxiliary values), one record.
void ubdsv5_entry(int unit, int ncol, int nrow, int col, int row, int lay, std::span<const float> values);

}  // namespace arrayio
