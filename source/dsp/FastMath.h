#pragma once

#include "dsp/Lanes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// The sound is defined by the library's double-precision sine and tanh of a float, rounded back to
// float. Both sit in every sample of the chain (the tanh inside the filter's feedback loop, where
// its latency bounds the whole loop), so these compute the same floats faster: an approximation
// good to a few double steps, and a rounding check that hands the rare result lying too close to
// the midpoint between two floats back to the library. Every float input gives exactly the
// library's result, in every lane width (Lanes.h).

namespace lowmancer
{

namespace detail
{
constexpr int tanhSteps = 128;       // tanh table entries per unit
constexpr double tanhTableEnd = 8.0; // beyond it the library is asked
constexpr double sineFastEnd = 64.0; // likewise for the sine
constexpr double tiny = 0x1p-12;     // below it tanh x and sin x round to x itself (see below)

// sin(k pi/16) for k = 0..31, each the double nearest the exact value.
inline constexpr std::array<double, 32> sineTable = []
{
    constexpr double firstQuadrant[9] = {0.0,
                                         0x1.8f8b83c69a60bp-3,
                                         0x1.87de2a6aea963p-2,
                                         0x1.1c73b39ae68c8p-1,
                                         0x1.6a09e667f3bcdp-1,
                                         0x1.a9b66290ea1a3p-1,
                                         0x1.d906bcf328d46p-1,
                                         0x1.f6297cff75cb0p-1,
                                         1.0};
    std::array<double, 32> t{};
    for (int k = 0; k < 32; ++k)
    {
        const int inHalf = k % 16;
        const double v = firstQuadrant[inHalf <= 8 ? inHalf : 16 - inHalf];
        t[static_cast<std::size_t>(k)] = k < 16 ? v : -v;
    }
    return t;
}();

// Taylor coefficients of tanh around each j / 128, in powers of the remainder counted in 128ths:
// tanh(j/128 + u/128) = sum of c[n] u^n. A degree of 5 is good to a few double steps for
// |u| <= 1/2, and keeps the filter's loop short. tanh' = 1 - tanh^2 gives each coefficient from
// the ones before it.
constexpr int tanhDegree = 5;

// One cache line a segment: the stereo filter turns an index into a byte offset with one shift.
struct alignas(64) TanhSegment
{
    double c[tanhDegree + 1];
};
static_assert(sizeof(TanhSegment) == 64, "segment offsets are indices shifted by 6");

// Segments for centres from -8 to 8: entry tanhCentre + j is the segment around j / 128. The
// negative half mirrors the positive one exactly (tanh is odd), so a polynomial evaluated at -u
// gives exactly minus its value at u, and signed inputs need no sign handling.
constexpr int tanhCentre = 8 * tanhSteps;

inline const std::array<TanhSegment, 2 * tanhCentre + 1> tanhSegments = []
{
    std::array<TanhSegment, 2 * tanhCentre + 1> table{};
    for (int j = 0; j <= tanhCentre; ++j)
    {
        double c[tanhDegree + 1] = {std::tanh(static_cast<double>(j) / tanhSteps)};
        for (int n = 0; n < tanhDegree; ++n)
        {
            double square = 0.0; // coefficient n of tanh^2
            for (int i = 0; i <= n; ++i)
                square += c[i] * c[n - i];
            c[n + 1] = ((n == 0 ? 1.0 : 0.0) - square) / (n + 1);
        }
        double scale = 1.0;
        auto& positive = table[static_cast<std::size_t>(tanhCentre + j)].c;
        auto& negative = table[static_cast<std::size_t>(tanhCentre - j)].c;
        for (int n = 0; n <= tanhDegree; ++n, scale /= tanhSteps)
        {
            positive[n] = c[n] * scale;
            negative[n] = n % 2 == 0 ? -positive[n] : positive[n];
        }
    }
    return table;
}();

// The coefficients of one segment per lane.
template <typename Double>
struct TanhCoefficients
{
    Double c[tanhDegree + 1];
};

// pi/16 split in three for the sine's range reduction: the first two products with k < 512 (9 bits)
// are exact (the heads have 30 bits), and so is the first difference.
constexpr double sixteenOverPi = 0x1.45f306dc9c883p+2;
constexpr double step1 = 0x1.921fb548p-3;
constexpr double step2 = -0x1.de973dc8p-34;
constexpr double step3 = -0x1.9d9cceba3f91fp-65;

// ---------------------------------------------------------------------------------------------
// Table reads, one per width. `shifted` holds a rounded integer in its low bits (roundingShift).

// sin((k + offset) pi/16) for the integer k in each lane.
LOWMANCER_INLINE double sineTableAt(double shifted, unsigned offset) noexcept
{
    return sineTable[(static_cast<unsigned>(shiftedInteger(shifted)) + offset) & 31u];
}

// The segment around j / 128 for the integer j in each lane; |j| <= tanhCentre.
LOWMANCER_INLINE TanhCoefficients<double> tanhSegmentAt(double shifted) noexcept
{
    const double* c = tanhSegments[static_cast<std::size_t>(tanhCentre + shiftedInteger(shifted))].c;
    return {{c[0], c[1], c[2], c[3], c[4], c[5]}};
}

LOWMANCER_INLINE Double2 sineTableAt(Double2 shifted, unsigned offset) noexcept
{
    const auto k = shiftedIndices(shifted);
    return Double2::of(sineTable[(k.left + offset) & 31u], sineTable[(k.right + offset) & 31u]);
}

// Coefficients n and n + 1 of both lanes from one aligned load per lane.
LOWMANCER_INLINE TanhCoefficients<Double2> tanhSegmentsAt(const double* left, const double* right) noexcept
{
    TanhCoefficients<Double2> t;
    for (int n = 0; n <= tanhDegree; n += 2)
        interleavePairs(left + n, right + n, t.c[n], t.c[n + 1]);
    return t;
}

LOWMANCER_INLINE TanhCoefficients<Double2> tanhSegmentAt(Double2 shifted) noexcept
{
    const auto j = shiftedIndices(shifted);
    const auto at = [](unsigned index) noexcept
    { return tanhSegments[static_cast<std::size_t>(tanhCentre + static_cast<int>(index))].c; };
    return tanhSegmentsAt(at(j.left), at(j.right));
}

#if LOWMANCER_WIDE
// In-register table permutes, AVX-512 only: the first half of the sine table fills two registers;
// the low four bits of k choose among its sixteen entries, the fifth flips the sign.
LOWMANCER_WIDE_TARGET inline Double8 sineTableAt(Double8 shifted, unsigned offset) noexcept
{
    const __m512d low = _mm512_loadu_pd(sineTable.data());
    const __m512d high = _mm512_loadu_pd(sineTable.data() + 8);
    const __m512i k = _mm512_add_epi64(_mm512_castpd_si512(shifted.v), _mm512_set1_epi64(offset));
    const __mmask8 upperHalf = _mm512_test_epi64_mask(k, _mm512_set1_epi64(16));
    const __m512i value = _mm512_castpd_si512(_mm512_permutex2var_pd(low, k, high));
    const __m512i signBit = _mm512_set1_epi64(static_cast<long long>(0x8000000000000000ull));
    return _mm512_castsi512_pd(_mm512_mask_xor_epi64(value, upperHalf, value, signBit));
}
#endif

// ---------------------------------------------------------------------------------------------
// The approximations, for every width.

template <typename Double>
struct SineCosine
{
    Double sine, cosine;
};

// sin and cos of 0 <= a < 64, each within about two double steps of the exact value:
// a = k pi/16 + r with |r| <= pi/32, pi/16 split in three so that the reduction is exact to well
// below a double step.
template <typename Double>
LOWMANCER_INLINE SineCosine<Double> sineCosine(Double a) noexcept
{
    const Double shifted = a * sixteenOverPi + roundingShift;
    const Double k = shifted - roundingShift;
    const Double r = (a - k * step1) - (k * step2 + k * step3);
    const Double r2 = r * r;
    const Double r4 = r2 * r2;

    // Taylor series of sine and cosine, to below double precision for |r| <= pi/32, grouped in
    // pairs so that the terms evaluate side by side.
    const Double s = r + (r * r2) * ((Double(-1.0 / 6) + r2 * (1.0 / 120)) +
                                     r4 * (Double(-1.0 / 5040) + r2 * (1.0 / 362880)));
    const Double c = Double(1.0) + r2 * ((Double(-1.0 / 2) + r2 * (1.0 / 24)) +
                                         r4 * (Double(-1.0 / 720) + r2 * (1.0 / 40320)));

    // sin(k pi/16 + r) = sin(k pi/16) cos r + cos(k pi/16) sin r, and likewise for the cosine,
    // with exact zeros and ones in the table.
    const Double sk = sineTableAt(shifted, 0);
    const Double ck = sineTableAt(shifted, 8);
    return {sk * c + ck * s, ck * c - sk * s};
}

// tanh(j/128 + u/128) from the segment around j / 128, evaluated in pairs of terms (Estrin): no
// division, and a dependency chain of four operations after u for the filter's loop.
template <typename Double>
LOWMANCER_INLINE Double tanhPolynomial(const TanhCoefficients<Double>& s, Double u) noexcept
{
    const Double u2 = u * u;
    const Double u4 = u2 * u2;
    const Double low = (s.c[0] + s.c[1] * u) + u2 * (s.c[2] + s.c[3] * u);
    return low + u4 * (s.c[4] + s.c[5] * u);
}

inline float tanhByLibrary(float x) noexcept
{
    return static_cast<float>(std::tanh(static_cast<double>(x)));
}

inline float sinByLibrary(float x) noexcept
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

// Every lane by the library (the rare lanes' path, out of line).
LOWMANCER_INLINE float tanhEachLaneByLibrary(float x) noexcept
{
    return tanhByLibrary(x);
}
LOWMANCER_RARELY_CALLED inline Float2 tanhEachLaneByLibrary(Float2 x) noexcept
{
    return Float2::of(tanhByLibrary(x.left()), tanhByLibrary(x.right()));
}
} // namespace detail

// (float) tanh((double) x) of every lane.
template <typename Float>
LOWMANCER_INLINE Float tanhRounded(Float x) noexcept
{
    using Double = decltype(widen(x));
    const Double scaled = widen(x) * static_cast<double>(detail::tanhSteps); // exact
    // Large, infinite or not a number: the table is not read.
    if (!allLanes(absolute(scaled) < detail::tanhTableEnd * detail::tanhSteps))
        return detail::tanhEachLaneByLibrary(x);

    // x = (j + u) / 128 with |u| <= 1/2 (exact), then the polynomial around j / 128.
    const Double shifted = scaled + roundingShift;
    const Double u = scaled - (shifted - roundingShift);
    const Double t = detail::tanhPolynomial(detail::tanhSegmentAt(shifted), u);

    // tanh(x) differs from x by less than x^2 / 3 relative, under half a float step when
    // |x| < 2^-12: such lanes are x itself.
    const auto tiny = absolute(widen(x)) < detail::tiny;
    return recomputeLanes(select(tiny, x, narrow(t)), x, butNot(nearFloatMidpoint(t), tiny),
                          detail::tanhByLibrary);
}

// (float) sin((double) x) of every lane.
template <typename Float>
LOWMANCER_INLINE Float sinRounded(Float x) noexcept
{
    const auto a = absolute(widen(x));
    const auto inRange = a < detail::sineFastEnd;
    // sin(a) differs from a by less than a^2 / 6 relative, under half a float step when a < 2^-12.
    const auto tiny = a < detail::tiny;
    const auto t = detail::sineCosine(a).sine;
    // sin is odd: the sign of x flips the result for |x|.
    const Float value = select(tiny, x, flipSignWith(narrow(t), x));
    return recomputeLanes(value, x, eitherOf(!inRange, butNot(nearFloatMidpoint(t), tiny)),
                          detail::sinByLibrary);
}

} // namespace lowmancer
