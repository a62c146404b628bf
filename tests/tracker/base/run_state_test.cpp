// The run-state records and the typed views of the master array.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "tracker/base/prompt_state.hpp"
#include "tracker/base/run_state.hpp"

namespace {

TEST(RunState, Idat1PositionsMatchTheNamedFields) {
    tracker::RunContext run;
    tracker::Idat1& d = tracker::idat1();
    for (int pos = 1; pos <= 34; ++pos) d.at(pos) = 100 + pos;
    EXPECT_EQ(d.ncol, 101);
    EXPECT_EQ(d.igrid, 105);
    EXPECT_EQ(d.npartmax, 108);
    EXPECT_EQ(d.nftype, 112);
    EXPECT_EQ(d.iumain, 114);
    EXPECT_EQ(d.iulist, 120);
    EXPECT_EQ(d.ibatch, 123);
    EXPECT_EQ(d.isilent, 124);
    EXPECT_EQ(d.lenwel, 126);
    EXPECT_EQ(d.lenstr, 130);
    EXPECT_EQ(d.iucbf, 132);
    EXPECT_EQ(d.nper, 133);
    EXPECT_EQ(d.isteady, 134);
    EXPECT_THROW(d.at(0), std::out_of_range);
    EXPECT_THROW(d.at(35), std::out_of_range);
}

// Each run object starts from zero records, blank names, empty prompt state
// and a clear master array, and hands the run back to the one it replaced.
TEST(RunState, EachRunStartsFreshAndTheReplacedRunComesBack) {
    EXPECT_FALSE(tracker::run_in_progress());
    EXPECT_THROW(tracker::idat1(), std::logic_error);
    {
        tracker::RunContext outer;
        tracker::idat1().nper = 7;
        tracker::maxsiz() = 99;
        tracker::dfnams()[tracker::Deferred::timeseries] = "ts.out";
        tracker::idat2().values[1] = 3;
        outer.dialogue.keyinp()(tracker::ki_silent) = 1;
        outer.dialogue.fildir() = "hd/";
        outer.dialogue.set_command_line({"a.rsp"});
        tracker::a_int(5, 1)[0] = 42;
        {
            tracker::RunContext inner;
            EXPECT_EQ(&tracker::current_run(), &inner);
            EXPECT_EQ(tracker::idat1().nper, 0);
            EXPECT_EQ(tracker::maxsiz(), 0);
            EXPECT_EQ(tracker::dfnams()[tracker::Deferred::timeseries], std::string(80, ' '));
            EXPECT_EQ(tracker::idat2().values[1], 0);
            EXPECT_EQ(inner.dialogue.keyinp()(tracker::ki_silent), 0);
            EXPECT_TRUE(inner.dialogue.fildir().empty());
            EXPECT_TRUE(inner.dialogue.command_line().empty());
            EXPECT_EQ(tracker::a_int(5, 1)[0], 0);
            tracker::a_int(5, 1)[0] = 43;
        }
        EXPECT_EQ(&tracker::current_run(), &outer);
        EXPECT_EQ(tracker::idat1().nper, 7);
        EXPECT_EQ(outer.dialogue.fildir(), "hd/");
        {
            // A harness may leave the master array as the last run left it.
            tracker::RunContext kept(tracker::MasterArray::as_left);
            EXPECT_EQ(tracker::a_int(5, 1)[0], 43);
            EXPECT_EQ(tracker::idat1().nper, 0);
        }
    }
    EXPECT_FALSE(tracker::run_in_progress());
}

TEST(RunState, RealAndIntegerViewsShareTheWordsAtOneBasedStarts) {
    tracker::RunContext run;
    auto r = tracker::a_real(3, 2);
    r[0] = 1.5f;
    r[1] = -2.0f;
    auto i = tracker::a_int(4, 1);
    std::int32_t bits = 0;
    std::memcpy(&bits, &r[1], 4);
    EXPECT_EQ(i[0], bits);
    EXPECT_EQ(tracker::a_words()[2], 0x3FC00000u);  // word 3 holds 1.5
    // the last word of A is reachable, one past it is not
    EXPECT_EQ(tracker::a_real(tracker::LENA, 1).size(), 1u);
    EXPECT_EQ(tracker::a_int(tracker::LENA + 1, 0).size(), 0u);
    EXPECT_THROW(tracker::a_real(tracker::LENA, 2), std::out_of_range);
    EXPECT_THROW(tracker::a_int(0, 1), std::out_of_range);
}

}  // namespace
