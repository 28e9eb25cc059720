/*
 * Builds the LFO's waveform tables once at construction, then per block decides which table is
 * read and how fast. setRate and setWaveform write into the shared Motion, which next() advances
 * sample by sample. While a song plays, followSongAt keeps an anchor and a sample count in
 * Motion's song clock, and the phase is derived from these instead of the increment. followSongAt
 * uses the rates kept by setRate, so setRate has to come first in each block.
 */
#include "dsp/Lfo.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace lowmancer
{

namespace
{
constexpr int n = Lfo::tableSize;

float randomLevel(juce::Random& random)
{
    // Read as unsigned, the 32 bits divide into 0 up to just under 1, then stretch to -1..1: u =
    // 0x80000000 gives 0.5 and so level 0.
    const auto u = static_cast<juce::uint32>(random.nextInt());
    return static_cast<float>(2.0 * (static_cast<double>(u) / 4294967296.0) - 1.0);
}

juce::Random seededGenerator()
{
    juce::Random random(1);
    random.setSeedRandomly();
    return random;
}

// The random waveform's levels and the smooth random's: 64 anchors, straight lines between them,
// the last one back to entry 0.
void fillRandomTables(juce::Random& randomGenerator, juce::Random& smoothGenerator,
                      std::vector<float>& random, std::vector<float>& smooth)
{
    for (auto& v : random)
        v = randomLevel(randomGenerator);

    constexpr int anchorSpacing = 16;
    // All anchors must exist before the second pass, which reads 16 entries ahead.
    for (int i = 0; i < n; i += anchorSpacing)
        smooth[static_cast<std::size_t>(i)] = randomLevel(smoothGenerator);
    float step = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        if (i % anchorSpacing == 0)
        {
            // The segment starting at 1008 would look up entry 1024, past the end, so it heads for
            // entry 0 and the table loops without a jump.
            const float nextAnchor = i + anchorSpacing >= n ? smooth[0] : smooth[k + anchorSpacing];
            // From 0.0 to 0.8 the step is 0.05, so the fourth entry after the anchor is 0.2.
            step = (nextAnchor - smooth[k]) / static_cast<float>(anchorSpacing);
        }
        else
        {
            smooth[k] = smooth[k - 1] + step;
        }
    }
}

std::vector<std::vector<float>> buildWavetables()
{
    std::vector<std::vector<float>> tables(numLfoWaveforms, std::vector<float>(n));
    auto& sine = tables[static_cast<std::size_t>(LfoWaveform::sine)];
    auto& square = tables[static_cast<std::size_t>(LfoWaveform::square)];
    auto& sawUp = tables[static_cast<std::size_t>(LfoWaveform::sawUp)];
    auto& sawDown = tables[static_cast<std::size_t>(LfoWaveform::sawDown)];
    auto& triangle = tables[static_cast<std::size_t>(LfoWaveform::triangle)];
    auto& random = tables[static_cast<std::size_t>(LfoWaveform::random)];
    auto& smooth = tables[static_cast<std::size_t>(LfoWaveform::smoothRandom)];

    constexpr double twoPi = 6.283185307179586;
    constexpr int half = n / 2;
    for (int i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        sine[k] = static_cast<float>(std::sin(static_cast<double>(static_cast<float>(i)) * twoPi / n));
        square[k] = i < half ? 1.0f : -1.0f;
        // q stops at 1023/1024, so sawUp ends just below 1 and sawDown just above -1; the jump
        // falls at the wrap.
        const float q = static_cast<float>(i) / static_cast<float>(n);
        sawUp[k] = static_cast<float>(static_cast<double>(q) * 2.0 - 1.0);
        sawDown[k] = static_cast<float>((1.0 - static_cast<double>(q)) * 2.0 - 1.0);
        // Rises from -1 at entry 0 through 0 at 256 to 1 at 512, then falls back through 0 at 768.
        if (i < half)
            triangle[k] = static_cast<float>(static_cast<double>(static_cast<float>(i) / half) * 2.0 - 1.0);
        else
            triangle[k] = static_cast<float>(
                (1.0 - static_cast<double>(static_cast<float>(i - half) / half)) * 2.0 - 1.0);
    }

    auto randomGenerator = seededGenerator();
    auto smoothGenerator = seededGenerator();
    fillRandomTables(randomGenerator, smoothGenerator, random, smooth);
    return tables;
}
} // namespace

Lfo::Lfo(int songSeed)
    : wavetables(buildWavetables())
    , songRandom(n)
    , songSmoothRandom(n)
{
    // The same levels in every instance, so that a song plays its random LFOs alike each time.
    juce::Random randomGenerator(0x4c6d0000 + 2 * songSeed), smoothGenerator(0x4c6d0001 + 2 * songSeed);
    fillRandomTables(randomGenerator, smoothGenerator, songRandom, songSmoothRandom);
    // Gives motion its table pointer, which is null until now and which next() dereferences
    // unchecked.
    setWaveform(LfoWaveform::sine);
}

void Lfo::setRate(float freeRateHz, bool synced, int syncedRateIndex, float barMilliseconds,
                  double sampleInterval) noexcept
{
    float rate = freeRateHz;
    isSynced = synced;
    // Kept even when synced, as cyclesPerBar is kept when not, because followSongAt works out its
    // own rate from them in double precision.
    freeRate = freeRateHz;
    if (synced)
    {
        const int index = juce::jlimit(0, numSyncedRates - 1, syncedRateIndex);
        cyclesPerBar = syncedRateCyclesPerBar[static_cast<std::size_t>(index)];
        // A 2000 ms bar with 4 cycles makes each cycle 500 ms, hence 2 Hz.
        rate = 1000.0f / (barMilliseconds / cyclesPerBar);
    }
    motion.increment = static_cast<float>(sampleInterval) * rate;
}

void Lfo::setWaveform(LfoWaveform newWaveform) noexcept
{
    const int w = juce::jlimit(0, numLfoWaveforms - 1, static_cast<int>(newWaveform));
    waveform = static_cast<LfoWaveform>(w);
    motion.table = wavetables[static_cast<std::size_t>(w)].data();
    if (followingSong && waveform == LfoWaveform::random)
        motion.table = songRandom.data();
    if (followingSong && waveform == LfoWaveform::smoothRandom)
        motion.table = songSmoothRandom.data();
    // Makes levelAt index the table by randomStep, so one entry is held for a whole cycle.
    motion.steppedByCycle = waveform == LfoWaveform::random || waveform == LfoWaveform::smoothRandom;
}

void Lfo::followSong(bool on) noexcept
{
    followingSong = on;
    // Chooses the table again, since the flag just set decides between the instance's own random
    // levels and the song's.
    setWaveform(waveform);
}

void Lfo::followSongAt(double beats, double bpm, double sampleRate, bool jumped) noexcept
{
    // With 4 cycles per bar at 120 bpm and 48 kHz, the synced rate is 480 / 11520000, or one cycle
    // in 24000 samples.
    auto& clock = motion.song;
    // A bar is four beats.
    const double cyclesPerSample = isSynced ? static_cast<double>(cyclesPerBar) * bpm / (240.0 * sampleRate)
                                            : static_cast<double>(freeRate) / sampleRate;
    if (!std::isfinite(cyclesPerSample))
        return;
    const bool place = jumped || !clock.running || clock.synced != isSynced ||
                       (isSynced && clock.cyclesPerBar != cyclesPerBar);
    if (place)
    {
        // The song's sample at `beats` at this tempo; cycles = sample × rate, which for a synced
        // LFO is its place in the bar.
        const double sample = std::round(beats * 60.0 / bpm * sampleRate);
        // Written negated so that NaN is refused too; the bound keeps the conversion to a 64-bit
        // integer defined.
        if (!(std::abs(sample) < 1.0e15))
            return;
        // Anchoring at cycle 0 with the song's whole sample count makes the position depend on
        // nothing played before. Sample 48000 at 1/24000 is cycle 2: phase 0, random step 2.
        clock = {true, 0.0, cyclesPerSample, static_cast<std::int64_t>(sample), isSynced, cyclesPerBar};
    }
    else if (cyclesPerSample != clock.cyclesPerSample)
    {
        // Must be taken before the count and rate change: it fixes the position reached at the old
        // rate, from which the new one continues.
        clock.anchorCycles = motion.songCycles();
        clock.sinceAnchor = 0;
        clock.cyclesPerSample = cyclesPerSample;
    }
    motion.standAt(motion.songCycles());
}

void Lfo::leaveSong() noexcept
{
    // Without this return, a free-running LFO would be thrown back to where an earlier song left
    // it.
    if (!motion.song.running)
        return;
    // The count already points at the next unplayed sample, so free running neither repeats nor
    // skips one.
    motion.standAt(motion.songCycles());
    motion.song.running = false;
}

float Lfo::wrapLargeAdvance(float advanced) noexcept
{
    // Only an absurd host tempo makes the increment a whole cycle or more; keep the phase a
    // fraction of a cycle even then.
    advanced = std::fmod(advanced, 1.0f);
    // fmod of an infinite advance is NaN, which fails the comparison and restarts the cycle at 0.
    return advanced >= 0.0f ? advanced : 0.0f;
}

} // namespace lowmancer
