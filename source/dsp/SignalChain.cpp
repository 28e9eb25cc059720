#include "dsp/SignalChain.h"

#include "dsp/Distortion.h"
#include "dsp/SampleGuard.h"

#include <algorithm>
#include <cmath>

// How the chain is laid out for speed. Each sample of each channel passes drive, filter, drive,
// lo-fi, amplitude, DC blocker and dry/wet mix (runPiece). The filter's state runs through the
// band-pass node's tanh from one sample to the next, so the latency of that chain bounds the
// whole loop: most of the time a frame takes (the benchmark measures it). Everything else is
// arranged so that the processor computes it while the chain waits:
// - both channels share vector registers (width 2, Lanes.h), and the node's tanh reads its table
//   segment from an estimate made a sample early (bandpassNode in Filter.h);
// - the next sample's controls, coefficients and filter input (its Step) are computed before this
//   sample's stages after the filter (lo-fi, DC blocker, mix); with steady controls the filter
//   inputs are shaped two samples ahead, not more: each frame held ahead takes a vector register,
//   and with SSE2's sixteen the filter's state would go to the stack;
// - all state a loop advances lives in locals for the loop (LocalState, Controls, the Step): as
//   members it could alias the channel data, or be kept in memory as part of a larger object,
//   which would send every update through memory;
// - one loop per schedule and filter output, each a function of its own with everything inlined,
//   so that the register allocator sees one loop at a time; a mono signal takes the stereo loop
//   beside silence (the second lane is free);
// - the loops are compiled three times and chosen at run time (chooseLoop): for the x86-64
//   baseline, for AVX2 (the same code in the three-operand encoding, faster, as the benchmark
//   shows) and for AVX-512, the wide build: there work that does not depend on the
//   filter runs as passes over the whole piece, eight samples at a time (the shaper when the
//   drive holds, and a modulated piece's controls and filter coefficients).
// The transcendental functions give exactly the library's floats (FastMath.h), so every path and
// every build gives the same samples.

namespace lowmancer
{

namespace
{
// Work buffers beyond this length would only waste memory: longer blocks run in pieces anyway.
constexpr int largestBufferedBlock = 1 << 16;

// The processed channels of one sample side by side in lanes, and their filters (a mono signal
// runs beside silence: runMono).
template <int numChannels>
struct Channels;

template <>
struct Channels<2>
{
    using Frame = Float2;
    using Filter = StereoFilterState;

    static Frame read(const float* const* channels, int i) noexcept
    {
        return Float2::of(channels[0][i], channels[1][i]);
    }
    static float lane(Frame f, int ch) noexcept { return ch == 0 ? f.left() : f.right(); }
    static Filter load(const std::array<FilterState, 2>& filters) noexcept
    {
        return StereoFilterState::of(filters[0], filters[1]);
    }
    static void store(const Filter& f, std::array<FilterState, 2>& filters) noexcept
    {
        f.store(filters[0], filters[1]);
    }
};

// What happens to a filtered sample: drive after the filter, lo-fi, amplitude, DC blocker and the
// dry/wet mix with the input it replaces.
struct AfterFilter
{
    bool postFilter;
    bool lofiPasses; // holding nothing and quantising nothing in series
    float drive, amplitude;
    int rate, bits;
    LofiRouting lofiRouting;
    MixGains gains;
};

float amplitudeGainFor(float decibels) noexcept
{
    return decibels > -100.0f ? std::pow(10.0f, decibels * 0.05f) : 0.0f;
}

// The gain for the amplitude parameter, worked out again only when the parameter moves: a power
// in every block would be a good part of a short block's cost.
float cachedAmplitudeGain(float decibels, float& lastDecibels, float& lastGain) noexcept
{
    if (!(decibels == lastDecibels))
    {
        lastDecibels = decibels;
        lastGain = amplitudeGainFor(decibels);
    }
    return lastGain;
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
    resonanceScale = modulation::rateScale(sampleRate);
    modulationReadings.setResonanceScale(resonanceScale);

    for (auto& s : channelStates.filters)
        s.reset();
    for (auto& s : channelStates.holds)
        s.reset();
    for (auto& lfo : lfos)
        lfo.resetPhase();
    songPlaying = songPlacedThisBlock = false;
    for (auto& dc : channelStates.dcBlockers)
        dc.reset(sampleRate);

    const int newCapacity = std::clamp(maximumBlockSize, 0, largestBufferedBlock) + extraCapacity;
    if (newCapacity != capacity)
    {
        for (auto& b : workBuffers)
            b.setSize(1, newCapacity);
        shapedInput.setSize(maxChannels, newCapacity);
        spareChannel.setSize(1, newCapacity);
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
    const auto base = [&](ModTarget t) noexcept
    { return modulation::inSoundUnits(t, p[modTargetBaseIndex(t)], resonanceScale); };
    cutoffSmoother.setTargetValue(base(ModTarget::cutoff));
    resonanceBase = base(ModTarget::resonance);
    filterType = p.filterType();
    distortionRouting = p.distortionRouting();
    driveSmoother.setTargetValue(driveGainFor(p[P::drive]));
    rateBase = base(ModTarget::rate);
    bitsBase = base(ModTarget::bits);
    lofiRouting = p.lofiRouting();
    amplitudeSmoother.setTargetValue(cachedAmplitudeGain(p[P::amplitude], amplitudeDecibels, amplitudeGain));
    dryWetSmoother.setTargetValue(base(ModTarget::dryWet));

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
        routes[static_cast<std::size_t>(t)] = {
            p.modSource(target), modulation::effectiveDepth(target, p.modDepth(target), resonanceScale)};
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

    // A block that was not told where the song is: it stopped, and the LFOs run on free.
    if (songPlaying && !songPlacedThisBlock)
    {
        for (auto& lfo : lfos)
            lfo.leaveSong();
        songPlaying = false;
    }
    if (songPlacedThisBlock && numSamples > 0)
        expectedBeats += static_cast<double>(numSamples) * tempoInfo.bpm / (60.0 * sampleRate);
    songPlacedThisBlock = false;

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
        const bool steady = controlsAreSteady();
        if (numProcessed == 0)
            runControlsOnly(n);
        else if (numProcessed == 1)
            runMono(piece[0], steady, n);
        else
            (this->*chooseLoop(steady))(piece, n);
        recoverFromOverflow(piece, numProcessed, n);
        publishModulation(steady, n);
    }
}

// A mono piece runs through the stereo loop beside silence: both lanes cost what one does, and
// each lane's floats are those of its channel alone. The second channel's state is left as it was.
void SignalChain::runMono(float* channel, bool steady, int n) noexcept
{
    float* silence = spareChannel.getWritePointer(0);
    std::fill(silence, silence + n, 0.0f);
    const auto filter = channelStates.filters[1];
    const auto hold = channelStates.holds[1];
    const auto dcBlocker = channelStates.dcBlockers[1];
    float* pair[maxChannels] = {channel, silence};
    (this->*chooseLoop(steady))(pair, n);
    channelStates.filters[1] = filter;
    channelStates.holds[1] = hold;
    channelStates.dcBlockers[1] = dcBlocker;
}

// The modulated controls of the piece's last sample, in the parameters' units: as the loop stored
// them, or the held values when nothing moved.
void SignalChain::publishModulation(bool steady, int n) noexcept
{
    const auto last = [this, n](Signal s) noexcept
    { return workBuffers[static_cast<std::size_t>(s)].getSample(0, n - 1); };
    const float cutoff = steady ? cutoffSmoother.getCurrentValue() : last(Signal::modCutoff);
    const float resonance = steady ? resonanceBase : last(Signal::modResonance);
    const float rate = steady ? rateBase : last(Signal::modRate);
    const float bits = steady ? bitsBase : last(Signal::modBits);
    const float dryWet = steady ? dryWetSmoother.getCurrentValue() : last(Signal::modDryWet);
    const auto publish = [this](ModTarget t, float value) noexcept
    { modulationReadings.set(t, modulation::inParameterUnits(t, value, resonanceScale)); };
    publish(ModTarget::cutoff, cutoff);
    publish(ModTarget::resonance, resonance);
    publish(ModTarget::rate, rate);
    publish(ModTarget::bits, bits);
    publish(ModTarget::dryWet, dryWet);
    modulationReadings.published();
}

void SignalChain::setLfosFollowSong(bool follow) noexcept
{
    if (follow == followingSong)
        return;
    followingSong = follow;
    for (auto& lfo : lfos)
    {
        lfo.leaveSong();
        lfo.followSong(follow);
    }
    songPlaying = false;
}

void SignalChain::placeLfosInSong(const SongPosition& position) noexcept
{
    const double bpm = tempoInfo.bpm;
    // Hosts' positions carry rounding: within a millisecond of where the blocks played have
    // taken it, the song moved on as played; anywhere else it jumped.
    const double tolerance = 0.001 * bpm / 60.0;
    const bool jumped = !songPlaying || !(std::abs(position.beats - expectedBeats) <= tolerance);
    for (auto& lfo : lfos)
        lfo.followSongAt(position.beats, bpm, sampleRate, jumped);
    songPlaying = songPlacedThisBlock = std::isfinite(position.beats);
    expectedBeats = position.beats;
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

// Everything the channels carry from one sample to the next, in locals while a piece runs.
template <int numChannels>
struct SignalChain::LocalState
{
    typename Channels<numChannels>::Filter filter;
    std::array<SampleHoldState, 2> holds;
    std::array<DcBlockerState, 2> dcBlockers;

    explicit LocalState(const ChannelStates& s) noexcept
        : filter(Channels<numChannels>::load(s.filters))
        , holds(s.holds)
        , dcBlockers(s.dcBlockers)
    {
    }
    void storeInto(ChannelStates& s) const noexcept
    {
        Channels<numChannels>::store(filter, s.filters);
        s.holds = holds;
        s.dcBlockers = dcBlockers;
    }

    // Drive after the filter, lo-fi, amplitude, DC blocker and dry/wet, into the channels.
    LOWMANCER_INLINE void finishFrame(const AfterFilter& a, typename Channels<numChannels>::Frame filtered,
                                      float* const* channels, int i) noexcept
    {
        const auto driven = a.postFilter ? shape(filtered, a.drive) : filtered;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto k = static_cast<std::size_t>(ch);
            const float x = Channels<numChannels>::lane(driven, ch);
            const float lofi = a.lofiPasses ? x : processLofi(holds[k], x, a.rate, a.bits, a.lofiRouting);
            const float amplified = a.amplitude * lofi;
            const float o = dcBlockers[k].process(amplified);
            channels[ch][i] = a.gains.wet * o + a.gains.dry * channels[ch][i];
        }
    }
};

LOWMANCER_INLINE SignalChain::ControlFrame SignalChain::Controls::advance(const SignalPointers& signals,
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

    const auto modulated = [&](ModTarget t, float base) noexcept
    {
        const auto& route = routes[static_cast<std::size_t>(t)];
        return route.source == ModSource::none
                   ? base
                   : modulation::modulated(t, base, sourceValue(route.source), route.depth);
    };

    ControlFrame f;
    f.drive = driveNow;
    f.amplitude = amplitudeNow;
    f.cutoff = modulated(ModTarget::cutoff, cutoffNow);
    f.resonance = modulated(ModTarget::resonance, resonanceBase);
    f.rate = modulated(ModTarget::rate, rateBase);
    f.bits = modulated(ModTarget::bits, bitsBase);
    f.dryWet = modulated(ModTarget::dryWet, dryWetNow);

    // What the loops and the published modulation read back; the rest only when tests ask.
    const auto store = [&](Signal s, float v) noexcept { signals[static_cast<std::size_t>(s)][i] = v; };
    store(Signal::amplitudeGain, amplitudeNow);
    store(Signal::drive, driveNow);
    if (recordAll)
    {
        store(Signal::dryWet, dryWetNow);
        store(Signal::cutoff, cutoffNow);
        store(Signal::lfo1, lfo1);
        store(Signal::lfo2, lfo2);
        store(Signal::lfoMix, lfoMix);
    }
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
    return std::all_of(routes.begin(), routes.end(),
                       [](const modulation::Route& r) { return r.source == ModSource::none; });
}

// The controls a loop uses at sample i, as Controls::advance stored them.
SignalChain::ControlFrame SignalChain::controlsOf(const SignalPointers& signals, int i) noexcept
{
    const auto at = [&](Signal s) noexcept { return signals[static_cast<std::size_t>(s)][i]; };
    return {at(Signal::drive),   at(Signal::amplitudeGain), at(Signal::modCutoff), at(Signal::modResonance),
            at(Signal::modRate), at(Signal::modBits),       at(Signal::modDryWet)};
}

// ---------------------------------------------------------------------------------------------
// Schedules: where a loop's controls, filter coefficients and filter inputs come from.

// Nothing ramps and nothing is modulated: every control keeps its value for the whole piece, and
// only the LFOs move (they run whether anything uses them or not).
template <int channelCount, bool wideBuild>
class SignalChain::SteadySchedule
{
public:
    static constexpr int numChannels = channelCount;
    using Frame = typename Channels<numChannels>::Frame;

    SteadySchedule(SignalChain& owner, float* const* channelData, int numSamples) noexcept
        : chain(owner)
        , channels(channelData)
        , n(numSamples)
        , drive(owner.driveSmoother.getTargetValue())
        , preFilter(owner.distortionRouting == DistortionRouting::preFilter)
    {
        const auto signals = chain.signalPointers();
        const float cutoff = chain.cutoffSmoother.getTargetValue();
        const float amplitude = chain.amplitudeSmoother.getTargetValue();
        const float dryWet = std::clamp(chain.dryWetSmoother.getTargetValue(), 0.0f, 1.0f);
        if (chain.recordingEverySignal)
        {
            const auto fill = [&](Signal s, float v)
            { std::fill(signals[static_cast<std::size_t>(s)], signals[static_cast<std::size_t>(s)] + n, v); };
            fill(Signal::amplitudeGain, amplitude);
            fill(Signal::dryWet, dryWet);
            fill(Signal::cutoff, cutoff);
            fill(Signal::drive, drive);
            fill(Signal::modCutoff, cutoff);
            fill(Signal::modResonance, chain.resonanceBase);
            fill(Signal::modRate, chain.rateBase);
            fill(Signal::modBits, chain.bitsBase);
            fill(Signal::modDryWet, dryWet);
        }
        lfo1 = signals[static_cast<std::size_t>(Signal::lfo1)];
        lfo2 = signals[static_cast<std::size_t>(Signal::lfo2)];
        lfoMix = signals[static_cast<std::size_t>(Signal::lfoMix)];

        c = chain.coefficientsFor(cutoff, chain.resonanceBase);
        const int rate = static_cast<int>(chain.rateBase);
        const int bits = static_cast<int>(chain.bitsBase);
        after = {chain.distortionRouting == DistortionRouting::postFilter,
                 rate == 0 && bits >= 16 && chain.lofiRouting == LofiRouting::chain,
                 drive,
                 amplitude,
                 rate,
                 bits,
                 chain.lofiRouting,
                 chain.mixGainsFor(dryWet)};

        if constexpr (wideBuild)
            if (preFilter)
                shapedFirst = chain.shapeWholePiece(channels, numChannels, n, drive, shaped);
    }

    // The filter's input and coefficients at one sample, and the next sample's input: filter
    // inputs are shaped two samples ahead, since the sine takes about as long as one turn of the
    // filter's loop and the loop should never wait for it.
    struct Step
    {
        Frame input, nextInput;
        FilterCoefficients coefficients;
    };

    Step first() const noexcept { return {inputAt(0), inputAt(1), c}; }

    // After sample i's filter step: the step of sample i + 1, and this sample's LFOs.
    LOWMANCER_INLINE Step stepAfter(const Step& step, int i) noexcept
    {
        const Step next{step.nextInput, inputAt(i + 2), c};
        lfo1[i] = chain.lfos[0].next();
        lfo2[i] = chain.lfos[1].next();
        lfoMix[i] = lfo1[i] * (1.0f - chain.lfoMixAmount) + lfo2[i] * chain.lfoMixAmount;
        return next;
    }
    const AfterFilter& afterFilter(const Step&) const noexcept { return after; }
    void finish() noexcept {}

private:
    LOWMANCER_INLINE Frame inputAt(int i) const noexcept
    {
        if (i >= n)
            return Frame{};
        if (shapedFirst)
            return Channels<numChannels>::read(shaped, i);
        const Frame x = Channels<numChannels>::read(channels, i);
        return preFilter ? shape(x, drive) : x;
    }

    SignalChain& chain;
    float* const* channels;
    int n;
    float drive;
    bool preFilter;
    bool shapedFirst = false;
    float* shaped[maxChannels] = {};
    float *lfo1, *lfo2, *lfoMix;
    FilterCoefficients c;
    AfterFilter after;
};

// Something ramps or is modulated: the controls advance sample by sample, and the filter's
// coefficients follow them. The loop works a sample ahead: the next sample's controls, input
// and coefficients are computed while the filter's chain waits.
template <int channelCount, bool wideBuild>
class SignalChain::ModulatedSchedule
{
public:
    static constexpr int numChannels = channelCount;
    using Frame = typename Channels<numChannels>::Frame;

    ModulatedSchedule(SignalChain& owner, float* const* channelData, int numSamples) noexcept
        : chain(owner)
        , channels(channelData)
        , n(numSamples)
        , preFilter(owner.distortionRouting == DistortionRouting::preFilter)
        , postFilter(owner.distortionRouting == DistortionRouting::postFilter)
        , signals(owner.signalPointers())
        , controls(owner.loadControls())
    {
        if constexpr (wideBuild)
        {
            if (preFilter && !chain.driveSmoother.isSmoothing())
                shapedFirst = chain.shapeWholePiece(channels, numChannels, n,
                                                    chain.driveSmoother.getTargetValue(), shaped);
            // The whole piece's controls first, then its coefficients eight samples at a time;
            // the loop reads both back.
            for (int i = 0; i < n; ++i)
                controls.advance(signals, i);
            coefficientArrays = chain.coefficientsOfWholePiece(signals, n);
        }
    }

    // The controls, filter input and coefficients at one sample.
    struct Step
    {
        ControlFrame controls;
        Frame input;
        FilterCoefficients coefficients;
    };

    LOWMANCER_INLINE Step first() noexcept { return stepAt(0); }

    // After sample i's filter step: the step of sample i + 1.
    LOWMANCER_INLINE Step stepAfter(const Step& step, int i) noexcept
    {
        return i + 1 < n ? stepAt(i + 1) : step;
    }
    LOWMANCER_INLINE AfterFilter afterFilter(const Step& step) noexcept
    {
        const ControlFrame& now = step.controls;
        return {postFilter,
                false,
                now.drive,
                now.amplitude,
                static_cast<int>(now.rate),
                static_cast<int>(now.bits),
                chain.lofiRouting,
                chain.mixGainsFor(now.dryWet)};
    }
    void finish() noexcept { chain.storeControls(controls); }

private:
    LOWMANCER_INLINE Step stepAt(int i) noexcept
    {
        Step step;
        step.controls = controlsAt(i);
        step.input = inputAt(i, step.controls.drive);
        step.coefficients = coefficientsAt(i, step.controls);
        return step;
    }
    LOWMANCER_INLINE ControlFrame controlsAt(int i) noexcept
    {
        if constexpr (wideBuild)
            return controlsOf(signals, i);
        else
            return controls.advance(signals, i);
    }
    LOWMANCER_INLINE FilterCoefficients coefficientsAt(int i, const ControlFrame& f) noexcept
    {
        if constexpr (wideBuild)
            return coefficientArrays.at(i);
        else
            return chain.coefficientsFor(f.cutoff, f.resonance);
    }
    LOWMANCER_INLINE Frame inputAt(int i, float drive) const noexcept
    {
        if (shapedFirst)
            return Channels<numChannels>::read(shaped, i);
        const Frame input = Channels<numChannels>::read(channels, i);
        return preFilter ? shape(input, drive) : input;
    }

    SignalChain& chain;
    float* const* channels;
    int n;
    bool preFilter, postFilter;
    bool shapedFirst = false;
    float* shaped[maxChannels] = {};
    SignalPointers signals;
    Controls controls;
    CoefficientArrays coefficientArrays{};
};

// ---------------------------------------------------------------------------------------------
// The loop

// One piece of every processed channel through the chain, in the chain's order.
template <typename Schedule, FilterType type>
LOWMANCER_INLINE void SignalChain::runPiece(float* const* channels, int n) noexcept
{
    if (n <= 0)
        return;

    Schedule schedule(*this, channels, n);
    LocalState<Schedule::numChannels> state(channelStates);
    auto step = schedule.first();
    for (int i = 0; i < n; ++i)
    {
        // The filter, fed by the step's input (which has been through the drive when it comes first).
        const auto filtered = filterOutput(runFilter(state.filter, step.coefficients, step.input), type);
        // The next sample's controls, coefficients and input, computed while the filter's chain waits.
        const auto next = schedule.stepAfter(step, i);
        // Drive after the filter, lo-fi, amplitude, DC blocker and dry/wet.
        state.finishFrame(schedule.afterFilter(step), filtered, channels, i);
        step = next;
    }
    state.storeInto(channelStates);
    schedule.finish();
}

template <bool steady, FilterType type>
LOWMANCER_LOOP void SignalChain::baselineLoop(float* const* channels, int n) noexcept
{
    using Schedule = std::conditional_t<steady, SteadySchedule<2, false>, ModulatedSchedule<2, false>>;
    runPiece<Schedule, type>(channels, n);
}

#if LOWMANCER_WIDE
// The same loops in the newer encoding (three-operand instructions): no passes, the same floats.
template <bool steady, FilterType type>
LOWMANCER_LOOP LOWMANCER_AVX2_TARGET void SignalChain::avx2Loop(float* const* channels, int n) noexcept
{
    using Schedule = std::conditional_t<steady, SteadySchedule<2, false>, ModulatedSchedule<2, false>>;
    runPiece<Schedule, type>(channels, n);
}

// The same loops compiled for processors with AVX-512: the same operations on the same floats, in
// wider registers and more of them, with the passes over whole pieces.
template <bool steady, FilterType type>
LOWMANCER_LOOP LOWMANCER_WIDE_TARGET void SignalChain::wideLoop(float* const* channels, int n) noexcept
{
    using Schedule = std::conditional_t<steady, SteadySchedule<2, true>, ModulatedSchedule<2, true>>;
    runPiece<Schedule, type>(channels, n);
}

#else
template <bool steady, FilterType type>
void SignalChain::avx2Loop(float* const* channels, int n) noexcept
{
    baselineLoop<steady, type>(channels, n);
}

template <bool steady, FilterType type>
void SignalChain::wideLoop(float* const* channels, int n) noexcept
{
    baselineLoop<steady, type>(channels, n);
}
#endif

bool SignalChain::available(InstructionSet set) noexcept
{
    switch (set)
    {
    case InstructionSet::baseline:
        return true;
    case InstructionSet::avx2:
        return platform::hasAvx2();
    case InstructionSet::avx512:
        return platform::hasAvx512();
    }
    return false;
}

SignalChain::InstructionSet SignalChain::newestAvailable() noexcept
{
    for (const auto set : {InstructionSet::avx512, InstructionSet::avx2})
        if (available(set))
            return set;
    return InstructionSet::baseline;
}

void SignalChain::setInstructionSet(InstructionSet set) noexcept
{
    while (!available(set))
        set = static_cast<InstructionSet>(static_cast<int>(set) - 1);
    instructionSet = set;
}

template <SignalChain::InstructionSet set, bool steady>
constexpr SignalChain::LoopsByFilterType SignalChain::loopsByFilterType() noexcept
{
    using F = FilterType;
    if constexpr (set == InstructionSet::avx512)
        return {&SignalChain::wideLoop<steady, F::lowpass>, &SignalChain::wideLoop<steady, F::highpass>,
                &SignalChain::wideLoop<steady, F::bandpass>, &SignalChain::wideLoop<steady, F::notch>};
    else if constexpr (set == InstructionSet::avx2)
        return {&SignalChain::avx2Loop<steady, F::lowpass>, &SignalChain::avx2Loop<steady, F::highpass>,
                &SignalChain::avx2Loop<steady, F::bandpass>, &SignalChain::avx2Loop<steady, F::notch>};
    else
        return {
            &SignalChain::baselineLoop<steady, F::lowpass>, &SignalChain::baselineLoop<steady, F::highpass>,
            &SignalChain::baselineLoop<steady, F::bandpass>, &SignalChain::baselineLoop<steady, F::notch>};
}

// The one place a piece's loop is chosen.
SignalChain::Loop SignalChain::chooseLoop(bool steady) const noexcept
{
    // [instruction set][schedule: modulated, steady][filter type]
    using BySchedule = std::array<LoopsByFilterType, 2>;
    using I = InstructionSet;
    static constexpr std::array<BySchedule, 3> loops{
        {{loopsByFilterType<I::baseline, false>(), loopsByFilterType<I::baseline, true>()},
         {loopsByFilterType<I::avx2, false>(), loopsByFilterType<I::avx2, true>()},
         {loopsByFilterType<I::avx512, false>(), loopsByFilterType<I::avx512, true>()}}};
    return loops[static_cast<std::size_t>(instructionSet)][steady ? 1 : 0]
                [static_cast<std::size_t>(filterType)];
}

// No channels to process: the controls and LFOs still run.
void SignalChain::runControlsOnly(int n) noexcept
{
    const auto signals = signalPointers();
    auto controls = loadControls();
    for (int i = 0; i < n; ++i)
        controls.advance(signals, i);
    storeControls(controls);
}

// With AVX-512, the shaper over the whole piece before the filter's loop, eight samples at a time.
bool SignalChain::shapeWholePiece(float* const* channels, int numChannels, int n, float drive,
                                  float* (&shaped)[maxChannels]) noexcept
{
#if LOWMANCER_WIDE
    for (int ch = 0; ch < numChannels; ++ch)
    {
        shaped[ch] = shapedInput.getWritePointer(ch);
        shapeBlockWide(channels[ch], shaped[ch], n, drive);
    }
    return true;
#else
    juce::ignoreUnused(channels, numChannels, n, drive, shaped);
    return false;
#endif
}

// With AVX-512, the filter's coefficients of a whole piece whose controls are in the signals.
CoefficientArrays SignalChain::coefficientsOfWholePiece(const SignalPointers& signals, int n) noexcept
{
    const CoefficientArrays arrays{
        coefficientBuffers.getWritePointer(0), coefficientBuffers.getWritePointer(1),
        coefficientBuffers.getWritePointer(2), coefficientBuffers.getWritePointer(3)};
#if LOWMANCER_WIDE
    computeFilterCoefficientsWide(signals[static_cast<std::size_t>(Signal::modCutoff)],
                                  signals[static_cast<std::size_t>(Signal::modResonance)], n, cutoffCeiling,
                                  sampleInterval, arrays);
#else
    juce::ignoreUnused(signals, n);
#endif
    return arrays;
}

SignalChain::Controls SignalChain::loadControls() const noexcept
{
    return {cutoffSmoother,
            driveSmoother,
            amplitudeSmoother,
            dryWetSmoother,
            {lfos[0].getMotion(), lfos[1].getMotion()},
            routes,
            resonanceBase,
            rateBase,
            bitsBase,
            lfoMixAmount,
            recordingEverySignal};
}

void SignalChain::storeControls(const Controls& controls) noexcept
{
    cutoffSmoother = controls.cutoff;
    driveSmoother = controls.drive;
    amplitudeSmoother = controls.amplitude;
    dryWetSmoother = controls.dryWet;
    for (std::size_t n = 0; n < lfos.size(); ++n)
        lfos[n].setMotion(controls.lfos[n]);
}

} // namespace lowmancer
