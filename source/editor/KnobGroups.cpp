#include "editor/KnobGroups.h"

#include "core/LowmancerAudioProcessor.h"

namespace
{
void styleName(juce::Label& label, const juce::String& name, juce::Colour colour)
{
    label.setText(name, juce::dontSendNotification);
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, colour);
    label.setFont(juce::Font(12.0f, juce::Font::plain));
}

// The name sits under the knob, as wide as the cell, centred on the knob.
void placeName(juce::Label& label, const juce::Component& knob, int cellWidth)
{
    label.setBounds(knob.getX() + (40 - cellWidth) / 2, knob.getBottom(), cellWidth, 14);
}

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
attach(LowmancerAudioProcessor& processor, const juce::String& id, juce::Slider& slider)
{
    return std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
        processor.getParameterState(), id, slider);
}
} // namespace

std::unique_ptr<tsl::TslKnob> createKnob(juce::Colour colour)
{
    auto knob = std::make_unique<tsl::TslKnob>();
    knob->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob->setRange(0.0, 1.0, 0.001); // replaced by the attachment
    knob->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    knob->setColour(juce::Slider::backgroundColourId, juce::Colour(0x00272727));
    knob->setColour(juce::Slider::rotarySliderFillColourId, colour);
    knob->setWantsKeyboardFocus(false);
    return knob;
}

ModulatableKnob::ModulatableKnob(const juce::String& name, juce::Colour colour, int modTarget,
                                 LowmancerAudioProcessor& processor, const juce::String& parameterId)
    : knob(createKnob(colour))
    , depthSlider(createKnob(colour))
    , inputJack(modTarget, processor)
    , target(modTarget)
    , knobAttachment(attach(processor, parameterId, *knob))
    , depthAttachment(attach(processor, parameterId + lowmancer::ParameterId::modDepthSuffix, *depthSlider))
{
    depthSlider->setSliderStyle(juce::Slider::LinearHorizontal);
    depthSlider->setColour(juce::Slider::thumbColourId, colour);
    styleName(nameLabel, name, colour);
}

void ModulatableKnob::place(juce::Rectangle<int> cell)
{
    auto knobArea = cell.removeFromTop(cell.getHeight() / 3 * 2);
    auto depthArea = cell.removeFromLeft(cell.getWidth() / 3 * 2);
    const auto jackArea = cell;

    knob->setBounds(knobArea.withSizeKeepingCentre(40, 40));
    placeName(nameLabel, *knob, knobArea.getWidth());
    depthSlider->setBounds(depthArea.withSizeKeepingCentre(80, 12));
    inputJack.setBounds(jackArea.withSizeKeepingCentre(16, 16).withX(jackArea.getX() + 6));
}

PlainKnob::PlainKnob(const juce::String& name, juce::Colour colour, LowmancerAudioProcessor& processor,
                     const juce::String& parameterId)
    : knob(createKnob(colour))
    , attachment(attach(processor, parameterId, *knob))
{
    styleName(nameLabel, name, colour);
}

void PlainKnob::place(juce::Rectangle<int> cell)
{
    knob->setBounds(cell.withSizeKeepingCentre(40, 40).translated(0, -7));
    placeName(nameLabel, *knob, cell.getWidth());
}
