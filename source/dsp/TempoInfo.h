#pragma once

#include <algorithm>

namespace lowmancer
{

// Host tempo as last read on the audio thread; a bar is four beats.
struct TempoInfo
{
    float bpm = 120.0f;
    float barMilliseconds = 2000.0f;

    // A tempo of 0 or less (or not a number) becomes 1 beat per minute.
    void setTempo(double hostBpm) noexcept
    {
        bpm = std::max(1.0f, static_cast<float>(hostBpm));
        barMilliseconds = 60000.0f / bpm * 4.0f;
    }
};

} // namespace lowmancer
