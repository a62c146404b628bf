// Search readers of result files in either framing: matching by header text, stress
// period and time step, early stops, every budget record type, and damaged
// files that must end in a message instead of a read past a buffer.
#include <limits>

#include "arraylib_fixture.hpp"
#include "arrayio/search.hpp"

namespace arraylib_test {
namespace {

using arrayio::read_ubudsv;
using arrayio::read_ulasav;
using testing_support::BudgetTerm;
using testing_support::Framing;
using testing_support::ModelResults;
using testing_support::StepResults;

const std::string head = "            HEAD";
const std::string right = "FLOW RIGHT FACE ";
const std::string chd = "   CONSTANT HEAD";
constexpr float untouched = -7.0f;

// Layer k of step s: values 100*s + 10*k + cell (1-based).
std::vector<float> layer_values(int s, int k, int n) {
    std::vector<float> v;
    for (int c = 1; c <= n; ++c) v.push_back(static_cast<float>(100 * s + 10 * k + c));
    return v;
}

// A 3-column, 2-row, 3-layer head file of period 1, steps 1 and 2.
ModelResults two_step_heads() {
    ModelResults m;
    m.ncol = 3;
    m.nrow = 2;
    m.nlay = 3;
    for (int s = 1; s <= 2; ++s) {
        StepResults st;
        st.time.kstp = s;
        for (int k = 1; k <= 3; ++k) st.heads.push_back(layer_values(s, k, 6));
        m.steps.push_back(st);
    }
    return m;
}

using SearchTest = ArrayLibTest;

TEST_F(SearchTest, HeadSearchLoadsEveryLayerOfTheStep) {
    testing_support::write_head_file("heads.bin", two_step_heads(), Framing::stream);
    std::vector<float> a(18, untouched);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 2, a, found);
    EXPECT_EQ(found, 3);
    for (int k = 1; k <= 3; ++k)
        for (int c = 1; c <= 6; ++c) EXPECT_EQ(a[(k - 1) * 6 + c - 1], 200 + 10 * k + c) << k << " " << c;
    EXPECT_EQ(screen(),
              "\n     ..Searching file heads.bin for text string !            HEAD! \n"
              "  at time step 2 in stress period 1\n"
              "\n"
              "Found data for             HEAD in file heads.bin for 3 layers\n");
}

TEST_F(SearchTest, HeadSearchOfAMissingPeriodReadsTheWholeFileAndFails) {
    testing_support::write_head_file("heads.bin", two_step_heads(), Framing::stream);
    std::vector<float> a(18, untouched);
    int found = 0;
    read_ulasav("heads.bin", head, 2, 1, a, found);
    EXPECT_EQ(found, -9999);
    for (float v : a) EXPECT_EQ(v, untouched);
    EXPECT_EQ(screen(),
              "\n     ..Searching file heads.bin for text string !            HEAD! \n"
              "  at time step 1 in stress period 2\n"
              "\n"
              "Unable to find data for             HEAD in file heads.bin\n"
              "\n"
              "Abnormal Termination of Ulasav_Subroutine\n");
}

TEST_F(SearchTest, HeadSearchStopsAtTheFirstHeaderOfALaterStep) {
    // After step 2 comes a stray record of step 1, layer 4: it is never
    // reached, because the first header of step 2 ends the search.
    Raw r;
    for (int k = 1; k <= 3; ++k) r.layer_header(1, 1, head, 3, 2, k).r4s(layer_values(1, k, 6));
    r.layer_header(2, 1, head, 3, 2, 1).r4s(layer_values(2, 1, 6));
    r.layer_header(1, 1, head, 3, 2, 4).r4s(layer_values(1, 4, 6));
    r.write("heads.bin");
    std::vector<float> a(24, untouched);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 1, a, found);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(a[17], 136.0f);
    EXPECT_EQ(a[18], untouched);
}

TEST_F(SearchTest, HeadLayersFoundIsTheLastLayerNumberNotACount) {
    Raw r;
    r.layer_header(1, 1, head, 2, 1, 1).r4s({1, 2});
    r.layer_header(1, 1, "        DRAWDOWN", 2, 1, 2).r4s({9, 9});
    r.layer_header(1, 1, head, 2, 1, 3).r4s({5, 6});
    r.write("heads.bin");
    std::vector<float> a(6, untouched);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 1, a, found);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 5, 6, untouched, untouched}));
}

TEST_F(SearchTest, HeadNameEndsAtItsFirstBlankAndTheTextMustMatchInFull) {
    testing_support::write_head_file("heads.bin", two_step_heads(), Framing::stream);
    std::vector<float> a(18, untouched);
    int found = 0;
    read_ulasav(pad("heads.bin", 256), head, 1, 1, a, found);
    EXPECT_EQ(found, 3);
    screen();
    read_ulasav("heads.bin", "HEAD            ", 1, 1, a, found);
    EXPECT_EQ(found, -9999);
    EXPECT_NE(screen().find("Unable to find data for HEAD             in file heads.bin\n"), std::string::npos);
}

TEST_F(SearchTest, HeadMatchWithLayerZeroIsNotFound) {
    Raw().layer_header(1, 1, head, 1, 1, 0).r4(3.0f).write("heads.bin");
    std::vector<float> a(1, untouched);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 1, a, found);
    EXPECT_EQ(found, -9999);
    EXPECT_NE(screen().find("Unable to find data"), std::string::npos);
}

TEST_F(SearchTest, HeadTrailingBytesShorterThanAHeaderEndTheScan) {
    Raw r;
    r.layer_header(1, 1, head, 2, 1, 1).r4s({1, 2}).i4(77).i4(78);
    r.write("heads.bin");
    std::vector<float> a(2);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 1, a, found);
    EXPECT_EQ(found, 1);
}

// Failures of the head search: message, termination line, layers found.
struct HeadFailure {
    const char* name;
    friend void PrintTo(const HeadFailure& c, std::ostream* os) { *os << c.name; }
    std::string file;        // contents of heads.bin ("" : no file)
    std::size_t array_size;  // values the caller's array holds
    std::string message;
    int found;
};

class HeadSearchFailure : public ArrayLibTest, public ::testing::WithParamInterface<HeadFailure> {};

TEST_P(HeadSearchFailure, WritesItsMessageAndTheTerminationLine) {
    const HeadFailure& c = GetParam();
    if (!c.file.empty()) testing_support::write_file("heads.bin", c.file);
    // The array lies inside a larger buffer whose tail must stay as it was.
    std::vector<float> buffer(c.array_size + 4, untouched);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 1, std::span<float>(buffer).first(c.array_size), found);
    EXPECT_EQ(found, c.found);
    const std::string s = screen();
    EXPECT_NE(s.find(c.message + "\nAbnormal Termination of Ulasav_Subroutine\n"), std::string::npos) << s;
    for (std::size_t k = c.array_size; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], untouched);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadSearchFailure,
    ::testing::Values(
        HeadFailure{"MissingFile", "", 4, "\nCan not open data file heads.bin for reading\n", -9999},
        // The data of the matching layer end before ncol x nrow values.
        HeadFailure{"DataCutShort", Raw().layer_header(1, 1, head, 2, 2, 1).r4s({1, 2, 3}).str(), 4,
                    "\nPremature end of file text", -9999},
        // A layer larger than the caller's array is not loaded at all.
        HeadFailure{"LayerLargerThanArray", Raw().layer_header(1, 1, head, 3, 2, 1).r4s({1, 2, 3, 4, 5, 6}).str(), 4,
                    "\nCould not read array", -9999},
        // A second matching layer that does not fit after the first.
        HeadFailure{"SecondLayerOverflows",
                    Raw().layer_header(1, 1, head, 2, 1, 1).r4s({1, 2}).layer_header(1, 1, head, 2, 1, 2).r4s({3, 4}).str(),
                    3, "\nCould not read array", -9999},
        // Negative sizes would move the search backwards for ever.
        HeadFailure{"NegativeSize", Raw().layer_header(1, 1, "        DRAWDOWN", -2, 1, 1).r4s({1, 2}).str(), 4,
                    "\nCould not read header information", -9999}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, HeadHugeSizeOfAnotherRecordEndsTheScanWithoutAllocating) {
    Raw r;
    r.layer_header(1, 1, head, 2, 1, 1).r4s({1, 2});
    r.layer_header(1, 1, "        DRAWDOWN", 1 << 30, 1 << 30, 1).r4s({5, 6});
    r.write("heads.bin");
    std::vector<float> a(2);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 1, a, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(a, (std::vector<float>{1, 2}));
}

// ---- budget search ----

// A 2-column, 1-row, 2-layer budget model of one step.
ModelResults budget_model(std::vector<BudgetTerm> terms) {
    ModelResults m;
    m.ncol = 2;
    m.nrow = 1;
    m.nlay = 2;
    StepResults s;
    s.budget = std::move(terms);
    m.steps.push_back(s);
    return m;
}

BudgetTerm full(const std::string& text, std::vector<float> v) {
    BudgetTerm t;
    t.text = text;
    t.values = std::move(v);
    return t;
}

TEST_F(SearchTest, BudgetListTermPlacesItsEntriesAndTellsEveryStep) {
    BudgetTerm t;
    t.text = right;
    t.kind = BudgetTerm::Kind::list2;
    t.entries = {{1, 1, 1, 1.5f}, {1, 1, 2, -2.0f}};
    testing_support::write_budget_file("budget.bin", budget_model({t}), Framing::stream);
    std::vector<float> a(4, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, a, found);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(a, (std::vector<float>{1.5f, untouched, -2.0f, untouched}));
    EXPECT_EQ(screen(),
              "\n     ..Searching file budget.bin for text string !FLOW RIGHT FACE ! \n"
              "  at time step 1 in stress period 1\n"
              "\n"
              "Header information for FLOW RIGHT FACE  with layer set to -2\n"
              "File format set to 2\n"
              "Simulation time: 1.000000\n"
              "Total time: 1.000000\n"
              " FLOW RIGHT FACE  \n"
              "\n"
              "File format set to 2\n"
              "Number in list is 2\n"
              "     Layer        Row     Column           Value\n"
              "         1          1          1        1.500000\n"
              "         2          1          1       -2.000000\n"
              "\n"
              "\n"
              "     ..Found data for FLOW RIGHT FACE  in file budget.bin for 2 layers\n");
}

TEST_F(SearchTest, BudgetFullAndCompactTermsLoadByType) {
    BudgetTerm c1 = full(right, {1, 2, 3, 4});
    c1.kind = BudgetTerm::Kind::compact1;
    BudgetTerm t3;
    t3.text = "FLOW FRONT FACE ";
    t3.kind = BudgetTerm::Kind::layers3;
    t3.values = {1, 2, 3, 4};  // cell values of layer 2: 3, 4
    t3.layer_numbers = {2, 2};
    BudgetTerm t4 = full("FLOW LOWER FACE ", {8, 9, 0, 0});
    t4.kind = BudgetTerm::Kind::layer1_4;
    testing_support::write_budget_file("budget.bin", budget_model({full(chd, {5, 6, 7, 8}), c1, t3, t4}),
                                       Framing::stream);
    struct Case {
        std::string text;
        std::vector<float> expect;
    };
    for (const Case& c : {Case{chd, {5, 6, 7, 8}},
                          Case{right, {1, 2, 3, 4}},
                          Case{"FLOW FRONT FACE ", {untouched, untouched, 3, 4}},
                          Case{"FLOW LOWER FACE ", {8, 9, untouched, untouched}}}) {
        std::vector<float> a(4, untouched);
        int found = 0;
        read_ubudsv("budget.bin", c.text, 1, 1, a, found);
        EXPECT_EQ(found, 2) << c.text;
        EXPECT_EQ(a, c.expect) << c.text;
    }
}

// A type 5 term: value count 3, two names, entries of a cell and 3 values.
Raw& aux_term(Raw& r, const std::string& text, int kstp, std::vector<std::pair<int, std::vector<float>>> entries) {
    r.budget_header(kstp, 1, text, 2, 1, -2).compact(5).i4(3).text("IFACE").text("CONDFACT");
    r.i4(static_cast<int>(entries.size()));
    for (auto& [cell, v] : entries) r.i4(cell).r4s(v);
    return r;
}

TEST_F(SearchTest, BudgetAuxiliaryListStoresTheFirstValueOfEachEntry) {
    Raw r;
    aux_term(r, right, 1, {{4, {2.5f, 6.0f, 0.125f}}});
    r.write("budget.bin");
    std::vector<float> a(4, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, a, found);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(a, (std::vector<float>{untouched, untouched, untouched, 2.5f}));
    const std::string s = screen();
    EXPECT_NE(s.find(" FLOW RIGHT FACE  \n"
                     "\n"
                     "List with auxiliary values\n"
                     "Number of auxiliaries is 3\n"
                     "Auxiliary name is IFACE           CONDFACT        \n"
                     "Number in list is 1\n"
                     "     Layer        Row     Column        Loc           Value\n"
                     "         2          1          2          3           2.500           6.000           0.125\n"
                     "\n"),
              std::string::npos)
        << s;
}

TEST_F(SearchTest, BudgetSkipsEveryTypeBeforeTheSoughtTerm) {
    Raw r;
    r.budget_header(1, 1, "A", 2, 1, 2).r4s({9, 9, 9, 9});
    r.budget_header(1, 1, "B", 2, 1, -2).compact(1).r4s({9, 9, 9, 9});
    r.budget_header(1, 1, "C", 2, 1, -2).compact(2).i4(2).i4(1).r4(9).i4(2).r4(9);
    r.budget_header(1, 1, "D", 2, 1, -2).compact(2).i4(0);
    r.budget_header(1, 1, "E", 2, 1, -2).compact(3).i4s({1, 2}).r4s({9, 9});
    r.budget_header(1, 1, "F", 2, 1, -2).compact(4).r4s({9, 9});
    aux_term(r, "G", 1, {{1, {9, 9, 9}}, {2, {9, 9, 9}}});
    r.budget_header(1, 1, right, 2, 1, 2).r4s({1, 2, 3, 4});
    r.write("budget.bin");
    std::vector<float> a(4, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, a, found);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(SearchTest, BudgetEmptyMatchingListLetsTheSearchGoOn) {
    // The empty list matches; the next header read (of a later step, with
    // three layers) ends the search and gives the layer count.
    Raw r;
    r.budget_header(1, 1, right, 2, 1, -2).compact(2).i4(0);
    r.budget_header(2, 1, right, 2, 1, 3).r4s({1, 2, 3, 4, 5, 6});
    r.write("budget.bin");
    std::vector<float> a(6, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, a, found);
    EXPECT_EQ(found, 3);
    for (float v : a) EXPECT_EQ(v, untouched);
    EXPECT_NE(screen().find("     ..Found data for FLOW RIGHT FACE  in file budget.bin for 3 layers\n"),
              std::string::npos);
}

TEST_F(SearchTest, BudgetWithoutTheSoughtTermFails) {
    testing_support::write_budget_file("budget.bin", budget_model({full(chd, {1, 2, 3, 4})}), Framing::stream);
    std::vector<float> a(4, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, a, found);
    EXPECT_EQ(found, -9999);
    const std::string s = screen();
    EXPECT_NE(s.find("\n\n     ..Unable to find data for FLOW RIGHT FACE  in file budget.bin\n"
                     "\nAbnormal Termination of Ubudsv_Subroutine\n"),
              std::string::npos)
        << s;
}

TEST_F(SearchTest, BudgetSearchStopsAtALaterStep) {
    Raw r;
    r.budget_header(2, 1, chd, 2, 1, 2).r4s({1, 2, 3, 4});
    r.budget_header(1, 1, right, 2, 1, 2).r4s({5, 6, 7, 8});  // out of order: never reached
    r.write("budget.bin");
    std::vector<float> a(4, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, a, found);
    EXPECT_EQ(found, -9999);
    EXPECT_EQ(screen().find(" FLOW RIGHT FACE  \n"), std::string::npos);
}

// Damaged budget files: message, termination line, layers found, and no
// write outside the caller's array.
struct BudgetFailure {
    const char* name;
    friend void PrintTo(const BudgetFailure& c, std::ostream* os) { *os << c.name; }
    std::string file;
    std::string message;
};

class BudgetSearchFailure : public ArrayLibTest, public ::testing::WithParamInterface<BudgetFailure> {};

TEST_P(BudgetSearchFailure, WritesItsMessageAndTheTerminationLine) {
    const BudgetFailure& c = GetParam();
    if (!c.file.empty()) testing_support::write_file("budget.bin", c.file);
    std::vector<float> buffer(8, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, std::span<float>(buffer).first(4), found);
    EXPECT_EQ(found, -9999);
    const std::string s = screen();
    EXPECT_NE(s.find(c.message + "\nAbnormal Termination of Ubudsv_Subroutine\n"), std::string::npos) << s;
    for (std::size_t k = 4; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], untouched);
}

Raw budget(int nlay) {
    Raw r;
    r.budget_header(1, 1, right, 2, 1, nlay);
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BudgetSearchFailure,
    ::testing::Values(
        BudgetFailure{"MissingFile", "", "\nCan not open data file budget.bin for reading\n"},
        BudgetFailure{"FullTermCutShort", budget(2).r4s({1, 2, 3}).str(), "\nPremature end of file text"},
        BudgetFailure{"TermLargerThanArray", budget(3).r4s({1, 2, 3, 4, 5, 6}).str(), "\nCould not read array"},
        BudgetFailure{"ListLengthMissing", budget(-2).compact(2).str(), "\nCould not read list information"},
        // A list length far beyond the file is refused before any entry.
        BudgetFailure{"ListBeyondFile", budget(-2).compact(2).i4(1 << 30).i4(1).r4(1).str(),
                      "\nCould not read list information"},
        BudgetFailure{"ListCellOutsideGrid", budget(-2).compact(2).i4(1).i4(5).r4(1).str(),
                      "\nCould not read list information"},
        BudgetFailure{"ListCellZero", budget(-2).compact(2).i4(1).i4(0).r4(1).str(),
                      "\nCould not read list information"},
        BudgetFailure{"LayerNumbersCutShort", budget(-2).compact(3).i4s({1, 2}).r4(1).str(),
                      "\nPremature end of file text"},
        BudgetFailure{"LayerNumberOutsideGrid", budget(-2).compact(3).i4s({1, 3}).r4s({1, 2}).str(),
                      "\nCould not read array"},
        // Type 3 sizes beyond the caller's grid: refused before buffers are taken.
        BudgetFailure{"LayerNumbersHuge",
                      Raw().budget_header(1, 1, right, 1 << 15, 1 << 15, -1).compact(3).i4s({1, 1}).str(),
                      "\nCould not read array"},
        BudgetFailure{"AuxiliaryCountHuge",
                      budget(-2).compact(5).i4(std::numeric_limits<std::int32_t>::max()).text("X").str(),
                      "\nCould not read list information"},
        BudgetFailure{"AuxiliaryCountZero", budget(-2).compact(5).i4(0).i4(1).str(),
                      "\nCould not read list information"},
        BudgetFailure{"AuxiliaryListBeyondFile",
                      budget(-2).compact(5).i4(2).text("IFACE").i4(1000).i4(1).r4s({1, 2}).str(),
                      "\nCould not read list information"},
        BudgetFailure{"UnknownRecordType", budget(-2).compact(7).r4s({1, 2, 3, 4}).str(),
                      "\nCould not read header information"},
        BudgetFailure{"NegativeSize", Raw().budget_header(1, 1, chd, -1, 1, 2).str(),
                      "\nCould not read header information"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, BudgetListOfAnotherTermBeyondTheFileEndsTheScan) {
    Raw r;
    r.budget_header(1, 1, chd, 2, 1, -2).compact(2).i4(1 << 30).i4(1).r4(1);
    r.write("budget.bin");
    std::vector<float> a(4, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, a, found);
    EXPECT_EQ(found, -9999);
    EXPECT_NE(screen().find("Unable to find data"), std::string::npos);
}

}  // namespace
}  // namespace arraylib_test

namespace arraylib_test {
namespace {

// ---- both framings ----

// The same head and budget files with record markers and as raw streams:
// the searches load the same values, say the same on the screen and report
// the same layers found.
class SearchFraming : public ArrayLibTest, public ::testing::WithParamInterface<Framing> {};

TEST_P(SearchFraming, EveryLayoutLoadsAsFromTheRawStream) {
    testing_support::write_head_file("heads.bin", two_step_heads(), GetParam());
    std::vector<float> a(18, untouched);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 2, a, found);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(a[0], 211.0f);
    EXPECT_EQ(a[17], 236.0f);
    EXPECT_EQ(screen(),
              "\n     ..Searching file heads.bin for text string !            HEAD! \n"
              "  at time step 2 in stress period 1\n"
              "\n"
              "Found data for             HEAD in file heads.bin for 3 layers\n");

    BudgetTerm c1 = full(right, {1, 2, 3, 4});
    c1.kind = BudgetTerm::Kind::compact1;
    BudgetTerm t2;
    t2.text = "          DRAINS";
    t2.kind = BudgetTerm::Kind::list2;
    t2.entries = {{2, 1, 2, -1.5f}};
    BudgetTerm t3 = full("FLOW FRONT FACE ", {1, 2, 3, 4});
    t3.kind = BudgetTerm::Kind::layers3;
    t3.layer_numbers = {2, 1};
    BudgetTerm t4 = full("FLOW LOWER FACE ", {8, 9, 0, 0});
    t4.kind = BudgetTerm::Kind::layer1_4;
    BudgetTerm t5;
    t5.text = "           WELLS";
    t5.kind = BudgetTerm::Kind::aux_list5;
    t5.aux_names = {"IFACE", "CONDFACT"};
    t5.entries = {{1, 1, 1, 2.5f, {6.0f, 0.125f}}};
    BudgetTerm t5_plain = t5;
    t5_plain.text = "    RIVER LEAKAGE";
    t5_plain.text.resize(16);
    t5_plain.aux_names.clear();
    t5_plain.entries = {{2, 1, 1, -4.0f}};
    testing_support::write_budget_file(
        "budget.bin", budget_model({full(chd, {5, 6, 7, 8}), c1, t2, t3, t4, t5, t5_plain}), GetParam());
    struct Case {
        std::string text;
        std::vector<float> expect;
    };
    for (const Case& c : {Case{chd, {5, 6, 7, 8}},
                          Case{right, {1, 2, 3, 4}},
                          Case{"          DRAINS", {untouched, untouched, untouched, -1.5f}},
                          Case{"FLOW FRONT FACE ", {untouched, 2, 3, untouched}},
                          Case{"FLOW LOWER FACE ", {8, 9, untouched, untouched}},
                          Case{"           WELLS", {2.5f, untouched, untouched, untouched}},
                          Case{t5_plain.text, {untouched, -4.0f, untouched, untouched}}}) {
        std::vector<float> a4(4, untouched);
        read_ubudsv("budget.bin", c.text, 1, 1, a4, found);
        EXPECT_EQ(found, 2) << c.text;
        EXPECT_EQ(a4, c.expect) << c.text;
    }
    const std::string s = screen();
    EXPECT_EQ(s.find("Abnormal Termination"), std::string::npos) << s;
    EXPECT_NE(s.find("Auxiliary name is IFACE           CONDFACT        \n"), std::string::npos) << s;
}

INSTANTIATE_TEST_SUITE_P(BothFramings, SearchFraming, ::testing::Values(Framing::records, Framing::stream),
                         [](const auto& info) {
                             return info.param == Framing::records ? std::string("Records") : std::string("Stream");
                         });

// Files with record markers that the reader must refuse with its message:
// the first record is framed right (so the file is taken as having
// markers), a later marker lies.
struct MarkedFailure {
    const char* name;
    friend void PrintTo(const MarkedFailure& c, std::ostream* os) { *os << c.name; }
    bool heads;        // searched with read_ulasav, else read_ubudsv
    std::string file;
    std::string message;
};

class MarkedSearchFailure : public ArrayLibTest, public ::testing::WithParamInterface<MarkedFailure> {};

TEST_P(MarkedSearchFailure, WritesItsMessageAndTheTerminationLine) {
    const MarkedFailure& c = GetParam();
    testing_support::write_file("f.bin", c.file);
    std::vector<float> buffer(8, untouched);
    int found = 0;
    if (c.heads)
        read_ulasav("f.bin", head, 1, 1, std::span<float>(buffer).first(4), found);
    else
        read_ubudsv("f.bin", right, 1, 1, std::span<float>(buffer).first(4), found);
    EXPECT_EQ(found, -9999);
    const std::string s = screen();
    const std::string termination = c.heads ? "\nAbnormal Termination of Ulasav_Subroutine\n"
                                            : "\nAbnormal Termination of Ubudsv_Subroutine\n";
    EXPECT_NE(s.find(c.message + termination), std::string::npos) << s;
    for (std::size_t k = 4; k < buffer.size(); ++k) EXPECT_EQ(buffer[k], untouched);
}

// A record between its markers; `trail` differs from the length when given.
Raw& marked(Raw& r, const Raw& body, std::int32_t lead, std::int32_t trail) {
    return r.i4(lead).raw(body).i4(trail);
}
Raw& marked(Raw& r, const Raw& body) {
    const auto n = static_cast<std::int32_t>(body.str().size());
    return marked(r, body, n, n);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkedSearchFailure,
    ::testing::ValuesIn([] {
        std::vector<MarkedFailure> v;
        const Raw h = Raw().layer_header(1, 1, head, 2, 2, 1);
        const Raw other = Raw().layer_header(1, 1, "        DRAWDOWN", 2, 2, 1);
        const Raw data = Raw().r4s({1, 2, 3, 4});
        Raw r;
        // The data record of the matching layer claims 12 bytes.
        marked(r, h);
        marked(r, Raw().r4s({1, 2, 3}), 12, 12);
        r.r4s({0, 0});
        v.push_back({"DataMarkerTooShort", true, r.str(), "\nCould not read array"});
        r = Raw();
        marked(r, h);
        marked(r, data, 16, 17);
        v.push_back({"DataTrailingMarkerDiffers", true, r.str(), "\nCould not read array"});
        // A layer of another text, passed over, whose marker lies.
        r = Raw();
        marked(r, other);
        marked(r, data, 20, 20);
        r.r4(0);
        marked(r, h);
        marked(r, data);
        v.push_back({"SkippedRecordMarkerLies", true, r.str(), "\nCould not read array"});
        // A header record of the wrong length.
        r = Raw();
        marked(r, other);
        marked(r, data);
        marked(r, Raw().layer_header(1, 1, head, 2, 2, 1).i4(0));
        marked(r, data);
        v.push_back({"HeaderOf48Bytes", true, r.str(), "\nCould not read header information"});
        // Budget: the second header of a compact term and a list entry.
        const Raw b = Raw().budget_header(1, 1, right, 2, 1, -2);
        r = Raw();
        marked(r, b);
        marked(r, Raw().compact(2), 12, 12);
        marked(r, Raw().i4(1));
        v.push_back({"CompactHeaderMarkerLies", false, r.str(), "\nCould not read header information"});
        r = Raw();
        marked(r, b);
        marked(r, Raw().compact(2));
        marked(r, Raw().i4(1));
        marked(r, Raw().i4(1).r4(2.0f), 8, 9);
        v.push_back({"ListEntryTrailingMarkerDiffers", false, r.str(), "\nCould not read list information"});
        r = Raw();
        marked(r, b);
        marked(r, Raw().compact(5));
        marked(r, Raw().i4(2));
        marked(r, Raw().text("IFACE"), 17, 17);
        v.push_back({"AuxiliaryNamesMarkerLies", false, r.str(), "\nCould not read list information"});
        // A term of another text, passed over, whose values record lies.
        r = Raw();
        marked(r, Raw().budget_header(1, 1, chd, 2, 1, 2));
        marked(r, Raw().r4s({1, 2, 3, 4}), 12, 12);
        r.r4(0);
        v.push_back({"SkippedTermMarkerLies", false, r.str(), "\nCould not read array"});
        return v;
    }()),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, MarkedFileCutShortEndsWithPrematureEnd) {
    // The matching layer's data record is cut off by the end of the file.
    Raw r;
    marked(r, Raw().layer_header(1, 1, head, 2, 2, 1));
    r.i4(16).r4s({1, 2});
    r.write("heads.bin");
    std::vector<float> a(4, untouched);
    int found = 0;
    read_ulasav("heads.bin", head, 1, 1, a, found);
    EXPECT_EQ(found, -9999);
    EXPECT_NE(screen().find("\nPremature end of file text\nAbnormal Termination of Ulasav_Subroutine\n"),
              std::string::npos);
}

}  // namespace
}  // namespace arraylib_test

namespace arraylib_test {
namespace {

// ---- the model's grid ----

// A file written for another grid than the model's: its matching record
// must stop the search before a value is loaded, in either framing.  A file
// of fewer rows or columns fits the caller's array, so that without the
// grid the search would load it into the wrong cells and call it complete.
struct OtherGrid {
    const char* name;
    friend void PrintTo(const OtherGrid& c, std::ostream* os) { *os << c.name; }
    bool heads;                 // a head file, else a budget file
    BudgetTerm::Kind kind;      // of the budget term
    arrayio::SearchGrid file;   // the grid the file was written for
    arrayio::SearchGrid model;  // the caller's
};

// The file of a case: period 1, step 1, every layer of the head file or one
// budget term of the kind, written for the file's grid.
ModelResults other_grid_file(const OtherGrid& c) {
    ModelResults m;
    m.ncol = c.file.ncol;
    m.nrow = c.file.nrow;
    m.nlay = c.file.nlay;
    const int nrc = m.ncol * m.nrow;
    StepResults s;
    if (c.heads) {
        for (int k = 1; k <= m.nlay; ++k) s.heads.push_back(layer_values(1, k, nrc));
    } else {
        BudgetTerm t;
        t.text = right;
        t.kind = c.kind;
        t.values = layer_values(1, 1, nrc * m.nlay);
        t.layer_numbers.assign(static_cast<std::size_t>(nrc), 1);
        t.entries = {{1, 1, 1, 1.5f, {}}, {m.ncol, m.nrow, m.nlay, -2.5f, {}}};
        if (c.kind == BudgetTerm::Kind::aux_list5) {
            t.aux_names = {"IFACE"};
            for (auto& e : t.entries) e.aux = {6.0f};
        }
        s.budget.push_back(t);
    }
    m.steps.push_back(s);
    return m;
}

// The line naming both grids: columns and rows, and the layers of a budget
// term (a head record carries a layer number, not the layer count).
std::string other_grid_line(const OtherGrid& c) {
    auto grid = [&](const arrayio::SearchGrid& g) {
        return "NCOL " + std::to_string(g.ncol) + ", NROW " + std::to_string(g.nrow) +
               (c.heads ? "" : ", NLAY " + std::to_string(g.nlay));
    };
    return "\nHeader information names another grid: " + grid(c.file) + " in the file; " + grid(c.model) +
           " in the model";
}

class OtherGridSearch : public ArrayLibTest,
                        public ::testing::WithParamInterface<std::tuple<OtherGrid, Framing>> {};

TEST_P(OtherGridSearch, StopsWithTheMessageBeforeLoadingAValue) {
    const auto& [c, framing] = GetParam();
    if (c.heads)
        testing_support::write_head_file("f.bin", other_grid_file(c), framing);
    else
        testing_support::write_budget_file("f.bin", other_grid_file(c), framing);
    auto search = [&](std::span<float> values, const arrayio::SearchGrid& grid, int& found) {
        if (c.heads)
            read_ulasav("f.bin", head, 1, 1, values, found, grid);
        else
            read_ubudsv("f.bin", right, 1, 1, values, found, grid);
    };

    // The caller's array of the model's grid, inside a larger buffer.
    const std::size_t cells = static_cast<std::size_t>(c.model.ncol * c.model.nrow * c.model.nlay);
    std::vector<float> buffer(cells + 4, untouched);
    int found = 0;
    search(std::span<float>(buffer).first(cells), c.model, found);
    EXPECT_EQ(found, -9999);
    const std::string s = screen();
    const std::string termination = c.heads ? "\nAbnormal Termination of Ulasav_Subroutine\n"
                                            : "\nAbnormal Termination of Ubudsv_Subroutine\n";
    EXPECT_NE(s.find(other_grid_line(c) + termination), std::string::npos) << s;
    for (float v : buffer) EXPECT_EQ(v, untouched);

    // The same file searched with its own grid loads, so the grid alone
    // made the difference.
    std::vector<float> own(static_cast<std::size_t>(c.file.ncol * c.file.nrow * c.file.nlay), untouched);
    search(own, c.file, found);
    EXPECT_EQ(found, c.file.nlay);
    EXPECT_EQ(screen().find("Abnormal"), std::string::npos);
}

using Kind = BudgetTerm::Kind;

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherGridSearch,
    ::testing::Combine(
        ::testing::Values(
            // Two layers of one row, or of one column, in a model of two
            // rows (columns) and two layers.
            OtherGrid{"HeadFewerRows", true, Kind::full, {2, 1, 2}, {2, 2, 2}},
            OtherGrid{"HeadFewerColumns", true, Kind::full, {1, 3, 2}, {2, 3, 2}},
            OtherGrid{"BudgetFullFewerRows", false, Kind::full, {2, 1, 2}, {2, 2, 2}},
            OtherGrid{"CompactArrayFewerRows", false, Kind::compact1, {2, 1, 2}, {2, 2, 2}},
            OtherGrid{"CompactListFewerColumns", false, Kind::list2, {1, 2, 2}, {2, 2, 2}},
            OtherGrid{"CompactLayerNumbersFewerRows", false, Kind::layers3, {2, 1, 2}, {2, 2, 2}},
            OtherGrid{"CompactLayerOneFewerRows", false, Kind::layer1_4, {2, 1, 2}, {2, 2, 2}},
            OtherGrid{"CompactAuxiliaryListFewerRows", false, Kind::aux_list5, {2, 1, 2}, {2, 2, 2}},
            // The model's columns and rows, more layers than the model's.
            OtherGrid{"CompactListMoreLayers", false, Kind::list2, {1, 2, 3}, {1, 2, 2}}),
        ::testing::Values(Framing::records, Framing::stream)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == Framing::records ? "Records" : "Stream");
    });

TEST_F(SearchTest, GridGivenABudgetTermOfFewerLayersLoadsForTheCallerToJudge) {
    // A one-layer term of the model's columns and rows in a two-layer model:
    // loaded as without the grid, layers found 1.
    ModelResults m;
    m.ncol = 2;
    m.nrow = 1;
    m.nlay = 1;
    StepResults s;
    s.budget = {full(right, {1, 2})};
    m.steps.push_back(s);
    testing_support::write_budget_file("budget.bin", m, Framing::records);
    std::vector<float> a(4, untouched);
    int found = 0;
    read_ubudsv("budget.bin", right, 1, 1, a, found, {2, 1, 2});
    EXPECT_EQ(found, 1);
    EXPECT_EQ(a, (std::vector<float>{1, 2, untouched, untouched}));
    EXPECT_EQ(screen().find("Abnormal"), std::string::npos);
}

}  // namespace
}  // namespace arraylib_test
