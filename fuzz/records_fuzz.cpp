// The unit table's record reading on arbitrary bytes.  Input: byte 0 the
// access (0 sequential unformatted, 1 stream, 2 sequential text), byte 1 the
// length n of the operation script (at most 16), then n script bytes, then
// the file.  Each script byte is an operation (low 3 bits) and a size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/units.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int mode = data[0] % 3;
    const std::size_t n = std::min<std::size_t>(data[1] % 17, size - 2);
    const std::vector<std::uint8_t> script(data + 2, data + 2 + n);
    const std::string_view file(reinterpret_cast<const char*>(data + 2 + n), size - 2 - n);

    fuzz::fresh_run();
    fuzz::write_file("records.bin", file);
    constexpr int unit = 30;
    auto& u = platform::units();
    fuzz::guarded([&] {
        platform::OpenRequest req{"records.bin", platform::Status::old_file,
                                  mode == 2 ? platform::Form::formatted : platform::Form::unformatted,
                                  mode == 1 ? platform::Access::stream : platform::Access::sequential};
        u.open(unit, req);
    });
    if (!u.is_connected(unit)) return 0;
    std::string line;
    for (std::uint8_t op : script) {
        fuzz::guarded([&] {
            std::vector<std::byte> buf(op >> 3);
            switch (op & 7) {
                case 0:
                    if (mode == 2) (void)u.read_line(unit);
                    else u.read_record(unit, buf);
                    break;
                case 1:
                    if (mode == 2) (void)u.try_read_line(unit, line);
                    else (void)u.try_read_record(unit, buf);
                    break;
                case 2: if (mode != 1) u.skip_record(unit); break;
                case 3: if (mode != 1) u.backspace(unit); break;
                case 4: if (mode == 0) (void)u.record_size(unit); break;
                case 5: if (mode == 0) (void)u.read_whole_record(unit); break;
                case 6: u.rewind(unit); break;
                default:
                    if (mode == 1) {
                        u.seek(unit, op >> 3);
                        (void)u.read_bytes(unit, buf);
                    }
                    break;
            }
        });
    }
    u.close(unit);
    return 0;
}
