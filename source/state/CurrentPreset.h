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

    void set(const juce::String& newName, const juce::String& newFilePath)
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        name = newName;
        filePath = newFilePath;
    }

    void setName(const juce::String& newName)
    {
        const juce::SpinLock::ScopedLockType lock(mutex);
        name = newName;
    }

private:
    mutable juce::SpinLock mutex;
    juce::String name{"INIT"};
    juce::String filePath;
};

} // namespace lowmancer
