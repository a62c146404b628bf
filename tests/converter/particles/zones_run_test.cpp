// A whole run of the converter for the zones-of-transport option: the
// ENDPOINT record of a particle that stops is merged into the time series
// and sets a vertex of the zone.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "converter/run/main_program.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;

class ZotRunTest : public testing_support::TempDirTest {
protected:
    std::ostringstream screen;
    std::istringstream keyboard;
    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen);
        platform::units().attach_keyboard(&keyboard);
    }
    void TearDown() override {
        platform::units().attach_screen(nullptr);
        platform::units().attach_keyboard(nullptr);
        TempDirTest::TearDown();
    }
    int run() {
        const auto stop = testing_support::catch_stop([] { converter::korvelin_program(0, nullptr); });
        platform::units().close_all();
        return stop ? stop->status() : -1;
    }
};

// 2 layers, 1 row, 2 columns of 10 by 10 cells (YLEN 10).  Particles 1
// and 2 are released at (5, 5); particle 1 moves east, particle 2 stops at
// time 15 three units south of its release and drops out of the time
// points: it joins time point 2 when time point 3 begins.
TEST_F(ZotRunTest, StoppedParticleSetsAVertexOfItsTimePoint) {
    testing_support::write_file("model.dis", "2 1 2 1 4 2\n0 0\nCONSTANT 10\nCONSTANT 10\nCONSTANT 100\n"
                                             "CONSTANT 50\nCONSTANT 0\n");
    testing_support::write_file("model.bas", "FREE\nCONSTANT 1\nCONSTANT 1\n-999\n");
    testing_support::write_file("names.nam", "DIS 11 model.dis\nBAS6 12 model.bas\nTIME-SERIES 30 run.ts\n"
                                             "ENDPOINT 31 run.end\n");
    std::string p;
    for (const std::string v : {"0", "4", "1", "1", "0", "0", "0", "1", "12", "0", "0", "0", "0", "4", "-999", "0"})
        p += std::string(15 - v.size(), ' ') + v + " label\n";
    testing_support::write_file("params.txt", p);
    testing_support::write_file("arccmd", "  plume names.nam params.txt\n");
    const std::string header = "@ [ PELTRAK Version 3.00  (TREF=   0.000000E+00 ) ]\n";
    testing_support::write_file("run.end", header +
                                               "1 2 1 1 18.0 5.0 75.0 0.5 30.0 5.0 5.0 0.5 1 1 1 1 1 0 0.0\n"
                                               "1 1 1 1 5.0 2.0 75.0 0.5 15.0 5.0 5.0 0.5 1 1 1 1 1 0 0.0\n");
    testing_support::write_file("run.ts", header +
                                              "0 1 1 1 1 5 5 75 0.5 0 1\n0 2 1 1 1 5 5 75 0.5 0 1\n"
                                              "1 1 1 1 1 8 5 75 0.5 10 2\n1 2 1 1 1 5 5 75 0.5 10 2\n"
                                              "2 1 2 1 1 15 5 75 0.5 20 3\n3 1 2 1 1 18 5 75 0.5 30 4\n");
    ASSERT_EQ(run(), 0) << screen.str();
    EXPECT_EQ(screen.str().find("Abnormal"), std::string::npos) << screen.str();
    EXPECT_NE(screen.str().find("      .Processing particles from Time-Series file comtimend on unit number   30"),
              std::string::npos);
    EXPECT_NE(testing_support::read_file("comtimend")
                  .find("   2       2    1    1    1  0.50000E+01  0.20000E+01  0.75000E+02  0.50000E+00  0.15000E+02"
                        "       1\n   3       1"),
              std::string::npos);
    // Time point 1: particle 1 three east (sector 1); time point 2:
    // particle 1 ten east and the stopped particle 2 three south (sector
    // 2); time point 3: particle 1 thirteen east.
    EXPECT_EQ(testing_support::read_file("zotatr"), "         3,         3,\n         2,         2,\n"
                                                    "         1,         1,\n");
    const std::string points = testing_support::read_file("timpnts");
    EXPECT_EQ(points.substr(0, 11), "         1,");
    EXPECT_NE(points.find("\n         2,"), std::string::npos);
    EXPECT_TRUE(fs::exists("zotpoly"));
    EXPECT_TRUE(testing_support::read_file("arccmd").starts_with("create plume\ngenerate plume zotpoly polygons\n"));
}

}  // namespace
