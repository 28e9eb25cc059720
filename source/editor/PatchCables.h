#pragma once

#include "editor/PatchPoints.h"

#include <array>
#include <vector>

namespace lowmancer
{

// The cables as drawn over the window: from each routed target's source jack to its input jack.
struct PatchCable
{
    ModTarget target;
    juce::Point<int> from, to;
};

// The cables between the jacks, in the coordinates of `window` (their common ancestor).
std::vector<PatchCable> cablesBetween(const juce::Component& window,
                                      const std::array<InputPatchPoint*, numModTargets>& inputs,
                                      const std::array<OutputPatchPoint*, numModSources - 1>& outputs);

void drawCables(juce::Graphics& g, const std::vector<PatchCable>& cables, juce::Colour colour);

} // namespace lowmancer
