// Allocators and readers of the cell-value tables: heads and drawdowns,
// sensitivities and budget terms, from binary files (searched by header
// text, stress period and time step) and from text files under array
// control records.
#include <array>
#include <string>
#include <vector>

#include "cell_table_model_fixture.hpp"
#include "converter/celltables/coverages.hpp"
#include "support/model_files.hpp"

namespace {

using cellcov_testing::CellTableTest;
using cellcov_testing::contains;
using cellcov_testing::int10;
using cellcov_testing::pad;
using testing_support::BudgetTerm;
using testing_support::Framing;
using testing_support::ModelResults;
using testing_support::StepResults;

// Passed to the readers in slot 14 of the parameters; sensitivity and budget tests expect it in
// the cells of layers that the file does not hold.
constexpr float noflow = 999.0f;

// Layer k of a 2 x 2 grid: values 10 k + cell.
std::vector<float> layer(int k) { return {10.0f * k + 1, 10.0f * k + 2, 10.0f * k + 3, 10.0f * k + 4}; }

// A binary layer-array file of period 2, step 4 with the given layers (and
// a step 1 before it that must not match).
void write_layers(const std::string& path, const std::string& text, int layers) {
    ModelResults m;
    m.ncol = 2;
    m.nrow = 2;
    m.nlay = layers;
    m.head_text = text;
    // Both steps share the period and the header text, so the step number alone tells them apart.
    for (int kstp : {1, 4}) {
        StepResults s;
        s.time.kper = 2;
        s.time.kstp = kstp;
        for (int k = 1; k <= layers; ++k) {
            std::vector<float> v = layer(k);
            // The decoy step holds -1 in each cell, a value that layer() does not give for layers
            // from 1 up, so a reader that takes the wrong step shows in the comparison.
            if (kstp == 1)
                for (float& x : v) x = -1.0f;
            s.heads.push_back(v);
        }
        m.steps.push_back(s);
    }
    testing_support::write_head_file(path, m, Framing::stream);
}

// 16 lines of a coverage parameters file; line 12 carries the label.
std::string params_file(const std::string& label, int lines = 16) {
    // Each line is an integer in 15 columns, a blank and a text, so the label starts in column 17.
    // With lines = 11 the label is never written, which gives a file that ends too early.
    std::string s;
    for (int n = 1; n <= lines; ++n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%15d ", n == 12 ? 2 : 0);
        s += std::string(buf) + (n == 12 ? label : "SLOT") + "\n";
    }
    return s;
}

// Slots count from 0: the table code is in 0, the stress period in 12, the time step in 13. The
// tests pass code 1 for heads, 2 for drawdowns, 16 for sensitivities and 5, 6, 7 or 12 for budget
// terms.
std::vector<float> covpmr(int code, int kper, int kstp) {
    std::vector<float> c(30, 0.0f);
    c[0] = static_cast<float>(code);
    c[12] = static_cast<float>(kper);
    c[13] = static_cast<float>(kstp);
    c[14] = noflow;
    return c;
}

using Allocators = CellTableTest;

// A positive unit stands for a text file, which needs a control file as well; a negative unit
// stands for a binary file. The array takes 2 * 3 * 4 = 24 elements from the start index, so isum
// moves from 31 to 55 and lchead keeps the 31.
TEST_F(Allocators, HeadFilesAreCheckedAndTheArrayReserved) {
    std::int64_t isum = 31, lchead = 0;
    ASSERT_EQ(converter::hedall("heads.txt", 33, "heads.ctl", 34, lu, 100, 2, 3, 4, isum, lchead), 0);
    EXPECT_EQ(lchead, 31);
    EXPECT_EQ(isum, 55);
    const std::string list = listing();
    // File names are right-aligned in 30 columns: 21 blanks and the 9 characters of heads.txt.
    EXPECT_TRUE(contains(list, std::string(10, ' ') + "  " + pad("CELL-BY-CELL HEAD FILE [ASCII FORMAT]", 48) +
                                   std::string(21, ' ') + "heads.txt\n" + std::string(10, ' ') + "  " +
                                   pad("U2DREL CONTROL FILE FOR HEADS", 48) + std::string(21, ' ') + "heads.ctl\n"));
    EXPECT_TRUE(contains(list, std::string(10, ' ') + std::string(15, ' ') + "ELEMENTS IN COMMON BLOCK ARRAY USED" +
                                   std::string(28, ' ') + "24\n"));
    EXPECT_TRUE(contains(list, std::string(30, ' ') + "          CELL-BY-CELL HEAD PACKAGE\n"));
    // Success is reported in the listing alone.
    EXPECT_EQ(screen(), "");
}

TEST_F(Allocators, MissingFilesAndASmallArrayFail) {
    struct Case {
        int unit, control_unit;
        std::int64_t lenx;
        std::string message;
    };
    // In order: no file at all, a text file without a control file, and a binary file whose array
    // is one element too long. That array would end at 31 + 24 - 1 = 54, past a limit of 53.
    const std::array<Case, 3> cases{{
        {0, 0, 100, std::string(10, ' ') + "  " + pad("NEED CELL-BY-CELL HEAD/DRAWDOWN FILE", 48)},
        {33, 0, 100, std::string(10, ' ') + "  " + pad("NEED U2DREL CONTROL FILE FOR READING", 48)},
        {-33, 0, 53, " Cell array must be dimensioned larger ISUM         54 > LENX         53"},
    }};
    for (const Case& c : cases) {
        // Set afresh for each case, because the 54 in the third message holds only for a start at
        // 31.
        std::int64_t isum = 31, lchead = 0;
        EXPECT_EQ(converter::hedall("ddn.txt", c.unit, "", c.control_unit, lu, c.lenx, 2, 3, 4, isum, lchead), 1);
        EXPECT_TRUE(contains(screen(), c.message)) << c.message;
        EXPECT_TRUE(contains(screen(), "\n\n Abnormal termination of Hedall_Subroutine\n"));
    }
    EXPECT_TRUE(contains(listing(), "    ***CELL ARRAY MUST BE DIMENSIONED LARGER*** ISUM         54 > LENX         53\n"));
}

TEST_F(Allocators, LongFileNamesShowTheirFirstThirtyOfTheLastFortyEight) {
    const std::string name = std::string(20, 'a') + std::string(20, 'b') + std::string(20, 'c');  // 60 characters
    std::int64_t isum = 31, lchead = 0;
    // The name ends at the first blank, so " rest" is dropped. The last 48 of the 60 characters
    // are 8 a, 20 b and 20 c, and the first 30 of those are 8 a, 20 b and 2 c.
    ASSERT_EQ(converter::hedall(name + " rest", -30, "", 0, lu, 100, 1, 1, 1, isum, lchead), 0);
    EXPECT_TRUE(contains(listing(), pad("CELL-BY-CELL HEAD FILE [BINARY FORMAT]", 48) + std::string(8, 'a') +
                                        std::string(20, 'b') + "cc\n"));
}

TEST_F(Allocators, SensitivityTextsAndExactFillAccepted) {
    std::int64_t isum = 31, lcbudt = 0;
    // Elements 31 to 54 fill the array to its last place. The limit itself is accepted; one less
    // fails, as the head allocator shows with 53.
    EXPECT_EQ(converter::senall("sens.bin", -40, "", 0, lu, 54, 2, 3, 4, isum, lcbudt), 0);
    EXPECT_EQ(lcbudt, 31);
    // Room is plentiful here, so the missing file is the only reason to fail.
    EXPECT_EQ(converter::senall("", 0, "", 0, lu, 1000, 1, 1, 1, isum, lcbudt), 1);
    EXPECT_TRUE(contains(screen(), "NEED CELL-BY-CELL SENSITIVITY FILE"));
    EXPECT_TRUE(contains(screen(), " Abnormal termination of Senall_Subroutine\n"));
    EXPECT_TRUE(contains(listing(), "CELL-BY-CELL SENSITIVITY FILE [BINARY FORMAT]"));
}

TEST_F(Allocators, BudgetIndexListingAndOverflow) {
    std::int64_t isum = 31, lcbudt = 0;
    // No file is involved: the budget allocator reserves space and lists the index.
    EXPECT_EQ(converter::budall(lu, 54, 2, 3, 4, isum, lcbudt), 0);
    EXPECT_EQ(lcbudt, 31);
    // The first call left isum at 55. One more cell would occupy element 55, one past the limit of
    // 54.
    EXPECT_EQ(converter::budall(lu, 54, 1, 1, 1, isum, lcbudt), 1);
    EXPECT_EQ(isum, 56);  // advanced although it failed
    EXPECT_TRUE(contains(screen(), "\n\n Cell array must be dimensioned larger ISUM         55 > LENX         54\n"
                                   "\n\n Abnormal termination of Budall_Subroutine\n"));
    const std::string list = listing();
    EXPECT_TRUE(contains(list, "1" + std::string(38, ' ') + "COMMON BLOCK INDEX LISTING\n"));
    // These numbers come from the first call, which succeeded: 24 cells starting at 31.
    EXPECT_TRUE(contains(list, std::string(10, ' ') + pad("MAXIMUM NUMBER OF CELL BUDGET TERMS", 47) +
                                   std::string(10, ' ') + "             24 NRCL\n"));
    EXPECT_TRUE(contains(list, std::string(10, ' ') + pad("STARTING ARRAY INDEX FOR BUDGET TERMS", 47) +
                                   std::string(10, ' ') + "             31 LCBUDT\n"));
}

using HeadReader = CellTableTest;

TEST_F(HeadReader, BinaryFileLoadsTheLayersOfThePeriodAndStep) {
    // The header text is 16 characters with the name at its right end, and the reader has to find
    // it in that form.
    write_layers("heads.bin", "            HEAD", 3);
    std::vector<float> head(12, 0.0f);
    auto c = covpmr(1, 2, 4);
    ASSERT_EQ(converter::hedrp1(lu, "heads.bin", -30, "", 0, {.nlay = 3, .nrow = 2, .ncol = 2}, c, head), 0);
    // Layers follow each other in the array, so layer k starts at (k - 1) * 4. Layer 3 puts 31 to
    // 34 at indexes 8 to 11.
    for (int k = 1; k <= 3; ++k)
        for (int n = 0; n < 4; ++n) EXPECT_EQ(head[static_cast<std::size_t>((k - 1) * 4 + n)], layer(k)[static_cast<std::size_t>(n)]);
    // The screen shows the unit without its sign, while the listing below keeps the -30 that was
    // passed.
    EXPECT_TRUE(contains(screen(), "      .Reading head cell_by_cell head terms \n"
                                   "      ..reading unformatted cell_by_cell head terms \n"
                                   "      ..recorded in file heads.bin\n"
                                   "      ..on unit         30\n"));
    EXPECT_TRUE(contains(listing(), "      .....loaded cell_by_cell terms \n \n\n\n" + std::string(11, ' ') +
                                        "            HEAD FOR          3 LAYERS \n  READING BINARY ON UNIT  -30\n"));
}

TEST_F(HeadReader, TooFewOrTooManyLayersFail) {
    write_layers("ddn.bin", "        DRAWDOWN", 3);
    // Code 2 makes the same reader speak of drawdowns in its messages, where code 1 gives heads.
    auto c = covpmr(2, 2, 4);
    std::vector<float> head(16, 0.0f);
    // The file has three layers and the model four. Heads and drawdowns fail on a missing layer,
    // unlike sensitivities and budget terms, which fill it with the no-flow value and return 0.
    EXPECT_EQ(converter::hedrp1(lu, "ddn.bin", -30, "", 0, {.nlay = 4, .nrow = 2, .ncol = 2}, c, head), 1);
    EXPECT_TRUE(contains(screen(), "      ....Warning:Did not find cell_by_cell drawdown terms for every layer\n"
                                   "      .        or for proper stress period or time step\n"
                                   "      .  in file ddn.bin\n\n\n"
                                   " Abnormal Termination of Hedrp1_Subroutine\n"));
    std::vector<float> two(8, 0.0f);
    // Now the file has one layer more than the model. The array holds 8 values, so the third layer
    // has no place in it and the call has to fail.
    EXPECT_EQ(converter::hedrp1(lu, "ddn.bin", -30, "", 0, {.nlay = 2, .nrow = 2, .ncol = 2}, c, two), 1);
    EXPECT_TRUE(contains(screen(), "      ....Did not find cell_by_cell drawdown terms in file ddn.bin\n"));
    // An empty name with unit 0 stands for no file, which has a message of its own.
    EXPECT_EQ(converter::hedrp1(lu, "", 0, "", 0, {.nlay = 2, .nrow = 2, .ncol = 2}, c, two), 1);
    EXPECT_TRUE(contains(screen(), "      ..No file containing cell_by_cell drawdown terms specified in KORVELIN name file\n"));
}

TEST_F(HeadReader, TextFileReadsEachLayerUnderItsControlRecord) {
    // One record for each layer, both reading on from unit 33. The factor 1.0 leaves 1 to 4 as
    // they are, and 2.0 turns 5, 6, 7, 8 into 10, 12, 14, 16.
    testing_support::write_file("heads.ctl", "EXTERNAL 33 1.0 (FREE) -1\nEXTERNAL 33 2.0 (FREE) -1\n");
    testing_support::write_file("heads.txt", "1 2\n3 4\n5 6\n7 8\n");
    auto c = covpmr(1, 1, 1);
    std::vector<float> head(8, 0.0f);
    ASSERT_EQ(converter::hedrp1(lu, "heads.txt", 33, "heads.ctl", 34, {.nlay = 2, .nrow = 2, .ncol = 2}, c, head), 0);
    EXPECT_EQ(head, (std::vector<float>{1, 2, 3, 4, 10, 12, 14, 16}));
    EXPECT_TRUE(contains(screen(), "      ..reading text formatted cell_by_cell head terms \n"
                                   "      ....recorded in file heads.txt\n"
                                   "      ....on unit         33\n"
                                   "      ..using control lines \n"
                                   "      ....recorded in file heads.ctl\n"));
    // Both units have to be free again after a successful read, since the next call uses unit 33
    // once more.
    EXPECT_FALSE(platform::units().is_connected(33));
    EXPECT_FALSE(platform::units().is_connected(34));

    // The data file is still there; only the control file is missing, and without it the layout of
    // a text file is unknown.
    EXPECT_EQ(converter::hedrp1(lu, "heads.txt", 33, "", 0, {.nlay = 2, .nrow = 2, .ncol = 2}, c, head), 1);
    EXPECT_TRUE(contains(screen(), "      ..Can not read text formatted cell_by_cell head terms \n"
                                   "      ....recorded in file heads.txt\n"
                                   "      ....on unit         33\n"
                                   "      ..Need file containing U2DREL control lines for format of cell-by-cell head file\n"));
    // The listing sets two dots before "recorded" where the screen has four, so the two texts
    // cannot share one expected string.
    EXPECT_TRUE(contains(listing(), "      ..using control lines \n      ..recorded in file heads.ctl\n"));
}

using SensitivityReader = CellTableTest;

TEST_F(SensitivityReader, LabelIsTenCharactersOfLineTwelveAndMissingLayersKeepTheNoFlowHead) {
    // The name is longer than 10 characters: only PARAM_A1XY is searched.
    testing_support::write_file("cov.par", params_file("PARAM_A1XYZ  label"));
    // The ten characters searched are filled with blanks to the 16 of a header text. The file has
    // two layers for a model of three.
    write_layers("sens.bin", "PARAM_A1XY      ", 2);
    auto c = covpmr(16, 2, 4);
    std::vector<float> values(12, 0.0f);
    ASSERT_EQ(converter::senrp1(lu, "sens.bin", -40, "", 0, "cov.par", {.nlay = 3, .nrow = 2, .ncol = 2}, c,
                                values), 0);
    // Layer 1 lies at indexes 0 to 3 and has to come from the file. Layer 3 lies at 8 to 11, is
    // missing there and gets the no-flow value in place of the zeros passed in.
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(values[static_cast<std::size_t>(n)], layer(1)[static_cast<std::size_t>(n)]);
        EXPECT_EQ(values[static_cast<std::size_t>(8 + n)], noflow);
    }
    // The opening message shows the ten searched characters in a field of 16, hence the run of
    // blanks before "terms".
    EXPECT_TRUE(contains(screen(), "      .Reading sensitivities cell_by_cell PARAM_A1XY       terms \n"));
    // The warning shows the whole first word of the label, eleven characters, and not the ten that
    // are searched.
    EXPECT_TRUE(contains(screen(), "      ....Warning:Did not find cell_by_cell PARAM_A1XYZ terms for every layer\n"));
    // A partial result counts as success, so the termination line must not appear.
    EXPECT_FALSE(contains(screen(), "Abnormal"));
    EXPECT_TRUE(contains(listing(), " BUFFER " + pad("              2 PARAM_A1XYZ  label", 180) + "\n"));
}

TEST_F(SensitivityReader, ElevenLinesOrNoMatchFail) {
    // The file stops one line before the label, so there is no name to search for.
    testing_support::write_file("short.par", params_file("PARAM_A1", 11));
    auto c = covpmr(16, 2, 4);
    std::vector<float> values(4, 0.0f);
    // No sens.bin exists in the directory at this point; the message names it all the same.
    EXPECT_EQ(converter::senrp1(lu, "sens.bin", -40, "", 0, "short.par", {.nlay = 1, .nrow = 2, .ncol = 2}, c,
                                values), 1);
    EXPECT_TRUE(contains(screen(), "\n\n Unable to read values for head terms from file sens.bin\n"));
    EXPECT_TRUE(contains(screen(), "\n\n Abnormal Termination of Senrp1_Subroutine\n"));
    // The early return must not leave unit 60 connected.
    EXPECT_FALSE(platform::units().is_connected(60));

    // This parameters file is complete, but its label does not occur in the sensitivity file, so
    // the search itself comes back empty. With no layer found the call fails, whereas some layers
    // found would give only a warning.
    testing_support::write_file("cov.par", params_file("OTHER"));
    write_layers("sens.bin", "PARAM_A1        ", 1);
    EXPECT_EQ(converter::senrp1(lu, "sens.bin", -40, "", 0, "cov.par", {.nlay = 1, .nrow = 2, .ncol = 2}, c,
                                values), 1);
    EXPECT_TRUE(contains(screen(), "      ....Did not find cell_by_cell OTHER terms in file sens.bin\n"));
    EXPECT_TRUE(contains(listing(), " Unable to read header line for head terms from file sens.bin\n"));
}

using BudgetReader = CellTableTest;

// A budget file of period 1, step 1 with the RIVER LEAKAGE term over the
// given layers of a 2 x 2 grid.
void write_budget(const std::string& path, int layers, const std::string& text = "   RIVER LEAKAGE") {
    ModelResults m;
    m.ncol = 2;
    m.nrow = 2;
    m.nlay = layers;
    StepResults s;
    BudgetTerm other;
    other.text = "   CONSTANT HEAD";
    // The term written first holds -5 in each cell. A reader that takes the first term and does
    // not search by text would load these values, which layer() does not give.
    other.values.assign(static_cast<std::size_t>(4 * layers), -5.0f);
    BudgetTerm river;
    river.text = text;
    // The layers go into one vector, layer after layer, which is the order in which the tests
    // expect them back.
    for (int k = 1; k <= layers; ++k)
        for (float v : layer(k)) river.values.push_back(v);
    s.budget = {other, river};
    m.steps.push_back(s);
    testing_support::write_budget_file(path, m, Framing::stream);
}

TEST_F(BudgetReader, BinaryTermOfAllLayersOrFewerWithAWarning) {
    testing_support::write_file("cov.par", params_file("   RIVER LEAKAGE label"));
    write_budget("budget.bin", 2);
    // Slot 11 stays 0 here, which gives the "2-D array" text on the screen.
    auto c = covpmr(5, 1, 1);
    std::vector<float> values(8, 0.0f);
    ASSERT_EQ(converter::budrp1(lu, "budget.bin", -50, "", 0, "cov.par", {.nlay = 2, .nrow = 2, .ncol = 2}, c,
                                values), 0);
    // The file holds CONSTANT HEAD before this term, so the values also show that the reader
    // passed over it.
    EXPECT_EQ(values, (std::vector<float>{11, 12, 13, 14, 21, 22, 23, 24}));
    EXPECT_TRUE(contains(screen(), "      .Reading cell-by-cell terms for Budget Package \n"
                                   "      ..Reading Cell-By-Cell    RIVER LEAKAGE Terms \n"
                                   "      .. for Grundel stress period          1\n"
                                   "      .. for Grundel time step          1\n"
                                   "      .. for a 2-D array\n"
                                   "      ....for unformatted cell_by_cell flow terms \n"
                                   "      ....recorded in file budget.bin\n"
                                   "      ....on unit         50\n"));

    std::vector<float> three(12, 0.0f);
    // Rows and columns agree and only the third layer is missing. The call returns 0, and indexes
    // 8 to 11 hold the no-flow value.
    EXPECT_EQ(converter::budrp1(lu, "budget.bin", -50, "", 0, "cov.par", {.nlay = 3, .nrow = 2, .ncol = 2}, c,
                                three), 0);
    for (int n = 8; n < 12; ++n) EXPECT_EQ(three[static_cast<std::size_t>(n)], noflow);
    EXPECT_TRUE(contains(screen(), "      ....Warning:Did not find cell_by_cell    RIVER LEAKAGE terms for every layer\n"));
    // The budget reader lists the unit without its sign, while the head reader lists -30 for a
    // binary file.
    EXPECT_TRUE(contains(listing(), std::string(11, ' ') + "   RIVER LEAKAGE FOR ALL LAYERS \n  READING BINARY ON UNIT   50\n"));
}

TEST_F(BudgetReader, BinaryTermOfAnotherGridFailsBeforeAValueIsLoaded) {
    // The 2 x 2 file in a model of 3 rows: both of its layers would fit.
    testing_support::write_file("cov.par", params_file("   RIVER LEAKAGE label"));
    write_budget("budget.bin", 2);
    auto c = covpmr(5, 1, 1);
    // Two layers of 3 x 2 cells make 12 places, and the file brings 8 values. The size alone would
    // not reveal the mismatch; the header has to be compared with the model.
    std::vector<float> values(12, 0.0f);
    EXPECT_EQ(converter::budrp1(lu, "budget.bin", -50, "", 0, "cov.par", {.nlay = 2, .nrow = 3, .ncol = 2}, c,
                                values), 1);
    // The zeros passed in are gone: the array is filled with the no-flow value even though the
    // call fails, and no value of the file follows.
    EXPECT_EQ(values, std::vector<float>(12, noflow));
    // One string covers the whole sequence, so the order counts: the grid message first, then the
    // term that was not found, then the end of the reader.
    EXPECT_TRUE(contains(screen(), "\nHeader information names another grid: NCOL 2, NROW 2, NLAY 2 in the file;"
                                   " NCOL 2, NROW 3, NLAY 2 in the model\n"
                                   "Abnormal Termination of Ubudsv_Subroutine\n"
                                   "      ....Did not find cell_by_cell    RIVER LEAKAGE terms in file budget.bin\n\n\n"
                                   " Abnormal Termination of Budrp1_Subroutine\n"));
}

// The stream flow out term carries the header "STREAM FLOW OUT " in the
// flow model's budget files.  Line 12 as the menus write it finds it, and so
// does the spelling "  STREAM FLOWOUT" of parameters files written before.
TEST_F(BudgetReader, StreamFlowOutIsFoundUnderBothSpellingsOfLineTwelve) {
    // Both this text and the older spelling are 16 characters long, as many as the reader takes
    // from the label.
    write_budget("budget.bin", 2, "STREAM FLOW OUT ");
    for (const char* label : {"STREAM FLOW OUT  label", "  STREAM FLOWOUT label"}) {
        SCOPED_TRACE(label);
        testing_support::write_file("cov.par", params_file(label));
        auto c = covpmr(12, 1, 1);
        std::vector<float> values(8, 0.0f);
        ASSERT_EQ(converter::budrp1(lu, "budget.bin", -50, "", 0, "cov.par", {.nlay = 2, .nrow = 2, .ncol = 2}, c,
                                    values), 0)
            << screen();
        EXPECT_EQ(values, (std::vector<float>{11, 12, 13, 14, 21, 22, 23, 24}));
        // One of the two blanks ends the 16-character text and the other stands before "Terms".
        EXPECT_TRUE(contains(screen(), "      ..Reading Cell-By-Cell STREAM FLOW OUT  Terms \n"));
    }
    // Any other label is searched as written.
    testing_support::write_file("cov.par", params_file("   STREAM FLOWOUT"));
    // A third leading blank shifts the label, so its first 16 characters are "   STREAM FLOWOU".
    // That is neither of the two accepted spellings, and the search fails.
    auto c = covpmr(12, 1, 1);
    std::vector<float> values(8, 0.0f);
    EXPECT_EQ(converter::budrp1(lu, "budget.bin", -50, "", 0, "cov.par", {.nlay = 2, .nrow = 2, .ncol = 2}, c,
                                values), 1);
}

TEST_F(BudgetReader, FailuresEndWithTheTerminationLine) {
    write_budget("budget.bin", 1);
    auto c = covpmr(7, 1, 1);
    std::vector<float> values(4, 0.0f);
    struct Case {
        std::string params;
        std::string budget;
        int unit, control_unit;
        std::string message;
    };
    const std::array<Case, 4> cases{{
        {params_file("        WELLS   ", 11), "budget.bin", -50, 0,
         "\n\n Unable to read values for flow terms from file budget.bin\n"},
        {params_file("           WELLS"), "budget.bin", -50, 0,
         "      ....Did not find cell_by_cell            WELLS terms in file budget.bin\n"},
        {params_file("           WELLS"), "", 0, 0, "      ....No file containing cell_by_cell terms specified in NAME file\n"},
        {params_file("           WELLS"), "budget.txt", 51, 0,
         "      ....Can not read text formatted cell_by_cell flow terms \n"
         "      ....recorded in file budget.txt\n"
         "      ....on unit         51\n"
         "      ....Need file containing U3DREL control lines for format of cell-by-cell flow file\n"},
    }};
    for (const Case& k : cases) {
        testing_support::write_file("cov.par", k.params);
        EXPECT_EQ(converter::budrp1(lu, k.budget, k.unit, "", k.control_unit, "cov.par",
                                    {.nlay = 1, .nrow = 2, .ncol = 2}, c, values),
                  1);
        EXPECT_TRUE(contains(screen(), k.message)) << k.message;
        // The screen still holds the text of earlier cases, each with its own termination line.
        // Searching from this case's message onward ties the line to the case.
        EXPECT_TRUE(contains(screen().substr(screen().find(k.message)), "\n\n Abnormal Termination of Budrp1_Subroutine\n"))
            << k.message;
        // Unit 99 has to be free after each failure, or the next case would start with it still
        // connected.
        EXPECT_FALSE(platform::units().is_connected(99));
    }
}

TEST_F(BudgetReader, TextTermUnderOneControlRecord) {
    testing_support::write_file("cov.par", params_file("        RECHARGE"));
    // The record has fixed columns: unit 51 in 1 to 10, the factor 2.0 in 11 to 20, the format in
    // 21 to 40 and -1 in 41 to 50.
    testing_support::write_file("budget.ctl", "        51       2.0" + pad("(2F5.0)", 20) + "        -1\n");
    // The format (2F5.0) reads two fields of five columns from each line. Multiplied by 2.0, the
    // values 1 to 4 become 2, 4, 6, 8.
    testing_support::write_file("budget.txt", "    1    2\n    3    4\n");
    auto c = covpmr(6, 1, 1);
    // A 3 in this slot gives the "3-D array" text, and one control record then covers the whole
    // term.
    c[11] = 3;
    std::vector<float> values(4, 0.0f);
    ASSERT_EQ(converter::budrp1(lu, "budget.txt", 51, "budget.ctl", 52, "cov.par", {.nlay = 1, .nrow = 2, .ncol = 2}, c,
                                values), 0);
    EXPECT_EQ(values, (std::vector<float>{2, 4, 6, 8}));
    EXPECT_TRUE(contains(screen(), "      .. for a 3-D array\n      ....for text formatted cell_by_cell flow terms \n"
                                   "      ....recorded in file budget.txt\n      ....on unit         51\n"
                                   "      ....Using control lines \n      ....recorded in file budget.ctl\n"));
    EXPECT_FALSE(platform::units().is_connected(51));
    EXPECT_FALSE(platform::units().is_connected(52));
}

}  // namespace
