#pragma once
// A run directory for the particle coverages: the listing on its unit, the
// console captured, and particle files written with the tracker's own
// writers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/engine/particle_files.hpp"

namespace particle_files_testing {

inline constexpr const char* tracker_title = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";

class ParticleFilesTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;
    static constexpr int file_unit = 30;
    std::ostringstream screen;

    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen);
        platform::OpenRequest rq;
        rq.name = "korvelin.list";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
    }
    void TearDown() override {
        platform::units().attach_screen(nullptr);
        TempDirTest::TearDown();
    }

    std::string listing() {
        platform::units().flush_all();
        return testing_support::read_file("korvelin.list");
    }
    std::string file(const std::string& name) {
        platform::units().flush_all();
        return testing_support::read_file(name);
    }

    // A particle file in the tracker's form 0 (full text), 1 (compact) or 2
    // (unformatted); `header` false leaves out the header line, as the
    // version-2 layout has none.
    void particle_file(const std::string& name, int format, float tref, const std::function<void(int)>& records,
                       bool header = true, const char* title = tracker_title) {
        platform::OpenRequest rq;
        rq.name = name;
        rq.status = platform::Status::replace;
        rq.form = format == 2 ? platform::Form::unformatted : platform::Form::formatted;
        platform::units().open(file_unit, rq);
        if (header) tracker::filhdr(file_unit, title, format, tref);
        records(file_unit);
        platform::units().close(file_unit);
    }
};

}  // namespace particle_files_testing
