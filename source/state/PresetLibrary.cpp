/*
 * Moves presets between the parameter state and files, and keeps the current preset's name in
 * step. A load runs from readPresetFile through applyPresetDocument to replaceParameterState,
 * which is reached only once the whole document has parsed; a save turns a copy of the state into
 * XML and hands it to writeFileSafely. PresetLibrary binds these free functions to one folder.
 * Installing, comparing and restoring the factory bank share one walk over the presets compiled
 * in. At start-up the bank is installed before any preset is looked for, because the fallback may
 * be one of its files.
 */
#include "state/PresetLibrary.h"

#include "model/ProductInfo.h"
#include "state/PluginState.h"

#include "BinaryData.h"

#include <sys/stat.h>

namespace lowmancer::presets
{

namespace
{
// Writes to a temporary file beside the target and moves it into place only when every byte
// arrived, so a failed write (full disk, no permission) never leaves a half-written preset where a
// good one was. The file stream does not report a short write, so the size is checked too.
bool writeFileSafely(const juce::File& target, const void* data, std::size_t size)
{
    // Its destructor deletes the temporary file, so each early return below leaves the target as
    // it was and no stray file beside it.
    const juce::TemporaryFile temporary(target);
    {
        // The inner block closes the stream before the file is measured and moved.
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        const bool written = out.write(data, size);
        // The stream buffers, so an error may show only when the last bytes are flushed; the
        // status is read after that.
        out.flush();
        if (!written || out.getStatus().failed())
            return false;
    }
    // The size test comes first, so a short file is never moved over the target.
    return temporary.getFile().getSize() == static_cast<juce::int64>(size) &&
           temporary.overwriteTargetFileWithTemporary();
}

// A regular file, through links: not a pipe, a device or a socket.
bool isRegularFile(const juce::File& file)
{
    struct stat info;
    // stat follows links, so a link to a regular file passes and a link whose target is gone
    // fails.
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isPlainName(const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && !name.containsAnyOf("/\\") &&
           !name.containsChar(0);
}
} // namespace

juce::File getPresetsDirectory()
{
    // Found once, at first use, and shared by every instance.
    static const juce::File folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                                         .getChildFile(product::makerFolderName)
                                         .getChildFile("Presets")
                                         .getChildFile(product::name);
    return folder;
}

std::optional<juce::MemoryBlock> presetDocument(const juce::ValueTree& state)
{
    const auto xml = state.createXml();
    if (xml == nullptr)
        return std::nullopt;

    // compareWithFactoryBank compares bytes, not values, so these settings matter beyond looks: a
    // factory preset saved again with another layout counts as changed even when its values are
    // equal.
    juce::XmlElement::TextFormat format;
    format.dtd = " ";
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    juce::MemoryOutputStream text;
    xml->writeTo(text, format);
    return text.getMemoryBlock();
}

juce::Result applyPresetDocument(const void* data, std::size_t size,
                                 juce::AudioProcessorValueTreeState& parameters)
{
    // A document cut short is refused as a whole rather than half applied.
    const auto xml = parseCompleteDocument(data, size);
    // Unparsable bytes and XML that gives no tree both end as an invalid tree, so one test covers
    // them.
    const auto tree = xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
    if (!tree.isValid())
        return juce::Result::fail("Invalid preset file supplied, could not load preset.");
    replaceParameterState(parameters, tree);
    return juce::Result::ok();
}

juce::File withPresetExtension(const juce::File& chosen)
{
    // An extension other than "lmp" is replaced, not added to: "Bass" and "Bass.v2" both become
    // "Bass.lmp".
    return chosen.hasFileExtension(fileExtension) ? chosen : chosen.withFileExtension(fileExtension);
}

bool hasPresetName(const juce::File& file)
{
    // What comes before the extension (the framework counts ".lmp" as a name of its own).
    const auto name = file.getFileName();
    // Only the last dot counts: "Bass.v2.lmp" has the stem "Bass.v2", and ".lmp" has an empty one.
    // A stem of blanks is refused as well.
    const auto stem = name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;
    return stem.trim().isNotEmpty();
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
    // Only a regular file (through links) of a preset's size: a named pipe would block the window
    // for ever, a device like /dev/zero never ends, and a huge file freezes the window while read.
    struct stat info;
    // This must come before the stream is opened, since opening a pipe can already block.
    if (::stat(source.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > static_cast<off_t>(maximumPresetBytes))
        return false;
    juce::FileInputStream in(source);
    if (!in.openedOk())
        return false;
    // The file may have grown since it was measured, so the read is bounded too. Asking for one
    // byte over the limit tells a file of exactly 1048576 bytes, which is accepted, from a longer
    // one. The framework appends to the block, so callers pass an empty one.
    in.readIntoMemoryBlock(bytes, maximumPresetBytes + 1);
    return bytes.getSize() <= maximumPresetBytes;
}

juce::Result loadPreset(const juce::File& source, juce::AudioProcessorValueTreeState& parameters)
{
    juce::MemoryBlock bytes;
    if (!readPresetFile(source, bytes))
        return juce::Result::fail("Invalid preset file supplied, could not load preset.");
    return applyPresetDocument(bytes.getData(), bytes.getSize(), parameters);
}

} // namespace lowmancer::presets

namespace lowmancer
{

using namespace presets;

// The parameters and the current preset are held by reference and not owned, so both must outlive
// the library.
PresetLibrary::PresetLibrary(juce::File presetsFolder, juce::AudioProcessorValueTreeState& parameterState,
                             CurrentPreset& currentPreset)
    : folder(std::move(presetsFolder))
    , parameters(parameterState)
    , current(currentPreset)
{
}

juce::File PresetLibrary::getUserDefaultFile() const
{
    return folder.getChildFile(juce::String(userDefaultName) + "." + fileExtension);
}

juce::File PresetLibrary::presetFileFor(const juce::String& name) const
{
    if (!isPlainName(name))
        return {};
    // The extension is appended rather than set, so a name with a dot survives: "Bass.v2" gives
    // "Bass.v2.lmp", and listPresetNames, which strips only the last extension, gives "Bass.v2"
    // back.
    return folder.getChildFile(name + "." + fileExtension);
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

void PresetLibrary::loadPresetAt(const juce::StringArray& names, int index)
{
    if (!juce::isPositiveAndBelow(index, names.size()))
        return;
    const auto name = names[index];
    const auto file = presetFileFor(name);
    // A failed load leaves the parameters untouched, because they are written only after the file
    // was read and parsed in full. The result goes to the current preset along with the name.
    const bool loaded = loadPreset(file, parameters).wasOk();
    current.set(name, file.getFullPathName(), loaded);
}

void PresetLibrary::stepPreset(Direction direction)
{
    // The folder is listed afresh for each step, so files added or deleted since the last one are
    // taken into account.
    const auto names = listPresetNames();
    const int i = names.indexOf(current.getName());
    // Also covers an empty folder, so the wrap-around below has at least one name to work with.
    if (i < 0)
        return;
    const int last = names.size() - 1;
    // With three names, next from 2 goes to 0 and previous from 0 goes to 2. A single name is its
    // own neighbour and is loaded again.
    const int next = direction == Direction::next ? (i == last ? 0 : i + 1) : (i == 0 ? last : i - 1);
    loadPresetAt(names, next);
}

juce::Result PresetLibrary::saveAsPreset(juce::File chosen)
{
    // The extension is settled before the name is tested, because replacing it can empty the name.
    chosen = withPresetExtension(chosen);
    if (!hasPresetName(chosen))
        return juce::Result::fail("A preset needs a name.");
    const auto result = savePreset(parameters.copyState(), chosen);
    if (result.wasOk())
        current.set(chosen.getFileNameWithoutExtension(), chosen.getFullPathName());
    return result;
}

juce::Result PresetLibrary::saveUserDefault()
{
    // Replaces an earlier user default and leaves the current preset's name alone.
    return savePreset(parameters.copyState(), getUserDefaultFile());
}

namespace
{
// Calls visit(fileName, data, size) for each preset compiled into the plug-in.
template <typename Visit>
void forEachFactoryPreset(Visit&& visit)
{
    // The two resource arrays run in parallel: one index gives the original file name and the name
    // the data is looked up by. Resources without the preset extension are passed over.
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

bool PresetLibrary::installFactoryBank()
{
    // An existing folder ends it here, even an empty one. createDirectory also makes missing
    // parent folders.
    if (folder.exists() || !folder.createDirectory())
        return false;
    forEachFactoryPreset(
        [this](const juce::String& fileName, const char* data, std::size_t size)
        {
            const auto target = folder.getChildFile(fileName);
            // Another instance starting at the same moment may have written it already.
            if (!target.exists())
                writeFileSafely(target, data, size);
        });
    return true;
}

PresetLibrary::FactoryBankDifferences PresetLibrary::compareWithFactoryBank() const
{
    FactoryBankDifferences differences;
    forEachFactoryPreset(
        [&](const juce::String& fileName, const char* data, std::size_t size)
        {
            const auto target = folder.getChildFile(fileName);
            juce::MemoryBlock bytes;
            // exists() looks through links, so a link to a vanished file would seem missing. The
            // second test counts it as changed instead, and restoreFactoryBank then replaces it
            // only when asked to replace changed files.
            if (!target.exists() && !target.isSymbolicLink())
                differences.missing.add(target.getFileNameWithoutExtension());
            else if (!readPresetFile(target, bytes) || bytes != juce::MemoryBlock(data, size))
                differences.changed.add(target.getFileNameWithoutExtension());
        });
    return differences;
}

int PresetLibrary::restoreFactoryBank(bool replaceChanged)
{
    // Compared before anything is written; when the folder itself is gone, every factory preset is
    // listed as missing and the next step creates the folder.
    const auto differences = compareWithFactoryBank();
    if (!folder.isDirectory() && !folder.createDirectory())
        return 0;
    int written = 0;
    forEachFactoryPreset(
        [&](const juce::String& fileName, const char* data, std::size_t size)
        {
            const auto target = folder.getChildFile(fileName);
            const auto name = target.getFileNameWithoutExtension();
            // The write stands last in the condition, so it runs only for chosen presets and a
            // failed one is not counted. With two missing and three changed, the result is at most
            // 2, or at most 5 with replaceChanged.
            if ((differences.missing.contains(name) ||
                 (replaceChanged && differences.changed.contains(name))) &&
                writeFileSafely(target, data, size))
                ++written;
        });
    return written;
}

void PresetLibrary::loadStartupPreset(const juce::String& fallbackPresetName)
{
    // Its result isn't needed: false is the normal answer once the folder exists.
    installFactoryBank();

    const auto userDefault = getUserDefaultFile();
    if (userDefault.existsAsFile())
    {
        loadPreset(userDefault, parameters);
        current.set(userDefaultName, userDefault.getFullPathName());
        // Leaving here keeps the fallback from overwriting the user default.
        return;
    }

    if (fallbackPresetName.isEmpty())
        return;
    const auto fallback = presetFileFor(fallbackPresetName);
    // A name presetFileFor refuses gives an invalid File, which does not exist, so parameters and
    // current preset stay as they are, just as for a deleted fallback.
    if (fallback.existsAsFile())
    {
        loadPreset(fallback, parameters);
        current.set(fallbackPresetName, fallback.getFullPathName());
    }
}

} // namespace lowmancer
