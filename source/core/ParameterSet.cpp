/*
 * Keeps one constant table of parameter descriptions and derives two things from it: the layout
 * that JUCE's value-tree state is built from, and the text shown for a value.
 * createParameterLayout walks the rows from first to last and gives each parameter a callback into
 * valueText, which picks a format from the row's text kind. Row order has to match ParameterIndex,
 * whose constants modTargetBaseIndex returns. The table is constant, so the functions share no
 * mutable state and can be called in any order.
 */
#include "core/ParameterSet.h"

#include <cmath>

namespace lowmancer
{

namespace
{
using TK = TextKind;

// clang-format off
constexpr std::array<ParameterInfo, numParameters> table{{
    // id                        name                    label  start   end     interval skew  default text
    {"Cutoff",                 "Cutoff",               "Hz",   80.0f, 18000.0f, 1.0f,   0.5f, 11000.0f, TK::wholeHertz},
    {"Resonance",              "Resonance",            "%",     0.0f,   100.0f, 0.1f,   0.8f,     0.0f, TK::percent},
    {"Filter_Type",            "Filter Type",          "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::filterType},
    {"Drive",                  "Drive",                "%",     0.0f,   100.0f, 0.1f,   0.5f,     0.0f, TK::percent},
    {"Distortion_Routing",     "Distortion Routing",   "",      0.0f,     1.0f, 1.0f,   1.0f,     0.0f, TK::distortionRouting},
    {"Rate",                   "Rate",                 "",      0.0f,    64.0f, 1.0f,   0.7f,     0.0f, TK::factor},
    {"Bits",                   "Bits",                 "",      1.0f,    16.0f, 1.0f,   1.0f,    16.0f, TK::integer},
    {"LoFi_Routing",           "LoFi Routing",         "",      0.0f,     2.0f, 1.0f,   1.0f,     0.0f, TK::lofiRouting},
    {"Amplitude",              "Amp",                  "dB",  -60.0f,     6.0f, 0.001f, 1.5f,     0.0f, TK::decibels},
    {"Dry_Wet_Mix",            "Dry / Wet",            "%",     0.0f,   100.0f, 0.1f,   1.0f,   100.0f, TK::percent},
    {"LFO_1_Rate",             "LFO 1 RATE",           "Hz",    0.01f,   60.0f, 0.01f,  0.5f,     1.0f, TK::hertzThreeDecimals},
    {"LFO_1_Synced_Rate",      "LFO 1 SYNCED RATE",    "",      0.0f,    17.0f, 1.0f,   1.0f,     3.0f, TK::syncedRate},
    {"LFO_1_Sync",             "LFO 1 SYNC",           "",      0.0f,     1.0f, 1.0f,   1.0f,     0.0f, TK::onOff},
    {"LFO_1_Wave",             "LFO 1 WAVE",           "",      0.0f,     6.0f, 1.0f,   1.0f,     0.0f, TK::lfoWaveform},
    {"LFO_2_Rate",             "LFO 2 RATE",           "Hz",    0.01f,   60.0f, 0.01f,  0.5f,     1.0f, TK::hertzThreeDecimals},
    {"LFO_2_Synced_Rate",      "LFO 2 SYNCED RATE",    "",      0.0f,    17.0f, 1.0f,   1.0f,     3.0f, TK::syncedRate},
    {"LFO_2_Sync",             "LFO 2 SYNC",           "",      0.0f,     1.0f, 1.0f,   1.0f,     0.0f, TK::onOff},
    {"LFO_2_Wave",             "LFO 2 WAVE",           "",      0.0f,     6.0f, 1.0f,   1.0f,     0.0f, TK::lfoWaveform},
    {"LFOs_Mix",               "LFOs Mix",             "%",     0.0f,   100.0f, 0.1f,   1.0f,    50.0f, TK::percent},
    {"Cutoff_Mod_Source",      "Cutoff Mod Source",    "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource},
    {"Cutoff_Mod_Depth",       "Cutoff Mod Depth",     "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals},
    {"Resonance_Mod_Source",   "Resonance Mod Source", "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource},
    {"Resonance_Mod_Depth",    "Resonance Mod Depth",  "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals},
    {"Rate_Mod_Source",        "Rate Mod Source",      "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource},
    {"Rate_Mod_Depth",         "Rate Mod Depth",       "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals},
    {"Bits_Mod_Source",        "Bits Mod Source",      "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource},
    {"Bits_Mod_Depth",         "Bits Mod Depth",       "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals},
    {"Dry_Wet_Mix_Mod_Source", "Dry/Wet Mod Source",   "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource},
    {"Dry_Wet_Mix_Mod_Depth",  "Dry/Wet Mod Depth",    "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals},
}};
// clang-format on

juce::String roundedText(float value)
{
    // nearbyint follows the current rounding mode, by default ties to even, so 2.5 gives "2" and
    // 3.5 gives "4". The integer cast keeps a decimal point out of the text.
    return juce::String(static_cast<long long>(std::nearbyint(value)));
}

// The array length is deduced, so choice lists of different lengths share this function and carry
// their own bound to the lookup.
template <std::size_t N>
juce::String choiceText(const std::array<const char*, N>& texts, float value)
{
    const char* text = textAt(texts, roundToIndex(value));
    // A null entry becomes an empty string, so no null pointer reaches the String constructor.
    return text != nullptr ? juce::String(text) : juce::String();
}
} // namespace

// The reference stays valid for the whole run because the table has static storage; callers can
// hold it without copying.
const std::array<ParameterInfo, numParameters>& parameterTable() noexcept
{
    return table;
}

// A switch is needed because the base parameters are not evenly spaced: their indices are 0, 1, 5,
// 6 and 9. The source and depth indices are stepped two per target instead, which ties them to the
// order of the ModTarget enumerators.
int modTargetBaseIndex(ModTarget target) noexcept
{
    switch (target)
    {
    case ModTarget::cutoff:
        return ParameterIndex::cutoff;
    case ModTarget::resonance:
        return ParameterIndex::resonance;
    case ModTarget::rate:
        return ParameterIndex::rate;
    case ModTarget::bits:
        return ParameterIndex::bits;
    case ModTarget::dryWet:
        return ParameterIndex::dryWetMix;
    }
    // Reached only by a value that matches no enumerator; the result is then still a valid table
    // position.
    return ParameterIndex::cutoff;
}

// Units are written out here and not taken from the row's label, so changing a label in the table
// leaves this text as it was.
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
        // Tested before the number is formatted: -70 gives "-INF dB", while -69.5 gives "-69.50
        // dB".
        if (value <= -70.0f)
            return "-INF dB";
        // Only the plus sign has to be added, as a negative number brings its own: 0 gives "+0.00
        // dB" and -6 gives "-6.00 dB".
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

    for (const auto& info : table)
    {
        // Copied into the callback, which outlives this loop pass; capturing the local by
        // reference would leave it dangling.
        const auto kind = info.text;
        // No text-to-value function: text typed into a host is read as a plain number in real units.
        auto attributes = Attributes()
                              .withLabel(info.label)
                              .withStringFromValueFunction([kind](float v, int) { return valueText(kind, v); });
        // The layout takes ownership of the parameter. The skew bends the host's 0..1 scale:
        // Cutoff at 0.5 with skew 0.5 is 80 + 17920 * 0.5^2 = 4560 Hz.
        layout.add(std::make_unique<Parameter>(juce::ParameterID{info.id, 1}, info.name, info.range(),
                                               info.defaultValue, attributes));
    }
    return layout;
}

} // namespace lowmancer
