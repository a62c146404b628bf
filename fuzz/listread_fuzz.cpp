// One list-directed READ.  Input: line 1 the item list (I integer, R real,
// D double, A character, S three reals, N two integers), the remaining lines
// the records read.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Runs at least once, so lines[0] exists even for empty input. Without a further newline, end
    // is the input size and start goes one past it, which ends the loop.
    while (start <= in.size()) {
        const std::size_t nl = in.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? in.size() : nl;
        lines.emplace_back(in.substr(start, end - start));
        start = end + 1;
    }
    const std::string items = lines[0].substr(0, 32);
    // The item list was copied out first; what is left are the records alone. "IR\n5 2.5" gives
    // the items IR and the single record "5 2.5", while a one-line input leaves no records.
    lines.erase(lines.begin());

    fuzz::guarded([&] {
        platform::StringLines source(lines);
        platform::ListReader r(source);
        std::int32_t n = 0;
        float x = 0.0f;
        double d = 0.0;
        std::string s;
        std::array<float, 3> rs{};
        std::array<std::int32_t, 2> ns{};
        // Letters without a case are skipped, L among them, so any bytes can serve as an item
        // list.
        for (char c : items) {
            switch (c) {
                case 'I': (void)r.i(n); break;
                case 'R': (void)r.r(x); break;
                case 'D': (void)r.d(d); break;
                case 'A': (void)r.a(s); break;
                case 'S': r.r(std::span<float>(rs)); break;
                case 'N': r.i(std::span<std::int32_t>(ns)); break;
                default: break;
            }
        }
        r.finish();
    });
    return 0;
}
