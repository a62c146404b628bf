#pragma once
// A coverage test in a fresh working directory: the screen is a string, the
// listing unit 81 is the file "list.txt".  Helpers spell the fixed-width
// lines of the generate files with the C library's own formatting.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace gridcov_testing {

class CoverageTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;

    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen);
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
    }
    void TearDown() override {
        TempDirTest::TearDown();
        platform::units().attach_screen(nullptr);
    }
    std::string listing() {
        platform::units().close(lu);
        return testing_support::read_file("list.txt");
    }
    static std::string file(const std::string& name) { return testing_support::read_file(name); }

    std::ostringstream screen;
};

inline std::string fixed(double v, int w, int d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
    return buf;
}
inline std::string int10(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10ld", v);
    return buf;
}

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

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace gridcov_testing
