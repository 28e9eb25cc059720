#pragma once

#include "dsp/BlockParameters.h"
#include "dsp/DcBlocker.h"
#include "dsp/DryWetMix.h"
#include "dsp/Filter.h"
#include "dsp/Lfo.h"
#include "dsp/LoFi.h"
#include "dsp/ModulationReadings.h"
#include "dsp/TempoInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <limits>
#include <optional>

namespace lowmancer
{

// Lowmancer's sound: drive, filter, drive, lo-fi, amplitude, DC blocker and dry/wet mix per
// channel, with four smoothed parameters and two LFOs modulating five targets. The control
// signals are computed once per sample index and shared by both channels. Knows nothing of hosts
// or editors: the processor feeds it, and tests and tools can run it alone.
class SignalChain
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int extraCapacity = 64;
    static constexpr double rampSeconds = 0.06;

    SignalChain();

    // Sizes the work buffers to maximumBlockSize + 64 samples (reallocating only when that
    // changes) and clears filter, hold, LFO-phase and DC-blocker state.
    void prepare(double sampleRate, int maximumBlockSize);

    // Start of a block: first the host tempo (when the host reports one), then the block's
    // parameter values, which must lie within the parameters' ranges.
    void updateTempo(std::optional<double> hostBpm) noexcept;
    void setParameters(const BlockParameters& parameters) noexcept;

    // The LFOs run free (from the last prepare) or follow the song. Following it, a block that
    // starts at a known position of a playing song (after setParameters) tells the LFOs where
    // the song is: where it moved on by the blocks played they count on in its samples, elsewhere
    // (it jumped) they are placed there. Blocks without a position run on from where they were.
    void setLfosFollowSong(bool follow) noexcept;
    struct SongPosition
    {
        double beats = 0.0; // quarter notes since the song's start
    };
    void placeLfosInSong(const SongPosition& position) noexcept;

    // Processes numSamples samples of up to two channels in place. Blocks longer than the work
    // buffers are processed in pieces; nothing is allocated. Every output sample is finite: NaN
    // and infinite input samples are processed as silence.
    void process(float* const* channels, int numChannels, int numSamples) noexcept;

    // The instruction sets the loops are compiled for, chosen at run time: the baseline (SSE2 on
    // x86-64, the architecture's own elsewhere), AVX2, and AVX-512 (the wide build, which also runs
    // passes over whole pieces eight samples at a time; both on x86-64 only). The samples are the
    // same whichever runs; by default the newest this processor has.
    enum class InstructionSet
    {
        baseline,
        avx2,
        avx512
    };
    static bool available(InstructionSet set) noexcept;
    static InstructionSet newestAvailable() noexcept;
    // Sets the instruction set, or the newest available below it.
    void setInstructionSet(InstructionSet set) noexcept;
    InstructionSet getInstructionSet() const noexcept { return instructionSet; }

    // The modulated controls as last used, for the window.
    const ModulationReadings& getModulationReadings() const noexcept { return modulationReadings; }

    double getSampleRate() const noexcept { return sampleRate; }
    float getResonanceScale() const noexcept { return resonanceScale; }
    const TempoInfo& getTempoInfo() const noexcept { return tempoInfo; }
    int getCapacity() const noexcept { return capacity; }
    const Lfo& getLfo(int index) const { return lfos[static_cast<std::size_t>(index)]; }
    const FilterState& getFilterState(int channel) const
    {
        return channelStates.filters[static_cast<std::size_t>(channel)];
    }
    const SampleHoldState& getHoldState(int channel) const
    {
        return channelStates.holds[static_cast<std::size_t>(channel)];
    }

    // The per-sample control signals of the last piece processed, one work buffer each: for tests.
    // Only the ones the chain reads back itself (drive, amplitude and the modulated controls of a
    // moving piece) are always written; the others only while every signal is recorded, which the
    // processor never asks for.
    void recordEverySignal(bool enabled) noexcept { recordingEverySignal = enabled; }
    enum class Signal
    {
        amplitudeGain,
        dryWet,
        cutoff,
        drive,
        lfo1,
        lfo2,
        lfoMix,
        modCutoff,
        modResonance,
        modRate,
        modBits,
        modDryWet,
        count
    };
    const float* signal(Signal s) const noexcept
    {
        return workBuffers[static_cast<std::size_t>(s)].getReadPointer(0);
    }

private:
    // What the units use at one sample index.
    struct ControlFrame
    {
        float drive, amplitude, cutoff, resonance, rate, bits, dryWet;
    };

    // Everything a channel carries from one sample to the next.
    struct ChannelStates
    {
        std::array<FilterState, maxChannels> filters;
        std::array<SampleHoldState, maxChannels> holds;
        std::array<DcBlockerState, maxChannels> dcBlockers;
    };

    using SignalPointers = std::array<float*, static_cast<std::size_t>(Signal::count)>;

    // The controls' state and the block values they read, copied into a loop that advances them:
    // as members of the chain they could alias the signals the loop stores, which would send every
    // update through memory.
    struct Controls
    {
        juce::LinearSmoothedValue<float> cutoff, drive, amplitude, dryWet;
        std::array<Lfo::Motion, 2> lfos;
        std::array<modulation::Route, numModTargets> routes;
        float resonanceBase, rateBase, bitsBase, lfoMixAmount;
        bool recordAll;

        // The controls at sample i, which are also stored there in the signals.
        ControlFrame advance(const SignalPointers& signals, int i) noexcept;
    };
    Controls loadControls() const noexcept;
    void storeControls(const Controls& controls) noexcept;
    static ControlFrame controlsOf(const SignalPointers& signals, int i) noexcept;

    // The channels' state in locals while a loop runs, with the stages after the filter.
    template <int numChannels>
    struct LocalState;

    // The two ways a piece's controls are computed (SignalChain.cpp): held for the whole piece, or
    // advanced sample by sample.
    template <int numChannels, bool wideBuild>
    class SteadySchedule;
    template <int numChannels, bool wideBuild>
    class ModulatedSchedule;

    // The loop over a piece, compiled once per schedule, filter type and instruction set;
    // chooseLoop picks one for each piece. Loops process two channels.
    using Loop = void (SignalChain::*)(float* const* channels, int numSamples) noexcept;
    Loop chooseLoop(bool steady) const noexcept;
    void runMono(float* channel, bool steady, int numSamples) noexcept;
    template <bool steady, FilterType type>
    void baselineLoop(float* const* channels, int numSamples) noexcept;
    template <bool steady, FilterType type>
    void avx2Loop(float* const* channels, int numSamples) noexcept;
    template <bool steady, FilterType type>
    void wideLoop(float* const* channels, int numSamples) noexcept;
    using LoopsByFilterType = std::array<Loop, numFilterTypes>;
    template <InstructionSet set, bool steady>
    static constexpr LoopsByFilterType loopsByFilterType() noexcept;
    template <typename Schedule, FilterType type>
    void runPiece(float* const* channels, int numSamples) noexcept;
    bool shapeWholePiece(float* const* channels, int numChannels, int numSamples, float drive,
                         float* (&shaped)[maxChannels]) noexcept;
    CoefficientArrays coefficientsOfWholePiece(const SignalPointers& signals, int numSamples) noexcept;
    void runControlsOnly(int numSamples) noexcept;
    void recoverFromOverflow(float* const* piece, int numChannels, int numSamples) noexcept;
    void publishModulation(bool steady, int numSamples) noexcept;

    bool controlsAreSteady() const noexcept;
    SignalPointers signalPointers() noexcept;
    const FilterCoefficients& coefficientsFor(float cutoff, float resonance) noexcept;
    MixGains mixGainsFor(float dryWet) noexcept;

    InstructionSet instructionSet = newestAvailable();
    bool recordingEverySignal = false;
    bool followingSong = false;
    // A playing song: where the blocks played have taken it, and whether this block was told.
    bool songPlaying = false, songPlacedThisBlock = false;
    double expectedBeats = 0.0;
    double sampleRate = 44100.0;
    double sampleInterval = 1.0 / 44100.0;
    TempoInfo tempoInfo;

    ChannelStates channelStates;
    std::array<Lfo, 2> lfos{Lfo(1), Lfo(2)};
    ModulationReadings modulationReadings;
    std::array<juce::AudioBuffer<float>, static_cast<std::size_t>(Signal::count)> workBuffers;
    juce::AudioBuffer<float> shapedInput;        // filter input shaped in one pass (wide build)
    juce::AudioBuffer<float> spareChannel;       // the silence beside a mono signal
    juce::AudioBuffer<float> coefficientBuffers; // g, h, k and R of a piece (wide build)
    int capacity = 0;

    juce::LinearSmoothedValue<float> cutoffSmoother, driveSmoother, amplitudeSmoother, dryWetSmoother;
    // The amplitude parameter the gain was last worked out for (none yet), and that gain.
    float amplitudeDecibels = std::numeric_limits<float>::quiet_NaN(), amplitudeGain = 0.0f;

    std::array<modulation::Route, numModTargets> routes;
    float resonanceScale = 1.0f; // the rate factor (Modulation.h)

    // Block values.
    float resonanceBase = 0.0f;
    FilterType filterType = FilterType::lowpass;
    DistortionRouting distortionRouting = DistortionRouting::preFilter;
    float rateBase = 0.0f;
    float bitsBase = 16.0f;
    LofiRouting lofiRouting = LofiRouting::chain;
    float lfoMixAmount = 0.5f;
    float cutoffCeiling = 18000.0f;

    // Values shared by the channels, recomputed only when their inputs change.
    float lastCutoff = -1.0f, lastResonance = -1.0f;
    FilterCoefficients coefficients;
    float lastMix = -1.0f;
    MixGains gains{0.0f, 1.0f};
};

} // namespace lowmancer
