// Exit time along one axis (dtcalc), the new coordinate (newxyz) and the
// stop-zone test (isizs), checked against hand-derived values.
#include <gtest/gtest.h>

#include <cmath>

#include "tracker/engine/flolin.hpp"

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
