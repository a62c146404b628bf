#pragma once
// Shared set-up of the array-library tests: a temporary working directory,
// the screen and keyboard redirected to strings, a listing unit, and
// builders of raw-stream result files.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "arrayio/readers.hpp"
#include "platform/binary.hpp"
#include "platform/units.hpp"
#include "support/model_files.hpp"
#include "support/test_support.hpp"

namespace arraylib_test {

constexpr int listing_unit = 20;

inline std::string pad(const std::string& s, std::size_t n) {
    std::string out = s.substr(0, std::min(n, s.size()));
    out.resize(n, ' ');
    return out;
}

// Raw bytes of a result file, built field by field.
class Raw {
public:
    Raw& i4(std::int32_t v) { b_.i4(v); return *this; }
    Raw& r4(float v) { b_.r4(v); return *this; }
    Raw& text(const std::string& s, std::size_t w = 16) { b_.text(s, w); return *this; }
    Raw& r4s(const std::vector<float>& v) { b_.r4s(v); return *this; }
    Raw& i4s(const std::vector<std::int32_t>& v) { b_.i4s(v); return *this; }
    Raw& raw(const Raw& other) {
        const std::string s = other.str();
        b_.text(s, s.size());
        return *this;
    }
    // The 44-byte header of a binary layer-array record.
    Raw& layer_header(int kstp, int kper, const std::string& label, int ncol, int nrow, int layer) {
        return i4(kstp).i4(kper).r4(1.0f).r4(1.0f).text(label).i4(ncol).i4(nrow).i4(layer);
    }
    // The 36-byte header of a budget term.
    Raw& budget_header(int kstp, int kper, const std::string& label, int ncol, int nrow, int nlay) {
        return i4(kstp).i4(kper).text(label).i4(ncol).i4(nrow).i4(nlay);
    }
    // The 16-byte second header of a compact term.
    Raw& compact(int type, float delt = 1.0f, float pertim = 2.5f, float totim = 10.0f) {
        return i4(type).r4(delt).r4(pertim).r4(totim);
    }
    std::string str() const {
        const auto b = b_.bytes();
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }
    void write(const std::string& path) const { testing_support::write_file(path, str()); }

private:
    platform::RecordBuilder b_;
};

class ArrayLibTest : public testing_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        arrayio::set_nunopn(99);
        platform::units().attach_screen(&screen_);
        platform::units().attach_keyboard(&keyboard_);
        platform::units().open(listing_unit, {"listing.txt", platform::Status::replace});
    }
    void TearDown() override {
        arrayio::set_nunopn(91);
        TempDirTest::TearDown();
    }

    // What has gone to the screen so far (and clears it).
    std::string screen() {
        platform::units().flush_all();
        std::string s = screen_.str();
        screen_.str("");
        return s;
    }
    // Ends the listing and returns what was written to it.
    std::string listing() {
        platform::units().close(listing_unit);
        return testing_support::read_file("listing.txt");
    }
    void keyboard(const std::string& text) {
        keyboard_.str(text);
        keyboard_.clear();
    }

private:
    std::ostringstream screen_;
    std::istringstream keyboard_;
};

}  // namespace arraylib_test
