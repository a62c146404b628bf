// The run-options dialogue: keyboard sessions through every branch are
// recorded into the response file, and a replay of that file gives the
// same options, files and zone codes (the replay stays in step).
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "datin_fixture.hpp"

namespace datin_test {
namespace {

using testing_support::read_file;
using testing_support::write_file;
using tracker::Deferred;
using tracker::RunOptions;

auto fields(const RunOptions& o) {
    return std::tie(o.stop_time, o.ref_kper, o.ref_kstp, o.ref_relative, o.tref, o.t0,
                    o.flow_option, o.cbf_name, o.output_mode, o.tp_flag, o.tp_mode, o.tp_interval,
                    o.tp_max, o.start_option, o.store, o.direction, o.weak_sink_option,
                    o.weak_sink_strength, o.stop_zone, o.endpoint_filter, o.particle_format,
                    o.xsection, o.particle_count);
}

struct Session {
    const char* name;
    int nper;  // 0: steady
    std::vector<std::pair<Deferred, std::string>> names;
    std::string keyboard;
    RunOptions expected;
    std::vector<std::string> log;
    std::vector<std::int32_t> zone;  // expected zone array
    std::vector<std::string> files;  // files that must exist afterwards
};

void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

RunOptions opts(std::function<void(RunOptions&)> f) {
    RunOptions o;
    f(o);
    return o;
}

const std::vector<std::int32_t> kZones{1, 1, 0, 1, 1, 1, 2, 2, 2, 1, 1, 1};

std::vector<Session> sessions() {
    std::vector<Session> s;
    // Steady, endpoints, starting locations named in the name file, no stop
    // zone: the smallest dialogue.
    s.push_back({"steady_endpoints",
                 0,
                 {{Deferred::locations, "start.loc"}},
                 "n\n1\n1\n1\n1\nn\n",
                 opts([](RunOptions& o) {
                     o.start_option = 1;
                     o.particle_count = 5;
                 }),
                 {"flows 1 1 1 [] zone1=1", "scratch 95", "read locations, unit open: yes"},
                 kZones,
                 {"endpoint"}});
    // Steady with a stop time, pathline with time points at a constant
    // interval, generated locations stored on disk, backward, strength 1.0
    // (stored as 0.99), a stop zone of 1 refused, then zone edits of every
    // kind with keyboard values outside the grid asked again.
    s.push_back({"steady_pathline_generated_zone_edits",
                 0,
                 {},
                 "y\n10 2\n2\ny\n1\n5 2\n3\n2\ny\ngen.loc\n2\n3\n1.0\ny\n1\n3\n"
                 "y\n1\n2\n7\n"                  // layer 2 becomes 7
                 "y\n2\n4 1 1\n3 1 1\n8\n"       // J 4 refused; (3,1,1) is 0 and stays 0
                 "y\n2\n1 2 1\n8\n"              // (1,2,1) becomes 8
                 "y\n3\n0 9 1 1 1 2\n2 9 1 0 1 5\n9\n"  // J 0 refused; J 2-3, rows 1-2, layers 1-2
                 "n\n",
                 opts([](RunOptions& o) {
                     o.stop_time = 20.0f;
                     o.output_mode = 1;
                     o.tp_flag = 1;
                     o.tp_mode = 0;
                     o.tp_interval = 10.0f;
                     o.tp_max = 3;
                     o.start_option = 2;
                     o.store = 1;
                     o.direction = 1;
                     o.weak_sink_option = 2;
                     o.weak_sink_strength = 0.99f;
                     o.stop_zone = 3;
                     o.particle_count = 7;
                 }),
                 {"flows 1 1 1 [] zone1=1", "scratch 95", "generate store=1"},
                 {1, 9, 0, 8, 9, 9, 7, 9, 9, 7, 9, 9},
                 {"endpoint", "pathline", "gen.loc"}});
    // Transient, reference step entered (a period of 0 asked again), a new
    // composite budget file whose name is asked, time series with time
    // points from a file whose name is asked, starting locations from a
    // file whose name is asked, weak sinks stopping, a stop zone in time-series
    // mode (no endpoint filter question), no zone edits.
    s.push_back({"transient_step_build_cbf_timeseries",
                 2,
                 {},
                 "1\n0 1\n2 1\n0.5\nn\n1\nflow.cbf\n3\n2\ntimes.dat\n1\nstart.loc\n1\n2\ny\n2\nn\n",
                 opts([](RunOptions& o) {
                     o.ref_kper = 2;
                     o.ref_kstp = 1;
                     o.ref_relative = 0.5f;
                     o.tref = 112.5f;
                     o.t0 = 100.0f;
                     o.flow_option = 3;
                     o.cbf_name = "flow.cbf";
                     o.output_mode = 2;
                     o.tp_flag = 1;
                     o.tp_mode = 1;
                     o.start_option = 1;
                     o.weak_sink_option = 1;
                     o.stop_zone = 2;
                     o.particle_count = 5;
                 }),
                 {"flows 2 1 3 [flow.cbf] zone1=1", "scratch 95", "read locations, unit open: yes"},
                 kZones,
                 {"endpoint", "timesers"}});
    // Transient, reference time entered as a value, the existing composite
    // budget file and the time-points file named in the name file, a stop
    // time, endpoints recorded only for the stop zone, generated locations
    // not stored.
    s.push_back({"transient_time_existing_cbf_filter",
                 2,
                 {{Deferred::cbf, "old.cbf"}, {Deferred::time, "times.dat"}},
                 "2\n53 2\ny\n4 0.5\n2\n1\n2\nn\n1\n1\ny\n2\n2\nn\n",
                 opts([](RunOptions& o) {
                     o.ref_kper = 1;
                     o.ref_kstp = 2;
                     o.ref_relative = 0.2f;
                     o.tref = 106.0f;
                     o.t0 = 100.0f;
                     o.stop_time = 2.0f;
                     o.flow_option = 2;
                     o.cbf_name = "old.cbf";
                     o.start_option = 2;
                     o.stop_zone = 2;
                     o.endpoint_filter = 1;
                     o.particle_count = 7;
                 }),
                 {"flows 1 2 2 [old.cbf] zone1=1", "scratch 95", "generate store=0"},
                 kZones,
                 {"endpoint"}});
    // Pathline without time points skips the time-point questions.
    s.push_back({"pathline_without_time_points",
                 0,
                 {{Deferred::locations, "start.loc"}},
                 "n\n2\nn\n1\n1\n2\nn\n",
                 opts([](RunOptions& o) {
                     o.output_mode = 1;
                     o.start_option = 1;
                     o.weak_sink_option = 1;
                     o.particle_count = 5;
                 }),
                 {"flows 1 1 1 [] zone1=1", "scratch 95", "read locations, unit open: yes"},
                 kZones,
                 {"endpoint", "pathline"}});
    return s;
}

class Dialogue : public DatinTest, public ::testing::WithParamInterface<Session> {};

TEST_P(Dialogue, KeyboardSessionRecordsAndReplayGivesTheSameOptions) {
    const Session& c = GetParam();
    auto setup_files = [] {
        write_file("pltrk.hlp", "help of the tests\n");
        write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
        write_file("times.dat", "2 1.\n5.\n10.\n");
        std::filesystem::remove("gen.loc");
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "keyboard" : "replay");
        setup_files();
        if (pass == 0) keyboard(c.keyboard);
        else keyboard("");
        start_run({pass == 0 ? "i" : "pltrk.rsp"}, c.nper, "none", c.names);
        ASSERT_EQ(run_->dialogue.keyinp()(tracker::ki_interactive), pass == 0 ? 1 : 0);
        Arrays arrays(c.nper < 1 ? 1 : c.nper);
        RunOptions o;
        const auto stop = run(arrays, o);
        ASSERT_FALSE(stop) << stop->message() << "\n" << screen();
        EXPECT_EQ(fields(o), fields(c.expected));
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(arrays.zone, c.zone);
        for (const std::string& f : c.files) EXPECT_TRUE(std::filesystem::exists(f)) << f;
        // The progress line is shown in a keyboard run only.
        EXPECT_EQ(screen().find("READING AND PROCESSING INPUT DATA...\n") != std::string::npos,
                  pass == 0);
        if (pass == 0) {
            // Every keyboard line was used.
            std::string rest;
            EXPECT_FALSE(std::getline(keyboard_, rest)) << rest;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Branches, Dialogue, ::testing::ValuesIn(sessions()),
                         [](const auto& info) { return std::string(info.param.name); });

// The response file of a small session, byte for byte: prompt lines,
// markers with their help labels and the answers as recorded (the refused
// zone number is not recorded; the name of a file asked for is recorded
// once it is open, the name typed again at opnfil's own prompt).
TEST_F(DatinTest, ResponseFileOfASessionByteForByte) {
    write_file("pltrk.hlp", "help of the tests\n");
    write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
    keyboard("y\n3 1.5\n1\n1\nwrong.loc\nstart.loc\n1\n1\ny\n1\n2\n2\nn\n");
    start_run({"i"}, 0);
    Arrays arrays(1);
    RunOptions o;
    ASSERT_FALSE(run(arrays, o));
    EXPECT_EQ(o.stop_time, 4.5f);
    EXPECT_EQ(o.stop_zone, 2);
    EXPECT_EQ(o.endpoint_filter, 1);
    platform::units().close_all();
    EXPECT_EQ(read_file("pltrk.rsp"),
              "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n"
              "* DO YOU WANT TO STOP COMPUTING PATHS AFTER A SPECIFIED LENGTH OF TIME ?\n"
              "@RESPONSE: HELP LABEL = 2.1.41\n"
              "y\n"
              "* ENTER: MAXIMUM TRACKING TIME & TIME UNITS CONVERSION FACTOR\n"
              "@RESPONSE: HELP LABEL = 2.1.30\n"
              "3 1.5\n"
              "* SELECT THE OUTPUT MODE:\n"
              "*     1 = ENDPOINTS\n"
              "*     2 = PATHLINE\n"
              "*     3 = TIME SERIES\n"
              "@RESPONSE: HELP LABEL = 2.1.6\n"
              "1\n"
              "* HOW ARE STARTING LOCATIONS TO BE ENTERED?\n"
              "*     1 = FROM AN EXISTING DATA FILE\n"
              "*     2 = ARRAYS OF PARTICLES WILL BE GENERATED INTERNALLY\n"
              "@RESPONSE: HELP LABEL = 2.1.9\n"
              "1\n"
              "* ENTER NAME OF DATA FILE CONTAINING STARTING LOCATIONS:\n"
              "@RESPONSE: HELP LABEL = 2.1.39\n"
              "start.loc\n"
              "* IN WHICH DIRECTION SHOULD PARTICLES BE TRACKED?\n"
              "*     1 = FORWARD IN THE DIRECTION OF FLOW\n"
              "*     2 = BACKWARDS TOWARD RECHARGE LOCATIONS\n"
              "@RESPONSE: HELP LABEL = 2.1.10\n"
              "1\n"
              "* HOW SHOULD PARTICLES BE TREATED WHEN THEY ENTER CELLS WITH INTERNAL SINKS ?\n"
              "*     1 = PASS THROUGH WEAK SINK CELLS\n"
              "*     2 = STOP AT WEAK SINK CELLS\n"
              "*     3 = STOP AT WEAK SINK CELLS THAT EXCEED A SPECIFIED STRENGTH\n"
              "@RESPONSE: HELP LABEL = 2.1.11\n"
              "1\n"
              "* DO YOU WANT TO STOP PARTICLES WHENEVER THEY ENTER ONE SPECIFIC ZONE ?\n"
              "@RESPONSE: HELP LABEL = 2.1.45\n"
              "y\n"
              "* ENTER THE ZONE NUMBER (MUST BE > 1):\n"
              "@RESPONSE: HELP LABEL = 2.1.12\n"
              "2\n"
              "* SPECIFY WHICH ENDPOINTS TO RECORD:\n"
              "*    1 = ENDPOINT DATA RECORDED FOR ALL PARTICLES\n"
              "*    2 = ENDPOINT DATA RECORDED ONLY FOR PARTICLES\n"
              "*         TERMINATING IN ZONE   2\n"
              "@RESPONSE: HELP LABEL = 2.1.13\n"
              "2\n"
              "* DO YOU WANT TO CHANGE ANY OF THE ZONE CODES IN THE IBOUND ARRAY ?\n"
              "@RESPONSE: HELP LABEL = 2.1.54\n"
              "n\n");
}

}  // namespace
}  // namespace datin_test
