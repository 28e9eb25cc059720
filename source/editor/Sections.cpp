#include "editor/Sections.h"

#include "core/LowmancerAudioProcessor.h"

namespace
{
using lowmancer::ModTarget;
namespace Id = lowmancer::ParameterId;

const ModuleColours colours;

int targetOf(ModTarget t)
{
    return static_cast<int>(t);
}
} // namespace

FilterSection::FilterSection(LowmancerAudioProcessor& processor)
    : cutoffUnit("CUT", colours.filter, targetOf(ModTarget::cutoff), processor, Id::cutoff)
    , resonanceUnit("RES", colours.filter, targetOf(ModTarget::resonance), processor, Id::resonance)
    , driveUnit("DRIVE", colours.filter, processor, Id::drive)
{
}

LoFiSection::LoFiSection(LowmancerAudioProcessor& processor)
    : rateUnit("RATE", colours.loFi, targetOf(ModTarget::rate), processor, Id::rate)
    , bitsUnit("BITS", colours.loFi, targetOf(ModTarget::bits), processor, Id::bits)
    , routingSelector(*processor.getParameterState().getParameter(Id::lofiRouting),
                      processor.getParameterState().getParameterRange(Id::lofiRouting))
{
}

OutputSection::OutputSection(LowmancerAudioProcessor& processor)
    : dryWetUnit("DRY/WET", colours.output, targetOf(ModTarget::dryWet), processor, Id::dryWetMix)
    , amplitudeUnit("AMP", colours.output, processor, Id::amplitude)
{
}

LFOMixControl::LFOMixControl(LowmancerAudioProcessor& processor)
    : slider(createKnob(colours.lfo))
    , attachment(std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(
          processor.getParameterState(), Id::lfosMix, *slider))
{
    slider->setSliderStyle(juce::Slider::LinearHorizontal);
    slider->setColour(juce::Slider::thumbColourId, juce::Colour(0xffccb51f));
}
