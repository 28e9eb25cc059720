#include "editor/LowmancerAudioProcessorEditor.h"

#include "core/LowmancerAudioProcessor.h"

LowmancerAudioProcessorEditor::LowmancerAudioProcessorEditor(LowmancerAudioProcessor& p)
    : AudioProcessorEditor(p)
    , processor(p)
{
    setSize(640, 400);
}

LowmancerAudioProcessorEditor::~LowmancerAudioProcessorEditor() = default;

void LowmancerAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::black);
}
