#include "dsp/SignalChain.h"

#include "dsp/Distortion.h"
#include "dsp/SampleGuard.h"
#include "dsp/WideFilterCoefficients.h"
#include "dsp/WideShaper.h"

#include <algorithm>
#include <cmath>

namespace lowmancer
{

namespace
{
// Work buffers beyond this length would only waste memory: longer blocks run in pieces anyway.
constexpr int largestBufferedBlock = 1 << 16;

// One sample of each processed channel. Two channels share a vector register where the processor
// has one (StereoMath.h): the same floats for half the instructions.
template <int numChannels>
struct Frame
{
    std::array<float, static_cast<std::size_t>(numChannels)> v{};

    static Frame read(float* const* channels, int i) noexcept
    {
        Frame f;
        for (int ch = 0; ch < numChannels; ++ch)
            f.v[static_cast<std::size_t>(ch)] = channels[ch][i];
        return f;
    }
    float operator[](int ch) const noexcept { return v[static_cast<std::size_t>(ch)]; }

    Frame shaped(float drive) const noexcept
    {
        Frame f;
        for (int ch = 0; ch < numChannels; ++ch)
            f.v[static_cast<std::size_t>(ch)] = shape(v[static_cast<std::size_t>(ch)], drive);
        return f;
    }
};

// The channels' filters while a piece runs.
template <int numChannels>
struct FilterBank
{
    std::array<FilterState, 2> states;

    explicit FilterBank(const std::array<FilterState, 2>& from)
        : states(from)
    {
    }
    template <FilterType type>
    Frame<numChannels> run(const FilterCoefficients& c, const Frame<numChannels>& x) noexcept
    {
        Frame<numChannels> y;
        for (int ch = 0; ch < numChannels; ++ch)
            y.v[static_cast<std::size_t>(ch)] =
                filterOutput(runFilter(states[static_cast<std::size_t>(ch)], c, x[ch]), type);
        return y;
    }
    void store(std::array<FilterState, 2>& to) const noexcept { to = states; }
};

#if LOWMANCER_STEREO_SIMD
template <>
struct Frame<2>
{
    StereoFloat v;

    static Frame read(float* const* channels, int i) noexcept
    {
        return {StereoFloat::of(channels[0][i], channels[1][i])};
    }
    float operator[](int ch) const noexcept { return ch == 0 ? v.left() : v.right(); }
    Frame shaped(float drive) const noexcept { return {shape(v, drive)}; }
};

// Nothing but the arithmetic touches the state, so the compiler keeps it in registers from one
// sample to the next (register barriers on its members made GCC keep the whole state in memory,
// adding a store and a reload to every turn of the filter's loop).
template <>
struct FilterBank<2>
{
    StereoFilterState states;

    explicit FilterBank(const std::array<FilterState, 2>& from)
        : states(StereoFilterState::of(from[0], from[1]))
    {
    }
    template <FilterType type>
    Frame<2> run(const FilterCoefficients& c, const Frame<2>& x) noexcept
    {
        return {filterOutput(runFilter(states, c, x.v), type)};
    }
    void store(std::array<FilterState, 2>& to) const noexcept { states.store(to[0], to[1]); }
};
#endif

// What happens to a filtered sample: drive after the filter, lo-fi, amplitude, DC blocker and the
// dry/wet mix with the input it replaces.
struct Tail
{
    bool postFilter;
    bool lofiPasses; // holding nothing and quantising nothing in series
    float drive, amplitude;
    int rate, bits;
    LofiRouting lofiRouting;
    MixGains gains;
};

template <int numChannels>
forcedinline void finishFrame(std::array<SampleHoldState, 2>& holds, std::array<DcBlockerState, 2>& dc,
                              const Tail& t, const Frame<numChannels>& filtered, float* const* channels,
                              int i) noexcept
{
    const Frame<numChannels> shaped = t.postFilter ? filtered.shaped(t.drive) : filtered;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const auto k = static_cast<std::size_t>(ch);
        const float lofi =
            t.lofiPasses ? shaped[ch] : processLofi(holds[k], shaped[ch], t.rate, t.bits, t.lofiRouting);
        const float o = dc[k].process(t.amplitude * lofi);
        channels[ch][i] = t.gains.wet * o + t.gains.dry * channels[ch][i];
    }
}

float amplitudeGainFor(float decibels) noexcept
{
    return decibels > -100.0f ? std::pow(10.0f, decibels * 0.05f) : 0.0f;
}
} // namespace

SignalChain::SignalChain()
{
    namespace P = ParameterIndex;
    const BlockParameters defaults;
    for (auto* smoother : {&cutoffSmoother, &driveSmoother, &amplitudeSmoother, &dryWetSmoother})
        smoother->reset(sampleRate, rampSeconds);
    cutoffSmoother.setCurrentAndTargetValue(defaults[P::cutoff]);
    // The drive gain starts at 0, so the very first block fades the shaped signal in.
    driveSmoother.setCurrentAndTargetValue(0.0f);
    amplitudeSmoother.setCurrentAndTargetValue(amplitudeGainFor(defaults[P::amplitude]));
    dryWetSmoother.setCurrentAndTargetValue(defaults.inDspUnits(P::dryWetMix));
}

void SignalChain::prepare(double newSampleRate, int maximumBlockSize)
{
    if (!(newSampleRate > 0.0 && std::isfinite(newSampleRate)))
        newSampleRate = 44100.0;

    sampleRate = newSampleRate;
    sampleInterval = 1.0 / sampleRate;
    resonanceScale = sampleRate > 48000.0 ? 1.0f - 0.4f * static_cast<float>(44100.0 / sampleRate) : 1.0f;

    for (auto& s : channelStates.filters)
        s.reset();
    for (auto& s : channelStates.holds)
        s.reset();
    for (auto& lfo : lfos)
        lfo.resetPhase();
    for (auto& dc : channelStates.dcBlockers)
        dc.reset(sampleRate);

    const int newCapacity = std::clamp(maximumBlockSize, 0, largestBufferedBlock) + extraCapacity;
    if (newCapacity != capacity)
    {
        for (auto& b : workBuffers)
            b.setSize(1, newCapacity);
        shapedInput.setSize(maxChannels, newCapacity);
        coefficientBuffers.setSize(4, newCapacity);
        capacity = newCapacity;
    }

    for (auto* smoother : {&cutoffSmoother, &driveSmoother, &amplitudeSmoother, &dryWetSmoother})
        smoother->reset(sampleRate, rampSeconds);

    // Below about 36 kHz the top of the cutoff range reaches half the sample rate, where the
    // integrator gain's tangent turns over; keep the cutoff just below it.
    cutoffCeiling = 0.49f * static_cast<float>(sampleRate);
    lastCutoff = lastResonance = lastMix = -1.0f;
}

void SignalChain::updateTempo(std::optional<double> hostBpm) noexcept
{
    if (hostBpm.has_value())
        tempoInfo.setTempo(*hostBpm);
}

void SignalChain::setParameters(const BlockParameters& p) noexcept
{
    namespace P = ParameterIndex;
    cutoffSmoother.setTargetValue(p[P::cutoff]);
    resonanceBase = p.inDspUnits(P::resonance) * resonanceScale;
    filterType = p.filterType();
    distortionRouting = p.distortionRouting();
    driveSmoother.setTargetValue(driveGainFor(p[P::drive]));
    rateBase = static_cast<float>(roundToIndex(p[P::rate]));
    bitsBase = static_cast<float>(roundToIndex(p[P::bits]));
    lofiRouting = p.lofiRouting();
    amplitudeSmoother.setTargetValue(amplitudeGainFor(p[P::amplitude]));
    dryWetSmoother.setTargetValue(p.inDspUnits(P::dryWetMix));

    for (int n = 0; n < static_cast<int>(lfos.size()); ++n)
    {
        auto& lfo = lfos[static_cast<std::size_t>(n)];
        lfo.setRate(p.lfo(n, P::lfo1Rate), p.isOn(lfoParameter(n, P::lfo1Sync)), p.syncedRate(n),
                    tempoInfo.barMilliseconds, sampleInterval);
        lfo.setWaveform(p.lfoWaveform(n));
    }
    lfoMixAmount = p.inDspUnits(P::lfosMix);

    for (int t = 0; t < numModTargets; ++t)
    {
        const auto target = static_cast<ModTarget>(t);
        modSettings[static_cast<std::size_t>(t)] = {p.modSource(target), p.modDepth(target)};
    }
}

void SignalChain::process(float* const* channels, int numChannels, int numSamples) noexcept
{
    if (capacity <= 0)
    {
        // Never prepared: there is nowhere to keep the control signals, so stay silent.
        for (int c = 0; c < numChannels; ++c)
            std::fill(channels[c], channels[c] + numSamples, 0.0f);
        return;
    }

    const int numProcessed = std::min(numChannels, maxChannels);
    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        float* piece[maxChannels] = {};
        for (int c = 0; c < numProcessed; ++c)
            piece[c] = channels[c] + offset;
        const int n = std::min(capacity, numSamples - offset);
        // A NaN or infinity in the input is silence, for the dry path as well as the wet.
        for (int c = 0; c < numProcessed; ++c)
            silenceNonFinite(piece[c], n);
        processPiece(piece, numProcessed, n);
        recoverFromOverflow(piece, numProcessed, n);
    }
}

// Finite input can still overflow (samples near the largest float, driven and amplified): such
// output samples become silence, and a state that overflowed starts afresh, so the next piece
// sounds again.
void SignalChain::recoverFromOverflow(float* const* piece, int numChannels, int n) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        silenceNonFinite(piece[c], n);

    for (int c = 0; c < maxChannels; ++c)
    {
        const auto k = static_cast<std::size_t>(c);
        auto& filter = channelStates.filters[k];
        if (!allFinite({filter.s1, filter.s2}))
            filter.reset();
        auto& hold = channelStates.holds[k];
        if (!std::isfinite(hold.held))
            hold.held = 0.0f; // the hold keeps its rhythm
        auto& dc = channelStates.dcBlockers[k];
        if (!allFinite({dc.previousInput, dc.previousOutput}))
            dc.reset(sampleRate);
    }
}

// Each loop is compiled for one filter output, so that the filter's state stays in registers from
// one sample to the next instead of meeting a selection's branches on every sample.
void SignalChain::processPiece(float* const* piece, int numChannels, int n) noexcept
{
    switch (filterType)
    {
    case FilterType::lowpass:
        return processPieceAs<FilterType::lowpass>(piece, numChannels, n);
    case FilterType::highpass:
        return processPieceAs<FilterType::highpass>(piece, numChannels, n);
    case FilterType::bandpass:
        return processPieceAs<FilterType::bandpass>(piece, numChannels, n);
    case FilterType::notch:
        return processPieceAs<FilterType::notch>(piece, numChannels, n);
    }
}

template <FilterType type>
void SignalChain::processPieceAs(float* const* piece, int numChannels, int n) noexcept
{
    const bool steady = controlsAreSteady();
    if (numChannels == 2)
        steady ? runLoop<true, 2, type>(piece, n) : runLoop<false, 2, type>(piece, n);
    else if (numChannels == 1)
        steady ? runLoop<true, 1, type>(piece, n) : runLoop<false, 1, type>(piece, n);
    else
        runLoop<false, 0, FilterType::lowpass>(piece, n); // no channels: the controls still run
}

template <bool steady, int numChannels, FilterType type>
forcedinline void SignalChain::runLoop(float* const* piece, int n) noexcept
{
#if LOWMANCER_WIDE_BUILD
    if (wide)
        return runLoopWide<steady, numChannels, type>(piece, n);
#endif
    runLoopBaseline<steady, numChannels, type>(piece, n);
}

// Every loop is a function of its own, with everything it calls inlined: the register allocator
// then sees one loop at a time.
#if defined(__GNUC__)
#define LOWMANCER_LOOP_FUNCTION __attribute__((noinline, flatten))
#else
#define LOWMANCER_LOOP_FUNCTION
#endif

template <bool steady, int numChannels, FilterType type, bool wideBuild>
forcedinline void SignalChain::processLoop(float* const* piece, int n) noexcept
{
    if constexpr (steady)
        processSteady<numChannels, type, wideBuild>(piece, n);
    else
        processChannels<numChannels, type, wideBuild>(piece, n);
}

template <bool steady, int numChannels, FilterType type>
LOWMANCER_LOOP_FUNCTION void SignalChain::runLoopBaseline(float* const* piece, int n) noexcept
{
    processLoop<steady, numChannels, type, false>(piece, n);
}

#if LOWMANCER_WIDE_BUILD
// The same loops compiled for processors with AVX-512: the same operations on the same floats
// (multiplies and adds are never fused), in wider registers and more of them, so the loops spill
// less and issue fewer instructions. Chosen at run time.
template <bool steady, int numChannels, FilterType type>
__attribute__((noinline, flatten, target("avx2,avx512f,avx512vl"))) void
SignalChain::runLoopWide(float* const* piece, int n) noexcept
{
    processLoop<steady, numChannels, type, true>(piece, n);
}

bool SignalChain::wideBuildAvailable() noexcept
{
    static const bool available = []
    {
        __builtin_cpu_init(); // may run before the constructors that set up the CPU checks
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512vl");
    }();
    return available;
}
#else
bool SignalChain::wideBuildAvailable() noexcept
{
    return false;
}
#endif

SignalChain::Controls SignalChain::runningControls() const noexcept
{
    return {cutoffSmoother,
            driveSmoother,
            amplitudeSmoother,
            dryWetSmoother,
            {lfos[0].getMotion(), lfos[1].getMotion()},
            modSettings,
            resonanceBase,
            resonanceScale,
            rateBase,
            bitsBase,
            lfoMixAmount};
}

void SignalChain::keepRunning(const Controls& controls) noexcept
{
    cutoffSmoother = controls.cutoff;
    driveSmoother = controls.drive;
    amplitudeSmoother = controls.amplitude;
    dryWetSmoother = controls.dryWet;
    for (std::size_t n = 0; n < lfos.size(); ++n)
        lfos[n].setMotion(controls.lfos[n]);
}

forcedinline SignalChain::ControlFrame SignalChain::Controls::advance(const SignalPointers& signals,
                                                                      int i) noexcept
{
    const float cutoffNow = cutoff.getNextValue();
    const float driveNow = drive.getNextValue();
    const float amplitudeNow = amplitude.getNextValue();
    float dryWetNow = dryWet.getNextValue();
    dryWetNow = dryWetNow < 0.0f ? 0.0f : (dryWetNow > 1.0f ? 1.0f : dryWetNow);

    const float lfo1 = lfos[0].next();
    const float lfo2 = lfos[1].next();
    const float lfoMix = lfo1 * (1.0f - lfoMixAmount) + lfo2 * lfoMixAmount;
    const float sources[numModSources] = {0.0f, lfo1, lfo2, lfoMix};
    const auto sourceValue = [&sources](ModSource s) noexcept { return sources[static_cast<int>(s)]; };

    // Modulation only moves a target from its base towards the top of its range.
    const auto modulated = [&](ModTarget t, float base) noexcept
    {
        const auto& m = modSettings[static_cast<std::size_t>(t)];
        if (m.source == ModSource::none)
            return base;
        return base + (sourceValue(m.source) * m.depth) * (modulationLimit(t) - base);
    };

    ControlFrame f;
    f.drive = driveNow;
    f.amplitude = amplitudeNow;
    f.cutoff = modulated(ModTarget::cutoff, cutoffNow);
    // The resonance depth is scaled by the sample-rate factor as well as the base.
    const auto& resonance = modSettings[static_cast<std::size_t>(ModTarget::resonance)];
    f.resonance = resonance.source == ModSource::none
                      ? resonanceBase
                      : resonanceBase + (resonance.depth * resonanceScale * sourceValue(resonance.source)) *
                                            (modulationLimit(ModTarget::resonance) - resonanceBase);
    f.rate = modulated(ModTarget::rate, rateBase);
    f.bits = modulated(ModTarget::bits, bitsBase);
    f.dryWet = modulated(ModTarget::dryWet, dryWetNow);

    const auto store = [&](Signal s, float v) noexcept { signals[static_cast<std::size_t>(s)][i] = v; };
    store(Signal::amplitudeGain, amplitudeNow);
    store(Signal::dryWet, dryWetNow);
    store(Signal::cutoff, cutoffNow);
    store(Signal::drive, driveNow);
    store(Signal::lfo1, lfo1);
    store(Signal::lfo2, lfo2);
    store(Signal::lfoMix, lfoMix);
    store(Signal::modCutoff, f.cutoff);
    store(Signal::modResonance, f.resonance);
    store(Signal::modRate, f.rate);
    store(Signal::modBits, f.bits);
    store(Signal::modDryWet, f.dryWet);
    return f;
}

inline const FilterCoefficients& SignalChain::coefficientsFor(float cutoff, float resonance) noexcept
{
    const float c = std::min(cutoff, cutoffCeiling);
    if (c != lastCutoff || resonance != lastResonance)
    {
        coefficients = computeFilterCoefficients(c, resonance, sampleInterval);
        lastCutoff = c;
        lastResonance = resonance;
    }
    return coefficients;
}

inline MixGains SignalChain::mixGainsFor(float dryWet) noexcept
{
    if (dryWet != lastMix)
    {
        gains = equalPowerGains(dryWet);
        lastMix = dryWet;
    }
    return gains;
}

SignalChain::SignalPointers SignalChain::signalPointers() noexcept
{
    SignalPointers signals;
    for (std::size_t k = 0; k < signals.size(); ++k)
        signals[k] = workBuffers[k].getWritePointer(0);
    return signals;
}

bool SignalChain::controlsAreSteady() const noexcept
{
    for (const auto* smoother : {&cutoffSmoother, &driveSmoother, &amplitudeSmoother, &dryWetSmoother})
        if (smoother->isSmoothing())
            return false;
    return std::all_of(modSettings.begin(), modSettings.end(),
                       [](const ModSetting& m) { return m.source == ModSource::none; });
}

// With AVX-512 a drive that holds for the whole piece is applied to the whole piece before the
// filter's loop, eight samples at a time (WideShaper.h): in that build the loop then reads the
// shaped input instead of shaping it.
template <int numChannels, bool wideBuild>
forcedinline bool SignalChain::shapeFirst(float* const* channels, int n, float drive,
                                          float* (&shaped)[maxChannels]) noexcept
{
#if LOWMANCER_WIDE_MATH
    if constexpr (wideBuild)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            shaped[ch] = shapedInput.getWritePointer(ch);
            shapeBlockWide(channels[ch], shaped[ch], n, drive);
        }
        return true;
    }
#endif
    juce::ignoreUnused(channels, n, drive, shaped);
    return false;
}

// The controls a loop uses at sample i, as Controls::advance stored them.
SignalChain::ControlFrame SignalChain::controlsOf(const SignalPointers& signals, int i) noexcept
{
    const auto at = [&](Signal s) noexcept { return signals[static_cast<std::size_t>(s)][i]; };
    return {at(Signal::drive),   at(Signal::amplitudeGain), at(Signal::modCutoff), at(Signal::modResonance),
            at(Signal::modRate), at(Signal::modBits),       at(Signal::modDryWet)};
}

// In the wide build: advances the controls over the whole piece and computes the filter's
// coefficients for all of it; otherwise nothing.
template <bool wideBuild>
forcedinline std::optional<CoefficientArrays>
SignalChain::controlsFirst(Controls& controls, const SignalPointers& signals, int n) noexcept
{
#if LOWMANCER_WIDE_MATH
    if constexpr (wideBuild)
    {
        for (int i = 0; i < n; ++i)
            controls.advance(signals, i);
        const CoefficientArrays arrays{
            coefficientBuffers.getWritePointer(0), coefficientBuffers.getWritePointer(1),
            coefficientBuffers.getWritePointer(2), coefficientBuffers.getWritePointer(3)};
        computeFilterCoefficientsWide(signals[static_cast<std::size_t>(Signal::modCutoff)],
                                      signals[static_cast<std::size_t>(Signal::modResonance)], n,
                                      cutoffCeiling, sampleInterval, arrays);
        return arrays;
    }
#endif
    juce::ignoreUnused(controls, signals, n);
    return std::nullopt;
}

// Nothing ramps and nothing is modulated: every control keeps its value for the whole piece and
// only the LFOs move (they run whether anything uses them or not). The same samples as the general
// loop below, with the per-sample control work left out.
template <int numChannels, FilterType type, bool wideBuild>
forcedinline void SignalChain::processSteady(float* const* channels, int n) noexcept
{
    if (n <= 0)
        return;

    const auto signals = signalPointers();
    const auto fill = [&](Signal s, float v)
    { std::fill(signals[static_cast<std::size_t>(s)], signals[static_cast<std::size_t>(s)] + n, v); };
    const float cutoff = cutoffSmoother.getTargetValue();
    const float drive = driveSmoother.getTargetValue();
    const float amplitude = amplitudeSmoother.getTargetValue();
    const float dryWet = std::clamp(dryWetSmoother.getTargetValue(), 0.0f, 1.0f);
    fill(Signal::amplitudeGain, amplitude);
    fill(Signal::dryWet, dryWet);
    fill(Signal::cutoff, cutoff);
    fill(Signal::drive, drive);
    fill(Signal::modCutoff, cutoff);
    fill(Signal::modResonance, resonanceBase);
    fill(Signal::modRate, rateBase);
    fill(Signal::modBits, bitsBase);
    fill(Signal::modDryWet, dryWet);

    const FilterCoefficients c = coefficientsFor(cutoff, resonanceBase);
    const int r = static_cast<int>(rateBase);
    const int b = static_cast<int>(bitsBase);
    const bool preFilter = distortionRouting == DistortionRouting::preFilter;
    const Tail tail{distortionRouting == DistortionRouting::postFilter,
                    r == 0 && b >= 16 && lofiRouting == LofiRouting::chain,
                    drive,
                    amplitude,
                    r,
                    b,
                    lofiRouting,
                    mixGainsFor(dryWet)};

    auto& states = channelStates;
    FilterBank<numChannels> filters(states.filters);
    auto holds = states.holds;
    auto dc = states.dcBlockers;
    float* lfo1 = signals[static_cast<std::size_t>(Signal::lfo1)];
    float* lfo2 = signals[static_cast<std::size_t>(Signal::lfo2)];
    float* lfoMix = signals[static_cast<std::size_t>(Signal::lfoMix)];

    // The filter inputs are shaped two samples ahead: the sine takes about as long as one turn of
    // the filter's loop, and the loop should never wait for it. Not more: each shaped frame held
    // ahead takes a vector register, and with SSE2's sixteen the filter's state would go to the
    // stack (a quarter slower there).
    constexpr int ahead = 2;
    float* shaped[maxChannels] = {};
    const bool shapedFirst = preFilter && shapeFirst<numChannels, wideBuild>(channels, n, drive, shaped);
    const auto filterInput = [&](int i) noexcept
    {
        if (i >= n)
            return Frame<numChannels>{};
        if (shapedFirst)
            return Frame<numChannels>::read(shaped, i);
        const auto x = Frame<numChannels>::read(channels, i);
        return preFilter ? x.shaped(drive) : x;
    };
    Frame<numChannels> x[ahead];
    for (int i = 0; i < ahead; ++i)
        x[i] = filterInput(i);

    for (int i = 0; i < n; ++i)
    {
        const int slot = i % ahead;
        const auto y = filters.template run<type>(c, x[slot]);
        x[slot] = filterInput(i + ahead);

        lfo1[i] = lfos[0].next();
        lfo2[i] = lfos[1].next();
        lfoMix[i] = lfo1[i] * (1.0f - lfoMixAmount) + lfo2[i] * lfoMixAmount;

        finishFrame<numChannels>(holds, dc, tail, y, channels, i);
    }

    filters.store(states.filters);
    states.holds = holds;
    states.dcBlockers = dc;
}

template <int numChannels, FilterType type, bool wideBuild>
forcedinline void SignalChain::processChannels(float* const* channels, int n) noexcept
{
    if (n <= 0)
        return;

    const bool preFilter = distortionRouting == DistortionRouting::preFilter;
    const bool postFilter = distortionRouting == DistortionRouting::postFilter;
    const auto filterInput = [preFilter](const Frame<numChannels>& x, float drive) noexcept
    { return preFilter ? x.shaped(drive) : x; };

    // The filter's state runs through a tanh from one sample to the next, so this loop is bound
    // by that chain's latency. Everything that does not depend on the filter state (the other
    // channel's chain, the next sample's controls, shaper and coefficients, this sample's lo-fi,
    // DC blocker and mix) is placed around it, so the processor computes it while the chain waits.
    // Per-channel state lives in locals for the loop: as members it could alias the channel data,
    // which would force every update through memory and lengthen the chain.
    auto& states = channelStates;
    FilterBank<numChannels> filters(states.filters);
    auto holds = states.holds;
    auto dc = states.dcBlockers;

    float* shaped[maxChannels] = {};
    const bool shapedFirst =
        preFilter && !driveSmoother.isSmoothing() &&
        shapeFirst<numChannels, wideBuild>(channels, n, driveSmoother.getTargetValue(), shaped);
    const auto nextInput = [&](int i, float drive) noexcept
    {
        return shapedFirst ? Frame<numChannels>::read(shaped, i)
                           : filterInput(Frame<numChannels>::read(channels, i), drive);
    };

    // With AVX-512 the controls of the whole piece come first, then its coefficients eight samples
    // at a time; the loop reads both back. Otherwise the loop computes them a sample ahead.
    const auto signals = signalPointers();
    auto controls = runningControls();
    const auto coefficientArrays = controlsFirst<wideBuild>(controls, signals, n);
    const auto controlsAt = [&](int i) noexcept
    { return coefficientArrays ? controlsOf(signals, i) : controls.advance(signals, i); };
    const auto coefficientsAt = [&](int i, const ControlFrame& f) noexcept
    { return coefficientArrays ? coefficientArrays->at(i) : coefficientsFor(f.cutoff, f.resonance); };

    ControlFrame now = controlsAt(0);
    auto x = nextInput(0, now.drive);
    FilterCoefficients c = coefficientsAt(0, now);

    for (int i = 0; i < n; ++i)
    {
        const auto y = filters.template run<type>(c, x);

        ControlFrame next = now;
        if (i + 1 < n)
        {
            next = controlsAt(i + 1);
            x = nextInput(i + 1, next.drive);
            c = coefficientsAt(i + 1, next);
        }

        const int r = static_cast<int>(now.rate);
        const int b = static_cast<int>(now.bits);
        const Tail tail{postFilter, false, now.drive,   now.amplitude,
                        r,          b,     lofiRouting, mixGainsFor(now.dryWet)};
        finishFrame<numChannels>(holds, dc, tail, y, channels, i);
        now = next;
    }

    keepRunning(controls);
    filters.store(states.filters);
    states.holds = holds;
    states.dcBlockers = dc;
}

} // namespace lowmancer
