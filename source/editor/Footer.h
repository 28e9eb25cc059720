#pragma once

#include "editor/SavePresetDialog.h"
#include "state/CurrentPreset.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

// The strip at the bottom of the window: the current preset with previous/next arrows and a menu
// of all presets, saving, randomising, the configuration menu, and the two wordmarks.
//
// Menus and the file dialog run asynchronously: a modal loop inside a plug-in freezes hosts.
class Footer : public juce::Component, public juce::Button::Listener
{
public:
    // Configuration menu items.
    enum ConfigItem
    {
        initialiseParameters = 1,
        saveCurrentStateAsDefault = 2,
        openPresetsDirectory = 3,
        goToCrashLog = 4,
        versionLine = -10,
        // The "WINDOW SIZE" submenu's items are this plus the size in percent.
        windowSizeItems = 1000
    };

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

    Footer(juce::AudioProcessorValueTreeState& state, CurrentPreset& currentPreset);
    ~Footer() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // Called by the editor's timer.
    void refreshPresetName();

    // The window size the configuration menu ticks, and who is told when the user picks one.
    void setWindowSize(int percent) noexcept { windowSize = percent; }
    std::function<void(int percent)> onWindowSizeChosen;

    // What the menus and the dialog do with their result.
    juce::PopupMenu buildPresetMenu(const juce::StringArray& names) const;
    void handlePresetMenuResult(const juce::StringArray& names, int result);
    // The configuration menu with `windowSize` (percent) ticked in its "WINDOW SIZE" submenu.
    static juce::PopupMenu buildConfigMenu(int windowSize);
    void handleConfigMenuResult(int result);
    void handleSaveDialogResult(const juce::File& chosen);
    void randomiseParameters();

    juce::Label& getPresetNameLabel() noexcept { return *presetNameLabel; }
    juce::Button& getPresetMenuButton() noexcept { return *presetMenuButton; }
    juce::Button& getPrevButton() noexcept { return *prevButton; }
    juce::Button& getNextButton() noexcept { return *nextButton; }
    juce::Button& getSaveButton() noexcept { return *saveButton; }
    juce::Button& getConfigButton() noexcept { return *configButton; }
    juce::Button& getRandomButton() noexcept { return *randomButton; }

    // The message of the last failed save, as shown to the user ("" when none failed).
    const juce::String& getLastSaveError() const noexcept { return lastSaveError; }

private:
    void showPresetMenu();
    void showSavePresetDialog();
    void showConfigMenu();

    juce::AudioProcessorValueTreeState& parameters;
    CurrentPreset& preset;
    juce::Random random;

    std::unique_ptr<juce::Drawable> prevIcon, prevDownIcon, nextIcon, nextDownIcon, saveIcon, configIcon,
        randomIcon, randomDownIcon;

    std::unique_ptr<juce::Label> presetNameLabel;
    std::unique_ptr<juce::TextButton> presetMenuButton;
    std::unique_ptr<juce::DrawableButton> prevButton, nextButton;
    std::unique_ptr<juce::DrawableButton> saveButton, configButton, randomButton;

    std::unique_ptr<juce::Drawable> makerWordmark, productWordmark;

    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<SavePresetDialog> saveDialog;
    juce::String lastSaveError;
    int windowSize = 100;

    JUCE_DECLARE_WEAK_REFERENCEABLE(Footer)
};

} // namespace lowmancer
