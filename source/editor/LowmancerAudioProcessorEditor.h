#pragma once

#include "editor/WindowContent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

// The plug-in window. Its content is laid out on 640 x 400 and shown at the user's window size
// (100-200 %) through one transform on the content, so every size is drawn as vectors at its final
// size and the pointer lands where it points. The window's own size follows, which is what every
// wrapper (VST3, VST2, LV2, Standalone) passes on to the host's window. A display scale reported by
// the host is the framework's transform on the window itself and multiplies the user's size.
class LowmancerAudioProcessorEditor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    static constexpr int width = WindowContent::width, height = WindowContent::height;
    static constexpr int pollMilliseconds = 50;

    // What the window shows and changes: the processor's presets, the parameters they hold and
    // the current preset.
    LowmancerAudioProcessorEditor(juce::AudioProcessor& processor, const EditorContext& context);
    ~LowmancerAudioProcessorEditor() override;

    // Follows the current preset's name, which host state restores change on other threads.
    void timerCallback() override;

    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo.
    bool keyPressed(const juce::KeyPress& key) override;

    // The host's display scale; a scale that is not a positive number is taken as 1.
    void setScaleFactor(float newScale) override;

    // The window size in percent, one of `windowsettings::windowSizes`. Choosing one remembers it
    // for every new window of this user; a window whose display is too small for the remembered
    // size takes the largest that fits, and the menu offers only those.
    int getWindowSize() const noexcept { return windowSize; }
    void setWindowSize(int percent);

    // Everything the window shows, for those who drive it from outside (tests, tools).
    WindowContent& getContent() noexcept { return content; }

private:
    void applyWindowSize();
    // The free area of the display the window is on (the main display until it is shown).
    juce::Rectangle<int> displayArea() const;
    double hostScale() const;
    std::vector<int> sizesOffered() const;
    void fitToDisplay();
    void parentHierarchyChanged() override { fitToDisplay(); }
    void remindHostOfSize();
    juce::Rectangle<int> chosenBounds() const;

    EditHistory& history;
    int preferredSize, windowSize;
    juce::Rectangle<int> lastDisplayArea;
    int ticksToSizeReminder = 0, sizeRemindersLeft = 0;
    WindowContent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LowmancerAudioProcessorEditor)
};

} // namespace lowmancer
