// The factory bank can be compared with the bypassed signal by ear: each preset keeps the level of
// what goes in, so switching it on neither jumps in loudness nor clips.

#include "plugin/LowmancerAudioProcessor.h"
#include "state/PresetLibrary.h"

#include "../../../tools/render/DemoSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace
{
// Pink noise (Paul Kellet's filter over white noise) at -18 dBFS RMS per channel, the usual
// 0 VU calibration level.
juce::AudioBuffer<float> pinkNoise(int samples)
{
    juce::AudioBuffer<float> noise(2, samples);
    // A fixed seed gives the same noise on every run, so a preset near the tolerance cannot pass
    // one time and fail the next.
    juce::Random random(18);
    for (int c = 0; c < 2; ++c)
    {
        // The filter state starts afresh for each channel while the generator runs on, so left and
        // right carry different noise.
        double b[7] = {};
        for (int i = 0; i < samples; ++i)
        {
            const double white = random.nextDouble() * 2.0 - 1.0;
            b[0] = 0.99886 * b[0] + white * 0.0555179;
            b[1] = 0.99332 * b[1] + white * 0.0750759;
            b[2] = 0.96900 * b[2] + white * 0.1538520;
            b[3] = 0.86650 * b[3] + white * 0.3104856;
            b[4] = 0.55000 * b[4] + white * 0.5329522;
            b[5] = -0.7616 * b[5] - white * 0.0168980;
            // b[6] is read before it is updated, so it contributes the previous white sample;
            // swapping these two lines would change the spectrum.
            const double pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + white * 0.5362;
            b[6] = white * 0.115926;
            noise.setSample(c, i, static_cast<float>(pink));
        }
        // The gain is the target over the measured level: -18 dB is about 0.126, so a channel
        // measuring 0.5 would be scaled by about 0.252.
        noise.applyGain(c, 0, samples,
                        juce::Decibels::decibelsToGain(-18.0f) / noise.getRMSLevel(c, 0, samples));
    }
    return noise;
}

// Runs a copy of the input through a fresh processor, so no filter or delay state leaks from one
// preset to the next. The preset is loaded before prepareToPlay(), and the input stays untouched
// for the next render.
juce::AudioBuffer<float> render(const juce::File& preset, const juce::AudioBuffer<float>& input,
                                std::optional<float> amplitude = std::nullopt)
{
    lowmancer::LowmancerAudioProcessor processor;
    auto& state = processor.getParameterState();
    EXPECT_TRUE(lowmancer::presets::loadPreset(preset, state).wasOk());
    if (amplitude.has_value())
        state.getParameter("Amplitude")
            ->setValueNotifyingHost(state.getParameter("Amplitude")->convertTo0to1(*amplitude));
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> output(input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        // The block refers to the samples of `output` and copies nothing, so processing it writes
        // the result in place. The minimum shortens the last block when the length is not a
        // multiple of 512.
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, start,
                                       std::min(512, output.getNumSamples() - start));
        processor.processBlock(block, midi);
    }
    return output;
}

// RMS over both channels in dB, from `from` on (after the parameters' first ramps).
float rmsDecibels(const juce::AudioBuffer<float>& b, int from)
{
    double sum = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < b.getNumSamples(); ++i)
            sum += static_cast<double>(b.getSample(c, i)) * b.getSample(c, i);
    // The sum covers two channels, hence the mean over twice the number of frames. `from` must lie
    // below the buffer's length, or the divisor would be zero or negative.
    return juce::Decibels::gainToDecibels(
        static_cast<float>(std::sqrt(sum / (2.0 * (b.getNumSamples() - from)))));
}

// Half a second at the 48 kHz used here.
constexpr int settled = 24000;

juce::Array<juce::File> factoryPresets()
{
    return juce::File(LOWMANCER_SOURCE_DIR "/resources/presets")
        .findChildFiles(juce::File::findFiles, false, "*.lmp");
}
} // namespace

TEST(FactoryBank, EveryPresetKeepsTheLevelOfWhatGoesIn)
{
    // Band-passes leave out the low end that carries the kick-and-bass demo signal's energy.
    const std::map<juce::String, const char*> quieterOnTheDemo{{"Telephone_Line", "a narrow band-pass"},
                                                               {"Radio_Static", "a narrow band-pass"}};

    const auto presets = factoryPresets();
    // Pins the size of the bank: with a wrong folder the list would be empty and the loop below
    // would pass without testing anything.
    ASSERT_EQ(presets.size(), 13);
    const auto noise = pinkNoise(48000 * 8);
    const auto demo = makeDemoSignal(48000.0);
    EXPECT_NEAR(juce::Decibels::gainToDecibels(demo.getMagnitude(0, demo.getNumSamples())), -1.0f, 0.01f);
    // The inputs are measured over the same stretch as the outputs. The noise has its -18 dB over
    // the whole buffer, so the part after `settled` may differ slightly.
    const float noiseIn = rmsDecibels(noise, settled), demoIn = rmsDecibels(demo, settled);

    for (const auto& preset : presets)
    {
        const auto name = preset.getFileNameWithoutExtension();
        const auto demoOut = render(preset, demo);
        // Decibels subtract to a ratio: -18 in and -17 out is a change of +1 dB, within the 1.5
        // allowed.
        const float noiseChange = rmsDecibels(render(preset, noise), settled) - noiseIn;
        const float demoChange = rmsDecibels(demoOut, settled) - demoIn;
        // Unlike the RMS, the peak is taken from the first sample on, so clipping during the
        // opening ramps counts too. The demo peaks at -1 dBFS, which leaves a preset 1 dB of
        // headroom.
        const float demoPeak =
            juce::Decibels::gainToDecibels(demoOut.getMagnitude(0, demoOut.getNumSamples()));
        SCOPED_TRACE(name + ": pink noise " + juce::String(noiseChange, 2) + " dB, demo " +
                     juce::String(demoChange, 2) + " dB, peak " + juce::String(demoPeak, 2) + " dBFS");

        EXPECT_NEAR(noiseChange, 0.0f, 1.5f) << "on pink noise at -18 dBFS RMS";
        EXPECT_LE(demoPeak, 0.0f) << "a peak above full scale on the demo signal";
        // Presets in the map need only come out quieter; the others must stay within 4 dB, a wider
        // margin than the one on noise.
        if (quieterOnTheDemo.count(name) == 0)
            EXPECT_NEAR(demoChange, 0.0f, 4.0f) << "on the demo signal";
        else
            EXPECT_LT(demoChange, 0.0f) << quieterOnTheDemo.at(name) << " makes it quieter, never louder";
    }
}
