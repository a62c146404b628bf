// The whole converter on a case folder with one file replaced: the command
// string (arccmd), name file, coverage parameters, DIS and BAS6 files,
// particle files (pathline, endpoint, time series), the flow model's
// listing with its stream reaches, sensitivities, heads and budget terms
// all meet their readers in a real run.
#include <cstdint>

#include "arrayio/readers.hpp"
#include "case_run.hpp"
#include "converter/framework/kvmain.hpp"
#include "fuzz_support.hpp"
#include "platform/units.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzz::load_case(data, size).empty()) return 0;
    arrayio::set_nunopn(99);
    fuzz::guarded([] { converter::korvelin_program(0, nullptr); });
    platform::units().close_all();
    return 0;
}
