#pragma once

#include <array>

// The enumerations behind Lowmancer's choice parameters. A parameter holds the number as a
// float; every user rounds it to the nearest integer first (roundToIndex).

namespace lowmancer
{

enum class FilterType
{
    lowpass,
    highpass,
    bandpass,
    notch
};

enum class DistortionRouting
{
    preFilter,
    postFilter
};

enum class LofiRouting
{
    chain,
    mix,
    ring
};

enum class LfoWaveform
{
    sine,
    square,
    sawUp,
    sawDown,
    triangle,
    random,
    smoothRandom
};

// Source numbers are shared with the editor's patch points: output jack k carries k + 1.
enum class ModSource
{
    none,
    lfo1,
    lfo2,
    lfoMix
};

enum class ModTarget
{
    cutoff,
    resonance,
    rate,
    bits,
    dryWet
};

constexpr int numFilterTypes = 4;
constexpr int numLfoWaveforms = 7;
constexpr int numModSources = 4;
constexpr int numModTargets = 5;
constexpr int numSyncedRates = 18;

constexpr std::array<const char*, numFilterTypes> filterTypeTexts{"LOWPASS", "HIGHPASS", "BANDPASS", "NOTCH"};
constexpr std::array<const char*, 2> distortionRoutingTexts{"PRE FILTER", "POST FILTER"};
constexpr std::array<const char*, 3> lofiRoutingTexts{"CHAIN", "MIX", "RING"};
constexpr std::array<const char*, numLfoWaveforms> lfoWaveformTexts{"SINE", "SQUARE", "SAW U", "SAW D",
                                                                    "TRI",  "RND",    "S RND"};
constexpr std::array<const char*, numModSources> modSourceTexts{"NONE", "LFO 1", "LFO 2", "LFO MIX"};
constexpr std::array<const char*, numSyncedRates> syncedRateTexts{
    "8 BARS", "4 BARS", "2 BARS", "1 BAR", "1/2d", "1/2",   "1/4d", "1/4",    "1/8d",
    "1/8",    "1/16d",  "1/16",   "1/32d", "1/32", "1/64d", "1/64", "1/128d", "1/128"};

// LFO cycles per bar of four beats for each synced rate; a dotted value has two thirds of the
// cycles of the plain one. Single-precision constants (4/3 is 1.3333334f).
constexpr std::array<float, numSyncedRates> syncedRateCyclesPerBar{
    0.125f,       0.25f, 0.5f,         1.0f,  4.0f / 3.0f,   2.0f,  8.0f / 3.0f,   4.0f,  16.0f / 3.0f, 8.0f,
    32.0f / 3.0f, 16.0f, 64.0f / 3.0f, 32.0f, 128.0f / 3.0f, 64.0f, 256.0f / 3.0f, 128.0f};

// Nearest integer, halves to even (the rounding of every discrete parameter value). Anything that
// is not a number or lies far outside every choice range maps to -1, which names no entry: callers
// then fall back to their "unknown value" behaviour.
inline int roundToIndex(float value) noexcept
{
    if (!(value < 1.0e6f && value > -1.0e6f))
        return -1;
    // Adding 1.5 * 2^23 leaves no fraction bits, so the sum is rounded to an integer with halves
    // to even (the default rounding); subtracting it again is exact. The same as std::nearbyint
    // here, without a library call in every block.
    constexpr float shift = 12582912.0f;
    return static_cast<int>((value + shift) - shift);
}

// The text of entry `index`, or nullptr when the index names no entry.
template <std::size_t N>
constexpr const char* textAt(const std::array<const char*, N>& texts, int index) noexcept
{
    return index >= 0 && index < static_cast<int>(N) ? texts[static_cast<std::size_t>(index)] : nullptr;
}

} // namespace lowmancer
