#include "state/PresetLibrary.h"

#include "core/ProductInfo.h"
#include "state/PluginState.h"

namespace lowmancer::presets
{

namespace
{
// Computed once, at first use (the constructor of the first instance).
const juce::String& presetsDirectoryPath()
{
    static const juce::String path = [] {
        const auto separator = juce::File::getSeparatorString();
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getFullPathName()
               + separator + product::makerFolderName + separator + "Presets" + separator + product::name;
    }();
    return path;
}

bool isPlainName(const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf("/\\")
           && !name.containsChar(0);
}
} // namespace

juce::File getPresetsDirectory()
{
    return juce::File(presetsDirectoryPath());
}

juce::File getUserDefaultFile()
{
    return juce::File(presetsDirectoryPath() + juce::File::getSeparatorString() + userDefaultName)
        .withFileExtension(fileExtension);
}

juce::File presetFileFor(const juce::String& name)
{
    if (!isPlainName(name))
        return {};
    return juce::File(presetsDirectoryPath() + juce::File::getSeparatorString() + name + "." + fileExtension);
}

juce::Result savePreset(const juce::ValueTree& state, const juce::File& target)
{
    const auto xml = state.createXml();
    if (xml == nullptr)
        return juce::Result::fail("Invalid preset data supplied, failed to save preset.");

    juce::XmlElement::TextFormat format;
    format.dtd = " ";
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    // Written to a temporary file beside the target and moved into place, so a failed write
    // never leaves a half-written preset where a good one was.
    if (target == juce::File() || !xml->writeTo(target, format))
        return juce::Result::fail("Could not write preset to file.");
    return juce::Result::ok();
}

juce::Result loadPreset(const juce::File& source, juce::AudioProcessorValueTreeState& parameters)
{
    const auto xml = source == juce::File() ? nullptr : juce::XmlDocument(source).getDocumentElement();
    if (xml == nullptr)
        return juce::Result::fail("Invalid preset file supplied, could not load preset.");
    const auto tree = juce::ValueTree::fromXml(*xml);
    if (!tree.isValid())
        return juce::Result::fail("Invalid preset file supplied, could not load preset.");
    replaceParameterState(parameters, tree);
    return juce::Result::ok();
}

juce::StringArray listPresetNames()
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator(getPresetsDirectory(), false, fileWildcard, juce::File::findFiles))
        names.add(entry.getFile().getFileNameWithoutExtension());
    return names;
}

void loadPresetAt(juce::AudioProcessorValueTreeState& parameters, CurrentPreset& current,
                  const juce::StringArray& names, int index)
{
    if (!juce::isPositiveAndBelow(index, names.size()))
        return;
    const auto name = names[index];
    const auto file = presetFileFor(name);
    loadPreset(file, parameters);
    current.set(name, file.getFullPathName());
}

void stepPreset(juce::AudioProcessorValueTreeState& parameters, CurrentPreset& current, Direction direction)
{
    const auto names = listPresetNames();
    const int i = names.indexOf(current.getName());
    if (i < 0)
        return;
    const int last = names.size() - 1;
    const int next = direction == Direction::next ? (i == last ? 0 : i + 1) : (i == 0 ? last : i - 1);
    loadPresetAt(parameters, current, names, next);
}

juce::Result saveAsPreset(juce::AudioProcessorValueTreeState& parameters, CurrentPreset& current, juce::File chosen)
{
    if (!chosen.hasFileExtension(fileExtension))
        chosen = chosen.withFileExtension(fileExtension);
    const auto result = savePreset(parameters.copyState(), chosen);
    if (result.wasOk())
        current.set(chosen.getFileNameWithoutExtension(), chosen.getFullPathName());
    return result;
}

juce::Result saveUserDefault(juce::AudioProcessorValueTreeState& parameters)
{
    return savePreset(parameters.copyState(), getUserDefaultFile());
}

void loadStartupPreset(juce::AudioProcessorValueTreeState& parameters, CurrentPreset& current,
                       const juce::String& fallbackPresetName)
{
    getPresetsDirectory().createDirectory();

    const auto userDefault = getUserDefaultFile();
    if (userDefault.existsAsFile())
    {
        loadPreset(userDefault, parameters);
        current.set(userDefaultName, userDefault.getFullPathName());
        return;
    }

    if (fallbackPresetName.isEmpty())
        return;
    const auto fallback = presetFileFor(fallbackPresetName);
    if (fallback.existsAsFile())
    {
        loadPreset(fallback, parameters);
        current.set(fallbackPresetName, fallback.getFullPathName());
    }
}

} // namespace lowmancer::presets
