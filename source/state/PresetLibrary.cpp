/*
 * Turns the parameter state into XML preset files and back, and keeps one folder of them stocked
 * with the presets compiled into the plug-in. Saving builds the whole document in memory before it
 * writes; loading reads and parses the bytes before it sets a parameter. After a load or a
 * save-as, PresetLibrary records name, path and parameter values in the shared CurrentPreset. At
 * start-up the bank is installed first, because that step also sets the folder problem that
 * loadFactoryPreset reads later.
 */
#include "state/PresetLibrary.h"

#include "model/ProductInfo.h"
#include "state/ParameterSet.h"
#include "state/PluginState.h"
#include "state/SafeFiles.h"
#include "state/UserFolders.h"

#include "BinaryData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lowmancer::presets
{

namespace
{
// Whatever passes stays one path component: "Bass 1" and "a.b" pass, "../x" fails on its
// separator, and a null character is refused because system calls would end the path there.
bool isPlainName(const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf("/\\") &&
           !name.containsChar(0);
}
} // namespace

juce::File getPresetsDirectory()
{
    // Found once, at first use, and shared by every instance; none without a home folder.
    static const juce::File folder = []
    {
        const auto config = userConfigFolder();
        return config == juce::File() ? juce::File()
                                      : config.getChildFile(product::makerFolderName)
                                            .getChildFile("Presets")
                                            .getChildFile(product::name);
    }();
    return folder;
}

std::optional<juce::MemoryBlock> presetDocument(const juce::ValueTree& state)
{
    const auto xml = state.createXml();
    if (xml == nullptr)
        return std::nullopt;

    juce::XmlElement::TextFormat format;
    // A single space stands where a DOCTYPE could go, so the output has none; isPlainXmlDocument
    // skips the space but would refuse a DOCTYPE.
    format.dtd = " ";
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    juce::MemoryOutputStream text;
    xml->writeTo(text, format);
    return text.getMemoryBlock();
}

juce::Result applyPresetDocument(const void* data, std::size_t size,
                                 juce::AudioProcessorValueTreeState& parameters, juce::StringArray* unread)
{
    // A document cut short is refused as a whole rather than half applied.
    const auto xml = parseCompleteDocument(data, size);
    const auto tree = xml != nullptr ? parameterTreeOf(*xml) : juce::ValueTree();
    // A failed parse and a document without a parameter tree both end as an invalid tree, so one
    // test stops both before a parameter is touched.
    if (!tree.isValid())
        return juce::Result::fail("Invalid preset file supplied, could not load preset.");
    const auto notNumbers = replaceParameterState(parameters, tree);
    if (unread != nullptr)
        *unread = notNumbers;
    return juce::Result::ok();
}

juce::File withPresetExtension(const juce::File& chosen)
{
    // The match ignores letter case, so "Bass.LMP" stays as typed; "Lead" becomes "Lead.lmp", and
    // so does "Lead.v2", since what follows the last dot is replaced.
    return chosen.hasFileExtension(fileExtension) ? chosen : chosen.withFileExtension(fileExtension);
}

juce::Result checkPresetName(const juce::File& file)
{
    // What comes before the extension (the framework counts ".lmp" as a name of its own).
    const auto name = file.getFileName();
    const auto stem = name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;
    if (stem.trim().isEmpty())
        return juce::Result::fail("A preset needs a name.");
    // The limit counts characters, not bytes: 60 characters at up to 4 bytes each in UTF-8 make
    // 240, and ".lmp" brings the name to 244, inside 255.
    if (stem.length() > maximumNameLength)
        return juce::Result::fail("A preset name has at most " + juce::String(maximumNameLength) +
                                  " characters; this one has " + juce::String(stem.length()) + ".");
    return juce::Result::ok();
}

juce::Result savePreset(const juce::ValueTree& state, const juce::File& target)
{
    const auto document = presetDocument(state);
    if (!document.has_value())
        return juce::Result::fail("Invalid preset data supplied, failed to save preset.");
    if (target == juce::File() || !writeFileSafely(target, document->getData(), document->getSize()))
        return juce::Result::fail("Could not write preset to file.");
    return juce::Result::ok();
}

bool readPresetFile(const juce::File& source, juce::MemoryBlock& bytes)
{
    return readRegularFile(source, maximumPresetBytes, bytes);
}

juce::Result loadPreset(const juce::File& source, juce::AudioProcessorValueTreeState& parameters,
                        juce::StringArray* unread)
{
    juce::MemoryBlock bytes;
    if (!readPresetFile(source, bytes))
        return juce::Result::fail("Invalid preset file supplied, could not load preset.");
    return applyPresetDocument(bytes.getData(), bytes.getSize(), parameters, unread);
}

} // namespace lowmancer::presets

namespace lowmancer
{

using namespace presets;

// Holds references to the parameter state and the current preset, so both must outlive the
// library. The folder problem stays empty until installFactoryBank runs.
PresetLibrary::PresetLibrary(juce::File presetsFolder, juce::AudioProcessorValueTreeState& parameterState,
                             CurrentPreset& currentPreset)
    : folder(std::move(presetsFolder))
    , parameters(parameterState)
    , current(currentPreset)
{
}

bool PresetLibrary::ensureFolderExists() const
{
    return folder != juce::File() && createFolders(folder);
}

juce::File PresetLibrary::getUserDefaultFile() const
{
    return folder.getChildFile(juce::String(userDefaultName) + "." + fileExtension);
}

juce::File presets::presetFileIn(const juce::File& folder, const juce::String& name)
{
    if (folder == juce::File() || !isPlainName(name))
        return {};
    return folder.getChildFile(name + "." + fileExtension);
}

juce::File PresetLibrary::presetFileFor(const juce::String& name) const
{
    return presetFileIn(folder, name);
}

juce::StringArray PresetLibrary::listPresetNames() const
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, false, fileWildcard, juce::File::findFiles))
    {
        // The framework's wildcard ignores letter case; on a case-sensitive file system only an
        // exact ".lmp" name loads again from its preset name.
        const auto file = entry.getFile();
        const auto extension = file.getFileExtension();
        const auto expected = juce::String(".") + fileExtension;
        const bool named = juce::File::areFileNamesCaseSensitive() ? extension == expected
                                                                   : extension.equalsIgnoreCase(expected);
        if (named && isRegularFile(file))
            names.add(file.getFileNameWithoutExtension());
    }
    return names;
}

void PresetLibrary::makeCurrent(const juce::String& name, const juce::String& path, bool loaded)
{
    current.set(name, path, loaded);
    // The values are taken from the parameters as they stand now, so callers apply or save the
    // preset before they call this.
    current.setValues(normalisedValuesOf(parameters));
}

void PresetLibrary::loadPresetAt(const juce::StringArray& names, int index)
{
    if (!juce::isPositiveAndBelow(index, names.size()))
        return;
    const auto name = names[index];
    const auto file = presetFileFor(name);
    // A preset with values that are not numbers loads the rest; its name is greyed all the same.
    juce::StringArray unread;
    // The left side of && runs first and fills `unread`, so the order matters. When the load fails
    // the parameters keep their earlier values, and makeCurrent records those under the new name.
    const bool loaded = loadPreset(file, parameters, &unread).wasOk() && unread.isEmpty();
    makeCurrent(name, file.getFullPathName(), loaded);
}

void PresetLibrary::stepPreset(Direction direction)
{
    const auto names = listPresetNames();
    const int i = names.indexOf(current.getName());
    if (i < 0)
        return;
    const int last = names.size() - 1;
    // With three names `last` is 2: next from 2 goes to 0, and previous from 0 goes to 2. With one
    // name both directions load the same preset again.
    const int next = direction == Direction::next ? (i == last ? 0 : i + 1) : (i == 0 ? last : i - 1);
    loadPresetAt(names, next);
}

juce::Result PresetLibrary::saveAsPreset(juce::File chosen)
{
    // The extension comes first because the name check judges the final file name: ".hidden" turns
    // into ".lmp", whose stem is empty.
    chosen = withPresetExtension(chosen);
    if (const auto named = checkPresetName(chosen); named.failed())
        return named;
    // Only the library's own folder is created on demand; any other must exist already. The result
    // is not looked at, because a folder that could not be made shows as a failed write below.
    if (chosen.getParentDirectory() == folder)
        ensureFolderExists();
    else if (!chosen.getParentDirectory().isDirectory())
        return juce::Result::fail("There is no folder " + chosen.getParentDirectory().getFullPathName() +
                                  ".");
    const auto result = savePreset(parameters.copyState(), chosen);
    if (result.wasOk())
        makeCurrent(chosen.getFileNameWithoutExtension(), chosen.getFullPathName(), true);
    return result;
}

juce::Result PresetLibrary::saveUserDefault()
{
    ensureFolderExists();
    return savePreset(parameters.copyState(), getUserDefaultFile());
}

namespace
{
// Calls visit(fileName, data, size) for each preset compiled into the plug-in.
template <typename Visit>
void forEachFactoryPreset(Visit&& visit)
{
    // One index serves both arrays, which list the resources in the same order. `data` points at
    // the compiled-in bytes themselves; no copy is made.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName = BinaryData::originalFilenames[i];
        int size = 0;
        const char* data = BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
        if (data != nullptr && fileName.endsWith(juce::String(".") + fileExtension))
            visit(fileName, data, static_cast<std::size_t>(size));
    }
}
} // namespace

std::vector<presets::FactoryPreset> presets::factoryPresets()
{
    std::vector<presets::FactoryPreset> bank;
    forEachFactoryPreset(
        [&](const juce::String& fileName, const char* data, std::size_t size)
        {
            presets::FactoryPreset preset{fileName.upToLastOccurrenceOf(".", false, false), {}};
            // Defaults go in first, so a preset that cannot be parsed, lacks a parameter or holds
            // no finite number for it still has a full set of values.
            for (const auto& info : parameterTable())
                preset.values[static_cast<std::size_t>(info.index)] = info.defaultValue;
            if (const auto xml = parseCompleteDocument(data, size))
            {
                const auto tree = parameterTreeOf(*xml);
                for (const auto& info : parameterTable())
                {
                    const auto child = tree.getChildWithProperty("id", juce::String(info.id));
                    const auto number = child.isValid() ? decimalNumber(child["value"]) : std::nullopt;
                    if (number.has_value() && std::isfinite(*number))
                        preset.values[static_cast<std::size_t>(info.index)] = *number;
                }
            }
            bank.push_back(std::move(preset));
        });
    std::sort(bank.begin(), bank.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return bank;
}

void PresetLibrary::loadFactoryPreset(const juce::String& name)
{
    forEachFactoryPreset(
        [&](const juce::String& fileName, const char* data, std::size_t size)
        {
            // The preset becomes current only once its values are in the parameters. A name that
            // matches no factory file changes nothing.
            if (fileName == name + "." + fileExtension &&
                applyPresetDocument(data, size, parameters, nullptr).wasOk())
            {
                const auto file = presetFileFor(name);
                // With no folder problem, the file's path is recorded without a look at the file.
                // With one, say a folder that can be read but not written, it is recorded only if
                // the file is there; otherwise the path is empty and the preset counts as not
                // loaded.
                const bool inFolder = problem.isEmpty() || file.existsAsFile();
                makeCurrent(name, inFolder ? file.getFullPathName() : juce::String(), inFolder);
            }
        });
}

juce::String presets::folderProblem(const juce::File& folder)
{
    const auto where = "The presets folder " + folder.getFullPathName();
    if (folder == juce::File())
        return "There is no presets folder: the system names no folder for the user's settings.";
    if (folder.isDirectory())
        return folder.hasWriteAccess() ? juce::String() : where + " cannot be written.";
    // Asked before exists(), which follows links: a link with no target does not exist and would
    // otherwise fall through to the last message.
    if (folder.isSymbolicLink())
        return where + " is a link that leads to no folder.";
    if (folder.exists())
        return where + " is not a folder.";
    return where + " cannot be made.";
}

bool PresetLibrary::installFactoryBank()
{
    const bool installed = installFactoryBankIfNew();
    // Asked after every attempt, since false alone covers two cases: a folder that was already
    // there, which may be usable, and a failure.
    problem = presets::folderProblem(folder);
    return installed;
}

bool PresetLibrary::installFactoryBankIfNew()
{
    if (folder == juce::File() || folder.exists() || folder.isSymbolicLink())
        return false;
    // The bank is written into a folder of its own and renamed into place in one step: an instance
    // starting at the same moment finds no folder or the whole bank, never one still being filled.
    const auto parent = folder.getParentDirectory();
    // Staging sits beside the final folder so that the rename stays on one volume; the random
    // suffix keeps two starting instances out of each other's files.
    const auto staging = parent.getChildFile("." + folder.getFileName() + "-" +
                                             juce::String::toHexString(juce::Random().nextInt64()));
    if (!createFolders(parent) || !staging.createDirectory())
        return false;
    bool complete = true;
    // The write stands left of && so that every file is tried; `complete` turns false at the first
    // failure and stays false.
    forEachFactoryPreset(
        [&](const juce::String& fileName, const char* data, std::size_t size)
        { complete = writeFileSafely(staging.getChildFile(fileName), data, size) && complete; });
    // Renaming onto a folder that another instance has filled meanwhile fails: that bank stays.
    const bool installed = complete && renameWithoutReplacing(staging, folder);
    if (!installed)
        staging.deleteRecursively();
    return installed;
}

PresetLibrary::FactoryBankDifferences PresetLibrary::compareWithFactoryBank() const
{
    FactoryBankDifferences differences;
    forEachFactoryPreset(
        [&](const juce::String& fileName, const char* data, std::size_t size)
        {
            const auto target = folder.getChildFile(fileName);
            juce::MemoryBlock bytes;
            // A link with no target does not exist, but its name is taken, so it counts as
            // changed, not missing, and restoreFactoryBank(false) leaves it alone.
            if (!target.exists() && !target.isSymbolicLink())
                differences.missing.add(target.getFileNameWithoutExtension());
            else if (!readPresetFile(target, bytes) || bytes != juce::MemoryBlock(data, size))
                differences.changed.add(target.getFileNameWithoutExtension());
        });
    return differences;
}

int PresetLibrary::restoreFactoryBank(bool replaceChanged)
{
    const auto differences = compareWithFactoryBank();
    if (!createFolders(folder))
        return 0;
    int written = 0;
    forEachFactoryPreset(
        [&](const juce::String& fileName, const char* data, std::size_t size)
        {
            const auto target = folder.getChildFile(fileName);
            const auto name = target.getFileNameWithoutExtension();
            // With two files missing and three changed, false selects two and true selects five.
            // The write comes last in the condition, so it runs only for selected files, and only
            // successful writes are counted.
            if ((differences.missing.contains(name) ||
                 (replaceChanged && differences.changed.contains(name))) &&
                writeFileSafely(target, data, size))
                ++written;
        });
    return written;
}

void PresetLibrary::loadStartupPreset(const juce::String& fallbackPresetName)
{
    // Comes first because it may create the files looked for below and sets `problem`, which
    // decides the last branch.
    installFactoryBank();

    const auto userDefault = getUserDefaultFile();
    if (userDefault.existsAsFile())
    {
        loadPreset(userDefault, parameters);
        makeCurrent(userDefaultName, userDefault.getFullPathName(), true);
        return;
    }

    if (fallbackPresetName.isEmpty())
        return;
    const auto fallback = presetFileFor(fallbackPresetName);
    if (fallback.existsAsFile())
    {
        loadPreset(fallback, parameters);
        makeCurrent(fallbackPresetName, fallback.getFullPathName(), true);
    }
    // A folder that cannot hold presets is no user's choice to start from the defaults: the
    // instance starts as a new user's would.
    else if (problem.isNotEmpty())
        loadFactoryPreset(fallbackPresetName);
}

} // namespace lowmancer
