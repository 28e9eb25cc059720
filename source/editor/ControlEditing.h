#pragma once

#include "editor/ValueEntry.h"
#include "editor/ValueReadout.h"
#include "state/EditHistory.h"
#include "toolkit/TslKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

// How the window's knobs and sliders are edited beyond dragging: the readout that follows the
// pointer, the right-click menu ("Type a value…", "Default" and the host's own items), typed values
// and the wheel's undo steps. Every write is one gesture and one undo step.
class ControlEditing
{
public:
    ControlEditing(juce::AudioProcessorValueTreeState& parameters, EditHistory& history,
                   ValueReadout& readout, ValueEntry& entry);

    // Gives a control its menu, wheel and arrow-key steps (Return types a value, Delete sets the
    // default), and the readout unless it shows its value itself.
    void makeEditable(tsl::TslKnob& control, int parameterIndex, bool withReadout);

    // A control's right-click menu: "Type a value…", "Default", and the host's own items for the
    // parameter where the host offers them (VST3).
    juce::PopupMenu buildControlMenu(tsl::TslKnob& control, int parameterIndex);
    // Opens the typing field over the control, and what Return does with its text: sets the value
    // as one gesture and one undo step, or says briefly that the text is not a value.
    void typeValue(tsl::TslKnob& control, int parameterIndex);
    bool applyTypedValue(tsl::TslKnob& control, int parameterIndex, const juce::String& typed);
    void setToDefault(int parameterIndex);

private:
    juce::AudioProcessorValueTreeState& parameters;
    EditHistory& history;
    ValueReadout& readout;
    ValueEntry& entry;
    // The menus' actions run later: they check that this is still there.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace lowmancer
