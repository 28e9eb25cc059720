#pragma once

#include "dsp/FastMath.h"
#include "dsp/StereoMath.h"
#include "model/Enumerations.h"

#include <array>
#include <cmath>

// Two-pole state-variable filter (trapezoidal integrators) with a soft-saturating band-pass path.
// Coefficients depend only on cutoff, resonance and sample interval, so the chain computes them
// once per sample index and shares them between channels.

namespace lowmancer
{

struct FilterCoefficients
{
    float g = 1.0f; // integrator gain, tan(pi * cutoff * T)
    float h = 1.0f; // normalising factor 1 / (1 + 2Rg + g^2)
    float k = 1.0f; // feedback factor 2R + g
    float R = 1.0f; // damping 1 / (2Q)
};

struct FilterState
{
    float s1 = 0.0f; // band-pass integrator
    float s2 = 1.0f; // low-pass integrator (cleared by prepare before any processing)

    void reset() noexcept { s1 = s2 = 0.0f; }
};

// r is the resonance in 0..1 (Q from 0.5 to 10). Precision is part of the sound: the tangent and
// the coefficient algebra run in double, every stored value is single precision.
inline FilterCoefficients computeFilterCoefficients(float cutoff, float r, double sampleInterval) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    const float q = 0.5f + 9.5f * (r * r);
    const double t = static_cast<double>(static_cast<float>(sampleInterval));
    const double wc = static_cast<double>(cutoff) * twoPi;
    const double x = wc * t / 2.0;
    const float damping = static_cast<float>(1.0 / (2.0 * static_cast<double>(q)));
    const double twoR = 2.0 * static_cast<double>(damping);

    const auto fromTangent = [&](double tangent) noexcept
    {
        const double g = tangent * (2.0 / t) * (t / 2.0);
        const double h = 1.0 / (1.0 + twoR * g + g * g);
        const double k = twoR + g;
        return std::array<double, 3>{g, h, k};
    };

    // The library's tangent is slow; a close one gives the same three floats unless one of them
    // lies near a rounding boundary, where the library decides.
    std::array<double, 3> ghk;
    if (x > 0x1p-20 && x < 1.56)
    {
        // tan = s/c and h = 1/(1 + 2Rg + g^2) = c^2/(c^2 + 2Rsc + s^2) from one reciprocal,
        // 1/(c (c^2 + 2Rsc + s^2)): a few double steps from the library's path, well inside the
        // guard below.
        const auto sc = detail::sineCosine(x);
        const double s = sc.sine, c = sc.cosine;
        const double e = (c * c + twoR * s * c) + s * s;
        const double inverse = 1.0 / (c * e);
        const double g = s * (e * inverse) * (2.0 / t) * (t / 2.0);
        ghk = {g, (c * c) * (c * inverse), twoR + g};
        if (detail::nearFloatMidpoint(ghk[0]) || detail::nearFloatMidpoint(ghk[1]) ||
            detail::nearFloatMidpoint(ghk[2]))
            ghk = fromTangent(std::tan(x));
    }
    else
    {
        ghk = fromTangent(std::tan(x));
    }
    return {static_cast<float>(ghk[0]), static_cast<float>(ghk[1]), static_cast<float>(ghk[2]), damping};
}

struct FilterOutputs
{
    float lowpass, highpass, bandpass;
};

// Runs one sample through the loop and returns its three primary outputs.
inline FilterOutputs runFilter(FilterState& state, const FilterCoefficients& c, float x) noexcept
{
    // The band-pass node is limited by tanh and has a small-signal gain of 1.04. The integrators
    // are fed the level with that gain taken out again (bl), which keeps the loop the standard,
    // unconditionally stable filter at small levels while keeping the saturation inside it.
    const float hp = (x - c.k * state.s1 - state.s2) * c.h;
    const float w1 = c.g * hp;
    const float bp = tanhRounded(1.04f * (w1 + state.s1));
    const float bl = bp / 1.04f;
    const float w2 = c.g * bl;
    const float lp = w2 + state.s2;
    state.s2 = lp + w2;
    state.s1 = w1 + bl;
    return {lp, hp, bp};
}

inline float notchOf(const FilterOutputs& o) noexcept
{
    return static_cast<float>(0.5 * static_cast<double>(o.lowpass) + 0.5 * static_cast<double>(o.highpass));
}

#if LOWMANCER_STEREO_SIMD
// Both channels' filters at once: the same operations per lane as runFilter.
struct StereoFilterState
{
    StereoFloat s1, s2;
    // The next s1 and s2 in double, estimated from the node's unrounded tanh as soon as it exists:
    // the next sample chooses its tanh segment from them while the exact floats are still being
    // rounded and divided.
    __m128d estimate1, estimate2;

    static StereoFilterState of(const FilterState& left, const FilterState& right) noexcept
    {
        const auto s1 = StereoFloat::of(left.s1, right.s1), s2 = StereoFloat::of(left.s2, right.s2);
        return {s1, s2, _mm_cvtps_pd(s1.v), _mm_cvtps_pd(s2.v)};
    }
    void store(FilterState& left, FilterState& right) const noexcept
    {
        left = {s1.left(), s2.left()};
        right = {s1.right(), s2.right()};
    }
};

struct StereoFilterOutputs
{
    StereoFloat lowpass, highpass, bandpass;
};

inline StereoFilterOutputs runFilter(StereoFilterState& state, const FilterCoefficients& c,
                                     StereoFloat x) noexcept
{
    constexpr float nodeGain = 1.04f;
    const auto g = StereoFloat::all(c.g);
    const StereoFloat hp = (x - StereoFloat::all(c.k) * state.s1 - state.s2) * StereoFloat::all(c.h);
    const StereoFloat w1 = g * hp;

    // In exact arithmetic steps * nodeGain * (w1 + s1) = a (x - s2) - b s1: the node's argument
    // estimated from the estimated states, without waiting for them.
    const double steps = nodeGain * static_cast<float>(detail::tanhSteps);
    const double gh = static_cast<double>(c.g) * static_cast<double>(c.h);
    const __m128d a = _mm_set1_pd(steps * gh), b = _mm_set1_pd(steps * (gh * static_cast<double>(c.k) - 1.0));
    const __m128d estimate = _mm_sub_pd(_mm_mul_pd(a, _mm_sub_pd(_mm_cvtps_pd(x.v), state.estimate2)),
                                        _mm_mul_pd(b, state.estimate1));
    const StereoTanh node = tanhOfProduct(nodeGain, w1 + state.s1, estimate);
    const __m128d blEstimate = _mm_mul_pd(node.value, _mm_set1_pd(1.0 / static_cast<double>(nodeGain)));
    state.estimate1 = _mm_add_pd(_mm_cvtps_pd(w1.v), blEstimate);
    state.estimate2 = _mm_add_pd(_mm_cvtps_pd(state.s2.v),
                                 _mm_mul_pd(_mm_set1_pd(2.0 * static_cast<double>(c.g)), blEstimate));

    const StereoFloat bp = node.rounded;
    const StereoFloat bl = bp / StereoFloat::all(nodeGain);
    const StereoFloat w2 = g * bl;
    const StereoFloat lp = w2 + state.s2;
    state.s2 = lp + w2;
    state.s1 = w1 + bl;
    return {lp, hp, bp};
}

inline StereoFloat notchOf(const StereoFilterOutputs& o) noexcept
{
    const __m128d half = _mm_set1_pd(0.5);
    return {_mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(half, _mm_cvtps_pd(o.lowpass.v)),
                                    _mm_mul_pd(half, _mm_cvtps_pd(o.highpass.v))))};
}
#endif

// The output that the filter type selects, of one channel's outputs or both channels'.
template <typename Outputs>
inline auto filterOutput(const Outputs& o, FilterType type) noexcept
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
    return decltype(o.lowpass){};
}

} // namespace lowmancer
