/*
 * Gives the zones-of-transport tests their shared grid, parameters, attribute table and string
 * streams for console and keyboard. SetUp attaches the streams and opens the listing on unit lu; a
 * test then writes its input with put, adjusts parameters and calls zot, which returns 0 on
 * success. Results are read back through file, screen or listing.
 */
#pragma once
// A 3 by 3 grid of one layer, every cell 10 by 10 (YLEN = 30), with the
// scales f = 12 / COVPMR(9) = 1 and fz = 1, and the particle files of the
// zones-of-transport coverage written as text.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "converter/particles/coverages.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace zotcov {

class ZotTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;
    static constexpr int ts_unit = 30;
    static constexpr int ep_unit = 31;
    static constexpr int maxatb = 70;

    int nlay = 1, nrow = 3, ncol = 3, maxpts = 10;
    // Parameters are numbered from 1, so COVPMR(9) is covpmr[9 - 1].
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    std::vector<float> delx = std::vector<float>(9, 10.0f);
    std::vector<std::int32_t> ibound = std::vector<std::int32_t>(9, 1);
    std::vector<float> ztop = std::vector<float>(9, 10.0f);
    std::vector<float> zbot = std::vector<float>(9, 0.0f);
    std::vector<float> atrb;
    std::ostringstream screen;
    std::istringstream keyboard;

    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen);
        platform::units().attach_keyboard(&keyboard);
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
        covpmr[3 - 1] = 1.0f;
        covpmr[4 - 1] = 1.0f;
        covpmr[8 - 1] = 1.0f;
        covpmr[9 - 1] = 12.0f;
        covpmr[14 - 1] = 4.0f;
        table();
    }
    // The streams die with the fixture, so they are detached first and platform::units() keeps no
    // dangling pointer.
    void TearDown() override {
        platform::units().attach_screen(nullptr);
        platform::units().attach_keyboard(nullptr);
        TempDirTest::TearDown();
    }
    // One zeroed row of maxatb values per particle; call it again after changing maxpts.
    void table() { atrb.assign(static_cast<std::size_t>(maxpts) * maxatb, 0.0f); }
    void answers(const std::string& text) {
        // str() does not reset the stream state, so an end of input met by an earlier case must be
        // cleared.
        keyboard.clear();
        keyboard.str(text);
    }

    // The grid view of the arrays.
    converter::ModelGrid grid() {
        return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .delx = delx, .ibound = ibound, .zbot = zbot, .ztop = ztop};
    }
    int zot(const std::string& ts = "ts.txt", int unit = ts_unit, const std::string& cov = "plume") {
        return converter::pelzot(lu, ts, unit, cov, maxatb, maxpts, grid(), covpmr, atrb);
    }

    static std::string header() { return "@ [ PELTRAK Version 3.00  (TREF=   0.000000E+00 ) ]\n"; }

    std::string listing() {
        // Closes the unit before reading, so call this after the last run that writes to lu.
        platform::units().close(lu);
        return testing_support::read_file("list.txt");
    }
    static std::string file(const std::string& name) { return testing_support::read_file(name); }
    static void put(const std::string& name, const std::string& text) { testing_support::write_file(name, text); }
};

}  // namespace zotcov
