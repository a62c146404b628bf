#pragma once
// A converter test in a fresh working directory: the screen and keyboard are
// strings, the listing unit 81 is the file "list.txt".
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "converter/framework/master_array.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace converter_testing {

class ConverterTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;

    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen);
        platform::units().attach_keyboard(&keyboard);
    }
    void open_listing() {
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
    }
    // The listing written so far (the unit is closed).
    std::string listing() {
        platform::units().close(lu);
        return testing_support::read_file("list.txt");
    }
    void type(const std::string& text) { keyboard.str(text); keyboard.clear(); }

    std::ostringstream screen;
    std::istringstream keyboard;
};

// n empty lines.
inline std::string blank_lines(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }
// A rule of 10 blanks and 85 times c.
inline std::string rule(char c = '-') { return std::string(10, ' ') + std::string(85, c) + "\n"; }
// The module banner of the converter's modules.
inline std::string banner(const std::string& title, int column, int before, int after) {
    return blank_lines(before) + rule() + std::string(40, ' ') + "KORVELIN GIS OUTPUT PACKAGE\n" + rule() +
           std::string(40, ' ') + "VERSION 1.00, DECEMBER 2026\n" + rule('*') + rule() +
           std::string(static_cast<std::size_t>(column - 1), ' ') + title + "\n" + rule('=') + blank_lines(after);
}

}  // namespace converter_testing
