#pragma once

#include "model/Enumerations.h"

#include <cmath>

// Sample-rate reduction (hold) and amplitude quantising (crush), combined by the lo-fi routing.

namespace lowmancer
{

struct SampleHoldState
{
    int counter = 0; // position in the hold period; 0 captures the next sample
    float held = 0.0f;

    void reset() noexcept
    {
        counter = 0;
        held = 0.0f;
    }
};

// Captures a sample every holdFactor + 1 samples. The factor is compared at every sample, so
// modulating it shortens or stretches the current period at once.
inline float hold(SampleHoldState& state, float y, int holdFactor) noexcept
{
    if (holdFactor == 0)
        return y;
    if (state.counter == 0)
        state.held = y;
    const float result = state.held;
    if (++state.counter > holdFactor)
        state.counter = 0;
    return result;
}

// Staircase with steps of 1 / (2 levels), offset by a quarter step; 16 levels or more is off.
inline float crush(float v, int levels) noexcept
{
    if (levels >= 16 || v == 0.0f)
        return v;
    const float inv = 1.0f / static_cast<float>(levels);
    const float p = static_cast<float>(levels) * v;
    float lo = std::floor(p + 0.5f);
    lo = static_cast<float>(static_cast<double>(lo) - 0.5);
    const float hi = std::ceil(p);
    return (lo * inv + hi * inv) * 0.5f;
}

inline float processLofi(SampleHoldState& state, float y, int holdFactor, int levels,
                         LofiRouting routing) noexcept
{
    switch (routing)
    {
    case LofiRouting::chain:
        return crush(hold(state, y, holdFactor), levels);
    case LofiRouting::mix:
    {
        const float crushed = crush(y, levels);
        return 0.5f * (crushed + hold(state, y, holdFactor));
    }
    case LofiRouting::ring:
    {
        const float crushed = crush(y, levels);
        return crushed * hold(state, y, holdFactor);
    }
    }
    return y;
}

} // namespace lowmancer
