#pragma once

#include <juce_core/juce_core.h>

namespace render
{
// Reads the chunk layout of a WAV (RIFF or RF64) or AIFF file and says what is wrong with it
// before any audio is decoded: a chunk that runs past the end of the file, audio cut shorter than
// the header promises, a sample format the decoder would turn into silence. The decoder pads a
// short file with zeros and takes any bit depth, so without this a damaged file renders as
// silence and reports success. A file that is no WAV or AIFF at all passes, for the decoder to
// refuse.
juce::Result checkInputFile(const juce::File& file);
} // namespace render
