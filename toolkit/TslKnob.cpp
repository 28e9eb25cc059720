/*
 * Adapts pointer, wheel and key input before the framework's slider acts on it. A press settles
 * whether the gesture is a menu request or a drag, and the drag and release that follow obey that
 * choice. A drag feeds the slider a virtual pointer that moves less than the real one while fine.
 * Arrow keys are worked out and set here instead, inside a drag notification of their own.
 */
#include "toolkit/TslKnob.h"

#include <cmath>

namespace tsl
{

TslKnob::TslKnob()
{
    setBufferedToImage(true);
    // Modifier keys mean "fine" here, never the framework's velocity mode.
    setVelocityModeParameters(1.0, 1, 0.0, false);
    setPopupMenuEnabled(false);
    // Whoever lets it take the keyboard (setWantsKeyboardFocus) decides; a click never takes it.
    setMouseClickGrabsKeyboardFocus(false);
}

bool TslKnob::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (!isEnabled() || mods.isCommandDown() != mods.isCtrlDown() || mods.isAltDown())
        return false;
    const auto code = key.getKeyCode();
    // Return and Delete count as handled only if the owner has set their callback; otherwise false
    // lets the key travel on.
    if (!mods.isCtrlDown() && code == juce::KeyPress::returnKey)
    {
        if (onReturnKey)
            onReturnKey();
        return onReturnKey != nullptr;
    }
    if (!mods.isCtrlDown() && (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey))
    {
        if (onDeleteKey)
            onDeleteKey();
        return onDeleteKey != nullptr;
    }
    const int direction = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey    ? 1
                          : code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey ? -1
                                                                                               : 0;
    if (direction == 0)
        return false;
    // Along the knob's travel, as a drag moves it; a value that would not change by the step moves
    // by one of its intervals.
    const double before = getValue();
    const double step = keyStep * (isFine(mods) ? fineFactor : 1.0);
    const double proportion = juce::jlimit(0.0, 1.0, valueToProportionOfLength(before) + direction * step);
    double after = snapValue(proportionOfLengthToValue(proportion), notDragging);
    if (getInterval() > 0.0)
        after = getInterval() * std::round((after - getMinimum()) / getInterval()) + getMinimum();
    // On a linear range of 0 to 10 with interval 1, a step up from 5 gives 5.2, which rounds back
    // to 5, so this moves to 6. At the end of the range nothing changes, yet the key is still
    // consumed.
    if (after == before && getInterval() > 0.0)
        after = juce::jlimit(getMinimum(), getMaximum(), before + direction * getInterval());
    if (after != before)
    {
        if (onWheel)
            onWheel();
        // The synchronous set reaches listeners before this closes, so the change falls between
        // drag start and drag end.
        const ScopedDragNotification gesture(*this);
        setValue(after, juce::sendNotificationSync);
    }
    return true;
}

juce::MouseEvent TslKnob::withDragPosition(const juce::MouseEvent& e)
{
    // Pressed at y 100 and moved to 60 with Shift, the slider sees 90; then without Shift at 50,
    // it sees 80.
    const auto moved = e.position - lastPointer;
    lastPointer = e.position;
    dragPosition += isFine(e.mods) ? moved * static_cast<float>(fineFactor) : moved;
    return e.withNewPosition(dragPosition);
}

void TslKnob::mouseDown(const juce::MouseEvent& e)
{
    // Kept until mouseUp, so the slider gets no drag or release for a press it was never given.
    menuGesture = e.mods.isPopupMenu();
    if (menuGesture)
    {
        if (onContextMenu)
            onContextMenu(e);
        return;
    }
    lastPointer = dragPosition = e.position;
    juce::Slider::mouseDown(e);
}

void TslKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (!menuGesture)
        juce::Slider::mouseDrag(withDragPosition(e));
}

void TslKnob::mouseUp(const juce::MouseEvent& e)
{
    if (!menuGesture)
        juce::Slider::mouseUp(withDragPosition(e));
    menuGesture = false;
}

void TslKnob::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        juce::Slider::mouseDoubleClick(e);
}

void TslKnob::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Tested first so that the owner hears nothing of a turn the slider will ignore.
    if (onWheel && isEnabled() && isScrollWheelEnabled())
        onWheel();
    if (!isFine(e.mods))
    {
        juce::Slider::mouseWheelMove(e, wheel);
        return;
    }
    auto finer = wheel;
    finer.deltaX *= static_cast<float>(fineFactor);
    finer.deltaY *= static_cast<float>(fineFactor);
    juce::Slider::mouseWheelMove(e, finer);
}

} // namespace tsl
