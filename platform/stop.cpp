/*
 * Ends a run by throwing: the exception unwinds to run_program, which makes an exit status of it
 * and closes the units. Code that stops with a reason has the text written before the throw.
 */
#include "platform/stop.hpp"

#include <cstdio>
#include <exception>

#include "platform/units.hpp"

namespace platform {

void stop_run() { throw RunStop(0, ""); }

void set_stop_reasons_on_screen(bool on) { units().set_stop_reasons_on_screen(on); }
bool stop_reasons_on_screen() { return units().stop_reasons_on_screen(); }

void stop_with_reason(int unit, std::string_view text) {
    UnitTable& u = units();
    const bool to_screen = unit == 0 || unit == screen_unit;
    // An unconnected unit is passed over, so a missing listing does not prevent the stop.
    if (!to_screen && unit > 0 && u.is_connected(unit)) u.write_lines(unit, text);
    if (to_screen || u.stop_reasons_on_screen()) u.write_lines(screen_unit, text);
    stop_run();
}
void io_error(const std::string& message) { throw IoError(message); }
void end_of_file(const std::string& message) { throw EndOfFile(message); }
void bad_value(const std::string& message) { throw BadValue(message); }

int run_program(int (*body)(int, char**), int argc, char** argv) {
    int status = 0;
    try {
        status = body(argc, argv);
    } catch (const RunStop& s) {
        status = s.status();
        if (status != 0 && !s.message().empty()) {
            // Pending output goes out first, so that the error message follows it.
            units().flush_all();
            std::fprintf(stderr, "%s\n", s.what());
        }
    } catch (const std::exception& e) {
        units().flush_all();
        std::fprintf(stderr, "internal error: %s\n", e.what());
        status = 3;
    }
    // Reached after a normal return and after both handlers.
    units().close_all();
    return status;
}

}  // namespace platform
