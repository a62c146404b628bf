#pragma once
// Shared set-up of the fuzz targets: a private temporary working directory,
// a silent screen and an empty keyboard, and the rule for what a run may end
// with.  A platform::RunStop (the program's own stop or an input-layer
// report) is a normal outcome of bad input; any other exception escaping a
// reader is a finding and aborts, so that the fuzzer records the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/stop.hpp"

namespace fuzz {

// Enters the private working directory (created on the first call), closes
// every unit left open by the previous input and empties the directory.
void fresh_run();

// Writes bytes to a file of the working directory.
void write_file(const char* name, std::string_view bytes);

// Input bytes as text with every '/' and '\\' made '_' (but for the keyword
// OPEN/CLOSE), for readers that take file names from their input: no path
// can then leave the working directory.
std::string confined(const std::uint8_t* data, std::size_t size);

// The screen output of the current run (kept so that it is not printed).
std::string screen_text();

// True when PK_FUZZ_TRACE is set: each stop is then told on stderr (to see
// how far an input gets).
bool trace();

// Runs one phase of a target; a RunStop ends it normally.
template <class F>
void guarded(F&& body) {
    try {
        body();
    } catch (const platform::RunStop& stop) {
        if (trace()) std::fprintf(stderr, "stop %d: %s\n", stop.status(), stop.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz finding: uncaught %s: %s\n", typeid(e).name(), e.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "fuzz finding: uncaught non-standard exception\n");
        std::abort();
    }
}

}  // namespace fuzz
