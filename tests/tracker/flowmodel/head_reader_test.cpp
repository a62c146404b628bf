// Reading the head file layer by layer, binary and formatted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flowfiles_fixture.hpp"
#include "tracker/flowmodel/result_readers.hpp"

namespace {

using namespace flowfiles_test;
using testing_support::catch_stop;
using testing_support::Framing;
using testing_support::ModelResults;

// What hqdata asks for: "HEAD" left-aligned in 16 characters.
const std::string head_request = "HEAD            ";

// 3 columns, 2 rows; two layers in step (1, 1) and one in step (2, 1).
ModelResults head_model() {
    ModelResults m;
    m.ncol = 3;
    m.nrow = 2;
    m.nlay = 2;
    testing_support::StepResults s1;
    s1.time = {1, 1, 0.5f, 0.5f, 0.5f};
    s1.heads = {{1.5f, 2.25f, -3.0f, 4.0f, 5.125f, 6.0f}, {11.0f, 12.0f, 13.5f, 14.0f, 15.0f, -16.75f}};
    testing_support::StepResults s2;
    s2.time = {1, 2, 2.0f, 12.5f, 2.0f};
    // This step has one layer although nlay is 2, so the file holds three layers and a reader
    // can't count on nlay layers per step.
    s2.heads = {{21.0f, 22.0f, 23.0f, 24.0f, 25.0f, 26.5f}};
    m.steps = {s1, s2};
    return m;
}

struct Layer {
    // The reader has to set iend to 0 or 1; the start value -1 shows up in a test if it doesn't.
    int kstp = 0, kper = 0, nc = 0, nr = 0, layer = 0, iend = -1;
    float pertim = 0, totim = 0;
    std::vector<float> values;
};

Layer next_layer(int unit, int ncol = 3, int nrow = 2, const std::string& text = head_request) {
    Layer l;
    // The fill value is in none of the test files, so a cell the reader leaves alone fails the
    // comparison of values.
    l.values.assign(static_cast<std::size_t>(ncol * nrow), -99.0f);
    tracker::LayerHeader h;
    // The sign of unit picks the form: callers pass -head_unit for a binary file and head_unit for
    // a formatted one.
    tracker::getlay(l.values, h, text, ncol, nrow, unit, listing_unit, l.iend);
    l.kstp = h.kstp, l.kper = h.kper, l.nc = h.nc, l.nr = h.nr, l.layer = h.layer;
    l.pertim = h.pertim, l.totim = h.totim;
    return l;
}

// Reads the whole file of head_model() and checks every layer.
void expect_head_model(int unit) {
    const ModelResults m = head_model();
    const int want_layer[] = {1, 2, 1};
    // These point into the local model m, which lives as long as the loop, so no vector is copied.
    const std::vector<float>* want_values[] = {&m.steps[0].heads[0], &m.steps[0].heads[1], &m.steps[1].heads[0]};
    for (int n = 0; n < 3; ++n) {
        const auto& step = m.steps[n < 2 ? 0 : 1].time;
        Layer l = next_layer(unit);
        EXPECT_EQ(l.iend, 0);
        EXPECT_EQ(l.kstp, step.kstp);
        EXPECT_EQ(l.kper, step.kper);
        EXPECT_FLOAT_EQ(l.pertim, step.pertim);
        EXPECT_FLOAT_EQ(l.totim, step.totim);
        EXPECT_EQ(l.nc, 3);
        EXPECT_EQ(l.nr, 2);
        EXPECT_EQ(l.layer, want_layer[n]);
        // Exact comparison also holds for the formatted file, since the model's values need at
        // most three decimals (5.125, for instance) and its format writes three.
        EXPECT_EQ(l.values, *want_values[n]);
    }
    // The end is asked for twice because reading past it must keep reporting iend 1 and not stop
    // the run.
    EXPECT_EQ(next_layer(unit).iend, 1);
    EXPECT_EQ(next_layer(unit).iend, 1);
}

class BinaryHeads : public FlowFileTest, public ::testing::WithParamInterface<Framing> {};

TEST_P(BinaryHeads, ReadsEveryLayerInOrder) {
    testing_support::write_head_file("heads.bin", head_model(), GetParam());
    open_binary(head_unit, "heads.bin", GetParam());
    expect_head_model(-head_unit);
    // Reading to the end of a good file leaves no message in the listing.
    EXPECT_EQ(listing(), "");
}

INSTANTIATE_TEST_SUITE_P(BothFramings, BinaryHeads, ::testing::Values(Framing::records, Framing::stream),
                         [](const auto& info) {
                             return info.param == Framing::records ? std::string("Records")
                                                                   : std::string("Stream");
                         });

class FormattedHeads : public FlowFileTest {};

TEST_F(FormattedHeads, RowFormatSpanningLines) {
    // Two values a line: each row of three takes two lines.
    testing_support::write_formatted_head_file("heads.txt", head_model(), "(2F10.3)");
    const std::string start =
              "     1    1   5.000000E-01   5.000000E-01             HEAD     3     2     1 (2F10.3)            \n"
              "     1.500     2.250\n"
              "    -3.000\n";
    // Checking the written text first makes sure that the rows really do span lines: the first row
    // puts 1.5 and 2.25 on one line and -3 on the next.
    EXPECT_EQ(testing_support::read_file("heads.txt").substr(0, start.size()), start);
    open_text(head_unit, "heads.txt");
    expect_head_model(head_unit);
    EXPECT_EQ(listing(), "");
}

TEST_F(FormattedHeads, HeaderWithoutFormatWordIsReadFreeFormat) {
    // Each row is one read that may span lines; what a row leaves on its
    // last line is skipped.
    testing_support::write_file("heads.txt",
                                "    1    1  1.0E+00  1.0E+00  head  2  2  1\n"
                                " 1.5\n"
                                " 2.5\n"
                                " 3.5, 4.5 9.9\n");
    open_text(head_unit, "heads.txt");
    Layer l;
    // Running under catch_stop lets an unexpected stop fail with its message and the listing text.
    const auto stop = catch_stop([&] { l = next_layer(head_unit, 2, 2); });
    ASSERT_FALSE(stop.has_value()) << stop->message() << listing();
    EXPECT_EQ(l.iend, 0);
    EXPECT_EQ(l.layer, 1);
    // The first row takes 1.5 and 2.5 from two lines, and the second takes 3.5 and 4.5 from one
    // line, leaving 9.9 unused. The header's lower-case "head" also has to match the request
    // "HEAD".
    EXPECT_EQ(l.values, std::vector<float>({1.5f, 2.5f, 3.5f, 4.5f}));
    // The leftover 9.9 must not be taken for the start of another header.
    EXPECT_EQ(next_layer(head_unit, 2, 2).iend, 1);
}

// Head files that stop the run and the listing text each must leave.
struct HeadStop {
    const char* name;
    // Chooses both the writer of the file and the sign of the unit number given to the reader.
    bool binary;
    std::string text;  // header text written into the file
    int ncol, nrow;    // grid of the file
    std::string listing;
    friend void PrintTo(const HeadStop& c, std::ostream* os) { *os << c.name; }
};

class HeadStops : public FlowFileTest, public ::testing::WithParamInterface<HeadStop> {};

TEST_P(HeadStops, StopWithMessage) {
    const HeadStop& c = GetParam();
    ModelResults m;
    m.ncol = c.ncol;
    m.nrow = c.nrow;
    m.nlay = 1;
    m.head_text = c.text;
    testing_support::StepResults s;
    // The cell values don't matter, because these cases are expected to stop on the header; they
    // only give the layer its proper size.
    s.heads = {std::vector<float>(static_cast<std::size_t>(c.ncol * c.nrow), 1.0f)};
    m.steps = {s};
    if (c.binary) {
        testing_support::write_head_file("heads", m, Framing::records);
        open_binary(head_unit, "heads", Framing::records);
    } else {
        testing_support::write_formatted_head_file("heads", m, "(10F8.2)");
        open_text(head_unit, "heads");
    }
    // next_layer asks for its default grid of 3 columns and 2 rows, so a case with another ncol or
    // nrow is a mismatch, while the drawdown cases differ in their text alone.
    expect_program_stop(catch_stop([&] { next_layer(c.binary ? -head_unit : head_unit); }));
    EXPECT_EQ(listing(), c.listing);
}

const std::string bad_header = " HEAD FILE DOES NOT HAVE VALID HEADER RECORD. STOP.\n";
const std::string bad_dims = " INCONSISTENT DIMENSIONS IN HEAD FILE. STOP.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadStops,
    ::testing::Values(HeadStop{"BinaryDrawdown", true, "        DRAWDOWN", 3, 2, bad_header},
                      HeadStop{"FormattedDrawdown", false, "        DRAWDOWN", 3, 2, bad_header},
                      // The same number of cells in another shape.
                      HeadStop{"BinaryRowsAndColumnsExchanged", true, "            HEAD", 2, 3, bad_dims},
                      HeadStop{"BinaryOtherColumns", true, "            HEAD", 4, 2, bad_dims},
                      HeadStop{"FormattedRowsAndColumnsExchanged", false, "            HEAD", 2, 3, bad_dims}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST_F on this parameterised fixture runs once and must not call GetParam, which has no
// value here.
TEST_F(HeadStops, UnreadableBinaryHeader) {
    // The record holds 4 integers, 16 bytes, where a head header takes 44.
    write_records("heads.bin", {ints({1, 1, 0, 0})});
    open_binary(head_unit, "heads.bin", Framing::records);
    expect_program_stop(catch_stop([&] { next_layer(-head_unit); }));
    EXPECT_EQ(listing(), " ERROR READING HEADER RECORD IN UNFORMATTED HEAD FILE. STOP.\n");
}

TEST_F(HeadStops, UnreadableFormattedHeader) {
    // A binary file given as the formatted head file.
    write_records("heads.bin", {ints({1, 1, 0, 0})});
    open_binary(head_unit, "heads.bin", Framing::records);
    // The positive unit number requests formatted reading although the file is connected as
    // binary, so the message has to name the formatted head file.
    expect_program_stop(catch_stop([&] { next_layer(head_unit); }));
    EXPECT_EQ(listing(), " ERROR READING HEADER RECORD IN FORMATTED HEAD FILE. STOP.\n");
}

TEST_F(HeadStops, FormattedFileEndingAmongRows) {
    // The header promises two rows and the file holds one. An end among the rows stops the run,
    // unlike an end before a header, which is reported through iend.
    testing_support::write_file("heads.txt", "    1    1  1.0  1.0  HEAD  3  2  1 (3F5.1)\n  1.0  2.0  3.0\n");
    open_text(head_unit, "heads.txt");
    expect_program_stop(catch_stop([&] { next_layer(head_unit); }));
    EXPECT_EQ(listing(), " END-OF-FILE ON UNIT  31. STOP.\n");
}

TEST_F(HeadStops, BadNumberInFormattedHeaderStopsInTheWordReader) {
    testing_support::write_file("heads.txt", "    1   1x  1.0  1.0  HEAD  3  2  1 (3F5.1)\n");
    open_text(head_unit, "heads.txt");
    expect_program_stop(catch_stop([&] { next_layer(head_unit); }));
    // The text is searched for and not compared whole, because the message goes on after this part
    // with the offending line.
    EXPECT_NE(listing().find("FILE UNIT  31 : ERROR CONVERTING \"1x\" TO AN INTEGER IN LINE:"), std::string::npos)
        << listing();
}

TEST_F(HeadStops, ShortBinaryLayerIsAnInputError) {
    platform::RecordBuilder header;
    header.i4(1).i4(1).r4(1.0f).r4(1.0f).text("            HEAD", 16).i4(3).i4(2).i4(1);
    // The grid of 3 x 2 needs 6 values and the record has 5. The header is valid, so the failure
    // arises while reading values and gives a non-zero status.
    write_records("heads.bin", {header, reals({1, 2, 3, 4, 5})});
    open_binary(head_unit, "heads.bin", Framing::records);
    expect_input_error(catch_stop([&] { next_layer(-head_unit); }));
}

TEST_F(HeadStops, MalformedFormattedValueIsAnInputError) {
    // Each F5.1 field is five characters wide, so the second field is "  x.y", which is no number.
    // With a single row in the grid, running out of rows can't be the cause of the stop.
    testing_support::write_file("heads.txt", "    1    1  1.0  1.0  HEAD  3  1  1 (3F5.1)\n  1.0  x.y  3.0\n");
    open_text(head_unit, "heads.txt");
    expect_input_error(catch_stop([&] { next_layer(head_unit, 3, 1); }));
}

}  // namespace
