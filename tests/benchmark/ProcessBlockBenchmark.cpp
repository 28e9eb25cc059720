// Speed of processBlock against the floor that any bit-exact implementation pays: the double
// sine of the shaper and the double tanh of the filter per channel, plus the tangent of the
// filter coefficients once per frame when the cutoff moves.

#include "dsp/Filter.h"
#include "dsp/SignalChain.h"
#include "plugin/LowmancerAudioProcessor.h"
#include "state/PluginState.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <map>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

juce::AudioBuffer<float> testInput(int length = blockSize)
{
    juce::Random random(42);
    juce::AudioBuffer<float> buffer(2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample(c, i, random.nextFloat() * 1.6f - 0.8f);
    return buffer;
}

std::unique_ptr<lowmancer::LowmancerAudioProcessor>
makeProcessor(std::initializer_list<std::pair<const char*, float>> settings, double rate = sampleRate,
              int maximumBlockSize = blockSize)
{
    auto processor = std::make_unique<lowmancer::LowmancerAudioProcessor>();
    lowmancer::replaceParameterState(processor->getParameterState(), lowmancer::createDefaultStateTree());
    for (const auto& [id, value] : settings)
    {
        auto* p = processor->getParameterState().getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(value));
    }
    processor->prepareToPlay(rate, maximumBlockSize);
    return processor;
}

void runProcessor(benchmark::State& state, lowmancer::LowmancerAudioProcessor& processor,
                  int length = blockSize)
{
    const auto input = testInput(length);
    juce::AudioBuffer<float> buffer(2, length);
    juce::MidiBuffer midi;
    // Past the first ramps (60 ms), as in a running session.
    const int warmUpBlocks = static_cast<int>(0.1 * processor.getSampleRate()) / length + 1;
    for (int i = 0; i < warmUpBlocks; ++i)
    {
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);
    }
    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * length);
}

void BM_ProcessBlock_Default(benchmark::State& state)
{
    auto processor = makeProcessor({});
    runProcessor(state, *processor);
}

// Hosts run 16- to 64-sample blocks for live playing: the cost per frame should stay close to
// that of long blocks.
void BM_ProcessBlock_Default_Block(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    auto processor = makeProcessor({}, sampleRate, length);
    runProcessor(state, *processor, length);
}

// Cost per stereo frame should not grow with the sample rate.
void BM_ProcessBlock_Default_96k(benchmark::State& state)
{
    auto processor = makeProcessor({}, 96000.0);
    runProcessor(state, *processor);
}

void BM_ProcessBlock_Default_192k(benchmark::State& state)
{
    auto processor = makeProcessor({}, 192000.0);
    runProcessor(state, *processor);
}

void BM_ProcessBlock_Modulated(benchmark::State& state)
{
    auto processor = makeProcessor({{"LFO_1_Wave", 0.0f},
                                    {"LFO_1_Rate", 5.0f},
                                    {"Cutoff_Mod_Source", 1.0f},
                                    {"Cutoff_Mod_Depth", 0.5f},
                                    {"Resonance_Mod_Source", 1.0f},
                                    {"Resonance_Mod_Depth", 0.5f},
                                    {"LFO_2_Wave", 4.0f},
                                    {"LFO_2_Rate", 3.0f},
                                    {"Bits_Mod_Source", 2.0f},
                                    {"Bits_Mod_Depth", 0.5f},
                                    {"Drive", 50.0f},
                                    {"Rate", 4.0f},
                                    {"Bits", 8.0f},
                                    {"LoFi_Routing", 1.0f},
                                    {"Dry_Wet_Mix", 70.0f}});
    runProcessor(state, *processor);
}

// The unavoidable transcendental calls per stereo frame on varying inputs: the shaper's sine of
// the driven input, the band-pass node's tanh, and with a moving cutoff the coefficients' tangent.
// The sine sees the same arguments as in the scenario it is the floor of: the library's sine
// costs more past pi/4, which a drive gain of 8 reaches.
template <bool withTangent>
void floorLoop(benchmark::State& state, float driveGain)
{
    const auto input = testInput();
    juce::AudioBuffer<float> buffer(2, blockSize);
    double cutoff = 1000.0;
    for (auto _ : state)
    {
        buffer.makeCopyOf(input, true);
        float* left = buffer.getWritePointer(0);
        float* right = buffer.getWritePointer(1);
        for (int i = 0; i < blockSize; ++i)
        {
            if constexpr (withTangent)
            {
                cutoff = cutoff > 17000.0 ? 1000.0 : cutoff + 3.0;
                benchmark::DoNotOptimize(
                    static_cast<float>(std::tan(cutoff * 6.283185307179586 / sampleRate / 2.0)));
            }
            const float l = static_cast<float>(std::sin(static_cast<double>(driveGain * left[i])));
            const float r = static_cast<float>(std::sin(static_cast<double>(driveGain * right[i])));
            left[i] = static_cast<float>(std::tanh(static_cast<double>(1.04f * l)));
            right[i] = static_cast<float>(std::tanh(static_cast<double>(1.04f * r)));
        }
        benchmark::DoNotOptimize(left);
        benchmark::DoNotOptimize(right);
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

// Drive gains of the two scenarios: 0 % gives 1, 50 % gives 8.
void BM_Floor_Static(benchmark::State& state)
{
    floorLoop<false>(state, 1.0f);
}

void BM_Floor_Modulated(benchmark::State& state)
{
    floorLoop<true>(state, 8.0f);
}

// What no implementation of this filter gets below: each channel's filter state runs through the
// band-pass node's tanh from one sample to the next. Two channels' chains, side by side, at the
// default settings' coefficients.
void BM_LatencyChain(benchmark::State& state)
{
    using namespace lowmancer;
    const auto input = testInput();
    const auto c = computeFilterCoefficients(11000.0f, 0.0f, 1.0 / sampleRate);
    FilterState left, right;
    left.reset();
    right.reset();
    const float* inLeft = input.getReadPointer(0);
    const float* inRight = input.getReadPointer(1);
    // Both channels side by side, as the signal chain runs them.
    auto both = StereoFilterState::of(left, right);
    for (auto _ : state)
    {
        auto sum = Float2(0.0f);
        for (int i = 0; i < blockSize; ++i)
            sum = sum + runFilter(both, c, Float2::of(inLeft[i], inRight[i])).lowpass;
        benchmark::DoNotOptimize(sum.left());
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

// The signal chain alone, compiled for each instruction set (argument 0: the baseline, 1: AVX2,
// 2: AVX-512, where the processor has it): the same scenarios as the processBlock benchmarks.
void runChain(benchmark::State& state, const lowmancer::BlockParameters& p, int instructionSet = -1,
              int numChannels = 2)
{
    using Set = lowmancer::SignalChain::InstructionSet;
    const auto set = static_cast<Set>(instructionSet >= 0 ? instructionSet : state.range(0));
    if (!lowmancer::SignalChain::available(set))
    {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    lowmancer::SignalChain chain;
    chain.setInstructionSet(set);
    chain.prepare(sampleRate, blockSize);
    const auto input = testInput();
    juce::AudioBuffer<float> buffer(2, blockSize);
    const auto once = [&]
    {
        buffer.makeCopyOf(input, true);
        chain.setParameters(p);
        chain.process(buffer.getArrayOfWritePointers(), numChannels, blockSize);
    };
    for (int i = 0; i < static_cast<int>(0.1 * sampleRate) / blockSize + 1; ++i)
        once();
    for (auto _ : state)
    {
        once();
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

void BM_SignalChain_Default(benchmark::State& state)
{
    runChain(state, {});
}

void BM_SignalChain_Modulated(benchmark::State& state)
{
    using namespace lowmancer;
    namespace P = ParameterIndex;
    BlockParameters p;
    p[P::lfo1Rate] = 5.0f;
    p[modSourceIndex(ModTarget::cutoff)] = 1.0f;
    p[modDepthIndex(ModTarget::cutoff)] = 0.5f;
    p[modSourceIndex(ModTarget::resonance)] = 1.0f;
    p[modDepthIndex(ModTarget::resonance)] = 0.5f;
    p[P::lfo2Wave] = 4.0f;
    p[P::lfo2Rate] = 3.0f;
    p[modSourceIndex(ModTarget::bits)] = 2.0f;
    p[modDepthIndex(ModTarget::bits)] = 0.5f;
    p[P::drive] = 50.0f;
    p[P::rate] = 4.0f;
    p[P::bits] = 8.0f;
    p[P::lofiRouting] = 1.0f;
    p[P::dryWetMix] = 70.0f;
    runChain(state, p);
}

// Each filter type (argument 0: low-pass to 3: notch), steady (second argument 0) or modulated
// (1), with the newest instruction set.
void BM_SignalChain_FilterType(benchmark::State& state)
{
    using namespace lowmancer;
    namespace P = ParameterIndex;
    BlockParameters p;
    p[P::filterType] = static_cast<float>(state.range(0));
    p[P::resonance] = 60.0f;
    if (state.range(1) != 0)
    {
        p[modSourceIndex(ModTarget::cutoff)] = 1.0f;
        p[modDepthIndex(ModTarget::cutoff)] = 0.5f;
    }
    state.SetLabel(filterTypeTexts[static_cast<std::size_t>(state.range(0))]);
    runChain(state, p, static_cast<int>(SignalChain::newestAvailable()));
}

// A mono signal, steady (argument 0) or modulated (1), with the newest instruction set.
void BM_SignalChain_Mono(benchmark::State& state)
{
    using namespace lowmancer;
    BlockParameters p;
    if (state.range(0) != 0)
    {
        p[modSourceIndex(ModTarget::cutoff)] = 1.0f;
        p[modDepthIndex(ModTarget::cutoff)] = 0.5f;
    }
    runChain(state, p, static_cast<int>(SignalChain::newestAvailable()), 1);
}

BENCHMARK(BM_ProcessBlock_Default);
BENCHMARK(BM_ProcessBlock_Modulated);
BENCHMARK(BM_Floor_Static);
BENCHMARK(BM_Floor_Modulated);
BENCHMARK(BM_LatencyChain);
BENCHMARK(BM_ProcessBlock_Default_96k);
BENCHMARK(BM_ProcessBlock_Default_192k);
BENCHMARK(BM_ProcessBlock_Default_Block)->Arg(16)->Arg(32)->Arg(64);
BENCHMARK(BM_SignalChain_Default)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_SignalChain_Modulated)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_SignalChain_FilterType)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_SignalChain_Mono)->Arg(0)->Arg(1);

// Prints, after the usual table, each processBlock benchmark as a multiple of its floor, from the
// fastest repetition of each (the least disturbed by whatever else the machine is doing).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            {
                const auto& n = run.run_name;
                const auto name = n.function_name + (n.args.empty() ? "" : "/" + n.args);
                const double t = run.GetAdjustedRealTime();
                const auto found = timePerIteration.find(name);
                if (found == timePerIteration.end() || t < found->second)
                    timePerIteration[name] = t;
            }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        ratio("BM_ProcessBlock_Default", "BM_Floor_Static", 0.6);
        ratio("BM_ProcessBlock_Modulated", "BM_Floor_Modulated", 0.7);
        ratio("BM_ProcessBlock_Default", "BM_LatencyChain", 1.5);
        for (const auto& [name, t] : timePerIteration)
            GetOutputStream() << name << ": " << std::fixed << std::setprecision(1) << t / framesOf(name)
                              << " ns per stereo frame\n";
    }

private:
    // The block length of a benchmark: its argument where it names one.
    static double framesOf(const std::string& name)
    {
        const std::string blocks = "BM_ProcessBlock_Default_Block/";
        return name.rfind(blocks, 0) == 0 ? std::stod(name.substr(blocks.size())) : blockSize;
    }

    void ratio(const std::string& measured, const std::string& reference, double target)
    {
        const auto m = timePerIteration.find(measured);
        const auto f = timePerIteration.find(reference);
        if (m == timePerIteration.end() || f == timePerIteration.end() || f->second <= 0.0)
            return;
        const double r = m->second / f->second;
        GetOutputStream() << measured << " / " << reference << " = " << std::fixed << std::setprecision(3)
                          << r << "  (" << std::setprecision(0) << m->second << " ns / " << f->second
                          << " ns)" << (r <= target ? "  (within " : "  (ABOVE ") << std::setprecision(1)
                          << target << ")\n";
    }

    std::map<std::string, double> timePerIteration;
};
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
