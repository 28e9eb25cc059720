/*
 * Converts the parameters between the live state, a tree of PARAM children and the host's binary
 * block. Saving copies the tree, appends the preset name and LFO mode as extra XML elements and
 * packs the result. Loading runs the other way: check the header, parse, take those elements out,
 * then build the tree, which replaceParameterState repairs before making it current. readHostState
 * itself changes no parameter, so a rejected block leaves the running state untouched.
 */
#include "state/PluginState.h"

#include "model/DecimalNumber.h"
#include "state/ParameterSet.h"
#include "state/StrictXml.h"

#include <cmath>
#include <limits>
#include <optional>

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

// A copy of `element` with only the state document's attributes, its children likewise.
std::unique_ptr<juce::XmlElement> withOwnAttributes(const juce::XmlElement& element)
{
    auto copy = std::make_unique<juce::XmlElement>(element.getTagName());
    for (const auto& name : {idProperty, valueProperty})
        if (element.hasAttribute(name.toString()))
            copy->setAttribute(name, element.getStringAttribute(name));
    // A text element has no tag name to rebuild it from, so its text is copied instead;
    // addChildElement takes over the released pointer.
    for (const auto* child : element.getChildIterator())
        if (child->isTextElement())
            copy->addTextElement(child->getText());
        else
            copy->addChildElement(withOwnAttributes(*child).release());
    return copy;
}
} // namespace

juce::ValueTree createDefaultStateTree()
{
    juce::ValueTree tree(rootType);
    for (const auto& info : parameterTable())
        tree.appendChild(parameterChild(info), nullptr);
    return tree;
}

std::optional<float> decimalNumber(const juce::var& stored)
{
    // Numbers convert directly; a value that came from XML is text and has to parse.
    if (stored.isDouble() || stored.isInt() || stored.isInt64())
        return static_cast<float>(stored);
    const auto number = decimal::read(stored.toString().trim().toStdString());
    if (!number.has_value())
        return std::nullopt;
    // The cast can leave the float range: "1e39" fits a double but is no finite float, which is
    // why replaceParameterState tests the result again.
    return static_cast<float>(*number);
}

juce::ValueTree parameterTreeOf(const juce::XmlElement& document)
{
    return juce::ValueTree::fromXml(*withOwnAttributes(document));
}

juce::StringArray replaceParameterState(juce::AudioProcessorValueTreeState& parameters, juce::ValueTree tree)
{
    // A ValueTree is a handle to shared data, so the caller's tree gains the added children and
    // corrected values too.
    juce::StringArray unread;
    for (const auto& info : parameterTable())
        if (!tree.getChildWithProperty(idProperty, info.id).isValid())
            tree.appendChild(parameterChild(info), nullptr);

    // Each parameter will hold the nearest value on its own grid; every child that names it (the
    // framework applies them all, the last one winning) says the same, so that what is saved
    // next is what is actually in effect.
    for (auto child : tree)
    {
        const auto id = child[idProperty].toString();
        auto* parameter = parameters.getParameter(id);
        if (parameter == nullptr)
            continue;
        const float defaultValue = parameter->convertFrom0to1(parameter->getDefaultValue());
        float stored = defaultValue;
        // A child with no value at all takes the default without being reported; one whose value
        // cannot be read is reported once.
        if (child.hasProperty(valueProperty))
        {
            const auto number = decimalNumber(child[valueProperty]);
            if (number.has_value() && std::isfinite(*number))
                stored = *number;
            else
                unread.addIfNotAlreadyThere(id);
        }
        // A document may repeat an attribute; the tree keeps every copy, so clear them all.
        while (child.hasProperty(valueProperty))
            child.removeProperty(valueProperty, nullptr);
        // Going to 0 to 1 and back limits and snaps: on a range ending at 100, a stored 250 is
        // written as 100.
        child.setProperty(valueProperty, parameter->convertFrom0to1(parameter->convertTo0to1(stored)),
                          nullptr);
    }
    // Comes last, since the live parameters take their values from the finished tree.
    parameters.replaceState(tree);
    return unread;
}

namespace
{
void writeHostStateOf(const juce::ValueTree& tree, const juce::String& presetName, bool lfosFollowSong,
                      juce::MemoryBlock& destination)
{
    // An invalid tree gives no XML, and `destination` then stays as it was.
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return;
    xml->createNewChildElement(presetNameKey)->setAttribute(presetNameKey, presetName);
    if (lfosFollowSong)
        xml->createNewChildElement(lfoPhaseKey)->setAttribute(lfoPhaseKey, "song");
    juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}
} // namespace

void writeHostState(juce::AudioProcessorValueTreeState& parameters, const juce::String& presetName,
                    bool lfosFollowSong, juce::MemoryBlock& destination)
{
    writeHostStateOf(parameters.copyState(), presetName, lfosFollowSong, destination);
}

juce::MemoryBlock hostStateOf(const std::array<float, numParameters>& values, const juce::String& presetName)
{
    // The default tree supplies the children and their order without a live processor. The numbers
    // go in as they are, so the 0 to 1 values from normalisedValuesOf would be wrong here.
    auto tree = createDefaultStateTree();
    for (const auto& info : parameterTable())
        tree.getChildWithProperty(idProperty, info.id)
            .setProperty(valueProperty, values[static_cast<std::size_t>(info.index)], nullptr);
    juce::MemoryBlock block;
    writeHostStateOf(tree, presetName, false, block);
    return block;
}

std::unique_ptr<juce::XmlElement> parseCompleteDocument(const void* utf8, std::size_t size)
{
    auto* bytes = static_cast<const char*>(utf8);
    // The framework's calls below take the length as an int.
    if (bytes == nullptr || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    // Three bytes must exist before the mark is looked at, and it is dropped first so that the
    // checks and the parser see the document alone.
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
    // The text starts at byte 8, so a block of 109 bytes may claim up to 101. This keeps the
    // parser inside the block; the closing zero byte is not required.
    if (textLength == 0 || textLength > static_cast<juce::uint32>(sizeInBytes - 8))
        return std::nullopt;

    auto xml = parseCompleteDocument(static_cast<const char*>(data) + 8, textLength);
    if (xml == nullptr)
        return std::nullopt;

    HostState state;
    // An element without the attribute gives an empty name, while no element leaves the name
    // absent. Both settings are read here because the loop below deletes their elements.
    if (auto* nameElement = xml->getChildByName(presetNameKey))
        state.presetName = nameElement->getStringAttribute(presetNameKey);
    if (auto* phaseElement = xml->getChildByName(lfoPhaseKey))
        state.lfosFollowSong = phaseElement->getStringAttribute(lfoPhaseKey) == "song";
    // Neither enters the parameter tree, not even a second copy.
    for (const auto* key : {&presetNameKey, &lfoPhaseKey})
        while (auto* element = xml->getChildByName(*key))
            xml->removeChildElement(element, true);
    state.tree = parameterTreeOf(*xml);
    if (!state.tree.isValid())
        return std::nullopt;
    return state;
}

} // namespace lowmancer
