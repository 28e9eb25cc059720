/*
 * One text field serves whichever control it is opened on. Opening stores the callback and places
 * the field over the control. Return, Escape and loss of focus lead to close(), which drops the
 * callback, so one opening commits at most once.
 */
#include "editor/ValueEntry.h"

namespace lowmancer
{

ValueEntry::ValueEntry()
{
    setVisible(false);
    setMultiLine(false);
    setJustification(juce::Justification::centred);
    setFont(juce::Font(13.0f));
    setSelectAllWhenFocused(true);
    onReturnKey = [this]
    {
        // Taken out first because close() clears onCommit. Running it after the close lets the
        // callback open the field again.
        auto commit = std::move(onCommit);
        const auto typed = getText();
        close();
        if (commit)
            commit(typed);
    };
    onEscapeKey = [this] { close(); };
}

void ValueEntry::open(juce::Component& target, const juce::String& valueText,
                      std::function<void(const juce::String&)> commit)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    control = &target;
    onCommit = std::move(commit);
    const auto area = parent->getLocalArea(&target, target.getLocalBounds());
    const int w = juce::jmax(minimumWidth, area.getWidth());
    const int x = juce::jlimit(0, juce::jmax(0, parent->getWidth() - w), area.getCentreX() - w / 2);
    const int y = juce::jlimit(0, juce::jmax(0, parent->getHeight() - fieldHeight),
                               area.getCentreY() - fieldHeight / 2);
    setBounds(x, y, w, fieldHeight);
    setText(valueText, false);
    setVisible(true);
    toFront(false);
    grabKeyboardFocus();
    selectAll();
}

void ValueEntry::close()
{
    onCommit = nullptr;
    control = nullptr;
    setVisible(false);
}

void ValueEntry::focusLost(FocusChangeType type)
{
    juce::TextEditor::focusLost(type);
    // Hiding the focused field takes its focus away, so close() can lead back here; by then the
    // field is invisible.
    if (isVisible())
        close();
}

} // namespace lowmancer
