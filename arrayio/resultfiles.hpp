#pragma once
// Writers of the flow model's result-file layouts (binary and formatted
// layer-array files, cell-by-cell budget files) and the cell-number decoder.
// The writers go through the unit table: on a unit opened for sequential
// unformatted access each record gets its length markers, on a unit opened
// for stream access the same bytes follow one another without them.
#include <cstdint>
#include <span>
#include <string_view>

namespace arrayio {

// Cell number -> row, column, layer.
void nd2ijk(int cell, int& row, int& col, int& lay, int nrow, int ncol);

void ulasav(std::span<const float> values, std::string_view text, int kstp, int kper,
            float pertim, float totim, int ncol, int nrow, int layer, int unit);
void ulasv2(std::span<const float> values, std::string_view text, int kstp, int kper,
            float pertim, float totim, int ncol, int nrow, int layer, int unit,
            std::string_view row_format, int header_flag);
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

}  // namespace arrayio
