#pragma once

#include "editor/ParameterHandle.h"
#include "toolkit/TslKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

class LowmancerAudioProcessor;

// Seven waveform icons in a strip; a click on one selects it, the selected one is lit.
class WaveformSelector : public juce::Component, public juce::Button::Listener
{
public:
    WaveformSelector(juce::AudioProcessorParameter& parameter, juce::NormalisableRange<float> range);
    ~WaveformSelector() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    void refreshFromParameter();
    int getCurrentWave() const noexcept { return currentWave; }
    juce::Button& getClickArea(int i) { return *clickAreas[i]; }
    // Where icon i is drawn, for a selector of this size.
    juce::Rectangle<int> iconArea(int i) const;

private:
    int currentWave = 0;
    ParameterHandle handle;
    juce::OwnedArray<juce::TextButton> clickAreas;
    juce::OwnedArray<juce::Drawable> activeIcons;
    juce::OwnedArray<juce::Drawable> inactiveIcons;
};

// The tempo-sync switch: a clock, grey when off and yellow when on.
class LFOSyncIcon : public juce::Component, public juce::Button::Listener
{
public:
    LFOSyncIcon(juce::AudioProcessorParameter& parameter, juce::NormalisableRange<float> range);
    ~LFOSyncIcon() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    void refreshFromParameter();
    bool isSynced() const noexcept { return syncOn; }
    juce::Button& getClickArea() noexcept { return clickArea; }

private:
    ParameterHandle handle;
    bool syncOn = false;
    juce::TextButton clickArea;
    std::unique_ptr<juce::Drawable> offIcon, onIcon;
};

// The LFO's rate as text; dragging over it moves the free rate, or the synced note value while
// sync is on, through two invisible knobs lying on the text.
class LFORateControl : public juce::Component
{
public:
    LFORateControl(juce::AudioProcessorValueTreeState& state, const juce::String& rateId,
                   const juce::String& syncedRateId, juce::Colour colour);

    void resized() override;
    void setSynced(bool synced);

    const juce::Label& getValueLabel() const noexcept { return *valueLabel; }
    tsl::TslKnob& getRateKnob() noexcept { return *rateKnob; }
    tsl::TslKnob& getSyncedRateKnob() noexcept { return *syncedRateKnob; }

private:
    std::unique_ptr<tsl::TslKnob> rateKnob;
    std::unique_ptr<tsl::TslKnob> syncedRateKnob;
    std::unique_ptr<juce::Label> valueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> rateAttachment,
        syncedRateAttachment;
    juce::AudioProcessorParameter* rateParameter;
    juce::AudioProcessorParameter* syncedRateParameter;
};

// The three controls of one LFO panel (index 0 for LFO 1, 1 for LFO 2). The editor adds them to
// itself and places them in the panel's body with place().
struct LFOSection
{
    LFOSection(LowmancerAudioProcessor& processor, int lfoIndex);

    void place(juce::Rectangle<int> body);

    WaveformSelector waveformSelector;
    LFOSyncIcon syncIcon;
    LFORateControl rateControl;
};
