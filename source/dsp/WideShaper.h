#pragma once

#include "dsp/Distortion.h"
#include "dsp/WideMath.h"

// The sine shaper over a block of one channel, eight samples at a time, in the signal chain's wide
// build. Where the drive holds for a whole piece the shaper does not depend on the filter, and one
// pass over the piece costs far fewer instructions than the two-lane form inside the filter's
// loop. Every sample is the same float as shape()'s.

namespace lowmancer
{

#if LOWMANCER_WIDE_MATH
// out[i] = shape(in[i], driveGain) for i < n; in and out are different arrays.
LOWMANCER_WIDE_TARGET inline void shapeBlockWide(const float* in, float* out, int n, float driveGain) noexcept
{
    const __m256 drive = _mm256_set1_ps(driveGain);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_mul_ps(drive, _mm256_loadu_ps(in + i));
        const __m512d a = _mm512_abs_pd(detail::widen(x));
        const __mmask8 inRange = _mm512_cmp_pd_mask(a, _mm512_set1_pd(detail::sineFastEnd), _CMP_LT_OQ);
        const __mmask8 tiny = _mm512_cmp_pd_mask(a, _mm512_set1_pd(0x1p-12), _CMP_LT_OQ);
        const __m512d t = detail::sineCosineWide(a).sine;

        // sin is odd: the sign of x flips the result for |x|; tiny lanes are x itself.
        const __m256 signs = _mm256_and_ps(x, _mm256_set1_ps(-0.0f));
        _mm256_storeu_ps(out + i, _mm256_mask_blend_ps(tiny, _mm256_xor_ps(detail::narrow(t), signs), x));

        const unsigned toLibrary =
            static_cast<unsigned>(~inRange | (detail::nearFloatMidpointsWide(t) & ~tiny)) & 0xffu;
        if (toLibrary != 0)
            for (int lane = 0; lane < 8; ++lane)
                if ((toLibrary >> lane) & 1u)
                    out[i + lane] = shape(in[i + lane], driveGain);
    }
    for (; i < n; ++i)
        out[i] = shape(in[i], driveGain);
}
#endif

} // namespace lowmancer
