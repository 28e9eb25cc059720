#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A module's panel: grey frame, dark body, translucent header band with the upper-case title and
// a line in the module's colour.
class ModuleBackground : public juce::Component
{
public:
    ModuleBackground(const juce::String& name, juce::Colour accentColour);

    void paint(juce::Graphics& g) override;
    void resized() override;

    const juce::Label& getTitle() const noexcept { return *title; }

private:
    juce::Colour accent;
    std::unique_ptr<juce::Label> title;
};
