// The number edits of the format engine against their earlier form (kept in
// old_edits.hpp): every field must come out byte for byte the same, through
// a record layout and through a WRITE statement, for strided sweeps over
// all float bit patterns, random doubles, exact rounding ties at every digit
// and the edge values (zeros, denormals, the widest numbers, exponents of
// three digits, fields too narrow for their value).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "old_edits.hpp"
#include "platform/format.hpp"
#include "platform/stop.hpp"

namespace {

using platform::fmt_detail::Insn;
using platform::fmt_detail::Op;

struct Field {
    char op;  // E, D, F or G
    int w, d, e;  // e > 0: Ew.dEe
    int k;        // scale factor
    bool plus;    // SP
};

std::string text_of(const Field& f) {
    char buf[64];
    if (f.e > 0) std::snprintf(buf, sizeof buf, "(%s%dP,%c%d.%dE%d)", f.plus ? "SP," : "", f.k, f.op, f.w, f.d, f.e);
    else std::snprintf(buf, sizeof buf, "(%s%dP,%c%d.%d)", f.plus ? "SP," : "", f.k, f.op, f.w, f.d);
    return buf;
}

std::string old_field(const Field& f, double v) {
    old_edits::Scratch sc;
    std::string out(static_cast<std::size_t>(f.w), '#');
    Insn in{};
    in.w = f.w;
    in.d = f.d;
    in.e = f.e;
    in.has_e = f.e > 0;
    switch (f.op) {
    case 'F': old_edits::edit_F(out.data(), f.w, f.d, f.k, v, f.plus, sc); break;
    case 'E': in.op = Op::E; old_edits::edit_E(out.data(), f.w, in, f.k, v, f.plus, 'E', sc); break;
    case 'D': in.op = Op::D; old_edits::edit_E(out.data(), f.w, in, f.k, v, f.plus, 'D', sc); break;
    default: in.op = Op::G; old_edits::edit_G(out.data(), f.w, in, f.k, v, f.plus, sc); break;
    }
    return out;
}

// One descriptor, compiled once both ways.
class Checker {
public:
    explicit Checker(const Field& f)
        : f_(f), layout_(platform::RecordLayout::compile(text_of(f))), format_(layout_.format()) {}

    // Compares the layout's field (and, with `statement`, a WRITE's) with
    // the old edit; returns false (after one reported failure) on a mismatch.
    // A report (a scale factor that G's E form cannot use) stands for the
    // field as its message.
    bool check(double v, bool statement) {
        std::string want;
        try {
            want = old_field(f_, v);
        } catch (const platform::BadValue& e) {
            want = e.what();
        }
        std::string got;
        try {
            platform::RecordLine line(layout_);
            line.r(v);
            got = line.text();
            got.pop_back();
        } catch (const platform::BadValue& e) {
            got = e.what();
        }
        if (got != want) return fail(v, got, want, "record layout");
        if (statement) {
            try {
                got = platform::format_record(format_, v);
            } catch (const platform::BadValue& e) {
                got = e.what();
            }
            if (got != want) return fail(v, got, want, "WRITE");
        }
        return true;
    }

private:
    bool fail(double v, const std::string& got, const std::string& want, const char* how) {
        ADD_FAILURE() << text_of(f_) << " through a " << how << ", value " << std::hexfloat << v << std::defaultfloat
                      << " (" << v << "): got \"" << got << "\", before \"" << want << "\"";
        return false;
    }
    Field f_;
    platform::RecordLayout layout_;
    const platform::Format& format_;
};

// The fields of the particle files, the listings and the converter's
// tables, and around them: other scale factors, SP, exponent widths, fields
// too narrow, digit counts at the limits of the integer paths.
const std::vector<Field>& fields() {
    static const std::vector<Field> f = {
        {'E', 12, 5, 0, 1, false}, {'E', 15, 6, 0, 0, false}, {'E', 13, 5, 0, 1, false},
        {'E', 11, 3, 0, 1, false}, {'E', 15, 5, 0, 0, false}, {'E', 14, 6, 0, 0, false},
        {'E', 12, 5, 0, 0, false}, {'E', 12, 5, 0, 1, true},  {'E', 10, 4, 0, 1, false},
        {'E', 7, 3, 0, 1, false},  {'E', 6, 2, 0, 0, false},  {'E', 9, 1, 0, 2, false},
        {'E', 12, 4, 0, -2, false}, {'E', 14, 5, 3, 1, false}, {'E', 12, 5, 1, 0, false},
        {'E', 24, 16, 0, 1, false}, {'E', 25, 17, 0, 0, false}, {'E', 26, 18, 0, 0, false},
        {'E', 27, 18, 0, 1, false}, {'D', 13, 5, 0, 1, false}, {'G', 11, 4, 0, 1, false},
        {'G', 16, 3, 0, 0, false}, {'G', 16, 6, 0, 0, false}, {'G', 16, 8, 0, 0, false},
        {'G', 13, 6, 0, 1, false}, {'G', 10, 3, 0, 0, false}, {'G', 15, 7, 0, 0, false},
        {'G', 20, 3, 0, 0, false}, {'G', 10, 0, 0, 0, false}, {'G', 12, 5, 0, 1, true},
        {'G', 25, 17, 0, 0, false}, {'G', 14, 5, 2, 0, false}, {'F', 20, 10, 0, 0, false},
        {'F', 6, 3, 0, 0, false},  {'F', 10, 3, 0, 0, false}, {'F', 9, 4, 0, 0, false},
        {'F', 6, 1, 0, 0, false},  {'F', 8, 2, 0, 0, false},  {'F', 7, 4, 0, 0, false},
        {'F', 6, 0, 0, 0, false},  {'F', 5, 4, 0, 0, false},  {'F', 20, 6, 0, 0, false},
        {'F', 15, 3, 0, 0, true},  {'F', 12, 5, 0, 0, false}, {'F', 10, 0, 0, 0, false},
        {'F', 30, 19, 0, 0, false}, {'F', 30, 20, 0, 0, false}, {'F', 12, 3, 0, 1, false},
        {'F', 12, 3, 0, -2, false},
        // G and F fields written in place: too narrow for the F form or the
        // optional zero, short exponents, SP, the most digits in place.
        {'G', 8, 6, 0, 0, false},  {'G', 7, 1, 0, 0, false},  {'G', 9, 5, 1, 0, false},
        {'G', 9, 2, 0, 0, true},   {'G', 24, 17, 0, 0, true}, {'G', 26, 18, 0, 0, false},
        {'F', 3, 1, 0, 0, false},  {'F', 4, 2, 0, 0, true},   {'F', 24, 19, 0, 0, false},
    };
    return f;
}

double from_float_bits(std::uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return static_cast<double>(f);
}

// Exact ties: M / 2^s with M odd ends in a 5 after s decimals, so it lies
// halfway between two values of one digit fewer; with M spread over its
// lengths every digit position gets ties.  Integers ending in 5 and their
// multiples of ten are ties too.  Their neighbours go along.
std::vector<double> ties() {
    std::vector<double> v;
    std::mt19937_64 gen(97);
    for (int s = 1; s <= 60; ++s) {
        for (int bits = 1; bits <= 53; bits += 2) {
            const std::uint64_t mask = bits == 64 ? ~0ULL : ((std::uint64_t(1) << bits) - 1);
            const std::uint64_t m = ((gen() & mask) | (std::uint64_t(1) << (bits - 1))) | 1;
            v.push_back(std::ldexp(static_cast<double>(m), -s));
        }
    }
    for (std::uint64_t n = 5, p = 1; p <= 16; ++p, n = n * 10 + 5) {
        for (std::uint64_t scale = 1, q = 0; q < 6; ++q, scale *= 10) {
            const double x = static_cast<double>(n) * static_cast<double>(scale);
            v.push_back(x);
            v.push_back(static_cast<double>(n / 10 * 10 + 5) * static_cast<double>(scale));
        }
    }
    const std::size_t n = v.size();
    for (std::size_t k = 0; k < n; ++k) {
        v.push_back(std::nextafter(v[k], 0.0));
        v.push_back(std::nextafter(v[k], 1e308));
    }
    return v;
}

std::vector<double> edge_values() {
    using dl = std::numeric_limits<double>;
    using fl = std::numeric_limits<float>;
    std::vector<double> v = {0.0,
                             -0.0,
                             dl::denorm_min(),
                             dl::min(),
                             std::nextafter(dl::min(), 0.0),
                             dl::max(),
                             fl::denorm_min(),
                             fl::min(),
                             fl::max(),
                             dl::infinity(),
                             -dl::infinity(),
                             dl::quiet_NaN(),
                             0.5,
                             1.0,
                             9.5,
                             0.95,
                             0.995,
                             9.999995,
                             99999.95,
                             999999.5,
                             9999995.0,
                             0.099999995,
                             1e99,
                             9.99995e99,
                             9.999995e99,
                             1e100,
                             1e-99,
                             1e-100,
                             9.99995e-100,
                             1e299,
                             1e-299,
                             1e300,
                             1e-300,
                             static_cast<double>(std::uint64_t(1) << 53),
                             static_cast<double>(std::uint64_t(1) << 63),
                             1.8446744073709552e19,
                             1e19,
                             1e20,
                             1e22};
    for (int p = -40; p <= 40; ++p) {
        const double x = std::pow(10.0, p);
        for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, 1e308), 0.5 * x, 9.5 * x, 9.99995 * x,
                         static_cast<double>(static_cast<float>(x)),
                         static_cast<double>(std::nextafter(static_cast<float>(x), 0.0f)),
                         static_cast<double>(std::nextafter(static_cast<float>(x), 1e30f))})
            v.push_back(y);
    }
    // Every binary exponent, where the decimal exponent is first estimated.
    for (int b = -1074; b <= 1023; ++b) {
        const double x = std::ldexp(1.0, b);
        v.push_back(x);
        v.push_back(std::nextafter(x, 0.0));
        v.push_back(std::nextafter(x, 2 * x));
    }
    const std::size_t n = v.size();
    for (std::size_t k = 0; k < n; ++k) v.push_back(-v[k]);
    return v;
}

TEST(FormatDigitsIdentity, EdgeValuesAndTiesEveryField) {
    std::vector<double> values = edge_values();
    const std::vector<double> t = ties();
    values.insert(values.end(), t.begin(), t.end());
    for (double x : t) values.push_back(-x);
    for (const Field& f : fields()) {
        Checker c(f);
        int failures = 0;
        for (double v : values)
            if (!c.check(v, true) && ++failures == 5) break;
    }
}

TEST(FormatDigitsIdentity, RandomDoublesEveryField) {
    std::mt19937_64 gen(20261227);
    std::vector<double> values;
    // Random bit patterns (all exponents, few values a run writes) and
    // values of the magnitudes that runs write.
    std::uniform_real_distribution<double> lg(-12.0, 12.0);
    for (int k = 0; k < 20000; ++k) {
        const std::uint64_t b = gen();
        double x;
        std::memcpy(&x, &b, sizeof x);
        values.push_back(x);
        values.push_back((k & 1 ? -1.0 : 1.0) * std::pow(10.0, lg(gen)));
    }
    for (const Field& f : fields()) {
        Checker c(f);
        int failures = 0;
        for (std::size_t k = 0; k < values.size(); ++k)
            if (!c.check(values[k], k % 16 == 0) && ++failures == 5) break;
    }
}

// Every 97th float bit pattern (all exponents, denormals, infinities and
// NaNs among them), alternately negated, through the fields of the particle
// files; every 9973rd through all the others.  An unoptimized build (the
// sanitizer build) takes every 997th and every 99991st: the sweep is there
// for the digits, which the optimized builds check in full.
#if defined(__OPTIMIZE__)
constexpr std::uint64_t particle_stride = 97, other_stride = 9973;
#else
constexpr std::uint64_t particle_stride = 997, other_stride = 99991;
#endif

TEST(FormatDigitsIdentity, StridedFloatBitPatterns) {
    const std::vector<Field> particle = {{'E', 12, 5, 0, 1, false}, {'E', 15, 6, 0, 0, false}};
    for (const Field& f : particle) {
        Checker c(f);
        int failures = 0;
        std::uint64_t n = 0;
        for (std::uint64_t b = 0; b < (std::uint64_t(1) << 31); b += particle_stride, ++n) {
            const double v = from_float_bits(static_cast<std::uint32_t>(b) | (n & 1 ? 0x80000000u : 0u));
            if (!c.check(v, false) && ++failures == 5) break;
        }
    }
    for (const Field& f : fields()) {
        Checker c(f);
        int failures = 0;
        std::uint64_t n = 0;
        for (std::uint64_t b = 0; b < (std::uint64_t(1) << 31); b += other_stride, ++n) {
            const double v = from_float_bits(static_cast<std::uint32_t>(b) | (n & 1 ? 0x80000000u : 0u));
            if (!c.check(v, n % 64 == 0) && ++failures == 5) break;
        }
    }
}

}  // namespace
