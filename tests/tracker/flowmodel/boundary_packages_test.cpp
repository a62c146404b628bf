// The boundary-package readers over several stress periods: what each
// places in the flow field, what it writes to the listing and the screen,
// and where it stops.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "field.hpp"
#include "flowfield_fixture.hpp"
#include "platform/units.hpp"
#include "tracker/flowmodel/boundary_packages.hpp"

namespace {

using flowfield_test::Field;
using flowfield_test::listing_unit;
using platform::units;
using testing_support::catch_stop;

constexpr int package_unit = 11;

class PackagesTest : public flowfield_test::FlowFieldTest {
protected:
    // A package file whose first line the set-up has already read.
    void package_file(const std::string& name, const std::string& content) {
        open_text(package_unit, name, content);
        (void)units().read_line(package_unit);
    }
    // 3 columns, 2 rows, 2 layers.
    Field f{3, 2, 2, {10.0f, 20.0f, 30.0f}, {5.0f, 7.0f}};
};

// Wells over four stress periods: two wells in one cell both count, a
// well on the x-low grid edge goes to QX, counts are reused with -1, and
// wells in inactive or constant-head cells are listed at every step.
TEST_F(PackagesTest, WellsOverSeveralStressPeriods) {
    package_file("wel.dat",
                 "5\n"
                 "5\n"
                 "1 1 1 100. 1\n"
                 "1 2 2 -30.\n"
                 "1 2 2, -20., 0\n"
                 "2 1 3 5. 0\n"
                 "2 2 1 3. 0\n"
                 "-1\n"
                 "0\n"
                 "-1\n");
    std::vector<float> list(25, 0.0f);
    std::int32_t saved = -9;
    std::vector<std::int32_t> ib(f.nodes(), 1);
    ib[tracker::cell_at(3, 1, 2, 3, 2)] = 0;
    ib[tracker::cell_at(1, 2, 2, 3, 2)] = -1;

    const std::string skipped_lines =
        " A WELL WAS SPECIFIED FOR INACTIVE CELL (J,I,K) = (  3,  1,  2)\n"
        " A WELL WAS SPECIFIED FOR CONSTANT HEAD CELL (J,I,K) = (  1,  2,  2)\n";
    const std::string screen_lines =
        " WELLS WERE SPECIFIED FOR    2 INACTIVE OR CONSTANT HEAD CELLS\n"
        " A LIST IS PROVIDED IN THE \"SUMMARY.PEL\"  FILE\n";
    const std::string placed = "QX(1,1,1)=100 QSS(2,2,1)=-50 ";

    struct Step {
        int kper, newper, readbud;
        std::string field;
        std::int32_t saved;
        bool lists;
    };
    const Step steps[] = {
        {1, 1, 1, placed, 5, true},
        {1, 0, 1, placed, 5, true},  // a later step of the period
        {2, 1, 1, placed, 5, true},  // -1: period 1's wells again
        {2, 0, 0, "", 5, true},      // budget not read: nothing placed
        {3, 1, 1, "", 0, false},     // 0: no wells
        {4, 1, 1, "", 0, false},     // -1 keeps 0
    };
    for (const Step& s : steps) {
        f.reset(ib);
        tracker::welinp(package_unit, f.g, s.kper, list, saved, s.newper, s.readbud);
        EXPECT_EQ(f.nonzero(), s.field) << s.kper;
        EXPECT_EQ(saved, s.saved) << s.kper;
        EXPECT_EQ(listing(), s.lists ? skipped_lines : "") << s.kper;
        EXPECT_EQ(screen(), s.lists ? screen_lines : "") << s.kper;
        // The internal well of negative rate marks its cell once.
        EXPECT_EQ(f.IB(2, 2, 1), s.field.empty() ? 1 : 1000) << s.kper;
    }
    std::string line;
    EXPECT_FALSE(units().try_read_line(package_unit, line));
    EXPECT_EQ(list[3], 100.0f);
    EXPECT_EQ(list[8], -30.0f);
    EXPECT_EQ(list[9], 0.0f);  // the face left out
}

TEST_F(PackagesTest, SilentRunWritesNoScreenSummary) {
    package_file("wel.dat", "1\n1\n1 1 1 5.\n");
    std::vector<float> list(5);
    std::int32_t saved = 0;
    f.reset(std::vector<std::int32_t>(f.nodes(), 0));
    f.g.silent = 1;
    tracker::welinp(package_unit, f.g, 1, list, saved, 1, 1);
    EXPECT_EQ(screen(), "");
    EXPECT_EQ(listing(), " A WELL WAS SPECIFIED FOR INACTIVE CELL (J,I,K) = (  1,  1,  1)\n");
}

// The list packages that take their rates from the budget, told by their
// line layouts and words.
struct ListCase {
    const char* type;
    const char* file;
    std::function<void(int, const tracker::PackageGrid&, std::span<const float>,
                       std::span<std::int32_t>, int, std::int32_t&, std::span<float>, int, int)>
        reader;
    std::string (*line)(int k, int i, int j, const char* face);
    const char* noun;
    const char* screen_word;
    const char* addq_name;
    std::size_t extra_words;
};

std::string drn_line(int k, int i, int j, const char* face) {
    return std::to_string(k) + " " + std::to_string(i) + " " + std::to_string(j) + " 9.5 1.E3 " + face;
}
std::string riv_line(int k, int i, int j, const char* face) {
    return std::to_string(k) + " " + std::to_string(i) + " " + std::to_string(j) + " 9.5,1.E3,8. " + face;
}
std::string str_line(int k, int i, int j, const char* face) {
    return std::to_string(k) + " " + std::to_string(i) + " " + std::to_string(j) +
           " 1 2 0.5 9.5 1.E3 8. 9. " + face;
}

const ListCase list_cases[] = {
    {"DRN", "drn.dat", tracker::drninp, drn_line, "A DRAIN", "DRAINS", "DRAIN", 0},
    {"RIV", "riv.dat", tracker::rivinp, riv_line, "A RIVER", "RIVERS", "RIVER", 0},
    {"GHB", "ghb.dat", tracker::ghbinp, drn_line, "A GHB", "GHBS", "GHB", 0},
    {"STR", "str.dat", tracker::strinp, str_line, "A STREAM", "STREAMS", "STREAM", 4},
};

// Two boundaries in one cell receive the cell's budget value once, on the
// first one's face; the list is reused with -1 against the new step's
// budget; inactive and constant-head cells are listed; a face that is not
// a boundary face keeps the flow internal.
TEST_F(PackagesTest, BudgetListPackagesOverSeveralStressPeriods) {
    for (const ListCase& c : list_cases) {
        SCOPED_TRACE(c.type);
        package_file(c.file, "6\n"
                             "6\n" +
                                 c.line(1, 1, 1, "1") + "\n" + c.line(1, 1, 1, "0") + "\n" +
                                 c.line(2, 1, 3, "") + "\n" + c.line(2, 2, 1, "0") + "\n" +
                                 c.line(1, 2, 3, "0") + "\n" + c.line(2, 1, 2, "1") +
                                 "\n"
                                 "-1\n"
                                 "0\n");
        std::vector<float> list(24 + c.extra_words, 0.0f);
        std::int32_t saved = -9;
        std::vector<std::int32_t> ib(f.nodes(), 1);
        ib[tracker::cell_at(3, 1, 2, 3, 2)] = 0;
        ib[tracker::cell_at(1, 2, 2, 3, 2)] = -1;

        const std::string lines = std::string(" ") + c.noun +
                                  " WAS SPECIFIED FOR INACTIVE CELL (J,I,K) =   3,   1,   2\n " +
                                  c.noun +
                                  " WAS SPECIFIED FOR CONSTANT HEAD CELL (J,I,K) = (  1,  2,  2)\n" +
                                  "FACE 1 OF (J,I,K) =    2,   1,   2 IS NOT A BOUNDARY FACE. " +
                                  c.addq_name + " FLOW TREATED AS SOURCE/SINK TERM\n";
        const std::string screen_lines = std::string(" ") + c.screen_word +
                                         " WERE SPECIFIED FOR    2 INACTIVE OR CONSTANT HEAD CELLS\n"
                                         " A LIST IS PROVIDED IN THE \"SUMMARY.PEL\"  FILE\n";
        for (int kper = 1; kper <= 3; ++kper) {
            f.reset(ib);
            std::fill(f.buff.begin(), f.buff.end(), 0.0f);
            f.BUFF(1, 1, 1) = -4.0f * kper;
            f.BUFF(3, 2, 1) = -2.0f * kper;
            f.BUFF(2, 1, 2) = 1.0f * kper;
            f.BUFF(3, 1, 2) = -8.0f;  // inactive: never placed
            std::fill(f.flags.begin(), f.flags.end(), 7);
            c.reader(package_unit, f.g, f.buff, f.flags, kper, saved, list, 1, 1);
            if (kper < 3) {
                char expect[200];
                std::snprintf(expect, sizeof expect, "QX(1,1,1)=%g QSS(3,2,1)=%g QSS(2,1,2)=%g ",
                              -4.0 * kper, -2.0 * kper, 1.0 * kper);
                EXPECT_EQ(f.nonzero(), expect) << kper;
                EXPECT_EQ(saved, 6);
                EXPECT_EQ(listing(), lines) << kper;
                EXPECT_EQ(screen(), screen_lines) << kper;
                // The internal negative flow marks its cell; the positive one
                // and the one placed on a face do not.
                EXPECT_EQ(f.IB(3, 2, 1), 1000);
                EXPECT_EQ(f.IB(2, 1, 2), 1);
                EXPECT_EQ(f.IB(1, 1, 1), 1);
                EXPECT_EQ(f.flags[tracker::cell_at(1, 1, 1, 3, 2)], 1);
            } else {
                EXPECT_EQ(f.nonzero(), "") << kper;
                EXPECT_EQ(saved, 0);
                EXPECT_EQ(listing(), "");
                EXPECT_EQ(screen(), "");
                // A period without boundaries leaves the flags alone.
                EXPECT_EQ(f.flags[0], 7);
            }
        }
        units().close(package_unit);
    }
}

TEST_F(PackagesTest, NegativeCountInTheFirstStressPeriodStops) {
    for (const ListCase& c : list_cases) {
        SCOPED_TRACE(c.type);
        package_file(c.file, "2\n-1\n");
        std::vector<float> list(8 + c.extra_words);
        std::int32_t saved = 0;
        const auto stop = catch_stop(
            [&] { c.reader(package_unit, f.g, f.buff, f.flags, 1, saved, list, 1, 1); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(listing(), " ITMP < 0 FOR STRESS PERIOD 1. RUN STOPPED.\n");
        units().close(package_unit);
    }
    package_file("wel.dat", "2\n-3\n");
    std::vector<float> list(10);
    std::int32_t saved = 0;
    const auto stop = catch_stop([&] { tracker::welinp(package_unit, f.g, 1, list, saved, 1, 1); });
    ASSERT_TRUE(stop);
    EXPECT_EQ(listing(), " ITMP < 0 FOR STRESS PERIOD 1. RUN STOPPED.\n");
}

// A stream data block is followed by the segment lines of the stage
// calculation (one per reach) and the tributary and diversion tables (one
// line per segment); none of them is read as data, and a reused block has
// none.
TEST_F(PackagesTest, StreamBlocksSkipTheirFurtherLines) {
    package_file("str.dat",
                 "3 2 1 1 1\n"
                 "2\n"
                 "1 1 1 1 1 0. 9. 1. 8. 9. 1\n"
                 "1 2 1 2 1 0. 9. 1. 8. 9.\n"
                 "calc one\ncalc two\n"
                 "trib one\ntrib two\n"
                 "div one\ndiv two\n"
                 "-1\n"
                 "1\n"
                 "1 1 3 1 1 0. 9. 1. 8. 9. 2\n"
                 "calc\n"
                 "trib\ntrib\n"
                 "div\ndiv\n"
                 "0\n");
    std::vector<float> list(3 * 4 + 4);
    // The stream control values that set-up keeps: 2 segments, tributaries,
    // diversions and stage calculation.
    list[12] = 2.0f;
    list[13] = 1.0f;
    list[14] = 1.0f;
    list[15] = 1.0f;
    std::int32_t saved = 0;
    f.BUFF(1, 1, 1) = 3.0f;
    f.BUFF(1, 2, 1) = -1.0f;
    f.BUFF(3, 1, 1) = 6.0f;
    const std::string first = "QX(1,1,1)=3 QSS(1,2,1)=-1 ";
    const char* expected[] = {first.c_str(), first.c_str(), "QX(4,1,1)=-6 ", ""};
    for (int kper = 1; kper <= 4; ++kper) {
        f.reset();
        const auto stop = catch_stop([&] {
            tracker::strinp(package_unit, f.g, f.buff, f.flags, kper, saved, list, 1, 1);
        });
        ASSERT_FALSE(stop) << stop->message();
        EXPECT_EQ(f.nonzero(), expected[kper - 1]) << kper;
    }
    std::string line;
    EXPECT_FALSE(units().try_read_line(package_unit, line));
    EXPECT_EQ(listing(), "");
}

// Recharge in a model of two columns, one row and three layers.
class RechargeTest : public PackagesTest {
protected:
    Field r{2, 1, 3, {10.0f, 20.0f}, {5.0f}};
    std::vector<float> rech = std::vector<float>(2, -1.0f);
    std::vector<std::int32_t> irch = std::vector<std::int32_t>(2, -1);
    const float hdry = -888.0f;

    void call(int option, int face_option, int kper, int newper, int readbud = 1) {
        tracker::rchinp(package_unit, r.g, {rech, irch, face_option, option}, r.head, kper,
                        newper, readbud, hdry);
    }
};

// Option 1: layer 1 only, skipped where the head is above 1.0E29.  Rates of
// 0.001 and 0.002 give 0.05 and 0.2 over cells of 10 x 5 and 20 x 5.
TEST_F(RechargeTest, OptionOneLayerOne) {
    package_file("rch.dat",
                 "1 0 1\n"
                 "0\n"
                 "INTERNAL 1.0 (FREE) -1\n"
                 "0.001 0.002\n"
                 "-1\n"
                 "0\n"
                 "CONSTANT 0.004\n");
    r.reset();
    call(1, 1, 1, 1);
    EXPECT_EQ(r.nonzero(), "QZ(1,1,1)=-0.05 QZ(2,1,1)=-0.2 ");
    // A later step of the period: the same rates, here kept internal.
    r.reset();
    r.HEAD(2, 1, 1) = 2.0E29f;
    call(1, 0, 1, 0);
    EXPECT_EQ(r.nonzero(), "QSS(1,1,1)=0.05 ");
    EXPECT_EQ(r.IB(1, 1, 1), 1);  // recharge never marks a cell
    // -1: the rates of period 1 again.
    r.reset();
    r.HEAD(2, 1, 1) = 0.0f;
    call(1, 1, 2, 1);
    EXPECT_EQ(r.nonzero(), "QZ(1,1,1)=-0.05 QZ(2,1,1)=-0.2 ");
    // An inactive top cell takes no recharge in option 1.
    r.reset({0, 1, 1, 1, 1, 1});
    call(1, 1, 3, 1);
    EXPECT_EQ(r.nonzero(), "QZ(2,1,1)=-0.4 ");
    EXPECT_EQ(listing(),
              "\n\n\n           RECHARGE RATE           \n"
              " READING ON UNIT  11 WITH FORMAT: (FREE)              \n"
              "\n RECHARGE RATE            =  0.4000000E-02\n");
}

// Option 2: the layer array names the cell; a top face that is not a
// boundary face keeps the recharge internal, a dry cell takes none.
TEST_F(RechargeTest, OptionTwoLayerArray) {
    package_file("rch.dat",
                 "2 0 1\n"
                 "0 0\n"
                 "INTERNAL 1.0 (FREE) -1\n"
                 "0.001 0.002\n"
                 "INTERNAL 1 (FREE) -1\n"
                 "2 3\n"
                 "-1 -1\n"
                 "0 -1\n"
                 "CONSTANT 0.004\n");
    //            layer 1   layer 2   layer 3
    r.reset({1, 0, 1, 0, 1, 1});
    call(2, 1, 1, 1);
    EXPECT_EQ(r.nonzero(), "QZ(2,1,3)=-0.2 QSS(1,1,2)=0.05 ");
    const std::string lst = listing();
    EXPECT_NE(lst.find("FACE 6 OF (J,I,K) =    1,   1,   2 IS NOT A BOUNDARY FACE. RECHARGE FLOW "
                       "TREATED AS SOURCE/SINK TERM\n"),
              std::string::npos)
        << lst;
    EXPECT_NE(lst.find("\n\n\n            RECHARGE LAYER         \n"), std::string::npos) << lst;
    // Period 2 reuses both arrays; layer 2 of column 1 is dry.
    r.reset({0, 0, 1, 0, 1, 1});
    r.HEAD(1, 1, 2) = hdry;
    call(2, 1, 2, 1);
    EXPECT_EQ(r.nonzero(), "QZ(2,1,3)=-0.2 ");
    // Period 3: new rates, the layers kept; internal with face option 0.
    r.reset();
    r.HEAD(1, 1, 2) = 1.0f;
    call(2, 0, 3, 1);
    EXPECT_EQ(r.nonzero(), "QSS(1,1,2)=0.2 QSS(2,1,3)=0.4 ");
    EXPECT_EQ(listing(),
              " MODEL IS MULTI-LAYER, BUT RECHARGE WILL BE TREATED AS A DISTRIBUTED SOURCE TERM\n"
              "\n"
              " RECHARGE RATE            =  0.4000000E-02\n");
    EXPECT_EQ(screen(),
              " MODEL IS MULTI-LAYER, BUT RECHARGE WILL BE TREATED AS A DISTRIBUTED SOURCE TERM\n");
}

// Option 3: the highest active cell that is not dry; a constant-head cell
// on the way down ends the search.
TEST_F(RechargeTest, OptionThreeHighestActiveCell) {
    package_file("rch.dat",
                 "3 0 1\n"
                 "0\n"
                 "INTERNAL 1.0 (FREE) -1\n"
                 "0.001 0.002\n");
    //  column 1: inactive, dry, active; column 2: constant head above active
    r.reset({0, -1, 1, 1, 1, 1});
    r.HEAD(1, 1, 2) = hdry;
    call(3, 1, 1, 1);
    EXPECT_EQ(r.nonzero(), "QZ(1,1,3)=-0.05 ");
    // A later step with the budget not read places nothing.
    r.reset();
    call(3, 1, 1, 0, 0);
    EXPECT_EQ(r.nonzero(), "");
}

TEST_F(RechargeTest, OtherOptionPlacesNothing) {
    package_file("rch.dat", "4 0 1\n0\nCONSTANT 1.\n");
    r.reset();
    call(4, 1, 1, 1);
    EXPECT_EQ(r.nonzero(), "");
}

TEST_F(RechargeTest, StopsInTheFirstStressPeriod) {
    struct Case {
        int option;
        const char* block;
        const char* message;
    };
    const Case cases[] = {
        {1, "-1\n", " INRECH < 0 FOR STRESS PERIOD 1. RUN STOPPED.\n"},
        {2, "0 -1\n", " INIRCH < 0 FOR STRESS PERIOD 1. RUN STOPPED.\n"},
    };
    for (const Case& c : cases) {
        package_file("rch.dat", std::string("line 1\n") + c.block);
        const auto stop = catch_stop([&] { call(c.option, 1, 1, 1); });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(listing(), c.message);
        units().close(package_unit);
    }
    // Options other than 2 do not read a second word.
    package_file("rch.dat", "line 1\n0 -1\nCONSTANT 1.\n");
    EXPECT_FALSE(catch_stop([&] { call(1, 1, 1, 1); }));
    units().close(package_unit);
    package_file("rch.dat", "line 1\n0 layer\nCONSTANT 1.\n");
    EXPECT_FALSE(catch_stop([&] { call(3, 1, 1, 1); }));
}

// Evapotranspiration: only the uppermost negative value of each column.
TEST_F(PackagesTest, EvapotranspirationUppermostLayerOnly) {
    Field e{2, 1, 3, {10.0f, 20.0f}, {5.0f}};
    auto set_buff = [&] {
        std::fill(e.buff.begin(), e.buff.end(), 0.0f);
        e.BUFF(1, 1, 1) = 0.0f;
        e.BUFF(1, 1, 2) = -3.0f;
        e.BUFF(1, 1, 3) = -5.0f;
        e.BUFF(2, 1, 1) = -1.0f;
        e.BUFF(2, 1, 3) = -2.0f;
    };
    int etmsg = 1;
    // Face option 0: internal sinks, which mark the cells.
    e.reset({1, -1, 1, 1, 1, 1});
    set_buff();
    tracker::evtinp(e.g, e.buff, 0, etmsg);
    EXPECT_EQ(e.nonzero(), "QSS(2,1,1)=-1 QSS(1,1,2)=-3 ");
    EXPECT_EQ(e.IB(1, 1, 2), 1000);
    EXPECT_EQ(e.IB(2, 1, 1), -1);  // a constant-head cell is not marked
    EXPECT_EQ(etmsg, 0);
    const std::string message =
        " MODEL IS MULTI-LAYER, BUT ET WILL BE TREATED AS A DISTRIBUTED SINK TERM\n";
    EXPECT_EQ(listing(), message);
    EXPECT_EQ(screen(), message);
    // The line comes once per run.
    e.reset();
    set_buff();
    tracker::evtinp(e.g, e.buff, 0, etmsg);
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(screen(), "");

    // Face option 1: through the top face where it is a boundary face.
    e.reset({1, 1, 1, 1, 1, 1});
    set_buff();
    tracker::evtinp(e.g, e.buff, 1, etmsg);
    EXPECT_EQ(e.nonzero(), "QZ(2,1,1)=1 QSS(1,1,2)=-3 ");
    EXPECT_EQ(e.IB(1, 1, 2), 1000);
    EXPECT_EQ(e.IB(2, 1, 1), 1);
    EXPECT_EQ(listing(),
              "FACE 6 OF (J,I,K) =    1,   1,   2 IS NOT A BOUNDARY FACE. EVAPOTRANSPIRATION FLOW "
              "TREATED AS SOURCE/SINK TERM\n");
    e.reset({0, 1, 1, 1, 1, 1});
    set_buff();
    tracker::evtinp(e.g, e.buff, 1, etmsg);
    EXPECT_EQ(e.nonzero(), "QZ(2,1,1)=1 QZ(1,1,2)=3 ");
    EXPECT_EQ(e.IB(1, 1, 2), 1);
}

// Bad package data stops the run naming the file and the value: a
// boundary outside the grid, or more boundaries than line 1 allowed.
TEST_F(PackagesTest, BoundariesOutsideTheGridOrBeyondTheListStop) {
    struct Case {
        const char* type;
        std::string content;
        std::string message;
    };
    const std::string outside = " LIES OUTSIDE THE GRID:\n";
    const Case cases[] = {
        {"WEL", "2\n1\n1 3 1 5.\n",
         " BOUNDARY 1 OF STRESS PERIOD 1 IN THE WEL FILE pk.dat LIES OUTSIDE THE GRID:\n"
         " (LAYER,ROW,COLUMN) = (1,3,1), GRID (NLAY,NROW,NCOL) = (2,2,3). STOP.\n"},
        {"WEL", "2\n2\n1 1 1 5.\n0 1 1 5.\n",
         " BOUNDARY 2 OF STRESS PERIOD 1 IN THE WEL FILE pk.dat LIES OUTSIDE THE GRID:\n"
         " (LAYER,ROW,COLUMN) = (0,1,1), GRID (NLAY,NROW,NCOL) = (2,2,3). STOP.\n"},
        {"WEL", "2\n3\n",
         " STRESS PERIOD 1 OF THE WEL FILE pk.dat LISTS 3 BOUNDARIES,\n"
         " MORE THAN THE 2 ALLOWED BY LINE 1 OF THE FILE. STOP.\n"},
        {"DRN", "2\n1\n3 1 1 0. 0. 0\n",
         " BOUNDARY 1 OF STRESS PERIOD 1 IN THE DRN FILE pk.dat LIES OUTSIDE THE GRID:\n"
         " (LAYER,ROW,COLUMN) = (3,1,1), GRID (NLAY,NROW,NCOL) = (2,2,3). STOP.\n"},
        {"RIV", "2\n1\n1 1 4 0. 0. 0. 0\n",
         " BOUNDARY 1 OF STRESS PERIOD 1 IN THE RIV FILE pk.dat LIES OUTSIDE THE GRID:\n"
         " (LAYER,ROW,COLUMN) = (1,1,4), GRID (NLAY,NROW,NCOL) = (2,2,3). STOP.\n"},
        {"GHB", "2\n1\n1 1 0 0. 0.\n",
         " BOUNDARY 1 OF STRESS PERIOD 1 IN THE GHB FILE pk.dat LIES OUTSIDE THE GRID:\n"
         " (LAYER,ROW,COLUMN) = (1,1,0), GRID (NLAY,NROW,NCOL) = (2,2,3). STOP.\n"},
        {"GHB", "2\n0\n3\n",
         " STRESS PERIOD 2 OF THE GHB FILE pk.dat LISTS 3 BOUNDARIES,\n"
         " MORE THAN THE 2 ALLOWED BY LINE 1 OF THE FILE. STOP.\n"},
        {"STR", "2\n1\n1 -1 1 1 1 0. 0. 0. 0. 0.\n",
         " BOUNDARY 1 OF STRESS PERIOD 1 IN THE STR FILE pk.dat LIES OUTSIDE THE GRID:\n"
         " (LAYER,ROW,COLUMN) = (1,-1,1), GRID (NLAY,NROW,NCOL) = (2,2,3). STOP.\n"},
        {"STR", "2\n5\n",
         " STRESS PERIOD 1 OF THE STR FILE pk.dat LISTS 5 BOUNDARIES,\n"
         " MORE THAN THE 2 ALLOWED BY LINE 1 OF THE FILE. STOP.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + std::string(" ") + c.content);
        package_file("pk.dat", c.content);
        std::vector<float> list(std::string(c.type) == "WEL" ? 10 : std::string(c.type) == "STR" ? 12 : 8);
        std::int32_t saved = 0;
        f.reset();
        const auto stop = catch_stop([&] {
            for (int kper = 1; kper <= 2; ++kper) {
                const std::string t = c.type;
                if (t == "WEL") tracker::welinp(package_unit, f.g, kper, list, saved, 1, 1);
                else if (t == "DRN") tracker::drninp(package_unit, f.g, f.buff, f.flags, kper, saved, list, 1, 1);
                else if (t == "RIV") tracker::rivinp(package_unit, f.g, f.buff, f.flags, kper, saved, list, 1, 1);
                else if (t == "GHB") tracker::ghbinp(package_unit, f.g, f.buff, f.flags, kper, saved, list, 1, 1);
                else tracker::strinp(package_unit, f.g, f.buff, f.flags, kper, saved, list, 1, 1);
            }
        });
        ASSERT_TRUE(stop);
        EXPECT_EQ(stop->status(), 0);
        EXPECT_EQ(listing(), c.message);
        EXPECT_EQ(screen(), c.message);
        units().close(package_unit);
    }
}

TEST_F(RechargeTest, RechargeLayerOutsideTheGridStops) {
    package_file("rch.dat", "2 0 1\n0 0\nCONSTANT 1.\nINTERNAL 1 (FREE) -1\n1 4\n");
    r.reset();
    const auto stop = catch_stop([&] { call(2, 1, 1, 1); });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->status(), 0);
    const std::string message =
        " THE RECHARGE LAYER OF (J,I) = (2,1) FOR STRESS PERIOD 1 IN THE RCH FILE rch.dat IS 4,\n"
        " OUTSIDE THE LAYERS 1 TO 3. STOP.\n";
    const std::string lst = listing();
    EXPECT_EQ(lst.substr(lst.size() - std::min(lst.size(), message.size())), message);
    EXPECT_EQ(screen(), message);
}

}  // namespace
