#pragma once

#include "editor/PatchPoints.h"
#include "toolkit/TslKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

class LowmancerAudioProcessor;

// A rotary knob in a module's colour: dragged vertically, no text box, transparent background,
// no keyboard focus. Its attachment gives it the parameter's range.
std::unique_ptr<tsl::TslKnob> createKnob(juce::Colour colour);

// A knob with its modulation: depth slider, input jack and name. A plain record; the editor adds
// the parts to itself and places them with place().
struct ModulatableKnob
{
    ModulatableKnob(const juce::String& name, juce::Colour colour, int modTarget,
                    LowmancerAudioProcessor& processor, const juce::String& parameterId);

    // Knob in the top two thirds of the cell, depth slider and jack side by side below it.
    void place(juce::Rectangle<int> cell);

    std::unique_ptr<tsl::TslKnob> knob;
    std::unique_ptr<tsl::TslKnob> depthSlider;
    InputPatchPoint inputJack;
    juce::Label nameLabel;
    int target;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> knobAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> depthAttachment;
};

// A knob without modulation, sitting a little higher in its cell.
struct PlainKnob
{
    PlainKnob(const juce::String& name, juce::Colour colour, LowmancerAudioProcessor& processor,
              const juce::String& parameterId);

    void place(juce::Rectangle<int> cell);

    std::unique_ptr<tsl::TslKnob> knob;
    juce::Label nameLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
