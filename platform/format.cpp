// Format compilation and formatted output.
//
// Numbers are edited from the exact binary value: std::to_chars with a
// precision gives the correctly rounded decimal digits (an exact tie goes to
// the even digit), which is also how the usual Fortran run-time libraries on
// this platform round.
#include "platform/format.hpp"

#include <map>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/format_impl.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace platform {

using fmt_detail::Insn;
using fmt_detail::Op;

// ---------------------------------------------------------------------------
// Compilation

namespace {

constexpr std::int32_t max_count = 1000000;  // widths, repeat counts, positions

struct CompileError {
    std::string reason;
    std::size_t column;  // 1-based; 0 when the fault is not at one place
};

class Compiler {
public:
    Compiler(std::string_view text, Format::Program& p) : t_(text), p_(p) {}

    void run() {
        skip_blanks();
        if (i_ >= t_.size() || t_[i_] != '(') fail("the format must begin with \"(\"");
        ++i_;
        list(0);
        // list() returns at the closing parenthesis.
        ++i_;
        // Anything after the closing parenthesis is not part of the format.
        p_.code.push_back(Insn{Op::Stop});
        p_.reversion = last_top_group_;
        check_work();
        make_plan();
    }

private:
    [[noreturn]] void fail(const std::string& reason) const { throw CompileError{reason, i_ + 1}; }
    [[noreturn]] void fail_at(const std::string& reason, std::size_t at) const {
        throw CompileError{reason, at + 1};
    }

    void skip_blanks() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
    }
    char peek() {
        skip_blanks();
        if (i_ >= t_.size()) return '\0';
        char c = t_[i_];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return c;
    }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    // An unsigned number (blanks between its digits are allowed).
    std::int32_t number(const char* what) {
        if (!is_digit(peek())) fail(std::string("expected ") + what);
        std::int64_t v = 0;
        while (is_digit(peek())) {
            v = v * 10 + (t_[i_] - '0');
            if (v > max_count) fail(std::string(what) + " is too large");
            ++i_;
        }
        return static_cast<std::int32_t>(v);
    }

    void emit(Insn in) {
        if (is_data(in.op)) p_.has_data = true;
        p_.code.push_back(in);
    }

    void list(int depth) {
        for (;;) {
            char c = peek();
            if (c == ')') {
                if (p_.code.empty() || depth > 0) {
                    // "()" is a valid, empty format; an empty inner group is not.
                    if (depth > 0 && p_.code.back().op == Op::Begin) fail("empty group");
                }
                return;
            }
            if (c == '\0') fail("missing \")\"");
            item(depth);
            c = peek();
            if (c == ',') {
                ++i_;
                if (peek() == ')') fail("\",\" before \")\"");
            }
        }
    }

    void item(int depth) {
        std::size_t start = i_;
        char c = peek();
        if (c == '+' || c == '-') {
            ++i_;
            std::int32_t k = number("a scale factor");
            if (peek() != 'P') fail("expected P after a signed scale factor");
            ++i_;
            Insn in{Op::P};
            in.w = c == '-' ? -k : k;
            emit(in);
            return;
        }
        std::int32_t count = 1;
        bool has_count = false;
        if (is_digit(c)) {
            count = number("a count");
            has_count = true;
            c = peek();
        }
        switch (c) {
        case 'P': {
            if (!has_count) fail("a scale factor needs a number before P");
            ++i_;
            Insn in{Op::P};
            in.w = count;
            emit(in);
            return;
        }
        case 'X': {
            ++i_;
            if (has_count && count == 0) fail_at("0X is not a valid count", start);
            Insn in{Op::X};
            in.w = count;
            emit(in);
            return;
        }
        case 'H': {
            if (!has_count || count == 0) fail("H needs a character count before it");
            ++i_;  // the literal characters follow the H directly, blanks included
            if (t_.size() - i_ < static_cast<std::size_t>(count)) fail_at("the format ends inside an H literal", start);
            literal(t_.substr(i_, static_cast<std::size_t>(count)));
            i_ += static_cast<std::size_t>(count);
            return;
        }
        case '(': {
            if (has_count && count == 0) fail("a group repeat count must be positive");
            ++i_;
            if (depth + 1 >= fmt_detail::max_depth) fail("groups nested too deeply");
            auto begin = static_cast<std::int32_t>(p_.code.size());
            Insn b{Op::Begin};
            b.repeat = count;
            emit(b);
            list(depth + 1);
            ++i_;  // ")"
            Insn e{Op::End};
            e.link = begin;
            emit(e);
            p_.code[static_cast<std::size_t>(begin)].link = static_cast<std::int32_t>(p_.code.size()) - 1;
            if (depth == 0) last_top_group_ = begin;
            return;
        }
        case '/': {
            if (has_count && count == 0) fail("a repeat count must be positive");
            ++i_;
            Insn in{Op::Slash};
            in.repeat = count;
            emit(in);
            return;
        }
        case '\'':
        case '"':
            if (has_count) fail("a quoted literal cannot have a repeat count");
            quoted(c);
            return;
        default:
            break;
        }
        if (has_count && count == 0) fail("a repeat count must be positive");
        switch (c) {
        case 'I': case 'F': case 'E': case 'D': case 'G': case 'L': case 'A':
            ++i_;
            data(c, count);
            return;
        default:
            break;
        }
        if (has_count) fail("expected an edit descriptor after the repeat count");
        switch (c) {
        case ':':
            ++i_;
            emit(Insn{Op::Colon});
            return;
        case 'T': {
            ++i_;
            Op op = Op::T;
            char n = peek();
            if (n == 'L') { op = Op::TL; ++i_; }
            else if (n == 'R') { op = Op::TR; ++i_; }
            Insn in{op};
            in.w = number("a column");
            if (in.w == 0) fail("a tab position must be positive");
            emit(in);
            return;
        }
        case 'B': {
            ++i_;
            char n = peek();
            if (n == 'N') { ++i_; emit(Insn{Op::BN}); return; }
            if (n == 'Z') { ++i_; emit(Insn{Op::BZ}); return; }
            fail("expected BN or BZ");
        }
        case 'S': {
            ++i_;
            char n = peek();
            if (n == 'P') { ++i_; emit(Insn{Op::SP}); return; }
            if (n == 'S') { ++i_; emit(Insn{Op::SS}); return; }
            emit(Insn{Op::S});
            return;
        }
        default:
            break;
        }
        if (c == '\0') fail("missing \")\"");
        fail(std::string("unexpected \"") + t_[i_] + "\"");
    }

    void literal(std::string_view s) {
        Insn in{Op::Lit};
        in.lit_off = static_cast<std::uint32_t>(p_.literals.size());
        in.lit_len = static_cast<std::uint32_t>(s.size());
        p_.literals.append(s);
        emit(in);
    }

    void quoted(char q) {
        std::size_t start = i_;
        ++i_;
        std::string s;
        for (;;) {
            if (i_ >= t_.size()) fail_at("unterminated quoted literal", start);
            char c = t_[i_++];
            if (c == q) {
                if (i_ < t_.size() && t_[i_] == q) {
                    s.push_back(q);
                    ++i_;
                    continue;
                }
                break;
            }
            s.push_back(c);
        }
        literal(s);
    }

    void data(char c, std::int32_t count) {
        Insn in{};
        in.repeat = count;
        switch (c) {
        case 'I': in.op = Op::I; break;
        case 'F': in.op = Op::F; break;
        case 'E': in.op = Op::E; break;
        case 'D': in.op = Op::D; break;
        case 'G': in.op = Op::G; break;
        case 'L': in.op = Op::L; break;
        default: in.op = Op::A; break;
        }
        if (in.op == Op::A) {
            if (is_digit(peek())) {
                in.w = width();
                in.has_w = true;
            }
            emit(in);
            return;
        }
        in.w = width();
        if (in.op == Op::L) {
            emit(in);
            return;
        }
        if (in.op == Op::I) {
            if (peek() == '.') {
                ++i_;
                in.d = number("the minimum number of digits");
                in.has_m = true;
                if (in.d > in.w) fail("the minimum number of digits exceeds the field width");
            }
            emit(in);
            return;
        }
        if (peek() != '.') fail("expected \".\" and the number of decimals");
        ++i_;
        in.d = number("the number of decimals");
        if ((in.op == Op::E || in.op == Op::G) && peek() == 'E') {
            ++i_;
            in.e = number("the number of exponent digits");
            if (in.e == 0) fail("the number of exponent digits must be positive");
            in.has_e = true;
        }
        emit(in);
    }

    std::int32_t width() {
        std::size_t at = i_;
        std::int32_t w = number("a field width");
        if (w == 0) fail_at("a field width must be positive", at);
        return w;
    }

    // A group without data edit descriptors runs in full between two items;
    // one that would take absurdly long (nested repeat counts multiply) is
    // refused rather than left to run.
    void check_work() const {
        constexpr double limit = 1e7;
        struct Frame {
            double cost = 0;
            bool data = false;
        };
        Frame stack[fmt_detail::max_depth + 1];
        int top = 0;
        stack[0] = Frame{};
        for (const Insn& in : p_.code) {
            Frame& f = stack[top];
            switch (in.op) {
            case Op::Begin: stack[++top] = Frame{}; break;
            case Op::End: {
                Frame body = stack[top--];
                double rep = p_.code[static_cast<std::size_t>(in.link)].repeat;
                Frame& parent = stack[top];
                if (body.data) {
                    parent.data = true;
                    parent.cost += body.cost;
                } else {
                    double c = body.cost * rep;
                    if (c > limit) throw CompileError{"a group without data edit descriptors repeats too often", 0};
                    parent.cost += c;
                }
                break;
            }
            case Op::X: case Op::TR: f.cost += in.w; break;
            case Op::Slash: f.cost += in.repeat; break;
            case Op::Lit: f.cost += in.lit_len + 1.0; break;
            default:
                if (is_data(in.op)) f.data = true;
                f.cost += 1;
                break;
            }
        }
    }

    // Unrolls the first pass of an output statement (see Program::plan).
    struct PlanWalk {
        fmt_detail::Walker wk;
        std::int64_t skip = 0;
        bool simple = true;
        bool pass_done = false;
        void on_position(const Insn& in) {
            if (in.op == Op::X || in.op == Op::TR) skip += in.w;
            else simple = false;
        }
        void on_literal(std::string_view) { simple = false; }
        void on_record() {
            pass_done = true;
            p_end_scale = wk.scale;
            p_end_plus = wk.plus;
            p_end_blank_zero = wk.blank_zero;
        }
        [[noreturn]] void on_no_data() { throw CompileError{"no data edit descriptor", 0}; }
        int p_end_scale = 0;
        bool p_end_plus = false, p_end_blank_zero = false;
    };

    void make_plan() {
        constexpr std::size_t max_steps = 1024;
        constexpr std::int64_t max_skip = std::int64_t(1) << 28;
        if (!p_.has_data) return;
        for (const Insn& in : p_.code) {
            switch (in.op) {
            case Op::T: case Op::TL: case Op::Lit: case Op::Slash: return;
            default: break;
            }
        }
        PlanWalk pw;
        pw.wk.reset(p_);
        std::vector<fmt_detail::PlanStep> plan;
        for (;;) {
            const Insn* in = pw.wk.next(pw, true);
            if (pw.pass_done) break;
            // Runaway positioning is left to the walk, which reports it.
            if (!pw.simple || plan.size() == max_steps || pw.skip > max_skip) return;
            fmt_detail::PlanStep st;
            st.insn = static_cast<std::int32_t>(in - p_.code.data());
            st.skip = static_cast<std::int32_t>(pw.skip);
            st.scale = pw.wk.scale;
            st.plus = pw.wk.plus;
            plan.push_back(st);
            pw.skip = 0;
        }
        p_.plan = std::move(plan);
        p_.stop_pc = static_cast<std::int32_t>(p_.code.size()) - 1;
        p_.end_scale = pw.p_end_scale;
        p_.end_plus = pw.p_end_plus;
        p_.end_blank_zero = pw.p_end_blank_zero;
    }

    std::string_view t_;
    Format::Program& p_;
    std::size_t i_ = 0;
    std::int32_t last_top_group_ = 0;
};

std::shared_ptr<Format::Program> compile_program(std::string_view text, std::string* error) {
    auto p = std::make_shared<Format::Program>();
    p->text = std::string(text);
    try {
        Compiler(text, *p).run();
    } catch (const CompileError& e) {
        if (error) {
            *error = "bad format \"" + std::string(text) + "\": " + e.reason;
            if (e.column > 0) *error += " (column " + std::to_string(e.column) + ")";
        }
        return nullptr;
    }
    return p;
}

}  // namespace

Format Format::compile(std::string_view text) {
    std::string error;
    auto p = compile_program(text, &error);
    if (!p) bad_value(error);
    return Format(std::move(p));
}

std::optional<Format> Format::try_compile(std::string_view text, std::string* error) {
    auto p = compile_program(text, error);
    if (!p) return std::nullopt;
    return Format(std::move(p));
}

const std::string& Format::text() const { return program_->text; }

std::string fmt_detail::descriptor_name(const Insn& in) {
    std::string s;
    switch (in.op) {
    case Op::I: s = "I"; break;
    case Op::F: s = "F"; break;
    case Op::E: s = "E"; break;
    case Op::D: s = "D"; break;
    case Op::G: s = "G"; break;
    case Op::L: s = "L"; break;
    case Op::A: s = "A"; break;
    default: return "?";
    }
    if (in.op == Op::A && !in.has_w) return s;
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) about
    // inlined "." + std::to_string(...).
    s += std::to_string(in.w);
    const auto part = [&s](char sep, std::int32_t v) {
        s.push_back(sep);
        s += std::to_string(v);
    };
    if (in.op == Op::I) {
        if (in.has_m) part('.', in.d);
    } else if (in.op != Op::L && in.op != Op::A) {
        part('.', in.d);
        if (in.has_e) part('E', in.e);
    }
    return s;
}

// ---------------------------------------------------------------------------
// Number editing for output.  Each function fills exactly w characters.

namespace {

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

int bit_length(std::uint64_t v) { return 64 - __builtin_clzll(v); }

// (m * 2^shl * 10^up) / (2^shr * 10^down) in 128 bits, with its fraction
// below, at or above one half (-1, 0, +1); the operands are known to fit.
struct Wide {
    u128 q;
    int half;
};
[[gnu::noinline]] Wide wide_quotient(std::uint64_t m, int shl, int shr, int up, int down) {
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

// The number of decimal digits of v (1 for zero).
int decimal_length(std::uint64_t v) {
    // floor(log10(2^b)) + 1 for the bit length b is the length or one more.
    const int t = (bit_length(v | 1) * 1233) >> 12;
    return t + 1 - (t > 0 && v < static_cast<std::uint64_t>(tens.v[t]) ? 1 : 0);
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

void edit_E(char* dst, int w, const Insn& in, int k, double x, bool plus, char letter, Scratch& sc) {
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
void edit_G(char* dst, int w, const Insn& in, int k, double x, bool plus, Scratch& sc) {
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

    struct Pool {
        static constexpr int size = 4;  // statements open at one time on a thread, nested
        State* free[size] = {};
        int n = 0;
        ~Pool() {
            for (int k = 0; k < n; ++k) delete free[k];
            n = 0;
            closed() = true;
        }
    };
    // Set once the thread's pool is gone (statements written by destructors
    // that run after it then allocate as usual).
    static bool& closed() {
        thread_local bool c = false;
        return c;
    }
    static Pool& pool() {
        thread_local Pool p;
        return p;
    }

    static State* acquire(const Format& f) {
        State* st = nullptr;
        if (!closed()) {
            Pool& p = pool();
            if (p.n > 0) st = p.free[--p.n];
        }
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
        if (!closed()) {
            Pool& p = pool();
            if (p.n < Pool::size) {
                p.free[p.n++] = st;
                return;
            }
        }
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
};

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
        fields->push_back(Field{in, at, st.scale, st.plus});
        at += static_cast<std::size_t>(in.w);
    }
    return RecordLayout(std::move(f), std::move(fields), at);
}

std::size_t RecordLayout::width() const { return width_; }

RecordLine::RecordLine(const RecordLayout& layout) : layout_(layout), buf_(small_) {
    // Room for the whole record and its end of line, blank: the fields
    // overwrite their columns, and the columns skipped between them stay
    // blank.
    if (layout.width_ + 1 > sizeof small_) {
        big_.assign(layout.width_ + 1, ' ');
        buf_ = big_.data();
    } else {
        std::memset(small_, ' ', layout.width_ + 1);
    }
}

// Where the next field goes.
char* RecordLine::field_start() {
    const auto& fields = *layout_.fields_;
    if (next_ >= fields.size())
        bad_value("format " + layout_.format_.text() + ": more items than the record layout has fields");
    return buf_ + fields[next_].offset;
}

RecordLine& RecordLine::i(std::int64_t value) {
    char* dst = field_start();
    const RecordLayout::Field& f = (*layout_.fields_)[next_];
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

RecordLine& RecordLine::r(double value) {
    char* dst = field_start();
    const RecordLayout::Field& f = (*layout_.fields_)[next_];
    const int w = f.in.w;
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

namespace platform {

const Format& cached_format(const std::string& text) {
    static std::map<std::string, Format> formats;
    auto it = formats.find(text);
    if (it == formats.end()) it = formats.emplace(text, Format::compile(text)).first;
    return it->second;
}

}  // namespace platform
