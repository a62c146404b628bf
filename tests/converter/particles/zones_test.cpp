// The zones-of-transport coverage: sectors, polygons in reverse order,
// vertex points with their particles' attributes, the command script, the
// sector-count dialogue and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "converter/particles/zones_fixture.hpp"

namespace {

using zotcov::ZotTest;

// Four particles released at the centre of cell (2, 2) (x 15, y 15; drawn
// at y = 15 - YLEN = -15); four sectors of 90 degrees, numbered clockwise
// from +x in map view.  Time point 1: particle 1 goes 10 east (sector 1),
// particle 2 5 north (t = 270, sector 4), particle 4 8 west (sector 3);
// time point 2: particle 1 reaches 12 east; time point 3 grows nothing;
// time point 4 holds one record, particle 3 4 south (t = 90, sector 2).
// The release records lie at the centre and set no sector.
std::string map_records() {
    return "0 1 2 2 1 15 15 5 0.5 0 1\n"
           "0 2 2 2 1 15 15 5 0.5 0 1\n"
           "0 3 2 2 1 15 15 5 0.5 0 1\n"
           "0 4 2 2 1 15 15 5 0.5 0 1\n"
           "1 1 3 2 1 25 15 5 0.5 10 2\n"
           "1 2 2 2 1 15 20 5 0.5 10 2\n"
           "1 3 2 2 1 15 15 5 0.5 10 2\n"
           "1 4 1 2 1 7 15 5 0.5 10 2\n"
           "2 1 3 2 1 27 15 5 0.5 20 3\n"
           "2 2 2 2 1 15 20 5 0.5 20 3\n"
           "3 1 3 2 1 27 15 5 0.5 30 4\n"
           "4 3 2 2 1 15 11 5 0.5 40 5\n";
}

// Vertices on the sectors' middle rays (45, 135, 225, 315 degrees clockwise
// from +x, with the angle factor 0.01745329 per degree): sector 1 radius 10
// south-east (15 + 7.0710686, -15 - 7.0710670), radius 12 (15 + 8.4852823,
// -15 - 8.4852804); sector 2 radius 4 south-west; sector 3 radius 8
// north-west; sector 4 radius 5 north-east.  Label points at 0.999 of the
// way from the centre to the vertex of the largest radius reached in the
// time point itself.
const std::string se10 = "       22.0710686137,      -22.0710670100\n";
const std::string se12 = "       23.4852823364,      -23.4852804120\n";
const std::string sw4 = "       12.1715738375,      -17.8284280870\n";
const std::string nw8 = "        9.3431425431,       -9.3431489579\n";
const std::string ne5 = "       18.5355310995,      -11.4644632876\n";

TEST_F(ZotTest, MapViewPolygonsGrowAndComeOutLastFirst) {
    put("ts.txt", header() + map_records());
    ASSERT_EQ(zot(), 0) << screen.str();

    // Time point 3 grew no sector and takes no polygon number; the single
    // record of the last time point still closes polygon 3.
    EXPECT_EQ(file("zotpoly"),
              "         3,       12.1744022636,      -17.8255996589\n" + se12 + sw4 + nw8 + ne5 + se12 + "END\n" +
                  "         2,       23.4767970541,      -23.4767951316\n" + se12 + nw8 + ne5 + se12 + "END\n" +
                  "         1,       22.0639975451,      -22.0639959430\n" + se10 + nw8 + ne5 + se10 + "END\n" +
                  "END\n");
    EXPECT_EQ(file("zotatr"), "         3,         4,\n         2,         2,\n         1,         1,\n");
    EXPECT_EQ(file("zotpnts"),
              "         1,       22.0639975451,      -22.0639959430\n"
              "         2,       23.4767970541,      -23.4767951316\n"
              "         3,       12.1744022636,      -17.8255996589\n"
              "END\n");
    EXPECT_EQ(file("zotarcs"), "          1\n" + se10 + nw8 + ne5 + se10 + "END\n" + "          2\n" + se12 + nw8 +
                                   ne5 + se12 + "END\n" + "          4\n" + se12 + sw4 + nw8 + ne5 + se12 +
                                   "END\n" + "END\n");
    const auto pt = [](int p, const std::string& xy) { return "         " + std::to_string(p) + "," + xy; };
    EXPECT_EQ(file("timpnts"), pt(1, se10) + pt(4, nw8) + pt(2, ne5) + pt(1, se12) + pt(4, nw8) + pt(2, ne5) +
                                   pt(1, se12) + pt(3, sw4) + pt(4, nw8) + pt(2, ne5) + "END\n");

    // The first vertex point: particle 1 after time point 1, released in
    // row 2 column 2 (local 0.5, 0.5, z 5), one step of 10 east in 10 time
    // units: velocity (1, floor, floor), speed 1.
    std::istringstream atr(file("timatr"));
    std::string first;
    std::getline(atr, first);
    const std::string rel = "         2,         2,         1,         1,       15.00    ,      0.5000    ,"
                            "      -15.00    ,      0.5000    ,       5.000    ,      0.5000    ,       0.000E+00,";
    const std::string now = "         2,         3,         1,         1,    25.00    ,   0.5000    ,   -15.00    ,"
                            "   0.5000    ,    5.000    ,   0.5000    ,     10.0    ,";
    EXPECT_EQ(first, "         1,         1," + rel + rel + now + "     10.0    , 1.000000    ,0.1000000E-06,"
                     "0.1000000E-06, 1.000000    ," + now + "  1.000000    , 0.1000000E-06, 0.1000000E-06,"
                     "  1.000000    ,    1.000000    ,   0.1000000E-06,   0.1000000E-06,    1.000000    ,");
    int lines = 1;
    for (std::string l; std::getline(atr, l);) ++lines;
    EXPECT_EQ(lines, 10);

    EXPECT_EQ(file("zotitems"), "plume-id, 4, 5,B, 0,,,,,,,,,,\nTIMSTP,10,10,I, 0,,,,,,,,,,\n");
    const std::string items = file("timitems");
    EXPECT_TRUE(items.starts_with("plume-id,10,10,I, 0,,,,,,,,,,\nTIMSTP,10,10,I, 0,,,,,,,,,,\n"
                                   "STRROW, 1, 1,I, 0,,,,,,,,,,\n"));
    EXPECT_NE(items.find("PRETRV, 8,16,F, 3,,,,,,,,,,\nPREXVL, 8,16,F, 8,,,,,,,,,,\n"), std::string::npos);
    EXPECT_NE(items.find("FINIBD,10,10,I, 0,,,,,,,,,,\n"), std::string::npos);
    EXPECT_TRUE(items.ends_with("CUMSPD, 8,16,F, 8,,,,,,,,,,\n"));

    // The smallest radius that grew a sector is 4 (below 1.0E9): the clean
    // tolerance is the one before it, 10 / 10.
    EXPECT_EQ(file("arccmd"),
              "create plume\n"
              "generate plume zotpoly polygons\n"
              "tables zotitems zotatr\n"
              "clean plume #         1.0000000000         1.0000000000 poly\n"
              "joinitem plume.PAT zotatr plume.PAT plume-id plume-id ordered\n"
              "create plumetim\n"
              "generate plumetim timpnts points\n"
              "tables timitems timatr\n"
              "build plumetim point\n"
              "joinitem plumetim.PAT timatr plumetim.PAT $recno plumetim-id link\n");
    const std::string s = screen.str();
    EXPECT_NE(s.find("      . Processed          1 particles\n      . Processed          1 quadrants\n"),
              std::string::npos);
    EXPECT_NE(s.find("      Zot coverage plume consists of \n"
                     "      .        12 particles generating     3 zones of transport for     1 cells\n"),
              std::string::npos);
    EXPECT_NE(listing().find("      .        12 particles generating               3 zones of transport for     1 cells"),
              std::string::npos);
}

TEST_F(ZotTest, ReleaseRecordsOnlyGiveEmptyGenerateFiles) {
    // Two release records in cells (3, 2) and (1, 3): the second restarts
    // the cell ranges, two cells; negative indices are passed over.
    put("ts.txt", header() + "-1 9 2 2 1 15 15 5 0.5 0 1\n0 1 3 2 1 25 15 5 0.5 0 1\n0 2 1 3 1 5 5 5 0.5 0 1\n");
    ASSERT_EQ(zot(), 0) << screen.str();
    for (const char* f : {"zotpoly", "zotpnts", "zotarcs", "timpnts"}) EXPECT_EQ(file(f), "END\n") << f;
    EXPECT_EQ(file("zotatr"), "");
    EXPECT_EQ(file("timatr"), "");
    // The clean tolerance stays 1.0E9, too wide for F20.10.
    EXPECT_NE(file("arccmd").find("clean plume # ******************** ******************** poly\n"),
              std::string::npos);
    EXPECT_NE(screen.str().find("      .         0 particles generating     0 zones of transport for     2 cells"),
              std::string::npos);
}

// Centre (15, 5) in a row profile (z = 10 x local z); section box x 0..30,
// z 0..10.  Particle 1 moves to (29, z 0): sector 4's middle ray (315
// degrees counter-clockwise) leaves the box through its bottom, where the
// vertex is moved onto the ray's crossing near (20, 0); particle 2 moves
// to (29, z 5): sector 1's ray (45 degrees) leaves through the top, near
// (20, 10).
TEST_F(ZotTest, ProfileVerticesAreClippedToTheSection) {
    covpmr[10 - 1] = 1.0f;
    covpmr[28 - 1] = 30.0f;
    covpmr[29 - 1] = 10.0f;
    put("ts.txt", header() +
                      "0 1 2 2 1 15 15 5 0.5 0 1\n0 2 2 2 1 15 15 5 0.5 0 1\n"
                      "1 1 3 2 1 29 15 0 0.0 10 2\n1 2 3 2 1 29 15 5 0.5 10 2\n");
    ASSERT_EQ(zot(), 0) << screen.str();
    std::istringstream poly(file("zotpoly"));
    std::string line;
    std::vector<std::vector<double>> rows;
    while (std::getline(poly, line)) {
        if (line == "END") continue;
        std::vector<double> v;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');) v.push_back(std::stod(f));
        rows.push_back(v);
    }
    ASSERT_EQ(rows.size(), 4u);  // ID line, two vertices, the closing vertex
    EXPECT_EQ(rows[0][0], 1.0);
    EXPECT_NEAR(rows[1][0], 20.0, 1e-4);  // sector 1 first, clipped at the top
    EXPECT_NEAR(rows[1][1], 10.0, 1e-9);
    EXPECT_NEAR(rows[2][0], 20.0, 1e-4);  // sector 4, clipped at the bottom
    EXPECT_NEAR(rows[2][1], 0.0, 1e-9);
    EXPECT_EQ(rows[3], rows[1]);
    // Label: 0.999 of the way to the first vertex of the largest radius.
    // Both radii are 14 horizontally; particle 1's is sqrt(14^2 + 5^2).
    EXPECT_NEAR(rows[0][1], 15.0 + 0.999 * 5.0, 1e-3);
    EXPECT_NEAR(rows[0][2], 5.0 - 0.999 * 5.0, 1e-3);
}

// A column profile runs from the north edge: row 1 lies at its left end.
// Release in row 2 (h = YLEN - y = 15, z 5); particle 1 moves into row 1
// (h 5), particle 2 into row 3 (h 25), both at mid-height.  Particle 1
// falls in sector 3 (180 degrees), whose middle ray (225) leaves the
// section through its bottom near h 10; particle 2 in sector 1, whose ray
// (45) leaves through the top near h 20.
TEST_F(ZotTest, ColumnProfileRunsFromTheNorthEdge) {
    covpmr[10 - 1] = 2.0f;
    covpmr[28 - 1] = 30.0f;
    covpmr[29 - 1] = 10.0f;
    put("ts.txt", header() +
                      "0 1 2 2 1 15 15 5 0.5 0 1\n0 2 2 2 1 15 15 5 0.5 0 1\n"
                      "1 1 2 1 1 15 25 5 0.5 10 2\n1 2 2 3 1 15 5 5 0.5 10 2\n");
    ASSERT_EQ(zot(), 0) << screen.str();
    std::istringstream pts(file("timpnts"));
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(pts, line) && line != "END";) {
        std::vector<double> v;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');) v.push_back(std::stod(f));
        rows.push_back(v);
    }
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], 2.0);  // sector 1 first
    EXPECT_NEAR(rows[0][1], 20.0, 1e-4);
    EXPECT_NEAR(rows[0][2], 10.0, 1e-9);
    EXPECT_EQ(rows[1][0], 1.0);
    EXPECT_NEAR(rows[1][1], 10.0, 1e-4);
    EXPECT_NEAR(rows[1][2], 0.0, 1e-9);
}

struct SectorCase {
    float parameter;
    const char* keyboard;
    int accepted;
    std::vector<std::string> shown;  // in this order on the console
};

TEST_F(ZotTest, SectorCountIsAskedUntilItFits) {
    const std::string ask = " Enter the number of equal arcs to search in\n";
    const std::string two = " Must specify two or more equal arcs ";
    const std::string big = " Exceed maximum number of equal arcs         3603\n";
    const std::vector<SectorCase> cases = {
        {36.0f, "", 36, {}},
        {1.0f, "5000\n4\n", 4, {two + "           1\n", ask, big, ask}},
        {0.0f, "abc\n1\n3\n", 3, {ask, ask, two + "           1\n", ask}},
        {1.0e30f, "3603\n", 3603, {big, ask}},
        {-7.0f, "2\n", 2, {ask}},
    };
    for (const SectorCase& c : cases) {
        screen.str("");
        covpmr[14 - 1] = c.parameter;
        answers(c.keyboard);
        put("ts.txt", header() + map_records());
        ASSERT_EQ(zot(), 0) << c.parameter << screen.str();
        EXPECT_EQ(covpmr[14 - 1], static_cast<float>(c.accepted)) << c.parameter;
        std::size_t at = 0;
        for (const std::string& s : c.shown) {
            const std::size_t found = screen.str().find(s, at);
            ASSERT_NE(found, std::string::npos) << c.parameter << ": " << s << "\n" << screen.str();
            at = found + s.size();
        }
        if (c.shown.empty()) {
            EXPECT_EQ(screen.str().find(ask), std::string::npos);
        }
    }
}

TEST_F(ZotTest, EndOfKeyboardInputEndsTheRunInsteadOfAskingForever) {
    covpmr[14 - 1] = 0.0f;
    answers("0\n1\n");
    put("ts.txt", header() + map_records());
    const auto stop = testing_support::catch_stop([&] { zot(); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
}

// A map view with two sectors: the east sector's middle ray at 90 degrees
// clockwise, that is due south of the centre.
TEST_F(ZotTest, TwoSectorsDueEastGiveAVertexDueSouth) {
    covpmr[14 - 1] = 2.0f;
    put("ts.txt", header() + "0 1 2 2 1 15 15 5 0.5 0 1\n1 1 3 2 1 25 15 5 0.5 10 2\n");
    ASSERT_EQ(zot(), 0) << screen.str();
    std::istringstream poly(file("zotpoly"));
    std::string id, v1, v2;
    std::getline(poly, id);
    std::getline(poly, v1);
    std::getline(poly, v2);
    EXPECT_EQ(v1, v2);
    const double x = std::stod(v1.substr(0, 20)), y = std::stod(v1.substr(21));
    EXPECT_NEAR(x, 15.0, 1e-4);
    EXPECT_NEAR(y, -25.0, 1e-6);
}

// Particle 2 is released after the reference time: it has no release
// record and first appears at time point 1, 10 east of the centre (sector
// 1), then at time point 2 another 2 east.  Its row of the attribute table
// still holds its ENDPOINT record as the merge left it.  The first record
// starts the particle: start, previous and present groups are that record,
// the first step has no time and no velocity; the second step is 2 in 10
// time units.
TEST_F(ZotTest, ParticleReleasedAfterTheReferenceTimeStartsAtItsFirstRecord) {
    put("ts.txt", header() + "0 1 2 2 1 15 15 5 0.5 0 1\n"
                             "1 2 3 2 1 25 15 5 0.5 10 2\n"
                             "2 2 3 2 1 27 15 5 0.5 20 3\n");
    const float endpoint_row[11] = {2, -99, 3, 2, 1, 27, 15, 5, 0.5, 20, 3};
    for (int c = 0; c < 11; ++c) atrb[static_cast<std::size_t>(maxatb + c)] = endpoint_row[c];
    ASSERT_EQ(zot(), 0) << screen.str();
    // Each of the two passes tells the record form on the console only.
    const std::string form = "       ..Using standard text format\n";
    EXPECT_NE(screen.str().find(form + form), std::string::npos) << screen.str();
    EXPECT_EQ(listing().find("Using standard text format"), std::string::npos);

    // Groups are written row, column, layer, IBOUND.
    const std::string wide = "         2,         3,         1,         1,       25.00    ,      0.5000    ,"
                             "      -15.00    ,      0.5000    ,       5.000    ,      0.5000    ,        10.0    ,";
    const auto narrow = [](const char* x, const char* xl, const char* t) {
        return std::string("         2,         3,         1,         1,    ") + x + "    ,   " + xl +
               "    ,   -15.00    ,   0.5000    ,    5.000    ,   0.5000    ,     " + t + "    ,";
    };
    const std::string zeros = "    0.000E+00,0.0000000E+00,0.0000000E+00,0.0000000E+00,0.0000000E+00,";
    std::istringstream atr(file("timatr"));
    std::string point1, point2;
    std::getline(atr, point1);
    std::getline(atr, point2);
    EXPECT_EQ(point1, "         2,         1," + wide + wide + narrow("25.00", "0.5000", "10.0") + zeros +
                          narrow("25.00", "0.5000", "10.0") +
                          " 0.0000000E+00, 0.0000000E+00, 0.0000000E+00, 0.0000000E+00,"
                          "   0.0000000E+00,   0.0000000E+00,   0.0000000E+00,   0.0000000E+00,");
    EXPECT_EQ(point2, "         2,         2," + wide + wide + narrow("27.00", "0.7000", "20.0") +
                          "     10.0    ,0.2000000    ,0.1000000E-06,0.1000000E-06,0.2000000    ," +
                          narrow("27.00", "0.7000", "20.0") +
                          " 0.2000000    , 0.1000000E-06, 0.1000000E-06, 0.2000000    ,"
                          "   0.2000000    ,   0.1000000E-06,   0.1000000E-06,   0.2000000    ,");
}

struct FailureCase {
    const char* name;
    std::string records;
    int maxpts;
    const char* message;
};

TEST_F(ZotTest, BadRecordsEndTheCoverageCleanly) {
    const std::vector<FailureCase> cases = {
        {"above MAXPTS", "0 1 2 2 1 15 15 5 0.5 0 1\n0 11 2 2 1 15 15 5 0.5 0 1\n1 11 2 2 1 5 5 5 0.5 1 1\n", 10,
         "\n\n Exceed maximum number of points >         10\n"},
        {"MAXPTS fits", "0 1 2 2 1 15 15 5 0.5 0 1\n1 10 2 2 1 5 5 5 0.5 1 1\n", 10, nullptr},
        {"particle 0", "0 1 2 2 1 15 15 5 0.5 0 1\n1 0 2 2 1 5 5 5 0.5 1 1\n", 10,
         "\n\n Particle number below 1 in Timeseries file\n"},
        {"outside grid", "0 1 2 2 1 15 15 5 0.5 0 1\n1 1 4 2 1 5 5 5 0.5 1 1\n", 10,
         "\n\n Particle record outside the model grid in Timeseries file\n"},
        {"not a number", "0 1 2 2 1 15 15 5 0.5 0 1\n1 1 2 x 1 5 5 5 0.5 1 1\n", 10,
         "\n\n Wrong format in Timeseries file\n"},
    };
    for (const FailureCase& c : cases) {
        screen.str("");
        maxpts = c.maxpts;
        table();
        put("ts.txt", header() + c.records);
        const int status = zot();
        if (c.message == nullptr) {
            EXPECT_EQ(status, 0) << c.name << screen.str();
            continue;
        }
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_NE(screen.str().find(std::string(c.message) + "\n\n Abnormal termination of ZOT_Subroutine\n"),
                  std::string::npos)
            << c.name << "\n"
            << screen.str();
    }
}

TEST_F(ZotTest, MissingOrEmptyTimeSeriesFileFails) {
    EXPECT_EQ(zot("ts.txt", 0), 1);
    EXPECT_NE(screen.str().find("      .No time-series file listed in PELTRAK name file\n"), std::string::npos);
    screen.str("");
    put("ts.txt", "");
    EXPECT_EQ(zot(), 1);
    EXPECT_NE(screen.str().find(" Premature end-of-line error in Timeseries file"), std::string::npos);
}

}  // namespace
