#pragma once

#include "dsp/Distortion.h"
#include "dsp/FastMath.h"

// The sine shaper over a block of one channel, eight samples at a time, for processors with
// AVX-512 (the signal chain's wide build). Where nothing changes within a block the shaper does not
// depend on the filter, and one pass over the block costs a quarter of the instructions that the
// two-lane form costs inside the filter's loop. Each lane gets exactly the operations of
// sinRounded in the same order, so every sample is the same float; lanes that sinRounded hands
// to the library go to it here too.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LOWMANCER_WIDE_SHAPER 1
#else
#define LOWMANCER_WIDE_SHAPER 0
#endif

namespace lowmancer
{

#if LOWMANCER_WIDE_SHAPER
#define LOWMANCER_WIDE_TARGET __attribute__((target("avx2,avx512f,avx512vl")))

namespace detail
{
// Entries j (mod 32) of the sine table, from its first half in two registers: the low four bits
// of j choose among sixteen, the fifth flips the sign.
LOWMANCER_WIDE_TARGET inline __m512d sineTableEntries(__m512d low, __m512d high, __m512i j) noexcept
{
    const __mmask8 upperHalf = _mm512_test_epi64_mask(j, _mm512_set1_epi64(16));
    const __m512i value = _mm512_castpd_si512(_mm512_permutex2var_pd(low, j, high));
    const __m512i signBit = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull));
    return _mm512_castsi512_pd(_mm512_mask_xor_epi64(value, upperHalf, value, signBit));
}
} // namespace detail

// out[i] = shape(in[i], driveGain) for i < n; in and out are different arrays.
LOWMANCER_WIDE_TARGET inline void shapeBlockWide(const float* in, float* out, int n, float driveGain) noexcept
{
    using detail::step1, detail::step2, detail::step3;
    const auto& table = detail::sineTable;
    // sin(k pi/16) for k < 16 in two registers; the upper half of the table is their negatives.
    const __m512d lowTable = _mm512_loadu_pd(table.data());
    const __m512d highTable = _mm512_loadu_pd(table.data() + 8);
    const __m256 drive = _mm256_set1_ps(driveGain);

    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_mul_ps(drive, _mm256_loadu_ps(in + i));
        // (The zero-masked conversions: GCC 12 warns of the undefined value in the plain ones.)
        const __m512d a = _mm512_abs_pd(_mm512_maskz_cvtps_pd(0xff, x));
        const __mmask8 inRange = _mm512_cmp_pd_mask(a, _mm512_set1_pd(detail::sineFastEnd), _CMP_LT_OQ);
        const __mmask8 tiny = _mm512_cmp_pd_mask(a, _mm512_set1_pd(0x1p-12), _CMP_LT_OQ);

        // a = k pi/16 + r, k rounded to the nearest integer, which sits in the low bits of the
        // shifted double.
        const __m512d shifted =
            _mm512_add_pd(_mm512_mul_pd(a, _mm512_set1_pd(0x1.45f306dc9c883p+2)), _mm512_set1_pd(0x1.8p52));
        const __m512d k = _mm512_sub_pd(shifted, _mm512_set1_pd(0x1.8p52));
        const __m512d r = _mm512_sub_pd(
            _mm512_sub_pd(a, _mm512_mul_pd(k, _mm512_set1_pd(step1))),
            _mm512_add_pd(_mm512_mul_pd(k, _mm512_set1_pd(step2)), _mm512_mul_pd(k, _mm512_set1_pd(step3))));
        const __m512d r2 = _mm512_mul_pd(r, r);
        const __m512d r4 = _mm512_mul_pd(r2, r2);
        const __m512d s = _mm512_add_pd(
            r, _mm512_mul_pd(
                   _mm512_mul_pd(r, r2),
                   _mm512_add_pd(
                       _mm512_add_pd(_mm512_set1_pd(-1.0 / 6), _mm512_mul_pd(r2, _mm512_set1_pd(1.0 / 120))),
                       _mm512_mul_pd(r4, _mm512_add_pd(_mm512_set1_pd(-1.0 / 5040),
                                                       _mm512_mul_pd(r2, _mm512_set1_pd(1.0 / 362880)))))));
        const __m512d cs = _mm512_add_pd(
            _mm512_set1_pd(1.0),
            _mm512_mul_pd(
                r2, _mm512_add_pd(
                        _mm512_add_pd(_mm512_set1_pd(-1.0 / 2), _mm512_mul_pd(r2, _mm512_set1_pd(1.0 / 24))),
                        _mm512_mul_pd(r4, _mm512_add_pd(_mm512_set1_pd(-1.0 / 720),
                                                        _mm512_mul_pd(r2, _mm512_set1_pd(1.0 / 40320)))))));

        // Table entries k and k + 8 (mod 32).
        const __m512i index = _mm512_castpd_si512(shifted);
        const __m512d sk = detail::sineTableEntries(lowTable, highTable, index);
        const __m512d ck =
            detail::sineTableEntries(lowTable, highTable, _mm512_add_epi64(index, _mm512_set1_epi64(8)));
        const __m512d t = _mm512_add_pd(_mm512_mul_pd(sk, cs), _mm512_mul_pd(ck, s));

        // Within 256 double steps of the midpoint between two floats (nearFloatMidpoint).
        const __m512i below = _mm512_and_si512(_mm512_castpd_si512(t), _mm512_set1_epi64(0x1fffffff));
        const __mmask8 nearMidpoint = _mm512_cmplt_epu64_mask(
            _mm512_sub_epi64(below, _mm512_set1_epi64(0x10000000 - 256)), _mm512_set1_epi64(512));

        // sin is odd: the sign of x flips the result for |x|; tiny lanes are x itself.
        const __m256 magnitude = _mm512_maskz_cvtpd_ps(0xff, t);
        const __m256 signs = _mm256_and_ps(x, _mm256_set1_ps(-0.0f));
        _mm256_storeu_ps(out + i, _mm256_mask_blend_ps(tiny, _mm256_xor_ps(magnitude, signs), x));

        const unsigned toLibrary = static_cast<unsigned>(~inRange | (nearMidpoint & ~tiny)) & 0xffu;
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
