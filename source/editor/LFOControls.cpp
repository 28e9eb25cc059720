/*
 * Shows and edits an LFO's waveform, tempo sync and rate. The waveform strip and the sync icon are
 * choice controls: they draw themselves from getIndex() and differ in their icons and click areas.
 * The rate control is a plain component that lays two transparent knobs, one for the free and one
 * for the synced rate, over a text label. It reads the sync parameter once when built; after that
 * setSynced() has to be called to switch it between the two rates.
 */
#include "editor/LFOControls.h"

#include "editor/KnobGroups.h"
#include "editor/ModuleColours.h"
#include "toolkit/Assets.h"

namespace lowmancer
{

namespace
{
const juce::Colour lfoColour = moduleColours.lfo;

struct WaveIcon
{
    const char* data;
    int size;
};

// The order is that of the waveform parameter's choices, because getIndex() picks the icon by
// position. Moving an entry here changes which icon stands for which waveform.
const WaveIcon waveIcons[numLfoWaveforms] = {
    {BinaryData::lfo_sine_svg, BinaryData::lfo_sine_svgSize},
    {BinaryData::lfo_square_svg, BinaryData::lfo_square_svgSize},
    {BinaryData::lfo_saw_up_svg, BinaryData::lfo_saw_up_svgSize},
    {BinaryData::lfo_saw_down_svg, BinaryData::lfo_saw_down_svgSize},
    {BinaryData::lfo_tri_svg, BinaryData::lfo_tri_svgSize},
    {BinaryData::lfo_rnd_svg, BinaryData::lfo_rnd_svgSize},
    {BinaryData::lfo_smooth_rnd_svg, BinaryData::lfo_smooth_rnd_svgSize},
};

std::unique_ptr<juce::Drawable> waveIcon(int i, juce::Colour colour)
{
    // replaceColour() changes the drawable itself, so each colour needs a drawable of its own;
    // only the white parts of the picture are recoloured.
    auto icon = tsl::drawableFrom(waveIcons[i].data, waveIcons[i].size);
    if (icon != nullptr)
        icon->replaceColour(juce::Colours::white, colour);
    return icon;
}

// Nearest integer of a proportion of a size, computed in single precision.
int proportion(float k, int size)
{
    return juce::roundToInt(k * static_cast<float>(size));
}
} // namespace

// ---------------------------------------------------------------------------------------------

WaveformSelector::WaveformSelector(juce::AudioProcessorValueTreeState& state, int lfoIndex)
    : ChoiceControl(state, lfoParameter(lfoIndex, ParameterIndex::lfo1Wave), Click::areas)
{
    for (int i = 0; i < numLfoWaveforms; ++i)
    {
        // The arrays take ownership. An icon that failed to load is still added, as null, so that
        // the later ones keep their index; paint() skips it.
        inactiveIcons.add(waveIcon(i, juce::Colour(0xff474747)).release());
        activeIcons.add(waveIcon(i, lfoColour).release());
    }
    addClickAreas(numLfoWaveforms);
}

void WaveformSelector::resized()
{
    // Seven areas of 14 % each: the last 2 % of the strip takes no click.
    const int w = getWidth(), h = getHeight();
    // The click areas are wider than the icons: in a strip 200 wide, area 1 runs from 28 to 56 and
    // its icon from 32 to 52.
    for (int i = 0; i < clickAreas.size(); ++i)
        clickAreas[i]->setBounds(proportion(0.14f * static_cast<float>(i), w), 0, proportion(0.14f, w), h);
}

juce::Rectangle<int> WaveformSelector::iconArea(int i) const
{
    // Icons are 10 % wide and start 2 % into their 14 % click area. The last one is set at 87 %
    // where the formula would give 86 %, so at a width of 200 it starts at 174 and not 172.
    const float x = i < 6 ? 0.02f + 0.14f * static_cast<float>(i) : 0.87f;
    const int w = getWidth(), h = getHeight();
    return {proportion(x, w), proportion(0.25f, h), proportion(0.1f, w), proportion(0.5f, h)};
}

void WaveformSelector::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The cast picks the overload that takes alpha as 0 to 255, here 32 of 255; a plain int would
    // be ambiguous with the one that takes a float from 0 to 1.
    g.setColour(lfoColour.withAlpha(static_cast<juce::uint8>(0x20)));
    g.fillRect(0, 0, w, h);
    for (int i = 0; i < inactiveIcons.size(); ++i)
        if (auto* icon = inactiveIcons[i])
            icon->drawWithin(g, iconArea(i).toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    g.setColour(lfoColour);
    g.fillRect(0, h - 1, w, 1);
    // Drawn last and in the same area, so the lit icon covers the grey one. An index outside the
    // array gives null and draws nothing.
    if (auto* icon = activeIcons[getIndex()])
        icon->drawWithin(g, iconArea(getIndex()).toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

// ---------------------------------------------------------------------------------------------

LFOSyncIcon::LFOSyncIcon(juce::AudioProcessorValueTreeState& state, int lfoIndex)
    : ChoiceControl(state, lfoParameter(lfoIndex, ParameterIndex::lfo1Sync), Click::areas)
    , offIcon(tsl::drawableFrom(BinaryData::clock_svg, BinaryData::clock_svgSize))
    , onIcon(tsl::drawableFrom(BinaryData::clock_svg, BinaryData::clock_svgSize))
{
    addClickAreas(1);
    // Both icons come from the same picture; only this one has its grey replaced, which is why two
    // are kept.
    if (onIcon != nullptr)
        onIcon->replaceColour(juce::Colour(0xffbdbdbd), lfoColour);
}

void LFOSyncIcon::paint(juce::Graphics& g)
{
    if (const auto* icon = isSynced() ? onIcon.get() : offIcon.get())
        icon->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

// ---------------------------------------------------------------------------------------------

LFORateControl::LFORateControl(juce::AudioProcessorValueTreeState& state, int lfoIndex, juce::Colour colour)
    : rateKnob(createKnob(colour))
    , syncedRateKnob(createKnob(colour))
    , valueLabel(std::make_unique<juce::Label>())
{
    valueLabel->setJustificationType(juce::Justification::centred);
    valueLabel->setEditable(false);
    valueLabel->setColour(juce::Label::textColourId, lfoColour);
    valueLabel->setColour(juce::Label::backgroundColourId, juce::Colour(0xff272727));
    valueLabel->setFont(juce::Font(12.0f, juce::Font::plain));

    const int rate = lfoParameter(lfoIndex, ParameterIndex::lfo1Rate);
    const int syncedRate = lfoParameter(lfoIndex, ParameterIndex::lfo1SyncedRate);
    // The order counts: creating an attachment sets its knob's value, and showValue() reads
    // through the two parameter pointers. The callbacks are therefore set only once both pointers
    // are.
    rateAttachment = attachSlider(state, rate, *rateKnob);
    syncedRateAttachment = attachSlider(state, syncedRate, *syncedRateKnob);
    rateParameter = state.getParameter(parameterId(rate));
    syncedRateParameter = state.getParameter(parameterId(syncedRate));
    // The text follows whichever rate is in use, however it changes.
    rateKnob->onValueChange = [this] { showValue(); };
    syncedRateKnob->onValueChange = [this] { showValue(); };

    // The knobs lie on the text, never drawn, only dragged.
    addAndMakeVisible(*valueLabel);
    // Added after the label so that they lie above it and receive the drag. They start hidden
    // until setSynced() below shows one of them.
    addChildComponent(*rateKnob);
    addChildComponent(*syncedRateKnob);
    // Zero alpha stops the drawing but not the mouse; a knob hidden with setVisible(false) could
    // not be dragged.
    rateKnob->setAlpha(0.0f);
    syncedRateKnob->setAlpha(0.0f);
    setSynced(state.getParameter(parameterId(lfoParameter(lfoIndex, ParameterIndex::lfo1Sync)))->getValue() >
              0.5f);
}

void LFORateControl::resized()
{
    for (auto* c :
         std::initializer_list<juce::Component*>{valueLabel.get(), rateKnob.get(), syncedRateKnob.get()})
        c->setBounds(getLocalBounds());
}

void LFORateControl::setSynced(bool isSynced)
{
    // Set before showValue(), which uses it to choose the parameter. The knobs share the same
    // bounds, so exactly one may be visible, or a drag could reach the wrong rate.
    synced = isSynced;
    showValue();
    rateKnob->setVisible(!synced);
    syncedRateKnob->setVisible(synced);
}

void LFORateControl::showValue()
{
    auto* shown = synced ? syncedRateParameter : rateParameter;
    // getText() expects the normalised value from 0 to 1, which getValue() returns, not the knob's
    // value in the parameter's range; 512 is the longest text accepted.
    valueLabel->setText(shown->getText(shown->getValue(), 512), juce::dontSendNotification);
}

} // namespace lowmancer
