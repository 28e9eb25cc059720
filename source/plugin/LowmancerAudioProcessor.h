#pragma once

#include "dsp/SignalChain.h"
#include "state/CurrentPreset.h"
#include "state/EditHistory.h"
#include "state/ParameterSet.h"
#include "state/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace lowmancer
{

// One instance of the plug-in as a host sees it: identity, parameters, sound and state.
class LowmancerAudioProcessor : public juce::AudioProcessor
{
public:
    LowmancerAudioProcessor();
    ~LowmancerAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }

    CurrentPreset& getCurrentPreset() noexcept { return currentPreset; }
    PresetLibrary& getPresetLibrary() noexcept { return presetLibrary; }
    // Whether the LFOs follow the song (part of this instance's host state, not of presets).
    std::atomic<bool>& getLfosFollowSong() noexcept { return lfosFollowSong; }
    EditHistory& getEditHistory() noexcept { return editHistory; }

    const SignalChain& getSignalChain() const noexcept { return chain; }

private:
    BlockParameters readParameters() const noexcept;

    // No undo manager: the window keeps its own history (EditHistory), and one handed to the
    // parameter state would record every automated change in a transaction nothing ever closes.
    juce::AudioProcessorValueTreeState parameters;
    std::array<std::atomic<float>*, numParameters> rawValues{};

    SignalChain chain;
    std::atomic<bool> lfosFollowSong{false};

    CurrentPreset currentPreset;
    PresetLibrary presetLibrary;
    EditHistory editHistory; // the window's undo and redo; outlives every window

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LowmancerAudioProcessor)
};

} // namespace lowmancer
