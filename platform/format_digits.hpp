#pragma once
// Decimal digits of binary floating-point values for the output edits of
// the format engine: correctly rounded digits (an exact tie goes to the
// even digit) of the exact binary value, as integers by exact 64- and
// 128-bit arithmetic for the usual values and through std::to_chars for
// the rest, and the routines that write digits into a field.
#include <cstdint>
#include <cstring>

namespace platform::fmt_detail {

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
inline constexpr Pow10 tens = make_pow10();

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
inline constexpr ApproxTens approx_tens = make_approx_tens();

inline int bit_length(std::uint64_t v) { return 64 - __builtin_clzll(v); }

// (m * 2^shl * 10^up) / (2^shr * 10^down) in 128 bits, with its fraction
// below, at or above one half (-1, 0, +1); the operands are known to fit.
struct Wide {
    u128 q;
    int half;
};
Wide wide_quotient(std::uint64_t m, int shl, int shr, int up, int down);

inline constexpr char digit_pairs[] =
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

// The eight decimal digits of v < 10^8, leading zeros included, as the
// bytes of a word in writing order (the first digit in the lowest byte):
// the halves, the pairs and the single digits are split at once, each step
// one multiplication by a reciprocal exact for the range.
[[gnu::always_inline]] inline std::uint64_t eight_digits(std::uint32_t v) {
    const std::uint64_t halves = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
    // x / 100 = (x * 10486) >> 20 for x < 10^4.
    const std::uint64_t hi100 = ((halves * 10486) >> 20) & 0x0000007F0000007FULL;
    const std::uint64_t pairs = hi100 | ((halves - hi100 * 100) << 16);
    // y / 10 = (y * 103) >> 10 for y < 100.
    const std::uint64_t hi10 = ((pairs * 103) >> 10) & 0x000F000F000F000FULL;
    const std::uint64_t digits = hi10 | ((pairs - hi10 * 10) << 8);
    return digits + 0x3030303030303030ULL;
}

// Powers of ten 10^0 .. 10^22, all exact as doubles.
inline constexpr double exact_tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Decimal digits of ax > 0 rounded to n significant digits (1 <= n <= 8),
// as sig_digits_fast gives them, for the values of single precision
// between about 10^(n-13) and 10^n.  Their significand has 24 bits and
// 10^k = 2^k * 5^k with 5^k below 2^28 for k <= 12, so ax * 10^k is exact
// in double precision; with the decimal exponent estimated from the binary
// one, ax * 10^k or ax * 10^(k-1) has n digits before the point, and adding
// and taking away 2^52 rounds it to an integer, an exact tie to the even
// one.  Returns false for other values.
[[gnu::always_inline]] inline bool sig_digits_narrow(double ax, int n, std::uint64_t& digits, int& exp10) {
    std::uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    constexpr std::uint64_t low29 = (std::uint64_t(1) << 29) - 1;
    const int biased = static_cast<int>(bits >> 52);
    const int p0 = ((biased - 1023) * 78913) >> 18;  // floor(b2 * log10(2))
    const int up = n - 1 - p0;
    if ((bits & low29) != 0 || up < 0 || up > 12) return false;
    // With n + 1 digits the power one lower is taken (by its index, not
    // by a branch: which case a value falls in is as good as random in a
    // file of records).
    const int over = ax * exact_tens[up] >= exact_tens[n] ? 1 : 0;
    if (over > up) return false;
    const double y = ax * exact_tens[up - over];
    // Rounding in the default rounding mode: below 2^52 the last place of
    // the sum is the units digit.
    constexpr double two52 = 4503599627370496.0;
    auto t = static_cast<std::uint64_t>(static_cast<std::int64_t>((y + two52) - two52));
    int p = p0 + over;
    const auto top = static_cast<std::uint64_t>(tens.v[n]);
    if (t == top) {
        t = top / 10;
        ++p;
    }
    digits = t;
    exp10 = p + 1;
    return true;
}

// The number of decimal digits of v (1 for zero).
inline int decimal_length(std::uint64_t v) {
    // floor(log10(2^b)) + 1 for the bit length b is the length or one more.
    const int t = (bit_length(v | 1) * 1233) >> 12;
    return t + 1 - (t > 0 && v < static_cast<std::uint64_t>(tens.v[t]) ? 1 : 0);
}

// Decimal digits of the double ax > 0 (finite, normal) rounded to n
// significant digits, 1 <= n <= 18, as an integer of n digits (leading
// zeros not counted), by exact integer arithmetic: with
// ax = m * 2^e and 10^p <= ax < 10^(p+1), the digits are ax / 10^(p-n+1)
// rounded to an integer, an exact tie to the even one.  Returns false when
// the numbers involved do not fit in 128 bits (very large or very small
// values), for the general path to handle.
//
// The usual values (no more than 17 digits asked for, a binary point inside
// the 53 bits of the significand or left of them, 10^(n-1-p) below 2^64)
// take one 64 x 64-bit multiplication: floor(b2 * log10(2)) is p or p - 1,
// so ax * 10^(n-1-floor(b2 * log10(2))) has n or n + 1 digits before the
// point, and one more digit is dropped, exactly, in the second case.
[[gnu::always_inline]] inline bool sig_digits_fast(double ax, int n, std::uint64_t& digits, int& exp10) {
    std::uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    if (biased == 0 || n < 1 || n > 18) return false;
    {
        const int p0 = ((biased - 1023) * 78913) >> 18;  // floor(b2 * log10(2))
        const int up = n - 1 - p0;
        const int shr = 1075 - biased;  // ax = m / 2^shr
        if (n <= 17 && up >= 0 && up <= 19 && shr >= 1 && shr <= 127) {
            const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
            const u128 a = static_cast<u128>(m) * static_cast<std::uint64_t>(tens.v[up]);
            // t: the integer part; low: the fraction, its first bit at the top.
            auto t = static_cast<std::uint64_t>(a >> shr);
            const u128 low = a << (128 - shr);
            constexpr u128 one_half = u128(1) << 127;
            int half = (low > one_half) - (low < one_half);
            const auto top = static_cast<std::uint64_t>(tens.v[n]);
            // With n + 1 digits the last one joins the fraction.  Chosen
            // without a branch: which case a value falls in is as good as
            // random in a file of records.
            const int over = t >= top ? 1 : 0;
            const std::uint64_t t10 = t / 10;
            const auto last = static_cast<int>(t - t10 * 10);
            const int half10 = last != 5 ? (last > 5) - (last < 5) : (low != 0 ? 1 : 0);
            t = over ? t10 : t;
            half = over ? half10 : half;
            int p = p0 + over;
            t += static_cast<std::uint64_t>((half > 0) | ((half == 0) & static_cast<int>(t & 1)));
            if (t == top) {
                t = top / 10;
                ++p;
            }
            digits = t;
            exp10 = p + 1;
            return true;
        }
    }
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

// The digits of ax * 10^d (ax >= 0 finite, 0 <= d <= 19) rounded to an
// integer, an exact tie to the even one, by exact integer arithmetic: for
// values below 2^53 whose scaled value stays below 2^63.  Returns false
// for the others, for the general path to handle.
[[gnu::always_inline]] inline bool fixed_digits_fast(double ax, int d, std::uint64_t& digits) {
    if (ax == 0) {
        digits = 0;
        return true;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    const int shr = 1075 - biased;  // ax = m / 2^shr
    if (biased == 0 || d < 0 || d > 19 || shr < 1 || shr > 127) return false;
    const std::uint64_t m = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const u128 a = static_cast<u128>(m) * static_cast<std::uint64_t>(tens.v[d]);
    const u128 q = a >> shr;
    if ((q >> 63) != 0) return false;
    const u128 low = a << (128 - shr);  // the fraction, its first bit at the top
    constexpr u128 one_half = u128(1) << 127;
    const int half = (low > one_half) - (low < one_half);
    auto t = static_cast<std::uint64_t>(q);
    t += static_cast<std::uint64_t>((half > 0) | ((half == 0) & static_cast<int>(t & 1)));
    digits = t;
    return true;
}

// Decimal digits of ax > 0 rounded to n significant digits through
// std::to_chars, as characters; returns exp10 as sig_digits does.
int sig_digits_slow(double ax, int n, char* digits);

// Decimal digits of |x| rounded to n significant digits (n >= 1), as
// characters: |x| ~ 0.d1d2...dn * 10^exp10; returns exp10.  For zero: all
// digits 0 and exp10 0.
int sig_digits(double ax, int n, char* digits);

}  // namespace platform::fmt_detail
