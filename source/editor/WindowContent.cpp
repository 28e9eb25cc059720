#include "editor/WindowContent.h"

#include "model/Modulation.h"

namespace lowmancer
{

WindowContent::WindowContent(const EditorContext& context)
    : parameters(context.presets.getParameters())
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
    , modulationDisplay(parameters, context.modulation, modulatableKnobs)
    , editing(parameters, context.history, readout, entry)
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
        editing.makeEditable(*unit->knob, modTargetBaseIndex(unit->target), true);
        editing.makeEditable(*unit->depthSlider, modDepthIndex(unit->target), true);
    }
    editing.makeEditable(*filterSection.driveUnit.knob, P::drive, true);
    editing.makeEditable(*outputSection.amplitudeUnit.knob, P::amplitude, true);
    editing.makeEditable(*lfoMix.slider, P::lfosMix, true);
    for (int i = 0; i < 2; ++i)
    {
        // The rate display shows its value itself.
        auto& rate = lfoSections[static_cast<std::size_t>(i)]->rateControl;
        editing.makeEditable(rate.getRateKnob(), lfoParameter(i, P::lfo1Rate), false);
        editing.makeEditable(rate.getSyncedRateKnob(), lfoParameter(i, P::lfo1SyncedRate), false);
    }
    addChildComponent(readout);
    addChildComponent(entry);

    giveHints(context.presets);
    // Clicks anywhere in the window end keyboard use (see mouseDown).
    addMouseListener(this, true);
    juce::Desktop::getInstance().addFocusChangeListener(this);
    footer.refreshPresetName();
    auto& commands = footer.getCommands();
    commands.onShowModulationChanged = [this](bool show) { modulationDisplay.show(show); };
    modulationDisplay.show(commands.isShowingModulation());
    setSize(width, height);
}

WindowContent::~WindowContent()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    removeMouseListener(this);
}

bool WindowContent::keyPressed(const juce::KeyPress&)
{
    // Every key reaches here unless a control used it (the window passes on those it has itself);
    // Tab then moves the keyboard on.
    if (!keyboardInUse)
    {
        keyboardInUse = true;
        repaint();
    }
    return false;
}

void WindowContent::globalFocusChanged(juce::Component*)
{
    repaint();
}

void WindowContent::mouseDown(const juce::MouseEvent& e)
{
    // A click into the typing field (or the text inside it) is typing.
    if (e.eventComponent == &entry || entry.isParentOf(e.eventComponent))
        return;
    // The pointer takes over: the mark goes, and the keyboard comes to the window, from a control
    // of its own or from wherever it was (a click is the user turning to this window), so that
    // shortcuts such as Ctrl+Z work right after a drag.
    keyboardInUse = false;
    repaint();
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (p->getWantsKeyboardFocus())
        {
            if (!p->hasKeyboardFocus(false))
                p->grabKeyboardFocus();

            break;
        }
}

std::optional<juce::Rectangle<int>> WindowContent::focusMarkArea() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (!keyboardInUse || focused == nullptr || focused == &entry || !isParentOf(focused) ||
        !focused->isShowing())
        return std::nullopt;
    return getLocalArea(focused, focused->getLocalBounds()).expanded(2);
}

void WindowContent::paint(juce::Graphics& g)
{
    // The panels leave a pixel free on each side, where this black shows as the lines between
    // them.
    g.fillAll(juce::Colour(0xff000000));
}

void WindowContent::resized()
{
    // Three panels above (Filter half the width, LoFi and Output a quarter each) on five ninths of
    // the height; three below (LFO 1, LFO MIX, LFO 2 in thirds) on three fifths of the rest; the
    // footer in what remains.
    auto bounds = getLocalBounds();
    // Dividing first gives whole steps: at 640 x 400 the top row is 400 / 9 * 5 = 220 high, and
    // the widths are 320, 160 and 160 before the margins.
    auto top = bounds.removeFromTop(bounds.getHeight() / 9 * 5);
    filterSection.setBounds(top.removeFromLeft(top.getWidth() / 4 * 2).reduced(panelMargin));
    loFiSection.setBounds(top.removeFromLeft(top.getWidth() / 2).reduced(panelMargin));
    outputSection.setBounds(top.reduced(panelMargin));

    // Of the 180 left, 180 / 5 * 3 = 108 go to this row. The thirds are 213, 213 and 214, as the
    // last panel takes the remainder.
    auto bottom = bounds.removeFromTop(bounds.getHeight() / 5 * 3);
    lfoSections[0]->setBounds(bottom.removeFromLeft(bottom.getWidth() / 3).reduced(panelMargin));
    lfoMix.setBounds(bottom.removeFromLeft(bottom.getWidth() / 2).reduced(panelMargin));
    lfoSections[1]->setBounds(bottom.reduced(panelMargin));

    // At full size 72 remain; two pixels off each side and two more off the top leave a height of
    // 66.
    footer.setBounds(bounds.reduced(footerMargin).withTrimmedTop(footerMargin));
}

std::vector<PatchCable> WindowContent::cables() const
{
    return cablesBetween(*this, inputJacks, outputJacks);
}

void WindowContent::paintOverChildren(juce::Graphics& g)
{
    drawCables(g, cables(), moduleColours.cable);
    if (const auto area = focusMarkArea())
    {
        g.setColour(juce::Colour(0xffbdbdbd));
        g.drawRoundedRectangle(area->toFloat(), 3.0f, 1.5f);
    }
}

} // namespace lowmancer
