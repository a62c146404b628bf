// Listing echo of layer arrays: every real and integer print layout, the
// column-number ruler and the strip printer, compared byte for byte with
// hand-checked text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "arrayio/listing.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"

namespace {

using testing_support::read_file;

constexpr int listing_unit = 21;

// A 3-column, 2-row layer whose values exercise rounding, negative values,
// zero, the exponent form of the general layouts and fields too narrow for
// a value.
const std::vector<float> small_layer{3.14159f, -27.4f, 1234.567f, 0.0123f, 0.0f, -0.6f};
const std::vector<std::int32_t> small_int_layer{7, -3, 12, 0, 123456, -45};

class ListingTest : public testing_support::TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        platform::OpenRequest req;
        req.name = "listing.txt";
        req.status = platform::Status::replace;
        platform::units().open(listing_unit, req);
    }
    // Closes the listing and returns what was written to it.
    std::string listing() {
        platform::units().close(listing_unit);
        return read_file("listing.txt");
    }
    static std::string expected(const char* name) { return read_file(std::string(PK_TEST_DATA) + "/" + name); }
};

TEST_F(ListingTest, EveryRealCodeOfALayerWithoutTitle) {
    for (int code = 1; code <= 18; ++code)
        arrayio::ulaprw(small_layer, "            HEAD", 4, 5, 3, 2, 0, code, listing_unit);
    EXPECT_EQ(listing(), expected("real_codes.txt"));
}

// Codes outside 1 to 18 print as code 12, whose echo is the twelfth block
// of five lines in real_codes.txt.
TEST_F(ListingTest, CodesOutsideTheTablePrintAsCode12) {
    for (int code : {0, 19, -1, 1000})
        arrayio::ulaprw(small_layer, "            HEAD", 0, 0, 3, 2, 0, code, listing_unit);
    const std::string all = expected("real_codes.txt");
    std::size_t begin = 0;
    for (int line = 0; line < 11 * 5; ++line) begin = all.find('\n', begin) + 1;
    std::size_t end = begin;
    for (int line = 0; line < 5; ++line) end = all.find('\n', end) + 1;
    const std::string code12 = all.substr(begin, end - begin);
    ASSERT_EQ(code12.substr(0, 3), " \n ");
    EXPECT_EQ(listing(), code12 + code12 + code12 + code12);
}

TEST_F(ListingTest, TitleLinesForALayerAndACrossSection) {
    arrayio::ulaprw(small_layer, "            HEAD", 2, 3, 3, 2, 1, 12, listing_unit);
    arrayio::ulaprw(small_layer, "    TOP LAYER ELEVATIONS", 2, 3, 3, 2, -1, 12, listing_unit);
    EXPECT_EQ(listing(), expected("real_titles.txt"));
}

TEST_F(ListingTest, WideRowsContinueOnFurtherLinesWithTheirRuler) {
    std::vector<float> v;
    for (int j = 1; j <= 25; ++j) v.push_back(static_cast<float>(j));
    for (int j = 1; j <= 25; ++j) v.push_back(100.0f * static_cast<float>(j));
    arrayio::ulaprw(v, "            HEAD", 0, 0, 25, 2, 0, 1, listing_unit);
    EXPECT_EQ(listing(), expected("real_wide_code1.txt"));
}

TEST_F(ListingTest, EveryIntegerCode) {
    for (int code = 1; code <= 9; ++code)
        arrayio::print_int_layer(small_int_layer, 3, 2, code, listing_unit);
    EXPECT_EQ(listing(), expected("int_codes.txt"));
}

TEST_F(ListingTest, IntegerCodesOutsideTheTable) {
    arrayio::print_int_layer(small_int_layer, 3, 2, -1, listing_unit);  // nothing
    arrayio::print_int_layer(small_int_layer, 3, 2, 0, listing_unit);
    arrayio::print_int_layer(small_int_layer, 3, 2, 10, listing_unit);
    // Code 6: ruler of 4 leading spaces and slots of 12, values I11.
    const std::string code6 = " \n" + std::string(1 + 4 + 11, ' ') + "1" + std::string(11, ' ') + "2" +
                              std::string(11, ' ') + "3\n" + " " + std::string(40, '.') + "\n" +
                              "0  1 " + " " + std::string(10, ' ') + "7" + " " + std::string(9, ' ') + "-3" +
                              " " + std::string(9, ' ') + "12\n" +
                              "0  2 " + " " + std::string(10, ' ') + "0" + " " + std::string(5, ' ') + "123456" +
                              " " + std::string(8, ' ') + "-45\n";
    EXPECT_EQ(listing(), code6 + code6);
}

TEST_F(ListingTest, IntegerCode8TakesFifteenThenTenValuesALine) {
    std::vector<std::int32_t> v;
    for (int j = 1; j <= 40; ++j) v.push_back(j);
    arrayio::print_int_layer(v, 40, 1, 8, listing_unit);
    EXPECT_EQ(listing(), expected("int_code8_wide.txt"));
}

TEST_F(ListingTest, RulerEdgeCases) {
    // Wider than 130 columns: no label lines, 130 dots.
    arrayio::ucolno(1, 20, 0, 20, 7, listing_unit);
    // Column numbers of 1000 and more, right-aligned in their slots.
    arrayio::ucolno(998, 1001, 3, 10, 7, listing_unit);
    // A number wider than its slot keeps its last digits.
    arrayio::ucolno(1009, 1011, 4, 60, 2, listing_unit);
    // Labels from a first label other than 1, in two groups.
    arrayio::ucolno(7, 9, 1, 2, 3, listing_unit);
    EXPECT_EQ(listing(),
              " \n"
              " " + std::string(130, '.') + "\n"
              " \n"
              "        998    999   1000   1001\n"
              " " + std::string(31, '.') + "\n"
              " \n"
              "     091011\n"
              " " + std::string(10, '.') + "\n"
              " \n"
              "    7  8\n"
              "    9\n"
              " " + std::string(7, '.') + "\n");
}

TEST_F(ListingTest, StripsOfColumnsEachWithTitleAndRuler) {
    // 12 columns with code 1 (11 columns a strip): two strips.
    std::vector<float> v;
    for (int j = 1; j <= 12; ++j) v.push_back(static_cast<float>(j));
    arrayio::ulaprs(v, "        DRAWDOWN", 1, 2, 12, 1, 3, 1, listing_unit);
    const std::string title =
        "1 " "        DRAWDOWN" " IN LAYER  3 AT END OF TIME STEP  1 IN STRESS PERIOD  2\n"
        "  " + std::string(71, '-') + "\n";
    std::string ruler1 = " ";
    for (int j = 1; j <= 11; ++j) ruler1 += std::string(9, ' ') + (j < 10 ? " " : "") + std::to_string(j);
    const std::string expected_text =
        title + " \n" + ruler1 + "\n " + std::string(121, '.') + "\n" +
        "0  1    1.00       2.00       3.00       4.00       5.00       6.00       7.00       8.00       9.00  "
        "     10.0       11.0    \n" +
        title + " \n" + std::string(1 + 9, ' ') + "12\n" + " " + std::string(11, '.') + "\n" + "0  1    12.0    \n";
    EXPECT_EQ(listing(), expected_text);
}

TEST_F(ListingTest, StripWidthsAndRulersByCode) {
    // One column is enough to see each code's ruler and single-line layout.
    const std::vector<float> v{2.5f};
    arrayio::ulaprs(v, "", 0, 0, 1, 1, 0, 2, listing_unit);   // 9 a strip, label width 14
    arrayio::ulaprs(v, "", 0, 0, 1, 1, 0, 5, listing_unit);   // 15, width 8, 3 spaces
    arrayio::ulaprs(v, "", 0, 0, 1, 1, 0, 9, listing_unit);   // 20, width 6, 3 spaces
    arrayio::ulaprs(v, "", 0, 0, 1, 1, 0, 12, listing_unit);  // 10, width 12
    arrayio::ulaprs(v, "", 0, 0, 1, 1, 0, 15, listing_unit);  // 10, width 7, 3 spaces
    const auto sp = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
    const auto dots = [](int n) {
        std::string s = " ";
        s.append(static_cast<std::size_t>(n), '.');
        s += '\n';
        return s;
    };
    EXPECT_EQ(listing(),
              " \n" + sp(1 + 13) + "1\n" + dots(14) + "0  1    2.50000    \n" +  //
              " \n" + sp(1 + 3 + 7) + "1\n" + dots(11) + "0  1    2.500\n" +    //
              " \n" + sp(1 + 3 + 5) + "1\n" + dots(9) + "0  1   2.50\n" +       //
              " \n" + sp(1 + 11) + "1\n" + dots(12) + "0  1    2.500    \n" +   //
              " \n" + sp(1 + 3 + 6) + "1\n" + dots(10) + "0  1    2.50\n");
}

TEST_F(ListingTest, LayerSmallerThanItsSizesStops) {
    const std::vector<float> v{1.0f, 2.0f};
    EXPECT_TRUE(testing_support::catch_stop([&] { arrayio::ulaprw(v, "", 0, 0, 3, 2, 0, 1, listing_unit); }));
    const std::vector<std::int32_t> iv{1, 2};
    EXPECT_TRUE(testing_support::catch_stop([&] { arrayio::print_int_layer(iv, 3, 2, 1, listing_unit); }));
}

}  // namespace
