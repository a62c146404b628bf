#pragma once
// Shared set-up of the array-reader tests: an input unit, a listing unit,
// and helpers that build text records and length-marked binary files.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "arrayio/readers.hpp"
#include "platform/binary.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace readers_test {

constexpr int in_unit = 10;
constexpr int listing_unit = 20;
constexpr int data_unit = 30;

inline const std::string title = "    TOP LAYER ELEVATIONS";  // 24 characters

// s padded with blanks (or cut) to n characters.
inline std::string pad(const std::string& s, std::size_t n) {
    std::string out = s.substr(0, std::min(n, s.size()));
    out.resize(n, ' ');
    return out;
}

// A fixed-column control record: unit (I10), value (10 columns), format
// (20 columns), print code (I10).
inline std::string fixed_record(int unit, const std::string& value, const std::string& format, int iprn) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%10d%10s%-20s%10d", unit, value.c_str(), format.c_str(), iprn);
    return buf;
}

// One length-marked record around `payload`.
inline std::string marked(const std::string& payload) {
    std::string s;
    const auto n = static_cast<std::uint32_t>(payload.size());
    char len[4];
    std::memcpy(len, &n, 4);
    s.append(len, 4);
    s += payload;
    s.append(len, 4);
    return s;
}

inline std::string bytes_of(std::span<const std::byte> b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

inline std::string reals(std::vector<float> v) {
    platform::RecordBuilder b;
    b.r4s(v);
    return bytes_of(b.bytes());
}

inline std::string ints(std::vector<std::int32_t> v) {
    platform::RecordBuilder b;
    b.i4s(v);
    return bytes_of(b.bytes());
}

// The 44-byte header of a binary layer-array record.
inline std::string layer_header(int ncol, int nrow, int layer) {
    platform::RecordBuilder b;
    b.i4(1).i4(1).r4(1.0f).r4(1.0f).text("            HEAD", 16).i4(ncol).i4(nrow).i4(layer);
    return bytes_of(b.bytes());
}

// The 36-byte header of a budget term.
inline std::string budget_header(int ncol, int nrow, int nlay) {
    platform::RecordBuilder b;
    b.i4(1).i4(1).text("FLOW RIGHT FACE ", 16).i4(ncol).i4(nrow).i4(nlay);
    return bytes_of(b.bytes());
}

class ReadersTest : public testing_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        arrayio::set_nunopn(91);
        platform::units().open(listing_unit, {"listing.txt", platform::Status::replace});
    }
    void TearDown() override {
        arrayio::set_nunopn(91);
        TempDirTest::TearDown();
    }

    // Writes the input file and connects it to the input unit.
    void input(const std::string& text) {
        testing_support::write_file("input.txt", text);
        platform::units().open(in_unit, {"input.txt", platform::Status::old_file});
    }

    // Connects a text or binary data file to data_unit.
    void data_file(const std::string& content, bool binary) {
        testing_support::write_file("data.bin", content);
        platform::OpenRequest r{"data.bin", platform::Status::old_file,
                                binary ? platform::Form::unformatted : platform::Form::formatted,
                                platform::Access::sequential};
        platform::units().open(data_unit, r);
    }

    // Ends the listing and returns what was written to it.
    std::string listing() {
        platform::units().close(listing_unit);
        return testing_support::read_file("listing.txt");
    }

    // The next line of the input unit (to check where a reader left it).
    std::string next_input_line() { return platform::units().read_line(in_unit); }
};

}  // namespace readers_test
