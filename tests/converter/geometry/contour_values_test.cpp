// The contour option's allocator and reader.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/framework/converter_fixture.hpp"
#include "converter/geometry/coverages.hpp"

namespace {

using converter_testing::blank_lines;
using converter_testing::rule;
using testing_support::read_file;
using testing_support::write_file;

// Checks how the contour option lays out its tables in the master array and how it reads the
// values to contour. The allocation tests call conall with a fixed grid and compare the indices,
// the next free position and the listing; the reader tests call conrp1 with small control and
// parameter files and compare the values, the console and the listing. Both routines report
// failure by returning 1 and writing a termination line, so the failure tests look at the end of
// the text. The helpers rebuild the fixed-width output, and a changed width or blank in a message
// breaks the comparison.
std::string right(const std::string& text, std::size_t w) { return std::string(w - text.size(), ' ') + text; }
// The text must not be longer than w: the difference is unsigned and would wrap to a huge count,
// which std::string refuses with an exception. The same holds for right().
std::string pad(const std::string& text, std::size_t w) { return text + std::string(w - text.size(), ' '); }

// The allocator and the reader print the same banner and differ in the module title, which brings
// its own leading blanks.
std::string module_banner(const std::string& title) {
    const std::string lead(30, ' ');
    return rule() + lead + "          CONTOUR GIS OUTPUT PACKAGE\n" + rule() + lead + "VERSION 1.00, DECEMBER 2026\n" +
           rule('*') + rule() + lead + title + "\n" + rule('=') + blank_lines(3);
}

// 10 blanks, the label padded, 10 blanks, the value in I15 and the tag.
std::string value_line(const std::string& label, std::size_t width, long value, const std::string& tag) {
    // The label width is a parameter because the mesh listing pads its labels to 46 columns and
    // the index listing to 47.
    return std::string(10, ' ') + pad(label, width) + std::string(10, ' ') + right(std::to_string(value), 15) + tag +
           "\n";
}

// isum is the next free position of the master array, counted from 1. Starting at 31 instead of 1
// makes an index that ignores the space already in use show up as a wrong number.
struct Layout : converter::ContourTables {
    std::int64_t isum = 31;
};

class ContourAllocationTest : public converter_testing::ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        open_listing();
    }
    // isum goes in as the first free position and comes back moved past the contour tables. The
    // default lenx is far above what this grid needs, so a test meets the size check just when it
    // passes a small lenx.
    int allocate(Layout& l, int orientation, std::int64_t lenx = 20000000) {
        return converter::conall(lu, lenx, orientation, {.nlay = 3, .nrow = 20, .ncol = 30}, l.isum, l);
    }
};

TEST_F(ContourAllocationTest, MapViewListsTheMeshAndTheIndices) {
    Layout l;
    // The arrays take 3650 words, so isum becomes 31 + 3650 = 3681, while the listing's ISUM1 is
    // 3680, the last word in use.
    ASSERT_EQ(allocate(l, 0), 0);
    // 3 x 20 x 30 values, the 20 x 30 mesh three times, 30 + 20 nodes.
    EXPECT_EQ(l.isum, 31 + 1800 + 600 + 30 + 20 + 600 + 600);
    const std::string lead(30, ' ');
    EXPECT_EQ(listing(),
              blank_lines(4) + module_banner("               ALLOCATION MODULE ") + rule() + lead +
                  "          CONTOUR -- CONTOUR GIS PACKAGE\n" + rule() + lead + "VERSION 1.00, DECEMBER 2026\n" +
                  rule('*') + blank_lines(2) + "1" + std::string(36, ' ') +
                  pad("CONTOUR MESH PARAMETER LISTING", 42) + "\n" + rule() +
                  value_line("MAXIMUM NUMBER OF NODES IN X-DIRECTION", 46, 30, " MAXXND") +
                  value_line("MAXIMUM NUMBER OF NODES IN Y-DIRECTION", 46, 20, " MAXYND") +
                  value_line("MAXIMUM NUMBER OF NODES IN X-DIRECTION", 46, 30, " MAXROW") +
                  value_line("MAXIMUM NUMBER OF NODES IN Y-DIRECTION", 46, 20, " MAXCOL") + rule() + blank_lines(2) +
                  "1" + std::string(36, ' ') + pad("CONTOUR COMMON BLOCK INDEX LISTING", 46) + "\n" + rule() +
                  value_line("STARTING ARRAY INDEX FOR CONTOUR DATA", 47, 31, " LCBUDT") +
                  value_line("STARTING ARRAY INDEX FOR CONTOUR VALUES", 47, 1831, " LCCNTR") +
                  value_line("STARTING ARRAY INDEX FOR NODES FOR X-AXIS", 47, 2431, " LCXNOD") +
                  value_line("STARTING ARRAY INDEX FOR NODES FOR Y-AXIS", 47, 2461, " LCYNOD") +
                  value_line("STARTING ARRAY INDEX FOR CELL FACES", 47, 2481, " LCIBRM") +
                  value_line("STARTING ARRAY INDEX FOR CELL ROW AND COLUMN", 47, 3081, " LCMBND") +
                  value_line("NUMBER OF ELEMENTS USED BY CONTOUR PACKAGE", 47, 3650, "    ISP") +
                  value_line("TOTAL NUMBER OF ELEMENTS USED IN COMMON BLOCK", 47, 3680, "  ISUM1") + rule());
    // Success leaves the console empty; the tables go to the listing alone.
    EXPECT_EQ(screen.str(), "");
}

TEST_F(ContourAllocationTest, MeshSizesFollowTheOrientation) {
    // maxrow is the node count along x and maxcol the one along y, whatever the names suggest.
    struct Case {
        int orientation;
        std::int64_t maxrow, maxcol, maxxnd, maxynd;
    };
    // A section along a row has columns by layers (30 x 3), one along a column has rows by layers
    // (20 x 3), and orientation 3 reserves a node for each of the 20 x 30 = 600 cells of a layer.
    // The map views take columns by rows.
    for (const Case& c : {Case{1, 30, 3, 30, 3}, Case{2, 20, 3, 20, 3}, Case{3, 600, 3, 600, 3},
                          Case{4, 30, 20, 30, 20}, Case{5, 30, 20, 30, 20}, Case{6, 30, 20, 30, 20}}) {
        SCOPED_TRACE(c.orientation);
        Layout l;
        ASSERT_EQ(allocate(l, c.orientation), 0);
        EXPECT_EQ(l.maxrow, c.maxrow);
        EXPECT_EQ(l.maxcol, c.maxcol);
        EXPECT_EQ(l.maxxnd, c.maxxnd);
        EXPECT_EQ(l.maxynd, c.maxynd);
        // Three tables have one word per node: the values, the cell faces (lcibrm) and the blocked
        // edges (lcmbnd).
        const std::int64_t mesh = c.maxrow * c.maxcol;
        // Each table begins where the one before ends, with no gap. For orientation 3 the mesh has
        // 1800 nodes: values at 1831, x nodes at 3631, y nodes at 4231, lcibrm at 4234, lcmbnd at
        // 6034, and isum ends at 7834.
        EXPECT_EQ(l.lccntr, 31 + 1800);
        EXPECT_EQ(l.lcxnod, l.lccntr + mesh);
        EXPECT_EQ(l.lcynod, l.lcxnod + c.maxxnd);
        EXPECT_EQ(l.lcibrm, l.lcynod + c.maxynd);
        EXPECT_EQ(l.lcmbnd, l.lcibrm + mesh);
        EXPECT_EQ(l.isum, l.lcmbnd + mesh);
    }
}

TEST_F(ContourAllocationTest, TooSmallMasterArrayFailsWithBothMessages) {
    Layout l;
    // Orientation 1 needs 1800 + 90 + 30 + 3 + 90 + 90 = 2103 words.
    EXPECT_EQ(allocate(l, 1, 2000), 1);
    // isum is moved on even when the space does not suffice; the message needs the total. The last
    // word used is 2134 - 1 = 2133, the number compared with LENX 2000.
    EXPECT_EQ(l.isum, 31 + 2103);
    const std::string text = listing();
    const std::string tail = rule() + blank_lines(2) +
                             "    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM       2133 > LENX       2000\n" +
                             blank_lines(2) + " Abnormal termination of Conall_Subroutine\n";
    // Without this guard a listing shorter than the tail would make the unsigned offset below
    // wrap.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_NE(text.find(std::string(10, ' ') + pad("TOTAL NUMBER OF ELEMENTS USED IN COMMON BLOCK", 47) +
                        std::string(10, ' ') + right("2133", 15) + "  ISUM1\n"),
              std::string::npos);
    // The console gets its own wording of the message, and none of the index tables.
    EXPECT_EQ(screen.str(), blank_lines(2) + " Cell array must be dimensioned larger ISUM       2133 > LENX       2000\n" +
                                blank_lines(2) + " Abnormal termination of Conall_Subroutine\n");
}

class ContourReaderTest : public converter_testing::ConverterTest {
protected:
    void SetUp() override {
        ConverterTest::SetUp();
        open_listing();
        covpmr.fill(0.0f);
        covpmr[0] = 10.0f;     // interval
        covpmr[11] = 3.0f;     // whole array
        covpmr[12] = 2.0f;     // stress period
        covpmr[13] = 4.0f;     // time step
        covpmr[14] = -999.0f;  // no-flow head
        // Two layers of 2 rows and 3 columns, 12 values, preset to 0 so that a later -999 can be
        // told from an untouched array.
        values.assign(2 * 2 * 3, 0.0f);
    }
    // A coverage parameters file of n lines whose line 12 carries `label`.
    void parameters(int n, const std::string& label) {
        std::string text;
        // The value fills columns 1 to 15, column 16 is blank and the label starts in column 17.
        // The reader takes the label from here but the dimension code from covpmr: the file says 3
        // even in the tests that set another code.
        for (int k = 1; k <= n; ++k) text += right(k == 12 ? "3." : "0.", 15) + " " + (k == 12 ? label : "LINE") + "\n";
        write_file("cov.pmr", text);
    }
    // Unit 0 stands for a name file without an entry for the control file.
    int read(int control_unit = 21) {
        return converter::conrp1(lu, "heads.dat", 20, "heads.ctl", control_unit, "cov.pmr",
                                 {.nlay = 2, .nrow = 2, .ncol = 3}, covpmr, values);
    }
    std::array<float, 30> covpmr{};
    std::vector<float> values;
};

// This routine writes "Termination" with a capital letter where the allocator writes it small, so
// the two texts cannot share a helper.
std::string reader_termination() { return blank_lines(2) + " Abnormal Termination of Conrp1_Subroutine\n"; }

TEST_F(ContourReaderTest, WholeArrayIsReadUnderTheLabelOfLine12) {
    parameters(16, "            HEAD label");
    write_file("heads.ctl", "CONSTANT 7.5\n");
    ASSERT_EQ(read(), 0);
    EXPECT_EQ(values, std::vector<float>(12, 7.5f));
    const std::string console_lines =
        "      .Reading cell-by-cell terms for Contour Package \n"
        "      ..Reading Cell-By-Cell             HEAD Terms \n"
        "      .. for Grundel stress period          2\n"
        "      .. for Grundel time step          4\n";
    const std::string file_lines =
        "      ..recorded in file heads.dat\n"
        "      ..on unit         20\n"
        "      .Using control lines \n"
        "      ..recorded in file heads.ctl\n";
    // 25 is the length of the "3-D array" line with its newline. The comparison stops there
    // because further console output may follow.
    EXPECT_EQ(screen.str().substr(0, console_lines.size() + 25 + file_lines.size()),
              console_lines + "      .. for a 3-D array\n" + file_lines);
    const std::string text = listing();
    const std::string head = blank_lines(2) + module_banner("               READ/PREPARE MODULE ") + " BUFFER " +
                             pad(right("3.", 15) + "             HEAD label", 180) + "\n" + console_lines +
                             "      .. for Grundel array         10\n" + "      .. for a 3-D array\n" + file_lines;
    EXPECT_EQ(text.substr(0, head.size()), head);
}

// Line 12 as earlier menus wrote it for stream flow out names the header
// that the flow model writes.
TEST_F(ContourReaderTest, OlderStreamFlowOutLabelNamesTheFlowModelHeader) {
    // Both names are 16 characters wide, "  STREAM FLOWOUT" in the file and "STREAM FLOW OUT " in
    // the message, so the columns after the name stay put.
    parameters(16, "  STREAM FLOWOUT label");
    write_file("heads.ctl", "CONSTANT 7.5\n");
    ASSERT_EQ(read(), 0);
    EXPECT_NE(screen.str().find("      ..Reading Cell-By-Cell STREAM FLOW OUT  Terms \n"), std::string::npos)
        << screen.str();
}

TEST_F(ContourReaderTest, DimensionCodeTwoReadsLayerByLayer) {
    struct Case {
        float code;
        const char* announced;
        bool by_layer;
    };
    // Only code 2 reads layer by layer. Codes 0 and 1 are also announced as 2-D, yet they read the
    // whole array from the first record, as 3 does.
    for (const Case& c : {Case{2, "2-D", true}, Case{1, "2-D", false}, Case{0, "2-D", false}, Case{3, "3-D", false}}) {
        SCOPED_TRACE(c.code);
        covpmr[11] = c.code;
        // Three of the cases expect the same "2-D" line, so text kept from an earlier case would
        // satisfy the search.
        screen.str("");
        parameters(12, "  DRAWDOWN");
        // Two records: layer by layer each layer takes one; a whole array
        // takes the first for all its values.
        write_file("heads.ctl", "CONSTANT 1.5\nCONSTANT 2.5\n");
        ASSERT_EQ(read(), 0);
        std::vector<float> expected(12, 1.5f);
        // Element 6 is the first cell of layer 2, after the 2 x 3 cells of layer 1.
        if (c.by_layer) std::fill(expected.begin() + 6, expected.end(), 2.5f);
        EXPECT_EQ(values, expected);
        EXPECT_NE(screen.str().find(std::string("      .. for a ") + c.announced + " array\n"), std::string::npos);
        // A label shorter than 32 columns is padded to 16 characters.
        EXPECT_NE(screen.str().find("      ..Reading Cell-By-Cell   DRAWDOWN       Terms \n"), std::string::npos);
    }
}

TEST_F(ContourReaderTest, ParameterFileShorterThan12LinesFails) {
    parameters(11, "HEAD");
    write_file("heads.ctl", "CONSTANT 7.5\n");
    EXPECT_EQ(read(), 1);
    const std::string message = blank_lines(2) + " End-of-file; Unable to read text string from file cov.pmr\n";
    // The label is fetched before anything is announced, so the console holds the failure and
    // nothing else.
    EXPECT_EQ(screen.str(), message + reader_termination());
    const std::string text = listing();
    EXPECT_EQ(text.substr(text.size() - message.size() - reader_termination().size()), message + reader_termination());
    // The parameter file has to be closed on the failure path too.
    EXPECT_FALSE(platform::units().inquire("cov.pmr").opened);
}

TEST_F(ContourReaderTest, MissingControlFileEntryFailsWithTheValuesPresetToNoFlow) {
    parameters(16, "HEAD");
    // The starting value 3 differs from -999, which shows that the preset to the no-flow head
    // comes before the check of the control file.
    values.assign(12, 3.0f);
    EXPECT_EQ(read(0), 1);
    EXPECT_EQ(values, std::vector<float>(12, -999.0f));
    const std::string lines =
        "      .Can not read cell_by_cell terms recorded in file heads.dat\n"
        "      ..on unit         20\n"
        "      .Need file containing U2DREL control lines for format of cell-by-cell terms file\n";
    const std::string out = screen.str();
    EXPECT_EQ(out.substr(out.size() - lines.size() - reader_termination().size()), lines + reader_termination());
    const std::string text = listing();
    EXPECT_EQ(text.substr(text.size() - lines.size() - reader_termination().size()), lines + reader_termination());
}

TEST_F(ContourReaderTest, MissingParameterFileFailsAfterTheFileServiceAsks) {
    type("\n");  // a blank answer to the request for another name
    EXPECT_EQ(read(), 1);
    const std::string out = screen.str();
    EXPECT_EQ(out.substr(out.size() - reader_termination().size()), reader_termination());
}

TEST_F(ContourReaderTest, ReaderFailureEndsTheRoutine) {
    parameters(16, "HEAD");
    write_file("heads.ctl", "");  // no control record
    EXPECT_EQ(read(), 1);
    const std::string out = screen.str();
    EXPECT_EQ(out.substr(out.size() - reader_termination().size()), reader_termination());
    // The preset survives the failed read, so the caller finds no-flow heads and not the zeros
    // from SetUp().
    EXPECT_EQ(values, std::vector<float>(12, -999.0f));
}

}  // namespace
