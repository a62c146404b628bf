// The tracker's head reader on arbitrary bytes: byte 0 selects the file
// (even: binary, connected in the framing its first bytes show, as the name
// file connects it; odd: formatted text); the rest is the head file of a
// 4 x 3 grid, read layer by layer.
#include <cstdint>
#include <string>
#include <vector>

#include "arrayio/framing.hpp"
#include "fuzz_support.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/result_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool text_file = data[0] & 1;
    fuzz::fresh_run();
    fuzz::write_file("heads.dat", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    constexpr int unit = 31, listing = 97, ncol = 4, nrow = 3;
    auto& u = platform::units();
    u.open(listing, {"listing.txt", platform::Status::replace});
    u.open(unit, {"heads.dat", platform::Status::old_file,
                  text_file ? platform::Form::formatted : platform::Form::unformatted,
                  platform::Access::sequential});
    std::vector<float> buff(static_cast<std::size_t>(ncol) * nrow);
    fuzz::guarded([&] {
        if (!text_file) arrayio::use_detected_framing(unit);
        tracker::LayerHeader h;
        int iend = 0;
        for (int k = 0; k < 32; ++k) {
            tracker::getlay(buff, h, "HEAD", ncol, nrow, text_file ? unit : -unit, listing, iend);
            if (iend != 0) break;
        }
    });
    return 0;
}
