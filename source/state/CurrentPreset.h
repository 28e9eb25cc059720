#pragma once

#include "model/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

namespace lowmancer
{

// The name and file of the current preset, and the parameters' values as it left them (so that
// the footer can mark a sound changed since). Host state restores write it on whatever thread the
// host uses while the editor reads it on the message thread: a short lock keeps the strings whole.
class CurrentPreset
{
public:
    juce::String getName() const
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        return name;
    }

    juce::String getFilePath() const
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        return filePath;
    }

    // `loaded` is false when the file could not be loaded, or only in part (values that are not
    // numbers): the name stays current (so that the arrows step on past it) and the footer shows
    // that the sound is not wholly that preset's.
    void set(const juce::String& newName, const juce::String& newFilePath, bool loaded = true)
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        name = newName;
        filePath = newFilePath;
        wasLoaded = loaded;
    }

    void setName(const juce::String& newName)
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        name = newName;
        wasLoaded = true;
    }

    bool isLoaded() const
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        return wasLoaded;
    }

    // The parameters' normalised values, in host order, as the preset was loaded, saved or restored.
    using Values = std::array<float, numParameters>;
    void setValues(const std::optional<Values>& values)
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        presetValues = values;
    }
    std::optional<Values> getValues() const
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        return presetValues;
    }

private:
    mutable juce::SpinLock mutex;
    juce::String name{"INIT"};
    juce::String filePath;
    bool wasLoaded = true;
    std::optional<Values> presetValues;
};

} // namespace lowmancer
