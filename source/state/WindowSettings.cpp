#include "state/WindowSettings.h"

#include "model/ProductInfo.h"

#include <algorithm>

namespace lowmancer::windowsettings
{

namespace
{
const juce::String windowSizeKey{"windowSize"};

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = product::name;
    options.filenameSuffix = "settings";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // written when asked, never from a timer
    return options;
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
    const auto file = getSettingsFile();
    if (!file.existsAsFile())
        return defaultWindowSize;
    const juce::PropertiesFile settings(file, fileOptions());
    // Exactly one of the sizes as written by this product; "150.5", "2e2" or "150px" are not.
    const auto text = settings.getValue(windowSizeKey).trim();
    const int percent = text.getIntValue();
    return isWindowSize(percent) && text == juce::String(percent) ? percent : defaultWindowSize;
}

bool saveWindowSize(int percent)
{
    if (!isWindowSize(percent))
        return false;
    const auto file = getSettingsFile();
    if (!file.getParentDirectory().createDirectory())
        return false;
    juce::PropertiesFile settings(file, fileOptions());
    settings.setValue(windowSizeKey, percent);
    return settings.saveIfNeeded();
}

} // namespace lowmancer::windowsettings
