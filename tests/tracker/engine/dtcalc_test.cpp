// Exit time along one axis (dtcalc), the new coordinate (newxyz) and the
// stop-zone test (isizs), checked against hand-derived values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tracker/engine/cell_tracking.hpp"

namespace {

using tracker::dtcalc;
using tracker::newxyz;

TEST(Dtcalc, ExitTimesAndStatusByCase) {
    struct Case {
        const char* what;
        float vL, vH, xL, xH, x;
        int status;
        float v;     // velocity at the particle
        float time;  // time to leave (1.0E20 none)
    };
    const float none = 1.0E20f;
    // Gradient 0.1 per unit length in a cell of width 10.
    const Case cases[] = {
        {"uniform, positive", 2.0f, 2.0f, 0.0f, 10.0f, 4.0f, 1, 2.0f, 3.0f},
        {"uniform, negative", -2.0f, -2.0f, 0.0f, 10.0f, 4.0f, 1, -2.0f, 2.0f},
        {"relative difference 5e-5 counts as uniform", 1.0f, 1.00005f, 0.0f, 10.0f, 5.0f, 1, 1.0f,
         5.0f},
        {"no velocity", 0.0f, 0.0f, 0.0f, 10.0f, 5.0f, 2, 0.0f, none},
        {"velocities below 1e-15", 1.0E-16f, -1.0E-15f, 0.0f, 10.0f, 5.0f, 2, 0.0f, none},
        {"convergent cell", 1.0f, -1.0f, 0.0f, 10.0f, 2.0f, 3, 0.6f, none},
        {"inflow on one face, zero on the other", 0.0f, -1.0f, 0.0f, 10.0f, 2.0f, 3, -0.2f, none},
        // Accelerating towards the high face: ln(vH/v)/A = ln(2/1.5)/0.1.
        {"accelerating", 1.0f, 2.0f, 0.0f, 10.0f, 5.0f, 0, 1.5f, 2.8768207f},
        // Flowing towards the low face, faster there: ln(vL/v)/A.
        {"flowing towards the low face", -2.0f, -1.0f, 0.0f, 10.0f, 5.0f, 0, -1.5f, 2.8768207f},
        // Divergent: v at the particle decides the face.
        {"divergent, particle flows high", -1.0f, 3.0f, 0.0f, 10.0f, 5.0f, 0, 1.0f,
         std::log(3.0f) / 0.4f},
        {"divergent, particle flows low", -3.0f, 1.0f, 0.0f, 10.0f, 5.0f, 0, -1.0f,
         std::log(3.0f) / 0.4f},
        // Stagnation point between two outflowing faces: pushed by 1e-20.
        {"stagnation, pushed high", -1.0f, 1.0f, 0.0f, 10.0f, 5.0f, 0, 1.0E-20f,
         std::log(1.0E20f) / 0.2f},
        {"stagnation on the high face, pushed low", -1.0f, 0.0f, 0.0f, 10.0f, 10.0f, 0, -1.0E-20f,
         std::log(1.0E20f) / 0.1f},
        // On an outflowing face: log of 1.
        {"on the outflowing high face", 1.0f, 2.0f, 0.0f, 10.0f, 10.0f, 0, 2.0f, 0.0f},
        {"on the outflowing low face", -2.0f, -1.0f, 0.0f, 10.0f, 0.0f, 0, -2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float v = 99.0f, a = 99.0f, t = 99.0f;
        int s = 99;
        dtcalc(c.vL, c.vH, v, a, c.xL, c.xH, c.x, t, s);
        EXPECT_EQ(s, c.status);
        EXPECT_FLOAT_EQ(v, c.v);
        if (c.time == none || c.time == 0.0f) EXPECT_EQ(t, c.time);
        else EXPECT_NEAR(t, c.time, 1e-5f * c.time);
    }
}

TEST(Newxyz, MovesAndClampsByCase) {
    struct Case {
        const char* what;
        float vL, vH, xL, xH, x, time;
        int exit_flag;
        float expected;
    };
    const Case cases[] = {
        {"uniform: linear with the low-face velocity", 2.0f, 2.0f, 0.0f, 10.0f, 4.0f, 1.5f, 0, 7.0f},
        {"uniform, past the high face: 0.001 of the width inside", 2.0f, 2.0f, 0.0f, 10.0f, 9.0f,
         1.0f, 0, 9.99f},
        {"uniform, past the low face", -2.0f, -2.0f, 0.0f, 10.0f, 1.0f, 1.0f, 0, 0.01f},
        {"exit flag +1 lands on the high face", 2.0f, 2.0f, 0.0f, 10.0f, 4.0f, 3.0f, 1, 10.0f},
        {"exit flag -1 lands on the low face", -2.0f, -2.0f, 0.0f, 10.0f, 4.0f, 2.0f, -1, 0.0f},
        // x(t) = xL + (x - xL + vL/A) e^(A t) - vL/A with A = 0.1: from 5 with
        // v = 1.5, after t = 2: 5 + (e^0.2 - 1) * 15.
        {"linear velocity: exponential move", 1.0f, 2.0f, 0.0f, 10.0f, 5.0f, 2.0f, 0,
         5.0f + (std::exp(0.2f) - 1.0f) * 15.0f},
        {"on a face with zero velocity: moved inside", 0.0f, 1.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0, 0.01f},
        {"on the high face with zero velocity", -1.0f, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0, 9.99f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float v, a, t;
        int s;
        dtcalc(c.vL, c.vH, v, a, c.xL, c.xH, c.x, t, s);
        float xn = -1.0f;
        newxyz(v, a, c.vL, c.vH, c.time, c.x, c.xL, c.xH, xn, s, c.exit_flag);
        EXPECT_NEAR(xn, c.expected, 2e-6f * 10.0f);
    }
}

TEST(Newxyz, NoVelocityKeepsTheCoordinateWhateverTheExitFlag) {
    float xn = -1.0f;
    newxyz(0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 3.0f, 0.0f, 10.0f, xn, tracker::axis_still, 1);
    EXPECT_EQ(xn, 3.0f);
    // Still clamped off a face where the velocity is exactly 0.
    newxyz(0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 10.0f, 0.0f, 10.0f, xn, tracker::axis_still, -1);
    EXPECT_FLOAT_EQ(xn, 9.99f);
}

TEST(Isizs, StopZoneAboveOneMatchesTheZoneCode) {
    struct Case {
        std::int32_t ibound;
        int stop_zone;
        int flag;
    };
    const Case cases[] = {
        {3, 3, 1}, {-3, 3, 1}, {3000, 3, 1}, {-3000, 3, 1}, {4, 3, 0},
        {1, 1, 0},  // zone 1 is never a stop zone
        {0, 0, 0}, {999, 999, 1}, {2, 0, 0},
    };
    for (const Case& c : cases) {
        int flag = -1;
        tracker::isizs(c.ibound, c.stop_zone, flag);
        EXPECT_EQ(flag, c.flag) << c.ibound << " zone " << c.stop_zone;
    }
}

}  // namespace

namespace {

// The exit time of one axis computed step by step as the tracking method
// states it: the uniformity test as a quotient, every ratio as written.
void reference_dtcalc(float vL, float vH, float& v, float& A, float xL, float xH, float x,
                      float& time, int& status) {
    status = 0;
    time = 1.0E20f;
    v = 0.0f;
    A = 0.0f;
    if (!(std::fabs(vL) > 1.0E-15f) && !(std::fabs(vH) > 1.0E-15f)) {
        status = 2;
        return;
    }
    const float vmax = std::fmax(std::fabs(vL), std::fabs(vH));
    if (std::fabs(vH - vL) / vmax <= 1.0E-4f) {
        status = 1;
        v = vL;
        if (vL > 1.0E-15f) time = (xH - x) / vL;
        else if (vL < -1.0E-15f) time = (xL - x) / vL;
        return;
    }
    A = (vH - vL) / (xH - xL);
    const float f = (x - xL) / (xH - xL);
    v = (1.0f - f) * vL + f * vH;
    if (vL >= 0.0f && vH <= 0.0f) {
        status = 3;
        return;
    }
    if (vL <= 0.0f && vH >= 0.0f && v == 0.0f) v = vH > 0.0f ? 1.0E-20f : -1.0E-20f;
    float r = vL / v;
    if (!(r > 0.0f)) r = vH / v;
    if (vL * vH > 0.0f) r = v > 0.0f ? vH / v : vL / v;
    const float lr = std::log(r);
    time = lr / A;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Around the uniformity limit (relative differences from 0.5E-4 to 2E-4
// in steps of a few units in the last place), at both signs, at tiny and
// huge velocities: the same status, velocity, gradient and time, bit for
// bit, as the step-by-step computation.
TEST(Dtcalc, AgreesBitForBitWithTheStepByStepComputation) {
    int checked = 0;
    for (float base : {1.0E-14f, 3.7E-6f, 0.25f, 1.0f, 7.3E3f, 2.0E30f}) {
        for (float sL : {1.0f, -1.0f}) {
            for (float sH : {1.0f, -1.0f}) {
                for (int step = -400; step <= 2400; ++step) {
                    const float rel = 1.0E-4f * (1.0f + static_cast<float>(step) / 800.0f);
                    for (float vL : {sL * base, sL * std::nextafter(base, 0.0f)}) {
                        const float vH = sH * base * (1.0f + rel);
                        for (float x : {0.0f, 3.5f, 10.0f}) {
                            float v1, a1, t1, v2, a2, t2;
                            int s1, s2;
                            dtcalc(vL, vH, v1, a1, 0.0f, 10.0f, x, t1, s1);
                            reference_dtcalc(vL, vH, v2, a2, 0.0f, 10.0f, x, t2, s2);
                            ASSERT_EQ(s1, s2) << vL << " " << vH;
                            ASSERT_TRUE(same_bits(v1, v2) && same_bits(a1, a2) && same_bits(t1, t2))
                                << vL << " " << vH << " " << x;
                            ++checked;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 100000);
}
