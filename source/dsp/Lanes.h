#pragma once

#include "dsp/Platform.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Lanes: the signal chain's maths is written once, as templates over the number of values it
// works on side by side, and compiled for each width the chain uses:
//
//   width 1  float, double, bool                 one channel, and the rare-lane fallbacks
//   width 2  Float2, Double2, Mask2              the two channels of a stereo signal: SSE2
//                                                registers on x86-64, plain pairs elsewhere
//   width 8  Float8, Double8, Mask8 (AVX-512)    passes over a piece (shaper, filter coefficients)
//
// Each width offers the same operations: arithmetic, comparison to a mask, select, the sign and
// float/double conversions, the check for a double near a float rounding boundary, and the table
// reads of the sine and tanh. Since multiplies and adds are never fused (Platform.h), every lane
// of every width performs the same float operations and gives the same result.

namespace lowmancer
{

// ---------------------------------------------------------------------------------------------
// Width 1

// t is within a few double steps of the exact value, as is the library's result. Unless t lies
// within 256 steps of the midpoint between two floats, both round to the same float.
LOWMANCER_INLINE bool nearFloatMidpoint(double t) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    const auto belowFloat = static_cast<std::uint32_t>(bits & 0x1fffffffu);
    return belowFloat - 0x10000000u + 256u < 512u;
}

LOWMANCER_INLINE double widen(float x) noexcept
{
    return static_cast<double>(x);
}
LOWMANCER_INLINE float narrow(double x) noexcept
{
    return static_cast<float>(x);
}
LOWMANCER_INLINE double absolute(double x) noexcept
{
    return std::fabs(x);
}
LOWMANCER_INLINE float select(bool m, float ifSet, float otherwise) noexcept
{
    return m ? ifSet : otherwise;
}
LOWMANCER_INLINE bool anyLane(bool m) noexcept
{
    return m;
}
LOWMANCER_INLINE bool allLanes(bool m) noexcept
{
    return m;
}
LOWMANCER_INLINE bool butNot(bool a, bool b) noexcept
{
    return a && !b;
}

// f with its sign flipped where x is negative: f(x) = -f(-x) for an odd f computed for |x|.
// Bitwise, because an audio signal's sign is a branch the processor cannot predict.
LOWMANCER_INLINE float flipSignWith(float f, float x) noexcept
{
    std::uint32_t fBits, xBits;
    std::memcpy(&fBits, &f, sizeof fBits);
    std::memcpy(&xBits, &x, sizeof xBits);
    fBits ^= xBits & 0x80000000u;
    std::memcpy(&f, &fBits, sizeof f);
    return f;
}

// The integer v rounds to sits in the low bits of v + roundingShift (|v| < 2^51): adding the
// shift rounds to the nearest integer, subtracting it again gives that integer as a double.
constexpr double roundingShift = 0x1.8p52;

// The signed integer in the low bits of a shifted value.
LOWMANCER_INLINE std::int64_t shiftedInteger(double shifted) noexcept
{
    std::int64_t bits, shiftBits;
    std::memcpy(&bits, &shifted, sizeof bits);
    std::memcpy(&shiftBits, &roundingShift, sizeof shiftBits);
    return bits - shiftBits;
}

// Lanes set in `rare` recomputed by f, one at a time (width 1: the value f gives).
template <typename Function>
LOWMANCER_INLINE float recomputeLanes(float value, float x, bool rare, Function f) noexcept
{
    return rare ? f(x) : value;
}

// Lanes set in any of the masks, and in all of them (every width).
template <typename Mask, typename... More>
LOWMANCER_INLINE Mask eitherOf(Mask first, More... more) noexcept
{
    if constexpr (std::is_same_v<Mask, bool>)
        return (first || ... || more);
    else
        return (first | ... | more);
}
template <typename Mask, typename... More>
LOWMANCER_INLINE Mask bothOf(Mask first, More... more) noexcept
{
    if constexpr (std::is_same_v<Mask, bool>)
        return (first && ... && more);
    else
        return (first & ... & more);
}

// ---------------------------------------------------------------------------------------------
// Width 2: lane 0 left, lane 1 right (the upper lanes of a float vector are unused)

// Lane n in bit n.
struct Mask2
{
    int bits;
};
LOWMANCER_INLINE Mask2 operator&(Mask2 a, Mask2 b) noexcept
{
    return {a.bits & b.bits};
}
LOWMANCER_INLINE Mask2 operator|(Mask2 a, Mask2 b) noexcept
{
    return {a.bits | b.bits};
}
LOWMANCER_INLINE Mask2 operator!(Mask2 a) noexcept
{
    return {~a.bits & 3};
}
LOWMANCER_INLINE Mask2 butNot(Mask2 a, Mask2 b) noexcept
{
    return {a.bits & ~b.bits};
}
LOWMANCER_INLINE bool anyLane(Mask2 m) noexcept
{
    return m.bits != 0;
}
LOWMANCER_INLINE bool allLanes(Mask2 m) noexcept
{
    return m.bits == 3;
}

// The low 32 bits of each lane's shifted integer (enough for a table index), and each lane's
// shifted integer times a power of two (byte offsets into a table).
struct Indices2
{
    unsigned left, right;
};
struct Offsets2
{
    std::int64_t left, right;
};

#if LOWMANCER_SSE2
struct Float2
{
    __m128 v;

    Float2() = default;
    LOWMANCER_INLINE Float2(__m128 value) noexcept
        : v(value)
    {
    }
    LOWMANCER_INLINE Float2(float all) noexcept
        : v(_mm_set1_ps(all))
    {
    }
    LOWMANCER_INLINE static Float2 of(float left, float right) noexcept
    {
        return {_mm_setr_ps(left, right, 0.0f, 0.0f)};
    }
    LOWMANCER_INLINE float left() const noexcept { return _mm_cvtss_f32(v); }
    LOWMANCER_INLINE float right() const noexcept
    {
        return _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
    }
};

struct Double2
{
    __m128d v;

    Double2() = default;
    LOWMANCER_INLINE Double2(__m128d value) noexcept
        : v(value)
    {
    }
    LOWMANCER_INLINE Double2(double all) noexcept
        : v(_mm_set1_pd(all))
    {
    }
    LOWMANCER_INLINE static Double2 of(double left, double right) noexcept
    {
        return {_mm_setr_pd(left, right)};
    }
};

LOWMANCER_INLINE Float2 operator+(Float2 a, Float2 b) noexcept
{
    return _mm_add_ps(a.v, b.v);
}
LOWMANCER_INLINE Float2 operator-(Float2 a, Float2 b) noexcept
{
    return _mm_sub_ps(a.v, b.v);
}
LOWMANCER_INLINE Float2 operator*(Float2 a, Float2 b) noexcept
{
    return _mm_mul_ps(a.v, b.v);
}
LOWMANCER_INLINE Float2 operator/(Float2 a, Float2 b) noexcept
{
    return _mm_div_ps(a.v, b.v);
}
LOWMANCER_INLINE Double2 operator+(Double2 a, Double2 b) noexcept
{
    return _mm_add_pd(a.v, b.v);
}
LOWMANCER_INLINE Double2 operator-(Double2 a, Double2 b) noexcept
{
    return _mm_sub_pd(a.v, b.v);
}
LOWMANCER_INLINE Double2 operator*(Double2 a, Double2 b) noexcept
{
    return _mm_mul_pd(a.v, b.v);
}
LOWMANCER_INLINE Double2 operator/(Double2 a, Double2 b) noexcept
{
    return _mm_div_pd(a.v, b.v);
}
// Comparisons are false for not-a-number.
LOWMANCER_INLINE Mask2 operator<(Double2 a, Double2 b) noexcept
{
    return {_mm_movemask_pd(_mm_cmplt_pd(a.v, b.v))};
}
LOWMANCER_INLINE Mask2 operator<=(Double2 a, Double2 b) noexcept
{
    return {_mm_movemask_pd(_mm_cmple_pd(a.v, b.v))};
}
LOWMANCER_INLINE Mask2 operator>(Double2 a, Double2 b) noexcept
{
    return {_mm_movemask_pd(_mm_cmpgt_pd(a.v, b.v))};
}

LOWMANCER_INLINE Double2 widen(Float2 x) noexcept
{
    return _mm_cvtps_pd(x.v);
}
LOWMANCER_INLINE Float2 narrow(Double2 x) noexcept
{
    return _mm_cvtpd_ps(x.v);
}
LOWMANCER_INLINE Double2 absolute(Double2 x) noexcept
{
    return _mm_andnot_pd(_mm_set1_pd(-0.0), x.v);
}
// A mask that is mostly empty (the lanes that take a special value): the common case is a branch.
LOWMANCER_INLINE Float2 select(Mask2 m, Float2 ifSet, Float2 otherwise) noexcept
{
    if (m.bits == 0)
        return otherwise;
    const __m128 lanes =
        _mm_castsi128_ps(_mm_setr_epi32((m.bits & 1) != 0 ? -1 : 0, (m.bits & 2) != 0 ? -1 : 0, 0, 0));
    return _mm_or_ps(_mm_and_ps(lanes, ifSet.v), _mm_andnot_ps(lanes, otherwise.v));
}
LOWMANCER_INLINE Float2 flipSignWith(Float2 f, Float2 x) noexcept
{
    return _mm_xor_ps(f.v, _mm_and_ps(x.v, _mm_set1_ps(-0.0f)));
}

namespace detail
{
// The low 32 bits of each double lane, side by side.
LOWMANCER_INLINE __m128i lowWords(__m128d x) noexcept
{
    return _mm_shuffle_epi32(_mm_castpd_si128(x), _MM_SHUFFLE(3, 3, 2, 0));
}
} // namespace detail

LOWMANCER_INLINE Mask2 nearFloatMidpoint(Double2 t) noexcept
{
    const __m128i below = _mm_and_si128(detail::lowWords(t.v), _mm_set1_epi32(0x1fffffff));
    const __m128i d = _mm_sub_epi32(below, _mm_set1_epi32(0x10000000 - 256));
    const __m128i near =
        _mm_and_si128(_mm_cmpgt_epi32(d, _mm_set1_epi32(-1)), _mm_cmplt_epi32(d, _mm_set1_epi32(512)));
    return {_mm_movemask_ps(_mm_castsi128_ps(near)) & 3};
}

LOWMANCER_INLINE Indices2 shiftedIndices(Double2 shifted) noexcept
{
    const __m128i words = detail::lowWords(shifted.v);
    return {static_cast<unsigned>(_mm_cvtsi128_si32(words)),
            static_cast<unsigned>(_mm_cvtsi128_si32(_mm_shuffle_epi32(words, _MM_SHUFFLE(1, 1, 1, 1))))};
}

template <int shift>
LOWMANCER_INLINE Offsets2 shiftedOffsets(Double2 shifted) noexcept
{
    const __m128i offsets = _mm_slli_epi64(
        _mm_sub_epi64(_mm_castpd_si128(shifted.v), _mm_castpd_si128(_mm_set1_pd(roundingShift))), shift);
    return {_mm_cvtsi128_si64(offsets), _mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets))};
}

// Coefficient pairs n, n + 1 of two tables side by side, from one aligned load per table.
LOWMANCER_INLINE void interleavePairs(const double* left, const double* right, Double2& first,
                                      Double2& second) noexcept
{
    const __m128d l = _mm_load_pd(left), r = _mm_load_pd(right);
    first = _mm_unpacklo_pd(l, r);
    second = _mm_unpackhi_pd(l, r);
}

#else
// The same lanes in plain floats, for processors without SSE2: every operation is the scalar one
// on each lane, so the samples are those of the vector registers.
struct Float2
{
    float l, r;

    Float2() = default;
    LOWMANCER_INLINE Float2(float all) noexcept
        : l(all)
        , r(all)
    {
    }
    LOWMANCER_INLINE static Float2 of(float left, float right) noexcept
    {
        Float2 f;
        f.l = left;
        f.r = right;
        return f;
    }
    LOWMANCER_INLINE float left() const noexcept { return l; }
    LOWMANCER_INLINE float right() const noexcept { return r; }
};

struct Double2
{
    double l, r;

    Double2() = default;
    LOWMANCER_INLINE Double2(double all) noexcept
        : l(all)
        , r(all)
    {
    }
    LOWMANCER_INLINE static Double2 of(double left, double right) noexcept
    {
        Double2 d;
        d.l = left;
        d.r = right;
        return d;
    }
};

namespace detail
{
LOWMANCER_INLINE Mask2 maskOf(bool left, bool right) noexcept
{
    return {(left ? 1 : 0) | (right ? 2 : 0)};
}
} // namespace detail

LOWMANCER_INLINE Float2 operator+(Float2 a, Float2 b) noexcept
{
    return Float2::of(a.l + b.l, a.r + b.r);
}
LOWMANCER_INLINE Float2 operator-(Float2 a, Float2 b) noexcept
{
    return Float2::of(a.l - b.l, a.r - b.r);
}
LOWMANCER_INLINE Float2 operator*(Float2 a, Float2 b) noexcept
{
    return Float2::of(a.l * b.l, a.r * b.r);
}
LOWMANCER_INLINE Float2 operator/(Float2 a, Float2 b) noexcept
{
    return Float2::of(a.l / b.l, a.r / b.r);
}
LOWMANCER_INLINE Double2 operator+(Double2 a, Double2 b) noexcept
{
    return Double2::of(a.l + b.l, a.r + b.r);
}
LOWMANCER_INLINE Double2 operator-(Double2 a, Double2 b) noexcept
{
    return Double2::of(a.l - b.l, a.r - b.r);
}
LOWMANCER_INLINE Double2 operator*(Double2 a, Double2 b) noexcept
{
    return Double2::of(a.l * b.l, a.r * b.r);
}
LOWMANCER_INLINE Double2 operator/(Double2 a, Double2 b) noexcept
{
    return Double2::of(a.l / b.l, a.r / b.r);
}
// Comparisons are false for not-a-number.
LOWMANCER_INLINE Mask2 operator<(Double2 a, Double2 b) noexcept
{
    return detail::maskOf(a.l < b.l, a.r < b.r);
}
LOWMANCER_INLINE Mask2 operator<=(Double2 a, Double2 b) noexcept
{
    return detail::maskOf(a.l <= b.l, a.r <= b.r);
}
LOWMANCER_INLINE Mask2 operator>(Double2 a, Double2 b) noexcept
{
    return detail::maskOf(a.l > b.l, a.r > b.r);
}

LOWMANCER_INLINE Double2 widen(Float2 x) noexcept
{
    return Double2::of(widen(x.l), widen(x.r));
}
LOWMANCER_INLINE Float2 narrow(Double2 x) noexcept
{
    return Float2::of(narrow(x.l), narrow(x.r));
}
LOWMANCER_INLINE Double2 absolute(Double2 x) noexcept
{
    return Double2::of(absolute(x.l), absolute(x.r));
}
LOWMANCER_INLINE Float2 select(Mask2 m, Float2 ifSet, Float2 otherwise) noexcept
{
    return Float2::of((m.bits & 1) != 0 ? ifSet.l : otherwise.l, (m.bits & 2) != 0 ? ifSet.r : otherwise.r);
}
LOWMANCER_INLINE Float2 flipSignWith(Float2 f, Float2 x) noexcept
{
    return Float2::of(flipSignWith(f.l, x.l), flipSignWith(f.r, x.r));
}
LOWMANCER_INLINE Mask2 nearFloatMidpoint(Double2 t) noexcept
{
    return detail::maskOf(nearFloatMidpoint(t.l), nearFloatMidpoint(t.r));
}

LOWMANCER_INLINE Indices2 shiftedIndices(Double2 shifted) noexcept
{
    return {static_cast<unsigned>(shiftedInteger(shifted.l)),
            static_cast<unsigned>(shiftedInteger(shifted.r))};
}

template <int shift>
LOWMANCER_INLINE Offsets2 shiftedOffsets(Double2 shifted) noexcept
{
    // Multiplying rather than shifting: a negative integer's bits shift the same way.
    constexpr std::int64_t scale = std::int64_t{1} << shift;
    return {shiftedInteger(shifted.l) * scale, shiftedInteger(shifted.r) * scale};
}

LOWMANCER_INLINE void interleavePairs(const double* left, const double* right, Double2& first,
                                      Double2& second) noexcept
{
    first = Double2::of(left[0], right[0]);
    second = Double2::of(left[1], right[1]);
}
#endif

template <typename Function>
LOWMANCER_RARELY_CALLED Float2 recomputeLanesOutOfLine(Float2 value, Float2 x, Mask2 rare,
                                                       Function f) noexcept
{
    return Float2::of((rare.bits & 1) != 0 ? f(x.left()) : value.left(),
                      (rare.bits & 2) != 0 ? f(x.right()) : value.right());
}
template <typename Function>
LOWMANCER_INLINE Float2 recomputeLanes(Float2 value, Float2 x, Mask2 rare, Function f) noexcept
{
    return rare.bits == 0 ? value : recomputeLanesOutOfLine(value, x, rare, f);
}

// ---------------------------------------------------------------------------------------------
// Width 8, AVX-512 only. These are not forced inline: code that uses them is compiled for AVX-512
// by a function marked LOWMANCER_WIDE_TARGET that inlines everything it calls (flatten).

#if LOWMANCER_WIDE
struct Float8
{
    __m256 v;

    Float8() = default;
    LOWMANCER_WIDE_TARGET Float8(__m256 value) noexcept
        : v(value)
    {
    }
    LOWMANCER_WIDE_TARGET Float8(float all) noexcept
        : v(_mm256_set1_ps(all))
    {
    }
    LOWMANCER_WIDE_TARGET static Float8 load(const float* p) noexcept { return _mm256_loadu_ps(p); }
    LOWMANCER_WIDE_TARGET void store(float* p) const noexcept { _mm256_storeu_ps(p, v); }
};

struct Double8
{
    __m512d v;

    Double8() = default;
    LOWMANCER_WIDE_TARGET Double8(__m512d value) noexcept
        : v(value)
    {
    }
    LOWMANCER_WIDE_TARGET Double8(double all) noexcept
        : v(_mm512_set1_pd(all))
    {
    }
};

struct Mask8
{
    __mmask8 bits;
};

LOWMANCER_WIDE_TARGET inline Float8 operator+(Float8 a, Float8 b) noexcept
{
    return _mm256_add_ps(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Float8 operator-(Float8 a, Float8 b) noexcept
{
    return _mm256_sub_ps(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Float8 operator*(Float8 a, Float8 b) noexcept
{
    return _mm256_mul_ps(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Float8 operator/(Float8 a, Float8 b) noexcept
{
    return _mm256_div_ps(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Float8 min(Float8 a, Float8 b) noexcept
{
    return _mm256_min_ps(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Double8 operator+(Double8 a, Double8 b) noexcept
{
    return _mm512_add_pd(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Double8 operator-(Double8 a, Double8 b) noexcept
{
    return _mm512_sub_pd(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Double8 operator*(Double8 a, Double8 b) noexcept
{
    return _mm512_mul_pd(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Double8 operator/(Double8 a, Double8 b) noexcept
{
    return _mm512_div_pd(a.v, b.v);
}
LOWMANCER_WIDE_TARGET inline Mask8 operator<(Double8 a, Double8 b) noexcept
{
    return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ)};
}
LOWMANCER_WIDE_TARGET inline Mask8 operator<=(Double8 a, Double8 b) noexcept
{
    return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_LE_OQ)};
}
LOWMANCER_WIDE_TARGET inline Mask8 operator>(Double8 a, Double8 b) noexcept
{
    return {_mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ)};
}
LOWMANCER_WIDE_TARGET inline Mask8 operator&(Mask8 a, Mask8 b) noexcept
{
    return {static_cast<__mmask8>(a.bits & b.bits)};
}
LOWMANCER_WIDE_TARGET inline Mask8 operator|(Mask8 a, Mask8 b) noexcept
{
    return {static_cast<__mmask8>(a.bits | b.bits)};
}
LOWMANCER_WIDE_TARGET inline Mask8 operator!(Mask8 a) noexcept
{
    return {static_cast<__mmask8>(~a.bits)};
}
LOWMANCER_WIDE_TARGET inline Mask8 butNot(Mask8 a, Mask8 b) noexcept
{
    return {static_cast<__mmask8>(a.bits & ~b.bits)};
}
LOWMANCER_WIDE_TARGET inline bool anyLane(Mask8 m) noexcept
{
    return m.bits != 0;
}
LOWMANCER_WIDE_TARGET inline bool allLanes(Mask8 m) noexcept
{
    return m.bits == 0xff;
}

// The zero-masked conversions: GCC 12 warns of the undefined value in the plain ones.
LOWMANCER_WIDE_TARGET inline Double8 widen(Float8 x) noexcept
{
    return _mm512_maskz_cvtps_pd(0xff, x.v);
}
LOWMANCER_WIDE_TARGET inline Float8 narrow(Double8 x) noexcept
{
    return _mm512_maskz_cvtpd_ps(0xff, x.v);
}
LOWMANCER_WIDE_TARGET inline Double8 absolute(Double8 x) noexcept
{
    return _mm512_abs_pd(x.v);
}
LOWMANCER_WIDE_TARGET inline Float8 select(Mask8 m, Float8 ifSet, Float8 otherwise) noexcept
{
    return _mm256_mask_blend_ps(m.bits, otherwise.v, ifSet.v);
}
LOWMANCER_WIDE_TARGET inline Float8 flipSignWith(Float8 f, Float8 x) noexcept
{
    return _mm256_xor_ps(f.v, _mm256_and_ps(x.v, _mm256_set1_ps(-0.0f)));
}
LOWMANCER_WIDE_TARGET inline Mask8 nearFloatMidpoint(Double8 t) noexcept
{
    const __m512i below = _mm512_and_si512(_mm512_castpd_si512(t.v), _mm512_set1_epi64(0x1fffffff));
    return {_mm512_cmplt_epu64_mask(_mm512_sub_epi64(below, _mm512_set1_epi64(0x10000000 - 256)),
                                    _mm512_set1_epi64(512))};
}

// The rare lanes go through memory: eight-lane vectors are not passed to a function out of line
// (a function for other processors may not keep their upper halves).
template <typename Function>
LOWMANCER_RARELY_CALLED void recomputeLanesInMemory(float* values, const float* inputs, unsigned rare,
                                                    Function f) noexcept
{
    for (int lane = 0; lane < 8; ++lane)
        if (((rare >> lane) & 1u) != 0)
            values[lane] = f(inputs[lane]);
}
template <typename Function>
LOWMANCER_WIDE_TARGET inline Float8 recomputeLanes(Float8 value, Float8 x, Mask8 rare, Function f) noexcept
{
    if (rare.bits == 0)
        return value;
    alignas(32) float values[8], inputs[8];
    value.store(values);
    x.store(inputs);
    recomputeLanesInMemory(values, inputs, rare.bits, f);
    return Float8::load(values);
}
#endif

} // namespace lowmancer
