#pragma once

#include <algorithm>

namespace lowmancer
{

// One-pole, one-zero high-pass with its corner near 20 Hz.
struct DcBlockerState
{
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
    float coefficient = 0.0f;

    void reset(double sampleRate) noexcept
    {
        previousInput = previousOutput = 0.0f;
        // Below 126 Hz the pole would leave [0, 1) and, below 63 Hz, the unit circle: the output
        // would grow without bound. There the blocker becomes a plain difference (pole at 0).
        coefficient = std::max(0.0f, 1.0f - 126.0f / static_cast<float>(sampleRate));
    }

    float process(float a) noexcept
    {
        const float o = (a - previousInput) + coefficient * previousOutput;
        previousInput = a;
        previousOutput = o;
        return o;
    }
};

} // namespace lowmancer
