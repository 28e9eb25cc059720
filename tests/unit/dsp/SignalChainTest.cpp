/*
 * Exercises the DSP chain by feeding it reproducible signals and checking its output, its recorded
 * control signals and its carried-over state. Most tests follow one path: prepare a chain, fill a
 * parameter block, then process channels in place and compare them with a copy of the input, a
 * formula, a plain reference evaluation or a second chain. Many comparisons are bit-exact, so a
 * change in the order of float operations can fail them. State lives in the chain between calls,
 * which is why several tests first run a settling block to get past the 60 ms parameter ramps. The
 * last group injects non-finite and huge samples and checks that the chain recovers.
 */
#include "ReferenceChain.h"

#include "dsp/DryWetMix.h"
#include "dsp/SignalChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace lowmancer;
namespace P = lowmancer::ParameterIndex;
using Signal = SignalChain::Signal;

namespace
{
using Channels = std::vector<std::vector<float>>;

// Deterministic for a given seed: a sine whose frequency rises with the channel number, plus
// noise, so stereo channels differ. Peaks stay within 0.6 + 0.15 = 0.75. Channel 0 draws its
// random numbers first, so the noise of later channels depends on the length of the earlier ones.
Channels testSignal(int channels, int samples, unsigned seed)
{
    juce::Random random(seed);
    Channels out(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(samples)));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                0.6f * static_cast<float>(std::sin(i * (0.013 + 0.004 * c))) +
                0.3f * (random.nextFloat() - 0.5f);
    return out;
}

// Processes the channels in place, so a caller that needs the input afterwards must copy it first.
// The sample count is taken from channel 0, so the other channels must be at least as long. Tempo
// and parameters are handed over before the audio they apply to.
void run(SignalChain& chain, Channels& channels, std::optional<double> bpm = std::nullopt,
         const BlockParameters& p = {})
{
    std::vector<float*> pointers;
    for (auto& c : channels)
        pointers.push_back(c.data());
    chain.updateTempo(bpm);
    chain.setParameters(p);
    chain.process(pointers.data(), static_cast<int>(pointers.size()),
                  channels.empty() ? 0 : static_cast<int>(channels[0].size()));
}

// Copies the first n values, so they outlive the next process call. Keep n within the length of
// the last block processed.
std::vector<float> signalOf(const SignalChain& chain, Signal s, int n)
{
    const float* data = chain.signal(s);
    return {data, data + n};
}

// Patches a source onto a target at the given depth.
void modulate(BlockParameters& p, ModTarget target, float source, float depth)
{
    p[modSourceIndex(target)] = source;
    p[modDepthIndex(target)] = depth;
}

// Shared by tests that compare two chain instances exactly, so its waveforms must stay
// deterministic: free-running random LFOs draw different tables in each instance and would make
// those tests fail.
BlockParameters modulated()
{
    BlockParameters p;
    p[P::cutoff] = 1200.0f;
    p[P::resonance] = 60.0f;
    p[P::drive] = 50.0f;
    p[P::rate] = 4.0f;
    p[P::bits] = 8.0f;
    p[P::lofiRouting] = 1.0f;
    p[P::dryWetMix] = 70.0f;
    // The second LFO is addressed through LFO 1's parameter names as well; the first argument of
    // lfoParameter picks the LFO. With sync at 0 the rate is in hertz.
    p[lfoParameter(0, P::lfo1Rate)] = 5.0f;
    p[lfoParameter(0, P::lfo1SyncedRate)] = 3.0f;
    p[lfoParameter(0, P::lfo1Sync)] = 0.0f;
    p[lfoParameter(0, P::lfo1Wave)] = 0.0f;
    p[lfoParameter(1, P::lfo1Rate)] = 3.0f;
    p[lfoParameter(1, P::lfo1SyncedRate)] = 3.0f;
    p[lfoParameter(1, P::lfo1Sync)] = 0.0f;
    p[lfoParameter(1, P::lfo1Wave)] = 4.0f;
    modulate(p, ModTarget::cutoff, 1.0f, 0.5f);
    modulate(p, ModTarget::resonance, 1.0f, 0.5f);
    modulate(p, ModTarget::bits, 2.0f, 0.5f);
    return p;
}

// One scenario for the comparison with the reference. The blocks run in order through the same
// chain, so state left by one block reaches the next.
struct ReferenceCase
{
    const char* name;
    double sampleRate;
    std::vector<int> blocks;
    // Receives the block's index, so settings can change from block to block. As a plain function
    // pointer it accepts only lambdas without captures.
    BlockParameters (*parameters)(int block);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of a dump
// of its bytes.
void PrintTo(const ReferenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class MatchesPlainEvaluation : public testing::TestWithParam<ReferenceCase>
{
};
} // namespace

// Every build of the loops this processor can run.
TEST_P(MatchesPlainEvaluation, SampleForSample)
{
    const auto& c = GetParam();
    using Set = SignalChain::InstructionSet;
    for (const auto set : {Set::baseline, Set::avx2, Set::avx512})
    {
        // A machine without this instruction set skips it silently, so a pass only covers the sets
        // the machine supports.
        if (!SignalChain::available(set))
            continue;
        SCOPED_TRACE("instruction set " + std::to_string(static_cast<int>(set)));
        SignalChain chain;
        chain.setInstructionSet(set);
        // Checks that the requested set was really taken up; otherwise the same loops could be
        // tested twice under different names.
        ASSERT_EQ(chain.getInstructionSet(), set);
        reference::Chain plain;
        chain.prepare(c.sampleRate, 256);
        plain.prepare(c.sampleRate);

        // Restarts for each instruction set, so all of them see identical input.
        unsigned seed = 1;
        for (std::size_t b = 0; b < c.blocks.size(); ++b)
        {
            const auto p = c.parameters(static_cast<int>(b));
            auto input = testSignal(2, c.blocks[b], seed++);
            auto expected = input;
            // Both sides get the same parameters and input in the same order, and both keep their
            // state across blocks. The comparison is exact, and a NaN on either side fails it,
            // since NaN equals nothing. The first mismatch ends the test, because later samples
            // would mostly repeat it.
            run(chain, input, std::nullopt, p);
            plain.process(p, expected);
            for (std::size_t ch = 0; ch < 2; ++ch)
                for (std::size_t i = 0; i < input[ch].size(); ++i)
                    ASSERT_EQ(input[ch][i], expected[ch][i])
                        << "block " << b << ", channel " << ch << ", sample " << i;
        }
    }
}

// Blocks of 0 samples and longer than the work buffers (256 + 64) are part of every case.
INSTANTIATE_TEST_SUITE_P(
    Chain, MatchesPlainEvaluation,
    testing::Values(
        ReferenceCase{"defaults", 44100.0, {512, 0, 256, 1000}, [](int) { return BlockParameters{}; }},
        ReferenceCase{"modulated", 48000.0, {512, 512, 0, 700, 512}, [](int) { return modulated(); }},
        ReferenceCase{"postFilterHighpassRing",
                      48000.0,
                      {300, 500},
                      [](int)
                      {
                          auto p = modulated();
                          p[P::distortionRouting] = 1.0f;
                          p[P::filterType] = 1.0f;
                          p[P::lofiRouting] = 2.0f;
                          modulate(p, ModTarget::rate, 3.0f, 0.8f);
                          modulate(p, ModTarget::dryWet, 3.0f, 0.3f);
                          p[lfoParameter(1, P::lfo1Wave)] = 2.0f;
                          p[P::lfosMix] = 25.0f;
                          return p;
                      }},
        ReferenceCase{"bandpassNotchAndChanges",
                      96000.0,
                      {256, 256, 256, 1024},
                      [](int block)
                      {
                          // Blocks 0 to 3 use cutoffs of 300, 2300, 4300 and 6300 Hz and gains of
                          // 0, -6, -12 and -18 dB, with the filter type alternating. At 96 kHz a
                          // 60 ms ramp takes 5760 samples while all four blocks total 1792, so
                          // blocks 2 and 3 change the gain target in the middle of a ramp.
                          auto p = modulated();
                          p[P::filterType] = block % 2 == 0 ? 2.0f : 3.0f;
                          p[P::cutoff] = 300.0f + 2000.0f * block;
                          p[P::amplitude] = -6.0f * block;
                          p[P::resonance] = 100.0f;
                          p[P::lofiRouting] = 0.0f;
                          p[lfoParameter(0, P::lfo1Sync)] = 1.0f;
                          p[lfoParameter(0, P::lfo1SyncedRate)] = 11.0f;
                          p[lfoParameter(0, P::lfo1Wave)] = 1.0f;
                          p[lfoParameter(1, P::lfo1Wave)] = 3.0f;
                          return p;
                      }},
        // Past the ramps nothing moves but the LFOs: the steady loop takes over.
        ReferenceCase{"steadyDefaults", 44100.0, {3000, 700, 0, 512}, [](int) { return BlockParameters{}; }},
        ReferenceCase{"steadyPostFilterLofi",
                      48000.0,
                      {3000, 512, 333},
                      [](int)
                      {
                          // The first block of 3000 samples outlasts the 60 ms ramps, which take
                          // 2880 samples at 48 kHz, so the two later blocks run with settled
                          // controls. Shortening that block would lose this.
                          BlockParameters p;
                          p[P::distortionRouting] = 1.0f;
                          p[P::drive] = 30.0f;
                          p[P::filterType] = 3.0f;
                          p[P::resonance] = 40.0f;
                          p[P::rate] = 3.0f;
                          p[P::bits] = 6.0f;
                          p[P::lofiRouting] = 1.0f;
                          p[P::dryWetMix] = 60.0f;
                          p[P::amplitude] = -3.0f;
                          p[lfoParameter(0, P::lfo1Wave)] = 2.0f;
                          return p;
                      }},
        ReferenceCase{"lowSampleRateTopCutoff",
                      22050.0,
                      {2000, 2000},
                      [](int)
                      {
                          BlockParameters p;
                          // Above half the sample rate, which is 11025 Hz here, so the filter has
                          // to cope with a cutoff it cannot represent.
                          p[P::cutoff] = 18000.0f;
                          p[P::resonance] = 100.0f;
                          p[P::drive] = 100.0f;
                          modulate(p, ModTarget::cutoff, 1.0f, 1.0f);
                          return p;
                      }}),
    [](const testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

TEST(SignalChain, DefaultsShapeAndFilterTheSignal)
{
    SignalChain chain;
    chain.prepare(44100.0, 512);
    auto in = testSignal(2, 4096, 3);
    const auto original = in;
    run(chain, in);
    double difference = 0.0;
    // Starts after the ramps, 0.06 * 44100 = 2646 samples, so that the drive's fade-in is not
    // mistaken for the effect of the default sound.
    for (std::size_t i = 2646; i < in[0].size(); ++i)
        difference = std::max(difference, std::abs(static_cast<double>(in[0][i] - original[0][i])));
    EXPECT_GT(difference, 0.01) << "the default sound is the DC-blocked low-pass of sin(x), not the input";
}

TEST(SignalChain, EqualPowerMixGains)
{
    EXPECT_EQ(equalPowerGains(1.0f).wet, 1.0f);
    EXPECT_NEAR(equalPowerGains(1.0f).dry, 4.8e-6f, 0.2e-6f);
    // Slightly above the square root of one half, 0.7071. The squares therefore add up to about
    // 1.0017 at the middle, which is why the power check below allows 0.002 instead of demanding
    // exactly 1.
    EXPECT_NEAR(equalPowerGains(0.5f).dry, 0.7077f, 1e-4f);
    EXPECT_NEAR(equalPowerGains(0.5f).wet, 0.7077f, 1e-4f);
    for (int k = 0; k <= 100; ++k)
    {
        const auto g = equalPowerGains(k / 100.0f);
        EXPECT_NEAR(g.dry * g.dry + g.wet * g.wet, 1.0f, 0.002f) << k;
    }
}

TEST(SignalChain, FullyDryIsTheInputPlusATraceOfTheWetSignal)
{
    SignalChain chain;
    chain.prepare(44100.0, 4096);
    BlockParameters p;
    p[P::dryWetMix] = 0.0f;
    p[P::drive] = 100.0f;
    // Lets the mix and drive ramps finish; without this block the second run would still contain a
    // good deal of wet signal.
    auto settle = testSignal(2, 4096, 4);
    run(chain, settle, std::nullopt, p);
    auto in = testSignal(2, 4096, 5);
    const auto original = in;
    run(chain, in, std::nullopt, p);
    for (std::size_t i = 0; i < in[0].size(); ++i)
        ASSERT_NEAR(in[0][i], original[0][i], 1e-5f);
}

TEST(SignalChain, ModulationMovesTargetsTowardsTheTopOfTheirRange)
{
    SignalChain chain;
    chain.recordEverySignal(true);
    chain.prepare(44100.0, 4096);
    BlockParameters p;
    p[P::cutoff] = 1000.0f;
    // Rate and bits start at the top of their ranges, so even full modulation has no room to move
    // them.
    p[P::rate] = 64.0f;
    p[P::bits] = 16.0f;
    // At 20 Hz a cycle lasts 2205 samples, so the 4096 samples examined contain both halves of the
    // square.
    p[lfoParameter(0, P::lfo1Rate)] = 20.0f;
    p[lfoParameter(0, P::lfo1SyncedRate)] = 3.0f;
    p[lfoParameter(0, P::lfo1Sync)] = 0.0f;
    p[lfoParameter(0, P::lfo1Wave)] = static_cast<float>(LfoWaveform::square);
    p[P::lfosMix] = 0.0f;
    modulate(p, ModTarget::cutoff, 1.0f, 1.0f);    // cutoff from LFO 1, full depth
    modulate(p, ModTarget::resonance, 0.0f, 1.0f); // resonance: depth without a source
    modulate(p, ModTarget::rate, 2.0f, 1.0f);      // rate already at its top
    modulate(p, ModTarget::bits, 3.0f, 1.0f);      // bits already at their top
    modulate(p, ModTarget::dryWet, 3.0f, 0.0f);    // dry/wet from the mix, depth 0
    auto settle = testSignal(1, 4096, 6);
    run(chain, settle, std::nullopt, p);
    auto in = testSignal(1, 4096, 7);
    run(chain, in, std::nullopt, p);

    const auto cutoff = signalOf(chain, Signal::modCutoff, 4096);
    const auto lfo1 = signalOf(chain, Signal::lfo1, 4096);
    // Modulation covers the distance from the base to the top of the range: 1000 + 1 * (18000 -
    // 1000) = 18000 where the LFO is 1, and the bare 1000 elsewhere. The equality is exact, so
    // rounding must not leave the result just short of the top.
    for (std::size_t i = 0; i < cutoff.size(); ++i)
        ASSERT_EQ(cutoff[i], lfo1[i] == 1.0f ? 18000.0f : 1000.0f) << i;
    EXPECT_EQ(signalOf(chain, Signal::lfoMix, 4096), lfo1) << "a mix of 0 % is LFO 1 alone";
    for (const float v : signalOf(chain, Signal::modResonance, 4096))
        ASSERT_EQ(v, 0.0f);
    for (const float v : signalOf(chain, Signal::modRate, 4096))
        ASSERT_EQ(v, 64.0f);
    for (const float v : signalOf(chain, Signal::modBits, 4096))
        ASSERT_EQ(v, 16.0f);
    for (const float v : signalOf(chain, Signal::modDryWet, 4096))
        ASSERT_EQ(v, 1.0f);
}

TEST(SignalChain, ResonanceDepthIsScaledWithTheBaseAboveFortyEightKilohertz)
{
    SignalChain chain;
    chain.prepare(96000.0, 512);
    BlockParameters p;
    p[P::resonance] = 50.0f;
    p[lfoParameter(0, P::lfo1Wave)] = static_cast<float>(LfoWaveform::square);
    modulate(p, ModTarget::resonance, 1.0f, 1.0f);
    auto in = testSignal(1, 64, 8);
    run(chain, in, std::nullopt, p);
    // The scale applies to the base and to the modulation depth. With a scale of 0.5, for
    // instance, the base would be 0.25 and full modulation would give 0.25 + 0.5 * 0.75 = 0.625,
    // not 1.
    const float scale = chain.getResonanceScale();
    const float base = 0.5f * scale;
    // The LFO starts at the top of its square: full modulation.
    EXPECT_FLOAT_EQ(signalOf(chain, Signal::modResonance, 1)[0], base + scale * (1.0f - base));
}

TEST(SignalChain, SmoothedParametersRampLinearlyOverSixtyMilliseconds)
{
    SignalChain chain;
    chain.prepare(44100.0, 4096);
    auto block = testSignal(1, 4096, 9);
    // The drive gain starts from 0 at construction, so the first block fades in.
    run(chain, block);
    const auto firstDrive = signalOf(chain, Signal::drive, 4096);
    // The ramp takes its first step before the first sample is produced, so sample k lies (k + 1)
    // / 2646 of the way and sample 2645 is the first to sit on the target.
    EXPECT_NEAR(firstDrive[0], 1.0f / 2646.0f, 1e-6f);
    EXPECT_EQ(firstDrive[2645], 1.0f);

    BlockParameters p;
    p[P::drive] = 100.0f;
    p[P::amplitude] = -60.0f;
    run(chain, block, std::nullopt, p);
    const auto drive = signalOf(chain, Signal::drive, 4096);
    const auto gain = signalOf(chain, Signal::amplitudeGain, 4096);
    for (int k = 0; k < 2646; ++k)
    {
        // A drive of 100 is a gain of 15, so the ramp runs from 1 to 15 and passes 8 at k = 1322.
        ASSERT_NEAR(drive[static_cast<std::size_t>(k)], 1.0f + 14.0f * (k + 1) / 2646.0f, 1e-4f) << k;
        // -60 dB is a gain of 0.001. Halfway the linear ramp is at 0.5005, where a ramp in
        // decibels would already be down at about 0.032.
        ASSERT_NEAR(gain[static_cast<std::size_t>(k)], 1.0f - 0.999f * (k + 1) / 2646.0f, 5e-5f) << k;
    }
    EXPECT_EQ(drive[2645], 15.0f);
    // Compared exactly: the ramp has to land on its target, without leftover rounding from its
    // steps.
    EXPECT_EQ(gain[2645], std::pow(10.0f, -3.0f)) << "linear in gain, not in decibels";
    EXPECT_EQ(gain[4095], gain[2645]);
}

TEST(SignalChain, MonoUsesTheFirstChannelAndStereoChannelsNeverMix)
{
    SignalChain mono, stereo;
    mono.prepare(48000.0, 512);
    stereo.prepare(48000.0, 512);
    auto one = testSignal(1, 512, 10);
    // Copied before the mono run overwrites its input.
    Channels two{one[0], one[0]};
    run(mono, one, std::nullopt, modulated());
    run(stereo, two, std::nullopt, modulated());
    EXPECT_EQ(two[0], two[1]);
    EXPECT_EQ(one[0], two[0]);
    // With a single channel, the second channel's filter and hold state must remain as they were
    // after prepare.
    EXPECT_EQ(mono.getFilterState(1).s1, 0.0f);
    EXPECT_EQ(mono.getFilterState(1).s2, 0.0f);
    EXPECT_EQ(mono.getHoldState(1).held, 0.0f);
}

TEST(SignalChain, AnEmptyBlockAdvancesNothing)
{
    SignalChain chain;
    chain.prepare(48000.0, 512);
    auto block = testSignal(2, 300, 11);
    run(chain, block, std::nullopt, modulated());
    // These are copies, not references into the chain, so they still hold the old state after the
    // empty block.
    const float phase = chain.getLfo(0).getPhase();
    const auto filter = chain.getFilterState(0);
    const auto holdState = chain.getHoldState(1);

    auto p = modulated();
    p[P::cutoff] = 9000.0f;
    p[lfoParameter(0, P::lfo1Rate)] = 13.0f;
    // Two channels of no samples: the chain receives a channel count of 2 and a length of 0, and
    // must not read through the pointers.
    Channels empty{{}, {}};
    run(chain, empty, 60.0, p);
    EXPECT_EQ(chain.getLfo(0).getPhase(), phase);
    EXPECT_EQ(chain.getFilterState(0).s1, filter.s1);
    EXPECT_EQ(chain.getFilterState(0).s2, filter.s2);
    EXPECT_EQ(chain.getHoldState(1).counter, holdState.counter);
    EXPECT_EQ(chain.getTempoInfo().bpm, 60.0f) << "the tempo is read";
    EXPECT_NEAR(chain.getLfo(0).getIncrement(), 13.0f / 48000.0f, 1e-9f) << "the settings are refreshed";
}

TEST(SignalChain, LongBlocksRunInPiecesWithTheSameResult)
{
    // The prepared size sets how long a piece can be: 20000 samples in pieces of 64 make 312 full
    // pieces and one of 32, against a single call prepared for the whole length. Output must match
    // bit for bit, so no state or ramp may depend on where a piece ends.
    SignalChain small, large;
    small.prepare(48000.0, 64);
    large.prepare(48000.0, 20000);
    auto a = testSignal(2, 20000, 12);
    auto b = a;
    run(small, a, std::nullopt, modulated());
    run(large, b, std::nullopt, modulated());
    EXPECT_EQ(a, b);
}

TEST(SignalChain, StaysFiniteAtLowSampleRatesAndTheTopOfTheRanges)
{
    // Down to rates no host should send (a VST 2.4 host passing 44.1 for 44.1 kHz): the DC
    // blocker's pole leaves the unit circle below 63 Hz unless it is held.
    for (const double rate : {1.0, 44.1, 62.0, 63.0, 100.0, 126.0, 8000.0, 22050.0, 32000.0, 35999.0})
    {
        SignalChain chain;
        chain.prepare(rate, 32);
        BlockParameters p;
        p[P::cutoff] = 18000.0f;
        p[P::resonance] = 100.0f;
        p[P::drive] = 100.0f;
        p[P::filterType] = 1.0f;
        // Long enough for a slowly growing instability to show; the limit of 10 catches growth
        // that is still finite.
        auto in = testSignal(2, 50000, 13);
        run(chain, in, std::nullopt, p);
        for (const auto& channel : in)
            for (const float v : channel)
                ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 10.0f) << rate;
    }
}

TEST(SignalChain, SilentUntilPrepared)
{
    SignalChain chain;
    // Not silent itself, so zeros afterwards prove that an unprepared chain overwrites its buffers
    // rather than passing the input through.
    auto in = testSignal(2, 128, 14);
    run(chain, in);
    for (const auto& channel : in)
        for (const float v : channel)
            ASSERT_EQ(v, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Bad input from upstream: NaN, infinities and absurdly large samples.

namespace
{
// High resonance makes the filter ring for a long time, so anything a bad sample leaves in its
// state stays audible in the output.
BlockParameters resonantBandpass()
{
    BlockParameters p;
    p[P::cutoff] = 900.0f;
    p[P::resonance] = 95.0f;
    p[P::filterType] = 2.0f;
    p[P::drive] = 60.0f;
    return p;
}

BlockParameters highpassDrivenAfterTheFilterIntoRing()
{
    BlockParameters p;
    p[P::cutoff] = 18000.0f;
    p[P::resonance] = 100.0f;
    p[P::filterType] = 1.0f;
    p[P::drive] = 100.0f;
    p[P::distortionRouting] = 1.0f;
    p[P::rate] = 3.0f;
    p[P::bits] = 4.0f;
    p[P::lofiRouting] = 2.0f;
    p[P::amplitude] = 6.0f;
    return p;
}

struct BadInputCase
{
    const char* name;
    BlockParameters (*parameters)();
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

// Expects two channels of equal length. The last block is cut short: 12000 samples in blocks of
// 512 give 23 full blocks and one of 224. Tempo is not updated.
void runInBlocks(SignalChain& chain, Channels& channels, const BlockParameters& p, int blockSize)
{
    const int length = static_cast<int>(channels[0].size());
    for (int start = 0; start < length; start += blockSize)
    {
        float* pointers[2] = {channels[0].data() + start, channels[1].data() + start};
        chain.setParameters(p);
        chain.process(pointers, 2, std::min(blockSize, length - start));
    }
}

class BadInput : public testing::TestWithParam<BadInputCase>
{
};
} // namespace

TEST_P(BadInput, NonFiniteSamplesAreSilenceAndLeaveNoTrace)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Covers both channels, both signs, neighbouring samples on different channels, and index 511,
    // the last sample of the first block of 512.
    const struct
    {
        int channel, index;
        float value;
    } poison[] = {{0, 1000, nan}, {1, 2000, inf}, {0, 3000, -inf}, {1, 3001, -nan}, {0, 511, nan}};

    auto poisoned = testSignal(2, 12000, 21);
    auto clean = poisoned;
    for (const auto& p : poison)
    {
        poisoned[static_cast<std::size_t>(p.channel)][static_cast<std::size_t>(p.index)] = p.value;
        // The counterpart gets zeros in the same places. Exact equality of the two outputs then
        // shows that the bad samples reached neither the dry path nor any filter, hold or blocker
        // state.
        clean[static_cast<std::size_t>(p.channel)][static_cast<std::size_t>(p.index)] = 0.0f;
    }

    SignalChain a, b;
    a.prepare(48000.0, 512);
    b.prepare(48000.0, 512);
    runInBlocks(a, poisoned, GetParam().parameters(), 512);
    runInBlocks(b, clean, GetParam().parameters(), 512);
    // Exactly the output of silence in their place, dry and wet, from that sample on.
    EXPECT_EQ(poisoned, clean);
}

TEST_P(BadInput, HugeFiniteSamplesLeaveFiniteOutputAndTheChainRecovers)
{
    constexpr float largest = std::numeric_limits<float>::max();
    // The largest float overflows to infinity as soon as any gain above 1 multiplies it, so these
    // values have to be tamed before such a step.
    for (const float huge : {1e30f, -1e30f, 1e37f, largest, -largest})
    {
        auto in = testSignal(2, 24000, 22);
        auto reference = in;
        in[0][1000] = huge;
        // Opposite signs, so both polarities hit the chain in each round.
        in[1][1000] = -huge;
        auto out = in;

        SignalChain chain, clean;
        chain.prepare(48000.0, 512);
        clean.prepare(48000.0, 512);
        runInBlocks(chain, out, GetParam().parameters(), 512);
        runInBlocks(clean, reference, GetParam().parameters(), 512);

        float lateDifference = 0.0f;
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < out[c].size(); ++i)
            {
                ASSERT_TRUE(std::isfinite(out[c][i])) << huge << " channel " << c << " sample " << i;
                // Counted from 11000 samples after the spike. What the spike left in the filters
                // decays gradually, so the outputs only need to come within 0.001 of each other,
                // not match exactly.
                if (i >= 12000)
                    lateDifference = std::max(lateDifference, std::abs(out[c][i] - reference[c][i]));
            }
        // A quarter of a second later the sound is the one it would have been.
        EXPECT_LT(lateDifference, 1e-3f) << huge;
    }
}

// The generated names become part of the test names, so each must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(SignalChain, BadInput,
                         testing::Values(BadInputCase{"Defaults", [] { return BlockParameters{}; }},
                                         BadInputCase{"ResonantBandpass", resonantBandpass},
                                         BadInputCase{"HighpassDrivenAfterTheFilterIntoRing",
                                                      highpassDrivenAfterTheFilterIntoRing},
                                         BadInputCase{"Modulated", modulated}),
                         [](const auto& info) { return std::string(info.param.name); });

// With controls that hold still for a piece, the held values are the signals when tests ask for
// every signal (the loops themselves do not need them).
TEST(SignalChain, SteadyPiecesRecordTheirHeldControlsOnRequest)
{
    SignalChain chain;
    chain.recordEverySignal(true);
    chain.prepare(48000.0, 512);
    BlockParameters p;
    p[P::cutoff] = 2500.0f;
    p[P::bits] = 9.0f;
    // Ten blocks of 512 make 5120 samples, well beyond the 2880 of a ramp at 48 kHz. Only the last
    // block's signals are examined below.
    for (unsigned seed = 20; seed < 30; ++seed) // past the 60 ms ramps
    {
        auto block = testSignal(2, 512, seed);
        run(chain, block, std::nullopt, p);
    }
    for (const float v : signalOf(chain, Signal::modCutoff, 512))
        ASSERT_EQ(v, 2500.0f);
    for (const float v : signalOf(chain, Signal::modBits, 512))
        ASSERT_EQ(v, 9.0f);
}
