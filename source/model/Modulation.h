#pragma once

#include "model/ParameterTable.h"

// Modulation, defined once for the sound, the window and the tests: which parameters make up
// each target's route, and the law by which a source moves a target. A new target is a row of
// the table below.

namespace lowmancer
{

// Each target has a base parameter and a source/depth pair; the pairs close the parameter table
// in ModTarget order.
struct ModTargetInfo
{
    ModTarget target;
    int baseIndex;
    // Above 48 kHz the sound scales this target's base and depth by the rate factor.
    bool scalesWithRate;
    // The sound takes the base as a whole number (modulated values are truncated by their users).
    bool wholeNumbers;
};

// clang-format off
inline constexpr std::array<ModTargetInfo, numModTargets> modTargetTable{{
    // target              base parameter             rate-scaled  whole numbers
    {ModTarget::cutoff,    ParameterIndex::cutoff,    false,       false},
    {ModTarget::resonance, ParameterIndex::resonance, true,        false},
    {ModTarget::rate,      ParameterIndex::rate,      false,       true},
    {ModTarget::bits,      ParameterIndex::bits,      false,       true},
    {ModTarget::dryWet,    ParameterIndex::dryWetMix, false,       false},
}};
// clang-format on

constexpr bool targetRowsAreInOrder()
{
    for (std::size_t t = 0; t < modTargetTable.size(); ++t)
        if (modTargetTable[t].target != static_cast<ModTarget>(t))
            return false;
    return true;
}
static_assert(targetRowsAreInOrder(), "each target's row stands at its own index");

constexpr const ModTargetInfo& modTargetInfo(ModTarget target) noexcept
{
    return modTargetTable[static_cast<std::size_t>(target)];
}

constexpr int modTargetBaseIndex(ModTarget target) noexcept
{
    return modTargetInfo(target).baseIndex;
}

constexpr int modSourceIndex(ModTarget target) noexcept
{
    return ParameterIndex::cutoffModSource + 2 * static_cast<int>(target);
}

constexpr int modDepthIndex(ModTarget target) noexcept
{
    return modSourceIndex(target) + 1;
}

static_assert(modDepthIndex(ModTarget::dryWet) == ParameterIndex::dryWetMixModDepth,
              "the source/depth pairs close the table in ModTarget order");

namespace modulation
{
// The rate factor: 1 up to 48 kHz; above, the resonance is scaled down so that the filter rings
// alike at every rate.
inline float rateScale(double sampleRate) noexcept
{
    return sampleRate > 48000.0 ? 1.0f - 0.4f * static_cast<float>(44100.0 / sampleRate) : 1.0f;
}

// What the rate factor does to a target: the resonance's, itself; every other target's, 1.
constexpr float scaleFor(ModTarget target, float rateScale) noexcept
{
    return modTargetInfo(target).scalesWithRate ? rateScale : 1.0f;
}

// Full modulation moves a target to the top of its parameter's range, in the units the sound uses.
constexpr float limit(ModTarget target) noexcept
{
    const auto& base = parameterInfo(modTargetBaseIndex(target));
    return base.end * base.dspScale();
}

// A base parameter's value in the units the sound uses: percentages as fractions of one (the
// resonance's scaled by the rate factor), the lo-fi rate and bits as whole numbers.
inline float inSoundUnits(ModTarget target, float parameterValue, float rateScale) noexcept
{
    if (modTargetInfo(target).wholeNumbers)
        return static_cast<float>(roundToIndex(parameterValue));
    const float value = parameterValue * parameterInfo(modTargetBaseIndex(target)).dspScale();
    return modTargetInfo(target).scalesWithRate ? value * rateScale : value;
}

// A target's value in the sound's units as its parameter's value (what the window shows).
inline float inParameterUnits(ModTarget target, float soundValue, float rateScale) noexcept
{
    return soundValue / (parameterInfo(modTargetBaseIndex(target)).dspScale() * scaleFor(target, rateScale));
}

// The depth the law applies: the depth parameter, times the rate factor for the resonance.
inline float effectiveDepth(ModTarget target, float depth, float rateScale) noexcept
{
    return modTargetInfo(target).scalesWithRate ? depth * rateScale : depth;
}

// A route as the sound applies it: a source (none leaves the target alone) and its effective depth.
struct Route
{
    ModSource source = ModSource::none;
    float depth = 0.0f;
};

// The law: modulation moves a target from its base towards the top of its range, by the source's
// value (0 to 1) times the effective depth, all in the sound's units.
constexpr float modulated(ModTarget target, float base, float sourceValue, float depth) noexcept
{
    return base + (sourceValue * depth) * (limit(target) - base);
}

// Where a full swing of the source takes a target whose parameter has `parameterValue`, with the
// depth parameter at `depth`, in the parameter's units: the far end of the modulation's sweep.
inline float sweepEnd(ModTarget target, float parameterValue, float depth, float rateScale) noexcept
{
    const float base = inSoundUnits(target, parameterValue, rateScale);
    return inParameterUnits(target, modulated(target, base, 1.0f, effectiveDepth(target, depth, rateScale)),
                            rateScale);
}
} // namespace modulation

} // namespace lowmancer
