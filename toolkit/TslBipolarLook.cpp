/*
 * Draws sliders whose filled part grows from the middle of the range instead of from its start.
 * The rotary version only chooses the wedge's two angles and leaves the painting to drawKnob. The
 * horizontal version paints its own tick and bar between the inherited track and sheen steps, so
 * the sheen lies over the bar.
 */
#include "toolkit/TslBipolarLook.h"

namespace tsl
{

void TslBipolarLook::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                      float sliderPosProportional, float rotaryStartAngle,
                                      float rotaryEndAngle, juce::Slider& slider)
{
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    // The wedge follows the value's own proportion: left of twelve o'clock below the centre,
    // right of it above, empty exactly at the centre.
    const auto p = static_cast<float>(slider.valueToProportionOfLength(slider.getValue()));
    // The wedge runs from the smaller angle to the larger. On a 1.2 pi to 2.8 pi sweep, 0.4 gives
    // 1.84 pi to 2 pi.
    if (p < 0.5f)
        drawKnob(g, x, y, width, height, angle, angle, referenceAngle, slider);
    else
        drawKnob(g, x, y, width, height, angle, referenceAngle, angle, slider);
}

void TslBipolarLook::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float,
                                                float, float, juce::Slider::SliderStyle style,
                                                juce::Slider& slider)
{
    if (style != juce::Slider::LinearHorizontal)
        return;
    const juce::Rectangle<int> area(x, y, width, height);
    const auto p = static_cast<float>(slider.valueToProportionOfLength(slider.getValue()));
    drawBarTrack(g, area, slider);

    const auto thumb = slider.findColour(juce::Slider::thumbColourId);
    const int half = width / 2;
    g.setColour(thumb);
    g.fillRect(juce::Rectangle<int>(x + half - 1, y, 2, height).reduced(0, 2));

    if (p < 0.5f)
    {
        // With half at 90 and p at 0.25, b is 45, so the bar starts 45 pixels left of the middle.
        const int b = static_cast<int>(static_cast<float>(half) * (1.0f - 2.0f * p));
        g.fillRect(juce::Rectangle<int>(x + half - b, y, b, height).reduced(2));
    }
    else
    {
        const int b = static_cast<int>(static_cast<float>(half) * (2.0f * p - 1.0f));
        g.fillRect(juce::Rectangle<int>(x + half, y, b, height).reduced(2));
    }

    drawBarSheenAndOutline(g, area);
}

} // namespace tsl
