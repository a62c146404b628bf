// The time-series point coverage: one point per TIME-SERIES record, the
// five attribute tables per point, the per-time-point summary and the
// failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "partcov2/partcov2_fixture.hpp"

namespace {

using partcov2::ParticleCoverageTest;

class TimeSeriesTest : public ParticleCoverageTest {
protected:
    int run(int maxpts = 10, int unit = particle_unit) {
        if (atrb.size() < static_cast<std::size_t>(maxpts) * maxatb) table(maxpts);
        return converter::peltim(lu, "ts.txt", unit, "tims", maxatb, 30, maxpts, nlay, nrow, ncol, delx, covpmr,
                                 ibound, atrb);
    }
    // (time point, particle, x, y, z, t, column, row, layer); local z 0.5,
    // cumulative time step 4.
    struct R {
        int point, particle;
        float x, y, z, t;
        int j, i, k;
    };
    void series(const std::vector<R>& recs, int format = 0, const std::string& title = "PELTRAK Version 3.00") {
        particle_file("ts.txt", format, title, 250.0f, [&] {
            for (const R& r : recs)
                tracker::writts(particle_unit, format < 0 ? 0 : format, r.point, r.particle, r.j, r.i, r.k, r.x,
                                r.y, r.z, 0.5f, r.t, 4, nrow, ncol);
        });
    }
};

TEST_F(TimeSeriesTest, Dump) {
    covpmr[6 - 1] = 100.0f;
    covpmr[7 - 1] = 200.0f;
    ibound = {1, 2, 3, 4, 5, 6};
    series({{0, 1, 5, 15, 4, 0, 1, 1, 1},
            {0, 2, 15, 5, 3, 0, 2, 2, 1},
            {1, 1, 15, 15, 3, 10, 2, 1, 1},
            {1, 2, 15, 5, 3, 10, 2, 2, 1},
            {1, 3, 25, 5, 1, 10, 3, 2, 1},
            {2, 1, 25, 15, 2, 20, 3, 1, 1}});
    EXPECT_EQ(run(), 0) << screen.str();
    for (const char* f : {"points", "start", "last", "present", "final", "cum", "arccmd", "finalitems"})
        std::cout << "==== " << f << "\n" << file(f);
    std::cout << "==== screen\n" << screen.str() << "==== listing\n" << listing();
}

}  // namespace
