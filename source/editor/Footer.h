#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class LowmancerAudioProcessor;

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
        versionLine = -10
    };

    explicit Footer(LowmancerAudioProcessor& processor);
    ~Footer() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    // Called by the editor's timer.
    void refreshPresetName();

    // What the menus and the dialog do with their result.
    juce::PopupMenu buildPresetMenu(const juce::StringArray& names) const;
    void handlePresetMenuResult(const juce::StringArray& names, int result);
    static juce::PopupMenu buildConfigMenu();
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
    void pushParameterValue(int index, float value, bool ableton) const;

    LowmancerAudioProcessor* processor;
    bool isAbletonHost;
    juce::Random random;

    std::unique_ptr<juce::Drawable> prevIcon, prevDownIcon, nextIcon, nextDownIcon, saveIcon, configIcon,
        randomIcon, randomDownIcon;

    std::unique_ptr<juce::Label> presetNameLabel;
    std::unique_ptr<juce::TextButton> presetMenuButton;
    std::unique_ptr<juce::DrawableButton> prevButton, nextButton;
    std::unique_ptr<juce::DrawableButton> saveButton, configButton, randomButton;

    std::unique_ptr<juce::Drawable> makerWordmark, productWordmark;

    std::unique_ptr<juce::FileChooser> chooser;
    juce::String lastSaveError;

    JUCE_DECLARE_WEAK_REFERENCEABLE(Footer)
};
