// The allocators of the coverage options: the tables they lay out from
// ISUM, the files they check and the master array they refuse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "converter/celltables/coverages.hpp"
#include "converter/framework/master_array.hpp"
#include "converter/geometry/coverages.hpp"
#include "converter/particles/coverages.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using namespace converter;

// Whether `text` ends with `tail` (the allocators' banners and listings
// come before their failure lines).
bool ends_with(const std::string& text, const std::string& tail) {
    // The size test comes first because the sizes are unsigned: for a `text` shorter than `tail`
    // the subtraction would wrap round to a huge position.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Gives each test a temporary directory, a screen captured in a string and a listing file open on
// unit `lu`, so that both outputs of an allocator can be compared word for word.
class CoverageServicesTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;
    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen);
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
    }
    void TearDown() override {
        // The platform keeps a pointer to `screen`, so it is detached before the fixture and its
        // stream are destroyed.
        platform::units().attach_screen(nullptr);
        TempDirTest::TearDown();
    }
    // Closes the unit before reading the file back. After this call nothing is connected to `lu`,
    // so a test that runs another allocator must open a listing again first.
    std::string listing() {
        platform::units().close(lu);
        return testing_support::read_file("list.txt");
    }
    std::ostringstream screen;
};

// The table starts at the old ISUM and ISUM moves past it: 31 + 7000000 = 7000031 for the particle
// tables and 31 + 70 = 101 for the endpoint table.
TEST_F(CoverageServicesTest, ParticleTablesAreReservedFromIsum) {
    using Allocator = decltype(&lnsall);
    struct Case {
        Allocator op;
        std::int64_t isum_after;
    };
    // The endpoint table has one row whatever the particle count.
    const auto endpoint_table = [](int lu, std::int64_t lenx, int maxatb, int, std::int64_t& isum,
                                   std::int64_t& lcatrb) { return endall(lu, lenx, maxatb, isum, lcatrb); };
    // The lambda drops the particle count, which endall does not take, so that the four allocators
    // fit one function pointer type.
    const std::vector<Case> cases = {{lnsall, 7000031}, {timall, 7000031}, {zotall, 7000031}, {endpoint_table, 101}};
    for (const Case& k : cases) {
        std::int64_t isum = 31, lcatrb = 0;
        EXPECT_EQ(k.op(lu, LENX, MAXATB, MAXPTS, isum, lcatrb), 0);
        EXPECT_EQ(lcatrb, 31);
        EXPECT_EQ(isum, k.isum_after);
    }
}

// Filling LENX words exactly is accepted; one word more is refused with the
// allocator's own name.
TEST_F(CoverageServicesTest, AllocatorsAcceptExactlyLenxWords) {
    // ISUM is the next free word, counted from 1. Starting at 13000001, a table of 7000000 words
    // ends on word 20000000, which is LENX, and leaves ISUM at LENX + 1.
    std::int64_t isum = LENX + 1 - 7000000, lcatrb = 0;
    EXPECT_EQ(lnsall(lu, LENX, MAXATB, MAXPTS, isum, lcatrb), 0);
    EXPECT_EQ(isum, LENX + 1);
    // Here the start is 19999932, so 70 words end on word 20000001. The message gives that last
    // word, not the next free one.
    isum = LENX + 1 - 70 + 1;
    EXPECT_EQ(endall(lu, LENX, MAXATB, isum, lcatrb), 1);
    EXPECT_TRUE(ends_with(screen.str(), "\n\n Cell array must be dimensioned larger ISUM   20000001 > LENX   20000000\n"
                                        "\n\n Abnormal termination of Endall_Subroutine\n"))
        << screen.str();
    EXPECT_TRUE(ends_with(listing(), "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM   20000001 > LENX   20000000\n"
                                     "\n\n Abnormal termination of Endall_Subroutine\n"));
}

// The two mesh sizes follow the plane that is contoured: rows by columns in map view, layers by
// columns for orientation 1, layers by rows for orientation 2. In this table `maxcol` takes the
// row or layer count and `maxrow` the count along the other side.
TEST_F(CoverageServicesTest, ContourMeshFollowsTheOrientation) {
    struct Case {
        int orientation;
        std::int64_t maxcol, maxrow, maxxnd, maxynd;
        std::vector<std::int64_t> starts;  // BUDT, CNTR, XNOD, YNOD, IBRM, MBND, then ISUM
    };
    // NLAY 2, NROW 3, NCOL 4: 24 values to contour.
    const std::vector<Case> cases = {
        {0, 3, 4, 4, 3, {31, 55, 67, 71, 74, 86, 98}},  {-1, 3, 4, 4, 3, {31, 55, 67, 71, 74, 86, 98}},
        {4, 3, 4, 4, 3, {31, 55, 67, 71, 74, 86, 98}},  {1, 2, 4, 4, 2, {31, 55, 63, 67, 69, 77, 85}},
        {2, 2, 3, 3, 2, {31, 55, 61, 64, 66, 72, 78}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("orientation " + std::to_string(k.orientation));
        std::int64_t isum = 31;
        // The -1 values are impossible sizes and starts, so a field that conall leaves unset shows
        // up in the comparisons.
        ContourTables t{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        EXPECT_EQ(conall(lu, LENX, k.orientation, {.nlay = 2, .nrow = 3, .ncol = 4}, isum, t), 0);
        EXPECT_EQ(t.maxcol, k.maxcol);
        EXPECT_EQ(t.maxrow, k.maxrow);
        EXPECT_EQ(t.maxxnd, k.maxxnd);
        EXPECT_EQ(t.maxynd, k.maxynd);
        // For orientation 1 the mesh is 2 by 4: BUDT takes 24 words (31 to 55), CNTR 8 (63), XNOD
        // 4 (67), YNOD 2 (69), IBRM 8 (77) and MBND 8, which leaves ISUM at 85.
        EXPECT_EQ(std::vector<std::int64_t>({t.lcbudt, t.lccntr, t.lcxnod, t.lcynod, t.lcibrm, t.lcmbnd, isum}),
                  k.starts);
    }
}

// The grid has 2 * 3 * 4 = 24 cells, so each flow table moves ISUM by 24. The last call uses a
// grid of one cell to show a table of one word.
TEST_F(CoverageServicesTest, CellTableBlocksInTheirOrder) {
    std::int64_t isum = 31, a = 0;
    FlowStarts s;
    EXPECT_EQ(cbcall(lu, LENX, 2, 3, 4, isum, s), 0);
    EXPECT_EQ(std::vector<std::int64_t>({s.lcchdb, s.lcfffb, s.lcflfb, s.lcfrfb, isum}),
              std::vector<std::int64_t>({31, 55, 79, 103, 127}));
    isum = 31;
    EXPECT_EQ(budall(lu, LENX, 2, 3, 4, isum, a), 0);
    EXPECT_EQ(a, 31);
    EXPECT_EQ(isum, 55);
    isum = 40;
    EXPECT_EQ(arrall(lu, LENX, 1, 1, 1, isum, a), 0);
    EXPECT_EQ(a, 40);
    EXPECT_EQ(isum, 41);

    std::int64_t maxnum = 0, e = 0, f = 0, g = 0;
    isum = 31;
    // After the four flow tables come 24 words of heads at 127, then two blocks of 7000000 words
    // at 151 and 7000151, so ISUM ends at 14000151.
    EXPECT_EQ(velall(lu, LENX, 2, 3, 4, MAXATB, MAXPTS, maxnum, isum, s, e, f, g), 0);
    EXPECT_EQ(maxnum, 7000000);
    EXPECT_EQ(std::vector<std::int64_t>({s.lcchdb, s.lcfffb, s.lcflfb, s.lcfrfb, e, f, g, isum}),
              std::vector<std::int64_t>({31, 55, 79, 103, 127, 151, 7000151, 14000151}));
}

// A layer larger than a tenth of the velocity block is refused even when
// the master array holds everything.
TEST_F(CoverageServicesTest, VelocityBlockMustHoldTheGrid) {
    std::int64_t maxnum = 0, isum = 31, e, f, g;
    FlowStarts s;
    // A layer of 800 * 1000 = 800000 cells exceeds 7000000 / 10 = 700000. The five grid tables and
    // two large blocks end near word 18000031, below LENX, so the refusal can't come from the ISUM
    // check.
    EXPECT_EQ(velall(lu, LENX, 1, 800, 1000, MAXATB, MAXPTS, maxnum, isum, s, e, f, g), 1);
    const std::string lines = "\n\n    ***CELL ARRAY MUST BE DIMENSIONED LARGER***\n"
                              " Increase maxpts or maxatb \n"
                              "\n\n Abnormal termination of Velall_Subroutine\n";
    EXPECT_TRUE(ends_with(screen.str(), lines)) << screen.str();
    EXPECT_TRUE(ends_with(listing(), lines));
}

// Heads, drawdowns and sensitivities need a named file, and a text file its
// control file.
TEST_F(CoverageServicesTest, HeadAndSensitivityFilesAreChecked) {
    using Allocator = decltype(&hedall);
    struct Case {
        Allocator op;
        int unit, control_unit, status;
    };
    // A negative unit marks a binary file, which needs no control file; a positive one marks a
    // text file, which does; unit 0 means that no file was named.
    const std::vector<Case> cases = {
        {hedall, -30, 0, 0}, {hedall, 30, 31, 0}, {hedall, 0, 31, 1}, {hedall, 30, 0, 1},
        {senall, -30, 0, 0}, {senall, 30, 31, 0}, {senall, 0, 0, 1},  {senall, 30, 0, 1},
    };
    for (const Case& k : cases) {
        std::int64_t isum = 31, start = 0;
        EXPECT_EQ(k.op("heads.dat", k.unit, "heads.ctl", k.control_unit, lu, LENX, 2, 3, 4, isum, start), k.status);
        if (k.status == 0) {
            EXPECT_EQ(isum, 55);
        }
    }
    // Empties the text left by the refused cases above, so that the search below sees the message
    // of this one call.
    screen.str("");
    std::int64_t isum = 31, start = 0;
    EXPECT_EQ(hedall("heads.dat", 0, "NONE", 0, lu, LENX, 1, 1, 1, isum, start), 1);
    EXPECT_NE(screen.str().find("NEED CELL-BY-CELL HEAD/DRAWDOWN FILE"), std::string::npos);
    EXPECT_TRUE(ends_with(screen.str(), " Abnormal termination of Hedall_Subroutine\n")) << screen.str();
}

// The count is taken from the first matching line after the package header, so 25 is used and not
// 9. Each node takes 11 words: 25 * 11 = 275. The unit used to read the file is free again
// afterwards.
TEST_F(CoverageServicesTest, StreamNodeCountComesFromTheListingFile) {
    testing_support::write_file("flow.lst", " MAXIMUM OF  9 STREAM NODES (before the package: not this one)\n"
                                            " STREAM PACKAGE, VERSION 1\n"
                                            " MAXIMUM OF   25 STREAM NODES\n");
    std::int64_t isum = 31, maxstm = 0, lcbudt = 0;
    EXPECT_EQ(strall(lu, LENX, "flow.lst", 40, isum, maxstm, lcbudt), 0);
    EXPECT_EQ(maxstm, 25);
    EXPECT_EQ(lcbudt, 31);
    EXPECT_EQ(isum, 31 + 275);
    EXPECT_FALSE(platform::units().is_connected(40));

    // With no count after the header the allocator fails and leaves ISUM where it was. The screen
    // and listing messages differ in wording, so they are compared separately.
    testing_support::write_file("other.lst", " MAXIMUM OF  9 STREAM NODES\n STREAM PACKAGE\n");
    isum = 31;
    EXPECT_EQ(strall(lu, LENX, "other.lst", 40, isum, maxstm, lcbudt), 1);
    EXPECT_EQ(isum, 31);
    EXPECT_TRUE(ends_with(screen.str(), "\n\n Unable to read values for Streamflow-Routing terms from file other.lst\n"
                                        "\n\n Abnormal Termination of Strall_Subroutine\n"))
        << screen.str();
    EXPECT_TRUE(ends_with(listing(), "\n\n Unable to read header line for Streamflow-Routing terms from file other.lst\n"
                                     "\n\n Abnormal Termination of Strall_Subroutine\n"));
    // listing() has closed `lu`, so the last call gets a new listing file to write on.
    platform::OpenRequest rq;
    rq.name = "list2.txt";
    rq.status = platform::Status::replace;
    platform::units().open(lu, rq);
    EXPECT_EQ(strall(lu, LENX, "NONE", 0, isum, maxstm, lcbudt), 1);
}

}  // namespace
