#include "dsp/FastMath.h"
#include "dsp/StereoMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using namespace lowmancer;

namespace
{
float floatFromBits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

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
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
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

        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back(check, static_cast<std::uint32_t>(std::uint64_t{f.end} * w / workers),
                                 static_cast<std::uint32_t>(std::uint64_t{f.end} * (w + 1) / workers));
        for (auto& t : threads)
            t.join();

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

#if LOWMANCER_STEREO_SIMD
// Both lanes of the vector forms equal the scalar functions, for every float in and a little past
// the approximated range in one lane and another float, of the other sign, in the other lane.
TEST(FastMath, StereoFormsEqualTheScalarFunctions)
{
    const struct
    {
        const char* name;
        float (*scalar)(float);
        StereoFloat (*stereo)(StereoFloat);
        std::uint32_t end;
    } forms[] = {{"tanh", tanhRounded, tanhRounded, functions[0].end},
                 {"sin", sinRounded, sinRounded, functions[1].end},
                 {"tanh of the band-pass node", [](float y) { return tanhRounded(1.04f * y); },
                  [](StereoFloat y) { return tanhOfProduct(1.04f, y); }, functions[0].end}};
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
                const auto both = f.stereo(StereoFloat::of(left, right));
                found += sameBits(both.left(), f.scalar(left)) ? 0 : 1;
                found += sameBits(both.right(), f.scalar(right)) ? 0 : 1;
            }
            mismatches += found;
        };
        std::thread other(check, f.end / 2, f.end);
        check(0, f.end / 2);
        other.join();
        EXPECT_EQ(mismatches.load(), 0u) << f.name;
    }
    // Lanes the scalar functions hand to the library: the other lane is unaffected.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto mixed = tanhRounded(StereoFloat::of(0.3f, nan));
    EXPECT_TRUE(sameBits(mixed.left(), tanhRounded(0.3f)));
    EXPECT_TRUE(std::isnan(mixed.right()));
    const auto large = sinRounded(StereoFloat::of(1.0e6f, -0.25f));
    EXPECT_TRUE(sameBits(large.left(), sinRounded(1.0e6f)));
    EXPECT_TRUE(sameBits(large.right(), sinRounded(-0.25f)));
}
#endif
