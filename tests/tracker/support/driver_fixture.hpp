#pragma once
// A small model for the driver tests: NCOL x NROW x NLAY cells of 10 x 10
// with layers 10 thick (IGRID 1), porosity 0.25, every array of one time
// step, the particle arrays and the run's files on the program's own units.
// With a face flow of 25 through every x face the velocity is exactly 1.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "run_array_store.hpp"
#include "tracker/run/driver.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"

namespace driver_test {

inline const std::string kVersion = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";

constexpr int listing_unit = 97, endpoint_unit = 93, pathline_unit = 92, series_unit = 94,
              scratch_unit = 95, time_unit = 98, cbf_unit = 90;

struct Model : testing_support::RunArrayStore {
    int ncbl = 0;

    Model(int c, int r, int l) : RunArrayStore(c, r, l) {
        const std::size_t nodes = static_cast<std::size_t>(c) * r * l;
        qx.assign(tracker::qx_size(c, r, l), 0.0f);
        qy.assign(tracker::qy_size(c, r, l), 0.0f);
        qz.assign(tracker::qz_size(c, r, l), 0.0f);
        por.assign(nodes, 0.25f);
        for (int j = 1; j <= c; ++j) xf.push_back(10.0f * static_cast<float>(j));
        delr.assign(c, 10.0f);
        for (int i = 1; i <= r; ++i) yf.push_back(10.0f * static_cast<float>(r - i + 1));
        delc.assign(r, 10.0f);
        for (int k = 1; k <= l; ++k) {
            ztop.push_back(10.0f * static_cast<float>(l - k + 1));
            zbot.push_back(10.0f * static_cast<float>(l - k));
        }
        delz.assign(l, 10.0f);
        delzcb.assign(l, 0.0f);
        head.assign(nodes, 0.0f);
        buff.assign(nodes, 0.0f);
        ibound.assign(nodes, 1);
        zone.assign(nodes, 1);
        laycon.assign(l, 0);
        ncon.assign(l, 0);
        pkflags.assign(nodes, 0);
        qss.assign(nodes, 0.0f);
        qsto.assign(nodes, 0.0f);
        rech.assign(static_cast<std::size_t>(c) * r, 0.0f);
        irch.assign(static_cast<std::size_t>(c) * r, 1);
        counts.assign(10, 0);
        perlen = {1.0f};
        nstp = {1};
        tsmult = {1.0f};
    }

    float& QX(int j, int i, int k) { return qx[tracker::qx_at(j, i, k, ncol, nrow)]; }
    float& QY(int j, int i, int k) { return qy[tracker::qy_at(j, i, k, ncol, nrow)]; }
    float& QZ(int j, int i, int k) { return qz[tracker::qz_at(j, i, k, ncol, nrow)]; }
    std::size_t n(int j, int i, int k) const { return tracker::cell_at(j, i, k, ncol, nrow); }

    // Flow q through every x face of every cell (positive: towards higher x).
    void uniform_x(float q) {
        for (int k = 1; k <= nlay; ++k)
            for (int i = 1; i <= nrow; ++i)
                for (int j = 1; j <= ncol + 1; ++j) QX(j, i, k) = q;
    }

    // A particle at global x, y and local z in cell (J, I, K), released at
    // `release` (0: at the start).  Its scratch record is written at once.
    void add_particle(int j, int i, int k, float x, float y, float zl, float release = 0.0f) {
        xp.push_back(x);
        yp.push_back(y);
        zlp.push_back(zl);
        zp.push_back(0.0f);
        jp.push_back(j);
        ip.push_back(i);
        kp.push_back(k);
        start.push_back(tracker::cell_number(j, i, k, ncol, nrow));
        tslot.push_back(release == 0.0f ? tracker::time_slot_moving : tracker::time_slot_waiting);
        tracker::ParticleRecord rec;
        rec.x = x;
        rec.y = y;
        rec.zl = zl;
        rec.status = release == 0.0f ? tracker::status_released : tracker::status_waiting;
        rec.release_time = release;
        rec.start_step = 0;
        scratch.write(static_cast<int>(xp.size()), rec);
    }
    int particles() const { return static_cast<int>(xp.size()); }
    tracker::ParticleScratch scratch;

    tracker::RunArrays arrays() {
        tracker::RunArrays a = views();
        a.version = kVersion;
        a.version.resize(80, ' ');
        return a;
    }
};

class DriverTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;

    void SetUp() override {
        TempDirTest::SetUp();
        run_.emplace();
        auto& d = run_->idat1;
        d.iulist = listing_unit;
        d.iuend = endpoint_unit;
        d.iupath = pathline_unit;
        d.iutser = series_unit;
        d.iuscr = scratch_unit;
        d.iutime = time_unit;
        d.iucbf = cbf_unit;
        d.isilent = 0;
        d.ibatch = 0;
        d.nper = 1;
        d.isteady = 1;
        d.igrid = 1;
        platform::units().attach_screen(&screen_);
        keyboard("");
        run_->dialogue.set_command_line({"i"});
        std::string name = "pltrk.rsp";
        const std::vector<std::string> lines{kVersion};
        run_->dialogue.kis({85, 86, 87, 89, listing_unit, "pltrk.hlp", "pltrk.shp"}, name, lines, 0,
                           kVersion);
        open_text(listing_unit, "summary.pel");
        screen();
    }
    void TearDown() override {
        TempDirTest::TearDown();
        run_.reset();
    }

    static void open_text(int unit, const std::string& name) {
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::replace;
        platform::units().open(unit, req);
    }
    // Grid sizes of the model into idat1, the output mode for run(), and
    // the particle files of the output mode.
    void prepare(const Model& m, int outmode) {
        auto& d = run_->idat1;
        d.ncol = m.ncol;
        d.nrow = m.nrow;
        d.nlay = m.nlay;
        d.ncbl = m.ncbl;
        d.nlaycb = m.nlay + m.ncbl;
        d.nzdim = m.nlay;
        d.ncolp1 = m.ncol + 1;
        d.nrowp1 = m.nrow + 1;
        d.nlayp1 = m.nlay + 1;
        d.npartmax = 100;
        outmode_ = outmode;
        open_text(endpoint_unit, "endpoint");
        if (outmode == 1) open_text(pathline_unit, "pathline");
        if (outmode == 2) open_text(series_unit, "timesers");
    }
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
    // Runs the tracking with the three questions answered no, no and
    // `summary` (y or n); returns the listing.
    std::string run(Model& m, const tracker::RunOptions& o, const std::string& summary = "y") {
        keyboard("n\nn\n" + summary + "\n");
        tracker::RunArrays a = m.arrays();
        tracker::RunOptions run_options = o;
        run_options.output_mode = outmode_;
        tracker::track_particles(*run_, a, run_options, m.scratch);
        platform::units().close_all();
        return testing_support::read_file("summary.pel");
    }
    // The lines of a text file.
    static std::vector<std::string> lines_of(const std::string& name) {
        std::istringstream in(testing_support::read_file(name));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Stores the model's flow field as blocks of a composite budget file,
    // one block per entry of q (the x-face flow of that step), all of
    // period 1 with steps of length delt.
    void write_cbf(Model& m, const std::vector<float>& q, float delt) {
        platform::OpenRequest req;
        req.name = "flow.cbf";
        req.status = platform::Status::replace;
        req.form = platform::Form::unformatted;
        req.access = platform::Access::direct;
        req.record_length = tracker::cbf_record_length(m.ncol);
        platform::units().open(cbf_unit, req);
        m.perlen = {delt * static_cast<float>(q.size())};
        m.nstp = {static_cast<std::int32_t>(q.size())};
        float total = 0.0f;
        for (std::size_t b = 0; b < q.size(); ++b) {
            m.uniform_x(q[b]);
            total += delt;
            tracker::makehq(tracker::FlowField{m.ncol, m.nrow, m.nlay, m.head, m.qx, m.qy, m.qz,
                                               m.ibound, m.qsto, m.qss},
                            m.laycon, static_cast<int>(b + 1), cbf_unit, 1, static_cast<int>(b + 1),
                            delt, total, static_cast<int>(q.size()), 100000000, listing_unit);
        }
        tracker::cbf_write_counts(cbf_unit, tracker::cbf_head_layers(m.laycon, m.nlay),
                                  static_cast<int>(q.size()));
        // The driver reads the reference step itself.
        m.uniform_x(0.0f);
        run_->idat1.isteady = 0;
    }

    std::istringstream keyboard_;
    std::ostringstream screen_;
    int outmode_ = 0;  // output mode of the run, from prepare
};

// The fields of one text line of a particle file.
inline std::vector<double> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

}  // namespace driver_test
