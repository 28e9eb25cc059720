// The hover hints: what each control is and what the pointer does with it, shown after the pointer
// rests on it for a moment. One place for every text, so they read alike.

#include "editor/WindowContent.h"

namespace lowmancer
{

namespace
{
// Closing text shared by the knob and slider hints. It starts a new sentence, so the text put
// before it must end with a full stop and a space, as in "Drive. " below.
const juce::String knobGestures =
    "Drag up or down (Shift or Ctrl for fine), turn the wheel, double-click for the default; "
    "right-click to type a value.";

// Asks the parameter itself for the text of one of its choices, so a hint names a choice in the
// parameter's own words and needs no second list of names here.
juce::String choiceName(juce::AudioProcessorValueTreeState& state, int parameterIndex, int choice)
{
    // getText takes a value from 0 to 1, so the choice's index first goes through the parameter's
    // range: in an even range of 0 to 3, choice 1 becomes about 0.333. The 40 is the longest text
    // asked for, in characters.
    const ParameterHandle handle(state, parameterIndex);
    return handle.parameter->getText(handle.range.convertTo0to1(static_cast<float>(choice)), 40);
}
} // namespace

// Builds the texts from the state at the time of the call. The presets folder's problem is read
// here too, so a problem that arises or clears later does not reach the tooltip by itself.
void WindowContent::giveHints(const PresetLibrary& presets)
{
    namespace P = ParameterIndex;
    // Indexed by a unit's target, so the order must match that enum's values. A new target needs
    // its name here as well, or the lookup below reads past the end of the array.
    static const char* const targetNames[] = {"Cutoff", "Resonance", "Rate", "Bits", "Dry/wet"};
    for (auto* unit : modulatableKnobs)
    {
        const juce::String name = targetNames[static_cast<int>(unit->target)];
        unit->knob->setTooltip(name + ". " + knobGestures);
        unit->depthSlider->setTooltip(name + " modulation depth: how far the cable moves it. " +
                                      knobGestures);
        unit->inputJack.setTooltip(name + " modulation input. Drag a cable from here to an LFO's jack (or "
                                          "from the LFO's jack to here); right-click to remove the cable.");
    }
    // Drive and amp get a knob hint alone, with no text for a depth slider or an input jack, so
    // they are set apart from the loop above.
    filterSection.driveUnit.knob->setTooltip("Drive. " + knobGestures);
    outputSection.amplitudeUnit.knob->setTooltip("Amp: the output level. " + knobGestures);
    lfoMix.slider->setTooltip("LFO mix: LFO 1 to the left, LFO 2 to the right. " + knobGestures);
    lfoMix.outputJack.setTooltip("LFO mix output. Drag a cable from here to a green jack beside a knob.");

    filterSection.filterTypeSelector.setTooltip("Filter type. Click for the next one.");
    filterSection.distortionRoutingSelector.setTooltip(
        "Drive before or after the filter. Click to swap them.");
    // This general hint goes on the selector as a whole. With more than one click area, each area
    // also gets a hint naming its own choice; area i must stand for choice i of the parameter.
    auto& lofi = loFiSection.routingSelector;
    lofi.setTooltip("Lo-fi routing. Click to change where rate and bits reduction sit.");
    if (lofi.getNumClickAreas() > 1)
        for (int i = 0; i < lofi.getNumClickAreas(); ++i)
            lofi.getClickArea(i).setTooltip("Lo-fi routing: " + choiceName(parameters, P::lofiRouting, i) +
                                            ". Click to choose it.");

    // LFOs count from 0 in the code and from 1 in the texts: index 0 is shown as "LFO 1".
    for (int lfo = 0; lfo < 2; ++lfo)
    {
        auto& section = *lfoSections[static_cast<std::size_t>(lfo)];
        const juce::String name = "LFO " + juce::String(lfo + 1);
        auto& waves = section.waveformSelector;
        // As with the lo-fi routing, the area's index doubles as the choice's index. The names are
        // read from the wave parameter that belongs to this LFO.
        for (int i = 0; i < waves.getNumClickAreas(); ++i)
            waves.getClickArea(i).setTooltip(
                name + " wave: " + choiceName(parameters, lfoParameter(lfo, P::lfo1Wave), i) +
                ". Click to choose it.");
        section.syncIcon.setTooltip(name + " tempo sync. Click to follow the song's tempo in note "
                                           "lengths, or to run free in Hz.");
        auto& rate = section.rateControl;
        const auto rateHint = name + " rate. " + knobGestures;
        // Both rate knobs get the same text, so the hint reads alike whichever of the two is under
        // the pointer.
        rate.getRateKnob().setTooltip(rateHint);
        rate.getSyncedRateKnob().setTooltip(rateHint);
        section.outputJack.setTooltip(name +
                                      " output. Drag a cable from here to a green jack beside a knob.");
    }

    // An instance that started without its presets folder says why on the greyed name.
    const auto& folderProblem = presets.getFolderProblem();
    // With no folder problem the conditional adds nothing and the hint ends after its second
    // sentence.
    footer.getPresetMenuButton().setTooltip(
        "The preset. Click for the list of presets." +
        (folderProblem.isEmpty() ? juce::String()
                                 : " " + folderProblem +
                                       " The sound is the plug-in's own copy of the preset; saving asks "
                                       "where to."));
    footer.getPrevButton().setTooltip("The previous preset.");
    footer.getNextButton().setTooltip("The next preset.");
    footer.getSaveButton().setTooltip("Save the sound as a preset.");
    footer.getConfigButton().setTooltip(
        "Settings: initialise, the default sound, the presets folder, window size, undo and more.");
    footer.getRandomButton().setTooltip(
        "Random: new values for every control but drive, amp and dry/wet. Undo takes them back.");
}

} // namespace lowmancer
