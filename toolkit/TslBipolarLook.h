#pragma once

#include "toolkit/TslLook.h"

namespace tsl
{

// For values whose neutral point is the middle of the range: the knob's wedge and the horizontal
// slider's bar grow from the centre towards the value.
class TslBipolarLook : public TslLook
{
public:
    void drawRotarySlider(juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawLinearSliderBackground(juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                    juce::Slider&) override;

private:
    // Twelve o'clock, the middle of the toolkit knobs' 1.2 pi to 2.8 pi sweep.
    const float referenceAngle = juce::MathConstants<float>::twoPi;
};

} // namespace tsl
