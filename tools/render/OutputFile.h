#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{
// Where a render goes. The format follows the name: ".wav" is 32-bit float WAV (RF64 past 4 GB,
// so any length fits), ".aif"/".aiff" is 24-bit AIFF. The audio is written beside the target
// under a short temporary name and renamed into place only when the finished file reads back
// whole, so a failure (a full disk, an interruption by SIGINT, SIGTERM or SIGHUP, which remove
// the temporary file) never leaves half a file where the output should be. A symbolic link is
// followed and its target replaced (the link stays a link); a device, pipe, socket or folder is
// refused, as is the input under any name.
class OutputFile
{
public:
    // What is wrong with `output` as a name to write (nothing for ".wav", ".aif", ".aiff").
    static juce::Result checkName(const juce::File& output);

    // Refuses what cannot be replaced by a render; `input` (if any) may not be the same file.
    static juce::Result checkTarget(const juce::File& output, const juce::File& input);

    explicit OutputFile(const juce::File& checkedOutput);
    ~OutputFile();

    // Starts the temporary file for `frames` frames of audio (known in advance, so a format that
    // cannot hold them is refused before any work is done).
    juce::Result open(double sampleRate, int channels, juce::int64 frames);

    juce::Result write(const juce::AudioBuffer<float>& audio, int numSamples);

    // Completes the file, checks that it holds every frame written, and moves it into place.
    juce::Result commit();

private:
    juce::File named, target, partial;
    juce::int64 framesWritten = 0;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
} // namespace render
