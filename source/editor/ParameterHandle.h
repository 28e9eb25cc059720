#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How the editor's own controls (jacks, icons, selectors) write a parameter: wrapped in a change
// gesture, except in Ableton Live, which the gestures confuse.
struct ParameterHandle
{
    ParameterHandle(juce::AudioProcessorParameter& parameterToControl,
                    juce::NormalisableRange<float> rangeOfParameter)
        : parameter(&parameterToControl)
        , range(std::move(rangeOfParameter))
        , isAbletonHost(juce::PluginHostType().isAbletonLive())
    {
    }

    void setNormalised(float value) const
    {
        if (isAbletonHost)
        {
            parameter->setValueNotifyingHost(value);
            return;
        }
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    }

    void setIndex(int index) const { setNormalised(range.convertTo0to1(static_cast<float>(index))); }
    int getIndex() const { return juce::roundToInt(range.convertFrom0to1(parameter->getValue())); }
    void setSwitch(bool on) const { setNormalised(on ? 1.0f : 0.0f); }
    bool getSwitch() const { return parameter->getValue() > 0.5f; }

    juce::AudioProcessorParameter* parameter;
    juce::NormalisableRange<float> range;
    bool isAbletonHost;
};
