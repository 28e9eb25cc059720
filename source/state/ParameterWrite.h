#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// How Lowmancer's own code writes a parameter outside the knobs' attachments: every control that
// writes one itself (jacks, icons, selectors, footer commands, typed values) and undo and redo.

namespace lowmancer
{

// Ableton Live is confused by change gestures around single writes, so they are left out there.
inline bool hostWantsGestures()
{
    static const bool wanted = !juce::PluginHostType().isAbletonLive();
    return wanted;
}

// One write, wrapped in a change gesture where the host wants one.
inline void writeParameter(juce::AudioProcessorParameter& parameter, float normalised)
{
    if (!hostWantsGestures())
    {
        parameter.setValueNotifyingHost(normalised);
        return;
    }
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(normalised);
    parameter.endChangeGesture();
}

} // namespace lowmancer
