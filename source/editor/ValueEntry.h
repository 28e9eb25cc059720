#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lowmancer
{

// A field for typing a control's value, opened over the control with its value text selected.
// Return hands the text to `onCommit`; Escape, or a click elsewhere, closes it without a change.
class ValueEntry : public juce::TextEditor
{
public:
    static constexpr int minimumWidth = 80, fieldHeight = 20;

    ValueEntry();

    void open(juce::Component& control, const juce::String& valueText,
              std::function<void(const juce::String&)> commit);
    void close();

private:
    void focusLost(FocusChangeType) override;

    juce::Component::SafePointer<juce::Component> control;
    std::function<void(const juce::String&)> onCommit;
};

} // namespace lowmancer
