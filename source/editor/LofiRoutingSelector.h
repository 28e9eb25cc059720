#pragma once

#include "editor/ChoiceControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lowmancer
{

// Block diagrams of the three lo-fi routings.
class LofiChainIcon : public juce::Component
{
public:
    LofiChainIcon() { setSize(400, 400); }
    void paint(juce::Graphics& g) override;
};

class LofiParallelIcon : public juce::Component
{
public:
    LofiParallelIcon() { setSize(400, 400); }
    void paint(juce::Graphics& g) override;
};

class LofiRingIcon : public juce::Component
{
public:
    LofiRingIcon() { setSize(200, 200); }
    void paint(juce::Graphics& g) override;
};

// Shows the lo-fi routing and steps to the next one on a click.
class LofiRoutingSelector : public ChoiceControl
{
public:
    explicit LofiRoutingSelector(juce::AudioProcessorValueTreeState& state);

    void resized() override;

    juce::Button& getButton() noexcept { return getClickArea(0); }
    const juce::Component& getIcon(int i) const { return *icons[static_cast<std::size_t>(i)]; }

private:
    void choiceChanged() override;

    std::array<std::unique_ptr<juce::Component>, 3> icons;
};

} // namespace lowmancer
