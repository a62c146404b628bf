/*
 * Serves typed views of one static array of 4-byte words, addressed by 1-based word positions, and
 * gives the fields of Idat1 numbered access. Views over overlapping positions share the same
 * bytes, whatever their element type. Construct a RunContext before storing data, because
 * construction may zero the whole array.
 */
#include "tracker/base/run_state.hpp"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace tracker {

const std::array<const char*, number_of_file_types> file_type_names = {
    "RCH", "WEL", "EVT", "RIV", "DRN", "GHB", "BUDGET", "HEAD(BINARY)", "STR",
    "MAIN", "HEAD", "CBF", "LOCATIONS", "TIME", "ENDPOINT", "PATHLINE", "TIME-SERIES"};

namespace {

// The master array: static storage, zero at program start, never freed.
alignas(8) std::byte a_storage[static_cast<std::size_t>(LENA) * 4];

// True once a run has begun: later runs find the master array used.
bool a_used = false;

std::byte* slice_start(std::int64_t start, std::size_t n) {
    // With n = 0, start may be LENA + 1, giving an empty slice at the end; start = LENA leaves
    // room for one word.
    if (start < 1 || start > LENA + 1 || static_cast<std::int64_t>(n) > LENA - (start - 1))
        throw std::out_of_range("slice outside the master array");
    // Positions count words from 1, so start = 3 lies 8 bytes in.
    return a_storage + static_cast<std::size_t>(start - 1) * 4;
}

// Order matters: entry 0 answers position 1, so reordering entries changes what at() returns.
constexpr int Idat1::* idat1_fields[34] = {
    &Idat1::ncol,
    &Idat1::nrow,
    &Idat1::nlay,
    &Idat1::ncbl,
    &Idat1::igrid,
    &Idat1::nlaycb,
    &Idat1::nzdim,
    &Idat1::npartmax,
    &Idat1::ncolp1,
    &Idat1::nrowp1,
    &Idat1::nlayp1,
    &Idat1::nftype,
    &Idat1::outmode,
    &Idat1::iumain,
    &Idat1::iupath,
    &Idat1::iuend,
    &Idat1::iutser,
    &Idat1::iuscr,
    &Idat1::iuloc,
    &Idat1::iulist,
    &Idat1::iutime,
    &Idat1::iuspare,
    &Idat1::ibatch,
    &Idat1::isilent,
    &Idat1::nlstcnt,
    &Idat1::lenwel,
    &Idat1::lendrn,
    &Idat1::lenriv,
    &Idat1::lenghb,
    &Idat1::lenstr,
    &Idat1::irecl,
    &Idat1::iucbf,
    &Idat1::nper,
    &Idat1::isteady};

}  // namespace

int& Idat1::at(int pos) {
    if (pos < 1 || pos > 34) throw std::out_of_range("idat1 position");
    return this->*idat1_fields[pos - 1];
}
int Idat1::at(int pos) const { return const_cast<Idat1*>(this)->at(pos); }

RunContext::RunContext(MasterArray a) {
    // The first run skips this because static storage is already zero; later runs keep the old
    // contents unless cleared is requested.
    if (a_used && a == MasterArray::cleared) std::memset(a_storage, 0, sizeof a_storage);
    a_used = true;
}

std::span<std::uint32_t> a_words() {
    return {reinterpret_cast<std::uint32_t*>(a_storage), static_cast<std::size_t>(LENA)};
}

std::span<float> a_real(std::int64_t start, std::size_t n) {
    return {reinterpret_cast<float*>(slice_start(start, n)), n};
}

std::span<std::int32_t> a_int(std::int64_t start, std::size_t n) {
    return {reinterpret_cast<std::int32_t*>(slice_start(start, n)), n};
}

void stop_reported(std::string_view text, int listing) {
    auto& u = platform::units();
    // Excluding the screen unit here keeps the text from appearing there twice.
    if (listing > 0 && listing != platform::screen_unit && u.is_connected(listing))
        u.write_lines(listing, text);
    u.write_lines(platform::screen_unit, text);
    platform::stop_run();
}

}  // namespace tracker
