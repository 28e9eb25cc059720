/*
 * Computes the whole effect sample by sample as the yardstick for the real chain. A block first
 * sets smoother targets and LFO settings, then draws each control value once per sample index, and
 * only then runs the channels through distortion, filter, lo-fi stage, DC blocker and dry/wet mix.
 * Filter, hold and DC state is kept per channel, while smoothers and LFOs are shared, and all of
 * it carries over from block to block. Blocks must therefore arrive in order, after prepare has
 * set the sample rate.
 */
#pragma once

// A plain, unoptimised evaluation of Lowmancer's chain, written straight from the formulas: every
// channel on its own, every value recomputed at every sample, nothing cached or shared. The real
// chain must produce the same samples, bit for bit.

#include "dsp/BlockParameters.h"
#include "dsp/DcBlocker.h"
#include "dsp/Distortion.h"
#include "dsp/DryWetMix.h"
#include "dsp/Filter.h"
#include "dsp/Lfo.h"
#include "dsp/LoFi.h"
#include "dsp/TempoInfo.h"
#include "model/Enumerations.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <vector>

namespace reference
{
using namespace lowmancer;
namespace P = lowmancer::ParameterIndex;

class Chain
{
public:
    // The smoothers start settled on these values, so the first block glides from them to its own
    // targets over 0.06 s, 2646 samples at 44.1 kHz. Drive starts at 0, below the lowest target
    // that process sets for a drive parameter of 0, which is 1.
    Chain()
    {
        for (auto* s : {&cutoff, &drive, &amplitude, &dryWet})
            s->reset(44100.0, 0.06);
        cutoff.setCurrentAndTargetValue(11000.0f);
        drive.setCurrentAndTargetValue(0.0f);
        amplitude.setCurrentAndTargetValue(1.0f);
        dryWet.setCurrentAndTargetValue(1.0f);
    }

    void prepare(double rate)
    {
        sampleRate = rate;
        interval = 1.0 / rate;
        scale = modulation::rateScale(rate);
        for (auto& f : filters)
            f.reset();
        for (auto& h : holds)
            h.reset();
        for (auto& l : lfos)
            l.resetPhase();
        for (auto& d : dc)
            d.reset(rate);
        // Resetting a smoother ends an unfinished ramp by jumping to its target; the target itself
        // survives.
        for (auto* s : {&cutoff, &drive, &amplitude, &dryWet})
            s->reset(rate, 0.06);
    }

    // Works in place. The length is taken from the first channel, so the others must be at least
    // as long; channels beyond the second are left untouched.
    void process(const BlockParameters& p, std::vector<std::vector<float>>& channels, float bpm = 120.0f)
    {
        const int n = channels.empty() ? 0 : static_cast<int>(channels[0].size());
        // A bar is four beats: 120 bpm gives 2000 ms. The floor of 1 bpm avoids a division by
        // zero.
        const float barMs = 60000.0f / std::max(1.0f, bpm) * 4.0f;

        cutoff.setTargetValue(p[P::cutoff]);
        // Maps 0 to 100 % onto a gain of 1 to 15; 50 % gives 8.
        drive.setTargetValue(p[P::drive] * 0.01f * 14.0f + 1.0f);
        // At -100 dB or below the gain is exactly 0 instead of the 0.00001 the formula would give.
        amplitude.setTargetValue(p[P::amplitude] > -100.0f ? std::pow(10.0f, p[P::amplitude] * 0.05f) : 0.0f);
        dryWet.setTargetValue(p[P::dryWetMix] * 0.01f);
        for (int k = 0; k < 2; ++k)
            lfos[static_cast<std::size_t>(k)].setRate(
                p[lfoParameter(k, P::lfo1Rate)], p[lfoParameter(k, P::lfo1Sync)] > 0.5f,
                roundToIndex(p[lfoParameter(k, P::lfo1SyncedRate)]), barMs, interval);

        for (int k = 0; k < 2; ++k)
            lfos[static_cast<std::size_t>(k)].setWaveform(
                static_cast<LfoWaveform>(roundToIndex(p[lfoParameter(k, P::lfo1Wave)])));

        // Control values per sample index.
        std::vector<float> cut(n), drv(n), amp(n), wet(n), l1(n), l2(n), lm(n);
        const float m = p[P::lfosMix] * 0.01f;
        // Smoothers and LFOs advance with each call, so they are drawn here once per sample index.
        // Drawn inside the channel loop, they would run twice as fast in stereo and give the
        // channels different values.
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            cut[k] = cutoff.getNextValue();
            drv[k] = drive.getNextValue();
            amp[k] = amplitude.getNextValue();
            wet[k] = juce::jlimit(0.0f, 1.0f, dryWet.getNextValue());
            l1[k] = lfos[0].next();
            l2[k] = lfos[1].next();
            lm[k] = l1[k] * (1.0f - m) + l2[k] * m;
        }

        const auto source = [&](int target, std::size_t i, bool& present) -> float
        {
            present = true;
            switch (roundToIndex(p[modSourceIndex(static_cast<ModTarget>(target))]))
            {
            case 1:
                return l1[i];
            case 2:
                return l2[i];
            case 3:
                return lm[i];
            default:
                present = false;
                return 0.0f;
            }
        };
        // Without a source the base is returned untouched, so no arithmetic can alter its bits.
        // The targets as used below are 0 cutoff, 1 resonance, 2 hold, 3 levels and 4 dry/wet mix.
        const auto modulated = [&](int target, float base, std::size_t i)
        {
            bool present = false;
            const auto t = static_cast<ModTarget>(target);
            const float s = source(target, i, present);
            const float d = modulation::effectiveDepth(t, p[modDepthIndex(t)], scale);
            return present ? modulation::modulated(t, base, s, d) : base;
        };

        const float resonanceBase = p[P::resonance] * 0.01f * scale;
        for (std::size_t c = 0; c < channels.size() && c < 2; ++c)
        {
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<std::size_t>(i);
                float& sample = channels[c][k];
                // The dry part of the mix is the input before any processing, so it is saved
                // before the sample is overwritten.
                const float dryIn = sample;
                float x = dryIn;
                if (roundToIndex(p[P::distortionRouting]) == 0)
                    x = shape(x, drv[k]);

                const float r = modulated(1, resonanceBase, k);
                // The limit comes after the modulation, which may push the cutoff up. It keeps the
                // tangent finite: at 0.49 of the rate it is about 32, and at half the rate it
                // would have no bound.
                const float fc = std::min(modulated(0, cut[k], k), 0.49f * static_cast<float>(sampleRate));
                const auto coefficients = computeFilterCoefficients(fc, r, interval);
                float y = filterOutput(runFilter(filters[c], coefficients, x),
                                       static_cast<FilterType>(roundToIndex(p[P::filterType])));
                if (roundToIndex(p[P::distortionRouting]) == 1)
                    y = shape(y, drv[k]);

                // The parameter is rounded to an integer before modulation, and the modulated
                // result is truncated, so 7.9 becomes 7.
                const int hold =
                    static_cast<int>(modulated(2, static_cast<float>(roundToIndex(p[P::rate])), k));
                const int levels =
                    static_cast<int>(modulated(3, static_cast<float>(roundToIndex(p[P::bits])), k));
                y = processLofi(holds[c], y, hold, levels,
                                static_cast<LofiRouting>(roundToIndex(p[P::lofiRouting])));
                // The DC blocker follows the amplitude and acts on the wet path only; the dry
                // signal bypasses both.
                const float o = dc[c].process(amp[k] * y);
                const auto gains = equalPowerGains(modulated(4, wet[k], k));
                sample = gains.wet * o + gains.dry * dryIn;
            }
        }
    }

private:
    double sampleRate = 44100.0, interval = 1.0 / 44100.0;
    float scale = 1.0f;
    // These hold one entry per channel, except lfos, which holds the two LFOs that both channels
    // share.
    std::array<FilterState, 2> filters;
    std::array<SampleHoldState, 2> holds;
    std::array<Lfo, 2> lfos;
    std::array<DcBlockerState, 2> dc;
    juce::LinearSmoothedValue<float> cutoff, drive, amplitude, dryWet;
};

} // namespace reference
