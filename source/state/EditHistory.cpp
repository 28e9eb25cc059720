/*
 * Turns user changes into undo steps by comparing two snapshots, one taken when the outermost
 * action opens and one when it closes. Actions, gestures and wheel bursts share one nesting
 * counter, so whatever starts inside an open action becomes part of it. Undo and redo move a step
 * between two stacks and write its snapshot back, with a flag set so that the gestures this causes
 * record nothing.
 */
#include "state/EditHistory.h"

#include "state/ParameterSet.h"
#include "state/ParameterWrite.h"

namespace lowmancer
{

EditHistory::EditHistory(juce::AudioProcessorValueTreeState& parameterState, CurrentPreset& currentPreset)
    : parameters(parameterState)
    , preset(currentPreset)
{
    parameters.processor.addListener(this);
}

EditHistory::~EditHistory()
{
    parameters.processor.removeListener(this);
}

juce::String EditHistory::actionNameOf(int parameterIndex)
{
    return juce::isPositiveAndBelow(parameterIndex, numParameters)
               ? juce::String(parameterTable()[static_cast<std::size_t>(parameterIndex)].name).toUpperCase()
               : juce::String();
}

EditHistory::Snapshot EditHistory::capture() const
{
    Snapshot s;
    s.values = normalisedValuesOf(parameters);
    s.presetName = preset.getName();
    s.presetPath = preset.getFilePath();
    s.presetValues = preset.getValues();
    return s;
}

void EditHistory::apply(const Snapshot& target)
{
    const juce::ScopedValueSetter<bool> quiet(applying, true);
    const auto& all = parameters.processor.getParameters();
    for (int i = 0; i < numParameters && i < all.size(); ++i)
    {
        // Position i must mean the same parameter here as `info.index` does in normalisedValuesOf.
        const float value = target.values[static_cast<std::size_t>(i)];
        // An exact match is skipped, so the host sees writes for just the parameters that differ.
        if (all[i]->getValue() == value)
            continue;
        writeParameter(*all[i], value);
    }
    preset.set(target.presetName, target.presetPath);
    preset.setValues(target.presetValues);
}

void EditHistory::beginAction(const juce::String& name)
{
    // Anything else the user does ends a wheel burst.
    if (wheelParameter >= 0 && depth == 1)
        closeWheelBurst();
    open(name);
}

void EditHistory::open(const juce::String& name)
{
    if (applying)
        return;
    if (depth++ == 0)
    {
        pendingName = name;
        pendingBefore = capture();
    }
}

void EditHistory::endAction()
{
    // The order matters: depth drops only when no replay is running and an action is open, so a
    // stray end cannot take it below zero. From 2 it falls to 1 and the action stays open.
    if (applying || depth == 0 || --depth > 0)
        return;
    auto after = capture();
    // Nothing changed, so no step is added and the redo stack survives.
    if (after == pendingBefore)
        return;
    undoSteps.push_back({pendingName, std::move(pendingBefore), std::move(after)});
    if (undoSteps.size() > maxSteps)
        undoSteps.pop_front();
    redoSteps.clear();
}

void EditHistory::noteWheelTurn(int parameterIndex)
{
    // Call this before the turn's write: the snapshot is taken here, and a value already written
    // would count as the state before.
    if (wheelParameter != parameterIndex)
    {
        closeWheelBurst();
        open(actionNameOf(parameterIndex));
        wheelParameter = parameterIndex;
    }
    startTimer(wheelBurstMilliseconds);
}

void EditHistory::closeWheelBurst()
{
    stopTimer();
    if (wheelParameter < 0)
        return;
    wheelParameter = -1;
    endAction();
}

void EditHistory::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int parameterIndex)
{
    if (applying || !juce::MessageManager::getInstance()->isThisTheMessageThread())
        return;
    // Gestures on the wheel's own parameter nest within the burst, taking depth from 1 to 2 and
    // back.
    if (wheelParameter >= 0 && parameterIndex != wheelParameter && depth == 1)
        closeWheelBurst();
    open(actionNameOf(parameterIndex));
}

void EditHistory::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int)
{
    if (applying || !juce::MessageManager::getInstance()->isThisTheMessageThread())
        return;
    endAction();
}

bool EditHistory::undo()
{
    return replay(undoSteps, redoSteps, false);
}

bool EditHistory::redo()
{
    return replay(redoSteps, undoSteps, true);
}

// Takes the newest step of `from` back (to its state before) or again (to its state after), and
// keeps it in `to` for the other way.
bool EditHistory::replay(std::deque<Step>& from, std::deque<Step>& to, bool again)
{
    // An open burst that changed something becomes a step first, so undo takes back those turns;
    // for redo, that new step has emptied `from`.
    closeWheelBurst();
    if (depth > 0 || from.empty())
        return false;
    auto step = std::move(from.back());
    from.pop_back();
    apply(again ? step.after : step.before);
    to.push_back(std::move(step));
    return true;
}

} // namespace lowmancer
