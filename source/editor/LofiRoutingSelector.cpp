/*
 * Draws the three lo-fi routings as small block diagrams and shows the one the routing parameter
 * selects. Each icon paints the same two blocks and adds its own connections, all as fractions of
 * its size, so they scale with the selector. The selector stacks the icons in one place, and
 * choiceChanged() switches between them.
 */
#include "editor/LofiRoutingSelector.h"

#include "editor/ModuleColours.h"

namespace lowmancer
{

namespace
{
const juce::Colour green = moduleColours.loFi;

// A rectangle given as fractions of the icon's size, each component rounded to whole pixels.
juce::Rectangle<int> part(const juce::Component& c, float x, float y, float w, float h)
{
    const auto width = static_cast<float>(c.getWidth()), height = static_cast<float>(c.getHeight());
    return {juce::roundToInt(x * width), juce::roundToInt(y * height), juce::roundToInt(w * width),
            juce::roundToInt(h * height)};
}

void fill(juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour(green);
    g.fillRect(r);
}

// The two reduction blocks, one above the other.
void blocks(juce::Graphics& g, const juce::Component& c)
{
    fill(g, part(c, 0.35f, 0.1f, 0.3f, 0.3f));
    fill(g, part(c, 0.35f, 0.6f, 0.3f, 0.3f));
}
} // namespace

void LofiChainIcon::paint(juce::Graphics& g)
{
    blocks(g, *this);
    // The link fills the gap between the blocks, from 0.4 to 0.6 of the height; the output leaves
    // the lower block's right edge at 0.65.
    fill(g, part(*this, 0.47f, 0.4f, 0.06f, 0.2f));
    fill(g, part(*this, 0.65f, 0.72f, 0.2f, 0.06f));
}

void LofiParallelIcon::paint(juce::Graphics& g)
{
    blocks(g, *this);
    fill(g, part(*this, 0.65f, 0.22f, 0.2f, 0.06f));
    fill(g, part(*this, 0.65f, 0.72f, 0.2f, 0.06f));
    // The two uprights overlap between 0.48 and 0.52, so rounding leaves no gap where they meet at
    // the shared output.
    fill(g, part(*this, 0.8f, 0.22f, 0.06f, 0.3f));
    fill(g, part(*this, 0.8f, 0.48f, 0.06f, 0.3f));
    fill(g, part(*this, 0.8f, 0.47f, 0.2f, 0.06f));
}

void LofiRingIcon::paint(juce::Graphics& g)
{
    blocks(g, *this);
    g.setColour(green);
    // Unlike the blocks, the line stays 2 pixels thick at any icon size.
    g.drawEllipse(part(*this, 0.25f, 0.25f, 0.5f, 0.5f).toFloat(), 2.0f);
}

LofiRoutingSelector::LofiRoutingSelector(juce::AudioProcessorValueTreeState& state)
    : ChoiceControl(state, ParameterIndex::lofiRouting, Click::areas)
    , icons{std::make_unique<LofiChainIcon>(), std::make_unique<LofiParallelIcon>(),
            std::make_unique<LofiRingIcon>()}
{
    for (auto& icon : icons)
        addAndMakeVisible(*icon);
    addClickAreas(1);
    // All three icons are visible at this point. The base constructor cannot reach this class's
    // override, so the first choice is applied here.
    choiceChanged();
}

void LofiRoutingSelector::resized()
{
    for (auto& icon : icons)
        icon->setBounds(getLocalBounds());
    // This override replaces the base layout, so the base version is called for what it places
    // itself.
    ChoiceControl::resized();
}

void LofiRoutingSelector::choiceChanged()
{
    // The position in `icons` is the routing's index: 0 chain, 1 parallel, 2 ring.
    showOnly({icons[0].get(), icons[1].get(), icons[2].get()}, getIndex());
    repaint();
}

} // namespace lowmancer
