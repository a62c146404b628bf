// Starting locations read from a starting-locations file or from the
// ENDPOINT file of an earlier run, and their placement in the grid.
#include "tracker/engine/starting_locations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/units.hpp"
#include "startloc_fixture.hpp"
#include "tracker/engine/particle_files.hpp"
#include "tracker/engine/release.hpp"
#include "tracker/flowmodel/composite_budget.hpp"

namespace startloc_test {
namespace {

using testing_support::catch_stop;
using testing_support::read_file;
using testing_support::write_file;

// Positions are compared to hand-derived values within this absolute
// tolerance (single precision on coordinates of at most 100).
constexpr float kTol = 1.0E-4f;

// The listing texts are compared whole, blanks and empty lines included. The ENDPOINT notice comes
// between the reading line and the line that says reading is done.
const std::string kReading = "  STARTING LOCATIONS NOW BEING READ FROM FILE...\n";
const std::string kRead = " STARTING LOCATIONS HAVE BEEN READ FROM FILE\n";
const std::string kFromEndpoint =
    "\n STARTING LOCATIONS WILL BE READ FROM ENDPOINT FILE.\n\n";

class ReadLocations : public StartTest {
protected:
    // The file is written first because status old_file expects one that exists. The locations
    // unit has to be closed before this is called again in the same test.
    void open_locations(const std::string& content, const std::string& name = "locs.dat") {
        write_file(name, content);
        platform::units().open(kLocations, {name, platform::Status::old_file,
                                            platform::Form::formatted,
                                            platform::Access::sequential});
    }
    // The count starts at -1 so that a call that leaves it unset cannot pass for one that found no
    // particle. Positions end up in the fixture arrays and the matching records in scratch, which
    // the tests then inspect.
    int read(int direction = 0, float stop_time = kBig, float tref = 0.0f) {
        int count = -1;
        tracker::ParticleArrays parts = particle_arrays();
        tracker::read_starting_locations(count, options(direction, stop_time, tref), grid(),
                                         heads(), parts, scratch);
        return count;
    }
    // Scratch records are numbered from 1, the particle arrays from 0: record(1) belongs to jp[0].
    tracker::ParticleRecord record(int n) { return scratch.read(n); }
};

// Words left out count as zero, so the three codes mean local coordinates and the release is
// immediate. Column 3 of width 10 gives x = 20 + 0.5*10 = 25. The global z stays at the unknown
// value because only a local z was given.
TEST_F(ReadLocations, SixWordsPlaceAParticleAtTheCellCentreReleasedAtOnce) {
    open_locations("3 2 1 0.5 0.5 0.5\n");
    EXPECT_EQ(read(), 1);
    EXPECT_EQ(listing(), kReading + kRead + " NUMBER OF VALID PARTICLES =         1\n");
    EXPECT_EQ(jp[0], 3);
    EXPECT_EQ(ip[0], 2);
    EXPECT_EQ(kp[0], 1);
    EXPECT_NEAR(xp[0], 25.0f, kTol);
    EXPECT_NEAR(yp[0], 15.0f, kTol);
    EXPECT_NEAR(zlp[0], 0.5f, kTol);
    EXPECT_EQ(zp[0], kBig);
    EXPECT_EQ(slot[0], -1.0f);
    EXPECT_EQ(cell[0], 7);  // (2-1)*4 + 3
    const tracker::ParticleRecord r = record(1);
    EXPECT_NEAR(r.x, 25.0f, kTol);
    EXPECT_NEAR(r.y, 15.0f, kTol);
    EXPECT_NEAR(r.zl, 0.5f, kTol);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.release_time, 0.0f);
    EXPECT_EQ(r.start_step, 0);
    EXPECT_EQ(screen(), "");
}

TEST_F(ReadLocations, GlobalCoordinatesCommasAndIgnoredIndices) {
    // Searched axes ignore the indices given; commas separate words too.
    open_locations("0,0,7, 25.0, 15.0, 75.0, 2, 2, 2\n"
                   "1 3 1 35.0 0.5 45.0 1 0 1\n"   // x 35 is not in column 1: skipped
                   "4 3 1 35.0 0.5 45.0 1 0 1\n");  // in the bed under layer 1
    // The first line searches all three axes, so its layer 7 does no harm: z 75 between 100 and 50
    // gives local 0.5. In the third line z 45 lies in the bed from 50 to 40, which gives -0.5, and
    // its cell is (3-1)*4 + 4 = 12.
    EXPECT_EQ(read(), 2);
    EXPECT_EQ(jp[0], 3);
    EXPECT_EQ(ip[0], 2);
    EXPECT_EQ(kp[0], 1);
    EXPECT_NEAR(xp[0], 25.0f, kTol);
    EXPECT_NEAR(yp[0], 15.0f, kTol);
    EXPECT_NEAR(zlp[0], 0.5f, kTol);
    EXPECT_EQ(zp[0], 75.0f);
    EXPECT_EQ(jp[1], 4);
    EXPECT_EQ(ip[1], 3);
    EXPECT_NEAR(xp[1], 35.0f, kTol);
    EXPECT_NEAR(yp[1], 5.0f, kTol);
    EXPECT_NEAR(zlp[1], -0.5f, kTol);
    EXPECT_EQ(zp[1], 45.0f);
    EXPECT_EQ(cell[1], 12);
}

// A forward run keeps a release time below the stop time and skips one equal to it. The particle
// due at 5 waits, with slot -1.0E30 and status -2; the one due at 0 is marked moving, with slot -1
// and status 0.
TEST_F(ReadLocations, ReleaseTimesByDirectionAndStopTime) {
    const std::string file =
        "1 1 1 .5 .5 .5 0 0 0 5.0\n"
        "2 1 1 .5 .5 .5 0 0 0 0\n"
        "3 1 1 .5 .5 .5 0 0 0 10.0\n";  // at the stop time
    open_locations(file);
    EXPECT_EQ(read(0, 10.0f), 2);
    EXPECT_EQ(jp[0], 1);
    EXPECT_EQ(slot[0], -1.0E30f);
    EXPECT_EQ(record(1).status, -2);
    EXPECT_EQ(record(1).release_time, 5.0f);
    EXPECT_EQ(jp[1], 2);
    EXPECT_EQ(slot[1], -1.0f);
    EXPECT_EQ(record(2).status, 0);

    // The same unit is opened again below, so it is closed first. The second read starts over from
    // the first particle entry.
    platform::units().close(kLocations);
    open_locations(file);
    EXPECT_EQ(read(1, 10.0f), 1);  // backward: only the line released at once
    EXPECT_EQ(jp[0], 2);
    EXPECT_EQ(slot[0], -1.0f);
}

// A skipped location does not use up a particle entry, so the second line becomes particle 1. The
// blank line stops the reading, and the valid location after it does not count.
TEST_F(ReadLocations, BlankLineEndsTheFileAndRejectedLocationsAreSkipped) {
    dry(2, 1, 1);
    open_locations("2 1 1 .5 .5 .5\n"   // dry cell: skipped
                   "1 1 1 .5 .5 .5\n"
                   "1 1 1 .5 .5 1.5 0 0 1\n"  // global z 1.5 is not in layer 1: skipped
                   "\n"
                   "3 1 1 .5 .5 .5\n");
    EXPECT_EQ(read(), 1);
    EXPECT_EQ(jp[0], 1);
}

TEST_F(ReadLocations, NoValidLocationStopsTheRun) {
    // No line at all, blank lines only, and one location in a dry cell: three ways to end up
    // without a particle, which must give the same stop and the same message.
    for (const std::string file : {"", "\n   \n\n", "2 1 1 .5 .5 .5\n"}) {
        dry(2, 1, 1);
        open_locations(file);
        const auto stop = catch_stop([&] { read(); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(listing(), kReading + kRead + " NUMBER OF VALID PARTICLES = 0. RUN STOPPED.\n");
        platform::units().close(kLocations);
        // Opened anew with status replace so that the next case starts with an empty listing and
        // can compare the whole text.
        platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                          platform::Form::formatted,
                                          platform::Access::sequential});
    }
}

// Index 0 is legal only for an axis that is searched or for a layer with a local z, so it fails
// with code 1. The pair of extreme integers would overflow a 32-bit cell number if it were
// multiplied out before the range check. In the last line only the code -1 is bad; y and z would
// be found.
TEST_F(ReadLocations, IndicesOutsideTheGridAndUnknownCodesAreSkippedWithoutAMessage) {
    // Each bad line sits between two good ones; it is skipped, the lines
    // after it are still read, and neither the listing nor the screen
    // mentions it.
    const std::vector<std::string> cases{
        "5 1 1 .5 .5 .5",
        "0 1 1 10. .5 .5 1 0 0",
        "1 4 1 .5 .5 .5",
        "1 -2 1 .5 5. .5 0 1 0",
        "1 1 3 .5 .5 .5",
        "1 1 -1 .5 .5 .5",
        "1 1 0 .5 .5 75. 0 0 1",
        "1 1 3 .5 .5 75. 0 0 1",
        "2147483647 -2147483647 1 .5 .5 .5",
        "1 1 1 .5 .5 .5 3 0 0",
        "1 1 1 .5 .5 .5 0 -1 0",
        "1 1 1 .5 .5 .5 0 0 9",
        "9 9 9 25. 15. 75. -1 2 2",
    };
    for (const std::string& line : cases) {
        SCOPED_TRACE(line);
        open_locations("1 1 1 .5 .5 .5\n" + line + "\n2 1 1 .5 .5 .5\n");
        EXPECT_EQ(read(), 2);
        // Column 1 followed by column 2 shows that the bad line between them took no particle
        // entry.
        EXPECT_EQ(jp[0], 1);
        EXPECT_EQ(jp[1], 2);
        EXPECT_EQ(listing(), kReading + kRead + " NUMBER OF VALID PARTICLES =         2\n");
        EXPECT_EQ(screen(), "");
        platform::units().close(kLocations);
        platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                          platform::Form::formatted,
                                          platform::Access::sequential});
    }
    // A file of nothing but such lines has no valid particle.
    open_locations("5 1 1 .5 .5 .5\n1 1 1 .5 .5 .5 3 0 0\n");
    const auto stop = catch_stop([&] { read(); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(listing(), kReading + kRead + " NUMBER OF VALID PARTICLES = 0. RUN STOPPED.\n");
}

// Unlike an index outside the grid, an unreadable word ends the run. The word nan has to be
// refused as a release time even though common number parsers accept it; the message names the
// kind of number that was expected.
TEST_F(ReadLocations, AWordThatIsNotANumberStopsWithTheWordReadersMessage) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"1 1 x1 .5 .5 .5", "\"x1\" TO AN INTEGER"},
        {"1 1 1 .5 .5 .5 0 0 0 nan", "\"nan\" TO A REAL NUMBER"},
        {"1 1 1 .5 1..5 .5", "\"1..5\" TO A REAL NUMBER"},
    };
    for (const auto& [line, what] : cases) {
        SCOPED_TRACE(line);
        open_locations(line + "\n");
        const auto stop = catch_stop([&] { read(); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        // Only part of the listing is looked for, because the message goes on with the input line
        // itself. The unit number 96 is printed in a field four columns wide.
        EXPECT_NE(listing().find("FILE UNIT  96 : ERROR CONVERTING " + what + " IN LINE:"),
                  std::string::npos);
        platform::units().close(kLocations);
    }
}

// Room for two particles and three locations in the file: the third is left unread and the listing
// says so before the closing lines. The run goes on with the two that fit.
TEST_F(ReadLocations, ParticleLimitEndsReadingAndTellsWhenLocationsAreLeft) {
    resize_particles(2);
    open_locations("1 1 1 .5 .5 .5\n2 1 1 .5 .5 .5\n3 1 1 .5 .5 .5\n");
    EXPECT_EQ(read(), 2);
    EXPECT_EQ(jp[1], 2);
    EXPECT_EQ(listing(), kReading +
                             " MAXIMUM NUMBER OF PARTICLES         2 REACHED: THE REST OF THE "
                             "STARTING-LOCATIONS FILE IS IGNORED.\n" +
                             kRead + " NUMBER OF VALID PARTICLES =         2\n");

    // A file that ends at the limit leaves nothing unread: no message.
    platform::units().close(kLocations);
    platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                      platform::Form::formatted, platform::Access::sequential});
    // The blank line after the second location ends the file in the reader's terms. The third
    // location behind it therefore does not count as left over, and no message appears.
    open_locations("1 1 1 .5 .5 .5\n2 1 1 .5 .5 .5\n\n3 1 1 .5 .5 .5\n");
    EXPECT_EQ(read(), 2);
    EXPECT_EQ(listing(), kReading + kRead + " NUMBER OF VALID PARTICLES =         2\n");
}

TEST_F(ReadLocations, TransientRunLoadsTheHeadsOfEachReleaseStep) {
    // Two stored steps of length 1; layer 1 unconfined, so its heads are
    // stored.  Cell (1,1,1) is dry in step 1 only.
    laycon = {1, 0};
    auto& d = run_->idat1;
    d.isteady = 0;
    // A direct-access file needs its record length at opening, and that length depends on the
    // number of columns. It has to match the grid passed to makehq below.
    platform::OpenRequest req{"cbf.dat", platform::Status::replace, platform::Form::unformatted,
                              platform::Access::direct, tracker::cbf_record_length(kNcol)};
    platform::units().open(kCbf, req);
    const std::size_t n = static_cast<std::size_t>(kNcol) * kNrow * kNlay;
    std::vector<float> qx(tracker::qx_size(kNcol, kNrow, kNlay)),
        qy(tracker::qy_size(kNcol, kNrow, kNlay)), qz(tracker::qz_size(kNcol, kNrow, kNlay)),
        qss(n), qsto(n);
    std::vector<std::int32_t> ibound(n, 1);
    for (int step = 1; step <= 2; ++step) {
        // The two steps differ in one cell only: entry 0, which is column 1, row 1, layer 1, has
        // the dry marker in step 1 and 75 in step 2.
        std::vector<float> h(n, 75.0f);
        if (step == 1) h[0] = kHdry;
        // Stores one step of length 1, ending at time 1 for the first and 2 for the second. A
        // release time of 0.7 therefore falls in step 1 and 1.5 in step 2.
        tracker::makehq(tracker::FlowField{kNcol, kNrow, kNlay, h, qx, qy, qz, ibound, qsto, qss},
                        laycon, step, kCbf, 1, step, 1.0f, static_cast<float>(step), 2, 15000000,
                        kListing);
    }
    tracker::cbf_write_counts(kCbf, 1, 2);

    // The times jump between the steps on purpose: 0.7 comes after 1.5, so the heads of step 1
    // have to be loaded again to see that the cell is dry. A reader that kept the heads of step 2
    // would accept that line.
    open_locations("1 1 1 .5 .5 .5 0 0 0 0.5\n"   // step 1: dry, skipped
                   "1 1 1 .5 .5 .5 0 0 0 1.5\n"   // step 2
                   "1 1 1 .5 .5 .5 0 0 0 0.7\n"   // step 1 again: dry
                   "2 1 1 .5 .5 .5 0 0 0 5.0\n"   // after the simulated time
                   "2 1 1 .5 .5 .5 0 0 0 -1.0\n"  // before it
                   "1 1 1 .5 .5 .5 0 0 0 1.7\n"); // step 2
    EXPECT_EQ(read(), 2);
    EXPECT_EQ(record(1).release_time, 1.5f);
    EXPECT_EQ(record(2).release_time, 1.7f);
    // The last location with a usable time falls in step 2, so the head array is left holding that
    // step.
    EXPECT_EQ(head[0], 75.0f);
}

// ---------------------------------------------------------------------------
// Placement.

struct Placement {
    // The first ten members are the input of one placement, in the order of a line in the file.
    // The tests list these and at times the dry cells, and let accept or reject fill in what is
    // expected.
    const char* name;
    int j, i, k;
    float x, y, z;
    int xcode, ycode, zcode;
    float release = 0.0f;
    std::vector<std::array<int, 3>> dry_cells{};
    // Expected: indices (a rejected location has one of them 0), x, y,
    // local z, global z.
    int ej = 0, ei = 0, ek = 0;
    // The expected global z defaults to the unknown value, which is what remains when a location
    // gives a local z.
    float ex = 0, ey = 0, ezl = 0, ez = kBig;
    bool rejected = false;
};

class Place : public StartTest {
protected:
    void check(const Placement& c) {
        SCOPED_TRACE(c.name);
        // Heads are set back to 75 before the dry cells of this case are marked, so that a cell
        // dried by an earlier case in the same test does not stay dry.
        head.assign(head.size(), 75.0f);
        for (const auto& d : c.dry_cells) dry(d[0], d[1], d[2]);
        tracker::StartingLocation loc{c.j, c.i, c.k, c.x, c.y, c.z, c.xcode, c.ycode, c.zcode,
                                      c.release};
        float zl = 0.0f, z = 0.0f;
        tracker::GridGeometry g = grid();
        g.NCOL = kNcol;
        g.NROW = kNrow;
        g.NLAY = kNlay;
        g.IGRID = igrid;
        // With uniform layers there is one elevation per layer, 2 in all; otherwise one per cell,
        // 4 columns by 3 rows by 2 layers, 24 in all.
        g.LENZ = igrid == 1 ? 2 : 24;
        // getijk overwrites the location: a searched index is filled in and a global x or y is
        // moved inside its cell. The results are therefore read back from loc and not from the
        // case.
        tracker::getijk(loc, zl, z, g, heads());
        const int j = loc.J, i = loc.I, k = loc.K;
        const float x = loc.X, y = loc.Y;
        // A rejected location is signalled by a zero index, and any of the three will do. The
        // coordinates are not compared then.
        if (c.rejected) {
            EXPECT_TRUE(i == 0 || j == 0 || k == 0) << j << " " << i << " " << k;
            return;
        }
        EXPECT_EQ(j, c.ej);
        EXPECT_EQ(i, c.ei);
        EXPECT_EQ(k, c.ek);
        EXPECT_NEAR(x, c.ex, kTol);
        EXPECT_NEAR(y, c.ey, kTol);
        if (c.ezl == kBig)
            EXPECT_EQ(zl, kBig);
        else
            EXPECT_NEAR(zl, c.ezl, kTol);
        // Compared exactly because a global z is handed through as given. For z 100 at the layer
        // top the local z is pulled in to 0.999, but the global one stays 100.
        EXPECT_EQ(z, c.ez);
    }
    int igrid = 1;
};

// Takes its copy by value and adds the expected result, so a case shared between checks, like dry2
// below, is not changed.
Placement accept(Placement p, int j, int i, int k, float x, float y, float zl, float z = kBig) {
    p.ej = j;
    p.ei = i;
    p.ek = k;
    p.ex = x;
    p.ey = y;
    p.ezl = zl;
    p.ez = z;
    return p;
}
Placement reject(Placement p) {
    p.rejected = true;
    return p;
}

TEST_F(Place, LocalAndGlobalXAndY) {
    // Cells are 10 wide and a point is kept 0.001 of that inside, so local 0 in column 2 gives
    // 10.01, and 1 or 1.5 gives 19.99. Rows count downward: row 1 spans y 30 to 20. On a shared
    // face a search takes the lower column or the higher row number, and goes to the neighbour if
    // that cell is dry.
    const std::vector<Placement> cases{
        accept({"local centre", 3, 2, 1, .5f, .5f, .5f, 0, 0, 0}, 3, 2, 1, 25.0f, 15.0f, .5f),
        accept({"local 0 and 1", 2, 2, 1, 0.0f, 1.0f, 0.0f, 0, 0, 0}, 2, 2, 1, 10.01f, 19.99f,
               .001f),
        accept({"local beyond 1, z -1", 2, 1, 1, 1.5f, .25f, -1.0f, 0, 0, 0}, 2, 1, 1, 19.99f,
               22.5f, -.999f),
        accept({"global x on the low face", 2, 2, 1, 10.0f, .5f, .5f, 1, 0, 0}, 2, 2, 1, 10.01f,
               15.0f, .5f),
        accept({"global x on the high face", 2, 2, 1, 20.0f, .5f, .5f, 1, 0, 0}, 2, 2, 1, 19.99f,
               15.0f, .5f),
        accept({"global x within the tolerance", 2, 2, 1, 20.0001f, .5f, .5f, 1, 0, 0}, 2, 2, 1,
               19.99f, 15.0f, .5f),
        reject({"global x outside the tolerance", 2, 2, 1, 9.99f, .5f, .5f, 1, 0, 0}),
        reject({"global x in another column", 1, 2, 1, 15.0f, .5f, .5f, 1, 0, 0}),
        reject({"column outside the grid", 5, 2, 1, .5f, .5f, .5f, 0, 0, 0}),
        accept({"global y on the row 3 low face", 1, 3, 1, .5f, 0.0f, .5f, 0, 1, 0}, 1, 3, 1,
               5.0f, .01f, .5f),
        accept({"searched x on the face of columns 2 and 3", 99, 2, 1, 20.0f, .5f, .5f, 2, 0, 0},
               2, 2, 1, 19.99f, 15.0f, .5f),
        accept({"the same with column 2 dry", 99, 2, 1, 20.0f, .5f, .5f, 2, 0, 0, 0.0f, {{2, 2, 1}}},
               3, 2, 1, 20.01f, 15.0f, .5f),
        accept({"searched x at the grid edge", 0, 2, 1, 40.0f, .5f, .5f, 2, 0, 0}, 4, 2, 1,
               39.99f, 15.0f, .5f),
        accept({"searched x at 0", 0, 2, 1, 0.0f, .5f, .5f, 2, 0, 0}, 1, 2, 1, .01f, 15.0f, .5f),
        reject({"searched x beyond the grid", 0, 2, 1, 40.5f, .5f, .5f, 2, 0, 0}),
        reject({"searched x in a dry cell off the faces", 0, 2, 1, 15.0f, .5f, .5f, 2, 0, 0, 0.0f,
                {{2, 2, 1}}}),
        accept({"searched y on the face of rows 1 and 2", 1, 0, 1, .5f, 20.0f, .5f, 0, 2, 0}, 1, 2,
               1, 5.0f, 19.99f, .5f),
        accept({"the same with row 2 dry", 1, 0, 1, .5f, 20.0f, .5f, 0, 2, 0, 0.0f, {{1, 2, 1}}},
               1, 1, 1, 5.0f, 20.01f, .5f),
        reject({"searched y beyond the grid", 1, 0, 1, .5f, 30.5f, .5f, 0, 2, 0}),
        reject({"dry cell", 1, 1, 1, .5f, .5f, .5f, 0, 0, 0, 0.0f, {{1, 1, 1}}}),
    };
    for (const Placement& c : cases) check(c);
}

TEST_F(Place, LayersAndGlobalZ) {
    // Layer 1 runs from 100 to 50, the bed from 50 to 40 and layer 2 from 40 to 0. On a boundary a
    // search prefers the upper layer, so z 40 is the bed bottom of layer 1, local -0.999, and
    // becomes the top of layer 2, local 0.999, only when layer 1 is dry. Layer 0 with a local z
    // picks the first layer that is not dry.
    const std::vector<Placement> cases{
        accept({"global z in layer 1", 1, 1, 1, .5f, .5f, 75.0f, 0, 0, 1}, 1, 1, 1, 5.0f, 25.0f,
               .5f, 75.0f),
        accept({"global z in the confining bed", 1, 1, 1, .5f, .5f, 45.0f, 0, 0, 1}, 1, 1, 1,
               5.0f, 25.0f, -.5f, 45.0f),
        accept({"global z at the layer bottom over a bed", 1, 1, 1, .5f, .5f, 50.0f, 0, 0, 1}, 1,
               1, 1, 5.0f, 25.0f, .001f, 50.0f),
        accept({"global z at the top", 1, 1, 1, .5f, .5f, 100.0f, 0, 0, 1}, 1, 1, 1, 5.0f, 25.0f,
               .999f, 100.0f),
        reject({"global z above the top", 1, 1, 1, .5f, .5f, 100.5f, 0, 0, 1}),
        reject({"global z in another layer", 1, 1, 2, .5f, .5f, 75.0f, 0, 0, 1}),
        accept({"searched z at the bed bottom", 1, 1, 7, .5f, .5f, 40.0f, 0, 0, 2}, 1, 1, 1, 5.0f,
               25.0f, -.999f, 40.0f),
        accept({"the same with layer 1 dry", 1, 1, 7, .5f, .5f, 40.0f, 0, 0, 2, 0.0f, {{1, 1, 1}}},
               1, 1, 2, 5.0f, 25.0f, .999f, 40.0f),
        accept({"searched z at the grid bottom", 1, 1, 0, .5f, .5f, 0.0f, 0, 0, 2}, 1, 1, 2, 5.0f,
               25.0f, .001f, 0.0f),
        accept({"searched z at the grid top", 1, 1, 0, .5f, .5f, 100.0f, 0, 0, 2}, 1, 1, 1, 5.0f,
               25.0f, .999f, 100.0f),
        accept({"searched z inside layer 2", 1, 1, 0, .5f, .5f, 20.0f, 0, 0, 2}, 1, 1, 2, 5.0f,
               25.0f, .5f, 20.0f),
        reject({"searched z below the grid", 1, 1, 0, .5f, .5f, -1.0f, 0, 0, 2}),
        accept({"layer 0: uppermost with a valid head", 1, 1, 0, .5f, .5f, .5f, 0, 0, 0, 0.0f,
                {{1, 1, 1}}},
               1, 1, 2, 5.0f, 25.0f, .5f),
        reject({"layer 0 with every layer dry", 1, 1, 0, .5f, .5f, .5f, 0, 0, 0, 0.0f,
                {{1, 1, 1}, {1, 1, 2}}}),
        reject({"layer outside the grid", 1, 1, 3, .5f, .5f, .5f, 0, 0, 0}),
    };
    for (const Placement& c : cases) check(c);
}

// Without uniform layers both global codes are refused, even though 75 lies between the top 100
// and bottom 50 of every cell. A local z needs no elevation and still works.
TEST_F(Place, GlobalZNeedsUniformLayers) {
    igrid = 0;
    std::vector<float> per_cell_top(24, 100.0f), per_cell_bottom(24, 50.0f);
    ztop = per_cell_top;
    zbot = per_cell_bottom;
    check(reject({"code 1", 1, 1, 1, .5f, .5f, 75.0f, 0, 0, 1}));
    check(reject({"code 2", 1, 1, 1, .5f, .5f, 75.0f, 0, 0, 2}));
    check(accept({"local z still works", 1, 1, 1, .5f, .5f, .5f, 0, 0, 0}, 1, 1, 1, 5.0f, 25.0f,
                 .5f));
}

// The saturated top depends on the head, and the head may differ by the time of a later release,
// so only the global z is kept. Released at once, z 60 gives (60-50)/(75-50) = 0.4, and z 80 is
// refused because it is above the head although below the layer top.
TEST_F(Place, ConvertibleLayerLeavesALaterReleaseToTheReleaseStep) {
    laycon = {2, 0};  // saturated top of layer 1: the lower of 100 and the head 75
    check(accept({"released later", 1, 1, 1, .5f, .5f, 60.0f, 0, 0, 1, 5.0f}, 1, 1, 1, 5.0f,
                 25.0f, kBig, 60.0f));
    check(accept({"released at once", 1, 1, 1, .5f, .5f, 60.0f, 0, 0, 1, 0.0f}, 1, 1, 1, 5.0f,
                 25.0f, .4f, 60.0f));
    check(reject({"above the head", 1, 1, 1, .5f, .5f, 80.0f, 0, 0, 1, 0.0f}));
}

TEST_F(Place, SearchedPointMovedUpIntoAnotherLayer) {
    // Layers 1 (100 to 50) and 2 (40 to 0) with no confining bed flagged
    // between them: z 40 lies on top of layer 2 only.  With layer 2 dry the
    // point moves up into layer 1 at its bottom.
    ncon = {0, 0};
    const Placement dry2{"up", 1, 1, 0, .5f, .5f, 40.0f, 0, 0, 2, 0.0f, {{1, 1, 2}}};
    check(accept(dry2, 1, 1, 1, 5.0f, 25.0f, .001f, 40.0f));
    // Into a convertible layer, for a later release, the local z is left to
    // the release step instead of keeping the one of layer 2.
    laycon = {2, 0};
    Placement later = dry2;
    // This is the one change from the case above, and it turns the local z from 0.001 into the
    // unknown value.
    later.release = 5.0f;
    check(accept(later, 1, 1, 1, 5.0f, 25.0f, kBig, 40.0f));

    // Up into a layer with a confining bed under it: the point lies at the
    // bed bottom.  (Layer 2 unconfined and dry, its bottom below HDRY, so
    // that z = HDRY is the saturated top of layer 2 only.)
    ncon = {1, 0};
    // The fixture values stay in force from one check to the next, so the layer types set for the
    // previous check are replaced here. Layer 1 must not be convertible any more.
    laycon = {0, 1};
    zbot = {50, -1000};
    check(accept({"up over a bed", 1, 1, 0, .5f, .5f, kHdry, 0, 0, 2, 0.0f, {{1, 1, 2}}}, 1, 1, 1,
                 5.0f, 25.0f, -.999f, kHdry));
}

// ---------------------------------------------------------------------------
// ENDPOINT files.

constexpr int kEndpointUnit = 93;
// Must match the version text that slftyp recognises; a first line in lower case is not taken for
// an ENDPOINT header.
const std::string kVersion = "PELTRAK Version 3.00 (V3, Release 2, 6-2000)";

struct Final {
    int j, i, k;
    float x, y, zl;
    int ipcode;
};
// Final cells and positions of five particles of an earlier run.
const std::vector<Final> kFinals{
    {2, 2, 1, 15.5f, 12.25f, 0.25f, 30},  // still active
    {4, 1, 2, 40.0f, 25.0f, 0.75f, 31},   // left the grid through its x edge
    {1, 3, 2, 2.5f, 7.5f, 0.5f, 42},      // stopped in the termination zone
    {3, 3, 1, 25.0f, 5.0f, 0.5f, -1},     // stranded
    {3, 2, 1, 25.0f, 15.0f, 0.5f, -2},    // never released
};

// Reuses the reading helpers on a file made by the real ENDPOINT writers, so the writer and the
// reader are checked against each other.
class Restart : public ReadLocations {
protected:
    // Writes an ENDPOINT file of the given format and adds `words` to its
    // first line, as a user does to choose the particles.
    void write_endpoint(int format, const std::string& words, const std::vector<Final>& finals) {
        // The file is written through its own unit, closed, edited as text and then opened again
        // on the locations unit, where the reader expects it. It is left open, so callers close
        // kLocations before the next call.
        platform::units().open(kEndpointUnit, {"endpoint", platform::Status::replace,
                                               platform::Form::formatted,
                                               platform::Access::sequential});
        tracker::filhdr(kEndpointUnit, kVersion + std::string(80 - kVersion.size(), ' '), format,
                        0.0f);
        // All records share the start cell 1, 1, 1 with position 5, 5, 0.5. A reader that took the
        // start instead of the final position would be noticed for every record in kFinals.
        for (const Final& f : finals)
            tracker::writep({kEndpointUnit, format, kNrow, kNcol},
                            {1, {f.j, f.i, f.k, f.x, f.y, f.zl, 70.0f}, 12.5f,
                             {1, 1, 1, 5.0f, 5.0f, 0.5f}, 1, 1, f.ipcode, 0.0f});
        platform::units().close(kEndpointUnit);
        std::string text = read_file("endpoint");
        // Inserted just before the first newline, so the words end the header line and the records
        // after it stay as written.
        text.insert(text.find('\n'), words);
        write_file("endpoint", text);
        platform::units().open(kLocations, {"endpoint", platform::Status::old_file,
                                            platform::Form::formatted,
                                            platform::Access::sequential});
    }
};

TEST_F(Restart, SelectionWordsChooseTheFinalStatusInBothTextForms) {
    struct Case {
        std::string words;
        std::vector<int> particles;  // indices into kFinals
    };
    // Without words only the active record, status 30, is taken; TERMINATED takes 31 and AUTOMATIC
    // takes 42. Letter case and commas do not matter. The stranded and the unreleased records, -1
    // and -2, appear in none of the selections.
    const std::vector<Case> cases{
        {"", {0}},
        {" TERMINATED", {1}},
        {" AUTOMATIC", {2}},
        {" ACTIVE AUTOMATIC", {0, 2}},
        {" TERMINATED AUTOMATIC", {1, 2}},
        {" terminated, active automatic", {0, 1, 2}},
    };
    for (int format : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("format " + std::to_string(format) + c.words);
            write_endpoint(format, c.words, kFinals);
            ASSERT_EQ(read(), static_cast<int>(c.particles.size()));
            for (std::size_t p = 0; p < c.particles.size(); ++p) {
                // Particles keep the order of the file, not the order of the words: "terminated,
                // active automatic" still starts with the active one.
                const Final& f = kFinals[static_cast<std::size_t>(c.particles[p])];
                EXPECT_EQ(jp[p], f.j);
                EXPECT_EQ(ip[p], f.i);
                EXPECT_EQ(kp[p], f.k);
                // x on the high face of column 4 moves 0.001 of the width inside.
                EXPECT_NEAR(xp[p], f.x == 40.0f ? 39.99f : f.x, kTol);
                EXPECT_NEAR(yp[p], f.y, kTol);
                EXPECT_NEAR(zlp[p], f.zl, kTol);
                // The writer was given a global z of 70, but the restart relies on the local z and
                // leaves the global one unknown.
                EXPECT_EQ(zp[p], kBig);
                EXPECT_EQ(slot[p], -1.0f);
                EXPECT_EQ(cell[p], tracker::cell_number(f.j, f.i, f.k, kNcol, kNrow));
                const tracker::ParticleRecord r = record(static_cast<int>(p) + 1);
                // A restarted particle begins anew, released at time 0, whatever final time and
                // status the file gives for it.
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(r.release_time, 0.0f);
            }
            platform::units().close(kLocations);
        }
    }
    EXPECT_EQ(screen(), "");
}

// Only the active record is selected from the five, and nothing is said about the others.
TEST_F(Restart, ListingOfAnEndpointRestart) {
    write_endpoint(1, "", kFinals);
    EXPECT_EQ(read(), 1);
    EXPECT_EQ(listing(), kReading + kFromEndpoint + kRead + " NUMBER OF VALID PARTICLES =         1\n");
}

TEST_F(Restart, CellsOutsideTheGridAreSkippedWithoutAMessage) {
    struct Case {
        int format;
        Final bad;
        const char* what;
    };
    // The compact form holds one number, so layer 3 gives 2*12 + 1 = 25 and column 0 gives 0.
    // Column 5 in row 1 is tried in the full form alone, because as a cell number it would be 5, a
    // valid cell: column 1 of row 2.
    const std::vector<Case> cases{
        {1, {1, 1, 3, 5.0f, 25.0f, .5f, 31}, "cell number 25 of 24"},
        {1, {0, 1, 1, 5.0f, 25.0f, .5f, 30}, "cell number 0"},
        {1, {-3, 1, 1, 5.0f, 25.0f, .5f, 30}, "cell number -3"},
        {0, {1, 1, 3, 5.0f, 25.0f, .5f, 31}, "layer 3"},
        {0, {5, 1, 1, 5.0f, 25.0f, .5f, 30}, "column 5"},
        {0, {1, 0, 1, 5.0f, 25.0f, .5f, 30}, "row 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " in format " + std::to_string(c.format));
        // The bad record is selected and lies between two good ones.
        write_endpoint(c.format, " ACTIVE TERMINATED", {kFinals[0], c.bad, kFinals[1]});
        EXPECT_EQ(read(), 2);
        // The layers are checked along with the columns: the good records lie in layers 1 and 2,
        // so a mix-up with the bad one in between would show.
        EXPECT_EQ(jp[0], kFinals[0].j);
        EXPECT_EQ(kp[0], kFinals[0].k);
        EXPECT_EQ(jp[1], kFinals[1].j);
        EXPECT_EQ(kp[1], kFinals[1].k);
        EXPECT_EQ(listing(),
                  kReading + kFromEndpoint + kRead + " NUMBER OF VALID PARTICLES =         2\n");
        EXPECT_EQ(screen(), "");
        platform::units().close(kLocations);
        platform::units().open(kListing, {"summary.pel", platform::Status::replace,
                                          platform::Form::formatted,
                                          platform::Access::sequential});
    }
}

// Comment lines and blank lines after the header are passed over. This differs from a
// starting-locations file, where a blank line ends the reading.
TEST_F(Restart, CommentAndBlankLinesAreSkipped) {
    write_endpoint(0, " TERMINATED", kFinals);
    std::string text = read_file("endpoint");
    // Position of the first character after the header line, so the two extra lines come before
    // the first record.
    const std::size_t second = text.find('\n') + 1;
    text.insert(second, "@ a comment line\n\n");
    // write_endpoint left the unit open; it is closed before the file is rewritten underneath it
    // and opened again for the read.
    platform::units().close(kLocations);
    write_file("endpoint", text);
    platform::units().open(kLocations, {"endpoint", platform::Status::old_file,
                                        platform::Form::formatted, platform::Access::sequential});
    EXPECT_EQ(read(), 1);
    EXPECT_EQ(jp[0], 4);
}

// Two records are selected but there is room for one, so a selected record is left and the limit
// message must appear.
TEST_F(Restart, ParticleLimitWithRecordsLeft) {
    resize_particles(1);
    write_endpoint(0, " ACTIVE TERMINATED", kFinals);
    EXPECT_EQ(read(), 1);
    EXPECT_NE(listing().find(" MAXIMUM NUMBER OF PARTICLES         1 REACHED"), std::string::npos);
}

TEST_F(Restart, Slftyp) {
    const std::string header = "@ [ " + kVersion + " (TREF= 0.000000E+00 ) ]";
    const std::string compact = "@ [ " + kVersion + "(COMPACT)(TREF= 0.000000E+00 ) ]";
    struct Case {
        std::string first_line;
        int kind, selection;
    };
    // Kind 2 is an ENDPOINT file, kind 1 a starting-locations file. The selection adds 1 for
    // ACTIVE, 10 for AUTOMATIC and 100 for TERMINATED, with 1 when no word is given, and is
    // negative for the compact form. ACTIVE TERMINATED gives 101, and automatic in a compact file
    // gives -10.
    const std::vector<Case> cases{
        {header, 2, 1},
        {compact, 2, -1},
        {header + " ACTIVE TERMINATED", 2, 101},
        {compact + " automatic", 2, -10},
        {header + " TERMINATED AUTOMATIC ACTIVE", 2, 111},
        {"@ [ peltrak version", 1, 0},
        {"1 1 1 .5 .5 .5", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_line);
        open_locations(c.first_line + "\nsecond\n");
        int kind = -1, selection = -1;
        tracker::slftyp(kind, kLocations, kListing, selection);
        EXPECT_EQ(kind, c.kind);
        // An ENDPOINT header is used up, so the next line read is the one after it. Any other
        // first line is already a location and must be available again.
        if (c.kind == 2) {
            EXPECT_EQ(selection, c.selection);
            EXPECT_EQ(platform::units().read_line(kLocations), "second");
        } else {
            EXPECT_EQ(platform::units().read_line(kLocations), c.first_line);  // rewound
        }
        platform::units().close(kLocations);
    }
    // An empty file has no first line to judge by and counts as a starting-locations file, with
    // selection 0.
    open_locations("");
    int kind = -1, selection = -1;
    tracker::slftyp(kind, kLocations, kListing, selection);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(selection, 0);
}

}  // namespace
}  // namespace startloc_test
