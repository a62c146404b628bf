// Assembly of the flow field of one time step from the budget file and the
// boundary-package files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "field.hpp"
#include "flowfield_fixture.hpp"
#include "platform/units.hpp"
#include "support/model_files.hpp"
#include "tracker/flowmodel/flow_field.hpp"
#include "tracker/flowmodel/flow_assembly.hpp"

namespace {

using flowfield_test::Field;
using flowfield_test::listing_unit;
using platform::units;
using testing_support::BudgetTerm;
using testing_support::catch_stop;
using testing_support::ModelResults;
using testing_support::StepResults;

constexpr int budget_unit = 20;
constexpr int wel_unit = 12, rch_unit = 13, evt_unit = 14, drn_unit = 15, riv_unit = 16,
              ghb_unit = 17, str_unit = 18;

BudgetTerm term(const char* text, std::vector<float> values) {
    BudgetTerm t;
    t.text = text;
    t.values = std::move(values);
    return t;
}

class FlowsTest : public flowfield_test::FlowFieldTest {
protected:
    // The arrays of one run around a Field.
    struct Run {
        Field f;
        std::vector<float> wel, drn, riv, ghb, str, rech;
        std::vector<std::int32_t> irch, counts;
        tracker::FlowStepArrays a;
        tracker::FlowSettings settings;

        Run(int nc, int nr, int nl, std::vector<float> dr, std::vector<float> dc)
            : f(nc, nr, nl, std::move(dr), std::move(dc)), wel(60), drn(40), riv(40), ghb(40),
              str(44), rech(static_cast<std::size_t>(nc) * nr), irch(static_cast<std::size_t>(nc) * nr),
              counts(10) {
            a.qx = f.qx;
            a.qy = f.qy;
            a.qz = f.qz;
            a.buff = f.buff;
            a.ibound = f.ibound;
            a.head = f.head;
            a.pkflags = f.flags;
            a.qsto = f.qsto;
            a.delr = f.delr;
            a.delc = f.delc;
            settings.ncol = nc;
            settings.nrow = nr;
            settings.nlay = nl;
            a.qss = f.qss;
            settings.iout = listing_unit;
            a.lists.wel = wel;
            a.lists.drn = drn;
            a.lists.riv = riv;
            a.lists.ghb = ghb;
            a.lists.str = str;
            a.rech = rech;
            a.irch = irch;
            a.counts = counts;
            a.iunit[tracker::ft_budget] = budget_unit;
            settings.steady = 1;
            a.hdry = -888.0f;
        }
    };

    void budget(const ModelResults& m) {
        testing_support::write_budget_file("budget.bin", m, testing_support::Framing::records);
        open_budget(budget_unit, "budget.bin");
    }
    // A package file whose first line set-up has read.
    void package(Run& run, tracker::FileType type, int unit, const std::string& name,
                 const std::string& content) {
        open_text(unit, name, content);
        (void)units().read_line(unit);
        run.a.iunit[type] = unit;
    }
    std::optional<platform::RunStop> step(Run& run, int kper, int kstp, int newper, int readbud) {
        return catch_stop([&] { tracker::flows(run.a, run.settings, kper, kstp, newper, readbud, etmsg); });
    }
    int etmsg = 1;
};

// Face flows of a 2 x 2 x 2 model from the three face terms: QX is the
// right-face flow shifted by one column, QY and QZ the front- and
// lower-face flows shifted by one row or layer with their signs reversed;
// the grid-edge faces on the low side are 0.
TEST_F(FlowsTest, FaceFlowSignsOnATwoByTwoByTwoModel) {
    Run run(2, 2, 2, {1.0f, 1.0f}, {1.0f, 1.0f});
    std::vector<float> frf(8), fff(8), flf(8), ch(8, 0.0f);
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 2; ++j) {
                const std::size_t n = tracker::cell_at(j, i, k, 2, 2);
                const float v = static_cast<float>(100 * k + 10 * i + j);
                frf[n] = v;
                fff[n] = 1000.0f + v;
                flf[n] = 2000.0f + v;
            }
    ch[tracker::cell_at(2, 1, 1, 2, 2)] = 2.5f;
    ModelResults m;
    m.ncol = m.nrow = m.nlay = 2;
    m.steps.push_back(StepResults{{}, {}, {term("   CONSTANT HEAD", ch), term("FLOW RIGHT FACE ", frf),
                                           term("FLOW FRONT FACE ", fff), term("FLOW LOWER FACE ", flf)}});
    budget(m);
    run.f.reset({1, -1, 1, 1, -1, 1, 1, 1});
    std::fill(run.f.qsto.begin(), run.f.qsto.end(), 9.0f);
    std::fill(run.f.qss.begin(), run.f.qss.end(), 9.0f);
    std::fill(run.f.qx.begin(), run.f.qx.end(), 9.0f);
    std::fill(run.f.qy.begin(), run.f.qy.end(), 9.0f);
    std::fill(run.f.qz.begin(), run.f.qz.end(), 9.0f);

    const auto stop = step(run, 1, 1, 1, 1);
    ASSERT_FALSE(stop) << stop->message();
    Field& f = run.f;
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 2; ++i) {
            const float base = static_cast<float>(100 * k + 10 * i);
            EXPECT_EQ(f.QX(1, i, k), 0.0f);
            EXPECT_EQ(f.QX(2, i, k), base + 1.0f);
            EXPECT_EQ(f.QX(3, i, k), base + 2.0f);
        }
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(f.QY(j, 1, k), 0.0f);
            EXPECT_EQ(f.QY(j, 2, k), -(1000.0f + 100 * k + 10 + j));
            EXPECT_EQ(f.QY(j, 3, k), -(1000.0f + 100 * k + 20 + j));
        }
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(f.QZ(j, i, 1), 0.0f);
            EXPECT_EQ(f.QZ(j, i, 2), -(2000.0f + 100 + 10 * i + j));
            EXPECT_EQ(f.QZ(j, i, 3), -(2000.0f + 200 + 10 * i + j));
        }
    // Constant-head cells: their term becomes the source/sink value, and a
    // value of 0 or less marks them; other cells have none.
    EXPECT_EQ(f.nonzero().substr(f.nonzero().find("QSS")), "QSS(2,1,1)=2.5 ");
    EXPECT_EQ(f.IB(2, 1, 1), -1);
    EXPECT_EQ(f.IB(1, 1, 2), -1000);
    EXPECT_EQ(f.qsto, std::vector<float>(8, 0.0f));
    EXPECT_EQ(listing(),
              " READING BCF BUDGET DATA FOR STRESS PERIOD    1 , TIME STEP    1 ...\n"
              "   BCF FLOW RATES HAVE BEEN READ\n");
}

// A steady model whose boundary flows balance the face flows of every cell:
// every package, with flows on faces (edge, spread, top) and inside cells.
// The assembled field must close in every cell to within single-precision
// rounding: |net| <= 1e-6 x (sum of the magnitudes of the cell's terms).
TEST_F(FlowsTest, BalancedSteadyModelClosesInEveryCell) {
    const int nc = 3, nr = 2, nl = 2;
    Run run(nc, nr, nl, {10.0f, 20.0f, 30.0f}, {5.0f, 7.0f});
    const std::size_t nodes = 12;
    auto at = [&](int j, int i, int k) { return tracker::cell_at(j, i, k, nc, nr); };
    std::vector<float> frf(nodes, 0.0f), fff(nodes, 0.0f), flf(nodes, 0.0f);
    for (int k = 1; k <= nl; ++k)
        for (int i = 1; i <= nr; ++i)
            for (int j = 1; j <= nc; ++j) {
                const float v = static_cast<float>(j * 3 + i * 7 + k * 11) / 4.0f - 4.3f;
                if (j < nc) frf[at(j, i, k)] = v;
                if (i < nr) fff[at(j, i, k)] = 1.7f - v;
                if (k < nl) flf[at(j, i, k)] = 0.5f * v + 0.9f;
            }
    // Net inflow through the faces of each cell, from the budget terms.
    std::vector<double> net(nodes, 0.0);
    for (int k = 1; k <= nl; ++k)
        for (int i = 1; i <= nr; ++i)
            for (int j = 1; j <= nc; ++j) {
                double in = -frf[at(j, i, k)] - fff[at(j, i, k)] - flf[at(j, i, k)];
                if (j > 1) in += frf[at(j - 1, i, k)];
                if (i > 1) in += fff[at(j, i - 1, k)];
                if (k > 1) in += flf[at(j, i, k - 1)];
                net[at(j, i, k)] = in;
            }
    std::vector<double> source(nodes, 0.0);  // what the packages bring
    std::vector<float> ch(nodes, 0.0f), drains(nodes, 0.0f), et(nodes, 0.0f), river(nodes, 0.0f),
        ghb(nodes, 0.0f), stream(nodes, 0.0f), junk(nodes, 999.0f);
    // (1,1,1) is a constant-head cell: its term closes it.
    ch[at(1, 1, 1)] = static_cast<float>(-net[at(1, 1, 1)]);
    // Recharge, option 3 through the top face: 0.01 over every column; the
    // column under the constant-head cell takes none.
    for (int i = 1; i <= nr; ++i)
        for (int j = 1; j <= nc; ++j)
            if (!(i == 1 && j == 1)) source[at(j, i, 1)] += 0.01 * run.f.delr[j - 1] * run.f.delc[i - 1];
    et[at(2, 1, 1)] = -0.5f;   // top face of layer 1
    et[at(3, 2, 2)] = -0.25f;  // uppermost in its column, kept internal
    drains[at(2, 2, 1)] = -3.0f;   // one drain, internal
    drains[at(3, 1, 2)] = -2.0f;   // two drains: x-high edge face, then internal
    river[at(1, 2, 1)] = 4.0f;     // x-low edge face
    ghb[at(1, 2, 2)] = 1.25f;      // spread over x-low and y-low faces
    stream[at(2, 1, 2)] = -1.5f;   // internal
    for (std::size_t n = 0; n < nodes; ++n)
        source[n] += et[n] + drains[n] + river[n] + ghb[n] + stream[n];
    // Wells close every other cell; the one in (3,1,1) on its y-high edge face.
    std::string wells;
    int nwells = 0;
    for (int k = 1; k <= nl; ++k)
        for (int i = 1; i <= nr; ++i)
            for (int j = 1; j <= nc; ++j) {
                if (i == 1 && j == 1 && k == 1) continue;
                const double w = -(net[at(j, i, k)] + source[at(j, i, k)]);
                char line[96];
                std::snprintf(line, sizeof line, "%d %d %d %.9g %d\n", k, i, j, w,
                              (j == 3 && i == 1 && k == 1) ? 4 : 0);
                wells += line;
                ++nwells;
            }

    ModelResults m;
    m.ncol = nc;
    m.nrow = nr;
    m.nlay = nl;
    m.steps.push_back(StepResults{{},
                                  {},
                                  {term("   CONSTANT HEAD", ch), term("FLOW RIGHT FACE ", frf),
                                   term("FLOW FRONT FACE ", fff), term("FLOW LOWER FACE ", flf),
                                   term("           WELLS", junk), term("          DRAINS", drains),
                                   term("        RECHARGE", junk), term("              ET", et),
                                   term("   RIVER LEAKAGE", river), term(" HEAD DEP BOUNDS", ghb),
                                   term("  STREAM LEAKAGE", stream)}});
    budget(m);
    package(run, tracker::ft_wel, wel_unit, "wel.dat",
            "12\n" + std::to_string(nwells) + "\n" + wells);
    package(run, tracker::ft_rch, rch_unit, "rch.dat", "3 0 1\n0\nCONSTANT 0.01\n");
    run.a.iunit[tracker::ft_evt] = evt_unit;  // EVT reads nothing per period
    package(run, tracker::ft_drn, drn_unit, "drn.dat",
            "3\n3\n1 2 2 0. 0. 0\n2 1 3 0. 0. 2\n2 1 3 0. 0. 0\n");
    package(run, tracker::ft_riv, riv_unit, "riv.dat", "1\n1\n1 2 1 0. 0. 0. 1\n");
    package(run, tracker::ft_ghb, ghb_unit, "ghb.dat", "1\n1\n2 2 1 0. 0. -1\n");
    package(run, tracker::ft_str, str_unit, "str.dat", "1 1 0 0 0\n1\n2 1 2 1 1 0. 0. 0. 0. 0. 0\n");
    run.str[40] = 1.0f;  // one segment, no tributaries, diversions or stage calculation
    run.settings.nrchop = 3;
    run.settings.irchfc = 1;
    run.settings.ievtfc = 1;
    run.f.reset({-1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

    const auto stop = step(run, 1, 1, 1, 1);
    ASSERT_FALSE(stop) << stop->message() << listing() << screen();
    Field& f = run.f;
    for (int k = 1; k <= nl; ++k)
        for (int i = 1; i <= nr; ++i)
            for (int j = 1; j <= nc; ++j) {
                const double terms[] = {f.QX(j, i, k),     -f.QX(j + 1, i, k), f.QY(j, i + 1, k),
                                        -f.QY(j, i, k),    f.QZ(j, i, k + 1),  -f.QZ(j, i, k),
                                        f.QSS(j, i, k),    f.qsto[at(j, i, k)]};
                double sum = 0.0, size = 0.0;
                for (double t : terms) {
                    sum += t;
                    size += std::fabs(t);
                }
                EXPECT_LE(std::fabs(sum), 1e-6 * size) << "cell " << j << "," << i << "," << k;
                EXPECT_GT(size, 0.0);
            }
    // Where the boundary flows went.
    EXPECT_FLOAT_EQ(f.QX(1, 2, 1), 4.0f);                        // river, x-low edge
    EXPECT_FLOAT_EQ(f.QX(4, 1, 2), 2.0f);                        // drain, x-high edge
    EXPECT_FLOAT_EQ(f.QX(1, 2, 2), 1.25f * 7.0f / 17.0f);        // spread by face width
    EXPECT_FLOAT_EQ(f.QY(1, 3, 2), 1.25f * 10.0f / 17.0f);
    EXPECT_FLOAT_EQ(f.QZ(2, 1, 1), -(-0.5f) - 0.01f * 20.0f * 5.0f);  // ET and recharge, top face
    EXPECT_EQ(f.QZ(1, 1, 1), 0.0f);  // no recharge under the constant-head cell
    EXPECT_EQ(f.IB(3, 2, 2), 1000);  // ET kept internal
    EXPECT_EQ(f.IB(2, 1, 2), 1000);  // stream sink
    EXPECT_EQ(f.IB(2, 2, 1), 1000);  // drain sink
    const std::string lst = listing();
    const char* order[] = {"   BCF FLOW RATES HAVE BEEN READ\n",
                           " WELL DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n",
                           " RECHARGE DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n",
                           " DRAIN DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n",
                           " ET DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n",
                           " RIVER DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n",
                           " GHB DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n",
                           " STREAM DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n"};
    std::size_t pos = 0;
    for (const char* l : order) {
        const std::size_t p = lst.find(l, pos);
        EXPECT_NE(p, std::string::npos) << l << lst;
        if (p != std::string::npos) pos = p;
    }
}

// A transient run over two stress periods of two steps, the budget stored
// for the steps of period 2 only.  Steps not stored read no budget but the
// package files still advance; a stored step whose budget has no drain
// term gives the drains zero flows; terms come in any order.
TEST_F(FlowsTest, TransientStepsInAndOutOfTheStoredRange) {
    Run run(2, 1, 1, {1.0f, 1.0f}, {1.0f});
    run.settings.steady = 0;
    auto step_terms = [](float s, bool with_drains) {
        std::vector<BudgetTerm> t = {term("         STORAGE", {s, -s}),
                                     term("   CONSTANT HEAD", {0.0f, 0.0f}),
                                     term("FLOW RIGHT FACE ", {s * 10.0f, 0.0f}),
                                     term("  STREAM LEAKAGE", {-1.0f, 0.0f})};
        if (with_drains) t.push_back(term("          DRAINS", {0.0f, -2.0f * s}));
        return t;
    };
    ModelResults m;
    m.ncol = 2;
    for (int s = 1; s <= 2; ++s) {
        StepResults r;
        r.time.kper = 2;
        r.time.kstp = s;
        r.budget = step_terms(static_cast<float>(s), s == 2);
        m.steps.push_back(r);
    }
    budget(m);
    package(run, tracker::ft_drn, drn_unit, "drn.dat", "1\n1\n1 1 1 0. 0. 0\n1\n1 1 2 0. 0. 0\n");
    package(run, tracker::ft_str, str_unit, "str.dat", "1 1 0 0 0\n1\n1 1 1 1 1 0. 0. 0. 0. 0. 0\n-1\n");
    run.a.iunit[tracker::ft_evt] = evt_unit;
    run.str[40] = 1.0f;

    // Period 1: not stored; the field stays as it was.
    run.f.reset();
    std::fill(run.f.qx.begin(), run.f.qx.end(), 5.0f);
    std::fill(run.f.qsto.begin(), run.f.qsto.end(), 3.0f);
    ASSERT_FALSE(step(run, 1, 1, 1, 0));
    ASSERT_FALSE(step(run, 1, 2, 0, 0));
    EXPECT_EQ(run.f.qx, std::vector<float>(3, 5.0f));
    EXPECT_EQ(run.f.qsto, std::vector<float>(2, 3.0f));
    EXPECT_EQ(run.f.qss, std::vector<float>(2, 0.0f));
    EXPECT_EQ(listing(),
              " DRAIN DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n"
              " ET DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n"
              " STREAM DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    1\n"
              " DRAIN DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    2\n"
              " ET DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    2\n"
              " STREAM DATA BEING READ FOR STRESS PERIOD    1 , TIME STEP    2\n");

    // Period 2, step 1: stored, no drain term.
    run.f.reset();
    ASSERT_FALSE(step(run, 2, 1, 1, 1));
    EXPECT_EQ(run.f.nonzero(), "QX(2,1,1)=10 QSS(1,1,1)=-1 ");
    EXPECT_EQ(run.f.qsto, (std::vector<float>{1.0f, -1.0f}));
    EXPECT_EQ(run.a.counts[tracker::ft_drn], 1);
    EXPECT_EQ(run.drn[2], 2.0f);  // period 2's drain was read: column 2
    EXPECT_EQ(listing(),
              " READING BCF BUDGET DATA FOR STRESS PERIOD    2 , TIME STEP    1 ...\n"
              "   BCF FLOW RATES HAVE BEEN READ\n"
              " STREAM DATA BEING READ FOR STRESS PERIOD    2 , TIME STEP    1\n"
              " DRAIN DATA BEING READ FOR STRESS PERIOD    2 , TIME STEP    1\n"
              " ET DATA BEING READ FOR STRESS PERIOD    2 , TIME STEP    1\n");
    // Step 2: the drain term is there.
    run.f.reset();
    ASSERT_FALSE(step(run, 2, 2, 0, 1));
    EXPECT_EQ(run.f.nonzero(), "QX(2,1,1)=20 QSS(1,1,1)=-1 QSS(2,1,1)=-4 ");
    EXPECT_EQ(run.f.qsto, (std::vector<float>{2.0f, -2.0f}));
}

TEST_F(FlowsTest, SingleColumnRowAndLayerReadOnlyTheConstantHeadTerm) {
    Run run(1, 1, 1, {1.0f}, {1.0f});
    ModelResults m;
    m.steps.push_back(StepResults{{},
                                  {},
                                  {term("   CONSTANT HEAD", {0.0f}), term("           WELLS", {7.0f}),
                                   term("          DRAINS", {-6.0f})}});
    budget(m);
    package(run, tracker::ft_drn, drn_unit, "drn.dat", "1\n1\n1 1 1 0. 0. 0\n");
    run.f.reset();
    std::fill(run.f.qx.begin(), run.f.qx.end(), 5.0f);
    std::fill(run.f.qy.begin(), run.f.qy.end(), 5.0f);
    std::fill(run.f.qz.begin(), run.f.qz.end(), 5.0f);
    ASSERT_FALSE(step(run, 1, 1, 1, 1));
    EXPECT_EQ(run.f.nonzero(), "QSS(1,1,1)=-6 ");
}

// Drains take their cell's value of the drain term: the last entry of a
// compact list that names the cell twice.  Without a drain term a drain
// spread over lateral faces in a cell that has none gets a zero flow and
// the weak-sink mark.
TEST_F(FlowsTest, DrainsFromACompactListAndWithoutATerm) {
    Run run(3, 3, 1, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f});
    BudgetTerm list;
    list.text = "          DRAINS";
    list.kind = BudgetTerm::Kind::list2;
    list.entries = {{1, 1, 1, -5.0f}, {1, 1, 1, -7.0f}};
    ModelResults m;
    m.ncol = m.nrow = 3;
    m.steps.push_back(StepResults{{}, {}, {term("   CONSTANT HEAD", std::vector<float>(9, 0.0f)),
                                           term("FLOW RIGHT FACE ", std::vector<float>(9, 0.0f)),
                                           term("FLOW FRONT FACE ", std::vector<float>(9, 0.0f)), list}});
    StepResults second{{}, {}, {term("   CONSTANT HEAD", std::vector<float>(9, 0.0f)),
                                term("FLOW RIGHT FACE ", std::vector<float>(9, 0.0f)),
                                term("FLOW FRONT FACE ", std::vector<float>(9, 0.0f))}};
    second.time.kper = 2;
    m.steps.push_back(second);
    budget(m);
    package(run, tracker::ft_drn, drn_unit, "drn.dat",
            "1\n1\n1 1 1 0. 0. 0\n1\n1 2 2 0. 0. -1\n");
    run.f.reset();
    ASSERT_FALSE(step(run, 1, 1, 1, 1));
    EXPECT_EQ(run.f.nonzero(), "QSS(1,1,1)=-7 ");
    EXPECT_EQ(run.f.IB(1, 1, 1), 1000);
    run.f.reset();
    ASSERT_FALSE(step(run, 2, 1, 1, 1));
    EXPECT_EQ(run.f.nonzero(), "");
    EXPECT_EQ(run.f.IB(2, 2, 1), 1000);
}

TEST_F(FlowsTest, MissingOrMisplacedFlowTermsStop) {
    struct Case {
        const char* what;
        int steady;
        std::vector<const char*> terms;
    };
    const Case cases[] = {
        {"transient step without storage", 0, {"   CONSTANT HEAD", "FLOW RIGHT FACE ", "FLOW FRONT FACE "}},
        {"steady step starting with a face term", 1, {"FLOW RIGHT FACE ", "   CONSTANT HEAD", "FLOW FRONT FACE "}},
        {"front face missing", 1, {"   CONSTANT HEAD", "FLOW RIGHT FACE ", "           WELLS"}},
        {"budget ends after the constant-head term", 1, {"   CONSTANT HEAD"}},
        {"empty budget", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run run(2, 2, 1, {1.0f, 1.0f}, {1.0f, 1.0f});
        run.settings.steady = c.steady;
        ModelResults m;
        m.ncol = m.nrow = 2;
        StepResults r;
        for (const char* t : c.terms) r.budget.push_back(term(t, std::vector<float>(4, 1.0f)));
        m.steps.push_back(r);
        budget(m);
        run.f.reset();
        const auto stop = step(run, 1, 1, 1, 1);
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        const std::string lst = listing();
        const std::string message = " DATA IN GRUNDEL BUDGET FILE IS MISSING OR OUT OF ORDER. STOP\n";
        ASSERT_GE(lst.size(), message.size());
        EXPECT_EQ(lst.substr(lst.size() - message.size()), message);
        units().close(budget_unit);
    }
}

TEST_F(FlowsTest, NoBudgetFileStops) {
    Run run(1, 1, 1, {1.0f}, {1.0f});
    run.a.iunit[tracker::ft_budget] = 0;
    package(run, tracker::ft_wel, wel_unit, "wel.dat", "1\n1\n1 1 1 5.\n");
    const auto stop = step(run, 1, 1, 1, 1);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status(), 0);
    const std::string message =
        " THE NAME FILE LISTS NO BUDGET FILE: THE FLOW FIELD OF A TIME STEP\n"
        " IS BUILT FROM THE FLOW MODEL'S CELL-BY-CELL BUDGET. STOP.\n";
    EXPECT_EQ(listing(), message);
    EXPECT_EQ(screen(), message);
    // Nothing was read from the package files.
    EXPECT_EQ(units().read_line(wel_unit), "1");
}

}  // namespace
