#include "model/Enumerations.h"

#include <cmath>
#include <limits>

namespace lowmancer
{

int roundToIndex(float value) noexcept
{
    // Anything that is not a number or lies far outside every choice range maps to -1, which
    // names no entry: callers then fall back to their "unknown value" behaviour.
    if (!(std::abs(value) < 1.0e6f))
        return -1;
    return static_cast<int>(std::nearbyint(value));
}

} // namespace lowmancer
