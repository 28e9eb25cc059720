/*
 * Checks what a host sees of the processor and what prepareToPlay does to the signal chain behind
 * it. The layout, sample-rate and block-size tests walk a table of cases and read the result
 * through the processor's own getters. No state passes between tests, as each builds its own
 * processor. Within the block-size test the order of the steps matters, because each result
 * depends on the block size prepared before it.
 */
#include "plugin/LowmancerAudioProcessor.h"

#include "../../support/AllocationCounter.h"

#include <gtest/gtest.h>

TEST(Processor, IdentityTowardsTheHost)
{
    lowmancer::LowmancerAudioProcessor processor;
    EXPECT_EQ(processor.getName(), "Lowmancer");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ(processor.getLatencySamples(), 0);
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_FALSE(processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ(processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
}

// One program, named after the current preset (hosts list it; a validator asks it for a name), that
// neither a program change nor a rename changes.
TEST(Processor, ProgramsAreOneNamedAfterTheCurrentPreset)
{
    lowmancer::LowmancerAudioProcessor processor;
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_EQ(processor.getProgramName(0), processor.getCurrentPreset().getName());
    processor.getCurrentPreset().setName("Tape_Wobble");
    // With one program only index 0 exists, so -1, 1 and 7 stand for a host asking out of range;
    // all four must leave the program and its name as they were.
    for (int index : {-1, 0, 1, 7})
    {
        processor.setCurrentProgram(index);
        processor.changeProgramName(index, "Renamed");
        EXPECT_EQ(processor.getCurrentProgram(), 0);
        EXPECT_EQ(processor.getProgramName(0), "Tape_Wobble");
    }
}

TEST(Processor, AcceptsMonoAndStereoOnly)
{
    lowmancer::LowmancerAudioProcessor processor;
    using Set = juce::AudioChannelSet;
    // Input and output must match: mono to stereo is refused although each side is accepted when
    // paired with itself.
    const struct
    {
        Set in, out;
        bool supported;
    } cases[] = {
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::disabled(), Set::stereo(), false},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST(Processor, ResonanceScaleFollowsTheSampleRate)
{
    const struct
    {
        double sampleRate;
        float scale;
    } cases[] = {{22050.0, 1.0f}, {44100.0, 1.0f}, {48000.0, 1.0f}, {88200.0, 0.8f}, {96000.0, 0.81625f}};
    for (const auto& c : cases)
    {
        // A new processor for each rate, so that no scale can carry over from the row before.
        lowmancer::LowmancerAudioProcessor processor;
        processor.prepareToPlay(c.sampleRate, 512);
        EXPECT_NEAR(processor.getSignalChain().getResonanceScale(), c.scale, 1e-6f) << c.sampleRate;
        EXPECT_EQ(processor.getSignalChain().getSampleRate(), c.sampleRate);
    }
}

TEST(Processor, WorkBuffersAreReallocatedOnlyWhenTheBlockSizeChanges)
{
    lowmancer::LowmancerAudioProcessor processor;
    processor.prepareToPlay(44100.0, 512);
    // The capacity is the block size plus 64 samples: 512 gives 576.
    EXPECT_EQ(processor.getSignalChain().getCapacity(), 512 + 64);

    // One processor takes these steps in order, starting from the 512 prepared above. A new sample
    // rate alone must not allocate, while a smaller block must: 1024 to 256 takes the capacity
    // from 1088 down to 320.
    const struct
    {
        double sampleRate;
        int blockSize;
        bool reallocates;
    } steps[] = {{44100.0, 512, false},
                 {48000.0, 512, false},
                 {48000.0, 1024, true},
                 {48000.0, 1024, false},
                 {48000.0, 256, true}};
    for (const auto& s : steps)
    {
        // Declared inside the loop, just before the call, so that each step is counted on its own.
        testing_support::ScopedAllocationCount allocations;
        processor.prepareToPlay(s.sampleRate, s.blockSize);
        EXPECT_EQ(allocations.count() > 0, s.reallocates) << s.blockSize;
        EXPECT_EQ(processor.getSignalChain().getCapacity(), s.blockSize + 64);
    }
}
