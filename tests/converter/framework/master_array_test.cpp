// The run object of the converter's master work array: ISUM and the
// high-water mark belong to one run, and each run starts from zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

#include "converter/framework/master_array.hpp"

namespace {

using converter::LENX;
using converter::MasterArray;

bool all_zero(std::span<const std::int32_t> s) {
    return std::all_of(s.begin(), s.end(), [](std::int32_t w) { return w == 0; });
}

TEST(MasterArrayRun, SlicesRaiseTheHighWaterMarkToTheirEnd) {
    MasterArray xcmn;
    EXPECT_EQ(xcmn.isum, 1);
    EXPECT_EQ(xcmn.high_water(), 0);
    EXPECT_EQ(xcmn.ints(1, 0).size(), 0u);
    EXPECT_EQ(xcmn.high_water(), 0);
    EXPECT_EQ(xcmn.real(31, 10).size(), 10u);
    EXPECT_EQ(xcmn.high_water(), 40);
    xcmn.ints(1, 5);
    EXPECT_EQ(xcmn.high_water(), 40);
    EXPECT_EQ(xcmn.covpmr().size(), static_cast<std::size_t>(converter::MAXPMR));
}

TEST(MasterArrayRun, ASliceOutsideTheArrayIsRefused) {
    MasterArray xcmn;
    EXPECT_THROW(xcmn.ints(0, 1), std::out_of_range);
    EXPECT_THROW(xcmn.ints(LENX, 2), std::out_of_range);
    EXPECT_THROW(xcmn.real(LENX + 2, 0), std::out_of_range);
    EXPECT_EQ(xcmn.ints(LENX, 1).size(), 1u);
    EXPECT_EQ(xcmn.ints(LENX + 1, 0).size(), 0u);
    EXPECT_EQ(xcmn.high_water(), LENX);
}

// Whatever a run leaves in the array, at its head or beyond its tables, the
// next run finds zero; its own ISUM and mark start afresh.
TEST(MasterArrayRun, TheNextRunStartsFromZeros) {
    std::optional<MasterArray> run;
    run.emplace();
    for (std::int32_t& w : run->ints(1, 100)) w = -1;
    for (std::int32_t& w : run->ints(5001, 10)) w = 7;
    run->isum = 101;
    run.reset();

    run.emplace();
    EXPECT_EQ(run->isum, 1);
    EXPECT_EQ(run->high_water(), 0);
    EXPECT_TRUE(all_zero(run->ints(1, 100)));
    EXPECT_TRUE(all_zero(run->ints(5001, 10)));
}

}  // namespace
