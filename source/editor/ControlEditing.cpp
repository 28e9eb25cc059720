/*
 * Gives a knob its editing gestures: a context menu, typed values, a reset to the default and
 * wheel turns noted in the edit history. makeEditable() installs the callbacks, and the menu and
 * the keys both lead to typeValue() and setToDefault(), so the two routes behave alike. Text from
 * the entry goes on to applyTypedValue(), and both kinds of write happen inside a history action.
 */
#include "editor/ControlEditing.h"

#include "state/ParameterSet.h"
#include "state/ParameterWrite.h"

namespace lowmancer
{

ControlEditing::ControlEditing(juce::AudioProcessorValueTreeState& parameterState, EditHistory& editHistory,
                               ValueReadout& valueReadout, ValueEntry& valueEntry)
    : parameters(parameterState)
    , history(editHistory)
    , readout(valueReadout)
    , entry(valueEntry)
{
}

void ControlEditing::makeEditable(tsl::TslKnob& control, int parameterIndex, bool withReadout)
{
    // The control stores these callbacks, so its reference holds while they exist, but they also
    // use this object directly, which must therefore outlive any call from the control.
    control.onContextMenu = [this, &control, parameterIndex](const juce::MouseEvent&)
    {
        buildControlMenu(control, parameterIndex)
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&control).withMinimumWidth(40));
    };
    control.onWheel = [this, parameterIndex] { history.noteWheelTurn(parameterIndex); };
    control.setWantsKeyboardFocus(true);
    control.onReturnKey = [this, &control, parameterIndex] { typeValue(control, parameterIndex); };
    control.onDeleteKey = [this, parameterIndex] { setToDefault(parameterIndex); };
    if (withReadout)
    {
        // A depth slider's readout names its target.
        const auto& info = parameterTable()[static_cast<std::size_t>(parameterIndex)];
        const bool isDepth = juce::String(info.id).endsWith("_Mod_Depth");
        readout.watch(control, isDepth ? juce::String(info.name) + ": " : juce::String());
    }
}

juce::PopupMenu ControlEditing::buildControlMenu(tsl::TslKnob& control, int parameterIndex)
{
    // The menu is shown asynchronously, so an item may be chosen after this object or the knob is
    // gone. The items test living before they touch any member.
    const std::weak_ptr<bool> living = alive;
    juce::Component::SafePointer<tsl::TslKnob> knob(&control);
    juce::PopupMenu menu;
    menu.addItem(juce::String::fromUTF8("Type a value\xe2\x80\xa6"),
                 [this, living, knob, parameterIndex]
                 {
                     if (!living.expired() && knob != nullptr)
                         typeValue(*knob, parameterIndex);
                 });
    // Needs no knob check, since the reset works on the parameter alone.
    menu.addItem("Default",
                 [this, living, parameterIndex]
                 {
                     if (!living.expired())
                         setToDefault(parameterIndex);
                 });

    // The host's items for this parameter (VST3 hosts that offer them) join the menu.
    auto* parameter = parameters.getParameter(parameterId(parameterIndex));
    // Without an enclosing editor, a host context or a host menu, the menu simply keeps its own
    // two items.
    if (auto* editor = control.findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* host = editor->getHostContext(); host != nullptr && parameter != nullptr)
            if (auto hostMenu = host->getContextMenuForParameter(parameter))
            {
                const auto items = hostMenu->getEquivalentPopupMenu();
                if (items.getNumItems() > 0)
                {
                    menu.addSeparator();
                    for (juce::PopupMenu::MenuItemIterator it(items); it.next();)
                        menu.addItem(it.getItem());
                }
            }
    return menu;
}

void ControlEditing::typeValue(tsl::TslKnob& control, int parameterIndex)
{
    // The same guard as in the menu, for text that is handed over after this call has returned.
    const std::weak_ptr<bool> living = alive;
    juce::Component::SafePointer<tsl::TslKnob> knob(&control);
    entry.open(control, control.getTextFromValue(control.getValue()),
               [this, living, knob, parameterIndex](const juce::String& typed)
               {
                   if (!living.expired() && knob != nullptr)
                       applyTypedValue(*knob, parameterIndex, typed);
               });
}

bool ControlEditing::applyTypedValue(tsl::TslKnob& control, int parameterIndex, const juce::String& typed)
{
    const auto& info = parameterTable()[static_cast<std::size_t>(parameterIndex)];
    auto* parameter = parameters.getParameter(info.id);
    const auto value = valueFromTypedText(info, typed);
    // Text that gives no value leaves the parameter and the history untouched; the user sees a
    // message instead.
    if (!value.has_value() || parameter == nullptr)
    {
        readout.showMessage(control, "\"" + typed.trim() + "\" is not a value");
        return false;
    }
    {
        // The action must be open before the write for the write to belong to it, and the inner
        // braces close it before the readout is shown.
        const EditHistory::ScopedAction action(history, EditHistory::actionNameOf(parameterIndex));
        // The typed value is in the parameter's own units, while the write takes 0 to 1: on a
        // linear range of 0 to 10, 5 becomes 0.5.
        writeParameter(*parameter, parameter->convertTo0to1(*value));
    }
    readout.showValueBriefly(control);
    return true;
}

void ControlEditing::setToDefault(int parameterIndex)
{
    if (auto* parameter = parameters.getParameter(parameterId(parameterIndex)))
    {
        const EditHistory::ScopedAction action(history, EditHistory::actionNameOf(parameterIndex));
        // getDefaultValue() is already on the 0 to 1 scale, so it is written without the
        // conversion a typed value needs.
        writeParameter(*parameter, parameter->getDefaultValue());
    }
}

} // namespace lowmancer
