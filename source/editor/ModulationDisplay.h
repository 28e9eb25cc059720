#pragma once

#include "dsp/ModulationReadings.h"
#include "editor/KnobGroups.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace lowmancer
{

// What the window shows of the sound's modulation: each knob with a cable shows the range its
// modulation sweeps at the current depth and where the modulated value is now (the chain's last
// reading), refreshed 30 times a second while shown.
class ModulationDisplay : private juce::Timer
{
public:
    static constexpr int framesPerSecond = 30;

    ModulationDisplay(juce::AudioProcessorValueTreeState& parameters, const ModulationReadings& readings,
                      const std::array<ModulatableKnob*, numModTargets>& knobs);

    void show(bool shown);
    bool isShown() const noexcept { return shown; }
    void refresh();

private:
    void timerCallback() override { refresh(); }

    juce::AudioProcessorValueTreeState& parameters;
    const ModulationReadings& readings;
    std::array<ModulatableKnob*, numModTargets> knobs;
    bool shown = true;
};

} // namespace lowmancer
