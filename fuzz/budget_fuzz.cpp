// The tracker's budget reader on arbitrary bytes: byte 0 selects the framing
// (even: length-marked records, odd: stream); the rest is the budget file of
// a 4 x 3 x 2 grid, read term by term for steps (1,1), (2,1) and (1,2).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/result_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::fresh_run();
    fuzz::write_file("budget.bin", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    constexpr int unit = 30, listing = 97, ncol = 4, nrow = 3, nlay = 2;
    auto& u = platform::units();
    u.open(listing, {"listing.txt", platform::Status::replace});
    u.open(unit, {"budget.bin", platform::Status::old_file, platform::Form::unformatted,
                  (data[0] & 1) ? platform::Access::stream : platform::Access::sequential});
    std::vector<float> buff(static_cast<std::size_t>(ncol) * nrow * nlay);
    fuzz::guarded([&] {
        const int steps[3][2] = {{1, 1}, {1, 2}, {2, 1}};  // (kstp, kper)
        for (const auto& s : steps) {
            std::string text;
            for (int term = 0; term < 32; ++term) {
                tracker::rdbudg(buff, text, ncol, nrow, nlay, unit, listing, s[1], s[0]);
                if (text == tracker::end_data_text) break;
            }
        }
    });
    return 0;
}
