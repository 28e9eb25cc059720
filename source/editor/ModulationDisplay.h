#pragma once

#include "dsp/ModulationReadings.h"
#include "editor/KnobGroups.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace lowmancer
{

// What the window shows of the sound's modulation: each knob with a cable shows the range its
// modulation sweeps at the current depth and where the modulated value is now (the chain's last
// reading), refreshed 30 times a second while shown. When the sound stops (no audio for a quarter
// of a second) the dot goes back to the knob's own value.
class ModulationDisplay : private juce::Timer
{
public:
    static constexpr int framesPerSecond = 30;
    static constexpr juce::uint32 staleAfterMilliseconds = 250;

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
    std::uint32_t lastUpdateCount = 0;
    juce::uint32 lastUpdateTime = 0;
};

} // namespace lowmancer
