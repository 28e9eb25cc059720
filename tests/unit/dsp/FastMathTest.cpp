#include "dsp/FastMath.h"
#include "dsp/Filter.h"

#include "../../support/FloatSweep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>

using namespace lowmancer;

using testing_support::floatFromBits, testing_support::sameBits, testing_support::sweepInParallel;

namespace
{
struct RoundedFunction
{
    const char* name;
    float (*fast)(float);
    float (*library)(float);
    std::uint32_t end; // bits of the first magnitude past the approximated range
};

const RoundedFunction functions[] = {
    {"tanh", tanhRounded, [](float x) { return static_cast<float>(std::tanh(static_cast<double>(x))); },
     0x41100000u /* 9 */},
    {"sin", sinRounded, [](float x) { return static_cast<float>(std::sin(static_cast<double>(x))); },
     0x42900000u /* 72 */},
};
} // namespace

// The sound depends on every bit of these results, so every float in and a little past the
// approximated range is compared with the library, in both signs.
TEST(FastMath, EqualsTheLibraryForEveryFloat)
{
    for (const auto& f : functions)
    {
        std::atomic<std::uint64_t> mismatches{0};
        std::atomic<std::uint32_t> firstMismatch{0};
        const auto check = [&](std::uint32_t from, std::uint32_t to)
        {
            std::uint64_t found = 0;
            for (std::uint32_t bits = from; bits < to; ++bits)
                for (const std::uint32_t sign : {0u, 0x80000000u})
                {
                    const float x = floatFromBits(bits | sign);
                    if (!sameBits(f.fast(x), f.library(x)) && found++ == 0)
                        firstMismatch = bits | sign;
                }
            mismatches += found;
        };

        sweepInParallel(0, f.end, check);

        EXPECT_EQ(mismatches.load(), 0u) << f.name << ", first at " << floatFromBits(firstMismatch.load());
    }
}

TEST(FastMath, LargeAndSpecialInputs)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& f : functions)
    {
        for (const float x :
             {100.0f, -100.0f, 12345.678f, 1.0e30f, -1.0e30f, std::numeric_limits<float>::max(),
              std::numeric_limits<float>::denorm_min(), -0.0f, 0.0f})
            EXPECT_TRUE(sameBits(f.fast(x), f.library(x))) << f.name << "(" << x << ")";
        EXPECT_TRUE(std::isnan(f.fast(std::numeric_limits<float>::quiet_NaN()))) << f.name;
    }
    EXPECT_TRUE(sameBits(tanhRounded(inf), 1.0f));
    EXPECT_TRUE(sameBits(tanhRounded(-inf), -1.0f));
    EXPECT_TRUE(std::isnan(sinRounded(inf)));
}

#if LOWMANCER_SSE2
// Both lanes of the vector forms equal the scalar functions, for every float in and a little past
// the approximated range in one lane and another float, of the other sign, in the other lane.
TEST(FastMath, StereoFormsEqualTheScalarFunctions)
{
    const struct
    {
        const char* name;
        float (*scalar)(float);
        Float2 (*stereo)(Float2);
        std::uint32_t end;
    } forms[] = {{"tanh", tanhRounded, tanhRounded, functions[0].end},
                 {"sin", sinRounded, sinRounded, functions[1].end},
                 {"tanh of the band-pass node", [](float y) { return tanhRounded(1.04f * y); },
                  [](Float2 y)
                  {
                      // the segment chosen from the exact argument
                      return tanhSteered(1.04f, y, widen(Float2(1.04f * detail::tanhSteps) * y)).rounded;
                  },
                  functions[0].end}};
    for (const auto& f : forms)
    {
        std::atomic<std::uint64_t> mismatches{0};
        const auto check = [&](std::uint32_t from, std::uint32_t to)
        {
            std::uint64_t found = 0;
            for (std::uint32_t bits = from; bits < to; ++bits)
            {
                const float left = floatFromBits(bits);
                const float right = floatFromBits((f.end - 1 - bits) | 0x80000000u);
                const auto both = f.stereo(Float2::of(left, right));
                found += sameBits(both.left(), f.scalar(left)) ? 0 : 1;
                found += sameBits(both.right(), f.scalar(right)) ? 0 : 1;
            }
            mismatches += found;
        };
        sweepInParallel(0, f.end, check);
        EXPECT_EQ(mismatches.load(), 0u) << f.name;
    }
    // Lanes the scalar functions hand to the library: the other lane is unaffected.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto mixed = tanhRounded(Float2::of(0.3f, nan));
    EXPECT_TRUE(sameBits(mixed.left(), tanhRounded(0.3f)));
    EXPECT_TRUE(std::isnan(mixed.right()));
    const auto large = sinRounded(Float2::of(1.0e6f, -0.25f));
    EXPECT_TRUE(sameBits(large.left(), sinRounded(1.0e6f)));
    EXPECT_TRUE(sameBits(large.right(), sinRounded(-0.25f)));
}
#endif

#if LOWMANCER_SSE2
// The filter's loop chooses the tanh's table segment from an estimate of the argument. Wherever an
// estimate can pick the neighbour of the nearest segment and still be used (the argument within
// tanhReach of the neighbour's centre), that segment gives the library's result too: every such
// float, in both signs. Estimates further off, and no estimate at all, give it as well.
TEST(FastMath, TanhSegmentChosenFromAnEstimate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto exact = [](float x) { return static_cast<float>(std::tanh(static_cast<double>(x))); };
    const auto withEstimates = [](float left, double leftEstimate, float right, double rightEstimate)
    { return tanhSteered(1.0f, Float2::of(left, right), Double2::of(leftEstimate, rightEstimate)).rounded; };

    std::atomic<std::uint64_t> checked{0}, mismatches{0};
    std::atomic<std::uint32_t> firstMismatch{0};
    const auto check = [&](std::uint32_t from, std::uint32_t to)
    {
        std::uint64_t count = 0, found = 0;
        for (std::uint32_t bits = from; bits < to; ++bits)
        {
            const float x = floatFromBits(bits);
            const double scaled = static_cast<double>(x) * detail::tanhSteps;
            const double nearest = std::nearbyint(scaled);
            const double neighbour = nearest + (scaled >= nearest ? 1.0 : -1.0);
            if (std::abs(scaled - neighbour) > detail::tanhReach)
                continue;
            ++count;
            const auto both = withEstimates(x, neighbour, -x, -neighbour);
            if ((!sameBits(both.left(), exact(x)) || !sameBits(both.right(), exact(-x))) && found++ == 0)
                firstMismatch = bits;
        }
        checked += count;
        mismatches += found;
    };
    const std::uint32_t end = 0x41000000u; // 8, the end of the table
    sweepInParallel(0, end, check);
    EXPECT_GT(checked.load(), 10'000'000u); // about 1/8 of the floats from 1/256 on
    EXPECT_EQ(mismatches.load(), 0u) << "first at " << floatFromBits(firstMismatch.load());

    // Estimates that pick a segment out of reach, or none, or out of the table.
    for (const float x : {0.3f, -0.3f, 0.00390625f, 2.5f, -7.99f, 1.0e-5f})
    {
        const double scaled = static_cast<double>(x) * detail::tanhSteps;
        for (const double estimate : {scaled + 0.6, scaled - 3.0, scaled + 1.0e6, -1.0e300,
                                      static_cast<double>(nan), std::numeric_limits<double>::infinity()})
        {
            const auto both = withEstimates(x, estimate, 0.25f, estimate);
            EXPECT_TRUE(sameBits(both.left(), exact(x))) << x << " with estimate " << estimate;
            EXPECT_TRUE(sameBits(both.right(), exact(0.25f))) << x << " with estimate " << estimate;
        }
    }
}
#endif
