#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How the editor's own controls (jacks, icons, selectors, footer commands) write a parameter:
// wrapped in a change gesture, except in Ableton Live, which the gestures confuse.
inline void writeParameter(juce::AudioProcessorParameter& parameter, float normalised, bool isAbletonHost)
{
    if (isAbletonHost)
    {
        parameter.setValueNotifyingHost(normalised);
        return;
    }
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
}

// A parameter with its range, for the controls that write choices and switches themselves.
struct ParameterHandle
{
    ParameterHandle(juce::AudioProcessorParameter& parameterToControl,
                    juce::NormalisableRange<float> rangeOfParameter)
        : parameter(&parameterToControl)
        , range(std::move(rangeOfParameter))
        , isAbletonHost(juce::PluginHostType().isAbletonLive())
    {
    }

    void setNormalised(float value) const { writeParameter(*parameter, value, isAbletonHost); }

    void setIndex(int index) const { setNormalised(range.convertTo0to1(static_cast<float>(index))); }
    int getIndex() const { return juce::roundToInt(range.convertFrom0to1(parameter->getValue())); }
    void setSwitch(bool on) const { setNormalised(on ? 1.0f : 0.0f); }
    bool getSwitch() const { return parameter->getValue() > 0.5f; }

    juce::AudioProcessorParameter* parameter;
    juce::NormalisableRange<float> range;
    bool isAbletonHost;
};
