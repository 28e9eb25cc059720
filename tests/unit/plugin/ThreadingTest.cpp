// A host's threads at once: the state saved and restored on one, the editor's parameter writes on
// another, the audio on a third. `make test` also runs it under ThreadSanitizer (ctest threading_tsan).

#include "editor/ParameterHandle.h"
#include "plugin/LowmancerAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
// Gives the length of the run in seconds: 3 by default, or the number in the environment variable.
// Text that does not start with a number counts as 0, because that is what atof returns.
std::chrono::duration<double> runTime()
{
    const char* text = std::getenv("LOWMANCER_THREADING_SECONDS");
    return std::chrono::duration<double>(text != nullptr ? std::atof(text) : 3.0);
}
} // namespace

TEST(Threading, StateEditorWritesAndAudioOnTheirOwnThreads)
{
    lowmancer::LowmancerAudioProcessor processor;
    processor.prepareToPlay(48000.0, 256);

    // Taken from a second processor with a different Cutoff, so that each restore in the state
    // thread really moves a value instead of writing back what is already there.
    juce::MemoryBlock otherState;
    {
        lowmancer::LowmancerAudioProcessor other;
        other.getParameterState().getParameter("Cutoff")->setValueNotifyingHost(0.2f);
        other.getStateInformation(otherState);
    }

    // Ends all three loops. The threads capture it and the counters by reference, so they must be
    // joined before this scope ends.
    std::atomic<bool> running{true};
    std::atomic<long> blocks{0}, restores{0}, writes{0};

    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (running.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample(c, i, 0.5f * std::sin(0.01f * static_cast<float>(i + c)));
                processor.processBlock(buffer, midi);
                // A failed ASSERT returns from this lambda only: the audio thread stops early,
                // while the other two run on until the flag is cleared.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        ASSERT_TRUE(std::isfinite(buffer.getSample(c, i)));
                ++blocks;
            }
        });

    std::thread state(
        [&]
        {
            juce::MemoryBlock saved;
            while (running.load())
            {
                // Each round saves the live state, switches to the other one and then goes back,
                // so two full restores run against the audio and editor threads.
                processor.getStateInformation(saved);
                processor.setStateInformation(otherState.getData(), static_cast<int>(otherState.getSize()));
                processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
                ++restores;
            }
        });

    std::thread editor(
        [&]
        {
            // The fixed seed repeats the same order of parameters and values in each run; only the
            // interleaving of the threads varies.
            juce::Random random(7);
            auto& parameters = processor.getParameterState();
            while (running.load())
            {
                const lowmancer::ParameterHandle handle(parameters, random.nextInt(lowmancer::numParameters));
                handle.setNormalised(random.nextFloat());
                juce::ignoreUnused(processor.getCurrentPreset().getName());
                ++writes;
            }
        });

    std::this_thread::sleep_for(runTime());
    running = false;
    audio.join();
    state.join();
    editor.join();

    // Guards against an empty pass, where a thread that was stuck or hardly ran would have tested
    // nothing.
    EXPECT_GT(blocks.load(), 10);
    EXPECT_GT(restores.load(), 10);
    EXPECT_GT(writes.load(), 10);

    // What the processor holds now is a state it can save and restore whole.
    juce::MemoryBlock finalState;
    processor.getStateInformation(finalState);
    lowmancer::LowmancerAudioProcessor restored;
    restored.setStateInformation(finalState.getData(), static_cast<int>(finalState.getSize()));
    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_EQ(processor.getParameters()[i]->getValue(), restored.getParameters()[i]->getValue()) << i;
}
