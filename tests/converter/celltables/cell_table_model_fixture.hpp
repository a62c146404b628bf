#pragma once
// A cell-value table test in a fresh working directory: the screen is a
// string, the listing unit 81 is the file "list.txt".  A Model holds the
// grid arrays in grid order (column fastest, then row, then layer) and the
// coverage parameters.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "converter/framework/discretization.hpp"
#include "support/converter_fixture.hpp"

namespace cellcov_testing {

class CellTableTest : public testing_support::ListingTest {
protected:
    std::string screen() const { return screen_out_.str(); }
};

struct Model {
    int nlay = 1, nrow = 1, ncol = 1;
    std::vector<std::int32_t> ibound, laycon, rwcl;
    std::vector<float> values, ztop, zbot, zcon;
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);

    Model(int l, int r, int c) : nlay(l), nrow(r), ncol(c) {
        const std::size_t n = static_cast<std::size_t>(l * r * c);
        ibound.assign(n, 1);
        laycon.assign(static_cast<std::size_t>(l), 0);
        rwcl.assign(2 * static_cast<std::size_t>(r * c), 0);
        values.assign(n, 0.0f);
        ztop.assign(n, 0.0f);
        zbot.assign(n, 0.0f);
        zcon.assign(n, 0.0f);
    }
    // The grid view of the arrays.
    converter::ModelGrid grid() {
        return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .laycon = laycon, .ibound = ibound, .zbot = zbot,
                .ztop = ztop, .zcon = zcon};
    }
    std::size_t at(int j, int i, int k) const {
        return static_cast<std::size_t>(((k - 1) * nrow + (i - 1)) * ncol + (j - 1));
    }
    void view(int orientation, int selection) {
        covpmr[9] = static_cast<float>(orientation);
        covpmr[10] = static_cast<float>(selection);
    }
};

using testing_support::contains;
using testing_support::fixed;
using testing_support::int10;
using testing_support::item;
using testing_support::pad;

// 10 blanks, a class text in 30 columns and I10 fields.
inline std::string class_line(const std::string& text, std::initializer_list<long> numbers) {
    std::string s = std::string(10, ' ') + (text.size() < 30 ? pad(text, 30) : text);
    for (long n : numbers) s += int10(n);
    return s + "\n";
}

}  // namespace cellcov_testing
