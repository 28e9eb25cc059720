#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class LowmancerAudioProcessor;

// The plug-in window, 640 x 400.
class LowmancerAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit LowmancerAudioProcessorEditor(LowmancerAudioProcessor& processor);
    ~LowmancerAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;

private:
    LowmancerAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LowmancerAudioProcessorEditor)
};
