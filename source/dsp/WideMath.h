#pragma once

#include "dsp/FastMath.h"

// Eight lanes of the fast double-precision functions for processors with AVX-512 (the signal
// chain's wide build), for passes over a whole piece where nothing depends on the filter. Each lane
// gets exactly the operations of the scalar functions in the same order, so every result is the
// same double; like the scalar functions, the callers hand lanes near a float rounding boundary to
// the library.

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LOWMANCER_WIDE_MATH 1
#define LOWMANCER_WIDE_TARGET __attribute__((target("avx2,avx512f,avx512vl")))
#else
#define LOWMANCER_WIDE_MATH 0
#endif

namespace lowmancer::detail
{

#if LOWMANCER_WIDE_MATH
// Entries j (mod 32) of the sine table, from its first half in two registers: the low four bits
// of j choose among sixteen, the fifth flips the sign.
LOWMANCER_WIDE_TARGET inline __m512d sineTableEntries(__m512d low, __m512d high, __m512i j) noexcept
{
    const __mmask8 upperHalf = _mm512_test_epi64_mask(j, _mm512_set1_epi64(16));
    const __m512i value = _mm512_castpd_si512(_mm512_permutex2var_pd(low, j, high));
    const __m512i signBit = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull));
    return _mm512_castsi512_pd(_mm512_mask_xor_epi64(value, upperHalf, value, signBit));
}

LOWMANCER_WIDE_TARGET inline __m512d broadcast(double v) noexcept
{
    return _mm512_set1_pd(v);
}

struct WideSineCosine
{
    __m512d sine, cosine;
};

// sineCosine of eight lanes 0 <= a < 64.
LOWMANCER_WIDE_TARGET inline WideSineCosine sineCosineWide(__m512d a) noexcept
{
    const auto& table = sineTable;
    // sin(k pi/16) for k < 16 in two registers; the upper half of the table is their negatives.
    const __m512d lowTable = _mm512_loadu_pd(table.data());
    const __m512d highTable = _mm512_loadu_pd(table.data() + 8);

    // k rounded to the nearest integer, which sits in the low bits of the shifted double.
    const __m512d shifted =
        _mm512_add_pd(_mm512_mul_pd(a, _mm512_set1_pd(0x1.45f306dc9c883p+2)), _mm512_set1_pd(0x1.8p52));
    const __m512d k = _mm512_sub_pd(shifted, _mm512_set1_pd(0x1.8p52));
    const __m512d r = _mm512_sub_pd(
        _mm512_sub_pd(a, _mm512_mul_pd(k, _mm512_set1_pd(step1))),
        _mm512_add_pd(_mm512_mul_pd(k, _mm512_set1_pd(step2)), _mm512_mul_pd(k, _mm512_set1_pd(step3))));
    const __m512d r2 = _mm512_mul_pd(r, r);
    const __m512d r4 = _mm512_mul_pd(r2, r2);
    constexpr auto c = broadcast;
    const __m512d s = _mm512_add_pd(
        r,
        _mm512_mul_pd(_mm512_mul_pd(r, r2),
                      _mm512_add_pd(_mm512_add_pd(c(-1.0 / 6), _mm512_mul_pd(r2, c(1.0 / 120))),
                                    _mm512_mul_pd(r4, _mm512_add_pd(c(-1.0 / 5040),
                                                                    _mm512_mul_pd(r2, c(1.0 / 362880)))))));
    const __m512d cs = _mm512_add_pd(
        c(1.0), _mm512_mul_pd(
                    r2, _mm512_add_pd(_mm512_add_pd(c(-1.0 / 2), _mm512_mul_pd(r2, c(1.0 / 24))),
                                      _mm512_mul_pd(r4, _mm512_add_pd(c(-1.0 / 720),
                                                                      _mm512_mul_pd(r2, c(1.0 / 40320)))))));

    const __m512i index = _mm512_castpd_si512(shifted);
    const __m512d sk = sineTableEntries(lowTable, highTable, index);
    const __m512d ck = sineTableEntries(lowTable, highTable, _mm512_add_epi64(index, _mm512_set1_epi64(8)));
    return {_mm512_add_pd(_mm512_mul_pd(sk, cs), _mm512_mul_pd(ck, s)),
            _mm512_sub_pd(_mm512_mul_pd(ck, cs), _mm512_mul_pd(sk, s))};
}

// Lanes within 256 double steps of the midpoint between two floats (nearFloatMidpoint).
LOWMANCER_WIDE_TARGET inline __mmask8 nearFloatMidpointsWide(__m512d t) noexcept
{
    const __m512i below = _mm512_and_si512(_mm512_castpd_si512(t), _mm512_set1_epi64(0x1fffffff));
    return _mm512_cmplt_epu64_mask(_mm512_sub_epi64(below, _mm512_set1_epi64(0x10000000 - 256)),
                                   _mm512_set1_epi64(512));
}

// Conversions between eight floats and eight doubles. (The zero-masked forms: GCC 12 warns of the
// undefined value in the plain ones.)
LOWMANCER_WIDE_TARGET inline __m512d widen(__m256 x) noexcept
{
    return _mm512_maskz_cvtps_pd(0xff, x);
}

LOWMANCER_WIDE_TARGET inline __m256 narrow(__m512d x) noexcept
{
    return _mm512_maskz_cvtpd_ps(0xff, x);
}
#endif

} // namespace lowmancer::detail
