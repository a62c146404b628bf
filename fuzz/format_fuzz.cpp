// The format compiler and one WRITE and one READ with the compiled format.
// Input: line 1 the format text, line 2 the item list (I integer, R real,
// D double, A character*8, L logical, S three reals, N two integers), the
// remaining lines the records the READ takes.
#include <array>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/format.hpp"

namespace {

// Cuts the input at each newline, keeping empty pieces. There is at least one element even for
// empty input, which is what lets the caller take lines[0] unchecked. "a\n" gives "a" and an empty
// string, and a carriage return stays in its line.
std::vector<std::string> split_lines(std::string_view s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t nl = s.find('\n', start);
        if (nl == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            break;
        }
        out.emplace_back(s.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines = split_lines(in);
    const std::string text = lines[0];
    // At most 32 items are used, which bounds both loops below. IRA stands in only when there is
    // no second line at all; an empty second line gives no items, so just the finish calls run.
    const std::string items = lines.size() > 1 ? lines[1].substr(0, 32) : std::string("IRA");
    // The min keeps the start from passing the end when the input has a single line; records is
    // then empty.
    std::vector<std::string> records(lines.begin() + std::min<std::size_t>(2, lines.size()), lines.end());

    std::string error;
    const auto format = platform::Format::try_compile(text, &error);
    // Text that does not compile is an ordinary outcome, so the input ends here without an abort.
    if (!format) {
        if (fuzz::trace()) std::fprintf(stderr, "not compiled: %s\n", error.c_str());
        return 0;
    }

    // Writing and reading are guarded separately, so a RunStop in the WRITE still lets the READ
    // run on the same format.
    fuzz::guarded([&] {
        platform::FormattedWriter w(*format);
        const std::array<float, 3> rs{1.5f, -0.0f, 3.0e38f};
        // The smallest 32-bit integer is written as a subtraction because 2147483648 does not fit
        // in an int literal.
        const std::array<std::int32_t, 2> ns{-2147483647 - 1, 7};
        for (char c : items) {
            switch (c) {
                case 'I': w.i(-12345); break;
                case 'R': w.r(2.5e-7); break;
                case 'D': w.r(-1.0e300); break;
                case 'A': w.a("TEXT ITEM"); break;
                case 'L': w.l(true); break;
                case 'S': w.r(std::span<const float>(rs)); break;
                case 'N': w.i(std::span<const std::int32_t>(ns)); break;
                default: break;
            }
        }
        (void)w.finish();
    });

    fuzz::guarded([&] {
        platform::StringLines source(records);
        platform::FormattedReader r(*format, source);
        std::array<float, 3> rs{};
        std::array<std::int32_t, 2> ns{};
        for (char c : items) {
            switch (c) {
                case 'I': (void)r.i(); break;
                case 'R': (void)r.r(); break;
                case 'D': (void)r.d(); break;
                case 'A': (void)r.a(8); break;
                case 'L': (void)r.l(); break;
                case 'S': r.r(std::span<float>(rs)); break;
                case 'N': r.i(std::span<std::int32_t>(ns)); break;
                default: break;
            }
        }
        r.finish();
    });
    return 0;
}
