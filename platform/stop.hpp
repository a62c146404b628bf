#pragma once
// How a run ends.  Every stop goes through one exception type so that each
// program's main can finish cleanly (flush and close files, set the exit
// status) and so that tests and fuzzers can observe a stop and its message.
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A stop of the run.  status 0 is a stop that the program takes itself
// (its message, if any, has already gone to the listing or the screen);
// a non-zero status is a runtime-error report of the input/output layer,
// whose message has not been written anywhere yet.
class RunStop : public std::runtime_error {
public:
    RunStop(int status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    int status() const noexcept { return status_; }
    std::string message() const { return what(); }

private:
    int status_;
};

// Runtime-error reports of the input/output layer.  They derive from RunStop
// so that an unhandled one ends the run with a non-zero status; a reader that
// expects the end of a file catches EndOfFile.
class IoError : public RunStop {
public:
    explicit IoError(const std::string& message, int status = 2) : RunStop(status, message) {}
};
class EndOfFile : public IoError {
public:
    explicit EndOfFile(const std::string& message) : IoError(message) {}
};
class BadValue : public IoError {
public:
    explicit BadValue(const std::string& message) : IoError(message) {}
};

// A stop the program takes itself (exit status 0).
[[noreturn]] void stop_run();

// The reason of a stop.  stop_with_reason writes `text` (one or more lines)
// to `unit` when that unit is connected (unit 0 or 6: the screen), and to the
// screen as well when the program has asked for every reason on both; then
// it stops the run.  A program that reports each stop in its listing and on
// the screen sets that once at start; the shared readers then need not know
// which program runs them.  The choice is kept in the unit table.
void set_stop_reasons_on_screen(bool on);
bool stop_reasons_on_screen();
[[noreturn]] void stop_with_reason(int unit, std::string_view text);
// Runtime-error reports.
[[noreturn]] void io_error(const std::string& message);
[[noreturn]] void end_of_file(const std::string& message);
[[noreturn]] void bad_value(const std::string& message);

// Runs a program body: catches a RunStop, writes the message of a runtime
// error to the screen, closes every unit and returns the exit status.
int run_program(int (*body)(int, char**), int argc, char** argv);

}  // namespace platform
