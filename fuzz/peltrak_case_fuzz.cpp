// The whole tracker on a case folder with one file replaced: the name file,
// main data file (record 1 included), boundary packages (WEL, RCH, DRN, RIV,
// GHB, STR), starting locations, time points, response file, heads, budget
// and composite budget files all meet their readers in a real run.  The run
// replays the case's response file (the only *.rsp file of the folder).
#include <cstdint>
#include <filesystem>
#include <string>

#include "arrayio/readers.hpp"
#include "case_run.hpp"
#include "fuzz_support.hpp"
#include "platform/units.hpp"
#include "tracker/engine/program.hpp"
#include "tracker/setup/prompt_state.hpp"
#include "tracker/setup/runstate.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzz::load_case(data, size).empty()) return 0;
    std::string response;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().extension() == ".rsp") response = e.path().filename().string();
    if (response.empty()) return 0;
    tracker::reset_prompt_state();
    tracker::reset_run_state();
    arrayio::set_nunopn(91);
    std::string program = "peltrak";
    char* argv[] = {program.data(), response.data(), nullptr};
    fuzz::guarded([&] { tracker::peltrak_program(2, argv); });
    platform::units().close_all();
    return 0;
}
