#pragma once
// A small grid of 3 columns, 2 rows and 2 layers of 10 x 10 x 5 cells, its
// main data file from record 2 on, the arrays the set-up fills, and the
// run's units, with the keyboard and screen redirected to strings.  The
// flow loading and the starting-location routines are replaced by fakes
// that log their calls, so that the dialogue can be checked on its own.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "../support/run_array_store.hpp"
#include "tracker/run/run_setup.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"

namespace datin_test {

inline const std::string kTitle = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";

constexpr int main_unit = 10, listing_unit = 97, endpoint_unit = 93, pathline_unit = 92,
              series_unit = 94, scratch_unit = 95, locations_unit = 96, time_unit = 98,
              cbf_unit = 90;
constexpr int ncol = 3, nrow = 2, nlay = 2;

// Records 2 to 11 of the main data file; `options` is record 2.  Layer 1
// has an inactive cell (column 3, row 1), layer 2 zone codes 2 and 1.
inline std::string main_data(const std::string& options, bool transient) {
    std::string text = options + "\n"
                       "0 0\n"
                       "CONSTANT 10.\n"
                       "CONSTANT 10.\n"
                       "CONSTANT 5.\n"
                       "5.\n"
                       "INTERNAL 1 (FREE) -1\n"
                       "1 1 0\n"
                       "1 1 1\n"
                       "INTERNAL 1 (FREE) -1\n"
                       "2 2 2\n"
                       "1 1 1\n"
                       "CONSTANT 0.25\n"
                       "CONSTANT 0.25\n";
    // Two periods from time 100: 10 in 2 steps, 20 in 4 steps (all steps 5 long).
    if (transient) text += "100.\n10. 2 1.\n20. 4 1.\n";
    return text;
}

struct Arrays : testing_support::RunArrayStore {
    // The grid's sizes are the fixture's constants, named with their
    // namespace: inside the class the store's members of the same names
    // would be found first.
    explicit Arrays(int nper) : RunArrayStore(datin_test::ncol, datin_test::nrow, datin_test::nlay) {
        const std::size_t nodes = ncol * nrow * nlay, np = 100;
        laycon.assign(nlay, -7);
        ncon.assign(nlay, -7);
        ibound.assign(nodes, -7);
        zone.assign(nodes, -7);
        pkflags.assign(nodes, 0);
        for (auto* v : {&jp, &ip, &kp, &start}) v->assign(np, 0);
        for (auto* v : {&xp, &yp, &zlp, &zp, &tslot}) v->assign(np, 0.0f);
        irch.assign(ncol * nrow, 0);
        counts.assign(10, 0);
        nstp.assign(nper, 0);
        for (auto* v : {&head, &buff, &qss, &qsto, &por}) v->assign(nodes, 0.0f);
        xf.assign(ncol, 0.0f);
        delr.assign(ncol, 0.0f);
        yf.assign(nrow, 0.0f);
        delc.assign(nrow, 0.0f);
        for (auto* v : {&delz, &delzcb, &ztop, &zbot}) v->assign(nlay, 0.0f);
        qx.assign((ncol + 1) * nrow * nlay, 0.0f);
        qy.assign(ncol * (nrow + 1) * nlay, 0.0f);
        qz.assign(ncol * nrow * (nlay + 1), 0.0f);
        for (auto* v : {&wel, &drn, &riv, &ghb}) v->assign(1, 0.0f);
        str.assign(8, 0.0f);
        rech.assign(ncol * nrow, 0.0f);
        perlen.assign(nper, 0.0f);
        tsmult.assign(nper, 0.0f);
    }

    tracker::RunArrays view(const tracker::Iunit& iunit) {
        tracker::RunArrays a = views();
        a.iunit = iunit;
        return a;
    }
};

class DatinTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;

    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen_);
        keyboard("");
    }
    void TearDown() override {
        TempDirTest::TearDown();
        run_.reset();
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
    static void open_text(int unit, const std::string& name, platform::Status status) {
        platform::OpenRequest req;
        req.name = name;
        req.status = status;
        platform::units().open(unit, req);
    }

    // A new run of the program: run state as start-up leaves it, the
    // prompted-input layer started (args: {"i"} records a keyboard session,
    // {"pltrk.rsp"} replays it), the listing open and the main data file
    // open at record 2.  names: deferred file names of the name file.
    void start_run(std::vector<std::string> args, int nper, const std::string& options = "none",
                   std::vector<std::pair<tracker::Deferred, std::string>> names = {}) {
        platform::units().close_all();
        run_.emplace();
        auto& d = run_->idat1;
        d.ncol = ncol;
        d.nrow = nrow;
        d.nlay = nlay;
        d.ncbl = 0;
        d.igrid = 1;
        d.nlaycb = nlay;
        d.nzdim = nlay;
        d.ncolp1 = ncol + 1;
        d.nrowp1 = nrow + 1;
        d.nlayp1 = nlay + 1;
        d.npartmax = 100;
        d.nftype = 17;
        d.iumain = main_unit;
        d.iupath = pathline_unit;
        d.iuend = endpoint_unit;
        d.iutser = series_unit;
        d.iuscr = scratch_unit;
        d.iuloc = locations_unit;
        d.iulist = listing_unit;
        d.iutime = time_unit;
        d.iucbf = cbf_unit;
        d.irecl = 1;
        d.nlstcnt = 10;
        d.lenstr = 8;
        d.nper = nper < 1 ? 1 : nper;
        d.isteady = nper < 1 ? 1 : 0;
        for (auto& [slot, name] : names) {
            run_->dfnams[slot] = name;
            run_->dfnams[slot].resize(80, ' ');
        }
        run_->dialogue.set_command_line(std::move(args));
        std::string name = "pltrk.rsp";
        const std::vector<std::string> lines{kTitle};
        run_->dialogue.kis({85, 86, 87, 89, listing_unit, "pltrk.hlp", "pltrk.shp"}, name, lines, 0,
                           kTitle);
        d.ibatch = 1 - run_->dialogue.keyinp()(tracker::ki_interactive);
        open_text(listing_unit, "summary.pel", platform::Status::replace);
        testing_support::write_file("main.dat", main_data(options, nper >= 1));
        open_text(main_unit, "main.dat", platform::Status::old_file);
        screen();
        log.clear();
    }

    // Fakes of the routines of other parts, logging their calls.
    tracker::DatinServices fakes() {
        tracker::DatinServices s;
        s.load_flows = [this](tracker::RunContext&, tracker::FlowModelArrays& h, int kper, int kstp,
                              int option, std::string_view cbf) {
            log.push_back("flows " + std::to_string(kper) + " " + std::to_string(kstp) + " " +
                          std::to_string(option) + " [" + std::string(cbf) + "] zone1=" +
                          std::to_string(h.zone[0]));
        };
        s.open_scratch = [this](int unit) { log.push_back("scratch " + std::to_string(unit)); };
        s.read_locations = [this](tracker::RunContext&, tracker::RunArrays&,
                                  tracker::RunOptions& o) {
            log.push_back(std::string("read locations, unit open: ") +
                          (platform::units().is_connected(locations_unit) ? "yes" : "no"));
            o.particle_count = 5;
        };
        s.generate_locations = [this](tracker::RunContext&, tracker::RunArrays&,
                                      tracker::RunOptions& o) {
            log.push_back("generate store=" + std::to_string(o.store));
            if (o.store == 1) platform::units().close(locations_unit);
            o.particle_count = 7;
        };
        return s;
    }

    // Runs the set-up with the fakes; returns the stop, if any.
    std::optional<platform::RunStop> run(Arrays& arrays, tracker::RunOptions& o,
                                         const tracker::Iunit& iunit = {}) {
        tracker::RunArrays a = arrays.view(iunit);
        const tracker::DatinServices s = fakes();
        return testing_support::catch_stop([&] { tracker::datin(*run_, a, o, s); });
    }

    std::istringstream keyboard_;
    std::ostringstream screen_;
    std::vector<std::string> log;
};

}  // namespace datin_test
