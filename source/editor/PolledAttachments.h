#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <thread>

// How the window follows its parameters without ever posting a message from the audio thread.
// The framework's attachments post one for each change a host makes there (automation), which
// allocates and writes to the message queue on the audio thread while the window is open. These
// take such changes by polling, 30 times a second on the message thread; changes made on the
// message thread (the window's own, presets, state restores there) show at once.

namespace lowmancer
{

// Calls `onChange` with the parameter's real value whenever it has changed.
class PolledParameterAttachment : private juce::AudioProcessorParameter::Listener, private juce::Timer
{
public:
    PolledParameterAttachment(juce::RangedAudioParameter& parameter, std::function<void(float)> onChange);
    ~PolledParameterAttachment() override;

    // Calls `onChange` with the current value now.
    void sendInitialUpdate();

private:
    void parameterValueChanged(int, float) override;
    void parameterGestureChanged(int, bool) override {}
    void timerCallback() override;

    juce::RangedAudioParameter& parameter;
    std::function<void(float)> onChange;
    float shown; // the normalised value last passed on
    const std::thread::id messageThread = std::this_thread::get_id();

    JUCE_DECLARE_NON_COPYABLE(PolledParameterAttachment)
};

// Binds a slider to a parameter as the framework's slider attachment does: the parameter's range,
// texts and default on the slider, drags as change gestures, the slider following the parameter.
class PolledSliderAttachment : private juce::Slider::Listener
{
public:
    PolledSliderAttachment(juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~PolledSliderAttachment() override;

private:
    void sliderValueChanged(juce::Slider*) override;
    void sliderDragStarted(juce::Slider*) override { parameter.beginChangeGesture(); }
    void sliderDragEnded(juce::Slider*) override { parameter.endChangeGesture(); }

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    bool updatingSlider = false;
    PolledParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE(PolledSliderAttachment)
};

} // namespace lowmancer
