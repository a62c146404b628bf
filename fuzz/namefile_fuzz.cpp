// The tracker's name file on arbitrary text.  Every '/' and '\' of the
// input is made '_', so the files it names stay in the working directory.
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.hpp"
#include "platform/units.hpp"
#include "tracker/run/name_file.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::fresh_run();
    fuzz::write_file("names.nam", fuzz::confined(data, size));
    // Files for the name file to name.
    for (const char* f : {"main.dat", "heads.bin", "budget.bin", "locs.dat"}) fuzz::write_file(f, "x\n");
    // A fresh run that leaves the master array alone: clearing it (these
    // readers do not use it) would cost most of the time of a run.
    tracker::RunContext run(tracker::MasterArray::as_left);
    run.dialogue.sparam(tracker::ki_interactive, 1);
    run.dialogue.sparam(tracker::ki_recording, 0);
    run.dialogue.sparam(tracker::ki_echo, 0);
    run.dialogue.sparam(tracker::ki_help_unit_1, -1);
    run.dialogue.sparam(tracker::ki_help_unit_2, -1);
    // The name-file question is answered once; a re-prompt meets the end of
    // the keyboard.
    std::istringstream keyboard("names.nam\n");
    platform::units().attach_keyboard(&keyboard);
    int main_unit = 0, listing_unit = 97;
    tracker::Iunit iunit{};
    const auto types = tracker::file_type_table();
    fuzz::guarded([&] {
        tracker::files(run.dialogue, run.dfnams, tracker::name_file_unit, main_unit, listing_unit,
                       0, iunit, types, tracker::reserved_units, tracker::version_text());
    });
    platform::units().close_all();
    platform::units().attach_keyboard(nullptr);
    return 0;
}
