#pragma once

#include <juce_events/juce_events.h>

namespace tsl
{

// Something MIDI learn could address: a target name and two request flags, announced through the
// change broadcaster. Part of every toolkit knob's layout.
class MIDITarget : public juce::ChangeBroadcaster
{
public:
    MIDITarget() = default;
    ~MIDITarget() override = default;

    juce::String targetName;
    bool learnRequested = false;
    bool forgetRequested = false;
};

} // namespace tsl
