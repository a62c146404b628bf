// The search readers on an arbitrary byte stream.  Input: byte 0 selects
// read_ulasav (even) or read_ubudsv (odd) and, in bits 1-2, the stress
// period and time step looked for; the rest is the file.  A 4 x 3 x 2 grid.
#include <cstdint>
#include <string>
#include <vector>

#include "arrayio/search.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int sel = data[0];
    fuzz::fresh_run();
    fuzz::write_file("result.bin",
                     std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const int kper = 1 + ((sel >> 1) & 1), kstp = 1 + ((sel >> 2) & 1);
    std::vector<float> values(4 * 3 * 2, -1.0f);
    int found = 0;
    fuzz::guarded([&] {
        if (sel & 1) arrayio::read_ubudsv("result.bin", "FLOW RIGHT FACE ", kper, kstp, values, found);
        else arrayio::read_ulasav("result.bin", "            HEAD", kper, kstp, values, found);
    });
    return 0;
}
