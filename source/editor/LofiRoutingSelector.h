#pragma once

#include "editor/ParameterHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
class LofiRoutingSelector : public juce::Component, public juce::Button::Listener
{
public:
    LofiRoutingSelector(juce::AudioProcessorParameter& parameter, juce::NormalisableRange<float> range);
    ~LofiRoutingSelector() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* clicked) override;

    void refreshFromParameter();
    int getIndex() const noexcept { return index; }
    juce::Button& getButton() noexcept { return button; }
    const juce::Component& getIcon(int i) const { return *icons[static_cast<std::size_t>(i)]; }

private:
    void showIcon();

    int index = 0;
    ParameterHandle handle;
    std::array<std::unique_ptr<juce::Component>, 3> icons;
    juce::TextButton button;
};
