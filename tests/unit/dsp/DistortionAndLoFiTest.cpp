/*
 * Checks the sine shaper, the quantiser and the sample-and-hold against exact expected values, and
 * the block shaper against the scalar one. The scalar shape() is the reference:
 * wideShaperMismatches runs both over the same samples and counts differing bits, first for a
 * sweep over the float range, then for awkward lengths. The block shaper's tests are built only
 * with LOWMANCER_WIDE and skip themselves on a processor without AVX-512. The lo-fi tests feed
 * samples in order through a SampleHoldState, whose counter and held value carry over from call to
 * call.
 */
#include "dsp/Distortion.h"
#include "dsp/LoFi.h"
#include "dsp/SignalChain.h"

#include "../../support/FloatSweep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace lowmancer;

TEST(Distortion, SineShaperFoldsPastThePeak)
{
    EXPECT_EQ(driveGainFor(0.0f), 1.0f);
    EXPECT_EQ(driveGainFor(100.0f), 15.0f);
    EXPECT_NEAR(shape(0.5f, driveGainFor(0.0f)), 0.4794f, 1e-4f);
    // 0.2 x 15 = 3 radians, past the peak at pi/2, so the result has fallen back to sin(3) =
    // 0.1411.
    EXPECT_NEAR(shape(0.2f, driveGainFor(100.0f)), 0.1411f, 1e-4f);
    for (const float d : {0.0f, 1.0f, 7.5f, 15.0f})
        EXPECT_EQ(shape(0.0f, d), 0.0f);
}

#if LOWMANCER_WIDE
using testing_support::sameBits;

namespace
{
// Samples of in where the block shaper's result differs from shape()'s in any bit.
std::size_t wideShaperMismatches(const std::vector<float>& in, float drive)
{
    std::vector<float> out(in.size());
    shapeBlockWide(in.data(), out.data(), static_cast<int>(in.size()), drive);
    std::size_t found = 0;
    // Comparing bits tells -0 from +0, but it also counts two NaNs with different payloads as a
    // mismatch, so inputs that can give NaN are compared separately below.
    for (std::size_t i = 0; i < in.size(); ++i)
        found += sameBits(out[i], shape(in[i], drive)) ? 0 : 1;
    return found;
}
} // namespace

// Every float up to a little past the sine's approximated range (|x| < 72), in both signs, at the
// lowest drive.
TEST(Distortion, WideShaperEqualsTheShaperForEveryFloat)
{
    if (!SignalChain::available(SignalChain::InstructionSet::avx512))
        GTEST_SKIP() << "this processor has no AVX-512";

    constexpr std::uint32_t end = 0x42900000u; // 72
    constexpr std::uint32_t chunk = 1u << 14;
    std::atomic<std::size_t> mismatches{0};
    const auto check = [&](std::uint32_t from, std::uint32_t to)
    {
        std::vector<float> in(chunk);
        std::size_t found = 0;
        // A part's bounds need not be a whole number of chunks apart, so its last chunk may run
        // past `to`. That only checks some floats twice, or a few beyond 72, and leaves no gap.
        for (std::uint32_t start = from; start < to; start += chunk)
            for (const std::uint32_t sign : {0u, 0x80000000u})
            {
                for (std::uint32_t k = 0; k < chunk; ++k)
                {
                    const std::uint32_t bits = (start + k) | sign;
                    std::memcpy(&in[k], &bits, sizeof bits);
                }
                found += wideShaperMismatches(in, 1.0f);
            }
        // Added once per part, so the threads do not contend for the atomic inside the loop.
        mismatches += found;
    };
    testing_support::sweepInParallel(0, end, check);
    EXPECT_EQ(mismatches.load(), 0u);
}

// The highest drives on a random signal, odd piece lengths (the samples past the last whole eight),
// and lanes that go to the library (huge, infinite, not a number) or are tiny beside ordinary ones.
TEST(Distortion, WideShaperPiecesAndSpecialLanes)
{
    if (!SignalChain::available(SignalChain::InstructionSet::avx512))
        GTEST_SKIP() << "this processor has no AVX-512";

    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(-1.2f, 1.2f);
    for (const int length : {0, 1, 7, 8, 9, 1000, 1023})
        for (const float drive : {driveGainFor(50.0f), driveGainFor(100.0f), 2.5f})
        {
            std::vector<float> in(static_cast<std::size_t>(length));
            for (auto& x : in)
                x = level(random);
            EXPECT_EQ(wideShaperMismatches(in, drive), 0u) << length << " samples, drive " << drive;
        }

    // Sixteen samples make two whole groups of eight, with special values next to ordinary ones in
    // each. At drive 15 even 5.0 becomes 75, past the 72 of the sweep above.
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> special = {0.3f,      std::numeric_limits<float>::quiet_NaN(),
                                        -0.7f,     1.0e6f,
                                        -inf,      1.0e-30f,
                                        -0.0f,     2.0e-5f,
                                        5.0f,      inf,
                                        1.0e-45f,  0.0f,
                                        -64.0f,    63.99f,
                                        -3.0e-39f, 0.5f};
    std::vector<float> out(special.size());
    shapeBlockWide(special.data(), out.data(), static_cast<int>(special.size()), 15.0f);
    for (std::size_t i = 0; i < special.size(); ++i)
    {
        const float expected = shape(special[i], 15.0f);
        EXPECT_TRUE(sameBits(out[i], expected) || (std::isnan(out[i]) && std::isnan(expected)))
            << special[i] << ": " << out[i] << " against " << expected;
    }
}
#endif

TEST(LoFi, QuantiserStaircase)
{
    // The expected steps are 1 / (2 x levels) wide and give the middle of their cell, with a
    // boundary belonging to the cell below. At 1 level the step is 0.5, so 1.0 gives 0.75 and -1.0
    // gives -1.25. At 16 levels the sample passes unchanged.
    const struct
    {
        int levels;
        float in, out;
    } cases[] = {
        {1, 0.3f, 0.25f},   {1, 0.6f, 0.75f},    {1, 1.0f, 0.75f}, {1, -0.3f, -0.25f},     {1, -1.0f, -1.25f},
        {4, 0.3f, 0.3125f}, {8, 0.1f, 0.09375f}, {16, 0.3f, 0.3f}, {16, -0.123f, -0.123f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crush(c.in, c.levels), c.out) << c.levels << " levels, " << c.in;
    // Zero has to stay zero: as a cell boundary it would otherwise give half a step below, and
    // silence would turn into DC.
    for (int levels = 1; levels <= 16; ++levels)
        EXPECT_EQ(crush(0.0f, levels), 0.0f);
}

TEST(LoFi, RoutingsCombineHoldAndQuantiser)
{
    // A hold of n keeps a sample for n + 1 outputs. Routing 0 quantises the held sample, routing 1
    // averages it with the input (held 1 and input 2 give 1.5), and routing 2 multiplies the two,
    // which without a hold squares the input. The unlisted routing 7 passes the input through.
    const struct
    {
        int routing, hold, levels;
        std::vector<float> in, out;
    } cases[] = {
        {0, 0, 16, {0.1f, -0.5f, 0.9f}, {0.1f, -0.5f, 0.9f}},
        {1, 0, 16, {0.1f, -0.5f, 0.9f}, {0.1f, -0.5f, 0.9f}},
        {2, 0, 16, {0.5f, -0.5f, 0.25f}, {0.25f, 0.25f, 0.0625f}},
        {0, 1, 16, {1, 2, 3, 4, 5}, {1, 1, 3, 3, 5}},
        {1, 1, 16, {1, 2, 3, 4}, {1, 1.5f, 3, 3.5f}},
        {0, 3, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 1, 1, 5, 5, 5, 5, 9}},
        {0, 1, 1, {0.3f, 0.9f, 0.6f}, {0.25f, 0.25f, 0.75f}},
        {7, 3, 1, {0.3f, 0.9f}, {0.3f, 0.9f}},
    };
    for (const auto& c : cases)
    {
        // A fresh state for each case, or a hold left unfinished by the previous one would swallow
        // the first sample.
        SampleHoldState state;
        for (std::size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(processLofi(state, c.in[i], c.hold, c.levels, static_cast<LofiRouting>(c.routing)),
                      c.out[i])
                << "routing " << c.routing << ", hold " << c.hold << ", sample " << i;
    }
}

TEST(LoFi, HoldFollowsAModulatedFactorAtOnce)
{
    SampleHoldState state;
    EXPECT_EQ(hold(state, 1.0f, 4), 1.0f);
    EXPECT_EQ(hold(state, 2.0f, 4), 1.0f);
    // Shortening the period below the counter ends it at once.
    EXPECT_EQ(hold(state, 3.0f, 1), 1.0f);
    // Zero means the next call takes a new sample, which is why 4 comes straight out.
    EXPECT_EQ(state.counter, 0);
    EXPECT_EQ(hold(state, 4.0f, 1), 4.0f);
    // A factor of 0 passes through and leaves the state alone.
    EXPECT_EQ(hold(state, 5.0f, 0), 5.0f);
    EXPECT_EQ(state.counter, 1);
    // The held value is still 4, not 5, because the call with factor 0 stored nothing.
    EXPECT_EQ(hold(state, 6.0f, 2), 4.0f);
}
