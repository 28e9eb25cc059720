#pragma once

#include "core/Enumerations.h"
#include "editor/DistortionRoutingSelector.h"
#include "editor/FilterTypeSelector.h"
#include "editor/Footer.h"
#include "editor/LFOControls.h"
#include "editor/ModuleBackground.h"
#include "editor/ModuleColours.h"
#include "editor/PatchPoints.h"
#include "editor/Sections.h"
#include "toolkit/TslBipolarLook.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class LowmancerAudioProcessor;

// The plug-in window: six module panels, the knob groups, patch jacks and cables, the LFO
// controls, the selectors and the footer, in a fixed 640 x 400. Members are built in declaration
// order, which is also the stacking order of the children.
class LowmancerAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::Timer,
                                      public juce::DragAndDropContainer
{
public:
    explicit LowmancerAudioProcessorEditor(LowmancerAudioProcessor& processor);
    ~LowmancerAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The parts, for those who drive the window from outside (tests, tools).
    const juce::OwnedArray<ModuleBackground>& getModuleBackgrounds() const noexcept
    {
        return moduleBackgrounds;
    }
    FilterSection& getFilterSection() noexcept { return filterSection; }
    LoFiSection& getLoFiSection() noexcept { return loFiSection; }
    OutputSection& getOutputSection() noexcept { return outputSection; }
    FilterTypeSelector& getFilterTypeSelector() noexcept { return filterTypeSelector; }
    DistortionRoutingSelector& getDistortionRoutingSelector() noexcept { return distortionRoutingSelector; }
    LFOSection& getLfoSection(int index) noexcept { return *lfoSections[index]; }
    LFOMixControl& getLfoMix() noexcept { return lfoMix; }
    Footer& getFooter() noexcept { return footer; }
    OutputPatchPoint& getOutputJack(int index) noexcept { return *outputJacks[index]; }
    InputPatchPoint& getInputJack(int target) noexcept
    {
        return *inputJacks[static_cast<std::size_t>(target)];
    }
    const juce::DropShadowEffect& getKnobShadow() const noexcept { return knobShadow; }
    tsl::TslLook& getLook() noexcept { return look; }
    tsl::TslBipolarLook& getBipolarLook() noexcept { return bipolarLook; }

    // The cables as drawn: from each routed target's source jack to its input jack.
    struct Cable
    {
        int target;
        juce::Point<int> from, to;
    };
    std::vector<Cable> cables() const;

private:
    void addUnit(ModulatableKnob& unit);
    void addUnit(PlainKnob& unit);

    LowmancerAudioProcessor& processor;
    tsl::TslLook look;
    tsl::TslBipolarLook bipolarLook;
    juce::DropShadowEffect knobShadow;
    ModuleColours colours;
    std::array<InputPatchPoint*, lowmancer::numModTargets> inputJacks{};
    juce::OwnedArray<OutputPatchPoint> outputJacks;
    std::array<float, lowmancer::numModTargets> lastModSourceValues{};

    juce::OwnedArray<ModuleBackground> moduleBackgrounds;
    FilterSection filterSection;
    FilterTypeSelector filterTypeSelector;
    DistortionRoutingSelector distortionRoutingSelector;
    LoFiSection loFiSection;
    OutputSection outputSection;
    juce::OwnedArray<LFOSection> lfoSections;
    LFOMixControl lfoMix;
    Footer footer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LowmancerAudioProcessorEditor)
};
