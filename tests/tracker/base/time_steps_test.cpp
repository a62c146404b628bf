// Time-step arithmetic on small hand-worked time tables.
#include <array>
#include <cstring>

#include "prompt_fixture.hpp"
#include "tracker/base/time_steps.hpp"

namespace prompts_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;
using namespace tracker;

TEST(Stpsiz, EqualAndGrowingSteps) {
    // With multiplier 1 the growth formula would be 0 / 0, so equal steps need the plain division
    // 10 / 4 = 2.5.
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(stpsiz(10.0f, s, 4, 1.0f), 2.5f);
    // 15 * (1 - 2) / (1 - 2^4) = 1; then doubling: exact in single precision.
    const std::array<float, 4> expected{1.0f, 2.0f, 4.0f, 8.0f};
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(stpsiz(15.0f, s, 4, 2.0f), expected[s - 1]);
    // Multiplier 1.5, 3 steps: first = 19 * (-0.5) / (1 - 3.375) = 4; then 6, 9.
    EXPECT_FLOAT_EQ(stpsiz(19.0f, 1, 3, 1.5f), 4.0f);
    // The three steps 4 + 6 + 9 add up to the period length 19. The comparison allows for rounding
    // here, while the doubling case above is compared exactly.
    EXPECT_FLOAT_EQ(stpsiz(19.0f, 3, 3, 1.5f), 9.0f);
}

class Getstp : public PromptTest {};

// The step lengths of a period taken one after the other are the very
// values of stpsiz, bit for bit, also where rounding makes each step's
// length depend on how it was computed.
TEST(StepLengths, SameValuesAsStpsizStepByStep) {
    struct Case {
        float l;
        int n;
        float m;
    };
    // Covers equal, growing and shrinking steps, a single step, and a long run of 300 in which
    // small rounding differences would pile up.
    const Case cases[] = {{10.0f, 4, 1.0f}, {15.0f, 4, 2.0f}, {1000.0f, 300, 1.013f},
                          {7.3f, 50, 0.93f}, {1.0E6f, 1, 1.2f}, {365.25f, 120, 1.0f}};
    for (const Case& c : cases) {
        // One object serves one period. next() takes no step number, so it must be called once per
        // step, in order.
        StepLengths lengths(c.l, c.n, c.m);
        for (int s = 1; s <= c.n; ++s) {
            const float got = lengths.next();
            const float want = stpsiz(c.l, s, c.n, c.m);
            // Compares the bytes, because == would accept 0 and -0 as equal.
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                << "l " << c.l << " n " << c.n << " m " << c.m << " step " << s;
        }
    }
}

TEST_F(Getstp, CumulativeStepAndErrors) {
    // Steps are numbered through all periods: step 3 of period 2 is 4 + 3 = 7, and step 2 of
    // period 3 is 4 + 5 + 2 = 11.
    const std::array<std::int32_t, 3> nstp{4, 5, 2};
    int k = -1;
    getstp(2, 3, nstp, 3, 97, k);
    EXPECT_EQ(k, 7);
    getstp(3, 2, nstp, 3, 97, k);
    EXPECT_EQ(k, 11);
    getstp(1, 1, nstp, 3, 97, k);
    EXPECT_EQ(k, 1);

    platform::units().open(97, {"list.txt", platform::Status::replace});
    const std::string line = " ERROR COMPUTING TIME STEP NUMBER IN ROUTINE <GETSTP>. STOP.\n";
    // Step 6 is one more than the five steps of period 2, and period 4 lies beyond the three
    // given.
    for (auto [p, s] : {std::pair{2, 6}, std::pair{4, 1}}) {
        auto stop = catch_stop([&] { getstp(p, s, nstp, 3, 97, k); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(screen(), line);
    }
    platform::units().close(97);
    // Each of the two stops adds its line to the listing that stayed open.
    EXPECT_EQ(read_file("list.txt"), line + line);
}

// Period 1: L 10, 4 steps of 2.5.  Period 2: L 15, steps 1, 2, 4, 8.
const std::array<float, 2> perlen{10.0f, 15.0f};
const std::array<std::int32_t, 2> nstp{4, 4};
// Multiplier 2 gives period 2 a first step of 15 * (1 - 2) / (1 - 16) = 1. The periods end at
// times 10 and 25.
const std::array<float, 2> tsmult{1.0f, 2.0f};

TEST(Getps, TimeToStepAndRelativeTime) {
    struct Case {
        float time, t0;
        int error, p, s;
        float rel;
    };
    // A time on a step boundary belongs to the step that ends there, with relative time 1. Time 14
    // is in step 3 of period 2, which starts at 13 and lasts 4, so it gives 1 / 4 = 0.25. With
    // start time 100, time 106 counts as 6, which is (6 - 5) / 2.5 = 0.4 of step 3.
    for (const Case& c : {
             Case{2.5f, 0.0f, 0, 1, 1, 1.0f},   // exactly at the end of step 1
             Case{3.0f, 0.0f, 0, 1, 2, 0.2f},
             Case{0.0f, 0.0f, 0, 1, 1, 0.0f},   // the start time itself
             Case{13.0f, 0.0f, 0, 2, 2, 1.0f},  // 10 + 1 + 2: end of step 2 of period 2
             Case{14.0f, 0.0f, 0, 2, 3, 0.25f},
             Case{25.0f, 0.0f, 0, 2, 4, 1.0f},  // the very end
             Case{106.0f, 100.0f, 0, 1, 3, 0.4f},
         }) {
        SCOPED_TRACE(c.time);
        // getps replaces the time by the relative time in the same variable, so it works on a
        // copy.
        float t = c.time;
        int p = -1, s = -1, error = -1;
        getps(perlen, nstp, tsmult, 2, t, c.t0, p, s, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(s, c.s);
        EXPECT_NEAR(t, c.rel, 1e-6);
    }
    // Error 1 means before the start and 2 past the end at 25.
    for (auto [time, err] : {std::pair{-1.0f, 1}, std::pair{25.5f, 2}}) {
        float t = time;
        int p = -1, s = -1, error = -1;
        getps(perlen, nstp, tsmult, 2, t, 0.0f, p, s, error);
        EXPECT_EQ(error, err);
        EXPECT_EQ(t, time);  // left unchanged
        EXPECT_EQ(p, -1);
    }
}

TEST(Getabt, PointInsideAStep) {
    std::array<float, 2> lengths = perlen, multipliers = tsmult;
    std::array<std::int32_t, 2> steps_per_period = nstp;
    const TimeSteps steps{lengths, steps_per_period, multipliers, 2};
    struct Case {
        int p, s;
        float r, t0, time;
    };
    // The reverse of getps: step 3 of period 2 starts at 10 + 1 + 2 = 13 and lasts 4, so fraction
    // 0.5 gives 15. The start time t0 is added, so the end of period 1 becomes 5 + 10 = 15.
    for (const Case& c : {Case{2, 3, 0.0f, 0.0f, 13.0f}, Case{2, 3, 1.0f, 0.0f, 17.0f},
                          Case{2, 3, 0.5f, 0.0f, 15.0f}, Case{1, 1, 0.0f, 5.0f, 5.0f},
                          Case{1, 4, 1.0f, 5.0f, 15.0f}}) {
        float t = -1.0f;
        int error = -1;
        getabt(steps, c.r, c.t0, t, c.p, c.s, error);
        EXPECT_EQ(error, 0);
        EXPECT_NEAR(t, c.time, 1e-5) << c.p << " " << c.s << " " << c.r;
    }
    // A fraction outside 0 to 1, a period outside 1 to 2 and a step above 4 are each refused, and
    // the time keeps its old value.
    for (const Case& c : {Case{1, 1, 1.5f, 0, 0}, Case{1, 1, -0.1f, 0, 0}, Case{3, 1, 0.5f, 0, 0},
                          Case{2, 5, 0.5f, 0, 0}, Case{0, 1, 0.5f, 0, 0}}) {
        float t = -7.0f;
        int error = -1;
        getabt(steps, c.r, 0.0f, t, c.p, c.s, error);
        EXPECT_EQ(error, 1);
        EXPECT_EQ(t, -7.0f);
    }
}

class Getreq : public PromptTest {};

TEST_F(Getreq, ConstantIntervalFileAndFlag) {
    int flag = 1;
    float t = 0.0f;
    for (int count = 1; count <= 3; ++count) {
        // Mode 0 works out count times the interval and needs no file; unit 98 is not connected
        // yet.
        getreq(flag, 0, 3, count, 10.0f, 1.0f, t, 98);
        EXPECT_EQ(t, 10.0f * static_cast<float>(count));
    }
    // Count 4 is above the limit of 3, so the time becomes no_more_time and the flag is cleared.
    getreq(flag, 0, 3, 4, 10.0f, 1.0f, t, 98);
    EXPECT_EQ(t, no_more_time);
    EXPECT_EQ(flag, 0);
    t = 5.0f;
    // Count 1 would be within the limit, but the cleared flag alone is enough to end the series.
    getreq(flag, 0, 3, 1, 10.0f, 1.0f, t, 98);
    EXPECT_EQ(t, no_more_time);

    // From the time-points file: one value per record, times the factor.
    write_file("times.dat", "1.5\n2.5 9.0\n4\n");
    // Mode 1 reads from this unit, so it has to be connected first.
    platform::units().open(98, {"times.dat", platform::Status::old_file});
    flag = 1;
    getreq(flag, 1, 2, 1, 0.0f, 2.0f, t, 98);
    EXPECT_EQ(t, 3.0f);
    // Takes 2.5 * 2 = 5 from the second record; the 9.0 behind it is not used.
    getreq(flag, 1, 2, 2, 0.0f, 2.0f, t, 98);
    EXPECT_EQ(t, 5.0f);
    // The limit is 2, so the series ends here although the file still has a 4.
    getreq(flag, 1, 2, 3, 0.0f, 2.0f, t, 98);
    EXPECT_EQ(t, no_more_time);
    EXPECT_EQ(flag, 0);

    // Any other mode leaves everything alone.
    flag = 1;
    t = 7.0f;
    // Count 5 is above the limit 0, which would end the series in modes 0 and 1.
    getreq(flag, 2, 0, 5, 1.0f, 1.0f, t, 98);
    EXPECT_EQ(t, 7.0f);
    EXPECT_EQ(flag, 1);
}

}  // namespace
}  // namespace prompts_test
