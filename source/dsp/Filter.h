#pragma once

#include "dsp/FastMath.h"
#include "model/Enumerations.h"

#include <algorithm>
#include <cmath>

// Two-pole state-variable filter (trapezoidal integrators) with a soft-saturating band-pass path,
// after the topology-preserving form in Vadim Zavalishin, "The Art of VA Filter Design" (2012),
// chapter 4. Coefficients depend only on cutoff, resonance and sample interval, so the chain
// computes them once per sample index and shares them between channels.

namespace lowmancer
{

// The band-pass node is limited by tanh and has a small-signal gain of 1.04.
constexpr float nodeGain = 1.04f;

template <typename Float>
struct FilterCoefficientsOf
{
    Float g; // integrator gain, tan(pi * cutoff * T)
    Float h; // normalising factor 1 / (1 + 2Rg + g^2)
    Float k; // feedback factor 2R + g
    Float R; // damping 1 / (2Q)
};

struct FilterCoefficients : FilterCoefficientsOf<float>
{
    FilterCoefficients()
        : FilterCoefficientsOf<float>{1.0f, 1.0f, 1.0f, 1.0f}
    {
    }
    FilterCoefficients(float gain, float normaliser, float feedback, float damping)
        : FilterCoefficientsOf<float>{gain, normaliser, feedback, damping}
    {
    }
};

struct FilterState
{
    float s1 = 0.0f; // band-pass integrator
    float s2 = 1.0f; // low-pass integrator (cleared by prepare before any processing)

    void reset() noexcept { s1 = s2 = 0.0f; }
};

namespace detail
{
constexpr double twoPi = 6.283185307179586;

// The coefficients from the library's tangent: the definition.
inline FilterCoefficients filterCoefficientsByLibrary(float cutoff, float r, double sampleInterval) noexcept
{
    const float q = 0.5f + 9.5f * (r * r);
    const double t = static_cast<double>(static_cast<float>(sampleInterval));
    const float damping = static_cast<float>(1.0 / (2.0 * static_cast<double>(q)));
    const double twoR = 2.0 * static_cast<double>(damping);
    const double g = std::tan(static_cast<double>(cutoff) * twoPi * t * 0.5) * (2.0 / t) * (t / 2.0);
    const double h = 1.0 / (1.0 + twoR * g + g * g);
    return {static_cast<float>(g), static_cast<float>(h), static_cast<float>(twoR + g), damping};
}

template <typename Float>
struct ApproximateCoefficients
{
    FilterCoefficientsOf<Float> value;
    decltype(widen(Float{}) < 0.0) rare; // lanes that the library must decide
};

// r is the resonance in 0..1 (Q from 0.5 to 10). Precision is part of the sound: the tangent and
// the coefficient algebra run in double, every stored value is single precision. The library's
// tangent is slow; a close one gives the same three floats unless one of them lies near a
// rounding boundary, where the library decides.
template <typename Float>
LOWMANCER_INLINE ApproximateCoefficients<Float> approximateFilterCoefficients(Float cutoff, Float r,
                                                                              double sampleInterval) noexcept
{
    using Double = decltype(widen(cutoff));
    const double t = static_cast<double>(static_cast<float>(sampleInterval));
    const Float q = Float(0.5f) + Float(9.5f) * (r * r);
    const Double x = widen(cutoff) * twoPi * t * 0.5; // pi * cutoff * T, the halving exact
    const Float damping = narrow(Double(1.0) / (Double(2.0) * widen(q)));
    const Double twoR = Double(2.0) * widen(damping);

    // tan = s/c and h = 1/(1 + 2Rg + g^2) = c^2/(c^2 + 2Rsc + s^2) from one reciprocal,
    // 1/(c (c^2 + 2Rsc + s^2)): a few double steps from the library's path, well inside the
    // rounding check.
    const auto sc = sineCosine(x);
    const Double s = sc.sine, c = sc.cosine;
    const Double e = (c * c + twoR * s * c) + s * s;
    const Double inverse = Double(1.0) / (c * e);
    const Double g = s * (e * inverse) * (2.0 / t) * (t / 2.0);
    const Double h = (c * c) * (c * inverse);
    const Double k = twoR + g;
    const auto inRange = bothOf(x > 0x1p-20, x < 1.56);
    return {{narrow(g), narrow(h), narrow(k), damping},
            eitherOf(!inRange, nearFloatMidpoint(g), nearFloatMidpoint(h), nearFloatMidpoint(k))};
}
} // namespace detail

inline FilterCoefficients computeFilterCoefficients(float cutoff, float r, double sampleInterval) noexcept
{
    const auto a = detail::approximateFilterCoefficients(cutoff, r, sampleInterval);
    if (a.rare)
        return detail::filterCoefficientsByLibrary(cutoff, r, sampleInterval);
    return {a.value.g, a.value.h, a.value.k, a.value.R};
}

// Coefficients of a piece, one array per member.
struct CoefficientArrays
{
    float *g, *h, *k, *R;

    FilterCoefficients at(int i) const noexcept { return {g[i], h[i], k[i], R[i]}; }
    void set(int i, const FilterCoefficients& c) const noexcept
    {
        g[i] = c.g;
        h[i] = c.h;
        k[i] = c.k;
        R[i] = c.R;
    }
};

#if LOWMANCER_WIDE
// out.at(i) = computeFilterCoefficients(min(cutoff[i], ceiling), resonance[i], sampleInterval) for
// a whole piece, eight samples at a time: once the controls of a piece are known the
// coefficients do not depend on the filter, and one pass costs far fewer instructions than
// computing them sample by sample inside the filter's loop.
LOWMANCER_LOOP LOWMANCER_WIDE_TARGET inline void
computeFilterCoefficientsWide(const float* cutoff, const float* resonance, int n, float ceiling,
                              double sampleInterval, const CoefficientArrays& out) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const auto a = detail::approximateFilterCoefficients(min(Float8(ceiling), Float8::load(cutoff + i)),
                                                             Float8::load(resonance + i), sampleInterval);
        a.value.g.store(out.g + i);
        a.value.h.store(out.h + i);
        a.value.k.store(out.k + i);
        a.value.R.store(out.R + i);
        if (anyLane(a.rare))
            for (int lane = i; lane < i + 8; ++lane)
                if (((a.rare.bits >> (lane - i)) & 1u) != 0)
                    out.set(lane, detail::filterCoefficientsByLibrary(std::min(cutoff[lane], ceiling),
                                                                      resonance[lane], sampleInterval));
    }
    for (; i < n; ++i)
        out.set(i, computeFilterCoefficients(std::min(cutoff[i], ceiling), resonance[i], sampleInterval));
}
#endif

template <typename Float>
struct FilterOutputsOf
{
    Float lowpass, highpass, bandpass;
};
using FilterOutputs = FilterOutputsOf<float>;

// The band-pass node's saturation, tanh(nodeGain * (w1 + s1)), for one channel. The stereo filter
// has a faster form of its own (below).
LOWMANCER_INLINE float bandpassNode(FilterState& state, const FilterCoefficients&, float, float w1) noexcept
{
    return tanhRounded(nodeGain * (w1 + state.s1));
}

// Runs one sample of each lane through the loop and returns its three primary outputs.
template <typename State, typename Float>
LOWMANCER_INLINE FilterOutputsOf<Float> runFilter(State& state, const FilterCoefficients& c, Float x) noexcept
{
    // The integrators are fed the node's level with its gain taken out again (bl), which keeps the
    // loop the standard, unconditionally stable filter at small levels while keeping the
    // saturation inside it.
    const Float g = c.g;
    const Float hp = (x - Float(c.k) * state.s1 - state.s2) * Float(c.h);
    const Float w1 = g * hp;
    const Float bp = bandpassNode(state, c, x, w1);
    const Float bl = bp / Float(nodeGain);
    const Float w2 = g * bl;
    const Float lp = w2 + state.s2;
    state.s2 = lp + w2;
    state.s1 = w1 + bl;
    return {lp, hp, bp};
}

template <typename Float>
LOWMANCER_INLINE Float notchOf(const FilterOutputsOf<Float>& o) noexcept
{
    using Double = decltype(widen(o.lowpass));
    return narrow(Double(0.5) * widen(o.lowpass) + Double(0.5) * widen(o.highpass));
}

// The output that the filter type selects (the loops have the type as a constant: no switch
// remains there).
template <typename Float>
LOWMANCER_INLINE Float filterOutput(const FilterOutputsOf<Float>& o, FilterType type) noexcept
{
    switch (type)
    {
    case FilterType::lowpass:
        return o.lowpass;
    case FilterType::highpass:
        return o.highpass;
    case FilterType::bandpass:
        return o.bandpass;
    case FilterType::notch:
        return notchOf(o);
    }
    return o.lowpass;
}

// Both channels' filters at once, with a faster band-pass node: the tanh's table segment is chosen
// from an estimate of the node's argument, so the table is read while the argument itself is
// still being computed. In the filter's loop that takes the lookup off the chain from one sample
// to the next, whose latency bounds the loop. Only this width runs the filter's loop.
struct StereoFilterState
{
    Float2 s1, s2;
    // The next s1 and s2 in double, estimated from the node's unrounded tanh as soon as it exists.
    Double2 estimate1, estimate2;

    static StereoFilterState of(const FilterState& left, const FilterState& right) noexcept
    {
        const auto s1 = Float2::of(left.s1, right.s1), s2 = Float2::of(left.s2, right.s2);
        return {s1, s2, widen(s1), widen(s2)};
    }
    void store(FilterState& left, FilterState& right) const noexcept
    {
        left = {s1.left(), s2.left()};
        right = {s1.right(), s2.right()};
    }
};

// tanhRounded of both lanes, and the doubles they were rounded from (available a little earlier,
// and close enough to steer the next sample's estimate).
struct SteeredTanh
{
    Float2 rounded;
    Double2 value;
};

namespace detail
{
// How far from its centre (in table steps) a segment's polynomial is still used: a little past
// the half step, so that a segment chosen from an estimate of the argument also serves when the
// estimate rounds to the neighbour of the nearest segment. The polynomials are accurate to a few
// double steps that far out too.
constexpr double tanhReach = 0.5625;

LOWMANCER_RARELY_CALLED inline SteeredTanh tanhEachLaneWithValue(Float2 x) noexcept
{
    const Float2 rounded = Float2::of(tanhRounded(x.left()), tanhRounded(x.right()));
    return {rounded, widen(rounded)};
}
} // namespace detail

// tanhRounded(gain * y) of both lanes for a float gain; `estimate` is an estimate of
// tanhSteps * gain * y that chooses the table segment. The result is exact whatever the estimate:
// lanes whose chosen segment lies further than tanhReach from the exact argument, and lanes the
// library must decide, go to the scalar function.
LOWMANCER_INLINE SteeredTanh tanhSteered(float gain, Float2 y, Double2 estimate) noexcept
{
    const Float2 x = Float2(gain) * y;
    const Double2 scaled = widen(Float2(gain * static_cast<float>(detail::tanhSteps)) * y); // exact

    // The segment nearest the estimate, as a double and as a signed byte offset from the centre
    // segment (the integer sits in the low bits of the shifted double).
    const Double2 shifted = estimate + roundingShift;
    const auto offsets = shiftedOffsets<6>(shifted);
    const Double2 u = scaled - (shifted - roundingShift);

    const auto usable =
        bothOf(absolute(scaled) < detail::tanhTableEnd * detail::tanhSteps, absolute(u) <= detail::tanhReach);
    if (!allLanes(usable))
        return detail::tanhEachLaneWithValue(x);

    const char* centre = reinterpret_cast<const char*>(&detail::tanhSegments[detail::tanhCentre]);
    const Double2 t = detail::tanhPolynomial(
        detail::tanhSegmentsAt(reinterpret_cast<const double*>(centre + offsets.left),
                               reinterpret_cast<const double*>(centre + offsets.right)),
        u);
    // Tiny lanes are x itself; below the normal range the scaled product is not 128 x, so those
    // are decided on x.
    const auto tiny = absolute(widen(x)) < detail::tiny;
    if (anyLane(butNot(nearFloatMidpoint(t), tiny)))
        return detail::tanhEachLaneWithValue(x);
    return {select(tiny, x, narrow(t)), t};
}

// The stereo band-pass node: in exact arithmetic steps * nodeGain * (w1 + s1) = a (x - s2) - b s1,
// so the node's argument is estimated from the estimated states without waiting for them.
LOWMANCER_INLINE Float2 bandpassNode(StereoFilterState& state, const FilterCoefficients& c, Float2 x,
                                     Float2 w1) noexcept
{
    const double steps = nodeGain * static_cast<float>(detail::tanhSteps);
    const double gh = static_cast<double>(c.g) * static_cast<double>(c.h);
    const Double2 a = steps * gh, b = steps * (gh * static_cast<double>(c.k) - 1.0);
    const Double2 estimate = a * (widen(x) - state.estimate2) - b * state.estimate1;
    const SteeredTanh node = tanhSteered(nodeGain, w1 + state.s1, estimate);
    const Double2 blEstimate = node.value * (1.0 / static_cast<double>(nodeGain));
    state.estimate1 = widen(w1) + blEstimate;
    state.estimate2 = widen(state.s2) + Double2(2.0 * static_cast<double>(c.g)) * blEstimate;
    return node.rounded;
}

} // namespace lowmancer
