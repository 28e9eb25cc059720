#pragma once

#include "model/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

// The parameter table as the framework's parameter objects, with their value texts.

namespace lowmancer
{

// The parameter's range as the framework maps it. A value that is not a number (a host may send
// NaN) snaps to the default, so that the sound, the value text and the saved state all agree on
// it; every other value snaps exactly as the framework's own range does.
juce::NormalisableRange<float> rangeOf(const ParameterInfo& info);

// A real value a host sends (an LV2 control port) as the parameter takes it: a value the
// parameter's own grid holds stays as it is; any other goes to the nearest step, worked out in
// double, so that a host's rounding (-2.9999998 for -3, from keeping values from 0 to 1) gives the
// value as written, the same float a preset or the renderer gives.
float onParameterGrid(const ParameterInfo& info, float value);

// The value text of a real (not normalised) value.
juce::String valueText(TextKind kind, float value);

// A choice parameter's value texts in order (what hosts show), or nothing for a continuous one.
juce::StringArray choiceTexts(const ParameterInfo& info);

// A value a person typed for this parameter, in real units: what the value text shows ("900 Hz",
// "-6.00 dB", "x 4", a choice's name in any case) and what people write ("1.5k", "1,5 kHz", "-6",
// "−6 dB" with a typographic minus, "1e3", "-inf" for the lowest level, "12 bits", "50 %", and
// "50 %" for a 0-1 depth; on a tempo-synced rate a bare number is a note division: "8" is 1/8,
// "1" one bar). Nothing when the text is not a value; readValueText leaves the value where it
// falls, valueFromTypedText takes it to the range's nearest end. The window's typed entry, the
// host's text entry and the renderer's --set all read values here.
std::optional<double> readValueText(const ParameterInfo& info, const juce::String& typed);
std::optional<float> valueFromTypedText(const ParameterInfo& info, const juce::String& typed);

// The parameters' normalised values in host order.
std::array<float, numParameters> normalisedValuesOf(juce::AudioProcessorValueTreeState& parameters);

// All 29 parameters in host order, ready for the value-tree state.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace lowmancer
