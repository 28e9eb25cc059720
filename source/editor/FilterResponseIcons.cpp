#include "editor/FilterResponseIcons.h"

namespace
{
struct CurvePoints
{
    float start[2];
    float q[3][4]; // control x, control y, end x, end y
};

// round(k x w) and round(k x h): every coordinate is whole pixels.
float scaled(float k, float size)
{
    return static_cast<float>(juce::roundToInt(k * size));
}

void addCurve(juce::Path& p, const CurvePoints& c, float w, float h)
{
    p.startNewSubPath(scaled(c.start[0], w), scaled(c.start[1], h));
    for (const auto& q : c.q)
        p.quadraticTo(scaled(q[0], w), scaled(q[1], h), scaled(q[2], w), scaled(q[3], h));
}
} // namespace

void FilterResponseIcon::resized()
{
    path.clear();
    buildPath(path, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
}

void FilterResponseIcon::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(0x324bc89a));
    g.fillPath(path);
    g.setColour(juce::Colour(0xff4bc89a));
    g.strokePath(path,
                 juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void LPFIcon::buildPath(juce::Path& p, float w, float h) const
{
    addCurve(
        p,
        {{0, 0.42f}, {{0.2f, 0.44f, 0.38f, 0.28f}, {0.52f, 0.16f, 0.57f, 0.48f}, {0.65f, 0.84f, 0.8f, 1.0f}}},
        w, h);
    p.lineTo(scaled(0, w), scaled(1.0f, h));
    p.closeSubPath();
}

void HPFIcon::buildPath(juce::Path& p, float w, float h) const
{
    addCurve(p,
             {{1.0f, 0.42f},
              {{0.8f, 0.44f, 0.62f, 0.28f}, {0.52f, 0.16f, 0.43f, 0.48f}, {0.35f, 0.84f, 0.2f, 1.0f}}},
             w, h);
    p.lineTo(scaled(1.0f, w), scaled(1.0f, h));
    p.closeSubPath();
}

void BPFIcon::buildPath(juce::Path& p, float w, float h) const
{
    addCurve(p,
             {{0.2f, 1.0f},
              {{0.35f, 0.84f, 0.44f, 0.48f}, {0.5f, 0.16f, 0.56f, 0.48f}, {0.65f, 0.84f, 0.8f, 1.0f}}},
             w, h);
    p.lineTo(scaled(0.2f, w), scaled(1.0f, h));
    p.closeSubPath();
}

void BSFIcon::buildPath(juce::Path& p, float w, float h) const
{
    addCurve(
        p,
        {{0, 0.42f}, {{0.35f, 0.35f, 0.35f, 0.42f}, {0.5f, 1.0f, 0.65f, 0.42f}, {0.65f, 0.35f, 1.0f, 0.42f}}},
        w, h);
    // A fixed point in pixels, whatever the icon's size: at small sizes it lies far outside, so
    // the outline has no segment along the right or bottom edge while the fill still reaches down.
    p.lineTo(399.0f, 202.0f);
    p.lineTo(scaled(0, w), scaled(1.0f, h));
    p.closeSubPath();
}
