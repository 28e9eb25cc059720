/*
 * Builds the host's parameters from the parameter table and converts their real values to text and
 * back. createParameterLayout gives each parameter the range from rangeOf and two text functions,
 * valueText for display and valueFromTypedText for entry. Reading a choice compares the typed
 * words with what valueText prints, so a changed display text also changes what is accepted.
 */
#include "state/ParameterSet.h"

#include "model/DecimalNumber.h"

#include <cmath>

namespace lowmancer
{

namespace
{
using TK = TextKind;

juce::String fixedText(float value, int places)
{
    return decimal::fixed(static_cast<double>(value), places);
}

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

juce::NormalisableRange<float> rangeOf(const ParameterInfo& info)
{
    const float interval = info.interval, fallback = info.defaultValue;
    // The two null functions leave the mapping to and from 0 to 1 to the framework; just the
    // snapping is replaced.
    juce::NormalisableRange<float> range(
        info.start, info.end, nullptr, nullptr,
        [interval, fallback](float start, float end, float v)
        {
            // This must come first: comparisons with NaN are false, so the limits below would let
            // it through.
            if (std::isnan(v))
                return fallback;
            // Steps count from the start, not from zero: with start 20, interval 5 and v 33, (33 -
            // 20) / 5 + 0.5 is 3.1, the floor is 3 and the result 35.
            if (interval > 0.0f)
                v = start + interval * std::floor((v - start) / interval + 0.5f);
            return (v <= start || end <= start) ? start : (v >= end ? end : v);
        });
    range.interval = info.interval;
    range.skew = info.skew;
    return range;
}

float onParameterGrid(const ParameterInfo& info, float value)
{
    const auto range = rangeOf(info);
    if (range.snapToLegalValue(value) == value)
        return value;
    double v = juce::jlimit(static_cast<double>(info.start), static_cast<double>(info.end),
                            static_cast<double>(value));
    // With start -60 and interval 0.5, -2.9999998 lies about 114.0000004 steps up, which rounds to
    // 114 and gives -3.
    if (info.interval > 0.0f)
        v = info.start + info.interval * std::round((v - info.start) / info.interval);
    return static_cast<float>(v);
}

juce::String valueText(TextKind kind, float value)
{
    switch (kind)
    {
    case TK::wholeHertz:
        return roundedText(value) + " Hz";
    case TK::percent:
        return fixedText(value, 2) + " %";
    case TK::hertzThreeDecimals:
        return fixedText(value, 3) + " Hz";
    case TK::decibels:
        return (value >= 0.0f ? "+" : "") + fixedText(value, 2) + " dB";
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
        return fixedText(value, 2);
    }
    return {};
}

std::array<float, numParameters> normalisedValuesOf(juce::AudioProcessorValueTreeState& parameters)
{
    // An identifier the state does not know leaves its slot at 0.
    std::array<float, numParameters> values{};
    for (const auto& info : parameterTable())
        if (auto* p = parameters.getParameter(info.id))
            values[static_cast<std::size_t>(info.index)] = p->getValue();
    return values;
}

juce::StringArray choiceTexts(const ParameterInfo& info)
{
    if (!info.isChoice())
        return {};
    juce::StringArray texts;
    for (int v = static_cast<int>(info.start); v <= static_cast<int>(info.end); ++v)
        texts.add(valueText(info.text, static_cast<float>(v)));
    return texts;
}

std::optional<double> readValueText(const ParameterInfo& info, const juce::String& typed)
{
    // Typographic minus signs and dashes read as the plain one.
    const auto trimmed = typed.trim()
                             .replaceCharacter(static_cast<juce::juce_wchar>(0x2212), '-')
                             .replaceCharacter(static_cast<juce::juce_wchar>(0x2013), '-');
    // Choices are matched before inner spaces are removed, so a name with a space in it, such as
    // "1 BAR", can match.
    if (info.isChoice())
        for (int i = 0; info.start + static_cast<float>(i) <= info.end; ++i)
            if (valueText(info.text, info.start + static_cast<float>(i)).equalsIgnoreCase(trimmed))
                return info.start + static_cast<float>(i);

    auto text = trimmed.removeCharacters(" \t").toLowerCase();
    // The x may stand on either side: "x 4" and "4x" both leave "4".
    if (info.text == TK::factor)
        text = text.startsWithChar('x') ? text.substring(1) : text.trimCharactersAtEnd("x");
    // The level's bottom end: silence.
    if (info.text == TK::decibels && (text == "-inf" || text == "-infdb"))
        return info.start;

    // A decimal number (a comma reads as a point, whatever the locale), then its unit.
    const auto utf8 = text.toStdString();
    // The second part of the result is the offset at which the number ended; what follows is the
    // unit, so "1.5khz" splits into 1.5 and "khz".
    const auto number = decimal::readLeading(utf8, decimal::Separator::pointOrComma);
    if (!number.has_value())
        return std::nullopt;
    double value = number->first;
    auto unit =
        juce::String::fromUTF8(utf8.data() + number->second, static_cast<int>(utf8.size() - number->second));
    // The k is taken off before the unit is checked: "1.5khz" becomes 1500 with "hz", and a lone
    // "k" leaves an empty unit, which passes for any kind.
    if (unit.startsWithChar('k'))
    {
        value *= 1000.0;
        unit = unit.substring(1);
    }
    const bool hertz = info.text == TK::wholeHertz || info.text == TK::hertzThreeDecimals;
    // "50 %" on a 0 to 1 depth becomes 0.5, while a bare 50 stays 50.
    if (unit == "%" && info.text == TK::twoDecimals)
        value /= 100.0;
    else if (!(unit.isEmpty() || (unit == "hz" && hertz) || (unit == "%" && info.text == TK::percent) ||
               (unit == "db" && info.text == TK::decibels) ||
               ((unit == "bits" || unit == "bit") && info.index == ParameterIndex::bits)))
        return std::nullopt;

    // A bare number on a tempo-synced rate is a note division: 8 is 1/8, 1 is one bar.
    if (info.text == TK::syncedRate)
    {
        // Rounding would turn 8.2 into 8, so the loop also demands a whole number: 8 looks for
        // "1/8", 8.2 matches nothing.
        const auto division = juce::String(juce::roundToInt(value));
        for (int i = 0; i < static_cast<int>(syncedRateTexts.size()); ++i)
            if (value == std::floor(value) && juce::String(syncedRateTexts[static_cast<std::size_t>(i)]) ==
                                                  (division == "1" ? "1 BAR" : "1/" + division))
                return info.start + static_cast<float>(i);
        return std::nullopt;
    }

    // Scaling by the k can overflow a double, as 1e307 times 1000 does.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<float> valueFromTypedText(const ParameterInfo& info, const juce::String& typed)
{
    const auto value = readValueText(info, typed);
    if (!value.has_value())
        return std::nullopt;
    // Limits the value but does not snap it to a step: with an end of 100, 250 gives 100.
    return juce::jlimit(info.start, info.end, static_cast<float>(*value));
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Parameter = juce::AudioProcessorValueTreeState::Parameter;
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& info : parameterTable())
    {
        // The text entry function below keeps a reference to the table entry, so the table must
        // outlive the parameters.
        const auto kind = info.text;
        // Text typed into a host's own field reads as it does in the window; text that is no value
        // gives the default.
        auto attributes =
            Attributes()
                .withLabel(info.label)
                .withStringFromValueFunction([kind](float v, int) { return valueText(kind, v); })
                .withValueFromStringFunction(
                    [&info](const juce::String& text)
                    { return valueFromTypedText(info, text).value_or(info.defaultValue); });
        // Adding in table order fixes the positions that EditHistory::apply relies on when it
        // indexes the processor's parameters.
        layout.add(std::make_unique<Parameter>(juce::ParameterID{info.id, 1}, info.name, rangeOf(info),
                                               info.defaultValue, attributes));
    }
    return layout;
}

} // namespace lowmancer
