#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lowmancer
{

// The window's colours: one per module and the cables'.
struct ModuleColours
{
    juce::Colour filter{0xff4bc89a};
    juce::Colour loFi{0xff199143};
    juce::Colour output{0xffc67624};
    juce::Colour lfo{0xffccb51f};
    juce::Colour cable{0x7f96ca30}; // 96CA30 at half opacity
};

inline const ModuleColours moduleColours;

} // namespace lowmancer
