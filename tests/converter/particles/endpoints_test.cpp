// The endpoint point coverage from ENDPOINT files written by the tracker.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/particles/coverages.hpp"
#include "particle_files_fixture.hpp"

namespace particle_files_testing {
namespace {

// Grid of 3 layers, 1 row, 2 columns, cells 10 by 10 (YLEN 10).
class EndpointTest : public ParticleFilesTest {
protected:
    int nlay = 3, nrow = 1, ncol = 2;
    // Parameters are numbered from 1, and the tests write the index as number - 1 to keep that
    // numbering visible. The array is passed to pelend on each run, which also stores results in
    // it.
    std::vector<float> covpmr = std::vector<float>(30, 0.0f);
    std::vector<float> delx{10.0f, 10.0f, 10.0f};
    // One entry for each of the 3 * 1 * 2 cells, all set to 1.
    std::vector<std::int32_t> ibound = std::vector<std::int32_t>(6, 1);

    void SetUp() override {
        // Opens the listing on its unit, which run() needs before pelend can write to it.
        ParticleFilesTest::SetUp();
        covpmr[1 - 1] = 2.0f;  // final points
        covpmr[3 - 1] = 1.0f;
        covpmr[4 - 1] = 1.0f;
    }
    // The grid view of the arrays.
    converter::ModelGrid grid() { return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .delx = delx, .ibound = ibound}; }
    // The file name is fixed, so each test has to write its records to end.txt first. Passing unit
    // 0 stands for a name file that lists no endpoint file.
    int run(int unit = file_unit) {
        return converter::pelend(lu, "end.txt", unit, "ends", 30, grid(), covpmr);
    }
};

// A particle that moves 12 in x and rises from layer 3 at local z 0.25 to
// layer 2 at local z 0.75 in a travel time of 1; one whose time equals its
// release time; one never released.
void three_endpoints(int u, int format) {
    // The values are final zone, then final column, row, layer, x, y, local z and global z, then
    // the final time. The start cell and position follow without a global z, then start zone,
    // start step, ipcode and release time. Final time 3 less release time 2 gives the travel time
    // of 1.
    tracker::writep({u, format, 1, 2},
                    {1, {2, 1, 2, 15.0f, 5.0f, 0.75f, 4.0f}, 3.0f,
                     {1, 1, 3, 3.0f, 5.0f, 0.25f}, 1, 1, 41, 2.0f});
    // The final time is passed as -4 but appears in the final table as 4.00000. That equals the
    // release time, so the travel time is 0 and the velocities are expected as zeros instead of a
    // division by zero.
    tracker::writep({u, format, 1, 2},
                    {2, {1, 1, 1, 2.0f, 6.0f, 0.5f, 9.0f}, -4.0f,
                     {1, 1, 1, 2.0f, 6.0f, 0.5f}, 3, 2, 123, 4.0f});
    tracker::writep({u, format, 1, 2},
                    {1, {1, 1, 1, 1.0f, 1.0f, 0.5f, 9.0f}, 0.0f,
                     {1, 1, 1, 1.0f, 1.0f, 0.5f}, 1, 0, -2, 0.0f});
}

// The start global z is not in any record and is written 0; the start time
// is the release time.
const char* const expected_start =
    "         1,         1,         1,         1,         3,         1,     3.00000    ,    0.300000    ,    -5.00000    ,    0.500000    ,    0.000000E+00,    0.250000    ,        2.00    ,\n"
    "         2,         2,         1,         1,         1,         3,     2.00000    ,    0.200000    ,    -4.00000    ,    0.600000    ,    0.000000E+00,    0.500000    ,        4.00    ,\n"
    "         3,         3,         1,         1,         1,         1,     1.00000    ,    0.100000    ,    -9.00000    ,    0.100000    ,    0.000000E+00,    0.500000    ,       0.000E+00,\n";
// FINSPD = sqrt(12^2 + 1.5^2) = 12.093387; FINDIS 12 in plan.
const char* const expected_final =
    "    1,    2,    2,    1,     15.0000    ,    0.500000    ,    -5.00000    ,    0.500000    ,     4.00000    ,    0.750000    ,     3.00000    ,   12.000000    ,  0.99999999E-08,   1.5000000    ,   12.093387    ,        12.0    ,         1,        41,         1,        2.00    ,\n"
    "    1,    1,    1,    2,     2.00000    ,    0.200000    ,    -4.00000    ,    0.600000    ,     9.00000    ,    0.500000    ,     4.00000    ,  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,       0.000E+00,         2,       123,         3,        4.00    ,\n"
    "    1,    1,    1,    1,     1.00000    ,    0.100000    ,    -9.00000    ,    0.100000    ,     9.00000    ,    0.500000    ,    0.000000E+00,  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,  0.00000000E+00,       0.000E+00,         0,        -2,        -2,       0.000E+00,\n";
// The y axis is turned to run downward from 0, so y is written as y - YLEN: 5 becomes -5, 6
// becomes -4 and 1 becomes -9. The END line closes the list.
const char* const final_points =
    "         1,       15.0000000000,       -5.0000000000\n"
    "         2,        2.0000000000,       -4.0000000000\n"
    "         3,        1.0000000000,       -9.0000000000\nEND\n";
// Only particle 1 differs from the final points, with x 3 instead of 15, because the other two end
// where they started.
const char* const start_points =
    "         1,        3.0000000000,       -5.0000000000\n"
    "         2,        2.0000000000,       -4.0000000000\n"
    "         3,        1.0000000000,       -9.0000000000\nEND\n";
// The coverage name appears in nearly every command, so it must match the name given in run().
// Both tables are joined by record number to the point number, which means that row n of start and
// of final has to describe point n.
const char* const expected_arccmd =
    "create ends\ngenerate ends points point\nbuild ends point\ntables startitems start kill\n"
    "tables finalitems final kill\njoinitem ends.PAT final ends.PAT $recno ends-ID link\n"
    "joinitem ends.PAT start ends.PAT $recno ends-ID link\n";

// Builds the closing summary. The counts for stranded particles and for stops in a specified zone
// are fixed at 0, so no test that uses this helper may produce either. The reference time comes in
// as finished text of 16 characters, because 10 prints in plain notation and 0 with an exponent.
std::string summary(int particles, int unreleased, int active, int discharged, const char* tref) {
    auto line = [](int n, const char* text) {
        // Right-justifies the count in ten columns; 3 gets nine blanks.
        std::string count = std::to_string(n);
        return "       ." + std::string(10 - count.size(), ' ') + count + text + "\n";
    };
    return "       .Endpoint coverage ends consists of \n" + line(particles, " particles") +
           line(unreleased, " particles unreleased") + line(0, " particles stranded in active [dry] cells") +
           line(active, " particles remaining active") + line(discharged, " particles discharged") +
           line(0, " particles stopped in a specified zone") + "       ." + tref + " simulation reference time \n";
}

TEST_F(EndpointTest, TablesPointsAndScriptOfAFullTextFile) {
    particle_file("end.txt", 0, 10.0f, [](int u) { three_endpoints(u, 0); });
    ASSERT_EQ(run(), 0);
    // The tables are compared as exact text. The local coordinates follow from the cell: x 3 in
    // column 1 gives 0.3, and x 15 in column 2 gives (15 - 10) / 10 = 0.5.
    EXPECT_EQ(file("start"), expected_start);
    EXPECT_EQ(file("final"), expected_final);
    EXPECT_EQ(file("points"), final_points);
    EXPECT_EQ(file("arccmd"), expected_arccmd);
    // Each item line is 28 characters with its line break, so 56 covers the first two and 28
    // covers one.
    EXPECT_EQ(file("startitems").substr(0, 56), "PARTID, 4, 5,B, 0,,,,,,,,,,\nPINDEX,10,10,I, 0,,,,,,,,,,\n");
    const std::string finalitems = file("finalitems");
    EXPECT_EQ(finalitems.substr(0, 28), "FINROW, 1, 1,I, 0,,,,,,,,,,\n");
    EXPECT_NE(finalitems.find("FINSPD, 8,16,F, 6,,,,,,,,,,\nFINDIS, 8,16,F, 3,,,,,,,,,,\n"), std::string::npos);
    EXPECT_EQ(finalitems.substr(finalitems.size() - 28), "RESTIM, 8,16,F, 3,,,,,,,,,,\n");
    const std::string head = "      .Processing particles from Endpoint file end.txt on unit number   30\n"
                             "       ..Using standard text format\n";
    // Of the 3 particles one is unreleased and one discharged. The printed categories therefore
    // need not add up to the total.
    EXPECT_EQ(screen.str(), head + summary(3, 1, 0, 1, "    10.00000    "));
    const std::string list = listing();
    // The listing has two extra line breaks between the opening messages and the summary, which
    // the console does not have.
    const std::string tail = head + "\n\n" + summary(3, 1, 0, 1, "    10.00000    ");
    EXPECT_EQ(list.substr(list.size() - tail.size()), tail);
    EXPECT_NE(list.find(std::string(40, ' ') + "ENDPOINT GIS OUTPUT PACKAGE\n"), std::string::npos);
    EXPECT_NE(list.find(std::string(47, ' ') + "GIS OUTPUT MODULE\n"), std::string::npos);
}

// The compact record has no final global z: FINZGC is written 0.
TEST_F(EndpointTest, CompactFileAndStartingPoints) {
    // Parameter 1 chooses which position becomes the point: 2 takes the final one and 1 the
    // starting one. Both tables are written either way.
    covpmr[1 - 1] = 1.0f;
    particle_file("end.txt", 1, 10.0f, [](int u) { three_endpoints(u, 1); });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(file("start"), expected_start);
    EXPECT_EQ(file("points"), start_points);
    std::string final_text = expected_final;
    const std::string zero = "    0.000000E+00";
    // The local z that follows is part of the search text because a number alone is ambiguous:
    // 4.00000 is the final z of particle 1 and also the final time of particle 2. Only the first
    // 16 characters, the global z, are replaced. The inner loop is needed because particles 2 and
    // 3 share the same pair, and it ends once no match is left.
    for (const char* z : {"     4.00000    ,    0.750000", "     9.00000    ,    0.500000"})
        for (std::size_t at; (at = final_text.find(z)) != std::string::npos;)
            final_text.replace(at, 16, zero);
    EXPECT_EQ(file("final"), final_text);
}

TEST_F(EndpointTest, VersionTwoFileCountsEveryParticleActive) {
    // These lines have no header and stop after 16 values, so start step, ipcode and release time
    // are absent. Global z stands before local z in the text, the reverse of the order in which
    // the tracker's writer takes them.
    testing_support::write_file("end.txt",
                                "  1    2    1    2 15.0 5.0 4.0 0.75 3.0 3.0 5.0 0.25 1 1 3 1\n"
                                "  2    1    1    1 2.0 6.0 9.0 0.5 4.0 2.0 6.0 0.5 1 1 1 3\n");
    ASSERT_EQ(run(), 0);
    const std::string final_text = file("final");
    // The absent values are written as zeros, and with ipcode 0 both particles count as still
    // active.
    EXPECT_NE(final_text.find(",         0,         0,         0,       0.000E+00,\n"), std::string::npos);
    EXPECT_NE(screen.str().find(summary(2, 0, 2, 0, "   0.0000000E+00")), std::string::npos);
    // Travel time 3 from release time 0: 12 / 3 in x.
    EXPECT_NE(final_text.find("   4.0000000    ,"), std::string::npos);
}

// In a profile the points keep their scaled positions; in map view they are
// turned about the origin and shifted.
TEST_F(EndpointTest, RotationAndOriginOnlyInMapView) {
    // Parameter 3 scales x and y in plan: x 15 becomes 30 and y -5 becomes -10. Parameter 5 is the
    // angle in degrees, 6 and 7 are the origin, and 10 set to 1 selects the profile.
    covpmr[3 - 1] = 2.0f;
    covpmr[5 - 1] = 90.0f;
    covpmr[6 - 1] = 100.0f;
    covpmr[7 - 1] = 200.0f;
    covpmr[10 - 1] = 1.0f;
    particle_file("end.txt", 0, 0.0f, [](int u) { three_endpoints(u, 0); });
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(file("points").substr(0, 53), "         1,       30.0000000000,      -10.0000000000\n");
    // Parameters 8 and 9 were 0 before the call, so these values were stored by pelend. The second
    // run below starts from the array as the first run left it.
    EXPECT_EQ(covpmr[8 - 1], 1.0f);
    EXPECT_EQ(covpmr[9 - 1], 1.0f);

    covpmr[10 - 1] = 0.0f;
    // The same end.txt is read again, and the output files of the first run are replaced.
    ASSERT_EQ(run(), 0);
    // (30, -10) turned by 90 degrees is (10, 30); then the origin.
    const std::string points = file("points");
    double id = 0, x = 0, y = 0;
    // The coordinates are parsed rather than compared as text, because turning by 90 degrees in
    // floating point leaves small rounding errors.
    ASSERT_EQ(std::sscanf(points.c_str(), "%lf,%lf,%lf", &id, &x, &y), 3);
    EXPECT_NEAR(x, 110.0, 1e-4);
    EXPECT_NEAR(y, 230.0, 1e-4);
    // Velocities follow the drawn coordinates: 12 * 2 in x turns into y
    // (the x part is the single-precision rounding of the turned points).
    EXPECT_NE(file("final").find(",   24.000000    ,   1.5000000    ,"), std::string::npos) << file("final");
}

TEST_F(EndpointTest, HeaderOnlyFileGivesNoParticlesAndNoScript) {
    particle_file("end.txt", 0, 0.0f, [](int) {});
    // An empty set of particles is a success. The point file still gets its END line, but no
    // command script is made for a coverage without points.
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(file("points"), "END\n");
    EXPECT_EQ(file("start"), "");
    EXPECT_FALSE(std::filesystem::exists("arccmd"));
    EXPECT_NE(screen.str().find(summary(0, 0, 0, 0, "   0.0000000E+00")), std::string::npos);
}

TEST_F(EndpointTest, FailuresEndOnTheConsoleOnly) {
    const std::string termination = "\n\n\n Abnormal termination of Endpoint_Subroutine\n";
    // Unit 0 fails before any file is opened, so end.txt does not have to exist here.
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(screen.str(), "      .No endpoint listed in PELTRAK name file" + termination);
    std::string list = listing();
    // The listing uses a slightly different wording, with the word file added, and leaves out the
    // termination message.
    EXPECT_NE(list.find("      .No endpoint file listed in PELTRAK name file\n"), std::string::npos);
    EXPECT_EQ(list.find("Abnormal"), std::string::npos);

    struct Case {
        std::string records;
        const char* message;
    };
    // The first record has 4x1 where the integer ipcode belongs. The second ends in column 3 of a
    // grid with 2 columns, and the third starts in layer 4 of 3. Final and start cells are thus
    // both checked against the grid.
    const Case cases[] = {
        {"  1 2 1 2 15.0 5.0 4.0 0.75 3.0 3.0 5.0 0.25 1 1 3 1 1 4x1 2.0\n", " Wrong format in Endpoint file"},
        {"  1 3 1 2 15.0 5.0 4.0 0.75 3.0 3.0 5.0 0.25 1 1 3 1 1 41 2.0\n",
         " Particle position outside the model grid in Endpoint file"},
        {"  1 2 1 2 15.0 5.0 4.0 0.75 3.0 3.0 5.0 0.25 1 1 4 1 1 41 2.0\n",
         " Particle position outside the model grid in Endpoint file"},
    };
    for (const Case& c : cases) {
        // The header is written by hand so that the record is read as full text, with all 19
        // values expected.
        testing_support::write_file("end.txt", "@ [ PELTRAK Version 3.00 (TREF=   0.000000E+00 ) ]\n" + c.records);
        screen.str("");
        EXPECT_EQ(run(), 1);
        EXPECT_NE(screen.str().find("\n\n" + std::string(c.message) + termination), std::string::npos)
            << screen.str();
        // The unit must be free again after a failure, since the next case writes the same file
        // and opens it on the same unit.
        EXPECT_FALSE(platform::units().is_connected(file_unit));
        EXPECT_EQ(listing().find(c.message), std::string::npos);
    }
}

}  // namespace
}  // namespace particle_files_testing
