/*
 * Builds the knob units a panel shows and ties their sliders to parameters. A unit's constructor
 * creates and colours the parts and attaches the sliders; the panel then calls addTo() to make
 * them its children and place() to lay them out in a cell. The unit keeps ownership, so it has to
 * live as long as the panel is to show them.
 */
#include "editor/KnobGroups.h"
#include "model/Modulation.h"

namespace lowmancer
{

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
    // The knob needs its final bounds before this call. In a cell 120 wide the offset is (40 -
    // 120) / 2 = -40, so a knob at x 40 gets a label from 0 to 120.
    label.setBounds(knob.getX() + (ModulatableKnob::knobSize - cellWidth) / 2, knob.getBottom(), cellWidth,
                    ModulatableKnob::nameHeight);
}
} // namespace

std::unique_ptr<PolledSliderAttachment> attachSlider(juce::AudioProcessorValueTreeState& state,
                                                     int parameterIndex, juce::Slider& slider)
{
    // getParameter() returns null for an unknown ID and the result is dereferenced, so the index
    // has to name a parameter the state holds.
    return std::make_unique<PolledSliderAttachment>(*state.getParameter(parameterId(parameterIndex)), slider);
}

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

ModulatableKnob::ModulatableKnob(const juce::String& name, juce::Colour colour, ModTarget modTarget,
                                 juce::AudioProcessorValueTreeState& state)
    : knob(createKnob(colour))
    , depthSlider(createKnob(colour))
    , inputJack(modTarget, state)
    , target(modTarget)
    , knobAttachment(attachSlider(state, modTargetBaseIndex(modTarget), *knob))
    , depthAttachment(attachSlider(state, modDepthIndex(modTarget), *depthSlider))
{
    depthSlider->setSliderStyle(juce::Slider::LinearHorizontal);
    depthSlider->setColour(juce::Slider::thumbColourId, colour);
    styleName(nameLabel, name, colour);
}

void ModulatableKnob::addTo(juce::Component& panel)
{
    panel.addAndMakeVisible(*knob);
    panel.addAndMakeVisible(*depthSlider);
    panel.addAndMakeVisible(inputJack);
    panel.addAndMakeVisible(nameLabel);
    // Added last so that it lies above the knob, and hidden until ModulationDisplay shows it.
    panel.addChildComponent(modulationRing);
}

void ModulatableKnob::place(juce::Rectangle<int> cell)
{
    // Each removal shrinks `cell`, and what remains is the jack's area. A 120 x 90 cell splits
    // into 120 x 60 for the knob, 80 x 30 for the depth slider and 40 x 30 for the jack.
    auto knobArea = cell.removeFromTop(cell.getHeight() / 3 * 2);
    auto depthArea = cell.removeFromLeft(cell.getWidth() / 3 * 2);
    const auto jackArea = cell;

    knob->setBounds(knobArea.withSizeKeepingCentre(knobSize, knobSize));
    modulationRing.setBounds(knob->getBounds());
    placeName(nameLabel, *knob, knobArea.getWidth());
    depthSlider->setBounds(depthArea.withSizeKeepingCentre(depthWidth, depthHeight));
    inputJack.setBounds(
        jackArea.withSizeKeepingCentre(jackSize, jackSize).withX(jackArea.getX() + jackInset));
}

PlainKnob::PlainKnob(const juce::String& name, juce::Colour colour, juce::AudioProcessorValueTreeState& state,
                     int parameterIndex)
    : knob(createKnob(colour))
    , attachment(attachSlider(state, parameterIndex, *knob))
{
    styleName(nameLabel, name, colour);
}

void PlainKnob::addTo(juce::Component& panel)
{
    panel.addAndMakeVisible(*knob);
    panel.addAndMakeVisible(nameLabel);
}

void PlainKnob::place(juce::Rectangle<int> cell)
{
    const int size = ModulatableKnob::knobSize;
    // In a cell 90 high the centred knob would start at y 25; the lift makes it 18, and the name
    // follows.
    knob->setBounds(cell.withSizeKeepingCentre(size, size).translated(0, -lift));
    placeName(nameLabel, *knob, cell.getWidth());
}

} // namespace lowmancer
