#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The state document: the parameter tree (root "Lowmancer", one "PARAM" child per parameter with
// "id" and real "value") plus, in the host's copy, the current preset's name as the last child.

namespace lowmancer
{

// A tree holding every parameter at its default, children in host order.
juce::ValueTree createDefaultStateTree();

// Makes `tree` the parameter state. Parameters without a child in it get one holding their
// default value, so they return to their defaults; unknown children stay and are saved again.
void replaceParameterState(juce::AudioProcessorValueTreeState& parameters, juce::ValueTree tree);

// The host's state block: the parameter tree with a trailing "Preset_Name" element and, only when
// the LFOs follow the song, an "LFO_Phase" element saying "song" (so that a block without it, as
// every earlier one, means free), as binary XML.
void writeHostState(juce::AudioProcessorValueTreeState& parameters, const juce::String& presetName,
                    bool lfosFollowSong, juce::MemoryBlock& destination);

struct HostState
{
    juce::ValueTree tree;
    std::optional<juce::String> presetName; // absent when the document carries no name element
    bool lfosFollowSong = false;
};

// Reads a block written by writeHostState; nothing for bytes that are not such a block, including
// a block cut short anywhere.
std::optional<HostState> readHostState(const void* data, int sizeInBytes);

// Parses a whole XML document given as UTF-8 bytes, or nothing when the bytes are not valid UTF-8
// (the framework's parser reads past the end of a broken sequence) or not a plain, complete
// document (see isPlainXmlDocument).
std::unique_ptr<juce::XmlElement> parseCompleteDocument(const void* utf8, std::size_t size);

} // namespace lowmancer
