#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lowmancer
{

// Drawn over a modulated knob: a thin arc round the knob over the range the modulation sweeps at
// the current depth, and a dot where the modulated value is now. Positions are proportions of the
// knob's travel (0 at its start, 1 at its end). Takes no clicks; hidden while there is no cable.
class ModulationRing : public juce::Component
{
public:
    // Drawn over `knob`, along the knob's own sweep.
    explicit ModulationRing(const juce::Slider& knob);

    // Repaints only when something drawn changes noticeably.
    void show(float from, float to, float now);

    float getFrom() const noexcept { return from; }
    float getTo() const noexcept { return to; }
    float getNow() const noexcept { return now; }

    void paint(juce::Graphics& g) override;

private:
    float angleAt(float proportion) const;

    const juce::Slider& knob;
    float from = 0.0f, to = 0.0f, now = 0.0f;
};

} // namespace lowmancer
