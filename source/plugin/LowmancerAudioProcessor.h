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
    // The same; false when the data is no state of ours, which then changes nothing.
    bool restoreState(const void* data, int sizeInBytes);

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }

    CurrentPreset& getCurrentPreset() noexcept { return currentPreset; }
    PresetLibrary& getPresetLibrary() noexcept { return presetLibrary; }
    // Whether the LFOs follow the song (part of this instance's host state, not of presets).
    std::atomic<bool>& getLfosFollowSong() noexcept { return lfosFollowSong; }
    EditHistory& getEditHistory() noexcept { return editHistory; }

    // The tempo synced LFOs follow when nothing plays this instance with a song (no play head: the
    // Standalone). 120 BPM until set; kept within 20 to 300 BPM.
    static constexpr double lowestOwnTempo = 20.0, highestOwnTempo = 300.0;
    void setOwnTempo(double bpm) noexcept;
    double getOwnTempo() const noexcept { return ownTempo.load(std::memory_order_relaxed); }

    // What a new instance starts with (the user's default, else the factory start-up preset; an
    // LV2 instance that preset always), applied to this one; the song mode goes back to free.
    // Message thread.
    void startAsNew();

    const SignalChain& getSignalChain() const noexcept { return chain; }

    // The instance constructed last in this process and still alive, for a wrapper that must find
    // the instance its framework has just made (the LV2 entry); construct-and-ask runs under the
    // wrapper's own lock.
    static LowmancerAudioProcessor* newestInstance() noexcept;

private:
    BlockParameters readParameters() const noexcept;

    // No undo manager: the window keeps its own history (EditHistory), and one handed to the
    // parameter state would record every automated change in a transaction nothing ever closes.
    juce::AudioProcessorValueTreeState parameters;
    std::array<std::atomic<float>*, numParameters> rawValues{};

    SignalChain chain;
    std::atomic<bool> lfosFollowSong{false};
    std::atomic<double> ownTempo{120.0};

    CurrentPreset currentPreset;
    PresetLibrary presetLibrary;
    EditHistory editHistory; // the window's undo and redo; outlives every window

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LowmancerAudioProcessor)
};

} // namespace lowmancer
