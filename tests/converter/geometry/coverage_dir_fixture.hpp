#pragma once
// A coverage test in a fresh working directory: the screen is a string, the
// listing unit 81 is the file "list.txt".  Helpers spell the fixed-width
// lines of the generate files with the C library's own formatting.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/converter_fixture.hpp"

namespace gridcov_testing {

class CoverageTest : public testing_support::ListingTest {
protected:
    std::ostringstream& screen = screen_out_;
};

using testing_support::contains;
using testing_support::fixed;
using testing_support::int10;

struct XY {
    double x, y;
};

// One polygon of a generate file: ID line with the label point, the ring
// as given, "END"; coordinates F20.d.
inline std::string polygon(long id, XY label, const std::vector<XY>& ring, int d) {
    std::string s = int10(id) + "," + fixed(label.x, 20, d) + "," + fixed(label.y, 20, d) + "\n";
    for (const XY& p : ring) s += fixed(p.x, 20, d) + "," + fixed(p.y, 20, d) + "\n";
    return s + "END\n";
}

// A rectangle from (x0, top) clockwise, closed, with its label point.
inline std::string rectangle(long id, double x0, double x1, double top, double bottom, int d) {
    return polygon(id, {(x0 + x1) / 2, (top + bottom) / 2}, {{x0, top}, {x1, top}, {x1, bottom}, {x0, bottom}, {x0, top}},
                   d);
}

}  // namespace gridcov_testing
