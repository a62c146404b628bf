// The particle path profile: the followed particle's profile line, its five
// attribute tables, the path cell list and the profile datum left for the
// cross section, and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/particles/profile_timeseries_fixture.hpp"

namespace {

using profile_timeseries_testing::ParticleCoverageTest;

class PathProfileTest : public ParticleCoverageTest {
protected:
    // The grid view of the arrays.
    converter::ModelGrid model_grid() {
        return {.nlay = nlay, .nrow = nrow, .ncol = ncol, .delx = delx, .ibound = ibound, .zbot = zbot};
    }
    int run(int maxpts = 10, std::string name = "path.txt", int unit = particle_unit) {
        if (atrb.size() < static_cast<std::size_t>(maxpts) * maxatb) table(maxpts);
        return converter::pelprt(lu, name, unit, "prof", maxatb, maxpts, model_grid(), covpmr, atrb, path);
    }
    converter::PathCells path;  // what the profile returns for the cross section
    // A full-text PATHLINE file of the current layout: each record is
    // (particle, x, y, z, t, column, row, layer); local z is 0.5, the step 1.
    struct P {
        int particle;
        float x, y, z, t;
        int j, i, k;
    };
    void pathline(const std::vector<P>& recs, int format = 0, float tref = 1000.0f,
                  const std::string& title = "PELTRAK Version 3.00") {
        particle_file("path.txt", format, title, tref, [&] {
            for (const P& r : recs)
                tracker::writpl({particle_unit, format < 0 ? 0 : format, nrow, ncol},
                                r.particle, {r.j, r.i, r.k, r.x, r.y, 0.5f, r.z}, r.t, 1);
        });
    }
};

// Particle 2 crosses columns 1 to 3 of row 1, with one vertical step in
// column 2; a record of particle 1 lies in between.  f = fz = 1.
class MainPathTest : public PathProfileTest {
protected:
    void SetUp() override {
        PathProfileTest::SetUp();
        zbot = {0.0f, -1.0f, 0.5f, -5.0f, -5.0f, -5.0f};
        ibound = {1, 1, 1, 0, 0, 0};
        covpmr[11 - 1] = 2.0f;
    }
    static std::vector<P> records() {
        return {{2, 5, 15, 4, 0, 1, 1, 1},
                {1, 5, 5, -9, 0, 1, 2, 1},
                {2, 15, 15, 3, 10, 2, 1, 1},
                {2, 15, 15, 2, 20, 2, 1, 1},
                {2, 25, 15, 1, 30, 3, 1, 1}};
    }
};

// Hand-derived: scaled y = 15 - 20 = -5; datum = lowest active ZBOT along the
// path = -1; profile points (0, 4+1), (10, 3+1), (20, 1+1); the vertical
// step in column 2 is coincident; the whole path is
// sqrt(101) + 1 + sqrt(101) = 21.0998 long, over 30 time units; the
// cumulative length at the last segment leaves out the coincident step:
// 2 sqrt(101) = 20.0998 over 30.
TEST_F(MainPathTest, WritesProfileTablesAndPathCellList) {
    pathline(records());
    ASSERT_EQ(run(), 0) << screen.str();

    EXPECT_EQ(file("arcs"),
              "         2\n"
              "        0.0000000000,        5.0000000000\n"
              "       10.0000000000,        4.0000000000\n"
              "END\n"
              "         2\n"
              "       10.0000000000,        4.0000000000\n"
              "       20.0000000000,        2.0000000000\n"
              "END\n"
              "END\n");
    const std::string start =
        "         2,         1,         1,         1,         1,         1,     5.00000    ,    0.500000    ,"
        "    -5.00000    ,    0.500000    ,     4.00000    ,    0.500000    ,       0.000E+00,\n";
    EXPECT_EQ(file("start"), start + start);
    EXPECT_EQ(file("last"),
              "         1,         1,         1,         1,     5.00000    ,    0.500000    ,    -5.00000    ,"
              "    0.500000    ,     4.00000    ,    0.500000    ,       0.000E+00,\n"
              "         1,         2,         1,         1,     15.0000    ,    0.500000    ,    -5.00000    ,"
              "    0.500000    ,     2.00000    ,    0.500000    ,        20.0    ,\n");
    EXPECT_EQ(file("present"),
              "    1,    1,    2,    1,    1,     15.0000    ,    0.500000    ,    -5.00000    ,    0.500000    ,"
              "     3.00000    ,    0.500000    ,        10.0    ,        10.0    ,   1.0000000    ,"
              "  0.99999999E-08,  0.10000000    ,   1.0049875    ,\n"
              "    1,    1,    3,    1,    1,     25.0000    ,    0.500000    ,    -5.00000    ,    0.500000    ,"
              "     1.00000    ,    0.500000    ,        30.0    ,        10.0    ,   1.0000000    ,"
              "  0.99999999E-08,  0.10000000    ,   1.0049875    ,\n");
    const std::string final_rec =
        "         2,    1,    1,    3,    1,    1,     25.0000    ,    0.500000    ,    -5.00000    ,"
        "    0.500000    ,     1.00000    ,    0.500000    ,        30.0    ,  0.66666669    ,"
        "  0.99999999E-08,  0.10000000    ,  0.70332503    ,\n";
    EXPECT_EQ(file("final"), final_rec + final_rec);
    EXPECT_EQ(file("cum"),
              "   1.0000000    ,  0.99999999E-08,  0.10000000    ,   1.0049875    ,         1\n"
              "  0.66666669    ,  0.99999999E-08,  0.66666670E-01,  0.66999167    ,         1\n");
    EXPECT_EQ(file("arccmd"),
              "create prof\n"
              "generate prof arcs lines\n"
              "build prof line\n"
              "tables startitems start kill\n"
              "tables lastitems last kill\n"
              "tables presentitems present kill\n"
              "tables finalitems final kill\n"
              "tables cumitems cum kill\n"
              "joinitem prof.AAT final prof.AAT $recno prof-ID link\n"
              "joinitem prof.AAT cum prof.AAT $recno prof-ID link\n"
              "joinitem prof.AAT present prof.AAT $recno prof-ID link\n"
              "joinitem prof.AAT last prof.AAT $recno prof-ID link\n"
              "joinitem prof.AAT start prof.AAT $recno prof-ID link\n");
    EXPECT_EQ(file("startitems"),
              "PARTID,10,10,I, 0,,,,,,,,,,\nSTRSTP,10,10,I, 0,,,,,,,,,,\nSTRROW, 1, 1,I, 0,,,,,,,,,,\n"
              "STRCOL, 1, 1,I, 0,,,,,,,,,,\nSTRLAY, 1, 1,I, 0,,,,,,,,,,\nSTRIBD,10,10,I, 0,,,,,,,,,,\n"
              "STRXGC, 8,16,F, 3,,,,,,,,,,\nSTRXLC, 8,16,F, 3,,,,,,,,,,\nSTRYGC, 8,16,F, 3,,,,,,,,,,\n"
              "STRYLC, 8,16,F, 3,,,,,,,,,,\nSTRZGC, 8,16,F, 3,,,,,,,,,,\nSTRZLC, 8,16,F, 3,,,,,,,,,,\n"
              "STRTIM, 8,16,F, 3,,,,,,,,,,\n");
    EXPECT_EQ(file("cumitems"),
              "CUMXVL, 8,16,F, 8,,,,,,,,,,\nCUMYVL, 8,16,F, 8,,,,,,,,,,\nCUMZVL, 8,16,F, 8,,,,,,,,,,\n"
              "CUMSPD, 8,16,F, 8,,,,,,,,,,\nMODSTP,10,10,I, 0,,,,,,,,,,\n");

    // The path cell list and the datum for the cross section.
    EXPECT_EQ(covpmr[11 - 1], 2.0f);
    EXPECT_EQ(covpmr[30 - 1], -1.0f);
    EXPECT_EQ(path.lengths, (std::vector<float>{10.0f, 10.0f}));
    EXPECT_EQ(path.column_row, (std::vector<std::int32_t>{1, 1, 2, 1}));
    EXPECT_EQ(delx[0], 10.0f);  // the model's cell widths stay
    EXPECT_EQ(delx[1], 10.0f);
    EXPECT_EQ(delx[2], 10.0f);

    const std::string summary =
        "      Pathline coverage prof consists of \n"
        "      .         5 total number of particle records\n"
        "      .         4 total number of matching records found\n"
        "      .         2 particle ID\n"
        "      .         2 number of pathline segments generated \n"
        "      .         0 particles that remained stationary\n"
        "      .         1 particle records that are concident when projected\n"
        "      .    1000.000     simulation reference time \n";
    EXPECT_NE(screen.str().find(summary), std::string::npos) << screen.str();
    const std::string list = listing();
    EXPECT_NE(list.find(summary), std::string::npos);
    EXPECT_NE(list.find("          START                1         1         1  5.00      -5.00            4.00"
                        "           0.000E+00\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("            STATIONARY         2         1         1 0.000E+00  0.000E+00        1.00"
                        "            10.0    \n"),
              std::string::npos);
    EXPECT_NE(list.find("            FINAL WIDTH         2         1                                       10.0"
                        "            10.0    \n\n"),
              std::string::npos);
}

// The compact form (cell numbers) gives the same tables; the header-less
// version-2 layout too, but with MODSTP 0 and TREF 0.
TEST_F(MainPathTest, CompactAndVersionTwoLayoutsGiveTheSameProfile) {
    pathline(records());
    ASSERT_EQ(run(), 0);
    const std::string present = file("present"), arcs = file("arcs"), cum = file("cum");

    pathline(records(), 1);
    covpmr[11 - 1] = 2.0f;
    ASSERT_EQ(run(), 0) << screen.str();
    EXPECT_EQ(file("present"), present);
    EXPECT_EQ(file("arcs"), arcs);
    EXPECT_EQ(file("cum"), cum);
    EXPECT_EQ(covpmr[11 - 1], 2.0f);

    screen.str("");
    pathline(records(), -1);
    covpmr[11 - 1] = 2.0f;
    ASSERT_EQ(run(), 0) << screen.str();
    EXPECT_EQ(file("present"), present);
    EXPECT_EQ(file("arcs"), arcs);
    EXPECT_EQ(file("cum"),
              "   1.0000000    ,  0.99999999E-08,  0.10000000    ,   1.0049875    ,         0\n"
              "  0.66666669    ,  0.99999999E-08,  0.66666670E-01,  0.66999167    ,         0\n");
    EXPECT_NE(screen.str().find("      .   0.0000000E+00 simulation reference time \n"), std::string::npos)
        << screen.str();
}

// The path cell list: one entry per visit of a cell stack, in path order,
// with the horizontal length of the path in it; layer changes start no
// entry, and a cell entered by the last step is not listed.
TEST_F(PathProfileTest, PathCellListFollowsCellStacks) {
    struct Case {
        const char* what;
        int layers;
        std::vector<P> recs;
        std::vector<float> lengths;
        std::vector<std::int32_t> pairs;  // (column, row) per entry
    };
    const std::vector<Case> cases = {
        {"A to B and back to A", 1,
         {{3, 5, 15, 1, 0, 1, 1, 1},
          {3, 15, 15, 1, 1, 2, 1, 1}, {3, 5, 15, 1, 2, 1, 1, 1}, {3, 2, 15, 1, 3, 1, 1, 1}},
         {10, 10, 3},
         {1, 1, 2, 1, 1, 1}},
        {"layer change, then into a new cell", 2,
         {{3, 2, 15, 1, 0, 1, 1, 1}, {3, 4, 15, -1, 1, 1, 1, 2}, {3, 15, 15, -1, 2, 2, 1, 2}},
         {13},
         {1, 1}},
        {"southward into row 2", 1, {{3, 5, 15, 1, 0, 1, 1, 1}, {3, 5, 5, 1, 1, 1, 2, 1}},
         {10}, {1, 1}},
        {"vertical only", 1, {{3, 5, 15, 1, 0, 1, 1, 1}, {3, 5, 15, 0, 1, 1, 1, 1}}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        grid(k.layers, 2, 3);
        covpmr[11 - 1] = 3.0f;
        pathline(k.recs);
        ASSERT_EQ(run(), 0) << screen.str();
        ASSERT_EQ(covpmr[11 - 1], static_cast<float>(k.lengths.size()));
        ASSERT_EQ(path.lengths.size(), k.lengths.size());
        for (std::size_t e = 0; e < k.lengths.size(); ++e) EXPECT_FLOAT_EQ(path.lengths[e], k.lengths[e]) << e;
        EXPECT_EQ(path.column_row, k.pairs);
        if (k.lengths.empty()) {
            EXPECT_EQ(file("arcs"), "END\n");
            EXPECT_EQ(file("present"), "");
        }
    }
}

// Datum: lowest ZBOT x COVPMR(4) x fz over the active cells of the stacks the
// particle visits; a map scale and exaggeration of 0 become 1 in place,
// so f = 12.  COVPMR(11) = 7.9 follows particle 7.
TEST_F(PathProfileTest, DatumAndScalesFromCoverageParameters) {
    grid(2, 2, 3);
    // layer 1 then layer 2, column fastest
    zbot = {0, -2, 0, -50, -50, -50, -3, -7, 0, -50, -50, -50};
    ibound = {1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0};
    covpmr[4 - 1] = 2.0f;
    covpmr[8 - 1] = 0.0f;
    covpmr[9 - 1] = -1.0f;
    covpmr[11 - 1] = 7.9f;
    pathline({{7, 5, 15, 1, 0, 1, 1, 1}, {7, 15, 15, 1, 10, 2, 1, 1}});
    ASSERT_EQ(run(), 0) << screen.str();
    EXPECT_EQ(covpmr[8 - 1], 1.0f);
    EXPECT_EQ(covpmr[9 - 1], 1.0f);
    // min(0, -3 in column 1; -2 in column 2, whose layer 2 is inactive) x 2 x 12
    EXPECT_EQ(covpmr[30 - 1], -72.0f);
    EXPECT_EQ(covpmr[11 - 1], 1.0f);
    // z = 1 x 2 x 12 - (-72) = 96; x = 10 x 12
    EXPECT_EQ(file("arcs"),
              "         7\n"
              "        0.0000000000,       96.0000000000\n"
              "      120.0000000000,       96.0000000000\n"
              "END\n"
              "END\n");
}

// A straight path along row 1 at a constant speed of 1: x from 2 to 26 in
// steps of 6 per 6 time units.  The whole-path speed, every segment speed
// and every cumulative speed are that speed.  The tracker writes the time of
// an interval end that falls on a time point as a negative number; such
// times are their absolute values, so the marks change nothing.
TEST_F(PathProfileTest, StraightPathAtConstantSpeedWithAndWithoutTimePointMarks) {
    struct Case {
        const char* what;
        float sign[5];  // of the times 0, 6, 12, 18, 24
    };
    const Case cases[] = {
        {"no time-point marks", {1, 1, 1, 1, 1}},
        {"every other time marked", {1, -1, 1, -1, 1}},
        {"the last time marked", {1, 1, 1, 1, -1}},
        {"every time marked", {-1, -1, -1, -1, -1}},
    };
    // Hand-derived: FINXVL = 24 / 24 = 1, y and z do not change (floored to
    // 1.0E-8); FINTIM 24; the last record lies in column 3 at local x 0.6.
    const std::string final_rec =
        "         4,    1,    1,    3,    1,    1,     26.0000    ,    0.600000    ,    -5.00000    ,"
        "    0.500000    ,     1.00000    ,    0.500000    ,        24.0    ,   1.0000000    ,"
        "  0.99999999E-08,  0.99999999E-08,   1.0000000    ,\n";
    const std::string cum_rec = "   1.0000000    ,  0.99999999E-08,  0.99999999E-08,   1.0000000    ,         1\n";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        screen.str("");
        grid(1, 2, 3);  // the previous run left its path cell list in DELR
        std::vector<P> recs;
        for (int n = 0; n < 5; ++n) {
            const float x = 2.0f + 6.0f * static_cast<float>(n);
            recs.push_back({4, x, 15, 1, k.sign[n] * 6.0f * static_cast<float>(n), x < 10 ? 1 : x <= 20 ? 2 : 3, 1, 1});
        }
        pathline(recs);
        covpmr[11 - 1] = 4.0f;
        ASSERT_EQ(run(), 0) << screen.str();
        EXPECT_EQ(file("final"), final_rec + final_rec + final_rec + final_rec);
        EXPECT_EQ(file("cum"), cum_rec + cum_rec + cum_rec + cum_rec);
        const std::string present = file("present");
        std::size_t lines = 0;
        for (std::size_t at = present.find("        6.00    ,   1.0000000    ,  0.99999999E-08,  0.99999999E-08,"
                                           "   1.0000000    ,\n");
             at != std::string::npos; at = present.find("        6.00    ,   1.0000000    ,", at + 1))
            ++lines;
        EXPECT_EQ(lines, 4u) << present;
        // Path cell list: a step into another cell gives its length to the
        // cell it leaves, 12 to column 1 and 12 to column 2; column 3,
        // entered by the last step, is not listed.
        ASSERT_EQ(covpmr[11 - 1], 2.0f);
        ASSERT_EQ(path.lengths.size(), 2u);
        EXPECT_FLOAT_EQ(path.lengths[0], 12.0f);
        EXPECT_FLOAT_EQ(path.lengths[1], 12.0f);
    }
}

// Failures: each one a message and the routine's termination line on the
// console, and status 1.
TEST_F(PathProfileTest, FailuresEndWithTerminationLine) {
    struct Case {
        const char* what;
        int unit;
        int maxpts;
        std::vector<P> recs;
        int format;
        std::string title;
        std::string message;
    };
    const std::string t3 = "PELTRAK Version 3.00";
    const std::vector<Case> cases = {
        {"no file listed", 0, 10, {}, 0, t3, "      .No pathline file listed in PELTRAK name file\n"},
        {"header only", particle_unit, 10, {}, 0, t3, "      .No particle records found in Pathline file path.txt\n"},
        {"no record of the particle", particle_unit, 10, {{4, 5, 15, 1, 0, 1, 1, 1}}, 0, t3,
         "      .No matching records for particle          2\n      ..in Pathline file path.txt\n"},
        {"single record", particle_unit, 10, {{2, 5, 15, 1, 0, 1, 1, 1}}, 0, t3,
         "      .Particle          2 remained stationary\n"},
        {"last time equals first time", particle_unit, 10, {{2, 5, 15, 1, 4, 1, 1, 1}, {2, 15, 15, 1, 4, 2, 1, 1}}
         ,
         0, t3, "      .Particle          2 remained stationary\n"},
        {"more records than the table holds", particle_unit, 2,
         {{2, 5, 15, 1, 0, 1, 1, 1}, {2, 6, 15, 1, 1, 1, 1, 1}, {2, 7, 15, 1, 2, 1, 1, 1}}, 0, t3,
         "\n\n Exceed maximum number of arcs >          2\n"},
        {"record outside the grid", particle_unit, 10, {{2, 5, 15, 1, 0, 1, 1, 1}, {2, 35, 15, 1, 1, 4, 1, 1}}, 0
         ,
         t3, "\n\n Particle record outside the model grid in Pathline file\n"},
        {"header of version 4 only is read as a record", particle_unit, 10, {{2, 5, 15, 1, 0, 1, 1, 1}}, 0
         ,
         "PELTRAK Version 4.00", "\n\n Wrong format in Pathline file\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        screen.str("");
        pathline(k.recs, k.format, 0.0f, k.title);
        covpmr[11 - 1] = 2.0f;
        EXPECT_EQ(run(k.maxpts, "path.txt", k.unit), 1);
        const std::string out = screen.str();
        EXPECT_NE(out.find(k.message), std::string::npos) << out;
        EXPECT_EQ(out.substr(out.size() - 45), "\n\n Abnormal termination of Pelprt_Subroutine\n");
        EXPECT_FALSE(platform::units().is_connected(particle_unit));
    }
}

// The list has room for NROW x NCOL entries: a path of one row of two
// columns that visits three cell stacks fails before the third is written.
TEST_F(PathProfileTest, PathCellListBeyondGridSizeFails) {
    grid(1, 1, 2);
    delx = {10.0f, 10.0f, 10.0f};  // DELR(1..2), DELC(1)
    covpmr[11 - 1] = 2.0f;
    pathline({{2, 5, 5, 1, 0, 1, 1, 1}, {2, 15, 5, 1, 1, 2, 1, 1}, {2, 5, 5, 1, 2, 1, 1, 1}, {2, 2, 5, 1, 3, 1, 1, 1}});
    EXPECT_EQ(run(), 1);
    EXPECT_NE(screen.str().find("\n\n Particle path crosses more cells than the path cell list holds\n"),
              std::string::npos)
        << screen.str();
    EXPECT_EQ(path.column_row, (std::vector<std::int32_t>{1, 1, 2, 1}));
    EXPECT_EQ(delx[2], 10.0f);
}

// Exactly MAXPTS records of the followed particle are accepted.
TEST_F(PathProfileTest, RecordLimitIsInclusive) {
    pathline({{2, 5, 15, 1, 0, 1, 1, 1}, {2, 6, 15, 1, 1, 1, 1, 1}, {2, 7, 15, 1, 2, 1, 1, 1}});
    covpmr[11 - 1] = 2.0f;
    EXPECT_EQ(run(3), 0) << screen.str();
}

// With the table of the real run: the 100001st record of the particle ends
// the profile, whatever the particle number (rows are record indexes).
TEST_F(PathProfileTest, MoreThanOneHundredThousandRecordsFail) {
    particle_file("path.txt", 0, "PELTRAK Version 3.00", 0.0f, [&] {
        for (int r = 0; r <= 100000; ++r)
            tracker::writpl({particle_unit, 0, nrow, ncol},
                            250000, {1, 1, 1, 5.0f, 15.0f, 0.5f, 1.0f}, static_cast<float>(r), 1);
    });
    covpmr[11 - 1] = 250000.0f;
    EXPECT_EQ(run(100000), 1);
    EXPECT_NE(screen.str().find("\n\n Exceed maximum number of arcs >     100000\n"), std::string::npos);
}

// An empty file ends at its header line.
TEST_F(PathProfileTest, EmptyFileIsPrematureEnd) {
    testing_support::write_file("path.txt", "");
    covpmr[11 - 1] = 2.0f;
    EXPECT_EQ(run(), 1);
    EXPECT_NE(screen.str().find("\n\n Premature end-of-line error in Pathline file\n"), std::string::npos)
        << screen.str();
}

}  // namespace
