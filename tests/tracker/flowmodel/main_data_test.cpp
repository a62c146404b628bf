// The main data file after start-up: options line, layer codes, grid
// geometry, IBOUND and zones, porosity, time tables and the stored range,
// with the listing lines they write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flowfield_fixture.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/main_data.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

namespace {

using flowfield_test::listing_unit;
using platform::units;
using testing_support::catch_stop;

// The number appears in expected listing texts such as "READING ON UNIT  10" and "FILE UNIT  10",
// so a change here has to be carried into those strings.
constexpr int main_unit = 10;

// Arrays for records 3 to 11, sized from the run's idat1.
struct Arrays {
    std::vector<std::int32_t> laycon, ncon, ibound, zone, nstp;
    std::vector<float> delr, delc, xf, yf, delz, delzcb, ztop, zbot, poro, perlen, tsmult;
    // Refers to the storage of the vectors above, which is how the tests see what mdread wrote. A
    // copied Arrays would still view the vectors of the original.
    tracker::MainDataArrays view;

    // The counts in d must be final before this runs, so the tests call grid() or tracker::space
    // first. A later change of idat1 would leave the vectors at their old sizes.
    explicit Arrays(const tracker::Idat1& d) {
        const std::size_t nodes = static_cast<std::size_t>(d.ncol) * d.nrow * d.nlay;
        // Uniform layers (igrid 1) need one top and bottom per layer, other grids one per cell: a
        // 2 x 2 x 2 grid with igrid 0 takes 8 elevations, with igrid 1 only 2.
        const std::size_t nz = d.igrid == 1 ? static_cast<std::size_t>(d.nlay) : nodes;
        // The -7 fill marks entries that mdread has not written. A test can then tell a stored 0
        // from an untouched element, as the steady test does for the top of layer 2.
        laycon.assign(d.nlay, -7);
        ncon.assign(d.nlay, -7);
        delz.assign(d.nlay, -7.0f);
        delzcb.assign(d.nlay, -7.0f);
        delr.assign(d.ncol, 0.0f);
        xf.assign(d.ncol, 0.0f);
        delc.assign(d.nrow, 0.0f);
        yf.assign(d.nrow, 0.0f);
        ztop.assign(nz, -7.0f);
        zbot.assign(nz, -7.0f);
        ibound.assign(nodes, -7);
        zone.assign(nodes, -7);
        // Porosity has one slab per model layer followed by one per confining bed. Two columns,
        // one row, two layers and one bed give 2 * 1 * (2 + 1) = 6 values.
        poro.assign(static_cast<std::size_t>(d.ncol) * d.nrow * (d.nlay + d.ncbl), -7.0f);
        perlen.assign(d.nper, 0.0f);
        nstp.assign(d.nper, 0);
        tsmult.assign(d.nper, 0.0f);
        // The view is filled last because assign can move a vector's storage. The list is
        // positional and many neighbours share a type, so two swapped names would compile and only
        // show up as wrong results.
        view = {laycon, ncon, delr, delc, xf,   yf,   delz,   delzcb,
                ztop,   zbot, ibound, zone, poro, perlen, nstp, tsmult};
    }
};

class MainDataTest : public flowfield_test::FlowFieldTest {
protected:
    // Sets the grid of record 1 as start-up leaves it.
    void grid(int ncol, int nrow, int nlay, int ncbl, int igrid, int nper) {
        tracker::Idat1& d = run_->idat1;
        d.ncol = ncol;
        d.nrow = nrow;
        d.nlay = nlay;
        d.ncbl = ncbl;
        d.igrid = igrid;
        // An nper below 1 asks for a steady run. It is still stored as one period, so the period
        // arrays built from idat1 have one element and not zero.
        d.isteady = nper < 1 ? 1 : 0;
        d.nper = nper < 1 ? 1 : nper;
        d.iumain = main_unit;
    }
    // Records 3 on: reads them from `text`.
    std::optional<platform::RunStop> read(const std::string& text, Arrays& a, int xsection = 0) {
        // A fresh text is opened on the unit, so this helper suits tests that start at the layer
        // codes. The test that starts at record 1 calls mdread directly to keep its place in the
        // file.
        open_text(main_unit, "main.dat", text);
        // The result is empty when mdread returns normally and holds the stop when it ends the
        // run, so callers assert on it before they look at the arrays.
        return catch_stop(
            [&] { tracker::mdread(run_->idat1, main_unit, listing_unit, xsection, a.view, t0); });
    }
    // Starts at a value no test expects, so the 0 checked after a steady run must have been
    // written by mdread.
    float t0 = -1.0f;
};

// A hand-checked transient example read from record 1 to record 12: a
// cross section of two columns and two layers with one confining bed below
// layer 1, uniform layers, two stress periods starting at time 100.
TEST_F(MainDataTest, RecordsOneToTwelveWithTheirListing) {
    // The whole file is opened once, and space, mdopts, mdread and mdrange each continue where the
    // one before stopped. Leaving out or reordering a call would make the next one read the wrong
    // records.
    open_text(main_unit, "main.dat",
              "2 1 2 1 1 2 0 -999. -888.\n"
              "Compact output, XSection\n"
              "0 1\n"
              "1 0\n"
              "INTERNAL 1.0 (FREE) -1\n"
              "10. 20.\n"
              "CONSTANT 5.\n"
              "CONSTANT 4.\n"
              "CONSTANT 1.\n"
              "100.\n"
              "INTERNAL 1 (FREE) -1\n"
              "1 -2\n"
              "0 3\n"
              "CONSTANT 0.25\n"
              "CONSTANT 0.1\n"
              "CONSTANT 0.3\n"
              "100.\n"
              "10. 2 1.\n"
              "15., 2, 2.\n"
              "1 2 9 9\n");
    run_->idat1.iumain = main_unit;
    run_->idat1.ibatch = 1;
    tracker::Layout layout;
    tracker::Iunit iunit{};
    float hdry = 0.0f, hnoflo = 0.0f;
    std::int64_t next_free = 0;
    // This call comes first because it fills the grid counts in idat1 from record 1. The header
    // lines, the array sizes and mdread all depend on them.
    ASSERT_FALSE(catch_stop([&] {
        tracker::space(run_->idat1, run_->maxsiz, tracker::LENA, layout, iunit, hdry, hnoflo,
                       500000, next_free);
    }));
    // Record 1 gives -999. before -888., the reverse of the argument order of space, so these two
    // checks would catch a swap.
    EXPECT_FLOAT_EQ(hdry, -888.0f);
    EXPECT_FLOAT_EQ(hnoflo, -999.0f);

    tracker::mdhead(run_->idat1, listing_unit);
    int xsection = -1, format = -1;
    // The line reads "Compact output, XSection": mixed case is accepted and the unknown word
    // "output" is passed over. The row count of 1 is what allows the cross section.
    tracker::mdopts(main_unit, listing_unit, 1, xsection, format);
    EXPECT_EQ(xsection, 1);
    EXPECT_EQ(format, 1);

    Arrays a(run_->idat1);
    ASSERT_FALSE(catch_stop(
        [&] { tracker::mdread(run_->idat1, main_unit, listing_unit, xsection, a.view, t0); }));
    // mdrange turns period and step pairs into running step numbers with the step counts that
    // mdread has just stored, so it can't come earlier.
    int first = 0, last = 0;
    ASSERT_FALSE(catch_stop(
        [&] { tracker::mdrange(main_unit, listing_unit, a.nstp, run_->idat1.nper, first, last); }));
    // 1 2 9 9: from step 2 of period 1 to the last step of period 2.
    EXPECT_EQ(first, 2);
    // Period 9 is cut to period 2 and step 9 to its 2 steps; after the 2 steps of period 1 this is
    // running step 2 + 2 = 4.
    EXPECT_EQ(last, 4);

    EXPECT_EQ(a.laycon, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(a.ncon, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(a.delr, (std::vector<float>{10.0f, 20.0f}));
    // XF holds the running sum of the column widths, that is the far edge of each column: 10, then
    // 10 + 20 = 30.
    EXPECT_EQ(a.xf, (std::vector<float>{10.0f, 30.0f}));
    EXPECT_EQ(a.yf, (std::vector<float>{5.0f}));
    // Layer 1 from 100 to 104, a bed of 1 below it, layer 2 from 95 to 99.
    EXPECT_EQ(a.zbot, (std::vector<float>{100.0f, 95.0f}));
    EXPECT_EQ(a.ztop, (std::vector<float>{104.0f, 99.0f}));
    // For a cross section the file gives a single IBOUND array whose rows are the layers. Only the
    // sign stays in ibound, so 1 -2 0 3 becomes 1 -1 0 1, while the magnitude goes to the zone
    // array.
    EXPECT_EQ(a.ibound, (std::vector<std::int32_t>{1, -1, 0, 1}));
    // The inactive cell lies in an unconfined layer: zone 1.
    EXPECT_EQ(a.zone, (std::vector<std::int32_t>{1, 2, 1, 3}));
    // Layer 1, layer 2, then the bed below layer 1.
    EXPECT_EQ(a.poro, (std::vector<float>{0.25f, 0.25f, 0.3f, 0.3f, 0.1f, 0.1f}));
    EXPECT_FLOAT_EQ(t0, 100.0f);
    EXPECT_EQ(a.nstp, (std::vector<std::int32_t>{2, 2}));
    EXPECT_EQ(a.perlen, (std::vector<float>{10.0f, 15.0f}));
    EXPECT_EQ(a.tsmult, (std::vector<float>{1.0f, 2.0f}));

    // The step lengths follow from the expansion factor. Period 2 is 15 long with 2 steps and
    // factor 2, so its first step is 15 * (2 - 1) / (2^2 - 1) = 5 and the next 10, ending at 110 +
    // 15 = 125.
    const std::string expected =
        " MAXIMUM NUMBER OF PARTICLES IS   500000\n"
        " 4500097 ELEMENTS OUT OF 15000000 USED IN THE \"A\" ARRAY\n"
        "  \n"
        "    2 COLUMNS    1 ROWS    2 LAYERS    1 CONFINING LAYERS\n"
        " IGRID (GRID TYPE CODE) IS 1\n"
        "  \n"
        " LAYCON (LAYER TYPE CODES):\n"
        "  0  1\n"
        "  \n"
        " NCON (CONFINING LAYER CODES):\n"
        "  1  0\n"
        "\n\n\n"
        "           DELR                    \n"
        " READING ON UNIT  10 WITH FORMAT: (FREE)              \n"
        "\n"
        " DELC                     =   5.000000    \n"
        "\n"
        " DELZ (Z SPACING)         =   4.000000    \n"
        "\n"
        " DELZCB (CB THICKNESS)    =   1.000000    \n"
        "  \n"
        " BOTTOM ELEVATION OF LAYER 1 IS  0.10000E+03\n"
        "\n\n\n"
        "           IBOUND                   FOR CROSS SECTION\n"
        " READING ON UNIT  10 WITH FORMAT: (FREE)              \n"
        "\n"
        " POROSITY                 =  0.2500000     FOR LAYER   1\n"
        "\n"
        " CONFINING BED POROSITY   =  0.1000000     FOR LAYER   1\n"
        "\n"
        " POROSITY                 =  0.3000000     FOR LAYER   2\n"
        "\n"
        " TIME AT BEGINNING OF SIMULATION =   0.100000E+03\n"
        " PERIOD   1:  LENGTH =   0.100000E+02  STEPS =   2  EXPANSION FACTOR = 1.000\n"
        " PERIOD   2:  LENGTH =   0.150000E+02  STEPS =   2  EXPANSION FACTOR = 2.000\n"
        " TIME STEP SUMMARY:\n"
        " PERIOD   1 STEP   1: DELT =  0.500000E+01 TIME AT END OF STEP =  0.105000E+03\n"
        " PERIOD   1 STEP   2: DELT =  0.500000E+01 TIME AT END OF STEP =  0.110000E+03\n"
        " PERIOD   2 STEP   1: DELT =  0.500000E+01 TIME AT END OF STEP =  0.115000E+03\n"
        " PERIOD   2 STEP   2: DELT =  0.100000E+02 TIME AT END OF STEP =  0.125000E+03\n"
        " \n";
    // Comparing the full text also fixes the order and the blank lines, and fails on an extra line
    // from a routine called above.
    EXPECT_EQ(listing(), expected);
}

// COMPACT alone selects format 1 and COMPACT with BINARY selects 2, whatever their order, case or
// separator. Other text and an empty line leave both results at 0.
TEST_F(MainDataTest, OptionsLineKeywords) {
    struct Case {
        const char* line;
        int nrow;
        int xsection;
        int format;
    };
    const Case cases[] = {
        {"any text at all", 3, 0, 0},
        {"COMPACT", 3, 0, 1},
        {"binary compact", 3, 0, 2},
        {"compact BINARY", 3, 0, 2},
        {"binary, xsection, compact", 1, 1, 2},
        {"", 3, 0, 0},
    };
    for (const Case& c : cases) {
        open_text(main_unit, "opts.dat", std::string(c.line) + "\n");
        // Starting from -1 shows that mdopts sets both results itself, even when the line has no
        // keyword.
        int xs = -1, fmt = -1;
        tracker::mdopts(main_unit, listing_unit, c.nrow, xs, fmt);
        EXPECT_EQ(xs, c.xsection) << c.line;
        EXPECT_EQ(fmt, c.format) << c.line;
    }
    // An accepted options line leaves no trace in the listing.
    EXPECT_EQ(listing(), "");
}

TEST_F(MainDataTest, CrossSectionOfAModelWithSeveralRowsStops) {
    open_text(main_unit, "opts.dat", "xsection\n");
    int xs = 0, fmt = 0;
    // The row count of 2 is the least that makes a cross section impossible.
    const auto stop = catch_stop([&] { tracker::mdopts(main_unit, listing_unit, 2, xs, fmt); });
    ASSERT_TRUE(stop);
    // Status 0 marks a stop that the program reports with its own message, in contrast to the
    // non-zero status expected when the file ends too early.
    EXPECT_EQ(stop->status(), 0);
    EXPECT_EQ(listing(), " <XSECTION> WAS SPECIFIED FOR A MODEL WITH MORE THAN 1 ROW. STOP.\n");
}

// A steady run without confining beds and with cell elevations: the file
// ends after the porosity; layer 2 (LAYCON 1) has only its bottom array.
TEST_F(MainDataTest, SteadyCellElevationsWithoutBeds) {
    grid(2, 2, 2, 0, 0, 0);
    Arrays a(run_->idat1);
    // With no confining beds there is no NCON record, so DELR follows the layer codes directly.
    // Then come DELC, the top and bottom of layer 1, the bottom of layer 2, IBOUND by layer and
    // porosity by layer.
    const auto stop = read(
        "0 1\n"
        "CONSTANT 1.\n"
        "INTERNAL 1.0 (FREE) -1\n"
        "3. 4.\n"
        "INTERNAL 1.0 (FREE) -1\n"
        "10. 11.\n12. 13.\n"
        "CONSTANT 5.\n"
        "CONSTANT -2.\n"
        "INTERNAL 1 (FREE) -1\n"
        "0 -4\n5 1\n"
        "INTERNAL 1 (FREE) -1\n"
        "0 0\n999 -999\n"
        "CONSTANT 0.2\n"
        "CONSTANT 0.3\n",
        a);
    ASSERT_FALSE(stop) << stop->message();
    // The zeros replace the -7 fill, so mdread clears NCON even though it reads no record for it.
    EXPECT_EQ(a.ncon, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(a.xf, (std::vector<float>{1.0f, 2.0f}));
    // Row 1 is the upper edge: YF(1) = DELC(1) + DELC(2).
    EXPECT_EQ(a.yf, (std::vector<float>{7.0f, 4.0f}));
    // Cells are stored with the column running fastest, then the row, then the layer, so the first
    // four values are layer 1.
    EXPECT_EQ(std::vector<float>(a.ztop.begin(), a.ztop.begin() + 4),
              (std::vector<float>{10.0f, 11.0f, 12.0f, 13.0f}));
    // The top of layer 2 is never read.
    EXPECT_EQ(std::vector<float>(a.ztop.begin() + 4, a.ztop.end()),
              (std::vector<float>(4, -7.0f)));
    EXPECT_EQ(a.zbot, (std::vector<float>{5, 5, 5, 5, -2, -2, -2, -2}));
    // The values 999 and -999 are the largest magnitudes accepted. They are reduced to 1 and -1
    // here and kept as zone 999 below.
    EXPECT_EQ(a.ibound, (std::vector<std::int32_t>{0, -1, 1, 1, 0, 0, 1, -1}));
    // Inactive cells: zone 0 in the confined layer 1, zone 1 in layer 2.
    EXPECT_EQ(a.zone, (std::vector<std::int32_t>{0, 4, 5, 1, 1, 1, 999, 999}));
    // A steady file has no start time, so mdread has to supply the 0.
    EXPECT_FLOAT_EQ(t0, 0.0f);
    // Nothing further was read: the file is at its end.
    std::string line;
    EXPECT_FALSE(units().try_read_line(main_unit, line));
    const std::string lst = listing();
    EXPECT_NE(lst.find(" NO CONFINING LAYERS.  NCON = 0 FOR ALL LAYERS.\n"), std::string::npos);
    EXPECT_NE(lst.find("ZTOP (TOP ELEVATION)     FOR LAYER   1"), std::string::npos);
    EXPECT_EQ(lst.find("ZTOP (TOP ELEVATION)     FOR LAYER   2"), std::string::npos);
    EXPECT_NE(lst.find(" ZBOT (BOTTOM ELEVATION)  =  -2.000000     FOR LAYER   2"), std::string::npos) << lst;
}

// NCON 0 5 0 3 gives bed indices 0 1 0 2; each bed's porosity follows its
// layer's and lands after the NLAY layers.
TEST_F(MainDataTest, ConfiningBedIndicesAndBedPorosity) {
    grid(1, 1, 4, 2, 1, 0);
    Arrays a(run_->idat1);
    // The NCON codes are split over two lines, which shows that reading goes on to the next line
    // until there is a value for each of the four layers.
    const auto stop = read(
        "0 0 0 0\n"
        "0 5\n0 3\n"
        "CONSTANT 1.\nCONSTANT 1.\n"
        "INTERNAL 1.0 (FREE) -1\n1. 2. 3. 4.\n"
        "INTERNAL 1.0 (FREE) -1\n0. 0.5 0. 0.25\n"
        "50.\n"
        "CONSTANT 1\nCONSTANT 1\nCONSTANT 1\nCONSTANT 1\n"
        "CONSTANT 0.11\nCONSTANT 0.12\nCONSTANT 0.52\nCONSTANT 0.13\nCONSTANT 0.14\n"
        "CONSTANT 0.54\n",
        a);
    ASSERT_FALSE(stop) << stop->message();
    EXPECT_EQ(a.ncon, (std::vector<std::int32_t>{0, 1, 0, 2}));
    EXPECT_EQ(a.poro, (std::vector<float>{0.11f, 0.12f, 0.13f, 0.14f, 0.52f, 0.54f}));
    // Layers of 1, 2, 3, 4 below 50 + 1, beds of 0.5 under layer 2 and
    // 0.25 under layer 4.
    EXPECT_EQ(a.zbot, (std::vector<float>{50.0f, 48.0f, 44.5f, 40.5f}));
    // Layer 1 runs from 51 to 50, and with no bed below it layer 2 starts at 50 and ends at 48.
    // The 0.5 bed puts the top of layer 3 at 47.5; the bed under layer 4 has no layer below it to
    // shift.
    EXPECT_EQ(a.ztop, (std::vector<float>{51.0f, 50.0f, 47.5f, 44.5f}));
    const std::string lst = listing();
    // The listing shows the codes as read, 5 and 3, not the bed indices 1 and 2 that replace them
    // in the array.
    EXPECT_NE(lst.find(" NCON (CONFINING LAYER CODES):\n  0  5  0  3\n"), std::string::npos);
}

// Uniform layers without confining beds: no DELZCB record, the layers
// stacked without gaps; inactive cells of a convertible layer get zone 1.
TEST_F(MainDataTest, UniformLayersWithoutBedsStackWithoutGaps) {
    grid(2, 1, 3, 0, 1, 0);
    Arrays a(run_->idat1);
    const auto stop = read(
        "2 0 3\n"
        "CONSTANT 1.\nCONSTANT 1.\n"
        "INTERNAL 1.0 (FREE) -1\n2. 3. 4.\n"
        "10.\n"
        "CONSTANT 0\nCONSTANT 0\nCONSTANT -7\n"
        "CONSTANT 0.1\nCONSTANT 0.2\nCONSTANT 0.3\n",
        a);
    ASSERT_FALSE(stop) << stop->message();
    // Since no thickness record is read, mdread must write these zeros over the -7 fill; otherwise
    // the stacking would use a thickness of -7.
    EXPECT_EQ(a.delzcb, (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(a.ztop, (std::vector<float>{12.0f, 10.0f, 7.0f}));
    EXPECT_EQ(a.zbot, (std::vector<float>{10.0f, 7.0f, 3.0f}));
    // Layer codes 2 and 0 decide the zone of the inactive cells in layers 1 and 2, giving 1 and 0.
    // Layer 3 is active, so its zone is the magnitude of -7.
    EXPECT_EQ(a.zone, (std::vector<std::int32_t>{1, 1, 0, 0, 7, 7}));
    EXPECT_EQ(a.ibound, (std::vector<std::int32_t>{0, 0, 0, 0, -1, -1}));
    EXPECT_EQ(listing().find("DELZCB"), std::string::npos);
}

// The codes go 25 to a line.
TEST_F(MainDataTest, LayerCodesListTwentyFivePerLine) {
    grid(1, 1, 27, 0, 1, 0);
    Arrays a(run_->idat1);
    std::string codes;
    // The input breaks after code 14, so the break after 25 in the listing can't have been copied
    // from the file.
    for (int k = 1; k <= 27; ++k) codes += std::to_string(k % 3) + (k == 14 ? "\n" : " ");
    std::string records = codes + "\nCONSTANT 1.\nCONSTANT 1.\nCONSTANT 1.\n0.\n";
    for (int k = 0; k < 27; ++k) records += "CONSTANT 1\n";
    for (int k = 0; k < 27; ++k) records += "CONSTANT 0.3\n";
    const auto stop = read(records, a);
    ASSERT_FALSE(stop) << stop->message();
    const std::string lst = listing();
    EXPECT_NE(lst.find(" LAYCON (LAYER TYPE CODES):\n"
                       "  1  2  0  1  2  0  1  2  0  1  2  0  1  2  0  1  2  0  1  2  0  1  2  0  1\n"
                       "  2  0\n"),
              std::string::npos);
}

TEST_F(MainDataTest, StopsWithTheirMessages) {
    struct Case {
        const char* what;
        int nlay;
        int ncbl;
        std::string records;
        std::string message;
    };
    // Widths, uniform thickness and the bottom of layer 1, which are valid records that bring the
    // reader as far as IBOUND.
    const std::string geometry = "CONSTANT 1.\nCONSTANT 1.\nCONSTANT 1.\n0.\n";
    // The last two cases give no geometry because the run has to stop while still reading the
    // layer codes.
    const Case cases[] = {
        {"IBOUND of -1000", 1, 0, "0\n" + geometry + "CONSTANT -1000\n",
         " PELTRAK requires the absolute value of IBOUND to be < 1000\n Stop.\n"},
        {"IBOUND of 1000", 1, 0, "0\n" + geometry + "CONSTANT 1000\n",
         " PELTRAK requires the absolute value of IBOUND to be < 1000\n Stop.\n"},
        {"more flagged beds than NCBL", 2, 1, "0 0\n1 1\n",
         " NCON FLAGS    2 CONFINING BEDS BUT RECORD 1 GIVES NCBL =    1. STOP.\n"},
        {"a layer code that is not a number", 1, 0, "x\n",
         "\n FILE UNIT  10 : ERROR CONVERTING \"x\" TO AN INTEGER IN LINE:\n"},
    };
    for (const Case& c : cases) {
        grid(1, 1, c.nlay, c.ncbl, 1, 0);
        Arrays a(run_->idat1);
        const auto stop = read(c.records, a);
        ASSERT_TRUE(stop) << c.what;
        EXPECT_EQ(stop->status(), 0) << c.what;
        const std::string lst = listing();
        // A search is used rather than equality because lines written before the stop are in the
        // listing too.
        EXPECT_NE(lst.find(c.message), std::string::npos) << c.what << "\n" << lst;
        // The next case opens its own text on this unit.
        units().close(main_unit);
    }
}

TEST_F(MainDataTest, PeriodWithoutStepsStops) {
    grid(1, 1, 1, 0, 1, 2);
    Arrays a(run_->idat1);
    // The first period is valid and the second has 0 steps, so the message has to name period 2.
    const auto stop = read("0\nCONSTANT 1.\nCONSTANT 1.\nCONSTANT 1.\n0.\nCONSTANT 1\nCONSTANT .3\n"
                           "0.\n10. 1 1.\n10. 0 1.\n",
                           a);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status(), 0);
    EXPECT_NE(listing().find(" STRESS PERIOD   2 HAS          0 TIME STEPS; AT LEAST 1 IS NEEDED. STOP.\n"),
              std::string::npos);
}

TEST_F(MainDataTest, EndOfFileIsARuntimeError) {
    grid(1, 1, 2, 0, 1, 0);
    Arrays a(run_->idat1);
    // The text ends after DELR, in the middle of the geometry.
    const auto stop = read("0 0\nCONSTANT 1.\n", a);
    ASSERT_TRUE(stop);
    EXPECT_NE(stop->status(), 0);
}

// Record 12 against periods of 3, 2 and 4 steps.
TEST_F(MainDataTest, StoredRange) {
    // Period 1 covers running steps 1 to 3, period 2 steps 4 and 5, and period 3 steps 6 to 9. The
    // pair 3 1 is therefore 3 + 2 + 1 = 6.
    const std::vector<std::int32_t> nstp = {3, 2, 4};
    struct Case {
        const char* line;
        int first, last;
    };
    const Case cases[] = {
        {"1 1 3 4", 1, 9},
        {"1 1 99 99", 1, 9},   // beyond the last period: its last step
        {"2 1 2 7", 4, 5},     // beyond the period's steps: its last step
        {"1,3,3,1", 3, 6},
    };
    for (const Case& c : cases) {
        open_text(main_unit, "range.dat", std::string(c.line) + "\n");
        int first = -1, last = -1;
        const auto stop = catch_stop([&] { tracker::mdrange(main_unit, listing_unit, nstp, 3, first, last); });
        ASSERT_FALSE(stop) << c.line;
        EXPECT_EQ(first, c.first) << c.line;
        EXPECT_EQ(last, c.last) << c.line;
    }
    // The first end is not corrected; nor is a period or step below 1 a step.
    for (const char* bad : {"1 4 3 4", "4 1 3 4", "0 1 3 4", "1 0 3 4", "1 1 0 0"}) {
        open_text(main_unit, "range.dat", std::string(bad) + "\n");
        // Takes out what the listing holds so far, so that the exact comparison below sees this
        // case alone.
        listing();
        int first = -1, last = -1;
        // The first end stops the run for step 4 of a 3-step period, where the last end would be
        // cut back. The pair 0 0 as last end shows that it is corrected only from above.
        const auto stop = catch_stop([&] { tracker::mdrange(main_unit, listing_unit, nstp, 3, first, last); });
        ASSERT_TRUE(stop) << bad;
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(listing(), " ERROR COMPUTING TIME STEP NUMBER IN ROUTINE <GETSTP>. STOP.\n") << bad;
        EXPECT_EQ(screen(), " ERROR COMPUTING TIME STEP NUMBER IN ROUTINE <GETSTP>. STOP.\n") << bad;
    }
}

}  // namespace
