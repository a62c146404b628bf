// The velocity-vector coverage on small hand-checked fields: uniform flow
// in map view with and without rotation, the direction of every quadrant,
// arithmetic and logarithmic lengths, coincident and floored vectors, the
// cells that give no vector, the thickness weighting of an IBOUND zone, the
// layer-type codes, profiles along a row and a column, and bad input.
//
// Unless a test says otherwise the cells are 10 x 10 with a saturated
// thickness of 10 and porosity 0.25, so that a face-averaged flow q gives
// the velocity q / 0.25 / 100 = q / 25.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/celltables/coverages.hpp"
#include "velocity_model_fixture.hpp"

namespace {

using velcov_testing::arc;
using velcov_testing::arcs_of;
using velcov_testing::contains;
using velcov_testing::item;
using velcov_testing::record;
using velcov_testing::VelocityModel;
using velcov_testing::VelocityTest;

// Coordinates written from single-precision values: compared within this.
constexpr double tol = 1.0e-4;

std::string velocity_items(const std::string& id, int rowcol, int row, int column, int layer, int seqnum) {
    std::string s = item(id, 4, 5, 'B', 0) + item("ROWCOL", rowcol, rowcol, 'C', 0) + item("ROW", row, row, 'I', 0) +
                    item("COLUMN", column, column, 'I', 0) + item("LAYER", layer, layer, 'I', 0) +
                    item("SEQNUM", seqnum, seqnum, 'I', 0) + item("IBOUND", 10, 10, 'I', 0);
    for (const char* name : {"XVELOCITY", "YVELOCITY", "ZVELOCITY", "XY-SPEED", "XZ-SPEED", "YZ-SPEED"})
        s += item(name, 8, 16, 'F', 10);
    return s;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// Two rows of three cells with flow to the east: right-face flows 100, 100
// and 0 (the east edge) give face-averaged flows 50, 100, 50 and velocities
// 2, 4, 2 in both rows.
VelocityModel eastward() {
    VelocityModel m(1, 2, 3);
    for (int i = 1; i <= 2; ++i) {
        m.frf[m.at(1, i, 1)] = 100.0f;
        m.frf[m.at(2, i, 1)] = 100.0f;
    }
    m.view(4, 1);
    return m;
}

const std::string eastward_records =
    record("11", 1, 1, 1, 1, 1, {2, 0, 0, 2, 2, 0}) + record("12", 1, 2, 1, 2, 1, {4, 0, 0, 4, 4, 0}) +
    record("13", 1, 3, 1, 3, 1, {2, 0, 0, 2, 2, 0}) + record("21", 2, 1, 1, 4, 1, {2, 0, 0, 2, 2, 0}) +
    record("22", 2, 2, 1, 5, 1, {4, 0, 0, 4, 4, 0}) + record("23", 2, 3, 1, 6, 1, {2, 0, 0, 2, 2, 0});

using VelocityMap = VelocityTest;

TEST_F(VelocityMap, UniformEastwardFlowGivesCentredVectorsOfHalfLengthSpeed) {
    VelocityModel m = eastward();
    ASSERT_EQ(m.run(lu), 0);
    // Centres x 5, 15, 25 from the west edge, y -5, -15 from the north edge;
    // half-length = speed with scale 1; each arc runs from tail to head.
    EXPECT_EQ(file("arcs"), arc("11", 3, -5, 7, -5) + arc("12", 11, -5, 19, -5) + arc("13", 23, -5, 27, -5) +
                                arc("21", 3, -15, 7, -15) + arc("22", 11, -15, 19, -15) +
                                arc("23", 23, -15, 27, -15) + "END\n");
    EXPECT_EQ(file("veloitem"), eastward_records);
    EXPECT_EQ(file("veloitems"), velocity_items("vel-id", 2, 1, 1, 1, 1));
    EXPECT_EQ(file("arccmd"), "create vel\n"
                              "generate vel arcs lines\n"
                              "build vel line\n"
                              "tables veloitems veloitem kill\n"
                              "joinitem vel.AAT veloitem vel.AAT $recno vel-ID link\n");
    EXPECT_EQ(screen(), "      .Processing velocity vectors for layer          1 now...\n"
                        "      .Velocity vector line coverage vel consists of \n"
                        "      .         6 cells\n"
                        "      .         0 cells were ommited (ibound = 0)\n"
                        "      .         0 cells were ommited (dry)\n"
                        "      .         0 cells were ommited (noflow)\n"
                        "      .         0 cells were ommited (saturated thickness = 0)\n"
                        "      .         0 cells with ommited (no flow right and front faces)\n"
                        "      .         0 cells were ommited (no flow through cell)\n"
                        "      .         0 cells were ommited (too little flow through cell)\n"
                        "      .         0 total cells with ommited (no flow through faces)\n"
                        "      .         0 cells with no flow through right face of cell\n"
                        "      .         6 cells with no flow through front face of cell\n"
                        "      .         6 cells with no flow through lower face of cell\n"
                        "      .     2.00000     minimum speed in cells \n"
                        "      .     4.00000     maximum speed in cells \n"
                        "      .         1 row contains maximum speed \n"
                        "      .         2 column contains maximum speed \n"
                        "      .     1.00000     vector multipler \n");
    const std::string list = listing();
    EXPECT_TRUE(contains(list, "      .Cell-by-cell velocity term file vel consists of \n"
                               "      .         6 cells\n"));
    EXPECT_FALSE(contains(list, "(no flow through cell)"));
    // The first cell in the listing: both passes, velocities, speed, and the
    // drawing lines with centre, offset, head and tail.
    const std::string blank15(15, ' ');
    EXPECT_TRUE(contains(list, "          CELL                                   1         1         1         1\n" +
                                   blank15 + "HEAD  TOP  BOTTOM        " + "  10.0    " + "  10.0    " + " 0.000E+00\n" +
                                   blank15 + "FACE WIDTH               " + "  10.0    " + "  10.0    " + "  100.    \n" +
                                   blank15 + "FACE SATURATED AREA      " + "  100.    " + "  100.    " + "  100.    " +
                                   "  10.0    " + "  10.0    \n" + blank15 + "FLOW                     " + "  50.0    " +
                                   " 0.000E+00" + " 0.000E+00\n" + blank15 + "FACE VELOCITIES          " + "  2.00    " +
                                   " 0.000E+00" + " 0.000E+00\n" + blank15 + "XYFACE SPEED             " +
                                   "      2.00000000\n"));
    // Row, column, layer, IBOUND, VX, VY, VZ, SXY, H, Mf, angle; then the
    // centre, the offset, the head and the tail point.
    EXPECT_TRUE(contains(list, std::string(10, ' ') + "         1         1         1         1" + "   2.00    " +
                                   "  0.000E+00" + "  0.000E+00" + "   2.00    " + "   2.00    " + "   1.00    " +
                                   "      0.000\n" + std::string(30, ' ') + "            5.00" + "           -5.00" +
                                   "            2.00" + "            0.00" + "            7.00" + "           -5.00" +
                                   "            3.00" + "           -5.00\n\n\n"));
}

// Orientation 0 draws the layer that the contours draw in orientation 0:
// the selected layer, or layer 1 when the selection (0 from the menus) names
// none.  The console and the listing name the layer drawn.  Layer 2 of the
// two-layer model carries the eastward flow, layer 1 none.
TEST_F(VelocityMap, MapViewOfAllLayersDrawsTheTopOrTheSelectedLayer) {
    struct Case {
        int selection;
        int layer;
    };
    for (const Case c : {Case{0, 1}, Case{5, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.selection);
        VelocityModel m(2, 2, 3);
        for (int i = 1; i <= 2; ++i) {
            m.frf[m.at(1, i, 2)] = 100.0f;
            m.frf[m.at(2, i, 2)] = 100.0f;
        }
        m.view(0, c.selection);
        screen_out_.str("");
        if (!platform::units().is_connected(lu)) {
            platform::OpenRequest rq;
            rq.name = "list.txt";
            rq.status = platform::Status::replace;
            platform::units().open(lu, rq);
        }
        ASSERT_EQ(m.run(lu), 0) << screen();
        const std::string layer = c.layer == 1 ? "         1" : "         2";
        EXPECT_TRUE(contains(screen(), "      .Processing velocity vectors for layer " + layer + " now...\n"));
        EXPECT_TRUE(contains(listing(), " CELLS CONDITIONS FOR LAYER " + layer + "\n"));
        if (c.layer == 2) {
            EXPECT_EQ(file("arcs"), arc("11", 3, -5, 7, -5) + arc("12", 11, -5, 19, -5) + arc("13", 23, -5, 27, -5) +
                                        arc("21", 3, -15, 7, -15) + arc("22", 11, -15, 19, -15) +
                                        arc("23", 23, -15, 27, -15) + "END\n");
        } else {
            EXPECT_EQ(file("arcs"), "END\n");  // no flow through layer 1
        }
    }
}

TEST_F(VelocityMap, RotationTurnsVectorsAndCentresAboutTheNorthWestCorner) {
    VelocityModel m = eastward();
    m.covpmr[4] = 90.0f;
    m.covpmr[5] = 1000.0f;
    m.covpmr[6] = 2000.0f;
    ASSERT_EQ(m.run(lu), 0);
    // A quarter turn takes (x, y) to (-y, x): the eastward vectors point
    // north, the centre (5, -5) moves to (5, 5), then the origin is added.
    const auto arcs = arcs_of(file("arcs"));
    ASSERT_EQ(arcs.size(), 6u);
    struct Expected {
        const char* id;
        double xc, yc, half;
    };
    const Expected expected[] = {{"11", 5, 5, 2},  {"12", 5, 15, 4},  {"13", 5, 25, 2},
                                 {"21", 15, 5, 2}, {"22", 15, 15, 4}, {"23", 15, 25, 2}};
    for (std::size_t n = 0; n < 6; ++n) {
        const Expected& e = expected[n];
        EXPECT_EQ(arcs[n].id, e.id);
        EXPECT_NEAR(arcs[n].tx, 1000 + e.xc, tol) << e.id;
        EXPECT_NEAR(arcs[n].hx, 1000 + e.xc, tol) << e.id;
        EXPECT_NEAR(arcs[n].ty, 2000 + e.yc - e.half, tol) << e.id;
        EXPECT_NEAR(arcs[n].hy, 2000 + e.yc + e.half, tol) << e.id;
    }
    // The attributes are the grid's velocities, not turned.
    EXPECT_EQ(file("veloitem"), eastward_records);
}

TEST_F(VelocityMap, MultiplierAndOriginShiftWithoutRotation) {
    VelocityModel m = eastward();
    m.covpmr[2] = 0.5f;  // x-y multiplier: centres at half the model distances
    m.covpmr[5] = -100.0f;
    m.covpmr[6] = 50.0f;
    m.covpmr[11] = 0.25f;  // half-lengths a quarter of the speeds
    ASSERT_EQ(m.run(lu), 0);
    const std::string arcs = file("arcs");
    EXPECT_TRUE(contains(arcs, arc("11", -98, 47.5, -97, 47.5)));
    EXPECT_TRUE(contains(arcs, arc("22", -93.5, 42.5, -91.5, 42.5)));
}

TEST_F(VelocityMap, EachQuadrantPointsTheVectorAlongTheVelocity) {
    // The north-west cell of a 2 x 2 grid: its right-face flow r and
    // front-face flow f give VX = r / 50 and VY = -f / 50 (the front face
    // lies toward the next row, south).
    struct Case {
        float r, f, scale;
        double tx, ty, hx, hy;
    };
    const Case cases[] = {
        {100, 0, 1, 3, -5, 7, -5},      // east
        {-100, 0, 1, 7, -5, 3, -5},     // west
        {0, -100, 1, 5, -7, 5, -3},     // north
        {0, 100, 1, 5, -3, 5, -7},      // south
        {150, -200, 2, -1, -13, 11, 3}, // (3, 4): speed 5, half-length 10
        {-150, -200, 2, 11, -13, -1, 3},
        {-150, 200, 2, 11, 3, -1, -13},
        {150, 200, 2, -1, 3, 11, -13},
    };
    for (const Case& c : cases) {
        VelocityModel m(1, 2, 2);
        m.frf[0] = c.r;
        m.fff[0] = c.f;
        m.covpmr[11] = c.scale;
        m.view(4, 1);
        ASSERT_EQ(m.run(lu), 0);
        const auto arcs = arcs_of(file("arcs"));
        ASSERT_FALSE(arcs.empty()) << c.r << " " << c.f;
        EXPECT_EQ(arcs[0].id, "11");
        EXPECT_NEAR(arcs[0].tx, c.tx, tol) << c.r << " " << c.f;
        EXPECT_NEAR(arcs[0].ty, c.ty, tol) << c.r << " " << c.f;
        EXPECT_NEAR(arcs[0].hx, c.hx, tol) << c.r << " " << c.f;
        EXPECT_NEAR(arcs[0].hy, c.hy, tol) << c.r << " " << c.f;
    }
}

TEST_F(VelocityMap, LogarithmicScalingShiftsTheSmallestSpeedAboveOne) {
    // Velocities 0.02 and 0.04: log10(0.02) = -1.70, F = 10^int(3.20) =
    // 1000, half-lengths log10(20) and log10(40).
    VelocityModel m(1, 1, 2);
    m.frf[0] = 1.0f;
    m.frf[1] = 1.0f;
    m.covpmr[11] = -1.0f;
    m.view(4, 1);
    ASSERT_EQ(m.run(lu), 0);
    const auto arcs = arcs_of(file("arcs"));
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR((arcs[0].hx - arcs[0].tx) / 2, std::log10(20.0), tol);
    EXPECT_NEAR((arcs[1].hx - arcs[1].tx) / 2, std::log10(40.0), tol);
    EXPECT_NEAR((arcs[0].hx + arcs[0].tx) / 2, 5.0, tol);
    EXPECT_TRUE(contains(screen(), "      .    0.200000E-01 minimum speed in cells \n"));
    EXPECT_TRUE(contains(screen(), "      .     1.00000     vector multipler \n"));
}

TEST_F(VelocityMap, LogarithmicScalingOfVerySlowFlow) {
    // Velocities 3.0E-6 and 3.0E-4: log10(3.0E-6) = -5.52, F = 10^int(7.02)
    // = 1.0E7, half-lengths log10(30) = 1.48 and log10(3000) = 3.48.
    VelocityModel m(1, 1, 2);
    m.frf[0] = 1.5e-4f;   // face-averaged 7.5E-5
    m.frf[1] = 0.01485f;  // face-averaged 7.5E-3
    m.covpmr[11] = -1.0f;
    m.view(4, 1);
    ASSERT_EQ(m.run(lu), 0);
    const auto arcs = arcs_of(file("arcs"));
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR((arcs[0].hx - arcs[0].tx) / 2, std::log10(30.0), tol);
    EXPECT_NEAR((arcs[1].hx - arcs[1].tx) / 2, std::log10(3000.0), tol);
}

TEST_F(VelocityMap, LogarithmicScalingOfSpeedsAboveOneNeedsNoShift) {
    // Velocities 2 and 4 with factor 3: half-lengths 3 log10(2), 3 log10(4).
    VelocityModel m(1, 1, 2);
    m.frf[0] = 100.0f;
    m.frf[1] = 100.0f;
    m.covpmr[11] = -3.0f;
    m.view(4, 1);
    ASSERT_EQ(m.run(lu), 0);
    const auto arcs = arcs_of(file("arcs"));
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_NEAR((arcs[0].hx - arcs[0].tx) / 2, 3 * std::log10(2.0), tol);
    EXPECT_NEAR((arcs[1].hx - arcs[1].tx) / 2, 3 * std::log10(4.0), tol);
    EXPECT_TRUE(contains(screen(), "      .     3.00000     vector multipler \n"));
}

TEST_F(VelocityMap, ScaleZeroIsTakenAsOne) {
    VelocityModel m = eastward();
    m.covpmr[11] = 0.0f;
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_TRUE(contains(file("arcs"), arc("12", 11, -5, 19, -5)));
    EXPECT_EQ(m.covpmr[11], 0.0f);
}

TEST_F(VelocityMap, CoincidentVectorIsListedCountedAndNotDrawn) {
    // VX = 5.0E-6 in both cells: end points 1.0E-5 apart.
    VelocityModel m(1, 1, 2);
    m.frf[0] = 2.5e-4f;
    m.view(4, 1);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(file("arcs"), "END\n");
    EXPECT_EQ(file("veloitem"), "");
    EXPECT_TRUE(contains(screen(), "      .         2 cells were ommited (too little flow through cell)\n"
                                   "      .         2 total cells with ommited (no flow through faces)\n"));
    EXPECT_TRUE(contains(listing(), "                   1         1         1         1 ##---> CONCIDENT VECTOR IN "
                                    "CELL <---##\n"));
}

TEST_F(VelocityMap, TinyMagnitudesAreWrittenAsTheFloorButDrawnUnrounded) {
    // The north-west cell of a 2 x 2 grid: VX = 2.0E-11 and VY = 2;
    // XVELOCITY and XZ-SPEED take the floor.
    VelocityModel m(1, 2, 2);
    m.frf[0] = 1.0e-9f;
    m.fff[0] = -100.0f;
    m.view(4, 1);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(first_line(file("veloitem")), record("11", 1, 1, 1, 1, 1, {1.0e-10, 2, 0, 2, 1.0e-10, 2}));
    EXPECT_EQ(file("arcs").substr(0, arc("11", 5, -7, 5, -3).size()), arc("11", 5, -7, 5, -3));
}

TEST_F(VelocityMap, InactiveDryAndNoFlowCellsGiveNoVectorAndDryCellsBecomeInactive) {
    VelocityModel m = eastward();
    m.ibound[m.at(1, 1, 1)] = 0;
    m.head[m.at(2, 1, 1)] = -1.0e30f;  // dry
    m.head[m.at(3, 1, 1)] = 1.0e30f;   // no flow
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(m.ibound[m.at(2, 1, 1)], 0);
    EXPECT_EQ(m.ibound[m.at(3, 1, 1)], 0);
    EXPECT_EQ(file("arcs"), arc("21", 3, -15, 7, -15) + arc("22", 11, -15, 19, -15) +
                                arc("23", 23, -15, 27, -15) + "END\n");
    const std::string s = screen();
    EXPECT_TRUE(contains(s, "      .         1 cells were ommited (ibound = 0)\n"
                            "      .         1 cells were ommited (dry)\n"
                            "      .         1 cells were ommited (noflow)\n"));
    EXPECT_TRUE(contains(s, "      .         3 cells were ommited (no flow through cell)\n"));
    const std::string list = listing();
    EXPECT_TRUE(contains(list, "          INACTIVE CELL                          1         1         1         0\n"));
    EXPECT_TRUE(contains(list, "          DRY CELL                               1         2         1         1\n"));
    EXPECT_TRUE(contains(list, "          NOFLOW CELL                            1         3         1         1\n"));
}

TEST_F(VelocityMap, UppermostActiveCellSkipsANoFlowLayer) {
    // Two columns: the east cell has no flow in layer 1 and gives no vector.
    VelocityModel m(2, 1, 2);
    m.head[m.at(1, 1, 1)] = 1.0e30f;
    m.ibound[m.at(1, 1, 2)] = -3;
    m.frf[m.at(1, 1, 2)] = 100.0f;
    m.view(6, 0);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(m.ibound[m.at(1, 1, 1)], 0);
    EXPECT_EQ(file("veloitem"), record("11", 1, 1, 2, 1, 3, {2, 0, 0, 2, 2, 0}));
    EXPECT_TRUE(contains(screen(), "      .Processing velocity vectors for uppermost active cell now...\n"));
    EXPECT_TRUE(contains(screen(), "      .         1 cells were ommited (noflow)\n"));
}

TEST_F(VelocityMap, IboundZoneAveragesTheLayerVelocitiesByTheirSaturatedThickness) {
    // Layers 1 and 2 are zone 2, layer 3 zone 1.  Layer 1: thickness 10,
    // face-averaged flow 50, velocity 2; layer 2: thickness 30, flow 300,
    // velocity 300 / 0.25 / 300 = 4.  Weighted: (10 x 2 + 30 x 4) / 40 = 3.5.
    // Two columns alike, the flows leaving through the west cell's east face.
    VelocityModel m(3, 1, 2);
    m.ztop = {40, 40, 30, 30, 0, 0};
    m.zbot = {30, 30, 0, 0, -10, -10};
    m.head = {40, 40, 40, 40, 40, 40};
    m.ibound = {2, 2, -2, -2, 1, 1};
    m.frf = {100, 0, 600, 0, 1000, 0};
    m.view(5, 2);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(file("veloitem"), record("11", 1, 1, 1, 1, 2, {3.5, 0, 0, 3.5, 3.5, 0}) +
                                    record("12", 1, 2, 1, 2, 2, {3.5, 0, 0, 3.5, 3.5, 0}));
    const std::string list = listing();
    EXPECT_TRUE(contains(list, "          WRONG CELL IBOUND                      1         2         3         1\n"));
    EXPECT_TRUE(contains(list, "               FLOW                          WEIGHTED FLOW              12.5    "
                               " 0.000E+00 0.000E+00\n"));
}

TEST_F(VelocityMap, ZeroThicknessAndZeroPorosityGiveNoVectorAndNoInfiniteValues) {
    // Cell 1: porosity 0.  Cell 2: a water-table layer (type 1) whose head
    // lies at its bottom, in an IBOUND zone whose total thickness is then 0.
    VelocityModel m(1, 1, 2);
    m.frf = {100, 100};
    m.poro[0] = 0.0f;
    m.laytyp[0] = 1;
    m.head[1] = 0.0f;
    m.view(5, 1);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(file("arcs"), "END\n");
    EXPECT_EQ(file("veloitem"), "");
    EXPECT_TRUE(contains(screen(), "      .         1 cells were ommited (saturated thickness = 0)\n"));
    EXPECT_TRUE(contains(screen(), "      .         2 cells were ommited (no flow through cell)\n"));
    const std::string list = listing();
    EXPECT_TRUE(contains(list, "          POROSITY NOT ABOVE ZERO                1         1         1         1\n"));
    for (const char* bad : {"nan", "NaN", "inf", "Inf"}) EXPECT_FALSE(contains(list, bad)) << bad;
}

TEST_F(VelocityMap, LayerTypeDecidesWhetherTheHeadBoundsTheSaturatedThickness) {
    // Head 5 below the top 10: type 1 takes thickness 5 (velocity 4),
    // types 0 and 2 the full thickness 10 (velocity 2).
    struct Case {
        int type;
        double v;
    };
    for (const Case c : {Case{0, 2}, Case{2, 2}, Case{1, 4}, Case{3, 4}}) {
        VelocityModel m(1, 1, 2);
        m.frf[0] = 100.0f;
        m.head[0] = 5.0f;
        m.laytyp[0] = c.type;
        m.view(4, 1);
        ASSERT_EQ(m.run(lu), 0);
        EXPECT_EQ(first_line(file("veloitem")), record("11", 1, 1, 1, 1, 1, {c.v, 0, 0, c.v, c.v, 0})) << c.type;
    }
}

TEST_F(VelocityMap, FlowTermsAGridCannotHoldCarryNoFlow) {
    // One row, one layer: the front- and lower-face arrays hold only the
    // flow reader's fill value (the no-flow head), which moves nothing.
    VelocityModel m(1, 1, 2);
    m.frf = {100, 0};
    m.fff = {-999, -999};
    m.flf = {-999, -999};
    m.view(4, 1);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(file("veloitem"), record("11", 1, 1, 1, 1, 1, {2, 0, 0, 2, 2, 0}) +
                                    record("12", 1, 2, 1, 2, 1, {2, 0, 0, 2, 2, 0}));
}

using VelocityProfile = VelocityTest;

TEST_F(VelocityProfile, RowProfileDrawsHorizontalAndVerticalVectorsInSectionCoordinates) {
    // One row of three columns, two layers (tops 20 and 10); vertical
    // exaggeration 2 and datum 5: layer centres z = 15 x 2 - 5 = 25 and
    // 5 x 2 - 5 = 5.  Layer 1 flows east (velocities 2, 4, 2); layer 2 has a
    // lower-face flow of -100 (upward, velocity 2).
    VelocityModel m(2, 1, 3);
    for (int j = 1; j <= 3; ++j) {
        m.ztop[m.at(j, 1, 1)] = 20.0f;
        m.zbot[m.at(j, 1, 1)] = 10.0f;
        m.head[m.at(j, 1, 1)] = 20.0f;
        m.head[m.at(j, 1, 2)] = 20.0f;
        m.flf[m.at(j, 1, 2)] = -100.0f;
    }
    m.frf[m.at(1, 1, 1)] = 100.0f;
    m.frf[m.at(2, 1, 1)] = 100.0f;
    m.covpmr[7] = 2.0f;
    m.covpmr[29] = 5.0f;
    m.view(1, 1);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(file("arcs"), arc("11", 3, 25, 7, 25) + arc("11", 5, 3, 5, 7) + arc("12", 11, 25, 19, 25) +
                                arc("12", 15, 3, 15, 7) + arc("13", 23, 25, 27, 25) + arc("13", 25, 3, 25, 7) +
                                "END\n");
    EXPECT_EQ(file("veloitem"),
              record("11", 1, 1, 1, 1, 1, {2, 0, 0, 2, 2, 0}) + record("11", 1, 1, 2, 1, 1, {0, 0, 2, 0, 2, 2}) +
                  record("12", 1, 2, 1, 2, 1, {4, 0, 0, 4, 4, 0}) + record("12", 1, 2, 2, 2, 1, {0, 0, 2, 0, 2, 2}) +
                  record("13", 1, 3, 1, 3, 1, {2, 0, 0, 2, 2, 0}) + record("13", 1, 3, 2, 3, 1, {0, 0, 2, 0, 2, 2}));
    EXPECT_TRUE(contains(screen(), "      .Processing velocity vectors along row          1 now...\n"));
    EXPECT_TRUE(contains(screen(), "      .         6 cells\n"));
    EXPECT_TRUE(contains(screen(), "      .         0 cells with ommited (no flow right and lower faces)\n"));
    EXPECT_TRUE(contains(listing(), "               XZFACE SPEED                   2.00000000\n"));
}

TEST_F(VelocityProfile, ColumnProfilePointsPositiveFrontFaceFlowTowardHigherRows) {
    // Three rows of one column; map scale 6 makes the profile scale 2:
    // centres at 10, 30, 50 along the column, z = 5 x 2 = 10, half-lengths
    // 2 x speed.
    VelocityModel m(1, 3, 1);
    m.fff[0] = 100.0f;
    m.fff[1] = 100.0f;
    m.covpmr[8] = 6.0f;
    m.view(2, 1);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(file("arcs"), arc("11", 6, 10, 14, 10) + arc("21", 22, 10, 38, 10) + arc("31", 46, 10, 54, 10) +
                                "END\n");
    EXPECT_EQ(file("veloitem"), record("11", 1, 1, 1, 1, 1, {0, 2, 0, 2, 0, 2}) +
                                    record("21", 2, 1, 1, 2, 1, {0, 4, 0, 4, 0, 4}) +
                                    record("31", 3, 1, 1, 3, 1, {0, 2, 0, 2, 0, 2}));
    EXPECT_TRUE(contains(screen(), "      .         0 cells with ommited (no flow front and lower faces)\n"));
}

TEST_F(VelocityProfile, InactiveAndDryProfileCellsAreCountedAndSkipped) {
    VelocityModel m(1, 1, 3);
    m.frf = {100, 100, 0};
    m.ibound[0] = 0;
    m.head[1] = -1.0e30f;
    m.view(1, 1);
    ASSERT_EQ(m.run(lu), 0);
    EXPECT_EQ(m.ibound[1], 0);
    EXPECT_EQ(file("arcs"), arc("13", 23, 5, 27, 5) + "END\n");
    EXPECT_TRUE(contains(screen(), "      .         1 cells were ommited (ibound = 0)\n"
                                   "      .         1 cells were ommited (dry)\n"));
    EXPECT_TRUE(contains(listing(), "          IBOUND = 0                             1         1         1         0\n"));
}

using VelocityInput = VelocityTest;

TEST_F(VelocityInput, SelectionsAndOrientationsThatCannotBeDrawnStopTheRun) {
    struct Case {
        int o, s;
    };
    // A layer outside the grid, the particle-path profile, unknown
    // orientations, a row or column outside the grid.
    for (const Case c : {Case{4, 2}, Case{4, 0}, Case{3, 1}, Case{7, 1}, Case{-1, 1}, Case{1, 0}, Case{2, 3}}) {
        VelocityModel m(1, 2, 2);
        m.view(c.o, c.s);
        const auto stop = testing_support::catch_stop([&] { m.run(lu); });
        ASSERT_TRUE(stop.has_value()) << c.o << " " << c.s;
        EXPECT_NE(stop->status(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists("arcs"));
}

TEST_F(VelocityInput, ProfileLargerThanTheAttributeBlockFails) {
    VelocityModel m(2, 1, 3);
    m.maxnum = 8 * 6 - 1;
    m.view(1, 1);
    EXPECT_EQ(m.run(lu), 1);
    EXPECT_EQ(screen(), "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER***\n"
                        " Increase maxpts or maxatb \n"
                        "\n\n Abnormal termination of Pelvel_Subroutine\n");
    m.maxnum = 8 * 6;
    EXPECT_EQ(m.run(lu), 0);
}

TEST_F(VelocityInput, FileThatCannotBeCreatedEndsTheCoverage) {
    std::filesystem::create_directory("arcs");
    testing_support::write_file("arcs/keep", "x");
    std::istringstream keyboard("\n");
    platform::units().attach_keyboard(&keyboard);
    VelocityModel m = eastward();
    EXPECT_EQ(m.run(lu), 1);
    platform::units().attach_keyboard(nullptr);
    EXPECT_TRUE(contains(screen(), "\n\n Abnormal termination of Pelvel_Subroutine\n"));
    EXPECT_TRUE(contains(listing(), "\n\n Abnormal termination of Pelvel_Subroutine\n"));
}

}  // namespace
