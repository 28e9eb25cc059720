#pragma once

#include "state/CurrentPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// Presets are XML files of the parameter tree, one per preset, in a per-user folder; a preset's
// name is its file name without the extension.

namespace lowmancer::presets
{

inline constexpr const char* fileExtension = "lmp";
inline constexpr const char* fileWildcard = "*.lmp";
inline constexpr const char* userDefaultName = "User_Default";
inline constexpr const char* fallbackName = "Hollow_Ox";

// <application data>/Tessa_Line/Presets/Lowmancer: where each user's presets live.
juce::File getPresetsDirectory();

// The file of the preset called `name` in `folder`, or an invalid File when the name could lead
// anywhere else (empty, "." or "..", or with a folder separator or a null character).
juce::File presetFileIn(const juce::File& folder, const juce::String& name);

// The bytes of a preset file for this state (nothing when the state has no XML form), and the
// other way: the parameters set from a preset file's bytes, or a failure that changes nothing.
// A loaded document's values that are not numbers keep their parameters' defaults; their
// identifiers go into `unread` when it is given.
std::optional<juce::MemoryBlock> presetDocument(const juce::ValueTree& state);
juce::Result applyPresetDocument(const void* data, std::size_t size,
                                 juce::AudioProcessorValueTreeState& parameters,
                                 juce::StringArray* unread = nullptr);

// A preset is about 1.4 KB; a file of more than this is not one.
inline constexpr std::size_t maximumPresetBytes = 1 << 20;

// Reads a preset file's bytes: a regular file (through links) of at most maximumPresetBytes.
bool readPresetFile(const juce::File& source, juce::MemoryBlock& bytes);

juce::Result savePreset(const juce::ValueTree& state, const juce::File& target);
juce::Result loadPreset(const juce::File& source, juce::AudioProcessorValueTreeState& parameters,
                        juce::StringArray* unread = nullptr);

// Why `folder` cannot hold the user's presets: it is not there and cannot be made, it is a link
// that leads nowhere (or round in a loop), something else stands in its place, or it cannot be
// written. In words for the user; empty when the folder can be used.
juce::String folderProblem(const juce::File& folder);

// The longest preset name, in characters: with its extension it stays inside every file system's
// limit for a file name (255 bytes on Linux) in any script, and readable in the preset list.
inline constexpr int maximumNameLength = 60;

// The file a save goes to: the chosen one with its extension made "lmp" (a typed extension is
// replaced).
juce::File withPresetExtension(const juce::File& chosen);
// Whether the name of `file` (a save's target, extension rule applied) can be a preset's: not
// empty (".lmp", from ".hidden", is no name) and at most `maximumNameLength` characters. The
// failure says why, in words for the user.
juce::Result checkPresetName(const juce::File& file);

// The factory presets compiled into the plug-in, by name in file-name order, with the real value
// each gives every parameter (its default where the preset has none or no number).
struct FactoryPreset
{
    juce::String name;
    std::array<float, numParameters> values{};
};
std::vector<FactoryPreset> factoryPresets();

enum class Direction
{
    previous,
    next
};

} // namespace lowmancer::presets

namespace lowmancer
{

// One folder of presets as the plug-in uses it: listing, stepping, loading into the parameters
// and saving from them, and keeping the current preset's name. The processor owns one on the
// user's presets folder; tests give theirs a folder of their own.
class PresetLibrary
{
public:
    PresetLibrary(juce::File folder, juce::AudioProcessorValueTreeState& parameters, CurrentPreset& current);

    const juce::File& getPresetsDirectory() const noexcept { return folder; }

    // Creates the folder again when it was removed while the plug-in runs (saving then goes where
    // the list looks); false when it cannot be.
    bool ensureFolderExists() const;
    juce::File getUserDefaultFile() const;

    // The file of the preset called `name` in the folder, or an invalid File when the name could
    // reach outside it (a separator, "." or "..").
    juce::File presetFileFor(const juce::String& name) const;

    // The folder's preset names, in the order the folder lists them.
    juce::StringArray listPresetNames() const;

    // Loads the named preset and makes it current (even when the file cannot be read, so that a
    // further step moves on past it).
    void loadPresetAt(const juce::StringArray& names, int index);

    // Loads the neighbour of the current preset in the listing, wrapping around at either end;
    // nothing happens when the current preset is not listed.
    void stepPreset(presets::Direction direction);

    // Saves the current state to the file the user chose (its extension made "lmp") and makes that
    // file current, but only when it was written: a failed save, or a name that would be empty,
    // keeps the previous preset current.
    juce::Result saveAsPreset(juce::File chosen);

    juce::Result saveUserDefault();

    // A new user's first start: when the folder does not exist yet, creates it and writes the
    // factory bank (compiled into the plug-in) into it. An existing folder is left as it is, so a
    // preset the user deleted stays deleted. Returns whether the bank was written. Afterwards
    // getFolderProblem says whether the folder can be used.
    bool installFactoryBank();

    // Why the folder could not be used when the instance started (presets::folderProblem); empty
    // when it could. Factory presets then load from the plug-in's own copy, greyed (no file holds
    // them). Message thread, or the thread that constructs the instance.
    const juce::String& getFolderProblem() const noexcept { return problem; }

    // The factory presets whose files are gone from the folder, and those whose files differ
    // from the factory version (edited, or not readable as a preset), by name.
    struct FactoryBankDifferences
    {
        juce::StringArray missing, changed;
    };
    FactoryBankDifferences compareWithFactoryBank() const;

    // Writes the missing factory presets again, and with `replaceChanged` the changed ones too;
    // returns how many files were written.
    int restoreFactoryBank(bool replaceChanged);

    // The start-up step: the factory bank for a new user (installFactoryBank), then the user
    // default if it exists, otherwise the fallback preset (from the plug-in's own copy when the
    // folder cannot be used), otherwise the defaults and "INIT".
    void loadStartupPreset(const juce::String& fallbackPresetName);

    // The factory preset `name` as the plug-in carries it (whatever the folder holds), made current.
    void loadFactoryPreset(const juce::String& name);

    juce::AudioProcessorValueTreeState& getParameters() noexcept { return parameters; }
    CurrentPreset& getCurrentPreset() noexcept { return current; }

private:
    bool installFactoryBankIfNew();
    // The preset now current, with the parameters' values as it leaves them.
    void makeCurrent(const juce::String& name, const juce::String& path, bool loaded);

    juce::File folder;
    juce::String problem;
    juce::AudioProcessorValueTreeState& parameters;
    CurrentPreset& current;
};

} // namespace lowmancer
