#include "state/WindowSettings.h"

#include "model/ProductInfo.h"

#include <algorithm>

namespace lowmancer::windowsettings
{

namespace
{
const juce::String windowSizeKey{"windowSize"};
const juce::String showModulationKey{"showModulation"};

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = product::name;
    options.filenameSuffix = "settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // written when asked, never from a timer
    return options;
}

// The value stored under `key`, trimmed; empty when the file or the value is missing.
juce::String loadValue(const juce::String& key)
{
    const auto file = getSettingsFile();
    if (!file.existsAsFile())
        return {};
    const juce::PropertiesFile settings(file, fileOptions());
    return settings.getValue(key).trim();
}

// Writes one value into the file, keeping the others.
bool saveValue(const juce::String& key, const juce::var& value)
{
    const auto file = getSettingsFile();
    if (!file.getParentDirectory().createDirectory())
        return false;
    juce::PropertiesFile settings(file, fileOptions());
    settings.setValue(key, value);
    return settings.saveIfNeeded();
}
} // namespace

juce::File getSettingsFile()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile(product::makerFolderName)
        .getChildFile(product::name + ".settings");
}

bool isWindowSize(int percent) noexcept
{
    return std::find(windowSizes.begin(), windowSizes.end(), percent) != windowSizes.end();
}

int loadWindowSize()
{
    // Exactly one of the sizes as written by this product; "150.5", "2e2" or "150px" are not.
    const auto text = loadValue(windowSizeKey);
    const int percent = text.getIntValue();
    return isWindowSize(percent) && text == juce::String(percent) ? percent : defaultWindowSize;
}

bool saveWindowSize(int percent)
{
    return isWindowSize(percent) && saveValue(windowSizeKey, percent);
}

bool loadShowModulation()
{
    return loadValue(showModulationKey) != "0";
}

bool saveShowModulation(bool show)
{
    return saveValue(showModulationKey, show ? 1 : 0);
}

} // namespace lowmancer::windowsettings
