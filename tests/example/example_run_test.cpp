// The bundled example run as its README tells: `peltrak example.rsp` in a
// folder that the generator filled, replaying every answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "examples/generator/example_model.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/run/program.hpp"

namespace {

namespace ex = example_model;
using testing_support::read_file;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

class ExampleRunTest : public testing_support::TempDirTest {
protected:
    // Every call of the program makes a run of its own.
    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen_);
        platform::units().attach_keyboard(&keyboard_);  // nothing may be asked
    }
    void TearDown() override {
        TempDirTest::TearDown();
        platform::units().attach_screen(nullptr);
        platform::units().attach_keyboard(nullptr);
    }

    // Runs the program on the variant's response file; returns the exit
    // status.
    int run(ex::Variant v) {
        ex::write_example(dir(), v);
        char program[] = "peltrak";
        char response[] = "example.rsp";
        char* argv[] = {program, response, nullptr};
        const int status = platform::run_program(tracker::peltrak_program, 2, argv);
        summary_ = read_file("summary.pel");
        return status;
    }
    // The counts of the water-balance report lines ("n CELLS HAD ERRORS >").
    std::vector<int> balance_counts() const {
        std::vector<int> counts;
        for (const std::string& line : lines_of(summary_)) {
            const auto at = line.find(" CELLS HAD ERRORS >");
            if (at == std::string::npos) continue;
            counts.push_back(std::stoi(words_of(line.substr(0, at)).back()));
        }
        return counts;
    }

    // Every particle of the ENDPOINT file stopped (status code 1) in the
    // eastern constant-head column or in the well cell; returns how many
    // ended in the well cell.
    int check_endpoints(std::size_t particles, int well_particle) const {
        const std::vector<std::string> lines = lines_of(read_file("endpoint.txt"));
        EXPECT_EQ(lines.size(), particles + 1);
        if (lines.empty()) return 0;
        EXPECT_EQ(lines[0].rfind("@ [ PELTRAK", 0), 0u);
        int at_well = 0;
        for (std::size_t n = 1; n < lines.size(); ++n) {
            const std::vector<std::string> w = words_of(lines[n]);
            EXPECT_EQ(w.size(), 19u) << lines[n];
            if (w.size() != 19u) continue;
            const int j = std::stoi(w[1]), i = std::stoi(w[2]), k = std::stoi(w[3]);
            const int ipcode = std::stoi(w[17]);
            EXPECT_EQ(ipcode % 10, 1) << "particle " << n;
            const bool well = j == ex::well_col && i == ex::well_row && k == ex::well_layer;
            EXPECT_TRUE(well || j == ex::ncol) << "particle " << n << " ends in " << j << " " << i << " " << k;
            if (well) ++at_well;
            if (static_cast<int>(n) == well_particle) {
                EXPECT_TRUE(well) << "particle " << n;
            }
        }
        return at_well;
    }

    std::string summary_;

private:
    std::ostringstream screen_;
    std::istringstream keyboard_;
};

TEST_F(ExampleRunTest, SteadyExampleRunsUnattended) {
    const int status = run(ex::Variant::steady);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(balance_counts(), std::vector<int>{0});
    EXPECT_NE(summary_.find("      14 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF      14"), std::string::npos);
    EXPECT_NE(summary_.find("       0 PARTICLES REMAIN ACTIVE"), std::string::npos);
    EXPECT_NE(summary_.find("PARTICLE TERMINATION INFORMATION"), std::string::npos);
    // Particle 12 starts in layer 2 of row 5 right at the western boundary,
    // on the well's row: it is drawn into the well.
    EXPECT_GE(check_endpoints(14, 12), 1);
    EXPECT_EQ(read_file("pathline.txt").rfind("@ [ PELTRAK", 0), 0u);
}

TEST_F(ExampleRunTest, TransientExampleRunsUnattended) {
    const int status = run(ex::Variant::transient);
    EXPECT_EQ(status, 0);
    // One balance report per stored step: two steps of period 1, three of
    // period 2.
    EXPECT_EQ(balance_counts(), std::vector<int>(5, 0));
    EXPECT_NE(summary_.find("      30 PARTICLES ACCOUNTED FOR OUT OF A TOTAL OF      30"), std::string::npos);
    check_endpoints(30, 0);
    // The composite budget file: records of 4 x 16 bytes; per stored step a
    // header and 142 data records (the six arrays of 2 layers x 10 rows, one
    // more row per layer in QY, one more layer in QZ, and the 10 rows of the
    // layer-1 heads); five steps and record 1: 64 x (143 x 5 + 1) = 45824.
    EXPECT_EQ(std::filesystem::file_size("example.cbf"), 45824u);
}

}  // namespace
