#pragma once

#include "editor/DistortionRoutingSelector.h"
#include "editor/FilterTypeSelector.h"
#include "editor/KnobGroups.h"
#include "editor/LFOControls.h"
#include "editor/LofiRoutingSelector.h"
#include "editor/ModuleBackground.h"

namespace lowmancer
{

// The six panels of the window. Each owns its controls, adds them to itself in stacking order
// and lays them out in its own coordinates.

// What the panels share: the parameters and the editor's looks.
struct PanelContext
{
    juce::AudioProcessorValueTreeState& state;
    juce::DropShadowEffect& knobShadow;
    juce::LookAndFeel& bipolarLook;
};

// Cutoff and resonance above; drive, the drive routing and the filter type below.
class FilterSection : public ModuleBackground
{
public:
    static constexpr int typeWidth = 80, typeHeight = 40;
    static constexpr int routingWidth = 38, routingHeight = 16;

    explicit FilterSection(const PanelContext& context);

    ModulatableKnob cutoffUnit;
    ModulatableKnob resonanceUnit;
    PlainKnob driveUnit;
    FilterTypeSelector filterTypeSelector;
    DistortionRoutingSelector distortionRoutingSelector;

private:
    void layOutControls() override;
};

// Rate above bits, the routing in the top-right corner.
class LoFiSection : public ModuleBackground
{
public:
    static constexpr int routingInset = 6, routingSize = 32;

    explicit LoFiSection(const PanelContext& context);

    ModulatableKnob rateUnit;
    ModulatableKnob bitsUnit;
    LofiRoutingSelector routingSelector;

private:
    void layOutControls() override;
};

// Amplitude above dry/wet.
class OutputSection : public ModuleBackground
{
public:
    explicit OutputSection(const PanelContext& context);

    ModulatableKnob dryWetUnit;
    PlainKnob amplitudeUnit;

private:
    void layOutControls() override;
};

// An LFO panel's or the mix panel's output jack, centred in the header's top-right corner.
juce::Rectangle<int> outputJackBounds(juce::Rectangle<int> panel);

// One LFO (index 0 for LFO 1, 1 for LFO 2): sync switch and rate above, waveforms below.
class LFOSection : public ModuleBackground
{
public:
    static constexpr int syncSize = 20;
    static constexpr int rateWidth = 60, rateHeight = 20;
    static constexpr int waveformInset = 10;

    LFOSection(const PanelContext& context, int lfoIndex);

    WaveformSelector waveformSelector;
    LFOSyncIcon syncIcon;
    LFORateControl rateControl;
    OutputPatchPoint outputJack;

private:
    void layOutControls() override;
};

// The mix of the two LFOs: a bipolar slider across the panel.
class LFOMixControl : public ModuleBackground
{
public:
    static constexpr int sliderMargin = 15, sliderHeight = 20;

    explicit LFOMixControl(const PanelContext& context);

    std::unique_ptr<tsl::TslKnob> slider;
    std::unique_ptr<PolledSliderAttachment> attachment;
    OutputPatchPoint outputJack;

private:
    void layOutControls() override;
};

} // namespace lowmancer
