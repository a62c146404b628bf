/*
 * Gives table tests a temporary directory, a captured screen and a listing file, with grid arrays
 * and text builders for the expected output. SetUp attaches the screen stream and opens the
 * listing unit before the test body runs; the code under test writes through the shared unit
 * table, and the body reads the results back through the fixture. Reading the listing closes its
 * unit first, so it belongs after the last call that writes there. The text builders keep no
 * state.
 */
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

#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace cellcov_testing {

class CellTableTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;

    void SetUp() override {
        TempDirTest::SetUp();
        // The unit table is given a pointer to a member of this fixture, so TearDown has to detach
        // it before the object goes away.
        platform::units().attach_screen(&screen_);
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
    std::string screen() const { return screen_.str(); }
    static std::string file(const std::string& name) { return testing_support::read_file(name); }

private:
    std::ostringstream screen_;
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
    std::size_t at(int j, int i, int k) const {
        // Layer, row and column count from 1. With nrow 2 and ncol 3, at(2, 1, 2) gives (1 * 2 +
        // 0) * 3 + 1 = 7.
        return static_cast<std::size_t>(((k - 1) * nrow + (i - 1)) * ncol + (j - 1));
    }
    void view(int orientation, int selection) {
        covpmr[9] = static_cast<float>(orientation);
        covpmr[10] = static_cast<float>(selection);
    }
};

inline std::string fixed(double v, int w, int d) {
    char buf[64];
    // The width is a minimum: a longer number widens the text and is not cut.
    std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
    return buf;
}
inline std::string int10(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10ld", v);
    return buf;
}
// Cuts as well as fills, so the result has exactly n characters.
inline std::string pad(const std::string& s, std::size_t n) { return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' '); }
inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// 10 blanks, a class text in 30 columns and I10 fields.
inline std::string class_line(const std::string& text, std::initializer_list<long> numbers) {
    // A text of 30 characters or more stays whole, where pad would cut it, and pushes the numbers
    // to the right.
    std::string s = std::string(10, ' ') + (text.size() < 30 ? pad(text, 30) : text);
    for (long n : numbers) s += int10(n);
    return s + "\n";
}

// An item-definition line with the full 16-character name.
inline std::string item(const std::string& name, int width, int output, char type, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, ",%2d,%2d,%c,%2d,,,,,,,,,,\n", width, output, type, decimals);
    return pad(name, 16) + buf;
}

}  // namespace cellcov_testing
