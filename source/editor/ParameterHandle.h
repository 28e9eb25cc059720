#pragma once

#include "model/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

// Ableton Live is confused by change gestures around single writes, so they are left out there.
inline bool hostWantsGestures()
{
    static const bool wanted = !juce::PluginHostType().isAbletonLive();
    return wanted;
}

// How the editor's own controls (jacks, icons, selectors, footer commands) write a parameter:
// wrapped in a change gesture where the host wants one.
inline void writeParameter(juce::AudioProcessorParameter& parameter, float normalised)
{
    if (!hostWantsGestures())
    {
        parameter.setValueNotifyingHost(normalised);
        return;
    }
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
}

// A parameter of the table with its range, for the controls that write choices and switches
// themselves.
struct ParameterHandle
{
    ParameterHandle(juce::AudioProcessorValueTreeState& state, int parameterIndex)
        : parameter(state.getParameter(parameterId(parameterIndex)))
        , range(parameter->getNormalisableRange())
    {
    }

    void setNormalised(float value) const { writeParameter(*parameter, value); }

    void setIndex(int index) const { setNormalised(range.convertTo0to1(static_cast<float>(index))); }
    int getIndex() const { return juce::roundToInt(range.convertFrom0to1(parameter->getValue())); }

    juce::RangedAudioParameter* parameter;
    juce::NormalisableRange<float> range;
};

} // namespace lowmancer
