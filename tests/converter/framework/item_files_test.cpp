// Item-definition files and the coordinate routines of the creators.
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "converter/framework/item_files.hpp"
#include "converter_fixture.hpp"

namespace {

using converter::chrstr;
using converter::item_files;
using converter::local_coordinates;
using converter::rotate;
using testing_support::read_file;
using testing_support::write_file;

// Checks the writer of item-definition files and three small helpers for coordinates and text
// positions. The fixture holds five parallel arrays in which one index describes one item, and
// item_files turns a range of them into records of name, width, output width, type and decimals.
// The helpers touch neither files nor screen, so their tests use plain TEST and look at the
// variables passed in for results.
class ItemFilesTest : public converter_testing::ConverterTest {
protected:
    std::array<int, 5> decimals = {0, 0, 3, 0, 5};
    std::array<std::string_view, 5> names = {"START", "ID", "VALUE", "SIXTEENCHARSNAME", "WIDE ITEM"};
    std::array<int, 5> output = {10, 4, 12, 8, 100};
    std::array<std::string_view, 5> types = {"I", "B", "F", "C", "N"};
    std::array<int, 5> widths = {10, 4, 12, 16, 100};
};

TEST_F(ItemFilesTest, WritesOneRecordPerItemOfTheRange) {
    std::string name = "start.def";
    int unit = 96;
    // The range counts from 1 and includes both ends, so 3 to 5 takes array indices 2 to 4. In the
    // records, WIDE ITEM is cut at its blank and its widths of 100 do not fit two characters,
    // which gives asterisks.
    ASSERT_EQ(item_files(name, unit, 3, 5, 5, decimals, names, output, types, widths), 0);
    EXPECT_EQ(read_file("start.def"),
              "VALUE,12,12,F, 3,,,,,,,,,,\n"
              "SIXTEENCHARSNAME,16, 8,C, 0,,,,,,,,,,\n"
              "WIDE,**,**,N, 5,,,,,,,,,,\n");
    // The unit is released before the return, which lets the next call use 96 again.
    EXPECT_FALSE(platform::units().is_connected(96));

    ASSERT_EQ(item_files(name, unit, 1, 2, 5, decimals, names, output, types, widths), 0);
    EXPECT_EQ(read_file("start.def"),
              "START,10,10,I, 0,,,,,,,,,,\n"
              "ID, 4, 4,B, 0,,,,,,,,,,\n");
    // The existing file was deleted first: nothing was asked.
    EXPECT_EQ(screen.str(), "");
}

TEST_F(ItemFilesTest, RangeOutsideTheItemsFails) {
    std::string name = "x.def";
    int unit = 96;
    // One range starts below item 1, the other ends at 6 with five items.
    for (auto [first, last] : {std::pair{0, 2}, std::pair{4, 6}}) {
        screen.str("");
        EXPECT_EQ(item_files(name, unit, first, last, 5, decimals, names, output, types, widths), 1);
        EXPECT_EQ(screen.str(), "\n\n Abnormal termination of Item_Files_Subroutine\n");
    }
    // A bad range is refused before the file is created.
    EXPECT_FALSE(std::filesystem::exists("x.def"));
}

TEST_F(ItemFilesTest, FileServiceFailureFails) {
    std::filesystem::create_directory("dir.def");
    std::string name = "dir.def";
    int unit = 96;
    // The failed deletion stops the routine, so its message comes first and the routine's own
    // follows.
    EXPECT_EQ(item_files(name, unit, 1, 1, 5, decimals, names, output, types, widths), 1);
    EXPECT_EQ(screen.str(), "\n\n Abnormal Termination of Delete_File_Subroutine\n"
                            "\n\n Abnormal termination of Item_Files_Subroutine\n");
}

// The results are fractions of the cell, xl from its west face and yl from its south face,
// although rows are numbered from the north. delx holds the three column widths followed by the
// two row heights.
TEST(LocalCoordinates, FacesAndInteriorPoints) {
    // DELR 10 20 30, DELC 4 6: YL = 10; row 1 spans y 6..10, row 2 y 0..6.
    const std::vector<float> delx = {10, 20, 30, 4, 6};
    struct Case {
        int j, i;
        float x, y, xl, yl;
    };
    const Case cases[] = {
        {1, 1, 0.0f, 10.0f, 0.0f, 1.0f},    // west face of column 1, north edge
        {1, 1, 10.0f, 6.0f, 1.0f, 0.0f},    // east face, south face of row 1
        {2, 2, 15.0f, 3.0f, 0.25f, 0.5f},   // (15-10)/20, (10 + 3 - 10)/6
        {3, 2, 60.0f, 0.0f, 1.0f, 0.0f},    // east and south edges of the grid
        {3, 1, 45.0f, 7.0f, 0.5f, 0.25f},   // (45-30)/30, (4 + 7 - 10)/4
    };
    for (const Case& c : cases) {
        // Starting at -1, outside the expected 0 to 1, shows up a result that was not set.
        float xl = -1, yl = -1;
        local_coordinates(3, 2, delx, c.j, c.i, c.x, c.y, 10.0f, xl, yl);
        EXPECT_NEAR(xl, c.xl, 1e-6) << c.j << "," << c.i;
        EXPECT_NEAR(yl, c.yl, 1e-6) << c.j << "," << c.i;
    }
    float xl = 0, yl = 0;
    // Column 4 of 3, then row 0: indices start at 1 and are checked at both ends.
    EXPECT_THROW(local_coordinates(3, 2, delx, 4, 1, 0, 0, 10, xl, yl), std::out_of_range);
    EXPECT_THROW(local_coordinates(3, 2, delx, 1, 0, 0, 0, 10, xl, yl), std::out_of_range);
}

TEST(Rotate, TurnsCounterClockwiseAboutTheOrigin) {
    struct Case {
        float angle, x, y, rx, ry;
    };
    // 0.01745329 rad per degree is a little under pi/180: 90 degrees turn
    // by 1.5707961 rad, so (1, 0) goes to (2.3e-7, 1) within 1e-6.
    const Case cases[] = {
        {90.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {180.0f, 2.0f, 1.0f, -2.0f, -1.0f},
        {-90.0f, 0.0f, 3.0f, 3.0f, 0.0f},
        {45.0f, 1.0f, 1.0f, 0.0f, std::sqrt(2.0f)},
        {30.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        rotate(c.angle, x, y);
        // The shortened constant turns 180 degrees about 4.5e-7 rad short, which moves y of the
        // point (2, 1) by about 9e-7; the tolerance leaves room for that and for float rounding.
        EXPECT_NEAR(x, c.rx, 2e-6) << c.angle;
        EXPECT_NEAR(y, c.ry, 2e-6) << c.angle;
    }
    float x = -0.0f, y = 0.0f;
    rotate(90.0f, x, y);
    EXPECT_EQ(x, 0.0f);
    // Negative zero compares equal to zero, so the check above cannot see the sign. A bare x cos -
    // y sin could keep it for this input.
    EXPECT_FALSE(std::signbit(x));
}

// The position counts from 1: the last 3 of the 6 letters of abcdef start at 6 - 3 + 1 = 4. Asking
// for 9 gives 1, not a position before the word. Without a blank to end the word the result is
// also 1, where the same sum for noblank would give 5.
TEST(Chrstr, StartOfTheLastCharactersOfTheFirstWord) {
    int k = 0;
    chrstr("abcdef tail", 3, k);
    EXPECT_EQ(k, 4);
    chrstr("abcdef tail", 6, k);
    EXPECT_EQ(k, 1);
    chrstr("abcdef tail", 9, k);
    EXPECT_EQ(k, 1);
    chrstr("noblank", 3, k);
    EXPECT_EQ(k, 1);
}

}  // namespace
