// The tracker's name file: listing, model files, deferred files, refusals.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/run/name_file.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/prompted_input.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

namespace {

using platform::units;
using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;

std::string version_line() { return tracker::version_text() + "\n"; }

class NameFileTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;

    void SetUp() override {
        TempDirTest::SetUp();
        new_run();
        units().attach_screen(&screen);
    }
    // A fresh keyboard run that records nothing and shows no prompts.
    void new_run() {
        run_.emplace();
        run_->dialogue.sparam(tracker::ki_interactive, 1);
        run_->dialogue.sparam(tracker::ki_recording, 0);
        run_->dialogue.sparam(tracker::ki_echo, 0);
        run_->dialogue.sparam(tracker::ki_help_unit_1, -1);
        run_->dialogue.sparam(tracker::ki_help_unit_2, -1);
    }
    // Runs `files` with the name file given; the keyboard answers the
    // name-file question (and any re-prompt) from `keyboard_text`.
    std::optional<platform::RunStop> run(const std::string& names,
                                         const std::string& keyboard_text = "names.nam\n") {
        write_file("names.nam", names);
        keyboard.str(keyboard_text);
        units().attach_keyboard(&keyboard);
        const auto types = tracker::file_type_table();
        return catch_stop([&] {
            tracker::files(run_->dialogue, run_->dfnams, tracker::name_file_unit, main_unit,
                           listing_unit, batch, iunit, types, tracker::reserved_units,
                           tracker::version_text());
        });
    }
    std::string closed_file(int unit, const std::string& name) {
        units().close(unit);
        return read_file(name);
    }

    std::ostringstream screen;
    std::istringstream keyboard;
    int main_unit = 0;
    int listing_unit = 97;
    int batch = 0;
    tracker::Iunit iunit{};
};

TEST_F(NameFileTest, ReadsEveryKindOfEntry) {
    for (const char* f : {"wel.dat", "h1.dat", "h2.dat", "bud.dat", "main.dat", "arr.dat"})
        write_file(f, "x\n");
    const auto stop = run(
        "@ comment before the LIST line\n"
        "\n"
        "list 40 my.lst\n"
        "wel -11 wel.dat\n"
        "   \n"
        "@ another comment\n"
        "head 12 h1.dat\n"
        "HEAD 13,h2.dat\n"
        "budget -14 bud.dat\n"
        "Main 15 'main.dat'\n"
        "cbf 30 Comp.CBF\n"
        "endpoint -31 end.out\n"
        "bas6 16 bas.dat\n"
        "data 17 arr.dat\n"
        "LIST 41 second.lst\n");
    ASSERT_FALSE(stop.has_value()) << stop->message();
    EXPECT_EQ(listing_unit, 40);
    EXPECT_EQ(main_unit, 15);
    tracker::Iunit expected{};
    expected[tracker::ft_wel] = 11;
    expected[tracker::ft_head] = 13;  // the later HEAD entry
    expected[tracker::ft_budget] = 14;
    expected[tracker::ft_main] = 15;
    expected[tracker::ft_cbf] = 30;
    expected[tracker::ft_endpoint] = 31;
    EXPECT_EQ(iunit, expected);
    for (int u : {11, 12, 13, 14, 15, 17}) EXPECT_TRUE(units().is_connected(u)) << u;
    EXPECT_FALSE(units().is_connected(30));
    EXPECT_FALSE(units().is_connected(tracker::name_file_unit));
    EXPECT_EQ(units().inquire(14).form, platform::Form::unformatted);
    EXPECT_EQ(units().inquire(11).form, platform::Form::formatted);
    EXPECT_EQ(run_->dfnams[tracker::Deferred::cbf], "Comp.CBF" + std::string(72, ' '));
    EXPECT_EQ(run_->dfnams[tracker::Deferred::endpoint], "end.out" + std::string(73, ' '));
    EXPECT_EQ(run_->dfnams[tracker::Deferred::pathline], std::string(80, ' '));
    EXPECT_EQ(closed_file(40, "my.lst"),
              version_line() +
                  "\n"
                  " FILE UNIT NUMBER  11 HAS BEEN CONNECTED TO <wel.dat>\n"
                  " FILE UNIT NUMBER  12 HAS BEEN CONNECTED TO <h1.dat>\n"
                  " FILE UNIT NUMBER  13 HAS BEEN CONNECTED TO <h2.dat>\n"
                  " FILE UNIT NUMBER  14 HAS BEEN CONNECTED TO <bud.dat>\n"
                  " FILE UNIT NUMBER  15 HAS BEEN CONNECTED TO <main.dat>\n"
                  " FILE UNIT NUMBER  30 WILL BE CONNECTED TO <Comp.CBF>\n"
                  " FILE UNIT NUMBER  31 WILL BE CONNECTED TO <end.out>\n"
                  " SKIPPING UNRECOGNIZED FILE TYPE: BAS6\n"
                  " FILE UNIT NUMBER  17 HAS BEEN CONNECTED TO <arr.dat>\n"
                  " SKIPPING UNRECOGNIZED FILE TYPE: LIST\n"
                  "\n");
}

TEST_F(NameFileTest, FirstEntryOtherThanListGoesToSummaryOnUnit97AndIsRead) {
    write_file("main.dat", "x\n");
    // A stale, longer listing from an earlier run must not leave its tail.
    write_file("summary.pel", std::string(5000, 'z') + "\n");
    const auto stop = run("@ only a comment first\nMAIN 1234 main.dat\n");
    ASSERT_FALSE(stop.has_value()) << stop->message();
    EXPECT_EQ(listing_unit, 97);
    EXPECT_EQ(main_unit, 1234);
    EXPECT_EQ(closed_file(97, "summary.pel"),
              version_line() + "\n FILE UNIT NUMBER *** HAS BEEN CONNECTED TO <main.dat>\n\n");
}

const char* const no_main = " THE NAME FILE HAS NO MAIN ENTRY: NO MAIN DATA FILE IS NAMED. STOP.\n";

// Without any entry the listing stays the temporary one and the missing
// MAIN entry is told on the screen.
TEST_F(NameFileTest, OnlyCommentsLeaveTheTemporaryListingAndStopWithoutMain) {
    const auto stop = run("@ nothing\n\n   \n@ at all\n");
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(main_unit, 0);
    EXPECT_EQ(iunit, tracker::Iunit{});
    EXPECT_TRUE(units().is_connected(97));
    EXPECT_FALSE(std::filesystem::exists("summary.pel"));
    EXPECT_NE(screen.str().find(no_main), std::string::npos) << screen.str();
}

// Entries without a MAIN one: the run stops at the end of the name file with
// the message on the listing and the screen.
TEST_F(NameFileTest, NameFileWithoutMainEntryStops) {
    write_file("wel.dat", "x\n");
    const auto stop = run("LIST 40 out.lst\nWEL 11 wel.dat\nCBF 30 comp.cbf\n");
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(closed_file(40, "out.lst"),
              version_line() +
                  "\n"
                  " FILE UNIT NUMBER  11 HAS BEEN CONNECTED TO <wel.dat>\n"
                  " FILE UNIT NUMBER  30 WILL BE CONNECTED TO <comp.cbf>\n"
                  "\n" +
                  no_main);
    EXPECT_NE(screen.str().find(no_main), std::string::npos) << screen.str();
}

TEST_F(NameFileTest, MistypedNameFileIsAskedForAgainAtTheKeyboard) {
    write_file("main.dat", "x\n");
    const auto stop = run("MAIN 10 main.dat\n", "nmaes.nam\nnames.nam\n");
    ASSERT_FALSE(stop.has_value()) << stop->message();
    EXPECT_EQ(main_unit, 10);
    EXPECT_NE(screen.str().find("nmaes.nam"), std::string::npos);
}

const char* const reserved_list =
    "\n"
    " PELTRAK RESERVES THE FOLLOWING UNIT NUMBERS:\n"
    "  91  92  93  94  95  96  97  98  99  90  85  86  87  88  89\n";

std::string padded(const std::string& line) { return " " + line + std::string(80 - line.size(), ' ') + "\n"; }

// Units an entry may not take: the reserved ones, the keyboard and the
// screen, and units already used by an earlier entry (opened, deferred or the
// listing's own).
TEST_F(NameFileTest, RefusesUnitsThatAreReservedOrInUse) {
    struct Case {
        const char* earlier;
        const char* entry;
        const char* reason;
    };
    const Case cases[] = {
        {"", "TIME 95 times.dat", " UNIT NUMBER  95 IS RESERVED. PICK ANOTHER NUMBER.\n"},
        {"", "wel -91 wel.dat", " UNIT NUMBER  91 IS RESERVED. PICK ANOTHER NUMBER.\n"},
        {"", "WEL 5 wel.dat", " UNIT NUMBER   5 IS RESERVED. PICK ANOTHER NUMBER.\n"},
        {"", "DATA 6 wel.dat", " UNIT NUMBER   6 IS RESERVED. PICK ANOTHER NUMBER.\n"},
        {"WEL 11 wel.dat\n", "RIV 11 wel.dat", " UNIT NUMBER  11 IS ALREADY IN USE. PICK ANOTHER NUMBER.\n"},
        {"HEAD 11 wel.dat\n", "HEAD 11 wel.dat", " UNIT NUMBER  11 IS ALREADY IN USE. PICK ANOTHER NUMBER.\n"},
        {"CBF 30 comp.cbf\n", "HEAD 30 wel.dat", " UNIT NUMBER  30 IS ALREADY IN USE. PICK ANOTHER NUMBER.\n"},
        {"WEL 30 wel.dat\n", "PATHLINE 30 path.out", " UNIT NUMBER  30 IS ALREADY IN USE. PICK ANOTHER NUMBER.\n"},
        {"", "WEL 40 wel.dat", " UNIT NUMBER  40 IS ALREADY IN USE. PICK ANOTHER NUMBER.\n"},
    };
    write_file("wel.dat", "x\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        new_run();
        iunit = {};
        listing_unit = 97;
        screen.str("");
        const auto stop = run(std::string("LIST 40 out.lst\n") + c.earlier + c.entry + "\n");
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        std::string expected = version_line() + "\n";
        if (std::string(c.earlier) == "WEL 11 wel.dat\n" || std::string(c.earlier) == "HEAD 11 wel.dat\n")
            expected += " FILE UNIT NUMBER  11 HAS BEEN CONNECTED TO <wel.dat>\n";
        if (std::string(c.earlier) == "WEL 30 wel.dat\n")
            expected += " FILE UNIT NUMBER  30 HAS BEEN CONNECTED TO <wel.dat>\n";
        if (std::string(c.earlier) == "CBF 30 comp.cbf\n")
            expected += " FILE UNIT NUMBER  30 WILL BE CONNECTED TO <comp.cbf>\n";
        expected += " ERROR IN NAME & UNIT NUMBER FILE ON LINE:\n" + padded(c.entry) + c.reason + reserved_list;
        if (std::string(c.entry).find(" 5 ") != std::string::npos ||
            std::string(c.entry).find(" 6 ") != std::string::npos)
            expected += " AND UNITS 5 AND 6, THE KEYBOARD AND THE SCREEN.\n";
        EXPECT_EQ(closed_file(40, "out.lst"), expected);
        units().close_all();
    }
}

// Every unit that the program connects on its own during a run (the
// reserved list: name file, particle files, scratch, starting locations,
// listing, time points, spare, composite budget file and the units of the
// prompted-input layer) is refused on every entry type, LIST included, with
// the reserved-unit message.  A LIST line may name the listing's own default
// unit.  No file is connected on the refused unit.
TEST_F(NameFileTest, EveryEntryTypeRefusesTheUnitsTheProgramConnects) {
    std::vector<std::string> types{"LIST", "DATA"};
    for (const char* t : tracker::file_type_names) types.push_back(t);
    write_file("any.dat", "x\n");
    for (const std::string& type : types) {
        for (const int unit : tracker::reserved_units) {
            if (type == "LIST" && unit == 97) continue;
            const bool list = type == "LIST";
            const std::string entry =
                type + " " + std::to_string(unit) + (list ? " out.lst" : " any.dat");
            SCOPED_TRACE(entry);
            new_run();
            iunit = {};
            listing_unit = 97;
            screen.str("");
            const auto stop = run(list ? entry + "\nMAIN 10 any.dat\n"
                                       : "LIST 40 out.lst\n" + entry + "\nMAIN 10 any.dat\n");
            ASSERT_TRUE(stop.has_value());
            EXPECT_EQ(stop->status(), 0);
            const std::string expected = " ERROR IN NAME & UNIT NUMBER FILE ON LINE:\n" + padded(entry) +
                                         " UNIT NUMBER  " + std::to_string(unit) +
                                         " IS RESERVED. PICK ANOTHER NUMBER.\n" + reserved_list;
            if (list) {
                // The listing is still the temporary one: the refusal is shown.
                EXPECT_NE(screen.str().find(expected), std::string::npos) << screen.str();
                EXPECT_FALSE(std::filesystem::exists("out.lst"));
            } else {
                EXPECT_EQ(closed_file(40, "out.lst"), version_line() + "\n" + expected);
            }
            // The name file and the listing hold their own units.
            if (unit != tracker::name_file_unit && unit != 97) {
                EXPECT_FALSE(units().is_connected(unit));
            }
            EXPECT_FALSE(units().is_connected(10));
            units().close_all();
        }
    }
}

// A unit that a deferred entry gives to a file the program opens later may
// not be taken by any other entry type.
TEST_F(NameFileTest, UnitsOfDeferredEntriesAreInUseForEveryOtherType) {
    const char* deferred[] = {"CBF", "LOCATIONS", "TIME", "ENDPOINT", "PATHLINE", "TIME-SERIES"};
    std::vector<std::string> types{"DATA"};
    for (const char* t : tracker::file_type_names) types.push_back(t);
    write_file("any.dat", "x\n");
    for (const char* d : deferred) {
        for (const std::string& type : types) {
            if (type == d) continue;
            const std::string entry = type + " 30 any.dat";
            SCOPED_TRACE(std::string(d) + " then " + entry);
            new_run();
            iunit = {};
            listing_unit = 97;
            const auto stop =
                run("LIST 40 out.lst\n" + std::string(d) + " 30 later.dat\n" + entry + "\n");
            ASSERT_TRUE(stop.has_value());
            EXPECT_NE(closed_file(40, "out.lst")
                          .find(" UNIT NUMBER  30 IS ALREADY IN USE. PICK ANOTHER NUMBER.\n"),
                      std::string::npos);
            EXPECT_FALSE(units().is_connected(30));
            units().close_all();
        }
    }
}

TEST_F(NameFileTest, ListingMayNotTakeTheScreenOrTheNameFileUnit) {
    for (const char* entry : {"LIST 6 out.lst", "list -91 out.lst"}) {
        SCOPED_TRACE(entry);
        screen.str("");
        listing_unit = 97;
        const auto stop = run(std::string(entry) + "\n");
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        EXPECT_NE(screen.str().find(" ERROR IN NAME & UNIT NUMBER FILE ON LINE:\n" + padded(entry)),
                  std::string::npos);
        EXPECT_FALSE(std::filesystem::exists("out.lst"));
        units().close_all();
    }
}

// A replay run whose name file is missing: the message is kept in the
// listing and shown on the screen.
TEST_F(NameFileTest, ReplayRunWithMissingNameFileLeavesTheMessage) {
    write_file("pltrk.rsp",
               "@[PELTRAK Version 3.00 (V3, Release 2, 6-2000)] batch\n"
               "* ENTER THE NAME FILE:\n"
               "@RESPONSE:\n"
               "missing.nam\n");
    tracker::StartupResult result;
    const auto stop = catch_stop([&] { tracker::start_up(*run_, result); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(run_->idat1.ibatch, 1);
    units().close_all();
    EXPECT_EQ(read_file("summary.pel"), version_line() + "\n FILE DOES NOT EXIST:\n missing.nam\n");
    EXPECT_NE(screen.str().find(" FILE DOES NOT EXIST:\n missing.nam\n"), std::string::npos);
}

}  // namespace
