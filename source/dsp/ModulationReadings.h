#pragma once

#include "model/Enumerations.h"

#include <array>
#include <atomic>
#include <limits>

namespace lowmancer
{

// The five modulated controls as the signal chain last used them (the last sample of the last
// piece it processed), in the parameters' own units, for the window to show. The audio thread
// writes them without a lock; any thread may read them at any time.
class ModulationReadings
{
public:
    // Not a number until the chain has processed something.
    ModulationReadings() noexcept
    {
        for (auto& v : values)
            v.store(std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
    }

    float get(ModTarget target) const noexcept
    {
        return values[static_cast<std::size_t>(target)].load(std::memory_order_relaxed);
    }

    void set(ModTarget target, float value) noexcept
    {
        values[static_cast<std::size_t>(target)].store(value, std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<float>, numModTargets> values{};
};

} // namespace lowmancer
