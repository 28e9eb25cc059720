#pragma once

#include "core/Enumerations.h"

#include <array>

namespace lowmancer
{

// One block's parameter values in real units, read once at the start of the block. Defaults are
// the parameters' defaults.
struct BlockParameters
{
    struct LfoSettings
    {
        float rate = 1.0f;       // Hz
        float syncedRate = 3.0f; // SyncedRate number
        float sync = 0.0f;       // switch
        float wave = 0.0f;       // LfoWaveform number
    };

    struct Modulation
    {
        float source = 0.0f; // ModSource number
        float depth = 0.0f;  // 0..1
    };

    float cutoff = 11000.0f;
    float resonance = 0.0f; // percent
    float filterType = 0.0f;
    float drive = 0.0f; // percent
    float distortionRouting = 0.0f;
    float rate = 0.0f;
    float bits = 16.0f;
    float lofiRouting = 0.0f;
    float amplitude = 0.0f;  // dB
    float dryWetMix = 100.0f; // percent
    std::array<LfoSettings, 2> lfo{};
    float lfosMix = 50.0f; // percent
    std::array<Modulation, numModTargets> modulation{};
};

} // namespace lowmancer
