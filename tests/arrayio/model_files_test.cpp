// The test fixture writer of whole model result files.
#include "support/model_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_bytes.hpp"
#include "support/test_support.hpp"

namespace {

using expected_bytes::file_of;
using expected_bytes::Rec;
using testing_support::BudgetTerm;
using testing_support::Framing;
using testing_support::ModelResults;
using testing_support::read_file;

// 2 columns, 1 row, 2 layers, two time steps of stress period 1.
ModelResults two_step_model() {
    ModelResults m;
    m.ncol = 2;
    m.nrow = 1;
    m.nlay = 2;
    for (int step = 1; step <= 2; ++step) {
        testing_support::StepResults s;
        // Both times grow by 5.0 a step while the last field stays 5.0. The budget test expects
        // that constant 5.0 ahead of the two times in the second header.
        s.time = {step, 1, 5.0f * static_cast<float>(step), 5.0f * static_cast<float>(step), 5.0f};
        // The factor gives step 2 twice the heads of step 1 (20, 22, 40 and 42), so a record taken
        // from the wrong step changes the bytes. RECHARGE and ET SEGMENTS are not scaled and
        // repeat in both steps.
        const auto f = static_cast<float>(step);
        s.heads = {{10.0f * f, 11.0f * f}, {20.0f * f, 21.0f * f}};
        BudgetTerm full{"FLOW RIGHT FACE ", BudgetTerm::Kind::full, {1 * f, 2 * f, 3 * f, 4 * f}, {}, {}};
        BudgetTerm c1{"         STORAGE", BudgetTerm::Kind::compact1, {-1 * f, -2 * f, -3 * f, -4 * f}, {}, {}};
        // The entry names column 2, row 1, layer 2. With 2 cells a layer that is cell (2 - 1) * 2
        // + 2 = 4, the number the budget test expects.
        BudgetTerm l2{"           WELLS", BudgetTerm::Kind::list2, {}, {}, {{2, 1, 2, -7.5f * f}}};
        // One layer number per column: column 1 takes layer 2 (0.3) and column 2 takes layer 1
        // (0.2), so copying a whole layer would give wrong values.
        BudgetTerm t3{"        RECHARGE", BudgetTerm::Kind::layers3, {0.1f, 0.2f, 0.3f, 0.4f}, {2, 1}, {}};
        // Values for both layers are given, but this kind puts just layer 1 in the file: 0.7 and
        // 0.8 must not appear there.
        BudgetTerm t4{"     ET SEGMENTS", BudgetTerm::Kind::layer1_4, {0.5f, 0.6f, 0.7f, 0.8f}, {}, {}};
        s.budget = {full, c1, l2, t3, t4};
        m.steps.push_back(s);
    }
    return m;
}

class ModelFilesTest : public testing_support::TempDirTest {};

TEST_F(ModelFilesTest, HeadFileInBothFramings) {
    const ModelResults m = two_step_model();
    std::vector<Rec> expected;
    for (int step = 1; step <= 2; ++step) {
        const auto f = static_cast<float>(step);
        const float t = 5.0f * f;
        for (int lay = 1; lay <= 2; ++lay) {
            expected.push_back(Rec().i4(step).i4(1).r4(t).r4(t).text("            HEAD").i4(2).i4(1).i4(lay));
            expected.push_back(Rec().r4s({10.0f * static_cast<float>(lay) * f,
                                          (10.0f * static_cast<float>(lay) + 1.0f) * f}));
        }
    }
    // One list of expected records serves both files; the flag to file_of adds the length markers
    // or leaves them out.
    testing_support::write_head_file("heads.bin", m, Framing::records);
    testing_support::write_head_file("heads.raw", m, Framing::stream);
    EXPECT_EQ(read_file("heads.bin"), file_of(expected, true));
    EXPECT_EQ(read_file("heads.raw"), file_of(expected, false));
}

TEST_F(ModelFilesTest, BudgetFileWithEveryKindOfTerm) {
    const ModelResults m = two_step_model();
    std::vector<Rec> expected;
    for (int step = 1; step <= 2; ++step) {
        const auto f = static_cast<float>(step);
        const float t = 5.0f * f;
        // A positive layer count means the values follow at once. The compact kinds pass -2
        // instead, and a second header comes next.
        auto header = [&](const char* text, int nlay) {
            return Rec().i4(step).i4(1).text(text).i4(2).i4(1).i4(nlay);
        };
        auto second = [&](int type) { return Rec().i4(type).r4(5.0f).r4(t).r4(t); };
        expected.push_back(header("FLOW RIGHT FACE ", 2));
        expected.push_back(Rec().r4s({1 * f, 2 * f, 3 * f, 4 * f}));
        expected.push_back(header("         STORAGE", -2));
        expected.push_back(second(1));
        expected.push_back(Rec().r4s({-1 * f, -2 * f, -3 * f, -4 * f}));
        expected.push_back(header("           WELLS", -2));
        expected.push_back(second(2));
        // The number of list entries has a record of its own ahead of the entries.
        expected.push_back(Rec().i4(1));
        expected.push_back(Rec().i4(4).r4(-7.5f * f));  // column 2, layer 2 of a 2 x 1 grid
        expected.push_back(header("        RECHARGE", -2));
        expected.push_back(second(3));
        // The layer numbers go out before the values picked with them.
        expected.push_back(Rec().i4(2).i4(1));
        expected.push_back(Rec().r4s({0.3f, 0.2f}));
        expected.push_back(header("     ET SEGMENTS", -2));
        expected.push_back(second(4));
        expected.push_back(Rec().r4s({0.5f, 0.6f}));
    }
    testing_support::write_budget_file("budget.bin", m, Framing::records);
    testing_support::write_budget_file("budget.raw", m, Framing::stream);
    EXPECT_EQ(read_file("budget.bin"), file_of(expected, true));
    EXPECT_EQ(read_file("budget.raw"), file_of(expected, false));
}

TEST_F(ModelFilesTest, FormattedHeadFile) {
    ModelResults m = two_step_model();
    // With one step left, the expected text is a header line and a row line for each of the two
    // layers.
    m.steps.resize(1);
    testing_support::write_formatted_head_file("heads.txt", m, "(2F6.1)");
    EXPECT_EQ(read_file("heads.txt"),
              "     1    1   5.000000E+00   5.000000E+00             HEAD     2     1     1 (2F6.1)             \n"
              "  10.0  11.0\n"
              "     1    1   5.000000E+00   5.000000E+00             HEAD     2     1     2 (2F6.1)             \n"
              "  20.0  21.0\n");
    // Passing false drops the header lines; the row format still shapes the values.
    testing_support::write_formatted_head_file("rows.txt", m, "(2F6.1)", false);
    EXPECT_EQ(read_file("rows.txt"), "  10.0  11.0\n  20.0  21.0\n");
}

}  // namespace
