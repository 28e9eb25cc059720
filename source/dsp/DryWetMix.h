#pragma once

namespace lowmancer
{

struct MixGains
{
    float dry;
    float wet;
};

// Equal-power mix: both gains follow a polynomial cosine on 0..pi/2, so their summed power stays
// within 0.2 % of 1. m is the wet amount, 0..1.
inline MixGains equalPowerGains(float m) noexcept
{
    constexpr double halfPi = 1.5707963267948966;
    const auto cosine = [](float x) noexcept
    {
        const float u = x * x;
        return (u * 0.03705f - 0.4967f) * u + 1.0f;
    };
    const float xDry = static_cast<float>(static_cast<double>(m) * halfPi);
    const float xWet = static_cast<float>((1.0 - static_cast<double>(m)) * halfPi);
    return {cosine(xDry), cosine(xWet)};
}

} // namespace lowmancer
