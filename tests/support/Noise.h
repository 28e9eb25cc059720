#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace testing_support
{
// Repeatable white noise at ±0.8, for tests that need a signal in every band.
inline juce::AudioBuffer<float> noise(int channels, int samples, juce::int64 seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, random.nextFloat() * 1.6f - 0.8f);
    return buffer;
}
} // namespace testing_support
