#pragma once

#include "editor/FooterCommands.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

// The strip at the bottom of the window: the current preset with previous/next arrows and a menu
// of all presets, saving, randomising, the configuration menu, and the two wordmarks. It draws and
// places them; what the buttons do is its FooterCommands'.
class Footer : public juce::Component, public juce::Button::Listener
{
public:
    // Where things go, as proportions of the footer's size (each rounded to whole pixels, halves
    // to even) and fixed gaps in pixels. At the window's 636 x 66 the preset name box is
    // (223, 13, 191, 20).
    struct Proportions
    {
        double x, y, w, h;
    };
    static constexpr Proportions nameBox{0.35, 0.1996, 0.3, 0.296};
    static constexpr Proportions presetBox{0.35, 0.2, 0.3, 0.3};
    static constexpr Proportions randomBox{0.0, 0.2517, 0.0797, 0.5044}; // x follows the name box
    static constexpr Proportions makerWordmarkBox{0.98, 0.3, 0.15, 0.4}; // x is the right edge
    static constexpr Proportions productWordmarkBox{0.02, 0.2, 0.24, 0.6};
    static constexpr double iconButtonHeight = 0.794; // of the name box's height
    static constexpr int arrowWidth = 20, arrowGap = 5;
    static constexpr int iconButtonWidth = 40, iconButtonGap = 5;
    static constexpr int randomGap = 45;
    static constexpr float presetBoxRadius = 10.0f;
    static constexpr int shadeHeight = 10;
    static constexpr float notLoadedAlpha = 0.45f;
    // After the name of a preset whose sound has been changed since it was loaded or saved.
    static constexpr const char* modifiedMark = " *";

    explicit Footer(const EditorContext& context);
    ~Footer() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // Called by the editor's timer.
    void refreshPresetName();
    bool soundDiffersFromPreset() const;

    FooterCommands& getCommands() noexcept { return commands; }

    juce::Label& getPresetNameLabel() noexcept { return *presetNameLabel; }
    juce::Button& getPresetMenuButton() noexcept { return *presetMenuButton; }
    juce::Button& getPrevButton() noexcept { return *prevButton; }
    juce::Button& getNextButton() noexcept { return *nextButton; }
    juce::Button& getSaveButton() noexcept { return *saveButton; }
    juce::Button& getConfigButton() noexcept { return *configButton; }
    juce::Button& getRandomButton() noexcept { return *randomButton; }

private:
    FooterCommands commands;
    CurrentPreset& preset;
    juce::AudioProcessorValueTreeState& parameters;

    std::unique_ptr<juce::Drawable> prevIcon, prevDownIcon, nextIcon, nextDownIcon, saveIcon, configIcon,
        randomIcon, randomDownIcon;

    std::unique_ptr<juce::Label> presetNameLabel;
    std::unique_ptr<juce::TextButton> presetMenuButton;
    std::unique_ptr<juce::DrawableButton> prevButton, nextButton;
    std::unique_ptr<juce::DrawableButton> saveButton, configButton, randomButton;

    std::unique_ptr<juce::Drawable> makerWordmark, productWordmark;

    JUCE_DECLARE_NON_COPYABLE(Footer)
};

} // namespace lowmancer
