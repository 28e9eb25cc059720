#pragma once

#include "model/ParameterTable.h"
#include "state/CurrentPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>

namespace lowmancer
{

// Undo and redo of what the user does in the window. A step is one action: a control's change
// gesture (a drag from press to release, a click on a selector or jack), a burst of wheel turns on
// one control, or a named action made of several writes (a preset loaded, random, initialise).
// Each step keeps every parameter and the current preset before and after it; undo writes back
// what the step changed, with host gestures, and shows the preset name from before.
//
// Host automation and state restores are not steps. The history lives as long as the instance
// (windows come and go), holds at most `maxSteps`, and is never saved. Message thread only.
class EditHistory : private juce::AudioProcessorListener, private juce::Timer
{
public:
    static constexpr std::size_t maxSteps = 100;
    static constexpr int wheelBurstMilliseconds = 500;

    EditHistory(juce::AudioProcessorValueTreeState& parameters, CurrentPreset& currentPreset);
    ~EditHistory() override;

    // An action made of several writes; nested and gesture-made actions inside it join it.
    void beginAction(const juce::String& name);
    void endAction();

    struct ScopedAction
    {
        ScopedAction(EditHistory& h, const juce::String& name)
            : history(h)
        {
            history.beginAction(name);
        }
        ~ScopedAction() { history.endAction(); }
        EditHistory& history;
    };

    // Wheel turns on one control that follow each other closely are one step.
    void noteWheelTurn(int parameterIndex);

    bool canUndo() const noexcept { return !undoSteps.empty(); }
    bool canRedo() const noexcept { return !redoSteps.empty(); }
    // What undo and redo would take back or do again, in capitals ("CUTOFF", "PRESET").
    juce::String getUndoName() const { return canUndo() ? undoSteps.back().name : juce::String(); }
    juce::String getRedoName() const { return canRedo() ? redoSteps.back().name : juce::String(); }

    bool undo();
    bool redo();

    static juce::String actionNameOf(int parameterIndex);

private:
    struct Snapshot
    {
        std::array<float, numParameters> values{};
        juce::String presetName, presetPath;
        std::optional<CurrentPreset::Values> presetValues;

        bool operator==(const Snapshot& other) const
        {
            return values == other.values && presetName == other.presetName &&
                   presetPath == other.presetPath && presetValues == other.presetValues;
        }
    };
    struct Step
    {
        juce::String name;
        Snapshot before, after;
    };

    void open(const juce::String& name);
    bool replay(std::deque<Step>& from, std::deque<Step>& to, bool again);
    Snapshot capture() const;
    void apply(const Snapshot& target);
    void closeWheelBurst();

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int parameterIndex) override;
    void timerCallback() override { closeWheelBurst(); }

    juce::AudioProcessorValueTreeState& parameters;
    CurrentPreset& preset;

    int depth = 0;
    juce::String pendingName;
    Snapshot pendingBefore;
    bool applying = false;
    int wheelParameter = -1;

    std::deque<Step> undoSteps, redoSteps;
};

} // namespace lowmancer
