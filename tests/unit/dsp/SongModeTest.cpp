// The LFOs following the song: the phase and the random step come from the song's position, so a
// passage sounds the same however playback reached it; and the modulated controls the chain
// publishes for the window are the ones it used.

#include "dsp/SignalChain.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace lowmancer;
namespace P = lowmancer::ParameterIndex;
using Signal = SignalChain::Signal;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double bpm = 128.0;

// Silence, then a signal from `loudFrom` on: where the signal starts, every state the audio leaves
// behind is still zero, so only the LFOs can tell two renders apart.
std::vector<std::vector<float>> input(int samples, int loudFrom)
{
    std::vector<std::vector<float>> channels(2, std::vector<float>(static_cast<std::size_t>(samples)));
    juce::Random random(5);
    for (auto& c : channels)
        for (int i = loudFrom; i < samples; ++i)
            c[static_cast<std::size_t>(i)] = 0.5f * (random.nextFloat() - 0.5f);
    return channels;
}

// Renders samples [from, from + length) of `audio` as if the song were playing from the sample
// `from` (beat 0 at sample 0), block by block, with the LFOs following it. Before that the chain
// runs a fifth of a second of silence with the transport stopped, so that its parameter ramps
// from the defaults have settled, as they have in a host by the time the user presses play.
std::vector<std::vector<float>> render(SignalChain& chain, const BlockParameters& p,
                                       const std::vector<std::vector<float>>& audio, int from, int length)
{
    chain.prepare(rate, block);
    chain.setLfosFollowSong(true);
    std::vector<float> silence(block);
    for (int i = 0; i < static_cast<int>(0.2 * rate) / block; ++i)
    {
        std::fill(silence.begin(), silence.end(), 0.0f);
        float* pointers[] = {silence.data(), silence.data()};
        chain.updateTempo(bpm);
        chain.setParameters(p);
        chain.process(pointers, 1, block);
    }
    std::vector<std::vector<float>> out(2);
    for (int c = 0; c < 2; ++c)
        out[static_cast<std::size_t>(c)].assign(audio[static_cast<std::size_t>(c)].begin() + from,
                                                audio[static_cast<std::size_t>(c)].begin() + from + length);
    for (int start = 0; start < length; start += block)
    {
        const double seconds = static_cast<double>(from + start) / rate;
        chain.updateTempo(bpm);
        chain.setParameters(p);
        chain.placeLfosInSong({seconds * bpm / 60.0});
        float* pointers[] = {out[0].data() + start, out[1].data() + start};
        chain.process(pointers, 2, std::min(block, length - start));
    }
    return out;
}

BlockParameters lfoOnCutoff(int waveform, bool synced)
{
    BlockParameters p;
    p[P::lfo1Wave] = static_cast<float>(waveform);
    p[P::lfo2Wave] = static_cast<float>((waveform + 3) % numLfoWaveforms);
    p[P::lfo1Sync] = synced ? 1.0f : 0.0f;
    p[P::lfo1SyncedRate] = 6.0f;
    p[P::lfo1Rate] = 3.7f;
    p[P::lfo2Rate] = 0.9f;
    p[P::cutoff] = 900.0f;
    p[P::resonance] = 40.0f;
    p[modSourceIndex(ModTarget::cutoff)] = 3.0f; // the mix of both LFOs
    p[modDepthIndex(ModTarget::cutoff)] = 0.8f;
    p[modSourceIndex(ModTarget::bits)] = 1.0f;
    p[modDepthIndex(ModTarget::bits)] = 0.5f;
    return p;
}
} // namespace

TEST(SongMode, ASecondHalfRenderedFromItsPositionSoundsAsWhenPlayedThrough)
{
    const int half = 40 * block, length = 2 * half;
    const auto audio = input(length, half);
    for (const bool synced : {true, false})
        for (int w = 0; w < numLfoWaveforms; ++w)
        {
            SCOPED_TRACE(juce::String(synced ? "synced" : "free rate") + " waveform " + juce::String(w));
            const auto p = lfoOnCutoff(w, synced);
            SignalChain through, fromMiddle;
            const auto whole = render(through, p, audio, 0, length);
            const auto second = render(fromMiddle, p, audio, half, half);
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(std::equal(second[static_cast<std::size_t>(c)].begin(),
                                       second[static_cast<std::size_t>(c)].end(),
                                       whole[static_cast<std::size_t>(c)].begin() + half))
                    << "channel " << c;
        }
}

TEST(SongMode, TwoInstancesPlayTheSameRandomLfos)
{
    const auto audio = input(30 * block, 0);
    const auto p = lfoOnCutoff(static_cast<int>(LfoWaveform::random), true);
    SignalChain a, b;
    EXPECT_EQ(render(a, p, audio, 0, 30 * block), render(b, p, audio, 0, 30 * block));

    // Running free, every instance draws its own random tables.
    const auto freeRun = [&](SignalChain& chain)
    {
        chain.prepare(rate, block);
        std::vector<float> lfo;
        auto out = audio;
        for (int start = 0; start < 30 * block; start += block)
        {
            chain.setParameters(p);
            float* pointers[] = {out[0].data() + start, out[1].data() + start};
            chain.process(pointers, 2, block);
            lfo.insert(lfo.end(), chain.signal(Signal::lfo1), chain.signal(Signal::lfo1) + block);
        }
        return lfo;
    };
    SignalChain c, d;
    c.recordEverySignal(true);
    d.recordEverySignal(true);
    EXPECT_NE(freeRun(c), freeRun(d));
}

TEST(SongMode, APositionPlacesThePhaseAndTheRandomStep)
{
    Lfo lfo(1);
    lfo.followSong(true);
    // One cycle a bar (synced index with one cycle per bar is looked up, not assumed).
    int oneABar = -1;
    for (int i = 0; i < numSyncedRates; ++i)
        if (syncedRateCyclesPerBar[static_cast<std::size_t>(i)] == 1.0f)
            oneABar = i;
    ASSERT_GE(oneABar, 0);
    lfo.setRate(1.0f, true, oneABar, 2000.0f, 1.0 / rate);
    const struct
    {
        double beats;
        float phase;
        int step;
    } cases[] = {
        {0.0, 0.0f, 0}, {2.0, 0.5f, 0}, {9.0, 0.25f, 2}, {-1.0, 0.75f, 1023}, {4096.0 + 1.0, 0.25f, 0}};
    for (const auto& c : cases)
    {
        lfo.followSongAt(c.beats, 120.0, rate, true);
        EXPECT_FLOAT_EQ(lfo.getPhase(), c.phase) << c.beats;
        EXPECT_EQ(lfo.getRandomStep(), c.step) << c.beats;
    }
    // A free rate counts seconds: beat 20.5 at 120 BPM is 10.25 s.
    lfo.setRate(2.0f, false, 0, 2000.0f, 1.0 / rate);
    lfo.followSongAt(20.5, 120.0, rate, true);
    EXPECT_FLOAT_EQ(lfo.getPhase(), 0.5f);
    EXPECT_EQ(lfo.getRandomStep(), 20);
    // A position that is not a number changes nothing.
    lfo.followSongAt(std::numeric_limits<double>::quiet_NaN(), 120.0, rate, true);
    EXPECT_FLOAT_EQ(lfo.getPhase(), 0.5f);
}

TEST(SongMode, PublishedModulationIsWhatTheChainUsed)
{
    SignalChain chain;
    chain.recordEverySignal(true);
    chain.prepare(96000.0, block); // a rate where the resonance is scaled
    auto p = lfoOnCutoff(static_cast<int>(LfoWaveform::sine), false);
    p[modSourceIndex(ModTarget::resonance)] = 2.0f;
    p[modDepthIndex(ModTarget::resonance)] = 0.7f;
    p[modSourceIndex(ModTarget::dryWet)] = 1.0f;
    p[modDepthIndex(ModTarget::dryWet)] = 0.3f;
    p[P::dryWetMix] = 40.0f;
    auto audio = input(block, 0);
    for (int round = 0; round < 5; ++round)
    {
        chain.setParameters(p);
        float* pointers[] = {audio[0].data(), audio[1].data()};
        chain.process(pointers, 2, block);
        const auto& readings = chain.getModulationReadings();
        const auto last = [&](Signal s) { return chain.signal(s)[block - 1]; };
        EXPECT_FLOAT_EQ(readings.get(ModTarget::cutoff), last(Signal::modCutoff));
        EXPECT_FLOAT_EQ(readings.get(ModTarget::resonance),
                        last(Signal::modResonance) / (0.01f * chain.getResonanceScale()));
        EXPECT_FLOAT_EQ(readings.get(ModTarget::bits), last(Signal::modBits));
        EXPECT_FLOAT_EQ(readings.get(ModTarget::dryWet), last(Signal::modDryWet) / 0.01f);
    }
    // Nothing moving: the held values.
    BlockParameters still;
    still[P::cutoff] = 2500.0f;
    SignalChain steady;
    steady.prepare(rate, block);
    for (int round = 0; round < 20; ++round) // past the parameter ramps
    {
        steady.setParameters(still);
        float* pointers[] = {audio[0].data(), audio[1].data()};
        steady.process(pointers, 2, block);
    }
    steady.setParameters(still);
    float* pointers[] = {audio[0].data(), audio[1].data()};
    steady.process(pointers, 2, block);
    EXPECT_FLOAT_EQ(steady.getModulationReadings().get(ModTarget::cutoff), 2500.0f);
    EXPECT_FLOAT_EQ(steady.getModulationReadings().get(ModTarget::bits), 16.0f);
}

namespace
{
// Plays `audio` as a host plays a song from beat `startBeat`: blocks cut by `nextBlock`, each told
// the song's beats as the host counts them (moved on by each block at its tempo), the tempo
// changing at the samples in `tempoChanges` (a host's tempo holds for a block, so blocks end there).
std::vector<std::vector<float>> playSong(const BlockParameters& p, std::vector<std::vector<float>> audio,
                                         double startBeat, const std::function<int()>& nextBlock,
                                         const std::vector<std::pair<int, double>>& tempoChanges)
{
    SignalChain chain;
    chain.prepare(rate, 4096);
    chain.setLfosFollowSong(true);
    const int length = static_cast<int>(audio[0].size());
    double beats = startBeat, tempo = bpm;
    std::size_t change = 0;
    for (int start = 0; start < length;)
    {
        if (change < tempoChanges.size() && tempoChanges[change].first <= start)
            tempo = tempoChanges[change++].second;
        int n = std::min(nextBlock(), length - start);
        if (change < tempoChanges.size())
            n = std::min(n, tempoChanges[change].first - start);
        chain.updateTempo(tempo);
        chain.setParameters(p);
        chain.placeLfosInSong({beats});
        float* pointers[] = {audio[0].data() + start, audio[1].data() + start};
        chain.process(pointers, 2, n);
        beats += static_cast<double>(n) / rate * tempo / 60.0;
        start += n;
    }
    return audio;
}
} // namespace

// However the host cuts the song into blocks, the LFOs following it give the same samples: at a
// steady tempo and through tempo changes, synced and free, every waveform.
TEST(SongMode, EveryBlockPatternGivesTheSameSamples)
{
    const int length = 3 * 4096 + 1000;
    const auto audio = input(length, 0);
    const std::vector<std::pair<int, double>> steady, changing{{5000, 97.0}, {9001, 174.5}};
    for (const bool synced : {true, false})
        for (const int waveform : {0, 2, 5, 6})
            for (const auto* tempi : {&steady, &changing})
            {
                SCOPED_TRACE(juce::String(synced ? "synced" : "free") + ", waveform " +
                             juce::String(waveform) +
                             (tempi == &steady ? ", steady tempo" : ", changing tempo"));
                const auto p = lfoOnCutoff(waveform, synced);
                const auto reference = playSong(
                    p, audio, 3.25, [] { return 512; }, *tempi);
                juce::Random random(11);
                const std::pair<const char*, std::function<int()>> patterns[] = {
                    {"1", [] { return 1; }},
                    {"37", [] { return 37; }},
                    {"256", [] { return 256; }},
                    {"4096", [] { return 4096; }},
                    {"random", [&] { return 1 + random.nextInt(3000); }},
                };
                for (const auto& [name, pattern] : patterns)
                    EXPECT_TRUE(playSong(p, audio, 3.25, pattern, *tempi) == reference)
                        << "blocks of " << name;
            }
}
