// The older tracking-input path: record 1 of the tracker's main data file,
// the layout of its grid arrays, and the reading of the rest of the file by
// coverage option and orientation.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "converter/framework/tracker_grid_input.hpp"
#include "converter/framework/master_array.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using namespace converter;

// Cells are stored with columns running fastest, then rows, then layers: layer 2, row 1, column 2
// is element 6 + 0 + 1 = 7, where the IBOUND tests expect their 0.
constexpr int nlay = 2, nrow = 2, ncol = 3, ncell = nlay * nrow * ncol;

// Holds the arrays that pelrp1 fills, the screen stream and the listing on unit 81. Arrays and
// file slots keep their contents between two reads in one test, so a test that reads twice must
// set again whatever the second read depends on.
class OldInputTest : public testing_support::TempDirTest {
protected:
    static constexpr int lu = 81;
    void SetUp() override {
        TempDirTest::SetUp();
        platform::units().attach_screen(&screen);
        platform::OpenRequest rq;
        rq.name = "list.txt";
        rq.status = platform::Status::replace;
        platform::units().open(lu, rq);
        cov.assign(MAXPMR, 0.0f);
        laycon.assign(nlay, 0);
        // There is room for six widths, but a grid of 3 columns and 2 rows uses only five: columns
        // first, then rows. The sixth word stays 0.
        delx.assign(nrow * ncol, 0.0f);
        delz.assign(nlay, 0.0f);
        dzcb.assign(nlay, 0.0f);
        ibound.assign(ncell, 0);
        zbot.assign(ncell, 0.0f);
        ztop.assign(ncell, 0.0f);
        poro.assign(ncell, 0.0f);
    }
    void TearDown() override {
        // The unit table outlives the fixture, while screen is one of its members, so the stream
        // is detached before it is destroyed.
        platform::units().attach_screen(nullptr);
        TempDirTest::TearDown();
    }
    std::string listing() {
        // The unit is closed first so that buffered text is in the file when it is read back.
        // Nothing more can be listed afterwards, so a test calls this after its last read.
        platform::units().close(lu);
        return testing_support::read_file("list.txt");
    }
    int read(int option, int orientation, int igrid, int ncbl = 1) {
        // The grid refers to the fixture's own vectors, so what pelrp1 reads shows up in laycon,
        // delx, ibound, zbot and ztop even though the grid itself is const.
        const converter::ModelGrid grid{.nlay = nlay, .nrow = nrow, .ncol = ncol, .ncbl = ncbl, .laycon = laycon,
                                        .delx = delx, .ibound = ibound, .zbot = zbot, .ztop = ztop};
        return pelrp1(lu, main, head, control, option, orientation, igrid, MAXPMR, cov, grid, delz, dzcb, poro);
    }
    std::vector<float> layer_of(const std::vector<float>& a, int k) const {
        // Layers count from 1: k = 2 gives elements 6 to 11.
        return {a.begin() + (k - 1) * nrow * ncol, a.begin() + k * nrow * ncol};
    }

    std::ostringstream screen;
    converter::FileSlot main{"main.dat", 30}, head, control;
    std::vector<float> cov, delx, delz, dzcb, zbot, ztop, poro;
    std::vector<std::int32_t> laycon, ibound;
};

// Two layers of 2 rows by 3 columns, a confining bed under layer 1.
std::string records_1_to_4(const std::string& laycon = "0 0") {
    // Record 1 gives columns, rows, layers, confining flag, grid code and periods, then three more
    // numbers, the last two being the no-flow and dry heads. Its grid code stays 1 even in tests
    // that pass igrid 0, so the argument of read() decides the form. The last line flags a
    // confining bed under layer 1 and none under layer 2.
    return "3 2 2 1 1 0 1000 -999.0 -888.0\n"
           "COMPACT BINARY\n" +
           laycon + "\n1 0\n";
}
// The constant fills the three column widths with 10; the second array lists the two row widths, 5
// and 6.
const std::string widths = "CONSTANT 10.0\nINTERNAL 1.0 (FREE) -1\n5.0 6.0\n";
// In order: the layer thicknesses 10 and 20, the bed thicknesses 2 and 0, and the bottom of layer
// 1, which stands alone without a control line. Other elevations follow from these.
const std::string thicknesses = "INTERNAL 1.0 (FREE) -1\n10.0 20.0\nINTERNAL 1.0 (FREE) -1\n2.0 0.0\n100.0\n";
const std::string ibound_arrays = "CONSTANT 1\nINTERNAL 1 (FREE) -1\n1 0 1\n-1 1 1\n";

TEST_F(OldInputTest, ThicknessFormBuildsTheElevations) {
    testing_support::write_file("main.dat", records_1_to_4() + widths + thicknesses + ibound_arrays);
    ASSERT_EQ(read(1, 1, 1), 0);
    // COMPACT adds 100 and BINARY 200, and the sum is kept in the fifth word before the end of the
    // parameters.
    EXPECT_FLOAT_EQ(cov[MAXPMR - 5], 300.0f);
    EXPECT_EQ(laycon, std::vector<std::int32_t>({0, 0}));
    EXPECT_EQ(delx, std::vector<float>({10, 10, 10, 5, 6, 0}));
    EXPECT_EQ(delz, std::vector<float>({10, 20}));
    EXPECT_EQ(dzcb, std::vector<float>({2, 0}));
    // Layer 1: bottom 100, top 110; layer 2 under the 2-unit bed: 98 to 78.
    EXPECT_EQ(layer_of(zbot, 1), std::vector<float>(6, 100.0f));
    EXPECT_EQ(layer_of(ztop, 1), std::vector<float>(6, 110.0f));
    EXPECT_EQ(layer_of(ztop, 2), std::vector<float>(6, 98.0f));
    EXPECT_EQ(layer_of(zbot, 2), std::vector<float>(6, 78.0f));
    EXPECT_EQ(ibound, std::vector<std::int32_t>({1, 1, 1, 1, 1, 1, 1, 0, 1, -1, 1, 1}));
    EXPECT_EQ(poro, std::vector<float>(ncell, 0.0f));
    EXPECT_EQ(screen.str(),
              "      .Processing for cell widths along rows (x-direction)\n"
              "      .Processing for cell widths along columns (y-direction)\n"
              "      .Processing for Model Layer and Confining Layer Thickness \n"
              "      .Processing Ibound File \n"
              "      .Omitting Porosity Array \n");
    EXPECT_FALSE(platform::units().is_connected(30));
}

// Option 5 in map view needs neither elevations nor porosity: the
// thicknesses are skipped and the confining block keeps the negated flags.
TEST_F(OldInputTest, ModelGridInMapViewSkipsTheElevations) {
    testing_support::write_file("main.dat", records_1_to_4("1 0") + widths + thicknesses + ibound_arrays);
    // Layer 1 is unconfined here and no head file is given, yet the read succeeds: heads are
    // wanted only when the elevations are.
    ASSERT_EQ(read(5, 0, 1), 0);
    EXPECT_EQ(laycon, std::vector<std::int32_t>({1, 0}));
    // The flags 1 and 0 are kept negated until thicknesses replace them. As these are skipped, -1
    // still marks the bed under layer 1.
    EXPECT_EQ(dzcb, std::vector<float>({-1, 0}));
    EXPECT_EQ(zbot, std::vector<float>(ncell, 0.0f));
    EXPECT_EQ(ztop, std::vector<float>(ncell, 0.0f));
    EXPECT_EQ(ibound, std::vector<std::int32_t>({1, 1, 1, 1, 1, 1, 1, 0, 1, -1, 1, 1}));
    EXPECT_EQ(screen.str(),
              "      .Processing for cell widths along rows (x-direction)\n"
              "      .Processing for cell widths along columns (y-direction)\n"
              "      .Omitting for Model Layer and Confining Layer Thickness \n"
              "      .Processing Ibound File \n"
              "      .Omitting Porosity Array \n");
}

// Top and bottom of layer 1, then top and bottom of layer 2. The gap from 40 to 35 is the
// confining bed, so no bed thickness is read.
const std::string elevation_arrays = "CONSTANT 50.0\nCONSTANT 40.0\nCONSTANT 35.0\nCONSTANT 20.0\n";
const std::string porosity_arrays = "CONSTANT 0.25\nCONSTANT 0.3\n";

TEST_F(OldInputTest, ElevationArraysAndPorosityForVelocityVectors) {
    testing_support::write_file("main.dat",
                                records_1_to_4() + widths + elevation_arrays + ibound_arrays + porosity_arrays);
    // Option 8 needs the elevations and the porosity even in map view. The porosity arrays come
    // after IBOUND, one for each layer.
    ASSERT_EQ(read(8, 0, 0), 0);
    EXPECT_EQ(layer_of(ztop, 1), std::vector<float>(6, 50.0f));
    EXPECT_EQ(layer_of(zbot, 1), std::vector<float>(6, 40.0f));
    EXPECT_EQ(layer_of(ztop, 2), std::vector<float>(6, 35.0f));
    EXPECT_EQ(layer_of(zbot, 2), std::vector<float>(6, 20.0f));
    EXPECT_EQ(layer_of(poro, 1), std::vector<float>(6, 0.25f));
    EXPECT_EQ(layer_of(poro, 2), std::vector<float>(6, 0.3f));
    EXPECT_EQ(dzcb, std::vector<float>({-1, 0}));
    const std::string text = screen.str();
    EXPECT_NE(text.find("      .Processing Elevations....\n"), std::string::npos);
    EXPECT_NE(text.find("      .Processing Porosity \n"), std::string::npos);
}

// An unconfined layer 1 in elevation-array form, elevations not needed: its
// top array is neither read nor skipped, so the file does not hold it.
TEST_F(OldInputTest, UnconfinedTopIsNotInTheFileWhenElevationsAreSkipped) {
    // The three arrays are the bottom of layer 1 and the top and bottom of layer 2. If a top for
    // layer 1 were expected as well, the first IBOUND line would be taken for an elevation, and
    // the flags checked below would come out wrong.
    testing_support::write_file("main.dat", records_1_to_4("1 0") + widths +
                                                "CONSTANT 40.0\nCONSTANT 35.0\nCONSTANT 20.0\n" + ibound_arrays);
    ASSERT_EQ(read(2, 0, 0), 0);
    EXPECT_EQ(ztop, std::vector<float>(ncell, 0.0f));
    EXPECT_EQ(ibound, std::vector<std::int32_t>({1, 1, 1, 1, 1, 1, 1, 0, 1, -1, 1, 1}));
    EXPECT_NE(screen.str().find("      .Omitting Elevations Arrays \n"), std::string::npos);
}

// Options-line keywords: each adds its weight once, in exactly three
// spellings.
TEST_F(OldInputTest, OptionsLineGivesTheParticleFileFormatCode) {
    // XSECTION weighs 1000, so the last case gives 1000 + 100 + 200 = 1300, and a repeated BINARY
    // still gives 200. Mixed spellings such as "XSection" or "bInary" add nothing.
    const std::vector<std::pair<std::string, float>> cases = {
        {"BINARY COMPACT", 300.0f}, {"XSECTION", 1000.0f},          {"xsection compact", 1100.0f},
        {"Binary binary", 200.0f},  {"XSection COMPact bInary", 0}, {"FREE", 0.0f},
        {"Xsection Compact Binary", 1300.0f},
    };
    for (const auto& [options, code] : cases) {
        SCOPED_TRACE(options);
        // With the confining flag at 0 the file has neither the line of bed flags nor the array of
        // bed thicknesses, and read() is told the same through its last argument. Either one left
        // in would shift the later items.
        testing_support::write_file("main.dat", "3 2 2 0 1 0 1000 -999.0 -888.0\n" + options + "\n0 0\n" + widths +
                                                    "CONSTANT 1.0\n0.0\n" + ibound_arrays);
        // A value that no option line can give is planted first, so a code of 0 shows that the
        // word was set and not just left alone.
        cov[MAXPMR - 5] = 7.0f;
        ASSERT_EQ(read(5, 0, 1, 0), 0);
        EXPECT_FLOAT_EQ(cov[MAXPMR - 5], code);
        EXPECT_EQ(dzcb, std::vector<float>({0, 0}));
    }
}

// Records of a binary head file: a 44-byte header and one layer.
void add_record(std::string& file, const std::string& payload) {
    // A record is its data between two copies of its length in bytes, four bytes each in the
    // machine's own order, as Fortran unformatted sequential files have it.
    const std::int32_t n = static_cast<std::int32_t>(payload.size());
    std::string marker(4, '\0');
    std::memcpy(marker.data(), &n, 4);
    file += marker + payload + marker;
}
std::string head_pair(const std::string& text, float value) {
    std::string header(44, '\0');
    const std::int32_t ints[3] = {ncol, nrow, 1};
    // Bytes 16 to 31 hold the label, right-justified, and bytes 32 to 43 the columns, rows and
    // layer number. Sixteen bytes are copied whatever the length of text, so the label must be
    // blank-filled to 16 characters.
    std::memcpy(header.data() + 16, text.data(), 16);
    std::memcpy(header.data() + 32, ints, 12);
    std::string layer(nrow * ncol * 4, '\0');
    for (int k = 0; k < nrow * ncol; ++k) std::memcpy(layer.data() + 4 * k, &value, 4);
    std::string out;
    add_record(out, header);
    add_record(out, layer);
    return out;
}

TEST_F(OldInputTest, HeadsReplaceTheTopsOfAnUnconfinedLayer1) {
    testing_support::write_file("main.dat", records_1_to_4("1 0") + widths + thicknesses + ibound_arrays);
    // The drawdown comes first, so in the thickness form the read has to pass over a pair with the
    // wrong label to reach the heads of 104.5.
    testing_support::write_file("heads.bin", head_pair("        DRAWDOWN", 3.0f) + head_pair("            HEAD", 104.5f));
    // A negative unit marks a binary head file, which is opened under the positive number, here
    // 40.
    head = {"heads.bin", -40};
    ASSERT_EQ(read(1, 2, 1), 0);
    // The head replaces the computed top of 100 + 10 = 110. Layer 2 still starts at 98, since its
    // top comes from the bottom of layer 1 and not from the head.
    EXPECT_EQ(layer_of(ztop, 1), std::vector<float>(6, 104.5f));
    EXPECT_EQ(layer_of(zbot, 1), std::vector<float>(6, 100.0f));
    EXPECT_EQ(layer_of(ztop, 2), std::vector<float>(6, 98.0f));
    EXPECT_NE(screen.str().find("        .Substituting cell hydraulic head for top of unconfined layer 1\n"),
              std::string::npos);
    EXPECT_FALSE(platform::units().is_connected(40));
    EXPECT_FALSE(platform::units().is_connected(30));

    // The elevation-array form takes the first pair, whatever it holds.
    testing_support::write_file("main.dat", records_1_to_4("1 0") + widths + "CONSTANT 40.0\nCONSTANT 35.0\n"
                                                "CONSTANT 20.0\n" + ibound_arrays);
    head.unit = -40;
    ASSERT_EQ(read(1, 2, 0), 0);
    // The 3.0 comes from the drawdown pair. It is accepted as a top although it lies below the
    // layer's bottom of 40.
    EXPECT_EQ(layer_of(ztop, 1), std::vector<float>(6, 3.0f));
    EXPECT_EQ(layer_of(zbot, 1), std::vector<float>(6, 40.0f));
}

TEST_F(OldInputTest, TextHeadsAreReadUnderTheirControlFile) {
    testing_support::write_file("main.dat", records_1_to_4("1 0") + widths + thicknesses + ibound_arrays);
    testing_support::write_file("heads.txt", "101 102 103\n104 105 106\n");
    // The control line names unit 41, so the head file must be given that unit. The positive
    // number also marks it as text, and the control file needs a unit of its own.
    testing_support::write_file("heads.ctl", "EXTERNAL 41 1.0 (FREE) -1\n");
    head = {"heads.txt", 41};
    control = {"heads.ctl", 42};
    ASSERT_EQ(read(1, 1, 1), 0);
    EXPECT_EQ(layer_of(ztop, 1), std::vector<float>({101, 102, 103, 104, 105, 106}));
    EXPECT_FALSE(platform::units().is_connected(41));
    EXPECT_FALSE(platform::units().is_connected(42));
}

TEST_F(OldInputTest, MissingHeadsEndTheRead) {
    const std::string failed = "\n\n Abnormal Termination of Pelrp1_Subroutine\n";
    const std::string substituting = "        .Substituting cell hydraulic head for top of unconfined layer 1\n";
    const std::string cannot = "        .Can not substitute cell hydraulic head for top of unconfined layer 1 \n";
    struct Case {
        int igrid;
        std::string head, control;
        int head_unit, control_unit;
        std::string lines;  // after the IBOUND-free part of the screen
    };
    testing_support::write_file("drawdown.bin", head_pair("        DRAWDOWN", 3.0f));
    // A file that ends inside a record pair: a header without its layer.
    std::string cut;
    // The header record is complete and the file stops where the layer record should begin, so the
    // failure is an end of file and not a missing label.
    add_record(cut, std::string(44, '\0'));
    testing_support::write_file("cut.bin", cut);
    // With no head file the two grid forms differ: the thickness form first says it can not
    // substitute, while the elevation form announces the substitution and then fails. A text head
    // file without control lines is refused before the substitution is announced.
    const std::vector<Case> cases = {
        {1, "NONE", "NONE", 0, 0,
         cannot + "      .No file containing cell_by_cell head terms specified in KORVELIN name file\n" + failed},
        {0, "NONE", "NONE", 0, 0,
         substituting + "        .No cell hydraulic head file specified for top of unconfined layer 1\n" + failed},
        {1, "heads.txt", "NONE", 41, 0,
         cannot + "        .Need U2DREL control lines for ASCII formatted cell-by-cell head file\n" + failed},
        {1, "drawdown.bin", "NONE", -40, 0,
         substituting + "      .Did not find cell_by_cell head terms in file drawdown.bin\n" + failed},
        {1, "cut.bin", "NONE", -40, 0,
         substituting + "\n\n End-of-file; Unable to read SIMULATED HEAD FOR LAYER 1" + std::string(54, ' ') +
             " from file cut.bin\n" + failed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines);
        // The main file must match the form being read: thicknesses for igrid 1, and three
        // elevation arrays without the top of layer 1 for igrid 0.
        testing_support::write_file(
            "main.dat", records_1_to_4("1 0") + widths +
                            (k.igrid > 0 ? thicknesses : "CONSTANT 40.0\nCONSTANT 35.0\nCONSTANT 20.0\n") +
                            ibound_arrays);
        head = {k.head, k.head_unit};
        control = {k.control, k.control_unit};
        screen.str("");
        EXPECT_EQ(read(1, 1, k.igrid), 1);
        const std::string text = screen.str();
        // The length is checked first because the subtraction below is unsigned: on a shorter text
        // it would wrap, and substr would throw.
        ASSERT_GE(text.size(), k.lines.size());
        EXPECT_EQ(text.substr(text.size() - k.lines.size()), k.lines);
        EXPECT_FALSE(platform::units().is_connected(30));
        EXPECT_FALSE(platform::units().is_connected(40));
    }
}

TEST_F(OldInputTest, ReadFailuresNameTheItemAndTheFile) {
    const std::string label3 = "PELTRAK DATA ITEM 3" + std::string(61, ' ');
    // The file ends after the options line, so item 3, the LAYCON line, is the first that can not
    // be read.
    testing_support::write_file("main.dat", "3 2 2 1 1 0 1000 -999.0 -888.0\nFREE\n");
    EXPECT_EQ(read(5, 0, 1), 1);
    const std::string lines = "\n\n End-of-file; Unable to read " + label3 + " from file main.dat\n";
    const std::string end = "\n\n Abnormal Termination of Pelrp1_Subroutine\n";
    EXPECT_EQ(screen.str(), lines + end);
    EXPECT_FALSE(platform::units().is_connected(30));

    const std::string zbl1 = "ZBL1" + std::string(76, ' ');
    // A word stands where the bottom elevation of layer 1 belongs. The message is therefore
    // "Unable to read" and not "End-of-file", and it names ZBL1.
    testing_support::write_file("main.dat", records_1_to_4() + widths +
                                                "INTERNAL 1.0 (FREE) -1\n10.0 20.0\nINTERNAL 1.0 (FREE) -1\n2.0 0.0\n"
                                                "bottom\n");
    screen.str("");
    EXPECT_EQ(read(1, 1, 1), 1);
    // Progress lines for the widths come before the failure, so the comparison starts at the last
    // "Unable" message.
    EXPECT_EQ(screen.str().substr(screen.str().rfind("\n\n Unable")),
              "\n\n Unable to read " + zbl1 + " from file main.dat\n" + end);

    // Unit 0 means that no main file was named, and the read ends there although main.dat still
    // exists.
    main.unit = 0;
    screen.str("");
    EXPECT_EQ(read(1, 1, 1), 1);
    EXPECT_EQ(screen.str(), "      .No Main file specified in PELTRAK name file\n" + end);
    const std::string text = listing();
    EXPECT_NE(text.find(lines + end), std::string::npos);
    EXPECT_NE(text.find("      .No Main file specified in PELTRAK name file\n" + end), std::string::npos);
}

TEST_F(OldInputTest, Record1GivesTheGridSizes) {
    // The file gives columns, rows and layers as 3 2 4, while pelbas hands them back as layers,
    // rows and columns: 4, 2, 3.
    testing_support::write_file("main.dat", "3 2 4 1 1 2 1000 -999.0 -888.0\n");
    int nl = 0, nr = 0, nc = 0, ncbl = 0, igrid = 0, nper = 0;
    float hnoflo = 0, hdry = 0;
    ASSERT_EQ(pelbas(lu, main.name, main.unit, nl, nr, nc, ncbl, igrid, nper, hnoflo, hdry), 0);
    EXPECT_EQ(std::vector<int>({nl, nr, nc, ncbl, igrid, nper}), std::vector<int>({4, 2, 3, 1, 1, 2}));
    EXPECT_FLOAT_EQ(hnoflo, -999.0f);
    EXPECT_FLOAT_EQ(hdry, -888.0f);
    EXPECT_FALSE(platform::units().is_connected(30));
    const std::string text = listing();
    // The label starts after 10 blanks and is filled to column 57, then come 10 blanks, the value
    // right-justified in 15 columns and the tag. The two heads carry four blanks of their own
    // after the digits, so "-999.000" gets three blanks in front.
    const auto line = [](const std::string& label, const std::string& value, const std::string& tag) {
        std::string l = std::string(10, ' ') + label;
        l.resize(57, ' ');
        return l + std::string(10, ' ') + std::string(15 - value.size(), ' ') + value + tag + "\n";
    };
    const std::string rule = std::string(10, ' ') + std::string(85, '-') + "\n";
    EXPECT_NE(text.find("1" + std::string(36, ' ') + "MODEL DIMENSION AND PARAMETER LIST\n" + rule +
                        line("NUMBER OF MODEL LAYERS", "4", " NLAY") + line("NUMBER OF MODEL ROWS", "2", " NROW") +
                        line("NUMBER OF MODEL COLUMNS", "3", " NCOL") +
                        line("QUASI-3D CONFINING FLAG", "1", " NCBL") + line("GRID GEOMETRY CODE", "1", " IGRID") +
                        line("TRANSIENT GROUND-WATER SIMULATION", "2", " NPER") +
                        line("GRUNDEL HEAD VALUE FOR NO FLOW CELLS", "-999.000    ", " HNOFLO") +
                        line("GRUNDEL HEAD VALUE FOR DRY CELLS", "-888.000    ", " HDRY") + rule),
              std::string::npos);
}

TEST_F(OldInputTest, Record1FailuresAndEmptyGrids) {
    int nl = 0, nr = 0, nc = 0, ncbl = 0, igrid = 0, nper = 0;
    float hnoflo = 0, hdry = 0;
    // Only five of the nine numbers are there, and the read runs into the end of the file looking
    // for the others.
    testing_support::write_file("main.dat", "3 2 4 1 1\n");
    EXPECT_EQ(pelbas(lu, main.name, main.unit, nl, nr, nc, ncbl, igrid, nper, hnoflo, hdry), 1);
    EXPECT_EQ(screen.str(), "\n\n End-of-file; Unable to read PELTRAK_ROW_COLUMN_DATA" + std::string(57, ' ') +
                                " from file main.dat\n\n\n Abnormal Termination of Pelbas_Subroutine\n");
    EXPECT_FALSE(platform::units().is_connected(30));

    // The record is complete this time, but a grid with 0 rows is refused with the same return
    // code.
    testing_support::write_file("main.dat", "3 0 4 1 1 0 1000 -999.0 -888.0\n");
    EXPECT_EQ(pelbas(lu, main.name, main.unit, nl, nr, nc, ncbl, igrid, nper, hnoflo, hdry), 1);
}

TEST_F(OldInputTest, GridArraysAreLaidOutFromIsum) {
    // isum is the next free word on entry and is moved past the grid arrays on return.
    std::int64_t isum = 31;
    converter::TrackerGridStarts s;
    const converter::ModelGrid grid{.nlay = 2, .nrow = 1, .ncol = 3, .ncbl = 1};
    ASSERT_EQ(pelall(lu, LENX, MAXPMR, grid, 0, isum, LCCVPR, s), 0);
    // LAYCON 2, cell widths 4 (one row: NCOL + NROW), DELZ 2, DZCB 2, then
    // IBOUND, RWCL (6), ZBOT, ZTOP, porosity of 6 words each.
    EXPECT_EQ(std::vector<std::int64_t>({s.laycon, s.lcdelx, s.lcdelz, s.lcdzcb, s.lcibou, s.lcrwcl, s.lczbot,
                                         s.lcztop, s.lcporo}),
              std::vector<std::int64_t>({31, 33, 37, 39, 41, 47, 53, 59, 65}));
    // The porosity starts at 65 and takes 6 words, so the next free word is 71: the grid has used
    // 40 words in total.
    EXPECT_EQ(isum, 71);

    // Starting this near the end leaves about ten words for arrays that need 40, so the layout
    // fails with code 1.
    isum = LENX - 10;
    EXPECT_EQ(pelall(lu, LENX, MAXPMR, grid, 0, isum, LCCVPR, s), 1);
    EXPECT_NE(screen.str().find(" Abnormal termination of Pelall_Subroutine\n"), std::string::npos);
}

}  // namespace
