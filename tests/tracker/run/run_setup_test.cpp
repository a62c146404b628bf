// The rest of the set-up around the dialogue: particle output files and
// their default names, package first lines, the reference time and its
// listing lines, the scratch-file record length, the checks of values that
// would index outside the grid, and a run with the engine's own
// starting-location reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "datin_fixture.hpp"

namespace datin_test {
namespace {

using testing_support::read_file;
using testing_support::write_file;
using tracker::Deferred;
using tracker::RunOptions;

// Answers of a steady run after question 1: output mode `mode` (1 to 3),
// the named starting-locations file, forward, pass through, no stop zone.
std::string steady_answers(int mode) {
    std::string s = "n\n" + std::to_string(mode) + "\n";
    if (mode == 2) s += "n\n";
    if (mode == 3) s += "1\n1 1\n0\n";
    return s + "1\n1\n1\nn\n";
}

TEST(ParticleFileNames, DefaultNamesByFormat) {
    using tracker::particle_file_default_name;
    EXPECT_EQ(particle_file_default_name(tracker::ft_endpoint, 0), "endpoint");
    EXPECT_EQ(particle_file_default_name(tracker::ft_pathline, 1), "pathline");
    EXPECT_EQ(particle_file_default_name(tracker::ft_timeseries, 0), "timesers");
    EXPECT_EQ(particle_file_default_name(tracker::ft_endpoint, 2), "endpoint.bin");
    EXPECT_EQ(particle_file_default_name(tracker::ft_pathline, 2), "pathline.bin");
    EXPECT_EQ(particle_file_default_name(tracker::ft_timeseries, 2), "timesers.bin");
}

// The files opened per output mode and format, their forms and units; a name
// given in the name file wins in every format.
TEST_F(DatinTest, ParticleOutputFilesByModeAndFormat) {
    struct Case {
        const char* options;
        int mode;
        std::vector<std::pair<Deferred, std::string>> names;
        int format;
        std::vector<std::pair<int, std::string>> open;  // unit, file
        std::vector<int> closed;
    };
    const std::vector<Case> cases{
        {"none", 1, {}, 0, {{endpoint_unit, "endpoint"}}, {pathline_unit, series_unit}},
        {"compact", 2, {}, 1, {{endpoint_unit, "endpoint"}, {pathline_unit, "pathline"}},
         {series_unit}},
        {"Binary compact", 3, {}, 2,
         {{endpoint_unit, "endpoint.bin"}, {series_unit, "timesers.bin"}}, {pathline_unit}},
        {"BINARY", 2, {{Deferred::endpoint, "my.end"}, {Deferred::pathline, "my.path"}}, 2,
         {{endpoint_unit, "my.end"}, {pathline_unit, "my.path"}}, {series_unit}},
        {"none", 3, {{Deferred::timeseries, "my.ts"}}, 0,
         {{endpoint_unit, "endpoint"}, {series_unit, "my.ts"}}, {pathline_unit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " mode " + std::to_string(c.mode));
        write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
        auto names = c.names;
        names.push_back({Deferred::locations, "start.loc"});
        keyboard(steady_answers(c.mode));
        start_run({"i"}, 0, c.options, names);
        Arrays arrays(1);
        RunOptions o;
        ASSERT_FALSE(run(arrays, o));
        EXPECT_EQ(o.particle_format, c.format);
        auto& u = platform::units();
        for (const auto& [unit, file] : c.open) {
            const platform::Inquiry q = u.inquire(unit);
            ASSERT_TRUE(q.exists) << unit;
            EXPECT_EQ(std::filesystem::path(q.name).filename(), file);
            EXPECT_EQ(q.form, c.format == 2 ? platform::Form::unformatted
                                            : platform::Form::formatted);
        }
        for (int unit : c.closed) EXPECT_FALSE(u.is_connected(unit)) << unit;
    }
}

// Package first lines: the options kept in idat2 and the stream control
// values, each file left after its first line.
TEST_F(DatinTest, PackageFirstLines) {
    write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
    write_file("p.rch", "3 50 2\nsecond rch\n");
    write_file("p.evt", "1,60,4 extra words\nsecond evt\n");
    write_file("p.wel", "4 51\nsecond wel\n");
    write_file("p.riv", "2\nsecond riv\n");
    write_file("p.str", "5 2 1 0 1 86400. 40\nsecond str\n");
    keyboard(steady_answers(1));
    start_run({"i"}, 0, "none", {{Deferred::locations, "start.loc"}});
    tracker::Iunit iu{};
    const std::vector<std::tuple<tracker::FileType, int, const char*>> files{
        {tracker::ft_rch, 11, "p.rch"}, {tracker::ft_evt, 12, "p.evt"},
        {tracker::ft_wel, 13, "p.wel"}, {tracker::ft_riv, 14, "p.riv"},
        {tracker::ft_str, 15, "p.str"}};
    for (const auto& [type, unit, name] : files) {
        iu[type] = unit;
        open_text(unit, name, platform::Status::old_file);
    }
    Arrays arrays(1);
    RunOptions o;
    ASSERT_FALSE(run(arrays, o, iu));
    // RCH face option, EVT face option, RCH option, EVT option.
    EXPECT_EQ(run_->idat2.values, (std::array<int, 4>{2, 4, 3, 1}));
    EXPECT_EQ(arrays.str, (std::vector<float>{0, 0, 0, 0, 2, 1, 0, 1}));
    for (const auto& [type, unit, name] : files)
        EXPECT_EQ(platform::units().read_line(unit).substr(0, 7), "second ") << name;
}

// A package file without a first line is a runtime-error report.
TEST_F(DatinTest, EmptyPackageFileStops) {
    write_file("p.rch", "");
    keyboard(steady_answers(1));
    start_run({"i"}, 0);
    tracker::Iunit iu{};
    iu[tracker::ft_rch] = 11;
    open_text(11, "p.rch", platform::Status::old_file);
    Arrays arrays(1);
    RunOptions o;
    const auto stop = run(arrays, o, iu);
    ASSERT_TRUE(stop);
    EXPECT_NE(stop->status(), 0);
    EXPECT_NE(stop->message().find("p.rch"), std::string::npos) << stop->message();
    EXPECT_TRUE(log.empty());
}

std::string reference_lines(const std::string& listing) {
    const auto at = listing.find(" \n REFERENCE TIME DATA:");
    return at == std::string::npos ? std::string() : listing.substr(at);
}

// The reference time by step or by value, with its listing lines.
TEST_F(DatinTest, ReferenceTimeAndItsListingLines) {
    struct Case {
        std::string answers;  // up to the stop-time question
        int kper, kstp;
        float relative, tref;
        std::string lines;
    };
    const std::vector<Case> cases{
        {"1\n2 1\n0.5\n", 2, 1, 0.5f, 112.5f,
         " \n REFERENCE TIME DATA:\n     STRESS PERIOD =   2\n     TIME STEP =   1\n"
         "     RELATIVE TIME WITHIN TIME STEP = 0.50000\n"
         "     ABSOLUTE REFERENCE TIME =   0.11250E+03\n \n"},
        // 53 x 2 = 106 lies in step 2 of period 1 (105 to 110).
        {"2\n53 2\n", 1, 2, 0.2f, 106.0f,
         " \n REFERENCE TIME DATA:\n     STRESS PERIOD =   1\n     TIME STEP =   2\n"
         "     RELATIVE TIME WITHIN TIME STEP = 0.20000\n"
         "     ABSOLUTE REFERENCE TIME =   0.10600E+03\n \n"},
        // The simulation start lies in the first step at relative time 0.
        {"2\n100 1\n", 1, 1, 0.0f, 100.0f,
         " \n REFERENCE TIME DATA:\n     STRESS PERIOD =   1\n     TIME STEP =   1\n"
         "     RELATIVE TIME WITHIN TIME STEP = 0.00000\n"
         "     ABSOLUTE REFERENCE TIME =   0.10000E+03\n \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        keyboard(c.answers + "n\n2\n1\n1\n1\n1\nn\n");
        start_run({"i"}, 2, "none",
                  {{Deferred::cbf, "old.cbf"}, {Deferred::locations, "start.loc"}});
        write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
        Arrays arrays(2);
        RunOptions o;
        ASSERT_FALSE(run(arrays, o));
        EXPECT_EQ(o.ref_kper, c.kper);
        EXPECT_EQ(o.ref_kstp, c.kstp);
        EXPECT_FLOAT_EQ(o.ref_relative, c.relative);
        EXPECT_FLOAT_EQ(o.tref, c.tref);
        platform::units().close(listing_unit);
        const std::string lines = reference_lines(read_file("summary.pel"));
        EXPECT_EQ(lines.substr(0, c.lines.size()), c.lines);
    }
}

// A reference time outside the simulated time stops the run before the
// flows are loaded.
TEST_F(DatinTest, ReferenceTimeOutOfRangeStops) {
    for (const char* value : {"99.5 1", "130.5 1"}) {
        SCOPED_TRACE(value);
        keyboard(std::string("2\n") + value + "\nn\n2\n1\n2\nn\n1\n1\nn\n");
        start_run({"i"}, 2, "none", {{Deferred::cbf, "old.cbf"}});
        Arrays arrays(2);
        RunOptions o;
        const auto stop = run(arrays, o);
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_NE(screen().find("SPECIFIED STARTING TIME IS OUT OF RANGE. STOP. \n"),
                  std::string::npos);
        platform::units().close(listing_unit);
        EXPECT_NE(read_file("summary.pel").find("SPECIFIED STARTING TIME IS OUT OF RANGE. STOP. \n"),
                  std::string::npos);
        EXPECT_TRUE(log.empty());
    }
}

// A record-length unit that does not divide 24 stops the run; 4 does.
TEST_F(DatinTest, ScratchRecordLengthUnit) {
    for (int irecl : {5, 0, 4}) {
        SCOPED_TRACE(irecl);
        write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
        keyboard(steady_answers(1));
        start_run({"i"}, 0, "none", {{Deferred::locations, "start.loc"}});
        run_->idat1.irecl = irecl;
        Arrays arrays(1);
        RunOptions o;
        const auto stop = run(arrays, o);
        platform::units().close(listing_unit);
        if (irecl == 4) {
            EXPECT_FALSE(stop);
            continue;
        }
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_NE(read_file("summary.pel").find("RECORD LENGTH NOT EQUAL TO EVEN MULTIPLE OF 2. STOP.\n"),
                  std::string::npos);
        EXPECT_EQ(log, std::vector<std::string>{"flows 1 1 1 [] zone1=1"});
    }
}

// Weak-sink strength: 1.0 and more is capped at 0.99, smaller values stay,
// a value above 1 is refused by the limit and asked again.
TEST_F(DatinTest, WeakSinkStrength) {
    const std::vector<std::pair<std::string, float>> cases{
        {"0.5\n", 0.5f}, {"0.99\n", 0.99f}, {"1.0\n", 0.99f}, {"1.5\n0.3\n", 0.3f}, {"0\n", 0.0f}};
    for (const auto& [typed, strength] : cases) {
        SCOPED_TRACE(typed);
        write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
        keyboard("n\n1\n1\n1\n3\n" + typed + "n\n");
        start_run({"i"}, 0, "none", {{Deferred::locations, "start.loc"}});
        Arrays arrays(1);
        RunOptions o;
        ASSERT_FALSE(run(arrays, o));
        EXPECT_EQ(o.weak_sink_option, 2);
        EXPECT_EQ(o.weak_sink_strength, strength);
    }
}

// Keyboard values that would index outside the grid are asked again with a
// message; the refused answers never reach the zone array.
TEST_F(DatinTest, KeyboardValuesOutsideTheGridAreAskedAgain) {
    write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
    keyboard("0\n3\n1\n0 1\n1 -2\n1 1\n0\nn\n2\n1\n1\n1\n1\ny\n2\n2\ny\n"
             "2\n1 3 1\n1 1 0\n2 1 2\n5\n"
             "y\n3\n4 1 1 1 1 1\n1 3 3 3 1 1\n1 3 1 2 -1 1\n1 0 2 2 2 0\n6\n"
             "y\n1\n3\n1\n0\n4\nn\n");
    start_run({"i"}, 2, "none", {{Deferred::cbf, "old.cbf"}, {Deferred::locations, "start.loc"}});
    Arrays arrays(2);
    RunOptions o;
    const auto stop = run(arrays, o);
    ASSERT_FALSE(stop) << stop->message() << screen();
    EXPECT_EQ(o.ref_kper, 1);
    EXPECT_EQ(o.ref_kstp, 1);
    // (2,1,2) became 5; row 2 of layer 2, the box of columns 1 to 3 (a
    // maximum of 0 means the grid size), became 6; layer 1 became 4 where
    // its code was not 0.
    EXPECT_EQ(arrays.zone, (std::vector<std::int32_t>{4, 4, 0, 4, 4, 4, 2, 5, 2, 6, 6, 6}));
    const std::string s = screen();
    // Reference-time option, layer number and zone code outside their
    // limits are asked again by the question itself.
    EXPECT_NE(s.find(" Enter a value in the range      1 to      2\n"), std::string::npos);
    EXPECT_NE(s.find(" Enter a value > or ="), std::string::npos);
    for (const char* m : {" STRESS PERIOD = 0 IS BELOW 1. ENTER THE VALUES AGAIN:\n",
                          " TIME STEP = -2 IS BELOW 1. ENTER THE VALUES AGAIN:\n",
                          " I = 3 IS OUTSIDE THE GRID (1 TO 2). ENTER THE VALUES AGAIN:\n",
                          " K = 0 IS OUTSIDE THE GRID (1 TO 2). ENTER THE VALUES AGAIN:\n",
                          " MINIMUM J = 4 IS OUTSIDE THE GRID (1 TO 3). ENTER THE VALUES AGAIN:\n",
                          " MINIMUM I = 3 IS OUTSIDE THE GRID (1 TO 2). ENTER THE VALUES AGAIN:\n",
                          " MINIMUM K = -1 IS OUTSIDE THE GRID (1 TO 2). ENTER THE VALUES AGAIN:\n"})
        EXPECT_NE(s.find(m), std::string::npos) << m;
    EXPECT_NE(s.find("READING AND PROCESSING INPUT DATA...\n"), std::string::npos);
}

// Replayed values that would index outside the grid stop the run with the
// message on the screen and the listing.
TEST_F(DatinTest, ReplayedValuesOutsideTheGridStop) {
    struct Case {
        int nper;
        std::string answers;
        std::string message;
    };
    const std::string tail = "1\n1\n1\n1\ny\n2\n2\ny\n";
    const std::vector<Case> cases{
        {2, "1\n0 1\n", " STRESS PERIOD = 0 IS BELOW 1. RUN STOPPED."},
        {0, "n\n" + tail + "2\n4 1 1\n", " J = 4 IS OUTSIDE THE GRID (1 TO 3). RUN STOPPED."},
        {0, "n\n" + tail + "3\n1 3 0 3 1 1\n", " MINIMUM I = 0 IS OUTSIDE THE GRID (1 TO 2). RUN STOPPED."},
        {0, "n\n" + tail + "1\n3\n", "VALUE OUT OF SPECIFIED RANGE. STOP."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
        std::string rsp = "@[" + kTitle + "]\n";
        std::istringstream in(c.answers);
        for (std::string line; std::getline(in, line);) rsp += "@RESPONSE:\n" + line + "\n";
        write_file("pltrk.rsp", rsp);
        start_run({"pltrk.rsp"}, c.nper, "none",
                  {{Deferred::cbf, "old.cbf"}, {Deferred::locations, "start.loc"}});
        ASSERT_EQ(run_->dialogue.keyinp()(tracker::ki_interactive), 0);
        Arrays arrays(c.nper < 1 ? 1 : c.nper);
        const std::vector<std::int32_t> before = arrays.zone;
        RunOptions o;
        const auto stop = run(arrays, o);
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_NE(screen().find(c.message + "\n"), std::string::npos);
        platform::units().close(listing_unit);
        EXPECT_NE(read_file("summary.pel").find(c.message + "\n"), std::string::npos);
        // Nothing was changed before the stop (the dialogue stops before
        // the main data file is read).
        const std::vector<std::int32_t> read{1, 1, 0, 1, 1, 1, 2, 2, 2, 1, 1, 1};
        EXPECT_EQ(arrays.zone, c.nper == 0 ? read : before);
    }
}

// The maximum number of time points of a constant interval may not be
// below 0: asked again at the keyboard, a replayed one stops the run.
TEST_F(DatinTest, NegativeMaximumNumberOfTimePoints) {
    write_file("start.loc", "1 1 1 0.5 0.5 0.5 0 0 0 0.\n");
    const std::vector<std::pair<Deferred, std::string>> names{{Deferred::locations, "start.loc"}};
    {
        SCOPED_TRACE("keyboard");
        keyboard("n\n3\n1\n10 1\n-2\n4\n1\n1\n1\nn\n");
        start_run({"i"}, 0, "none", names);
        Arrays arrays(1);
        RunOptions o;
        const auto stop = run(arrays, o);
        ASSERT_FALSE(stop) << stop->message() << screen();
        EXPECT_EQ(o.tp_max, 4);
        EXPECT_NE(screen().find(" Enter a value > or ="), std::string::npos);
    }
    {
        SCOPED_TRACE("replay");
        platform::units().close_all();  // the response file of the keyboard run
        std::string rsp = "@[" + kTitle + "]\n";
        for (const char* answer : {"n", "3", "1", "10 1", "-2", "1", "1", "1", "n"})
            rsp += std::string("@RESPONSE:\n") + answer + "\n";
        write_file("pltrk.rsp", rsp);
        start_run({"pltrk.rsp"}, 0, "none", names);
        Arrays arrays(1);
        RunOptions o;
        const auto stop = run(arrays, o);
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_NE(screen().find("VALUE OUT OF SPECIFIED RANGE. STOP."), std::string::npos);
    }
}

}  // namespace
}  // namespace datin_test

namespace datin_test {
namespace {

// With the engine's own scratch records and starting-location reader: the
// particle of the starting-locations file is placed and its scratch record
// written.
TEST_F(DatinTest, EngineStartingLocationReader) {
    write_file("start.loc", "2 1 2 0.5 0.25 0.5 0 0 0 0.\n");
    keyboard(steady_answers(1));
    start_run({"i"}, 0, "none", {{Deferred::locations, "start.loc"}});
    Arrays arrays(1);
    tracker::RunArrays a = arrays.view({});
    tracker::ParticleScratch scratch;
    tracker::DatinServices s = tracker::standard_datin_services(scratch);
    s.load_flows = [](tracker::RunContext&, tracker::FlowModelArrays&, int, int, int,
                      std::string_view) {};
    RunOptions o;
    const auto stop = testing_support::catch_stop([&] { tracker::datin(*run_, a, o, s); });
    ASSERT_FALSE(stop) << stop->message() << screen();
    ASSERT_EQ(o.particle_count, 1);
    EXPECT_EQ(arrays.jp[0], 2);
    EXPECT_EQ(arrays.ip[0], 1);
    EXPECT_EQ(arrays.kp[0], 2);
    // Column 2 spans x 10 to 20; row 1 spans y 10 to 20.
    EXPECT_FLOAT_EQ(arrays.xp[0], 15.0f);
    EXPECT_FLOAT_EQ(arrays.yp[0], 12.5f);
    ASSERT_EQ(scratch.size(), 1u);
    const tracker::ParticleRecord r = scratch.read(1);
    EXPECT_FLOAT_EQ(r.x, 15.0f);
    EXPECT_FLOAT_EQ(r.y, 12.5f);
}

}  // namespace
}  // namespace datin_test
