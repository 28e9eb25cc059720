/*
 * Builds mouse events without real pointer input; the overload without a position aims at the
 * centre of the target's local bounds.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{

// A mouse event on a component, as the framework would deliver it.
inline juce::MouseEvent mouseEvent(juce::Component& target, juce::Point<float> position,
                                   juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    // Position and time double as those of the mouse-down, with one click and no drag, so the
    // event reads as a press that has not moved.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers, 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, position, now, 1, false);
}

inline juce::MouseEvent mouseEvent(juce::Component& target,
                                   juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier)
{
    return mouseEvent(target, target.getLocalBounds().getCentre().toFloat(), modifiers);
}

} // namespace testing_support
