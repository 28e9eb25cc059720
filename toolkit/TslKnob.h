#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsl
{

// The toolkit's slider: a framework slider drawn entirely by the look-and-feel and cached to an
// image, so repaints elsewhere in the window cost it nothing.
class TslKnob : public juce::Slider
{
public:
    TslKnob() { setBufferedToImage(true); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TslKnob)
};

} // namespace tsl
