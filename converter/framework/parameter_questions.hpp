#pragma once
// The dialogue layer of the coverage-parameter menus: the state of one pass
// through the menus, the question protocol shared by every menu (show the
// menu, read one answer, quit on a blank answer or the end of input, help
// pages with pauses, numbers taken from an answer), and the value questions
// that follow the orientation menu (steps 5 to 22 of the sequence that
// `pelpmt` runs).
//
// All questions go to the screen (unit 6) and all answers come from the
// keyboard (unit 5).  An answer is one line of 80 characters, blank-padded,
// a longer line cut at 80.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "converter/framework/coverage_parameters.hpp"

namespace converter::pmt {

constexpr std::size_t answer_width = 80;
constexpr std::size_t label_width = 80;
constexpr int line_count = 16;

// One pass through the menus.  Besides COVPMR it keeps the integers that the
// coverage parameters file takes for its integer lines, the two heads, and
// the 16 line labels (label n belongs to line n of the file).
struct MenuState {
    std::span<float> covpmr;  // COVPMR; slot k is covpmr[k - 1]
    int nrow = 0, ncol = 0, nlay = 0;
    int nper = 0;           // whole part of COVPMR(17)
    int option = 0;         // coverage option 1 to 8 (line 2)
    int suboption = 0;      // tracking mode or cell-by-cell term code (line 1)
    int orientation = 0;    // 0 to 6 (line 10)
    int selection = 0;      // row, column, particle, layer or IBOUND value (line 11)
    int dimension = 0;      // dimension code of options 6 and 7 (line 12)
    int stress_period = 0;  // options 6 to 8 (line 13)
    int sectors = 0;        // option 4 (line 14)
    int time_step = 0;      // other options (line 14)
    float noflow_head = 0.0f;  // line 15
    float dry_head = 0.0f;     // line 16
    std::array<std::string, line_count> labels;

    MenuState();
    float& slot(int k) { return covpmr[static_cast<std::size_t>(k - 1)]; }
    CoverageParameters pmr() const { return CoverageParameters(covpmr); }
    // Label n, always exactly 80 characters.
    const std::string& label(int line) const { return labels[static_cast<std::size_t>(line - 1)]; }
    void set_label(int line, std::string_view text);
    // A vertical profile: along a row, a column or a particle path.
    bool profile() const { return orientation >= 1 && orientation <= 3; }
};

// How a step ends: its question answered (or its values set without a
// question, where the step always applies), nothing asked because the step
// does not apply, a back answer, or a quit.
enum class StepEnd { answered, skipped, back, quit };

// ---- the question protocol ----

enum class ReadResult { answered, failed, ended };
// Reads one answer from the keyboard into `answer` (80 characters).
ReadResult read_answer(std::string& answer);
// The answer is blank throughout.
bool blank_answer(std::string_view answer);
// The whole answer is the letter `c` (followed by blanks only).
bool answer_is(std::string_view answer, char c);
// First character of the answer (a blank for an empty answer).
char first_char(std::string_view answer);

// One screen line; n empty lines and then one line.
void say(std::string_view line);
void say_after(int blank_lines, std::string_view line);
// The rule of the menus: 69 "-".
void say_rule();
// A line of a help page: printed with one leading blank ("" prints an empty
// line).
void help_line(std::string_view text);
// The pause at the end of a help page: reads one line from the keyboard and
// returns it.  The end of input here ends the run with the input layer's
// error report.
std::string help_pause();
// The answer to a help pause asks to leave the help: it begins with Q, q, N
// or n.
bool leaves_help(std::string_view pause_answer);

// Numbers taken from an answer by one free-format read.  A value that the
// read leaves unset (a lone comma or slash) counts as unreadable.
enum class NumberRead { value, unreadable, ended };
NumberRead read_real(std::string_view answer, float& value);
NumberRead read_integer(std::string_view answer, int& value);

// The 16-character header texts of the flow model's result files, by
// cell-by-cell term code (1 to 20; entries 3 and 15 to 20 are empty).
std::string_view arrtxt(int term);

// ---- the value questions ----

// Runs step 5 to 22: sets the step's defaults and, when the step applies,
// asks its question until an answer is accepted.
StepEnd run_value_step(int step, MenuState& s);

}  // namespace converter::pmt
