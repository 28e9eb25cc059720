#pragma once

#include "plugin/StandaloneWindow.h"

namespace lowmancer
{

// The Standalone's "Audio/MIDI Settings": the framework's device choices (ALSA and JACK, their
// devices, rates and buffer sizes; MIDI inputs) and its input mute, with a line above them while
// no device is open that says so and how to get one, where the framework shows "<< none >>".
class StandaloneAudioSettings : public Component, private juce::ChangeListener
{
public:
    static constexpr const char* noDeviceText =
        "No audio device is open. Start a JACK server (or PipeWire's JACK) and choose JACK, or "
        "connect a sound card and choose ALSA.";

    StandaloneAudioSettings(juce::StandalonePluginHolder& holder, int maxInputs, int maxOutputs);
    ~StandaloneAudioSettings() override;

    // Opens the settings in a dialog window of their own.
    static void show(juce::StandalonePluginHolder& holder, juce::AudioProcessor& processor);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void childBoundsChanged(Component* child) override;
    void showWhetherADeviceIsOpen();
    int recommendedHeight() const;

    juce::StandalonePluginHolder& holder;
    juce::Label noDevice;
    juce::ToggleButton muteInput{"Mute audio input"};
    juce::AudioDeviceSelectorComponent selector;
};

} // namespace lowmancer
