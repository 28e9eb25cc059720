#pragma once

#include "editor/ParameterHandle.h"
#include "editor/PolledAttachments.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace lowmancer
{

// A control that shows one choice of a parameter and changes it when clicked: the filter type,
// the drive and lo-fi routings, an LFO's waveform and its tempo sync. It follows the parameter
// (automation, presets, state restores) through an attachment; a click writes the parameter with
// a change gesture. What is drawn for each choice is up to the control built on it.
class ChoiceControl : public juce::Component,
                      public juce::SettableTooltipClient,
                      private juce::Button::Listener
{
public:
    enum class Click
    {
        leftPress,   // pressing the left button steps to the next choice
        leftRelease, // releasing the left button steps to the next choice
        areas        // invisible buttons: a single one steps, one per choice picks its choice
    };

    ChoiceControl(juce::AudioProcessorValueTreeState& state, int parameterIndex, Click click);
    ~ChoiceControl() override;

    int getIndex() const noexcept { return index; }
    juce::Button& getClickArea(int i) { return *clickAreas[i]; }
    int getNumClickAreas() const noexcept { return clickAreas.size(); }

    // The hover hint, for the control and each of its click areas (an area may then get its own).
    void setTooltip(const juce::String& hint) override;

    // Called after the choice shown has changed, whether by a click or by the parameter.
    std::function<void(int index)> onChange;

    // Once focused (Tab): the arrow keys step through the choices, Return or space steps on as a
    // click does, Delete or Backspace gives the default.
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void resized() override;

protected:
    // The invisible click areas of Click::areas, added above the children already there. A single
    // area covers the control; several are laid out by the control built on this one.
    void addClickAreas(int count);
    virtual void choiceChanged() { repaint(); }

    juce::OwnedArray<juce::TextButton> clickAreas;

private:
    void buttonClicked(juce::Button* button) override;
    void choose(int newIndex);
    void show(int newIndex);

    const Click click;
    const int numChoices;
    int index = 0;
    ParameterHandle handle;
    PolledParameterAttachment attachment;
};

// Shows only the component of the current choice.
void showOnly(const std::vector<juce::Component*>& perChoice, int index);

} // namespace lowmancer
