// Hours of a session compressed into a configurable run of the real processor: random automation
// of every parameter, random block sizes (also longer than announced), new sample rates and block
// sizes now and then, tempo jumps and a missing play head, and input that mixes silence,
// full-scale noise, DC, denormals, NaN, infinities and absurdly large samples.
//
//   LOWMANCER_SOAK_SECONDS=600 build/tests/lowmancer_soak     (default: 30 s)
//   LOWMANCER_SOAK_SEED=1234 ...                               (default: from the clock)

#include "plugin/LowmancerAudioProcessor.h"

#include "../support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace
{
constexpr int longestBlock = 16384;

// The bound on the wet signal, from the gain structure: the sine shaper limits the signal to +-1,
// either before or after the filter. The filter's band-pass node is limited by tanh; for a steady
// setting its low- and high-pass outputs stay within 2.4 (any input within +-1, any cutoff and
// resonance, any sample rate). Cutoff and resonance moved at audio rate can pump the integrators
// further (about 6 seen at the filter, 23 at the output, at 29.4 kHz with the cutoff at its top,
// where the integrator gain g = tan(pi fc / fs) reaches 32). Lo-fi never enlarges a sample beyond
// one crush step, amplitude is at most +6 dB (x2) and the DC blocker's impulse response sums to 2
// in magnitude; the mix gains are at most 1 each. |out| <= |in| + 2 x 2 x 2g, with g <= 32, is
// far above anything a working filter gives and far below what a runaway state reaches.
constexpr float wetBound = 256.0f;
// Finite samples far beyond any audio level (1e30) are processed as they always were: the filter
// may then hold a large, finite state that takes a while to decay (and shows when the routing puts
// the filter after the shaper), so from such a sample until the next prepareToPlay only
// finiteness is checked.
constexpr float audioLevel = 1000.0f;

class SoakPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (!bpm.has_value())
            return {};
        PositionInfo info;
        info.setBpm(*bpm);
        return info;
    }

    std::optional<double> bpm;
};

double secondsToRun()
{
    if (const char* text = std::getenv("LOWMANCER_SOAK_SECONDS"))
        return std::max(0.1, std::atof(text));
    return 30.0;
}

juce::int64 seed()
{
    if (const char* text = std::getenv("LOWMANCER_SOAK_SEED"))
        return std::atoll(text);
    return juce::Time::currentTimeMillis();
}

class Soak
{
public:
    explicit Soak(juce::int64 seedValue)
        : random(seedValue)
        , input(2, longestBlock)
        , output(2, longestBlock)
    {
        processor.setPlayHead(&playHead);
        prepare();
    }

    void prepare()
    {
        sampleRate = 8000.0 + random.nextDouble() * (384000.0 - 8000.0);
        if (random.nextInt(4) == 0)
            sampleRate =
                std::array{8000.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0}[static_cast<std::size_t>(
                    random.nextInt(6))];
        announcedBlock = 1 + random.nextInt(8192);
        processor.prepareToPlay(sampleRate, announcedBlock);
        beyondAudioLevel = false;
    }

    void automate()
    {
        auto& parameters = processor.getParameters();
        const int changes = random.nextInt(6);
        for (int k = 0; k < changes; ++k)
        {
            auto* p = parameters[random.nextInt(parameters.size())];
            const int kind = random.nextInt(5);
            p->setValueNotifyingHost(kind == 0 ? 0.0f : kind == 1 ? 1.0f : random.nextFloat());
        }
    }

    void moveTempo()
    {
        switch (random.nextInt(8))
        {
        case 0:
            processor.setPlayHead(random.nextBool() ? nullptr : &playHead);
            break;
        case 1:
            playHead.bpm.reset();
            break;
        case 2:
        {
            constexpr double odd[] = {0.0,
                                      -120.0,
                                      1e-3,
                                      1e9,
                                      std::numeric_limits<double>::infinity(),
                                      std::numeric_limits<double>::quiet_NaN()};
            playHead.bpm = odd[random.nextInt(6)];
            break;
        }
        default:
            playHead.bpm = 20.0 + random.nextDouble() * 280.0;
        }
    }

    void fillInput(int n)
    {
        for (int c = 0; c < 2; ++c)
        {
            float* x = input.getWritePointer(c);
            const int kind = random.nextInt(6);
            const float dc = random.nextBool() ? 1.0f : -0.5f;
            for (int i = 0; i < n; ++i)
            {
                switch (kind)
                {
                case 0:
                    x[i] = 0.0f;
                    break;
                case 1:
                    x[i] = random.nextFloat() * 2.0f - 1.0f;
                    break;
                case 2:
                    x[i] = dc;
                    break;
                case 3:
                    x[i] = (random.nextFloat() - 0.5f) * 1e-37f;
                    break;
                case 4:
                    x[i] = std::sin(0.05f * static_cast<float>(i)) * 0.7f;
                    break;
                default:
                    x[i] = random.nextInt(3) == 0 ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
                }
            }
            if (random.nextInt(10) == 0)
            {
                constexpr float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         1e30f,
                                         -1e30f,
                                         std::numeric_limits<float>::max()};
                for (int k = random.nextInt(4); k >= 0; --k)
                    x[random.nextInt(n)] = bad[random.nextInt(6)];
            }
        }
    }

    // One block: returns false after reporting a fault.
    bool step()
    {
        if (random.nextInt(300) == 0)
            prepare();
        if (random.nextInt(20) == 0)
            moveTempo();
        automate();

        const int n = random.nextInt(10) == 0 ? 1 + random.nextInt(std::min(2 * announcedBlock, longestBlock))
                                              : 1 + random.nextInt(announcedBlock);
        fillInput(n);
        for (int c = 0; c < 2; ++c)
            output.copyFrom(c, 0, input, c, 0, n);
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), 2, n);

        std::size_t allocations = 0;
        {
            const testing_support::ScopedAllocationCount count;
            processor.processBlock(block, midi);
            allocations = count.count();
        }
        if (allocations != 0)
        {
            ADD_FAILURE() << allocations << " allocations in a block of " << n << " at " << sampleRate
                          << " Hz";
            return false;
        }

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float in = input.getSample(c, i);
                const float out = output.getSample(c, i);
                const float dry = std::isfinite(in) ? std::abs(in) : 0.0f;
                beyondAudioLevel = beyondAudioLevel || dry > audioLevel;
                if (!beyondAudioLevel)
                    largestWet = std::max(largestWet, std::abs(out) - dry);
                if (!std::isfinite(out) || (!beyondAudioLevel && std::abs(out) > dry + wetBound))
                {
                    ADD_FAILURE() << "output " << out << " for input " << in << " (channel " << c
                                  << ", sample " << i << " of " << n << ", " << sampleRate << " Hz)";
                    return false;
                }
            }
        ++blocks;
        samples += n;
        return true;
    }

    // Saves the state now and restores it into a second instance: the same parameter values.
    bool stateRoundTrip()
    {
        juce::MemoryBlock state;
        processor.getStateInformation(state);
        restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        const auto& a = processor.getParameters();
        const auto& b = restored.getParameters();
        for (int i = 0; i < a.size(); ++i)
            if (a[i]->getValue() != b[i]->getValue())
            {
                ADD_FAILURE() << a[i]->getName(100) << ": " << a[i]->getValue() << " restored as "
                              << b[i]->getValue();
                return false;
            }
        return true;
    }

    juce::Random random;
    lowmancer::LowmancerAudioProcessor processor, restored;
    SoakPlayHead playHead;
    juce::AudioBuffer<float> input, output;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int announcedBlock = 512;
    long long blocks = 0, samples = 0;
    float largestWet = 0.0f;
    bool beyondAudioLevel = false;
};
} // namespace

TEST(Soak, RandomSessionStaysFiniteBoundedAllocationFreeAndRestorable)
{
    const auto seedValue = seed();
    const double seconds = secondsToRun();
    std::cout << "soak: seed " << seedValue << ", " << seconds << " s" << std::endl;
    Soak soak(seedValue);
    SCOPED_TRACE("LOWMANCER_SOAK_SEED=" + std::to_string(seedValue));

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (!soak.step())
            break;
        if (soak.random.nextInt(200) == 0 && !soak.stateRoundTrip())
            break;
    }
    std::cout << "soak: " << soak.blocks << " blocks, " << soak.samples << " samples in " << seconds
              << " s (seed " << seedValue << "); largest |out| - |in|: " << soak.largestWet << "\n";
    EXPECT_GT(soak.blocks, 100);
}
