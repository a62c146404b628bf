#pragma once
// Expected contents of binary result files, built field by field.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace expected_bytes {

struct Rec {
    std::string bytes;
    Rec& i4(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((u >> (8 * k)) & 0xFF));
        return *this;
    }
    Rec& r4(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        return i4(static_cast<std::int32_t>(u));
    }
    Rec& r4s(const std::vector<float>& v) {
        for (float x : v) r4(x);
        return *this;
    }
    Rec& text(const std::string& s) {
        bytes += s;
        return *this;
    }
};

// A whole file of records: with length markers, or the bare bytes.
inline std::string file_of(const std::vector<Rec>& records, bool markers) {
    std::string out;
    for (const auto& r : records) {
        Rec m;
        if (markers) m.i4(static_cast<std::int32_t>(r.bytes.size()));
        out += m.bytes + r.bytes + m.bytes;
    }
    return out;
}

}  // namespace expected_bytes
