/*
 * Finds out whether a binary result file has length markers, and keeps the answer as the access
 * mode of its unit instead of in a variable here. open_result_file connects the file for stream
 * access first, because the test must jump to byte offsets, and connects it again for sequential
 * access if markers are found. framing_of reads the mode back, and skip_header_record depends on
 * it.
 */
#include "arrayio/framing.hpp"

#include <array>
#include <cstring>
#include <vector>

#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace arrayio {

namespace {

using platform::units;

platform::OpenRequest reading(const std::string& name, platform::Access access) {
    platform::OpenRequest request;
    request.name = name;
    request.status = platform::Status::old_file;
    request.form = platform::Form::unformatted;
    request.access = access;
    return request;
}

}  // namespace

Framing framing_from(std::span<const std::byte> first, std::span<const std::byte> again, std::int64_t size) {
    // Too few bytes for either marker means there is nothing to match, so the file counts as a
    // stream.
    if (first.size() < 4 || again.size() < 4) return Framing::stream;
    std::int32_t length = 0;
    std::memcpy(&length, first.data(), 4);
    // The 8 bytes are the two markers: a length of 80 needs a file of at least 88 bytes.
    if (length <= 0 || static_cast<std::int64_t>(length) > size - 8) return Framing::stream;
    return std::memcmp(first.data(), again.data(), 4) == 0 ? Framing::records : Framing::stream;
}

Framing detect_framing(int unit) {
    auto& u = units();
    const std::int64_t size = u.size(unit);
    std::array<std::byte, 4> first{};
    std::array<std::byte, 4> again{};
    u.seek(unit, 0);
    std::size_t got_first = u.read_bytes(unit, first);
    std::size_t got_again = 0;
    if (got_first == first.size() && size >= 8) {
        std::int32_t length = 0;
        std::memcpy(&length, first.data(), 4);
        // The length is tested before the seek, so a stream whose first bytes are ordinary data
        // cannot send it outside the file.
        if (length > 0 && static_cast<std::int64_t>(length) <= size - 8) {
            u.seek(unit, 4 + static_cast<std::int64_t>(length));
            got_again = u.read_bytes(unit, again);
        }
    }
    u.seek(unit, 0);
    return framing_from(std::span<const std::byte>(first.data(), got_first),
                        std::span<const std::byte>(again.data(), got_again), size);
}

int open_result_file(int unit, const std::string& name) {
    auto& u = units();
    if (const int status = u.try_open(unit, reading(name, platform::Access::stream)); status != 0) return status;
    Framing framing = Framing::stream;
    try {
        framing = detect_framing(unit);
    } catch (const platform::IoError&) {
        // The unit is released before the error travels on, so the caller does not inherit a
        // half-opened file.
        u.close(unit);
        throw;
    }
    if (framing == Framing::stream) return 0;
    u.close(unit);
    return u.try_open(unit, reading(name, platform::Access::sequential));
}

void use_detected_framing(int unit) {
    auto& u = units();
    const platform::Inquiry q = u.inquire(unit);
    if (!q.opened || q.name.empty())
        platform::io_error("unit " + std::to_string(unit) + " is not connected to a file");
    const std::string name = q.name;
    // The unit must be free first, since open_result_file connects the same number again.
    u.close(unit);
    if (open_result_file(unit, name) != 0)
        platform::io_error("cannot open unit " + std::to_string(unit) + ": " + u.last_error());
}

Framing framing_of(int unit) {
    return units().inquire(unit).access == platform::Access::stream ? Framing::stream : Framing::records;
}

void skip_header_record(int unit, std::size_t stream_bytes) {
    auto& u = units();
    if (framing_of(unit) == Framing::records) {
        u.skip_record(unit);
        return;
    }
    // A stream has no marker to give the length, so exactly this many bytes are read and dropped.
    std::vector<std::byte> header(stream_bytes);
    u.read_record(unit, header);
}

}  // namespace arrayio
