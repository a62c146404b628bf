// The velocity-vector coverage under the converter's coverage run, from real
// files: grid, basic package, binary heads and budget terms, porosity.
#include <string>

#include "converter/run/coverage_run.hpp"
#include "converter/framework/master_array.hpp"
#include "support/model_files.hpp"
#include "velocity_model_fixture.hpp"

namespace {

using velcov_testing::arc;
using velcov_testing::record;
using velcov_testing::VelocityTest;

using VelocityRun = VelocityTest;

TEST_F(VelocityRun, EastwardFlowFromModelFilesGivesTheMapOfVectors) {
    // One layer of 2 x 2 cells of 10 x 10, top 10, bottom 0; right-face
    // flows 100 out of the west column: velocities 50 / 0.25 / 100 = 2.
    testing_support::write_file("model.dis", "# grid\n1 2 2 1 4 2\n0\nCONSTANT 10.0\nCONSTANT 10.0\n"
                                             "CONSTANT 10.0\nCONSTANT 0.0\n");
    // IBOUND is 1 in every cell, so all four are active and each should give a vector.
    testing_support::write_file("model.ba6", "# basic\nFREE\nCONSTANT 1\n-999.0\n");
    // Unit 33 here must agree with the unit in the por slot below.
    testing_support::write_file("por.ctl", "EXTERNAL 33 1.0 (FREE) -1\n");
    testing_support::write_file("por.txt", "0.25 0.25\n0.25 0.25\n");
    testing_support::ModelResults model;
    // The grid size is repeated from model.dis, and the two must agree for the binary records to
    // fit the grid.
    model.ncol = 2;
    model.nrow = 2;
    model.nlay = 1;
    testing_support::StepResults step;
    // Heads at the cell tops give the full thickness of 10, and so a face area of 10 x 10 = 100.
    step.heads = {{10, 10, 10, 10}};
    using Term = testing_support::BudgetTerm;
    // Term names are padded to 16 characters. Values run column fastest, so 100, 0, 100, 0 puts
    // the flow in the west cell of each row. Averaging the two faces gives 50 in both columns: (0
    // + 100) / 2 and (100 + 0) / 2.
    step.budget = {Term{"   CONSTANT HEAD", Term::Kind::full, {0, 0, 0, 0}, {}, {}},
                   Term{"FLOW RIGHT FACE ", Term::Kind::full, {100, 0, 100, 0}, {}, {}},
                   Term{"FLOW FRONT FACE ", Term::Kind::full, {0, 0, 0, 0}, {}, {}}};
    model.steps = {step};
    testing_support::write_head_file("heads.bin", model, testing_support::Framing::stream);
    testing_support::write_budget_file("budget.bin", model, testing_support::Framing::stream);

    converter::FileSlots slots;
    using converter::Slot;
    slots[Slot::dis] = {"model.dis", 11};
    slots[Slot::bas6] = {"model.ba6", 12};
    // The two binary files carry negative unit numbers, the text files positive ones.
    slots[Slot::head] = {"heads.bin", -30};
    slots[Slot::budget] = {"budget.bin", -31};
    slots[Slot::por] = {"por.txt", 33};
    slots[Slot::por_control] = {"por.ctl", 34};

    converter::MasterArray xcmn;
    // Free space starts after the 30 coverage parameters, so blocks allocated during the run do
    // not overwrite them.
    xcmn.isum = converter::LCCVPR + 30;
    auto c = xcmn.covpmr();
    c[1] = 8;     // velocity vectors
    c[2] = 1;     // x-y multiplier
    c[8] = 12;    // map scale
    c[9] = 4;     // one layer
    c[10] = 1;    // layer 1
    c[11] = 1;    // vector scale
    // Period 1, step 1 is the single step written to the head and budget files.
    c[12] = 1;    // stress period
    c[13] = 1;    // time step
    c[15] = -1.0e30f;
    ASSERT_EQ(converter::run_coverage(xcmn, {"korvelin.list", lu, "vel", "params.txt", slots, 8, 4, 0, 1, 2, 2, 0, 1}),
              converter::coverage_done)
        << screen();
    // Centres lie at x 5 and 15, y -5 and -15. Speed 2 with vector scale 1 gives a half-length of
    // 2, so the first arc runs from 5 - 2 = 3 to 5 + 2 = 7.
    EXPECT_EQ(file("arcs"), arc("11", 3, -5, 7, -5) + arc("12", 13, -5, 17, -5) + arc("21", 3, -15, 7, -15) +
                                arc("22", 13, -15, 17, -15) + "END\n");
    // With no Y or Z flow, the XY and XZ speeds equal the X velocity and the YZ speed is 0. SEQNUM
    // counts along the rows, from 1 to 4.
    EXPECT_EQ(file("veloitem"), record("11", 1, 1, 1, 1, 1, {2, 0, 0, 2, 2, 0}) +
                                    record("12", 1, 2, 1, 2, 1, {2, 0, 0, 2, 2, 0}) +
                                    record("21", 2, 1, 1, 3, 1, {2, 0, 0, 2, 2, 0}) +
                                    record("22", 2, 2, 1, 4, 1, {2, 0, 0, 2, 2, 0}));
    EXPECT_EQ(file("arccmd"), "create vel\n"
                              "generate vel arcs lines\n"
                              "build vel line\n"
                              "tables veloitems veloitem kill\n"
                              "joinitem vel.AAT veloitem vel.AAT $recno vel-ID link\n");
}

}  // namespace
