#pragma once

#include "model/Enumerations.h"

#include <cmath>
#include <vector>

namespace lowmancer
{

// Wavetable LFO with seven waveforms. Running free, the random tables are new for every instance;
// following the song, they are the same in every instance (one set per `songSeed`), and the phase
// and the random step are placed from the song's position.
class Lfo
{
public:
    static constexpr int tableSize = 1024;

    explicit Lfo(int songSeed = 0);

    // Phase back to the start of a cycle; the random step and last phase carry on.
    void resetPhase() noexcept { motion.phase = 0.0f; }

    // Per block: free rate in hertz, or with sync on the synced note value (0..17) at the given
    // bar length; and the waveform to read.
    void setRate(float freeRateHz, bool synced, int syncedRateIndex, float barMilliseconds,
                 double sampleInterval) noexcept;
    void setWaveform(LfoWaveform waveform) noexcept;

    // Following the song: the random waveforms read the song tables, and placeInSong (at a block's
    // start, after setRate) sets the phase to the fraction of the cycles since the song's start,
    // the random step to their whole number: beats at the synced rate, seconds at the free rate.
    void followSong(bool on) noexcept;
    void placeInSong(double beats, double seconds) noexcept;

    // Where the LFO stands and how it moves: all that changes from one sample to the next. A loop
    // that advances the LFO for many samples works on a copy in locals and puts it back.
    struct Motion
    {
        float phase = 0.0f;
        float increment = 0.0f;
        float lastPhase = 0.0f;
        int randomStep = 0;
        const float* table = nullptr;
        bool steppedByCycle = false;

        // One output sample in 0..1, advancing the phase.
        float next() noexcept
        {
            const float p = phase;
            float advanced = p + increment;
            if (advanced >= 1.0f)
            {
                advanced -= 1.0f;
                if (!(advanced < 1.0f))
                    advanced = wrapLargeAdvance(advanced);
            }
            phase = advanced;

            // The table is read at the phase before this sample's advance; the random waveforms
            // step through their table once per cycle instead of following the phase.
            constexpr float size = static_cast<float>(tableSize);
            const float x = steppedByCycle ? static_cast<float>(randomStep) * (1.0f / size) : p;
            const float position = x * size;
            const int j = position < size ? static_cast<int>(position) : tableSize - 1;
            const float v = table[j];

            if (lastPhase > p)
            {
                if (++randomStep == tableSize)
                    randomStep = 0;
            }
            lastPhase = p;
            return (v + 1.0f) * 0.5f;
        }
    };

    float next() noexcept { return motion.next(); }
    const Motion& getMotion() const noexcept { return motion; }
    void setMotion(const Motion& m) noexcept { motion = m; }

    const std::vector<float>& wavetable(LfoWaveform w) const
    {
        return wavetables[static_cast<std::size_t>(w)];
    }
    float getPhase() const noexcept { return motion.phase; }
    float getIncrement() const noexcept { return motion.increment; }
    int getRandomStep() const noexcept { return motion.randomStep; }

private:
    static float wrapLargeAdvance(float advanced) noexcept;

    std::vector<std::vector<float>> wavetables;
    std::vector<float> songRandom, songSmoothRandom;
    Motion motion;
    LfoWaveform waveform = LfoWaveform::sine;
    bool followingSong = false;
    bool isSynced = false;
    float freeRate = 1.0f;
    float cyclesPerBar = 1.0f;
};

} // namespace lowmancer
