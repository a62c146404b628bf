// The time-series point coverage: one point per TIME-SERIES record, the
// five attribute tables per point, the per-time-point summary and the
// failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/particles/profile_timeseries_fixture.hpp"

namespace {

using profile_timeseries_testing::ParticleCoverageTest;

// Each test first calls series() to write ts.txt and then run() to convert it, and checks the
// returned status, the text on `screen` and the output files in the temporary directory. Both
// helpers can be called again within one test, because series() replaces the file and run() builds
// its grid view anew, so changes to `covpmr` or `ibound` made in between take effect.
class TimeSeriesTest : public ParticleCoverageTest {
protected:
    // The grid view of the arrays.
    converter::ModelGrid model_grid() {
        return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .delx = delx, .ibound = ibound};
    }
    // Returns the status of peltim, which the tests expect to be 0 on success and 1 on failure.
    // Passing unit 0 stands for a run without a time-series file.
    int run(int maxpts = 10, int unit = particle_unit) {
        // The table needs maxpts rows of 70 floats, so 700 for the default and 7,000,000 for
        // 100000 points. It grows when too small but is not cleared otherwise, so a second run in
        // the same test starts with the values left by the first.
        if (atrb.size() < static_cast<std::size_t>(maxpts) * maxatb) table(maxpts);
        return converter::peltim(lu, "ts.txt", unit, "tims", maxatb, maxpts, model_grid(), covpmr, atrb);
    }
    // (time point, particle, x, y, z, t, column, row, layer); local z 0.5,
    // cumulative time step 4.
    struct R {
        // Tests fill this by position, so the field order matters: {1, 3, 25, 5, 1, 10, 3, 2, 1}
        // is particle 3 at time point 1, at (25, 5, 1), time 10, in column 3, row 2, layer 1. The
        // coordinates and the cell are given separately and have to agree; y = 5 belongs to row 2
        // because row 1 is the north row.
        int point, particle;
        float x, y, z, t;
        int j, i, k;
    };
    // A negative format leaves out the header line and writes the records in format 0, which
    // yields the header-less layout. The title and the reference time 250 then do not reach the
    // file.
    void series(const std::vector<R>& recs, int format = 0, const std::string& title = "PELTRAK Version 3.00") {
        particle_file("ts.txt", format, title, 250.0f, [&] {
            for (const R& r : recs)
                tracker::writts({particle_unit, format < 0 ? 0 : format, nrow, ncol},
                                r.point, r.particle, {r.j, r.i, r.k, r.x, r.y, 0.5f, r.z}, r.t, 4);
        });
    }
};

// Three particles over time points 0 to 2 in map view, shifted to the
// origin (100, 200): particle 1 moves east, particle 2 stays, particle 3 is
// released at time point 1.  Scaled y = y - 20.
class MapViewTest : public TimeSeriesTest {
protected:
    // The base set-up has to run first, since its grid() call fills `ibound` with ones and would
    // overwrite the values set here.
    void SetUp() override {
        TimeSeriesTest::SetUp();
        covpmr[6 - 1] = 100.0f;
        covpmr[7 - 1] = 200.0f;
        // Each cell holds its own row-wise number, (row - 1) * 3 + column, so the tables show
        // whether the right cell was looked up: row 2, column 3 must print 6.
        ibound = {1, 2, 3, 4, 5, 6};
    }
    // Records are ordered by time point. Particle 2 has no record at time point 2, so its final
    // record is the one at time point 1, and particle 3 appears at time point 1 alone.
    static std::vector<R> records() {
        return {{0, 1, 5, 15, 4, 0, 1, 1, 1},  {0, 2, 15, 5, 3, 0, 2, 2, 1},  {1, 1, 15, 15, 3, 10, 2, 1, 1},
                {1, 2, 15, 5, 3, 10, 2, 2, 1}, {1, 3, 25, 5, 1, 10, 3, 2, 1}, {2, 1, 25, 15, 2, 20, 3, 1, 1}}
                 ;
    }
};

// Hand-derived: particle 1 steps by (10, 0, -1) in 10 time units (speed
// sqrt(101)/10); particle 2 stays put over 10 units, so every velocity is
// the floor 1.0E-8; particle 3 has a single record: step and final
// velocities 0.
TEST_F(MapViewTest, WritesPointsTablesAndSummary) {
    series(records());
    ASSERT_EQ(run(), 0) << screen.str();

    // One line per record in file order, numbered by particle and not by point. For the first, x =
    // 100 + 5 = 105 and y = 200 + (15 - 20) = 195.
    EXPECT_EQ(file("points"),
              "         1,      105.0000000000,      195.0000000000\n"
              "         2,      115.0000000000,      185.0000000000\n"
              "         1,      115.0000000000,      195.0000000000\n"
              "         2,      115.0000000000,      185.0000000000\n"
              "         3,      125.0000000000,      185.0000000000\n"
              "         1,      125.0000000000,      195.0000000000\n"
              "END\n");
    // A start row holds the particle, its release time point, row, column, layer and cell value,
    // then x, y and z, each followed by its local coordinate, and the release time. The origin
    // shift applies to x and y, while z stays 4.
    const std::string s1 =
        "         1,         0,         1,         1,         1,         1,     105.000    ,    0.500000    ,"
        "     195.000    ,    0.500000    ,     4.00000    ,    0.500000    ,       0.000E+00,\n";
    const std::string s2 =
        "         2,         0,         2,         2,         1,         5,     115.000    ,    0.500000    ,"
        "     185.000    ,    0.500000    ,     3.00000    ,    0.500000    ,       0.000E+00,\n";
    const std::string s3 =
        "         3,         1,         2,         3,         1,         6,     125.000    ,    0.500000    ,"
        "     185.000    ,    0.500000    ,     1.00000    ,    0.500000    ,        10.0    ,\n";
    // The start record is repeated for every point of the particle, in point order, which is why
    // s1 occurs three times.
    EXPECT_EQ(file("start"), s1 + s2 + s1 + s2 + s3 + s1);
    // The `last` table describes the particle's previous record. A first record has no predecessor
    // and gets its own data, so l1 and l2 each occur twice: at time point 0 for the point itself
    // and at time point 1 as its predecessor.
    const std::string l1 = "         1,         1,         1,         1,     105.000    ,    0.500000    ,"
                           "     195.000    ,    0.500000    ,     4.00000    ,    0.500000    ,       0.000E+00,\n";
    const std::string l2 = "         2,         2,         1,         5,     115.000    ,    0.500000    ,"
                           "     185.000    ,    0.500000    ,     3.00000    ,    0.500000    ,       0.000E+00,\n";
    EXPECT_EQ(file("last"),
              l1 + l2 + l1 + l2 +
                  "         2,         3,         1,         6,     125.000    ,    0.500000    ,     185.000    ,"
                  "    0.500000    ,     1.00000    ,    0.500000    ,        10.0    ,\n"
                  "         1,         2,         1,         2,     115.000    ,    0.500000    ,     195.000    ,"
                  "    0.500000    ,     3.00000    ,    0.500000    ,        10.0    ,\n");
    const std::string zero4 = "  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,";
    // The floor prints as 0.99999999E-08 because the nearest float to 1.0E-8 lies slightly below
    // it.
    const std::string floor4 = "  0.99999999E-08,  0.99999999E-08,  0.99999999E-08,  0.99999999E-08,";
    // The values are the x, y and z velocities and the speed: 10 / 10 = 1, 0 raised to the floor,
    // -1 / 10 = -0.1, and sqrt(1 + 0.01) = 1.0049875. The negative component keeps its sign and is
    // not raised to the floor.
    const std::string moving4 = "   1.0000000    ,  0.99999999E-08, -0.10000000    ,   1.0049875    ,";
    // The two times in each row are the record's time and the time elapsed since the particle's
    // previous record. Particle 3 at time point 1 therefore shows 10.0 and then 0, as it was
    // released there.
    EXPECT_EQ(file("present"),
              "    0,    1,    1,    1,    1,     105.000    ,    0.500000    ,     195.000    ,    0.500000    ,"
              "     4.00000    ,    0.500000    ,       0.000E+00,       0.000E+00," + zero4 + "\n"
              "    0,    2,    2,    1,    5,     115.000    ,    0.500000    ,     185.000    ,    0.500000    ,"
              "     3.00000    ,    0.500000    ,       0.000E+00,       0.000E+00," + zero4 + "\n"
              "    1,    1,    2,    1,    2,     115.000    ,    0.500000    ,     195.000    ,    0.500000    ,"
              "     3.00000    ,    0.500000    ,        10.0    ,        10.0    ," + moving4 + "\n"
              "    1,    2,    2,    1,    5,     115.000    ,    0.500000    ,     185.000    ,    0.500000    ,"
              "     3.00000    ,    0.500000    ,        10.0    ,        10.0    ," + floor4 + "\n"
              "    1,    2,    3,    1,    6,     125.000    ,    0.500000    ,     185.000    ,    0.500000    ,"
              "     1.00000    ,    0.500000    ,        10.0    ,       0.000E+00," + zero4 + "\n"
              "    2,    1,    3,    1,    3,     125.000    ,    0.500000    ,     195.000    ,    0.500000    ,"
              "     2.00000    ,    0.500000    ,        20.0    ,        10.0    ," + moving4 + "\n");
    // Every point of a particle gets its particle's one final record.
    const std::string f1 = "         1,    2,    1,    3,    1,    3,     125.000    ,    0.500000    ,     195.000    ,"
                           "    0.500000    ,     2.00000    ,    0.500000    ,        20.0    ," + moving4 + "\n";
    // Particle 2 ends at time point 1 with time 10, although the file runs on to time point 2.
    const std::string f2 = "         2,    1,    2,    2,    1,    5,     115.000    ,    0.500000    ,     185.000    ,"
                           "    0.500000    ,     3.00000    ,    0.500000    ,        10.0    ," + floor4 + "\n";
    const std::string f3 = "         3,    1,    2,    3,    1,    6,     125.000    ,    0.500000    ,     185.000    ,"
                           "    0.500000    ,     1.00000    ,    0.500000    ,        10.0    ," + zero4 + "\n";
    EXPECT_EQ(file("final"), f1 + f2 + f1 + f2 + f3 + f1);
    // The velocities repeat those of the `present` rows in the same order, followed by the
    // cumulative time step 4 that series() writes.
    EXPECT_EQ(file("cum"), zero4 + "         4\n" + zero4 + "         4\n" + moving4 + "         4\n" + floor4 +
                               "         4\n" + zero4 + "         4\n" + moving4 + "         4\n");
    // Four of the tables are joined by record number, so their rows must match the points one to
    // one and in order. The final table is joined through PARTID instead.
    EXPECT_EQ(file("arccmd"),
              "create tims\n"
              "generate tims points point\n"
              "build tims point\n"
              "tables startitems start kill\n"
              "tables lastitems last kill\n"
              "tables presentitems present kill\n"
              "tables finalitems final kill\n"
              "tables cumitems cum kill\n"
              "joinitem tims.PAT cum tims.PAT $recno tims-ID link\n"
              "joinitem tims.PAT present tims.PAT $recno tims-ID link\n"
              "joinitem tims.PAT last tims.PAT $recno tims-ID link\n"
              "joinitem tims.PAT start tims.PAT $recno tims-ID link\n"
              "joinitem tims.PAT final tims.PAT PARTID PRESPD ordered\n");
    // Two item definitions of 28 characters each, newline included, make up the 56 characters
    // compared.
    EXPECT_EQ(file("presentitems").substr(0, 56), "PRESTP,10,10,I, 0,,,,,,,,,,\nPREROW, 1, 1,I, 0,,,,,,,,,,\n");

    // Active is newly plus previously released among the particles with a record at that time
    // point, and the record total accumulates: 2, then 2 + 3 = 5, then 5 + 1 = 6. Particle 2 has
    // no record at time point 2, so just one particle is active there.
    EXPECT_NE(screen.str().find(
                  "1                         TIME-SERIES PARTICLE SUMMARY\n"
                  " --------------------------------------------------------------------------------\n"
                  "            TIME          NEWLY     PREVIOUSLY          TOTAL          TOTAL\n"
                  "            STEP       RELEASED       RELEASED         ACTIVE        RECORDS\n"
                  " --------------------------------------------------------------------------------\n"
                  "               0              2              0              2              2\n"
                  "               1              1              2              3              5\n"
                  " END OF        2              0              1              1              6\n"
                  " --------------------------------------------------------------------------------\n"
                  "     .         3 particles were found for tims time-series coverage\n"
                  "     .    250.0000     simulation reference time \n"),
              std::string::npos)
        << screen.str();
    // listing() closes the listing unit before reading the file, so it has to come after the last
    // run of a test.
    EXPECT_NE(listing().find(
                  "                        1              1              2              3              5\n"
                  "          END OF        2              0              1              1              6\n"
                  "          --------------------------------------------------------------------------------\n"
                  "\n\n"
                  "     .         3 particles were found for tims time-series coverage\n"
                  "     .    250.0000     simulation reference time \n"),
              std::string::npos);
}

// The compact form gives the same coverage; the header-less version-2
// layout too, with cumulative time step 0.
TEST_F(MapViewTest, CompactAndVersionTwoLayoutsGiveTheSameCoverage) {
    series(records());
    ASSERT_EQ(run(), 0);
    // The contents are kept as strings because the runs in the loop write the same file names
    // again.
    const std::string points = file("points"), present = file("present"), final_table = file("final");
    for (int format : {1, -1}) {
        SCOPED_TRACE(format);
        series(records(), format);
        ASSERT_EQ(run(), 0) << screen.str();
        EXPECT_EQ(file("points"), points);
        EXPECT_EQ(file("present"), present);
        EXPECT_EQ(file("final"), final_table);
        const std::string cum = file("cum");
        // The last 11 characters are the 10-wide time step of the final row and its newline. The
        // header-less layout gives 0 even though series() passes 4 to the writer.
        EXPECT_EQ(cum.substr(cum.size() - 11), format == 1 ? "         4\n" : "         0\n");
    }
}

// Where the point goes by orientation: f = 12 / 12 = 1, fz = f x 2, datum
// 1.5; the record lies at x = 5, scaled y = 5 - 20 = -15, z = 4.
TEST_F(TimeSeriesTest, PointPositionByOrientation) {
    struct Case {
        float orientation, rotation;
        double x, y;
    };
    // Section views plot (4 - 1.5) * 2 + 1.5 = 6.5 vertically. Orientation 1 uses x = 5 across,
    // while 2 and 5 use the distance from the north edge, 20 - 5 = 15. Orientation 0 is the map
    // view (5, -15), and a rotation of 90 turns (x, y) into (-y, x) = (15, 5).
    const std::vector<Case> cases = {
        {1, 0, 5.0, 6.5}, {2, 0, 15.0, 6.5}, {5, 0, 15.0, 6.5}, {0, 0, 5.0, -15.0}, {0, 90, 15.0, 5.0}}
         ;
    for (const Case& k : cases) {
        // Combines both parameters into one number that differs for each case, such as 5000 for
        // orientation 5 and 90 for the rotated map view.
        SCOPED_TRACE(k.orientation * 1000 + k.rotation);
        covpmr[8 - 1] = 2.0f;
        covpmr[10 - 1] = k.orientation;
        covpmr[5 - 1] = k.rotation;
        covpmr[30 - 1] = 1.5f;
        series({{0, 1, 5, 5, 4, 0, 1, 2, 1}});
        ASSERT_EQ(run(), 0) << screen.str();
        const std::string line = file("points");
        // A point line is a 10-wide number, a comma, a 20-wide x, a comma and a 20-wide y, 52
        // characters in all. Checking this first keeps the fixed offsets 11 and 32 within the
        // text.
        ASSERT_GE(line.size(), 52u);
        EXPECT_NEAR(std::stod(line.substr(11, 20)), k.x, 1e-5);
        EXPECT_NEAR(std::stod(line.substr(32, 20)), k.y, 1e-5);
    }
}

// Times below 1.0E-9 are taken as 0.
TEST_F(TimeSeriesTest, TinyTimesBecomeZero) {
    // The two particles lie on either side of the limit: 5.0e-10 becomes 0, while 1.0e-9 is not
    // below it and prints as 0.100E-08.
    series({{0, 1, 5, 5, 4, 5.0e-10f, 1, 2, 1}, {0, 2, 5, 5, 4, 1.0e-9f, 1, 2, 1}});
    ASSERT_EQ(run(), 0) << screen.str();
    const std::string present = file("present");
    EXPECT_NE(present.find("0.500000    ,       0.000E+00,       0.000E+00,"), std::string::npos) << present;
    EXPECT_NE(present.find("0.500000    ,       0.100E-08,       0.000E+00,"), std::string::npos) << present;
}

// Particle numbers up to MAXPTS fit the table; one above ends the coverage.
TEST_F(TimeSeriesTest, ParticleNumberLimit) {
    series({{0, 100000, 5, 5, 4, 0, 1, 2, 1}});
    EXPECT_EQ(run(100000), 0) << screen.str();
    EXPECT_NE(file("points").find("    100000,"), std::string::npos);

    screen.str("");
    // The valid first record shows that the limit is applied to each particle number as it is
    // read, not to the number of records: two records are far fewer than 100000.
    series({{0, 1, 5, 5, 4, 0, 1, 2, 1}, {0, 100001, 5, 5, 4, 0, 1, 2, 1}});
    EXPECT_EQ(run(100000), 1);
    const std::string message = "\n\n Exceed maximum number of points >     100000\n";
    EXPECT_NE(screen.str().find(message), std::string::npos) << screen.str();
    EXPECT_NE(listing().find(message + "\n\n Abnormal termination of Peltim_Subroutine\n"), std::string::npos);
    // The particle unit must be closed after a failure too, so that a later run can open it again.
    EXPECT_FALSE(platform::units().is_connected(particle_unit));
}

// Failures: a message, then the termination line on the console and on
// the listing, and status 1.
TEST_F(TimeSeriesTest, FailuresEndWithTerminationLine) {
    struct Case {
        const char* what;
        int unit;
        std::vector<R> recs;
        std::string message;
    };
    // The last case uses row 3 in a grid of two rows. With unit 0 the run ends on the missing
    // file, so its empty record list does not matter.
    const std::vector<Case> cases = {
        {"no file listed", 0, {}, "      .No time-series file listed in PELTRAK name file\n"},
        {"particle number 0", particle_unit, {{0, 0, 5, 5, 4, 0, 1, 2, 1}},
         "\n\n Particle number below 1 in Timeseries file\n"},
        {"record outside the grid", particle_unit, {{0, 1, 5, 5, 4, 0, 1, 3, 1}},
         "\n\n Particle record outside the model grid in Timeseries file\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        screen.str("");
        series(k.recs);
        EXPECT_EQ(run(10, k.unit), 1);
        const std::string out = screen.str();
        EXPECT_NE(out.find(k.message), std::string::npos) << out;
        // The termination line is 45 characters long with its newlines, so this requires it to be
        // the very last console output.
        EXPECT_EQ(out.substr(out.size() - 45), "\n\n Abnormal termination of Peltim_Subroutine\n");
        EXPECT_FALSE(platform::units().is_connected(particle_unit));
    }
    screen.str("");
    // These files are written by hand because the tracker's writers cannot produce them: here the
    // header is well formed, but the record has text where a number is expected.
    testing_support::write_file("ts.txt", "@ [ PELTRAK Version 3.00 (TREF=   0.100000E+04 ) ]\n0 1 1 2 1 5.0 x\n");
    EXPECT_EQ(run(), 1);
    EXPECT_NE(screen.str().find("\n\n Wrong format in Timeseries file\n"), std::string::npos) << screen.str();
    screen.str("");
    // A completely empty file counts as a failure and does not give an empty coverage.
    testing_support::write_file("ts.txt", "");
    EXPECT_EQ(run(), 1);
    EXPECT_NE(screen.str().find("\n\n Premature end-of-line error in Timeseries file\n"), std::string::npos);
    EXPECT_NE(listing().find("\n\n Abnormal termination of Peltim_Subroutine\n"), std::string::npos);
}

}  // namespace
