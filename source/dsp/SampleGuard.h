#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace lowmancer
{

// Replaces every NaN and infinity in samples[0..n) with silence and reports whether there was
// any. Upstream plug-ins and broken files do send such samples; one of them inside the filter or
// the hold would otherwise stay there for ever. Branch-free, so the loop runs in vector lanes.
inline bool silenceNonFinite(float* samples, int n) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    std::uint32_t found = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        const std::uint32_t nonFinite = (bits & exponentBits) == exponentBits ? ~0u : 0u;
        found |= nonFinite;
        bits &= ~nonFinite;
        std::memcpy(samples + i, &bits, sizeof bits);
    }
    return found != 0;
}

inline bool allFinite(std::initializer_list<float> values) noexcept
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace lowmancer
