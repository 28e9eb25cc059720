/*
 * Selects one of two drawings from the current index at each paint, so the repaint in the base
 * class's choiceChanged() is enough to update the picture.
 */
#include "editor/DistortionRoutingSelector.h"

#include "toolkit/Assets.h"

namespace lowmancer
{

DistortionRoutingSelector::DistortionRoutingSelector(juce::AudioProcessorValueTreeState& state)
    : ChoiceControl(state, ParameterIndex::distortionRouting, Click::leftPress)
    , leftArrows(tsl::drawableFrom(BinaryData::LeftArrows_svg, BinaryData::LeftArrows_svgSize))
    , rightArrows(tsl::drawableFrom(BinaryData::RightArrows_svg, BinaryData::RightArrows_svgSize))
{
}

void DistortionRoutingSelector::paint(juce::Graphics& g)
{
    const bool preFilter = getIndex() == static_cast<int>(DistortionRouting::preFilter);
    // A null drawable is skipped, which leaves the control blank for that choice.
    if (const auto* arrows = preFilter ? rightArrows.get() : leftArrows.get())
        arrows->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

} // namespace lowmancer
