#pragma once

#include "model/Enumerations.h"

#include <array>
#include <atomic>
#include <cstdint>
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

    // Counts the pieces published: a reader sees whether the sound is still running.
    void published() noexcept { updates.fetch_add(1, std::memory_order_relaxed); }
    std::uint32_t getUpdateCount() const noexcept { return updates.load(std::memory_order_relaxed); }

    // Above 48 kHz the chain scales the resonance and its modulation depth down (by this factor,
    // 1 up to 48 kHz), so a resonance sweep reaches further than the depth alone says.
    float getResonanceScale() const noexcept { return resonanceScale.load(std::memory_order_relaxed); }
    void setResonanceScale(float scale) noexcept { resonanceScale.store(scale, std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, numModTargets> values{};
    std::atomic<float> resonanceScale{1.0f};
    std::atomic<std::uint32_t> updates{0};
};

} // namespace lowmancer
