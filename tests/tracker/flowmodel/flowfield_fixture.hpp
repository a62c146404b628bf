#pragma once
// Shared set-up of the flow-field tests: a listing file on unit 97, the
// screen redirected to a string, and helpers that open the model files the
// tests write.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "support/model_files.hpp"
#include "support/test_support.hpp"
#include "tracker/base/run_state.hpp"

namespace flowfield_test {

constexpr int listing_unit = 97;

class FlowFieldTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;

    void SetUp() override {
        TempDirTest::SetUp();
        run_.emplace();
        run_->idat1.iulist = listing_unit;
        platform::OpenRequest req;
        req.name = "summary.pel";
        req.status = platform::Status::replace;
        platform::units().open(listing_unit, req);
        platform::units().attach_screen(&screen_);
    }
    void TearDown() override {
        platform::units().attach_screen(nullptr);
        TempDirTest::TearDown();
    }

    std::string screen() {
        std::string s = screen_.str();
        screen_.str("");
        return s;
    }
    // The listing written so far; later calls return only what was added.
    std::string listing() {
        platform::units().flush_all();
        const std::string all = testing_support::read_file("summary.pel");
        std::string added = all.substr(std::min(seen_, all.size()));
        seen_ = all.size();
        return added;
    }

    // Writes a text file and opens it for reading on `unit`.
    static void open_text(int unit, const std::string& name, const std::string& content) {
        testing_support::write_file(name, content);
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::old_file;
        platform::units().open(unit, req);
    }
    static void open_budget(int unit, const std::string& name) {
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::old_file;
        req.form = platform::Form::unformatted;
        platform::units().open(unit, req);
    }

private:
    std::ostringstream screen_;
    std::size_t seen_ = 0;
};

}  // namespace flowfield_test
