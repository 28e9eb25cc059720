/*
 * Checks the filter first by its levels, settling and decay, then by exact equality between its
 * fast forms and slower references. The tests that run the filter compute coefficients from
 * cutoff, resonance and sample interval, reset a FilterState, and call runFilter once per sample;
 * each call advances that state, so samples must be fed in order. The behavioural tests allow
 * small tolerances, while the equality tests allow no mismatch at all. The tests of the wide pass
 * and of the stereo filter exist only in builds that have those forms.
 */
#include "dsp/Filter.h"
#include "../../support/FloatSweep.h"
#include "dsp/SignalChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace lowmancer;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Levels
{
    // Zero is the right start for a running maximum of magnitudes, so the first measured sample
    // needs no special case.
    double lowpass = 0, highpass = 0, bandpass = 0, notch = 0;
};

// Peak levels of each output for a sine at `frequency`, once the filter has settled.
Levels sineResponse(float cutoff, float r, double frequency, double sampleRate, float amplitude)
{
    FilterState state;
    state.reset();
    const auto c = computeFilterCoefficients(cutoff, r, 1.0 / sampleRate);
    Levels peak;
    // One second lets the start-up transient die away, and the following tenth of a second is
    // measured. For 1000 Hz at 48 kHz that is 4800 samples, or 100 periods of 48; a crest lies at
    // most half a sample, 3.75 degrees, from a sample, so the peak reads at worst about 0.2 % low.
    const int settle = static_cast<int>(sampleRate);
    for (int i = 0; i < settle + static_cast<int>(sampleRate / 10); ++i)
    {
        // The phase is computed in double from the index, not summed up, so no error accumulates
        // over the run.
        const float x = amplitude * static_cast<float>(std::sin(2.0 * pi * frequency * i / sampleRate));
        const auto o = runFilter(state, c, x);
        if (i < settle)
            continue;
        peak.lowpass = std::max(peak.lowpass, std::abs(static_cast<double>(o.lowpass)));
        peak.highpass = std::max(peak.highpass, std::abs(static_cast<double>(o.highpass)));
        peak.bandpass = std::max(peak.bandpass, std::abs(static_cast<double>(o.bandpass)));
        peak.notch = std::max(peak.notch, std::abs(static_cast<double>(notchOf(o))));
    }
    return peak;
}
} // namespace

TEST(Filter, CoefficientsFollowCutoffAndResonance)
{
    // r 0 means Q 0.5 and R = 1 / (2 * 0.5) = 1, which a float holds exactly, hence the exact
    // comparison. With g near 0.0655, k = 2R + g is about 2.0655 and h = 1 / (1 + 2Rg + g * g)
    // about 0.881.
    const auto open = computeFilterCoefficients(1000.0f, 0.0f, 1.0 / 48000.0);
    EXPECT_EQ(open.R, 1.0f) << "Q 0.5";
    EXPECT_NEAR(open.g, std::tan(pi * 1000.0 / 48000.0), 1e-7);
    EXPECT_NEAR(open.k, 2.0 + open.g, 1e-6);
    EXPECT_NEAR(open.h, 1.0 / (1.0 + 2.0 * open.g + open.g * open.g), 1e-7);

    // Q grows with the square of r, as 0.5 + 9.5 * r * r: r 1 gives 10 and R 0.05, while r 0.5
    // gives 2.875 and not the midpoint 5.25.
    const auto resonant = computeFilterCoefficients(1000.0f, 1.0f, 1.0 / 48000.0);
    EXPECT_FLOAT_EQ(resonant.R, 0.05f) << "Q 10";
    EXPECT_FLOAT_EQ(computeFilterCoefficients(1000.0f, 0.5f, 1.0 / 48000.0).R, 1.0f / (2.0f * 2.875f));
}

TEST(Filter, HalfTheLevelAtTheCutoffForTheLowestResonance)
{
    // The amplitude is only 0.01 so that the tanh stays practically linear; a loud sine would no
    // longer show the linear gains.
    const auto levels = sineResponse(1000.0f, 0.0f, 1000.0, 48000.0, 0.01f);
    EXPECT_NEAR(levels.lowpass / 0.01, 0.5, 0.01);
    EXPECT_NEAR(levels.highpass / 0.01, 0.5, 0.01);
    // The band-pass node is the tanh of 1.04 times its argument, so at this small level its peak
    // is 0.52 of the input rather than 0.5.
    EXPECT_NEAR(levels.bandpass / 0.01, 1.04 * 0.5, 0.01);
}

TEST(Filter, ConstantInputSettles)
{
    for (const float cutoff : {80.0f, 1000.0f, 18000.0f})
        for (const float r : {0.0f, 0.5f, 1.0f})
        {
            FilterState state;
            state.reset();
            const auto c = computeFilterCoefficients(cutoff, r, 1.0 / 48000.0);
            FilterOutputs o{};
            // By the linear estimate the slowest case, 80 Hz at Q 10, has a time constant of 10 /
            // (pi * 80), about 0.04 s, so four seconds span some hundred of them.
            for (int i = 0; i < 4 * 48000; ++i)
                o = runFilter(state, c, 0.2f);
            SCOPED_TRACE(testing::Message() << cutoff << " Hz, r " << r);
            EXPECT_NEAR(o.lowpass, 0.2f, 1e-5f);
            EXPECT_NEAR(o.highpass, 0.0f, 1e-5f);
            // The notch passes a constant at half its level: 0.2 in the low-pass and 0 in the
            // high-pass give 0.1.
            EXPECT_NEAR(notchOf(o), 0.1f, 1e-5f);
        }
}

TEST(Filter, SilenceFollowsSilenceAtLowCutoff)
{
    // A loop gain above 1 at the band-pass node would keep a low, lightly damped filter ringing
    // for ever after its input stops.
    for (const float r : {0.0f, 0.5f, 0.7f, 1.0f})
    {
        FilterState state;
        state.reset();
        const auto c = computeFilterCoefficients(80.0f, r, 1.0 / 48000.0);
        // Half a second of constant input charges the state; the drop to silence then starts the
        // ring whose decay is watched.
        for (int i = 0; i < 48000; ++i)
            runFilter(state, c, i < 24000 ? 0.2f : 0.0f);
        float tail = 0.0f;
        for (int i = 0; i < 10 * 48000; ++i)
        {
            const auto o = runFilter(state, c, 0.0f);
            // Only the last of the ten seconds counts. At 80 Hz it holds about 80 periods, so a
            // ring that persisted would show its peak here.
            if (i >= 9 * 48000)
                tail = std::max({tail, std::abs(o.lowpass), std::abs(o.highpass), std::abs(o.bandpass)});
        }
        EXPECT_LT(tail, 1e-6f) << "r " << r;
    }
}

TEST(Filter, ResonantRingStaysWithinTheSaturationAndDecays)
{
    FilterState state;
    state.reset();
    const auto c = computeFilterCoefficients(2000.0f, 1.0f, 1.0 / 48000.0);
    float early = 0.0f, late = 0.0f;
    // A single sample of 1 starts the ring. At 2000 Hz and Q 10 the linear time constant is 10 /
    // (pi * 2000), about 1.6 ms or 76 samples, so the first 1000 samples hold the loud part and
    // those past 40000 should hold nothing measurable.
    for (int i = 0; i < 48000; ++i)
    {
        const float bp = runFilter(state, c, i == 0 ? 1.0f : 0.0f).bandpass;
        // The bound includes 1 because a tanh rounded to float can reach exactly 1. ASSERT ends
        // the test at the first sample beyond it instead of reporting thousands.
        ASSERT_LE(std::abs(bp), 1.0f);
        if (i < 1000)
            early = std::max(early, std::abs(bp));
        else if (i > 40000)
            late = std::max(late, std::abs(bp));
    }
    EXPECT_GT(early, 0.1f) << "a Q of 10 rings";
    EXPECT_LT(late, 1e-6f);

    // Driven hard, the band-pass node is limited to -1..1.
    state.reset();
    for (int i = 0; i < 48000; ++i)
    {
        // The sine sits at the cutoff, where the resonance is strongest.
        const float x = 8.0f * static_cast<float>(std::sin(2.0 * pi * 2000.0 * i / 48000.0));
        ASSERT_LE(std::abs(runFilter(state, c, x).bandpass), 1.0f);
    }
}

TEST(Filter, TypeSelectsTheOutput)
{
    const auto c = computeFilterCoefficients(3000.0f, 0.3f, 1.0 / 44100.0);
    FilterState reference;
    reference.reset();
    for (int i = 0; i < 200; ++i)
    {
        // A step of 0.37 radians is about 2600 Hz at 44.1 kHz, close enough to the 3000 Hz cutoff
        // for all the outputs to carry signal.
        const float x = static_cast<float>(std::sin(i * 0.37)) * 0.7f;
        const auto o = runFilter(reference, c, x);
        EXPECT_EQ(filterOutput(o, FilterType::lowpass), o.lowpass);
        EXPECT_EQ(filterOutput(o, FilterType::highpass), o.highpass);
        EXPECT_EQ(filterOutput(o, FilterType::bandpass), o.bandpass);
        EXPECT_EQ(filterOutput(o, FilterType::notch), notchOf(o));
    }
}

namespace
{
// The coefficients as the library's tangent gives them.
FilterCoefficients libraryCoefficients(float cutoff, float r, double sampleInterval)
{
    const float q = 0.5f + 9.5f * (r * r);
    // The interval is rounded to float before the tangent sees it, which shifts g slightly; taking
    // the double directly could change the last bit of the result.
    const double t = static_cast<double>(static_cast<float>(sampleInterval));
    // The factors 2 / t and t / 2 cancel on paper, but each product rounds. They stay in this
    // order because the comparison is exact.
    const double g =
        std::tan(static_cast<double>(cutoff) * 6.283185307179586 * t / 2.0) * (2.0 / t) * (t / 2.0);
    // Damping is rounded to float first and then doubled, so h and k are built from the rounded
    // value that is also returned as R.
    const float damping = static_cast<float>(1.0 / (2.0 * static_cast<double>(q)));
    const double twoR = 2.0 * static_cast<double>(damping);
    return {static_cast<float>(g), static_cast<float>(1.0 / (1.0 + twoR * g + g * g)),
            static_cast<float>(twoR + g), damping};
}
} // namespace

// Every float cutoff the chain can ask for (80 Hz up to its ceiling at 0.49 of the sample rate) at
// a set of sample rates and resonances: the fast tangent gives the library's coefficients.
TEST(Filter, CoefficientsEqualTheLibraryTangentForEveryCutoff)
{
    const struct
    {
        double sampleRate;
        std::vector<float> resonances;
        std::uint32_t stride; // every stride-th float cutoff
    } cases[] = {{44100.0, {0.0f, 0.5f, 1.0f}, 1},  {48000.0, {0.0f, 0.37f, 1.0f}, 1},
                 {96000.0, {0.0f, 0.8f}, 3},        {192000.0, {0.0f, 1.0f}, 3},
                 {22050.0, {0.0f, 0.25f, 1.0f}, 1}, {37193.0, {0.6f}, 7}};
    for (const auto& c : cases)
    {
        const float ceiling = 0.49f * static_cast<float>(c.sampleRate);
        std::uint32_t from, to;
        const float low = 80.0f;
        // Positive floats sort in the same order as their bit patterns, so counting the integers
        // from one pattern to the other visits the cutoffs in rising order. From 80 to 21609 Hz
        // that is about 67.7 million floats.
        std::memcpy(&from, &low, sizeof from);
        std::memcpy(&to, &ceiling, sizeof to);
        for (const float r : c.resonances)
        {
            std::atomic<int> mismatches{0};
            // Under an emulator, a sample of them (FloatSweep.h).
            const auto stride = static_cast<std::uint32_t>(c.stride * testing_support::sweepSample());
            // Two threads share the range by taking alternate steps: with stride 3 one checks
            // offsets 0, 6, 12 and the other 3, 9, 15.
            const auto check = [&](std::uint32_t begin)
            {
                for (std::uint32_t bits = begin; bits <= to; bits += 2 * stride)
                {
                    float cutoff;
                    std::memcpy(&cutoff, &bits, sizeof cutoff);
                    const auto fast = computeFilterCoefficients(cutoff, r, 1.0 / c.sampleRate);
                    const auto library = libraryCoefficients(cutoff, r, 1.0 / c.sampleRate);
                    // The atomic's old value is 0 for just one increment, so one mismatch is
                    // printed in detail and the count reports the rest.
                    if (fast.g != library.g || fast.h != library.h || fast.k != library.k ||
                        fast.R != library.R)
                        if (mismatches++ == 0)
                            ADD_FAILURE() << c.sampleRate << " Hz, r " << r << ", cutoff " << cutoff;
                }
            };
            // The thread uses this iteration's locals by reference, so it must be joined before
            // they go out of scope.
            std::thread other(check, from + stride);
            check(from);
            other.join();
            EXPECT_EQ(mismatches.load(), 0) << c.sampleRate << " Hz, r " << r;
        }
    }
}

#if LOWMANCER_WIDE
// The wide build's pass over a piece of per-sample cutoffs and resonances gives
// computeFilterCoefficients' floats for every sample: every 1009th float cutoff from 0 to past the
// ceiling (so that the ceiling applies, and below 80 Hz the tangent's small-angle end too), each with
// a random resonance, at sample rates from 22.05 to 192 kHz; pieces of odd lengths.
TEST(Filter, WideCoefficientsEqualTheScalarOnes)
{
    // Executing AVX-512 instructions on a processor without them would kill the process, so the
    // test stops here.
    if (!SignalChain::available(SignalChain::InstructionSet::avx512))
        GTEST_SKIP() << "this processor has no AVX-512";

    // The fixed seed makes a failing sample come up again on the next run.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> resonance(0.0f, 1.0f);
    for (const double sampleRate : {22050.0, 37193.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        const float ceiling = 0.49f * static_cast<float>(sampleRate);
        std::vector<float> cutoffs, resonances;
        for (std::uint32_t bits = 0; bits <= 0x47000000u /* 32768 */; bits += 1009)
        {
            float cutoff;
            std::memcpy(&cutoff, &bits, sizeof cutoff);
            cutoffs.push_back(cutoff);
            // The distribution excludes its upper end, so every fifth resonance is set to exactly
            // 1 to cover the highest Q.
            resonances.push_back(cutoffs.size() % 5 == 0 ? 1.0f : resonance(random));
        }
        // The list has 1180558 entries and the remainder by 7 takes off up to 4 here, for instance
        // 1 at 48000 Hz. No resulting length is a multiple of 16, the floats in a 512-bit
        // register, so the leftover samples are tested too.
        const int n = static_cast<int>(cutoffs.size()) - static_cast<int>(sampleRate) % 7;
        std::vector<float> g(cutoffs.size()), h(g.size()), k(g.size()), R(g.size());
        computeFilterCoefficientsWide(cutoffs.data(), resonances.data(), n, ceiling, 1.0 / sampleRate,
                                      {g.data(), h.data(), k.data(), R.data()});
        int mismatches = 0;
        for (int i = 0; i < n; ++i)
        {
            const auto j = static_cast<std::size_t>(i);
            // The wide pass applies the ceiling itself, while the scalar function gets a cutoff
            // already limited: at 48 kHz everything above 23520 Hz is compared as 23520.
            const auto expected =
                computeFilterCoefficients(std::min(cutoffs[j], ceiling), resonances[j], 1.0 / sampleRate);
            if ((g[j] != expected.g || h[j] != expected.h || k[j] != expected.k || R[j] != expected.R) &&
                mismatches++ == 0)
                ADD_FAILURE() << sampleRate << " Hz, cutoff " << cutoffs[j] << ", r " << resonances[j];
        }
        EXPECT_EQ(mismatches, 0) << sampleRate << " Hz, " << n << " samples";
    }
}
#endif

#if LOWMANCER_SSE2
// The stereo filter picks each sample's tanh segment from an estimate made before the previous
// sample is finished. However far off that estimate is (huge states, jumps, a resonant ring),
// both lanes give the scalar filter's samples exactly.
TEST(Filter, StereoFilterEqualsTheScalarOneWhateverTheSignal)
{
    const struct
    {
        float cutoff, r;
        double sampleRate;
    } settings[] = {{11000.0f, 0.0f, 48000.0},
                    {900.0f, 0.95f, 48000.0},
                    {80.0f, 1.0f, 44100.0},
                    {17000.0f, 0.5f, 192000.0},
                    {21000.0f, 0.2f, 44100.0}};
    // The signal changes every 4000 samples, so 32000 samples go through the four kinds twice, and
    // each kind starts from the state the previous one left. The time base is 48 kHz whatever the
    // setting's rate, since only the sample values matter.
    const auto input = [](int i, int channel)
    {
        const double t = i / 48000.0;
        switch ((i / 4000) % 4)
        {
        case 0: // a sine, different in each channel
            return static_cast<float>(0.8 * std::sin(2.0 * pi * (220.0 + 110.0 * channel) * t));
        case 1: // full-scale square wave, jumping every 7 samples
            return ((i / 7) % 2 == 0 ? 1.0f : -1.0f) * (channel == 0 ? 1.0f : 0.5f);
        case 2: // huge values that drive the states far out
            return static_cast<float>((i % 3 == 0 ? 1.0e6 : -3.0e4) * (channel == 0 ? 1.0 : -1.0));
        default: // the ring after an impulse
            return i % 4000 == 0 ? 4.0f : 0.0f;
        }
    };
    for (const auto& s : settings)
    {
        const auto c = computeFilterCoefficients(s.cutoff, s.r, 1.0 / s.sampleRate);
        FilterState left, right;
        left.reset();
        right.reset();
        // The stereo state is taken from the two scalar states before either has run, so both
        // sides start equal.
        auto both = StereoFilterState::of(left, right);
        int differences = 0;
        for (int i = 0; i < 32000; ++i)
        {
            const float xl = input(i, 0), xr = input(i, 1);
            const auto l = runFilter(left, c, xl);
            const auto r = runFilter(right, c, xr);
            const auto o = runFilter(both, c, Float2::of(xl, xr));
            const float expected[] = {l.lowpass, l.highpass, l.bandpass, r.lowpass, r.highpass, r.bandpass};
            const float got[] = {o.lowpass.left(),  o.highpass.left(),  o.bandpass.left(),
                                 o.lowpass.right(), o.highpass.right(), o.bandpass.right()};
            // Comparing bytes is stricter than comparing values: 0 and -0 count as different, and
            // a NaN equals only the same NaN. A sample adds at most one difference, however many
            // of its six outputs differ.
            differences += std::memcmp(expected, got, sizeof expected) != 0;
        }
        EXPECT_EQ(differences, 0) << "cutoff " << s.cutoff << ", r " << s.r << ", " << s.sampleRate << " Hz";
    }
}
#endif
