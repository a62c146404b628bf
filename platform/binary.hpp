#pragma once
// Building and taking apart the fields of binary records: four-byte
// little-endian integers, IEEE single-precision reals and blank-padded text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stop.hpp"

namespace platform {

class RecordBuilder {
public:
    RecordBuilder& i4(std::int32_t v) { return raw(&v, 4); }
    RecordBuilder& r4(float v) { return raw(&v, 4); }
    RecordBuilder& text(std::string_view s, std::size_t width) {
        for (std::size_t k = 0; k < width; ++k)
            bytes_.push_back(static_cast<std::byte>(k < s.size() ? s[k] : ' '));
        return *this;
    }
    RecordBuilder& r4s(std::span<const float> v) { return raw(v.data(), v.size() * 4); }
    RecordBuilder& i4s(std::span<const std::int32_t> v) { return raw(v.data(), v.size() * 4); }
    std::span<const std::byte> bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }

private:
    // The machines we build for are little-endian, as the files are.
    RecordBuilder& raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::byte*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
        return *this;
    }
    std::vector<std::byte> bytes_;
};

// Reads fields in order from a record; reading past its end is a
// runtime-error report (a short record), never a read past the buffer.
class RecordReader {
public:
    explicit RecordReader(std::span<const std::byte> bytes) : bytes_(bytes) {}
    std::int32_t i4() { std::int32_t v; take(&v, 4); return v; }
    float r4() { float v; take(&v, 4); return v; }
    std::string text(std::size_t width) {
        std::string s(width, ' ');
        take(s.data(), width);
        return s;
    }
    std::size_t remaining() const { return bytes_.size() - pos_; }

private:
    void take(void* p, std::size_t n) {
        if (bytes_.size() - pos_ < n) io_error("short binary record");
        std::memcpy(p, bytes_.data() + pos_, n);
        pos_ += n;
    }
    std::span<const std::byte> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace platform
