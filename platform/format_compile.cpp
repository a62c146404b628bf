// Format compilation: the text of a format into its compiled program (and,
// for the usual record layouts, the unrolled first pass that output
// follows), the names of descriptors in messages, and the formats built at
// run time.
#include <map>
#include <optional>

#include "platform/format.hpp"
#include "platform/format_impl.hpp"
#include "platform/stop.hpp"

namespace platform {

using fmt_detail::Insn;
using fmt_detail::Op;

// ---------------------------------------------------------------------------
// Compilation

namespace {

// Upper bound for numbers read from the text. number() tests it after each digit, so the running
// value stays far inside 64 bits and the result fits std::int32_t.
constexpr std::int32_t max_count = 1000000;  // widths, repeat counts, positions

// Thrown anywhere below run() and turned into a message by compile_program, the one place that
// catches it. Checks on the finished program have no single place to point at and pass column 0.
struct CompileError {
    std::string reason;
    std::size_t column;  // 1-based; 0 when the fault is not at one place
};

// A recursive-descent parser that emits code while it reads. run() calls list(), list() calls
// item() once per item, and item() calls list() again for a group, so the call depth follows the
// nesting of parentheses. Instructions are appended in text order and refer to each other by
// index. Once the code ends in Stop, check_work() bounds its running time and make_plan() tries to
// unroll it; both walk the finished code, so they come last.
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
        // The index of the Begin of the last group at the outermost level, or 0, the start of the
        // program, when there is none. For (I3,2(F5.1),X) the code is I, Begin, F, End, X, Stop,
        // and reversion is 1.
        p_.reversion = last_top_group_;
        check_work();
        make_plan();
    }

private:
    // Reports the cursor position. After a peek() that is the offending character itself, since
    // blanks have been passed over; where the cursor has moved on, fail_at() is given a saved
    // position instead.
    [[noreturn]] void fail(const std::string& reason) const { throw CompileError{reason, i_ + 1}; }
    [[noreturn]] void fail_at(const std::string& reason, std::size_t at) const {
        throw CompileError{reason, at + 1};
    }

    void skip_blanks() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
    }
    // Moves the cursor over blanks but not over the character returned, so t_[i_] is that
    // character when the result is not '\0'. Only the returned copy is upper-cased; the text keeps
    // its case for literals and messages.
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

    // Instructions from the text go through here so that has_data is right by the time make_plan()
    // reads it. Stop is pushed directly by run().
    void emit(Insn in) {
        if (is_data(in.op)) p_.has_data = true;
        p_.code.push_back(in);
    }

    // Returns with the cursor still on the closing parenthesis; run() and the group case of item()
    // step over it. An end of text is an error at any depth, so a caller can rely on the
    // parenthesis being there.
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
            // The comma is optional: in (2X3I4) the items 2X and 3I4 separate themselves. A
            // doubled comma fails in item(), which finds no descriptor at the second one.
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
        // The number in front means different things, so the cases are split over three switches.
        // Here it is a scale, a width, a length or a repeat count, each with its own rule for zero
        // (0P is valid, 0X is not). The next switch takes data descriptors with a positive repeat
        // count, and the last one descriptors that accept no number.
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
            // Taken straight from the text without peek(), so blanks, quotes and parentheses count
            // as characters and case is kept: 5HA (B) yields "A (B)".
            literal(t_.substr(i_, static_cast<std::size_t>(count)));
            i_ += static_cast<std::size_t>(count);
            return;
        }
        case '(': {
            if (has_count && count == 0) fail("a group repeat count must be positive");
            ++i_;
            // Bounds both the recursion and the fixed stack in check_work(), which needs one frame
            // per open group.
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
            // Begin and End point at each other. For 2(I3,X) at the start of a format, Begin is 0
            // with link 3 and End is 3 with link 0. The Begin is reached by index because code has
            // grown since it was emitted.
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
            // SS is read as one descriptor, blanks between the letters included; two separate S
            // need a comma.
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

    // Characters of all literals share one string, and the instruction keeps an offset and a
    // length, which stay valid when that string grows and moves.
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
                // A doubled delimiter stands for one character, so 'it''s' gives it's. The other
                // kind of quote is an ordinary character, as in "it's".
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
            // The width of A is optional, and peek() passes over blanks, so a number after A is
            // taken as its width: (A 5X) means A5 and X, while (A,5X) keeps them apart.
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
        // An E straight after the decimals belongs to E and G descriptors. F8.2E12.4 is therefore
        // two items without a comma, but in E12.4E12.4 the second E claims 12 as exponent digits
        // and the point after it is an error.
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
        // Costs are doubles because two nested counts of 1000000 already exceed 32 bits. In
        // 1000(1000(100X)) the inner group costs 100000, and the outer one 100000000, which is
        // refused.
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
                // With data inside, the body is counted once and not multiplied by its repeat
                // count, since each pass stops for an item. The flag is handed up so that
                // enclosing groups are treated the same way.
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
        // Copies the walker's state at the moment the record ends, to become the end_ values of
        // the program.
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

    // Leaves the plan unset when the format does not qualify. For (2X,I3,X,I5) it makes two steps,
    // instruction 1 with skip 2 and instruction 3 with skip 1.
    void make_plan() {
        constexpr std::size_t max_steps = 1024;
        // Keeps the skip within std::int32_t for the cast below.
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
            // Tested before the returned pointer is used: at the end of the pass there is no step
            // to record, and columns skipped after the last data descriptor enter no step.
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
        // Stored only after the whole pass has succeeded, so an abandoned attempt leaves nothing
        // half filled.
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

// Returns null on a format error and drops the partial program. error may be null and is left
// alone on success. For (I0) it reads: bad format "(I0)": a field width must be positive (column
// 3). Other exceptions, such as running out of memory, pass through.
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

// Rebuilds the descriptor from its instruction, without repeat count or scale factor: F8.2, I5.3,
// E12.4E3, or a bare A when no width was given. Instructions that are not data descriptors give
// "?".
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

// The key is the exact text, so (i3) and (I3) are compiled and kept separately. Entries are never
// removed, and a std::map does not move its elements on insertion, so returned references stay
// valid as the cache grows.
const Format& cached_format(const std::string& text) {
    static std::map<std::string, Format> formats;
    auto it = formats.find(text);
    if (it == formats.end()) it = formats.emplace(text, Format::compile(text)).first;
    return it->second;
}


}  // namespace platform
