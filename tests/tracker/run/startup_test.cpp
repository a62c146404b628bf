// The start-up sequence of the tracker, from the prompted-input layer to the
// layout of the master array.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

namespace {

using platform::units;
using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;

// Drives start_up with one string stream as the keyboard and another as the screen. The units are
// given the addresses of both streams, so these are members of the fixture and not locals of
// start.
class StartupTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;

    void SetUp() override {
        TempDirTest::SetUp();
        run_.emplace();
        units().attach_screen(&screen);
        // MAIN in each name file points to this file; its closing 100 is the number that the first
        // test expects back as npartmax.
        write_file("main.dat", "3 2 2 1 0 0 0 -999. 1.E30 100\n");
    }
    // A keyboard run: the first answer (blank) starts recording, the second
    // names the name file.
    std::optional<platform::RunStop> start(const std::string& names) {
        write_file("names.nam", names);
        keyboard.str("\nnames.nam\n");
        units().attach_keyboard(&keyboard);
        return catch_stop([&] { tracker::start_up(*run_, result); });
    }

    std::ostringstream screen;
    std::istringstream keyboard;
    tracker::StartupResult result;
};

TEST_F(StartupTest, KeyboardRunSetsDefaultUnitsAndLaysOutTheArray) {
    const auto stop = start("MAIN 10 main.dat\n");
    ASSERT_FALSE(stop.has_value()) << stop->message();
    const tracker::Idat1& d = run_->idat1;
    EXPECT_EQ(d.nftype, 17);
    EXPECT_EQ(d.iumain, 10);
    EXPECT_EQ(d.iupath, 92);
    EXPECT_EQ(d.iuend, 93);
    EXPECT_EQ(d.iutser, 94);
    EXPECT_EQ(d.iuscr, 95);
    EXPECT_EQ(d.iuloc, 96);
    EXPECT_EQ(d.iulist, 97);
    EXPECT_EQ(d.iutime, 98);
    EXPECT_EQ(d.iuspare, 99);
    EXPECT_EQ(d.irecl, 1);
    EXPECT_EQ(d.iucbf, 90);
    EXPECT_EQ(d.ibatch, 0);
    EXPECT_EQ(d.isilent, 0);
    EXPECT_EQ(d.npartmax, 100);
    EXPECT_EQ(run_->maxsiz, 15000000);
    // The array at lcstcel takes one element for each of the 100 particles, so the next free
    // position is 1027 + 100 = 1127, and the listing below reports 1127 - 1 = 1126 elements used.
    EXPECT_EQ(result.layout.lcstcel, 1027);
    EXPECT_EQ(result.next_free, 1127);
    EXPECT_EQ(result.version, tracker::version_text());
    EXPECT_EQ(result.version.size(), 80u);
    // With position 0, rfind tries only the start of the text, so a result of 0 means that the
    // screen output begins with the banner.
    EXPECT_EQ(screen.str().rfind(" PELTRAK Version 3.00 (V3, Release 2, 6-2000)\n", 0), 0u);
    // The files are read back only after the units are closed, so that their text is complete.
    units().close_all();
    const std::string rsp = read_file("pltrk.rsp");
    // The title is followed at once by the name file prompt: kis asks its own question before
    // recording is switched on, so that question leaves no trace in the response file.
    EXPECT_EQ(rsp.rfind("@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)]\n* ENTER THE NAME FILE:\n", 0), 0u);
    EXPECT_NE(rsp.find("\nnames.nam\n"), std::string::npos);
    EXPECT_EQ(read_file("summary.pel"),
              tracker::version_text() +
                  "\n\n"
                  " FILE UNIT NUMBER  10 HAS BEEN CONNECTED TO <main.dat>\n"
                  "\n"
                  " MAXIMUM NUMBER OF PARTICLES IS      100\n"
                  "    1126 ELEMENTS OUT OF 15000000 USED IN THE \"A\" ARRAY\n");
}

TEST_F(StartupTest, DeferredEntriesReplaceTheDefaultUnits) {
    const auto stop = start(
        "MAIN 10 main.dat\nCBF 30 comp.cbf\nLOCATIONS 31 loc.dat\nTIME 32 t.dat\n"
        "ENDPOINT 33 e.out\nPATHLINE 34 p.out\nTIME-SERIES 35 ts.out\n");
    ASSERT_FALSE(stop.has_value()) << stop->message();
    const tracker::Idat1& d = run_->idat1;
    EXPECT_EQ(d.iucbf, 30);
    EXPECT_EQ(d.iuloc, 31);
    EXPECT_EQ(d.iutime, 32);
    EXPECT_EQ(d.iuend, 33);
    EXPECT_EQ(d.iupath, 34);
    EXPECT_EQ(d.iutser, 35);
    // No entry in the name file sets this unit, so it keeps its default.
    EXPECT_EQ(d.iuscr, 95);
}

TEST_F(StartupTest, HelpFilesAreLookedForInTheDirectoryFromPksearch) {
    std::filesystem::create_directory("hd");
    // A header for the label kis, announcing one line of short help and no further help.
    write_file("hd/pltrk.hlp", ":kis 1 0\nshort help\n");
    write_file("pksearch", "hd/\n");
    const auto stop = start("MAIN 10 main.dat\n");
    ASSERT_FALSE(stop.has_value()) << stop->message();
    EXPECT_EQ(run_->dialogue.fildir().substr(0, 3), "hd/");
    int help1 = 0, help2 = 0;
    run_->dialogue.gparam(tracker::ki_help_unit_1, help1);
    run_->dialogue.gparam(tracker::ki_help_unit_2, help2);
    // The unit number stays in place for a help file that kis could open and becomes -1 for one it
    // could not.
    EXPECT_EQ(help1, 87);
    EXPECT_EQ(help2, -1);  // hd/pltrk.shp does not exist
}

}  // namespace
