/*
 * Feeds the framework slider altered mouse events. Movement is collected in a virtual drag
 * position that starts at the press and advances by full or quarter steps, so drags reach the
 * slider already scaled. A popup-menu press sets a flag that keeps the rest of the gesture, up to
 * and including the release, away from the slider.
 */
#include "toolkit/TslKnob.h"

namespace tsl
{

TslKnob::TslKnob()
{
    setBufferedToImage(true);
    // Modifier keys mean "fine" here, never the framework's velocity mode.
    setVelocityModeParameters(1.0, 1, 0.0, false);
    setPopupMenuEnabled(false);
}

juce::MouseEvent TslKnob::withDragPosition(const juce::MouseEvent& e)
{
    const auto moved = e.position - lastPointer;
    lastPointer = e.position;
    // Scaling the step and not the total avoids jumps: 40 pixels with Shift and then 10 without
    // give 10 + 10 = 20.
    dragPosition += isFine(e.mods) ? moved * static_cast<float>(fineFactor) : moved;
    return e.withNewPosition(dragPosition);
}

void TslKnob::mouseDown(const juce::MouseEvent& e)
{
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
