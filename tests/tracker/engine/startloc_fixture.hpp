#pragma once
// A small grid with the run state of a tracking run, the listing, the screen
// and the particle scratch records, for the starting-location tests.
//
// 4 columns of width 10 (x 0 to 40), 3 rows of width 10 (row 1 at y 20 to
// 30, row 3 at y 0 to 10), 2 layers of uniform elevation: layer 1 from 100
// down to 50, a confining bed from 50 to 40, layer 2 from 40 to 0.  Both
// layers confined; every head 75 unless a test dries a cell.
#include <array>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/engine/cell_tracking.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/engine/starting_locations.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/run_state.hpp"

namespace startloc_test {

constexpr int kNcol = 4, kNrow = 3, kNlay = 2;
constexpr int kListing = 97, kLocations = 96, kScratch = 95, kCbf = 90;
constexpr float kHnoflo = 999.0f, kHdry = -888.0f;
constexpr float kBig = 1.0E30f;

class StartTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;

    void SetUp() override {
        TempDirTest::SetUp();
        run_.emplace();
        auto& d = run_->idat1;
        d.ncol = kNcol;
        d.nrow = kNrow;
        d.nlay = kNlay;
        d.ncbl = 1;
        d.igrid = 1;
        d.nzdim = kNlay;
        d.npartmax = 10;
        d.iuloc = kLocations;
        d.iulist = kListing;
        d.iuscr = kScratch;
        d.iucbf = kCbf;
        d.isteady = 1;
        d.nper = 1;
        platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                          platform::Form::formatted,
                                          platform::Access::sequential});
        platform::units().attach_screen(&screen_);
        keyboard("");
        scratch.clear();
        head.assign(kNcol * kNrow * kNlay, 75.0f);
        resize_particles(10);
    }
    void TearDown() override {
        platform::units().close_all();
        platform::units().attach_screen(nullptr);
        platform::units().attach_keyboard(nullptr);
        TempDirTest::TearDown();
        run_.reset();
    }

    void resize_particles(int n) {
        run_->idat1.npartmax = n;
        const std::size_t s = static_cast<std::size_t>(n);
        jp.assign(s, 0);
        ip.assign(s, 0);
        kp.assign(s, 0);
        xp.assign(s, 0.0f);
        yp.assign(s, 0.0f);
        zp.assign(s, 0.0f);
        zlp.assign(s, 0.0f);
        slot.assign(s, 0.0f);
        cell.assign(s, 0);
    }

    void dry(int j, int i, int k) { head[tracker::cell_at(j, i, k, kNcol, kNrow)] = kHdry; }

    void keyboard(const std::string& text) {
        keyboard_.str(text);
        keyboard_.clear();
        platform::units().attach_keyboard(&keyboard_);
    }
    std::string screen() {
        std::string s = screen_.str();
        screen_.str("");
        return s;
    }
    std::string listing() {
        platform::units().flush_all();
        return testing_support::read_file("summary.pel");
    }

    // Grid and flow data.
    std::vector<float> xf{10, 20, 30, 40};
    std::vector<float> yf{30, 20, 10};
    std::vector<float> ztop{100, 40};
    std::vector<float> zbot{50, 0};
    std::vector<std::int32_t> laycon{0, 0};
    std::vector<std::int32_t> ncon{1, 0};
    std::vector<float> head;
    tracker::ParticleScratch scratch;
    // Time tables of the transient tests: one period of two steps of 1.
    std::vector<float> perlen{2.0f};
    std::vector<std::int32_t> nstp{2};
    std::vector<float> tsmult{1.0f};
    // Particle arrays.
    std::vector<std::int32_t> jp, ip, kp, cell;
    std::vector<float> xp, yp, zp, zlp, slot;
    // The grid as the routines take them: the sizes and IGRID of idat1, the
    // tables above.
    tracker::GridGeometry grid() {
        const auto& d = run_->idat1;
        tracker::GridGeometry g;
        g.IGRID = d.igrid;
        g.NCOL = d.ncol;
        g.NROW = d.nrow;
        g.NLAY = d.nlay;
        g.NLAYCB = d.nlay + d.ncbl;
        g.LENZ = d.nzdim;
        g.LAYCON = laycon;
        g.NCON = ncon;
        g.ZTOP = ztop;
        g.ZBOT = zbot;
        g.XF = xf;
        g.YF = yf;
        return g;
    }
    // The options as the starting-location routines take them: the
    // particle capacity, steady flag, NPER and units of idat1, the time
    // tables above.
    tracker::LocationOptions options(int direction = 0, float stop_time = kBig,
                                     float tref = 0.0f) {
        const auto& d = run_->idat1;
        tracker::LocationOptions o;
        o.direction = direction;
        o.stop_time = stop_time;
        o.TREF = tref;
        o.NPARTMAX = d.npartmax;
        o.steady = d.isteady;
        o.steps = {perlen, nstp, tsmult, d.nper};
        o.locations_unit = d.iuloc;
        o.listing_unit = d.iulist;
        o.cbf_unit = d.iucbf;
        return o;
    }
    tracker::HeadField heads() { return {head, kHnoflo, kHdry}; }
    // The particle arrays as the routines take them.
    tracker::ParticleArrays particle_arrays() { return {xp, yp, zp, zlp, slot, jp, ip, kp, cell}; }

    std::istringstream keyboard_;
    std::ostringstream screen_;
};

}  // namespace startloc_test
