#pragma once

#include "editor/ControlEditing.h"
#include "editor/EditorContext.h"
#include "editor/Footer.h"
#include "editor/ModulationDisplay.h"
#include "editor/ModuleColours.h"
#include "editor/PatchCables.h"
#include "editor/Sections.h"
#include "editor/ValueEntry.h"
#include "editor/ValueReadout.h"
#include "toolkit/TslBipolarLook.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>

namespace lowmancer
{

// Everything the plug-in window shows, laid out on 640 x 400: six module panels above the footer,
// and the cables drawn over everything. The panels own and lay out their controls; how they are
// edited (ControlEditing), the modulation they show (ModulationDisplay) and the cables
// (PatchCables) are rooms of their own. The window scales this as one piece (see
// LowmancerAudioProcessorEditor); cables are dragged inside it so their drag image scales with it.
//
// Keyboard: Tab and Shift+Tab move between the controls, panel by panel and then the footer, with a
// mark around the one that has the keyboard; the mark shows from the first key to the next click.
class WindowContent : public juce::Component,
                      public juce::DragAndDropContainer,
                      private juce::FocusChangeListener
{
public:
    static constexpr int width = 640, height = 400;
    static constexpr int panelMargin = 1;  // around each panel
    static constexpr int footerMargin = 2; // around the footer, twice that above it
    static constexpr int hintDelayMilliseconds = 1000;

    // What the window shows and changes: the processor's presets, the parameters they hold and
    // the current preset, the instance's undo history and what the sound's modulation does.
    explicit WindowContent(const EditorContext& context);
    ~WindowContent() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;

    // The control the keyboard mark is drawn around, if it shows (in this component's coordinates).
    std::optional<juce::Rectangle<int>> focusMarkArea() const;

    // The parts, for those who drive the window from outside (tests, tools).
    std::array<ModuleBackground*, 6> getModuleBackgrounds() noexcept
    {
        return {&filterSection,       &loFiSection,         &outputSection,
                lfoSections[0].get(), lfoSections[1].get(), &lfoMix};
    }
    FilterSection& getFilterSection() noexcept { return filterSection; }
    LoFiSection& getLoFiSection() noexcept { return loFiSection; }
    OutputSection& getOutputSection() noexcept { return outputSection; }
    FilterTypeSelector& getFilterTypeSelector() noexcept { return filterSection.filterTypeSelector; }
    DistortionRoutingSelector& getDistortionRoutingSelector() noexcept
    {
        return filterSection.distortionRoutingSelector;
    }
    LFOSection& getLfoSection(int index) noexcept { return *lfoSections[static_cast<std::size_t>(index)]; }
    LFOMixControl& getLfoMix() noexcept { return lfoMix; }
    Footer& getFooter() noexcept { return footer; }
    OutputPatchPoint& getOutputJack(int index) noexcept
    {
        return *outputJacks[static_cast<std::size_t>(index)];
    }
    InputPatchPoint& getInputJack(int target) noexcept
    {
        return *inputJacks[static_cast<std::size_t>(target)];
    }
    const juce::DropShadowEffect& getKnobShadow() const noexcept { return knobShadow; }
    tsl::TslLook& getLook() noexcept { return look; }
    tsl::TslBipolarLook& getBipolarLook() noexcept { return bipolarLook; }

    ModulationDisplay& getModulationDisplay() noexcept { return modulationDisplay; }
    ControlEditing& getEditing() noexcept { return editing; }
    ValueReadout& getValueReadout() noexcept { return readout; }
    ValueEntry& getValueEntry() noexcept { return entry; }
    juce::TooltipWindow& getHintWindow() noexcept { return hints; }

    // The cables as drawn, in window coordinates.
    std::vector<PatchCable> cables() const;

private:
    void giveHints(const PresetLibrary& presets);
    void globalFocusChanged(juce::Component*) override;

    juce::AudioProcessorValueTreeState& parameters;

    tsl::TslLook look;
    tsl::TslBipolarLook bipolarLook;
    juce::DropShadowEffect knobShadow;

    // Stacking order, lowest first.
    FilterSection filterSection;
    LoFiSection loFiSection;
    OutputSection outputSection;
    std::array<std::unique_ptr<LFOSection>, 2> lfoSections;
    LFOMixControl lfoMix;
    Footer footer;

    // The knobs a cable can modulate, and their input jacks, indexed by target.
    std::array<ModulatableKnob*, numModTargets> modulatableKnobs{};
    std::array<InputPatchPoint*, numModTargets> inputJacks{};
    std::array<OutputPatchPoint*, numModSources - 1> outputJacks{};

    // Over everything else.
    ValueReadout readout;
    ValueEntry entry;

    ModulationDisplay modulationDisplay;
    ControlEditing editing;
    // Hover hints, drawn inside the window (so at its size) after the pointer rests a second.
    juce::TooltipWindow hints{this, hintDelayMilliseconds};
    bool keyboardInUse = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(WindowContent)
};

} // namespace lowmancer
