/*
 * Works out the cables from the state of the input jacks and strokes them. Each input yields at
 * most one cable, while several may start at the same output. The list holds plain positions, so
 * it has to be built again after a jack moves or a source changes.
 */
#include "editor/PatchCables.h"

#include "editor/PatchPoints.h"

namespace lowmancer
{

namespace
{
// The centre of a component, in the coordinates of `top`.
juce::Point<int> centreIn(const juce::Component& top, const juce::Component& c)
{
    const auto b = c.getBounds();
    const juce::Point<int> centre(b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2);
    // getBounds is relative to the parent, so the conversion starts from the parent and not from
    // c.
    return top.getLocalPoint(c.getParentComponent(), centre);
}
} // namespace

std::vector<PatchCable> cablesBetween(const juce::Component& window,
                                      const std::array<InputPatchPoint*, numModTargets>& inputs,
                                      const std::array<OutputPatchPoint*, numModSources - 1>& outputs)
{
    std::vector<PatchCable> result;
    for (const auto* jack : inputs)
    {
        const auto source = jack->getSource();
        if (source == ModSource::none)
            continue;
        // The outputs have no entry for none, so source 1 is at index 0.
        const auto& output = *outputs[static_cast<std::size_t>(source) - 1];
        result.push_back({jack->getTarget(), centreIn(window, output), centreIn(window, *jack)});
    }
    return result;
}

void drawCables(juce::Graphics& g, const std::vector<PatchCable>& cables, juce::Colour colour)
{
    g.setColour(colour);
    for (const auto& cable : cables)
        g.strokePath(modulationCable(cable.from, cable.to),
                     juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace lowmancer
