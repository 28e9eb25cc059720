#pragma once

#include <juce_core/juce_core.h>

namespace lowmancer
{

// The name and file of the current preset. Host state restores write it on whatever thread the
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

private:
    mutable juce::SpinLock mutex;
    juce::String name{"INIT"};
    juce::String filePath;
    bool wasLoaded = true;
};

} // namespace lowmancer
