#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

// What a host does to a plug-in in the tests: keeps its state and plays it a song.
namespace testing_support
{

inline juce::MemoryBlock stateOf(juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}

// A host's transport: playing (or stopped) at `beats`, which the host moves on after each block.
class SongTransport : public juce::AudioPlayHead
{
public:
    double beats = 0.0, bpm = 120.0, sampleRate = 48000.0;
    bool playing = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        const double seconds = beats * 60.0 / bpm;
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(playing);
        info.setPpqPosition(beats);
        info.setTimeInSeconds(seconds);
        info.setTimeInSamples(static_cast<juce::int64>(std::llround(seconds * sampleRate)));
        return info;
    }

    void advance(int samples) { beats += samples / sampleRate * bpm / 60.0; }
};

} // namespace testing_support
