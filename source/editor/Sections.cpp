/*
 * Builds the window's panels and places their controls. Each constructor binds its controls to the
 * shared parameter state and adds them to the panel, later ones in front; the base class calls
 * layOutControls() on every resize. The layouts cut pieces off a copy of the body, and each cut
 * shrinks that rectangle in place, so the order of the cuts decides which control gets which area.
 * The knob shadow and the bipolar look are borrowed through PanelContext and have to outlive the
 * panels.
 */
#include "editor/Sections.h"

#include "editor/ModuleColours.h"

namespace lowmancer
{

namespace
{
constexpr int jackBoxWidth = 30;

void addShadow(juce::DropShadowEffect& shadow, std::initializer_list<tsl::TslKnob*> knobs)
{
    // Every knob points to the same effect object; a component neither copies nor owns its effect.
    for (auto* knob : knobs)
        knob->setComponentEffect(&shadow);
}
} // namespace

juce::Rectangle<int> outputJackBounds(juce::Rectangle<int> panel)
{
    const int size = ModulatableKnob::jackSize;
    // The box is as high as the header: for a panel 200 wide at the origin it spans x 170 to 200
    // and y 0 to 26, and the jack is centred in it.
    return juce::Rectangle<int>(panel.getRight() - jackBoxWidth, panel.getY(), jackBoxWidth,
                                ModuleBackground::headerHeight)
        .withSizeKeepingCentre(size, size);
}

// ---------------------------------------------------------------------------------------------

FilterSection::FilterSection(const PanelContext& context)
    : ModuleBackground("Filter", moduleColours.filter)
    , cutoffUnit("CUT", moduleColours.filter, ModTarget::cutoff, context.state)
    , resonanceUnit("RES", moduleColours.filter, ModTarget::resonance, context.state)
    , driveUnit("DRIVE", moduleColours.filter, context.state, ParameterIndex::drive)
    , filterTypeSelector(context.state)
    , distortionRoutingSelector(context.state)
{
    cutoffUnit.addTo(*this);
    resonanceUnit.addTo(*this);
    driveUnit.addTo(*this);
    addAndMakeVisible(filterTypeSelector);
    // Added last to stay in front, since it is placed across the border between the drive and
    // filter type areas.
    addAndMakeVisible(distortionRoutingSelector);
    addShadow(context.knobShadow, {cutoffUnit.knob.get(), resonanceUnit.knob.get(), driveUnit.knob.get()});
}

void FilterSection::layOutControls()
{
    auto area = body();
    // `area` keeps the rest, so an odd height gives the spare pixel to the lower row: 201 splits
    // into 100 and 101.
    auto upper = area.removeFromTop(area.getHeight() / 2);
    auto lower = area;
    cutoffUnit.place(upper.removeFromLeft(upper.getWidth() / 2));
    resonanceUnit.place(upper);
    driveUnit.place(lower.removeFromLeft(lower.getWidth() / 2));
    filterTypeSelector.setBounds(lower.withSizeKeepingCentre(typeWidth, typeHeight));

    // The routing arrows sit halfway between the drive knob and the filter type.
    const int a = driveUnit.knob->getBounds().getCentreX();
    const int b = filterTypeSelector.getBounds().getCentreX();
    // Uses the bounds of the knob and the type selector, so both must be placed before this.
    // Centres at 50 and 150 put the arrows at 100.
    const juce::Point<int> centre(a + (b - a) / 2, filterTypeSelector.getBounds().getCentreY());
    distortionRoutingSelector.setBounds(juce::Rectangle<int>(routingWidth, routingHeight).withCentre(centre));
}

// ---------------------------------------------------------------------------------------------

LoFiSection::LoFiSection(const PanelContext& context)
    : ModuleBackground("LoFi", moduleColours.loFi)
    , rateUnit("RATE", moduleColours.loFi, ModTarget::rate, context.state)
    , bitsUnit("BITS", moduleColours.loFi, ModTarget::bits, context.state)
    , routingSelector(context.state)
{
    rateUnit.addTo(*this);
    bitsUnit.addTo(*this);
    addAndMakeVisible(routingSelector);
    addShadow(context.knobShadow, {rateUnit.knob.get(), bitsUnit.knob.get()});
}

void LoFiSection::layOutControls()
{
    auto area = body();
    rateUnit.place(area.removeFromTop(area.getHeight() / 2));
    bitsUnit.place(area);
    // Starts again from body() because `area` has been cut up. In a panel 100 wide the square's
    // left edge is at 100 - 6 - 32 = 62 and its top at 26 + 6 = 32, over the rate knob's area.
    const auto corner = body().reduced(routingInset);
    routingSelector.setBounds(corner.getRight() - routingSize, corner.getY(), routingSize, routingSize);
}

// ---------------------------------------------------------------------------------------------

OutputSection::OutputSection(const PanelContext& context)
    : ModuleBackground("Output", moduleColours.output)
    , dryWetUnit("DRY/WET", moduleColours.output, ModTarget::dryWet, context.state)
    , amplitudeUnit("AMP", moduleColours.output, context.state, ParameterIndex::amplitude)
{
    dryWetUnit.addTo(*this);
    // Set on the knob itself, so it takes precedence over the look inherited from the parent
    // components.
    dryWetUnit.knob->setLookAndFeel(&context.bipolarLook);
    amplitudeUnit.addTo(*this);
    addShadow(context.knobShadow, {amplitudeUnit.knob.get(), dryWetUnit.knob.get()});
}

void OutputSection::layOutControls()
{
    auto area = body();
    amplitudeUnit.place(area.removeFromTop(area.getHeight() / 2));
    dryWetUnit.place(area);
}

// ---------------------------------------------------------------------------------------------

LFOSection::LFOSection(const PanelContext& context, int lfoIndex)
    : ModuleBackground(lfoIndex == 0 ? "LFO 1" : "LFO 2", moduleColours.lfo)
    , waveformSelector(context.state, lfoIndex)
    , syncIcon(context.state, lfoIndex)
    , rateControl(context.state, lfoIndex, moduleColours.lfo)
    , outputJack(lfoIndex == 0 ? ModSource::lfo1 : ModSource::lfo2)
{
    // The title and the jack treat any index but 0 as LFO 2, while the controls receive the index
    // unchanged, so only 0 and 1 give a consistent panel.
    addAndMakeVisible(waveformSelector);
    addAndMakeVisible(syncIcon);
    addAndMakeVisible(rateControl);
    addAndMakeVisible(outputJack);
    // Ignores the callback's argument and asks the icon for its state, so the rate control follows
    // isSynced().
    syncIcon.onChange = [this](int) { rateControl.setSynced(syncIcon.isSynced()); };
}

void LFOSection::layOutControls()
{
    // Takes the full bounds, not body(), because the jack sits in the header.
    outputJack.setBounds(outputJackBounds(getLocalBounds()));
    auto area = body();
    auto top = area.removeFromTop(area.getHeight() / 2);
    // Leaves the right half in `top`, which the rate control uses below.
    const auto left = top.removeFromLeft(top.getWidth() / 2);
    syncIcon.setBounds(left.withSizeKeepingCentre(syncSize, syncSize));
    rateControl.setBounds(top.withSizeKeepingCentre(rateWidth, rateHeight));
    waveformSelector.setBounds(area.reduced(waveformInset));
}

// ---------------------------------------------------------------------------------------------

LFOMixControl::LFOMixControl(const PanelContext& context)
    : ModuleBackground("LFO MIX", moduleColours.lfo)
    , slider(createKnob(moduleColours.lfo))
    , attachment(attachSlider(context.state, ParameterIndex::lfosMix, *slider))
    , outputJack(ModSource::lfoMix)
{
    // The attachment is declared after the slider and so is destroyed first, as it must detach
    // from a slider that still exists.
    slider->setSliderStyle(juce::Slider::LinearHorizontal);
    slider->setColour(juce::Slider::thumbColourId, moduleColours.lfo);
    slider->setLookAndFeel(&context.bipolarLook);
    addAndMakeVisible(*slider);
    addAndMakeVisible(outputJack);
}

void LFOMixControl::layOutControls()
{
    outputJack.setBounds(outputJackBounds(getLocalBounds()));
    const auto area = body();
    // Leaves 15 px free on each side: a panel 180 wide gets a slider of 150.
    slider->setBounds(area.withSizeKeepingCentre(area.getWidth() - 2 * sliderMargin, sliderHeight));
}

} // namespace lowmancer
