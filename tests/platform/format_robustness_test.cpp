// Arbitrary format texts and records: every outcome is a result or a clean
// runtime-error report, never a crash or a hang (run under the sanitizers
// this also checks that no buffer is overrun).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/format.hpp"
#include "platform/stop.hpp"

using namespace platform;

namespace {

// Throws 5000 random format texts and input lines at the format engine. Each text that compiles
// drives a formatted write and then a formatted read, with value types picked without regard to
// the descriptors. The same line is also read list-directed, whether or not the text compiled. A
// RunStop ends just that one attempt; any other exception fails the test.
TEST(FormatRobustness, RandomFormatsAndRecords) {
    // A fixed seed makes a failing round repeatable; adding or removing a gen() call shifts all
    // later inputs.
    std::mt19937 gen(20261227);
    const std::string alpha = "()IFEDGLAXTHPS/:,'.0123456789 -+BNZR\"";
    const std::string ialpha = " 0123456789.+-eEdD,/*'\"xTF";
    int compiled = 0;
    for (int it = 0; it < 5000; ++it) {
        std::string text = "(";
        int n = static_cast<int>(gen() % 14);
        for (int k = 0; k < n; ++k) text += alpha[gen() % alpha.size()];
        // Half the texts get no final parenthesis, so unbalanced ones are common.
        if (gen() % 2) text += ")";
        std::string line;
        int ln = static_cast<int>(gen() % 20);
        for (int k = 0; k < ln; ++k) line += ialpha[gen() % ialpha.size()];
        auto f = Format::try_compile(text);
        if (f) {
            ++compiled;
            try {
                FormattedWriter w(*f);
                for (int k = 0; k < 4; ++k) {
                    switch (gen() % 4) {
                    // Shifts the 32-bit draw to -2147483648..2147483647, so both signs occur.
                    case 0: w.i(static_cast<std::int64_t>(gen()) - (std::int64_t(1) << 31)); break;
                    case 1: w.r(std::ldexp(static_cast<double>(gen() % 100000) - 50000, static_cast<int>(gen() % 200) - 100)); break;
                    case 2: w.a("abc"); break;
                    default: w.l(true); break;
                    }
                }
                std::string out = w.finish();
                EXPECT_EQ(out.back(), '\n') << text;
            } catch (const RunStop&) {
            }
            try {
                StringLines src(std::vector<std::string>{line, line, line});
                FormattedReader r(*f, src);
                for (int k = 0; k < 4; ++k) {
                    switch (gen() % 5) {
                    case 0: r.i(); break;
                    case 1: r.r(); break;
                    // Five characters must come back even when the record, 0 to 19 long, is
                    // shorter.
                    case 2: EXPECT_EQ(r.a(5).size(), 5u); break;
                    case 3: r.l(); break;
                    default: r.d(); break;
                    }
                }
                r.finish();
            } catch (const RunStop&) {
            }
        } else {
            // Both entry points must agree: a text try_compile refuses makes compile throw.
            EXPECT_THROW(Format::compile(text), BadValue) << text;
        }
        try {
            StringLines src(std::vector<std::string>{line, line});
            ListReader r(src);
            float x = 0;
            std::int32_t i = 0;
            std::string s;
            double d = 0;
            for (int k = 0; k < 4; ++k) {
                switch (gen() % 4) {
                case 0: r.r(x); break;
                case 1: r.i(i); break;
                case 2: r.a(s); break;
                default: r.d(d); break;
                }
            }
            r.finish();
        } catch (const RunStop&) {
        }
    }
    // Without this floor the test could pass while hardly ever reaching the writer and reader.
    EXPECT_GT(compiled, 200);
}

}  // namespace
