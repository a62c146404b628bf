// Binary sources of u2drel, u2dint and u3drel: length-marked records,
// multipliers, short records, and files written by the result-file writers
// read back value for value.
#include <cmath>
#include <limits>

#include "arrayio/framing.hpp"
#include "arrayio/readers.hpp"
#include "arrayio/resultfiles.hpp"
#include "readers_fixture.hpp"

namespace readers_test {
namespace {

using arrayio::u2dint;
using arrayio::u2drel;
using arrayio::u3drel;
using testing_support::catch_stop;
using testing_support::write_file;

// Starts the listing of each u2drel and u2dint read here, so a test with two reads expects it
// twice. u3drel's listing starts with "0" and two empty lines instead.
const std::string three_blank = "\n\n\n";

// One control record with its expected effect. The layer number picks the end of the listed title:
// 1 gives " FOR LAYER   1", 0 gives nothing, and a negative number gives " FOR CROSS SECTION".
struct BinaryCase {
    std::string record;
    int layer;
    float factor;        // what the values read are multiplied by
    std::string listing;  // after the three blank lines
};

// Joins the shared fixture to the case table, so each BinaryCase runs as a test of its own with
// fresh files and units.
class RealBinary : public ReadersTest, public ::testing::WithParamInterface<BinaryCase> {};

// Reads two layers through the same control record. The second call gets 7 to 12 only if the first
// consumed exactly one header record and one data record and left the data unit connected.
TEST_P(RealBinary, ReadsHeaderAndDataRecords) {
    const BinaryCase& c = GetParam();
    const std::vector<float> v = {1.5f, -2.25f, 3.0e-7f, 4.0f, 1.0e30f, -6.0f};
    // Two layers: the second read starts where the first one stopped.
    data_file(marked(layer_header(3, 2, 1)) + marked(reals(v)) + marked(layer_header(3, 2, 2)) +
                  marked(reals({7, 8, 9, 10, 11, 12})),
              true);
    // Each u2drel call takes one control line from the input unit, so the record is given twice.
    input(c.record + "\n" + c.record + "\n");
    std::vector<float> a(6), b(6);
    u2drel(a, title, 2, 3, c.layer, in_unit, listing_unit);
    u2drel(b, title, 2, 3, c.layer, in_unit, listing_unit);
    // Exact comparison is sound because the factors are 1 and 2: doubling a float changes only its
    // exponent, and 2.0e30 is still in range.
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_EQ(a[k], v[k] * c.factor) << k;
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(b[k], static_cast<float>(k + 7) * c.factor) << k;
    EXPECT_EQ(listing(), three_blank + c.listing + three_blank + c.listing);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealBinary,
    ::testing::Values(
        // A negative unit is binary whatever the format says; multiplier 2.
        BinaryCase{"EXTERNAL -30 2.0 (FREE) -1", 1, 2.0f,
                   "           " + title + " FOR LAYER   1\n READING BINARY ON UNIT  30\n"},
        // A positive unit with (BINARY); multiplier 0 leaves the values.
        BinaryCase{"EXTERNAL 30 0 (binary) -1", 0, 1.0f, " " + title + "\n READING BINARY ON UNIT  30\n"},
        // The fixed-column form with a negative unit.
        BinaryCase{fixed_record(-30, "1.0", "", -1), -3, 1.0f,
                   " " + title + " FOR CROSS SECTION\n READING BINARY ON UNIT  30\n"}));

// The array takes 16 of the data record's 32 bytes. The other 16 must be skipped with the record,
// or the next read on the unit would start in the middle of it.
TEST_F(ReadersTest, ArraySmallerThanTheRecordTakesItsFirstValues) {
    data_file(marked(layer_header(4, 2, 1)) + marked(reals({1, 2, 3, 4, 5, 6, 7, 8})) + marked("tail"), true);
    input("EXTERNAL -30 1.0 (BINARY) -1\n");
    // The -1 filling makes an element that was never read visible, since the file holds no such
    // value.
    std::vector<float> a(4, -1.0f);
    u2drel(a, title, 2, 2, 1, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4}));
    // record_size looks at the next record without consuming it; 4 is the length of "tail", which
    // shows that the whole eight-value record was passed.
    EXPECT_EQ(platform::units().record_size(data_unit), 4);  // left after the data record
}

// Each way a layer can be too short must end in a stop with a non-zero status, not in a partly
// filled array being accepted.
TEST_F(ReadersTest, ShortBinaryRecordsAreRuntimeErrors) {
    struct Case {
        const char* what;
        std::string file;
    };
    // A 2 by 3 layer needs 24 data bytes after a 44-byte header. The cases offer 20 data bytes, a
    // 40-byte header, end of file in place of the data, and a record cut after its 4-byte leading
    // marker and 16 of the 24 bytes that marker announces.
    const std::vector<Case> cases = {
        {"short data record", marked(layer_header(3, 2, 1)) + marked(reals({1, 2, 3, 4, 5}))},
        {"short header record", marked(std::string(40, '\0')) + marked(reals({1, 2, 3, 4, 5, 6}))},
        {"no data record", marked(layer_header(3, 2, 1))},
        {"cut inside a record", marked(layer_header(3, 2, 1)) + marked(reals({1, 2, 3, 4, 5, 6})).substr(0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data_file(c.file, true);
        input("EXTERNAL -30 1.0 (FREE) -1\n");
        std::vector<float> a(6, -1.0f);
        auto stop = catch_stop([&] { u2drel(a, title, 2, 3, 0, in_unit, listing_unit); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_NE(stop->status(), 0);
        // Both units are reused by the next case with new contents. Closing a unit that is not
        // connected does nothing, so this holds whatever the stop left open.
        platform::units().close(in_unit);
        platform::units().close(data_unit);
    }
}

// Unlike u2drel, which refuses a 40-byte header record, u2dint passes over one record without
// regard to its length: here one of 8 bytes and then an empty one.
TEST_F(ReadersTest, IntegerBinarySkipsAHeaderOfAnyLength) {
    data_file(marked("eight by") + marked(ints({1, -2, 3, 4, 5, 6})) + marked("") +
                  marked(ints({7, 8, 9, 10, 11, 12})),
              true);
    input(fixed_record(-30, "3", "", -1) + "\nEXTERNAL 30 0 (BINARY) -1\n");
    std::vector<std::int32_t> a(6), b(6);
    u2dint(a, title, 2, 3, 0, in_unit, listing_unit);
    u2dint(b, title, 2, 3, -1, in_unit, listing_unit);
    // The first control record multiplies by 3, so -2 becomes -6; the second has multiplier 0,
    // which leaves 7 to 12 unchanged.
    EXPECT_EQ(a, (std::vector<std::int32_t>{3, -6, 9, 12, 15, 18}));
    EXPECT_EQ(b, (std::vector<std::int32_t>{7, 8, 9, 10, 11, 12}));
    // The integer reader indents the title 11 columns in every shape.
    EXPECT_EQ(listing(), three_blank + "           " + title + "\n READING BINARY ON UNIT  30\n" + three_blank +
                             "           " + title + " FOR CROSS SECTION\n READING BINARY ON UNIT  30\n");
}

TEST_F(ReadersTest, OpenCloseBinaryLayerWithMultiplierTwo) {
    write_file("layer.bin", marked(layer_header(2, 2, 1)) + marked(reals({0.5f, 1.5f, -2.5f, 8.0f})));
    input("OPEN/CLOSE layer.bin 2.0 (BINARY) -1\n");
    std::vector<float> a(4);
    u2drel(a, title, 2, 2, 2, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{1.0f, 3.0f, -5.0f, 16.0f}));
    // 91 is the open/close unit until another is set. It must be free again after the read,
    // because the next OPEN/CLOSE array uses the same number.
    EXPECT_FALSE(platform::units().is_connected(91));
    EXPECT_EQ(listing(), "\n OPENING FILE ON UNIT  91:\n " + pad("layer.bin", 80) + "\n" + three_blank + "           " +
                             title + " FOR LAYER   2\n READING BINARY ON UNIT  91\n");
}

TEST_F(ReadersTest, RawStreamsAreReadAsTheSameRecordsWithoutMarkers) {
    // A head layer for u2drel, an integer layer behind the 44-byte header
    // for u2dint and a full budget term behind its 36-byte header for
    // u3drel, one after another in a raw stream, connected as the file's
    // first bytes tell.
    const std::vector<float> term = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Without markers, a reader has only the fixed header sizes to find its data. The layers take
    // 44 + 24 bytes each, so the budget term starts at byte 136 and its values at 172; one header
    // skipped with the wrong size would shift everything after it.
    data_file(layer_header(3, 2, 1) + reals({0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f}) + layer_header(3, 2, 2) +
                  ints({1, -2, 3, 4, 5, 6}) + budget_header(3, 2, 2) + reals(term),
              true);
    // This has to come after the unit is connected and before the first read. The unit then has
    // stream access, which the next line checks.
    arrayio::use_detected_framing(data_unit);
    EXPECT_EQ(platform::units().inquire(data_unit).access, platform::Access::stream);
    input("EXTERNAL -30 1.0 (FREE) -1\nEXTERNAL -30 1 (FREE) -1\n" + fixed_record(-30, "1.0", "", -1) + "\n");
    std::vector<float> a(6), c(12);
    std::vector<std::int32_t> b(6);
    u2drel(a, title, 2, 3, 1, in_unit, listing_unit);
    u2dint(b, title, 2, 3, 1, in_unit, listing_unit);
    u3drel(c, title, 2, 3, 2, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f}));
    EXPECT_EQ(b, (std::vector<std::int32_t>{1, -2, 3, 4, 5, 6}));
    EXPECT_EQ(c, term);
}

// No framing is chosen by the test: the OPEN/CLOSE read itself must recognise the unmarked file
// and give the same values as the marked one.
TEST_F(ReadersTest, OpenCloseBinaryRawStream) {
    write_file("layer.bin", layer_header(2, 2, 1) + reals({0.5f, 1.5f, -2.5f, 8.0f}));
    input("OPEN/CLOSE layer.bin 2.0 (BINARY) -1\n");
    std::vector<float> a(4);
    u2drel(a, title, 2, 2, 2, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{1.0f, 3.0f, -5.0f, 16.0f}));
    EXPECT_FALSE(platform::units().is_connected(91));
}

TEST_F(ReadersTest, ThreeDimensionalBinaryTermAndMultiplier) {
    std::vector<float> v(12);
    // Quarters from -1.0 to 1.75 are exact in binary, so doubling them can be compared without a
    // tolerance.
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = 0.25f * static_cast<float>(k) - 1.0f;
    data_file(marked(budget_header(3, 2, 2)) + marked(reals(v)), true);
    // One control record serves the whole 2 by 3 by 2 array; u3drel takes all 12 values from a
    // single data record.
    input(fixed_record(-30, "2.0", "", -1) + "\n");
    std::vector<float> a(12);
    u3drel(a, title, 2, 3, 2, in_unit, listing_unit);
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_EQ(a[k], 2.0f * v[k]) << k;
    EXPECT_EQ(listing(), "0\n\n\n" + std::string(30, ' ') + title +
                             ", FOR   2 LAYERS WILL BE READ UNFORMATTED ON UNIT 30\n" + std::string(30, ' ') +
                             std::string(73, '-') + "\n");
}

TEST_F(ReadersTest, ThreeDimensionalShortTermIsARuntimeError) {
    // 11 values make 44 bytes where the array needs 48.
    data_file(marked(budget_header(3, 2, 2)) + marked(reals({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})), true);
    input(fixed_record(-30, "0", "", -1) + "\n");
    std::vector<float> a(12);
    auto stop = catch_stop([&] { u3drel(a, title, 2, 3, 2, in_unit, listing_unit); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(stop->status(), 0);
}

// Files written by the result-file writers come back value for value.
TEST_F(ReadersTest, RoundTripThroughTheResultFileWriters) {
    const int ncol = 4, nrow = 3, nlay = 2;
    std::vector<float> layer(ncol * nrow), term(ncol * nrow * nlay);
    // Values that a conversion through text or careless arithmetic would change: negative zero,
    // the smallest subnormal and the largest finite float among them.
    const float specials[] = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<float>::max(), -1.0e-30f, 3.14159265f};
    // The 12 elements use the six specials twice, the second time negated, so element 1 is -0.0
    // and element 7 is +0.0.
    for (std::size_t k = 0; k < layer.size(); ++k) layer[k] = specials[k % 6] * (k < 6 ? 1.0f : -1.0f);
    // The exponents run from -12 to 11, so all 24 values differ and a misplaced one is noticed.
    for (std::size_t k = 0; k < term.size(); ++k) term[k] = std::ldexp(1.0f + 0.001f * static_cast<float>(k), static_cast<int>(k) - 12);

    platform::OpenRequest out{"heads.bin", platform::Status::replace, platform::Form::unformatted,
                              platform::Access::sequential};
    platform::units().open(41, out);
    arrayio::ulasav(layer, "            HEAD", 1, 1, 10.0f, 10.0f, ncol, nrow, 1, 41);
    // heads.bin must be closed before u2drel opens it by name, since a file can be connected to
    // one unit only.
    platform::units().close(41);
    out.name = "budget.bin";
    platform::units().open(42, out);
    arrayio::ubudsv(1, 1, "FLOW RIGHT FACE ", 42, term, ncol, nrow, nlay, listing_unit);
    platform::units().close(42);

    platform::OpenRequest in{"budget.bin", platform::Status::old_file, platform::Form::unformatted,
                             platform::Access::sequential};
    platform::units().open(42, in);
    // The two reads reach their files differently: heads.bin is opened by the reader itself, while
    // -42 refers to the unit connected just above. Multiplier 0 keeps the values as stored.
    input("OPEN/CLOSE heads.bin 0 (BINARY) -1\n" + fixed_record(-42, "0", "", -1) + "\n");
    std::vector<float> a(layer.size()), b(term.size());
    u2drel(a, title, nrow, ncol, 1, in_unit, listing_unit);
    u3drel(b, title, nrow, ncol, nlay, in_unit, listing_unit);
    for (std::size_t k = 0; k < layer.size(); ++k) {
        // The sign is checked separately because -0.0 and +0.0 compare equal.
        EXPECT_EQ(std::signbit(a[k]), std::signbit(layer[k])) << k;
        EXPECT_EQ(a[k], layer[k]) << k;
    }
    EXPECT_EQ(b, term);
}

}  // namespace
}  // namespace readers_test
