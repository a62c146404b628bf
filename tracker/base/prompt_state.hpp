#pragma once
// State of the prompted-input layer, held by the run object (run_state.hpp):
// `keyinp` (eight words, reached by other parts of the tracker only through
// gparam and sparam), the help directory `fildir`, and the program's command
// line.
#include <array>
#include <string>
#include <vector>

namespace tracker {

// 1-based word numbers of `keyinp`.
enum KeyinpWord : int {
    ki_interactive = 1,  // 1 answers from the keyboard, 0 replayed
    ki_recording = 2,    // 1 while a response file is being written
    ki_echo = 3,         // 1 to show prompt lines on the screen
    ki_response_unit = 4,
    ki_scratch_unit = 5, // scratch copy of a replayed response file
    ki_silent = 6,       // 1 when the replayed file asks for silence
    ki_help_unit_1 = 7,  // -1 when help file 1 is not open
    ki_help_unit_2 = 8,  // -1 when help file 2 is not open
};

struct Keyinp {
    std::array<int, 8> words{};
    int& operator()(int word) { return words.at(static_cast<std::size_t>(word - 1)); }
    int operator()(int word) const { return words.at(static_cast<std::size_t>(word - 1)); }
};

struct PromptState {
    Keyinp keyinp;
    // The help-file directory (up to 132 characters; blank: working directory).
    std::string fildir;
    // The program's command-line arguments after the program name.
    std::vector<std::string> command_line;
};

// The prompted-input state of the run in progress.
Keyinp& keyinp();
// The help-file directory (up to 132 characters; blank: working directory).
std::string& fildir();

// The command-line arguments of the run in progress; the main program sets
// them once before start-up.
void set_command_line(int argc, char** argv);
void set_command_line(std::vector<std::string> args);
const std::vector<std::string>& command_line();

}  // namespace tracker
