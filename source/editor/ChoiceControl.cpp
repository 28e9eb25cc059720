/*
 * Lets the user step through or pick a discrete parameter value by mouse or keyboard, and keeps
 * the display in step with the parameter. User input ends in choose(), which writes the parameter;
 * changes reported by the attachment end in show(), which never writes back. Both set the shared
 * index first, then call choiceChanged(), then onChange.
 */
#include "editor/ChoiceControl.h"

namespace lowmancer
{

// The range includes both ends, so a range of 0 to 3 gives 3 - 0 + 1 = 4 choices.
ChoiceControl::ChoiceControl(juce::AudioProcessorValueTreeState& state, int parameterIndex, Click clickKind)
    : click(clickKind)
    , numChoices(static_cast<int>(parameterInfo(parameterIndex).end - parameterInfo(parameterIndex).start) +
                 1)
    , handle(state, parameterIndex)
    , attachment(*handle.parameter, [this](float value) { show(juce::roundToInt(value)); })
{
    // Set without choiceChanged(): a virtual call from this constructor could not reach a derived
    // override.
    index = juce::jlimit(0, numChoices - 1, handle.getIndex());
    setWantsKeyboardFocus(true);
    setMouseClickGrabsKeyboardFocus(false);
}

ChoiceControl::~ChoiceControl()
{
    for (auto* area : clickAreas)
        area->removeListener(this);
}

namespace
{
// An invisible click area: the left button chooses, a right-click (or a Ctrl-click on a Mac)
// never changes the choice.
class ClickArea : public juce::TextButton
{
public:
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            juce::TextButton::mouseDown(e);
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            juce::TextButton::mouseDrag(e);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!e.mods.isPopupMenu())
            juce::TextButton::mouseUp(e);
    }
};
} // namespace

void ChoiceControl::addClickAreas(int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto* area = clickAreas.add(new ClickArea());
        // Fully transparent rather than hidden, because a hidden component gets no mouse events.
        area->setAlpha(0.0f);
        // The control takes the keyboard as one piece.
        area->setWantsKeyboardFocus(false);
        addAndMakeVisible(area);
        area->addListener(this);
    }
}

void ChoiceControl::resized()
{
    if (clickAreas.size() == 1)
        clickAreas[0]->setBounds(getLocalBounds());
}

bool ChoiceControl::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Returning false leaves shortcuts with these modifiers to the parent components.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;
    const auto code = key.getKeyCode();
    // Stepping back adds numChoices - 1, as % would keep a negative number negative: with 4
    // choices, 0 goes to 3 % 4 = 3.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        choose(index + 1);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        choose(index + numChoices - 1);
    else if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        choose(index + 1);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        choose(juce::roundToInt(handle.range.convertFrom0to1(handle.parameter->getDefaultValue())));
    else
        return false;
    return true;
}

void ChoiceControl::mouseDown(const juce::MouseEvent& e)
{
    if (click == Click::leftPress && e.mods.isLeftButtonDown())
        choose(index + 1);
}

void ChoiceControl::mouseUp(const juce::MouseEvent& e)
{
    if (click == Click::leftRelease && e.mods.isLeftButtonDown())
        choose(index + 1);
}

void ChoiceControl::buttonClicked(juce::Button* button)
{
    const int area = clickAreas.indexOf(static_cast<juce::TextButton*>(button));
    if (area < 0)
        return;
    // With several areas the position is the choice, so they must be added in choice order.
    choose(clickAreas.size() == 1 ? index + 1 : area);
}

void ChoiceControl::choose(int newIndex)
{
    // Wraps past the last choice; newIndex must not be negative. The index is stored before the
    // write, so that when the attachment reports the same value, show() returns early and onChange
    // is not called twice.
    index = newIndex % numChoices;
    handle.setIndex(index);
    choiceChanged();
    if (onChange)
        onChange(index);
}

void ChoiceControl::show(int newIndex)
{
    newIndex = juce::jlimit(0, numChoices - 1, newIndex);
    if (newIndex == index)
        return;
    index = newIndex;
    choiceChanged();
    if (onChange)
        onChange(index);
}

void showOnly(const std::vector<juce::Component*>& perChoice, int index)
{
    // An index outside the list hides every component.
    for (std::size_t i = 0; i < perChoice.size(); ++i)
        perChoice[i]->setVisible(static_cast<int>(i) == index);
}

void ChoiceControl::setTooltip(const juce::String& hint)
{
    SettableTooltipClient::setTooltip(hint);
    for (auto* area : clickAreas)
        area->setTooltip(hint);
}

} // namespace lowmancer
