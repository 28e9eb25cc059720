#pragma once

#include "core/Enumerations.h"

#include <array>
#include <vector>

namespace lowmancer
{

// Wavetable LFO with seven waveforms. The random tables are new for every instance.
class Lfo
{
public:
    static constexpr int tableSize = 1024;

    Lfo();

    // Phase back to the start of a cycle; the random step and last phase carry on.
    void resetPhase() noexcept { phase = 0.0f; }

    // Free rate in hertz, or with sync on the synced note value at the given bar length.
    void setRate(float freeRateHz, bool synced, int syncedRateIndex, float barMilliseconds,
                 double sampleInterval) noexcept;

    // One output sample in 0..1 of the LfoWaveform number `waveform` (0..6), advancing the phase.
    float next(int waveform) noexcept;

    const std::vector<float>& wavetable(LfoWaveform w) const { return wavetables[static_cast<std::size_t>(w)]; }
    float getPhase() const noexcept { return phase; }
    float getIncrement() const noexcept { return increment; }
    int getRandomStep() const noexcept { return randomStep; }

private:
    float phase = 0.0f;
    float increment = 0.0f;
    std::vector<std::vector<float>> wavetables;
    float lastPhase = 0.0f;
    int randomStep = 0;
};

} // namespace lowmancer
