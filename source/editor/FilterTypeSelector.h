#pragma once

#include "editor/ChoiceControl.h"
#include "editor/FilterResponseIcons.h"

#include <array>

namespace lowmancer
{

// Shows the filter type as a response curve and steps to the next type on a left click.
class FilterTypeSelector : public ChoiceControl
{
public:
    explicit FilterTypeSelector(juce::AudioProcessorValueTreeState& state);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

    const FilterResponseIcon& getIcon(int i) const { return *icons[static_cast<std::size_t>(i)]; }

private:
    void choiceChanged() override;

    std::array<std::unique_ptr<FilterResponseIcon>, numFilterTypes> icons;
};

} // namespace lowmancer
