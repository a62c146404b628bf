#pragma once
// The prompted-input layer: every question of the tracker goes through it.
//
// In a keyboard run the answers are recorded, with the prompt lines and one
// marker line per question, into a response file; a replay run takes them
// back from a scratch copy of such a file.  A marker line edited to hold
// "(?)" asks that question at the keyboard again during a replay.  At the
// keyboard "?", "??" and "???" show help from the two help files.
//
// Response-file layout, one line each:
//   @[title]                                   title line (BATCH, SILENT added by hand)
//   * prompt text                              per prompt line of a question
//   @RESPONSE: HELP LABEL = label              or "@RESPONSE:" padded to 20 columns
//   answer                                     as typed, trimmed
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tracker/base/prompt_state.hpp"

namespace tracker {

// Reads the help directory from the first line of the file "pksearch" on
// `unit`; blank when the file is missing or empty.
void pksrch(int unit, std::string& directory);

// The message of Dialogue::ask_checked for an index outside the grid:
// "<what> = <value> IS OUTSIDE THE GRID (<low> TO <high>)".
std::string outside_grid(std::string_view what, int value, int low, int high);

// Limit checks: violated := 1 after writing the limit message to the screen.
void limi(int limit, int value, int minimum, int maximum, int& violated);
void limr(int limit, float value, float minimum, float maximum, int& violated);

// Tells on the screen that help of that kind exists for the label.
void ishelp(std::string_view label, int unit, int kind);

// The dialogue of one run: the switches `keyinp`, the help directory, the
// program's command line and the listing unit that its stops report to.  A
// new Dialogue starts with every switch zero, the directory blank and no
// command line.
class Dialogue {
public:
    Keyinp& keyinp() { return keyinp_; }
    const Keyinp& keyinp() const { return keyinp_; }
    // The help-file directory (up to 132 characters; blank: working directory).
    std::string& fildir() { return fildir_; }
    // The command-line arguments after the program name; the main program
    // sets them once before start-up.
    void set_command_line(int argc, char** argv);
    void set_command_line(std::vector<std::string> args);
    const std::vector<std::string>& command_line() const { return command_line_; }
    // The listing unit that a stop of the dialogue writes its reason to
    // (besides the screen) when it is connected; kis sets it, start-up again
    // when the name file names another listing.
    void set_listing(int unit) { listing_ = unit; }
    int listing() const { return listing_; }

    // Start-up of the layer: chooses keyboard input with recording or replay.
    // response_name (up to 20 characters) may be replaced by the command-line
    // argument.  banner: the banner lines (nbanner of them); title: the
    // response-file title.
    void kis(int response_unit, int scratch_unit, int help_unit_1, int help_unit_2,
             int listing_unit, std::string& response_name, std::string_view help_path_1,
             std::string_view help_path_2, std::span<const std::string> banner, int nbanner,
             std::string_view title);

    // Shows (when echo is on) and records (when recording) one prompt line.
    void pkrmpt(std::string_view text);
    // Records one answer line (trimmed, at least one character) when recording.
    void putstr(std::string_view text);
    // Writes one line to the screen unless silent.
    void putscr(std::string_view text);

    // Copies the named existing text file, line by line trimmed, to a scratch
    // file on scratch_unit and rewinds it.
    void cpfile(std::string_view name, int input_unit, int scratch_unit);

    // keyinp(index) for an index from 1 to 8; any other index leaves value alone.
    void gparam(int index, int& value) const;
    // keyinp(index) := value for 1 to 8; any other index does nothing.
    void sparam(int index, int value);

    // Replay: positions the scratch copy on the next marker line, left in
    // `line`.  The prompt lines met on the way go to `prompts` (nprompt of
    // them).  found: the 1-based position of `ask_mark` ("(?)") in the
    // marker, 0 when absent or when no prompt line preceded the marker; when
    // not 0 the prompts are shown.
    void strip(std::string& line, char prompt_mark, char marker_mark, std::string_view ask_mark,
               std::vector<std::string>& prompts, int& found, int& nprompt, int maxlines);

    // The first command-line argument, or blank when there is none.
    void namarg(std::string& text) const;

    // Questions.  limit: 0 none, 1 value >= minimum, 2 value <= maximum, 3
    // both (applied when n is 1); a negative limit mode applies none and
    // keeps the answer out of the response file.  values must hold at least
    // n elements.
    void geti(int n, std::span<std::int32_t> values, int limit, int minimum, int maximum,
              std::string_view label);
    void getr(int n, std::span<float> values, int limit, float minimum, float maximum,
              std::string_view label);
    // One line of text, case kept, trailing blanks removed.  record < 0 keeps
    // the answer out of the response file.
    void getstr(std::string& text, int record, std::string_view label);
    // One of two one-word choices, upper-cased.  record < 0 keeps the answer
    // out of the response file; below -1 the marker line as well.
    void getst2(std::string& text, int record, std::string_view label, std::string_view choice1,
                std::string_view choice2);
    // A yes/no question: answer 1 for Y, 0 for N; records "y" or "n".
    void yesno(std::string_view prompt, int& answer, std::string_view label);

    // Asks n integers without limits and checks them: `check` may correct
    // them in place and returns a message for values that cannot be used, or
    // an empty text.  At the keyboard such values are asked again, and only
    // the good answer is recorded (so that a replay stays in step); a
    // replayed bad value stops the run with the message on the listing and
    // the screen.
    void ask_checked(std::span<const std::string_view> prompt, int n,
                     std::span<std::int32_t> values, std::string_view label,
                     const std::function<std::string(std::span<std::int32_t>)>& check);

    // Help.  kind 0 no help, 1 short help, 2 more help, from the help file on
    // `unit` (negative: not open).
    void gethlp(std::string_view label, int kind, int unit);

private:
    int kv(int word) const { return keyinp_(word); }
    [[noreturn]] void stop_with(const std::string& text) const;
    std::string read_answer(int unit, const std::string& failure) const;
    std::string next_replay_line(const std::string& failure) const;
    void write_marker(std::string_view label) const;
    void answer_help(std::string_view label, int request);
    std::optional<std::string> replay_marker();
    template <class T>
    void replayed_values(int n, std::span<T> values, int limit, T minimum, T maximum,
                         std::string_view label);
    template <class T>
    void typed_values(int n, std::span<T> values, int limit, T minimum, T maximum,
                      std::string_view label, bool record, const std::vector<int>& disabled);
    template <class T>
    void get_values(int n, std::span<T> values, int limit, T minimum, T maximum,
                    std::string_view label);

    Keyinp keyinp_;
    std::string fildir_;
    std::vector<std::string> command_line_;
    int listing_ = 0;
};

}  // namespace tracker
