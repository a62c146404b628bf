// Loading of heads and flows: steady from the flow model's files, transient
// into a new composite budget file, and reuse of an existing one.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "../support/driver_fixture.hpp"
#include "platform/binary.hpp"
#include "support/model_files.hpp"
#include "support/test_support.hpp"
#include "tracker/flowmodel/heads_and_flows.hpp"

namespace driver_test {
namespace {

using testing_support::BudgetTerm;
using testing_support::catch_stop;
using testing_support::Framing;
using testing_support::ModelResults;
using testing_support::read_file;
using testing_support::StepResults;
using testing_support::write_file;

constexpr int budget_unit = 50, head_unit = 51, main_unit = 52;
constexpr float kDry = -1.0E30f, kNoFlow = 999.0f;

TEST(ZoneIbound, RsetibAndModibn) {
    // rsetib: constant head stays -1 (also a weak-sink -1000), the rest
    // follows the zone code; a dry mark of the last step is gone.
    std::vector<std::int32_t> ibound{-1, -1000, 1000, 0, 1, 5};
    const std::vector<std::int32_t> zone{3, 1, 2, 4, 0, 1};
    tracker::rsetib(ibound, zone, 3, 2, 1);
    EXPECT_EQ(ibound, (std::vector<std::int32_t>{-1, -1, 1, 1, 0, 1}));
    // modibn: only the given layer; HDRY and HNOFLO exactly.
    std::vector<float> head{kDry, kNoFlow, 998.9f, kDry};
    std::vector<std::int32_t> ib{1, 1, 1, 1};
    tracker::modibn(head, kDry, kNoFlow, ib, 1, 3, 1, 1);
    EXPECT_EQ(ib, (std::vector<std::int32_t>{0, 0, 1, 1}));
    tracker::modibn(head, kDry, kNoFlow, ib, 2, 3, 1, 1);  // outside the grid: nothing
    EXPECT_EQ(ib, (std::vector<std::int32_t>{0, 0, 1, 1}));
}

// Cells of layers whose saturated top follows the head are dry when that
// top is not above the bottom: IBOUND 0 and the head HDRY, as for a cell
// whose head is HDRY.  One row of four cells per layer, IGRID 1: layer 1 top
// 20 bottom 10, layer 2 top 10 bottom 0.
TEST(ZoneIbound, CellsWithoutSaturatedThicknessAreDry) {
    struct Case {
        const char* name;
        int laycon;
        std::vector<float> head;  // four cells of layer 1
        std::vector<std::int32_t> ibound;
        std::vector<std::int32_t> want_ibound;
        int want_count;
    };
    const Case cases[] = {
        // Head below, at and above the bottom; a constant-head cell too.
        {"unconfined", 1, {5.0f, 10.0f, 10.5f, 9.0f}, {1, 1, 1, -1}, {0, 0, 1, 0}, 3},
        // The top is the lower of ZTOP and the head: above ZTOP it is ZTOP.
        {"convertible", 2, {9.9f, 25.0f, 15.0f, -3.0f}, {1, 1, 1, 1}, {0, 1, 1, 0}, 2},
        // Confined: the heads play no part.
        {"confined", 0, {0.0f, 0.0f, 0.0f, 0.0f}, {1, 1, 1, 1}, {1, 1, 1, 1}, 0},
        // Inactive cells are not counted.
        {"inactive", 1, {0.0f, 0.0f, 12.0f, 0.0f}, {0, 1, 1, 0}, {0, 0, 1, 0}, 1},
    };
    const std::vector<float> ztop{20.0f, 10.0f}, zbot{10.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> head = c.head;
        head.insert(head.end(), {-5.0f, -5.0f, -5.0f, -5.0f});  // layer 2, LAYCON 0
        std::vector<std::int32_t> ibound = c.ibound;
        ibound.insert(ibound.end(), {1, 1, 1, 1});
        const std::vector<std::int32_t> laycon{c.laycon, 0};
        EXPECT_EQ(
            tracker::dry_thin_cells(tracker::FlowField{4, 1, 2, head, {}, {}, {}, ibound, {}, {}},
                                    laycon, ztop, zbot, 1, kDry),
            c.want_count);
        for (std::size_t n = 0; n < 4; ++n) {
            EXPECT_EQ(ibound[n], c.want_ibound[n]) << "cell " << n + 1;
            const float want_head = c.want_ibound[n] == 0 && c.ibound[n] != 0 ? kDry : c.head[n];
            EXPECT_EQ(head[n], want_head) << "cell " << n + 1;
        }
        EXPECT_EQ(std::vector<std::int32_t>(ibound.begin() + 4, ibound.end()),
                  (std::vector<std::int32_t>{1, 1, 1, 1}));
    }
}

class HqdataTest : public DriverTest {
protected:
    tracker::FlowModelArrays args(Model& m) {
        tracker::FlowModelArrays a;
        a.ncol = m.ncol;
        a.nrow = m.nrow;
        a.nlay = m.nlay;
        a.head = m.head;
        a.qx = m.qx;
        a.qy = m.qy;
        a.qz = m.qz;
        a.buff = m.buff;
        a.iunit = iunit_;
        a.ibound = m.ibound;
        a.pkflags = m.pkflags;
        a.qsto = m.qsto;
        a.qss = m.qss;
        a.delr = m.delr;
        a.delc = m.delc;
        a.lists.wel = m.wel;
        a.lists.drn = m.drn;
        a.lists.riv = m.riv;
        a.lists.ghb = m.ghb;
        a.lists.str = m.str;
        a.rech = m.rech;
        a.irch = m.irch;
        a.counts = m.counts;
        a.laycon = m.laycon;
        a.steps.perlen = m.perlen;
        a.steps.nstp = m.nstp;
        a.steps.tsmult = m.tsmult;
        a.zone = m.zone;
        a.hdry = kDry;
        a.hnoflo = kNoFlow;
        return a;
    }
    static void open_existing(int unit, const std::string& name) {
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::old_file;
        platform::units().open(unit, req);
    }
    static void open_binary(int unit, const std::string& name) {
        platform::OpenRequest req;
        req.name = name;
        req.status = platform::Status::old_file;
        req.form = platform::Form::unformatted;
        platform::units().open(unit, req);
    }
    // One step of a 3 x 2 x 1 model: right-face flow q in every cell,
    // heads h with cell (2,1) dry.
    static StepResults step(int kstp, float q, float h, bool transient) {
        StepResults s;
        s.time.kstp = kstp;
        s.time.kper = 1;
        std::vector<float> heads(6, h);
        heads[1] = kDry;
        s.heads.push_back(heads);
        if (transient) s.budget.push_back({"         STORAGE", BudgetTerm::Kind::full, std::vector<float>(6, 0.0f), {}, {}});
        s.budget.push_back({"   CONSTANT HEAD", BudgetTerm::Kind::full, std::vector<float>(6, 0.0f), {}, {}});
        s.budget.push_back({"FLOW RIGHT FACE ", BudgetTerm::Kind::full, std::vector<float>(6, q), {}, {}});
        s.budget.push_back({"FLOW FRONT FACE ", BudgetTerm::Kind::full, std::vector<float>(6, 0.0f), {}, {}});
        return s;
    }
    void model_files(const std::vector<StepResults>& steps) {
        ModelResults r;
        r.ncol = 3;
        r.nrow = 2;
        r.nlay = 1;
        r.steps = steps;
        testing_support::write_head_file("heads.bin", r, Framing::records);
        testing_support::write_budget_file("budget.bin", r, Framing::records);
        open_binary(budget_unit, "budget.bin");
        open_binary(head_unit, "heads.bin");
        iunit_[tracker::ft_budget] = budget_unit;
        iunit_[tracker::ft_headbin] = head_unit;
    }
    Model grid() {
        Model m(3, 2, 1);
        m.laycon = {1};
        prepare(m, 0);
        return m;
    }

    tracker::Iunit iunit_{};
};

TEST_F(HqdataTest, SteadyStepFromTheFlowModelFiles) {
    Model m = grid();
    model_files({step(1, 7.0f, 4.0f, false)});
    tracker::FlowModelArrays a = args(m);
    tracker::hqdata(*run_, a, 1, 1, 1, "");
    EXPECT_EQ(m.QX(2, 1, 1), 7.0f);
    EXPECT_EQ(m.QX(3, 2, 1), 7.0f);
    EXPECT_EQ(m.head[m.n(1, 1, 1)], 4.0f);
    EXPECT_EQ(m.ibound[m.n(2, 1, 1)], 0);  // dry in an unconfined layer
    EXPECT_EQ(m.ibound[m.n(3, 1, 1)], 1);
    platform::units().close(listing_unit);
    const std::string listing = read_file("summary.pel");
    EXPECT_NE(listing.find(" HEADS WERE READ FOR LAYER   1, STRESS PERIOD   1 TIME STEP    1\n"
                           " HEADS HAVE BEEN READ\n"),
              std::string::npos)
        << listing;
}

TEST_F(HqdataTest, TransientBuildsTheCompositeBudgetFileAndReadsTheReferenceStep) {
    Model m = grid();
    m.nstp = {3};
    m.perlen = {6.0f};
    run_->idat1.isteady = 0;
    run_->idat1.iumain = main_unit;
    run_->maxsiz = 15000000;
    model_files({step(1, 1.0f, 4.0f, true), step(2, 2.0f, 5.0f, true), step(3, 3.0f, 6.0f, true)});
    write_file("main.dat", "1 2 1 3\n");
    open_existing(main_unit, "main.dat");
    tracker::FlowModelArrays a = args(m);
    tracker::hqdata(*run_, a, 1, 2, 3, "new.cbf    ");
    // The reference step is step 2.
    EXPECT_EQ(m.QX(2, 1, 1), 2.0f);
    EXPECT_EQ(m.head[m.n(1, 2, 1)], 5.0f);
    EXPECT_EQ(m.ibound[m.n(2, 1, 1)], 0);
    // Steps 2 and 3 are stored, step 3 with its own flows and a step length
    // of 2.
    int kstep = 3, ierr = -1, first = 0, last = 0, kper = 0, kstp = 0;
    float delt = 0.0f, totim = 0.0f;
    tracker::readhq(tracker::FlowField{3, 2, 1, m.head, m.qx, m.qy, m.qz, m.ibound, m.qsto, m.qss},
                    cbf_unit, kstep, delt, totim, ierr, m.nstp, 1, first, last, kper, kstp, 1,
                    listing_unit);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(m.QX(2, 1, 1), 3.0f);
    EXPECT_FLOAT_EQ(delt, 2.0f);
    EXPECT_FLOAT_EQ(totim, 6.0f);
}

// The same heads, in the binary head file or in a formatted one, are loaded
// alike: steady, and for the reference step of a transient run.  Step s of
// the model holds heads 10 s + (4.5, dry, 6.25, 7, 8.125, 9).
class HeadFileForms : public HqdataTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(HeadFileForms, LoadTheSameHeads) {
    const auto [transient, formatted] = GetParam();
    Model m = grid();
    auto heads_of = [](int kstp) {
        std::vector<float> h{4.5f, kDry, 6.25f, 7.0f, 8.125f, 9.0f};
        for (float& v : h)
            if (v != kDry) v += 10.0f * static_cast<float>(kstp);
        return h;
    };
    std::vector<StepResults> steps;
    for (int kstp = 1; kstp <= (transient ? 3 : 1); ++kstp) {
        StepResults s = step(kstp, static_cast<float>(kstp), 0.0f, transient);
        s.heads = {heads_of(kstp)};
        steps.push_back(s);
    }
    model_files(steps);
    if (formatted) {
        ModelResults r;
        r.ncol = 3;
        r.nrow = 2;
        r.nlay = 1;
        r.steps = steps;
        testing_support::write_formatted_head_file("heads.txt", r, "(3E15.6)");
        platform::units().close(head_unit);
        open_existing(head_unit, "heads.txt");
        iunit_[tracker::ft_headbin] = 0;
        iunit_[tracker::ft_head] = head_unit;
    }
    tracker::FlowModelArrays a = args(m);
    if (transient) {
        m.nstp = {3};
        m.perlen = {6.0f};
        run_->idat1.isteady = 0;
        run_->idat1.iumain = main_unit;
        run_->maxsiz = 15000000;
        write_file("main.dat", "1 2 1 3\n");
        open_existing(main_unit, "main.dat");
        const auto stop = catch_stop([&] { tracker::hqdata(*run_, a, 1, 2, 3, "new.cbf"); });
        ASSERT_FALSE(stop.has_value()) << stop->message();
    } else {
        const auto stop = catch_stop([&] { tracker::hqdata(*run_, a, 1, 1, 1, ""); });
        ASSERT_FALSE(stop.has_value()) << stop->message();
    }
    const int kstp = transient ? 2 : 1;
    EXPECT_EQ(m.head, heads_of(kstp));
    EXPECT_EQ(m.ibound, (std::vector<std::int32_t>{1, 0, 1, 1, 1, 1}));  // the dry cell
    platform::units().close(listing_unit);
    const std::string listing = read_file("summary.pel");
    EXPECT_NE(listing.find(" HEADS WERE READ FOR LAYER   1, STRESS PERIOD   1 TIME STEP    " +
                           std::to_string(kstp) + "\n"),
              std::string::npos)
        << listing;
}

INSTANTIATE_TEST_SUITE_P(SteadyAndTransient, HeadFileForms,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Transient" : "Steady") +
                                    (std::get<1>(info.param) ? "Formatted" : "Binary");
                         });

// A composite budget file larger than MAXSIZ: answering 1 at the keyboard
// raises MAXSIZ to the computed size, and the file is then written within it.
// 3 x 2 x 1 with one head layer, steps 2 and 3 stored: records of 20 bytes,
// 17 per step plus a header each, plus the count record: 20 * 37 = 740 bytes.
TEST_F(HqdataTest, ContinuingPastMaxsizRaisesItToTheComputedSize) {
    Model m = grid();
    m.nstp = {3};
    m.perlen = {6.0f};
    run_->idat1.isteady = 0;
    run_->idat1.nper = 1;
    run_->idat1.iumain = main_unit;
    run_->maxsiz = 700;
    model_files({step(1, 1.0f, 4.0f, true), step(2, 2.0f, 5.0f, true), step(3, 3.0f, 6.0f, true)});
    write_file("main.dat", "1 2 1 3\n");
    open_existing(main_unit, "main.dat");
    keyboard("1\n");
    tracker::FlowModelArrays a = args(m);
    tracker::hqdata(*run_, a, 1, 3, 3, "big.cbf");
    EXPECT_EQ(run_->maxsiz, 740);
    EXPECT_NE(screen().find("       1 = CONTINUE\n"), std::string::npos);
    EXPECT_EQ(m.QX(2, 1, 1), 3.0f);
    platform::units().close(cbf_unit);
    EXPECT_EQ(read_file("big.cbf").size(), 740u);
}

// The same for a size beyond 2^31 bytes, which must be kept as it is.  The
// size comes from the grid and the stored steps alone: 999 x 1000 x 10 with
// no head layers and 10 steps is 4000 * (61011 * 10 + 1) = 2440444000 bytes.
// With no file name the run stops at the opening of the file, after MAXSIZ
// has been raised and before anything is written.
TEST_F(HqdataTest, ContinuingPastMaxsizKeepsASizeBeyondTwoToThe31) {
    Model m = grid();
    m.nstp = {10};
    m.perlen = {10.0f};
    auto& d = run_->idat1;
    d.isteady = 0;
    d.nper = 1;
    d.iumain = main_unit;
    d.ncol = 999;
    d.nrow = 1000;
    d.nlay = 10;
    run_->maxsiz = 15000000;
    write_file("main.dat", "1 1 1 10\n");
    open_existing(main_unit, "main.dat");
    keyboard("1\n");
    std::vector<std::int32_t> laycon(10, 0);
    tracker::FlowModelArrays a = args(m);
    a.laycon = laycon;
    const auto stop = catch_stop([&] { tracker::hqdata(*run_, a, 1, 1, 3, ""); });
    ASSERT_TRUE(stop.has_value());
    EXPECT_NE(screen().find(" ERROR OPENING COMPOSITE BUDGET FILE."), std::string::npos);
    EXPECT_EQ(run_->maxsiz, std::int64_t{2440444000});
    EXPECT_GT(run_->maxsiz, std::int64_t{2147483647});
}

TEST_F(HqdataTest, ExistingCompositeBudgetFileIsReused) {
    Model m(4, 1, 1);
    prepare(m, 0);
    write_cbf(m, {25.0f, 50.0f}, 8.0f);
    platform::units().close(cbf_unit);
    tracker::FlowModelArrays a = args(m);
    tracker::hqdata(*run_, a, 1, 2, 2, "flow.cbf");
    EXPECT_EQ(m.QX(3, 1, 1), 50.0f);
    platform::units().close(listing_unit);
    const std::string hyphens(61, '-');
    EXPECT_EQ(read_file("summary.pel"),
              hyphens + "\nFLOW AND HEAD DATA WILL BE READ FROM COMPOSITE BUDGET FILE...\n" +
                  hyphens + "\n");
}

TEST_F(HqdataTest, StopsOnMissingFileBothHeadFilesAndAnUnstoredStep) {
    {
        Model m(4, 1, 1);
        prepare(m, 0);
        tracker::FlowModelArrays a = args(m);
        const auto stop = catch_stop([&] { tracker::hqdata(*run_, a, 1, 1, 2, "absent.cbf"); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(screen(), " ERROR OPENING COMPOSITE BUDGET FILE.\n    FILE DOES NOT EXIST. STOP.\n");
    }
    {
        Model m(4, 1, 1);
        prepare(m, 0);
        write_cbf(m, {25.0f}, 8.0f);
        platform::units().close(cbf_unit);
        m.nstp = {2};
        run_->idat1.nper = 1;
        tracker::FlowModelArrays a = args(m);
        const auto stop = catch_stop([&] { tracker::hqdata(*run_, a, 1, 2, 2, "flow.cbf"); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_NE(screen().find("TIME STEP NOT PRESENT IN COMPOSITE BUDGET FILE. STOP."),
                  std::string::npos);
    }
    {
        Model m = grid();
        run_->idat1.isteady = 1;
        model_files({step(1, 7.0f, 4.0f, false)});
        iunit_[tracker::ft_head] = 53;
        tracker::FlowModelArrays a = args(m);
        const auto stop = catch_stop([&] { tracker::hqdata(*run_, a, 1, 1, 1, ""); });
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(stop->status(), 0) << stop->message();
        platform::units().close(listing_unit);
        EXPECT_NE(read_file("summary.pel")
                      .find(" CANNOT SPECIFIY BOTH FORMATTED AND UNFORMATTED HEAD FILES. STOP\n"),
                  std::string::npos);
    }
}

// A one-row model whose heads come as one cross-section record per step
// (negative layer number, one record row per layer).
TEST_F(HqdataTest, CrossSectionHeadRecordsGiveEachStoredStepItsOwnHeads) {
    Model m(2, 1, 2);
    m.laycon = {1, 0};
    m.nstp = {2};
    m.perlen = {2.0f};
    prepare(m, 0);
    run_->idat1.isteady = 0;
    run_->idat1.iumain = main_unit;
    run_->maxsiz = 15000000;
    {
        platform::OpenRequest req;
        req.name = "heads.bin";
        req.status = platform::Status::replace;
        req.form = platform::Form::unformatted;
        platform::units().open(head_unit, req);
        for (int s = 1; s <= 2; ++s) {
            platform::RecordBuilder h;
            h.i4(s).i4(1).r4(1.0f).r4(static_cast<float>(s)).text("            HEAD", 16).i4(2).i4(2).i4(-1);
            platform::units().write_record(head_unit, h.bytes());
            const float v = static_cast<float>(10 * s);
            const std::vector<float> rows{v + 1, v + 2, v + 3, v + 4};  // layer 1, then layer 2
            platform::RecordBuilder d;
            d.r4s(rows);
            platform::units().write_record(head_unit, d.bytes());
        }
        platform::units().close(head_unit);
        open_binary(head_unit, "heads.bin");
        iunit_[tracker::ft_headbin] = head_unit;
    }
    ModelResults r;
    r.ncol = 2;
    r.nrow = 1;
    r.nlay = 2;
    for (int s = 1; s <= 2; ++s) {
        StepResults st;
        st.time.kstp = s;
        st.budget.push_back({"         STORAGE", BudgetTerm::Kind::full, std::vector<float>(4, 0.0f), {}, {}});
        st.budget.push_back({"   CONSTANT HEAD", BudgetTerm::Kind::full, std::vector<float>(4, 0.0f), {}, {}});
        st.budget.push_back({"FLOW RIGHT FACE ", BudgetTerm::Kind::full, std::vector<float>(4, 0.0f), {}, {}});
        st.budget.push_back({"FLOW LOWER FACE ", BudgetTerm::Kind::full, std::vector<float>(4, 0.0f), {}, {}});
        r.steps.push_back(st);
    }
    testing_support::write_budget_file("budget.bin", r, Framing::records);
    open_binary(budget_unit, "budget.bin");
    iunit_[tracker::ft_budget] = budget_unit;
    write_file("main.dat", "1 1 1 2\n");
    open_existing(main_unit, "main.dat");
    tracker::FlowModelArrays a = args(m);
    tracker::hqdata(*run_, a, 1, 2, 3, "xs.cbf");
    // Step 2's record; the composite budget file keeps the head layer with
    // LAYCON not 0 only.
    EXPECT_EQ(m.head[m.n(1, 1, 1)], 21.0f);
    EXPECT_EQ(m.head[m.n(2, 1, 1)], 22.0f);
    int kstep = 1, ierr = -1, first = 0, last = 0, kper = 0, kstp = 0;
    float delt = 0.0f, totim = 0.0f;
    tracker::readhq(tracker::FlowField{2, 1, 2, m.head, m.qx, m.qy, m.qz, m.ibound, m.qsto, m.qss},
                    cbf_unit, kstep, delt, totim, ierr, m.nstp, 1, first, last, kper, kstp, 1,
                    listing_unit);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(m.head[m.n(1, 1, 1)], 11.0f);
    EXPECT_EQ(m.head[m.n(2, 1, 1)], 12.0f);
}

}  // namespace
}  // namespace driver_test

namespace driver_test {
namespace {

TEST_F(HqdataTest, HedfmtTellsCrossSectionRecordsAndRewinds) {
    // Binary headers with layer 1 and layer -1.
    for (const int layer : {1, -1}) {
        platform::OpenRequest req;
        req.name = "h.bin";
        req.status = platform::Status::replace;
        req.form = platform::Form::unformatted;
        platform::units().open(head_unit, req);
        platform::RecordBuilder h;
        h.i4(1).i4(1).r4(1.0f).r4(1.0f).text("            HEAD", 16).i4(3).i4(1).i4(layer);
        platform::units().write_record(head_unit, h.bytes());
        platform::units().close(head_unit);
        open_binary(head_unit, "h.bin");
        int xsection = -1;
        tracker::hedfmt(xsection, -head_unit, listing_unit, head_unit);
        EXPECT_EQ(xsection, layer < 0 ? 1 : 0);
        std::array<std::byte, 44> again{};
        platform::units().read_record(head_unit, again);  // rewound: the header again
        platform::units().close(head_unit);
    }
    // A formatted header line.
    write_file("h.txt", "    1    1  1.0  2.0 HEAD    3    1   -2 (3F8.2)\n    1.00    2.00    3.00\n");
    open_existing(head_unit, "h.txt");
    int xsection = -1;
    tracker::hedfmt(xsection, head_unit, listing_unit, head_unit);
    EXPECT_EQ(xsection, 1);
    EXPECT_EQ(platform::units().read_line(head_unit).substr(0, 10), "    1    1");
}

}  // namespace
}  // namespace driver_test
