#include "editor/FilterTypeSelector.h"

FilterTypeSelector::FilterTypeSelector(juce::AudioProcessorParameter& parameter,
                                       juce::NormalisableRange<float> range)
    : handle(parameter, std::move(range))
    , icons{std::make_unique<LPFIcon>(), std::make_unique<HPFIcon>(), std::make_unique<BPFIcon>(),
            std::make_unique<BSFIcon>()}
{
    for (auto& icon : icons)
    {
        addChildComponent(*icon);
        icon->setInterceptsMouseClicks(false, false);
    }
    setSize(400, 200);
    index = handle.getIndex();
    showIcon();
}

void FilterTypeSelector::resized()
{
    for (auto& icon : icons)
        icon->setBounds(getLocalBounds());
}

void FilterTypeSelector::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff272727));
}

void FilterTypeSelector::paintOverChildren(juce::Graphics& g)
{
    g.setColour(juce::Colour(0xff303030));
    g.drawRect(getLocalBounds().toFloat(), 1.0f);
}

void FilterTypeSelector::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isLeftButtonDown())
        return;
    index = index < 3 ? index + 1 : 0;
    handle.setIndex(index);
    showIcon();
}

void FilterTypeSelector::refreshFromParameter()
{
    const int current = handle.getIndex();
    if (current == index)
        return;
    index = current;
    showIcon();
}

void FilterTypeSelector::showIcon()
{
    for (std::size_t i = 0; i < icons.size(); ++i)
        icons[i]->setVisible(static_cast<int>(i) == index);
    repaint();
}
