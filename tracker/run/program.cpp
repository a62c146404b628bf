#include "tracker/run/program.hpp"

#include <string>

#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tracker/run/driver.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

namespace tracker {

namespace {

// Every file of the run is closed, and a file whose last data could not be
// written (a full disk, a file-size limit) turns an end that would report
// success into the input layer's error, naming the file.
void close_every_file() {
    const std::string problem = platform::units().close_all_checked();
    if (!problem.empty()) platform::io_error(problem);
}

}  // namespace

int peltrak_program(int argc, char** argv) {
    // Every stop writes its reason to the listing and to the screen (for
    // this run only: a test may run other programs in the same process).
    struct ReasonsOnScreen {
        ReasonsOnScreen() { platform::set_stop_reasons_on_screen(true); }
        ~ReasonsOnScreen() { platform::set_stop_reasons_on_screen(false); }
    } reasons_on_screen;
    // Every call is a run of its own.
    RunContext run;
    run.dialogue.set_command_line(argc, argv);
    try {
        StartupResult result;
        start_up(run, result);
        driver(run, result);
    } catch (const platform::RunStop& s) {
        if (s.status() == 0) close_every_file();
        throw;
    }
    close_every_file();
    return 0;
}

}  // namespace tracker
