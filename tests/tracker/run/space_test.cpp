// Layout of the master array from record 1 of the main data file.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

namespace {

using platform::units;
using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;

// Both numbers go into iumain and iulist of the run state, and the tests choose other units (11 to
// 14) for package files so that the connections do not collide.
constexpr int main_unit = 10;
constexpr int listing_unit = 97;

// Each test writes record 1 with main_file, connects optional packages with package, calls run,
// and then compares the members that tracker::space fills in: layout, hdry, hnoflo and next_free,
// besides the run state in run_. These members are not reset between runs within one test, while
// run_ is replaced where a loop needs a fresh state.
class SpaceTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;

    // The listing has to be connected before run, since space reports there as well as on the
    // screen. The screen is attached by address, so emptying the stream with str("") between cases
    // keeps the capture working.
    void SetUp() override {
        TempDirTest::SetUp();
        run_.emplace();
        run_->maxsiz = tracker::default_maxsiz;
        run_->idat1.iulist = listing_unit;
        run_->idat1.iumain = main_unit;
        units().open(listing_unit, {"listing.txt", platform::Status::replace});
        units().attach_screen(&screen);
    }
    // The second line is a marker: reading it back after run shows that exactly one record was
    // consumed.
    void main_file(const std::string& record1) {
        write_file("main.dat", record1 + "\nRECORD 2\n");
        units().open(main_unit, {"main.dat", platform::Status::old_file});
    }
    // Must be called before run, because the entry set in iunit is what makes the package present
    // for the layout. The unit number is part of the file name, so several packages can be open in
    // one test.
    void package(tracker::FileType type, int unit, const std::string& line1) {
        const std::string name = "pkg" + std::to_string(unit) + ".dat";
        write_file(name, line1 + "\nSECOND LINE\n");
        units().open(unit, {name, platform::Status::old_file});
        iunit[type] = unit;
    }
    // Closing the unit first gets all written text into the file before it is read. Call it after
    // the last run of a test, as the listing is no longer connected afterwards.
    std::string listing() {
        units().close(listing_unit);
        return read_file("listing.txt");
    }
    // The argument lena is the size of the master array the layout has to fit in, separate from
    // maxsiz. Record 1 gives HNOFLO before HDRY, but the call takes hdry first.
    void run(std::int64_t lena) {
        space_ran = true;
        tracker::space(run_->idat1, run_->maxsiz, lena, layout, iunit, hdry, hnoflo,
                       tracker::default_max_particles, next_free);
    }
    // Slices are numbered from 1, and the last nine of the 41 are the particle arrays.
    std::vector<int> starts() const {
        std::vector<int> s;
        for (int n = 1; n <= 41; ++n) s.push_back(layout.at(n));
        return s;
    }

    std::ostringstream screen;
    // Zero-initialised, so a test that calls no package runs without package files.
    tracker::Iunit iunit{};
    tracker::Layout layout{};
    float hdry = 0, hnoflo = 0;
    std::int64_t next_free = 0;
    bool space_ran = false;
};

// 3 columns, 2 rows, 2 layers, 1 confining bed, cell elevations (IGRID 0),
// steady state, no package files, 100 particles asked for.
TEST_F(SpaceTest, LaysOutSlicesOfSmallGridWithoutPackages) {
    // Record 1 holds NCOL, NROW, NLAY, NCBL, IGRID, NPER, MAXSIZ, HNOFLO, HDRY and the optional
    // particle count, in that order.
    main_file("3 2 2 1 0 0 0 -999. 1.E30 100");
    run(tracker::LENA);
    // Starts are 1-based and each gap is the size of the slice before it. The first is 4 x 2 x 2 =
    // 16 words (1 to 17), the second 3 x 3 x 2 = 18 (17 to 35). The particle arrays begin at 227
    // and are 100 words apart, so the first free word is 227 + 9 x 100 = 1127, and 1126 words are
    // used.
    const std::vector<int> expected = {1,   17,  35,  53,  71,  83,  95,  98,  101, 103, 105,
                                       117, 129, 131, 143, 155, 157, 159, 161, 173, 185, 197,
                                       203, 209, 219, 220, 221, 222, 223, 224, 225, 226, 227,
                                       327, 427, 527, 627, 727, 827, 927, 1027};
    EXPECT_EQ(starts(), expected);
    EXPECT_EQ(next_free, 1127);
    const tracker::Idat1& d = run_->idat1;
    EXPECT_EQ(d.ncol, 3);
    EXPECT_EQ(d.nrow, 2);
    EXPECT_EQ(d.nlay, 2);
    EXPECT_EQ(d.ncbl, 1);
    EXPECT_EQ(d.igrid, 0);
    // Two layers plus one confining bed.
    EXPECT_EQ(d.nlaycb, 3);
    EXPECT_EQ(d.nzdim, 12);
    EXPECT_EQ(d.npartmax, 100);
    EXPECT_EQ(d.ncolp1, 4);
    EXPECT_EQ(d.nrowp1, 3);
    EXPECT_EQ(d.nlayp1, 3);
    EXPECT_EQ(d.nlstcnt, 10);
    // NPER 0 in the record means steady state and is stored as one period.
    EXPECT_EQ(d.nper, 1);
    EXPECT_EQ(d.isteady, 1);
    // A package without a file still gets one word, unlike a file that declares zero entries.
    EXPECT_EQ(d.lenwel, 1);
    EXPECT_EQ(d.lendrn, 1);
    EXPECT_EQ(d.lenriv, 1);
    EXPECT_EQ(d.lenghb, 1);
    EXPECT_EQ(d.lenstr, 1);
    EXPECT_EQ(run_->maxsiz, 15000000);  // MAXSIZ 0 keeps the default
    EXPECT_FLOAT_EQ(hnoflo, -999.0f);
    EXPECT_FLOAT_EQ(hdry, 1.0e30f);
    EXPECT_EQ(screen.str(), " THE MAXIMUM NUMBER OF PARTICLES FOR THIS RUN IS      100\n");
    EXPECT_EQ(listing(),
              " MAXIMUM NUMBER OF PARTICLES IS      100\n"
              "    1126 ELEMENTS OUT OF 15000000 USED IN THE \"A\" ARRAY\n");
    // record 2 is left for the rest of the main data file
    EXPECT_EQ(units().read_line(main_unit), "RECORD 2");
}

// 2 columns, 1 row, 1 layer, uniform layers (IGRID 1), 3 stress periods,
// WEL 4 entries, RIV 2, DRN 0, no GHB, STR 3; the master array leaves room
// for 5 particles and 4 words over.
TEST_F(SpaceTest, LaysOutPackageListsAndLimitsParticlesByRoom) {
    main_file("2,1,1,0,1,3,123,0.,-1.");  // no NPART: the default 500000
    package(tracker::ft_wel, 11, "4 50");
    package(tracker::ft_riv, 12, "  2");
    package(tracker::ft_drn, 13, "0 0");
    package(tracker::ft_str, 14, "3 2 1");
    // 107 words precede the particle arrays. Of the 156 given, 49 remain, and 49 / 9 rounds down
    // to 5 particles with 4 words unused.
    run(107 + 9 * 5 + 4);
    const std::vector<int> expected = {1,  4,  8,  12, 14, 16, 18, 20,  22,  23,  24,
                                       25, 26, 27, 29, 31, 32, 33, 34,  36,  38,  40,
                                       42, 44, 54, 57, 60, 63, 83, 91,  91,  92,  108,
                                       113, 118, 123, 128, 133, 138, 143, 148};
    EXPECT_EQ(starts(), expected);
    EXPECT_EQ(next_free, 153);
    const tracker::Idat1& d = run_->idat1;
    EXPECT_EQ(d.nzdim, 1);  // IGRID 1: one elevation per layer
    EXPECT_EQ(d.nper, 3);
    EXPECT_EQ(d.isteady, 0);
    EXPECT_EQ(d.npartmax, 5);
    // The list lengths are words, not entries: 4 wells x 5 = 20 and 2 rivers x 4 = 8, seen as the
    // gaps 63 to 83 and 83 to 91. DRN with zero entries takes no room, hence the two slices
    // starting at 91.
    EXPECT_EQ(d.lenwel, 20);
    EXPECT_EQ(d.lenriv, 8);
    EXPECT_EQ(d.lendrn, 0);
    EXPECT_EQ(d.lenghb, 1);
    EXPECT_EQ(d.lenstr, 16);
    // MAXSIZ from the record is stored but does not limit the layout: 152 words are used although
    // it is 123.
    EXPECT_EQ(run_->maxsiz, 123);
    EXPECT_EQ(listing(),
              " MAXIMUM NUMBER OF PARTICLES IS        5\n"
              "     152 ELEMENTS OUT OF      156 USED IN THE \"A\" ARRAY\n");
    // each package file is rewound so that its reader sees line 1 again
    EXPECT_EQ(units().read_line(11), "4 50");
    EXPECT_EQ(units().read_line(14), "3 2 1");
}

TEST_F(SpaceTest, RequestedParticlesAreCappedByTheCapacity) {
    // words before the particle arrays as in the first layout: 226
    main_file("3 2 2 1 0 0 0 -999. 1.E30 1000000000");
    run(tracker::LENA);
    // The division rounds down: 14999774 / 9 gives 1666641, leaving 5 of the 15000000 words
    // unused. The billion particles asked for would need 9 x 10^9 words, more than 32 bits can
    // hold.
    EXPECT_EQ(run_->idat1.npartmax, (15000000 - 226) / 9);
    EXPECT_EQ(run_->idat1.npartmax, 1666641);
    EXPECT_EQ(next_free, 227 + 9 * std::int64_t{1666641});
    EXPECT_EQ(listing(),
              " MAXIMUM NUMBER OF PARTICLES IS  1666641\n"
              "14999995 ELEMENTS OUT OF 15000000 USED IN THE \"A\" ARRAY\n");
}

TEST_F(SpaceTest, MissingOrNonPositiveParticleCountTakesTheDefault) {
    for (const char* tail : {"", " 0", " -5"}) {
        SCOPED_TRACE(tail);
        // A new run state drops the unit numbers given in SetUp, so they are set again before
        // space can read or report.
        run_.emplace();
        run_->idat1.iulist = listing_unit;
        run_->idat1.iumain = main_unit;
        main_file(std::string("3 2 2 1 0 0 0 -999. 1.E30") + tail);
        run(tracker::LENA);
        EXPECT_EQ(run_->idat1.npartmax, 500000);
        units().close(main_unit);
    }
}

// Only the screen line is suppressed; the listing still gets the capacity.
TEST_F(SpaceTest, BatchRunWritesNoCapacityLineOnTheScreen) {
    run_->idat1.ibatch = 1;
    main_file("3 2 2 1 0 5 0 -999. 1.E30 100");
    run(tracker::LENA);
    EXPECT_EQ(screen.str(), "");
    EXPECT_NE(listing().find("MAXIMUM NUMBER OF PARTICLES IS      100"), std::string::npos);
}

// The record ends after HNOFLO. A stop on a checked input error has status 0, and the message must
// be the only text in both places.
TEST_F(SpaceTest, MissingHdryStopsWithItsMessageOnTheScreenAndTheListing) {
    main_file("3 2 2 1 0 0 0 -999.");
    auto stop = catch_stop([&] { run(tracker::LENA); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(screen.str(), " You must enter a value for HDRY in the main data file. Stop.\n");
    EXPECT_EQ(listing(), " You must enter a value for HDRY in the main data file. Stop.\n");
}

const char* const too_small_message =
    " THE MAXIMUM SIZE OF THE MASTER ARRAY MUST BE INCREASED.\n"
    " REDIMENSION THE MASTER ARRAY:  A(LENA)\n"
    " WITH   LENA =     226 + 9 X (NUMBER OF PARTICLES)\n";

TEST_F(SpaceTest, MasterArrayWithoutRoomForOneParticleStops) {
    main_file("3 2 2 1 0 0 0 -999. 1.E30");
    // One particle needs a word in each of nine arrays, so 8 words beyond the fixed 226 are one
    // too few.
    auto stop = catch_stop([&] { run(226 + 8); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(screen.str(), too_small_message);
    EXPECT_EQ(listing(), too_small_message);
    EXPECT_EQ(run_->idat1.npartmax, 0);
}

// The silent setting must not hide a message that ends the run.
TEST_F(SpaceTest, SilentRunShowsTheMasterArrayStopOnTheScreenToo) {
    run_->idat1.isilent = 1;
    main_file("3 2 2 1 0 0 0 -999. 1.E30");
    auto stop = catch_stop([&] { run(226); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(screen.str(), too_small_message);
    EXPECT_EQ(listing(), too_small_message);
}

// Grids too large for A, including ones whose word counts wrap around in
// 32 bits (65536 x 65536 cells is 2^32): all stop with the message, with
// the words used shown as asterisks when they pass 8 digits.
TEST_F(SpaceTest, GridTooLargeForTheMasterArrayStops) {
    struct Case {
        const char* record;
        const char* words;
    };
    // The count is printed in 8 columns. If 2^32 cells were counted in 32 bits the result would be
    // 0 and the grid would seem to fit, so the sums have to be wider.
    const Case cases[] = {
        {"1000 1000 2 0 1 0 0 0. 1.", "25008030"},  // hand count of slices 1-32
        {"1000 1000 20 0 0 0 0 0. 1.", "********"},
        {"65536 65536 1 0 1 0 0 0. 1.", "********"},
        {"65536 65536 65536 65536 0 2000000000 0 0. 1.", "********"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        run_.emplace();
        run_->idat1.iulist = listing_unit;
        run_->idat1.iumain = main_unit;
        screen.str("");
        main_file(c.record);
        auto stop = catch_stop([&] { run(tracker::LENA); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(screen.str(), std::string(" THE MAXIMUM SIZE OF THE MASTER ARRAY MUST BE INCREASED.\n"
                                            " REDIMENSION THE MASTER ARRAY:  A(LENA)\n"
                                            " WITH   LENA =") +
                                    c.words + " + 9 X (NUMBER OF PARTICLES)\n");
        EXPECT_EQ(run_->idat1.npartmax, 0);
        units().close(main_unit);
    }
}

TEST_F(SpaceTest, ZeroOrNegativeGridSizesStopBeforeTheLayout) {
    for (const char* record : {"0 2 2 0 0 0 0 0. 1.", "3 -2 2 0 0 0 0 0. 1.", "3 2 0 0 0 0 0 0. 1.",
                               "3 2 2 -1 0 0 0 0. 1."}) {
        SCOPED_TRACE(record);
        run_.emplace();
        run_->idat1.iulist = listing_unit;
        run_->idat1.iumain = main_unit;
        screen.str("");
        main_file(record);
        auto stop = catch_stop([&] { run(tracker::LENA); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        EXPECT_NE(screen.str().find(" INVALID GRID SIZE IN RECORD 1 OF THE MAIN DATA FILE:\n"),
                  std::string::npos);
        EXPECT_NE(screen.str().find("MUST BE AT LEAST 1 AND NCBL AT LEAST 0. STOP.\n"), std::string::npos);
        EXPECT_EQ(run_->idat1.npartmax, 0);
        // Assigned starts are at least 1, so 0 shows that no layout was made. Since layout is kept
        // across the cases, an assignment in an earlier one would show up here too.
        EXPECT_EQ(layout.lcqy, 0);
        units().close(main_unit);
    }
    // The screen was emptied at the start of each case, so it holds the message of the last one,
    // with NCBL -1.
    EXPECT_EQ(screen.str(),
              " INVALID GRID SIZE IN RECORD 1 OF THE MAIN DATA FILE:\n"
              " NCOL =          3  NROW =          2  NLAY =          2  NCBL =         -1\n"
              " NCOL, NROW AND NLAY MUST BE AT LEAST 1 AND NCBL AT LEAST 0. STOP.\n");
}

TEST_F(SpaceTest, NegativeListLengthOfAPackageStops) {
    main_file("3 2 2 1 0 0 0 -999. 1.E30");
    package(tracker::ft_ghb, 12, "-3");
    auto stop = catch_stop([&] { run(tracker::LENA); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(screen.str(),
              " ERROR ON LINE 1 OF THE GHB FILE:\n"
              " THE MAXIMUM NUMBER OF GHB LIST ENTRIES IS         -3. STOP.\n");
    EXPECT_EQ(run_->idat1.npartmax, 0);
}

// No unit is connected for the main data file, so the read itself fails. The non-zero status
// separates this from the stops on checked input, which end with 0.
TEST_F(SpaceTest, WithoutMainDataFileTheReadFailsWithNonZeroStatus) {
    run_->idat1.iumain = 0;
    auto stop = catch_stop([&] { run(tracker::LENA); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
}

}  // namespace
