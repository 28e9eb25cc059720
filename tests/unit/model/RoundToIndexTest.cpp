/*
 * Compares roundToIndex() with the standard library's rounding over a huge range of floats, then
 * checks the remaining special cases from a table. The sweep runs in parallel, and its workers
 * report through one atomic counter.
 */
#include "../../support/FloatSweep.h"

#include "model/Enumerations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

using lowmancer::roundToIndex;

namespace
{
// The limit applies before rounding, so 999999.94 still gives 1000000 while 1.0e6 gives -1. NaN
// fails the comparison and gives -1 too. nearbyint() follows the current rounding mode, by default
// halves to even.
int byLibrary(float value)
{
    return std::abs(value) < 1.0e6f ? static_cast<int>(std::nearbyint(value)) : -1;
}
} // namespace

// Every float from 1/8 up to 2^21 in magnitude (where a fraction can round either way) rounds as
// the library's nearest integer, halves to even; the rest by a table.
TEST(RoundToIndex, IsTheNearestIntegerHalvesToEven)
{
    std::atomic<std::uint64_t> mismatches{0};
    const auto check = [&](std::uint32_t from, std::uint32_t to)
    {
        // Counting locally keeps the threads from contending for the atomic in the inner loop.
        std::uint64_t found = 0;
        // Positive floats sort like their bit patterns, so counting up the bits visits every value
        // in the range; the sign bit adds its negative.
        for (std::uint32_t bits = from; bits < to; ++bits)
            for (const std::uint32_t sign : {0u, 0x80000000u})
            {
                const float value = testing_support::floatFromBits(bits | sign);
                found += roundToIndex(value) != byLibrary(value) ? 1 : 0;
            }
        mismatches += found;
    };
    testing_support::sweepInParallel(0x3e000000u /* 0.125 */, 0x4a000000u /* 2^21 */, check);
    EXPECT_EQ(mismatches.load(), 0u);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float value;
        int expected;
    } table[] = {{0.0f, 0},    {-0.0f, 0},    {1.0e-40f, 0}, {0.1f, 0},     {0.5f, 0},
                 {1.5f, 2},    {2.5f, 2},     {-2.5f, -2},   {3.49999f, 3}, {999999.94f, 1000000},
                 {1.0e6f, -1}, {-1.0e6f, -1}, {3.0e9f, -1},  {nan, -1},     {inf, -1},
                 {-inf, -1}};
    for (const auto& c : table)
        EXPECT_EQ(roundToIndex(c.value), c.expected) << c.value;
}
