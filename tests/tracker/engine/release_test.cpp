// Particle release (releas), the global z of a local z (zcalc) and the
// particle scratch records.
#include "tracker/engine/release.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/grid_model.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using flowtrack_test::GridModel;
using testing_support::catch_stop;
using testing_support::read_file;
using tracker::ParticleRecord;

constexpr int kListing = 97;
// Marker heads for dry and no-flow cells. Neither value may coincide with a real head of the
// model, which uses 15 and 5.
constexpr float kHdry = -888.0f;
constexpr float kHnoflo = 999.0f;

// Compares bytes, so floats must agree bit for bit and 0.0 differs from -0.0. This presumes a
// record without padding bytes.
bool same(const ParticleRecord& a, const ParticleRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class Release : public testing_support::TempDirTest {
protected:
    // Layer 1 from 20 to 10, a bed down to 6, layer 2 from 6 to -4; heads 15
    // and 5.
    GridModel m{1, 1, 2, 10.0f, 10.0f, 20.0f, 10.0f, {4.0f, 0.0f}};

    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                          platform::Form::formatted,
                                          platform::Access::sequential});
        scratch.clear();
        // The heads are set for every test because some tests put marker values in; entry 0 is
        // layer 1, entry 1 is layer 2.
        m.head = {15.0f, 5.0f};
    }
    // Closes the unit before reading, so a test calls this once, after the last step that may
    // write to the listing.
    std::string listing() {
        platform::units().close(kListing);
        return read_file("summary.pel");
    }

    // Outcome of one call of releas for particle 1.
    struct Outcome {
        float time_slot, z, zl, interval_start;
        int flag;
        ParticleRecord record;
    };
    // Runs one release on a scratch record and two-particle arrays, then collects what changed.
    // The second particle is there to show that only the entries of particle 1 are touched.
    Outcome release(const ParticleRecord& r, float z, int start_cell, float t0, float t1) {
        scratch.write(1, r);
        // Particle 1 with the position it waits at; particle 2 must be left alone.
        std::vector<float> xp{3.0f, 0.0f}, yp{4.0f, 0.0f}, zp{z, 0.0f}, zlp{r.zl, 0.0f},
            slot{tracker::time_slot_waiting, tracker::time_slot_waiting};
        std::vector<std::int32_t> jp{1, 1}, ip{1, 1}, kp{1, 1}, cells{start_cell, 1};
        tracker::ParticleArrays particles{xp, yp, zp, zlp, slot, jp, ip, kp, cells};
        // The interval start goes in as t0 and is passed by reference, so releas can move it to
        // the release time. The flag starts at -1 so that a call that does not set it shows up.
        Outcome out{0.0f, 0.0f, 0.0f, t0, -1, {}};
        // The final argument, 4, is the step number that the scratch record must show as start
        // step after a release.
        tracker::releas(1, particles, m.geometry(), {m.head, kHnoflo, kHdry}, out.interval_start,
                        t1, scratch, kListing, out.flag, 4);
        out.time_slot = slot[0];
        out.z = zp[0];
        out.zl = zlp[0];
        out.record = scratch.read(1);
        EXPECT_EQ(slot[1], tracker::time_slot_waiting);
        EXPECT_EQ(zp[1], 0.0f);
        EXPECT_EQ(zlp[1], 0.0f);
        return out;
    }
    tracker::ParticleScratch scratch;
};

// The position 3, 4 matches the xp and yp entries that release() sets up for particle 1.
ParticleRecord waiting(float zl, float release_time) {
    return ParticleRecord{3.0f, 4.0f, zl, tracker::status_waiting, release_time, 0};
}

// The interval from 5 to 10 includes its start: times 5 and 7 both release, and the interval start
// moves to that time. The unknown z of 1.0E30 is replaced by 0.5*20 + 0.5*10 = 15.
TEST_F(Release, AReleaseTimeAtTheIntervalStartOrInsideReleasesTheParticleThen) {
    for (float rt : {5.0f, 7.0f}) {
        SCOPED_TRACE("release time " + std::to_string(rt));
        const Outcome o = release(waiting(0.5f, rt), 1.0E30f, 1, 5.0f, 10.0f);
        EXPECT_EQ(o.flag, 0);
        EXPECT_EQ(o.time_slot, tracker::time_slot_moving);
        EXPECT_EQ(o.interval_start, rt);
        EXPECT_EQ(o.z, 15.0f);
        EXPECT_EQ(o.zl, 0.5f);
        EXPECT_TRUE(same(o.record, ParticleRecord{3.0f, 4.0f, 0.5f, 0, rt, 4}));
    }
}

TEST_F(Release, ParticlesThatKeepWaiting) {
    struct Case {
        const char* what;
        ParticleRecord r;
        float z;
        int start_cell;
        float t0, t1;
        int flag;
    };
    const float unknown = tracker::local_z_unknown;
    // The flag is 1 only when the release time lies at or after the interval end, so the particle
    // is still due later. A negative time, a bad position or a cell outside the two-cell grid
    // leaves it at 0.
    const Case cases[] = {
        {"release time at the interval end", waiting(0.5f, 10.0f), 15.0f, 1, 5.0f, 10.0f, 1},
        {"release time later still", waiting(0.5f, 20.0f), 15.0f, 1, 5.0f, 10.0f, 1},
        {"negative release time: never", waiting(0.5f, -1.0f), 15.0f, 1, 0.0f, 10.0f, 0},
        {"local z in the bed under layer 1", waiting(-0.5f, 0.0f), 8.0f, 1, 0.0f, 10.0f, 0},
        {"local z out of range", waiting(2.0f, 0.0f), 15.0f, 1, 0.0f, 10.0f, 0},
        {"local and global z unknown", waiting(unknown, 0.0f), unknown, 1, 0.0f, 10.0f, 0},
        {"global z above the top", waiting(unknown, 0.0f), 20.5f, 1, 0.0f, 10.0f, 0},
        {"global z below the bottom", waiting(unknown, 0.0f), 9.5f, 1, 0.0f, 10.0f, 0},
        {"start cell outside the grid", waiting(0.5f, 0.0f), 15.0f, 3, 0.0f, 10.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = release(c.r, c.z, c.start_cell, c.t0, c.t1);
        EXPECT_EQ(o.flag, c.flag);
        EXPECT_EQ(o.time_slot, tracker::time_slot_waiting);
        EXPECT_EQ(o.interval_start, c.t0);
        EXPECT_EQ(o.z, c.z);
        // Neither the interval start, the position nor the scratch record may change for a
        // particle that stays behind, and nothing is written to the listing.
        EXPECT_TRUE(same(o.record, c.r));
    }
    EXPECT_EQ(listing(), "");
}

TEST_F(Release, DryAndNoFlowHeadsAreNotReleased) {
    for (float h : {kHdry, kHnoflo}) {
        m.head[0] = h;
        const Outcome o = release(waiting(0.5f, 0.0f), 15.0f, 1, 0.0f, 10.0f);
        EXPECT_EQ(o.time_slot, tracker::time_slot_waiting);
        EXPECT_EQ(o.record.status, tracker::status_waiting);
    }
}

// The z of 17 is deliberately not the 12.5 that local z 0.25 would give. It must come back as 17,
// and the start step must stay 0 instead of becoming 4, so nothing is recomputed.
TEST_F(Release, AParticleAlreadyReleasedOnlyGetsItsTimeSlot) {
    const ParticleRecord r{3.0f, 4.0f, 0.25f, tracker::status_released, 0.0f, 0};
    const Outcome o = release(r, 17.0f, 1, 0.0f, 10.0f);
    EXPECT_EQ(o.time_slot, tracker::time_slot_moving);
    EXPECT_EQ(o.interval_start, 0.0f);
    EXPECT_EQ(o.z, 17.0f);
    EXPECT_TRUE(same(o.record, r));
}

TEST_F(Release, AGlobalZOnTheTopOrBottomIsMovedJustInside) {
    struct Case {
        int laycon;
        float z;     // given global z
        float zl;    // local z released with
        float znew;  // global z released with
    };
    // Local z is (z - bottom)/(top - bottom), kept between 0.001 and 0.999. With LAYCON 0, z 12.5
    // gives 2.5/10 = 0.25; with LAYCON 2 and the head 15 as top it gives 2.5/5 = 0.5. A point on a
    // face also gets its global z moved.
    const Case cases[] = {
        {0, 20.0f, 0.999f, 0.999f * 20.0f + 0.001f * 10.0f},
        {0, 10.0f, 0.001f, 0.001f * 20.0f + 0.999f * 10.0f},
        {0, 12.5f, 0.25f, 12.5f},
        {1, 15.0f, 0.999f, 0.999f * 15.0f + 0.001f * 10.0f},  // the head is the top
        {2, 12.5f, 0.5f, 12.5f},                               // head 15 below the top 20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LAYCON " + std::to_string(c.laycon) + " z " + std::to_string(c.z));
        m.laycon[0] = c.laycon;
        const Outcome o = release(waiting(tracker::local_z_unknown, 0.0f), c.z, 1, 0.0f, 10.0f);
        EXPECT_EQ(o.time_slot, tracker::time_slot_moving);
        EXPECT_FLOAT_EQ(o.zl, c.zl);
        EXPECT_FLOAT_EQ(o.z, c.znew);
        EXPECT_FLOAT_EQ(o.record.zl, c.zl);
        EXPECT_EQ(o.record.status, 0);
    }
    // The head 15 is the top of an unconfined layer, so z 16 is outside it although it is below
    // the layer top of 20.
    m.laycon[0] = 1;
    const Outcome o = release(waiting(tracker::local_z_unknown, 0.0f), 16.0f, 1, 0.0f, 10.0f);
    EXPECT_EQ(o.time_slot, tracker::time_slot_waiting);  // above the water table
}

TEST_F(Release, ZcalcByLayerTypeAndInTheBed) {
    struct Case {
        int k, laycon;
        float head, zl, z;
    };
    // In the layer, z = zl*top + (1-zl)*bottom: with head 14 as top, 0.5*14 + 0.5*10 = 12. A
    // convertible layer takes the lower of head and top, so head 25 gives top 20 and z 15.
    // Negative values run from the layer bottom at 0 to the bed bottom at -1.
    const Case cases[] = {
        {1, 0, 15.0f, 0.5f, 15.0f},
        {1, 1, 14.0f, 0.5f, 12.0f},   // unconfined: the head is the top
        {1, 2, 14.0f, 0.5f, 12.0f},   // convertible, head below the top
        {1, 2, 25.0f, 0.5f, 15.0f},   // convertible, head above the top
        {1, 0, 15.0f, -0.5f, 8.0f},   // in the bed: between 10 and 6
        {1, 0, 15.0f, -1.0f, 6.0f},
        {2, 0, 5.0f, 0.0f, -4.0f},
    };
    for (const Case& c : cases) {
        float z = 0.0f;
        m.laycon[static_cast<std::size_t>(c.k - 1)] = c.laycon;
        tracker::zcalc(m.geometry(), z, c.zl, c.head, 1, 1, c.k, kListing);
        EXPECT_FLOAT_EQ(z, c.z) << "layer " << c.k << " LAYCON " << c.laycon << " zl " << c.zl;
    }
}

TEST_F(Release, ZcalcWithElevationsPerCell) {
    // Two columns, two layers; per-cell tops and bottoms (IGRID 0).
    const std::vector<float> ztop = {10.0f, 12.0f, 4.0f, 5.0f};
    const std::vector<float> zbot = {6.0f, 8.0f, 0.0f, 1.0f};
    const std::vector<std::int32_t> laycon = {0, 0};
    tracker::GridGeometry g;
    g.IGRID = 0;
    g.NCOL = 2;
    g.NROW = 1;
    g.NLAY = 2;
    // One elevation per cell, 2 columns by 1 row by 2 layers, with layer 1 in the first two
    // entries.
    g.LENZ = 4;
    g.LAYCON = laycon;
    g.ZTOP = ztop;
    g.ZBOT = zbot;
    float z = 0.0f;
    // Row 1, column 2, layer 1 uses the second entries, 12 and 8, which gives 10. The head of 0
    // plays no part because LAYCON is 0.
    tracker::zcalc(g, z, 0.5f, 0.0f, 1, 2, 1, kListing);
    EXPECT_FLOAT_EQ(z, 10.0f);
    tracker::zcalc(g, z, -0.5f, 0.0f, 1, 2, 1, kListing);
    EXPECT_FLOAT_EQ(z, 0.5f * 5.0f + 0.5f * 8.0f);  // the bed between 8 and 5
}

// A negative local z means the bed under the layer, and layer 2 is the lowest, so there is no
// lower layer top to bound one. The stop carries status 0 and its text goes to the listing.
TEST_F(Release, ANegativeLocalZInTheLowestLayerStopsTheRun) {
    const auto stop = catch_stop([&] {
        float z = 0.0f;
        tracker::zcalc(m.geometry(), z, -0.5f, 5.0f, 1, 1, 2, kListing);
    });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(listing(), " RUN STOPPED. INCONSISTENT CONFINING BED LOCATION\n");
}

// The records behave as a direct-access file of numbered records: written
// in any order, each read back as written; a record written past the last
// leaves the ones between as zeros; a record never written, or number 0, is
// an input-layer error.
TEST_F(Release, ScratchRecordsAreNumberedRecordsReadBackAsWritten) {
    tracker::ParticleScratch records;
    const ParticleRecord first{1.5f, -2.0f, tracker::local_z_unknown, -2, 7.25f, 0};
    const ParticleRecord third{100.0f, 0.001f, -0.5f, 10 * 12 + 2, 0.0f, 12};
    // Writing number 4 before 2 and without 3 makes the size 4 at once. The later write to 2 fills
    // its place without changing the size, and 3 reads back as zeros.
    records.write(1, first);
    records.write(4, third);
    records.write(2, first);
    EXPECT_EQ(records.size(), 4u);
    EXPECT_TRUE(same(records.read(4), third));
    EXPECT_TRUE(same(records.read(1), first));
    EXPECT_TRUE(same(records.read(2), first));
    EXPECT_TRUE(same(records.read(3), ParticleRecord{0.0f, 0.0f, 0.0f, 0, 0.0f, 0}));
    records.write(1, third);
    EXPECT_TRUE(same(records.read(1), third));

    // Both sides of the valid range 1 to 4. Numbers are counted from 1, so 0 is an error and not
    // the first record.
    for (int n : {0, 5}) {
        const auto stop = catch_stop([&] { (void)records.read(n); });
        ASSERT_TRUE(stop.has_value()) << n;
        EXPECT_EQ(stop->status(), 2) << n;
    }
    const auto stop = catch_stop([&] { records.write(-1, first); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 2);
    records.clear();
    EXPECT_EQ(records.size(), 0u);
}

}  // namespace
