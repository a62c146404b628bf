#pragma once
// A small grid and the particle files written by the tracker's own writers,
// for the particle path profile and the time-series point coverage.
//
// Grid: 1 layer (2 in some cases), 2 rows, 3 columns, every cell 10 by 10,
// so YLEN = 20; row 1 is the north row (global y 10 to 20).  The coverage
// parameters make the scales f = 12 / COVPMR(9) = 1 and fz = 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "converter/particles/coverages.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/engine/particle_files.hpp"

namespace profile_timeseries_testing {

class ParticleCoverageTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;
    static constexpr int particle_unit = 30;
    static constexpr int maxatb = 70;

    int nlay = 1, nrow = 2, ncol = 3;
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    std::vector<float> delx;
    std::vector<std::int32_t> ibound, rwcl;
    std::vector<float> zbot;
    std::vector<float> atrb;
    std::ostringstream screen;

    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen);
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
        covpmr[3 - 1] = 1.0f;   // x-y multiplier
        covpmr[4 - 1] = 1.0f;   // z multiplier
        covpmr[8 - 1] = 1.0f;   // vertical exaggeration
        covpmr[9 - 1] = 12.0f;  // map scale: f = 1
        grid(1, 2, 3);
    }
    void TearDown() override {
        platform::units().attach_screen(nullptr);
        TempDirTest::TearDown();
    }

    void grid(int layers, int rows, int cols) {
        nlay = layers;
        nrow = rows;
        ncol = cols;
        const std::size_t cells = static_cast<std::size_t>(rows * cols);
        delx.assign(cells < static_cast<std::size_t>(rows + cols) ? rows + cols : cells, 0.0f);
        for (int k = 0; k < rows + cols; ++k) delx[static_cast<std::size_t>(k)] = 10.0f;
        ibound.assign(cells * static_cast<std::size_t>(layers), 1);
        zbot.assign(cells * static_cast<std::size_t>(layers), 0.0f);
        rwcl.assign(2 * cells, 0);
    }
    void table(int maxpts) { atrb.assign(static_cast<std::size_t>(maxpts) * maxatb, 0.0f); }

    // Writes a particle file on the particle unit: header (unless
    // format < 0 means "no header line") and records by `body`.
    template <class Body>
    void particle_file(const std::string& name, int format, const std::string& title, float tref, Body body) {
        platform::OpenRequest rq;
        rq.name = name;
        rq.status = platform::Status::replace;
        platform::units().open(particle_unit, rq);
        if (format >= 0) tracker::filhdr(particle_unit, title, format, tref);
        body();
        platform::units().close(particle_unit);
    }

    std::string listing() {
        platform::units().close(lu);
        return testing_support::read_file("list.txt");
    }
    static std::string file(const std::string& name) { return testing_support::read_file(name); }
};

}  // namespace profile_timeseries_testing
