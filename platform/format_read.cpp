// Formatted and list-directed input.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/format.hpp"
#include "platform/format_impl.hpp"
#include "platform/stop.hpp"

namespace platform {

using fmt_detail::Insn;
using fmt_detail::Op;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Converts decimal digits and a power of ten to T; false when the value is
// too large for T.  A value too small for T becomes zero.
template <class T>
bool digits_to_value(const char* digits, std::size_t n, long exp10, bool neg, T& out) {
    // Trim leading zeros so that the magnitude test below sees the real size.
    while (n > 0 && *digits == '0') {
        ++digits;
        --n;
    }
    if (n == 0) {
        out = neg ? -T(0) : T(0);
        return true;
    }
    // Beyond these limits the result is certainly zero or certainly too large.
    long mag = exp10 + static_cast<long>(n);
    if (mag < -400) {
        out = neg ? -T(0) : T(0);
        return true;
    }
    if (mag > 400) return false;
    char stackbuf[96];
    std::string heap;
    char* buf = stackbuf;
    if (n + 16 > sizeof stackbuf) {
        heap.resize(n + 16);
        buf = heap.data();
    }
    std::memcpy(buf, digits, n);
    char* p = buf + n;
    *p++ = 'e';
    p = std::to_chars(p, buf + n + 16, exp10).ptr;
    T v{};
    auto r = std::from_chars(buf, p, v, std::chars_format::scientific);
    if (r.ec == std::errc::result_out_of_range) {
        if (mag <= 0) {
            out = neg ? -T(0) : T(0);
            return true;
        }
        return false;
    }
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    out = neg ? -v : v;
    return true;
}

// The value of a short decimal text, [digits][.digits][(E|e)[sign]digits]
// with at least one mantissa digit, found with one correctly rounded
// operation: a mantissa of at most 2^24 (float) or 2^53 (double) times or
// divided by a power of ten that the type holds exactly (10^10, 10^22).
// That is the value std::from_chars gives for the text.  Returns the end of
// the text read from p (the caller checks what follows it), or nullptr for
// any other text, which from_chars then reads.
template <class T>
const char* short_decimal(const char* p, const char* e, bool neg, T& out) {
    constexpr bool is_float = sizeof(T) == sizeof(float);
    constexpr std::uint64_t max_mantissa = is_float ? (std::uint64_t(1) << 24) : (std::uint64_t(1) << 53);
    constexpr int max_power = is_float ? 10 : 22;
    static constexpr T powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::uint64_t m = 0;
    const char* first = p;
    while (p < e && is_digit(*p)) m = m * 10 + static_cast<std::uint64_t>(*p++ - '0');
    int digits = static_cast<int>(p - first), after_point = 0;
    if (p < e && *p == '.') {
        const char* f = ++p;
        while (p < e && is_digit(*p)) m = m * 10 + static_cast<std::uint64_t>(*p++ - '0');
        after_point = static_cast<int>(p - f);
        digits += after_point;
    }
    // More than 18 digits may have wrapped the mantissa.
    if (digits == 0 || digits > 18 || m > max_mantissa) return nullptr;
    int ex = 0;
    if (p < e && (*p == 'E' || *p == 'e')) {
        ++p;
        const bool eneg = p < e && *p == '-';
        if (p < e && (*p == '-' || *p == '+')) ++p;
        const char* f = p;
        while (p < e && is_digit(*p) && p - f < 4) ex = ex * 10 + (*p++ - '0');
        if (p == f || (p < e && is_digit(*p))) return nullptr;
        if (eneg) ex = -ex;
    }
    const int k = ex - after_point;
    if (k < -max_power || k > max_power) return nullptr;
    const T v = k < 0 ? static_cast<T>(m) / powers[-k] : static_cast<T>(m) * powers[k];
    out = neg ? -v : v;
    return p;
}

// Fortran real number syntax shared by formatted and list-directed input:
//   [sign] digits [. digits] [exponent]   or   [sign] . digits [exponent]
// where exponent is E, D or Q with an optional sign and digits, or a sign
// and digits.  Blanks are dropped (or, with blank_zero, read as zeros after
// the first non-blank; the blanks that pad a short record are always
// dropped), the implied point applies when the text has no point,
// and the scale factor when it has no exponent.  Returns false on bad syntax
// or a value out of range; an empty text (all blank) is zero.
struct RealSyntax {
    bool blank_zero = false;
    int implied = 0;  // decimals when there is no point
    int scale = 0;
    bool allow_empty = true;  // formatted fields: blank, sign or point alone read as zero
};

template <class T>
bool parse_real(std::string_view f, const RealSyntax& rs, T& out, std::string& scratch) {
    std::size_t n = f.size();
    std::size_t i = 0;
    while (i < n && is_blank(f[i])) ++i;
    if (i == n && rs.allow_empty) {
        out = T(0);
        return true;
    }
    bool neg = false;
    if (i < n && (f[i] == '+' || f[i] == '-')) {
        neg = f[i] == '-';
        ++i;
    }
    if (scratch.size() < n + 8) scratch.resize(n + 8);
    char* dig = scratch.data();
    std::size_t nd = 0;
    long frac = -1;  // digits after the point, -1 without a point
    bool any_digit = false;
    bool has_exp = false;
    bool exp_neg = false;
    long ex = 0;
    bool exp_digit = false;
    // mantissa
    for (; i < n; ++i) {
        char c = f[i];
        if (is_digit(c)) {
            dig[nd++] = c;
            any_digit = true;
            if (frac >= 0) ++frac;
        } else if (is_blank(c)) {
            if (rs.blank_zero) {
                dig[nd++] = '0';
                if (frac >= 0) ++frac;
            }
        } else if (c == '.') {
            if (frac >= 0) return false;
            frac = 0;
        } else {
            break;
        }
    }
    if (i < n) {
        char c = f[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
            has_exp = true;
            ++i;
            while (i < n && is_blank(f[i])) ++i;
            if (i < n && (f[i] == '+' || f[i] == '-')) {
                exp_neg = f[i] == '-';
                ++i;
            }
        } else if (c == '+' || c == '-') {
            has_exp = true;
            exp_neg = c == '-';
            ++i;
        } else {
            return false;
        }
        for (; i < n; ++i) {
            char e = f[i];
            if (is_digit(e)) {
                exp_digit = true;
                if (ex < 100000) ex = ex * 10 + (e - '0');
            } else if (is_blank(e)) {
                if (rs.blank_zero && exp_digit && ex < 100000) ex *= 10;
            } else {
                return false;
            }
        }
        if (!exp_digit) return false;
    }
    if (!any_digit) {
        // A sign or a point alone reads as zero in a formatted field.
        if (has_exp || !rs.allow_empty) return false;
        out = T(0);
        return true;
    }
    long exp10 = (exp_neg ? -ex : ex) - (frac >= 0 ? frac : rs.implied) - (has_exp ? 0 : rs.scale);
    return digits_to_value(dig, nd, exp10, neg, out);
}

// [sign] digits, blanks dropped (or zeros with blank_zero after the first
// non-blank); all blank reads as zero, a sign alone is unreadable.
bool parse_int(std::string_view f, bool blank_zero, bool allow_empty, std::int32_t& out) {
    std::size_t n = f.size();
    std::size_t i = 0;
    while (i < n && is_blank(f[i])) ++i;
    bool neg = false;
    bool sign = false;
    if (i < n && (f[i] == '+' || f[i] == '-')) {
        neg = f[i] == '-';
        sign = true;
        ++i;
    }
    std::int64_t v = 0;
    bool any = false;
    const std::int64_t lim = std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < n; ++i) {
        char c = f[i];
        if (is_digit(c)) {
            v = v * 10 + (c - '0');
            any = true;
        } else if (is_blank(c)) {
            if (blank_zero) v *= 10;
        } else {
            return false;
        }
        if (v > lim) return false;
    }
    if (!any && (!allow_empty || sign)) return false;
    if (neg) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

std::string shown(std::string_view s) {
    std::string r = "\"";
    r.append(s);
    r += '"';
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// FormattedReader

struct FormattedReader::State {
    // The format of the statement, kept alive for it.  A pooled state keeps
    // the format of its last statement, so that the next statement with the
    // same format (the usual case: a reader converting word after word) does
    // not touch its reference count.
    std::optional<Format> format;
    const Format::Program* prog = nullptr;

    static State* acquire(const Format& f) {
        State* st = fmt_detail::StatePool<State>::take();
        if (!st) st = new State;
        if (st->prog != &f.program()) {
            st->format.emplace(f);
            st->prog = &f.program();
        }
        st->wk.reset(*st->prog);
        st->line.clear();
        st->pos = 0;
        st->have = false;
        st->finished = false;
        return st;
    }
    static void release(State* st) {
        if (!st) return;
        // Buffers that grew for an unusually long record go back to the heap.
        constexpr std::size_t keep_capacity = std::size_t(1) << 16;
        if (st->line.capacity() <= keep_capacity && st->scratch.capacity() <= keep_capacity &&
            fmt_detail::StatePool<State>::give(st))
            return;
        delete st;
    }
    LineSource* src = nullptr;
    fmt_detail::Walker wk;
    std::string line;
    std::size_t pos = 0;
    bool have = false;
    bool finished = false;
    std::string scratch;

    void read_record() {
        if (!src->next(line)) end_of_file("end of file on " + src->describe());
        pos = 0;
        have = true;
    }
    void ensure() {
        if (!have) read_record();
    }

    // Walker callbacks
    void on_position(const Insn& in) {
        auto n = static_cast<std::size_t>(in.w);
        switch (in.op) {
        case Op::X:
        case Op::TR: pos += n; break;
        case Op::TL: pos = pos >= n ? pos - n : 0; break;
        default: pos = n - 1; break;
        }
    }
    void on_literal(std::string_view s) { pos += s.size(); }
    void on_record() { read_record(); }
    [[noreturn]] void on_no_data() {
        bad_value("format " + prog->text + " has no data edit descriptor for the next item");
    }

    const Insn& next() {
        ensure();
        return *wk.next(*this, true);
    }

    // The next w characters of the record; *pad gets the number of blanks
    // that stand for the part beyond the end of the record.
    std::string_view field(std::size_t w, std::size_t* pad) {
        std::size_t at = pos;
        pos += w;
        if (at >= line.size()) {
            *pad = w;
            return {};
        }
        std::size_t n = std::min(w, line.size() - at);
        *pad = w - n;
        return std::string_view(line).substr(at, n);
    }

    [[noreturn]] void bad(std::string_view text, const Insn& in) {
        bad_value("bad value " + shown(text) + " for " + fmt_detail::descriptor_name(in) + " on " +
                  src->describe());
    }
    [[noreturn]] void mismatch(const Insn& in, const char* item) {
        bad_value("format " + prog->text + ": " + fmt_detail::descriptor_name(in) + " cannot read " + item +
                  " on " + src->describe());
    }

    template <class T>
    T real() {
        const Insn& in = next();
        if (in.op != Op::F && in.op != Op::E && in.op != Op::D && in.op != Op::G) mismatch(in, "a real value");
        std::size_t pad;
        std::string_view f = field(static_cast<std::size_t>(in.w), &pad);
        RealSyntax rs;
        rs.blank_zero = wk.blank_zero;
        rs.implied = in.d;
        rs.scale = wk.scale;
        T v{};
        // Fast path: a plain number with a point (or no implied decimals)
        // that from_chars reads completely; anything else goes through the
        // full syntax.
        if (rs.scale == 0 && !rs.blank_zero) {
            const char* b = f.data();
            const char* e = b + f.size();
            while (b < e && *b == ' ') ++b;
            while (e > b && e[-1] == ' ') --e;
            const char* p = b;
            if (p < e && *p == '+') ++p;
            const char* q = (p < e && *p == '-') ? p + 1 : p;
            bool point = in.d == 0;
            for (const char* c = q; c < e && !point; ++c) point = *c == '.';
            if (q < e && (is_digit(*q) || *q == '.') && point) {
                auto res = std::from_chars(p, e, v);
                if (res.ec == std::errc() && res.ptr == e && std::isfinite(v)) return v;
            }
        }
        if (!parse_real(f, rs, v, scratch)) bad(f, in);
        return v;
    }

    std::int32_t integer() {
        const Insn& in = next();
        if (in.op != Op::I && in.op != Op::G) mismatch(in, "an integer value");
        std::size_t pad;
        std::string_view f = field(static_cast<std::size_t>(in.w), &pad);
        std::int32_t v = 0;
        if (!parse_int(f, wk.blank_zero, true, v)) bad(f, in);
        return v;
    }
};

FormattedReader::FormattedReader(const Format& format, LineSource& source)
    : s_(State::acquire(format)) {
    s_->src = &source;
}

FormattedReader::~FormattedReader() { State::release(s_.release()); }

std::int32_t FormattedReader::i() { return s_->integer(); }
float FormattedReader::r() { return s_->real<float>(); }
double FormattedReader::d() { return s_->real<double>(); }

std::string FormattedReader::a(std::size_t length) {
    const Insn& in = s_->next();
    if (in.op != Op::A) s_->mismatch(in, "a text");
    std::size_t w = in.has_w ? static_cast<std::size_t>(in.w) : length;
    std::size_t pad;
    std::string_view f = s_->field(w, &pad);
    // A field that runs past the end of the record holds only the characters
    // that are there: "ab" read with A6 into CHARACTER*4 gives "ab  ".
    std::string out;
    if (f.size() >= length) {
        out.assign(f.substr(f.size() - length));  // the rightmost characters
    } else {
        out.assign(f);
        out.append(length - f.size(), ' ');
    }
    return out;
}

bool FormattedReader::l() {
    const Insn& in = s_->next();
    if (in.op != Op::L) s_->mismatch(in, "a logical value");
    std::size_t pad;
    std::string_view f = s_->field(static_cast<std::size_t>(in.w), &pad);
    std::size_t i = 0;
    while (i < f.size() && is_blank(f[i])) ++i;
    if (i < f.size() && f[i] == '.') ++i;
    if (i < f.size()) {
        char c = f[i];
        if (c == 'T' || c == 't') return true;
        if (c == 'F' || c == 'f') return false;
    }
    s_->bad(f, in);
}

void FormattedReader::r(std::span<float> values) {
    for (float& v : values) v = s_->real<float>();
}

void FormattedReader::i(std::span<std::int32_t> values) {
    for (std::int32_t& v : values) v = s_->integer();
}

void FormattedReader::finish() {
    if (s_->finished) return;
    s_->finished = true;
    s_->ensure();
    s_->wk.next(*s_, false);
}

// ---------------------------------------------------------------------------
// ListReader

struct ListReader::State {
    // A state comes from the per-thread pool of statement states, as the
    // formatted READ's does: a program reading record after record does not
    // allocate for each.
    static State* acquire(LineSource& source) {
        State* st = fmt_detail::StatePool<State>::take();
        if (!st) st = new State;
        st->src = &source;
        st->line.clear();
        st->pos = 0;
        st->have = false;
        st->ended = false;
        st->need_sep = false;
        st->repeat_left = 0;
        st->repeat_null = false;
        st->repeat_quoted = false;
        st->repeat_view = {};
        st->text.clear();
        return st;
    }
    static void release(State* st) {
        if (!st) return;
        constexpr std::size_t keep_capacity = std::size_t(1) << 16;
        if (st->line.capacity() <= keep_capacity && st->text.capacity() <= keep_capacity &&
            st->scratch.capacity() <= keep_capacity && fmt_detail::StatePool<State>::give(st))
            return;
        delete st;
    }

    LineSource* src = nullptr;
    std::string line;
    std::size_t pos = 0;
    bool have = false;
    bool ended = false;     // a "/" was met
    bool need_sep = false;  // a value was read and its comma not yet passed
    std::int64_t repeat_left = 0;
    bool repeat_null = false;
    bool repeat_quoted = false;
    std::string_view repeat_view;
    std::string text;  // a quoted value
    std::string scratch;

    enum Kind { value, null, end };

    void read_record() {
        if (!src->next(line)) end_of_file("end of file on " + src->describe());
        pos = 0;
        have = true;
    }

    [[noreturn]] void bad(std::string_view tok, const char* what) {
        bad_value("bad value " + shown(tok) + " for " + what + " on " + src->describe());
    }

    static bool separator(char c) { return c == ' ' || c == ',' || c == '/' || c == '\t'; }

    // A quoted string starting at pos (at the quote); it may continue on
    // following records.
    void quoted() {
        char q = line[pos++];
        text.clear();
        for (;;) {
            if (pos >= line.size()) {
                if (!src->next(line)) end_of_file("end of file on " + src->describe());
                pos = 0;
                continue;
            }
            char c = line[pos++];
            if (c == q) {
                if (pos < line.size() && line[pos] == q) {
                    text.push_back(q);
                    ++pos;
                    continue;
                }
                return;
            }
            text.push_back(c);
        }
    }

    // The next value: its text in *tok (for a quoted value *quoted is set and
    // the text is in `text`).
    Kind next(std::string_view* tok, bool* was_quoted) {
        *was_quoted = false;
        if (ended) return end;
        if (repeat_left > 0) {
            --repeat_left;
            if (repeat_null) return null;
            *tok = repeat_quoted ? std::string_view(text) : repeat_view;
            *was_quoted = repeat_quoted;
            return value;
        }
        if (!have) read_record();
        const char* d;
        std::size_t n;
        std::size_t p = pos;  // kept local: the scans below run in registers
        for (;;) {
            d = line.data();
            n = line.size();
            while (p < n && is_blank(d[p])) ++p;
            if (p == n) {
                read_record();
                p = 0;
                continue;
            }
            char c = d[p];
            if (c == ',') {
                ++p;
                if (need_sep) {
                    need_sep = false;
                    continue;
                }
                pos = p;
                return null;
            }
            if (c == '/') {
                pos = p + 1;
                ended = true;
                return end;
            }
            break;
        }
        need_sep = true;
        // A repeat count: digits followed by "*".
        std::size_t start = p;
        std::size_t j = p;
        while (j < n && is_digit(d[j])) ++j;
        if (j > start && j < n && d[j] == '*') {
            std::int64_t r = 0;
            for (std::size_t k = start; k < j; ++k) {
                r = r * 10 + (d[k] - '0');
                if (r > 1000000000) break;
            }
            if (r == 0 || r > 1000000000) {
                std::size_t e = j;
                while (e < n && !separator(d[e])) ++e;
                pos = e;
                bad(std::string_view(d + start, e - start), "a repeat count");
            }
            p = j + 1;
            if (p >= n || separator(d[p])) {
                pos = p;
                repeat_left = r - 1;
                repeat_null = true;
                return null;
            }
            if (d[p] == '\'' || d[p] == '"') {
                pos = p;
                quoted();
                repeat_left = r - 1;
                repeat_null = false;
                repeat_quoted = true;
                *tok = text;
                *was_quoted = true;
                return value;
            }
            std::size_t e = p;
            while (e < n && !separator(d[e])) ++e;
            repeat_left = r - 1;
            repeat_null = false;
            repeat_quoted = false;
            repeat_view = std::string_view(d + p, e - p);
            pos = e;
            *tok = repeat_view;
            return value;
        }
        if (d[p] == '\'' || d[p] == '"') {
            pos = p;
            quoted();
            *tok = text;
            *was_quoted = true;
            return value;
        }
        std::size_t e = j;  // the digits scanned above belong to the value
        while (e < n && !separator(d[e])) ++e;
        *tok = std::string_view(d + p, e - p);
        pos = e;
        return value;
    }

    template <class T>
    bool real(T& out) {
        std::string_view tok;
        bool q;
        Kind k = next(&tok, &q);
        if (k != value) return false;
        if (q) bad(tok, "a real number");
        // Fast path: plain decimal text that from_chars reads completely.
        const char* b = tok.data();
        const char* e = b + tok.size();
        const char* p = b;
        if (p < e && *p == '+') ++p;
        const char* m = (p < e && *p == '-') ? p + 1 : p;
        if (m < e && (is_digit(*m) || *m == '.')) {
            T v{};
            if (short_decimal(m, e, *p == '-', v) == e) {
                out = v;
                return true;
            }
            auto r = std::from_chars(p, e, v);
            if (r.ec == std::errc() && r.ptr == e && std::isfinite(v)) {
                out = v;
                return true;
            }
        }
        RealSyntax rs;
        rs.allow_empty = false;
        T v{};
        if (!parse_real(tok, rs, v, scratch)) bad(tok, "a real number");
        out = v;
        return true;
    }
};

ListReader::ListReader(LineSource& source) : s_(State::acquire(source)) {}

ListReader::~ListReader() { State::release(s_.release()); }

bool ListReader::i(std::int32_t& value) {
    std::string_view tok;
    bool q;
    if (s_->next(&tok, &q) != State::value) return false;
    std::int32_t v = 0;
    if (q || !parse_int(tok, false, false, v)) s_->bad(tok, "an integer");
    value = v;
    return true;
}

bool ListReader::r(float& value) { return s_->real(value); }
bool ListReader::d(double& value) { return s_->real(value); }

bool ListReader::a(std::string& value) {
    std::string_view tok;
    bool q;
    if (s_->next(&tok, &q) != State::value) return false;
    value.assign(tok);
    return true;
}

void ListReader::r(std::span<float> values) {
    for (float& v : values) s_->real(v);
}

void ListReader::i(std::span<std::int32_t> values) {
    for (std::int32_t& v : values) i(v);
}

void ListReader::finish() {
    // Each READ starts on a new record: whatever is left of this one is
    // skipped.  A READ with no items still passes over one record.
    if (!s_->have && !s_->ended) s_->read_record();
    s_->ended = true;
}

}  // namespace platform

namespace platform {

bool read_plain_numbers(std::string_view line, std::string_view kinds, std::int32_t* ints, float* reals) {
    const char* d = line.data();
    const char* const end = d + line.size();
    std::size_t ni = 0, nr = 0;
    // The values are stored only once every item has been found.
    std::int32_t iv[16];
    float rv[16];
    if (kinds.size() > 16) return false;
    for (char kind : kinds) {
        while (d < end && is_blank(*d)) ++d;
        if (d == end) return false;
        if (kind == 'i') {
            const bool neg = *d == '-';
            if (*d == '+' || *d == '-') ++d;
            const char* first = d;
            std::int32_t v = 0;
            while (d < end && is_digit(*d) && d - first < 9) v = v * 10 + (*d++ - '0');
            if (d == first) return false;
            iv[ni++] = neg ? -v : v;
        } else {
            // As ListReader::State::real reads a value.
            if (*d == '+') ++d;
            const bool neg = d < end && *d == '-';
            if (neg) ++d;
            if (!(d < end && (is_digit(*d) || *d == '.'))) return false;
            d = short_decimal(d, end, neg, rv[nr++]);
            if (!d) return false;
        }
        // The item must end where the ListReader's value ends: at a blank
        // or the end of the line (other separators are left to it).
        if (d < end && !is_blank(*d)) return false;
    }
    std::copy(iv, iv + ni, ints);
    std::copy(rv, rv + nr, reals);
    return true;
}

}  // namespace platform
