#include "state/WindowSettings.h"

#include "model/ProductInfo.h"
#include "state/PluginState.h"
#include "state/SafeFiles.h"
#include "state/UserFolders.h"

#include <algorithm>

namespace lowmancer::windowsettings
{

namespace
{
const juce::String windowSizeKey{"windowSize"};
const juce::String showModulationKey{"showModulation"};

// The file is about 150 bytes, in the framework's properties format: a PROPERTIES root with one
// VALUE element (name, val) per setting.
constexpr std::size_t maximumSettingsBytes = 64 * 1024;

// Every value in the file, read once; none when it is missing, not a small regular file or not a
// settings document.
juce::StringPairArray loadValues()
{
    juce::StringPairArray values;
    juce::MemoryBlock bytes;
    if (!readRegularFile(getSettingsFile(), maximumSettingsBytes, bytes))
        return values;
    const auto xml = parseCompleteDocument(bytes.getData(), bytes.getSize());
    if (xml == nullptr || !xml->hasTagName("PROPERTIES"))
        return values;
    for (auto* element : xml->getChildWithTagNameIterator("VALUE"))
        values.set(element->getStringAttribute("name"), element->getStringAttribute("val"));
    return values;
}

// The value stored under `key`, trimmed; empty when the file or the value is missing.
juce::String loadValue(const juce::String& key)
{
    return loadValues().getValue(key, {}).trim();
}

// Writes one value into the file, keeping the others. Whatever is at the file's place and is not
// a regular file (a pipe, a device) is left alone.
bool saveValue(const juce::String& key, const juce::var& value)
{
    const auto file = getSettingsFile();
    if (file == juce::File() || (file.exists() && !isRegularFile(file)) ||
        !file.getParentDirectory().createDirectory())
        return false;
    auto values = loadValues();
    values.set(key, value.toString());
    juce::XmlElement document("PROPERTIES");
    for (const auto& name : values.getAllKeys())
    {
        auto* element = document.createNewChildElement("VALUE");
        element->setAttribute("name", name);
        element->setAttribute("val", values[name]);
    }
    juce::MemoryOutputStream text;
    document.writeTo(text);
    return writeFileSafely(file, text.getData(), text.getDataSize());
}
} // namespace

juce::File getSettingsFile()
{
    const auto config = userConfigFolder();
    return config == juce::File()
               ? juce::File()
               : config.getChildFile(product::makerFolderName).getChildFile(product::name + ".settings");
}

bool isWindowSize(int percent) noexcept
{
    return std::find(windowSizes.begin(), windowSizes.end(), percent) != windowSizes.end();
}

std::vector<int> sizesThatFit(int width, int height, double scale)
{
    std::vector<int> fitting;
    for (const int percent : windowSizes)
    {
        const double factor = percent / 100.0 * (scale > 0.0 ? scale : 1.0);
        if (percent == defaultWindowSize ||
            (640.0 * factor <= width && 400.0 * factor + titleBarRoom <= height))
            fitting.push_back(percent);
    }
    return fitting;
}

int sizeToUse(int preferred, int width, int height, double scale)
{
    const auto fitting = sizesThatFit(width, height, scale);
    if (std::find(fitting.begin(), fitting.end(), preferred) != fitting.end())
        return preferred;
    return fitting.back();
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
