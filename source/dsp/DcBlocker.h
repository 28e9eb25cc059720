/*
 * Removes a constant offset by passing input changes and a decaying share of the last output;
 * reset must precede process to set that share.
 */
#pragma once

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
        // At 48000 Hz: 1 - 0.002625 = 0.997375.
        coefficient = 1.0f - 126.0f / static_cast<float>(sampleRate);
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
