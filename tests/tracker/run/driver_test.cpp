// The tracking loop on flow fields built in the test.  Every x face carries
// a flow of 25 in cells of 10 x 10 x 10 with porosity 0.25, so particles move
// at velocity 1 and every time below is a distance along x.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/driver_fixture.hpp"
#include "support/test_support.hpp"
#include "tracker/run/driver.hpp"

namespace driver_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;

// The listing from the termination list on.
std::string tail_from(const std::string& listing, const std::string& start) {
    const auto at = listing.find(start);
    return at == std::string::npos ? "<missing: " + start + ">\n" + listing : listing.substr(at);
}

const std::string kForwardSummary =
    "\n"
    " ******** PARTICLE TERMINATION INFORMATION\n"
    " PARTICLE      1        EXITS IN ROW   1, COL   3, LAY   1  TIME=  2.5000E+01\n"
    " PARTICLE      2        EXITS IN ROW   1, COL   3, LAY   1  TIME=  1.5000E+01\n"
    "\n"
    " TRAVEL TIME SUMMARY FOR ALL PARTICLES:\n"
    " MINIMUM TRAVEL TIME =   1.50000E+01\n"
    " MAXIMUM TRAVEL TIME =   2.50000E+01\n"
    " AVERAGE TRAVEL TIME =   2.00000E+01\n"
    "   50.0% OF THE PARTICLES HAD TRAVEL TIMES LESS THAN THE AVERAGE TRAVEL TIME\n"
    "\n"
    "       0 PARTICLES REMAIN ACTIVE\n"
    "       2 PARTICLES STOPPED AT INTERNAL SINKS/SOURCES OR BOUNDARIES\n"
    "       0 PARTICLES STOPPED IN AN AUTOMATIC TERMINATION ZONE\n"
    "       0 PARTICLES WERE STRANDED IN INACTIVE CELLS\n"
    "       0 PARTICLES WERE NOT RELEASED\n"
    " -----\n"
    "       2 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF       2\n";

TEST_F(DriverTest, SteadyForwardEndpointsTerminationListAndSummary) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 0);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    m.add_particle(2, 1, 1, 15.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    const std::string listing = run(m, o);
    EXPECT_EQ(tail_from(listing, "\n ******** PARTICLE"), kForwardSummary);
    // The screen gets the summary too (not the termination list).
    EXPECT_NE(screen().find(kForwardSummary.substr(kForwardSummary.find("\n TRAVEL"))),
              std::string::npos);

    const auto lines = lines_of("endpoint");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 11), "@ [ PELTRAK");
    // zone J I K x y z zl t xs ys zls js is ks zone step ipcode release
    const std::vector<std::vector<double>> want = {
        {1, 3, 1, 1, 30, 5, 5, 0.5, 25, 5, 5, 0.5, 1, 1, 1, 1, 1, 11, 0},
        {1, 3, 1, 1, 30, 5, 5, 0.5, 15, 15, 5, 0.5, 2, 1, 1, 1, 1, 11, 0}};
    for (std::size_t p = 0; p < want.size(); ++p) {
        const auto got = fields(lines[p + 1]);
        ASSERT_EQ(got.size(), want[p].size()) << lines[p + 1];
        for (std::size_t f = 0; f < got.size(); ++f)
            EXPECT_NEAR(got[f], want[p][f], 1.0E-4) << "particle " << p + 1 << " field " << f + 1;
    }
}

TEST_F(DriverTest, SteadyBackwardLeavesUnreleasedParticlesOutOfTheTotal) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 0);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    m.add_particle(2, 1, 1, 15.0f, 5.0f, 0.5f);
    m.add_particle(3, 1, 1, 25.0f, 5.0f, 0.5f, 4.0f);  // waits: never released backward
    tracker::RunOptions o;
    o.particle_count = m.particles();
    o.direction = 1;
    const std::string listing = run(m, o);
    EXPECT_EQ(tail_from(listing, "\n ******** PARTICLE"),
              "\n"
              " ******** PARTICLE TERMINATION INFORMATION\n"
              " PARTICLE      1        EXITS IN ROW   1, COL   1, LAY   1  TIME=  5.0000E+00\n"
              " PARTICLE      2        EXITS IN ROW   1, COL   1, LAY   1  TIME=  1.5000E+01\n"
              " PARTICLE      3 WAS NOT RELEASED\n"
              "\n"
              " TRAVEL TIME SUMMARY FOR ALL PARTICLES:\n"
              " MINIMUM TRAVEL TIME =   5.00000E+00\n"
              " MAXIMUM TRAVEL TIME =   1.50000E+01\n"
              " AVERAGE TRAVEL TIME =   1.00000E+01\n"
              "   50.0% OF THE PARTICLES HAD TRAVEL TIMES LESS THAN THE AVERAGE TRAVEL TIME\n"
              "\n"
              "       0 PARTICLES REMAIN ACTIVE\n"
              "       2 PARTICLES STOPPED AT INTERNAL SINKS/SOURCES OR BOUNDARIES\n"
              "       0 PARTICLES STOPPED IN AN AUTOMATIC TERMINATION ZONE\n"
              "       0 PARTICLES WERE STRANDED IN INACTIVE CELLS\n"
              " -----\n"
              "       2 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF       3\n");
    // Endpoint mode leaves the never-released particle out of the file.
    EXPECT_EQ(lines_of("endpoint").size(), 3u);
}

}  // namespace
}  // namespace driver_test

namespace driver_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;

// One expected particle-file record: the fields named by position.
struct Want {
    std::size_t line;                     // line of the file (0 is the header)
    std::vector<std::pair<int, double>> fields;  // 0-based field index, value
};

void expect_records(const std::vector<std::string>& lines, const std::vector<Want>& want,
                    std::size_t total) {
    ASSERT_EQ(lines.size(), total);
    for (const Want& w : want) {
        ASSERT_LT(w.line, lines.size());
        const auto got = fields(lines[w.line]);
        for (const auto& [index, value] : w.fields) {
            ASSERT_LT(static_cast<std::size_t>(index), got.size()) << lines[w.line];
            EXPECT_NEAR(got[static_cast<std::size_t>(index)], value, 1.0E-4)
                << "line " << w.line << " field " << index + 1 << ": " << lines[w.line];
        }
    }
}

TEST_F(DriverTest, PathlineModeWritesEveryFaceCrossing) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 1);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    m.add_particle(2, 1, 1, 15.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    run(m, o);
    // particle x y zl z t J I K step
    expect_records(lines_of("pathline"),
                   {{1, {{0, 1}, {1, 5}, {5, 0}, {6, 1}}},
                    {2, {{0, 1}, {1, 10}, {5, 5}, {6, 2}}},
                    {3, {{0, 1}, {1, 20}, {5, 15}, {6, 3}}},
                    {4, {{0, 1}, {1, 30}, {4, 5}, {5, 25}, {6, 3}, {9, 1}}},
                    {5, {{0, 2}, {1, 15}, {5, 0}, {6, 2}}},
                    {6, {{0, 2}, {1, 20}, {5, 5}, {6, 3}}},
                    {7, {{0, 2}, {1, 30}, {5, 15}, {6, 3}}}},
                   8);
    EXPECT_EQ(lines_of("endpoint").size(), 3u);
}

// Time points from a constant interval and from the time-points file.
struct SeriesCase {
    const char* name;
    int mode;
    float interval;
    int max;
    const char* file;
    // index particle J x t per record after the header
    std::vector<std::vector<double>> records;
};

class SeriesTest : public DriverTest, public ::testing::WithParamInterface<SeriesCase> {};

TEST_P(SeriesTest, RecordsAtTimeZeroAndAtEveryTimePointOfMovingParticles) {
    const SeriesCase& c = GetParam();
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 2);
    if (c.mode == 1) {
        write_file("times.dat", c.file);
        platform::OpenRequest req;
        req.name = "times.dat";
        req.status = platform::Status::old_file;
        platform::units().open(time_unit, req);
    }
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    m.add_particle(2, 1, 1, 15.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    o.tp_flag = 1;
    o.tp_mode = c.mode;
    o.tp_interval = c.interval;
    o.tp_max = c.max;
    run(m, o);
    std::vector<Want> want;
    for (std::size_t r = 0; r < c.records.size(); ++r) {
        const auto& v = c.records[r];
        // index particle J I K x y z zl t step
        want.push_back({r + 1, {{0, v[0]}, {1, v[1]}, {2, v[2]}, {5, v[3]}, {7, 5}, {8, 0.5},
                                {9, v[4]}, {10, 1}}});
    }
    expect_records(lines_of("timesers"), want, c.records.size() + 1);
    // Both particles leave the grid: the summary is that of the run without
    // time points.
    const auto endpoint = lines_of("endpoint");
    ASSERT_EQ(endpoint.size(), 3u);
    EXPECT_NEAR(fields(endpoint[1])[8], 25.0, 1.0E-4);
    EXPECT_NEAR(fields(endpoint[2])[8], 15.0, 1.0E-4);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SeriesTest,
    ::testing::Values(
        // Every 10 up to 5 points: 10 and 20 are reached by particle 1, 10 by
        // particle 2 (it leaves at 15).
        SeriesCase{"interval", 0, 10.0f, 5, "",
                   {{0, 1, 1, 5, 0}, {0, 2, 2, 15, 0}, {1, 1, 2, 15, 10}, {1, 2, 3, 25, 10},
                    {2, 1, 3, 25, 20}}},
        // Two values times the factor 2: 8 and 20.
        SeriesCase{"file", 1, 0.0f, 0, "2 2.0\n4.0\n10.0\n",
                   {{0, 1, 1, 5, 0}, {0, 2, 2, 15, 0}, {1, 1, 2, 13, 8}, {1, 2, 3, 23, 8},
                    {2, 1, 3, 25, 20}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverTest, TransientForwardEndsWithTheLastStoredStep) {
    Model m(4, 1, 1);
    prepare(m, 0);
    write_cbf(m, {25.0f, 25.0f, 25.0f}, 8.0f);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    m.add_particle(3, 1, 1, 25.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    const std::string listing = run(m, o);
    EXPECT_EQ(tail_from(listing, "\n INITIAL"),
              "\n"
              " INITIAL BUDGET AND HEAD DATA READ FROM CBF FOR:\n"
              "          PERIOD    1  STEP     1  (CUMULATIVE TIME STEP =      1)\n"
              " NEW GRUNDEL TIME STEP: DATA READ FROM CBF; CUMULATIVE TIME STEP =      2\n"
              " NEW GRUNDEL TIME STEP: DATA READ FROM CBF; CUMULATIVE TIME STEP =      3\n"
              "\n"
              " ******** PARTICLE TERMINATION INFORMATION\n"
              " PARTICLE      1    IS ACTIVE IN ROW   1, COL   3, LAY   1  TIME=  2.4000E+01\n"
              " PARTICLE      2        EXITS IN ROW   1, COL   4, LAY   1  TIME=  1.5000E+01\n"
              "\n"
              " TRAVEL TIME SUMMARY FOR ALL PARTICLES:\n"
              " MINIMUM TRAVEL TIME =   1.50000E+01\n"
              " MAXIMUM TRAVEL TIME =   2.40000E+01\n"
              " AVERAGE TRAVEL TIME =   1.95000E+01\n"
              "   50.0% OF THE PARTICLES HAD TRAVEL TIMES LESS THAN THE AVERAGE TRAVEL TIME\n"
              "\n"
              "       1 PARTICLES REMAIN ACTIVE\n"
              "       1 PARTICLES STOPPED AT INTERNAL SINKS/SOURCES OR BOUNDARIES\n"
              "       0 PARTICLES STOPPED IN AN AUTOMATIC TERMINATION ZONE\n"
              "       0 PARTICLES WERE STRANDED IN INACTIVE CELLS\n"
              "       0 PARTICLES WERE NOT RELEASED\n"
              " -----\n"
              "       2 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF       2\n");
    // final x, time, start step, IPCODE: still active in step 3, the other
    // stopped in step 2.
    expect_records(lines_of("endpoint"),
                   {{1, {{4, 29}, {8, 24}, {16, 1}, {17, 30}}},
                    {2, {{4, 40}, {8, 15}, {16, 1}, {17, 21}}}},
                   3);
}

TEST_F(DriverTest, TransientStepsCarryTheirOwnFlows) {
    // Step 3 flows twice as fast: particle 1 reaches the grid edge in it.
    Model m(4, 1, 1);
    prepare(m, 0);
    write_cbf(m, {25.0f, 25.0f, 50.0f}, 8.0f);
    m.add_particle(2, 1, 1, 15.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    run(m, o);
    expect_records(lines_of("endpoint"), {{1, {{4, 40}, {8, 20.5}, {17, 31}}}}, 2);
}

TEST_F(DriverTest, TransientBackwardReadsStepsInDecreasingOrder) {
    Model m(4, 1, 1);
    prepare(m, 0);
    write_cbf(m, {25.0f, 25.0f, 25.0f}, 8.0f);
    m.add_particle(3, 1, 1, 29.0f, 5.0f, 0.5f);
    m.add_particle(2, 1, 1, 15.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    o.direction = 1;
    o.ref_kper = 1;
    o.ref_kstp = 3;
    o.ref_relative = 1.0f;
    const std::string listing = run(m, o);
    EXPECT_NE(listing.find("          PERIOD    1  STEP     3  (CUMULATIVE TIME STEP =      3)\n"
                           " NEW GRUNDEL TIME STEP: DATA READ FROM CBF; CUMULATIVE TIME STEP =      2\n"
                           " NEW GRUNDEL TIME STEP: DATA READ FROM CBF; CUMULATIVE TIME STEP =      1\n"
                           "\n ******** PARTICLE"),
              std::string::npos)
        << listing;
    // Particle 1 is still moving at the start of step 1 (24 later), particle
    // 2 leaves through the low-x edge at 15, in step 2.
    expect_records(lines_of("endpoint"),
                   {{1, {{1, 1}, {4, 5}, {8, 24}, {16, 3}, {17, 10}}},
                    {2, {{1, 1}, {4, 0}, {8, 15}, {16, 3}, {17, 21}}}},
                   3);
}

TEST_F(DriverTest, StopTimeInsideAStepEndsAtTheStopTimeAfterItsTimePoints) {
    Model m(4, 1, 1);
    prepare(m, 2);
    write_cbf(m, {25.0f, 25.0f, 25.0f, 25.0f}, 8.0f);
    m.add_particle(1, 1, 1, 2.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    o.tp_flag = 1;
    o.tp_interval = 5.0f;
    o.tp_max = 10;
    o.stop_time = 20.0f;
    const std::string listing = run(m, o);
    // Steps 2 and 3 are read, step 4 never: the run ends at 20, a time point
    // that is also the cut-back step end.
    EXPECT_NE(listing.find("CUMULATIVE TIME STEP =      3"), std::string::npos);
    EXPECT_EQ(listing.find("CUMULATIVE TIME STEP =      4"), std::string::npos);
    // index particle J I K x y z zl t step
    expect_records(lines_of("timesers"),
                   {{1, {{0, 0}, {5, 2}, {9, 0}, {10, 1}}},
                    {2, {{0, 1}, {5, 7}, {9, 5}, {10, 1}}},
                    {3, {{0, 2}, {5, 12}, {9, 10}, {10, 2}}},
                    {4, {{0, 3}, {5, 17}, {9, 15}, {10, 2}}},
                    {5, {{0, 4}, {5, 22}, {9, 20}, {10, 3}}}},
                   6);
    expect_records(lines_of("endpoint"), {{1, {{4, 22}, {8, 20}, {17, 30}}}}, 2);
}

TEST_F(DriverTest, EndpointFilterKeepsOnlyParticlesEndingInTheStopZone) {
    Model m(3, 2, 1);
    m.uniform_x(25.0f);
    m.zone[m.n(3, 1, 1)] = 2;
    prepare(m, 0);
    m.add_particle(1, 1, 1, 5.0f, 15.0f, 0.5f);   // enters zone 2 at 15
    m.add_particle(2, 1, 1, 15.0f, 15.0f, 0.5f);  // enters zone 2 at 5
    m.add_particle(1, 2, 1, 5.0f, 5.0f, 0.5f);    // row 2: leaves the grid
    tracker::RunOptions o;
    o.particle_count = m.particles();
    o.stop_zone = 2;
    o.endpoint_filter = 1;
    const std::string listing = run(m, o);
    EXPECT_EQ(tail_from(listing, "\n ******** PARTICLE"),
              "\n"
              " ******** PARTICLE TERMINATION INFORMATION\n"
              " PARTICLE      1  WAS STOPPED IN ROW   1, COL   3, LAY   1  TIME=  1.5000E+01\n"
              " PARTICLE      2  WAS STOPPED IN ROW   1, COL   3, LAY   1  TIME=  5.0000E+00\n"
              " PARTICLE      3        EXITS IN ROW   2, COL   3, LAY   1  TIME=  2.5000E+01\n"
              "\n"
              " TRAVEL TIME SUMMARY FOR PARTICLES TERMINATING IN ZONE    2:\n"
              " MINIMUM TRAVEL TIME =   5.00000E+00\n"
              " MAXIMUM TRAVEL TIME =   1.50000E+01\n"
              " AVERAGE TRAVEL TIME =   1.00000E+01\n"
              "   50.0% OF THE PARTICLES HAD TRAVEL TIMES LESS THAN THE AVERAGE TRAVEL TIME\n"
              "\n"
              "       0 PARTICLES REMAIN ACTIVE\n"
              "       1 PARTICLES STOPPED AT INTERNAL SINKS/SOURCES OR BOUNDARIES\n"
              "       2 PARTICLES STOPPED IN AN AUTOMATIC TERMINATION ZONE\n"
              "       0 PARTICLES WERE STRANDED IN INACTIVE CELLS\n"
              "       0 PARTICLES WERE NOT RELEASED\n"
              " -----\n"
              "       3 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF       3\n");
    // zone ... IPCODE: both records in zone 2, stopped there in step 1.
    expect_records(lines_of("endpoint"), {{1, {{0, 2}, {17, 12}}}, {2, {{0, 2}, {17, 12}}}}, 3);
}

TEST_F(DriverTest, NoCountedParticleGivesTheEmptySummary) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 0);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f, 4.0f);  // waits; backward: never released
    tracker::RunOptions o;
    o.particle_count = m.particles();
    o.direction = 1;
    const std::string listing = run(m, o, "n");
    EXPECT_EQ(listing.find("TERMINATION INFORMATION"), std::string::npos);
    EXPECT_EQ(tail_from(listing, "\n TRAVEL"),
              "\n"
              " TRAVEL TIME SUMMARY FOR ALL PARTICLES:\n"
              " MINIMUM TRAVEL TIME =   1.00000E+30\n"
              " MAXIMUM TRAVEL TIME =   0.00000E+00\n"
              " AVERAGE TRAVEL TIME =   0.00000E+00\n"
              "    0.0% OF THE PARTICLES HAD TRAVEL TIMES LESS THAN THE AVERAGE TRAVEL TIME\n"
              "\n"
              "       0 PARTICLES REMAIN ACTIVE\n"
              "       0 PARTICLES STOPPED AT INTERNAL SINKS/SOURCES OR BOUNDARIES\n"
              "       0 PARTICLES STOPPED IN AN AUTOMATIC TERMINATION ZONE\n"
              "       0 PARTICLES WERE STRANDED IN INACTIVE CELLS\n"
              " -----\n"
              "       0 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF       1\n");
}

TEST_F(DriverTest, TerminationListStopsAfterTheFirstThousandParticles) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 0);
    run_->idat1.npartmax = 1100;
    for (int n = 0; n < 1002; ++n) m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    const std::string listing = run(m, o);
    EXPECT_NE(listing.find(" PARTICLE   1000        EXITS IN ROW"), std::string::npos);
    EXPECT_NE(listing.find("\n***** DATA SUMMARIZED FOR FIRST 1000 PARTICLES ONLY ****\n\n TRAVEL"),
              std::string::npos);
    EXPECT_EQ(listing.find(" PARTICLE   1001"), std::string::npos);
    EXPECT_NE(listing.find("    1002 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF    1002"),
              std::string::npos);
}

// A particle that is tracked and stopped is counted in the summary, and
// endpoint mode gives it its record whatever its time: only particles never
// released are left out.  A column of negative width (which the main data
// file refuses) makes the stop time negative here.
TEST_F(DriverTest, EveryCountedParticleHasItsEndpointRecord) {
    Model m(2, 1, 1);
    m.uniform_x(25.0f);
    m.delr = {10.0f, -10.0f};
    m.xf = {10.0f, 0.0f};
    prepare(m, 0);
    m.add_particle(2, 1, 1, 5.0f, 5.0f, 0.5f);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f, -1.0f);  // never released
    tracker::RunOptions o;
    o.particle_count = m.particles();
    const std::string listing = run(m, o, "n");
    EXPECT_NE(listing.find("       1 PARTICLES STOPPED AT INTERNAL SINKS/SOURCES OR BOUNDARIES\n"),
              std::string::npos)
        << listing;
    const auto lines = lines_of("endpoint");
    ASSERT_EQ(lines.size(), 2u);
    const auto got = fields(lines[1]);
    ASSERT_EQ(got.size(), 19u) << lines[1];
    EXPECT_EQ(got[1], 2.0);           // final column
    EXPECT_NEAR(got[8], -5.0, 1E-5);  // final time
    EXPECT_EQ(got[17], 11.0);         // IPCODE
}

TEST_F(DriverTest, NoParticlesStopsTheRunOnTheScreenAndTheListing) {
    for (const int batch : {0, 1}) {
        Model m(3, 1, 1);
        prepare(m, 0);
        run_->idat1.ibatch = batch;
        tracker::RunOptions o;
        keyboard("n\nn\nn\n");
        tracker::RunArrays a = m.arrays();
        const auto stop = catch_stop([&] { tracker::track_particles(*run_, a, o, m.scratch); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        const std::string shown = screen();
        platform::units().close(listing_unit);
        const std::string listing = read_file("summary.pel");
        const std::string line = "NUMBER OF PARTICLES = 0. RUN STOPPED.\n";
        // Keyboard run or replay, the reason is on both.
        EXPECT_NE(shown.find(line), std::string::npos) << shown;
        EXPECT_NE(listing.find(line), std::string::npos) << listing;
        open_text(listing_unit, "summary.pel");
    }
}

TEST_F(DriverTest, ReferenceStepMissingFromTheCompositeBudgetFileStops) {
    Model m(4, 1, 1);
    prepare(m, 0);
    write_cbf(m, {25.0f, 25.0f}, 8.0f);
    m.nstp = {3};
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    o.ref_kstp = 3;
    keyboard("n\nn\nn\n");
    tracker::RunArrays a = m.arrays();
    const auto stop = catch_stop([&] { tracker::track_particles(*run_, a, o, m.scratch); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_NE(screen().find("TIME STEP NOT FOUND IN COMPOSITE BUDGET FILE. STOP.\n"),
              std::string::npos);
    platform::units().close(listing_unit);
    EXPECT_NE(read_file("summary.pel").find("TIME STEP NOT FOUND IN COMPOSITE BUDGET FILE. STOP.\n"),
              std::string::npos);
}

}  // namespace
}  // namespace driver_test

namespace driver_test {
namespace {

// The loop always ends: these runs used to keep tracking intervals of
// length zero (or running backwards) for ever.
TEST_F(DriverTest, ParticleStillMovingWhenNoTimePointIsLeftEndsTheRun) {
    // Water circling through the four cells of a 2 x 2 grid: the particle
    // never leaves, and each call of the cell tracking ends when its count
    // of cell moves runs out, before the interval end.
    Model m(2, 2, 1);
    m.QX(2, 1, 1) = 25.0f;   // row 1 towards column 2
    m.QY(2, 2, 1) = -25.0f;  // column 2 down to row 2
    m.QX(2, 2, 1) = -25.0f;  // row 2 back to column 1
    m.QY(1, 2, 1) = 25.0f;   // column 1 up to row 1
    prepare(m, 0);
    m.add_particle(1, 1, 1, 5.0f, 15.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    const std::string listing = run(m, o);
    EXPECT_NE(listing.find(" PARTICLE      1    IS ACTIVE IN ROW"), std::string::npos) << listing;
    EXPECT_NE(listing.find("       1 PARTICLES REMAIN ACTIVE\n"), std::string::npos);
    // It keeps the time it reached, with the status of a moving particle.
    const auto endpoint = lines_of("endpoint");
    ASSERT_EQ(endpoint.size(), 2u);
    const auto f = fields(endpoint[1]);
    EXPECT_GT(f[8], 0.0);
    EXPECT_LT(f[8], 1.0E28);
    EXPECT_EQ(f[17], 10.0);
}

TEST_F(DriverTest, ReleaseTimeBeyondEveryStepEndsTheRunUnreleased) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 0);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f, 2.0E29f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    const std::string listing = run(m, o);
    EXPECT_NE(listing.find(" PARTICLE      2 WAS NOT RELEASED\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("       1 PARTICLES WERE NOT RELEASED\n -----\n"
                           "       2 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF       2\n"),
              std::string::npos)
        << listing;
    expect_records(lines_of("endpoint"), {{1, {{8, 25}, {17, 11}}}}, 2);
}

struct BadPointsCase {
    const char* name;
    const char* file;
    const char* message;
    double end_time;
    std::size_t series_lines;
};

class BadTimePointsTest : public DriverTest, public ::testing::WithParamInterface<BadPointsCase> {};

TEST_P(BadTimePointsTest, TimePointsThatDoNotIncreaseEndTheRun) {
    const BadPointsCase& c = GetParam();
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 2);
    write_file("times.dat", c.file);
    platform::OpenRequest req;
    req.name = "times.dat";
    req.status = platform::Status::old_file;
    platform::units().open(time_unit, req);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    o.tp_flag = 1;
    o.tp_mode = 1;
    const std::string listing = run(m, o);
    EXPECT_NE(listing.find(c.message), std::string::npos) << listing;
    EXPECT_NE(listing.find("       1 PARTICLES REMAIN ACTIVE\n"), std::string::npos) << listing;
    EXPECT_EQ(lines_of("timesers").size(), c.series_lines);
    expect_records(lines_of("endpoint"), {{1, {{8, c.end_time}, {17, 10}}}}, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadTimePointsTest,
    ::testing::Values(
        BadPointsCase{"decreasing", "3 1.0\n10\n5\n20\n",
                      " TIME POINT     2 DOES NOT FOLLOW THE PREVIOUS ONE. TRACKING ENDS AT TIME  1.00000E+01\n",
                      10.0, 3},
        BadPointsCase{"repeated", "2 1.0\n10\n10\n",
                      " TIME POINT     2 DOES NOT FOLLOW THE PREVIOUS ONE. TRACKING ENDS AT TIME  1.00000E+01\n",
                      10.0, 3},
        BadPointsCase{"before_start", "1 1.0\n-5\n",
                      " TIME POINT     1 DOES NOT FOLLOW THE PREVIOUS ONE. TRACKING ENDS AT TIME  0.00000E+00\n",
                      0.0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A time-points file whose count is below 0 stops the run before tracking,
// with the message on the listing and the screen; no record is written.
TEST_F(DriverTest, NegativeCountOfTheTimePointsFileStops) {
    Model m(3, 1, 1);
    m.uniform_x(25.0f);
    prepare(m, 2);
    write_file("times.dat", "-3 1.0\n10\n20\n");
    platform::OpenRequest req;
    req.name = "times.dat";
    req.status = platform::Status::old_file;
    platform::units().open(time_unit, req);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.output_mode = 2;
    o.particle_count = m.particles();
    o.tp_flag = 1;
    o.tp_mode = 1;
    keyboard("n\nn\ny\n");
    tracker::RunArrays a = m.arrays();
    const auto stop = catch_stop([&] { tracker::track_particles(*run_, a, o, m.scratch); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    const char* message = " NUMBER OF TIME POINTS = -3 IN THE TIME-POINTS FILE IS BELOW 0. RUN STOPPED.\n";
    EXPECT_NE(screen().find(message), std::string::npos);
    platform::units().close_all();
    const std::string listing = read_file("summary.pel");
    EXPECT_EQ(listing.substr(listing.size() - std::string(message).size()), message) << listing;
    EXPECT_EQ(lines_of("timesers").size(), 0u);
}

}  // namespace
}  // namespace driver_test

namespace driver_test {
namespace {

TEST_F(DriverTest, BedIndexBeyondTheStoredBedsStopsInsteadOfReadingPastThePorosity) {
    Model m(1, 1, 2);
    m.ncbl = 1;
    m.ncon = {2, 0};  // more beds named than the one stored
    m.por.assign(3, 0.25f);
    m.QZ(1, 1, 2) = -25.0f;  // down out of layer 1 into the bed
    prepare(m, 0);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    keyboard("n\nn\nn\n");
    tracker::RunArrays a = m.arrays();
    const auto stop =
        testing_support::catch_stop([&] { tracker::track_particles(*run_, a, o, m.scratch); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    platform::units().close(listing_unit);
    EXPECT_NE(testing_support::read_file("summary.pel")
                  .find(" RUN STOPPED. NO POROSITY IS STORED FOR THE CONFINING BED UNDER LAYER    1\n"),
              std::string::npos);
}

}  // namespace
}  // namespace driver_test

namespace driver_test {
namespace {

TEST_F(DriverTest, BudgetCheckCoversEveryStoredStepBeforeTracking) {
    Model m(4, 1, 1);
    prepare(m, 0);
    write_cbf(m, {25.0f, 50.0f}, 8.0f);
    m.add_particle(1, 1, 1, 5.0f, 5.0f, 0.5f);
    tracker::RunOptions o;
    o.particle_count = m.particles();
    keyboard("y\n1.0\nn\nn\n");
    tracker::RunArrays a = m.arrays();
    tracker::track_particles(*run_, a, o, m.scratch);
    platform::units().close_all();
    const std::string listing = testing_support::read_file("summary.pel");
    const std::string step =
        "     0 CELLS HAD ERRORS >   1.0000%\n"
        "   MAXIMUM ERROR =    0.0000% IN ROW    1 COL    1 LAYER    1\n";
    EXPECT_EQ(listing.substr(0, listing.find("\n INITIAL")),
              "\n"
              " COMPUTE BUDGETS FOR GRUNDEL CUMULATIVE TIME STEPS      1 THROUGH      2\n"
              "\n"
              " PERIOD  1, STEP  1:" + step + "\n PERIOD  1, STEP  2:" + step);
    // Tracking then starts from the reference step again: step 1 at
    // velocity 1 for 8 (to x = 13), step 2 at velocity 2 for 8 (to x = 29),
    // still moving when the stored steps run out.
    expect_records(lines_of("endpoint"), {{1, {{4, 29}, {8, 16}, {17, 20}}}}, 2);
}

}  // namespace
}  // namespace driver_test
