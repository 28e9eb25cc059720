#pragma once

#include "dsp/Filter.h"
#include "dsp/WideMath.h"

#include <algorithm>

// The filter's coefficients for a whole piece of per-sample cutoffs and resonances, eight samples at
// a time, in the signal chain's wide build: once the controls of a piece are known, the
// coefficients do not depend on the filter, and one pass costs far fewer instructions than
// computing them sample by sample inside the filter's loop. Every value is the same float as
// computeFilterCoefficients gives.

namespace lowmancer
{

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

#if LOWMANCER_WIDE_MATH
// out.at(i) = computeFilterCoefficients(min(cutoff[i], ceiling), resonance[i], sampleInterval).
LOWMANCER_WIDE_TARGET inline void computeFilterCoefficientsWide(const float* cutoff, const float* resonance,
                                                                int n, float ceiling, double sampleInterval,
                                                                const CoefficientArrays& out) noexcept
{
    using detail::broadcast, detail::narrow, detail::widen;
    constexpr double twoPi = 6.283185307179586;
    const double t = static_cast<double>(static_cast<float>(sampleInterval));
    const auto scalar = [&](int i) noexcept
    { out.set(i, computeFilterCoefficients(std::min(cutoff[i], ceiling), resonance[i], sampleInterval)); };

    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 cut = _mm256_min_ps(_mm256_set1_ps(ceiling), _mm256_loadu_ps(cutoff + i));
        const __m256 r = _mm256_loadu_ps(resonance + i);
        const __m256 q =
            _mm256_add_ps(_mm256_set1_ps(0.5f), _mm256_mul_ps(_mm256_set1_ps(9.5f), _mm256_mul_ps(r, r)));
        // (wc t) / 2, the halving exact
        const __m512d x = _mm512_mul_pd(
            _mm512_mul_pd(_mm512_mul_pd(widen(cut), broadcast(twoPi)), broadcast(t)), broadcast(0.5));
        const __m256 damping = narrow(_mm512_div_pd(broadcast(1.0), _mm512_mul_pd(broadcast(2.0), widen(q))));
        const __m512d twoR = _mm512_mul_pd(broadcast(2.0), widen(damping));

        const auto sc = detail::sineCosineWide(x);
        const __m512d s = sc.sine, c = sc.cosine;
        const __m512d e =
            _mm512_add_pd(_mm512_add_pd(_mm512_mul_pd(c, c), _mm512_mul_pd(_mm512_mul_pd(twoR, s), c)),
                          _mm512_mul_pd(s, s));
        const __m512d inverse = _mm512_div_pd(broadcast(1.0), _mm512_mul_pd(c, e));
        const __m512d g =
            _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(s, _mm512_mul_pd(e, inverse)), broadcast(2.0 / t)),
                          broadcast(t / 2.0));
        const __m512d h = _mm512_mul_pd(_mm512_mul_pd(c, c), _mm512_mul_pd(c, inverse));
        const __m512d k = _mm512_add_pd(twoR, g);
        _mm256_storeu_ps(out.g + i, narrow(g));
        _mm256_storeu_ps(out.h + i, narrow(h));
        _mm256_storeu_ps(out.k + i, narrow(k));
        _mm256_storeu_ps(out.R + i, damping);

        // As in computeFilterCoefficients: outside the approximation's range, and near a rounding
        // boundary, the library's tangent decides.
        const __mmask8 inRange = _mm512_cmp_pd_mask(x, broadcast(0x1p-20), _CMP_GT_OQ) &
                                 _mm512_cmp_pd_mask(x, broadcast(1.56), _CMP_LT_OQ);
        const __mmask8 near = detail::nearFloatMidpointsWide(g) | detail::nearFloatMidpointsWide(h) |
                              detail::nearFloatMidpointsWide(k);
        const unsigned toLibrary = static_cast<unsigned>(~inRange | near) & 0xffu;
        if (toLibrary != 0)
            for (int lane = 0; lane < 8; ++lane)
                if ((toLibrary >> lane) & 1u)
                    scalar(i + lane);
    }
    for (; i < n; ++i)
        scalar(i);
}
#endif

} // namespace lowmancer
