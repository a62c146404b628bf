// The shared GIS output set: digit-count width, SEQNUM, ROWCOL, item
// definitions, attribute records, generate-file features, command lines,
// banner and termination line.
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>
#include <string>
#include <string_view>

#include "platform/format.hpp"

#include "converter/geometry/gisout.hpp"
#include "coverage_dir_fixture.hpp"

namespace {

namespace gis = converter::gis;
using gridcov_testing::CoverageTest;

// The width stops at four, so 10000 and 250000 give 4 although they have five and six digits, and
// text sized by it has no room for a fifth digit.
TEST(DigitWidth, StepsAtPowersOfTenAndStopsAtFour) {
    const std::array<std::pair<long, int>, 10> cases{
        {{1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {999, 3}, {1000, 4}, {9999, 4}, {10000, 4}, {250000, 4}}};
    for (const auto& [n, d] : cases) EXPECT_EQ(gis::digit_width(n), d) << n;
}

// Both parts are sized by the grid, not by the cell: the column is filled with zeros to
// digit_width(ncol), the row with blanks to digit_width(nrow). Row 3, column 7 on a 25 x 140 grid
// has widths 2 and 3. Without the fixed column width, cells (1, 11) and (11, 1) would both read
// 111.
TEST(RowCol, ColumnTakesItsFullWidthAndRowIsRightAligned) {
    struct Case {
        int row, col, nrow, ncol;
        const char* text;
    };
    const std::array<Case, 6> cases{{{3, 7, 9, 9, "37"},
                                     {3, 7, 9, 10, "307"},
                                     {3, 7, 25, 140, " 3007"},
                                     {25, 140, 25, 140, "25140"},
                                     {1, 1, 1, 1, "11"},
                                     // Rows beyond the width lose their leading digits.
                                     {12345, 6, 20000, 9, "23456"}}};
    for (const Case& c : cases) EXPECT_EQ(gis::rowcol(c.row, c.col, c.nrow, c.ncol), c.text) << c.row << "," << c.col;
}

// Ties rowcol_number to rowcol: the number, printed in an integer field of the two summed widths,
// must give the same characters as the text. Row 3, column 7 with 140 columns has to be 3007.
TEST(RowCol, IsTheNumberInItsOwnWidthOnGridsUpToFourDigits) {
    // Rows and columns at the steps of the digit-count width, on the
    // largest and smallest grids of each width.
    const std::array<long, 8> sizes{1, 9, 10, 99, 100, 999, 1000, 9999};
    for (long nrow : sizes)
        for (long ncol : sizes) {
            ASSERT_TRUE(gis::rowcol_as_integer(nrow, ncol));
            const int width = gis::digit_width(nrow) + gis::digit_width(ncol);
            const auto f = platform::Format::compile("(I" + std::to_string(width) + ")");
            for (long row : {1L, 9L, 10L, nrow})
                for (long col : {1L, 9L, 10L, ncol}) {
                    // The fixed probes 9 and 10 can lie outside a small grid, such as row 10 when
                    // nrow is 9.
                    if (row > nrow || col > ncol) continue;
                    EXPECT_EQ(platform::format_record(f, gis::rowcol_number(row, col, ncol)),
                              gis::rowcol(row, col, nrow, ncol))
                        << row << "," << col << " of " << nrow << "x" << ncol;
                }
        }
    // One dimension of five digits is enough to refuse the integer form. The text then drops
    // leading digits that the number would keep: row 12345 with column 6 is the text 23456 but the
    // number 123456.
    EXPECT_FALSE(gis::rowcol_as_integer(10000, 9));
    EXPECT_FALSE(gis::rowcol_as_integer(9, 10000));
}

// Follows (row - 1) * ncol + col, so the row count is not needed: with 3 columns, row 2 column 1
// gives 3 + 1 = 4.
TEST(SeqNum, CountsRowByRowFromTheTopLeftCell) {
    EXPECT_EQ(gis::seqnum(1, 1, 3), 1);
    EXPECT_EQ(gis::seqnum(1, 3, 3), 3);
    EXPECT_EQ(gis::seqnum(2, 1, 3), 4);
    EXPECT_EQ(gis::seqnum(2, 3, 3), 6);
}

// The flag picks the form of the name: true pads it with blanks to sixteen characters, false ends
// it at its first blank. The fields after the name keep their widths in both forms.
TEST(ItemDefinition, FullAndCutNamesWithFourteenCommas) {
    const gis::Item row{"ROW", 'I', 2, 2, 0};
    EXPECT_EQ(gis::item_definition_line(row, true), "ROW             , 2, 2,I, 0,,,,,,,,,,");
    EXPECT_EQ(gis::item_definition_line(row, false), "ROW, 2, 2,I, 0,,,,,,,,,,");
    const gis::Item top{"TOPELEV", 'F', 8, 16, 3};
    EXPECT_EQ(gis::item_definition_line(top, true), "TOPELEV         , 8,16,F, 3,,,,,,,,,,");
    const gis::Item two_words{"MY ITEM", 'C', 5, 5, 0};
    EXPECT_EQ(gis::item_definition_line(two_words, false), "MY, 5, 5,C, 0,,,,,,,,,,");
    for (const auto& line : {gis::item_definition_line(row, true), gis::item_definition_line(two_words, false)})
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 14);
}

TEST(UserIdItem, NameUpToFirstBlankAndCutAtSixteen) {
    EXPECT_EQ(gis::user_id_name("grid      "), "grid-id");
    // Thirteen letters plus the three of -id fill sixteen exactly. The seventeen letters of the
    // next case leave no room, and the suffix is lost entirely.
    EXPECT_EQ(gis::user_id_name("abcdefghijkxs trailing"), "abcdefghijkxs-id");
    EXPECT_EQ(gis::user_id_name("abcdefghijklmnopq"), "abcdefghijklmnop");
    const gis::Item id = gis::user_id_item("grid");
    EXPECT_EQ(gis::item_definition_line(id, true), "grid-id         , 4, 5,B, 0,,,,,,,,,,");
}

TEST(AttributeRecord, EveryFieldIsFollowedByAComma) {
    // An integer takes ten columns unless a width is given; a text keeps its own length unless a
    // width pads it on the right. 0.000123 lies below 0.1, where G editing changes to the exponent
    // form.
    const std::string r = gis::AttributeRecord()
                              .i(7)
                              .a("307")
                              .i(-1, 5)
                              .r(12.5, "F16.3")
                              .r(0.000123, "G16.6")
                              .a("ab", 4)
                              .text();
    EXPECT_EQ(r, "         7,307,   -1,          12.500,    0.123000E-03,ab  ,");
}

// A CommaRecord writes what the same format with quoted commas writes,
// value for value: zeros of both signs, rounding at the last digit of
// each field, the widest values and those too wide for their field, and
// statements that run past the format into further records.
TEST(CommaRecord, WritesWhatTheFormatWithCommaLiteralsWrites) {
    const std::array<double, 16> reals{0.0,    -0.0,     0.0005,  -0.0005,  0.0015,     2.5e-4,
                                       9.9995, 99.99995, 1.0e-30, 123456.7, -9.99999e7, 1.0e15,
                                       -1.0e15, 3.4e38,  1.17549435e-38, 65504.0};
    const std::array<long, 5> integers{0, -1, 123456789, 12345678901, -999999999};
    struct Layout {
        const char* format;
        const char* items;  // i integer, r real, each with its comma; j an integer without one
    };
    // The second layout has 13 items for 10 fields. After the tenth, the format returns to its
    // last group, 4(G16.8,','), and the remaining three values go into a second record. The fourth
    // layout needs three records, of 4, 3 and 1 values.
    const std::array<Layout, 4> layouts{{{"(I10,',',2(G16.6,','),F16.3,',',G16.8,',',F20.10,',')", "irrrrr"},
                                         {"(5(I5,','),1(G16.3,','),4(G16.8,','))", "iiiiirrrrrrrr"},
                                         {"(4(G16.8,','),I10)", "rrrrjrr"},
                                         {"(I10,',',3(F16.3,','))", "irrrrrrr"}}};
    for (const Layout& layout : layouts) {
        const auto literal = platform::Format::compile(layout.format);
        const auto comma = gis::comma_record_format(layout.format);
        // Moving the start by one shifts the values along the fields, and the modulo lets both
        // lists wrap. After 16 starts each of the reals has been through each real field.
        for (std::size_t start = 0; start < reals.size(); ++start) {
            platform::FormattedWriter expected(literal);
            gis::CommaRecord got(comma);
            std::size_t r = start, n = start;
            for (const char* item = layout.items; *item; ++item) {
                if (*item == 'r') {
                    const double v = reals[r++ % reals.size()];
                    expected.r(v);
                    got.r(v);
                } else {
                    const long v = integers[n++ % integers.size()];
                    expected.i(v);
                    got.i(v, *item == 'i');
                }
            }
            EXPECT_EQ(got.finish(), expected.finish()) << layout.format << " from value " << start;
        }
    }
}

// CommaFields write what the format with quoted commas writes, for the
// records of the pathline coverage and the vertex lines, over the same
// values and float values of every magnitude; the last field with or
// without its comma.
TEST(CommaFields, WriteWhatTheFormatWithCommaLiteralsWrites) {
    std::vector<double> reals{0.0,    -0.0,     0.0005,  -0.0005,  0.0015,     2.5e-4,
                              9.9995, 99.99995, 1.0e-30, 123456.7, -9.99999e7, 1.0e15,
                              -1.0e15, 3.4e38,  1.17549435e-38, 65504.0, 0.099999995, 9999999.5,
                              99999999.5, 1.0e10, -1.0e-10, 1e100, std::numeric_limits<double>::infinity()};
    // Walks the bit patterns from the smallest normal float to just below infinity. Patterns of
    // positive floats are in numeric order, and this step takes about seven values from each power
    // of two, with changing mantissas.
    for (std::uint32_t b = 0x00800000u; b < 0x7f800000u; b += 0x00123457u) {
        float f;
        std::memcpy(&f, &b, sizeof f);
        reals.push_back(f);
        reals.push_back(-f);
    }
    const std::array<long, 5> integers{0, -1, 123456789, 12345678901, -999999999};
    struct Layout {
        const char* format;
        std::vector<gis::CommaFields::Run> runs;
        bool last_comma;
        const char* items;  // i integer, r real
    };
    // The format, the runs and the items describe one record and have to agree: the counts in runs
    // must add up to the length of items, as 1 + 5 + 6 + 1 + 4 = 17 in the fifth layout.
    const std::vector<Layout> layouts{
        {"(6(G16.6,','),1(G16.3,','))", {{"G16.6", 6}, {"G16.3", 1}}, true, "rrrrrrr"},
        {"(6(I10,','))", {{"I10", 6}}, true, "iiiiii"},
        {"(1(G16.3,','),4(G16.8,','))", {{"G16.3", 1}, {"G16.8", 4}}, true, "rrrrr"},
        {"(4(G16.8,','),I10)", {{"G16.8", 4}, {"I10", 1}}, false, "rrrri"},
        {"(I10,',',5(I5,','),6(G16.6,','),1(G16.3,','),4(G16.8,','))",
         {{"I10", 1}, {"I5", 5}, {"G16.6", 6}, {"G16.3", 1}, {"G16.8", 4}}, true, "iiiiiirrrrrrrrrrr"},
        {"(F20.10,',',F20.10)", {{"F20.10", 2}}, false, "rr"}};
    for (const Layout& layout : layouts) {
        const auto literal = platform::Format::compile(layout.format);
        const gis::CommaFields fields(std::span<const gis::CommaFields::Run>(layout.runs), layout.last_comma);
        for (std::size_t start = 0; start < reals.size(); ++start) {
            platform::FormattedWriter expected(literal);
            gis::CommaLine got(fields);
            std::size_t r = start, n = start;
            for (const char* item = layout.items; *item; ++item) {
                if (*item == 'r') {
                    const double v = reals[r++ % reals.size()];
                    expected.r(v);
                    got.r(v);
                } else {
                    const long v = integers[n++ % integers.size()];
                    expected.i(v);
                    got.i(v);
                }
            }
            // The bracket shows that append_to adds to the string and keeps what is already there.
            std::string text = "[";
            got.append_to(text);
            // The expected record is cut to width() characters, so whatever finish puts after the
            // fields is not compared. The width includes the commas: two F20.10 fields with one
            // comma between them give 41.
            EXPECT_EQ(text, "[" + expected.finish().substr(0, fields.width())) << layout.format << " from " << start;
            EXPECT_EQ(text.size(), fields.width() + 1);
        }
    }
    // A record with fields left out is refused rather than written short.
    const gis::CommaFields two({{"I10", 2}});
    gis::CommaLine short_line(two);
    short_line.i(1);
    std::string text;
    EXPECT_THROW(short_line.append_to(text), std::logic_error);
}

// Kept integer texts are the texts the format engine gives, for numbers
// inside the table (edited once), outside it, negative and too wide.
TEST(IntegerTexts, TextsAsTheFormatWritesThem) {
    // I3.3 asks for at least three digits, so 7 becomes 007. I2 is too narrow for 119, which is
    // below the table size, so a number can overflow its field inside the table too.
    for (const char* descriptor : {"I10", "I5", "I3.3", "I2"}) {
        gis::IntegerTexts texts(descriptor, 120);
        const auto format = platform::Format::compile(std::string("(") + descriptor + ")");
        // 119, 120 and 121 stand around the table size. 7 and 0 return at the end, to be answered
        // from kept texts after numbers outside the table have gone through.
        for (long n : {0L, 1L, 7L, 99L, 119L, 120L, 121L, 1000L, 99999L, 123456L, -1L, -99L, 12345678901L, 7L, 0L}) {
            std::string line = "[";
            texts.append(line, n);
            EXPECT_EQ(line, "[" + platform::format_record(format, n)) << descriptor << " " << n;
        }
    }
}

class GisOutFiles : public CoverageTest {};

TEST_F(GisOutFiles, GenerateFeaturesAndCommandLines) {
    // Both files are open at once and so need different unit numbers. The writers are given the
    // unit alone, so create_new has to succeed before the first write.
    gis::OutputFile gen{"gen.txt", 92};
    gis::OutputFile script{"script.txt", 93};
    ASSERT_EQ(gis::create_new(gen), 0);
    ASSERT_EQ(gis::create_new(script), 0);
    const std::array<gis::Point, 2> line{{{1.5, -2.25}, {3, 4}}};
    gis::write_line_feature(gen.unit, 12, line);
    // The style {11, 10} puts the number in 11 columns and gives the coordinates ten decimals. A
    // point stays on one line and gets no END of its own, unlike lines and polygons.
    gis::write_point(gen.unit, 3, 0.5, 1.0, {11, 10});
    // The caller repeats the first vertex as the last. The writer puts out the three points as
    // given and does not close the ring itself.
    const std::array<gis::Point, 3> ring{{{0, 0}, {1, 0}, {0, 0}}};
    gis::write_polygon(gen.unit, 4, {0.25, 0.125}, ring, gis::grid_style);
    // The same features from the texts of their vertices.
    const std::string a = gis::vertex_text(1.5, -2.25), b = gis::vertex_text(3, 4);
    const std::array<std::string_view, 2> line_texts{{a, b}};
    gis::write_line_feature(gen.unit, 12, line_texts);
    // The decimals are fixed here, when the text is made. Passing grid_style to write_polygon
    // alone would leave these vertices with the default ten decimals instead of five.
    const std::string o = gis::vertex_text(0, 0, gis::grid_style), e = gis::vertex_text(1, 0, gis::grid_style);
    const std::array<std::string_view, 3> ring_texts{{o, e, o}};
    gis::write_polygon(gen.unit, 4, {0.25, 0.125}, ring_texts, gis::grid_style);
    gis::write_end(gen.unit);
    ASSERT_EQ(gis::close(gen), 0);
    EXPECT_EQ(file("gen.txt"),
              "        12\n"
              "        1.5000000000,       -2.2500000000\n"
              "        3.0000000000,        4.0000000000\n"
              "END\n"
              "          3,        0.5000000000,        1.0000000000\n"
              "         4,             0.25000,             0.12500\n"
              "             0.00000,             0.00000\n"
              "             1.00000,             0.00000\n"
              "             0.00000,             0.00000\n"
              "END\n"
              "        12\n"
              "        1.5000000000,       -2.2500000000\n"
              "        3.0000000000,        4.0000000000\n"
              "END\n"
              "         4,             0.25000,             0.12500\n"
              "             0.00000,             0.00000\n"
              "             1.00000,             0.00000\n"
              "             0.00000,             0.00000\n"
              "END\n"
              "END\n");

    // Arguments end at their first blank: the padding of cov goes, and of "items x" only items is
    // left.
    gis::write_command(script.unit, "create", {"cov   "});
    gis::write_command(script.unit, "tables", {"items x", "data"});
    // The last argument is the number of decimals in a field of 20 columns. With five decimals a
    // tolerance of 0.0000015 would print as zero, so small ones need the ten.
    gis::write_clean(script.unit, "cov", 0.0000015, 10);
    gis::write_clean(script.unit, "cov", 0.00004, 5);
    ASSERT_EQ(gis::close(script), 0);
    EXPECT_EQ(file("script.txt"),
              "create cov\n"
              "tables items data\n"
              "clean cov #         0.0000015000         0.0000015000 poly\n"
              "clean cov #              0.00004              0.00004 poly\n");
}

TEST_F(GisOutFiles, CreateNewReplacesAnEarlierFileAndAnEmptyGenerateFileIsOneEnd) {
    // The old text is longer than the new one, so appending or overwriting in place would leave
    // remains of it in the file.
    testing_support::write_file("gen.txt", "old content\n");
    gis::OutputFile gen{"gen.txt", 92};
    ASSERT_EQ(gis::create_new(gen), 0);
    gis::write_end(gen.unit);
    ASSERT_EQ(gis::close(gen), 0);
    EXPECT_EQ(file("gen.txt"), "END\n");
}

TEST_F(GisOutFiles, ItemFileThroughTheFrameworkCutsNames) {
    gis::OutputFile items{"items.txt", 90};
    const std::array<gis::Item, 3> table{{{"PARTICLE", 'I', 10, 10, 0}, {"X COORD", 'F', 8, 16, 3}, {"Z", 'N', 4, 4, 1}}};
    // 2 and 3 are the first and last item to write, counted from 1, so PARTICLE is left out. The
    // call creates and closes the file itself.
    ASSERT_EQ(gis::write_item_file(items, table, 2, 3), 0);
    EXPECT_EQ(file("items.txt"), "X, 8,16,F, 3,,,,,,,,,,\nZ, 4, 4,N, 1,,,,,,,,,,\n");
}

TEST_F(GisOutFiles, BannerAndTerminationLine) {
    gis::write_banner(lu, "PACKAGE", "MODULE");
    gis::write_termination(lu, "Some_Subroutine");
    const std::string rule = std::string(10, ' ') + std::string(85, '-') + "\n";
    const std::string pad(30, ' ');
    EXPECT_EQ(listing(), rule + pad + "PACKAGE\n" + rule + pad + "VERSION 1.00, DECEMBER 2026\n" +
                             std::string(10, ' ') + std::string(85, '*') + "\n" + rule + pad + "MODULE\n" +
                             std::string(10, ' ') + std::string(85, '=') + "\n\n\n\n" +
                             "\n\n Abnormal termination of Some_Subroutine\n");
    // The banner goes to the listing alone and the termination line to both, so the screen holds
    // nothing else.
    EXPECT_EQ(screen.str(), "\n\n Abnormal termination of Some_Subroutine\n");
}

}  // namespace
