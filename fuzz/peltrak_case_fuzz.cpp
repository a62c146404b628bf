// The whole tracker on a case folder with one file replaced: the name file,
// main data file (record 1 included), boundary packages (WEL, RCH, DRN, RIV,
// GHB, STR), starting locations, time points, response file, heads, budget
// and composite budget files all meet their readers in a real run.  The run
// replays the case's response file (the only *.rsp file of the folder).
// Besides a crash or a sanitizer report, a text particle file that the run
// wrote (ENDPOINT, PATHLINE or TIME-SERIES) holding a position or time that is not a finite
// number is a finding: a run must stop before it writes one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "arrayio/readers.hpp"
#include "case_run.hpp"
#include "fuzz_support.hpp"
#include "platform/units.hpp"
#include "tracker/run/program.hpp"

namespace {

// The names of the files in the working directory.
std::set<std::string> file_names() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

// Aborts when a text particle file that the run wrote (any file not among
// `inputs`) holds NaN or an infinity as the number formatter writes them.
void check_particle_files(const std::set<std::string>& inputs) {
    static const std::regex not_finite(R"((^|[ ,])[+-]?(NaN|Infinity|Inf)([ ,]|$))");
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        if (!e.is_regular_file() || inputs.count(e.path().filename().string()) != 0) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string line;
        if (!std::getline(in, line) || line.rfind("@ [ PELTRAK", 0) != 0) continue;
        while (std::getline(in, line))
            if (std::regex_search(line, not_finite)) {
                std::fprintf(stderr, "fuzz finding: %s holds \"%s\"\n", e.path().filename().c_str(), line.c_str());
                std::abort();
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (fuzz::load_case(data, size).empty()) return 0;
    std::string response;
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().extension() == ".rsp") response = e.path().filename().string();
    if (response.empty()) return 0;
    arrayio::set_nunopn(91);
    std::string program = "peltrak";
    char* argv[] = {program.data(), response.data(), nullptr};
    const std::set<std::string> inputs = file_names();
    fuzz::guarded([&] { tracker::peltrak_program(2, argv); });
    platform::units().close_all();
    check_particle_files(inputs);
    return 0;
}
