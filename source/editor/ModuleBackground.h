#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lowmancer
{

// A module's panel: grey frame, dark body, translucent header band with the upper-case title and
// a line in the module's colour. The panels of the window derive from it and own their controls.
class ModuleBackground : public juce::Component
{
public:
    static constexpr int frame = 4;
    static constexpr int bandHeight = 20;
    static constexpr int accentHeight = 2;
    // Controls sit below the header: frame, band and accent line.
    static constexpr int headerHeight = frame + bandHeight + accentHeight;

    ModuleBackground(const juce::String& name, juce::Colour accentColour);

    void paint(juce::Graphics& g) override;
    void resized() final;

    const juce::Label& getTitle() const noexcept { return *title; }

protected:
    // Places the panel's controls, after the title.
    virtual void layOutControls() {}

    // The panel below its header, where the controls go.
    juce::Rectangle<int> body() const { return getLocalBounds().withTrimmedTop(headerHeight); }

private:
    juce::Colour accent;
    std::unique_ptr<juce::Label> title;
};

} // namespace lowmancer
