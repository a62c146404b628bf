// u3drel on constant and text sources: the fixed-column record, row formats
// over every row of every layer, and the per-layer echo.
#include "arrayio/readers.hpp"
#include "readers_fixture.hpp"

namespace readers_test {
namespace {

using arrayio::u3drel;
using testing_support::catch_stop;
using testing_support::read_file;

const std::string indent30(30, ' ');

TEST_F(ReadersTest, LayersConstantLine) {
    input(fixed_record(0, "1.5", "(FREE)", 3) + "\nNEXT\n");
    std::vector<float> a(12, -1.0f);
    u3drel(a, title, 2, 3, 2, in_unit, listing_unit);
    for (float v : a) EXPECT_EQ(v, 1.5f);
    EXPECT_EQ(listing(), "0" + std::string(52, ' ') + title + " =   1.500000     FOR   2 LAYERS\n");
    EXPECT_EQ(next_input_line(), "NEXT");
}

TEST_F(ReadersTest, LayersRowFormatEveryRowFromANewLine) {
    // Row format (2F5.1) for three columns: every row takes two lines, and
    // what is left on a row's last line (99.0) is skipped.
    input(fixed_record(10, "2.0", "(2F5.1)", -1) + "\n" + read_file(std::string(PK_TEST_DATA) + "/two_layers_rows.txt"));
    std::vector<float> a(12);
    u3drel(a, title, 2, 3, 2, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}));
    EXPECT_EQ(next_input_line(), "NEXT");
    EXPECT_EQ(listing(), "0\n\n\n" + indent30 + title + " FOR   2 LAYERS WILL BE READ ON UNIT 10 USING FORMAT: " +
                             pad("(2F5.1)", 20) + "\n" + indent30 + std::string(96, '-') + "\n");
}

TEST_F(ReadersTest, LayersEchoEachLayerWithItsNumber) {
    input(fixed_record(10, "0", "(2F4.1)", 3) + "\n 1.0 2.0\n 3.5-4.0\n");
    std::vector<float> a(4);
    u3drel(a, title, 1, 2, 2, in_unit, listing_unit);
    EXPECT_EQ(a, (std::vector<float>{1.0f, 2.0f, 3.5f, -4.0f}));
    auto layer_echo = [](int k, const std::string& row) {
        return "1     TOP LAYER EL IN LAYER  " + std::to_string(k) +
               " AT END OF TIME STEP  0 IN STRESS PERIOD  0\n  " + std::string(71, '-') + "\n" +
               " \n"
               "           1       2\n"
               " " + std::string(19, '.') + "\n" + row + "\n";
    };
    EXPECT_EQ(listing(), "0\n\n\n" + indent30 + title + " FOR   2 LAYERS WILL BE READ ON UNIT 10 USING FORMAT: " +
                             pad("(2F4.1)", 20) + "\n" + indent30 + std::string(96, '-') + "\n" +
                             layer_echo(1, "0  1      1.0     2.0") + layer_echo(2, "0  1      3.5    -4.0"));
}

TEST_F(ReadersTest, LayersRejectKeywordRecordsAndFreeFormat) {
    // Neither is a fixed-column record with a usable format: the input layer
    // ends the run (no message of the reader's own).
    for (const std::string& record : {std::string("CONSTANT 1.0"), fixed_record(10, "1.0", "(FREE)", -1)}) {
        SCOPED_TRACE(record);
        input(record + "\n1 2 3\n4 5 6\n");
        std::vector<float> a(6);
        auto stop = catch_stop([&] { u3drel(a, title, 2, 3, 1, in_unit, listing_unit); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_NE(stop->status(), 0);
        platform::units().close(in_unit);
    }
}

}  // namespace
}  // namespace readers_test
