#pragma once
// Internals of the format engine shared by its source files: the compiled
// program of a format and the walk over it that every statement performs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format.hpp"

namespace platform {

namespace fmt_detail {

enum class Op : std::uint8_t {
    // data edit descriptors
    I, F, E, D, G, L, A,
    // positioning and literals
    X, T, TL, TR, Lit,
    // control
    Slash, Colon, P, BN, BZ, S, SP, SS,
    // structure
    Begin, End, Stop,
};

inline bool is_data(Op op) { return op <= Op::A; }

struct Insn {
    Op op = Op::Stop;
    bool has_w = false;    // A with an explicit width
    bool has_e = false;    // Ew.dEe / Gw.dEe
    bool has_m = false;    // Iw.m
    std::int32_t repeat = 1;  // data descriptors and groups; 1 otherwise
    std::int32_t w = 0;       // width, X/T/TL/TR count, P scale factor
    std::int32_t d = 0;       // decimals, Iw.m minimum digits
    std::int32_t e = 0;       // exponent digits
    std::int32_t link = 0;    // Begin: index of its End; End: index of its Begin
    std::uint32_t lit_off = 0, lit_len = 0;  // Lit: characters in Program::literals
};

// One data descriptor of the first pass through a format, as output sees
// it: the columns that X and TR move before it and the scale factor and
// sign mode in effect for it.
struct PlanStep {
    std::int32_t insn = 0;  // index in Program::code
    std::int32_t skip = 0;
    std::int32_t scale = 0;
    bool plus = false;
};

}  // namespace fmt_detail

struct Format::Program {
    std::string text;
    std::string literals;
    std::vector<fmt_detail::Insn> code;  // ends with Stop
    std::int32_t reversion = 0;          // where reversion resumes
    bool has_data = false;

    // For output through a format whose control items are only X, TR, P,
    // S, SP, SS, BN, BZ, ":" and groups (the usual record layouts): its
    // first pass unrolled, so that a statement writes item after item
    // without walking the format.  Empty for other formats.  An item past
    // the first pass resumes the walk at the Stop instruction (stop_pc)
    // with the modes that the pass leaves behind.
    std::vector<fmt_detail::PlanStep> plan;
    std::int32_t stop_pc = 0;
    std::int32_t end_scale = 0;
    bool end_plus = false;
    bool end_blank_zero = false;
};

namespace fmt_detail {

constexpr int max_depth = 32;

// Walks a compiled format.  next() executes the non-data instructions
// through the callbacks of the owner and returns the next data descriptor;
// with `item` false (the end of a statement) it stops at a data
// descriptor, a colon or the end of the format instead.
struct Walker {
    const Format::Program* prog = nullptr;
    std::int32_t pc = 0;
    std::int32_t rep_used = 0;
    int depth = 0;
    std::int32_t counter[max_depth] = {};
    bool data_since_reversion = false;
    int scale = 0;
    bool blank_zero = false;
    bool plus = false;

    void reset(const Format::Program& p) {
        prog = &p;
        pc = 0;
        rep_used = 0;
        depth = 0;
        data_since_reversion = false;
        scale = 0;
        blank_zero = false;
        plus = false;
    }

    // Owner must provide: void on_position(const Insn&), void on_literal(std::string_view),
    // void on_record(), [[noreturn]] void on_no_data().
    template <class Owner>
    const Insn* next(Owner& owner, bool item) {
        const auto& code = prog->code;
        for (;;) {
            const Insn& in = code[static_cast<std::size_t>(pc)];
            switch (in.op) {
            case Op::I: case Op::F: case Op::E: case Op::D: case Op::G: case Op::L: case Op::A:
                if (!item) return nullptr;
                if (++rep_used >= in.repeat) {
                    rep_used = 0;
                    ++pc;
                }
                data_since_reversion = true;
                return &in;
            case Op::X: case Op::T: case Op::TL: case Op::TR:
                owner.on_position(in);
                ++pc;
                break;
            case Op::Lit:
                owner.on_literal(std::string_view(prog->literals).substr(in.lit_off, in.lit_len));
                ++pc;
                break;
            case Op::Slash:
                for (std::int32_t k = 0; k < in.repeat; ++k) owner.on_record();
                ++pc;
                break;
            case Op::Colon:
                if (!item) return nullptr;
                ++pc;
                break;
            case Op::P: scale = in.w; ++pc; break;
            case Op::BN: blank_zero = false; ++pc; break;
            case Op::BZ: blank_zero = true; ++pc; break;
            case Op::S: case Op::SS: plus = false; ++pc; break;
            case Op::SP: plus = true; ++pc; break;
            case Op::Begin:
                counter[depth++] = in.repeat;
                ++pc;
                break;
            case Op::End:
                if (--counter[depth - 1] > 0) {
                    pc = in.link + 1;
                } else {
                    --depth;
                    ++pc;
                }
                break;
            case Op::Stop:
                if (!item) return nullptr;
                if (!prog->has_data || !data_since_reversion) owner.on_no_data();
                data_since_reversion = false;
                owner.on_record();
                pc = prog->reversion;
                depth = 0;
                rep_used = 0;
                break;
            }
        }
    }
};

// States of finished READ or WRITE statements, kept per thread for the next
// ones, so that a program reading or writing record after record does not
// allocate for each (their buffers keep their capacity).  Once the thread's
// pool is gone, statements run by later destructors allocate as usual.
template <class State>
class StatePool {
public:
    // A kept state, or nullptr when there is none.
    static State* take() {
        if (closed()) return nullptr;
        Pool& p = pool();
        return p.n > 0 ? p.free[--p.n] : nullptr;
    }
    // Keeps `st` for a later statement; false when the pool is full or gone.
    static bool give(State* st) {
        if (closed()) return false;
        Pool& p = pool();
        if (p.n >= Pool::size) return false;
        p.free[p.n++] = st;
        return true;
    }

private:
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
    static bool& closed() {
        thread_local bool c = false;
        return c;
    }
    static Pool& pool() {
        thread_local Pool p;
        return p;
    }
};

std::string descriptor_name(const Insn& in);

}  // namespace fmt_detail
}  // namespace platform
