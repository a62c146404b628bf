#pragma once
// The item-definition writer and the coordinate routines that the coverage
// creators share.
#include <span>
#include <string>
#include <string_view>

namespace converter {

// Writes an item-definition file: for every item from `first` to `last`
// (1-based, within the `n` items of the five arrays) one record: the item
// name up to its first blank (at most 16 characters), the width, the output
// width, the type (one character) and the decimals, the first four each
// followed by one comma and the decimals by ten; integers in two columns
// ("**" when they do not fit).  An existing file of that name is deleted
// first.  Returns 0, or 1 after " Abnormal termination of
// Item_Files_Subroutine" (also for a range outside 1..n).
int item_files(std::string& name, int& unit, int first, int last, int n, std::span<const int> decimals,
               std::span<const std::string_view> names, std::span<const int> output_widths,
               std::span<const std::string_view> types, std::span<const int> widths);

// Local coordinates (0 at the west and south faces, 1 at the east and north
// faces) of the grid position (x, y) in cell (column j, row i); x runs from
// the column-1 edge, y from the row-NROW edge, `yl_total` is the sum of all
// DELC.  `delx` holds DELR(1..NCOL) followed by DELC(1..NROW).  A cell
// outside the grid is a programming error (std::out_of_range).
void local_coordinates(int ncol, int nrow, std::span<const float> delx, int j, int i, float x, float y,
                       float yl_total, float& xl, float& yl);

// Turns (x, y) about the origin by `angle` degrees, counter-clockwise for a
// positive angle.
void rotate(float angle, float& x, float& y);

// Where the last n characters of the first word of `text` begin (1-based):
// 1 when that word has at most n characters or the text has no blank.
void chrstr(std::string_view text, int n, int& k);

}  // namespace converter
