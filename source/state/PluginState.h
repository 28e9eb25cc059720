#pragma once

#include "model/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

// The state document: the parameter tree (root "Lowmancer", one "PARAM" child per parameter with
// "id" and real "value") plus, in the host's copy, the current preset's name as the last child.

namespace lowmancer
{

// A tree holding every parameter at its default, children in host order.
juce::ValueTree createDefaultStateTree();

// Makes `tree` the parameter state. Parameters without a child in it get one holding their
// default value, so they return to their defaults; unknown children stay and are saved again.
// A value that is not a decimal number ("abc", "", "0x1000", "2,5e3") is not read: that parameter
// takes its default, and its identifier is returned.
juce::StringArray replaceParameterState(juce::AudioProcessorValueTreeState& parameters, juce::ValueTree tree);

// A parameter value as state and preset documents write it: a decimal number (a sign, digits with
// at most one point, an exponent); nothing for any other text.
std::optional<float> decimalNumber(const juce::var& stored);

// The parameter tree of a state or preset document: every element keeps only the attributes the
// state document defines ("id" and "value"); others are not Lowmancer's and are not saved again.
// Linear in the document's size, however many attributes it holds.
juce::ValueTree parameterTreeOf(const juce::XmlElement& document);

// The host's state block: the parameter tree with a trailing "Preset_Name" element and, only when
// the LFOs follow the song, an "LFO_Phase" element saying "song" (a block without it means free),
// as binary XML.
void writeHostState(juce::AudioProcessorValueTreeState& parameters, const juce::String& presetName,
                    bool lfosFollowSong, juce::MemoryBlock& destination);
// The same block for a sound given as every parameter's real value (in host order) and its preset's
// name, with the LFOs running free: what an instance with that sound saves.
juce::MemoryBlock hostStateOf(const std::array<float, numParameters>& values, const juce::String& presetName);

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
