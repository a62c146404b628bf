// The run-state records and the typed views of the master array.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "tracker/base/run_state.hpp"

namespace {

TEST(RunState, Idat1PositionsMatchTheNamedFields) {
    tracker::reset_run_state();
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
    tracker::reset_run_state();
    EXPECT_EQ(tracker::idat1().nper, 0);
    EXPECT_EQ(tracker::dfnams()[tracker::Deferred::timeseries], std::string(80, ' '));
}

TEST(RunState, RealAndIntegerViewsShareTheWordsAtOneBasedStarts) {
    tracker::reset_run_state();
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
