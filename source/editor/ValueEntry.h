#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lowmancer
{

// A field for typing a control's value, opened over the control with its value text selected.
// Return hands the text to `onCommit`; Escape, or a click anywhere else (on a knob too, which
// takes no keyboard), closes it without a change and gives the keyboard back to the window.
class ValueEntry : public juce::TextEditor
{
public:
    static constexpr int minimumWidth = 80, fieldHeight = 20;

    ValueEntry();
    ~ValueEntry() override;

    void open(juce::Component& control, const juce::String& valueText,
              std::function<void(const juce::String&)> commit);
    void close();

private:
    void focusLost(FocusChangeType) override;

    // Watches every click while the field is open.
    struct ClickElsewhere : public juce::MouseListener
    {
        explicit ClickElsewhere(ValueEntry& e)
            : entry(e)
        {
        }
        void mouseDown(const juce::MouseEvent& e) override;
        ValueEntry& entry;
    };

    juce::Component::SafePointer<juce::Component> control;
    std::function<void(const juce::String&)> onCommit;
    ClickElsewhere clickElsewhere{*this};
    bool watching = false;
};

} // namespace lowmancer
