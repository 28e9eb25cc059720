#include "dsp/SignalChain.h"

#include "dsp/Distortion.h"
#include "dsp/DryWetMix.h"

#include <algorithm>
#include <cmath>

namespace lowmancer
{

namespace
{
// Full modulation moves each target to the top of its parameter range.
constexpr std::array<float, numModTargets> modulationLimits{18000.0f, 1.0f, 64.0f, 16.0f, 1.0f};

// Work buffers beyond this length would only waste memory: longer blocks run in pieces anyway.
constexpr int largestBufferedBlock = 1 << 16;

void fillSmoothed(juce::LinearSmoothedValue<float>& smoother, float* out, int n) noexcept
{
    if (!smoother.isSmoothing())
    {
        std::fill(out, out + n, smoother.getTargetValue());
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = smoother.getNextValue();
}

void modulate(float* out, const float* base, const float* source, float depth, float limit, int n) noexcept
{
    if (source == nullptr)
    {
        std::copy(base, base + n, out);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = base[i] + (source[i] * depth) * (limit - base[i]);
}

void modulate(float* out, float base, const float* source, float depth, float limit, int n) noexcept
{
    if (source == nullptr)
    {
        std::fill(out, out + n, base);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = base + (source[i] * depth) * (limit - base);
}
} // namespace

SignalChain::SignalChain()
{
    for (auto* smoother : {&cutoffSmoother, &driveSmoother, &amplitudeSmoother, &dryWetSmoother})
        smoother->reset(sampleRate, rampSeconds);
    cutoffSmoother.setCurrentAndTargetValue(11000.0f);
    // The drive gain starts at 0, so the very first block fades the shaped signal in.
    driveSmoother.setCurrentAndTargetValue(0.0f);
    amplitudeSmoother.setCurrentAndTargetValue(1.0f);
    dryWetSmoother.setCurrentAndTargetValue(1.0f);

    for (std::size_t t = 0; t < modTargets.size(); ++t)
        modTargets[t].limit = modulationLimits[t];
}

void SignalChain::prepare(double newSampleRate, int maximumBlockSize)
{
    if (!(newSampleRate > 0.0 && std::isfinite(newSampleRate)))
        newSampleRate = 44100.0;

    sampleRate = newSampleRate;
    sampleInterval = 1.0 / sampleRate;
    resonanceScale = sampleRate > 48000.0 ? 1.0f - 0.4f * static_cast<float>(44100.0 / sampleRate) : 1.0f;
    tempoInfo.sampleRate = sampleRate;

    for (auto& s : filterStates)
        s.reset();
    for (auto& s : holdStates)
        s.reset();
    for (auto& lfo : lfos)
        lfo.resetPhase();
    for (auto& dc : dcBlockers)
        dc.reset(sampleRate);

    const int newCapacity = std::clamp(maximumBlockSize, 0, largestBufferedBlock) + extraCapacity;
    if (newCapacity != capacity)
    {
        for (auto& b : workBuffers)
            b.setSize(1, newCapacity);
        capacity = newCapacity;
        for (std::size_t t = 0; t < modTargets.size(); ++t)
            modTargets[t].source = sourceSignal(modSettings[t].source);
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
    cutoffSmoother.setTargetValue(p.cutoff);
    resonanceBase = p.resonance * 0.01f * resonanceScale;
    filterType = roundToIndex(p.filterType);
    distortionRouting = roundToIndex(p.distortionRouting);
    driveSmoother.setTargetValue(driveGainFor(p.drive));
    rateBase = static_cast<float>(roundToIndex(p.rate));
    bitsBase = static_cast<float>(roundToIndex(p.bits));
    lofiRouting = roundToIndex(p.lofiRouting);
    amplitudeSmoother.setTargetValue(p.amplitude > -100.0f ? std::pow(10.0f, p.amplitude * 0.05f) : 0.0f);
    dryWetSmoother.setTargetValue(p.dryWetMix * 0.01f);

    for (std::size_t n = 0; n < lfos.size(); ++n)
    {
        const auto& settings = p.lfo[n];
        lfos[n].setRate(settings.rate, settings.sync > 0.5f, roundToIndex(settings.syncedRate),
                        tempoInfo.barMilliseconds, sampleInterval);
        lfoWaves[n] = roundToIndex(settings.wave);
    }
    lfoMixAmount = p.lfosMix * 0.01f;

    for (std::size_t t = 0; t < modSettings.size(); ++t)
    {
        modSettings[t].source = roundToIndex(p.modulation[t].source);
        modSettings[t].depth = p.modulation[t].depth;
        modTargets[t].source = sourceSignal(modSettings[t].source);
    }
}

const float* SignalChain::sourceSignal(int modSource) const noexcept
{
    if (capacity <= 0)
        return nullptr;
    switch (modSource)
    {
    case static_cast<int>(ModSource::lfo1):
        return signal(Signal::lfo1);
    case static_cast<int>(ModSource::lfo2):
        return signal(Signal::lfo2);
    case static_cast<int>(ModSource::lfoMix):
        return signal(Signal::lfoMix);
    default:
        return nullptr;
    }
}

void SignalChain::process(float* const* channels, int numChannels, int numSamples) noexcept
{
    if (capacity <= 0)
    {
        // Never prepared: there is nowhere to compute control signals, so stay silent.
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
        processPiece(piece, numProcessed, std::min(capacity, numSamples - offset));
    }
}

void SignalChain::computeControlSignals(int n) noexcept
{
    fillSmoothed(cutoffSmoother, buffer(Signal::cutoff), n);
    fillSmoothed(driveSmoother, buffer(Signal::drive), n);
    fillSmoothed(amplitudeSmoother, buffer(Signal::amplitudeGain), n);
    float* dryWet = buffer(Signal::dryWet);
    fillSmoothed(dryWetSmoother, dryWet, n);
    for (int i = 0; i < n; ++i)
        dryWet[i] = dryWet[i] < 0.0f ? 0.0f : (dryWet[i] > 1.0f ? 1.0f : dryWet[i]);

    float* lfo1 = buffer(Signal::lfo1);
    float* lfo2 = buffer(Signal::lfo2);
    float* lfoMix = buffer(Signal::lfoMix);
    const float m = lfoMixAmount;
    const float oneMinusM = 1.0f - m;
    for (int i = 0; i < n; ++i)
    {
        lfo1[i] = lfos[0].next(lfoWaves[0]);
        lfo2[i] = lfos[1].next(lfoWaves[1]);
        lfoMix[i] = lfo1[i] * oneMinusM + lfo2[i] * m;
    }

    const auto& cutoffTarget = modTargets[static_cast<std::size_t>(ModTarget::cutoff)];
    modulate(buffer(Signal::modCutoff), signal(Signal::cutoff), cutoffTarget.source,
             modSettings[static_cast<std::size_t>(ModTarget::cutoff)].depth, cutoffTarget.limit, n);

    // The resonance depth is scaled by the sample-rate factor as well as the base.
    const auto& resonanceTarget = modTargets[static_cast<std::size_t>(ModTarget::resonance)];
    const float resonanceDepth = modSettings[static_cast<std::size_t>(ModTarget::resonance)].depth;
    float* resonance = buffer(Signal::modResonance);
    if (resonanceTarget.source == nullptr)
        std::fill(resonance, resonance + n, resonanceBase);
    else
        for (int i = 0; i < n; ++i)
            resonance[i] = resonanceBase + (resonanceDepth * resonanceScale * resonanceTarget.source[i])
                                               * (resonanceTarget.limit - resonanceBase);

    const auto& rateTarget = modTargets[static_cast<std::size_t>(ModTarget::rate)];
    modulate(buffer(Signal::modRate), rateBase, rateTarget.source,
             modSettings[static_cast<std::size_t>(ModTarget::rate)].depth, rateTarget.limit, n);

    const auto& bitsTarget = modTargets[static_cast<std::size_t>(ModTarget::bits)];
    modulate(buffer(Signal::modBits), bitsBase, bitsTarget.source,
             modSettings[static_cast<std::size_t>(ModTarget::bits)].depth, bitsTarget.limit, n);

    const auto& dryWetTarget = modTargets[static_cast<std::size_t>(ModTarget::dryWet)];
    modulate(buffer(Signal::modDryWet), signal(Signal::dryWet), dryWetTarget.source,
             modSettings[static_cast<std::size_t>(ModTarget::dryWet)].depth, dryWetTarget.limit, n);
}

void SignalChain::processPiece(float* const* channels, int numChannels, int n) noexcept
{
    computeControlSignals(n);

    const float* drive = signal(Signal::drive);
    const float* amplitude = signal(Signal::amplitudeGain);
    const float* cutoff = signal(Signal::modCutoff);
    const float* resonance = signal(Signal::modResonance);
    const float* holdFactor = signal(Signal::modRate);
    const float* levels = signal(Signal::modBits);
    const float* mix = signal(Signal::modDryWet);

    const bool preFilter = distortionRouting == static_cast<int>(DistortionRouting::preFilter);
    const bool postFilter = distortionRouting == static_cast<int>(DistortionRouting::postFilter);

    for (int i = 0; i < n; ++i)
    {
        // Everything that depends only on the control signals is shared by the channels and
        // recomputed only when its inputs change.
        const float c = std::min(cutoff[i], cutoffCeiling);
        if (c != lastCutoff || resonance[i] != lastResonance)
        {
            coefficients = computeFilterCoefficients(c, resonance[i], sampleInterval);
            lastCutoff = c;
            lastResonance = resonance[i];
        }
        if (mix[i] != lastMix)
        {
            const MixGains gains = equalPowerGains(mix[i]);
            dryGain = gains.dry;
            wetGain = gains.wet;
            lastMix = mix[i];
        }
        const int r = static_cast<int>(holdFactor[i]);
        const int b = static_cast<int>(levels[i]);
        const float d = drive[i];
        const float gain = amplitude[i];

        for (int ch = 0; ch < numChannels; ++ch)
        {
            const auto k = static_cast<std::size_t>(ch);
            const float dry = channels[ch][i];
            float x = dry;
            if (preFilter)
                x = shape(x, d);
            float y = processFilter(filterStates[k], coefficients, x, filterType);
            if (postFilter)
                y = shape(y, d);
            y = processLofi(holdStates[k], y, r, b, lofiRouting);
            const float o = dcBlockers[k].process(gain * y);
            channels[ch][i] = wetGain * o + dryGain * dry;
        }
    }
}

} // namespace lowmancer
