/*
 * Draws a panel's frame and header, and fixes the layout order: resized() is final, places the
 * title and then calls layOutControls(), so a derived panel supplies only the placement of its own
 * controls.
 */
#include "editor/ModuleBackground.h"

namespace lowmancer
{

ModuleBackground::ModuleBackground(const juce::String& name, juce::Colour accentColour)
    : accent(accentColour)
    , title(std::make_unique<juce::Label>())
{
    addAndMakeVisible(*title);
    title->setFont(juce::Font(14.0f, juce::Font::plain));
    title->setJustificationType(juce::Justification::centredLeft);
    title->setColour(juce::Label::textColourId, juce::Colour(0xffffffff));
    title->setEditable(false);
    title->setText(name.toUpperCase(), juce::dontSendNotification);
}

void ModuleBackground::resized()
{
    constexpr int titleInset = 2 * frame;
    title->setBounds(titleInset, frame, getWidth() - 2 * titleInset, bandHeight);
    layOutControls();
}

void ModuleBackground::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(0xff303030));
    g.setColour(juce::Colour(0xff191919));
    g.fillRect(frame, frame, w - 2 * frame, h - 2 * frame);
    // Mostly transparent, so it has to follow the dark fill that shows through it.
    g.setColour(juce::Colour(0x26bdbdbd));
    g.fillRect(frame, frame, w - 2 * frame, bandHeight);
    g.setColour(accent);
    // Ends at y = 4 + 20 + 2 = 26, exactly where body() begins.
    g.fillRect(frame, frame + bandHeight, w - 2 * frame, accentHeight);
}

} // namespace lowmancer
