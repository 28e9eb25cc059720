#pragma once

#include "editor/ModulationRing.h"
#include "editor/PatchPoints.h"
#include "editor/PolledAttachments.h"
#include "toolkit/TslKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

// A rotary knob in a module's colour: dragged vertically, no text box, transparent background,
// no keyboard focus. Its attachment gives it the parameter's range.
std::unique_ptr<tsl::TslKnob> createKnob(juce::Colour colour);

// A knob with its modulation: depth slider, input jack and name. A plain record; its panel adds
// the parts to itself with addTo() and places them with place().
struct ModulatableKnob
{
    static constexpr int knobSize = 40;
    static constexpr int depthWidth = 80, depthHeight = 12;
    static constexpr int jackSize = 16, jackInset = 6;
    static constexpr int nameHeight = 14;

    ModulatableKnob(const juce::String& name, juce::Colour colour, ModTarget modTarget,
                    juce::AudioProcessorValueTreeState& state);

    void addTo(juce::Component& panel);

    // Knob in the top two thirds of the cell, depth slider and jack side by side below it.
    void place(juce::Rectangle<int> cell);

    std::unique_ptr<tsl::TslKnob> knob;
    std::unique_ptr<tsl::TslKnob> depthSlider;
    InputPatchPoint inputJack;
    juce::Label nameLabel;
    ModTarget target;
    std::unique_ptr<PolledSliderAttachment> knobAttachment;
    std::unique_ptr<PolledSliderAttachment> depthAttachment;
    // Over the knob while a cable modulates it (the window's modulation display).
    ModulationRing modulationRing{*knob};
};

// A knob without modulation, sitting a little higher in its cell.
struct PlainKnob
{
    static constexpr int lift = 7;

    PlainKnob(const juce::String& name, juce::Colour colour, juce::AudioProcessorValueTreeState& state,
              int parameterIndex);

    void addTo(juce::Component& panel);
    void place(juce::Rectangle<int> cell);

    std::unique_ptr<tsl::TslKnob> knob;
    juce::Label nameLabel;
    std::unique_ptr<PolledSliderAttachment> attachment;
};

std::unique_ptr<PolledSliderAttachment> attachSlider(juce::AudioProcessorValueTreeState& state,
                                                     int parameterIndex, juce::Slider& slider);

} // namespace lowmancer
