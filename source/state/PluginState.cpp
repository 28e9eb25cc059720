#include "state/PluginState.h"

#include "core/ParameterSet.h"

#include <cmath>

namespace lowmancer
{

namespace
{
const juce::Identifier rootType{"Lowmancer"};
const juce::Identifier paramType{"PARAM"};
const juce::Identifier idProperty{"id"};
const juce::Identifier valueProperty{"value"};
const juce::String presetNameKey{"Preset_Name"};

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
    {
        auto child = tree.getChildWithProperty(idProperty, info.id);
        if (!child.isValid())
        {
            child = parameterChild(info);
            tree.appendChild(child, nullptr);
        }
        // The parameter will hold the nearest value on its own grid; the tree says the same, so
        // that what is saved next is what is actually in effect.
        if (auto* parameter = parameters.getParameter(info.id))
        {
            float stored = child.hasProperty(valueProperty) ? static_cast<float>(child[valueProperty])
                                                           : info.defaultValue;
            if (!std::isfinite(stored))
                stored = info.defaultValue;
            child.setProperty(valueProperty, parameter->convertFrom0to1(parameter->convertTo0to1(stored)), nullptr);
        }
    }
    parameters.replaceState(tree);
}

void writeHostState(juce::AudioProcessorValueTreeState& parameters, const juce::String& presetName,
                    juce::MemoryBlock& destination)
{
    const auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;
    xml->createNewChildElement(presetNameKey)->setAttribute(presetNameKey, presetName);
    juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

std::unique_ptr<juce::XmlElement> parseCompleteDocument(const juce::String& text)
{
    const auto trimmed = text.trimEnd();
    auto xml = juce::parseXML(trimmed);
    if (xml == nullptr)
        return nullptr;
    const bool closed = trimmed.endsWith("</" + xml->getTagName() + ">")
                        || (xml->getNumChildElements() == 0 && xml->getAllSubText().isEmpty() && trimmed.endsWith("/>"));
    return closed ? std::move(xml) : nullptr;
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

    const auto* text = static_cast<const char*>(data) + 8;
    auto xml = parseCompleteDocument(juce::String::fromUTF8(text, static_cast<int>(textLength)));
    if (xml == nullptr)
        return std::nullopt;

    HostState state;
    if (auto* nameElement = xml->getChildByName(presetNameKey))
    {
        state.presetName = nameElement->getStringAttribute(presetNameKey);
        xml->removeChildElement(nameElement, true);
    }
    state.tree = juce::ValueTree::fromXml(*xml);
    if (!state.tree.isValid())
        return std::nullopt;
    return state;
}

} // namespace lowmancer
