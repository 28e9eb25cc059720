/*
 * Turns three proportions of a knob's travel into an arc and a dot drawn on one circle. show
 * stores the proportions and asks for a repaint; paint sends each through angleAt, which reads the
 * knob's sweep afresh. The knob is held by reference and must outlive the ring.
 */
#include "editor/ModulationRing.h"

#include <cmath>

namespace lowmancer
{

ModulationRing::ModulationRing(const juce::Slider& knobToFollow)
    : knob(knobToFollow)
{
    setInterceptsMouseClicks(false, false);
    setVisible(false);
}

float ModulationRing::angleAt(float proportion) const
{
    const auto sweep = knob.getRotaryParameters();
    return sweep.startAngleRadians +
           juce::jlimit(0.0f, 1.0f, proportion) * (sweep.endAngleRadians - sweep.startAngleRadians);
}

void ModulationRing::show(float newFrom, float newTo, float newNow)
{
    // Changes smaller than a tenth of a pixel on the ring are not worth a repaint.
    constexpr float unnoticed = 0.0005f;
    // Compared with the values last accepted, not the last ones offered, so a slow drift still
    // shows once it adds up.
    if (std::abs(newFrom - from) < unnoticed && std::abs(newTo - to) < unnoticed &&
        std::abs(newNow - now) < unnoticed)
        return;
    from = newFrom;
    to = newTo;
    now = newNow;
    repaint();
}

void ModulationRing::paint(juce::Graphics& g)
{
    const auto centre = getLocalBounds().toFloat().getCentre();
    // The spare pixel keeps the 2-pixel stroke inside: a 40-pixel square gives radius 19, and the
    // stroke reaches 20.
    const float radius = static_cast<float>(std::min(getWidth(), getHeight())) * 0.5f - 1.0f;

    juce::Path sweep;
    sweep.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, angleAt(from), angleAt(to), true);
    g.setColour(juce::Colours::white.withAlpha(0.45f));
    g.strokePath(sweep,
                 juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float a = angleAt(now);
    // Angles run clockwise from the top, hence sine for x and minus cosine for y.
    const juce::Point<float> dot(centre.x + radius * std::sin(a), centre.y - radius * std::cos(a));
    g.setColour(juce::Colours::white);
    g.fillEllipse(juce::Rectangle<float>(5.0f, 5.0f).withCentre(dot));
}

} // namespace lowmancer
