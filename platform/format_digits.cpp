// Decimal digit generation for the output edits: the general paths that
// the inline fast ones in format_digits.hpp fall back to.
#include "platform/format_digits.hpp"

#include <charconv>
#include <string>

namespace platform::fmt_detail {

Wide wide_quotient(std::uint64_t m, int shl, int shr, int up, int down) {
    const u128 a = (static_cast<u128>(m) << shl) * tens.v[up];
    u128 q, r, b;
    if (down == 0) {
        b = u128(1) << shr;
        q = a >> shr;
        r = a & (b - 1);
    } else {
        b = tens.v[down] << shr;
        if ((a >> 64) == 0 && (b >> 64) == 0) {
            const auto a64 = static_cast<std::uint64_t>(a), b64 = static_cast<std::uint64_t>(b);
            q = a64 / b64;
            r = a64 % b64;
        } else {
            q = a / b;
            r = a % b;
        }
    }
    const u128 twice = r << 1;  // b has at most 126 bits: no overflow
    return {q, (twice > b) - (twice < b)};
}

// The general path of sig_digits (ax > 0) through std::to_chars.
int sig_digits_slow(double ax, int n, char* digits) {
    char buf[64];
    std::string heap;
    char* b = buf;
    std::size_t cap = sizeof buf;
    if (static_cast<std::size_t>(n) + 16 > cap) {
        heap.resize(static_cast<std::size_t>(n) + 16);
        b = heap.data();
        cap = heap.size();
    }
    auto r = std::to_chars(b, b + cap, ax, std::chars_format::scientific, n - 1);
    // d[.ddd]e(+|-)xx
    const char* p = b;
    int k = 0;
    digits[k++] = *p++;
    if (*p == '.') {
        ++p;
        while (*p != 'e') digits[k++] = *p++;
    }
    ++p;  // 'e'
    bool eneg = *p == '-';
    ++p;
    int e = 0;
    while (p < r.ptr) e = e * 10 + (*p++ - '0');
    return (eneg ? -e : e) + 1;
}

int sig_digits(double ax, int n, char* digits) {
    if (ax == 0) {
        std::memset(digits, '0', static_cast<std::size_t>(n));
        return 0;
    }
    int exp10;
    std::uint64_t v;
    if (sig_digits_fast(ax, n, v, exp10)) {
        put_digits(digits + n, v, n);
        return exp10;
    }
    return sig_digits_slow(ax, n, digits);
}

}  // namespace platform::fmt_detail
