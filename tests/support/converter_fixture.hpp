#pragma once
// The set-up shared by the converter's coverage tests: each test runs in a
// fresh working directory, the screen is captured in a string and the
// listing unit 81 is the file "list.txt".  Small helpers spell fixed-width
// fields with the C library's own formatting.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace testing_support {

class ListingTest : public TempDirTest {
protected:
    static constexpr int lu = 81;

    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen_out_);
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
    }
    void TearDown() override {
        TempDirTest::TearDown();
        platform::units().attach_screen(nullptr);
    }
    // Closes the listing unit and returns what was written to it.
    std::string listing() {
        platform::units().close(lu);
        return read_file("list.txt");
    }
    static std::string file(const std::string& name) { return read_file(name); }

    std::ostringstream screen_out_;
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
inline std::string pad(const std::string& s, std::size_t n) {
    return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' ');
}
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An item-definition line with the full 16-character name.
inline std::string item(const std::string& name, int width, int output, char type, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ",%2d,%2d,%c,%2d,,,,,,,,,,\n", width, output, type, decimals);
    return pad(name, 16) + buf;
}

}  // namespace testing_support
