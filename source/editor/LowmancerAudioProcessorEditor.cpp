#include "editor/LowmancerAudioProcessorEditor.h"

#include "core/LowmancerAudioProcessor.h"

namespace
{
namespace Id = lowmancer::ParameterId;

juce::AudioProcessorParameter& parameterOf(LowmancerAudioProcessor& p, const char* id)
{
    return *p.getParameterState().getParameter(id);
}

juce::Point<int> centreOf(const juce::Component& c)
{
    const auto b = c.getBounds();
    return {b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2};
}

// An output jack sits centred in the 30 x 26 box at its panel's top-right corner.
juce::Rectangle<int> jackBoxOf(juce::Rectangle<int> panel)
{
    return juce::Rectangle<int>(panel.getRight() - 30, panel.getY(), 30, 26).withSizeKeepingCentre(16, 16);
}
} // namespace

LowmancerAudioProcessorEditor::LowmancerAudioProcessorEditor(LowmancerAudioProcessor& p)
    : AudioProcessorEditor(p)
    , processor(p)
    , look(p.getInterfaceScale())
    , bipolarLook(p.getInterfaceScale())
    , moduleBackgrounds()
    , filterSection(p)
    , filterTypeSelector(parameterOf(p, Id::filterType),
                         p.getParameterState().getParameterRange(Id::filterType))
    , distortionRoutingSelector(parameterOf(p, Id::distortionRouting))
    , loFiSection(p)
    , outputSection(p)
    , lfoMix(p)
    , footer(p)
{
    for (const auto& [title, accent] : {std::pair{"Filter", colours.filter}, std::pair{"LoFi", colours.loFi},
                                        std::pair{"Output", colours.output}, std::pair{"LFO 1", colours.lfo},
                                        std::pair{"LFO 2", colours.lfo}, std::pair{"LFO MIX", colours.lfo}})
        moduleBackgrounds.add(new ModuleBackground(title, accent));

    setLookAndFeel(&look);
    juce::LookAndFeel::setDefaultLookAndFeel(&look);

    knobShadow.setShadowProperties(juce::DropShadow(juce::Colour(0x66000000), 1, {0, 2}));

    // Stacking order, lowest first.
    for (auto* background : moduleBackgrounds)
        addAndMakeVisible(background);
    addAndMakeVisible(footer);

    addUnit(filterSection.cutoffUnit);
    addUnit(filterSection.resonanceUnit);
    addUnit(filterSection.driveUnit);
    addAndMakeVisible(filterTypeSelector);
    addAndMakeVisible(distortionRoutingSelector);
    for (auto* knob : {filterSection.cutoffUnit.knob.get(), filterSection.resonanceUnit.knob.get(),
                       filterSection.driveUnit.knob.get()})
        knob->setComponentEffect(&knobShadow);

    addUnit(loFiSection.rateUnit);
    addUnit(loFiSection.bitsUnit);
    addAndMakeVisible(loFiSection.routingSelector);
    loFiSection.rateUnit.knob->setComponentEffect(&knobShadow);
    loFiSection.bitsUnit.knob->setComponentEffect(&knobShadow);

    addUnit(outputSection.dryWetUnit);
    outputSection.dryWetUnit.knob->setLookAndFeel(&bipolarLook);
    addUnit(outputSection.amplitudeUnit);
    outputSection.amplitudeUnit.knob->setComponentEffect(&knobShadow);
    outputSection.dryWetUnit.knob->setComponentEffect(&knobShadow);

    for (int n = 0; n < 2; ++n)
    {
        auto* section = lfoSections.add(new LFOSection(processor, n));
        addAndMakeVisible(section->waveformSelector);
        addAndMakeVisible(section->syncIcon);
        addAndMakeVisible(section->rateControl);
    }

    addAndMakeVisible(*lfoMix.slider);
    lfoMix.slider->setLookAndFeel(&bipolarLook);

    for (int source = 1; source <= 3; ++source)
        addAndMakeVisible(outputJacks.add(new OutputPatchPoint(source)));

    lastModSourceValues.fill(0.0f);
    setSize(640, 400);
    startTimer(50);
}

LowmancerAudioProcessorEditor::~LowmancerAudioProcessorEditor()
{
    stopTimer();
    outputSection.dryWetUnit.knob->setLookAndFeel(nullptr);
    lfoMix.slider->setLookAndFeel(nullptr);
    setLookAndFeel(nullptr);
    // The framework would keep pointing at this window's look after it is gone.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

void LowmancerAudioProcessorEditor::addUnit(ModulatableKnob& unit)
{
    addAndMakeVisible(*unit.knob);
    addAndMakeVisible(*unit.depthSlider);
    addAndMakeVisible(unit.inputJack);
    addAndMakeVisible(unit.nameLabel);
    inputJacks[static_cast<std::size_t>(unit.target)] = &unit.inputJack;
}

void LowmancerAudioProcessorEditor::addUnit(PlainKnob& unit)
{
    addAndMakeVisible(*unit.knob);
    addAndMakeVisible(unit.nameLabel);
}

void LowmancerAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff000000));
}

void LowmancerAudioProcessorEditor::resized()
{
    auto bounds = getLocalBounds();
    auto top = bounds.removeFromTop(bounds.getHeight() / 9 * 5);

    // Filter: cutoff and resonance above, drive and the filter type below.
    const auto filterPanel = top.removeFromLeft(top.getWidth() / 4 * 2).reduced(1);
    moduleBackgrounds[0]->setBounds(filterPanel);
    {
        auto body = filterPanel.withTrimmedTop(26);
        auto upper = body.removeFromTop(body.getHeight() / 2);
        auto lower = body;
        filterSection.cutoffUnit.place(upper.removeFromLeft(upper.getWidth() / 2));
        filterSection.resonanceUnit.place(upper);
        filterSection.driveUnit.place(lower.removeFromLeft(lower.getWidth() / 2));
        filterTypeSelector.setBounds(lower.withSizeKeepingCentre(80, 40));

        const int a = filterSection.driveUnit.knob->getBounds().getCentreX();
        const int b = filterTypeSelector.getBounds().getCentreX();
        const juce::Point<int> centre(a + (b - a) / 2, filterTypeSelector.getBounds().getCentreY());
        distortionRoutingSelector.setBounds(juce::Rectangle<int>(38, 16).withCentre(centre));
    }

    const auto loFiPanel = top.removeFromLeft(top.getWidth() / 2).reduced(1);
    moduleBackgrounds[1]->setBounds(loFiPanel);
    {
        auto body = loFiPanel.withTrimmedTop(26);
        loFiSection.rateUnit.place(body.removeFromTop(body.getHeight() / 2));
        loFiSection.bitsUnit.place(body);
        const auto corner = loFiPanel.withTrimmedTop(26).reduced(6);
        loFiSection.routingSelector.setBounds(corner.getRight() - 32, corner.getY(), 32, 32);
    }

    const auto outputPanel = top.reduced(1);
    moduleBackgrounds[2]->setBounds(outputPanel);
    {
        auto body = outputPanel.withTrimmedTop(26);
        outputSection.amplitudeUnit.place(body.removeFromTop(body.getHeight() / 2));
        outputSection.dryWetUnit.place(body);
    }

    auto bottom = bounds.removeFromTop(bounds.getHeight() / 5 * 3);

    const auto lfo1Panel = bottom.removeFromLeft(bottom.getWidth() / 3).reduced(1);
    moduleBackgrounds[3]->setBounds(lfo1Panel);
    outputJacks[0]->setBounds(jackBoxOf(lfo1Panel));
    lfoSections[0]->place(lfo1Panel.withTrimmedTop(26));

    const auto mixPanel = bottom.removeFromLeft(bottom.getWidth() / 2).reduced(1);
    moduleBackgrounds[5]->setBounds(mixPanel);
    outputJacks[2]->setBounds(jackBoxOf(mixPanel));
    {
        const auto body = mixPanel.withTrimmedTop(26);
        lfoMix.slider->setBounds(body.withSizeKeepingCentre(body.getWidth() - 30, 20));
    }

    const auto lfo2Panel = bottom.reduced(1);
    moduleBackgrounds[4]->setBounds(lfo2Panel);
    outputJacks[1]->setBounds(jackBoxOf(lfo2Panel));
    lfoSections[1]->place(lfo2Panel.withTrimmedTop(26));

    footer.setBounds(bounds.reduced(2).withTrimmedTop(2));
}

void LowmancerAudioProcessorEditor::timerCallback()
{
    filterTypeSelector.refreshFromParameter();
    distortionRoutingSelector.refreshFromParameter();
    loFiSection.routingSelector.refreshFromParameter();
    for (auto* section : lfoSections)
    {
        section->waveformSelector.refreshFromParameter();
        section->syncIcon.refreshFromParameter();
        section->rateControl.setSynced(section->syncIcon.isSynced());
    }
    footer.refreshPresetName();

    // A changed modulation source repaints the whole window: its cable may cross anything.
    bool changed = false;
    for (std::size_t t = 0; t < inputJacks.size(); ++t)
    {
        const float value = inputJacks[t]->getSourceHandle().parameter->getValue();
        changed = changed || value != lastModSourceValues[t];
        lastModSourceValues[t] = value;
    }
    if (changed)
        repaint();
}

std::vector<LowmancerAudioProcessorEditor::Cable> LowmancerAudioProcessorEditor::cables() const
{
    std::vector<Cable> result;
    for (std::size_t t = 0; t < inputJacks.size(); ++t)
    {
        const auto& handle = inputJacks[t]->getSourceHandle();
        const float v = handle.parameter->getValue();
        if (!(v > 0.0f))
            continue;
        const int source = juce::roundToInt(handle.range.convertFrom0to1(v));
        if (source < 1 || source > 3)
            continue;
        result.push_back({static_cast<int>(t), centreOf(*outputJacks[source - 1]), centreOf(*inputJacks[t])});
    }
    return result;
}

void LowmancerAudioProcessorEditor::paintOverChildren(juce::Graphics& g)
{
    g.setColour(colours.cable);
    for (const auto& cable : cables())
        g.strokePath(modulationCable(cable.from, cable.to),
                     juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
