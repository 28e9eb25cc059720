/*
 * Checks the LFO's tables, its speed and the exact samples at which its output changes. A rate is
 * set first, either in hertz or as a note length worked out from the bar length that TempoInfo
 * supplies, and next() then returns one level in 0..1 and moves the phase on. The tables
 * themselves hold levels in -1..1, so an expected output is a table entry plus 1, halved. Speed is
 * read from the increment, the part of a cycle that passes in one sample.
 */
#include "dsp/Lfo.h"
#include "dsp/TempoInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using namespace lowmancer;

namespace
{
constexpr int sine = static_cast<int>(LfoWaveform::sine);
constexpr int square = static_cast<int>(LfoWaveform::square);
constexpr int randomWave = static_cast<int>(LfoWaveform::random);
constexpr int smoothRandom = static_cast<int>(LfoWaveform::smoothRandom);

// Gives -1 when no label matches, so the cases must spell a rate as the table does.
int syncedIndex(const char* text)
{
    for (int i = 0; i < numSyncedRates; ++i)
        if (std::string(syncedRateTexts[static_cast<std::size_t>(i)]) == text)
            return i;
    return -1;
}

// The increment is the rate times the sample interval, so dividing by the interval gives hertz
// again: 2 Hz at 48000 Hz is an increment of 1/24000.
float rateHz(const Lfo& lfo, double sampleRate)
{
    return static_cast<float>(lfo.getIncrement() / static_cast<float>(1.0 / sampleRate));
}
} // namespace

TEST(Lfo, Wavetables)
{
    const Lfo lfo;
    const auto& s = lfo.wavetable(LfoWaveform::sine);
    EXPECT_EQ(s[0], 0.0f);
    // A table covers one cycle in 1024 entries, so 256 is a quarter and 512 half of it. The saws
    // stop one step of 2/1024 short of their end level, because the next entry would be the first
    // again.
    EXPECT_EQ(s[256], 1.0f);
    EXPECT_EQ(s[768], -1.0f);
    const auto& sq = lfo.wavetable(LfoWaveform::square);
    EXPECT_EQ(sq[511], 1.0f);
    EXPECT_EQ(sq[512], -1.0f);
    const auto& up = lfo.wavetable(LfoWaveform::sawUp);
    EXPECT_EQ(up[0], -1.0f);
    EXPECT_EQ(up[512], 0.0f);
    EXPECT_EQ(up[1023], 1.0f - 2.0f / 1024.0f);
    const auto& down = lfo.wavetable(LfoWaveform::sawDown);
    EXPECT_EQ(down[0], 1.0f);
    EXPECT_EQ(down[1023], -1.0f + 2.0f / 1024.0f);
    const auto& tri = lfo.wavetable(LfoWaveform::triangle);
    EXPECT_EQ(tri[0], -1.0f);
    EXPECT_EQ(tri[256], 0.0f);
    EXPECT_EQ(tri[512], 1.0f);
    EXPECT_EQ(tri[768], 0.0f);

    const auto& rnd = lfo.wavetable(LfoWaveform::random);
    EXPECT_TRUE(std::all_of(rnd.begin(), rnd.end(), [](float v) { return v >= -1.0f && v < 1.0f; }));
    EXPECT_GT(std::set<float>(rnd.begin(), rnd.end()).size(), 1000u);

    // Smooth random: straight lines between anchors 16 entries apart, the last back to entry 0.
    const auto& smooth = lfo.wavetable(LfoWaveform::smoothRandom);
    for (int anchor = 0; anchor < 1024; anchor += 16)
    {
        const float from = smooth[static_cast<std::size_t>(anchor)];
        const float to = smooth[static_cast<std::size_t>((anchor + 16) % 1024)];
        for (int k = 1; k < 16; ++k)
            EXPECT_NEAR(smooth[static_cast<std::size_t>(anchor + k)], from + (to - from) * k / 16.0f, 1e-5f);
    }

    const Lfo other;
    EXPECT_NE(rnd, other.wavetable(LfoWaveform::random)) << "every LFO has its own random levels";
}

TEST(Lfo, FreeRateSquareAtOneHertz)
{
    Lfo lfo;
    lfo.setRate(1.0f, false, 0, 2000.0f, 1.0 / 44100.0);
    lfo.setWaveform(LfoWaveform::square);
    EXPECT_NEAR(lfo.getIncrement(), 2.2676e-5f, 1e-9f);
    int firstLow = -1, nextHigh = -1;
    // One cycle lasts 44100 samples, high for the first half. The extra 100 samples leave room to
    // see the rise into the second cycle.
    for (int i = 0; i < 44100 + 100; ++i)
    {
        const float v = lfo.next();
        ASSERT_TRUE(v == 0.0f || v == 1.0f);
        if (v == 0.0f && firstLow < 0)
            firstLow = i;
        if (v == 1.0f && firstLow >= 0 && nextHigh < 0)
            nextHigh = i;
    }
    EXPECT_NEAR(firstLow, 22050, 3);
    EXPECT_NEAR(nextHigh, 44100, 50) << "the accumulated phase rounds the boundary a little";
}

TEST(Lfo, SyncedRatesFollowTheTempo)
{
    // A bar is four beats: at 120 beats a minute it lasts 2000 ms, so 1/4 lasts 500 ms or 2 Hz,
    // and the dotted 1/4d lasts 750 ms or 4/3 Hz. A tempo of 0 counts as 1, which makes the bar
    // 240 seconds long.
    const struct
    {
        double bpm;
        const char* rate;
        float hz;
    } cases[] = {{120, "1/4", 2.0f},       {60, "1/4", 1.0f},       {120, "1 BAR", 0.5f},
                 {120, "8 BARS", 0.0625f}, {120, "1/4d", 4.0f / 3}, {120, "1/128", 64.0f},
                 {0, "1 BAR", 1.0f / 240}};
    for (const auto& c : cases)
    {
        TempoInfo tempo;
        tempo.setTempo(c.bpm);
        Lfo lfo;
        lfo.setRate(7.0f, true, syncedIndex(c.rate), tempo.barMilliseconds, 1.0 / 48000.0);
        EXPECT_NEAR(rateHz(lfo, 48000.0), c.hz, c.hz * 1e-5f) << c.rate << " at " << c.bpm;
    }
}

TEST(Lfo, TempoOfZeroOrLessIsOneBeatPerMinute)
{
    TempoInfo tempo;
    EXPECT_EQ(tempo.bpm, 120.0f);
    EXPECT_EQ(tempo.barMilliseconds, 2000.0f);
    for (const double bpm : {0.0, -5.0, std::nan("")})
    {
        tempo.setTempo(bpm);
        EXPECT_EQ(tempo.bpm, 1.0f);
        EXPECT_EQ(tempo.barMilliseconds, 240000.0f);
    }
}

TEST(Lfo, SineStartsAtTheMiddleAfterAPhaseReset)
{
    Lfo lfo;
    lfo.setRate(5.0f, false, 0, 2000.0f, 1.0 / 48000.0);
    lfo.setWaveform(LfoWaveform::sine);
    for (int i = 0; i < 1000; ++i)
        lfo.next();
    lfo.resetPhase();
    EXPECT_EQ(lfo.next(), 0.5f);
}

TEST(Lfo, RandomLevelsStepOncePerCycle)
{
    for (const int wave : {randomWave, smoothRandom})
    {
        Lfo lfo;
        lfo.setRate(128.0f, false, 0, 2000.0f, 1.0 / 1024.0); // exactly eight samples a cycle
        lfo.setWaveform(static_cast<LfoWaveform>(wave));
        const auto& table = lfo.wavetable(static_cast<LfoWaveform>(wave));
        std::vector<float> out;
        for (int i = 0; i < 45; ++i)
            out.push_back(lfo.next());
        // The sample whose advance wraps the phase is still the old level; the new level appears
        // from the sample after the next one.
        for (int i = 0; i < 45; ++i)
        {
            // Samples 0 to 8 give entry 0, 9 to 16 entry 1 and 17 to 24 entry 2. An increment of
            // 1/8 adds up without rounding, so these boundaries are exact.
            const int step = i < 9 ? 0 : (i - 1) / 8;
            EXPECT_EQ(out[static_cast<std::size_t>(i)], (table[static_cast<std::size_t>(step)] + 1.0f) * 0.5f)
                << "wave " << wave << ", sample " << i;
        }
    }
}

TEST(Lfo, AbsurdRatesKeepThePhaseWithinACycle)
{
    Lfo lfo;
    // This is about 22676 cycles in each sample, so taking 1 off the phase once would not bring it
    // back below 1.
    lfo.setRate(1.0e9f, false, 0, 2000.0f, 1.0 / 44100.0);
    for (int i = 0; i < 100; ++i)
    {
        const float v = lfo.next();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f);
        ASSERT_TRUE(lfo.getPhase() >= 0.0f && lfo.getPhase() < 1.0f);
    }
}
