// The word reader and the array readers on an arbitrary control record and
// data.  Input: byte 0 a selector (bit 0: the data file on unit 30 is
// unformatted; bits 1-2: u2drel, u2dint, u3drel or u1drel; bits 3-4: the
// conversion code of urword), then the input file (control records and
// internal data, on unit 10) up to the first NUL byte, then the data file
// (also as array.dat, not connected, for OPEN/CLOSE).
// A 4 x 3 x 2 grid; OPEN/CLOSE names stay in the working directory.
#include <cstdint>
#include <string>
#include <vector>

#include "arrayio/readers.hpp"
#include "fuzz_support.hpp"
#include "platform/units.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int sel = data[0];
    const std::string rest = fuzz::confined(data + 1, size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string input = rest.substr(0, nul);
    const std::string data_file = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

    fuzz::fresh_run();
    constexpr int in = 10, listing = 20, data_unit = 30, ncol = 4, nrow = 3, nlay = 2;
    arrayio::set_nunopn(91);
    auto& u = platform::units();
    fuzz::write_file("input.txt", input);
    fuzz::write_file("data.bin", data_file);
    fuzz::write_file("array.dat", data_file);  // for an OPEN/CLOSE record
    u.open(listing, {"listing.txt", platform::Status::replace});
    u.open(in, {"input.txt", platform::Status::old_file});
    u.open(data_unit, {"data.bin", platform::Status::old_file,
                       (sel & 1) ? platform::Form::unformatted : platform::Form::formatted,
                       platform::Access::sequential});

    // urword over the first line, word by word.
    fuzz::guarded([&] {
        std::string line = input.substr(0, std::min(input.find('\n'), std::size_t{200}));
        const int ncode = (sel >> 3) & 3;
        int icol = 1, istart = 0, istop = 0, n = 0;
        float r = 0.0f;
        for (int k = 0; k < 100 && icol <= static_cast<int>(line.size()); ++k) {
            const int before = icol;
            arrayio::urword(line, icol, istart, istop, ncode, n, r, listing, in);
            if (icol <= before) break;
        }
    });

    fuzz::guarded([&] {
        const std::string title = "    TOP LAYER ELEVATIONS";
        std::vector<float> a(static_cast<std::size_t>(ncol) * nrow * nlay, -1.0f);
        std::vector<std::int32_t> ia(static_cast<std::size_t>(ncol) * nrow, -1);
        switch ((sel >> 1) & 3) {
            case 0:
                arrayio::u2drel(std::span<float>(a).first(ncol * nrow), title, nrow, ncol, 1, in, listing);
                arrayio::u2drel(std::span<float>(a).first(ncol * nrow), title, nrow, ncol, 0, in, listing);
                break;
            case 1:
                arrayio::u2dint(ia, title, nrow, ncol, 2, in, listing);
                arrayio::u2dint(ia, title, nrow, ncol, -1, in, listing);
                break;
            case 2: arrayio::u3drel(a, title, nrow, ncol, nlay, in, listing); break;
            default: arrayio::u1drel(std::span<float>(a).first(ncol), title, ncol, in, listing); break;
        }
    });
    return 0;
}
