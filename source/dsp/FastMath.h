#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

// The sound is defined by the library's double-precision sine and tanh of a float, rounded back to
// float. Both sit in every sample of the chain (the tanh inside the filter's feedback loop, where
// its latency bounds the whole loop), so these compute the same floats faster: an approximation
// good to a few double steps, and a rounding check that hands the rare result lying too close to
// the midpoint between two floats back to the library. Every float input gives exactly the
// library's result.

namespace lowmancer
{

namespace detail
{
constexpr int tanhSteps = 128;       // tanh table entries per unit
constexpr double tanhTableEnd = 8.0; // beyond it the library is asked
constexpr double sineFastEnd = 64.0; // likewise for the sine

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

// One cache line a segment: the stereo form turns an index into a byte offset with one shift.
struct alignas(64) TanhSegment
{
    double c[tanhDegree + 1];
};

// Segments for centres from -8 to 8: entry tanhCentre + j is the segment around j / 128. The
// negative half mirrors the positive one exactly (tanh is odd), so a polynomial evaluated at -a
// gives exactly minus its value at a, and signed inputs need no sign handling.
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

// t is within a few double steps of the exact value, as is the library's result. Unless t lies
// within 256 steps of the midpoint between two floats, both round to the same float.
inline bool nearFloatMidpoint(double t) noexcept
{
    std::uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    const auto belowFloat = static_cast<std::uint32_t>(bits & 0x1fffffffu);
    return belowFloat - 0x10000000u + 256u < 512u;
}

// f(x) = -f(-x): f computed for |x| gets the sign flipped for negative x. Bitwise, because an
// audio signal's sign is a branch the processor cannot predict.
inline float oddResult(float f, float x) noexcept
{
    std::uint32_t fBits, xBits;
    std::memcpy(&fBits, &f, sizeof fBits);
    std::memcpy(&xBits, &x, sizeof xBits);
    fBits ^= xBits & 0x80000000u;
    std::memcpy(&f, &fBits, sizeof f);
    return f;
}

// Rounds v >= 0 to the nearest integer; returns it as a double and its low bits.
struct RoundedInteger
{
    double value;
    unsigned lowBits;
};

inline RoundedInteger roundToInteger(double v) noexcept
{
    constexpr double shift = 0x1.8p52; // adding it leaves the integer in the low mantissa bits
    const double shifted = v + shift;
    std::uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return {shifted - shift, static_cast<unsigned>(bits & 0xffffu)};
}
} // namespace detail

namespace detail
{
// pi/16 split in three for the sine's range reduction: the first two products with k < 512 (9 bits)
// are exact (the heads have 30 bits), and so is the first difference.
constexpr double step1 = 0x1.921fb548p-3;
constexpr double step2 = -0x1.de973dc8p-34;
constexpr double step3 = -0x1.9d9cceba3f91fp-65;

// sin and cos of 0 <= a < 64, each within about two double steps of 1: a = k pi/16 + r with
// |r| <= pi/32, pi/16 split in three so that the reduction is exact to well below a double step.
struct SineCosine
{
    double sine, cosine;
};

inline SineCosine sineCosine(double a) noexcept
{
    const auto k = roundToInteger(a * 0x1.45f306dc9c883p+2); // a * 16/pi
    const double r = (a - k.value * step1) - (k.value * step2 + k.value * step3);
    const double r2 = r * r;
    const double r4 = r2 * r2;

    // Taylor series of sine and cosine, to below double precision for |r| <= pi/32, grouped in
    // pairs so that the terms evaluate side by side.
    const double s =
        r + (r * r2) * ((-1.0 / 6 + r2 * (1.0 / 120)) + r4 * (-1.0 / 5040 + r2 * (1.0 / 362880)));
    const double c = 1.0 + r2 * ((-1.0 / 2 + r2 * (1.0 / 24)) + r4 * (-1.0 / 720 + r2 * (1.0 / 40320)));

    // sin(k pi/16 + r) = sin(k pi/16) cos r + cos(k pi/16) sin r, and likewise for the cosine,
    // with exact zeros and ones in the table.
    const double sk = sineTable[k.lowBits & 31u];
    const double ck = sineTable[(k.lowBits + 8u) & 31u];
    return {sk * c + ck * s, ck * c - sk * s};
}
} // namespace detail

// (float) tanh((double) x)
inline float tanhRounded(float x) noexcept
{
    const double a = std::fabs(static_cast<double>(x));
    // tanh(a) differs from a by less than a^2 / 3 relative, under half a float step when a < 2^-12.
    if (a < 0x1p-12)
        return x;
    if (!(a < detail::tanhTableEnd)) // large, infinite or NaN
        return static_cast<float>(std::tanh(static_cast<double>(x)));

    // a = (j + u) / 128 with |u| <= 1/2 (exact), then the Taylor polynomial around j / 128,
    // evaluated in pairs of terms (Estrin): no division, and a dependency chain of four operations
    // after u for the filter's loop.
    const double scaled = a * detail::tanhSteps;
    const auto j = detail::roundToInteger(scaled);
    const double u = scaled - j.value;
    const double* c = detail::tanhSegments[detail::tanhCentre + j.lowBits].c;
    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double low = (c[0] + c[1] * u) + u2 * (c[2] + c[3] * u);
    const double t = low + u4 * (c[4] + c[5] * u);
    if (detail::nearFloatMidpoint(t))
        return static_cast<float>(std::tanh(static_cast<double>(x)));

    return std::copysign(static_cast<float>(t), x);
}

// (float) sin((double) x)
inline float sinRounded(float x) noexcept
{
    const double a = std::fabs(static_cast<double>(x));
    // sin(a) differs from a by less than a^2 / 6 relative, under half a float step when a < 2^-12.
    if (a < 0x1p-12)
        return x;
    if (!(a < detail::sineFastEnd)) // large, infinite or NaN
        return static_cast<float>(std::sin(static_cast<double>(x)));

    const double t = detail::sineCosine(a).sine;
    if (detail::nearFloatMidpoint(t))
        return static_cast<float>(std::sin(static_cast<double>(x)));

    return detail::oddResult(static_cast<float>(t), x);
}

} // namespace lowmancer
