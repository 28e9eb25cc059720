#include "toolkit/TslKnob.h"

namespace tsl
{

TslKnob::TslKnob()
{
    setBufferedToImage(true);
}

TslKnob::~TslKnob() = default;

void TslKnob::mouseDown(const juce::MouseEvent& e)
{
    juce::Slider::mouseDown(e);
}

void TslKnob::paint(juce::Graphics& g)
{
    juce::Slider::paint(g);
}

} // namespace tsl
