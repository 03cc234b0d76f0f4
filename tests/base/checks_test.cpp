/*
 * Checks the numeric guards at their limits and the lookup of strings by an address held in a
 * double.
 */
#include "base/LiveString.h"
#include "base/numeric.h"

#include <gtest/gtest.h>

#include <climits>

namespace vornic {
namespace {

TEST(Saturate, TruncatesAndStopsAtTheEnds)
{
    // Fractions are cut toward zero, and NaN maps to the lowest integer.
    const std::pair<double, int> cases[] = {{2.9, 2},         {-2.9, -2},          {1e10, INT_MAX},
                                            {-1e10, INT_MIN}, {INFINITY, INT_MAX}, {NAN, INT_MIN}};
    for (auto [number, expected] : cases)
        EXPECT_EQ(saturate(number), expected) << number;
    // 2 to the power 63 is one above the largest long long, which a double cannot hold exactly.
    EXPECT_EQ(saturate<long long>(0x1p63), LLONG_MAX);
}

TEST(CheckedSize, RefusesWhatCannotBeAllocated)
{
    // The count is truncated before it is compared, so 10.9 fits a limit of 10.
    EXPECT_EQ(checkedSize(10.9, 10), 10);
    for (double count : {-1.0, 11.0, double(NAN), double(INFINITY)})
        EXPECT_FALSE(checkedSize(count, 10)) << count;
}

TEST(WrapPhase, LandsInsideThePeriodFromAnywhere)
{
    // Adding the period to -1e-300 rounds to 8 itself, outside the range, so the result must be 0.
    const std::pair<double, double> cases[] = {{3, 3},     {8, 0},   {9.5, 1.5},    {-1, 7},
                                               {1e300, 0}, {NAN, 0}, {INFINITY, 0}, {-1e-300, 0}};
    for (auto [phase, expected] : cases)
        EXPECT_EQ(wrapPhase(phase, 8), expected) << phase;
}

TEST(LiveString, IsFoundByItsAddressOnlyWhileItLives)
{
    double address;
    {
        const LiveString text("lowpass");
        address = stringToNumber(text.c_str());
        EXPECT_STREQ(numberToString(address), "lowpass");
        // Only the exact start is known, not an address inside the text.
        EXPECT_EQ(numberToString(address + 1), nullptr);
    }
    for (double number : {address, 5.0, -1.0, 123456789.0, 1e30, double(NAN)})
        EXPECT_EQ(numberToString(number), nullptr) << number;
}

}  // namespace
}  // namespace vornic
