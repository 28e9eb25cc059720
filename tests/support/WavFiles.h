/*
 * Moves whole WAV files to and from float buffers, reporting failure as an empty buffer when
 * reading and as false when writing.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// WAV files as the tests read and write them: every channel, 32-bit float.
namespace testing_support
{

inline juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The format takes over the released stream; the true makes it delete the stream if the file
    // cannot be opened as WAV.
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio(static_cast<int>(reader->numChannels),
                                   static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

inline bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::WavAudioFormat wav;
    // An output stream on an existing file starts at its end, so old content would stay in front
    // of the new.
    file.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(file.createOutputStream().release(), sampleRate,
                            static_cast<unsigned>(audio.getNumChannels()), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
}

} // namespace testing_support
