#pragma once
// The particle attribute table: MAXPTS rows by MAXATB columns of reals in the
// master array, stored column by column from LCATRB; element (row r,
// column c) is word LCATRB + (c-1)*MAXPTS + (r-1).  The allocators lnsall,
// endall, timall and zotall are declared in coverages.hpp.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace converter::particles {

class AttributeTable {
public:
    // `words` starts at the table's first word; it must hold at least
    // maxpts * maxatb words (std::invalid_argument otherwise).
    AttributeTable(std::span<float> words, int maxpts, int maxatb);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool has_row(std::int64_t row) const { return row >= 1 && row <= rows_; }

    // Element (row, column), both 1-based; std::out_of_range outside the table.
    // (Inline: the coverages reach the table dozens of times per record.)
    float& at(std::int64_t row, int column) { return words_[index(row, column)]; }
    float at(std::int64_t row, int column) const { return words_[index(row, column)]; }

private:
    std::span<float> words_;
    int rows_;
    int columns_;
    std::size_t index(std::int64_t row, int column) const {
        if (!has_row(row) || column < 1 || column > columns_) outside(row, column);
        return static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(rows_) +
               static_cast<std::size_t>(row - 1);
    }
    [[noreturn]] static void outside(std::int64_t row, int column);
};

// The 63 items of the five attribute tables of a particle coverage, in
// record order: start (1-13), last (14-24), present (25-41), final (42-58)
// and cumulative values (59-63).
constexpr int particle_item_count = 63;

// Writes the five item-definition files of a particle coverage
// (startitems, lastitems, presentitems, finalitems, cumitems on units 98
// down to 94) through the framework's item_files; the ROW, COL and LAY items
// take the digit-count widths of the grid.  0, or 1 after item_files' own
// termination line.
int write_particle_item_files(int nlay, int nrow, int ncol);

// A velocity component of at most 1.0E-8 in size becomes 1.0E-8 with its
// sign (+ for 0), a speed of at most 1.0E-8 becomes 1.0E-8, so that the GIS
// never divides by a zero velocity.
inline float floor_component(float v) {
    if (std::fabs(v) <= 1.0e-8f) return v < 0.0f ? -1.0e-8f : 1.0e-8f;
    return v;
}
inline float floor_speed(float v) { return v <= 1.0e-8f ? 1.0e-8f : v; }

}  // namespace converter::particles
