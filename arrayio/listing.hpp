#pragma once
// Listing echo of layer arrays: the column-number ruler and the real and
// integer print layouts selected by a print code.
#include <cstdint>
#include <span>
#include <string_view>

namespace arrayio {

// Echoes one real layer (values column fastest, ncol x nrow) to the listing
// unit with the layout of print code iprn (below 1 or above 18: 12).  A
// non-zero layer writes the title line (layer < 0: cross section).
void ulaprw(std::span<const float> values, std::string_view text, int kstp, int kper,
            int ncol, int nrow, int layer, int iprn, int iout);

// Writes the column-number ruler for labels first..last: a blank line, the
// label lines (none when the ruler would be wider than 130 columns) and the
// line of dots.  Numbers of 1000 and more are right-aligned in their slot,
// keeping their last digits when the slot is narrower.
void ucolno(int first, int last, int leading_spaces, int labels_per_line, int label_width, int iout);

// Echoes one real layer in vertical strips (not called by either program).
void ulaprs(std::span<const float> values, std::string_view text, int kstp, int kper,
            int ncol, int nrow, int layer, int iprn, int iout);

// The integer echo of u2dint: ruler and rows with the integer layout of
// print code iprn (0 or above 9: 6; negative: nothing).
void print_int_layer(std::span<const std::int32_t> values, int ncol, int nrow, int iprn, int iout);

}  // namespace arrayio
