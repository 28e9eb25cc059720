// Prints one digest per setting of the signal chain's output: the same program built for two
// processors must print the same lines. The input is made with integer and float arithmetic only
// (no library functions), so it is the same everywhere.

#include "dsp/SignalChain.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

namespace
{
using namespace lowmancer;
namespace P = ParameterIndex;

// Runs each entry of a settings table through its own fresh signal chain and reduces the output to
// one hash. For an entry, digestOf() builds the input at the entry's sample rate, applies its
// changes to a default parameter block, then processes the audio in place, block by block. The
// samples are hashed only after the last block. No chain state passes from one setting to the
// next, so a digest does not depend on the order of the table.
struct Setting
{
    const char* name;
    double sampleRate;
    int blockSize;
    std::function<void(BlockParameters&)> set;
};

// Source and depth sit in separate slots of the block, both found from the target, so a second
// route to the same target replaces the first.
void route(BlockParameters& p, ModTarget target, ModSource source, float depth)
{
    p[modSourceIndex(target)] = static_cast<float>(source);
    p[modDepthIndex(target)] = depth;
}

// Two seconds of stereo: a sawtooth bass, a noise burst every quarter second decaying over it,
// and a square an octave up on the right, near full scale.
juce::AudioBuffer<float> makeInput(double sampleRate)
{
    const int length = static_cast<int>(2.0 * sampleRate);
    juce::AudioBuffer<float> audio(2, length);
    std::uint32_t noise = 12345u;
    // Truncated to whole samples: at 22050 Hz a burst starts every 5512 samples, not 5512.5.
    const int burst = static_cast<int>(sampleRate / 4.0);
    const float sawStep = static_cast<float>(2.0 * 55.0 / sampleRate);
    float saw = -1.0f, decay = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        // Unsigned arithmetic wraps modulo 2^32 on every platform, which keeps the sequence
        // identical.
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; the scaling maps them to -1 up to just below 1.
        const float white = static_cast<float>(noise >> 8) * (2.0f / 16777216.0f) - 1.0f;
        // Sample 0 also starts a burst, so the initial decay of 0 is never heard. The factor
        // applies per sample, so a burst fades sooner in time at higher rates.
        decay = i % burst == 0 ? 1.0f : decay * 0.9995f;
        saw += sawStep;
        if (saw >= 1.0f)
            saw -= 2.0f;
        const float square = saw < 0.0f ? 0.25f : -0.25f;
        // The peak stays within 0.5 + 0.45 = 0.95.
        audio.setSample(0, i, 0.5f * saw + 0.45f * decay * white);
        audio.setSample(1, i, 0.4f * saw + square + 0.3f * decay * white);
    }
    return audio;
}

std::uint64_t digestOf(const Setting& s)
{
    auto audio = makeInput(s.sampleRate);
    BlockParameters p;
    s.set(p);
    SignalChain chain;
    chain.prepare(s.sampleRate, s.blockSize);
    // Following the song from its start: the random waveforms then draw from fixed tables.
    chain.setLfosFollowSong(true);
    constexpr double bpm = 120.0;
    chain.updateTempo(bpm);
    const int length = audio.getNumSamples();
    for (int start = 0; start < length; start += s.blockSize)
    {
        // The last block may be shorter: 88200 samples in blocks of 512 leave 136 for the end.
        const int n = std::min(s.blockSize, length - start);
        chain.setParameters(p);
        // Taken from the sample position rather than summed up, so no rounding error builds up. At
        // 44100 Hz, sample 22050 is 0.5 s, which is beat 1 at 120 bpm.
        const double seconds = start / s.sampleRate;
        chain.placeLfosInSong({seconds * bpm / 60.0});
        float* channels[2] = {audio.getWritePointer(0, start), audio.getWritePointer(1, start)};
        chain.process(channels, 2, n);
    }
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a over the samples' bytes
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i)
        {
            // Hashing the bit pattern makes even a last-bit difference, or -0 against +0, change
            // the digest.
            std::uint32_t bits;
            const float v = audio.getSample(c, i);
            std::memcpy(&bits, &v, sizeof bits);
            // Shifting takes the low byte first whatever the processor's byte order; hashing the
            // memory directly would not.
            for (int b = 0; b < 4; ++b)
                hash = (hash ^ ((bits >> (8 * b)) & 0xffu)) * 1099511628211ull;
        }
    return hash;
}
} // namespace

int main()
{
    // Each function changes only what it names and leaves the rest at its default. Block sizes run
    // from 1 to 4096; 37 does not divide the 192000 samples at 96 kHz, so that run ends on a block
    // of 7.
    const Setting settings[] = {
        {"defaults", 44100.0, 512, [](BlockParameters&) {}},
        {"resonant-bandpass-swept", 48000.0, 256,
         [](BlockParameters& p)
         {
             p[P::filterType] = static_cast<float>(FilterType::bandpass);
             p[P::resonance] = 90.0f;
             p[P::drive] = 60.0f;
             route(p, ModTarget::cutoff, ModSource::lfo1, 0.7f);
         }},
        {"every-target-modulated-96k", 96000.0, 37,
         [](BlockParameters& p)
         {
             p[P::resonance] = 40.0f;
             p[lfoParameter(0, P::lfo1Wave)] = static_cast<float>(LfoWaveform::smoothRandom);
             p[lfoParameter(1, P::lfo1Wave)] = static_cast<float>(LfoWaveform::random);
             p[lfoParameter(1, P::lfo1Sync)] = 1.0f;
             p[lfoParameter(1, P::lfo1SyncedRate)] = 9.0f;
             route(p, ModTarget::cutoff, ModSource::lfo1, 1.0f);
             route(p, ModTarget::resonance, ModSource::lfoMix, 1.0f);
             route(p, ModTarget::rate, ModSource::lfo2, 0.5f);
             route(p, ModTarget::bits, ModSource::lfo1, 0.8f);
             route(p, ModTarget::dryWet, ModSource::lfoMix, 0.6f);
         }},
        {"post-filter-notch-ring", 44100.0, 1,
         [](BlockParameters& p)
         {
             p[P::filterType] = static_cast<float>(FilterType::notch);
             p[P::distortionRouting] = static_cast<float>(DistortionRouting::postFilter);
             p[P::drive] = 100.0f;
             p[P::rate] = 12.0f;
             p[P::bits] = 6.0f;
             p[P::lofiRouting] = static_cast<float>(LofiRouting::ring);
             p[P::dryWetMix] = 70.0f;
         }},
        {"highpass-mix-quiet-22k", 22050.0, 4096,
         [](BlockParameters& p)
         {
             p[P::filterType] = static_cast<float>(FilterType::highpass);
             // Above half of this setting's sample rate, which is 11025.
             p[P::cutoff] = 18000.0f;
             p[P::lofiRouting] = static_cast<float>(LofiRouting::mix);
             p[P::rate] = 3.0f;
             p[P::amplitude] = -12.0f;
         }},
    };
    for (const auto& s : settings)
        std::printf("%s %016llx\n", s.name, static_cast<unsigned long long>(digestOf(s)));
    // Nothing is compared here: the exit code is 0 whatever the digests, and the caller has to
    // compare the lines.
    return 0;
}
