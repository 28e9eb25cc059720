#pragma once

#include "editor/KnobGroups.h"
#include "editor/LofiRoutingSelector.h"
#include "editor/ModuleColours.h"

class LowmancerAudioProcessor;

// The knob groups of the Filter, LoFi and Output panels and the LFO mix slider, as plain records
// whose parts the editor adds to itself.
struct FilterSection
{
    explicit FilterSection(LowmancerAudioProcessor& processor);

    ModulatableKnob cutoffUnit;
    ModulatableKnob resonanceUnit;
    PlainKnob driveUnit;
};

struct LoFiSection
{
    explicit LoFiSection(LowmancerAudioProcessor& processor);

    ModulatableKnob rateUnit;
    ModulatableKnob bitsUnit;
    LofiRoutingSelector routingSelector;
};

struct OutputSection
{
    explicit OutputSection(LowmancerAudioProcessor& processor);

    ModulatableKnob dryWetUnit;
    PlainKnob amplitudeUnit;
};

struct LFOMixControl
{
    explicit LFOMixControl(LowmancerAudioProcessor& processor);

    std::unique_ptr<tsl::TslKnob> slider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};
