#pragma once

#include "core/Enumerations.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Lowmancer's 29 automatable parameters: identifiers, names, labels, ranges, defaults and value
// texts, in the order hosts see them. This is the only place they are defined.

namespace lowmancer
{

namespace ParameterIndex
{
enum : int
{
    cutoff,
    resonance,
    filterType,
    drive,
    distortionRouting,
    rate,
    bits,
    lofiRouting,
    amplitude,
    dryWetMix,
    lfo1Rate,
    lfo1SyncedRate,
    lfo1Sync,
    lfo1Wave,
    lfo2Rate,
    lfo2SyncedRate,
    lfo2Sync,
    lfo2Wave,
    lfosMix,
    cutoffModSource,
    cutoffModDepth,
    resonanceModSource,
    resonanceModDepth,
    rateModSource,
    rateModDepth,
    bitsModSource,
    bitsModDepth,
    dryWetMixModSource,
    dryWetMixModDepth,
    count
};
} // namespace ParameterIndex

constexpr int numParameters = ParameterIndex::count;

namespace ParameterId
{
constexpr const char* cutoff = "Cutoff";
constexpr const char* resonance = "Resonance";
constexpr const char* filterType = "Filter_Type";
constexpr const char* drive = "Drive";
constexpr const char* distortionRouting = "Distortion_Routing";
constexpr const char* rate = "Rate";
constexpr const char* bits = "Bits";
constexpr const char* lofiRouting = "LoFi_Routing";
constexpr const char* amplitude = "Amplitude";
constexpr const char* dryWetMix = "Dry_Wet_Mix";
constexpr const char* lfo1Rate = "LFO_1_Rate";
constexpr const char* lfo1SyncedRate = "LFO_1_Synced_Rate";
constexpr const char* lfo1Sync = "LFO_1_Sync";
constexpr const char* lfo1Wave = "LFO_1_Wave";
constexpr const char* lfo2Rate = "LFO_2_Rate";
constexpr const char* lfo2SyncedRate = "LFO_2_Synced_Rate";
constexpr const char* lfo2Sync = "LFO_2_Sync";
constexpr const char* lfo2Wave = "LFO_2_Wave";
constexpr const char* lfosMix = "LFOs_Mix";
constexpr const char* modSourceSuffix = "_Mod_Source";
constexpr const char* modDepthSuffix = "_Mod_Depth";
} // namespace ParameterId

// How a parameter's value is written as text.
enum class TextKind
{
    wholeHertz,
    percent,
    hertzThreeDecimals,
    decibels,
    factor,
    integer,
    onOff,
    filterType,
    distortionRouting,
    lofiRouting,
    syncedRate,
    lfoWaveform,
    modSource,
    twoDecimals
};

struct ParameterInfo
{
    const char* id;
    const char* name;
    const char* label;
    float start;
    float end;
    float interval;
    float skew;
    float defaultValue;
    TextKind text;

    juce::NormalisableRange<float> range() const { return {start, end, interval, skew}; }
};

const std::array<ParameterInfo, numParameters>& parameterTable() noexcept;

// The base parameter of a modulation target, and the indices of its source and depth pair.
int modTargetBaseIndex(ModTarget target) noexcept;
inline int modSourceIndex(ModTarget target) noexcept
{
    return ParameterIndex::cutoffModSource + 2 * static_cast<int>(target);
}
inline int modDepthIndex(ModTarget target) noexcept { return modSourceIndex(target) + 1; }

// The value text of a real (not normalised) value.
juce::String valueText(TextKind kind, float value);

// All 29 parameters in host order, ready for the value-tree state.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace lowmancer
