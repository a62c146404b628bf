// The run-state records and the typed views of the master array.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "tracker/base/prompt_state.hpp"
#include "tracker/base/run_state.hpp"

namespace {

TEST(RunState, Idat1PositionsMatchTheNamedFields) {
    tracker::RunContext run;
    tracker::Idat1& d = run.idat1;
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

// Each run object starts from zero records, blank names, a fresh dialogue
// and a clear master array; runs that live side by side keep their own
// records.
TEST(RunState, EachRunStartsFreshAndKeepsItsOwnRecords) {
    {
        tracker::RunContext first;
        first.idat1.nper = 7;
        first.maxsiz = 99;
        first.dfnams[tracker::Deferred::timeseries] = "ts.out";
        first.idat2.values[1] = 3;
        first.dialogue.keyinp()(tracker::ki_silent) = 1;
        first.dialogue.fildir() = "hd/";
        first.dialogue.set_command_line({"a.rsp"});
        tracker::a_int(5, 1)[0] = 42;
        {
            tracker::RunContext second;
            EXPECT_EQ(second.idat1.nper, 0);
            EXPECT_EQ(second.maxsiz, 0);
            EXPECT_EQ(second.dfnams[tracker::Deferred::timeseries], std::string(80, ' '));
            EXPECT_EQ(second.idat2.values[1], 0);
            EXPECT_EQ(second.dialogue.keyinp()(tracker::ki_silent), 0);
            EXPECT_TRUE(second.dialogue.fildir().empty());
            EXPECT_TRUE(second.dialogue.command_line().empty());
            EXPECT_EQ(tracker::a_int(5, 1)[0], 0);
            tracker::a_int(5, 1)[0] = 43;
        }
        EXPECT_EQ(first.idat1.nper, 7);
        EXPECT_EQ(first.dialogue.fildir(), "hd/");
        {
            // A harness may leave the master array as the last run left it.
            tracker::RunContext kept(tracker::MasterArray::as_left);
            EXPECT_EQ(tracker::a_int(5, 1)[0], 43);
            EXPECT_EQ(kept.idat1.nper, 0);
        }
    }
    tracker::RunContext later;
    EXPECT_EQ(later.idat1.nper, 0);
    EXPECT_EQ(tracker::a_int(5, 1)[0], 0);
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
