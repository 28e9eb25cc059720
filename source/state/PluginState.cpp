#include "state/PluginState.h"

#include "core/ParameterSet.h"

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
        if (!tree.getChildWithProperty(idProperty, info.id).isValid())
            tree.appendChild(parameterChild(info), nullptr);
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

std::optional<HostState> readHostState(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return std::nullopt;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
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
