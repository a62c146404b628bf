// The pathline line coverage from PATHLINE files written by the tracker.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/particles/coverages.hpp"
#include "particle_files_fixture.hpp"

namespace particle_files_testing {
namespace {

// Grid of 1 layer, 1 row, 2 columns, every cell 10 by 10 (YLEN 10);
// IBOUND 1 and 2.  Map view, no rotation, origin 0.
class PathlineTest : public ParticleFilesTest {
protected:
    // The table handed to the routine has one row per particle number, so maxpts is also the
    // highest number a file may use. A test can raise it before calling run(), which sizes atrb
    // from it.
    int nlay = 1, nrow = 1, ncol = 2, maxpts = 10;
    // The parameters are numbered from 1 in the tests, hence the [n - 1] form wherever one is set
    // or read.
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    // Widths of the two columns first, then the one row: ncol + nrow = 3 entries. A test that
    // enlarges the grid must keep that order.
    std::vector<float> delx{10.0f, 10.0f, 10.0f};
    // The two cells carry different values so that the tables show which cell was looked up: a
    // record in column 1 must print 1, one in column 2 must print 2.
    std::vector<std::int32_t> ibound{1, 2};
    std::vector<float> atrb;

    // The base set-up runs first, then the parameters are filled in. The plot factor f comes out
    // as 12 divided by parameter 9: 12 gives 1 here, and the row profile test gets 2 from 6.
    void SetUp() override {
        ParticleFilesTest::SetUp();
        covpmr[3 - 1] = 1.0f;
        covpmr[4 - 1] = 1.0f;
        covpmr[9 - 1] = 12.0f;  // f = 1
    }
    // The grid view of the arrays.
    converter::ModelGrid grid() { return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .delx = delx, .ibound = ibound}; }
    // Runs the coverage under the name "flow" and returns its status, 0 for success and 1 for
    // failure. The attribute table is refilled with zeros on each call, so a second run in the
    // same test sees no rows of the first. Passing unit 0 stands for a file that is not listed.
    int run(int unit = file_unit, const std::string& name = "path.txt") {
        atrb.assign(static_cast<std::size_t>(70 * maxpts), 0.0f);
        return converter::pellns(lu, name, unit, "flow", 70, 30, maxpts, grid(), covpmr, atrb);
    }
};

// Particle 1 moves 4 in x in 2, meets an interval boundary twice, then moves
// 6 in 3; particle 3 moves with no time passing; particle 2 has one record.
void three_particles(int u, int format) {
    // The braces hold unit, format, rows and columns; then come the particle number, the column,
    // row and layer, x, y, local z and z, and last the time and the step. The particles are
    // interleaved on purpose: a segment must join a record to the previous one of the same
    // particle, not to the previous line.
    tracker::writpl({u, format, 1, 2}, 1, {1, 1, 1, 2.0f, 5.0f, 0.5f, 5.0f}, 0.0f, 1);
    tracker::writpl({u, format, 1, 2}, 3, {1, 1, 1, 3.0f, 3.0f, 0.5f, 5.0f}, 1.0f, 1);
    tracker::writpl({u, format, 1, 2}, 1, {1, 1, 1, 6.0f, 5.0f, 0.5f, 5.0f}, 2.0f, 1);
    tracker::writpl({u, format, 1, 2}, 2, {2, 1, 1, 15.0f, 5.0f, 0.5f, 5.0f}, 0.0f, 1);
    // Particle 3 moves from x = 3 to x = 4, but both times are 1. It still yields an arc, while
    // its velocities are 0 and it is counted as stationary.
    tracker::writpl({u, format, 1, 2}, 3, {1, 1, 1, 4.0f, 3.0f, 0.5f, 5.0f}, 1.0f, 1);
    // Same place and same time as this particle's record before it, so this one adds to the
    // coincident count and yields no segment.
    tracker::writpl({u, format, 1, 2}, 1, {1, 1, 1, 6.0f, 5.0f, 0.5f, 5.0f}, 2.0f, 1);
    // The minus sign only marks the time; its absolute value 5 is used. The segment therefore
    // lasts 5 - 2 = 3 and covers 12 - 6 = 6, a velocity of 2. The step is 2 here, which shows up
    // in the cum table.
    tracker::writpl({u, format, 1, 2}, 1, {2, 1, 1, 12.0f, 5.0f, 0.5f, 5.0f}, -5.0f, 2);
}

// The hand-derived tables of three_particles (step counter 0 throughout).
const char* const expected_start =
    "         1,         0,         1,         1,         1,         1,     2.00000    ,    0.200000    ,    -5.00000    ,    0.500000    ,     5.00000    ,    0.500000    ,       0.000E+00,\n"
    "         3,         0,         1,         1,         1,         1,     3.00000    ,    0.300000    ,    -7.00000    ,    0.300000    ,     5.00000    ,    0.500000    ,        1.00    ,\n"
    "         1,         0,         1,         1,         1,         1,     2.00000    ,    0.200000    ,    -5.00000    ,    0.500000    ,     5.00000    ,    0.500000    ,       0.000E+00,\n";
// The record each segment starts from, one row per arc in arc order. The third row holds x = 6 at
// time 2, where the start table repeats x = 2 at time 0. Plot y is measured down from the top edge
// of the 10-unit row: 5 becomes 5 - 10 = -5 and 3 becomes -7.
const char* const expected_last =
    "         1,         1,         1,         1,     2.00000    ,    0.200000    ,    -5.00000    ,    0.500000    ,     5.00000    ,    0.500000    ,       0.000E+00,\n"
    "         1,         1,         1,         1,     3.00000    ,    0.300000    ,    -7.00000    ,    0.300000    ,     5.00000    ,    0.500000    ,        1.00    ,\n"
    "         1,         1,         1,         1,     6.00000    ,    0.600000    ,    -5.00000    ,    0.500000    ,     5.00000    ,    0.500000    ,        2.00    ,\n";
// 1.0E-8 in single precision is 0.99999999E-08 to eight digits.
const char* const expected_present =
    "    0,    1,    1,    1,    1,     6.00000    ,    0.600000    ,    -5.00000    ,    0.500000    ,     5.00000    ,    0.500000    ,        2.00    ,        2.00    ,   2.0000000    ,  0.99999999E-08,  0.99999999E-08,   2.0000000    ,\n"
    "    0,    1,    1,    1,    1,     4.00000    ,    0.400000    ,    -7.00000    ,    0.300000    ,     5.00000    ,    0.500000    ,        1.00    ,       0.000E+00,  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,\n"
    "    0,    1,    2,    1,    2,     12.0000    ,    0.200000    ,    -5.00000    ,    0.500000    ,     5.00000    ,    0.500000    ,        5.00    ,        3.00    ,   2.0000000    ,  0.99999999E-08,  0.99999999E-08,   2.0000000    ,\n";
// Whole-path values, repeated for both segments of particle 1: (12 - 2) / 5 = 2 in x, with the
// unchanged directions raised to 1.0E-8. Stationary particle 3 gets no row, so this table has two
// rows for three arcs and its record numbers do not line up with them.
const char* const expected_final =
    "         1,    0,    1,    2,    1,    2,     12.0000    ,    0.200000    ,    -5.00000    ,    0.500000    ,     5.00000    ,    0.500000    ,        5.00    ,   2.0000000    ,  0.99999999E-08,  0.99999999E-08,   2.0000000    ,\n"
    "         1,    0,    1,    2,    1,    2,     12.0000    ,    0.200000    ,    -5.00000    ,    0.500000    ,     5.00000    ,    0.500000    ,        5.00    ,   2.0000000    ,  0.99999999E-08,  0.99999999E-08,   2.0000000    ,\n";
// An arc is headed by its particle number, not by a segment number, so 1 appears twice. One END
// closes an arc and a further END closes the file.
const char* const expected_arcs =
    "         1\n        2.0000000000,       -5.0000000000\n        6.0000000000,       -5.0000000000\nEND\n"
    "         3\n        3.0000000000,       -7.0000000000\n        4.0000000000,       -7.0000000000\nEND\n"
    "         1\n        6.0000000000,       -5.0000000000\n       12.0000000000,       -5.0000000000\nEND\n"
    "END\n";
// The first four joins go by record number, which works because those tables have one row per arc.
// The final table is shorter, so it is joined on PARTID and STRTIM, and it must come after the
// start join that brings in these items.
const char* const expected_arccmd =
    "create flow\ngenerate flow arcs lines\nbuild flow line\n"
    "tables startitems start kill\ntables lastitems last kill\ntables presentitems present kill\n"
    "tables finalitems final kill\ntables cumitems cum kill\n"
    "joinitem flow.AAT cum flow.AAT $recno flow-ID link\n"
    "joinitem flow.AAT present flow.AAT $recno flow-ID link\n"
    "joinitem flow.AAT last flow.AAT $recno flow-ID link\n"
    "joinitem flow.AAT start flow.AAT $recno flow-ID link\n"
    "joinitem flow.AAT final flow.AAT PARTID STRTIM ordered\n";

// Velocities from the particle's first record up to the end of the segment: (6 - 2) / 2 = 2, then
// 0 for particle 3 because no time passes, then (12 - 2) / 5 = 2. The last column is the step of
// the segment's end record; the first two segments both end in first_step.
std::string expected_cum(int first_step, int last_step) {
    const std::string s1 = std::to_string(first_step), s2 = std::to_string(last_step);
    return "   2.0000000    ,  0.99999999E-08,  0.99999999E-08,   2.0000000    ,         " + s1 + "\n" +
           "  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,         " + s1 + "\n" +
           "   2.0000000    ,  0.99999999E-08,  0.99999999E-08,   2.0000000    ,         " + s2 + "\n";
}

// Totals for three_particles: 7 records, 3 particles including the one with a single record, and 3
// segments. The caller passes tref already padded and formatted, since 1000 and 0 print in
// different styles.
std::string summary(const char* tref) {
    return std::string("      Pathline coverage flow consists of \n"
                       "      .         7 total number of particle records\n"
                       "      .         3 total number of particles found\n"
                       "      .         3 number of pathline segments generated \n"
                       "      .         1 particles that remained stationary\n"
                       "      .         1 particle records that are concident when projected or were duplicate records\n"
                       "      .") +
           tref + " simulation reference time \n";
}

// Both text forms of the same records must lead to identical tables, arcs and script; only the
// line naming the format on the screen may differ.
TEST_F(PathlineTest, TablesArcsAndScriptInFullAndCompactForm) {
    for (int format : {0, 1}) {
        particle_file("path.txt", format, 1000.0f, [format](int u) { three_particles(u, format); });
        // The screen text is compared as a whole below, so the output of the previous format has
        // to be cleared first.
        screen.str("");
        ASSERT_EQ(run(), 0) << format;
        EXPECT_EQ(file("start"), expected_start);
        EXPECT_EQ(file("last"), expected_last);
        EXPECT_EQ(file("present"), expected_present);
        EXPECT_EQ(file("cum"), expected_cum(1, 2));
        EXPECT_EQ(file("final"), expected_final);
        EXPECT_EQ(file("arcs"), expected_arcs);
        EXPECT_EQ(file("arccmd"), expected_arccmd);
        EXPECT_EQ(screen.str(),
                  "      .Processing steady-state pathlines from file path.txt on unit number   30\n" +
                      std::string(format == 1 ? "        Using compact text format\n"
                                              : "       ..Using standard text format\n") +
                      summary("    1000.000    "));
    }
    // An item line is 28 characters with its newline, so 84 characters are the first three items.
    EXPECT_EQ(file("startitems").substr(0, 84),
              "PARTID,10,10,I, 0,,,,,,,,,,\nSTRSTP,10,10,I, 0,,,,,,,,,,\nSTRROW, 1, 1,I, 0,,,,,,,,,,\n");
    EXPECT_EQ(file("cumitems"),
              "CUMXVL, 8,16,F, 8,,,,,,,,,,\nCUMYVL, 8,16,F, 8,,,,,,,,,,\nCUMZVL, 8,16,F, 8,,,,,,,,,,\n"
              "CUMSPD, 8,16,F, 8,,,,,,,,,,\nMODSTP,10,10,I, 0,,,,,,,,,,\n");
    EXPECT_EQ(file("presentitems").substr(0, 28 * 3),
              "PRESTP,10,10,I, 0,,,,,,,,,,\nPREROW, 1, 1,I, 0,,,,,,,,,,\nPRECOL, 1, 1,I, 0,,,,,,,,,,\n");
}

// The listing reports coincident records before stationary particles. Particle 2, with its single
// record, appears in neither table, and particle 3 is listed with its starting cell and IBOUND.
TEST_F(PathlineTest, ListingOfCoincidentAndStationaryEntries) {
    particle_file("path.txt", 0, 1000.0f, [](int u) { three_particles(u, 0); });
    ASSERT_EQ(run(), 0);
    const std::string rule105 = std::string(10, ' ') + std::string(105, '-') + "\n";
    const std::string rule85 = std::string(10, ' ') + std::string(85, '-') + "\n";
    const std::string expected =
        "      .Processing steady-state pathlines from file path.txt on unit number   30\n"
        "       ..Using standard text format\n"
        "\n\n1                                  POTENTIALLY CONCIDENT PARTICLE POSITIONS \n"
        "                 IF POSITIONS WERE NOT COMPUTED AT SPECIFIC POINTS IN TIME UNDER STEADY-STATE CONDITIONS\n" +
        rule105 +
        "           PARTICLE ID    COLUMN       ROW     LAYER       X DIFFERENCE       Y DIFFERENCE                TIME\n" +
        rule105 +
        "                     1         1         1         1            0.00000             0.00000                2.000\n"
        "\n\n1                                PARTICLES THAT REMAINED STATIONARY IN PATHLINE COVERAGE\n" +
        rule85 +
        "            PARTICLE-ID          STARTING          STARTING          STARTING          STARTING\n"
        "                                   ROW               COLUMN             LAYER            IBOUND\n" +
        rule85 +
        "                      3                 1                 1                 1                 1\n" +
        summary("    1000.000    ");
    const std::string list = listing();
    // Guards the subtraction on the next line: the sizes are unsigned, so a listing shorter than
    // the expected text would wrap to a huge offset and make substr throw.
    ASSERT_GE(list.size(), expected.size());
    EXPECT_EQ(list.substr(list.size() - expected.size()), expected);
    // A find result of 0 requires the package heading to be the very start of the listing; the
    // module heading below may stand at any place.
    EXPECT_EQ(list.find("\n\n\n" + rule85 + std::string(40, ' ') + "PATHLINE GIS OUTPUT PACKAGE\n"), 0u);
    EXPECT_NE(list.find(std::string(48, ' ') + "GIS OUTPUT MODULE\n"), std::string::npos);
}

TEST_F(PathlineTest, VersionTwoFileHasStepZeroAndNoTref) {
    particle_file("path.txt", 0, 0.0f, [](int u) { three_particles(u, 0); }, false);
    // Drop the step field: the version-2 layout ends with the layer.
    std::string text = file("path.txt"), v2;
    // Cuts the 8 characters before each newline, the width of the step field. Each line, the last
    // included, needs at least 8 characters and a closing newline: without one, end is npos and
    // end + 1 wraps to 0.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        v2 += text.substr(at, end - at - 8) + "\n";
        at = end + 1;
    }
    testing_support::write_file("path.txt", v2);
    ASSERT_EQ(run(), 0);
    // With no step in the file, MODSTP is 0 for both the first and the last step. The start table
    // stays the same, since its step column is 0 in the newer layout too.
    EXPECT_EQ(file("cum"), expected_cum(0, 0));
    EXPECT_EQ(file("start"), expected_start);
    EXPECT_NE(screen.str().find(summary("   0.0000000E+00")), std::string::npos);
    EXPECT_NE(screen.str().find("      ..Using standard text format for PELTRAK version 2.0 \n"), std::string::npos);
}

// Two positions coincide only if x and y both differ by no more than the tolerance. The second
// record is 0.5E-4 away in x but 2E-4 in y, so it makes the one segment. The third and fourth are
// within 0.5E-4 of the second in both directions, so they make the two coincident records.
TEST_F(PathlineTest, CoincidenceIsWithinOneTenThousandthInBothDirections) {
    particle_file("path.txt", 0, 0.0f, [](int u) {
        tracker::writpl({u, 0, 1, 2}, 1, {1, 1, 1, 1.0f, 5.0f, 0.5f, 5.0f}, 0.0f, 1);
        tracker::writpl({u, 0, 1, 2},
                        1, {1, 1, 1, 1.00005f, 5.0002f, 0.5f, 5.0f}, 1.0f, 1);  // apart in y
        tracker::writpl({u, 0, 1, 2},
                        1, {1, 1, 1, 1.0f, 5.0002f, 0.5f, 5.0f}, 2.0f, 1);      // 0.5E-4 in x
        tracker::writpl({u, 0, 1, 2},
                        1, {1, 1, 1, 1.00005f, 5.00025f, 0.5f, 5.0f}, 3.0f, 1); // both 0.5E-4
    });
    ASSERT_EQ(run(), 0);
    EXPECT_NE(screen.str().find("      .         1 number of pathline segments generated \n"), std::string::npos);
    EXPECT_NE(screen.str().find("      .         2 particle records that are concident"), std::string::npos);
}

// Along a row the plot position is (x f, z fz - datum): records that differ
// only in y fall together.  Nothing is turned or shifted.
TEST_F(PathlineTest, ProfileAlongARow) {
    // A rotation of 90 and a shift of 100 are set just to show that the profile ignores them;
    // either one would move the arc vertices checked below.
    covpmr[5 - 1] = 90.0f;
    covpmr[6 - 1] = 100.0f;
    covpmr[8 - 1] = 0.0f;   // reset to 1
    covpmr[9 - 1] = 6.0f;   // f = fz = 2
    // Switches from the map view, which the fixture leaves at 0, to the profile along a row.
    covpmr[10 - 1] = 1.0f;
    covpmr[30 - 1] = 3.0f;  // datum
    particle_file("path.txt", 0, 0.0f, [](int u) {
        tracker::writpl({u, 0, 1, 2}, 4, {1, 1, 1, 1.0f, 5.0f, 0.5f, 2.0f}, 0.0f, 1);
        tracker::writpl({u, 0, 1, 2}, 4, {1, 1, 1, 1.0f, 8.0f, 0.5f, 2.0f}, 1.0f, 1);
        tracker::writpl({u, 0, 1, 2}, 4, {1, 1, 1, 3.0f, 8.0f, 0.5f, 4.0f}, 2.0f, 1);
    });
    ASSERT_EQ(run(), 0);
    // The replacement of a zero parameter is written back into the caller's array, not just used
    // inside the routine.
    EXPECT_EQ(covpmr[8 - 1], 1.0f);
    // First vertex: x = 1 * 2 = 2 and z = 2 * 2 - 3 = 1. Second vertex: 3 * 2 = 6 and 4 * 2 - 3 =
    // 5. The first two records both plot at (2, 1) although they are 3 apart in y, which gives the
    // one coincident record.
    EXPECT_EQ(file("arcs"), "         4\n        2.0000000000,        1.0000000000\n"
                            "        6.0000000000,        5.0000000000\nEND\nEND\n");
    // The table keeps the scaled position, not the plot position.
    EXPECT_EQ(file("present").substr(0, 64),
              "    0,    1,    1,    1,    1,     3.00000    ,    0.300000    ,");
    EXPECT_NE(screen.str().find("      .         1 particle records that are concident"), std::string::npos);
}

// The limit applies to the particle number, not to how many particles there are: number 100000 is
// accepted with just two records in the file, and 100001 fails. Each run here fills 70 * 100000 =
// 7,000,000 table entries.
TEST_F(PathlineTest, ParticleNumbersUpToTheTableSize) {
    maxpts = 100000;
    particle_file("path.txt", 0, 0.0f, [](int u) {
        tracker::writpl({u, 0, 1, 2}, 100000, {1, 1, 1, 1.0f, 5.0f, 0.5f, 2.0f}, 0.0f, 1);
        tracker::writpl({u, 0, 1, 2}, 100000, {1, 1, 1, 3.0f, 5.0f, 0.5f, 2.0f}, 1.0f, 1);
    });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(file("final").substr(0, 11), "    100000,");

    particle_file("path.txt", 0, 0.0f, [](int u) {
        tracker::writpl({u, 0, 1, 2}, 7, {1, 1, 1, 1.0f, 5.0f, 0.5f, 2.0f}, 0.0f, 1);
        tracker::writpl({u, 0, 1, 2}, 7, {1, 1, 1, 3.0f, 5.0f, 0.5f, 2.0f}, 1.0f, 1);
        tracker::writpl({u, 0, 1, 2}, 100001, {1, 1, 1, 1.0f, 5.0f, 0.5f, 2.0f}, 0.0f, 1);
    });
    // The check below takes the text from the first blank line onward, so the output of the
    // successful run must not be in front of it.
    screen.str("");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(screen.str().substr(screen.str().find("\n\n")),
              "\n\n\n Exceed maximum number of arcs >     100000\n\n\n Abnormal termination of Pellns_Subroutine\n");
    // A failed run must still release the unit, or the file would stay connected for whatever uses
    // that number next.
    EXPECT_FALSE(platform::units().is_connected(file_unit));
    EXPECT_NE(listing().find("\n\n Exceed maximum number of arcs >     100000\n\n\n Abnormal termination of "
                             "Pellns_Subroutine\n"),
              std::string::npos);
    EXPECT_EQ(file("arcs").substr(0, 11), "         7\n");  // the records before it are written
}

// Records that would index outside the table or the grid end the coverage.
TEST_F(PathlineTest, RecordsOutsideTheTableOrGridAreRefused) {
    // The order is particle, column, row, layer, the same as in the writpl call. On this grid of 1
    // layer, 1 row and 2 columns, column 3 and layer 2 lie just past the upper bound and row 0
    // just below the lower one. A single record is enough, because the check does not wait for a
    // segment.
    struct Case {
        int particle, column, row, layer;
        const char* message;
    };
    const Case cases[] = {{0, 1, 1, 1, " Particle number below 1 in Pathline file"},
                          {-4, 1, 1, 1, " Particle number below 1 in Pathline file"},
                          {1, 3, 1, 1, " Particle position outside the model grid in Pathline file"},
                          {1, 1, 0, 1, " Particle position outside the model grid in Pathline file"},
                          {1, 1, 1, 2, " Particle position outside the model grid in Pathline file"}};
    for (const Case& c : cases) {
        particle_file("path.txt", 0, 0.0f, [&c](int u) {
            tracker::writpl({u, 0, 1, 2}, c.particle,
                            {c.column, c.row, c.layer, 1.0f, 5.0f, 0.5f, 2.0f}, 0.0f, 1);
        });
        // The first two cases expect the same message, so without clearing, the text of one could
        // satisfy the check of the next.
        screen.str("");
        EXPECT_EQ(run(), 1);
        EXPECT_NE(screen.str().find("\n\n" + std::string(c.message) +
                                    "\n\n\n Abnormal termination of Pellns_Subroutine\n"),
                  std::string::npos)
            << c.message << screen.str();
    }
}

// The arcs file exists by the time the lack of records is noticed, so it ends up holding just the
// closing END, while the final table and the script are not created. Those two checks depend on a
// directory free of files from another run.
TEST_F(PathlineTest, HeaderOnlyFileHasNoRecords) {
    particle_file("path.txt", 0, 0.0f, [](int) {});
    EXPECT_EQ(run(), 1);
    EXPECT_NE(screen.str().find("      .No particle records found in Pathline file path.txt\n\n\n Abnormal "
                                "termination of Pellns_Subroutine\n"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("final"));
    EXPECT_FALSE(std::filesystem::exists("arccmd"));
    EXPECT_EQ(file("arcs"), "END\n");
}

// The whole screen text is compared, so the usual line announcing the file must be absent: unit 0
// is refused before any reading starts.
TEST_F(PathlineTest, UnlistedFileFails) {
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(screen.str(), "      .No pathline file listed in PELTRAK name file\n\n\n"
                            " Abnormal termination of Pellns_Subroutine\n");
    EXPECT_NE(listing().find("\n\n\n Abnormal termination of Pellns_Subroutine\n"), std::string::npos);
}

}  // namespace
}  // namespace particle_files_testing
