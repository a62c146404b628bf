/*
 * Turns period lengths, step counts and multipliers into step lengths, and walks those steps to
 * convert between a time and its period, step and relative time. stpsiz gives the first length and
 * StepLengths derives the later ones from it. getps and getabt add them up from t0 in the same
 * order, so both meet the same rounded step ends. getstp needs only the step counts, and getreq
 * supplies the next output time to look for.
 */
#include "tracker/base/time_steps.hpp"

#include <algorithm>
#include <cstddef>

#include "platform/format.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"

namespace tracker {

namespace {

// base**e for e >= 0 by repeated squaring, in single precision.
float int_power(float base, int e) {
    float result = 1.0f;
    float x = base;
    unsigned u = e < 0 ? 0u : static_cast<unsigned>(e);
    while (u != 0) {
        if (u & 1u) result *= x;
        u >>= 1;
        // Skipped after the last bit, so a square that no result needs cannot overflow.
        if (u != 0) x *= x;
    }
    return result;
}

std::size_t at(int one_based) { return static_cast<std::size_t>(one_based - 1); }

}  // namespace

float stpsiz(float l, int s, int n, float m) {
    if (m == 1.0f) return l / static_cast<float>(n);
    const float mn = int_power(m, n);
    // First term of a geometric series that sums to l: l = 70, n = 3, m = 2 gives 70 * (-1) / (1 -
    // 8) = 10, then 20 and 40. With m = 1 this would be 0 / 0, hence the separate case above.
    float length = l * (1.0f - m) / (1.0f - mn);
    for (int k = 2; k <= s; ++k) length *= m;
    return length;
}

float StepLengths::next() {
    ++step_;
    if (step_ == 1) length_ = stpsiz(l_, 1, n_, m_);
    else if (m_ != 1.0f) length_ *= m_;
    return length_;
}

void getstp(int p, int s, std::span<const std::int32_t> nstp, int nper, int iout, int& kstp) {
    kstp = 0;
    bool error = p > nper || static_cast<std::size_t>(p < 0 ? 0 : p) > nstp.size();
    for (int q = 1; !error && q <= p; ++q) {
        const int n = nstp[at(q)];
        // Earlier periods count in full, the last one only up to s: counts 3 and 5 with p = 2, s =
        // 4 give 3 + 4 = 7.
        const int k = q == p ? s : n;
        if (k > n) error = true;
        else if (k > 0) kstp += k;
    }
    if (!error) return;
    const char* text = " ERROR COMPUTING TIME STEP NUMBER IN ROUTINE <GETSTP>. STOP.";
    auto& u = platform::units();
    u.write_line(platform::screen_unit, text);
    if (iout > 0 && u.is_connected(iout)) u.write_line(iout, text);
    platform::stop_run();
}

void getps(std::span<const float> perlen, std::span<const std::int32_t> nstp,
           std::span<const float> tsmult, int nper, float& time, float t0, int& p, int& s,
           int& error) {
    error = 0;
    float t = t0;
    if (time < t0) {
        error = 1;
        return;
    }
    const std::size_t periods = std::min({static_cast<std::size_t>(nper < 0 ? 0 : nper),
                                          perlen.size(), nstp.size(), tsmult.size()});
    for (std::size_t q = 0; q < periods; ++q) {
        StepLengths lengths(perlen[q], nstp[q], tsmult[q]);
        for (int k = 1; k <= nstp[q]; ++k) {
            const float delta = lengths.next();
            const float t_prev = t;
            t = t + delta;
            // The first step whose end reaches the time wins. With steps 10, 20, 40 from t0 = 0,
            // time 20 falls in step 2 with r = (20 - 10) / 20 = 0.5, and time 10 in step 1 with r
            // = 1.
            if (time <= t) {
                // A step of no length holds only its end point.
                float r = delta > 0.0f ? (time - t_prev) / delta : 1.0f;
                if (r < 0.0f) r = 0.0f;
                if (r > 1.0f) r = 1.0f;
                time = r;
                p = static_cast<int>(q) + 1;
                s = k;
                return;
            }
        }
    }
    error = 2;
}

void getabt(const TimeSteps& steps, float r, float t0, float& time, int p, int s, int& error) {
    const std::span<const float> perlen = steps.perlen, tsmult = steps.tsmult;
    const std::span<const std::int32_t> nstp = steps.nstp;
    const int nper = steps.nper;
    error = 0;
    const std::size_t periods = std::min({static_cast<std::size_t>(nper < 0 ? 0 : nper),
                                          perlen.size(), nstp.size(), tsmult.size()});
    // The period is checked before nstp is indexed with it; on an error `time` keeps its value.
    if (r < 0.0f || r > 1.0f || p > nper || p < 1 || s < 1 ||
        static_cast<std::size_t>(p) > periods || s > nstp[at(p)]) {
        error = 1;
        return;
    }
    float t = t0;
    float t_prev = t0;
    for (int q = 1; q <= p; ++q) {
        const int last = q == p ? s : nstp[at(q)];
        StepLengths lengths(perlen[at(q)], nstp[at(q)], tsmult[at(q)]);
        for (int k = 1; k <= last; ++k) {
            t_prev = t;
            t = t + lengths.next();
        }
    }
    time = r * t + (1.0f - r) * t_prev;
}

void getreq(int& flag, int mode, int maxcount, int count, float interval, float factor,
            float& time, int unit) {
    if (flag != 1) {
        time = no_more_time;
        return;
    }
    if (mode != 0 && mode != 1) return;
    // Tested before the read, so no value is taken from the unit once the count is used up.
    if (count > maxcount) {
        time = no_more_time;
        flag = 0;
        return;
    }
    if (mode == 0) {
        time = time + interval;
        return;
    }
    platform::UnitLines source(unit);
    platform::ListReader reader(source);
    float value = 0.0f;
    reader.r(value);
    reader.finish();
    time = value * factor;
}

}  // namespace tracker
