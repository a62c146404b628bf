/*
 * Stores the command line before start_up runs, then passes what start_up filled in to driver,
 * returning 0 once driver returns.
 */
#include "tracker/engine/program.hpp"

#include "tracker/engine/driver.hpp"
#include "tracker/setup/prompt_state.hpp"
#include "tracker/setup/startup.hpp"

namespace tracker {

int peltrak_program(int argc, char** argv) {
    set_command_line(argc, argv);
    StartupResult result;
    start_up(result);
    driver(result.layout, result.iunit, result.hdry, result.hnoflo, result.version);
    return 0;
}

}  // namespace tracker
