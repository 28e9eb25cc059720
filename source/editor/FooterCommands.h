#pragma once

#include "editor/EditorContext.h"
#include "editor/SavePresetDialog.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace lowmancer
{

// What the footer's buttons do: the preset menu and stepping, saving, randomising and the
// configuration menu. The footer draws and places the buttons and hands each click here.
//
// Menus and the file dialog run asynchronously: a modal loop inside a plug-in freezes hosts.
class FooterCommands
{
public:
    // Configuration menu items.
    enum ConfigItem
    {
        initialiseParameters = 1,
        saveCurrentStateAsDefault = 2,
        openPresetsDirectory = 3,
        goToCrashLog = 4,
        undoItem = 5,
        redoItem = 6,
        showModulationItem = 7,
        lfosFollowSongItem = 8,
        noSongLine = -11,
        restoreFactoryPresetsItem = 9,
        versionLine = -10,
        // The "WINDOW SIZE" submenu's items are this plus the size in percent.
        windowSizeItems = 1000
    };

    static const juce::Colour presetBlue;

    explicit FooterCommands(const EditorContext& context);

    // The menus open at `target`; the dialog and any message belong to `owner`'s window.
    void showPresetMenu(juce::Component& target);
    void stepPreset(presets::Direction direction);
    void showSavePresetDialog(juce::Component& owner);
    void showConfigMenu(juce::Component& target);
    void randomiseParameters();

    // The window size the configuration menu ticks, and who is told when the user picks one.
    void setWindowSize(int percent) noexcept { windowSize = percent; }
    std::function<void(int percent)> onWindowSizeChosen;
    // The sizes the "WINDOW SIZE" submenu offers (those that fit the window's display); all of them
    // unless told.
    std::function<std::vector<int>()> windowSizesOffered;

    // Whether modulated knobs show their modulation (the user's choice, kept beside the window
    // size), and who is told when it changes.
    bool isShowingModulation() const noexcept { return showModulation; }
    std::function<void(bool show)> onShowModulationChanged;
    // Told when the user switches the LFOs between free and following the song.
    std::function<void()> onLfoPhaseChanged;

    // What the menus and the dialog do with their result.
    juce::PopupMenu buildPresetMenu(const juce::StringArray& names) const;
    void handlePresetMenuResult(const juce::StringArray& names, int result);
    // The configuration menu with `windowSize` (percent) ticked in its "WINDOW SIZE" submenu, undo
    // and redo naming their steps, and the two switches ticked when on.
    juce::PopupMenu buildConfigMenu(int windowSize) const;
    // `owner` (if any) is the window any question or message belongs to.
    void handleConfigMenuResult(int result, juce::Component* owner = nullptr);

    // Writes the factory presets the folder lacks; where the user's files under factory names
    // differ, asks first whether to replace them. Says what it did.
    void restoreFactoryPresets(juce::Component* owner);
    void handleSaveDialogResult(const juce::File& chosen, juce::Component* owner = nullptr);

    // The message of the last failed save, as shown to the user ("" when none failed).
    const juce::String& getLastSaveError() const noexcept { return lastSaveError; }

private:
    void saveTo(const juce::File& chosen, juce::Component* owner);

    PresetLibrary& library;
    EditHistory& history;
    std::atomic<bool>& lfosFollowSong;
    const bool hostHasSong;
    bool showModulation;
    juce::Random random;

    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<SavePresetDialog> saveDialog;
    juce::String lastSaveError;
    int windowSize = 100;

    JUCE_DECLARE_WEAK_REFERENCEABLE(FooterCommands)
};

} // namespace lowmancer
