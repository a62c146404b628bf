#pragma once
// A temporary working directory with the keyboard and screen redirected to
// strings and the prompted-input state reset.
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"

namespace prompts_test {

inline const std::string kTitle = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";

class PromptTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;
    // The dialogue of that run.
    tracker::Dialogue& dlg() { return run_->dialogue; }

    void SetUp() override {
        TempDirTest::SetUp();
        run_.emplace();
        run_->idat1.iulist = 97;
        platform::units().attach_screen(&screen_);
        keyboard("");
    }
    void TearDown() override {
        platform::units().close(85);
        platform::units().close(86);
        platform::units().close(87);
        platform::units().close(89);
        TempDirTest::TearDown();
        run_.reset();
    }

    void keyboard(const std::string& text) {
        keyboard_.str(text);
        keyboard_.clear();
        platform::units().attach_keyboard(&keyboard_);
    }
    // The screen output so far, cleared.
    std::string screen() {
        std::string s = screen_.str();
        screen_.str("");
        return s;
    }
    // kis with the program's own units and names, as the main program calls it.
    void start(std::vector<std::string> args, bool banner = false) {
        dlg().set_command_line(std::move(args));
        std::string name = "pltrk.rsp";
        const std::vector<std::string> lines{kTitle};
        dlg().kis(85, 86, 87, 89, 97, name, "pltrk.hlp", "pltrk.shp", lines, banner ? 1 : 0,
                  kTitle);
        response_name_ = name;
    }
    // Ends the run's units (as the end of the program does) so files can be read.
    void finish() {
        platform::units().close_all();
    }

    std::istringstream keyboard_;
    std::ostringstream screen_;
    std::string response_name_;
};

}  // namespace prompts_test
