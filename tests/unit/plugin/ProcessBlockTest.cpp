/*
 * Drives the whole processor block by block, as a host would, and checks what must hold around the
 * sound itself: where the tempo comes from, that no memory is allocated while processing, that the
 * output stays finite with absurd parameter values, and that a mono layout works. Each test builds
 * its own processor and calls prepareToPlay() before the first block.
 */
#include "plugin/LowmancerAudioProcessor.h"

#include "../../support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Plays the host's transport in three states: no position at all, a position without a tempo, and
// a position with one. Changing its fields between blocks changes what the processor reads next.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        if (bpm.has_value())
            info.setBpm(*bpm);
        return info;
    }

    bool hasPosition = true;
    std::optional<double> bpm;
};

// Processes one block of a sine at half of full scale. The signal restarts at phase zero on each
// call, and the output is dropped because callers look at the processor's state instead.
void process(lowmancer::LowmancerAudioProcessor& processor, int channels, int samples)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, 0.5f * static_cast<float>(std::sin(0.01 * i)));
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
}

void set(lowmancer::LowmancerAudioProcessor& processor, const char* id, float realValue)
{
    // Hosts write parameters as 0 to 1, so the real value is converted through the parameter's own
    // range first.
    auto* p = processor.getParameterState().getParameter(id);
    p->setValueNotifyingHost(p->convertTo0to1(realValue));
}
} // namespace

TEST(ProcessBlock, TempoComesFromThePlayHead)
{
    lowmancer::LowmancerAudioProcessor processor;
    processor.prepareToPlay(48000.0, 256);
    // Held by reference, so it shows the tempo as each later block leaves it.
    const auto& tempo = processor.getSignalChain().getTempoInfo();

    process(processor, 2, 256);
    EXPECT_EQ(tempo.bpm, 120.0f) << "no play head: the last known tempo";

    FixedPlayHead head;
    processor.setPlayHead(&head);
    head.bpm = 90.0;
    process(processor, 2, 256);
    EXPECT_EQ(tempo.bpm, 90.0f);
    // A beat at 90 BPM lasts 60000 / 90 = 666.67 ms, and four of them make a bar of 2666.67 ms.
    EXPECT_FLOAT_EQ(tempo.barMilliseconds, 60000.0f / 90.0f * 4.0f);

    head.bpm.reset();
    process(processor, 2, 256);
    EXPECT_EQ(tempo.bpm, 90.0f) << "a position without a tempo keeps the last one";

    head.hasPosition = false;
    process(processor, 2, 256);
    EXPECT_EQ(tempo.bpm, 90.0f) << "no position keeps the last one";

    head.hasPosition = true;
    head.bpm = 0.0;
    process(processor, 2, 256);
    // Zero would make the bar infinitely long; it is raised to 1 BPM, which gives 60000 * 4 =
    // 240000 ms.
    EXPECT_EQ(tempo.bpm, 1.0f);
    EXPECT_EQ(tempo.barMilliseconds, 240000.0f);
    // The play head is declared after the processor and so destroyed before it; detaching it
    // avoids leaving the processor a dangling pointer.
    processor.setPlayHead(nullptr);
}

TEST(ProcessBlock, AllocatesNothing)
{
    lowmancer::LowmancerAudioProcessor processor;
    FixedPlayHead head;
    head.bpm = 128.0;
    processor.setPlayHead(&head);
    processor.prepareToPlay(44100.0, 512);
    set(processor, "Cutoff_Mod_Source", 1.0f);
    set(processor, "Cutoff_Mod_Depth", 0.7f);
    set(processor, "Rate", 3.0f);

    // Allocated before counting starts. Its 2048 samples serve both block sizes, 512 on even
    // rounds and 2048, four times the prepared size, on odd ones.
    juce::AudioBuffer<float> buffer(2, 2048);
    juce::MidiBuffer midi;
    testing_support::ScopedAllocationCount allocations;
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        // A single impulse in the left channel gives the chain something to work on in every
        // block.
        buffer.setSample(0, 0, 1.0f);
        // A block longer than prepared runs in pieces, still without allocating.
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, 0, block % 2 == 0 ? 512 : 2048);
        processor.processBlock(view, midi);
    }
    EXPECT_EQ(allocations.count(), 0u);
    processor.setPlayHead(nullptr);
}

TEST(ProcessBlock, ValuesOutsideTheRangesFromAMisbehavingHostStayHarmless)
{
    lowmancer::LowmancerAudioProcessor processor;
    processor.prepareToPlay(44100.0, 256);
    auto& state = processor.getParameterState();
    // Storing into the raw value goes past the parameter's range conversion, which is how a NaN or
    // a negative rate can reach the signal chain at all.
    state.getRawParameterValue("Cutoff")->store(std::nanf(""));
    state.getRawParameterValue("Bits")->store(0.0f);
    state.getRawParameterValue("Rate")->store(-5.0f);
    state.getRawParameterValue("LFO_1_Rate")->store(1.0e30f);

    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 50; ++block)
    {
        // Processing is in place, so the input has to be written again before each block. Fifty
        // blocks let a bad value that feeds back through the filter or delay state show up later.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.3f, 256);
        processor.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
    }
}

TEST(ProcessBlock, MonoTrack)
{
    lowmancer::LowmancerAudioProcessor processor;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    // The layout must be accepted before prepareToPlay(), which prepares for the channels in force
    // at that point.
    ASSERT_TRUE(processor.setBusesLayout(mono));
    processor.prepareToPlay(44100.0, 128);
    process(processor, 1, 128);
    // With one channel the second filter must stay at rest, while the non-zero state of the first
    // proves that the block really was processed.
    EXPECT_EQ(processor.getSignalChain().getFilterState(1).s1, 0.0f);
    EXPECT_NE(processor.getSignalChain().getFilterState(0).s1, 0.0f);
}
