// The endpoint point coverage from ENDPOINT files written by the tracker.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/particles/coverages.hpp"
#include "partcov_fixture.hpp"

namespace partcov {
namespace {

// Grid of 3 layers, 1 row, 2 columns, cells 10 by 10 (YLEN 10).
class EndpointTest : public PartCovTest {
protected:
    int nlay = 3, nrow = 1, ncol = 2;
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    std::vector<float> delx{10.0f, 10.0f, 10.0f};
    std::vector<std::int32_t> ibound = std::vector<std::int32_t>(6, 1);

    void SetUp() override {
        PartCovTest::SetUp();
        covpmr[1 - 1] = 2.0f;  // final points
        covpmr[3 - 1] = 1.0f;
        covpmr[4 - 1] = 1.0f;
    }
    int run(int unit = file_unit) {
        return converter::pelend(lu, "end.txt", unit, "ends", 30, nlay, nrow, ncol, delx, covpmr, ibound);
    }
};

// A particle that moves 12 in x and rises from layer 3 at local z 0.25 to
// layer 2 at local z 0.75 in a travel time of 1; one whose time equals its
// release time; one never released.
void three_endpoints(int u, int format) {
    tracker::writep(u, format, 1, 2, 1, 2, 15.0f, 5.0f, 0.75f, 4.0f, 3.0f, 3.0f, 5.0f, 0.25f, 1, 1, 3, 1, 1, 41,
                    2.0f, 1, 2);
    tracker::writep(u, format, 2, 1, 1, 1, 2.0f, 6.0f, 0.5f, 9.0f, -4.0f, 2.0f, 6.0f, 0.5f, 1, 1, 1, 3, 2, 123,
                    4.0f, 1, 2);
    tracker::writep(u, format, 1, 1, 1, 1, 1.0f, 1.0f, 0.5f, 9.0f, 0.0f, 1.0f, 1.0f, 0.5f, 1, 1, 1, 1, 0, -2,
                    0.0f, 1, 2);
}

TEST_F(EndpointTest, Dump) {
    particle_file("end.txt", 0, 10.0f, [](int u) { three_endpoints(u, 0); });
    EXPECT_EQ(run(), 0);
    for (const char* f : {"start", "final", "points", "arccmd", "startitems", "finalitems"})
        std::cout << "=== " << f << "\n" << file(f);
    std::cout << "=== screen\n" << screen.str() << "=== listing\n" << listing();
}

}  // namespace
}  // namespace partcov
