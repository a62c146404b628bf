#pragma once
// The switches of the prompted-input layer, `keyinp` (eight words, reached by
// other parts of the tracker only through Dialogue::gparam and
// Dialogue::sparam), held by the run's Dialogue (prompted_input.hpp).
#include <array>
#include <cstddef>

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

}  // namespace tracker
