#pragma once

#include "model/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter table as the framework's parameter objects, with their value texts.

namespace lowmancer
{

inline juce::NormalisableRange<float> rangeOf(const ParameterInfo& info)
{
    return {info.start, info.end, info.interval, info.skew};
}

// The value text of a real (not normalised) value.
juce::String valueText(TextKind kind, float value);

// All 29 parameters in host order, ready for the value-tree state.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace lowmancer
