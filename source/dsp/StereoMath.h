#pragma once

#include "dsp/FastMath.h"

#if defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define LOWMANCER_STEREO_SIMD 1
#else
#define LOWMANCER_STEREO_SIMD 0
#endif

// The two channels of a stereo signal side by side in one vector register: lane 0 left, lane 1
// right (the upper lanes of a float vector are unused). Each lane gets exactly the operations of
// the scalar code in the same order, so the results are the same floats; the vector form halves
// the instructions, which matters where the processor's width, not a dependency, limits the loop.
// Inputs that the scalar functions hand to the library (large, infinite, not a number, near a
// rounding boundary) are rare: then both lanes are recomputed by the scalar functions.

namespace lowmancer
{

#if LOWMANCER_STEREO_SIMD

struct StereoFloat
{
    __m128 v;

    static StereoFloat of(float left, float right) noexcept { return {_mm_setr_ps(left, right, 0.0f, 0.0f)}; }
    static StereoFloat all(float value) noexcept { return {_mm_set1_ps(value)}; }
    float left() const noexcept { return _mm_cvtss_f32(v); }
    float right() const noexcept { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1))); }
};

inline StereoFloat operator+(StereoFloat a, StereoFloat b) noexcept
{
    return {_mm_add_ps(a.v, b.v)};
}
inline StereoFloat operator-(StereoFloat a, StereoFloat b) noexcept
{
    return {_mm_sub_ps(a.v, b.v)};
}
inline StereoFloat operator*(StereoFloat a, StereoFloat b) noexcept
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline StereoFloat operator/(StereoFloat a, StereoFloat b) noexcept
{
    return {_mm_div_ps(a.v, b.v)};
}

namespace detail
{
#if defined(__GNUC__)
#define LOWMANCER_RARELY_CALLED __attribute__((noinline, cold))
#else
#define LOWMANCER_RARELY_CALLED __declspec(noinline)
#endif

// The rare lanes go to the scalar functions, out of line: the loops that call the vector forms keep
// their registers for the common case.
LOWMANCER_RARELY_CALLED inline StereoFloat tanhEachLane(StereoFloat x) noexcept
{
    return StereoFloat::of(tanhRounded(x.left()), tanhRounded(x.right()));
}

LOWMANCER_RARELY_CALLED inline StereoFloat sinEachLane(StereoFloat x) noexcept
{
    return StereoFloat::of(sinRounded(x.left()), sinRounded(x.right()));
}

inline __m128d absolute(__m128d x) noexcept
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), x);
}

// The low 32 bits of each double lane, side by side.
inline __m128i lowWords(__m128d x) noexcept
{
    return _mm_shuffle_epi32(_mm_castpd_si128(x), _MM_SHUFFLE(3, 3, 2, 0));
}

// Lanes within 256 double steps of the midpoint between two floats (see nearFloatMidpoint).
inline int nearFloatMidpoints(__m128d t) noexcept
{
    const __m128i below = _mm_and_si128(lowWords(t), _mm_set1_epi32(0x1fffffff));
    const __m128i d = _mm_sub_epi32(below, _mm_set1_epi32(0x10000000 - 256));
    const __m128i near =
        _mm_and_si128(_mm_cmpgt_epi32(d, _mm_set1_epi32(-1)), _mm_cmplt_epi32(d, _mm_set1_epi32(512)));
    return _mm_movemask_ps(_mm_castsi128_ps(near)) & 3;
}

// Rounds each lane v >= 0 to the nearest integer (as roundToInteger does).
struct RoundedIntegers
{
    __m128d value;
    unsigned low, high; // the low 16 bits of each lane's integer
};

inline RoundedIntegers roundToIntegers(__m128d v) noexcept
{
    const __m128d shift = _mm_set1_pd(0x1.8p52);
    const __m128d shifted = _mm_add_pd(v, shift);
    const __m128i words = lowWords(shifted);
    return {_mm_sub_pd(shifted, shift), static_cast<unsigned>(_mm_cvtsi128_si32(words)) & 0xffffu,
            static_cast<unsigned>(_mm_cvtsi128_si32(_mm_shuffle_epi32(words, _MM_SHUFFLE(1, 1, 1, 1)))) &
                0xffffu};
}

// Lane-wise a < limit for doubles, as a two-bit mask (false for not-a-number).
inline int below(__m128d a, double limit) noexcept
{
    return _mm_movemask_pd(_mm_cmplt_pd(a, _mm_set1_pd(limit)));
}

// Lanes where |x| is tiny take x itself.
inline StereoFloat keepTiny(StereoFloat result, StereoFloat x, int tiny) noexcept
{
    const __m128 lanes =
        _mm_castsi128_ps(_mm_setr_epi32((tiny & 1) != 0 ? -1 : 0, (tiny & 2) != 0 ? -1 : 0, 0, 0));
    return {_mm_or_ps(_mm_and_ps(lanes, x.v), _mm_andnot_ps(lanes, result.v))};
}
} // namespace detail

// A tanh of both lanes: the rounded floats, and the doubles they were rounded from (available a
// little earlier, and close enough to steer the next table lookup).
struct StereoTanh
{
    StereoFloat rounded;
    __m128d value;
};

namespace detail
{
// How far from its centre (in table steps) a segment's polynomial is still used: a little past
// the half step, so that a segment chosen from an estimate of the argument also serves when the
// estimate rounds to the neighbour of the nearest segment. The polynomials are accurate to a few
// double steps that far out too.
constexpr double tanhReach = 0.5625;

static_assert(sizeof(TanhSegment) == 64, "segment offsets are indices shifted by 6");

LOWMANCER_RARELY_CALLED inline StereoTanh tanhEachLaneWithValue(StereoFloat x) noexcept
{
    const StereoFloat rounded = tanhEachLane(x);
    return {rounded, _mm_cvtps_pd(rounded.v)};
}
} // namespace detail

// tanhRounded(gain * y) of both lanes, for a gain that is a float; `estimate` is an estimate of
// steps * gain * y. The table segment is chosen from the estimate, so the table is read while y
// itself is still being computed; in the filter's loop that takes the lookup off the chain from
// one sample to the next. The result is exact whatever the estimate: lanes whose chosen segment
// lies further than tanhReach from the exact argument go to the scalar functions.
inline StereoTanh tanhOfProduct(float gain, StereoFloat y, __m128d estimate) noexcept
{
    const StereoFloat x = StereoFloat::all(gain) * y;
    // steps * x, exactly (steps is a power of two)
    const __m128d scaled =
        _mm_cvtps_pd(_mm_mul_ps(_mm_set1_ps(gain * static_cast<float>(detail::tanhSteps)), y.v));

    // The segment nearest the estimate, as a double and as a signed byte offset from the centre
    // segment (the integer sits in the low bits of the shifted double).
    const __m128d shift = _mm_set1_pd(0x1.8p52);
    const __m128d shifted = _mm_add_pd(estimate, shift);
    const __m128i offsets =
        _mm_slli_epi64(_mm_sub_epi64(_mm_castpd_si128(shifted), _mm_castpd_si128(shift)), 6);
    const __m128d u = _mm_sub_pd(scaled, _mm_sub_pd(shifted, shift));

    // Signed: the table's negative half makes the sign come out of the polynomial itself.
    const __m128d end = _mm_set1_pd(detail::tanhTableEnd * detail::tanhSteps);
    const __m128d usable = _mm_and_pd(_mm_cmplt_pd(detail::absolute(scaled), end),
                                      _mm_cmple_pd(detail::absolute(u), _mm_set1_pd(detail::tanhReach)));
    if (_mm_movemask_pd(usable) != 3)
        return detail::tanhEachLaneWithValue(x);

    const char* centre = reinterpret_cast<const char*>(&detail::tanhSegments[detail::tanhCentre]);
    const auto* cl = reinterpret_cast<const double*>(centre + _mm_cvtsi128_si64(offsets));
    const auto* cr =
        reinterpret_cast<const double*>(centre + _mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets)));
    // Coefficients n and n + 1 of both lanes from one aligned load per lane.
    __m128d c[detail::tanhDegree + 1];
    for (int n = 0; n <= detail::tanhDegree; n += 2)
    {
        const __m128d left = _mm_load_pd(cl + n), right = _mm_load_pd(cr + n);
        c[n] = _mm_unpacklo_pd(left, right);
        c[n + 1] = _mm_unpackhi_pd(left, right);
    }

    const __m128d u2 = _mm_mul_pd(u, u);
    const __m128d u4 = _mm_mul_pd(u2, u2);
    const __m128d low = _mm_add_pd(_mm_add_pd(c[0], _mm_mul_pd(c[1], u)),
                                   _mm_mul_pd(u2, _mm_add_pd(c[2], _mm_mul_pd(c[3], u))));
    const __m128d t = _mm_add_pd(low, _mm_mul_pd(u4, _mm_add_pd(c[4], _mm_mul_pd(c[5], u))));
    // Tiny lanes are x itself; below the normal range the scaled product is not 128 x, so those
    // are decided on x.
    const int tiny = detail::below(detail::absolute(_mm_cvtps_pd(x.v)), 0x1p-12);
    if ((detail::nearFloatMidpoints(t) & ~tiny) != 0)
        return detail::tanhEachLaneWithValue(x);
    const StereoFloat result{_mm_cvtpd_ps(t)};
    return {tiny == 0 ? result : detail::keepTiny(result, x, tiny), t};
}

// The same with the segment chosen from the exact argument.
inline StereoFloat tanhOfProduct(float gain, StereoFloat y) noexcept
{
    const __m128d scaled =
        _mm_cvtps_pd(_mm_mul_ps(_mm_set1_ps(gain * static_cast<float>(detail::tanhSteps)), y.v));
    return tanhOfProduct(gain, y, scaled).rounded;
}

// tanhRounded of both lanes.
inline StereoFloat tanhRounded(StereoFloat x) noexcept
{
    return tanhOfProduct(1.0f, x);
}

// sinRounded of both lanes.
inline StereoFloat sinRounded(StereoFloat x) noexcept
{
    const __m128d a = detail::absolute(_mm_cvtps_pd(x.v));
    if (detail::below(a, detail::sineFastEnd) != 3)
        return detail::sinEachLane(x);

    using detail::step1, detail::step2, detail::step3;
    const auto k = detail::roundToIntegers(_mm_mul_pd(a, _mm_set1_pd(0x1.45f306dc9c883p+2)));
    const __m128d r = _mm_sub_pd(
        _mm_sub_pd(a, _mm_mul_pd(k.value, _mm_set1_pd(step1))),
        _mm_add_pd(_mm_mul_pd(k.value, _mm_set1_pd(step2)), _mm_mul_pd(k.value, _mm_set1_pd(step3))));
    const __m128d r2 = _mm_mul_pd(r, r);
    const __m128d r4 = _mm_mul_pd(r2, r2);
    const auto c = [](double v) noexcept { return _mm_set1_pd(v); };
    const __m128d s = _mm_add_pd(
        r,
        _mm_mul_pd(_mm_mul_pd(r, r2),
                   _mm_add_pd(_mm_add_pd(c(-1.0 / 6), _mm_mul_pd(r2, c(1.0 / 120))),
                              _mm_mul_pd(r4, _mm_add_pd(c(-1.0 / 5040), _mm_mul_pd(r2, c(1.0 / 362880)))))));
    const __m128d cs = _mm_add_pd(
        c(1.0),
        _mm_mul_pd(r2,
                   _mm_add_pd(_mm_add_pd(c(-1.0 / 2), _mm_mul_pd(r2, c(1.0 / 24))),
                              _mm_mul_pd(r4, _mm_add_pd(c(-1.0 / 720), _mm_mul_pd(r2, c(1.0 / 40320)))))));
    const auto& table = detail::sineTable;
    const __m128d sk = _mm_setr_pd(table[k.low & 31u], table[k.high & 31u]);
    const __m128d ck = _mm_setr_pd(table[(k.low + 8u) & 31u], table[(k.high + 8u) & 31u]);
    const __m128d t = _mm_add_pd(_mm_mul_pd(sk, cs), _mm_mul_pd(ck, s));
    const int tiny = detail::below(a, 0x1p-12);
    if ((detail::nearFloatMidpoints(t) & ~tiny) != 0)
        return detail::sinEachLane(x);
    // sin is odd: the sign of x flips the result for |x|.
    const StereoFloat result{_mm_xor_ps(_mm_cvtpd_ps(t), _mm_and_ps(x.v, _mm_set1_ps(-0.0f)))};
    return tiny == 0 ? result : detail::keepTiny(result, x, tiny);
}

#endif

} // namespace lowmancer
