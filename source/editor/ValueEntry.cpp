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

ValueEntry::~ValueEntry()
{
    if (watching)
        juce::Desktop::getInstance().removeGlobalMouseListener(&clickElsewhere);
}

void ValueEntry::ClickElsewhere::mouseDown(const juce::MouseEvent& e)
{
    if (entry.isVisible() && e.eventComponent != &entry && !entry.isParentOf(e.eventComponent))
        entry.close();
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
    if (!watching)
        juce::Desktop::getInstance().addGlobalMouseListener(&clickElsewhere);
    watching = true;
}

void ValueEntry::close()
{
    if (watching)
        juce::Desktop::getInstance().removeGlobalMouseListener(&clickElsewhere);
    watching = false;
    onCommit = nullptr;
    const juce::Component::SafePointer<juce::Component> typedFor(control);
    control = nullptr;
    const bool hadKeyboard = hasKeyboardFocus(false);
    setVisible(false);
    // The keyboard goes back to the control where it may have it (Tab goes on from there), else
    // to the window (its shortcuts: undo, redo).
    if (!hadKeyboard)
        return;
    if (typedFor != nullptr && typedFor->getWantsKeyboardFocus() && typedFor->isShowing())
    {
        typedFor->grabKeyboardFocus();
        return;
    }
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (p->getWantsKeyboardFocus())
        {
            p->grabKeyboardFocus();
            break;
        }
}

void ValueEntry::focusLost(FocusChangeType type)
{
    juce::TextEditor::focusLost(type);
    if (!isVisible())
        return;
    // The window taking the keyboard as it comes back to the front (after the menu that opened
    // the field) is not the user moving on: typing goes on. A click elsewhere has closed the
    // field already (clickElsewhere), and Tab or another window ends it here.
    if (auto* now = juce::Component::getCurrentlyFocusedComponent();
        type == focusChangedDirectly && now != nullptr && now->isParentOf(this))
    {
        juce::Component::SafePointer<ValueEntry> self(this);
        juce::MessageManager::callAsync(
            [self]
            {
                if (self != nullptr && self->isVisible())
                    self->grabKeyboardFocus();
            });
        return;
    }
    close();
}

} // namespace lowmancer
