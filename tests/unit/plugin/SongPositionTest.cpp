// The processor following the host's song: the choice is the instance's (host state, not presets,
// not a parameter), and a play head that loops back gives the LFOs that bar's phase again.

#include "plugin/LowmancerAudioProcessor.h"

#include "../../support/HostSide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using testing_support::SongTransport;
using testing_support::stateOf;

void set(lowmancer::LowmancerAudioProcessor& p, const char* id, float realValue)
{
    auto* parameter = p.getParameterState().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(realValue));
}

float cutoffNow(lowmancer::LowmancerAudioProcessor& p)
{
    return p.getSignalChain().getModulationReadings().get(lowmancer::ModTarget::cutoff);
}

bool contains(const juce::MemoryBlock& block, const char* text)
{
    return std::string(static_cast<const char*>(block.getData()), block.getSize()).find(text) !=
           std::string::npos;
}

} // namespace

TEST(SongPosition, ALoopBackToBarOneGivesBarOnesPhase)
{
    lowmancer::LowmancerAudioProcessor processor;
    set(processor, "Cutoff_Mod_Source", 1.0f);
    set(processor, "Cutoff_Mod_Depth", 1.0f);
    set(processor, "LFO_1_Sync", 1.0f);
    set(processor, "LFO_1_Synced_Rate", 6.0f);
    set(processor, "LFO_1_Wave", 5.0f); // random: the step follows the cycle number too
    processor.getLfosFollowSong().store(true);
    SongTransport transport;
    processor.setPlayHead(&transport);
    processor.prepareToPlay(48000.0, 256);

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    std::vector<float> firstPass;
    for (int pass = 0; pass < 2; ++pass)
    {
        // Bar 1 to bar 3, then the host loops back to bar 1.
        transport.beats = 0.0;
        for (int i = 0; i < 150; ++i)
        {
            buffer.clear();
            processor.processBlock(buffer, midi);
            transport.advance(256);
            if (pass == 0)
                firstPass.push_back(cutoffNow(processor));
            else
                ASSERT_EQ(cutoffNow(processor), firstPass[static_cast<std::size_t>(i)]) << "block " << i;
        }
    }

    // Stopped, the LFOs run on from where they were instead of jumping.
    transport.playing = false;
    transport.beats = 0.0;
    buffer.clear();
    processor.processBlock(buffer, midi);
    EXPECT_NE(cutoffNow(processor), firstPass[0]);
    processor.setPlayHead(nullptr);
}

TEST(SongPosition, TheChoiceIsKeptInHostStateOnly)
{
    lowmancer::LowmancerAudioProcessor processor;
    const auto freeState = stateOf(processor);
    EXPECT_FALSE(contains(freeState, "LFO_Phase")) << "a free instance saves what it saved before";

    processor.getLfosFollowSong().store(true);
    const auto songState = stateOf(processor);
    EXPECT_TRUE(contains(songState, "LFO_Phase"));

    lowmancer::LowmancerAudioProcessor reopened;
    reopened.setStateInformation(songState.getData(), static_cast<int>(songState.getSize()));
    EXPECT_TRUE(reopened.getLfosFollowSong().load()) << "a project reopens as it was saved";
    EXPECT_EQ(stateOf(reopened), songState);
    reopened.setStateInformation(freeState.getData(), static_cast<int>(freeState.getSize()));
    EXPECT_FALSE(reopened.getLfosFollowSong().load()) << "a state without the choice means free";

    // Presets carry no such thing.
    const auto document = lowmancer::presets::presetDocument(processor.getParameterState().copyState());
    ASSERT_TRUE(document.has_value());
    EXPECT_FALSE(contains(*document, "LFO_Phase"));
    EXPECT_EQ(processor.getParameters().size(), lowmancer::numParameters);
}

// A host that tells only the time and the tempo (Ardour tells an LV2 its frame, bar and beat in
// the bar, and the framework passes on only the time): the song's beats are worked out from the
// time, so what ran before the song started does not show.
TEST(SongPosition, ATimeWithoutBeatsPlacesTheLfosToo)
{
    class TimeOnly : public juce::AudioPlayHead
    {
    public:
        bool playing = false;
        juce::int64 samples = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying(playing);
            info.setBpm(120.0);
            info.setTimeInSamples(samples);
            info.setTimeInSeconds(static_cast<double>(samples) / 48000.0);
            return info;
        }
    };
    const auto afterIdling = [](int idleBlocks)
    {
        lowmancer::LowmancerAudioProcessor processor;
        set(processor, "Cutoff_Mod_Source", 3.0f); // the LFOs' mix: a synced and a free-rate LFO
        set(processor, "Cutoff_Mod_Depth", 1.0f);
        set(processor, "LFO_1_Sync", 1.0f);
        set(processor, "LFO_1_Wave", 5.0f);
        set(processor, "LFO_2_Rate", 2.3f);
        processor.getLfosFollowSong().store(true);
        TimeOnly transport;
        processor.setPlayHead(&transport);
        processor.prepareToPlay(48000.0, 256);
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        for (int i = 0; i < idleBlocks; ++i)
        {
            buffer.clear();
            processor.processBlock(buffer, midi);
        }
        std::vector<float> readings;
        transport.playing = true;
        for (int i = 0; i < 100; ++i)
        {
            buffer.clear();
            processor.processBlock(buffer, midi);
            transport.samples += 256;
            readings.push_back(cutoffNow(processor));
        }
        processor.setPlayHead(nullptr);
        return readings;
    };
    EXPECT_EQ(afterIdling(3), afterIdling(40));
}

// Without a play head (the Standalone) synced LFOs follow the instance's own tempo: at 90 BPM they
// sound as under a stopped host at 90 BPM, not at the 120 they ran at before it was set.
TEST(SongPosition, WithoutAPlayHeadSyncedLfosFollowTheOwnTempo)
{
    const auto render = [](juce::AudioPlayHead* head, double ownTempo)
    {
        lowmancer::LowmancerAudioProcessor processor;
        set(processor, "Cutoff_Mod_Source", 1.0f);
        set(processor, "Cutoff_Mod_Depth", 1.0f);
        set(processor, "LFO_1_Sync", 1.0f);
        set(processor, "LFO_1_Synced_Rate", 6.0f);
        processor.setOwnTempo(ownTempo);
        processor.setPlayHead(head);
        processor.prepareToPlay(48000.0, 256);
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        std::vector<float> cutoffs;
        for (int i = 0; i < 100; ++i)
        {
            buffer.clear();
            processor.processBlock(buffer, midi);
            cutoffs.push_back(cutoffNow(processor));
        }
        processor.setPlayHead(nullptr);
        return cutoffs;
    };
    SongTransport stoppedAt90;
    stoppedAt90.playing = false;
    stoppedAt90.bpm = 90.0;
    EXPECT_EQ(render(nullptr, 90.0), render(&stoppedAt90, 120.0));
    EXPECT_NE(render(nullptr, 90.0), render(nullptr, 120.0));

    lowmancer::LowmancerAudioProcessor processor;
    EXPECT_EQ(processor.getOwnTempo(), 120.0) << "the tempo a new instance runs at";
    for (const auto& [asked, kept] : std::initializer_list<std::pair<double, double>>{
             {5.0, 20.0}, {1000.0, 300.0}, {97.5, 97.5}, {std::nan(""), 97.5}})
    {
        processor.setOwnTempo(asked);
        EXPECT_EQ(processor.getOwnTempo(), kept) << asked;
    }
}

// A host whose sample count is not the song's (LMMS counts the samples it has processed, from
// wherever playback started) while its musical position is right: the LFOs are placed from the
// musical position, as with a host that gives only that.
TEST(SongPosition, TheMusicalPositionOutranksTheSampleCount)
{
    class Transport : public juce::AudioPlayHead
    {
    public:
        bool withSamples = false;
        double beats = 32.0;
        juce::int64 processed = 0;

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying(true);
            info.setBpm(120.0);
            info.setPpqPosition(beats);
            if (withSamples)
            {
                info.setTimeInSamples(processed);
                info.setTimeInSeconds(static_cast<double>(processed) / 48000.0);
            }
            return info;
        }
    };
    const auto play = [](bool withSamples)
    {
        lowmancer::LowmancerAudioProcessor processor;
        set(processor, "Cutoff_Mod_Source", 2.0f); // LFO 2, at a free rate
        set(processor, "Cutoff_Mod_Depth", 1.0f);
        set(processor, "LFO_2_Rate", 2.3f);
        processor.getLfosFollowSong().store(true);
        Transport transport;
        transport.withSamples = withSamples;
        processor.setPlayHead(&transport);
        processor.prepareToPlay(48000.0, 256);
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        std::vector<float> readings;
        for (int i = 0; i < 60; ++i)
        {
            buffer.clear();
            processor.processBlock(buffer, midi);
            transport.processed += 256;
            transport.beats += 256.0 / 48000.0 * 2.0;
            readings.push_back(cutoffNow(processor));
        }
        processor.setPlayHead(nullptr);
        return readings;
    };
    EXPECT_EQ(play(true), play(false));
}
