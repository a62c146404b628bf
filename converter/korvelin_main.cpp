// The GIS converter `korvelin`.
#include "arrayio/readers.hpp"
#include "converter/run/main_program.hpp"
#include "platform/stop.hpp"

int main(int argc, char** argv) {
    // An OPEN/CLOSE array file is read on unit 99.
    arrayio::set_nunopn(99);
    return platform::run_program(converter::korvelin_program, argc, argv);
}
