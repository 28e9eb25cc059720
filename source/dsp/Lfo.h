#pragma once

#include "model/Enumerations.h"

#include <cmath>
#include <cstdint>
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

    // Phase back to the start of a cycle, running free; the random step and last phase carry on.
    void resetPhase() noexcept
    {
        motion.song.running = false;
        motion.phase = 0.0f;
    }

    // Per block: free rate in hertz, or with sync on the synced note value (0..17) at the given
    // bar length; and the waveform to read.
    void setRate(float freeRateHz, bool synced, int syncedRateIndex, float barMilliseconds,
                 double sampleInterval) noexcept;
    void setWaveform(LfoWaveform waveform) noexcept;

    // Following the song: the random waveforms read the song tables, and while the song plays the
    // LFO stands at the cycles since the song's start (the phase their fraction, the random step
    // their whole number): beats at the synced rate, seconds at the free rate, counted as if the
    // song had always had the tempo it has where it is placed.
    void followSong(bool on) noexcept;
    // At a playing block's start, after setRate: the song's beats there, its tempo, and whether it
    // jumped there (a locate, a loop, the start of playback). Placed when it jumped, or when a
    // synced LFO's note value or its sync changed; otherwise the LFO counts on in the song's
    // samples, continuous through changes of tempo or free rate, so that where it stands depends
    // on the song's sample and never on how the host cut the blocks.
    void followSongAt(double beats, double bpm, double sampleRate, bool jumped) noexcept;
    // The song stopped: the LFO runs on free from where the song left it.
    void leaveSong() noexcept;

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

        // Following a playing song, the cycles of sample k since the anchor are anchorCycles +
        // k × cyclesPerSample: worked out for every sample, never summed, so that they are the
        // same for every way of cutting the same samples into blocks.
        struct SongClock
        {
            bool running = false;
            double anchorCycles = 0.0;
            double cyclesPerSample = 0.0;
            std::int64_t sinceAnchor = 0;
            bool synced = false;
            float cyclesPerBar = 0.0f;
        } song;

        // The phase and the random step at `cycles`.
        void standAt(double cycles) noexcept
        {
            const double whole = std::floor(cycles);
            float p = static_cast<float>(cycles - whole);
            if (!(p < 1.0f))
                p = 0.0f;
            phase = lastPhase = p;
            randomStep = std::abs(whole) < 1.0e15
                             ? static_cast<int>(static_cast<std::int64_t>(whole) & (tableSize - 1))
                             : 0;
        }

        double songCycles() const noexcept
        {
            return song.anchorCycles + static_cast<double>(song.sinceAnchor) * song.cyclesPerSample;
        }

        // The level at phase p (or at the random step, for the random waveforms), in 0..1.
        float levelAt(float p) const noexcept
        {
            constexpr float size = static_cast<float>(tableSize);
            const float x = steppedByCycle ? static_cast<float>(randomStep) * (1.0f / size) : p;
            const float position = x * size;
            const int j = position < size ? static_cast<int>(position) : tableSize - 1;
            return (table[j] + 1.0f) * 0.5f;
        }

        // One output sample in 0..1, advancing the phase.
        float next() noexcept
        {
            if (song.running)
            {
                standAt(songCycles());
                ++song.sinceAnchor;
                return levelAt(phase);
            }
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
            const float level = levelAt(p);
            if (lastPhase > p)
            {
                if (++randomStep == tableSize)
                    randomStep = 0;
            }
            lastPhase = p;
            return level;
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
