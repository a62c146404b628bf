// Reading the cell-by-cell budget file term by term.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flowfiles_fixture.hpp"
#include "tracker/flowmodel/result_readers.hpp"

namespace {

using namespace flowfiles_test;
using testing_support::BudgetTerm;
using testing_support::Framing;
using testing_support::ModelResults;
using testing_support::catch_stop;
using tracker::end_data_text;

// 3 columns, 2 rows, 3 layers: 18 cells.
constexpr int NC = 3, NR = 2, NL = 3, NODES = NC * NR * NL;

// Gives each cell its own value from its 0-based index n, so a term put in the wrong cells cannot
// pass unnoticed. With base 1 and step 1 the 18 cells hold 1 to 18. The bases and steps used in
// these tests are multiples of 0.25, which float holds exactly, so whole vectors can be compared
// with EXPECT_EQ.
std::vector<float> ramp(float base, float step) {
    std::vector<float> v(NODES);
    for (int n = 0; n < NODES; ++n) v[static_cast<std::size_t>(n)] = base + step * static_cast<float>(n);
    return v;
}

// Step (1, 1) holds one term of each kind; step (1, 2) one full term.
ModelResults every_kind_model() {
    ModelResults m;
    m.ncol = NC;
    m.nrow = NR;
    m.nlay = NL;
    testing_support::StepResults s1;
    // The time step comes before the stress period here, the reverse of the (period, step) order
    // taken by next(). The two ones hide this; the second step below starts {2, 1, ...} and is
    // asked for as next(1, 2).
    s1.time = {1, 1, 2.0f, 2.0f, 2.0f};
    // The terms are read back in this order. Labels are 16 characters with their blanks, and the
    // tests compare them in full, so the padding matters.
    s1.budget = {
        {"         STORAGE", BudgetTerm::Kind::full, ramp(1.0f, 1.0f), {}, {}},
        {"   CONSTANT HEAD", BudgetTerm::Kind::compact1, ramp(-0.5f, -0.5f), {}, {}},
        // Cell (2, 1, 1) twice: the second entry counts.
        {"          DRAINS", BudgetTerm::Kind::list2, {}, {}, {{2, 1, 1, 5.0f}, {3, 2, 2, 7.0f}, {2, 1, 1, 9.0f}}},
        {"              ET", BudgetTerm::Kind::layers3, ramp(100.0f, 1.0f), {1, 3, 2, 1, 3, 1}, {}},
        {"        RECHARGE", BudgetTerm::Kind::layer1_4, ramp(200.0f, 1.0f), {}, {}},
    };
    testing_support::StepResults s2;
    s2.time = {2, 1, 4.0f, 4.0f, 2.0f};
    s2.budget = {{"FLOW RIGHT FACE ", BudgetTerm::Kind::full, ramp(-3.0f, 0.25f), {}, {}}};
    m.steps = {s1, s2};
    return m;
}

// Expected buffers, worked out by hand from the cell numbers.
std::vector<float> expected_list() {
    std::vector<float> v(NODES, 0.0f);
    // Entries are (column, row, layer, flow). Cell 2 is listed first with 5 and last with 9, and
    // the later flow replaces the earlier one instead of being added to it (14 would be the sum).
    v[1] = 9.0f;   // cell 2 = (2, 1, 1)
    v[11] = 7.0f;  // cell (2-1)*6 + (2-1)*3 + 3 = 12
    return v;
}
std::vector<float> expected_layers() {
    // Column/row cell c with layer number L: value 100 + (L-1)*6 + c at (L-1)*6 + c.
    std::vector<float> v(NODES, 0.0f);
    // The layers are those of the ET term, {1, 3, 2, 1, 3, 1}, one for each column/row cell. Six
    // cells therefore get a value and the other twelve stay 0.
    v[0] = 100.0f;   // c0, layer 1
    v[13] = 113.0f;  // c1, layer 3
    v[8] = 108.0f;   // c2, layer 2
    v[3] = 103.0f;   // c3, layer 1
    v[16] = 116.0f;  // c4, layer 3
    v[5] = 105.0f;   // c5, layer 1
    return v;
}
std::vector<float> expected_layer1() {
    std::vector<float> v(NODES, 0.0f);
    // Only the first NC * NR = 6 cells, layer 1, take values (200 to 205). Layers 2 and 3 must
    // come back as 0 although the model's ramp covers all 18 cells.
    for (int n = 0; n < NC * NR; ++n) v[static_cast<std::size_t>(n)] = 200.0f + static_cast<float>(n);
    return v;
}

// Runs each reading test once per framing. The framing parameter is used both to write the file
// and to open it, so the two must stay in agreement, and the expected arrays are the same for
// both.
class BudgetReader : public FlowFileTest, public ::testing::WithParamInterface<Framing> {
protected:
    void open_model(const ModelResults& m) {
        testing_support::write_budget_file("budget.cbc", m, GetParam());
        open_binary(budget_unit, "budget.cbc", GetParam());
    }
    // Asks for the next term of period kper, step kstp, leaves its values in buff and returns its
    // label. The file position carries over between calls, so the order of calls within a test is
    // part of what is tested.
    std::string next(int kper, int kstp) {
        // -99 appears in no expected array. A cell that the reader leaves untouched therefore
        // fails the comparison, and the zeros the tests expect must have been written by rdbudg
        // itself.
        buff.assign(NODES, -99.0f);
        std::string text;
        tracker::rdbudg(buff, text, NC, NR, NL, budget_unit, listing_unit, kper, kstp);
        return text;
    }
    std::vector<float> buff;
};

// Reads a whole file in order, one call per term, and then checks both ways a step can end: at the
// header of a later step and at the end of the file.
TEST_P(BudgetReader, ReadsEveryRecordTypeAsAFullArray) {
    open_model(every_kind_model());
    EXPECT_EQ(next(1, 1), "         STORAGE");
    EXPECT_EQ(buff, ramp(1.0f, 1.0f));
    EXPECT_EQ(next(1, 1), "   CONSTANT HEAD");
    EXPECT_EQ(buff, ramp(-0.5f, -0.5f));
    EXPECT_EQ(next(1, 1), "          DRAINS");
    EXPECT_EQ(buff, expected_list());
    EXPECT_EQ(next(1, 1), "              ET");
    EXPECT_EQ(buff, expected_layers());
    EXPECT_EQ(next(1, 1), "        RECHARGE");
    EXPECT_EQ(buff, expected_layer1());
    // The next header is of step (1, 2): the step is over, the header stays.
    EXPECT_EQ(next(1, 1), end_data_text);
    // The end of a step also clears the buffer: next() filled it with -99, and zeros come back.
    EXPECT_EQ(buff, std::vector<float>(NODES, 0.0f));
    EXPECT_EQ(next(1, 1), end_data_text);
    EXPECT_EQ(next(1, 2), "FLOW RIGHT FACE ");
    EXPECT_EQ(buff, ramp(-3.0f, 0.25f));
    // After the last term of the last step, every further call gives END DATA.
    EXPECT_EQ(next(1, 2), end_data_text);
    EXPECT_EQ(buff, std::vector<float>(NODES, 0.0f));
    EXPECT_EQ(next(1, 2), end_data_text);
    EXPECT_EQ(next(2, 1), end_data_text);
    // Reaching the end of the data is a normal result, so nothing is written to the listing.
    EXPECT_EQ(listing(), "");
}

// Only the first of the five terms of step (1, 1) is taken. The reader must pass over the other
// four, each stored in a different layout, and a wrong length for one of them would leave it off
// the start of the next header.
TEST_P(BudgetReader, NextStepSkipsTermsLeftUnread) {
    open_model(every_kind_model());
    EXPECT_EQ(next(1, 1), "         STORAGE");
    EXPECT_EQ(next(1, 2), "FLOW RIGHT FACE ");
    EXPECT_EQ(buff, ramp(-3.0f, 0.25f));
}

TEST_P(BudgetReader, LaterPeriodHeaderIsNotConsumedAlsoWhenCompact) {
    ModelResults m = every_kind_model();
    // Keeps only step (1, 1) with its STORAGE term. The step added below is step 1 of period 2, so
    // the file holds nothing for (1, 2).
    m.steps.resize(1);
    m.steps[0].budget.resize(1);
    testing_support::StepResults s;
    s.time = {1, 2, 1.0f, 3.0f, 1.0f};
    s.budget = {{"          DRAINS", BudgetTerm::Kind::list2, {}, {}, {{1, 1, 3, -2.5f}}}};
    m.steps.push_back(s);
    open_model(m);
    EXPECT_EQ(next(1, 1), "         STORAGE");
    // Step (1, 2) falls between the two steps in the file. The reader meets the header of (2, 1),
    // reports the end and keeps that header through both calls, so that the request for (2, 1)
    // still finds its term.
    EXPECT_EQ(next(1, 2), end_data_text);
    EXPECT_EQ(next(1, 2), end_data_text);
    EXPECT_EQ(next(2, 1), "          DRAINS");
    std::vector<float> want(NODES, 0.0f);
    want[12] = -2.5f;  // cell (1, 1, 3) = 2*6 + 1
    EXPECT_EQ(buff, want);
}

TEST_P(BudgetReader, AuxiliaryListsGiveTheFlowsOfTheSameListWithoutAuxiliaries) {
    // The same entries as a type 2 list, as a type 5 list without auxiliary
    // names (one value per entry) and with two names: the auxiliary values
    // are passed over, the flows are placed as in type 2.
    using Entry = BudgetTerm::Entry;
    // The same entries as DRAINS in every_kind_model(), so expected_list() holds for all three
    // filled lists.
    const std::vector<Entry> plain = {{2, 1, 1, 5.0f}, {3, 2, 2, 7.0f}, {2, 1, 1, 9.0f}};
    std::vector<Entry> with_aux = plain;
    // Entry e gets the auxiliary values e + 0.5 and -1, that is 0.5, 1.5 and 2.5 with -1 each.
    // None equals a flow (5, 7, 9), so an auxiliary value taken for a flow would show in buff. Two
    // values are given because the term has two names.
    for (std::size_t e = 0; e < with_aux.size(); ++e)
        with_aux[e].aux = {static_cast<float>(e) + 0.5f, -1.0f};
    ModelResults m = every_kind_model();
    // Grid size and step times come from the common model; its terms are replaced below.
    m.steps.resize(1);
    m.steps[0].budget = {
        {"          DRAINS", BudgetTerm::Kind::list2, {}, {}, plain},
        {"           WELLS", BudgetTerm::Kind::aux_list5, {}, {}, plain},
        {"   RIVER LEAKAGE", BudgetTerm::Kind::aux_list5, {}, {}, with_aux, {"IFACE", "CONDFACT"}},
        {"          STREAM", BudgetTerm::Kind::aux_list5, {}, {}, {}, {"IFACE"}},
        {"         STORAGE", BudgetTerm::Kind::full, ramp(1.0f, 1.0f), {}, {}},
    };
    open_model(m);
    EXPECT_EQ(next(1, 1), "          DRAINS");
    EXPECT_EQ(buff, expected_list());
    EXPECT_EQ(next(1, 1), "           WELLS");
    EXPECT_EQ(buff, expected_list());
    EXPECT_EQ(next(1, 1), "   RIVER LEAKAGE");
    EXPECT_EQ(buff, expected_list());
    // An empty list: every cell 0.
    EXPECT_EQ(next(1, 1), "          STREAM");
    EXPECT_EQ(buff, std::vector<float>(NODES, 0.0f));
    // The file position is right after each list: the next term reads whole.
    EXPECT_EQ(next(1, 1), "         STORAGE");
    EXPECT_EQ(buff, ramp(1.0f, 1.0f));
    EXPECT_EQ(next(1, 1), end_data_text);
    EXPECT_EQ(listing(), "");
}

// The lambda turns the parameter into the last part of the test name, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothFramings, BudgetReader, ::testing::Values(Framing::records, Framing::stream),
                         [](const auto& info) {
                             return info.param == Framing::records ? std::string("Records")
                                                                   : std::string("Stream");
                         });

class BudgetHeader : public FlowFileTest {};

// Calls getbdh directly on records laid out by hand. Each call goes on from where the last one
// stopped, so the calls must follow the order of the records. The codes checked are 0 for a header
// read, 1 for the end of the file, 2 for a bad header and 3 for a bad second header.
TEST_F(BudgetHeader, GivesTypeTimesAndErrorCodes) {
    write_records("b.cbc", {budget_header(3, 2, "   CONSTANT HEAD", 4, 5, 6), reals(std::vector<float>(120)),
                            budget_header(1, 7, "FLOW RIGHT FACE ", 4, 5, -6), second_header(4, 0.5f, 1.5f, 9.5f),
                            reals(std::vector<float>(20)), ints({1, 2, 3, 4, 5}),
                            budget_header(1, 8, "          DRAINS", 4, 5, -6), ints({1, 2})});
    open_binary(budget_unit, "b.cbc", Framing::records);
    int kstp, kper, nc, nr, nl, itype, icode, ierr;
    float delt, pertim, totim;
    std::string text;
    auto header = [&] {
        // The namespace is needed: inside this test the plain name BudgetHeader means the fixture
        // class.
        tracker::BudgetHeader h;
        tracker::getbdh(budget_unit, h, ierr);
        kstp = h.kstp, kper = h.kper, text = h.text, nc = h.nc, nr = h.nr, nl = h.nl;
        itype = h.itype, delt = h.delt, pertim = h.pertim, totim = h.totim, icode = h.icode;
    };
    header();
    EXPECT_EQ(ierr, 0);
    // A positive layer count in the file means a full array: type 1, code 0, and no second header
    // is read.
    EXPECT_EQ(std::vector<int>({kstp, kper, nc, nr, nl, itype, icode}), std::vector<int>({3, 2, 4, 5, 6, 1, 0}));
    EXPECT_EQ(text, "   CONSTANT HEAD");
    // getbdh stops after the header, so the body of 4 * 5 * 6 = 120 values has to be skipped
    // before the next header can be read.
    platform::units().skip_record(budget_unit);
    header();
    EXPECT_EQ(ierr, 0);
    // The layer count was written as -6, which announces a second header. It comes back as 6, with
    // code 1 and the type 4 taken from the second header.
    EXPECT_EQ(std::vector<int>({kstp, kper, nc, nr, nl, itype, icode}), std::vector<int>({1, 7, 4, 5, 6, 4, 1}));
    EXPECT_EQ(std::vector<float>({delt, pertim, totim}), std::vector<float>({0.5f, 1.5f, 9.5f}));
    platform::units().skip_record(budget_unit);
    header();  // a 20-byte record cannot be a header
    EXPECT_EQ(ierr, 2);
    // The refused record has been consumed, so this call starts at the DRAINS header after it. In
    // the same way the call after code 3 finds the end of the file.
    header();  // compact header whose second header is 8 bytes
    EXPECT_EQ(ierr, 3);
    header();
    EXPECT_EQ(ierr, 1);
}

// The layer count -6 promises a second header, but the file ends there. Unlike an end of file in
// front of a header, which gives code 1, this stops the run.
TEST_F(BudgetHeader, EndOfFileInsideSecondHeaderIsAnInputError) {
    write_records("b.cbc", {budget_header(1, 1, "          DRAINS", 4, 5, -6)});
    open_binary(budget_unit, "b.cbc", Framing::records);
    int kstp, kper, nc, nr, nl, itype, icode, ierr;
    float delt, pertim, totim;
    std::string text;
    expect_input_error(catch_stop([&] {
        tracker::BudgetHeader h;
        tracker::getbdh(budget_unit, h, ierr);
        kstp = h.kstp, kper = h.kper, text = h.text, nc = h.nc, nr = h.nr, nl = h.nl;
        itype = h.itype, delt = h.delt, pertim = h.pertim, totim = h.totim, icode = h.icode;
    }));
}

// Files that stop the run, with the listing text each must leave.
struct StopCase {
    const char* name;
    std::vector<platform::RecordBuilder> records;
    std::string listing;
    // GoogleTest calls this when it prints a parameter, so a failing case shows its name instead
    // of the contents of its records.
    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

// Also serves the TEST_F tests below. Those run without a parameter, so they must not call
// GetParam().
class BudgetStops : public FlowFileTest, public ::testing::WithParamInterface<StopCase> {};

// Every case is asked for as period 1, step 1. The listing is compared as a whole, so a missing,
// extra or differently spaced line fails too.
TEST_P(BudgetStops, StopWithMessage) {
    write_records("bad.cbc", GetParam().records);
    open_binary(budget_unit, "bad.cbc", Framing::records);
    std::vector<float> buff(NODES);
    std::string text;
    expect_program_stop(catch_stop([&] {
        tracker::rdbudg(buff, text, NC, NR, NL, budget_unit, listing_unit, 1, 1);
    }));
    EXPECT_EQ(listing(), GetParam().listing);
}

// The cases append the sizes as rows, columns, layers, while budget_header takes columns first. A
// header written with (2, 3, 3) is therefore reported as 3, 2, 3.
const std::string dims_message =
    " INCONSISTENT GRID DIMENSIONS IN BUDGET HEADER RECORD.\n"
    " FILE CONTAINED (NROW,NCOL,NLAY) = (";

// Records end where the reader is expected to stop: CompactLayerCount has no body because the
// sizes are checked first. CellNumberPastGrid lists 18 before 19 to show that the last cell is
// still accepted. In type 5 lists the first number counts the values per entry, flow included: 0
// is refused, 1 means no names, and 2 is followed by one 16-character name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BudgetStops,
    ::testing::Values(
        StopCase{"ShortHeader", {ints({1, 1, 3})}, " ERROR READING BUDGET HEADER RECORD ON UNIT  30 STOP.\n"},
        StopCase{"ShortSecondHeader",
                 {budget_header(1, 1, "          DRAINS", NC, NR, -NL), ints({2, 0})},
                 " ERROR READING SECONDARY BUDGET HEADER RECORD ON UNIT  30 STOP.\n"},
        // Same number of cells, rows and columns exchanged.
        StopCase{"RowsAndColumnsExchanged",
                 {budget_header(1, 1, "         STORAGE", NR, NC, NL), reals(std::vector<float>(NODES))},
                 dims_message + "   3,   2,   3)\n STOP.\n"},
        StopCase{"CompactLayerCount",
                 {budget_header(1, 1, "         STORAGE", NC, NR, -2), second_header(1)},
                 dims_message + "   2,   3,   2)\n STOP.\n"},
        StopCase{"CellNumberZero",
                 {budget_header(1, 1, "          DRAINS", NC, NR, -NL), second_header(2), ints({1}),
                  ints({0}).r4(1.0f)},
                 " CELL NUMBER 0 OUTSIDE THE GRID (1 TO 18) IN BUDGET FILE bad.cbc. STOP.\n"},
        StopCase{"CellNumberPastGrid",
                 {budget_header(1, 1, "          DRAINS", NC, NR, -NL), second_header(2), ints({2}),
                  ints({18}).r4(1.0f), ints({19}).r4(1.0f)},
                 " CELL NUMBER 19 OUTSIDE THE GRID (1 TO 18) IN BUDGET FILE bad.cbc. STOP.\n"},
        StopCase{"NegativeListLength",
                 {budget_header(1, 1, "          DRAINS", NC, NR, -NL), second_header(2), ints({-1})},
                 " NEGATIVE LIST LENGTH -1 IN BUDGET FILE bad.cbc. STOP.\n"},
        StopCase{"LayerNumberZero",
                 {budget_header(1, 1, "              ET", NC, NR, -NL), second_header(3),
                  ints({1, 1, 0, 1, 1, 1}), reals(std::vector<float>(6))},
                 " LAYER NUMBER 0 OUTSIDE 1 TO 3 IN BUDGET FILE bad.cbc. STOP.\n"},
        StopCase{"LayerNumberPastGrid",
                 {budget_header(1, 1, "              ET", NC, NR, -NL), second_header(3),
                  ints({1, 1, 1, 1, 1, 4}), reals(std::vector<float>(6))},
                 " LAYER NUMBER 4 OUTSIDE 1 TO 3 IN BUDGET FILE bad.cbc. STOP.\n"},
        StopCase{"RecordTypeSix",
                 {budget_header(1, 1, "           WELLS", NC, NR, -NL), second_header(6), ints({2})},
                 " BUDGET RECORD TYPE 6 IN BUDGET FILE bad.cbc CANNOT BE READ. STOP.\n"},
        StopCase{"AuxiliaryListWithoutValues",
                 {budget_header(1, 1, "           WELLS", NC, NR, -NL), second_header(5), ints({0}), ints({1}),
                  ints({1})},
                 " NUMBER OF VALUES PER LIST ENTRY 0 IN BUDGET FILE bad.cbc CANNOT BE READ. STOP.\n"},
        // So many names that they cannot be in the file: refused before
        // anything is taken for them.
        StopCase{"AuxiliaryNamesBeyondTheFile",
                 {budget_header(1, 1, "           WELLS", NC, NR, -NL), second_header(5), ints({1 << 30}),
                  ints({0})},
                 " NUMBER OF VALUES PER LIST ENTRY 1073741824 IN BUDGET FILE bad.cbc CANNOT BE READ. STOP.\n"},
        StopCase{"AuxiliaryListNegativeLength",
                 {budget_header(1, 1, "           WELLS", NC, NR, -NL), second_header(5), ints({1}), ints({-3})},
                 " NEGATIVE LIST LENGTH -3 IN BUDGET FILE bad.cbc. STOP.\n"},
        StopCase{"AuxiliaryListCellPastGrid",
                 {budget_header(1, 1, "           WELLS", NC, NR, -NL), second_header(5), ints({2}),
                  platform::RecordBuilder().text("IFACE", 16), ints({1}), ints({19}).r4(1.0f).r4(6.0f)},
                 " CELL NUMBER 19 OUTSIDE THE GRID (1 TO 18) IN BUDGET FILE bad.cbc. STOP.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shows that terms passed over on the way to a later step go through the same cell check as terms
// that are returned: 99 is beyond the 18 cells.
TEST_F(BudgetStops, TermOfAnEarlierStepIsCheckedToo) {
    // A bad term of step (1, 1) is met while step (1, 2) is asked for.
    write_records("bad.cbc", {budget_header(1, 1, "          DRAINS", NC, NR, -NL), second_header(2), ints({1}),
                              ints({99}).r4(1.0f)});
    open_binary(budget_unit, "bad.cbc", Framing::records);
    std::vector<float> buff(NODES);
    std::string text;
    expect_program_stop(catch_stop([&] {
        tracker::rdbudg(buff, text, NC, NR, NL, budget_unit, listing_unit, 1, 2);
    }));
    EXPECT_NE(listing().find(" CELL NUMBER 99 OUTSIDE THE GRID"), std::string::npos);
}

// The second step's second header has only 8 bytes. A caller still reading step (1, 1) must get
// its term and then the normal end of the step; the stop comes only when step (1, 2) is asked for.
TEST_F(BudgetStops, UnreadableSecondHeaderOfALaterStepWaitsForThatStep) {
    write_records("bad.cbc", {budget_header(1, 1, "         STORAGE", NC, NR, NL), reals(std::vector<float>(NODES)),
                              budget_header(2, 1, "          DRAINS", NC, NR, -NL), ints({2, 0})});
    open_binary(budget_unit, "bad.cbc", Framing::records);
    std::vector<float> buff(NODES);
    std::string text;
    tracker::rdbudg(buff, text, NC, NR, NL, budget_unit, listing_unit, 1, 1);
    EXPECT_EQ(text, "         STORAGE");
    // This call has to look at the header of step 2 to know that step 1 is over, yet it must
    // return normally.
    tracker::rdbudg(buff, text, NC, NR, NL, budget_unit, listing_unit, 1, 1);
    EXPECT_EQ(text, end_data_text);
    expect_program_stop(catch_stop([&] {
        tracker::rdbudg(buff, text, NC, NR, NL, budget_unit, listing_unit, 1, 2);
    }));
    EXPECT_EQ(listing(), " ERROR READING SECONDARY BUDGET HEADER RECORD ON UNIT  30 STOP.\n");
}

// The header promises 18 values and the record holds 17. This counts as an input error, not as a
// program stop with a message as in the cases above.
TEST_F(BudgetStops, ShortBodyIsAnInputError) {
    write_records("bad.cbc", {budget_header(1, 1, "         STORAGE", NC, NR, NL), reals(std::vector<float>(NODES - 1))});
    open_binary(budget_unit, "bad.cbc", Framing::records);
    std::vector<float> buff(NODES);
    std::string text;
    expect_input_error(catch_stop([&] {
        tracker::rdbudg(buff, text, NC, NR, NL, budget_unit, listing_unit, 1, 1);
    }));
}

TEST_F(BudgetStops, OneLayerTypeThreeFillsLayerOne) {
    // With one layer the layer numbers place nothing: the values are layer 1.
    write_records("one.cbc", {budget_header(1, 1, "              ET", 2, 1, -1), second_header(3), ints({7, 0}),
                              reals({1.5f, -2.5f})});
    open_binary(budget_unit, "one.cbc", Framing::records);
    // The starting value 9 differs from both expected values, so each cell must really be written.
    std::vector<float> buff(2, 9.0f);
    std::string text;
    tracker::rdbudg(buff, text, 2, 1, 1, budget_unit, listing_unit, 1, 1);
    EXPECT_EQ(text, "              ET");
    EXPECT_EQ(buff, std::vector<float>({1.5f, -2.5f}));
}

}  // namespace
