// The particle tracker `peltrak`.
#include "arrayio/readers.hpp"
#include "platform/stop.hpp"
#include "tracker/run/program.hpp"

int main(int argc, char** argv) {
    // An OPEN/CLOSE array file is read on the name-file unit, free by then.
    arrayio::set_nunopn(91);
    return platform::run_program(tracker::peltrak_program, argc, argv);
}
