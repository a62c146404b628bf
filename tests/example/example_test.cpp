// The bundled example model: the files that its generator writes are read
// back with the tracker's own start-up, main-data, head, budget and package
// readers, and the flow field that the tracker assembles from them balances
// in every active cell to single-precision rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "arrayio/readers.hpp"
#include "examples/generator/example_model.hpp"
#include "platform/units.hpp"
#include "support/test_support.hpp"
#include "tracker/flowmodel/water_balance.hpp"
#include "tracker/flowmodel/composite_budget.hpp"
#include "tracker/flowmodel/heads_and_flows.hpp"
#include "tracker/flowmodel/main_data.hpp"
#include "tracker/base/prompt_state.hpp"
#include "tracker/base/run_state.hpp"
#include "tracker/run/startup.hpp"

namespace {

namespace ex = example_model;
using ex::Variant;
using testing_support::read_file;

// The repository's examples folder, from this test's data folder
// (tests/example/data).
std::filesystem::path examples_folder() {
    return std::filesystem::path(PK_TEST_DATA).parent_path().parent_path().parent_path() / "examples";
}

// The flow field of one time step as the tracker holds it.
struct Loaded {
    tracker::StartupResult start;
    std::span<float> qx, qy, qz, qss, qsto, head;
    std::span<std::int32_t> ibound, zone, nstp;
};

int at(int j, int i, int k) { return ex::cell_index(j, i, k); }

class ExampleModelTest : public testing_support::TempDirTest {
protected:
    // The run the test works in: a fresh one for each test and for each new
    // run within it.
    std::optional<tracker::RunContext> run_;

    void SetUp() override {
        TempDirTest::SetUp();
        run_.emplace();
        platform::units().attach_screen(&screen_);
    }
    void TearDown() override {
        TempDirTest::TearDown();
        platform::units().attach_screen(nullptr);
        run_.reset();
    }

    // Writes the variant into the working folder, starts the tracker on its
    // response file (which names the name file), reads the rest of the main
    // data file and the first lines of the package files as the run set-up
    // does, and loads the flow field with the given flow-data option.
    Loaded load(Variant v, int option) {
        ex::write_example(dir(), v);
        run_->dialogue.set_command_line({"example.rsp"});
        Loaded l;
        tracker::start_up(*run_, l.start);
        auto& d = run_->idat1;
        const tracker::Layout& lay = l.start.layout;
        const std::size_t nodes = static_cast<std::size_t>(d.ncol * d.nrow * d.nlay);
        const std::size_t area = static_cast<std::size_t>(d.ncol * d.nrow);
        const int iout = d.iulist;
        const tracker::Iunit& iu = l.start.iunit;

        tracker::mdhead(run_->idat1, iout);
        // First lines of the recharge and well files.
        {
            std::string line = platform::units().read_line(iu[tracker::ft_rch]) + " ";
            int col = 1, s = 0, e = 0, n = 0;
            float r = 0.0f;
            std::array<int, 3> words{};
            for (int& w : words) {
                arrayio::urword(line, col, s, e, 2, n, r, iout, iu[tracker::ft_rch]);
                w = n;
            }
            run_->idat2.values[2] = words[0];
            run_->idat2.values[0] = words[2];
            platform::units().read_line(iu[tracker::ft_wel]);
        }
        int xsection = 0, format = -1;
        tracker::mdopts(d.iumain, iout, d.nrow, xsection, format);
        EXPECT_EQ(xsection, 0);
        EXPECT_EQ(format, 0);

        tracker::MainDataArrays m;
        m.laycon = tracker::a_int(lay.lclaycon, d.nlay);
        m.ncon = tracker::a_int(lay.lcncon, d.nlay);
        m.delr = tracker::a_real(lay.lcdelr, d.ncol);
        m.delc = tracker::a_real(lay.lcdelc, d.nrow);
        m.xf = tracker::a_real(lay.lcxf, d.ncol);
        m.yf = tracker::a_real(lay.lcyf, d.nrow);
        m.delz = tracker::a_real(lay.lcdelz, d.nlay);
        m.delzcb = tracker::a_real(lay.lcdelzcb, d.nlay);
        m.ztop = tracker::a_real(lay.lcztop, d.nzdim);
        m.zbot = tracker::a_real(lay.lczbot, d.nzdim);
        m.ibound = tracker::a_int(lay.lcibou, nodes);
        m.zone = tracker::a_int(lay.lczone, nodes);
        m.porosity = tracker::a_real(lay.lcporo, static_cast<std::size_t>(d.ncol * d.nrow * d.nlaycb));
        m.steps.perlen = tracker::a_real(lay.lcperlen, d.nper);
        m.steps.nstp = tracker::a_int(lay.lcnstp, d.nper);
        m.steps.tsmult = tracker::a_real(lay.lctsmult, d.nper);
        m.steps.nper = d.nper;
        float t0 = -1.0f;
        tracker::mdread(run_->idat1, d.iumain, iout, xsection, m, t0);
        EXPECT_EQ(t0, 0.0f);

        // The grid as the main data file describes it.
        EXPECT_EQ(m.laycon[0], 2);
        EXPECT_EQ(m.laycon[1], 0);
        EXPECT_EQ(m.ncon[0], 1);
        EXPECT_FLOAT_EQ(m.ztop[0], 50.0f);
        EXPECT_FLOAT_EQ(m.zbot[0], 30.0f);
        EXPECT_FLOAT_EQ(m.ztop[1], 25.0f);
        EXPECT_FLOAT_EQ(m.zbot[1], 0.0f);
        EXPECT_FLOAT_EQ(m.xf[ex::ncol - 1], 1500.0f);
        EXPECT_FLOAT_EQ(m.yf[0], 1000.0f);
        EXPECT_FLOAT_EQ(m.porosity[at(1, 1, 1)], 0.25f);
        EXPECT_FLOAT_EQ(m.porosity[at(1, 1, 2)], 0.2f);
        EXPECT_FLOAT_EQ(m.porosity[static_cast<std::size_t>(ex::nodes) + 3], 0.3f);  // the bed

        tracker::FlowModelArrays a;
        a.ncol = d.ncol;
        a.nrow = d.nrow;
        a.nlay = d.nlay;
        a.head = tracker::a_real(lay.lchead, nodes);
        a.qx = tracker::a_real(lay.lcqx, static_cast<std::size_t>(d.ncolp1 * d.nrow * d.nlay));
        a.qy = tracker::a_real(lay.lcqy, static_cast<std::size_t>(d.ncol * d.nrowp1 * d.nlay));
        a.qz = tracker::a_real(lay.lcqz, static_cast<std::size_t>(d.ncol * d.nrow * d.nlayp1));
        a.buff = tracker::a_real(lay.lcbuff, nodes);
        a.iunit = iu;
        a.ibound = m.ibound;
        a.pkflags = tracker::a_int(lay.lcpkflg, nodes);
        a.qsto = tracker::a_real(lay.lcqsto, nodes);
        a.qss = tracker::a_real(lay.lcqss, nodes);
        a.delr = m.delr;
        a.delc = m.delc;
        a.lists.wel = tracker::a_real(lay.lcwel, static_cast<std::size_t>(std::max(d.lenwel, 1)));
        a.lists.drn = tracker::a_real(lay.lcdrn, 1);
        a.lists.riv = tracker::a_real(lay.lcriv, 1);
        a.lists.ghb = tracker::a_real(lay.lcghb, 1);
        a.lists.str = tracker::a_real(lay.lcstr, 1);
        a.rech = tracker::a_real(lay.lcrech, area);
        a.irch = tracker::a_int(lay.lcirch, area);
        a.counts = tracker::a_int(lay.lclstcnt, 10);
        a.laycon = m.laycon;
        a.steps.perlen = m.steps.perlen;
        a.steps.nstp = m.steps.nstp;
        a.steps.tsmult = m.steps.tsmult;
        a.zone = m.zone;
        a.hdry = l.start.hdry;
        a.hnoflo = l.start.hnoflo;
        tracker::hqdata(*run_, a, 1, 1, option, "example.cbf");

        l.qx = a.qx;
        l.qy = a.qy;
        l.qz = a.qz;
        l.qss = a.qss;
        l.qsto = a.qsto;
        l.head = a.head;
        l.ibound = m.ibound;
        l.zone = m.zone;
        l.nstp = m.steps.nstp;
        return l;
    }

    // Largest imbalance of an active cell, relative to the mean of its
    // inflow and outflow, summed in double precision from the tracker's
    // single-precision face flows, source/sink and storage terms.
    static double worst_relative_imbalance(const Loaded& l) {
        const int nc = ex::ncol, nr = ex::nrow, nl = ex::nlay;
        auto qx = [&](int j, int i, int k) { return double(l.qx[((k - 1) * nr + (i - 1)) * (nc + 1) + (j - 1)]); };
        auto qy = [&](int j, int i, int k) { return double(l.qy[((k - 1) * (nr + 1) + (i - 1)) * nc + (j - 1)]); };
        auto qz = [&](int j, int i, int k) { return double(l.qz[((k - 1) * nr + (i - 1)) * nc + (j - 1)]); };
        double worst = 0.0;
        int cells = 0;
        for (int k = 1; k <= nl; ++k)
            for (int i = 1; i <= nr; ++i)
                for (int j = 1; j <= nc; ++j) {
                    if (l.ibound[at(j, i, k)] <= 0) continue;
                    // Into the cell: through the low-x, low-y and bottom faces
                    // with the flow, against it through the high ones.
                    const std::vector<double> in_terms = {qx(j, i, k),  -qx(j + 1, i, k), qy(j, i + 1, k),
                                                          -qy(j, i, k), qz(j, i, k + 1),  -qz(j, i, k),
                                                          l.qss[at(j, i, k)], l.qsto[at(j, i, k)]};
                    double in = 0.0, out = 0.0;
                    for (double t : in_terms) (t > 0 ? in : out) += std::fabs(t);
                    const double mean = 0.5 * (in + out);
                    EXPECT_GT(mean, 1.0) << "cell " << j << " " << i << " " << k << " carries no flow";
                    worst = std::max(worst, std::fabs(in - out) / mean);
                    ++cells;
                }
        EXPECT_EQ(cells, (ex::ncol - 2) * ex::nrow * ex::nlay);
        return worst;
    }

    // The tracker's own water-balance check at a tolerance of 1.0E-4 percent.
    int balnce_count(const Loaded& l, int kper, int kstp, int steady) {
        int count = -1;
        tracker::balnce(tracker::FlowField{ex::ncol, ex::nrow, ex::nlay, l.head, l.qx, l.qy, l.qz,
                                           l.ibound, l.qsto, l.qss},
                        count, run_->idat1.iulist, 1, 1.0e-4f, kper, kstp, steady, l.start.hdry);
        return count;
    }

    // The field of one stress period as the tracker holds it equals the
    // generator's: face flows exactly (recharge entering through the top
    // face of layer 1), the well and constant-head terms in the source/sink
    // array, and the weak-sink marks.
    static void expect_field(const Loaded& l, const ex::PeriodField& f, bool layer2_heads) {
        const int nc = ex::ncol, nr = ex::nrow;
        for (int k = 1; k <= ex::nlay; ++k)
            for (int i = 1; i <= nr; ++i)
                for (int j = 1; j <= nc; ++j) {
                    const int c = at(j, i, k);
                    SCOPED_TRACE("cell " + std::to_string(j) + " " + std::to_string(i) + " " + std::to_string(k));
                    if (k == 1 || layer2_heads) {
                        EXPECT_EQ(l.head[c], f.heads[c]);
                    }
                    EXPECT_EQ(l.qx[((k - 1) * nr + (i - 1)) * (nc + 1) + j], f.right[c]);
                    EXPECT_EQ(l.qy[((k - 1) * (nr + 1) + i) * nc + (j - 1)], -f.front[c]);
                    EXPECT_EQ(l.qz[(k * nr + (i - 1)) * nc + (j - 1)], -f.lower[c]);
                    if (k == 1) {
                        EXPECT_EQ(l.qz[(i - 1) * nc + (j - 1)], -f.recharge[c]);
                    }
                    const bool well = f.well_on && j == ex::well_col && i == ex::well_row && k == ex::well_layer;
                    float source = ex::is_constant_head(j) ? f.constant_head[c] : 0.0f;
                    if (well) source = f.well;
                    EXPECT_EQ(l.qss[c], source);
                    EXPECT_EQ(l.qsto[c], 0.0f);
                    // West boundary feeds the aquifer, east boundary drains it
                    // (a weak sink); the pumping well is a weak sink too.
                    const int expected_ibound = j == 1 ? -1 : j == nc ? -1000 : well ? 1000 : 1;
                    EXPECT_EQ(l.ibound[c], expected_ibound);
                }
    }

private:
    std::ostringstream screen_;
};

TEST_F(ExampleModelTest, KeptFilesAreTheOnesTheGeneratorWrites) {
    for (Variant v : {Variant::steady, Variant::transient}) {
        const std::string name = v == Variant::steady ? "steady" : "transient";
        ex::write_example(dir() / name, v);
        for (const std::string& file : ex::kept_files(v)) {
            SCOPED_TRACE(name + "/" + file);
            EXPECT_EQ(read_file(examples_folder() / name / file), read_file(dir() / name / file));
        }
        for (const std::string& file : ex::generated_files())
            EXPECT_TRUE(std::filesystem::exists(dir() / name / file)) << name << "/" << file;
    }
}

TEST_F(ExampleModelTest, ConverterGridFilesAreThoseOfTheConverterCases) {
    // The converter's end-to-end cases on the example model run on the same
    // discretization and basic-package files.
    const auto model = std::filesystem::path(PK_TEST_DATA).parent_path().parent_path() / "e2e" /
                       "models" / "example_grid";
    ex::write_example(dir(), Variant::steady);
    EXPECT_EQ(read_file(dir() / "model.dis"), read_file(model / "model.dis"));
    EXPECT_EQ(read_file(dir() / "model.ba6"), read_file(model / "model.ba6"));
}

TEST_F(ExampleModelTest, TheTwoVariantsAreWrittenInTheTwoFramings) {
    // The steady files are raw streams (the first word is the time step 1),
    // the transient ones have record markers (the first word is the length
    // of the first record).
    ex::write_example(dir() / "steady", Variant::steady);
    ex::write_example(dir() / "transient", Variant::transient);
    auto first_word = [&](const std::filesystem::path& p) {
        const std::string b = read_file(p);
        std::int32_t v = 0;
        std::memcpy(&v, b.data(), 4);
        return v;
    };
    EXPECT_EQ(first_word(dir() / "steady" / "example.hds"), 1);
    EXPECT_EQ(first_word(dir() / "steady" / "example.cbc"), 1);
    EXPECT_EQ(first_word(dir() / "transient" / "example.hds"), 44);
    EXPECT_EQ(first_word(dir() / "transient" / "example.cbc"), 36);
}

TEST_F(ExampleModelTest, RealTextReadsBackAsTheSameValue) {
    // Values as the well and recharge files hold them, read back with the
    // word reader that the package readers use.
    for (float v : {0.001f, std::nextafter(0.001f, 1.0f), -500.0f, -499.99817f, 1.0e-7f, 57.123456f, 3.0f}) {
        std::string line = ex::real_text(v) + " ";
        EXPECT_EQ(line.find_first_of("eE"), std::string::npos) << line;
        int col = 1, s = 0, e = 0, n = 0;
        float r = 0.0f;
        arrayio::urword(line, col, s, e, 3, n, r, 0, 0);
        EXPECT_EQ(r, v) << line;
    }
}

TEST_F(ExampleModelTest, SteadyModelIsReadByTheTrackerAndEveryCellBalances) {
    const Loaded l = load(Variant::steady, 1);
    EXPECT_EQ(run_->idat1.isteady, 1);
    EXPECT_EQ(run_->idat1.ibatch, 1);
    EXPECT_EQ(l.start.hdry, ex::hdry);
    EXPECT_EQ(l.start.hnoflo, ex::hnoflo);
    const std::vector<ex::PeriodField> fields = ex::model_fields(Variant::steady);
    expect_field(l, fields[0], true);
    EXPECT_LT(worst_relative_imbalance(l), 1.0e-6);
    EXPECT_EQ(balnce_count(l, 1, 1, 1), 0);
    // The booked terms are the model's: the well pumps its rate and the
    // recharge is the recharge rate over the cell.
    EXPECT_NEAR(l.qss[at(ex::well_col, ex::well_row, ex::well_layer)], ex::well_rate, 1.0e-3);
    EXPECT_NEAR(l.qz[at(2, 1, 1)], -ex::recharge_rate * 1.0e4, 1.0e-4);
}

TEST_F(ExampleModelTest, WithoutTheWellTheHeadsAreTheClosedFormField) {
    // The first stress period of the transient model has no well: its heads
    // are the gradient plus the recharge mound in both layers.
    const ex::PeriodField f = ex::model_fields(Variant::transient)[0];
    for (int k = 1; k <= ex::nlay; ++k)
        for (int i = 1; i <= ex::nrow; ++i)
            for (int j = 1; j <= ex::ncol; ++j)
                EXPECT_NEAR(f.heads[at(j, i, k)], ex::analytic_head(j, k), 1.0e-5) << j << " " << i << " " << k;
    // Hand check: in the middle column the mound of 0.001 m/d of recharge
    // over 1400 m with a transmissivity of 700 m2/d is 0.001/1400 x 700 x 700
    // = 0.35 m above the straight line from 60 to 52.  Layer 2 passes on its
    // share 500/700 of the 10 m3/d falling on a cell, 7.142857 m3/d, through
    // a vertical conductance of 1.0E4 / (1 + 500 + 0.625) = 19.93521 m2/d:
    // layer 1 stands 0.358304 m above layer 2.
    EXPECT_NEAR(ex::analytic_head(8, 2), 56.0 + 0.35, 1.0e-9);
    EXPECT_NEAR(ex::analytic_head(8, 1) - ex::analytic_head(8, 2), 0.358304, 1.0e-6);
}

TEST_F(ExampleModelTest, TransientModelBuildsACompositeBudgetFileWhoseStepsBalance) {
    Loaded l = load(Variant::transient, 3);
    EXPECT_EQ(run_->idat1.isteady, 0);
    EXPECT_EQ(run_->idat1.nper, 2);
    const std::vector<ex::PeriodField> fields = ex::model_fields(Variant::transient);
    int first = 0, last = 0;
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE("cumulative step " + std::to_string(step));
        int kstep = step, ierr = -1, kper = 0, kstp = 0;
        float delt = 0.0f, totim = 0.0f;
        tracker::readhq(tracker::FlowField{ex::ncol, ex::nrow, ex::nlay, l.head, l.qx, l.qy, l.qz,
                                           l.ibound, l.qsto, l.qss},
                        run_->idat1.iucbf, kstep, delt, totim, ierr, l.nstp, 2, first, last, kper,
                        kstp, 1, run_->idat1.iulist);
        ASSERT_EQ(ierr, 0);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, 5);
        EXPECT_EQ(kper, step <= 2 ? 1 : 2);
        // Heads are stored for layer 1 only (layer 2 is confined).
        expect_field(l, fields[static_cast<std::size_t>(kper - 1)], false);
        EXPECT_LT(worst_relative_imbalance(l), 1.0e-6);
        EXPECT_EQ(balnce_count(l, kper, kstp, 0), 0);
    }
    // Step lengths: two of 1825 days, then 7300 days in three steps growing
    // by 1.5 (421.05.., 631.58.., 947.37.. times 7300/2000).
    const std::vector<ex::Step> steps = ex::model_steps(Variant::transient);
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_FLOAT_EQ(steps[0].delt, 1825.0f);
    EXPECT_FLOAT_EQ(steps[2].delt, 7300.0f / 4.75f);
    EXPECT_NEAR(steps[4].totim, 10950.0f, 0.01f);
}

}  // namespace
