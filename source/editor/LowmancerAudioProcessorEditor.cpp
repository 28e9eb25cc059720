#include "editor/LowmancerAudioProcessorEditor.h"

#include "state/WindowSettings.h"

#include <cmath>

namespace lowmancer
{

LowmancerAudioProcessorEditor::LowmancerAudioProcessorEditor(juce::AudioProcessor& p,
                                                             const EditorContext& context)
    : AudioProcessorEditor(p)
    , history(context.history)
    , preferredSize(windowsettings::loadWindowSize())
    , windowSize(preferredSize)
    , content(context)
{
    setLookAndFeel(&content.getLook());
    juce::LookAndFeel::setDefaultLookAndFeel(&content.getLook());

    addAndMakeVisible(content);
    content.getFooter().getCommands().onWindowSizeChosen = [this](int percent) { setWindowSize(percent); };
    content.getFooter().getCommands().windowSizesOffered = [this] { return sizesOffered(); };
    // Not a parameter: tell the host that the instance's state changed, so a project saves it.
    content.getFooter().getCommands().onLfoPhaseChanged = [this] {
        processor.updateHostDisplay(juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged(true));
    };

    // Keys reach the window wherever in it the user clicked last.
    setWantsKeyboardFocus(true);

    windowSize = windowsettings::sizeToUse(preferredSize, displayArea().getWidth(), displayArea().getHeight(),
                                           hostScale());
    applyWindowSize();
    startTimer(pollMilliseconds);
}

bool LowmancerAudioProcessorEditor::keyPressed(const juce::KeyPress& key)
{
    // Keys the window itself gets (after a click) are keyboard use too: Tab from here shows the mark.
    content.keyPressed(key);
    const auto mods = key.getModifiers();
    if (!mods.isCommandDown() || mods.isAltDown())
        return false;
    const auto code = key.getKeyCode();
    const bool z = code == 'Z' || code == 'z', y = code == 'Y' || code == 'y';
    if (z && !mods.isShiftDown())
        history.undo();
    else if ((z && mods.isShiftDown()) || y)
        history.redo();
    else
        return false;
    return true;
}

LowmancerAudioProcessorEditor::~LowmancerAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel(nullptr);
    // The framework would keep pointing at this window's look after it is gone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &content.getLook())
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void LowmancerAudioProcessorEditor::timerCallback()
{
    content.getFooter().refreshPresetName();
    if (displayArea() != lastDisplayArea)
        fitToDisplay();
    if (sizeRemindersLeft > 0 && --ticksToSizeReminder <= 0)
    {
        --sizeRemindersLeft;
        ticksToSizeReminder = 10;
        remindHostOfSize();
    }
}

void LowmancerAudioProcessorEditor::remindHostOfSize()
{
    // The wrappers pass size changes to the host; a host that embeds the window through XEmbed
    // (JUCE's own hosts on Linux do) can miss one and clip the window at its previous size. A
    // change of size and back tells it again.
    setSize(getWidth(), getHeight() + 1);
    setSize(chosenBounds().getWidth(), chosenBounds().getHeight());
}

void LowmancerAudioProcessorEditor::setScaleFactor(float newScale)
{
    AudioProcessorEditor::setScaleFactor(newScale > 0.0f && std::isfinite(newScale) ? newScale : 1.0f);
}

juce::Rectangle<int> LowmancerAudioProcessorEditor::displayArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display =
        isShowing() ? displays.getDisplayForRect(getScreenBounds()) : displays.getPrimaryDisplay();
    // No display known (no desktop at all): nothing to fit.
    return display != nullptr ? display->userArea : juce::Rectangle<int>(0, 0, 1 << 16, 1 << 16);
}

double LowmancerAudioProcessorEditor::hostScale() const
{
    return std::sqrt(std::abs(static_cast<double>(getTransform().getDeterminant())));
}

std::vector<int> LowmancerAudioProcessorEditor::sizesOffered() const
{
    const auto area = displayArea();
    return windowsettings::sizesThatFit(area.getWidth(), area.getHeight(), hostScale());
}

void LowmancerAudioProcessorEditor::fitToDisplay()
{
    lastDisplayArea = displayArea();
    const int fitting = windowsettings::sizeToUse(preferredSize, lastDisplayArea.getWidth(),
                                                  lastDisplayArea.getHeight(), hostScale());
    if (fitting == windowSize)
        return;
    windowSize = fitting;
    applyWindowSize();
}

void LowmancerAudioProcessorEditor::setWindowSize(int percent)
{
    if (!windowsettings::isWindowSize(percent))
        return;
    preferredSize = percent;
    windowSize = percent;
    windowsettings::saveWindowSize(percent);
    applyWindowSize();
}

juce::Rectangle<int> LowmancerAudioProcessorEditor::chosenBounds() const
{
    // Whole pixels at every size: 640 x 400 times 1.25, 1.5, 1.75 and 2.
    return {width * windowSize / 100, height * windowSize / 100};
}

void LowmancerAudioProcessorEditor::applyWindowSize()
{
    content.setTransform(juce::AffineTransform::scale(static_cast<float>(windowSize) / 100.0f));
    content.getFooter().getCommands().setWindowSize(windowSize);
    setSize(chosenBounds().getWidth(), chosenBounds().getHeight());
    const auto wrapper = processor.wrapperType;
    if (wrapper != juce::AudioProcessor::wrapperType_Standalone &&
        wrapper != juce::AudioProcessor::wrapperType_Undefined)
    {
        ticksToSizeReminder = 4; // 200 ms, then 500 ms after that
        sizeRemindersLeft = 2;
    }
}

} // namespace lowmancer
