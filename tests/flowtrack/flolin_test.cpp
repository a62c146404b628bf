// Cell-to-cell tracking (flolin) on flow fields built in the test, checked
// against travel times and paths derived by hand.
#include "tracker/engine/flolin.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "grid_model.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using flowtrack_test::GridModel;
using flowtrack_test::particle_at;
using testing_support::catch_stop;
using testing_support::read_file;
using tracker::ParticleState;

// Unit number of the listing. The messages of a stopped run go here, and the tests of a run
// without such a stop compare the file with an empty text.
constexpr int kListing = 97;
constexpr int kPathline = 92;
// An end time far beyond the travel times in these tests, so a call with it ends because the
// particle stops or the run does, or because the cell count runs out in the circulation test.
constexpr float kForever = 1.0E29f;

// One unformatted PATHLINE record.
struct PathPoint {
    // Eight fields of four bytes, 32 in all with no padding, in the order of the record. paths()
    // copies the bytes straight over them, so a change of order, type or number here breaks the
    // reading without a compile error.
    std::int32_t particle;
    float x, y, zl, z, t;
    std::int32_t cell, step;
};

// Fixture with the options of a steady, forward run. The option set o is shared by the calls
// within one test, so a loop or block that needs another value sets it again.
class Flolin : public testing_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                          platform::Form::formatted,
                                          platform::Access::sequential});
        // The listing unit has to be open before tracking starts, since a stop writes its message
        // there. The step number 3 set below comes back in the path records and in the stop
        // messages.
        o.steady = 1;
        o.listing_unit = kListing;
        o.pathline_unit = kPathline;
        o.cumulative_step = 3;
    }
    // Closes the unit before the file is read, so that the text is on disk. The unit stays closed
    // afterwards: a test that tracks on and expects more messages must open it again, as the
    // overflow test does.
    std::string listing() {
        platform::units().close(kListing);
        return read_file("summary.pel");
    }
    // Pathline mode with unformatted records.
    void record_paths() {
        // Status replace empties the file, so each pass of a loop reads back just its own records.
        platform::units().open(kPathline, {"pathline.bin", platform::Status::replace,
                                           platform::Form::unformatted,
                                           platform::Access::sequential});
        o.output_mode = 1;
        o.particle_format = 2;
    }
    // Ends the recording and returns its records. Output mode goes back to 0 because the unit is
    // now closed and a later track() in the same test must not write to it. One call belongs to
    // one record_paths().
    std::vector<PathPoint> paths() {
        platform::units().close(kPathline);
        o.output_mode = 0;
        const std::string bytes = read_file("pathline.bin");
        std::vector<PathPoint> out;
        // A record takes 40 bytes: a length word, 32 bytes of data and a second length word. Two
        // records, for example, start at 0 and 40 in a file of 80 bytes. An incomplete tail is
        // skipped here and caught by the remainder check after the loop.
        for (std::size_t at = 0; at + 40 <= bytes.size(); at += 40) {
            std::int32_t len;
            std::memcpy(&len, bytes.data() + at, 4);
            EXPECT_EQ(len, 32);
            PathPoint p;
            std::memcpy(&p, bytes.data() + at + 4, 32);
            out.push_back(p);
        }
        EXPECT_EQ(bytes.size() % 40, 0u);
        return out;
    }
    // Tracks p in place, so a second call goes on from where the first ended. The start cells are
    // held by particle number: particle 7 needs at least seven entries, and those added are 0.
    // Existing entries keep their values, which lets a test preset m.start[0] for particle 1.
    int track(GridModel& m, ParticleState& p, float tend) {
        if (m.start.size() < static_cast<std::size_t>(p.particle)) m.start.resize(p.particle, 0);
        return tracker::flolin(p, tend, m.geometry(), m.flow(), o, m.start);
    }

    tracker::TrackOptions o;
};

// The tolerance scales with the wanted value, so a wanted value of 0 would demand an exact match.
// Compare such values with EXPECT_NEAR instead.
void expect_rel(float got, double want, double tol) {
    EXPECT_NEAR(got, want, tol * std::fabs(want)) << "relative tolerance " << tol;
}

// --- Travel times and paths derived by hand -------------------------------

TEST_F(Flolin, UniformFlowAlongARowIsStraightAndTakesPorosityLengthAreaOverQ) {
    // Five cells 10 long, 5 wide, 2 thick, porosity 0.25, Q = 3.
    GridModel m(5, 1, 1, 10.0f, 5.0f, 2.0f, 2.0f);
    // Five cells have six x faces, the last being the grid edge. With equal flow on all of them
    // the velocity is 3 / (0.25 * 5 * 2) = 1.2, and the 49 from x = 1 to 50 take 40.83.
    for (int j = 1; j <= 6; ++j) m.QX(j, 1, 1) = 3.0f;
    record_paths();
    ParticleState p = particle_at(1, 1, 1, 1, 1.0f, 2.5f, 0.5f);
    EXPECT_EQ(track(m, p, kForever), tracker::track_stopped);
    expect_rel(p.time, 0.25 * 49.0 * 10.0 / 3.0, 1e-5);
    EXPECT_EQ(p.J, 5);  // the cell it left the grid from
    EXPECT_EQ(p.x, 50.0f);
    EXPECT_EQ(p.y, 2.5f);
    EXPECT_EQ(p.zl, 0.5f);

    // A record at the start, at every face crossing and where it stops.
    const auto pts = paths();
    ASSERT_EQ(pts.size(), 6u);
    const float xs[] = {1, 10, 20, 30, 40, 50};
    // A crossing record names the cell being entered, so x = 10 already belongs to cell 2. At x =
    // 50 there is no cell to enter and the record repeats 5.
    const int cells[] = {1, 2, 3, 4, 5, 5};
    for (std::size_t n = 0; n < pts.size(); ++n) {
        EXPECT_EQ(pts[n].particle, 1);
        EXPECT_FLOAT_EQ(pts[n].x, xs[n]);
        EXPECT_EQ(pts[n].y, 2.5f);
        EXPECT_EQ(pts[n].zl, 0.5f);
        EXPECT_EQ(pts[n].z, 1.0f);
        EXPECT_EQ(pts[n].cell, cells[n]);
        EXPECT_EQ(pts[n].step, 3);
        expect_rel(pts[n].t, 0.25 * (xs[n] - 1.0) * 10.0 / 3.0, 1e-5);
    }
    EXPECT_EQ(listing(), "");
}

// One layer of constant thickness b under recharge R with a divide at x = 0:
// the face flow at x is R*x*DELC, so vx = R*x/(n*b) and vz = -R*h/(n*b) at
// height h above the bottom; x(t) = x0*exp(R*t/(n*b)) and x*h is constant.
struct RechargeModel {
    // These values give n*b/R = 0.3 * 20 / 0.001 = 6000, the time in which x grows by a factor e.
    static constexpr float R = 0.001f, n = 0.3f, b = 20.0f, dx = 100.0f, dy = 10.0f;
    GridModel m{10, 1, 1, dx, dy, b, b, {}, n};
    RechargeModel() {
        // Face j lies at x = (j - 1) * 100, so face 1 carries nothing and is the divide. Face 11
        // carries 0.001 * 1000 * 10 = 10, which is the recharge of ten cells at 1 each: every cell
        // balances, as the closed-form path requires.
        for (int j = 1; j <= 11; ++j) m.QX(j, 1, 1) = R * (static_cast<float>(j - 1) * dx) * dy;
        // Face 1 is the top of the layer and a negative flow is downward. No flow is set through
        // the bottom, so a particle sinks towards it but leaves through the last x face.
        for (int j = 1; j <= 10; ++j) m.QZ(j, 1, 1) = -R * dx * dy;
    }
};

TEST_F(Flolin, RechargeFromADivideGivesLogarithmicTravelTimeAndConstantXTimesHeight) {
    RechargeModel r;
    const double nb_over_R = RechargeModel::n * RechargeModel::b / RechargeModel::R;
    const float x0 = 150.0f, h0 = 18.0f;
    ParticleState p = particle_at(1, 2, 1, 1, x0, 5.0f, h0 / RechargeModel::b);
    o.interval_kind = 2;  // intervals ending at time points
    // Each call resumes the same particle. At 10000 it stands at 150 * exp(10000 / 6000), about
    // 794 in column 8, still short of the grid edge at 1000, so all five calls return
    // track_moving.
    for (float tend = 2000.0f; tend <= 10000.0f; tend += 2000.0f) {
        SCOPED_TRACE("interval end " + std::to_string(tend));
        EXPECT_EQ(track(r.m, p, tend), tracker::track_moving);
        EXPECT_EQ(p.time, tend);
        expect_rel(p.x, x0 * std::exp(tend / nb_over_R), 1e-4);
        expect_rel(p.x * p.z, x0 * h0, 1e-4);
        EXPECT_EQ(p.J, static_cast<int>(p.x / 100.0f) + 1);
        EXPECT_FLOAT_EQ(p.zl, p.z / RechargeModel::b);
    }
    o.interval_kind = 1;
    EXPECT_EQ(track(r.m, p, kForever), tracker::track_stopped);
    // The time runs on through the calls and is counted from the release: 6000 * ln(1000 / 150) is
    // about 11383, not the length of the last call.
    expect_rel(p.time, nb_over_R * std::log(1000.0 / x0), 1e-4);
    EXPECT_EQ(p.x, 1000.0f);
    EXPECT_EQ(p.J, 10);
    expect_rel(p.z, x0 * h0 / 1000.0, 1e-4);
}

// Two layers 10 thick with a bed 4 thick between them (porosity 0.1),
// uniform downward flow Q = 2 through cells 10 x 10.
struct BedModel {
    // From the top at 20 down: layer 1 from 20 to 10, the bed from 10 to 6, layer 2 from 6 to -4.
    // The 0 in the list means no bed under layer 2.
    GridModel m{1, 1, 2, 10.0f, 10.0f, 20.0f, 10.0f, {4.0f, 0.0f}};
    BedModel() {
        m.bed_porosity(1, 1, 1) = 0.1f;
        // Two layers have three z faces. Face 2 serves as the bottom of layer 1, as the flow
        // through the bed and as the top of layer 2, so one value sets all three.
        for (int k = 1; k <= 3; ++k) m.QZ(1, 1, k) = -2.0f;
    }
};

TEST_F(Flolin, ConfiningBedCrossingTakesThicknessPorosityAreaOverQ) {
    BedModel bm;
    record_paths();
    ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
    EXPECT_EQ(track(bm.m, p, kForever), tracker::track_stopped);
    const auto pts = paths();
    ASSERT_EQ(pts.size(), 4u);
    // Start, bed top (layer 1, local z 0), bed bottom (layer 2, local z 1),
    // bottom of the grid.
    EXPECT_EQ(pts[1].cell, 1);
    EXPECT_EQ(pts[1].zl, 0.0f);
    EXPECT_EQ(pts[1].z, 10.0f);
    expect_rel(pts[1].t, 0.25 * 5.0 * 100.0 / 2.0, 1e-5);
    EXPECT_EQ(pts[2].cell, 2);
    EXPECT_EQ(pts[2].zl, 1.0f);
    EXPECT_EQ(pts[2].z, 6.0f);
    expect_rel(pts[2].t - pts[1].t, 4.0 * 0.1 * 10.0 * 10.0 / 2.0, 1e-5);
    EXPECT_EQ(pts[3].cell, 2);
    EXPECT_EQ(pts[3].zl, 0.0f);
    EXPECT_EQ(pts[3].z, -4.0f);
    // Half of layer 1 takes 5 * 0.25 * 100 / 2 = 62.5, the bed 4 * 0.1 * 100 / 2 = 20 and the
    // whole of layer 2 10 * 0.25 * 100 / 2 = 125.
    expect_rel(p.time, 62.5 + 20.0 + 125.0, 1e-5);
    EXPECT_EQ(p.K, 2);
}

TEST_F(Flolin, AnIntervalEndingInsideTheBedLeavesTheParticleThereAndGoesOnFromIt) {
    BedModel bm;
    ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
    o.interval_kind = 2;
    // The bed is entered at 62.5 and takes 20, so 72.5 is half way through it. A place in a bed is
    // held as a local z between 0 and -1 with the layer above it: -0.5 with layer 1 is elevation
    // 10 - 0.5 * 4 = 8.
    EXPECT_EQ(track(bm.m, p, 72.5f), tracker::track_moving);
    EXPECT_EQ(p.K, 1);
    EXPECT_FLOAT_EQ(p.zl, -0.5f);
    EXPECT_FLOAT_EQ(p.z, 8.0f);
    EXPECT_EQ(p.time, 72.5f);
    o.interval_kind = 1;
    EXPECT_EQ(track(bm.m, p, kForever), tracker::track_stopped);
    // What remains is the other 10 in the bed and 125 in layer 2. A restart that took the particle
    // for one in layer 1, or at the top of the bed, would give another total.
    expect_rel(p.time, 207.5, 1e-5);
    EXPECT_EQ(p.K, 2);
}

TEST_F(Flolin, BackwardTrackingOfReversedFlowsReturnsToTheStart) {
    struct Start {
        const char* what;
        float x, zl, t;
    };
    {
        SCOPED_TRACE("recharge model");
        RechargeModel r;
        ParticleState p = particle_at(1, 2, 1, 1, 150.0f, 5.0f, 0.9f);
        // After 5000 the particle is near x = 150 * exp(5000 / 6000), about 345, so the way back
        // crosses several faces.
        EXPECT_EQ(track(r.m, p, 5000.0f), tracker::track_moving);
        EXPECT_GT(p.J, 2);
        // Backward tracking takes both steps: the flows are turned round, and direction 1 tells
        // the tracker which of its stop rules apply. The time restarts at 0 because it counts from
        // the start of the backward run as well.
        r.m.flip();
        o.direction = 1;
        p.time = 0.0f;
        EXPECT_EQ(track(r.m, p, 5000.0f), tracker::track_moving);
        EXPECT_EQ(p.J, 2);
        EXPECT_NEAR(p.x, 150.0f, 0.001f * 100.0f);
        EXPECT_NEAR(p.z, 18.0f, 0.001f * 20.0f);
        EXPECT_EQ(p.y, 5.0f);
    }
    {
        SCOPED_TRACE("through the confining bed and back");
        BedModel bm;
        // The block above left the direction at 1, and this path begins forward again.
        o.direction = 0;
        ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
        EXPECT_EQ(track(bm.m, p, 150.0f), tracker::track_moving);
        EXPECT_EQ(p.K, 2);
        // 150 less the 82.5 for half of layer 1 and the bed leaves 67.5 in layer 2. At 2 / (0.25 *
        // 100) = 0.08 that is 5.4 below its top at 6.
        EXPECT_NEAR(p.z, 0.6f, 1e-4f);
        bm.m.flip();
        o.direction = 1;
        p.time = 0.0f;
        EXPECT_EQ(track(bm.m, p, 150.0f), tracker::track_moving);
        EXPECT_EQ(p.K, 1);
        EXPECT_NEAR(p.z, 15.0f, 0.001f * 10.0f);
        EXPECT_NEAR(p.zl, 0.5f, 0.001f);
    }
}

// --- Choice of the exit face ------------------------------------------------

TEST_F(Flolin, EqualExitTimesGoToXThenYThenZ) {
    // Unit cells, porosity 1: every face velocity is 1 and the exit time on
    // an axis is the distance to its high face.
    struct Case {
        const char* what;
        float x, y, zl;
        // Cells are numbered along columns, then rows, then layers: (k - 1) * 4 + (i - 1) * 2 + j
        // here, so (1, 1, 2) is 5. The number in the second record therefore tells which face was
        // taken.
        int next_cell;
    };
    // The particle starts in cell (1, 2, 2) of a 2 x 2 x 2 grid, number 7.
    const Case cases[] = {
        {"x = y = z", 0.5f, 0.5f, 0.5f, 8},   // (2, 2, 2)
        {"x = z < y", 0.5f, 0.25f, 0.5f, 8},  // x face
        {"y = z < x", 0.25f, 0.5f, 0.5f, 5},  // (1, 1, 2): y face
        {"z alone", 0.25f, 0.25f, 0.75f, 3},  // (1, 2, 1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridModel m(2, 2, 2, 1.0f, 1.0f, 2.0f, 1.0f, {}, 1.0f);
        // Positive flow leads to the next column, to the previous row and to the layer above,
        // since y and z rise as the row and layer numbers fall.
        m.qx.assign(m.qx.size(), 1.0f);
        m.qy.assign(m.qy.size(), 1.0f);
        m.qz.assign(m.qz.size(), 1.0f);
        record_paths();
        ParticleState p = particle_at(1, 1, 2, 2, c.x, c.y, c.zl);
        // The result is left unchecked because the test concerns the first crossing; where the
        // path ends does not matter.
        track(m, p, kForever);
        const auto pts = paths();
        ASSERT_GE(pts.size(), 2u);
        EXPECT_EQ(pts[0].cell, 7);
        EXPECT_EQ(pts[1].cell, c.next_cell);
    }
}

TEST_F(Flolin, ACellOfZeroThicknessIsTrackedWithAThicknessOfOneHundredth) {
    GridModel m(2, 1, 1, 10.0f, 1.0f, 5.0f, 0.0f);
    m.QX(1, 1, 1) = m.QX(2, 1, 1) = m.QX(3, 1, 1) = 1.0f;
    ParticleState p = particle_at(1, 1, 1, 1, 0.0f, 0.5f, 0.5f);
    EXPECT_EQ(track(m, p, kForever), tracker::track_stopped);
    // A thickness of 0 would leave no area to divide the flow by. With 0.01 the velocity is 1 /
    // (0.25 * 1 * 0.01) = 400, so 20 in length take 0.05.
    expect_rel(p.time, 0.25 * 20.0 * 1.0 * 0.01 / 1.0, 1e-4);
}

TEST_F(Flolin, ElevationsPerCellAndTheHeadAsTopOfAnUnconfinedLayer) {
    // Two cells 10 long and 5 wide; per-cell bottoms 0 and 1 (IGRID 0); the
    // layer is unconfined, so the heads 2 and 5 are the tops: thicknesses 2
    // and 4.
    GridModel m(2, 1, 1, 10.0f, 5.0f, 99.0f, 1.0f);
    for (int j = 1; j <= 3; ++j) m.QX(j, 1, 1) = 3.0f;
    m.laycon[0] = 1;
    m.head = {2.0f, 5.0f};
    const std::vector<float> ztop = {50.0f, 50.0f}, zbot = {0.0f, 1.0f};
    // The geometry is changed after m made it, so flolin is called directly below: track() would
    // ask m for a fresh one and lose the per-cell elevations. The tops of 50 are there to be
    // ignored in favour of the heads.
    tracker::GridGeometry g = m.geometry();
    g.IGRID = 0;
    g.LENZ = 2;
    g.ZTOP = ztop;
    g.ZBOT = zbot;
    ParticleState p = particle_at(1, 1, 1, 1, 0.0f, 2.5f, 0.5f);
    EXPECT_EQ(tracker::flolin(p, kForever, g, m.flow(), o, m.start), tracker::track_stopped);
    // Cell 1 takes 0.25 * 10 * 5 * 2 / 3 = 8.33 and cell 2, twice as thick, 16.67. With the tops
    // of 50 the time would be many times longer.
    expect_rel(p.time, 0.25 * 10.0 * 5.0 * (2.0 + 4.0) / 3.0, 1e-5);
    EXPECT_EQ(p.J, 2);
    EXPECT_EQ(p.zl, 0.5f);
    // Local z is carried across the face unchanged while the elevation is worked out anew: 0.5 is
    // z = 1 in the first cell and 1 + 0.5 * 4 = 3 in the second.
    EXPECT_EQ(p.z, 3.0f);  // half way between 1 and 5
}

TEST_F(Flolin, ACirculatingParticleStopsMovingWhenTheCellCountRunsOut) {
    // Flow round the four cells of a 2 x 2 grid, clockwise in map view.
    GridModel m(2, 2, 1, 1.0f, 1.0f, 1.0f, 1.0f, {}, 1.0f);
    m.QX(2, 1, 1) = 1.0f;   // row 1: towards +x
    m.QY(2, 2, 1) = -1.0f;  // column 2: towards row 2
    m.QX(2, 2, 1) = -1.0f;  // row 2: towards -x
    m.QY(1, 2, 1) = 1.0f;   // column 1: towards row 1
    record_paths();
    ParticleState p = particle_at(1, 1, 1, 1, 0.5f, 1.5f, 0.5f);
    // The same result as for an interval that ran to its end, although the time is far short of
    // kForever. The result alone therefore does not prove that the end time was reached.
    EXPECT_EQ(track(m, p, kForever), tracker::track_moving);
    EXPECT_GT(p.time, 0.0f);
    EXPECT_LT(p.time, 100.0f);
    // The start record and one record per crossing: 4 cells, 4 passes.
    EXPECT_EQ(paths().size(), 5u);
}

// --- Where particles stop ---------------------------------------------------

// Three cells 10 x 10 x 10 in a row, porosity 0.25, flow 10 entering at
// x = 0; cell 2 may hold a sink taking a fraction s of what enters it.
GridModel row_with_sink(float s, std::int32_t ibound2 = 1000) {
    // The particle moves at 10 / (0.25 * 100) = 0.4 before the sink. For s = 0.5, cell 2 receives
    // 10, passes on 5 and loses 5 to the sink, so it balances. An ibound of 1000 marks a weak sink
    // in zone 1; with s = 0 and ibound 1 the row is plain uniform flow.
    GridModel m(3, 1, 1, 10.0f, 10.0f, 10.0f, 10.0f);
    m.QX(1, 1, 1) = m.QX(2, 1, 1) = 10.0f;
    m.QX(3, 1, 1) = m.QX(4, 1, 1) = 10.0f * (1.0f - s);
    m.QSS(2, 1, 1) = -10.0f * s;
    m.IB(2, 1, 1) = ibound2;
    return m;
}

TEST_F(Flolin, WeakSinkOptionsForwardAndTheBackwardExemption) {
    struct Case {
        const char* what;
        int option;
        float strength;
        float s;      // fraction of the inflow the sink takes
        int direction;
        int j0;       // start column
        float x0, t0;
        // Positive while the particle is still in its start cell, negative once it has left it.
        // The last two cases both use -3 and differ in time alone: at time 0 the sink lets the
        // particle pass, at time 1 it holds it.
        std::int32_t start_cell;  // the particle's start cell number
        bool stops;   // stops in cell 2 instead of leaving the grid
    };
    // Option 1 stops even at a fraction of 0.1. Option 0 compares the fraction with 0.99, and
    // option 2 with the given strength: 0.5 stops at 0.4 and passes at 0.6.
    const Case cases[] = {
        {"option 1 stops", 1, 0.0f, 0.1f, 0, 1, 5.0f, 0.0f, 1, true},
        {"option 0 passes a weak sink", 0, 0.0f, 0.5f, 0, 1, 5.0f, 0.0f, 1, false},
        {"option 0 stops above 0.99", 0, 0.0f, 0.995f, 0, 1, 5.0f, 0.0f, 1, true},
        {"option 2 stops above the strength", 2, 0.4f, 0.5f, 0, 1, 5.0f, 0.0f, 1, true},
        {"option 2 passes below the strength", 2, 0.6f, 0.5f, 0, 1, 5.0f, 0.0f, 1, false},
        {"backward, entering the sink after leaving the start", 1, 0.0f, 0.5f, 1, 3, 25.0f, 0.0f,
         3, true},
        {"backward, still in the start cell", 1, 0.0f, 0.5f, 1, 2, 15.0f, 5.0f, 2, false},
        {"backward at time 0", 1, 0.0f, 0.5f, 1, 2, 15.0f, 0.0f, -3, false},
        {"backward after time 0, start left", 1, 0.0f, 0.5f, 1, 2, 15.0f, 1.0f, -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridModel m = row_with_sink(c.s);
        if (c.direction == 1) m.flip();
        o.weak_sink_option = c.option;
        o.weak_sink_strength = c.strength;
        o.direction = c.direction;
        m.start[0] = c.start_cell;
        ParticleState p = particle_at(1, c.j0, 1, 1, c.x0, 5.0f, 0.5f, c.t0);
        // Both outcomes return track_stopped. Column and x are what tell a stop in the sink cell
        // from leaving the grid.
        EXPECT_EQ(track(m, p, kForever), tracker::track_stopped);
        if (c.stops) {
            EXPECT_EQ(p.J, 2);
            // A particle that enters cell 2 is stopped on the face it came through: x = 10 going
            // forward, x = 20 going backward. One that starts in the cell is stopped where it is.
            if (c.j0 != 2) {
                EXPECT_EQ(p.x, c.direction == 1 ? 20.0f : 10.0f);
            } else {
                EXPECT_EQ(p.x, c.x0);
            }
        } else {
            EXPECT_EQ(p.J, c.direction == 1 ? 1 : 3);
            EXPECT_EQ(p.x, c.direction == 1 ? 0.0f : 30.0f);
        }
    }
}

TEST_F(Flolin, TheStartCellNumberIsNegatedOnceTheParticleLeavesIt) {
    GridModel m = row_with_sink(0.0f, 1);
    m.start[0] = 1;
    ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
    // At 0.4 the particle gets from 5 to 5.4 in this call, well inside cell 1, so the number must
    // stay positive.
    track(m, p, 1.0f);  // stays in cell 1
    EXPECT_EQ(m.start[0], 1);
    track(m, p, kForever);
    // The particle has crossed two faces by now, at 10 and 20. A sign changed at every crossing
    // would be positive again.
    EXPECT_EQ(m.start[0], -1);
}

TEST_F(Flolin, StopZone) {
    {
        SCOPED_TRACE("released inside it: stops at once without a record");
        GridModel m = row_with_sink(0.0f, 1);
        m.IB(1, 1, 1) = 3;
        o.stop_zone = 3;
        record_paths();
        ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f, 7.0f);
        // The release time of 7 and the position come back unchanged, which shows that the zone is
        // tested before any movement.
        EXPECT_EQ(track(m, p, kForever), tracker::track_stop_zone);
        EXPECT_EQ(p.time, 7.0f);
        EXPECT_EQ(p.x, 5.0f);
        EXPECT_TRUE(paths().empty());
    }
    {
        SCOPED_TRACE("entering it, also in a weak-sink cell of the zone");
        // The zone is found whatever the sign and also after the factor 1000 of a weak sink. For
        // 3000 the weak-sink option 1 would stop the particle as well; the result track_stop_zone
        // shows that the zone test comes first.
        for (std::int32_t ib : {3, -3, 3000}) {
            GridModel m = row_with_sink(0.0f, ib);
            o.stop_zone = 3;
            o.weak_sink_option = 1;
            ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
            EXPECT_EQ(track(m, p, kForever), tracker::track_stop_zone);
            EXPECT_EQ(p.J, 2);
            EXPECT_EQ(p.x, 10.0f);
            expect_rel(p.time, 0.25 * 5.0 * 100.0 / 10.0, 1e-5);
        }
    }
    {
        SCOPED_TRACE("zone 1 is no stop zone");
        GridModel m = row_with_sink(0.0f, 1);
        // Every cell here has zone 1, so the particle would stop at once if 1 counted as a stop
        // zone. Instead it runs to the end of the row.
        o.stop_zone = 1;
        o.weak_sink_option = 0;
        ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
        EXPECT_EQ(track(m, p, kForever), tracker::track_stopped);
        EXPECT_EQ(p.J, 3);
    }
}

TEST_F(Flolin, InactiveDryCellsAndTheGridEdge) {
    {
        SCOPED_TRACE("starting in an inactive or a dry cell: stranded");
        GridModel m = row_with_sink(0.0f, 1);
        m.IB(1, 1, 1) = 0;
        ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
        EXPECT_EQ(track(m, p, kForever), tracker::track_stranded);
        m.IB(1, 1, 1) = 1;
        m.HEAD(1, 1, 1) = m.hdry;
        // The same particle serves again because a stranded one is returned untouched; position
        // and time are checked after both calls.
        EXPECT_EQ(track(m, p, kForever), tracker::track_stranded);
        EXPECT_EQ(p.x, 5.0f);
        EXPECT_EQ(p.time, 0.0f);
    }
    for (bool dry : {false, true}) {
        SCOPED_TRACE(dry ? "dry neighbour" : "inactive neighbour");
        GridModel m = row_with_sink(0.0f, 1);
        if (dry) {
            m.HEAD(3, 1, 1) = m.hdry;
        } else {
            m.IB(3, 1, 1) = 0;
        }
        record_paths();
        ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
        EXPECT_EQ(track(m, p, kForever), tracker::track_stopped);
        EXPECT_EQ(p.J, 2);
        EXPECT_EQ(p.x, 20.0f);
        expect_rel(p.time, 0.25 * 15.0 * 100.0 / 10.0, 1e-5);
        const auto pts = paths();
        // The start, the crossing at x = 10 and the stop at x = 20. The face to a dry or inactive
        // cell is treated like the grid edge.
        ASSERT_EQ(pts.size(), 3u);
        EXPECT_EQ(pts[2].cell, 2);  // the last record carries the cell it left
        EXPECT_EQ(pts[2].x, 20.0f);
    }
}

TEST_F(Flolin, ACellWithoutExit) {
    // Cell 2 of the row receives flow through both x faces.
    struct Case {
        const char* what;
        int steady, direction;
        float qss;
        int result;
    };
    const Case cases[] = {
        {"steady run stops", 1, 0, 0.0f, tracker::track_stopped},
        {"transient forward with a net sink stops", 0, 0, -20.0f, tracker::track_stopped},
        {"transient forward without a sink waits", 0, 0, 0.0f, tracker::track_moving},
        {"transient forward with a source waits", 0, 0, 20.0f, tracker::track_moving},
        {"transient backward with a net source stops", 0, 1, 20.0f, tracker::track_stopped},
        {"transient backward with a sink waits", 0, 1, -20.0f, tracker::track_moving},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridModel m(3, 1, 1, 10.0f, 10.0f, 10.0f, 10.0f);
        m.QX(2, 1, 1) = 10.0f;
        m.QX(3, 1, 1) = -10.0f;
        m.QSS(2, 1, 1) = c.qss;
        o.steady = c.steady;
        // The flows are not flipped for the backward cases, since they converge on cell 2 either
        // way. What the direction changes is the sign of the source/sink term that counts as an
        // end: negative going forward, positive going backward.
        o.direction = c.direction;
        ParticleState p = particle_at(1, 2, 1, 1, 12.0f, 5.0f, 0.5f, 1.0f);
        EXPECT_EQ(track(m, p, 50.0f), c.result);
        EXPECT_EQ(p.J, 2);
        if (c.result == tracker::track_stopped) {
            EXPECT_EQ(p.x, 12.0f);
            EXPECT_EQ(p.time, 1.0f);
        } else {
            // Drifts towards the stagnation point x = 15: v = (15 - x)*0.08.
            EXPECT_EQ(p.time, 50.0f);
            // The velocity runs from 0.4 at x = 10 to -0.4 at x = 20. The 49 is the interval from
            // the release at 1 to 50, which leaves the particle at about 14.94: it nears 15
            // without reaching it.
            EXPECT_NEAR(p.x, 15.0f - 3.0f * std::exp(-0.08f * 49.0f), 1e-4f);
        }
    }
}

TEST_F(Flolin, ZeroFlowThroughTheBedAndAnInactiveCellBelowIt) {
    {
        SCOPED_TRACE("no flow through the bed");
        BedModel bm;
        // Face 2 is the flow through the bed. The particle is released inside the bed, so without
        // this flow nothing moves it and it stops with its time still at 3.
        bm.m.QZ(1, 1, 2) = 0.0f;
        ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, -0.5f, 3.0f);
        EXPECT_EQ(track(bm.m, p, kForever), tracker::track_stopped);
        EXPECT_EQ(p.K, 1);
        EXPECT_EQ(p.zl, -0.5f);
        EXPECT_EQ(p.time, 3.0f);
    }
    {
        SCOPED_TRACE("inactive layer under the bed");
        BedModel bm;
        bm.m.IB(1, 1, 2) = 0;
        ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
        EXPECT_EQ(track(bm.m, p, kForever), tracker::track_stopped);
        EXPECT_EQ(p.K, 1);
        // The bed is crossed in full before the stop. The particle cannot take the number of the
        // inactive layer, so its place is the bed bottom as seen from layer 1: local z -1 at
        // elevation 6, after 62.5 + 20.
        EXPECT_EQ(p.zl, -1.0f);
        EXPECT_EQ(p.z, 6.0f);
        expect_rel(p.time, 82.5, 1e-5);
    }
}

// --- Inconsistent confining-bed positions -----------------------------------

// Two layers 2 thick without a bed; uniform downward velocity 0.5.
GridModel two_layers_no_bed() {
    GridModel m(1, 1, 2, 10.0f, 10.0f, 4.0f, 2.0f);
    for (int k = 1; k <= 3; ++k) m.QZ(1, 1, k) = -12.5f;
    return m;
}

TEST_F(Flolin, ABedLocationUnderTheLowestLayerStopsTheRun) {
    GridModel m(1, 1, 1, 10.0f, 10.0f, 2.0f, 2.0f);
    ParticleState p = particle_at(7, 1, 1, 1, 5.0f, 5.0f, -0.5f);
    // catch_stop turns the end of the run into a value that can be checked. The status is 0 even
    // though the run ends on an inconsistency, so the text in the listing identifies the cause.
    const auto stop = catch_stop([&] { track(m, p, kForever); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(listing(),
              " RUN STOPPED. INCONSISTENT CONFINING BED LOCATION (1)\n"
              " 7 -5.000000E-01 3\n");
}

// Finite flows so large that the velocities overflow: the run stops in the
// cell instead of giving the particle a position or time that is not a
// number.  Through a cell, and through the confining bed under it (an
// interval that ends where the particle is).
TEST_F(Flolin, FlowsThatOverflowTheVelocitiesStopTheRun) {
    for (const bool bed : {false, true}) {
        SCOPED_TRACE(bed ? "bed" : "cell");
        GridModel m = bed ? GridModel(2, 1, 2, 10.0f, 10.0f, 20.0f, 5.0f, {2.0f})
                          : GridModel(2, 1, 1, 10.0f, 10.0f, 2.0f, 2.0f);
        ParticleState p = particle_at(4, 1, 1, 1, 5.0f, 5.0f, bed ? -0.5f : 0.5f);
        if (bed) {
            // The flow itself fits in a float, whose limit is about 3.4E38. Divided by a porosity
            // of 1.0E-30 and an area of 100 it does not.
            m.QZ(1, 1, 2) = -3.0E38f;
            m.bed_porosity(1, 1, 1) = 1.0E-30f;
        } else {
            for (int j = 1; j <= 3; ++j) m.QX(j, 1, 1) = 3.0E38f;
        }
        // The bed case uses an interval of length zero: an infinite velocity times 0 is not a
        // number, so the position must be caught even when no time passes.
        const auto stop = catch_stop([&] { track(m, p, bed ? 0.0f : kForever); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(listing(),
                  " RUN STOPPED. THE FLOWS OF A CELL GIVE A POSITION OR TIME THAT IS NOT A FINITE NUMBER\n"
                  "PARTICLE,  TIME STEP,  ROW  COLUMN  LAYER\n"
                  " 4 3 1 1 1\n");
        // listing() closed the unit. Opening it with replace lets the second pass write its
        // message to an empty file, which the exact comparison needs.
        platform::units().open(kListing, {"summary.pel", platform::Status::replace, platform::Form::formatted,
                                          platform::Access::sequential});
    }
}

TEST_F(Flolin, AParticleInABedThatDoesNotExistStopsASteadyRun) {
    GridModel m = two_layers_no_bed();
    ParticleState p = particle_at(7, 1, 1, 1, 5.0f, 5.0f, -0.5f);
    const auto stop = catch_stop([&] { track(m, p, kForever); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(listing(),
              " RUN STOPPED. INCONSISTENT CONFINING BED LOCATION.(2)\n"
              "PARTICLE,  LOCAL Z,  TIME STEP,  ROW  COLUMN  LAYER\n"
              " 7 -5.000000E-01 3 1 1 1\n");
}

TEST_F(Flolin, InATransientRunSuchAParticleGoesOnInTheCellLoop) {
    GridModel m = two_layers_no_bed();
    // The one setting that differs from the test above. The local z of -0.5 is then no reason to
    // stop, and the particle goes on down through layer 2.
    o.steady = 0;
    ParticleState p = particle_at(7, 1, 1, 1, 5.0f, 5.0f, -0.5f);
    EXPECT_EQ(track(m, p, kForever), tracker::track_stopped);
    EXPECT_EQ(p.K, 2);
    EXPECT_EQ(listing(), "");
}

TEST_F(Flolin, AnIntervalEndingOnTheBottomFaceDoesNotStopTheNextInterval) {
    GridModel m = two_layers_no_bed();
    ParticleState p = particle_at(7, 1, 1, 1, 5.0f, 5.0f, 0.5f);
    // The first interval ends exactly when the particle reaches the bottom.
    o.interval_kind = 2;
    // Half of a layer 2 thick at velocity 0.5 takes exactly 2. The particle then rests on the
    // face, still counted in layer 1 with local z 0, which must not be read as a place in a bed.
    EXPECT_EQ(track(m, p, 2.0f), tracker::track_moving);
    EXPECT_EQ(p.K, 1);
    EXPECT_EQ(p.zl, 0.0f);
    EXPECT_EQ(p.z, 2.0f);
    o.interval_kind = 1;
    EXPECT_EQ(track(m, p, kForever), tracker::track_stopped);
    EXPECT_EQ(p.K, 2);
    EXPECT_EQ(p.z, 0.0f);
    // The 2 of the first interval and 2 / 0.5 = 4 for the whole of layer 2.
    EXPECT_FLOAT_EQ(p.time, 6.0f);
    EXPECT_EQ(listing(), "");
}

TEST_F(Flolin, ALocalZAHairBelowTheBottomFaceWithoutABedIsOnTheFace) {
    for (int nlay : {2, 1}) {
        SCOPED_TRACE("layers " + std::to_string(nlay));
        GridModel m(1, 1, nlay, 10.0f, 10.0f, 4.0f, 2.0f);
        for (int k = 1; k <= nlay + 1; ++k) m.QZ(1, 1, k) = -12.5f;
        // The second value stands for a rounding error just below the face. It has to act like 0
        // and not like a place in a bed, which would stop the run as in the tests above.
        for (float zl : {0.0f, -1.0E-6f}) {
            ParticleState p = particle_at(7, 1, 1, 1, 5.0f, 5.0f, zl);
            EXPECT_EQ(track(m, p, kForever), tracker::track_stopped);
            EXPECT_EQ(p.K, nlay);
            // With two layers the particle still has layer 2 to cross, 2 / 0.5 = 4. With one it is
            // already on the grid bottom and leaves without using time.
            EXPECT_FLOAT_EQ(p.time, nlay == 2 ? 4.0f : 0.0f);
        }
    }
    EXPECT_EQ(listing(), "");
}

TEST_F(Flolin, EnteringABedUnderTheLowestLayerStopsTheRun) {
    // A bed below the only layer has no layer to lead into. The particle starts in the cell here,
    // so the stop comes on reaching the bed, with local z 0 and its own message.
    GridModel m(1, 1, 1, 10.0f, 10.0f, 2.0f, 2.0f, {1.0f});
    m.QZ(1, 1, 1) = m.QZ(1, 1, 2) = -12.5f;
    ParticleState p = particle_at(7, 1, 1, 1, 5.0f, 5.0f, 0.5f);
    const auto stop = catch_stop([&] { track(m, p, kForever); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(listing(),
              " RUN STOPPED. INCONSISTENT CONFINING BED LOCATION.(3)\n"
              " 7 0.000000E+00 3\n");
}

TEST_F(Flolin, IntervalEndRecordsAreNegatedAtTimePoints) {
    for (int kind : {1, 2, 3}) {
        SCOPED_TRACE("interval kind " + std::to_string(kind));
        GridModel m = row_with_sink(0.0f, 1);
        record_paths();
        o.interval_kind = kind;
        ParticleState p = particle_at(1, 1, 1, 1, 5.0f, 5.0f, 0.5f);
        EXPECT_EQ(track(m, p, 5.0f), tracker::track_moving);
        const auto pts = paths();
        ASSERT_EQ(pts.size(), 2u);
        // The sign is a mark in the record for kinds 2 and 3. The interval ends at x = 7, inside
        // cell 1, so the two records are the start and the interval end.
        EXPECT_EQ(pts[1].t, kind == 1 ? 5.0f : -5.0f);
        EXPECT_FLOAT_EQ(pts[1].x, 5.0f + 5.0f * 0.4f);
    }
}

}  // namespace

// Face velocities made once for the step give every particle the same
// path, bit for bit, as the velocities each crossing would compute: flows
// that vary from face to face in all three directions, an unconfined layer
// whose heads set the thickness, a cell whose head equals its bottom (taken
// 0.01 thick), a dry and an inactive cell (left without velocities).
TEST_F(Flolin, FaceVelocitiesOfTheStepGiveTheSamePathsAsThoseOfEachCrossing) {
    GridModel m(6, 5, 3, 10.0f, 20.0f, 30.0f, 10.0f);
    m.laycon = {1, 0, 0};
    for (int i = 1; i <= 5; ++i)
        for (int j = 1; j <= 6; ++j) {
            // These heads lie between about 24 and 27, above the layer bottom at 20, so each cell
            // of the unconfined layer gets its own thickness.
            m.HEAD(j, i, 1) = 25.0f + 0.37f * static_cast<float>(j) - 0.21f * static_cast<float>(i);
            for (int k = 1; k <= 3; ++k) m.por[m.n(j, i, k)] = 0.2f + 0.01f * static_cast<float>(j + k);
        }
    m.HEAD(4, 2, 1) = 20.0f;  // the bottom of layer 1
    m.HEAD(2, 4, 1) = m.hdry;
    m.IB(5, 3, 2) = 0;
    for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 7; ++j) m.QX(j, i, k) = 1.0f + 0.3f * static_cast<float>((j * 7 + i * 3 + k) % 5);
    for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= 6; ++i)
            for (int j = 1; j <= 6; ++j) m.QY(j, i, k) = 0.5f + 0.2f * static_cast<float>((j + i * 5 + k) % 4);
    // Just the faces between layers carry vertical flow. All flows set here are positive, so
    // particles move towards higher x, higher y and upward and cannot circle until the cell count
    // runs out.
    for (int k = 2; k <= 3; ++k)
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 6; ++j) m.QZ(j, i, k) = 0.01f * static_cast<float>((j + 2 * i + k) % 3) + 0.005f;
    std::vector<tracker::CellFlow> velocities;
    tracker::FlowFieldView with = m.flow();
    tracker::face_velocities(m.geometry(), with, velocities);
    // From here on this view has the ready-made velocities, while each m.flow() in the loop gives
    // a view without them. The comparison rests on that one difference.
    with.CELLS = velocities;
    ASSERT_EQ(velocities.size(), 6u * 5 * 3);
    // The inactive and the dry cell still have their entries, so the table keeps one per cell in
    // the order of m.n. Their ibound and head are kept in it.
    EXPECT_EQ(velocities[m.n(5, 3, 2)].v[0], 0.0f);
    EXPECT_EQ(velocities[m.n(5, 3, 2)].ibound, 0);
    EXPECT_EQ(velocities[m.n(2, 4, 1)].head, m.hdry);
    int paths = 0;
    for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= 5; ++i) {
            // Row 1 has the highest y, so row i begins at 20 * (5 - i). The added 7 puts the
            // particle inside the row, in column 1.
            ParticleState a = particle_at(1, 1, i, k, 3.0f, 20.0f * static_cast<float>(5 - i) + 7.0f, 0.3f);
            ParticleState b = a;
            // Tracking changes the start-cell number, so each run gets its own copy, and the
            // copies are compared at the end.
            std::vector<std::int32_t> start_a(1, 1), start_b(1, 1);
            const int ra = tracker::flolin(a, kForever, m.geometry(), m.flow(), o, start_a);
            const int rb = tracker::flolin(b, kForever, m.geometry(), with, o, start_b);
            EXPECT_EQ(ra, rb);
            // Compares the whole state byte by byte, which also shows differences that a
            // comparison of floats would accept, such as 0 and -0.
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "row " << i << " layer " << k;
            EXPECT_EQ(start_a, start_b);
            // Counts the particles that left their start cell. Without this the test would also
            // pass if all 15 were stranded at once in both runs.
            if (a.J > 1 || a.I != i || a.K != k) ++paths;
        }
    EXPECT_GT(paths, 10);
}
