// Formatted output: the edits that write one field of a number (I, F, E,
// D, G) into exactly w characters from the decimal digits of its exact
// binary value, a WRITE statement walking its format, and the record
// layouts that write fixed records field by field.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/format.hpp"
#include "platform/format_digits.hpp"
#include "platform/format_impl.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace platform {

using fmt_detail::Insn;
using fmt_detail::Op;
using fmt_detail::decimal_length;
using fmt_detail::digit_pairs;
using fmt_detail::fixed_digits_fast;
using fmt_detail::put_digits;
using fmt_detail::sig_digits;
using fmt_detail::sig_digits_fast;

// ---------------------------------------------------------------------------
// Number editing for output.  Each function fills exactly w characters.

namespace {

void stars(char* dst, int w) { std::memset(dst, '*', static_cast<std::size_t>(w)); }

// Blanks the first n characters of a field of w characters that the caller
// fills completely afterwards: a few blanks are stored as one word, which
// may run over characters written later anyway.
inline void lead_blanks(char* dst, int n, int w) {
    if (n <= 8 && w >= 8) std::memcpy(dst, "        ", 8);
    else if (n <= 4 && w >= 4) std::memcpy(dst, "    ", 4);
    else std::memset(dst, ' ', static_cast<std::size_t>(n));
}

// Right-justifies the n characters at src (n <= w) in a field of w.
void right(char* dst, int w, const char* src, int n) {
    std::memset(dst, ' ', static_cast<std::size_t>(w - n));
    std::memcpy(dst + (w - n), src, static_cast<std::size_t>(n));
}

void edit_nonfinite(char* dst, int w, double x, bool plus) {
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

void edit_I(char* dst, int w, const Insn& in, std::int64_t v, bool plus) {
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
void assemble_fixed(char* dst, int w, bool neg, bool plus, const char* ip, int ni, const char* fp, int nf,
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

// The text of a statement's records.
class TextBuffer {
public:
    char* data() { return p_.get(); }
    std::size_t size() const { return len_; }
    std::size_t capacity() const { return cap_; }
    void clear() { len_ = 0; }
    void release() {
        p_.reset();
        len_ = cap_ = 0;
    }
    void push_back(char c) {
        if (len_ == cap_) reserve(len_ + 1);
        p_[len_++] = c;
    }
    // Grows the text to `to` characters, blanks from the end up to `at`
    // (at <= to); what lies in [at, to) is left for the caller to fill.
    void extend(std::size_t at, std::size_t to) {
        if (to > cap_) reserve(to);
        if (at == len_ + 1) p_[len_] = ' ';
        else if (at > len_) std::memset(p_.get() + len_, ' ', at - len_);
        len_ = to;
    }

private:
    void reserve(std::size_t n) {
        std::size_t c = cap_ < 128 ? 128 : cap_;
        while (c < n) c *= 2;
        auto q = std::make_unique_for_overwrite<char[]>(c);
        if (len_) std::memcpy(q.get(), p_.get(), len_);
        p_ = std::move(q);
        cap_ = c;
    }
    std::unique_ptr<char[]> p_;
    std::size_t len_ = 0, cap_ = 0;
};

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

void edit_F(char* dst, int w, int d, int k, double x, bool plus, Scratch& sc, int trailing = 0) {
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
    std::uint64_t t;
    if (k == 0 && fixed_digits_fast(ax, d, t)) {
        // Written in place, right to left, as assemble_fixed would put it:
        // the integer digits (none for a value below one), the point, d
        // fraction digits.
        const int total = decimal_length(t);
        const int ni = t != 0 && total > d ? total - d : 0;
        int need = ((neg || plus) ? 1 : 0) + (ni == 0 ? 1 : ni) + 1 + d;
        bool zero = ni == 0;
        if (need > fw && zero && d > 0) {
            zero = false;
            --need;
        }
        if (need > fw) return stars(dst, w);
        lead_blanks(dst, fw - need, w);
        if (trailing > 0) std::memset(dst + fw, ' ', static_cast<std::size_t>(trailing));
        put_digits(dst + fw, t, ni + d);
        char* p = dst + fw - d - ni - 1;
        for (int j = 0; j < ni; ++j) p[j] = p[j + 1];
        p[ni] = '.';
        if (zero) *--p = '0';
        if (neg) *--p = '-';
        else if (plus) *--p = '+';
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

// The usual E field: no scale factor or 1P, a two-digit exponent and at
// most 17 digits, written in place.  Returns false, having written nothing,
// for a value that this path does not cover.  `known`, when given, points
// to the value's d + k digits as sig_digits_fast gives them, with known_x10.
[[gnu::always_inline]] inline bool edit_E_short(char* dst, int w, int d, int k, double x, bool plus, char letter,
                                                const std::uint64_t* known = nullptr, int known_x10 = 0) {
    const int nsig = d + k;  // k is 0 or 1
    if (nsig < 1 || nsig > 17 || !std::isfinite(x)) return false;
    const double ax = std::fabs(x);
    std::uint64_t v = 0;
    int x10 = k;  // zero: all digits 0, exponent 0
    if (ax != 0) {
        if (known) {
            v = *known;
            x10 = known_x10;
        } else if (!sig_digits_fast(ax, nsig, v, x10)) {
            return false;
        }
    }
    const int shown = x10 - k;
    const int mag = shown < 0 ? -shown : shown;
    if (mag > 99) return false;
    const bool neg = std::signbit(x);
    // [sign] D.DDD (1P) or [sign] [0].DDD, then the exponent.
    int need = ((neg || plus) ? 1 : 0) + nsig + 1 + (k == 0 ? 1 : 0) + 4;
    bool zero = k == 0;
    if (need > w && zero) {
        zero = false;
        --need;
    }
    if (need > w) {
        stars(dst, w);
        return true;
    }
    lead_blanks(dst, w - need, w);
    char* e = dst + w - 4;
    e[0] = letter;
    e[1] = shown < 0 ? '-' : '+';
    std::memcpy(e + 2, digit_pairs + 2 * mag, 2);
    put_digits(e, v, nsig);
    char* p = e - nsig;
    if (k == 1) {
        // The first digit goes in front of the point.
        p[-1] = p[0];
        p[0] = '.';
        --p;
    } else {
        *--p = '.';
        if (zero) *--p = '0';
    }
    if (neg) *--p = '-';
    else if (plus) *--p = '+';
    return true;
}

void edit_E(char* dst, int w, const Insn& in, int k, double x, bool plus, char letter, Scratch& sc) {
    if (!std::isfinite(x)) return edit_nonfinite(dst, w, x, plus);
    int d = in.d;
    if (!(k > -d && k < d + 2)) {
        bad_value("scale factor " + std::to_string(k) + "P cannot be used with " + fmt_detail::descriptor_name(in));
    }
    if (!in.has_e && (k == 0 || k == 1) && edit_E_short(dst, w, d, k, x, plus, letter)) return;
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
//
// The usual G field (at most 17 significant digits, a value that is edited
// in F form, its digits from the integer path) is written in place, right
// to left, with the characters that assembling it from digit text gives.
// Returns 1 when it has written the field, -1 (having written nothing) for
// a value that takes the E form, with its d digits in v and x10 (v 0 for
// zero), 0 (nothing written) for a value that this path does not cover.
[[gnu::always_inline]] inline int edit_G_short(char* dst, int w, const Insn& in, double x, bool plus,
                                               std::uint64_t& v, int& x10) {
    const int d = in.d;
    const double ax = std::fabs(x);
    if (d < 1 || d > 17) return 0;
    if (ax == 0) {
        v = 0;
        return -1;
    }
    // The values of single precision (most of those written) take the
    // shorter path.
    if (!(d <= 8 && fmt_detail::sig_digits_narrow(ax, d, v, x10)) && !sig_digits_fast(ax, d, v, x10)) return 0;
    if (x10 < 0 || x10 > d) return -1;
    int n = in.has_e ? in.e + 2 : 4;
    if (n > w) n = w;
    const int fw = w - n;
    const bool neg = std::signbit(x);
    // The d digits have no leading zero: x10 of them before the point.
    int need = ((neg || plus) ? 1 : 0) + (x10 == 0 ? 1 : x10) + 1 + (d - x10);
    bool zero = x10 == 0;
    if (need > fw && zero) {
        zero = false;
        --need;
    }
    if (need > fw) {
        stars(dst, w);
        return 1;
    }
    lead_blanks(dst, fw - need, w);
    if (n == 4) std::memcpy(dst + fw, "    ", 4);
    else std::memset(dst + fw, ' ', static_cast<std::size_t>(n));
    char* p = dst + fw - d;
    put_digits(dst + fw, v, d);
    // The integer digits one place to the left, the point after them.
    --p;
    for (int j = 0; j < x10; ++j) p[j] = p[j + 1];
    p[x10] = '.';
    if (zero) *--p = '0';
    if (neg) *--p = '-';
    else if (plus) *--p = '+';
    return 1;
}

void edit_G(char* dst, int w, const Insn& in, int k, double x, bool plus, Scratch& sc) {
    if (!std::isfinite(x)) return edit_nonfinite(dst, w, x, plus);
    std::uint64_t v = 0;
    int x10 = 0;
    const int in_place = edit_G_short(dst, w, in, x, plus, v, x10);
    if (in_place > 0) return;
    if (in_place < 0) {
        // Without a scale factor the E form has the same d digits.
        if (k == 0 && !in.has_e && edit_E_short(dst, w, in.d, 0, x, plus, 'E', &v, x10)) return;
        return edit_E(dst, w, in, k, x, plus, 'E', sc);
    }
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

}  // namespace

// ---------------------------------------------------------------------------
// FormattedWriter

// What one WRITE statement may produce at most (a guard against formats
// whose positioning runs away).
constexpr std::size_t max_output = std::size_t(1) << 28;

// A statement's state (its output buffer above all) is taken from a small
// per-thread pool and given back when the statement ends, so that a program
// writing record after record does not allocate for each of them.
struct FormattedWriter::State {
    // The format of the statement, kept alive for it.  A pooled state keeps
    // the format of its last statement: the next statement with the same
    // format (the usual case) then does not touch its reference count.
    std::optional<Format> format;
    const Format::Program* prog = nullptr;
    fmt_detail::Walker wk;
    std::size_t item = 0;  // items written; while planned, the next plan step
    bool planned = false;  // following the format's plan instead of walking it
    TextBuffer out;
    std::size_t rec_start = 0;
    std::size_t pos = 0;  // column in the current record, 0-based
    Scratch sc;
    bool finished = false;

    // A buffer larger than this goes back to the heap rather than the pool.
    static constexpr std::size_t keep_capacity = std::size_t(1) << 16;

    static State* acquire(const Format& f) {
        State* st = fmt_detail::StatePool<State>::take();
        if (!st) st = new State;
        if (st->prog != &f.program()) {
            st->format.emplace(f);
            st->prog = &f.program();
        }
        st->wk.reset(*st->prog);
        st->item = 0;
        st->planned = !st->prog->plan.empty();
        st->out.clear();
        st->rec_start = 0;
        st->pos = 0;
        st->finished = false;
        return st;
    }
    static void release(State* st) {
        if (!st) return;
        if (st->out.capacity() > keep_capacity) st->out.release();
        if (fmt_detail::StatePool<State>::give(st)) return;
        delete st;
    }

    // Walker callbacks
    void on_position(const Insn& in) {
        switch (in.op) {
        case Op::X:
        case Op::TR: pos += static_cast<std::size_t>(in.w); break;
        case Op::TL: pos = pos >= static_cast<std::size_t>(in.w) ? pos - static_cast<std::size_t>(in.w) : 0; break;
        default: pos = static_cast<std::size_t>(in.w - 1); break;
        }
    }
    void on_literal(std::string_view s) { put(s.data(), s.size()); }
    void on_record() {
        out.push_back('\n');
        rec_start = out.size();
        pos = 0;
    }
    [[noreturn]] void on_no_data() {
        bad_value("format " + prog->text + " has no data edit descriptor for the next item");
    }

    // Room for n characters at the current position.
    char* field(std::size_t n) {
        std::size_t at = rec_start + pos;
        if (at + n > max_output) {
            bad_value("format " + prog->text + ": the records of one WRITE would exceed " +
                      std::to_string(max_output) + " characters");
        }
        pos += n;
        if (at + n > out.size()) out.extend(at, at + n);
        return out.data() + at;
    }
    void put(const char* s, std::size_t n) {
        // field() also fills the positions skipped so far, even for n = 0;
        // an empty text may have no storage, so only copy a non-empty one.
        char* at = field(n);
        if (n != 0) std::memcpy(at, s, n);
    }

    // The data descriptor for the next item.
    const Insn& next() {
        if (planned) {
            const auto& plan = prog->plan;
            if (item < plan.size()) {
                const fmt_detail::PlanStep& st = plan[item++];
                pos += static_cast<std::size_t>(st.skip);
                wk.scale = st.scale;
                wk.plus = st.plus;
                return prog->code[static_cast<std::size_t>(st.insn)];
            }
            // Past the first pass: walk on from its end, where the format
            // reverts.
            planned = false;
            wk.pc = prog->stop_pc;
            wk.depth = 0;
            wk.rep_used = 0;
            wk.data_since_reversion = true;
            wk.scale = prog->end_scale;
            wk.plus = prog->end_plus;
            wk.blank_zero = prog->end_blank_zero;
        }
        ++item;
        return *wk.next(*this, true);
    }

    // Ends the statement: the rest of the format up to its next data
    // descriptor, and the end of the last record.
    void end() {
        if (finished) return;
        finished = true;
        // What a plan leaves out after an item only moves the position.
        if (!planned) wk.next(*this, false);
        out.push_back('\n');
    }

    [[noreturn]] void mismatch(const Insn& in, const char* item) {
        bad_value(std::string("format ") + prog->text + ": " + fmt_detail::descriptor_name(in) +
                  " cannot write " + item);
    }

    void real(double x) {
        const Insn& in = next();
        int w = in.w;
        switch (in.op) {
        case Op::F: edit_F(field(static_cast<std::size_t>(w)), w, in.d, wk.scale, x, wk.plus, sc); break;
        case Op::E: edit_E(field(static_cast<std::size_t>(w)), w, in, wk.scale, x, wk.plus, 'E', sc); break;
        case Op::D: edit_E(field(static_cast<std::size_t>(w)), w, in, wk.scale, x, wk.plus, 'D', sc); break;
        case Op::G: edit_G(field(static_cast<std::size_t>(w)), w, in, wk.scale, x, wk.plus, sc); break;
        default: mismatch(in, "a real value");
        }
    }
    void integer(std::int64_t v) {
        const Insn& in = next();
        if (in.op != Op::I && in.op != Op::G) mismatch(in, "an integer value");
        Insn as_i = in;
        if (in.op == Op::G) as_i.has_m = false;
        edit_I(field(static_cast<std::size_t>(in.w)), in.w, as_i, v, wk.plus);
    }
};

FormattedWriter::FormattedWriter(const Format& format) : s_(State::acquire(format)) {}

FormattedWriter::~FormattedWriter() { State::release(s_.release()); }

FormattedWriter& FormattedWriter::i(std::int64_t value) {
    s_->integer(value);
    return *this;
}

FormattedWriter& FormattedWriter::r(double value) {
    s_->real(value);
    return *this;
}

FormattedWriter& FormattedWriter::a(std::string_view value) {
    const Insn& in = s_->next();
    if (in.op != Op::A) s_->mismatch(in, "a text");
    if (!in.has_w) {
        s_->put(value.data(), value.size());
    } else {
        auto w = static_cast<std::size_t>(in.w);
        char* f = s_->field(w);
        if (value.size() >= w) {
            std::memcpy(f, value.data(), w);
        } else {
            std::memset(f, ' ', w - value.size());
            std::memcpy(f + (w - value.size()), value.data(), value.size());
        }
    }
    return *this;
}

FormattedWriter& FormattedWriter::l(bool value) {
    const Insn& in = s_->next();
    if (in.op != Op::L) s_->mismatch(in, "a logical value");
    auto w = static_cast<std::size_t>(in.w);
    char* f = s_->field(w);
    std::memset(f, ' ', w - 1);
    f[w - 1] = value ? 'T' : 'F';
    return *this;
}

FormattedWriter& FormattedWriter::r(std::span<const float> values) {
    for (float v : values) s_->real(static_cast<double>(v));
    return *this;
}

FormattedWriter& FormattedWriter::i(std::span<const std::int32_t> values) {
    for (std::int32_t v : values) s_->integer(v);
    return *this;
}

std::string FormattedWriter::finish() {
    s_->end();
    // A copy: the statement's buffer stays with the pool for the next one.
    return std::string(s_->out.data(), s_->out.size());
}

void FormattedWriter::write(int unit) {
    s_->end();
    units().write_lines(unit, std::string_view(s_->out.data(), s_->out.size()));
}

// ---------------------------------------------------------------------------
// Record layouts

struct RecordLayout::Field {
    Insn in;               // the data descriptor (G with an integer edits as I)
    std::size_t offset;    // first column of the field, 0-based
    int scale;             // scale factor in effect
    bool plus;             // SP in effect
    char short_e;          // 'E' or 'D' for a field that edit_E_short may write, else 0
    char narrow;           // 'I' or 'E' for a field that put_narrow_I or put_narrow_E may write, else 0
};

namespace {

// The fields of the usual record layouts written word by word into a line
// that is blank beforehand.  Each returns false, having written nothing,
// for a value it does not cover, which the general edit then writes.
// The words are stored with their first character in the lowest byte.
static_assert(std::endian::native == std::endian::little, "word-wide fields assume a little-endian machine");

// The text "E+xx" of every exponent from -99 to 99.
struct ExponentTexts {
    char t[199][4];
};
constexpr ExponentTexts make_exponent_texts() {
    ExponentTexts x{};
    for (int e = -99; e <= 99; ++e) {
        const int mag = e < 0 ? -e : e;
        char* p = x.t[e + 99];
        p[0] = 'E';
        p[1] = e < 0 ? '-' : '+';
        p[2] = static_cast<char>('0' + mag / 10);
        p[3] = static_cast<char>('0' + mag % 10);
    }
    return x;
}
constexpr ExponentTexts exponent_texts = make_exponent_texts();

// Iw with w <= 8, no minimum digits, no SP, for 0 <= value < 10^w.  The
// word stored runs up to 8 - w columns past the field with blanks.
[[gnu::always_inline]] inline bool put_narrow_I(char* dst, int w, std::int64_t value) {
    static constexpr std::uint32_t limit[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    if (static_cast<std::uint64_t>(value) >= limit[w]) return false;  // negative values too
    // The eight digits as four pairs, the first in the lowest byte.
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint32_t a = v / 10000, b = v - a * 10000, a1 = a / 100, a2 = a - a1 * 100, b1 = b / 100,
                        b2 = b - b1 * 100;
    std::uint16_t p1, p2, p3, p4;
    std::memcpy(&p1, digit_pairs + 2 * a1, 2);
    std::memcpy(&p2, digit_pairs + 2 * a2, 2);
    std::memcpy(&p3, digit_pairs + 2 * b1, 2);
    std::memcpy(&p4, digit_pairs + 2 * b2, 2);
    std::uint64_t s = std::uint64_t(p1) | (std::uint64_t(p2) << 16) | (std::uint64_t(p3) << 32) |
                      (std::uint64_t(p4) << 48);
    // The leading zeros (all but the last digit at most) become blanks.
    const std::uint64_t other = s ^ 0x3030303030303030ULL;  // zero bytes where the digit is 0
    int lead = other != 0 ? __builtin_ctzll(other) >> 3 : 7;
    if (lead > 7) lead = 7;
    s -= 0x1010101010101010ULL & ((std::uint64_t(1) << (8 * lead)) - 1);
    // The last w digits, blanks after them.
    if (w < 8) s = (s >> (8 * (8 - w))) | (0x2020202020202020ULL << (8 * w));
    std::memcpy(dst, &s, 8);
    return true;
}

// 1P,Ew.d with 3 <= d + 1 <= 7 significant digits, no SP, a two-digit
// exponent and w >= d + 7 (room for a sign), for zero and the values of
// single precision that sig_digits_narrow covers.
[[gnu::always_inline]] inline bool put_narrow_E(char* dst, int w, int nsig, double x) {
    const double ax = std::fabs(x);
    std::uint64_t v = 0;
    int x10 = 1;  // zero: all digits 0, exponent 0
    if (ax != 0 && !fmt_detail::sig_digits_narrow(ax, nsig, v, x10)) return false;
    const int shown = x10 - 1;  // within -12 .. 7 here
    char* e = dst + w - 4;
    char* m0 = e - (nsig + 1);
    // D.DDD: the first digit, the point, the others; the bytes of the word
    // past them are overwritten by the exponent.
    std::uint64_t mant;
    if (nsig == 6) {
        // The six digits of 1P,E12.5 as three pairs: fewer steps than all
        // eight at once.
        const auto u = static_cast<std::uint32_t>(v);
        const std::uint32_t a = u / 10000, b = u - a * 10000, b1 = b / 100, b2 = b - b1 * 100;
        std::uint16_t pa, pb1, pb2;
        std::memcpy(&pa, digit_pairs + 2 * a, 2);
        std::memcpy(&pb1, digit_pairs + 2 * b1, 2);
        std::memcpy(&pb2, digit_pairs + 2 * b2, 2);
        mant = std::uint64_t(pa & 0xFF) | (std::uint64_t('.') << 8) | (std::uint64_t(pa >> 8) << 16) |
               (std::uint64_t(pb1) << 24) | (std::uint64_t(pb2) << 40);
    } else {
        const std::uint64_t s = fmt_detail::eight_digits(static_cast<std::uint32_t>(v));
        const int lead = 8 - nsig;
        mant = ((s >> (8 * lead)) & 0xFF) | (std::uint64_t('.') << 8) | ((s >> (8 * (lead + 1))) << 16);
    }
    std::memcpy(m0, &mant, 8);
    std::memcpy(e, exponent_texts.t[shown + 99], 4);
    if (std::signbit(x)) m0[-1] = '-';
    return true;
}

}  // namespace

RecordLayout RecordLayout::compile(std::string_view text) {
    Format f = Format::compile(text);
    const Format::Program& p = f.program();
    if (p.plan.empty())
        bad_value("format " + p.text + " is not a record layout: it needs positioning, literals or records");
    auto fields = std::make_shared<std::vector<Field>>();
    std::size_t at = 0;
    for (const fmt_detail::PlanStep& st : p.plan) {
        const Insn& in = p.code[static_cast<std::size_t>(st.insn)];
        switch (in.op) {
        case Op::I: case Op::F: case Op::E: case Op::D: case Op::G: break;
        default: bad_value("format " + p.text + " is not a record layout: " + fmt_detail::descriptor_name(in) +
                           " is not a numeric field");
        }
        at += static_cast<std::size_t>(st.skip);
        const bool short_e = (in.op == Op::E || in.op == Op::D) && !in.has_e && (st.scale == 0 || st.scale == 1);
        char narrow = '\0';
        if (in.op == Op::I && !in.has_m && !st.plus && in.w >= 1 && in.w <= 8) narrow = 'I';
        if (in.op == Op::E && !in.has_e && !st.plus && st.scale == 1 && in.d + 1 >= 3 && in.d + 1 <= 7 &&
            in.w >= in.d + 7)
            narrow = 'E';
        fields->push_back(Field{in, at, st.scale, st.plus, short_e ? (in.op == Op::E ? 'E' : 'D') : '\0', narrow});
        at += static_cast<std::size_t>(in.w);
    }
    return RecordLayout(std::move(f), std::move(fields), at);
}

std::size_t RecordLayout::width() const { return width_; }

RecordLine::RecordLine(const RecordLayout& layout)
    : layout_(layout), fields_(layout.fields_->data()), nfields_(layout.fields_->size()), buf_(small_) {
    // Room for the whole record and its end of line, blank: the fields
    // overwrite their columns, and the columns skipped between them stay
    // blank.
    // Eight more columns take what the word-wide stores write past the last
    // field.
    if (layout.width_ + 9 > sizeof small_) {
        big_.assign(layout.width_ + 9, ' ');
        buf_ = big_.data();
    } else {
        std::memset(small_, ' ', layout.width_ + 9);
    }
}

// Where the next field goes.
char* RecordLine::field_start() {
    if (next_ >= nfields_)
        bad_value("format " + layout_.format_.text() + ": more items than the record layout has fields");
    return buf_ + fields_[next_].offset;
}

// The usual fields first; the others, and the reports, go the general way.
RecordLine& RecordLine::i(std::int64_t value) {
    if (next_ < nfields_) {
        const RecordLayout::Field& f = fields_[next_];
        if (f.narrow == 'I' && put_narrow_I(buf_ + f.offset, f.in.w, value)) {
            end_ = f.offset + static_cast<std::size_t>(f.in.w);
            ++next_;
            return *this;
        }
    }
    return i_general(value);
}

RecordLine& RecordLine::r(double value) {
    if (next_ < nfields_) {
        const RecordLayout::Field& f = fields_[next_];
        if (f.narrow == 'E' && put_narrow_E(buf_ + f.offset, f.in.w, f.in.d + 1, value)) {
            end_ = f.offset + static_cast<std::size_t>(f.in.w);
            ++next_;
            return *this;
        }
    }
    return r_general(value);
}

[[gnu::noinline]] RecordLine& RecordLine::i_general(std::int64_t value) {
    char* dst = field_start();
    const RecordLayout::Field& f = fields_[next_];
    if (f.in.op != Op::I && f.in.op != Op::G)
        bad_value("format " + layout_.format_.text() + ": " + fmt_detail::descriptor_name(f.in) +
                  " cannot write an integer value");
    if (f.in.op == Op::G) {
        Insn as_i = f.in;
        as_i.has_m = false;
        edit_I(dst, f.in.w, as_i, value, f.plus);
    } else {
        edit_I(dst, f.in.w, f.in, value, f.plus);
    }
    end_ = f.offset + static_cast<std::size_t>(f.in.w);
    ++next_;
    return *this;
}

[[gnu::noinline]] RecordLine& RecordLine::r_general(double value) {
    char* dst = field_start();
    const RecordLayout::Field& f = fields_[next_];
    const int w = f.in.w;
    if (f.short_e && edit_E_short(dst, w, f.in.d, f.scale, value, f.plus, f.short_e)) {
        end_ = f.offset + static_cast<std::size_t>(w);
        ++next_;
        return *this;
    }
    // Wide fields and far exponents need room beyond the field itself.
    thread_local Scratch sc;
    switch (f.in.op) {
    case Op::F: edit_F(dst, w, f.in.d, f.scale, value, f.plus, sc); break;
    case Op::E: edit_E(dst, w, f.in, f.scale, value, f.plus, 'E', sc); break;
    case Op::D: edit_E(dst, w, f.in, f.scale, value, f.plus, 'D', sc); break;
    case Op::G: edit_G(dst, w, f.in, f.scale, value, f.plus, sc); break;
    default:
        bad_value("format " + layout_.format_.text() + ": " + fmt_detail::descriptor_name(f.in) +
                  " cannot write a real value");
    }
    end_ = f.offset + static_cast<std::size_t>(w);
    ++next_;
    return *this;
}

std::string_view RecordLine::text() {
    buf_[end_] = '\n';
    return std::string_view(buf_, end_ + 1);
}

void RecordLine::write(int unit) { units().write_lines(unit, text()); }

}  // namespace platform
