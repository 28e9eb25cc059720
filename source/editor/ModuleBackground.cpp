#include "editor/ModuleBackground.h"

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
    title->setBounds(8, 4, getWidth() - 16, 20);
}

void ModuleBackground::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(juce::Colour(0xff303030));
    g.setColour(juce::Colour(0xff191919));
    g.fillRect(4, 4, w - 8, h - 8);
    g.setColour(juce::Colour(0x26bdbdbd));
    g.fillRect(4, 4, w - 8, 20);
    g.setColour(accent);
    g.fillRect(4, 24, w - 8, 2);
}
