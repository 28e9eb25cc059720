/*
 * Builds the parameter list at compile time as one constant table, with the enumerators doubling
 * as row numbers. A lookup by index is therefore a plain array access without a search. Static
 * assertions stop the build when the rows and enumerators fall out of step, or when the two LFO
 * blocks no longer line up. The order carries meaning beyond this table: Modulation.h computes the
 * source and depth indices from it, and lfoParameter() steps from one LFO to the other by a fixed
 * distance.
 */
#pragma once

#include "model/Enumerations.h"

#include <array>
#include <cstddef>

// Lowmancer's 29 automatable parameters as plain data: identifiers, names, labels, ranges,
// defaults, how their values read as text and whether the random button draws them, in the order
// hosts see them. Everything else (the framework's parameter objects, the DSP's block snapshot,
// the modulation targets of Modulation.h, the editor's controls) is derived from this table.

namespace lowmancer
{

namespace ParameterIndex
{
// Unscoped, so the values convert to int and serve directly as indices. They run from 0 without
// gaps.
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
    // From here each modulation target has a source directly followed by its depth, in ModTarget
    // order. modSourceIndex() adds twice the target's number to this value: for ModTarget::rate,
    // 19 + 2 * 2 = 23, which is rateModSource.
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
    // Must stay last: its value, 29, is the number of parameters and sizes the table. An
    // enumerator added without a row leaves a zeroed row at the end, whose index 0 fails the order
    // check below.
    count
};
} // namespace ParameterIndex

constexpr int numParameters = ParameterIndex::count;

// How a parameter's value is written as text.
enum class TextKind
{
    wholeHertz,
    // Also selects the factor in dspScale(), so changing a row to or from this kind changes the
    // value the sound receives by a factor of 100, not just its text.
    percent,
    hertzThreeDecimals,
    decibels,
    factor,
    integer,
    onOff,
    filterType,
    distortionRouting,
    lofiRouting,
    // The value indexes syncedRateTexts, so the rows using this kind end at 17, one less than
    // numSyncedRates; their default of 3 is "1 BAR".
    syncedRate,
    lfoWaveform,
    modSource,
    twoDecimals
};

// What the footer's random button does with a parameter.
enum class RandomDraw
{
    // Drive, amplitude, and the dry/wet mix with its modulation source and depth use this.
    kept,     // left as it is
    anyValue, // a uniform draw over the whole range
    onOrOff   // a uniform draw rounded to 0 or 1
};

// An aggregate whose rows are filled by position, so the member order must match the table's
// columns. Swapping two neighbouring floats here would still compile and silently exchange their
// meaning.
struct ParameterInfo
{
    // Repeats the row's own position, which is what lets the order be checked at compile time.
    int index;
    // Not interchangeable with the name: the amplitude row has the id "Amplitude" but the name
    // "Amp".
    const char* id;
    const char* name;
    const char* label;
    float start;
    // Also the point full modulation reaches: modulation::limit() multiplies it by dspScale(),
    // giving 18000 for the cutoff and 100 * 0.01 = 1 for the resonance. Changing it changes how
    // far every depth setting moves that target.
    float end;
    float interval;
    // 1 is linear. As the skew of a JUCE NormalisableRange, 0.5 gives the low end more travel:
    // halfway round, the cutoff is at 80 + 0.25 * 17920 = 4560 Hz.
    float skew;
    // In the parameter's own units, not normalised to 0 to 1.
    float defaultValue;
    TextKind text;
    RandomDraw random;

    // Percentages reach the sound as fractions of one.
    constexpr float dspScale() const noexcept { return text == TextKind::percent ? 0.01f : 1.0f; }

    // Choices: every value has a name of its own (its value text).
    constexpr bool isChoice() const noexcept
    {
        switch (text)
        {
        case TextKind::onOff:
        case TextKind::filterType:
        case TextKind::distortionRouting:
        case TextKind::lofiRouting:
        case TextKind::syncedRate:
        case TextKind::lfoWaveform:
        case TextKind::modSource:
            return true;
        // A new kind lands here and counts as a number until it is listed above. Whole-number
        // kinds such as integer and factor belong here too, since their values have no names.
        default:
            return false;
        }
    }
};

namespace detail
{
namespace P = ParameterIndex;
using TK = TextKind;
// Short aliases that keep the table's columns narrow.
constexpr auto keep = RandomDraw::kept;
constexpr auto draw = RandomDraw::anyValue;
constexpr auto coin = RandomDraw::onOrOff;

// clang-format off
inline constexpr std::array<ParameterInfo, numParameters> parameterTable{{
    // index                 id                        name                    label  start   end       interval skew  default   text                   random
    {P::cutoff,             "Cutoff",                 "Cutoff",               "Hz",   80.0f, 18000.0f, 1.0f,   0.5f, 11000.0f, TK::wholeHertz,        draw},
    {P::resonance,          "Resonance",              "Resonance",            "%",     0.0f,   100.0f, 0.1f,   0.8f,     0.0f, TK::percent,           draw},
    {P::filterType,         "Filter_Type",            "Filter Type",          "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::filterType,        draw},
    {P::drive,              "Drive",                  "Drive",                "%",     0.0f,   100.0f, 0.1f,   0.5f,     0.0f, TK::percent,           keep},
    {P::distortionRouting,  "Distortion_Routing",     "Distortion Routing",   "",      0.0f,     1.0f, 1.0f,   1.0f,     0.0f, TK::distortionRouting, coin},
    {P::rate,               "Rate",                   "Rate",                 "",      0.0f,    64.0f, 1.0f,   0.7f,     0.0f, TK::factor,            draw},
    {P::bits,               "Bits",                   "Bits",                 "",      1.0f,    16.0f, 1.0f,   1.0f,    16.0f, TK::integer,           draw},
    {P::lofiRouting,        "LoFi_Routing",           "LoFi Routing",         "",      0.0f,     2.0f, 1.0f,   1.0f,     0.0f, TK::lofiRouting,       draw},
    {P::amplitude,          "Amplitude",              "Amp",                  "dB",  -60.0f,     6.0f, 0.001f, 1.5f,     0.0f, TK::decibels,          keep},
    {P::dryWetMix,          "Dry_Wet_Mix",            "Dry / Wet",            "%",     0.0f,   100.0f, 0.1f,   1.0f,   100.0f, TK::percent,           keep},
    {P::lfo1Rate,           "LFO_1_Rate",             "LFO 1 RATE",           "Hz",    0.01f,   60.0f, 0.01f,  0.5f,     1.0f, TK::hertzThreeDecimals, draw},
    {P::lfo1SyncedRate,     "LFO_1_Synced_Rate",      "LFO 1 SYNCED RATE",    "",      0.0f,    17.0f, 1.0f,   1.0f,     3.0f, TK::syncedRate,        draw},
    {P::lfo1Sync,           "LFO_1_Sync",             "LFO 1 SYNC",           "",      0.0f,     1.0f, 1.0f,   1.0f,     0.0f, TK::onOff,             coin},
    {P::lfo1Wave,           "LFO_1_Wave",             "LFO 1 WAVE",           "",      0.0f,     6.0f, 1.0f,   1.0f,     0.0f, TK::lfoWaveform,       draw},
    {P::lfo2Rate,           "LFO_2_Rate",             "LFO 2 RATE",           "Hz",    0.01f,   60.0f, 0.01f,  0.5f,     1.0f, TK::hertzThreeDecimals, draw},
    {P::lfo2SyncedRate,     "LFO_2_Synced_Rate",      "LFO 2 SYNCED RATE",    "",      0.0f,    17.0f, 1.0f,   1.0f,     3.0f, TK::syncedRate,        draw},
    {P::lfo2Sync,           "LFO_2_Sync",             "LFO 2 SYNC",           "",      0.0f,     1.0f, 1.0f,   1.0f,     0.0f, TK::onOff,             coin},
    {P::lfo2Wave,           "LFO_2_Wave",             "LFO 2 WAVE",           "",      0.0f,     6.0f, 1.0f,   1.0f,     0.0f, TK::lfoWaveform,       draw},
    {P::lfosMix,            "LFOs_Mix",               "LFOs Mix",             "%",     0.0f,   100.0f, 0.1f,   1.0f,    50.0f, TK::percent,           draw},
    {P::cutoffModSource,    "Cutoff_Mod_Source",      "Cutoff Mod Source",    "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource,         draw},
    {P::cutoffModDepth,     "Cutoff_Mod_Depth",       "Cutoff Mod Depth",     "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals,       draw},
    {P::resonanceModSource, "Resonance_Mod_Source",   "Resonance Mod Source", "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource,         draw},
    {P::resonanceModDepth,  "Resonance_Mod_Depth",    "Resonance Mod Depth",  "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals,       draw},
    {P::rateModSource,      "Rate_Mod_Source",        "Rate Mod Source",      "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource,         draw},
    {P::rateModDepth,       "Rate_Mod_Depth",         "Rate Mod Depth",       "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals,       draw},
    {P::bitsModSource,      "Bits_Mod_Source",        "Bits Mod Source",      "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource,         draw},
    {P::bitsModDepth,       "Bits_Mod_Depth",         "Bits Mod Depth",       "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals,       draw},
    {P::dryWetMixModSource, "Dry_Wet_Mix_Mod_Source", "Dry/Wet Mod Source",   "",      0.0f,     3.0f, 1.0f,   1.0f,     0.0f, TK::modSource,         keep},
    {P::dryWetMixModDepth,  "Dry_Wet_Mix_Mod_Depth",  "Dry/Wet Mod Depth",    "",      0.0f,     1.0f, 0.001f, 1.0f,     0.0f, TK::twoDecimals,       keep},
}};
// clang-format on

constexpr bool rowsAreInIndexOrder()
{
    // Compares each row's stored index with its position, so a swapped, missing or duplicated row
    // gives false.
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        if (parameterTable[i].index != static_cast<int>(i))
            return false;
    return true;
}
// Without this, a misplaced row would hand one parameter's range and id to another, as lookups go
// by position alone.
static_assert(rowsAreInIndexOrder(), "each row stands at its own index");
} // namespace detail

constexpr const std::array<ParameterInfo, numParameters>& parameterTable() noexcept
{
    return detail::parameterTable;
}

// The index must be from 0 to numParameters - 1; it is not checked at run time. In particular, the
// -1 that roundToIndex() returns for an unknown value must not be passed on.
constexpr const ParameterInfo& parameterInfo(int index) noexcept
{
    return detail::parameterTable[static_cast<std::size_t>(index)];
}

constexpr const char* parameterId(int index) noexcept
{
    return parameterInfo(index).id;
}

// ---------------------------------------------------------------------------------------------
// The two LFOs have the same four parameters, LFO 2's following LFO 1's.

constexpr int lfoParameterStride = ParameterIndex::lfo2Rate - ParameterIndex::lfo1Rate;

// The parameter of LFO `lfo` (0 or 1) that corresponds to LFO 1's `lfo1Index`.
constexpr int lfoParameter(int lfo, int lfo1Index) noexcept
{
    // The stride is 14 - 10 = 4, so LFO 1's sync at 12 maps to LFO 2's at 16, and `lfo` 0 returns
    // the index unchanged. Only indices from LFO 1's block give a meaningful result.
    return lfo1Index + lfo * lfoParameterStride;
}

// Compares just these four pairs, so a parameter added to both LFOs needs a line of its own here.
static_assert(lfoParameter(1, ParameterIndex::lfo1Rate) == ParameterIndex::lfo2Rate &&
                  lfoParameter(1, ParameterIndex::lfo1SyncedRate) == ParameterIndex::lfo2SyncedRate &&
                  lfoParameter(1, ParameterIndex::lfo1Sync) == ParameterIndex::lfo2Sync &&
                  lfoParameter(1, ParameterIndex::lfo1Wave) == ParameterIndex::lfo2Wave,
              "LFO 2's parameters mirror LFO 1's");

} // namespace lowmancer
