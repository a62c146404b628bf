// Whole runs of the converter for the pathline and endpoint options.
#include <filesystem>
#include <string>

#include "converter/run/main_program.hpp"
#include "particle_files_fixture.hpp"

namespace particle_files_testing {
namespace {

namespace fs = std::filesystem;

// 2 layers, 1 row, 2 columns of 10 by 10 cells, one steady stress period.
class KorvelinRunTest : public ParticleFilesTest {
protected:
    void SetUp() override {
        ParticleFilesTest::SetUp();
        platform::units().close(lu);  // the program opens its own listing
        // After the grid sizes come the cell widths of 10 in both directions, then the top at 100
        // and the layer bottoms at 50 and 0, which makes two layers 50 thick.
        testing_support::write_file("model.dis", "2 1 2 1 4 2\n0 0\nCONSTANT 10\nCONSTANT 10\nCONSTANT 100\n"
                                                 "CONSTANT 50\nCONSTANT 0\n");
        testing_support::write_file("model.bas", "FREE\nCONSTANT 1\nCONSTANT 1\n-999\n");
        // Both particle files are listed in every run although each test writes only one of them,
        // so the option that is not chosen must not need its file.
        testing_support::write_file("names.nam", "DIS 11 model.dis\nBAS6 12 model.bas\nPATHLINE 30 run.path\n"
                                                 "ENDPOINT 31 run.end\n");
    }
    // Writes the 16 answers of a run, one to a line and found by their position. Each value is
    // right-justified in 15 columns before a label, so a value must not be longer than that.
    void parameters(const std::string& mode, const std::string& option) {
        std::string p;
        for (const std::string& v : {mode, option, std::string("1"), std::string("1"), std::string("0"),
                                    std::string("0"), std::string("0"), std::string("1"), std::string("12"),
                                    std::string("0"), std::string("0"), std::string("0"), std::string("0"),
                                    std::string("0"), std::string("-999"), std::string("0")})
            p += std::string(15 - v.size(), ' ') + v + " label\n";
        testing_support::write_file("params.txt", p);
        // The program gets no arguments in run(), so it takes the coverage name, name file and
        // parameter file from arccmd. A successful run later replaces this same file with the
        // command script.
        testing_support::write_file("arccmd", "  plume names.nam params.txt\n");
    }
    int run() {
        // The program ends by a stop, which is caught here so that the test process survives. A
        // result of -1 means that it returned without one.
        const auto stop = testing_support::catch_stop([] { converter::korvelin_program(0, nullptr); });
        // Closing the units completes the output files before the tests read them from disk.
        platform::units().close_all();
        return stop ? stop->status() : -1;
    }
};

TEST_F(KorvelinRunTest, PathlineOptionWritesTheCoverage) {
    parameters("1", "1");
    particle_file("run.path", 0, 0.0f, [](int u) {
        // Two positions of particle 5 form one segment from x 2 to x 12. With a row width of 10, y
        // 5 is written as 5 - 10 = -5.
        tracker::writpl({u, 0, 1, 2}, 5, {1, 1, 1, 2.0f, 5.0f, 0.5f, 75.0f}, 0.0f, 1);
        tracker::writpl({u, 0, 1, 2}, 5, {2, 1, 1, 12.0f, 5.0f, 0.5f, 75.0f}, 4.0f, 1);
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(testing_support::read_file("arcs"),
              "         5\n        2.0000000000,       -5.0000000000\n"
              "       12.0000000000,       -5.0000000000\nEND\nEND\n");
    EXPECT_TRUE(fs::exists("arccmd"));
    // The existence of arccmd proves little, because parameters() has already created it. Only the
    // new first line shows that the script was written.
    EXPECT_EQ(testing_support::read_file("arccmd").substr(0, 13), "create plume\n");
    EXPECT_NE(screen.str().find("      .         1 number of pathline segments generated \n"), std::string::npos)
        << screen.str();
    EXPECT_EQ(screen.str().find("Abnormal"), std::string::npos);
}

TEST_F(KorvelinRunTest, EndpointOptionWritesThePoints) {
    parameters("2", "2");
    particle_file("run.end", 0, 0.0f, [](int u) {
        // The start layer is 1 because this grid has only two layers. The expected point is the
        // final position, x 15, and not the start at x 3.
        tracker::writep({u, 0, 1, 2},
                        {1, {2, 1, 2, 15.0f, 5.0f, 0.75f, 4.0f}, 3.0f,
                         {1, 1, 1, 3.0f, 5.0f, 0.25f}, 1, 1, 41, 2.0f});
    });
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(testing_support::read_file("points"), "         1,       15.0000000000,       -5.0000000000\nEND\n");
    EXPECT_EQ(testing_support::read_file("arccmd").substr(0, 13), "create plume\n");
    EXPECT_EQ(screen.str().find("Abnormal"), std::string::npos) << screen.str();
}

// A particle number beyond the table ends the whole run abnormally; the
// command script is removed.
TEST_F(KorvelinRunTest, ParticleBeyondTheTableEndsTheRun) {
    parameters("1", "1");
    particle_file("run.path", 0, 0.0f, [](int u) {
        // Particle 100001 is one more than the table's 100000 rows.
        tracker::writpl({u, 0, 1, 2}, 100001, {1, 1, 1, 2.0f, 5.0f, 0.5f, 75.0f}, 0.0f, 1);
    });
    // The status is 0 even for this abnormal end, so the outcome has to be judged from the console
    // text and the missing script.
    EXPECT_EQ(run(), 0);
    EXPECT_NE(screen.str().find(" Exceed maximum number of arcs >     100000\n"), std::string::npos);
    EXPECT_NE(screen.str().find(" Abnormal Termination of Korvelin_Program\n"), std::string::npos);
    EXPECT_FALSE(fs::exists("arccmd"));
}

}  // namespace
}  // namespace particle_files_testing
