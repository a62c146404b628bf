// Generated starting locations: particle arrays in and on cells, repeated
// releases, the stored starting-locations file, the particle limit and the
// subregion dialogue with its recording and replay.
#include "tracker/engine/generated_locations.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/units.hpp"
#include "startloc_fixture.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/engine/starting_locations.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/base/prompted_input.hpp"

namespace startloc_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;

// Local positions are compared within this absolute tolerance.
constexpr float kTol = 1.0E-6f;
// Passed to kis twice, as the only title line and as the last argument. The recorded response file
// begins with this text inside "@[" and "]", and the replay files written by hand below carry the
// same first line.
const std::string kTitle = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";
// Tests compare the whole listing and screen text with this string, so a prompt or second message
// written on the way to the stop would also fail them.
const std::string kLimit = " MAXIMUM NUMBER OF PARTICLES EXCEEDED. RUN STOPPED.\n";

// Position as a fraction of the cell, so 0.25 in a cell of width 10 is 2.5 from its low face.
struct Local {
    float x, y, z;
};

// Drives voldiv, facdiv and genpar without the dialogue, on a grid of 4 columns, 3 rows and 2
// layers with cells 10 wide in x and y. Row 3 starts at y = 0, so y grows as the row number falls.
class Generate : public StartTest {
protected:
    // The base SetUp has to come first, because ibound takes its size from head. Every cell starts
    // as 1, and a test then changes single entries before it calls generate.
    void SetUp() override {
        StartTest::SetUp();
        ibound.assign(head.size(), 1);
    }
    // Fits only after a direct call of voldiv or facdiv, which leave cell fractions in xp and yp.
    // After genpar these arrays hold global x and y, for example 5 and 25 for the centre of cell
    // (1, 1).
    void expect_local(std::size_t n, Local want) {
        SCOPED_TRACE("particle " + std::to_string(n + 1));
        EXPECT_NEAR(xp[n], want.x, kTol);
        EXPECT_NEAR(yp[n], want.y, kTol);
        EXPECT_NEAR(zlp[n], want.z, kTol);
    }
    // genpar for one subregion, particles within the cells.
    void generate(int& count, int nrel, float first, float last, float interval, int nx, int ny,
                  int nz, std::array<int, 6> bounds, int top_layer = 0, int chflag = 0,
                  int store = 0, float stop_time = kBig, int placement = 0,
                  std::array<int, 6> flags = {}, std::array<int, 12> counts = {}) {
        // The bounds run J, I, K, each as minimum then maximum. nrel counts the releases after the
        // first, so nrel = 3 with first 0 and interval 10 gives releases at 0, 10, 20 and 30.
        tracker::GridGeometry g = grid();
        g.NCOL = kNcol;
        g.NROW = kNrow;
        g.NLAY = kNlay;
        tracker::ParticleArrays parts = particle_arrays();
        tracker::Subregion r;
        r.JMIN = bounds[0];
        r.JMAX = bounds[1];
        r.IMIN = bounds[2];
        r.IMAX = bounds[3];
        r.KMIN = bounds[4];
        r.KMAX = bounds[5];
        r.top_layer = top_layer;
        r.chflag = chflag;
        r.placement = placement;
        r.NX = nx;
        r.NY = ny;
        r.NZ = nz;
        r.face_flags = flags;
        r.face_counts = counts;
        r.first = first;
        r.last = last;
        r.interval = interval;
        r.nrel = nrel;
        tracker::LocationOptions o = options(0, stop_time);
        // options() takes only a direction and a stop time, so the store flag is set on the
        // result. With store = 1 the test must have called open_store first.
        o.store = store;
        g.IBOUND = ibound;
        tracker::genpar(count, r, o, g, heads(), parts, scratch);
    }
    // Connects the unit that genpar writes to when store is 1. The tests close it before they read
    // the file back.
    void open_store(const std::string& name = "genlocs.dat") {
        platform::units().open(kLocations, {name, platform::Status::new_file,
                                            platform::Form::formatted,
                                            platform::Access::sequential});
    }
    // Record numbers start at 1 while the particle arrays start at 0, hence the n + 1 in the
    // callers.
    tracker::ParticleRecord record(int n) { return scratch.read(n); }

    std::vector<std::int32_t> ibound;
};

// Part m of n has its centre at (m - 0.5) / n. Two parts give 0.25 and 0.75, three give 1/6, 1/2
// and 5/6.
TEST_F(Generate, VoldivCentresOfEqualParts) {
    tracker::ParticleArrays parts = particle_arrays();
    int count = 0;
    tracker::voldiv(2, 3, 1, 1, 2, 1, parts, count, options());
    ASSERT_EQ(count, 2);
    EXPECT_EQ(jp[0], 2);
    EXPECT_EQ(ip[0], 3);
    EXPECT_EQ(kp[0], 1);
    expect_local(0, {0.25f, 0.5f, 0.5f});
    expect_local(1, {0.75f, 0.5f, 0.5f});

    // 3 x 2 x 1: x innermost, then y.
    count = 0;
    // With x innermost, the particle at x part a and y part b has index (b - 1) * 3 + (a - 1), so
    // index 3 is the first one of the second y part.
    tracker::voldiv(1, 1, 2, 2, 3, 1, parts, count, options());
    ASSERT_EQ(count, 6);
    expect_local(0, {1.0f / 6, 0.25f, 0.5f});
    expect_local(1, {0.5f, 0.25f, 0.5f});
    expect_local(2, {5.0f / 6, 0.25f, 0.5f});
    expect_local(3, {1.0f / 6, 0.75f, 0.5f});
    expect_local(5, {5.0f / 6, 0.75f, 0.5f});
}

// Faces 1 and 2 are low and high x, 3 and 4 low and high y, 5 and 6 low and high z. A particle
// sits 0.0001 of the cell inside its face, not exactly at 0 or 1, and the other two coordinates
// are centres of equal parts.
TEST_F(Generate, FacdivPlacesParticlesOnEachFace) {
    tracker::ParticleArrays parts = particle_arrays();
    struct Case {
        int face;
        Local first, second;  // the two particles of counts (2, 1)
    };
    // The first count divides y on faces 1 and 2 and x on the other four. The second count is 1
    // here, which leaves the remaining coordinate at 0.5.
    const std::vector<Case> cases{
        {1, {0.0001f, 0.25f, 0.5f}, {0.0001f, 0.75f, 0.5f}},
        {2, {0.9999f, 0.25f, 0.5f}, {0.9999f, 0.75f, 0.5f}},
        {3, {0.25f, 0.0001f, 0.5f}, {0.75f, 0.0001f, 0.5f}},
        {4, {0.25f, 0.9999f, 0.5f}, {0.75f, 0.9999f, 0.5f}},
        {5, {0.25f, 0.5f, 0.0001f}, {0.75f, 0.5f, 0.0001f}},
        {6, {0.25f, 0.5f, 0.9999f}, {0.75f, 0.5f, 0.9999f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("face " + std::to_string(c.face));
        int count = 0;
        tracker::facdiv(3, 2, 1, c.face, 2, 1, parts, count, options());
        ASSERT_EQ(count, 2);
        expect_local(0, c.first);
        expect_local(1, c.second);
    }
    // The second count is the inner one.
    int count = 0;
    tracker::facdiv(3, 2, 1, 1, 1, 2, parts, count, options());
    expect_local(0, {0.0001f, 0.5f, 0.25f});
    expect_local(1, {0.0001f, 0.5f, 0.75f});
}

// Particles are ordered by release and then by cell, so index n belongs to release n / 2 and
// column n % 2 + 1. Index 5 is column 2 released at 20.
TEST_F(Generate, SteadyRepeatedReleasesCopyTheFirstAndAreStored) {
    open_store();
    int count = 0;
    // Two cells, one particle each, releases at 0, 10, 20 and 30.
    generate(count, 3, 0.0f, 30.0f, 10.0f, 1, 1, 1, {1, 2, 1, 1, 1, 1}, 0, 0, 1);
    ASSERT_EQ(count, 8);
    for (int n = 0; n < 8; ++n) {
        SCOPED_TRACE(n + 1);
        const std::size_t s = static_cast<std::size_t>(n);
        const int j = n % 2 + 1;
        EXPECT_EQ(jp[s], j);
        EXPECT_EQ(ip[s], 1);
        EXPECT_EQ(kp[s], 1);
        EXPECT_EQ(xp[s], j == 1 ? 5.0f : 15.0f);
        EXPECT_EQ(yp[s], 25.0f);
        EXPECT_EQ(zlp[s], 0.5f);
        EXPECT_EQ(cell[s], j);
        // The slot and the record status both separate particles released at time 0 (-1 and 0)
        // from later ones (-1.0E30 and -2). The release time decides this, not being a copy: the
        // single release at 2.5 in the next test also gets the later values.
        EXPECT_EQ(slot[s], n < 2 ? -1.0f : -1.0E30f);
        const tracker::ParticleRecord r = record(n + 1);
        EXPECT_EQ(r.x, xp[s]);
        EXPECT_EQ(r.y, 25.0f);
        EXPECT_EQ(r.zl, 0.5f);
        EXPECT_EQ(r.status, n < 2 ? 0 : -2);
        EXPECT_EQ(r.release_time, 10.0f * static_cast<float>(n / 2));
        EXPECT_EQ(r.start_step, 0);
    }
    platform::units().close(kLocations);
    // One stored line holds column, row, layer, the three cell fractions, three integers and the
    // release time. Spacing and digits count, as the file is compared as text.
    auto line = [](int j, const char* time) {
        return "    " + std::to_string(j) +
               "    1    1     0.5000000   0.5000000   0.5000000  0 0 0    " + time + "\n";
    };
    // The file holds a line for each copy too, not just for the first release, so reading it needs
    // no release schedule.
    EXPECT_EQ(read_file("genlocs.dat"),
              line(1, "0.00000E+00") + line(2, "0.00000E+00") + line(1, "0.10000E+02") +
                  line(2, "0.10000E+02") + line(1, "0.20000E+02") + line(2, "0.20000E+02") +
                  line(1, "0.30000E+02") + line(2, "0.30000E+02"));

    // A later run reads the stored file back to the same particles.
    const std::vector<float> x_generated(xp.begin(), xp.begin() + 8);
    // Saved x values are taken before this, since the arrays are set up again for the reading.
    // Clearing scratch makes the release times checked below come from the file.
    resize_particles(10);
    scratch.clear();
    platform::units().open(kLocations, {"genlocs.dat", platform::Status::old_file,
                                        platform::Form::formatted, platform::Access::sequential});
    int again = 0;
    tracker::ParticleArrays parts = particle_arrays();
    tracker::read_starting_locations(again, options(), grid(), heads(), parts, scratch);
    ASSERT_EQ(again, 8);
    for (std::size_t n = 0; n < 8; ++n) {
        // Exact equality is possible because 0.5 and the release times lose nothing in the printed
        // decimals.
        EXPECT_EQ(xp[n], x_generated[n]);
        EXPECT_EQ(record(static_cast<int>(n) + 1).release_time, 10.0f * static_cast<float>(n / 2));
    }
}

TEST_F(Generate, StoredLineOfAFaceParticle) {
    open_store();
    int count = 0;
    // Each face owns two neighbouring counts: face 1 uses entries 0 and 1 (2 x 1), face 6 uses
    // entries 10 and 11 (1 x 1). That makes the three particles expected below.
    std::array<int, 6> flags{1, 0, 0, 0, 0, 1};
    std::array<int, 12> counts{2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    generate(count, 0, 2.5f, 2.5f, 0.0f, 1, 1, 1, {4, 4, 3, 3, 2, 2}, 0, 0, 1, kBig, 1, flags,
             counts);
    ASSERT_EQ(count, 3);
    platform::units().close(kLocations);
    // The file keeps cell fractions while xp and yp hold global coordinates. For the first
    // particle 0.0001 becomes 30 + 0.0001 * 10 = 30.001, and 0.25 in row 3 becomes 2.5.
    EXPECT_EQ(read_file("genlocs.dat"),
              "    4    3    2     0.0001000   0.2500000   0.5000000  0 0 0    0.25000E+01\n"
              "    4    3    2     0.0001000   0.7500000   0.5000000  0 0 0    0.25000E+01\n"
              "    4    3    2     0.5000000   0.5000000   0.9999000  0 0 0    0.25000E+01\n");
    // Global x and y of the first: column 4 starts at 30, row 3 at 0.
    EXPECT_NEAR(xp[0], 30.001f, 1.0E-4f);
    EXPECT_NEAR(yp[0], 2.5f, 1.0E-4f);
    EXPECT_EQ(slot[0], -1.0E30f);
    EXPECT_EQ(record(1).status, -2);
}

// A release must come strictly before the stop time. With a stop at 20 the releases at 20 and 30
// drop out, leaving 2 x 2 particles, and a single release at exactly 20 leaves none.
TEST_F(Generate, ReleasesAtOrAfterTheStopTimeAddNothing) {
    int count = 0;
    generate(count, 3, 0.0f, 30.0f, 10.0f, 1, 1, 1, {1, 2, 1, 1, 1, 1}, 0, 0, 0, 20.0f);
    EXPECT_EQ(count, 4);  // releases 0 and 10
    count = 0;
    generate(count, 0, 20.0f, 20.0f, 0.0f, 1, 1, 1, {1, 2, 1, 1, 1, 1}, 0, 0, 0, 20.0f);
    EXPECT_EQ(count, 0);
}

// Layer 1 of row 1 gets a dry cell, a no-flow cell, a constant-head cell and one ordinary cell, so
// each count shows which kinds were skipped.
TEST_F(Generate, CellsSkippedAndTheUppermostValidLayer) {
    dry(1, 1, 1);
    head[tracker::cell_at(2, 1, 1, kNcol, kNrow)] = kHnoflo;
    ibound[tracker::cell_at(3, 1, 1, kNcol, kNrow)] = -1;  // constant head
    int count = 0;
    generate(count, 0, 0, 0, 0, 1, 1, 1, {1, 4, 1, 1, 1, 1});
    ASSERT_EQ(count, 1);  // only column 4
    EXPECT_EQ(jp[0], 4);

    count = 0;
    generate(count, 0, 0, 0, 0, 1, 1, 1, {1, 4, 1, 1, 1, 1}, 0, 1);  // constant head allowed
    ASSERT_EQ(count, 2);
    EXPECT_EQ(jp[0], 3);

    // Top-layer flag: columns 1 and 2 take layer 2.
    count = 0;
    // The K bounds still say layer 1, yet columns 1 and 2 receive particles in layer 2, their
    // first valid layer from the top. Columns 3 and 4 stay in layer 1.
    generate(count, 0, 0, 0, 0, 1, 1, 1, {1, 4, 1, 1, 1, 1}, 1, 1);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(kp[0], 2);
    EXPECT_EQ(kp[1], 2);
    EXPECT_EQ(kp[2], 1);
    // Cell numbers run through columns, then rows, then layers: column 1, row 1, layer 2 is 1 + 4
    // * 3 = 13.
    EXPECT_EQ(cell[0], 13);
}

TEST_F(Generate, ParticleLimitStopsWithAMessageOnListingAndScreen) {
    // Room for three, while the four cells of row 1 ask for four.
    resize_particles(3);
    int count = 0;
    const auto stop = catch_stop([&] { generate(count, 0, 0, 0, 0, 1, 1, 1, {1, 4, 1, 1, 1, 1}); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(listing(), kLimit);
    EXPECT_EQ(screen(), kLimit);

    // Copies of a steady run count too: 2 particles released twice.
    count = 0;
    // The first release of two fits the limit of three and the copy brings the total to four, so
    // the check has to cover copies as well.
    const auto copies =
        catch_stop([&] { generate(count, 1, 0, 10, 10, 1, 1, 1, {1, 2, 1, 1, 1, 1}); });
    ASSERT_TRUE(copies.has_value());
    // screen() returns the text since its last call, which is why the message is expected once
    // here although it has now been shown twice.
    EXPECT_EQ(screen(), kLimit);
}

TEST_F(Generate, TransientReleasesGenerateAnewWithTheirOwnHeads) {
    laycon = {1, 0};
    // With isteady = 0 a later release cannot be a copy of the first: the valid cells depend on
    // the heads of the time step that contains the release.
    run_->idat1.isteady = 0;
    platform::OpenRequest req{"cbf.dat", platform::Status::replace, platform::Form::unformatted,
                              platform::Access::direct, tracker::cbf_record_length(kNcol)};
    platform::units().open(kCbf, req);
    const std::size_t n = head.size();
    std::vector<float> qx(tracker::qx_size(kNcol, kNrow, kNlay)),
        qy(tracker::qy_size(kNcol, kNrow, kNlay)), qz(tracker::qz_size(kNcol, kNrow, kNlay)),
        qss(n), qsto(n);
    // Each step has length 1, so step 1 ends at time 1 and step 2 at time 2. Only the head of cell
    // (1, 1, 1) differs between them.
    for (int step = 1; step <= 2; ++step) {
        std::vector<float> h(n, 75.0f);
        if (step == 1) h[0] = kHdry;  // cell (1,1,1) dry in step 1
        tracker::makehq(tracker::FlowField{kNcol, kNrow, kNlay, h, qx, qy, qz, ibound, qsto, qss},
                        laycon, step, kCbf, 1, step, 1.0f, static_cast<float>(step), 2, 15000000,
                        kListing);
    }
    tracker::cbf_write_counts(kCbf, 1, 2);

    // Releases at 0.5 (step 1), 1.5 (step 2) and 2.5 (after the last step).
    int count = 0;
    // The three releases give 1 + 2 + 0 particles. The one at 2.5 lies past the end of step 2 and
    // adds nothing, though it is before the stop time.
    generate(count, 2, 0.5f, 2.5f, 1.0f, 1, 1, 1, {1, 2, 1, 1, 1, 1});
    ASSERT_EQ(count, 3);
    EXPECT_EQ(jp[0], 2);  // step 1: only column 2
    EXPECT_EQ(jp[1], 1);  // step 2: both
    EXPECT_EQ(jp[2], 2);
    EXPECT_EQ(record(1).release_time, 0.5f);
    EXPECT_EQ(record(2).release_time, 1.5f);
    EXPECT_EQ(record(3).release_time, 1.5f);
    EXPECT_EQ(xp[1], 5.0f);
}

// ---------------------------------------------------------------------------
// The subregion dialogue.

class Dialogue : public Generate {
protected:
    // The argument decides where answers come from. With none, kis first asks for a response file,
    // so the keyboard text needs a leading empty line; with "i" that line is left out; with
    // "pltrk.rsp" the recorded answers are replayed.
    void start(std::vector<std::string> args) {
        run_->dialogue.set_command_line(std::move(args));
        std::string name = "pltrk.rsp";
        const std::vector<std::string> lines{kTitle};
        run_->dialogue.kis(85, 86, 87, 89, kListing, name, "pltrk.hlp", "pltrk.shp", lines, 0,
                           kTitle);
    }
    // Ends a run and begins the next in the same directory.
    void new_run() {
        // Closing all units completes the recorded file before a test reads it. The listing is
        // reopened empty, the screen text is discarded and the keyboard is emptied, so a replay
        // cannot lean on anything left from the earlier run.
        platform::units().close_all();
        run_->dialogue = tracker::Dialogue{};
        platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                          platform::Form::formatted,
                                          platform::Access::sequential});
        scratch.clear();
        screen();
        keyboard("");
    }
    int dialogue(int direction = 0, int store = 0) {
        // Starts at -1 to show that generate_starting_locations sets the count itself and does not
        // add to the value passed in.
        int count = -1;
        tracker::ParticleArrays parts = particle_arrays();
        tracker::LocationOptions o = options(direction);
        o.store = store;
        tracker::GridGeometry g = grid();
        g.IBOUND = ibound;
        tracker::generate_starting_locations(run_->dialogue, count, o, g, heads(), parts, scratch);
        return count;
    }
    // A copy of one particle with its release time. The defaulted comparison is exact, so a replay
    // has to give the same floats and not just close ones.
    struct Particle {
        int j, i, k;
        float x, y, zl, release;
        bool operator==(const Particle&) const = default;
    };
    // Copies the values out, because the next run writes into the same arrays.
    std::vector<Particle> particles(int count) {
        std::vector<Particle> out;
        for (int n = 0; n < count; ++n) {
            const std::size_t s = static_cast<std::size_t>(n);
            out.push_back({jp[s], ip[s], kp[s], xp[s], yp[s], zlp[s], record(n + 1).release_time});
        }
        return out;
    }
};

// A maximum of 0 means the last column, row or layer, and one beyond the grid is cut to it: "2 0 3
// 0 2 0" is recorded as 2 4 3 3 2 2, and the 5 in "0 5" as 2. NZ = 0 works as 1 but is recorded as
// typed.
const char* kTwoSubregions =
    "\n"             // kis: no response file to replay
    "n\n"            // constant-head cells
    "2\n"            // multiple releases
    "2 0 3 0 2 0\n"  // columns 2 to 4, row 3, layer 2
    "1\n"            // within the cells
    "2 1 0\n"        // two particles per cell
    "0 10 3 1\n"     // releases at 0, 3, 6 and 9
    "y\n"
    "1 1 1 1 0 5\n"  // column 1, row 1, uppermost valid layer
    "2\n"            // on faces
    "1 6 9\n"        // faces 1 and 6 (9 is ignored)
    "2 1\n"
    "1 1\n"
    "10 0 1 1\n"     // last before first: one release at 0
    "n\n";

// Prompts are kept as lines starting with "*", and each answer follows its own "@RESPONSE:" line.
// The answer to the opening question of kis is not recorded.
const char* kTwoSubregionsRecorded =
    "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n"
    "*  STARTING LOCATIONS WILL BE GENERATED FOR 3-D SUBREGIONS.\n"
    "* \n"
    "* SHOULD PARTICLES BE PLACED IN CONSTANT HEAD CELLS ?\n"
    "@RESPONSE:          \n"
    "n\n"
    "* SELECT AN OPTION FOR RELEASING PARTICLES:\n"
    "*   1 = SINGLE, INSTANTANEOUS RELEASE\n"
    "*   2 = MULTIPLE RELEASE TIMES\n"
    "@RESPONSE:          \n"
    "2\n"
    "*  ENTER DATA FOR SUBREGION  1 :\n"
    "* \n"
    "* DEFINE THE SUBREGION BY ENTERING THE MINIMUM AND MAXIMUM J,I,K COORDINATES.\n"
    "*   ENTER:  MINIMUM J, MAXIMUM J, MINIMUM I, MAXIMUM I, MINIMUM K, MAXIMUM K\n"
    "@RESPONSE:          \n"
    "2 4 3 3 2 2\n"
    "* WHERE SHOULD THE PARTICLES BE LOCATED ?\n"
    "*   1 = WITHIN A CELL\n"
    "*   2 = ON ONE OR MORE OF THE CELL FACES\n"
    "@RESPONSE:          \n"
    "1\n"
    "* ENTER A 3-D ARRAY OF PARTICLES: NX  NY  NZ\n"
    "@RESPONSE:          \n"
    "2 1 0\n"
    "* SPECIFY THE TIME PERIOD FOR RELEASING PARTICLES:\n"
    "*   INITIAL TIME, FINAL TIME, RELEASE INTERVAL, & TIME CONVERSION FACTOR\n"
    "@RESPONSE:          \n"
    "0 10 3 1\n"
    "*      24 PARTICLES USED OUT OF    100 MAXIMUM\n"
    "* DO YOU WANT TO SPECIFY ANOTHER SUBREGION ?\n"
    "@RESPONSE:          \n"
    "y\n"
    "*  ENTER DATA FOR SUBREGION  2 :\n"
    "* \n"
    "* DEFINE THE SUBREGION BY ENTERING THE MINIMUM AND MAXIMUM J,I,K COORDINATES.\n"
    "*   ENTER:  MINIMUM J, MAXIMUM J, MINIMUM I, MAXIMUM I, MINIMUM K, MAXIMUM K\n"
    "@RESPONSE:          \n"
    "1 1 1 1 0 2\n"
    "* WHERE SHOULD THE PARTICLES BE LOCATED ?\n"
    "*   1 = WITHIN A CELL\n"
    "*   2 = ON ONE OR MORE OF THE CELL FACES\n"
    "@RESPONSE:          \n"
    "2\n"
    "* WHAT CELL FACES DO YOU WANT TO PLACE PARTICLES ON ?\n"
    "*   (ENTER ALL THE FACE NUMBERS ON A SINGLE LINE)\n"
    "@RESPONSE:          \n"
    "1 6 9\n"
    "* ENTER A 2-D ARRAY OF PARTICLES FOR FACE 1:  NY  NZ\n"
    "@RESPONSE:          \n"
    "2 1\n"
    "* ENTER A 2-D ARRAY OF PARTICLES FOR FACE 6:  NX  NY\n"
    "@RESPONSE:          \n"
    "1 1\n"
    "* SPECIFY THE TIME PERIOD FOR RELEASING PARTICLES:\n"
    "*   INITIAL TIME, FINAL TIME, RELEASE INTERVAL, & TIME CONVERSION FACTOR\n"
    "@RESPONSE:          \n"
    "10 0 1 1\n"
    "*      27 PARTICLES USED OUT OF    100 MAXIMUM\n"
    "* DO YOU WANT TO SPECIFY ANOTHER SUBREGION ?\n"
    "@RESPONSE:          \n"
    "n\n";

TEST_F(Dialogue, TwoSubregionsRecordedAndReplayed) {
    resize_particles(100);
    dry(1, 1, 1);
    keyboard(kTwoSubregions);
    start({});
    ASSERT_EQ(dialogue(), 27);
    // Indices 0 to 5 are the first release, 6 to 23 its three copies and 24 to 26 the second
    // subregion.
    const std::vector<Particle> first = particles(27);
    // Subregion 1: 3 cells x 2 particles, released at 0, 3, 6, 9.
    EXPECT_EQ(first[0], (Particle{2, 3, 2, 12.5f, 5.0f, 0.5f, 0.0f}));
    // Column 2 spans x from 10 to 20, so two particles lie at 12.5 and 17.5; row 3 spans y from 0
    // to 10 and gives 5.
    EXPECT_EQ(first[1], (Particle{2, 3, 2, 17.5f, 5.0f, 0.5f, 0.0f}));
    EXPECT_EQ(first[5], (Particle{4, 3, 2, 37.5f, 5.0f, 0.5f, 0.0f}));
    EXPECT_EQ(first[6], (Particle{2, 3, 2, 12.5f, 5.0f, 0.5f, 3.0f}));
    EXPECT_EQ(first[23].release, 9.0f);
    // Subregion 2: cell (1, 1) in layer 2 (layer 1 is dry there), two on
    // face 1 and one on face 6, released at 0.
    EXPECT_EQ(first[24].k, 2);
    EXPECT_NEAR(first[24].x, 0.001f, 1.0E-5f);
    EXPECT_NEAR(first[24].y, 22.5f, 1.0E-4f);
    EXPECT_NEAR(first[25].y, 27.5f, 1.0E-4f);
    EXPECT_NEAR(first[26].zl, 0.9999f, 1.0E-6f);
    EXPECT_EQ(first[26].release, 0.0f);
    EXPECT_NE(screen().find("      24 PARTICLES USED OUT OF    100 MAXIMUM\n"), std::string::npos);

    new_run();
    // Compared as a whole, so a change in prompt wording, spacing or the totals line fails here.
    EXPECT_EQ(read_file("pltrk.rsp"), kTwoSubregionsRecorded);
    start({"pltrk.rsp"});
    ASSERT_EQ(dialogue(), 27);
    EXPECT_EQ(particles(27), first);
}

TEST_F(Dialogue, BadKeyboardValuesAreAskedAgainAndNotRecorded) {
    // The first accepted subregion, "4 1 1 1 1 1", holds no cells but still goes through the
    // placement questions. The single particle comes from the second subregion, on face 5 of cell
    // (1, 1, 1).
    keyboard(
        "\n"
        "n\n"
        "1\n"             // single release
        "0 4 1 1 1 1\n"   // minimum J outside the grid
        "1 0 9 0 1 1\n"   // minimum I outside the grid
        "1 0 1 0 3 0\n"   // minimum K outside the grid
        "4 1 1 1 1 1\n"   // minimum above maximum: an empty range is fine
        "1\n"
        "1 -1 1\n"        // a negative count
        "1 1 1\n"
        "y\n"
        "1 1 1 1 1 1\n"
        "2\n"
        "5\n"
        "-2 1\n"
        "1 1\n"
        "n\n");
    start({});
    EXPECT_EQ(dialogue(), 1);
    const std::string shown = screen();
    EXPECT_NE(shown.find(" MINIMUM J = 0 IS OUTSIDE THE GRID (1 TO 4). ENTER THE VALUES AGAIN:\n"),
              std::string::npos);
    EXPECT_NE(shown.find(" MINIMUM I = 9 IS OUTSIDE THE GRID (1 TO 3). ENTER THE VALUES AGAIN:\n"),
              std::string::npos);
    // K may start at 0, unlike J and I, because 0 asks for the uppermost valid layer.
    EXPECT_NE(shown.find(" MINIMUM K = 3 IS OUTSIDE THE GRID (0 TO 2). ENTER THE VALUES AGAIN:\n"),
              std::string::npos);
    EXPECT_NE(shown.find(" NY = -1 IS BELOW 0. ENTER THE VALUES AGAIN:\n"), std::string::npos);
    EXPECT_NE(shown.find(" NX = -2 IS BELOW 0. ENTER THE VALUES AGAIN:\n"), std::string::npos);
    EXPECT_EQ(jp[0], 1);
    EXPECT_NEAR(zlp[0], 0.0001f, 1.0E-6f);  // face 5

    new_run();
    const std::string recorded = read_file("pltrk.rsp");
    EXPECT_EQ(recorded.find("0 4 1 1 1 1"), std::string::npos);
    // A minimum above the maximum is recorded unchanged, and the prompt for the placement follows
    // at once.
    EXPECT_NE(recorded.find("@RESPONSE:          \n4 1 1 1 1 1\n* WHERE"), std::string::npos);
    EXPECT_NE(recorded.find("@RESPONSE:          \n1 1 1\n"), std::string::npos);
    EXPECT_NE(recorded.find("@RESPONSE:          \n1 1\n"), std::string::npos);
    start({"pltrk.rsp"});
    EXPECT_EQ(dialogue(), 1);
    EXPECT_EQ(jp[0], 1);
}

TEST_F(Dialogue, ReplayedBadValuesStopWithAMessage) {
    // A response file needs only the title line and the answers: the "*" lines and the blanks
    // after "@RESPONSE:" can be left out. These two answers refuse constant-head cells and choose
    // a single release.
    const std::string head =
        "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n"
        "@RESPONSE:\nn\n"
        "@RESPONSE:\n1\n";
    struct Case {
        std::string rest;
        std::string message;
    };
    const std::vector<Case> cases{
        {"@RESPONSE:\n0 4 1 1 1 1\n", " MINIMUM J = 0 IS OUTSIDE THE GRID (1 TO 4). RUN STOPPED.\n"},
        {"@RESPONSE:\n1 4 1 1 -1 1\n",
         " MINIMUM K = -1 IS OUTSIDE THE GRID (0 TO 2). RUN STOPPED.\n"},
        {"@RESPONSE:\n1 1 1 1 1 1\n@RESPONSE:\n1\n@RESPONSE:\n1 1 -3\n",
         " NZ = -3 IS BELOW 0. RUN STOPPED.\n"},
    };
    // A replay has nobody to ask again, so a bad value ends the run with the same complaint and
    // "RUN STOPPED". The listing and screen must hold nothing else, which new_run ensures for the
    // next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        write_file("pltrk.rsp", head + c.rest);
        start({"pltrk.rsp"});
        const auto stop = catch_stop([&] { dialogue(); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(listing(), c.message);
        EXPECT_EQ(screen(), c.message);
        new_run();
    }
}

TEST_F(Dialogue, ReplayedRunOverTheParticleLimitSaysSo) {
    resize_particles(3);
    // The bounds "1 0" cover all four columns, one particle each, against a limit of three.
    write_file("pltrk.rsp",
               "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n"
               "@RESPONSE:\nn\n@RESPONSE:\n1\n@RESPONSE:\n1 0 1 1 1 1\n@RESPONSE:\n1\n"
               "@RESPONSE:\n1 1 1\n");
    start({"pltrk.rsp"});
    const auto stop = catch_stop([&] { dialogue(); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(listing(), kLimit);
    EXPECT_EQ(screen(), kLimit);
}

TEST_F(Dialogue, BackwardTrackingReleasesOnceAndStoredFileIsClosed) {
    platform::units().open(kLocations, {"stored.dat", platform::Status::new_file,
                                        platform::Form::formatted, platform::Access::sequential});
    // Backward tracking has no release question and no time period, so the answers go straight
    // from the constant-head choice to the bounds and from the particle array to the closing "n".
    keyboard("n\n3 3 2 2 1 1\n1\n1 1 1\nn\n");
    start({"i"});
    EXPECT_EQ(dialogue(1, 1), 1);
    EXPECT_EQ(screen().find("RELEASING"), std::string::npos);
    // The generator closes the store unit itself, so the file can be read without a close here.
    EXPECT_FALSE(platform::units().is_connected(kLocations));
    EXPECT_EQ(read_file("stored.dat"),
              "    3    2    1     0.5000000   0.5000000   0.5000000  0 0 0    0.00000E+00\n");
    EXPECT_EQ(slot[0], -1.0f);
}

TEST_F(Dialogue, MultipleReleaseSchedules) {
    struct Case {
        std::string answer;
        std::vector<float> releases;
    };
    // All times are multiplied by the fourth value: 1, 1.5 and 2 times 60 give 60, 90 and 120.
    // Releases stop at the last interval that fits, so 0 to 10 by 3 ends at 9. An interval of 0 or
    // less gives one release at the first time, but a last time before the first gives one at 0.
    const std::vector<Case> cases{
        {"0 10 3 1", {0, 3, 6, 9}},
        {"10 0 1 1", {0}},
        {"1 2 0.5 60", {60, 90, 120}},
        {"5 20 0 1", {5}},
        {"5 20 -1 1", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // One cell with one particle makes the particle count equal to the number of releases.
        keyboard("n\n2\n1 1 1 1 1 1\n1\n1 1 1\n" + c.answer + "\nn\n");
        start({"i"});
        const int count = dialogue();
        ASSERT_EQ(count, static_cast<int>(c.releases.size()));
        for (int n = 0; n < count; ++n)
            EXPECT_EQ(record(n + 1).release_time, c.releases[static_cast<std::size_t>(n)]);
        new_run();
    }
}

}  // namespace
}  // namespace startloc_test
