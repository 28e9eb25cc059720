#include "editor/WindowContent.h"
#include "model/Modulation.h"

#include "editor/ParameterHandle.h"
#include "state/ParameterSet.h"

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

WindowContent::WindowContent(const EditorContext& context)
    : parameters(context.presets.getParameters())
    , history(context.history)
    , modulation(context.modulation)
    , filterSection({parameters, knobShadow, bipolarLook})
    , loFiSection({parameters, knobShadow, bipolarLook})
    , outputSection({parameters, knobShadow, bipolarLook})
    , lfoSections{std::make_unique<LFOSection>(PanelContext{parameters, knobShadow, bipolarLook}, 0),
                  std::make_unique<LFOSection>(PanelContext{parameters, knobShadow, bipolarLook}, 1)}
    , lfoMix({parameters, knobShadow, bipolarLook})
    , footer(context)
    , modulatableKnobs{&filterSection.cutoffUnit, &filterSection.resonanceUnit, &loFiSection.rateUnit,
                       &loFiSection.bitsUnit, &outputSection.dryWetUnit}
    , inputJacks{&modulatableKnobs[0]->inputJack, &modulatableKnobs[1]->inputJack,
                 &modulatableKnobs[2]->inputJack, &modulatableKnobs[3]->inputJack,
                 &modulatableKnobs[4]->inputJack}
    , outputJacks{&lfoSections[0]->outputJack, &lfoSections[1]->outputJack, &lfoMix.outputJack}
{
    knobShadow.setShadowProperties(juce::DropShadow(juce::Colour(0x66000000), 1, {0, 2}));

    for (auto* panel : getModuleBackgrounds())
        addAndMakeVisible(panel);
    addAndMakeVisible(footer);

    // A cable may cross anything: a changed source repaints the whole window.
    for (auto* jack : inputJacks)
        jack->onSourceChanged = [this] { repaint(); };

    namespace P = ParameterIndex;
    for (auto* unit : modulatableKnobs)
    {
        makeEditable(*unit->knob, modTargetBaseIndex(unit->target), true);
        makeEditable(*unit->depthSlider, modDepthIndex(unit->target), true);
    }
    makeEditable(*filterSection.driveUnit.knob, P::drive, true);
    makeEditable(*outputSection.amplitudeUnit.knob, P::amplitude, true);
    makeEditable(*lfoMix.slider, P::lfosMix, true);
    for (int i = 0; i < 2; ++i)
    {
        // The rate display shows its value itself.
        auto& rate = lfoSections[static_cast<std::size_t>(i)]->rateControl;
        makeEditable(rate.getRateKnob(), lfoParameter(i, P::lfo1Rate), false);
        makeEditable(rate.getSyncedRateKnob(), lfoParameter(i, P::lfo1SyncedRate), false);
    }
    addChildComponent(readout);
    addChildComponent(entry);

    footer.refreshPresetName();
    auto& commands = footer.getCommands();
    commands.onShowModulationChanged = [this](bool show) { showModulation(show); };
    showModulation(commands.isShowingModulation());
    setSize(width, height);
}

void WindowContent::showModulation(bool show)
{
    showingModulation = show;
    if (show)
        startTimerHz(modulationFramesPerSecond);
    else
        stopTimer();
    refreshModulation();
}

void WindowContent::refreshModulation()
{
    for (auto* unit : modulatableKnobs)
    {
        auto& ring = unit->modulationRing;
        if (!showingModulation || unit->inputJack.getSource() == ModSource::none)
        {
            ring.setVisible(false);
            continue;
        }
        // The sweep runs from the knob's value towards the top of its range by the depth; the dot
        // is the value the sound used last (at the knob's value until there is one).
        auto* base = parameters.getParameter(parameterId(modTargetBaseIndex(unit->target)));
        auto* depth = parameters.getParameter(parameterId(modDepthIndex(unit->target)));
        const auto range = base->getNormalisableRange();
        const float from = range.convertFrom0to1(base->getValue());
        const float to =
            std::min(range.end, lowmancer::modulation::sweepEnd(unit->target, from,
                                                                depth->convertFrom0to1(depth->getValue()),
                                                                modulation.getResonanceScale()));
        const float reading = modulation.get(unit->target);
        const float now = std::isfinite(reading) ? juce::jlimit(range.start, range.end, reading) : from;
        ring.show(range.convertTo0to1(from), range.convertTo0to1(to), range.convertTo0to1(now));
        ring.setVisible(true);
    }
}

void WindowContent::makeEditable(tsl::TslKnob& control, int parameterIndex, bool withReadout)
{
    control.onContextMenu = [this, &control, parameterIndex](const juce::MouseEvent&)
    {
        buildControlMenu(control, parameterIndex)
            .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&control).withMinimumWidth(40));
    };
    control.onWheel = [this, parameterIndex] { history.noteWheelTurn(parameterIndex); };
    if (withReadout)
    {
        // A depth slider's readout names its target.
        const auto& info = parameterTable()[static_cast<std::size_t>(parameterIndex)];
        const bool isDepth = juce::String(info.id).endsWith("_Mod_Depth");
        readout.watch(control, isDepth ? juce::String(info.name) + ": " : juce::String());
    }
}

juce::PopupMenu WindowContent::buildControlMenu(tsl::TslKnob& control, int parameterIndex)
{
    juce::Component::SafePointer<WindowContent> self(this);
    juce::Component::SafePointer<tsl::TslKnob> knob(&control);
    juce::PopupMenu menu;
    menu.addItem(juce::String::fromUTF8("Type a value\xe2\x80\xa6"),
                 [self, knob, parameterIndex]
                 {
                     if (self != nullptr && knob != nullptr)
                         self->typeValue(*knob, parameterIndex);
                 });
    menu.addItem("Default",
                 [self, parameterIndex]
                 {
                     if (self != nullptr)
                         self->setToDefault(parameterIndex);
                 });

    // The host's items for this parameter (VST3 hosts that offer them) join the menu.
    auto* parameter = parameters.getParameter(parameterId(parameterIndex));
    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        if (auto* host = editor->getHostContext(); host != nullptr && parameter != nullptr)
            if (auto hostMenu = host->getContextMenuForParameter(parameter))
            {
                const auto items = hostMenu->getEquivalentPopupMenu();
                if (items.getNumItems() > 0)
                {
                    menu.addSeparator();
                    for (juce::PopupMenu::MenuItemIterator it(items); it.next();)
                        menu.addItem(it.getItem());
                }
            }
    return menu;
}

void WindowContent::typeValue(tsl::TslKnob& control, int parameterIndex)
{
    juce::Component::SafePointer<WindowContent> self(this);
    juce::Component::SafePointer<tsl::TslKnob> knob(&control);
    entry.open(control, control.getTextFromValue(control.getValue()),
               [self, knob, parameterIndex](const juce::String& typed)
               {
                   if (self != nullptr && knob != nullptr)
                       self->applyTypedValue(*knob, parameterIndex, typed);
               });
}

bool WindowContent::applyTypedValue(tsl::TslKnob& control, int parameterIndex, const juce::String& typed)
{
    const auto& info = parameterTable()[static_cast<std::size_t>(parameterIndex)];
    auto* parameter = parameters.getParameter(info.id);
    const auto value = valueFromTypedText(info, typed);
    if (!value.has_value() || parameter == nullptr)
    {
        readout.showMessage(control, "\"" + typed.trim() + "\" is not a value");
        return false;
    }
    {
        const EditHistory::ScopedAction action(history, EditHistory::actionNameOf(parameterIndex));
        writeParameter(*parameter, parameter->convertTo0to1(*value));
    }
    readout.showValueBriefly(control);
    return true;
}

void WindowContent::setToDefault(int parameterIndex)
{
    if (auto* parameter = parameters.getParameter(parameterId(parameterIndex)))
    {
        const EditHistory::ScopedAction action(history, EditHistory::actionNameOf(parameterIndex));
        writeParameter(*parameter, parameter->getDefaultValue());
    }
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
