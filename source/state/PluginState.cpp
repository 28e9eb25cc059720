#include "state/PluginState.h"

#include "state/ParameterSet.h"
#include "state/StrictXml.h"

#include <cmath>
#include <limits>

namespace lowmancer
{

namespace
{
const juce::Identifier rootType{"Lowmancer"};
const juce::Identifier paramType{"PARAM"};
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};
const juce::String presetNameKey{"Preset_Name"};
const juce::String lfoPhaseKey{"LFO_Phase"};

juce::ValueTree parameterChild(const ParameterInfo& info)
{
    return juce::ValueTree(paramType, {{idProperty, info.id}, {valueProperty, info.defaultValue}});
}
} // namespace

juce::ValueTree createDefaultStateTree()
{
    juce::ValueTree tree(rootType);
    for (const auto& info : parameterTable())
        tree.appendChild(parameterChild(info), nullptr);
    return tree;
}

void replaceParameterState(juce::AudioProcessorValueTreeState& parameters, juce::ValueTree tree)
{
    for (const auto& info : parameterTable())
        if (!tree.getChildWithProperty(idProperty, info.id).isValid())
            tree.appendChild(parameterChild(info), nullptr);

    // Each parameter will hold the nearest value on its own grid; every child that names it (the
    // framework applies them all, the last one winning) says the same, so that what is saved
    // next is what is actually in effect.
    for (auto child : tree)
    {
        auto* parameter = parameters.getParameter(child[idProperty].toString());
        if (parameter == nullptr)
            continue;
        float stored = child.hasProperty(valueProperty)
                           ? static_cast<float>(child[valueProperty])
                           : parameter->convertFrom0to1(parameter->getDefaultValue());
        if (!std::isfinite(stored))
            stored = parameter->convertFrom0to1(parameter->getDefaultValue());
        // A document may repeat an attribute; the tree keeps every copy, so clear them all.
        while (child.hasProperty(valueProperty))
            child.removeProperty(valueProperty, nullptr);
        child.setProperty(valueProperty, parameter->convertFrom0to1(parameter->convertTo0to1(stored)),
                          nullptr);
    }
    parameters.replaceState(tree);
}

void writeHostState(juce::AudioProcessorValueTreeState& parameters, const juce::String& presetName,
                    bool lfosFollowSong, juce::MemoryBlock& destination)
{
    const auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;
    xml->createNewChildElement(presetNameKey)->setAttribute(presetNameKey, presetName);
    if (lfosFollowSong)
        xml->createNewChildElement(lfoPhaseKey)->setAttribute(lfoPhaseKey, "song");
    juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

std::unique_ptr<juce::XmlElement> parseCompleteDocument(const void* utf8, std::size_t size)
{
    auto* bytes = static_cast<const char*>(utf8);
    if (bytes == nullptr || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(bytes))
    {
        bytes += 3;
        size -= 3;
    }
    if (!juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(size)) ||
        !isPlainXmlDocument(bytes, size))
        return nullptr;
    return juce::parseXML(juce::String::fromUTF8(bytes, static_cast<int>(size)));
}

std::optional<HostState> readHostState(const void* data, int sizeInBytes)
{
    // The framework's binary XML: a magic number, the length of the text, the text and a zero byte.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != magic)
        return std::nullopt;
    const auto textLength = juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4));
    if (textLength == 0 || textLength > static_cast<juce::uint32>(sizeInBytes - 8))
        return std::nullopt;

    auto xml = parseCompleteDocument(static_cast<const char*>(data) + 8, textLength);
    if (xml == nullptr)
        return std::nullopt;

    HostState state;
    if (auto* nameElement = xml->getChildByName(presetNameKey))
        state.presetName = nameElement->getStringAttribute(presetNameKey);
    if (auto* phaseElement = xml->getChildByName(lfoPhaseKey))
        state.lfosFollowSong = phaseElement->getStringAttribute(lfoPhaseKey) == "song";
    // Neither enters the parameter tree, not even a second copy.
    for (const auto* key : {&presetNameKey, &lfoPhaseKey})
        while (auto* element = xml->getChildByName(*key))
            xml->removeChildElement(element, true);
    state.tree = juce::ValueTree::fromXml(*xml);
    if (!state.tree.isValid())
        return std::nullopt;
    return state;
}

} // namespace lowmancer
