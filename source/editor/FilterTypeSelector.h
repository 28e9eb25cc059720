#pragma once

#include "editor/FilterResponseIcons.h"
#include "editor/ParameterHandle.h"

// Shows the filter type as a response curve and steps to the next type on a left click.
class FilterTypeSelector : public juce::Component
{
public:
    FilterTypeSelector(juce::AudioProcessorParameter& parameter, juce::NormalisableRange<float> range);

    void resized() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;

    // Follows the parameter (the editor's timer).
    void refreshFromParameter();
    int getIndex() const noexcept { return index; }
    const FilterResponseIcon& getIcon(int i) const { return *icons[static_cast<std::size_t>(i)]; }

private:
    void showIcon();

    int index = 0;
    ParameterHandle handle;
    std::array<std::unique_ptr<FilterResponseIcon>, 4> icons;
};
