#pragma once

#include "model/ParameterTable.h"
#include "state/ParameterWrite.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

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
