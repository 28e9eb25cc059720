/*
 * Synthesises a two-channel drum and bass loop, two bars at 174 BPM plus half a second of tail,
 * and scales its peak to -1 dBFS. Each voice adds into one shared buffer, so sounds may overlap,
 * and stops at the buffer's end. The noise hits draw in turn from one generator with a fixed seed,
 * so reordering them changes the noise.
 */
#include "DemoSignal.h"

#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

void addKick(juce::AudioBuffer<float>& b, int start, double sampleRate)
{
    const int length = static_cast<int>(0.35 * sampleRate);
    double phase = 0.0;
    for (int i = 0; i < length && start + i < b.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        // The pitch falls from 155 Hz towards 45 Hz, reaching about 50.5 Hz after 0.1 s. Phase is
        // summed per sample because the frequency keeps changing.
        const double frequency = 45.0 + 110.0 * std::exp(-t * 30.0);
        phase += 2.0 * pi * frequency / sampleRate;
        const auto v = static_cast<float>(0.9 * std::sin(phase) * std::exp(-t * 9.0));
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.addSample(c, start + i, v);
    }
}

void addNoiseHit(juce::AudioBuffer<float>& b, int start, double sampleRate, double seconds, double decay,
                 float level, float brightness, juce::Random& random)
{
    const int length = static_cast<int>(seconds * sampleRate);
    // The shaping below amounts to noise - brightness * previous, so a brightness of 0.9 leaves a
    // tenth of the lowest frequencies and 0.3 leaves 0.7.
    float previous = 0.0f;
    for (int i = 0; i < length && start + i < b.getNumSamples(); ++i)
    {
        const double t = i / sampleRate;
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        // A first-difference tilts the noise towards the top for hats.
        const float shaped = brightness * (noise - previous) + (1.0f - brightness) * noise;
        previous = noise;
        const auto envelope = static_cast<float>(std::exp(-t * decay));
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.addSample(c, start + i, level * shaped * envelope * (c == 0 ? 1.0f : 0.85f));
    }
}

void addBassNote(juce::AudioBuffer<float>& b, int start, int length, double frequency, double sampleRate)
{
    double phase = 0.0;
    for (int i = 0; i < length && start + i < b.getNumSamples(); ++i)
    {
        phase += frequency / sampleRate;
        // Phase counts cycles, and wrapping it into 0 to 1 makes the saw run from -1 to 1.
        phase -= std::floor(phase);
        const double saw = 2.0 * phase - 1.0;
        // The 5 ms ramp avoids a click, since the saw starts near -1.
        const double envelope = std::min(1.0, i / (0.005 * sampleRate)) * std::exp(-(i / sampleRate) * 2.5);
        const auto v = static_cast<float>(0.35 * saw * envelope);
        for (int c = 0; c < b.getNumChannels(); ++c)
            b.addSample(c, start + i, v);
    }
}
} // namespace

juce::AudioBuffer<float> makeDemoSignal(double sampleRate)
{
    constexpr double bpm = 174.0;
    // Kept fractional, about 4137.93 samples at 48 kHz; at() truncates only after multiplying, so
    // rounding does not build up across steps.
    const double sixteenth = 60.0 / bpm / 4.0 * sampleRate;
    const int bars = 2;
    juce::AudioBuffer<float> b(2, static_cast<int>(bars * 16 * sixteenth + sampleRate * 0.5));
    b.clear();
    juce::Random random(174);

    const auto at = [&](int step) { return static_cast<int>(step * sixteenth); };
    for (int bar = 0; bar < bars; ++bar)
    {
        const int o = bar * 16;
        for (const int step : {0, 10})
            addKick(b, at(o + step), sampleRate);
        for (const int step : {4, 12})
            addNoiseHit(b, at(o + step), sampleRate, 0.2, 18.0, 0.5f, 0.3f, random);
        for (int step = 0; step < 16; step += 2)
            addNoiseHit(b, at(o + step + 1), sampleRate, 0.05, 70.0, 0.18f, 0.9f, random);

        const double notes[] = {41.2, 41.2, 49.0, 36.7};
        // Notes start every four steps but last three, leaving a gap of one sixteenth.
        for (int k = 0; k < 4; ++k)
            addBassNote(b, at(o + 4 * k), at(3), notes[k], sampleRate);
    }

    // Peaks at -1 dBFS: room for a 16-bit file or a player, and a fair level to compare against.
    const float peak = b.getMagnitude(0, b.getNumSamples());
    // A silent buffer would otherwise cause a division by zero.
    if (peak > 0.0f)
        b.applyGain(juce::Decibels::decibelsToGain(-1.0f) / peak);
    return b;
}
