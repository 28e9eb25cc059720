#pragma once

#include "model/Modulation.h"

#include <algorithm>
#include <array>

namespace lowmancer
{

// One block's parameter values in real units, indexed like the parameter table and read once at
// the start of the block; a new snapshot holds every parameter's default. Choices come out as
// their enumerations, rounded and kept within their parameter's range.
class BlockParameters
{
public:
    BlockParameters() noexcept
    {
        for (const auto& info : parameterTable())
            values[static_cast<std::size_t>(info.index)] = info.defaultValue;
    }

    // The values as read, indexed like the parameter table.
    explicit BlockParameters(const std::array<float, numParameters>& read) noexcept
        : values(read)
    {
    }

    float& operator[](int index) noexcept { return values[static_cast<std::size_t>(index)]; }
    float operator[](int index) const noexcept { return values[static_cast<std::size_t>(index)]; }

    // The choice held by parameter `index` as its enumeration E.
    template <typename E>
    E choice(int index) const noexcept
    {
        const auto& info = parameterInfo(index);
        const int i = roundToIndex(values[static_cast<std::size_t>(index)]);
        return static_cast<E>(std::clamp(i, static_cast<int>(info.start), static_cast<int>(info.end)));
    }

    // The value in the units the sound works in (percentages as fractions of one).
    float inDspUnits(int index) const noexcept { return (*this)[index] * parameterInfo(index).dspScale(); }

    bool isOn(int index) const noexcept { return values[static_cast<std::size_t>(index)] > 0.5f; }

    FilterType filterType() const noexcept { return choice<FilterType>(ParameterIndex::filterType); }
    DistortionRouting distortionRouting() const noexcept
    {
        return choice<DistortionRouting>(ParameterIndex::distortionRouting);
    }
    LofiRouting lofiRouting() const noexcept { return choice<LofiRouting>(ParameterIndex::lofiRouting); }
    ModSource modSource(ModTarget target) const noexcept { return choice<ModSource>(modSourceIndex(target)); }
    float modDepth(ModTarget target) const noexcept { return (*this)[modDepthIndex(target)]; }

    // LFO `lfo` (0 or 1): the value of the parameter that is `lfo1Index` for LFO 1.
    float lfo(int lfo, int lfo1Index) const noexcept { return (*this)[lfoParameter(lfo, lfo1Index)]; }
    LfoWaveform lfoWaveform(int lfo) const noexcept
    {
        return choice<LfoWaveform>(lfoParameter(lfo, ParameterIndex::lfo1Wave));
    }
    int syncedRate(int lfo) const noexcept
    {
        return choice<int>(lfoParameter(lfo, ParameterIndex::lfo1SyncedRate));
    }

private:
    std::array<float, numParameters> values{};
};

} // namespace lowmancer
