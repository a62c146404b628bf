/*
 * Asks the user questions and takes the answers from the keyboard or from a response file recorded
 * earlier. kis has to run first: it sets the switches in keyinp_, opens the help files and chooses
 * between the two sources. A keyboard run can write prompts, markers and answers to the response
 * file; a replay reads them from a scratch copy, where strip moves to the next marker and the
 * answer is read from the lines after it. Questions must therefore come in the order in which they
 * were recorded. A bad typed answer is asked again, while a bad replayed one stops the run.
 */
#include "tracker/base/prompted_input.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include "arrayio/readers.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/base/text_helpers.hpp"

namespace tracker {

// An index outside 1 to 8 leaves value as the caller set it, so callers should give it a starting
// value; sparam ignores such an index in the same way.
void Dialogue::gparam(int index, int& value) const {
    if (index >= 1 && index <= 8) value = keyinp_(index);
}

void Dialogue::sparam(int index, int value) {
    if (index >= 1 && index <= 8) keyinp_(index) = value;
}

void Dialogue::set_command_line(int argc, char** argv) {
    std::vector<std::string> args;
    // Counting starts at 1 to leave out the program name. A null argument becomes an empty string,
    // since a std::string cannot be built from a null pointer.
    for (int k = 1; k < argc; ++k) args.emplace_back(argv[k] ? argv[k] : "");
    set_command_line(std::move(args));
}

void Dialogue::set_command_line(std::vector<std::string> args) { command_line_ = std::move(args); }

// ---------------------------------------------------------------------------
// Small helpers.

namespace {

constexpr std::size_t answer_width = 80;

// The result is the first chop(text) characters, so blanks at the front survive; kis has to remove
// them itself from a typed file name.
std::string trim(std::string_view text) {
    return std::string(text.substr(0, static_cast<std::size_t>(chop(text))));
}

std::string cut(std::string text, std::size_t width) {
    if (text.size() > width) text.resize(width);
    return text;
}

// An answer line ready for the word reader: the line cut to 80 characters,
// padded with blanks, plus the one blank that the word reader claims at the
// end (where it also puts its "E" mark for a word that is no number).
std::string word_line(std::string_view text) {
    // The result is 81 characters long whatever the input, so callers may look at line[0] even for
    // an empty answer.
    std::string line(text.substr(0, std::min(text.size(), answer_width)));
    line.resize(answer_width + 1, ' ');
    return line;
}

// An answer fills at most the first 80 characters, so an "E" in the last position can only be the
// word reader's mark and not the end of a long answer.
bool bad_word(const std::string& line) { return line.back() == 'E'; }

// istart and istop are 1-based and inclusive: 3 and 5 select substr(2, 3). Bounds still at their
// starting value of 0 count as a blank word, which callers take to mean that the line has run out.
bool blank_word(const std::string& line, int istart, int istop) {
    if (istart < 1 || istop < istart) return true;
    return chop(std::string_view(line).substr(static_cast<std::size_t>(istart - 1),
                                              static_cast<std::size_t>(istop - istart + 1))) == 0;
}

std::string upper(std::string text) {
    upcase(text);
    return text;
}

void screen(std::string_view line) { platform::units().write_line(platform::screen_unit, line); }

// A free-format line: one blank, then the text.
std::string free_line(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line += ' ';
    line += text;
    return line;
}

// The help label on a line of its own (free-format).
std::string label_line(std::string_view label) { return free_line(trim(label)); }

std::string lines(std::initializer_list<std::string> items) {
    std::string text;
    for (const auto& item : items) text += item + "\n";
    return text;
}

}  // namespace

// Stops the run after writing `text` (lines each ending in '\n') to the
// screen and, when it is connected, the listing.
void Dialogue::stop_with(const std::string& text) const { stop_reported(text, listing_); }

// Reads one answer line from the keyboard or the replay copy.  The end of
// the input is the input layer's error; any other read failure is this
// question's own message and stop.
std::string Dialogue::read_answer(int unit, const std::string& failure) const {
    try {
        return platform::units().read_line(unit);
    } catch (const platform::EndOfFile&) {
        // Handlers are tried in order, so this one stands first and lets the end of the input pass
        // through unchanged.
        throw;
    } catch (const platform::IoError&) {
        // This path returns no value, so it relies on stop_with not coming back.
        stop_with(failure);
    }
}

// The next replayed answer line: lines that begin with "@" are comments, and
// everything from the first "@" on is dropped.
std::string Dialogue::next_replay_line(const std::string& failure) const {
    for (;;) {
        std::string line = cut(read_answer(kv(ki_scratch_unit), failure), answer_width);
        // Only comment lines are passed over. An empty line is returned as it stands, because a
        // blank is a valid recorded answer.
        if (!line.empty() && line[0] == '@') continue;
        const auto at = line.find('@');
        if (at != std::string::npos) line.resize(at);
        return line;
    }
}

// The marker line of a question in the response file.
void Dialogue::write_marker(std::string_view label) const {
    // The leading "@" makes next_replay_line treat the marker as a comment, and the word RESPONSE
    // right after it is what strip looks for. The help label goes in only while help file 1 is
    // open; otherwise ten blanks follow the colon.
    std::string line;
    if (chop(label) > 0 && kv(ki_help_unit_1) > 0)
        line = "@RESPONSE: HELP LABEL = " + trim(label);
    else
        line = std::string("@RESPONSE:").append(10, ' ');
    platform::units().write_line(kv(ki_response_unit), line);
}

namespace {

// "?", "??" or "???" followed only by blanks.
int help_request(std::string_view line) {
    // The match is exact after trailing blanks are dropped, so " ?" or "? 5" is taken as data. The
    // result 0 lets callers use it directly as a condition.
    const std::string t = trim(line);
    if (t == "?") return 1;
    if (t == "??") return 2;
    if (t == "???") return 3;
    return 0;
}

}  // namespace

void Dialogue::answer_help(std::string_view label, int request) {
    const int unit1 = kv(ki_help_unit_1);
    const int unit2 = kv(ki_help_unit_2);
    // Requests 1 and 2 read the short and the longer text of help file 1, and request 3 reads the
    // short text of help file 2. When the file needed is not open, kind 0 makes gethlp say that
    // there is no help.
    if ((request <= 2 && unit1 <= 0) || (request == 3 && unit2 <= 0)) gethlp(label, 0, unit1);
    else if (request == 1) gethlp(label, 1, unit1);
    else if (request == 2) gethlp(label, 2, unit1);
    else gethlp(label, 1, unit2);
}

namespace {

// A help-file header: ":" in column 1, then label word, N1 and N2.
struct HelpHeader {
    // The n1 lines right after the header are the short help, and the n2 lines after those are the
    // further help.
    int n1 = 0;
    int n2 = 0;
};

// Searches from the top of the file each time, so the order of the headers does not matter. On
// success the unit stands at the first help line, where gethlp reads on; when nothing is found it
// stands at the end of the file. A blank label finds nothing, because headers without a label are
// skipped.
std::optional<HelpHeader> find_header(std::string_view label, int unit) {
    auto& u = platform::units();
    u.rewind(unit);
    const std::string wanted = trim(label);
    std::string raw;
    while (u.try_read_line(unit, raw)) {
        if (raw.empty() || raw[0] != ':') continue;
        std::string line = cut(raw, 81);
        // Text is limited to 81 characters so that the 82nd is the blank the word reader needs for
        // its mark. Reading starts in column 2, behind the colon.
        line.resize(82, ' ');
        int icol = 2, istart = 0, istop = 0, n = 0;
        float r = 0.0f;
        arrayio::urword(line, icol, istart, istop, 0, n, r, -1, 0);
        if (blank_word(line, istart, istop)) continue;
        const std::string word = line.substr(static_cast<std::size_t>(istart - 1),
                                             static_cast<std::size_t>(istop - istart + 1));
        if (word != wanted) continue;
        HelpHeader h;
        arrayio::urword(line, icol, istart, istop, 2, h.n1, r, -1, 0);
        if (bad_word(line)) h.n1 = 0;
        arrayio::urword(line, icol, istart, istop, 2, h.n2, r, -1, 0);
        if (bad_word(line)) h.n2 = 0;
        // A count that is missing, negative or no number must end up as 0, which gethlp and ishelp
        // read as no help of that kind. The header ":kis 1 0" gives n1 = 1 and n2 = 0.
        h.n1 = std::max(h.n1, 0);
        h.n2 = std::max(h.n2, 0);
        return h;
    }
    return std::nullopt;
}

// Like the three formats below, this one is compiled on the first call and then reused, since the
// static lives as long as the program.
const platform::Format& fmt_int_limit() {
    static const platform::Format f = platform::Format::compile("(A,I7)");
    return f;
}
const platform::Format& fmt_int_range() {
    static const platform::Format f = platform::Format::compile("(A,I7,A,I7)");
    return f;
}
const platform::Format& fmt_real_limit() {
    static const platform::Format f = platform::Format::compile("(A,G13.6)");
    return f;
}
const platform::Format& fmt_real_range() {
    static const platform::Format f = platform::Format::compile("(A,G13.6,A,G13.6)");
    return f;
}

// The limit message for a value that breaks its limits (lines ending in
// '\n'), or nothing when the value is within them.
template <class T>
std::optional<std::string> limit_message(int limit, T value, T minimum, T maximum) {
    // Limit 1 checks the minimum, 2 the maximum and 3 both; other codes check nothing. The bounds
    // themselves are allowed: with limit 3 and the range 1 to 5, 5 passes and 6 gives a message
    // naming both bounds.
    constexpr bool is_int = std::is_integral_v<T>;
    const platform::Format& one = is_int ? fmt_int_limit() : fmt_real_limit();
    const platform::Format& two = is_int ? fmt_int_range() : fmt_real_range();
    if (limit == 1 && value < minimum)
        return platform::format_text(one, " Enter a value > or =", minimum);
    if (limit == 2 && value > maximum)
        return platform::format_text(one, " Enter a value < or =", maximum);
    if (limit == 3 && (value < minimum || value > maximum))
        return platform::format_text(two, " Enter a value in the range", minimum, " to", maximum);
    return std::nullopt;
}

// After strip found "(?)" in a replayed integer question's marker: the
// choices listed after DISABLED, at most 20.
std::vector<int> disabled_choices(const std::string& marker) {
    std::vector<int> choices;
    std::string line = upper(marker);
    const auto at = line.find("DISABLED");
    if (at == std::string::npos) return choices;
    line = word_line(line);
    // The position found is 0-based and the column is 1-based, and DISABLED has 8 letters. Found
    // at 30, the word fills columns 31 to 38, so reading goes on at column 30 + 9 = 39.
    int icol = static_cast<int>(at) + 9;
    // Stops at the first blank word, or at 20 choices if the line holds more.
    while (choices.size() < 20) {
        int istart = 0, istop = 0, n = 0;
        float r = 0.0f;
        arrayio::urword(line, icol, istart, istop, 2, n, r, -1, 0);
        if (blank_word(line, istart, istop)) break;
        choices.push_back(bad_word(line) ? 0 : n);
    }
    return choices;
}

// Reads the next word of `line` as an integer or a real.
template <class T>
void take_value(std::string& line, int& icol, int& istart, int& istop, T& value) {
    // The type of the value selects the word reader's code, 2 for an integer and 3 for a real, and
    // with it which of iv and rv is handed back. icol moves on, so repeated calls walk along the
    // line.
    constexpr bool is_int = std::is_integral_v<T>;
    const int code = is_int ? 2 : 3;
    int iv = 0;
    float rv = 0.0f;
    arrayio::urword(line, icol, istart, istop, code, iv, rv, -1, 0);
    if constexpr (is_int) value = iv;
    else value = rv;
}

}  // namespace

// Replay: positions the copy on this question's marker.  Returns the marker
// line when the question is to be asked at the keyboard instead.
std::optional<std::string> Dialogue::replay_marker() {
    // When nothing is returned, the copy stands on the line after the marker, which is where
    // next_replay_line has to begin. The prompts are not needed here, as strip shows them itself
    // when the question goes to the keyboard.
    std::string marker;
    std::vector<std::string> prompts;
    int found = 0, nprompt = 0;
    strip(marker, '*', '@', "(?)", prompts, found, nprompt, 100);
    if (found != 0) return marker;
    return std::nullopt;
}

// The answers taken back from the response file during a replay.
template <class T>
void Dialogue::replayed_values(int n, std::span<T> values, int limit, T minimum, T maximum,
                               std::string_view label) {
    constexpr bool is_int = std::is_integral_v<T>;
    const std::string bad =
        lines({free_line(is_int ? " ROUTINE (GETI) : ERROR READING RESPONSE FILE. STOP."
                                : "ROUTINE (GETR) : ERROR READING RESPONSE FILE. STOP."),
               label_line(label)});
    // The index of the first value still wanted. Values may be spread over several lines: for n =
    // 3 and the lines "1 2" and "3", the first line ends with start = 3 and the second fills the
    // last value.
    int start = 1;
    for (;;) {
        std::string line = word_line(next_replay_line(bad));
        int icol = 1;
        int i = start;
        for (; i <= n; ++i) {
            // A comma at the start of the line is refused while the first value is wanted, just as
            // typed_values refuses it at the keyboard.
            if (i == 1 && line[0] == ',') stop_with(bad);
            int istart = 0, istop = 0;
            T value{};
            take_value(line, icol, istart, istop, value);
            if (bad_word(line)) stop_with(bad);
            // The blank word is noticed before anything is stored, so running out of words leaves
            // the remaining values untouched until the next line is read.
            if (blank_word(line, istart, istop)) break;
            values[static_cast<std::size_t>(i - 1)] = value;
        }
        if (i <= n) {
            start = i;
            continue;
        }
        // Limits apply to single values only; with n above 1 they are ignored here and in
        // typed_values.
        if (n == 1 && limit > 0) {
            if (auto message = limit_message<T>(limit, values[0], minimum, maximum)) {
                stop_with(*message +
                          lines({free_line(is_int ? " ROUTINE (GETI) : ERROR READING "
                                                    "RESPONSE FILE. "
                                                  : " ROUTINE (GETR) : ERROR READING "
                                                    "RESPONSE FILE. STOP."),
                                 free_line("                  VALUE OUT OF SPECIFIED "
                                           "RANGE. STOP."),
                                 label_line(label)}));
            }
        }
        return;
    }
}

// The answers typed at the keyboard, recorded when `record`; a choice in
// `disabled` or a value outside the limits is asked again.
template <class T>
void Dialogue::typed_values(int n, std::span<T> values, int limit, T minimum, T maximum,
                            std::string_view label, bool record, const std::vector<int>& disabled) {
    constexpr bool is_int = std::is_integral_v<T>;
    // At the keyboard.
    ishelp(label, kv(ki_help_unit_1), 1);
    // A negative limit keeps the typed lines out of the response file while the marker is still
    // written by get_values. ask_checked uses this to record only values that have passed its
    // check.
    const bool record_lines = record && limit >= 0;
    int start = 1;
    for (;;) {
        const std::string typed = cut(platform::units().read_line(platform::keyboard_unit),
                                      answer_width);
        // Help leaves start alone, so a user may ask for it between two lines of one answer
        // without losing the values already given.
        if (int request = help_request(typed)) {
            answer_help(label, request);
            continue;
        }
        std::string line = word_line(typed);
        int icol = 1;
        int i = start;
        bool again = false;
        for (; i <= n; ++i) {
            int istart = 0, istop = 0;
            T value{};
            // A leading comma never reaches the word reader; the next test treats it like a word
            // that is no number.
            if (!(i == 1 && line[0] == ',')) take_value(line, icol, istart, istop, value);
            if ((i == 1 && line[0] == ',') || bad_word(line)) {
                screen(free_line(" Illegal data entry. Enter the last line again:"));
                screen("");
                // start does not move, so the whole line has to be typed again but earlier lines
                // still count. With four values and the lines "1 2" and "3 x", entry resumes at
                // the third value, and the 3 already stored is overwritten.
                again = true;
                break;
            }
            values[static_cast<std::size_t>(i - 1)] = value;
            if (n == 1) {
                // Only integer questions can have disabled choices; if constexpr keeps the
                // comparison out of the version for reals.
                if constexpr (is_int) {
                    if (std::find(disabled.begin(), disabled.end(), value) != disabled.end()) {
                        static const platform::Format f = platform::Format::compile("(A,I3,A)");
                        platform::write_formatted(platform::screen_unit, f, " Choice", value,
                                                  " is not available. Choose again.");
                        again = true;
                        break;
                    }
                }
                if (limit > 0) {
                    if (auto message = limit_message<T>(limit, value, minimum, maximum)) {
                        platform::units().write_lines(platform::screen_unit, *message);
                        again = true;
                        break;
                    }
                }
            }
            if (blank_word(line, istart, istop)) {
                // A line that gives only some of the values is recorded on its own, and
                // replayed_values later gathers the lines in the same way. An entirely blank line
                // is not recorded.
                if (record_lines && chop(typed) > 0) putstr(typed);
                start = i;
                again = true;
                break;
            }
        }
        if (again) continue;
        // The line is recorded as typed, not rebuilt from the values, and only now that all its
        // values have been accepted.
        if (record_lines && chop(typed) > 0) putstr(typed);
        return;
    }
}

// The shared body of geti and getr.
template <class T>
void Dialogue::get_values(int n, std::span<T> values, int limit, T minimum, T maximum,
                          std::string_view label) {
    constexpr bool is_int = std::is_integral_v<T>;
    // values must have room for n entries, as both readers index it without a check of their own.
    // An n of 0 passes and still uses up one answer line.
    if (n < 0 || static_cast<std::size_t>(n) > values.size())
        throw std::out_of_range("more values asked for than the array holds");

    std::vector<int> disabled;
    bool record = kv(ki_recording) == 1;
    if (kv(ki_interactive) == 0) {
        // This also moves the copy past the marker, so it must come before replayed_values and be
        // called once for each question.
        const auto marker = replay_marker();
        if (marker) {
            // The question goes to the keyboard in the middle of a replay. Choices named after
            // DISABLED in the marker are barred, and the typed answer is not recorded.
            if constexpr (is_int) disabled = disabled_choices(*marker);
            record = false;
        } else {
            replayed_values(n, values, limit, minimum, maximum, label);
            return;
        }
    } else if (record) {
        // The marker has to be in the file ahead of the answer, because a replay reads the answer
        // from the lines after it.
        write_marker(label);
    }
    typed_values(n, values, limit, minimum, maximum, label, record, disabled);
}

// ---------------------------------------------------------------------------
// Prompt lines and the response file.

void Dialogue::pkrmpt(std::string_view text) {
    const std::string t = trim(text);
    // The "*" in column 1 lets strip recognise the line as a prompt. Prompts have to be written
    // before the question is asked, since strip collects them only up to the marker.
    if (kv(ki_recording) == 1) platform::units().write_line(kv(ki_response_unit), "* " + t);
    // kis switches the echo off for a replay, so there prompts appear only when strip sends a
    // question to the keyboard.
    if (kv(ki_echo) == 1) screen(" " + t);
}

void Dialogue::putstr(std::string_view text) {
    if (kv(ki_recording) != 1) return;
    std::string t = trim(text);
    // A blank answer goes out as a line holding one blank. It must take up a line of its own, or a
    // replay would read the next line of the file as the answer.
    if (t.empty()) t.push_back(' ');
    platform::units().write_line(kv(ki_response_unit), t);
}

void Dialogue::putscr(std::string_view text) {
    // This depends on the silent switch and not on the echo, so messages still appear during a
    // replay that does not ask for silence.
    if (kv(ki_silent) != 1) screen(free_line(trim(text)));
}

void Dialogue::cpfile(std::string_view name, int input_unit, int scratch_unit) {
    auto& u = platform::units();
    platform::OpenRequest in;
    in.name = trim(name);
    in.status = platform::Status::old_file;
    // The name must belong to an existing file; a failure to open it ends the run before the
    // scratch copy is made.
    if (u.try_open(input_unit, in) != 0)
        stop_with(lines({free_line("THE FOLLOWING FILE DOES NOT EXIST:"), free_line(trim(name))}));
    platform::OpenRequest scratch;
    scratch.status = platform::Status::scratch;
    u.open(scratch_unit, scratch);
    std::string line;
    while (u.try_read_line(input_unit, line)) u.write_line(scratch_unit, trim(cut(line, 80)));
    u.close(input_unit);
    // Writing leaves the copy at its end, so without the rewind the first strip would find no
    // marker.
    u.rewind(scratch_unit);
}

void Dialogue::strip(std::string& line, char prompt_mark, char marker_mark,
                     std::string_view ask_mark, std::vector<std::string>& prompts, int& found,
                     int& nprompt, int maxlines) {
    found = 0;
    nprompt = 0;
    prompts.clear();
    line.clear();
    auto& u = platform::units();
    const std::string failure =
        lines({free_line(" ROUTINE <STRIP> : ERROR READING RESPONSE FILE. STOP.")});
    // Reads up to and including the next marker. If none turns up within maxlines lines, line
    // stays empty and found stays 0.
    for (int k = 0; k < maxlines; ++k) {
        std::string l;
        bool ok = false;
        try {
            ok = u.try_read_line(kv(ki_scratch_unit), l);
        } catch (const platform::IoError&) {
            // A read error is treated like the end of the file: either one before the marker stops
            // the run.
            ok = false;
        }
        if (!ok) stop_with(failure);
        l = cut(l, 80);
        // Lines that are neither prompts nor markers are passed over, such as answer lines left
        // unread or the title line: "@[PELTRAK" starts with the marker mark but is not followed by
        // RESPONSE.
        if (!l.empty() && l[0] == prompt_mark) {
            if (prompts.size() < 100) prompts.push_back(l.substr(1));
        } else if (!l.empty() && l[0] == marker_mark && l.size() >= 9 &&
                   upper(l.substr(1, 8)) == "RESPONSE") {
            line = l;
            const auto at = l.find(ask_mark);
            // found is a 1-based column, which leaves 0 free to mean that the mark is absent. In
            // "@RESPONSE:(?)" the mark is at offset 10, so found is 11.
            found = at == std::string::npos ? 0 : static_cast<int>(at) + 1;
            break;
        }
    }
    nprompt = static_cast<int>(prompts.size());
    // Without prompt lines there would be nothing to show the user, so the answer is then taken
    // from the file even if the marker carries the ask mark.
    if (nprompt == 0) found = 0;
    if (found == 0) return;
    for (const auto& p : prompts) {
        // Text from the first "@" on is a comment and is not shown. When there is none, find gives
        // npos and min falls back to the full length.
        std::string shown = p.substr(0, std::min(p.size(), p.find('@')));
        screen(free_line(trim(shown)));
    }
}

void Dialogue::namarg(std::string& text) const {
    text.clear();
    if (!command_line_.empty()) text = command_line_[0];
}

void pksrch(int unit, std::string& directory) {
    directory.clear();
    auto& u = platform::units();
    platform::OpenRequest r;
    r.name = "pksearch";
    r.status = platform::Status::old_file;
    // The file is optional: when it cannot be opened or has no line, directory stays empty. Only
    // the first line counts, cut to 132 characters.
    if (u.try_open(unit, r) != 0) return;
    std::string line;
    if (u.try_read_line(unit, line)) directory = trim(cut(line, 132));
    u.close(unit);
}

// ---------------------------------------------------------------------------
// Start-up.

void Dialogue::kis(int response_unit, int scratch_unit, int help_unit_1, int help_unit_2,
                   int listing_unit, std::string& response_name, std::string_view help_path_1,
                   std::string_view help_path_2, std::span<const std::string> banner, int nbanner,
                   std::string_view title) {
    // The command-line argument decides the source of the answers. A blank argument means that the
    // response file is inspected and the user may be asked, "i" goes straight to the keyboard, and
    // anything else names the file to replay. The switches are set first because the calls further
    // down, such as pkrmpt and getstr, already depend on them.
    auto& u = platform::units();
    Keyinp& k = keyinp_;
    listing_ = listing_unit;
    k(ki_interactive) = 1;
    k(ki_recording) = 0;
    k(ki_echo) = 1;
    k(ki_response_unit) = response_unit;
    k(ki_scratch_unit) = scratch_unit;
    k(ki_silent) = 0;
    k(ki_help_unit_1) = help_unit_1;
    // Help file 2 is used only if the caller also gives a unit for help file 1.
    k(ki_help_unit_2) = help_unit_1 > 0 ? help_unit_2 : -1;

    if (help_unit_1 > 0) {
        platform::OpenRequest r;
        r.status = platform::Status::old_file;
        r.name = trim(help_path_1);
        // A help file that cannot be opened is no error: -1 just turns its help off. Help file 2
        // is still tried when help file 1 fails to open.
        if (u.try_open(help_unit_1, r) != 0) k(ki_help_unit_1) = -1;
        r.name = trim(help_path_2);
        if (k(ki_help_unit_2) > 0 && u.try_open(help_unit_2, r) != 0) k(ki_help_unit_2) = -1;
    }

    std::string argument;
    namarg(argument);
    argument = trim(argument);
    const std::string open_failure = lines({free_line("ERROR OPENING RESPONSE FILE. STOP.")});
    // Opens the response file, returns its first line (nothing for an empty
    // file) and closes it again.
    auto first_line = [&]() -> std::optional<std::string> {
        platform::OpenRequest r;
        r.name = trim(response_name);
        r.status = platform::Status::old_file;
        if (u.try_open(response_unit, r) != 0) stop_with(open_failure);
        std::string line;
        const bool read = u.try_read_line(response_unit, line);
        // The unit has to be free again, because cpfile or opnfil opens the same unit later on.
        u.close(response_unit);
        if (!read) return std::nullopt;
        return cut(line, 80);
    };

    if (argument.empty()) {
        if (u.inquire(trim(response_name)).exists) {
            const auto line = first_line();
            if (line && !line->empty() && (*line)[0] == '@') {
                const std::string up = upper(*line);
                // Without an argument, a replay starts unasked only if the first line begins with
                // "@" and contains BATCH. SILENT counts here only together with BATCH, unlike for
                // a file named on the command line.
                if (up.find("BATCH") != std::string::npos) {
                    k(ki_interactive) = 0;
                    if (up.find("SILENT") != std::string::npos) k(ki_silent) = 1;
                }
            }
        }
    } else if (argument != "i" && argument != "I") {
        // This changes the caller's string too, so the caller learns which file is replayed. Names
        // are cut to 20 characters.
        response_name = cut(argument, 20);
        const auto line = first_line();
        // The file named on the command line is the input of this run: it is
        // replayed, and never recorded over, even when its first line does
        // not mark it as a response file.
        k(ki_interactive) = 0;
        if (line && !line->empty() && (*line)[0] == '@' &&
            upper(*line).find("SILENT") != std::string::npos)
            k(ki_silent) = 1;
    }

    // The banner has to wait until the first line of the response file has been examined, since
    // that may have asked for silence.
    if (nbanner == 1 && !banner.empty() && chop(banner[0]) > 0 && k(ki_silent) == 0)
        screen(" " + trim(banner[0]));

    if (k(ki_interactive) == 0) {
        // Recording has to be off because the response unit is only borrowed by cpfile and is
        // closed again when it returns.
        k(ki_recording) = 0;
        k(ki_echo) = 0;
        cpfile(response_name, response_unit, scratch_unit);
        return;
    }

    std::string answer;
    if (argument.empty()) {
        pkrmpt("TO READ INPUT FROM AN EXISTING RESPONSE FILE, ENTER FILE NAME:");
        pkrmpt("( <CR> = ENTER DATA INTERACTIVELY )");
        // Recording is still off and the response file is not open yet, so this question is never
        // recorded. A replay does not miss it, because that path returns before getting here.
        getstr(answer, -1, "kis");
    }
    if (chop(answer) > 0) {
        k(ki_interactive) = 0;
        k(ki_recording) = 0;
        k(ki_echo) = 0;
        std::string name = answer;
        // trim leaves leading blanks in place, and they would otherwise become part of the file
        // name. response_name keeps its value, as only the local name is used.
        name.erase(0, name.find_first_not_of(' '));
        cpfile(name, response_unit, scratch_unit);
        return;
    }
    k(ki_recording) = 1;
    int unit = response_unit;
    opnfil(unit, response_name, 4, listing_unit, 0);
    const std::string t = trim(title);
    // A later run examines this first line for BATCH and SILENT. Its leading "@" and the bracket
    // make both strip and next_replay_line pass over it.
    u.write_line(unit, "@[" + (t.empty() ? std::string(" ") : t) + "]");
}

// ---------------------------------------------------------------------------
// Questions.

void Dialogue::geti(int n, std::span<std::int32_t> values, int limit, int minimum, int maximum,
                    std::string_view label) {
    get_values<std::int32_t>(n, values, limit, minimum, maximum, label);
}

void Dialogue::getr(int n, std::span<float> values, int limit, float minimum, float maximum,
                    std::string_view label) {
    get_values<float>(n, values, limit, minimum, maximum, label);
}

// Asks for n integers until check returns an empty message. check sees all the values at once, so
// it can test them against each other.
void Dialogue::ask_checked(std::span<const std::string_view> prompt, int n,
                           std::span<std::int32_t> values, std::string_view label,
                           const std::function<std::string(std::span<std::int32_t>)>& check) {
    for (std::string_view p : prompt) pkrmpt(p);
    const int recording = kv(ki_recording);
    // The limit of -1 turns off both the range check and the recording of typed lines; prompts and
    // marker are still recorded, and the accepted values follow at the end.
    geti(n, values, -1, 0, 0, label);
    for (;;) {
        const std::string message = check(values);
        if (message.empty()) break;
        auto& u = platform::units();
        // A replay cannot correct its answer, so the run stops. This holds even for a question
        // that was sent to the keyboard, because the interactive switch remains 0 throughout a
        // replay.
        if (kv(ki_interactive) != 1) {
            const std::string text = " " + message + ". RUN STOPPED.";
            const int lst = listing_;
            if (lst > 0 && u.is_connected(lst)) u.write_line(lst, text);
            u.write_line(platform::screen_unit, text);
            platform::stop_run();
        }
        u.write_line(platform::screen_unit, " " + message + ". ENTER THE VALUES AGAIN:");
        // Repeats must not be recorded: a second set of prompts and a second marker would look
        // like a further question and put a later replay out of step.
        sparam(ki_recording, 0);
        for (std::string_view p : prompt) pkrmpt(p);
        geti(n, values, -1, 0, 0, label);
        sparam(ki_recording, recording);
    }
    std::string answer;
    for (int v = 0; v < n; ++v) {
        if (v > 0) answer += ' ';
        answer += std::to_string(values[static_cast<std::size_t>(v)]);
    }
    // One line completes the prompts and marker of the first round; the values 2, 5 and 1 are
    // recorded as "2 5 1". During a replay putstr does nothing.
    putstr(answer);
}

// The text has no full stop because ask_checked adds its own ending. A value of 12 with limits 1
// and 10 gives "= 12 IS OUTSIDE THE GRID (1 TO 10)" after the name.
std::string outside_grid(std::string_view what, int value, int low, int high) {
    return std::string(what) + " = " + std::to_string(value) + " IS OUTSIDE THE GRID (" +
           std::to_string(low) + " TO " + std::to_string(high) + ")";
}

// Takes any text, including a blank one. A negative record leaves the answer out of the response
// file, but the marker is still written while recording is on.
void Dialogue::getstr(std::string& text, int record, std::string_view label) {
    const std::string failure =
        lines({free_line("ROUTINE (GETSTR) : ERROR READING RESPONSE FILE. STOP."),
               label_line(label)});
    bool recording = kv(ki_recording) == 1;
    if (kv(ki_interactive) == 0) {
        if (!replay_marker()) {
            text = trim(next_replay_line(failure));
            return;
        }
        recording = false;
    } else if (recording) {
        write_marker(label);
    }
    ishelp(label, kv(ki_help_unit_1), 1);
    for (;;) {
        const std::string line = cut(read_answer(platform::keyboard_unit, failure), answer_width);
        if (int request = help_request(line)) {
            answer_help(label, request);
            continue;
        }
        text = trim(line);
        if (recording && record >= 0) putstr(text);
        return;
    }
}

void Dialogue::getst2(std::string& text, int record, std::string_view label,
                      std::string_view choice1, std::string_view choice2) {
    const std::string failure =
        lines({free_line("ROUTINE (GETST2) : ERROR READING RESPONSE FILE. STOP.")});
    // Answers are turned to upper case but the choices are not, so callers must pass the choices
    // in upper case or no answer can match.
    const std::string c1 = trim(choice1);
    const std::string c2 = trim(choice2);
    bool recording = kv(ki_recording) == 1;
    if (kv(ki_interactive) == 0) {
        if (!replay_marker()) {
            const std::string answer = trim(upper(next_replay_line(failure)));
            if (answer != c1 && answer != c2)
                stop_with(
                    lines({free_line(" ROUTINE (GETST2) : INVALID CHARACTER RESPONSE. STOP.")}));
            text = answer;
            return;
        }
        recording = false;
    } else if (recording && record >= -1) {
        // With record at 0 or more, marker and answer are both written; at -1 only the marker is,
        // and the caller adds the answer; below -1 neither is.
        write_marker(label);
    }
    ishelp(label, kv(ki_help_unit_1), 1);
    for (;;) {
        const std::string line =
            upper(cut(read_answer(platform::keyboard_unit, failure), answer_width));
        if (int request = help_request(line)) {
            answer_help(label, request);
            continue;
        }
        const std::string answer = trim(line);
        if (answer != c1 && answer != c2) {
            screen(" Enter " + c1 + " or " + c2 + " :");
            continue;
        }
        text = answer;
        if (recording && record >= 0) putstr(answer);
        return;
    }
}

void Dialogue::yesno(std::string_view prompt, int& answer, std::string_view label) {
    pkrmpt(prompt);
    std::string text;
    getst2(text, -1, label, "Y", "N");
    answer = text == "Y" ? 1 : 0;
    // getst2 was told not to record the answer, so it is added here in one fixed form whatever
    // case the user typed. On replay getst2 turns it back to upper case.
    putstr(answer == 1 ? "y" : "n");
}

// Applies the same limit codes and messages as geti to a value the caller already holds; it
// neither asks again nor stops, but sets violated to 1. limr does the same for reals.
void limi(int limit, int value, int minimum, int maximum, int& violated) {
    violated = 0;
    if (auto message = limit_message<int>(limit, value, minimum, maximum)) {
        platform::units().write_lines(platform::screen_unit, *message);
        violated = 1;
    }
}

void limr(int limit, float value, float minimum, float maximum, int& violated) {
    violated = 0;
    if (auto message = limit_message<float>(limit, value, minimum, maximum)) {
        platform::units().write_lines(platform::screen_unit, *message);
        violated = 1;
    }
}

// ---------------------------------------------------------------------------
// Help.

void Dialogue::gethlp(std::string_view label, int kind, int unit) {
    if (unit <= 0 || kind == 0) {
        screen(free_line("No help available."));
        return;
    }
    const auto header = find_header(label, unit);
    const std::string none = free_line("No help available for this item.");
    if (!header) {
        screen(none);
        return;
    }
    auto& u = platform::units();
    auto show = [&](int count) {
        std::string line;
        for (int k = 0; k < count; ++k) {
            if (!u.try_read_line(unit, line)) return false;
            // At most 78 characters are shown, which with the blank that free_line puts in front
            // makes 79 columns.
            screen(free_line(trim(cut(line, 78))));
        }
        return true;
    };
    // Skips lines without showing them: for a header with counts 2 and 3, kind 2 passes over the 2
    // short lines and then shows the next 3.
    auto pass = [&](int count) {
        std::string line;
        for (int k = 0; k < count; ++k)
            if (!u.try_read_line(unit, line)) return false;
        return true;
    };
    if (kind == 1) {
        if (header->n1 == 0) {
            screen(none);
            return;
        }
        // If the file ends before the promised number of lines, what was read stays on the screen
        // and the closing reminder is left out.
        if (!show(header->n1)) return;
        // ishelp searches help file 1 again from the top and so loses the place in it; it can be
        // called only once the text has been read.
        ishelp(label, kv(ki_help_unit_1), 2);
        screen(free_line(" --> ENTER A RESPONSE:"));
        return;
    }
    if (kind == 2) {
        if (header->n2 == 0) {
            screen(none);
            return;
        }
        if (!pass(header->n1) || !show(header->n2)) return;
        screen(free_line(" --> ENTER A RESPONSE:"));
    }
}

void ishelp(std::string_view label, int unit, int kind) {
    // A closed help file has unit -1, so callers may call this without checking first.
    if (unit <= 0) return;
    const auto header = find_header(label, unit);
    if (!header) {
        platform::units().rewind(unit);
        return;
    }
    // Kind 1 offers the short help and kind 2 the further help, each only if the header counts
    // lines for it, so the user is not pointed to help that is missing.
    if (kind == 1 && header->n1 > 0) screen(free_line(" [ ? = Help ]"));
    if (kind == 2 && header->n2 > 0) screen(free_line(" [ ?? = More Help ]"));
}

}  // namespace tracker
