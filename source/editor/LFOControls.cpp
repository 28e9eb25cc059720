#include "editor/LFOControls.h"

#include "core/LowmancerAudioProcessor.h"
#include "editor/KnobGroups.h"
#include "toolkit/Assets.h"

namespace
{
const juce::Colour lfoColour{0xffccb51f};

struct WaveIcon
{
    const char* data;
    int size;
};

const WaveIcon waveIcons[] = {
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
    auto icon = tsl::drawableFrom(waveIcons[i].data, waveIcons[i].size);
    if (icon != nullptr)
        icon->replaceColour(juce::Colours::white, colour);
    return icon;
}

juce::AudioProcessorParameter& parameterOf(LowmancerAudioProcessor& p, const juce::String& id)
{
    return *p.getParameterState().getParameter(id);
}

juce::String lfoId(int lfoIndex, const char* suffix)
{
    return "LFO_" + juce::String(lfoIndex + 1) + "_" + suffix;
}

// Nearest integer of a proportion of a size, computed in single precision.
int proportion(float k, int size)
{
    return juce::roundToInt(k * static_cast<float>(size));
}
} // namespace

// ---------------------------------------------------------------------------------------------

WaveformSelector::WaveformSelector(juce::AudioProcessorParameter& parameter,
                                   juce::NormalisableRange<float> range)
    : handle(parameter, std::move(range))
{
    for (int i = 0; i < 7; ++i)
        inactiveIcons.add(waveIcon(i, juce::Colour(0xff474747)).release());
    for (int i = 0; i < 7; ++i)
    {
        auto* area = clickAreas.add(new juce::TextButton());
        addAndMakeVisible(area);
        area->setAlpha(0.0f);
        area->addListener(this);
        // The lit icons are children, but only paint() draws them.
        if (auto* icon = activeIcons.add(waveIcon(i, lfoColour).release()))
            addChildComponent(icon);
    }
    refreshFromParameter();
    repaint();
}

WaveformSelector::~WaveformSelector()
{
    for (auto* area : clickAreas)
        area->removeListener(this);
}

void WaveformSelector::resized()
{
    // Seven areas of 14 % each: the last 2 % of the strip takes no click.
    const int w = getWidth(), h = getHeight();
    for (int i = 0; i < clickAreas.size(); ++i)
        clickAreas[i]->setBounds(proportion(0.14f * static_cast<float>(i), w), 0, proportion(0.14f, w), h);
}

juce::Rectangle<int> WaveformSelector::iconArea(int i) const
{
    const float x = i < 6 ? 0.02f + 0.14f * static_cast<float>(i) : 0.87f;
    const int w = getWidth(), h = getHeight();
    return {proportion(x, w), proportion(0.25f, h), proportion(0.1f, w), proportion(0.5f, h)};
}

void WaveformSelector::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour(juce::Colour(0x20ccb51f));
    g.fillRect(0, 0, w, h);
    for (int i = 0; i < inactiveIcons.size(); ++i)
        if (auto* icon = inactiveIcons[i])
            icon->drawWithin(g, iconArea(i).toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    g.setColour(lfoColour);
    g.fillRect(0, h - 1, w, 1);
    if (auto* icon = activeIcons[currentWave])
        icon->drawWithin(g, iconArea(currentWave).toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

void WaveformSelector::buttonClicked(juce::Button* button)
{
    const int i = clickAreas.indexOf(static_cast<juce::TextButton*>(button));
    if (i < 0)
        return;
    currentWave = i;
    handle.setIndex(currentWave);
    repaint();
}

void WaveformSelector::refreshFromParameter()
{
    const int wave = juce::jlimit(0, 6, handle.getIndex());
    if (wave == currentWave)
        return;
    currentWave = wave;
    repaint();
}

// ---------------------------------------------------------------------------------------------

LFOSyncIcon::LFOSyncIcon(juce::AudioProcessorParameter& parameter, juce::NormalisableRange<float> range)
    : handle(parameter, std::move(range))
    , offIcon(tsl::drawableFrom(BinaryData::clock_svg, BinaryData::clock_svgSize))
    , onIcon(tsl::drawableFrom(BinaryData::clock_svg, BinaryData::clock_svgSize))
{
    addAndMakeVisible(clickArea);
    clickArea.setAlpha(0.0f);
    clickArea.addListener(this);
    if (onIcon != nullptr)
        onIcon->replaceColour(juce::Colour(0xffbdbdbd), lfoColour);
    refreshFromParameter();
    repaint();
}

LFOSyncIcon::~LFOSyncIcon()
{
    clickArea.removeListener(this);
}

void LFOSyncIcon::resized()
{
    clickArea.setBounds(getLocalBounds());
}

void LFOSyncIcon::paint(juce::Graphics& g)
{
    if (const auto* icon = syncOn ? onIcon.get() : offIcon.get())
        icon->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void LFOSyncIcon::buttonClicked(juce::Button* button)
{
    if (button != &clickArea)
        return;
    syncOn = !syncOn;
    handle.setSwitch(syncOn);
    repaint();
}

void LFOSyncIcon::refreshFromParameter()
{
    const bool on = handle.getSwitch();
    if (on == syncOn)
        return;
    syncOn = on;
    repaint();
}

// ---------------------------------------------------------------------------------------------

LFORateControl::LFORateControl(juce::AudioProcessorValueTreeState& state, const juce::String& rateId,
                               const juce::String& syncedRateId, juce::Colour colour)
    : rateKnob(createKnob(colour))
    , syncedRateKnob(createKnob(colour))
    , valueLabel(std::make_unique<juce::Label>())
{
    valueLabel->setJustificationType(juce::Justification::centred);
    valueLabel->setEditable(false);
    valueLabel->setColour(juce::Label::textColourId, lfoColour);
    valueLabel->setColour(juce::Label::backgroundColourId, juce::Colour(0xff272727));
    valueLabel->setFont(juce::Font(12.0f, juce::Font::plain));

    using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    rateAttachment = std::make_unique<Attachment>(state, rateId, *rateKnob);
    syncedRateAttachment = std::make_unique<Attachment>(state, syncedRateId, *syncedRateKnob);
    rateParameter = state.getParameter(rateId);
    syncedRateParameter = state.getParameter(syncedRateId);

    // The knobs lie on the text, never drawn, only dragged.
    addAndMakeVisible(*valueLabel);
    addChildComponent(*rateKnob);
    addChildComponent(*syncedRateKnob);
    rateKnob->setAlpha(0.0f);
    syncedRateKnob->setAlpha(0.0f);
}

void LFORateControl::resized()
{
    for (auto* c :
         std::initializer_list<juce::Component*>{valueLabel.get(), rateKnob.get(), syncedRateKnob.get()})
        c->setBounds(getLocalBounds());
}

void LFORateControl::setSynced(bool synced)
{
    auto* shown = synced ? syncedRateParameter : rateParameter;
    valueLabel->setText(shown->getText(shown->getValue(), 512), juce::dontSendNotification);
    rateKnob->setVisible(!synced);
    syncedRateKnob->setVisible(synced);
}

// ---------------------------------------------------------------------------------------------

LFOSection::LFOSection(LowmancerAudioProcessor& processor, int lfoIndex)
    : waveformSelector(parameterOf(processor, lfoId(lfoIndex, "Wave")),
                       processor.getParameterState().getParameterRange(lfoId(lfoIndex, "Wave")))
    , syncIcon(parameterOf(processor, lfoId(lfoIndex, "Sync")),
               processor.getParameterState().getParameterRange(lfoId(lfoIndex, "Sync")))
    , rateControl(processor.getParameterState(), lfoId(lfoIndex, "Rate"), lfoId(lfoIndex, "Synced_Rate"),
                  lfoColour)
{
}

void LFOSection::place(juce::Rectangle<int> body)
{
    auto top = body.removeFromTop(body.getHeight() / 2);
    const auto left = top.removeFromLeft(top.getWidth() / 2);
    syncIcon.setBounds(left.withSizeKeepingCentre(20, 20));
    rateControl.setBounds(top.withSizeKeepingCentre(60, 20));
    waveformSelector.setBounds(body.reduced(10));
}
