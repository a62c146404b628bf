// Tracing of contour lines through small hand-made meshes.  The arcs are
// written in profile coordinates (orientation 1, x-y multiplier 1), so the
// generate file holds the mesh coordinates as they are.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "converter/geometry/contour_trace.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using testing_support::read_file;

constexpr int attr_unit = 97;
constexpr int gen_unit = 98;

class ContourTraceTest : public testing_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        reopen();
        covpmr.fill(0.0f);
        covpmr[2] = 1.0f;   // x-y multiplier
        covpmr[9] = 1.0f;   // a profile: y is kept as it is
    }

    // The two output files, new and empty.
    void reopen() {
        for (auto [unit, name] : {std::pair{attr_unit, "attr.txt"}, std::pair{gen_unit, "gen.txt"}}) {
            platform::OpenRequest rq;
            rq.name = name;
            rq.status = platform::Status::replace;
            if (platform::units().is_connected(unit)) platform::units().close(unit);
            platform::units().open(unit, rq);
        }
    }

    // A mesh of mx by my nodes at x = 0, 1, 2, ... and y = 0, 1, 2, ...;
    // rows[j-1] holds the values of node row j.
    void mesh(const std::vector<std::vector<float>>& rows) {
        my = static_cast<int>(rows.size());
        mx = static_cast<int>(rows[0].size());
        z.clear();
        for (const auto& r : rows) z.insert(z.end(), r.begin(), r.end());
        xnod.resize(static_cast<std::size_t>(mx));
        ynod.resize(static_cast<std::size_t>(my));
        for (int i = 0; i < mx; ++i) xnod[static_cast<std::size_t>(i)] = static_cast<float>(i);
        for (int j = 0; j < my; ++j) ynod[static_cast<std::size_t>(j)] = static_cast<float>(j);
        mbnd.assign(z.size(), 0);
        ibrm.assign(z.size(), 0);
    }

    void trace(float level) {
        const converter::TraceMesh nodes{.mx = mx, .z = z, .ibrm = ibrm, .xnod = xnod, .ynod = ynod};
        converter::points(nodes, level, mbnd, {.ix1 = 1, .ix2 = mx, .iy1 = 1, .iy2 = my},
                          {.covpmr = covpmr, .attr_unit = attr_unit, .gen_unit = gen_unit});
    }

    std::string generate() {
        platform::units().close(gen_unit);
        return read_file("gen.txt");
    }
    std::string attributes() {
        platform::units().close(attr_unit);
        return read_file("attr.txt");
    }

    // The arcs of the generate file: the vertex lines of each.
    std::vector<std::vector<std::string>> arcs() {
        std::istringstream in(generate());
        std::vector<std::vector<std::string>> out;
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            if (line == "END") {
                inside = false;
            } else if (!inside) {
                out.emplace_back();
                inside = true;
            } else {
                out.back().push_back(line);
            }
        }
        return out;
    }

    int mx = 0, my = 0;
    std::vector<float> z, xnod, ynod;
    std::vector<std::int32_t> mbnd, ibrm;
    std::array<float, 30> covpmr{};
};

// "x,y" as a vertex line of the generate file.
std::string v(const char* x, const char* y) {
    const std::string xs(x), ys(y);
    return std::string(20 - xs.size(), ' ') + xs + "," + std::string(20 - ys.size(), ' ') + ys;
}

TEST_F(ContourTraceTest, LineAroundOneNodeClosesOnItsFirstPoint) {
    mesh({{0, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    trace(5.0f);
    EXPECT_EQ(generate(), "         5\n" + v("1.0000000000", "0.5000000000") + "\n" + v("0.5000000000", "1.0000000000") +
                              "\n" + v("1.0000000000", "1.5000000000") + "\n" + v("1.5000000000", "1.0000000000") +
                              "\n" + v("1.0000000000", "0.5000000000") + "\nEND\n");
    EXPECT_EQ(attributes(), "    5.00,\n");
}

TEST_F(ContourTraceTest, OpenLineFromAnInnerStartEdgeGivesTwoArcsFromTheSamePoint) {
    // A valley along column 2, open towards the last node row.
    mesh({{20, 20, 20}, {20, 10, 20}, {20, 10, 20}});
    trace(15.0f);
    EXPECT_EQ(generate(), "        15\n" + v("1.0000000000", "0.5000000000") + "\n" + v("0.5000000000", "1.0000000000") +
                              "\n" + v("0.5000000000", "2.0000000000") + "\nEND\n" + "        15\n" +
                              v("1.0000000000", "0.5000000000") + "\n" + v("1.5000000000", "1.0000000000") + "\n" +
                              v("1.5000000000", "2.0000000000") + "\nEND\n");
    EXPECT_EQ(attributes(), "   15.00,\n   15.00,\n");
}

TEST_F(ContourTraceTest, LineFromTheFirstNodeRowRunsToTheLastInOneArc) {
    // A plane rising along x: the level 15 runs straight up at x = 0.5.
    mesh({{10, 20, 30}, {10, 20, 30}, {10, 20, 30}});
    trace(15.0f);
    EXPECT_EQ(generate(), "        15\n" + v("0.5000000000", "0.0000000000") + "\n" + v("0.5000000000", "1.0000000000") +
                              "\n" + v("0.5000000000", "2.0000000000") + "\nEND\n");
}

TEST_F(ContourTraceTest, ClosedEdgeEndsTheLineAtTheLastOpenEdge) {
    mesh({{10, 20, 30}, {10, 20, 30}, {10, 20, 30}});
    // Close every edge that touches node (1, 3) (column 1 of the last row):
    // its own two edges and the y-edge of the node below it.
    mbnd[6] |= 3;
    mbnd[3] |= 2;
    trace(15.0f);
    EXPECT_EQ(generate(), "        15\n" + v("0.5000000000", "0.0000000000") + "\n" + v("0.5000000000", "1.0000000000") +
                              "\nEND\n");
}

TEST_F(ContourTraceTest, LevelCrossingOnlyTheLastRowAndColumnDrawsNothing) {
    // Only node (3, 3) lies below the level: the crossed edges are the
    // x-edge of (2, 3) and the y-edge of (3, 2), which never start a line.
    mesh({{10, 10, 10}, {10, 10, 10}, {10, 10, 0}});
    trace(5.0f);
    EXPECT_EQ(generate(), "");
    EXPECT_EQ(attributes(), "");
}

TEST_F(ContourTraceTest, UnreachableStartEdgeStaysMarkedAndDrawsNothing) {
    mesh({{10, 20}, {10, 20}});
    // The only cell's other crossed edge is closed.
    mbnd[2] |= 1;
    trace(15.0f);
    EXPECT_EQ(generate(), "");
    EXPECT_EQ(ibrm[0] & 1, 1);
}

TEST_F(ContourTraceTest, LongPassesGoOutInPiecesOf5001Points) {
    struct Case {
        int rows;
        std::vector<std::size_t> sizes;
    };
    // A line straight up a two-column mesh takes rows - 1 steps.
    for (const Case& c : {Case{5001, {5001}}, Case{5002, {5001, 2}}, Case{10002, {5001, 5001, 2}}}) {
        SCOPED_TRACE(c.rows);
        mesh(std::vector<std::vector<float>>(static_cast<std::size_t>(c.rows), {0.0f, 10.0f}));
        trace(5.0f);
        const auto a = arcs();
        ASSERT_EQ(a.size(), c.sizes.size());
        for (std::size_t k = 0; k < a.size(); ++k) {
            EXPECT_EQ(a[k].size(), c.sizes[k]);
            if (k > 0) {
                EXPECT_EQ(a[k].front(), a[k - 1].back()) << "a piece begins where the one before ends";
            }
        }
        EXPECT_EQ(a.back().back(), v("0.5000000000", std::to_string(c.rows - 1).append(".0000000000").c_str()));
        reopen();
    }
}

TEST_F(ContourTraceTest, LongClosedLineEndsWithAPieceBackToItsFirstPoint) {
    // A ridge along column 2 of a three-column mesh: the ring around it
    // crosses 2 * 2502 - 2 = 5002 edges, so after the start edge 5001 steps
    // and the closing one.
    std::vector<std::vector<float>> rows(2502, {0.0f, 10.0f, 0.0f});
    rows.front() = {0.0f, 0.0f, 0.0f};
    rows.back() = {0.0f, 0.0f, 0.0f};
    mesh(rows);
    trace(5.0f);
    const auto a = arcs();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].size(), 5001u);
    EXPECT_EQ(a[1].size(), 3u);
    EXPECT_EQ(a[1].front(), a[0].back());
    EXPECT_EQ(a[1].back(), a[0].front());
    EXPECT_EQ(a[0].front(), v("1.0000000000", "0.5000000000"));
}

TEST_F(ContourTraceTest, SaddleCellJoinsTheFirstCandidateInTableOrder) {
    // Two high nodes on a diagonal: every edge of the cell between them is
    // crossed.  Coming in over the y-edge of (2, 2), the x-edge of (2, 2) is
    // the first candidate of that cell, so each high node gets its own ring.
    mesh({{0, 0, 0, 0}, {0, 10, 0, 0}, {0, 0, 10, 0}, {0, 0, 0, 0}});
    trace(5.0f);
    EXPECT_EQ(generate(), "         5\n" + v("1.0000000000", "0.5000000000") + "\n" + v("0.5000000000", "1.0000000000") +
                              "\n" + v("1.0000000000", "1.5000000000") + "\n" + v("1.5000000000", "1.0000000000") +
                              "\n" + v("1.0000000000", "0.5000000000") + "\nEND\n" + "         5\n" +
                              v("2.0000000000", "1.5000000000") + "\n" + v("1.5000000000", "2.0000000000") + "\n" +
                              v("2.0000000000", "2.5000000000") + "\n" + v("2.5000000000", "2.0000000000") + "\n" +
                              v("2.0000000000", "1.5000000000") + "\nEND\n");
    EXPECT_EQ(attributes(), "    5.00,\n    5.00,\n");
}

}  // namespace
