#pragma once

// The framework's Standalone headers, in the order its own application file includes them.
#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "plugin/StandaloneTempo.h"

namespace lowmancer
{

class LowmancerAudioProcessor;

// The Standalone's window: the framework's, with what a plug-in gets from its host. Its title bar
// holds the tempo synced LFOs follow (typed, or tapped with TAP), kept with the application's
// settings; "Reset to default state" is one undoable step (the framework's rebuilt the plug-in and
// lost the undo history); and the window stays on the display it is on when its size changes.
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    StandaloneWindow(const juce::String& title, juce::PropertySet* settings);
    ~StandaloneWindow() override;

    void resized() override;
    void moved() override;

private:
    LowmancerAudioProcessor& processor() const;
    void showOptionsMenu();
    void resetToDefaultState();
    void showTempo(double bpm);
    void setTempo(double bpm); // and remembers it
    void keepOnScreen();

    juce::TextButton options{"Options"}, tap{"TAP"};
    juce::Label tempo;
    TapTempo tapped;
    bool placing = false;

    JUCE_DECLARE_NON_COPYABLE(StandaloneWindow)
};

} // namespace lowmancer
