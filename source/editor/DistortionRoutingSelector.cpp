#include "editor/DistortionRoutingSelector.h"

#include "editor/ParameterHandle.h"
#include "toolkit/Assets.h"

DistortionRoutingSelector::DistortionRoutingSelector(juce::AudioProcessorParameter& p)
    : parameter(&p)
    , isAbletonHost(juce::PluginHostType().isAbletonLive())
    , leftArrows(tsl::drawableFrom(BinaryData::LeftArrows_svg, BinaryData::LeftArrows_svgSize))
    , rightArrows(tsl::drawableFrom(BinaryData::RightArrows_svg, BinaryData::RightArrows_svgSize))
{
    setSize(400, 200);
    position = static_cast<unsigned int>(juce::roundToInt(parameter->getValue()));
    repaint();
}

void DistortionRoutingSelector::paint(juce::Graphics& g)
{
    const auto* arrows = position == 0 ? rightArrows.get() : leftArrows.get();
    if (arrows != nullptr)
        arrows->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void DistortionRoutingSelector::mouseDown(const juce::MouseEvent& e)
{
    // On press, not release.
    if (!e.mods.isLeftButtonDown())
        return;
    position = 1 - position;
    writeParameter(*parameter, static_cast<float>(position), isAbletonHost);
    repaint();
}

void DistortionRoutingSelector::refreshFromParameter()
{
    const auto current = static_cast<unsigned int>(juce::roundToInt(parameter->getValue()));
    if (current == position)
        return;
    position = current;
    repaint();
}
