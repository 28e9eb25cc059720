#pragma once

#include "dsp/FastMath.h"

namespace lowmancer
{

// Sine wave-shaper: compresses towards +-1 up to |d x| = pi/2 and folds back beyond it.
// The product is single precision, the sine double precision.
template <typename Float>
LOWMANCER_INLINE Float shape(Float x, float driveGain) noexcept
{
    return sinRounded(Float(driveGain) * x);
}

// Drive parameter (0..100 %) to the smoother's target gain (1..15).
inline float driveGainFor(float drivePercent) noexcept
{
    return drivePercent * 0.01f * 14.0f + 1.0f;
}

#if LOWMANCER_WIDE
// out[i] = shape(in[i], driveGain) for i < n, eight samples at a time; in and out are different
// arrays. Where the drive holds for a whole piece the shaper does not depend on the filter, and
// one pass over the piece costs far fewer instructions than the shaper inside the filter's loop.
LOWMANCER_LOOP LOWMANCER_WIDE_TARGET inline void shapeBlockWide(const float* in, float* out, int n,
                                                                float driveGain) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        shape(Float8::load(in + i), driveGain).store(out + i);
    for (; i < n; ++i)
        out[i] = shape(in[i], driveGain);
}
#endif

} // namespace lowmancer
