#pragma once
// The particle attribute table: MAXPTS rows by MAXATB columns of reals in the
// master array, stored column by column from LCATRB; element (row r,
// column c) is word LCATRB + (c-1)*MAXPTS + (r-1).  The allocators lnsall,
// endall, timall and zotall are declared in coverages.hpp.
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
    float& at(std::int64_t row, int column);
    float at(std::int64_t row, int column) const;

private:
    std::span<float> words_;
    int rows_;
    int columns_;
    std::size_t index(std::int64_t row, int column) const;
};

}  // namespace converter::particles
