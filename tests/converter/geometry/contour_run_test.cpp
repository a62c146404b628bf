// Whole runs of the converter for the contour option.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "converter/framework/converter_fixture.hpp"
#include "converter/run/main_program.hpp"
#include "converter/framework/master_array.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::write_file;

// Drives the converter's main program from input files to generated output and compares the result
// with positions worked out by hand. The fixture writes a small model, its name file and the
// contour values; parameters() adds the parameter file and the command line; run() executes the
// program and turns its stop into a status. A test that needs another model overwrites the input
// files, and calls parameters(), before run().
std::string v(const std::string& x, const std::string& y) {
    return std::string(20 - x.size(), ' ') + x + "," + std::string(20 - y.size(), ' ') + y + "\n";
}

// One layer of 3 rows and 4 columns of 10 by 10 cells, one steady stress
// period; the values to contour rise by 10 from column to column.
class ContourRunTest : public converter_testing::ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        write_file("model.dis", "1 3 4 1 4 2\n0\nCONSTANT 10\nCONSTANT 10\nCONSTANT 100\nCONSTANT 50\n");
        write_file("model.bas", "FREE\nCONSTANT 1\n-999\n");
        // heads.dat is named here but not written: the INTERNAL record in heads.ctl takes the
        // values from the lines that follow it in the same file.
        write_file("names.nam", "DIS 11 model.dis\nBAS6 12 model.bas\nCONTOUR-DATA 40 heads.dat\n"
                                "CONTOUR-CONTROL 41 heads.ctl\n");
        write_file("heads.ctl", "INTERNAL 1.0 (FREE) -1\n15 25 35 45\n15 25 35 45\n15 25 35 45\n");
    }
    void parameters(const std::string& orientation, const std::string& selection) {
        std::string p;
        // Position counts here, not the label: value 1 is the interval 10, value 9 the map scale
        // 12 that gives a horizontal scale of 1, value 10 the orientation, value 11 the selection,
        // and value 12 the code 3 for reading the array as a whole.
        for (const std::string& value : {std::string("10"), std::string("7"), std::string("1"), std::string("1"),
                                         std::string("0"), std::string("0"), std::string("0"), std::string("1"),
                                         std::string("12"), orientation, selection, std::string("3"),
                                         std::string("1"), std::string("1"), std::string("-999"),
                                         std::string("-888")})
            p += std::string(15 - value.size(), ' ') + value + " label\n";
        write_file("params.txt", p);
        // arccmd is input and output at once: the run takes its file names from this line, and a
        // map run leaves its generate commands in the same file.
        write_file("arccmd", "  heads names.nam params.txt\n");
    }
    int run() {
        const auto stop = testing_support::catch_stop([] { converter::korvelin_program(0, nullptr); });
        // The unit table outlives the stop, so units are closed here before a test reads the
        // output files.
        platform::units().close_all();
        // -1 means that the program returned without a stop, so expecting 0 also demands that a
        // stop was raised.
        return stop ? stop->status() : -1;
    }
};

TEST_F(ContourRunTest, MapViewOfOneLayerWritesTheLineCoverage) {
    parameters("4", "1");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen.str().find("Abnormal"), std::string::npos) << screen.str();
    std::string arcs;
    // Level 20 lies halfway between the column centres at 5 (value 15) and 15 (value 25), hence x
    // = 10; y is the negated row centre 5, 15 or 25.
    for (auto [id, x] : {std::pair{"        20", "10.0000000000"}, std::pair{"        30", "20.0000000000"},
                         std::pair{"        40", "30.0000000000"}})
        arcs += std::string(id) + "\n" + v(x, "-5.0000000000") + v(x, "-15.0000000000") + v(x, "-25.0000000000") +
                "END\n";
    EXPECT_EQ(read_file("conarcs"), arcs + "END\n");
    EXPECT_EQ(read_file("conitem"), "   20.00,\n   30.00,\n   40.00,\n");
    EXPECT_EQ(read_file("arccmd"),
              "kill heads\ncreate heads\ngenerate heads conarcs lines\nbuild heads lines\ntables conitems conitem\n"
              "joinitem heads.AAT conitem heads.AAT $recno heads-id link\n");
}

TEST_F(ContourRunTest, RowProfileDrawsOnTheNormalizedSection) {
    // Two layers: 100 to 50 and 50 to 0, so the mesh rows lie at the layer
    // middles 25 (layer 2) and 75 (layer 1); the datum is the lowest
    // elevation, 0, and both scales are 1.
    write_file("model.dis", "2 3 4 1 4 2\n0 0\nCONSTANT 10\nCONSTANT 10\nCONSTANT 100\nCONSTANT 50\nCONSTANT 0\n");
    write_file("model.bas", "FREE\nCONSTANT 1\nCONSTANT 1\n-999\n");
    std::string control = "INTERNAL 1.0 (FREE) -1\n";
    // Two layers of three rows follow a single control record, because dimension code 3 reads the
    // array as a whole.
    for (int row = 0; row < 6; ++row) control += "15 25 35 45\n";
    write_file("heads.ctl", control);
    parameters("1", "2");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(screen.str().find("Abnormal"), std::string::npos) << screen.str();
    std::string arcs;
    for (auto [id, x] : {std::pair{"        20", "10.0000000000"}, std::pair{"        30", "20.0000000000"},
                         std::pair{"        40", "30.0000000000"}})
        arcs += std::string(id) + "\n" + v(x, "25.0000000000") + v(x, "75.0000000000") + "END\n";
    EXPECT_EQ(read_file("conarcs"), arcs + "END\n");
    EXPECT_TRUE(fs::exists("arccrs"));
}

TEST_F(ContourRunTest, ParticlePathProfileIsRefusedAfterTheValuesAreRead) {
    parameters("3", "1");
    // The status is not asserted; the message and the absence of conarcs show the refusal.
    run();
    EXPECT_NE(screen.str().find(" .....No Vertical Particle Profile Contour coverage availble\n"), std::string::npos)
        << screen.str();
    EXPECT_FALSE(fs::exists("conarcs"));
}

}  // namespace
