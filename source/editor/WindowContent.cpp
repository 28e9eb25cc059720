#include "editor/WindowContent.h"

namespace lowmancer
{

namespace
{
// The centre of a component, in the coordinates of `top`.
juce::Point<int> centreIn(const juce::Component& top, const juce::Component& c)
{
    const auto b = c.getBounds();
    const juce::Point<int> centre(b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2);
    return top.getLocalPoint(c.getParentComponent(), centre);
}
} // namespace

WindowContent::WindowContent(PresetLibrary& library)
    : WindowContent(library, library.getParameters())
{
}

WindowContent::WindowContent(PresetLibrary& library, juce::AudioProcessorValueTreeState& parameters)
    : filterSection({parameters, knobShadow, bipolarLook})
    , loFiSection({parameters, knobShadow, bipolarLook})
    , outputSection({parameters, knobShadow, bipolarLook})
    , lfoSections{std::make_unique<LFOSection>(PanelContext{parameters, knobShadow, bipolarLook}, 0),
                  std::make_unique<LFOSection>(PanelContext{parameters, knobShadow, bipolarLook}, 1)}
    , lfoMix({parameters, knobShadow, bipolarLook})
    , footer(library)
    , inputJacks{&filterSection.cutoffUnit.inputJack, &filterSection.resonanceUnit.inputJack,
                 &loFiSection.rateUnit.inputJack, &loFiSection.bitsUnit.inputJack,
                 &outputSection.dryWetUnit.inputJack}
    , outputJacks{&lfoSections[0]->outputJack, &lfoSections[1]->outputJack, &lfoMix.outputJack}
{
    knobShadow.setShadowProperties(juce::DropShadow(juce::Colour(0x66000000), 1, {0, 2}));

    for (auto* panel : getModuleBackgrounds())
        addAndMakeVisible(panel);
    addAndMakeVisible(footer);

    // A cable may cross anything: a changed source repaints the whole window.
    for (auto* jack : inputJacks)
        jack->onSourceChanged = [this] { repaint(); };

    footer.refreshPresetName();
    setSize(width, height);
}

void WindowContent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff000000));
}

void WindowContent::resized()
{
    // Three panels above (Filter half the width, LoFi and Output a quarter each) on five ninths of
    // the height; three below (LFO 1, LFO MIX, LFO 2 in thirds) on three fifths of the rest; the
    // footer in what remains.
    auto bounds = getLocalBounds();
    auto top = bounds.removeFromTop(bounds.getHeight() / 9 * 5);
    filterSection.setBounds(top.removeFromLeft(top.getWidth() / 4 * 2).reduced(panelMargin));
    loFiSection.setBounds(top.removeFromLeft(top.getWidth() / 2).reduced(panelMargin));
    outputSection.setBounds(top.reduced(panelMargin));

    auto bottom = bounds.removeFromTop(bounds.getHeight() / 5 * 3);
    lfoSections[0]->setBounds(bottom.removeFromLeft(bottom.getWidth() / 3).reduced(panelMargin));
    lfoMix.setBounds(bottom.removeFromLeft(bottom.getWidth() / 2).reduced(panelMargin));
    lfoSections[1]->setBounds(bottom.reduced(panelMargin));

    footer.setBounds(bounds.reduced(footerMargin).withTrimmedTop(footerMargin));
}

std::vector<WindowContent::Cable> WindowContent::cables() const
{
    std::vector<Cable> result;
    for (const auto* jack : inputJacks)
    {
        const auto source = jack->getSource();
        if (source == ModSource::none)
            continue;
        const auto& output = *outputJacks[static_cast<std::size_t>(source) - 1];
        result.push_back({jack->getTarget(), centreIn(*this, output), centreIn(*this, *jack)});
    }
    return result;
}

void WindowContent::paintOverChildren(juce::Graphics& g)
{
    g.setColour(moduleColours.cable);
    for (const auto& cable : cables())
        g.strokePath(modulationCable(cable.from, cable.to),
                     juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace lowmancer
