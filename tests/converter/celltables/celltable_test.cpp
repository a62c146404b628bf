// What the cell-value table writers share: bed codes, profile cells, the
// item definitions by orientation, records that span lines, the checks of
// the orientation and selection, and the command script with the copy of
// the cross-section script.
#include <array>
#include <string>
#include <vector>

#include "cell_table_model_fixture.hpp"
#include "converter/celltables/celltable.hpp"
#include "platform/stop.hpp"

namespace {

namespace ct = converter::celltables;
using cellcov_testing::CellTableTest;
using cellcov_testing::fixed;
using cellcov_testing::int10;
using cellcov_testing::item;

TEST(BedCode, AddsNinetyNineHundredOrNineThousandByLayerCount) {
    struct Case {
        int k, nlay, code;
    };
    // The number of layers picks the offset, not the layer itself: layer 2 gives 92 of 3, 902 of
    // 12 and 9002 of 100. A grid of 9 layers still adds 90 and one of 99 still adds 900. From
    // layer 1000 on the code has five digits, as 9000 + 1000 = 10000.
    const std::array<Case, 6> cases{{{2, 3, 92}, {9, 9, 99}, {2, 12, 902}, {99, 99, 999}, {2, 100, 9002}, {1000, 1200, 10000}}};
    for (const Case& c : cases) EXPECT_EQ(ct::bed_code(c.k, c.nlay), c.code) << c.k << " of " << c.nlay;
}

TEST(ProfileCells, RowColumnAndPathOrder) {
    const std::vector<std::int32_t> rwcl{3, 2, 1, 1, 2, 2, 0, 0};  // (column, row) pairs
    using Cells = std::vector<std::pair<int, int>>;
    // Puts the row first, the reverse of the order in rwcl, so the path pair 3, 2 has to appear as
    // {2, 3}.
    auto as_pairs = [](const std::vector<ct::Cell>& cells) {
        Cells out;
        for (const ct::Cell& c : cells) out.emplace_back(c.row, c.column);
        return out;
    };
    // The grid has 2 rows and 3 columns. Orientation 1 walks along the selected row and 2 down the
    // selected column.
    EXPECT_EQ(as_pairs(ct::profile_cells({1, 2}, 2, 3, rwcl)), (Cells{{2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(as_pairs(ct::profile_cells({2, 3}, 2, 3, rwcl)), (Cells{{1, 3}, {2, 3}}));
    // For a path the selection is the number of pairs to take from the front of rwcl, kept in path
    // order and not sorted.
    EXPECT_EQ(as_pairs(ct::profile_cells({3, 3}, 2, 3, rwcl)), (Cells{{2, 3}, {1, 1}, {2, 2}}));
    // Orientation 0 is a map view, which has no profile cells.
    EXPECT_TRUE(ct::profile_cells({0, 0}, 2, 3, rwcl).empty());
}

TEST(CheckView, SelectionsOutsideTheGridStopTheRun) {
    // Four pairs, one for each cell of a 2 x 2 layer. The second lies in column 4, outside that
    // grid.
    const std::vector<std::int32_t> rwcl{1, 1, 4, 1, 0, 0, 0, 0};
    struct Case {
        ct::View view;
        bool stops;
    };
    // The grid is 2 x 2 x 2, so for rows (1), columns (2) and layers (4) a selection of 2 passes
    // and 3 stops. For a path (3) the selection counts cells, and a bad cell matters only once the
    // count reaches it: 1 passes and 2 stops. Orientation 5 accepts even -4, while 7 and -1 are
    // refused as orientations.
    const std::array<Case, 14> cases{{{{0, 0}, false},
                                      {{1, 2}, false},
                                      {{1, 3}, true},
                                      {{1, 0}, true},
                                      {{2, 2}, false},
                                      {{2, 3}, true},
                                      {{3, 1}, false},
                                      {{3, 2}, true},  // the second path cell lies in column 4
                                      {{3, 5}, true},  // more cells than the grid has
                                      {{4, 2}, false},
                                      {{4, 3}, true},
                                      {{5, -4}, false},
                                      {{7, 0}, true},
                                      {{-1, 0}, true}}};
    for (const Case& c : cases) {
        // The stop comes back as a value here, so one test can go through cases that would end a
        // real run.
        const auto stop = testing_support::catch_stop([&] { ct::check_view(c.view, 2, 2, 2, rwcl); });
        EXPECT_EQ(stop.has_value(), c.stops) << c.view.o << " " << c.view.s;
        if (stop) {
            // A stop has to carry a nonzero status, so that whatever started the run can tell it
            // failed.
            EXPECT_NE(stop->status(), 0);
        }
    }
}

TEST(CheckView, EmptyGridsAndMissingParametersStopTheRun) {
    const std::vector<std::int32_t> rwcl(8, 0);
    // Each triple has one bad dimension. The map view {0, 0} passes on a proper grid, so the
    // dimension is the cause of the stop.
    for (const auto& [nlay, nrow, ncol] : {std::array<int, 3>{0, 2, 2}, {2, 0, 2}, {2, 2, -1}})
        EXPECT_TRUE(testing_support::catch_stop([&] { ct::check_view({0, 0}, nlay, nrow, ncol, rwcl); }).has_value());
    const std::vector<float> fifteen(15, 0.0f);
    EXPECT_TRUE(testing_support::catch_stop([&] { ct::need_parameters(fifteen); }).has_value());
    const std::vector<float> thirty(30, 0.0f);
    EXPECT_FALSE(testing_support::catch_stop([&] { ct::need_parameters(thirty); }).has_value());
}

TEST(IntOf, TruncatesAndHoldsTheIntegerRange) {
    EXPECT_EQ(ct::int_of(2.9f), 2);
    // Truncation goes toward zero; rounding down would give -3.
    EXPECT_EQ(ct::int_of(-2.9f), -2);
    // In C++ a plain cast of a float outside the int range is undefined, so int_of has to hold
    // such values at the nearest end of the range.
    EXPECT_EQ(ct::int_of(1.0e20f), 2147483647);
    // Written as a difference because 2147483648 does not fit an int literal.
    EXPECT_EQ(ct::int_of(-1.0e20f), -2147483647 - 1);
}

TEST(TableItems, MapViewWidthsFollowTheGrid) {
    // NROW = 9, NCOL = 12: SEQNUM and ROWCOL width 3, ROW 1, COLUMN 2.
    std::string lines;
    // The 9 * 12 = 108 cells need three digits for SEQNUM, and ROWCOL joins one row digit and two
    // column digits. LAYER has width 2 because there are 12 layers.
    for (const auto& it : ct::table_items({6, 0}, "grid", 12, 9, 12, "HEDTRM", 3))
        lines += converter::gis::item_definition_line(it, true) + "\n";
    EXPECT_EQ(lines, item("SEQNUM", 3, 3, 'I', 0) + item("ROWCOL", 3, 3, 'C', 0) + item("ROW", 1, 1, 'I', 0) +
                         item("COLUMN", 2, 2, 'I', 0) + item("LAYER", 2, 2, 'I', 0) + item("IBOUND", 10, 10, 'I', 0) +
                         item("HEDTRM", 8, 16, 'F', 3));
}

TEST(TableItems, LayerItemsProfileItemsAndFourDigitLayers) {
    auto names = [](const std::vector<converter::gis::Item>& items) {
        std::vector<std::string> n;
        for (const auto& it : items) n.push_back(it.name);
        return n;
    };
    const auto all = ct::table_items({0, 0}, "grid", 1000, 2, 2, "X", 6);
    // Four leading items and one for each of the 1000 layers. Layer n is therefore at index n + 3,
    // and LAYER_1000 is the last at 1003.
    ASSERT_EQ(all.size(), 1004u);
    EXPECT_EQ(all[4].name, "LAYER_1");
    EXPECT_EQ(all[1002].name, "LAYER_999");
    EXPECT_EQ(all[1003].name, "LAYER_1000");
    EXPECT_EQ(all[1003].decimals, 6);
    // Orientation 4 keeps a single layer item, named after the selected layer, in place of one for
    // each layer.
    EXPECT_EQ(names(ct::table_items({4, 7}, "grid", 9, 2, 2, "X", 6)),
              (std::vector<std::string>{"SEQNUM", "ROWCOL", "ROW", "COLUMN", "LAYER_7"}));
    EXPECT_EQ(names(ct::table_items({5, 2}, "grid", 9, 2, 2, "BUDTRM", 6)),
              (std::vector<std::string>{"SEQNUM", "ROWCOL", "ROW", "COLUMN", "IBOUND", "BUDTRM"}));
    // The grid name ends at its first blank, so the key item is gridxs-id. A profile table has
    // only this key and the value.
    const auto profile = ct::table_items({2, 1}, "gridxs two", 9, 2, 2, "HEDTRM", 3);
    std::string lines;
    for (const auto& it : profile) lines += converter::gis::item_definition_line(it, true) + "\n";
    EXPECT_EQ(lines, item("gridxs-id", 4, 5, 'B', 0) + item("HEDTRM", 8, 16, 'F', 3));
}

using Records = CellTableTest;

TEST_F(Records, TwoHundredValuesALineAndTheRestOnTheNext) {
    platform::OpenRequest rq;
    rq.name = "rec.txt";
    rq.status = platform::Status::replace;
    platform::units().open(92, rq);
    std::vector<float> values(250);
    // Multiples of 0.5 are exact in binary, so three decimals show them without rounding.
    for (int k = 0; k < 250; ++k) values[static_cast<std::size_t>(k)] = static_cast<float>(k + 1) * 0.5f;
    // The sequence number is (3 - 1) * 140 + 7 = 287. In ROWCOL the column is filled with zeros to
    // the three digits of 140, which makes 3007, right-aligned in the 2 + 3 digits of the grid.
    ct::write_map_record(92, 3, 7, 25, 140, {}, values);
    const float two[] = {1.25f, -2.0f};
    // On a 9 x 9 grid ROWCOL needs two digits, so row 1 and column 2 give 12. The integers 4 and 5
    // go between the column and the values.
    ct::write_map_record(92, 1, 2, 9, 9, {4, 5}, two);
    ct::write_profile_record(92, 12, two);
    ct::write_profile_record(92, 13, two, "F16.6");
    platform::units().close(92);

    std::string first = int10(287) + ", 3007," + int10(3) + "," + int10(7) + ",";
    for (int k = 1; k <= 200; ++k) first += fixed(k * 0.5, 16, 3) + ",";
    std::string second;
    for (int k = 201; k <= 250; ++k) second += fixed(k * 0.5, 16, 3) + ",";
    // The 50 values left over go on a line of their own without repeating the key fields, and each
    // value is followed by a comma, the last one too.
    EXPECT_EQ(file("rec.txt"), first + "\n" + second + "\n" + int10(2) + ",12," + int10(1) + "," + int10(2) + "," +
                                   int10(4) + "," + int10(5) + "," + fixed(1.25, 16, 3) + "," + fixed(-2, 16, 3) +
                                   ",\n" + int10(12) + "," + fixed(1.25, 16, 3) + "," + fixed(-2, 16, 3) + ",\n" +
                                   int10(13) + "," + fixed(1.25, 16, 6) + "," + fixed(-2, 16, 6) + ",\n");
}

// Records whose ROWCOL, ROW and COLUMN come from the texts of the run are
// those edited field by field: at the steps of the digit-count width, on
// the largest grid where they apply and on one beyond it.
TEST_F(Records, TextsOfTheRunGiveTheSameRecords) {
    struct Case {
        int row, column, nrow, ncol;
    };
    const std::array<Case, 8> cases{{{3, 7, 25, 140},
                                     {1, 1, 1, 1},
                                     {9, 10, 9, 10},
                                     {10, 9, 99, 100},
                                     {100, 1000, 999, 1000},
                                     {9999, 1, 9999, 9999},
                                     {1, 9999, 9999, 9999},
                                     {12345, 6, 20000, 9}}};
    const float two[] = {1.25f, -2.0f};
    for (const Case& c : cases) {
        for (const char* name : {"plain.txt", "texts.txt"}) {
            platform::OpenRequest rq;
            rq.name = name;
            rq.status = platform::Status::replace;
            platform::units().open(92, rq);
            ct::MapTexts texts(3, c.nrow, c.ncol);
            // Without a MapTexts the writer edits each field itself, which gives the reference
            // file for the comparison.
            ct::MapTexts* use = std::string(name) == "texts.txt" ? &texts : nullptr;
            // Twice, so that the second record takes the texts kept.
            for (int k = 0; k < 2; ++k) {
                ct::write_map_record(92, c.row, c.column, c.nrow, c.ncol, {}, two, "F16.3", use);
                ct::write_map_record(92, c.row, c.column, c.nrow, c.ncol, {4, -5}, two, "F16.3", use);
            }
            platform::units().close(92);
        }
        EXPECT_EQ(file("texts.txt"), file("plain.txt")) << c.row << "," << c.column << " of " << c.nrow << "x"
                                                        << c.ncol;
        // The listing fields are I10 as well. The -1 and 0 lie outside the range of rows and
        // columns and still have to come out right.
        EXPECT_EQ(ct::MapTexts(1, c.nrow, c.ncol).listing_fields({c.row, c.column, -1, 0}),
                  int10(c.row) + int10(c.column) + int10(-1) + int10(0));
    }
}

using CommandScript = CellTableTest;

TEST_F(CommandScript, MapViewTablesLineLeavesArccrsAlone) {
    testing_support::write_file("arccrs", "create gridxs\n");
    // Each entry is a file name and its unit, in the order items, data, command script.
    ct::TableFiles files{{"headitems", 91}, {"headitem", 92}, {"arccmd", 93}};
    // In a map view the data file takes the first word of the grid name, and that name then
    // appears in the tables line.
    ct::rename_for_map_view(files.data, {0, 0}, "grid rest");
    EXPECT_EQ(files.data.name, "grid");
    ASSERT_EQ(ct::write_command_script(files, {0, 0}, "grid rest"), 0);
    EXPECT_EQ(file("arccmd"), "tables headitems grid\n");
    EXPECT_EQ(file("arccrs"), "create gridxs\n");
}

TEST_F(CommandScript, ProfileCopiesArccrsAs128CharacterLinesAndDeletesIt) {
    const std::string long_line(140, 'x');
    // Three lines that each meet the fixed length in another way: one shorter, one of 140
    // characters and one empty.
    testing_support::write_file("arccrs", "create gridxs\n" + long_line + "\n\n");
    ct::TableFiles files{{"budgetitems", 91}, {"budgetitem", 92}, {"arccmd", 93}};
    ct::rename_for_map_view(files.data, {1, 1}, "gridxs");
    // A profile keeps the data file name, since the coverage already uses the name gridxs.
    EXPECT_EQ(files.data.name, "budgetitem");
    ASSERT_EQ(ct::write_command_script(files, {1, 1}, "gridxs"), 0);
    // Lines are filled or cut to 128 characters, and the empty one becomes 128 blanks. The copy
    // stands before the added commands, so gridxs is created before joinitem refers to it.
    EXPECT_EQ(file("arccmd"), cellcov_testing::pad("create gridxs", 128) + "\n" + std::string(128, 'x') + "\n" +
                                  std::string(128, ' ') + "\n" + "tables budgetitems budgetitem kill\n" +
                                  "joinitem gridxs.pat budgetitem gridxs.pat gridxs-id thick linear\n");
    EXPECT_FALSE(std::filesystem::exists("arccrs"));
}

TEST_F(CommandScript, MissingArccrsWithABlankAnswerFails) {
    // The fresh directory has no arccrs, so an answer is read from the keyboard; the blank line
    // ends the attempt with a return value of 1.
    std::istringstream keyboard("\n");
    platform::units().attach_keyboard(&keyboard);
    ct::TableFiles files{{"budgetitems", 91}, {"budgetitem", 92}, {"arccmd", 93}};
    EXPECT_EQ(ct::write_command_script(files, {2, 1}, "gridxs"), 1);
    // The stream is local to this test and has to be detached before it goes out of scope. EXPECT
    // above lets this line run even when the check fails.
    platform::units().attach_keyboard(nullptr);
}

}  // namespace
