#pragma once

#include "editor/ChoiceControl.h"

namespace lowmancer
{

// Arrows showing whether the drive comes before (right arrows) or after (left arrows) the filter;
// a left press toggles it.
class DistortionRoutingSelector : public ChoiceControl
{
public:
    explicit DistortionRoutingSelector(juce::AudioProcessorValueTreeState& state);

    void paint(juce::Graphics& g) override;

private:
    std::unique_ptr<juce::Drawable> leftArrows, rightArrows;
};

} // namespace lowmancer
