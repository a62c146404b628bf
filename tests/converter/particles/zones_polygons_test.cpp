// Assembling the polygon generate file from the label points and the vertex
// rings, and reversing the polygon attribute file; many polygons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "converter/particles/zones_polygons.hpp"
#include "converter/particles/zones_fixture.hpp"

namespace {

using converter::particles::shape_zot;
using converter::particles::zot_files;
using zotcov::ZotTest;

// A ring is an id line, its vertices and "END". The last vertex repeats the first to close the
// ring.
const std::string ring1 = "          1\n"
                          "        1.0000000000,        2.0000000000\n"
                          "        3.0000000000,        4.0000000000\n"
                          "        1.0000000000,        2.0000000000\n"
                          "END\n";
// The id 5 differs from the ring's place in the file (second), so the test can tell which of the
// two picks the label.
const std::string ring2 = "          5\n"
                          "       -1.5000000000,        0.2500000000\n"
                          "       -1.5000000000,        0.2500000000\n"
                          "END\n";

// Labels are matched by number to the ring's place in zotarcs, not by their own order: label 2
// comes first in zotpnts, yet goes with the second ring, whose id is 5. The ring's id line is
// replaced by the label line in zotpoly.
TEST_F(ZotTest, PolygonsAreJoinedLastFirstWithTheirLabels) {
    // The label file ends without "END": it is read to its end.
    put("zotpnts", "         2,       -1.0000000000,        0.5000000000\n"
                   "         1,        2.0000000000,        3.0000000000\n");
    put("zotarcs", ring1 + ring2 + "END\n");
    put("zotatr", "         1,         1,\n         2,         5,\n");
    converter::particles::ZotFiles files = zot_files();
    ASSERT_EQ(shape_zot(lu, files), 0) << screen.str();
    EXPECT_EQ(files[6].name, "zotpoly");
    EXPECT_EQ(file("zotpoly"),
              "         2,       -1.0000000000,        0.5000000000\n"
              "       -1.5000000000,        0.2500000000\n"
              "       -1.5000000000,        0.2500000000\n"
              "END\n"
              "         1,        2.0000000000,        3.0000000000\n"
              "        1.0000000000,        2.0000000000\n"
              "        3.0000000000,        4.0000000000\n"
              "        1.0000000000,        2.0000000000\n"
              "END\n"
              "END\n");
    EXPECT_EQ(file("zotatr"), "         2,         5,\n         1,         1,\n");
    EXPECT_EQ(file("zotarcs"), ring1 + ring2 + "END\n");  // left beside zotpoly
    // The file name is padded to 80 characters: 6 for "zotatr" and 74 blanks.
    EXPECT_NE(screen.str().find("           Opening file zotatr" + std::string(74, ' ') + "\n"), std::string::npos);
}

struct ShapeFailure {
    const char* name;
    std::string zotpnts, zotarcs, zotatr;
    const char* message;
};

// Each case spoils one record: a label without its y, a vertex with a letter for y, a ring id that
// is a word, and an attribute record with one value instead of two.
TEST_F(ZotTest, UnreadableWorkFilesFailWithTheirMessage) {
    const std::string pnts = "         1,        2.0000000000,        3.0000000000\nEND\n";
    const std::vector<ShapeFailure> cases = {
        {"label line", "         1,        2.0000000000\n", ring1, "1,1,\n",
         " Unable to read from line in ZOT label point file"},
        {"vertex line", pnts, "          1\n        1.0000000000,  x\nEND\n", "1,1,\n",
         " Unable to read from line in ZOT arc file"},
        {"ring id", pnts, "  one\n", "1,1,\n", " Unable to read from line in ZOT arc file"},
        {"attribute record", pnts, ring1, "1,\n", " Unable to read from line in ZOT polygon attribute file"},
    };
    for (const ShapeFailure& c : cases) {
        // A failed case can leave its work files connected, so these units are closed before the
        // files are written anew.
        for (int u : {93, 95, 96})
            if (platform::units().is_connected(u)) platform::units().close(u);
        screen.str("");
        put("zotpnts", c.zotpnts);
        put("zotarcs", c.zotarcs);
        put("zotatr", c.zotatr);
        converter::particles::ZotFiles files = zot_files();
        EXPECT_EQ(shape_zot(lu, files), 1) << c.name;
        EXPECT_NE(screen.str().find("\n\n" + std::string(c.message) + "\n\n\n Abnormal termination of ZOT_Subroutine\n"),
                  std::string::npos)
            << c.name << "\n"
            << screen.str();
    }
}

// Particle 1 moves 1 further east at every one of 80 time points: 80
// polygons, more than the 70 columns of the attribute table, all kept.
TEST_F(ZotTest, EightyPolygonsAreAllWritten) {
    std::string ts = header() + "0 1 1 2 1 0.5 15 5 0.5 0 1\n";
    // x grows by 0.25 per time point, from 0.75 to 20.5, so the radius from the release point at
    // 0.5 increases each time and every time point yields a polygon. The column follows from x: at
    // k = 38, x is 10.0 and the column becomes 2; at k = 80 it is 3, still inside the grid.
    for (int k = 1; k <= 80; ++k) {
        const float x = 0.5f + 0.25f * static_cast<float>(k);
        ts += std::to_string(k) + " 1 " + std::to_string(static_cast<int>(x / 10.0f) + 1) + " 2 1 " +
              std::to_string(x) + " 15 5 0.5 " + std::to_string(k) + " 1\n";
    }
    put("ts.txt", ts);
    ASSERT_EQ(zot(), 0) << screen.str();
    const std::string poly = file("zotpoly");
    // The last polygon leads the file, and polygon 1 must still follow an earlier ring's "END".
    EXPECT_TRUE(poly.starts_with("        80,")) << poly.substr(0, 200);
    EXPECT_NE(poly.find("END\n         1,"), std::string::npos);
    const std::string atr = file("zotatr");
    // Both numbers agree, polygon and time point, because no time point is passed over here.
    EXPECT_TRUE(atr.starts_with("        80,        80,\n        79,        79,\n"));
    EXPECT_TRUE(atr.ends_with("         1,         1,\n"));
}

}  // namespace
