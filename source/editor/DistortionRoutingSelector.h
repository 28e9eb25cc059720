#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Arrows showing whether the drive comes before (right arrows) or after (left arrows) the filter;
// a left press toggles it.
class DistortionRoutingSelector : public juce::Component
{
public:
    explicit DistortionRoutingSelector(juce::AudioProcessorParameter& parameter);

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void mouseDown(const juce::MouseEvent& e) override;

    void refreshFromParameter();
    unsigned int getPosition() const noexcept { return position; }

private:
    unsigned int position = 0;
    juce::AudioProcessorParameter* parameter;
    bool isAbletonHost;
    std::unique_ptr<juce::Drawable> leftArrows, rightArrows;
};
