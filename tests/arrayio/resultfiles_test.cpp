// Result-file writers (exact bytes in both framings, listing lines) and the
// cell-number decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arrayio/resultfiles.hpp"
#include "expected_bytes.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using testing_support::catch_stop;
using testing_support::read_file;

// The number is visible in the expected listing lines, so changing it means changing that text
// too.
constexpr int file_unit = 31;
constexpr int listing_unit = 22;

using expected_bytes::file_of;
using expected_bytes::Rec;

// 3 columns, 2 rows, 3 layers; value = 100*layer + 10*row + column.
std::vector<float> grid_values(int nlay) {
    std::vector<float> v;
    // The column runs fastest, then the row, then the layer. Layer 2, row 1, column 3 thus sits at
    // index 6 + 0 + 2 = 8 and holds 213, so a misplaced value tells which cell it came from.
    for (int k = 1; k <= nlay; ++k)
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 3; ++j) v.push_back(static_cast<float>(100 * k + 10 * i + j));
    return v;
}

// Puts the whole array into a single record, however many layers it has: one layer of 6 values
// makes 24 bytes, two layers make 48.
Rec values_rec(const std::vector<float>& v) {
    Rec r;
    for (float x : v) r.r4(x);
    return r;
}

// Holds the two outputs a writer can have, the binary file and the listing, each with a function
// to open it and one to close it and return the content.
class WriterTest : public testing_support::TempDirTest {
protected:
    // Replacing the file lets a test open it again under the same name and start empty. The access
    // chosen here decides the framing: sequential gives records between length markers, stream
    // gives the bare bytes.
    void open_binary(bool stream) {
        platform::OpenRequest req;
        req.name = "out.bin";
        req.status = platform::Status::replace;
        req.form = platform::Form::unformatted;
        req.access = stream ? platform::Access::stream : platform::Access::sequential;
        platform::units().open(file_unit, req);
    }
    // The file is closed before it is read back, so a test has to call open_binary() again before
    // it writes more.
    std::string binary() {
        platform::units().close(file_unit);
        return read_file("out.bin");
    }
    // Opened just by the test of the listing lines; the other tests pass 0 as listing unit to the
    // budget writers.
    void open_listing() {
        platform::OpenRequest req;
        req.name = "listing.txt";
        req.status = platform::Status::replace;
        platform::units().open(listing_unit, req);
    }
    std::string listing() {
        platform::units().close(listing_unit);
        return read_file("listing.txt");
    }
    // Runs `write` once on a length-marked unit and once on a stream unit and
    // checks both files against the expected records.
    template <class F>
    void check_both_framings(const std::vector<Rec>& expected, F write) {
        // The callback runs twice, each time on a freshly replaced file, so it must produce the
        // same records on both runs and must not open or close the unit itself.
        for (bool stream : {false, true}) {
            SCOPED_TRACE(stream ? "stream" : "length-marked records");
            open_binary(stream);
            write();
            // file_of takes true for length markers, the opposite of the stream flag.
            EXPECT_EQ(binary(), file_of(expected, !stream));
        }
    }
};

// Numbers start at 1 and run along columns, rows, then layers. With 3 rows and 4 columns, cell 17
// has offset 16: 16 / 12 puts it in layer 2, the remaining 4 in row 2, and column 1 is left. Cells
// 12 and 13 lie on the two sides of a layer boundary, where an offset wrong by one would show.
TEST(CellNumber, DecodesToRowColumnLayer) {
    struct Case {
        int cell, nrow, ncol, row, col, lay;
    };
    const Case cases[] = {
        {1, 3, 4, 1, 1, 1},   {12, 3, 4, 3, 4, 1}, {13, 3, 4, 1, 1, 2}, {6, 3, 4, 2, 2, 1},
        {36, 3, 4, 3, 4, 3},  {17, 3, 4, 2, 1, 2}, {5, 1, 1, 1, 1, 5},  {7, 1, 10, 1, 7, 1},
    };
    for (const auto& c : cases) {
        // Starting at -1, which is no valid result, exposes an output that was not set.
        int row = -1, col = -1, lay = -1;
        arrayio::nd2ijk(c.cell, row, col, lay, c.nrow, c.ncol);
        EXPECT_EQ(row, c.row) << "cell " << c.cell;
        EXPECT_EQ(col, c.col) << "cell " << c.cell;
        EXPECT_EQ(lay, c.lay) << "cell " << c.cell;
    }
}

// With no rows or no columns a layer has no cells and the division by its size is impossible, so
// the decoder must stop for either zero.
TEST(CellNumber, GridWithoutCellsStops) {
    int row, col, lay;
    EXPECT_TRUE(catch_stop([&] { arrayio::nd2ijk(1, row, col, lay, 0, 4); }));
    EXPECT_TRUE(catch_stop([&] { arrayio::nd2ijk(1, row, col, lay, 3, 0); }));
}

TEST_F(WriterTest, LayerArrayRecordsHaveA44ByteHeader) {
    const auto v = grid_values(1);
    Rec header;
    // Four numbers of 4 bytes, a text of 16 and three more numbers give 16 + 16 + 12 = 44 bytes.
    header.i4(2).i4(3).r4(1.5f).r4(10.25f).text("            HEAD").i4(3).i4(2).i4(1);
    ASSERT_EQ(header.bytes.size(), 44u);
    check_both_framings({header, values_rec(v)}, [&] {
        arrayio::ulasav(v, "            HEAD", 2, 3, 1.5f, 10.25f, 3, 2, 1, file_unit);
    });
    // The markers of the header record are 44 and of the data record 24.
    open_binary(false);
    // A short text and layer 7 set this call apart from the one above, so the checks on single
    // fields cannot pass by accident.
    arrayio::ulasav(v, "HEAD", 2, 3, 1.5f, 10.25f, 3, 2, 7, file_unit);
    const std::string bytes = binary();
    // Offsets in the marked file count the 4-byte leading marker: the text starts at 4 + 16 = 20,
    // the layer number at 4 + 40 = 44, the closing marker at 48 and the data record's own marker
    // at 52.
    ASSERT_EQ(bytes.size(), 4 + 44 + 4 + 4 + 24 + 4u);
    EXPECT_EQ(bytes.substr(0, 4), Rec().i4(44).bytes);
    EXPECT_EQ(bytes.substr(48, 4), Rec().i4(44).bytes);
    EXPECT_EQ(bytes.substr(52, 4), Rec().i4(24).bytes);
    EXPECT_EQ(bytes.substr(20, 16), "HEAD            ");  // short texts are blank-padded
    EXPECT_EQ(bytes.substr(44, 4), Rec().i4(7).bytes);
}

TEST_F(WriterTest, FullBudgetTermHasA36ByteHeader) {
    const auto v = grid_values(2);
    Rec header;
    // The layer count is positive and there is no second header. The values of both layers follow
    // in one record.
    header.i4(2).i4(3).text("FLOW RIGHT FACE ").i4(3).i4(2).i4(2);
    ASSERT_EQ(header.bytes.size(), 36u);
    check_both_framings({header, values_rec(v)}, [&] {
        arrayio::ubudsv(2, 3, "FLOW RIGHT FACE ", file_unit, v, 3, 2, 2, 0);
    });
    open_binary(false);
    arrayio::ubudsv(2, 3, "FLOW RIGHT FACE ", file_unit, v, 3, 2, 2, 0);
    const std::string bytes = binary();
    EXPECT_EQ(bytes.substr(0, 4), Rec().i4(36).bytes);
    // The closing marker comes after the leading marker and the header, at 4 + 36 = 40.
    EXPECT_EQ(bytes.substr(40, 4), Rec().i4(36).bytes);
}

TEST_F(WriterTest, CompactType1HasA16ByteSecondHeader) {
    const auto v = grid_values(2);
    Rec header, second;
    // The layer count is written negative, which sets a compact term apart from a full one.
    header.i4(4).i4(1).text("         STORAGE").i4(3).i4(2).i4(-2);
    // The first number is the compact type; the three times follow in the order in which they are
    // passed to the writer.
    second.i4(1).r4(0.5f).r4(2.0f).r4(12.0f);
    ASSERT_EQ(second.bytes.size(), 16u);
    check_both_framings({header, second, values_rec(v)}, [&] {
        arrayio::ubdsv1(4, 1, "         STORAGE", file_unit, v, 3, 2, 2, 0, 0.5f, 2.0f, 12.0f);
    });
    open_binary(false);
    arrayio::ubdsv1(4, 1, "         STORAGE", file_unit, v, 3, 2, 2, 0, 0.5f, 2.0f, 12.0f);
    const std::string bytes = binary();
    // The first record takes 4 + 36 + 4 = 44 bytes, so the second header's marker is at 44 and its
    // closing one at 44 + 4 + 16 = 64.
    EXPECT_EQ(bytes.substr(44, 4), Rec().i4(16).bytes);
    EXPECT_EQ(bytes.substr(64, 4), Rec().i4(16).bytes);
}

// The list is written by two functions: ubdsv2 writes both headers and the number of entries, then
// ubdsva adds one record per cell. The number is in the file before any entry, so the caller has
// to know it in advance and make as many calls.
TEST_F(WriterTest, CompactType2ListOfCells) {
    // Three layers of 3 x 2: cell (col 2, row 1, lay 1) is 2, (3, 2, 3) is 18.
    Rec header, second, count, e1, e2;
    header.i4(1).i4(2).text("           WELLS").i4(3).i4(2).i4(-3);
    second.i4(2).r4(1.0f).r4(3.0f).r4(7.0f);
    count.i4(2);
    e1.i4(2).r4(-150.0f);
    // Layer 3, row 2, column 3 is (3 - 1) * 6 + (2 - 1) * 3 + 3 = 18. The column comes before the
    // row in the call.
    e2.i4(18).r4(25.5f);
    check_both_framings({header, second, count, e1, e2}, [&] {
        arrayio::ubdsv2(1, 2, "           WELLS", file_unit, 3, 2, 3, 2, 0, 1.0f, 3.0f, 7.0f);
        arrayio::ubdsva(file_unit, 3, 2, 2, 1, 1, -150.0f, {}, 3);
        arrayio::ubdsva(file_unit, 3, 2, 3, 2, 3, 25.5f, {}, 3);
    });
}

TEST_F(WriterTest, CompactType5ListWithAuxiliaryValues) {
    // Two auxiliary names: the value count is 3, the names are one record of
    // 32 bytes, each entry one record of the cell number and three values.
    Rec header, second, count, names, length, e1, e2;
    header.i4(1).i4(2).text("           WELLS").i4(3).i4(2).i4(-3);
    second.i4(5).r4(1.0f).r4(3.0f).r4(7.0f);
    // Counts the values of an entry, the flow itself plus two auxiliary ones, not the number of
    // entries, which follows later in its own record.
    count.i4(3);
    names.text("IFACE           CONDFACT        ");
    length.i4(2);
    e1.i4(2).r4(-150.0f).r4(6.0f).r4(0.5f);
    e2.i4(18).r4(25.5f).r4(0.0f).r4(1.0f);
    // Given without padding; the writer has to fill each name up to 16 characters to reach the
    // 32-byte record.
    const std::vector<std::string_view> aux = {"IFACE", "CONDFACT"};
    check_both_framings({header, second, count, names, length, e1, e2}, [&] {
        arrayio::ubdsv5(1, 2, "           WELLS", file_unit, 3, 2, 3, aux, 2, 0, 1.0f, 3.0f, 7.0f);
        // An entry passes its flow first and then the auxiliary values in the order of the names,
        // as many as the value count announced.
        arrayio::ubdsv5_entry(file_unit, 3, 2, 2, 1, 1, std::vector<float>{-150.0f, 6.0f, 0.5f});
        arrayio::ubdsv5_entry(file_unit, 3, 2, 3, 2, 3, std::vector<float>{25.5f, 0.0f, 1.0f});
    });
    // Without auxiliary names the value count is 1 and no names record is
    // written at all.
    Rec one, single;
    one.i4(1);
    single.i4(2).r4(-150.0f);
    // The headers are the same as before. The entry count comes straight after the value count
    // here, so a reader must use the value count to know whether names follow.
    check_both_framings({header, second, one, Rec().i4(1), single}, [&] {
        arrayio::ubdsv5(1, 2, "           WELLS", file_unit, 3, 2, 3, {}, 1, 0, 1.0f, 3.0f, 7.0f);
        arrayio::ubdsv5_entry(file_unit, 3, 2, 2, 1, 1, std::vector<float>{-150.0f});
    });
}

// The file holds one layer number per cell of a layer and then one value per cell, although the
// writer is given the values of all three layers.
TEST_F(WriterTest, CompactType3TakesEachValueFromItsLayer) {
    const auto v = grid_values(3);
    Rec header, second, layers, values;
    header.i4(1).i4(1).text("        RECHARGE").i4(3).i4(2).i4(-3);
    second.i4(3).r4(1.0f).r4(1.0f).r4(1.0f);
    for (int c = 0; c < 6; ++c) layers.i4(2);
    for (float x : {211.f, 212.f, 213.f, 221.f, 222.f, 223.f}) values.r4(x);
    const std::vector<std::int32_t> all_two(6, 2);
    check_both_framings({header, second, layers, values}, [&] {
        arrayio::ubdsv3(1, 1, "        RECHARGE", file_unit, v, all_two, 0, 3, 2, 3, 0, 1.0f, 1.0f, 1.0f);
    });
    // Mixed layer numbers pick per cell.
    const std::vector<std::int32_t> mixed{1, 3, 2, 3, 1, 1};
    Rec layers2, values2;
    for (int n : mixed) layers2.i4(n);
    // Cell by cell: row 1, column 2 asks for layer 3 and gets 312; row 2, column 1 asks for layer
    // 3 and gets 321.
    for (float x : {111.f, 312.f, 213.f, 321.f, 122.f, 123.f}) values2.r4(x);
    check_both_framings({header, second, layers2, values2}, [&] {
        // The argument after the layer numbers is 2 here and 0 above, and both give type 3. The
        // next test passes 1, which gives type 4.
        arrayio::ubdsv3(1, 1, "        RECHARGE", file_unit, v, mixed, 2, 3, 2, 3, 0, 1.0f, 1.0f, 1.0f);
    });
}

// Type 4 needs no layer numbers, so an empty array is passed and no layer record is written. The
// header still states all three layers as -3.
TEST_F(WriterTest, CompactType4CarriesLayer1Only) {
    const auto v = grid_values(3);
    Rec header, second, values;
    header.i4(3).i4(2).text(" ET SEGMENTS    ").i4(3).i4(2).i4(-3);
    second.i4(4).r4(2.0f).r4(6.0f).r4(16.0f);
    for (float x : {111.f, 112.f, 113.f, 121.f, 122.f, 123.f}) values.r4(x);
    check_both_framings({header, second, values}, [&] {
        arrayio::ubdsv3(3, 2, " ET SEGMENTS", file_unit, v, {}, 1, 3, 2, 3, 0, 2.0f, 6.0f, 16.0f);
    });
}

TEST_F(WriterTest, Type3LayerNumberOutsideTheGridStops) {
    const auto v = grid_values(3);
    open_binary(false);
    // The grid has layers 1 to 3, so these are the nearest values beyond both ends and a negative
    // one.
    for (std::int32_t bad : {0, 4, -1}) {
        std::vector<std::int32_t> layers(6, 1);
        // The first four cells are valid, so the writer has to look through the whole array before
        // it writes; a check made cell by cell while writing would leave headers in the file.
        layers[4] = bad;
        const auto stop = catch_stop([&] {
            arrayio::ubdsv3(1, 1, "        RECHARGE", file_unit, v, layers, 0, 3, 2, 3, 0, 1.0f, 1.0f, 1.0f);
        });
        // An assertion rather than an expectation, because the next line reads the stop object.
        ASSERT_TRUE(stop) << bad;
        EXPECT_NE(stop->message().find("layer number"), std::string::npos) << stop->message();
    }
    EXPECT_EQ(binary(), "");  // nothing written before the check
}

// The grid needs 6 values and gets 5. Each writer must notice this before its first record, as the
// empty file at the end confirms.
TEST_F(WriterTest, ArraysSmallerThanTheirGridStop) {
    const std::vector<float> five(5, 1.0f);
    open_binary(false);
    EXPECT_TRUE(catch_stop([&] { arrayio::ulasav(five, "HEAD", 1, 1, 1, 1, 3, 2, 1, file_unit); }));
    EXPECT_TRUE(catch_stop([&] { arrayio::ubudsv(1, 1, "X", file_unit, five, 3, 2, 1, 0); }));
    EXPECT_TRUE(catch_stop([&] { arrayio::ubdsv1(1, 1, "X", file_unit, five, 3, 2, 1, 0, 1, 1, 1); }));
    EXPECT_TRUE(catch_stop([&] {
        arrayio::ubdsv3(1, 1, "X", file_unit, five, {}, 1, 3, 2, 1, 0, 1, 1, 1);
    }));
    // A negative column count gives a size of -6, which 5 values would satisfy in a plain
    // comparison, so the sizes need a check of their own.
    EXPECT_TRUE(catch_stop([&] { arrayio::ubudsv(1, 1, "X", file_unit, five, -3, 2, 1, 0); }));
    EXPECT_EQ(binary(), "");
}

TEST_F(WriterTest, ListingLinesOfTheBudgetWriters) {
    open_listing();
    open_binary(false);
    const auto v = grid_values(1);
    const std::vector<std::int32_t> ones(6, 1);
    arrayio::ubudsv(2, 3, "FLOW RIGHT FACE ", file_unit, v, 3, 2, 1, listing_unit);
    // Step and period take three columns, so period 103 leaves no blank after the word PERIOD.
    arrayio::ubdsv1(12, 103, "   CONSTANT HEAD", file_unit, v, 3, 2, 1, listing_unit, 1, 1, 1);
    arrayio::ubdsv2(1, 1, "           WELLS", file_unit, 3, 2, 1, 0, listing_unit, 1, 1, 1);
    // The short text appears in the listing padded to 16 characters within its quotes.
    arrayio::ubdsv3(1, 1, "RECHARGE", file_unit, v, ones, 0, 3, 2, 1, listing_unit, 1, 1, 1);
    // No listing unit: no line.
    arrayio::ubdsv1(1, 1, "NOT LISTED", file_unit, v, 3, 2, 1, 0, 1, 1, 1);
    // A negative listing unit is silent just like 0.
    arrayio::ubdsv2(1, 1, "NOT LISTED", file_unit, 3, 2, 1, 0, -1, 1, 1, 1);
    arrayio::ubdsv3(1, 1, "NOT LISTED", file_unit, v, ones, 1, 3, 2, 1, 0, 1, 1, 1);
    arrayio::ubudsv(1, 1, "NOT LISTED", file_unit, v, 3, 2, 1, 0);
    // The unit is written in 3 columns by ubudsv and in 4 by the others.
    EXPECT_EQ(listing(),
              " UBUDSV SAVING \"FLOW RIGHT FACE \" ON UNIT 31 AT TIME STEP  2, STRESS PERIOD  3\n"
              " UBDSV1 SAVING \"   CONSTANT HEAD\" ON UNIT  31 AT TIME STEP 12, STRESS PERIOD103\n"
              " UBDSV2 SAVING \"           WELLS\" ON UNIT  31 AT TIME STEP  1, STRESS PERIOD  1\n"
              " UBDSV3 SAVING \"RECHARGE        \" ON UNIT  31 AT TIME STEP  1, STRESS PERIOD  1\n");
}

// Three arrays go to one text file one after the other, so the expected text also shows that each
// call ends its last line.
TEST_F(WriterTest, FormattedLayerArrayFile) {
    platform::OpenRequest req;
    req.name = "heads.txt";
    req.status = platform::Status::replace;
    platform::units().open(file_unit, req);
    const std::vector<float> v{3.14159f, -27.4f, 1234.567f, 0.0123f, 0.0f, -0.6f};
    // The last argument asks for the header line. 1234.567 fills its 8 columns completely, so it
    // follows -27.400 without a blank.
    arrayio::ulasv2(v, "            HEAD", 2, 3, 1.5f, 10.25f, 3, 2, 1, file_unit, "(3F8.3)", 1);
    // A row format that takes two lines per row, without a header line.
    arrayio::ulasv2(v, "            HEAD", 2, 3, 1.5f, 10.25f, 3, 2, 2, file_unit, "(2F8.3)", 0);
    // A negative time and a row format with blanks after it.
    arrayio::ulasv2(v, "        DRAWDOWN", 10, 200, -0.125f, 123456.0f, 3, 2, 12, file_unit,
                    "(1X,3(1X,F8.2),1X) ", 1);
    platform::units().close(file_unit);
    // In the second array the third value of a row goes to a line of its own and the next row
    // starts a new line, giving four lines. In the third, the 1X that ends the format adds no
    // blank to the lines, and the format text is padded to 20 columns in the header.
    EXPECT_EQ(read_file("heads.txt"),
              // 1X, 2I5, 1P 2E15.6, 1X, A16, 3I6, 1X, A20
              " " "    2" "    3" "   1.500000E+00" "   1.025000E+01" " " "            HEAD"
              "     3" "     2" "     1" " " "(3F8.3)             \n"
              "   3.142 -27.4001234.567\n"
              "   0.012   0.000  -0.600\n"
              "   3.142 -27.400\n"
              "1234.567\n"
              "   0.012   0.000\n"
              "  -0.600\n"
              " " "   10" "  200" "  -1.250000E-01" "   1.234560E+05" " " "        DRAWDOWN"
              "     3" "     2" "    12" " " "(1X,3(1X,F8.2),1X)  \n"
              "      3.14   -27.40  1234.57\n"
              "      0.01     0.00    -0.60\n");
}

// The format lacks its closing parenthesis. The writer must stop on it even though the array has
// the right size and the unit is open.
TEST_F(WriterTest, FormattedFileWithABadRowFormatStops) {
    platform::OpenRequest req;
    req.name = "heads.txt";
    req.status = platform::Status::replace;
    platform::units().open(file_unit, req);
    const std::vector<float> v(6, 1.0f);
    EXPECT_TRUE(catch_stop([&] {
        arrayio::ulasv2(v, "HEAD", 1, 1, 1, 1, 3, 2, 1, file_unit, "(3F8.3", 1);
    }));
}

}  // namespace
