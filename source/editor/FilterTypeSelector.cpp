/*
 * Stacks the four icons at the same bounds and shows the one whose place in the array equals the
 * current index, so the array must keep the order of the parameter's choices.
 */
#include "editor/FilterTypeSelector.h"

namespace lowmancer
{

FilterTypeSelector::FilterTypeSelector(juce::AudioProcessorValueTreeState& state)
    : ChoiceControl(state, ParameterIndex::filterType, Click::leftRelease)
    , icons{std::make_unique<LPFIcon>(), std::make_unique<HPFIcon>(), std::make_unique<BPFIcon>(),
            std::make_unique<BSFIcon>()}
{
    for (auto& icon : icons)
    {
        addChildComponent(*icon);
        // Clicks fall through to the selector, whose mouseUp() does the stepping.
        icon->setInterceptsMouseClicks(false, false);
    }
    // The icons were added hidden and the base constructor does not call this, so without it the
    // selector would stay empty until the first change.
    choiceChanged();
}

void FilterTypeSelector::resized()
{
    for (auto& icon : icons)
        icon->setBounds(getLocalBounds());
}

void FilterTypeSelector::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff272727));
}

void FilterTypeSelector::paintOverChildren(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff303030));
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
}

void FilterTypeSelector::choiceChanged()
{
    showOnly({icons[0].get(), icons[1].get(), icons[2].get(), icons[3].get()}, getIndex());
    repaint();
}

} // namespace lowmancer
