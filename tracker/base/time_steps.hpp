#pragma once
// Time-step arithmetic: stress periods cut into time steps whose lengths grow
// geometrically, the cumulative time step, and the conversion between a
// simulation time and (stress period, time step, relative time).  All times
// are single precision.
#include <cstdint>
#include <span>

namespace tracker {

// The time steps of the run: per stress period its length PERLEN, its
// number of steps NSTP and its step multiplier TSMULT (views on the master
// array, NPER values each, made once where the array is laid out).
struct TimeSteps {
    std::span<float> perlen;
    std::span<std::int32_t> nstp;
    std::span<float> tsmult;
    int nper = 0;
};

// Stands for "no further output time".
constexpr float no_more_time = 1.0E29f;

// Length of step s of a period of length l with n steps and multiplier m.
float stpsiz(float l, int s, int n, float m);

// The step lengths of one period in order, step 1 first: the same values as
// stpsiz, each from the one before it, so that going through a period costs
// time in proportion to its number of steps.
class StepLengths {
public:
    StepLengths(float l, int n, float m) : l_(l), n_(n), m_(m) {}
    float next();

private:
    float l_;
    int n_;
    float m_;
    int step_ = 0;
    float length_ = 0.0f;
};

// The most time steps a run holds, over all its stress periods: the
// cumulative time step of a particle record has five digits.
constexpr int max_time_steps = 99999;

// Cumulative time step of step s of period p.  A period above nper or a step
// above its period's count writes the error line to the screen and the
// listing unit and stops the run.
void getstp(int p, int s, std::span<const std::int32_t> nstp, int nper, int iout, int& kstp);

// Finds the period p and step s that hold `time` (a time exactly at the end
// of a step belongs to it) and replaces `time` by the relative time inside the
// step, 0 to 1.  error: 0 found, 1 time before t0, 2 after the last step
// (time unchanged).
void getps(std::span<const float> perlen, std::span<const std::int32_t> nstp,
           std::span<const float> tsmult, int nper, float& time, float t0, int& p, int& s,
           int& error);

// The time at fraction r of step s of period p of the time steps `t`.  error
// 1 when r lies outside [0, 1], p > t.nper or s > nstp(p); p and s are at
// least 1.
void getabt(const TimeSteps& t, float r, float t0, float& time, int p, int s, int& error);

// The next requested output time.  flag 1: mode 0 adds `interval` to `time`,
// mode 1 reads the next value from the time-points file on `unit` and
// multiplies it by `factor`; once count exceeds maxcount the time becomes
// no_more_time and flag 0.  flag not 1: time := no_more_time.
void getreq(int& flag, int mode, int maxcount, int count, float interval, float factor,
            float& time, int unit);

}  // namespace tracker
