#include "state/ParameterSet.h"

#include <cmath>

namespace lowmancer
{

namespace
{
using TK = TextKind;

juce::String roundedText(float value)
{
    return juce::String(static_cast<long long>(std::nearbyint(value)));
}

template <std::size_t N>
juce::String choiceText(const std::array<const char*, N>& texts, float value)
{
    const char* text = textAt(texts, roundToIndex(value));
    return text != nullptr ? juce::String(text) : juce::String();
}
} // namespace

juce::String valueText(TextKind kind, float value)
{
    switch (kind)
    {
    case TK::wholeHertz:
        return roundedText(value) + " Hz";
    case TK::percent:
        return juce::String(value, 2) + " %";
    case TK::hertzThreeDecimals:
        return juce::String(value, 3) + " Hz";
    case TK::decibels:
        return (value >= 0.0f ? "+" : "") + juce::String(value, 2) + " dB";
    case TK::factor:
        return "x " + roundedText(value);
    case TK::integer:
        return roundedText(value);
    case TK::onOff:
        return std::nearbyint(value) > 0.5f ? "ON" : "OFF";
    case TK::filterType:
        return choiceText(filterTypeTexts, value);
    case TK::distortionRouting:
        return choiceText(distortionRoutingTexts, value);
    case TK::lofiRouting:
        return choiceText(lofiRoutingTexts, value);
    case TK::syncedRate:
        return choiceText(syncedRateTexts, value);
    case TK::lfoWaveform:
        return choiceText(lfoWaveformTexts, value);
    case TK::modSource:
        return choiceText(modSourceTexts, value);
    case TK::twoDecimals:
        return juce::String(value, 2);
    }
    return {};
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& info : parameterTable())
    {
        const auto kind = info.text;
        // No text-to-value function: text typed into a host is read as a plain number in real units.
        auto attributes =
            Attributes()
                .withLabel(info.label)
                .withStringFromValueFunction([kind](float v, int) { return valueText(kind, v); });
        layout.add(std::make_unique<Parameter>(juce::ParameterID{info.id, 1}, info.name, rangeOf(info),
                                               info.defaultValue, attributes));
    }
    return layout;
}

} // namespace lowmancer
