#pragma once

#include "dsp/FastMath.h"
#include "dsp/StereoMath.h"

namespace lowmancer
{

// Sine wave-shaper: compresses towards +-1 up to |d x| = pi/2 and folds back beyond it.
// The product is single precision, the sine double precision.
inline float shape(float x, float driveGain) noexcept
{
    return sinRounded(driveGain * x);
}

#if LOWMANCER_STEREO_SIMD
inline StereoFloat shape(StereoFloat x, float driveGain) noexcept
{
    return sinRounded(StereoFloat::all(driveGain) * x);
}
#endif

// Drive parameter (0..100 %) to the smoother's target gain (1..15).
inline float driveGainFor(float drivePercent) noexcept
{
    return drivePercent * 0.01f * 14.0f + 1.0f;
}

} // namespace lowmancer
