#pragma once

#include "editor/ChoiceControl.h"
#include "editor/PolledAttachments.h"
#include "toolkit/TslKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

// Seven waveform icons in a strip; a click on one selects it, the selected one is lit.
class WaveformSelector : public ChoiceControl
{
public:
    WaveformSelector(juce::AudioProcessorValueTreeState& state, int lfoIndex);

    void paint(juce::Graphics& g) override;
    void resized() override;

    int getCurrentWave() const noexcept { return getIndex(); }
    // Where icon i is drawn, for a selector of this size.
    juce::Rectangle<int> iconArea(int i) const;

private:
    juce::OwnedArray<juce::Drawable> activeIcons;
    juce::OwnedArray<juce::Drawable> inactiveIcons;
};

// The tempo-sync switch: a clock, grey when off and yellow when on.
class LFOSyncIcon : public ChoiceControl
{
public:
    LFOSyncIcon(juce::AudioProcessorValueTreeState& state, int lfoIndex);

    void paint(juce::Graphics& g) override;

    bool isSynced() const noexcept { return getIndex() == 1; }
    juce::Button& getClickArea() noexcept { return ChoiceControl::getClickArea(0); }

private:
    std::unique_ptr<juce::Drawable> offIcon, onIcon;
};

// The LFO's rate as text; dragging over it moves the free rate, or the synced note value while
// sync is on, through two invisible knobs lying on the text.
class LFORateControl : public juce::Component
{
public:
    LFORateControl(juce::AudioProcessorValueTreeState& state, int lfoIndex, juce::Colour colour);

    void resized() override;
    void setSynced(bool synced);

    const juce::Label& getValueLabel() const noexcept { return *valueLabel; }
    tsl::TslKnob& getRateKnob() noexcept { return *rateKnob; }
    tsl::TslKnob& getSyncedRateKnob() noexcept { return *syncedRateKnob; }

private:
    void showValue();

    bool synced = false;
    std::unique_ptr<tsl::TslKnob> rateKnob;
    std::unique_ptr<tsl::TslKnob> syncedRateKnob;
    std::unique_ptr<juce::Label> valueLabel;
    std::unique_ptr<PolledSliderAttachment> rateAttachment, syncedRateAttachment;
    juce::AudioProcessorParameter* rateParameter;
    juce::AudioProcessorParameter* syncedRateParameter;
};

} // namespace lowmancer
