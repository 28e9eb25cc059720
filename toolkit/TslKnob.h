#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsl
{

// The toolkit's slider: a framework slider drawn entirely by the look-and-feel and cached to an
// image, so repaints elsewhere in the window cost it nothing.
//
// Dragging and the wheel move at a quarter of the speed while Shift (or Ctrl) is held; pressing or
// releasing the key mid-drag carries on from where the value is, without a jump. A right-click
// never changes the value: it asks the owner for a menu (onContextMenu) instead.
//
// From the keyboard, where it may have the keyboard (setWantsKeyboardFocus) and has it: the arrow keys step
// it by `keyStep` of its travel (a quarter of that with Shift or Ctrl, at least one of its steps), Return
// asks for typed entry (onReturnKey), Delete or Backspace for the default (onDeleteKey). A click does not
// take the keyboard from where it is.
class TslKnob : public juce::Slider
{
public:
    static constexpr double fineFactor = 0.25;
    static constexpr double keyStep = 0.02;

    TslKnob();

    // Called on a right-click (or the platform's popup-menu click) over the slider.
    std::function<void(const juce::MouseEvent&)> onContextMenu;
    // Called before each wheel turn or arrow-key step is applied.
    std::function<void()> onWheel;
    std::function<void()> onReturnKey, onDeleteKey;

    bool keyPressed(const juce::KeyPress& key) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    static bool isFine(const juce::ModifierKeys& mods) noexcept
    {
        return mods.isShiftDown() || mods.isCtrlDown();
    }

private:
    // The pointer as the slider sees it: real movement, scaled down while fine.
    juce::MouseEvent withDragPosition(const juce::MouseEvent& e);

    bool menuGesture = false;
    juce::Point<float> lastPointer, dragPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TslKnob)
};

} // namespace tsl
