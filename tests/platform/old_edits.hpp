#pragma once
// The number edits of the format engine as they stood before their digit
// generation was rewritten for speed, kept here unchanged as the reference
// that the engine's output is checked against byte for byte.  Only the
// tests use it.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/format_impl.hpp"
#include "platform/stop.hpp"

namespace old_edits {

using platform::bad_value;
using platform::fmt_detail::Insn;
namespace fmt_detail = platform::fmt_detail;

// Powers of ten as 128-bit integers, with an upper bound of their bit length.
using u128 = unsigned __int128;
constexpr int max_pow10 = 38;
struct Pow10 {
    u128 v[max_pow10 + 1];
    int bits[max_pow10 + 1];
};
constexpr Pow10 make_pow10() {
    Pow10 t{};
    u128 p = 1;
    for (int k = 0; k <= max_pow10; ++k) {
        t.v[k] = p;
        int b = 0;
        for (u128 q = p; q != 0; q >>= 1) ++b;
        t.bits[k] = b;
        p *= 10;
    }
    return t;
}
constexpr Pow10 tens = make_pow10();

// 10^k as doubles for |k| <= approx_tens_span, to a few units in the last
// place: enough to pick a decimal exponent.
constexpr int approx_tens_span = 64;
struct ApproxTens {
    double v[2 * approx_tens_span + 1];
};
constexpr ApproxTens make_approx_tens() {
    ApproxTens t{};
    t.v[approx_tens_span] = 1.0;
    for (int k = 1; k <= approx_tens_span; ++k) {
        t.v[approx_tens_span + k] = t.v[approx_tens_span + k - 1] * 10.0;
        t.v[approx_tens_span - k] = t.v[approx_tens_span - k + 1] / 10.0;
    }
    return t;
}
constexpr ApproxTens approx_tens = make_approx_tens();

inline int bit_length(std::uint64_t v) { return 64 - __builtin_clzll(v); }

// (m * 2^shl * 10^up) / (2^shr * 10^down) in 128 bits, with its fraction
// below, at or above one half (-1, 0, +1); the operands are known to fit.
struct Wide {
    u128 q;
    int half;
};
inline Wide wide_quotient(std::uint64_t m, int shl, int shr, int up, int down) {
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

constexpr char digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the n decimal digits of v (v < 10^n, leading zeros included) so
// that they end just before `end`.  Up to eight digits go in two halves
// that do not wait for each other.
[[gnu::always_inline]] inline void put_pairs(char* end, std::uint32_t v, int n) {
    while (n >= 2) {
        const std::uint32_t r = v % 100;
        v /= 100;
        end -= 2;
        std::memcpy(end, digit_pairs + 2 * r, 2);
        n -= 2;
    }
    if (n > 0) end[-1] = static_cast<char>('0' + v);
}

[[gnu::always_inline]] inline void put_digits(char* end, std::uint64_t v, int n) {
    while (n > 8) {
        put_pairs(end, static_cast<std::uint32_t>(v % 100000000), 8);
        v /= 100000000;
        end -= 8;
        n -= 8;
    }
    auto u = static_cast<std::uint32_t>(v);
    if (n > 4) {
        put_pairs(end, u % 10000, 4);
        put_pairs(end - 4, u / 10000, n - 4);
    } else {
        put_pairs(end, u, n);
    }
}

inline void stars(char* dst, int w) { std::memset(dst, '*', static_cast<std::size_t>(w)); }

// Blanks the first n characters of a field of w characters that the caller
// fills completely afterwards: a few blanks are stored as one word, which
// may run over characters written later anyway.
inline void lead_blanks(char* dst, int n, int w) {
    if (n <= 8 && w >= 8) std::memcpy(dst, "        ", 8);
    else if (n <= 4 && w >= 4) std::memcpy(dst, "    ", 4);
    else std::memset(dst, ' ', static_cast<std::size_t>(n));
}

// Right-justifies the n characters at src (n <= w) in a field of w.
inline void right(char* dst, int w, const char* src, int n) {
    std::memset(dst, ' ', static_cast<std::size_t>(w - n));
    std::memcpy(dst + (w - n), src, static_cast<std::size_t>(n));
}

inline void edit_nonfinite(char* dst, int w, double x, bool plus) {
    if (std::isnan(x)) {
        if (w < 3) return stars(dst, w);
        return right(dst, w, "NaN", 3);
    }
    bool neg = std::signbit(x);
    int sign = (neg || plus) ? 1 : 0;
    char buf[9];
    int n = 0;
    if (sign) buf[n++] = neg ? '-' : '+';
    if (w >= 8 + sign) {
        std::memcpy(buf + n, "Infinity", 8);
        n += 8;
    } else if (w >= 3 + sign) {
        std::memcpy(buf + n, "Inf", 3);
        n += 3;
    } else {
        return stars(dst, w);
    }
    right(dst, w, buf, n);
}

// The number of decimal digits of v (1 for zero).
inline int decimal_length(std::uint64_t v) {
    // floor(log10(2^b)) + 1 for the bit length b is the length or one more.
    const int t = (bit_length(v | 1) * 1233) >> 12;
    return t + 1 - (t > 0 && v < static_cast<std::uint64_t>(tens.v[t]) ? 1 : 0);
}

inline void edit_I(char* dst, int w, const Insn& in, std::int64_t v, bool plus) {
    bool neg = v < 0;
    std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (in.has_m && in.d == 0 && mag == 0) {
        std::memset(dst, ' ', static_cast<std::size_t>(w));
        return;
    }
    const int n = decimal_length(mag);
    int m = in.has_m ? in.d : 1;
    int nd = n > m ? n : m;
    int need = nd + ((neg || plus) ? 1 : 0);
    if (need > w) return stars(dst, w);
    lead_blanks(dst, w - need, w);
    char* p = dst + w;
    put_digits(p, mag, n);
    p -= n;
    for (int k = n; k < nd; ++k) *--p = '0';
    if (neg) *--p = '-';
    else if (plus) *--p = '+';
}

// Assembles sign, integer digits, point and fraction digits into a field;
// a zero integer part is left out when the field is too narrow for it.
inline void assemble_fixed(char* dst, int w, bool neg, bool plus, const char* ip, int ni, const char* fp, int nf,
                    int trailing_blanks) {
    bool optional_zero = ni == 0;
    int sign = (neg || plus) ? 1 : 0;
    int need = sign + (ni == 0 ? 1 : ni) + 1 + nf;
    int fw = w - trailing_blanks;
    bool zero = optional_zero;
    if (need > fw && optional_zero && nf > 0) {
        zero = false;
        --need;
    }
    if (need > fw) {
        // The whole field, trailing blanks of G editing included.
        stars(dst, w);
        return;
    }
    char* p = dst;
    std::memset(p, ' ', static_cast<std::size_t>(fw - need));
    p += fw - need;
    if (neg) *p++ = '-';
    else if (plus) *p++ = '+';
    if (zero) *p++ = '0';
    std::memcpy(p, ip, static_cast<std::size_t>(ni));
    p += ni;
    *p++ = '.';
    std::memcpy(p, fp, static_cast<std::size_t>(nf));
    p += nf;
    std::memset(p, ' ', static_cast<std::size_t>(trailing_blanks));
}

// The general path of sig_digits (ax > 0) through std::to_chars.
inline int sig_digits_slow(double ax, int n, char* digits) {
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


// Decimal digits of the double ax > 0 (finite, normal) rounded to n
// significant digits, 1 <= n <= 18, as an integer of n digits (leading
// zeros not counted), by exact integer arithmetic: with
// ax = m * 2^e and 10^p <= ax < 10^(p+1), the digits are ax / 10^(p-n+1)
// rounded to an integer, an exact tie to the even one.  Returns false when
// the numbers involved do not fit in 128 bits (very large or very small
// values), for the general path to handle.
[[gnu::always_inline]] inline bool sig_digits_fast(double ax, int n, std::uint64_t& digits, int& exp10) {
    std::uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0 || n < 1 || n > 18) return false;
    std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    int e = biased - 1075;
    const int tz = __builtin_ctzll(m);
    m >>= tz;
    e += tz;
    const int mbits = bit_length(m);
    const int b2 = e + mbits - 1;  // 2^b2 <= ax < 2^(b2+1)
    // floor(b2 * log10(2)) is the decimal exponent or one below it; a
    // comparison with the next power of ten (close enough as a double)
    // settles it nearly always, and the digits themselves check it.
    int p = (b2 * 78913) >> 18;
    if (p + 1 < -approx_tens_span || p + 1 > approx_tens_span) return false;
    p += ax >= approx_tens.v[p + 1 + approx_tens_span] ? 1 : 0;
    const auto top = static_cast<std::uint64_t>(tens.v[n]);
    const std::uint64_t bottom = top / 10;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int q = p - n + 1;  // ax / 10^q should have n digits before the point
        const int up = q < 0 ? -q : 0, down = q > 0 ? q : 0;
        const int shl = e > 0 ? e : 0, shr = e < 0 ? -e : 0;
        // The integer part of ax / 10^q and whether the fraction is below,
        // at or above one half (-1, 0, +1).
        std::uint64_t nq;
        int half;
        if (down == 0 && shr < 64 && up <= 19 && mbits + shl + tens.bits[up] <= 64) {
            // A multiplication and a shift in 64 bits: the usual case.
            const std::uint64_t a = (m << shl) * static_cast<std::uint64_t>(tens.v[up]);
            nq = a >> shr;
            const std::uint64_t r = a & ((std::uint64_t(1) << shr) - 1);
            const std::uint64_t h = (std::uint64_t(1) << shr) >> 1;
            half = (r > h) - (r < h) - (shr == 0);
        } else {
            if (up > max_pow10 || down > max_pow10) return false;
            if (mbits + shl + tens.bits[up] > 127 || shr + tens.bits[down] > 126) return false;
            const Wide wq = wide_quotient(m, shl, shr, up, down);
            if (wq.q >= top) {
                ++p;
                continue;
            }
            nq = static_cast<std::uint64_t>(wq.q);
            half = wq.half;
        }
        if (nq >= top) {
            ++p;
            continue;
        }
        if (nq < bottom) {
            --p;
            continue;
        }
        nq += static_cast<std::uint64_t>((half > 0) | ((half == 0) & static_cast<int>(nq & 1)));
        if (nq == top) {
            nq = bottom;
            ++p;
        }
        digits = nq;
        exp10 = p + 1;
        return true;
    }
    return false;  // not reached
}

// Decimal digits of |x| rounded to n significant digits (n >= 1):
// |x| ~ 0.d1d2...dn * 10^exp10.  For zero: all digits 0 and exp10 0.
inline int sig_digits(double ax, int n, char* digits) {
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

// A scratch buffer that grows for unusually wide fields.
struct Scratch {
    char small[128];
    std::string big;
    char* get(std::size_t n) {
        if (n <= sizeof small) return small;
        if (big.size() < n) big.resize(n);
        return big.data();
    }
};

inline void edit_F(char* dst, int w, int d, int k, double x, bool plus, Scratch& sc, int trailing = 0) {
    if (!std::isfinite(x)) return edit_nonfinite(dst, w, x, plus);
    bool neg = std::signbit(x);
    double ax = std::fabs(x);
    int fw = w - trailing;
    // A value of 10^fw or more cannot fit: its integer part alone is too wide.
    static constexpr double p10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (k == 0 && fw <= 22 && ax >= p10[fw]) {
        stars(dst, w);
        return;
    }
    int prec = d + k;
    if (prec < 0) {
        // Rounding to the left of the units digit: rare enough to go through
        // extended precision.
        long double v = static_cast<long double>(ax) * std::pow(10.0L, k);
        char* b = sc.get(static_cast<std::size_t>(w) + 400);
        auto r = std::to_chars(b, b + w + 400, static_cast<double>(v), std::chars_format::fixed, d);
        std::size_t len = static_cast<std::size_t>(r.ptr - b);
        const char* dot = static_cast<const char*>(std::memchr(b, '.', len));
        int ni = dot ? static_cast<int>(dot - b) : static_cast<int>(len);
        const char* ip = b;
        while (ni > 0 && *ip == '0') { ++ip; --ni; }
        return assemble_fixed(dst, w, neg, plus, ip, ni, dot ? dot + 1 : b + len, d, trailing);
    }
    std::size_t cap = static_cast<std::size_t>(prec) + 330 + static_cast<std::size_t>(k > 0 ? k : 0);
    char* b = sc.get(cap + static_cast<std::size_t>(-std::min(k, 0)) + 8);
    // Leave room in front for leading zeros when the point moves left.
    int lead = k < 0 ? -k : 0;
    char* digits = b + lead;
    auto r = std::to_chars(digits, b + cap + lead, ax, std::chars_format::fixed, prec);
    // Remove the point: digits[0..ni) integer part, the rest fraction.
    char* end = r.ptr;
    char* dot = static_cast<char*>(std::memchr(digits, '.', static_cast<std::size_t>(end - digits)));
    int ni;
    if (dot) {
        ni = static_cast<int>(dot - digits);
        std::memmove(dot, dot + 1, static_cast<std::size_t>(end - dot - 1));
        --end;
    } else {
        ni = static_cast<int>(end - digits);
    }
    int total = static_cast<int>(end - digits);
    int pt = ni + k;  // digits before the point after scaling
    if (pt < 0) {
        // More zeros after the point than the fraction has: prepend them.
        int z = -pt;
        digits -= z;
        std::memset(digits, '0', static_cast<std::size_t>(z));
        total += z;
        pt = 0;
    }
    const char* ip = digits;
    int nip = pt;
    while (nip > 0 && *ip == '0') { ++ip; --nip; }
    assemble_fixed(dst, w, neg, plus, ip, nip, digits + pt, total - pt, trailing);
}

inline void edit_E(char* dst, int w, const Insn& in, int k, double x, bool plus, char letter, Scratch& sc) {
    if (!std::isfinite(x)) return edit_nonfinite(dst, w, x, plus);
    int d = in.d;
    if (!(k > -d && k < d + 2)) {
        bad_value("scale factor " + std::to_string(k) + "P cannot be used with " + fmt_detail::descriptor_name(in));
    }
    int nsig = k > 0 ? d + 1 : d + k;
    bool neg = std::signbit(x);
    double ax = std::fabs(x);
    // The digits: as an integer when there are few (the usual case), as
    // characters otherwise.
    std::uint64_t v = 0;
    const char* digits = nullptr;
    int x10 = 0;
    if (ax != 0 && !(nsig <= 18 && sig_digits_fast(ax, nsig, v, x10))) {
        char* buf = sc.get(static_cast<std::size_t>(nsig) + static_cast<std::size_t>(d) + 64);
        x10 = sig_digits(ax, nsig, buf);
        digits = buf;
    }
    int shown = ax == 0 ? 0 : x10 - k;
    // exponent part
    char ebuf[16];
    int ne = 0;
    int mag = shown < 0 ? -shown : shown;
    if (in.has_e) {
        int lim = 1;
        for (int j = 0; j < in.e && lim <= 100000000; ++j) lim *= 10;
        if (in.e < 10 && mag >= lim) return stars(dst, w);
        ebuf[ne++] = letter;
        ebuf[ne++] = shown < 0 ? '-' : '+';
        char tmp[12];
        int nt = static_cast<int>(std::to_chars(tmp, tmp + sizeof tmp, mag).ptr - tmp);
        if (in.e > 12) return stars(dst, w);
        for (int j = nt; j < in.e; ++j) ebuf[ne++] = '0';
        std::memcpy(ebuf + ne, tmp, static_cast<std::size_t>(nt));
        ne += nt;
    } else if (mag <= 99) {
        ebuf[ne++] = letter;
        ebuf[ne++] = shown < 0 ? '-' : '+';
        ebuf[ne++] = static_cast<char>('0' + mag / 10);
        ebuf[ne++] = static_cast<char>('0' + mag % 10);
    } else if (mag <= 999) {
        ebuf[ne++] = shown < 0 ? '-' : '+';
        ebuf[ne++] = static_cast<char>('0' + mag / 100);
        ebuf[ne++] = static_cast<char>('0' + mag / 10 % 10);
        ebuf[ne++] = static_cast<char>('0' + mag % 10);
    } else {
        return stars(dst, w);
    }
    // mantissa
    int sign = (neg || plus) ? 1 : 0;
    int nmant = k > 0 ? nsig + 1 : 1 + (-k) + nsig;  // without the optional zero
    bool zero = k <= 0;
    int need = sign + nmant + (zero ? 1 : 0) + ne;
    if (need > w && zero) {
        zero = false;
        --need;
    }
    if (need > w) return stars(dst, w);
    char* p = dst;
    lead_blanks(p, w - need, w);
    p += w - need;
    if (neg) *p++ = '-';
    else if (plus) *p++ = '+';
    if (k > 0) {
        if (digits) {
            std::memcpy(p, digits, static_cast<std::size_t>(k));
            std::memcpy(p + k + 1, digits + k, static_cast<std::size_t>(nsig - k));
        } else {
            // All digits one place to the right, then the first k back
            // in front of the point.
            put_digits(p + nsig + 1, v, nsig);
            if (k == 1) p[0] = p[1];
            else std::memmove(p, p + 1, static_cast<std::size_t>(k));
        }
        p[k] = '.';
        p += nsig + 1;
    } else {
        if (zero) *p++ = '0';
        *p++ = '.';
        for (int j = 0; j < -k; ++j) *p++ = '0';
        if (digits) std::memcpy(p, digits, static_cast<std::size_t>(nsig));
        else put_digits(p + nsig, v, nsig);
        p += nsig;
    }
    if (ne == 4) std::memcpy(p, ebuf, 4);
    else std::memcpy(p, ebuf, static_cast<std::size_t>(ne));
}

// G editing: with N the magnitude, 0.1 - 0.5*10^(-d-1) <= N < 10^d - 0.5
// (that is, N rounded to d significant digits lies in [0.1, 10^d)) gives
// F(w-n).(d-k) followed by n blanks, where 10^(k-1) <= rounded N < 10^k and
// n = 4 (e+2 for Gw.dEe); the scale factor does not apply then.  Everything
// else, zero included, is edited as kPEw.d.
inline void edit_G(char* dst, int w, const Insn& in, int k, double x, bool plus, Scratch& sc) {
    if (!std::isfinite(x)) return edit_nonfinite(dst, w, x, plus);
    double ax = std::fabs(x);
    int d = in.d;
    if (ax != 0 && d > 0) {
        char* digits = sc.get(static_cast<std::size_t>(d) + 64);
        int x10 = sig_digits(ax, d, digits);
        if (x10 >= 0 && x10 <= d) {
            int n = in.has_e ? in.e + 2 : 4;
            if (n > w) n = w;
            const char* ip = digits;
            int ni = x10;
            while (ni > 0 && *ip == '0') { ++ip; --ni; }
            assemble_fixed(dst, w, std::signbit(x), plus, ip, ni, digits + x10, d - x10, n);
            return;
        }
    }
    edit_E(dst, w, in, k, x, plus, 'E', sc);
}


}  // namespace old_edits
