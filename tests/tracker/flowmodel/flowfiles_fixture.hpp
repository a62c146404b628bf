/*
 * Expected texts are compared word for word with what a reader leaves in the listing file or on
 * the screen, so both are captured here and handed back as strings. SetUp has to run before a
 * reader is called, because it connects the listing and the two string streams to the shared
 * platform::units() table that the helpers also use. A test builds its input with the record
 * builders, connects it with one of the open helpers, runs the reader, and hands the resulting
 * optional stop to one of the two expect helpers.
 */
#pragma once
// Shared set-up of the flow-file tests: a listing file on unit 97, the
// screen and keyboard redirected to strings, and helpers that write
// hand-made unformatted records.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/binary.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "support/model_files.hpp"
#include "support/test_support.hpp"

namespace flowfiles_test {

// The numbers 30 and 31 appear inside expected messages, such as "ON UNIT  30 STOP.", so changing
// a unit means changing those strings too.
constexpr int budget_unit = 30;
constexpr int head_unit = 31;
constexpr int cbf_unit = 90;
constexpr int listing_unit = 97;

class FlowFileTest : public testing_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        platform::OpenRequest req;
        req.name = "listing.txt";
        req.status = platform::Status::replace;
        platform::units().open(listing_unit, req);
        platform::units().attach_screen(&screen_);
        // With no text attached, a read from the keyboard meets end of input until a test supplies
        // an answer.
        keyboard("");
    }

    void keyboard(const std::string& text) {
        keyboard_.str(text);
        // An earlier read may have left the end-of-input flag set; without this reset the new text
        // could not be read.
        keyboard_.clear();
        platform::units().attach_keyboard(&keyboard_);
    }
    // Hands over what was written since the last call and empties the buffer, so successive checks
    // don't see each other's output.
    std::string screen() {
        std::string s = screen_.str();
        screen_.str("");
        return s;
    }
    std::string listing() {
        // The unit stays open, so output still held in its buffer has to reach the file before the
        // file is read.
        platform::units().flush_all();
        return testing_support::read_file("listing.txt");
    }

    // Opens a binary file for reading in the given framing.
    static void open_binary(int unit, const std::string& name, testing_support::Framing framing) {
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::old_file;
        req.form = platform::Form::unformatted;
        req.access = framing == testing_support::Framing::records ? platform::Access::sequential
                                                                  : platform::Access::stream;
        platform::units().open(unit, req);
    }
    static void open_text(int unit, const std::string& name) {
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::old_file;
        platform::units().open(unit, req);
    }

    // Writes a file of length-marked records, each given as a builder.
    static void write_records(const std::string& name, const std::vector<platform::RecordBuilder>& recs) {
        constexpr int unit = 40;
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::replace;
        req.form = platform::Form::unformatted;
        platform::units().open(unit, req);
        for (const auto& r : recs) platform::units().write_record(unit, r.bytes());
        // Closing here lets the caller connect the finished file again under the unit its reader
        // uses.
        platform::units().close(unit);
    }

    // A stop of the run taken by the program itself (exit status 0).
    static void expect_program_stop(const std::optional<platform::RunStop>& s) {
        // A failed ASSERT returns from this helper only, which protects the dereference below but
        // lets the calling test go on.
        ASSERT_TRUE(s.has_value()) << "the run did not stop";
        EXPECT_EQ(s->status(), 0) << s->message();
    }
    // A runtime-error report of the input layer (non-zero status).
    static void expect_input_error(const std::optional<platform::RunStop>& s) {
        ASSERT_TRUE(s.has_value()) << "the run did not stop";
        EXPECT_NE(s->status(), 0) << s->message();
    }

private:
    std::ostringstream screen_;
    std::istringstream keyboard_;
};

// Budget header records.
inline platform::RecordBuilder budget_header(int kstp, int kper, const std::string& text, int nc, int nr,
                                             int nl) {
    platform::RecordBuilder b;
    // The record takes 4 + 4 + 16 + 12 = 36 bytes, the length the marker tests rely on. A negative
    // nl announces that a second header record follows.
    b.i4(kstp).i4(kper).text(text, 16).i4(nc).i4(nr).i4(nl);
    return b;
}
inline platform::RecordBuilder second_header(int type, float delt = 1.0f, float pertim = 1.0f,
                                             float totim = 1.0f) {
    platform::RecordBuilder b;
    b.i4(type).r4(delt).r4(pertim).r4(totim);
    return b;
}
inline platform::RecordBuilder ints(std::vector<std::int32_t> v) {
    platform::RecordBuilder b;
    b.i4s(v);
    return b;
}
inline platform::RecordBuilder reals(std::vector<float> v) {
    platform::RecordBuilder b;
    b.r4s(v);
    return b;
}

}  // namespace flowfiles_test
