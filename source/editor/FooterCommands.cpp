/*
 * Carries out what the footer's buttons ask for: loading, stepping and saving presets, the
 * settings menu, and random values. Menus and most dialogs are asynchronous: a show method builds
 * one and returns, and a handle method acts on the result later. The window may be gone by then,
 * so those callbacks hold weak pointers and check them first. Menu ids link the two halves, so
 * what a build method assigns must match what its handler reads. Changes to the sound made by
 * loading, initialising or randomising run inside a named EditHistory action.
 */
#include "editor/FooterCommands.h"

#include "editor/FileBrowser.h"
#include "editor/ParameterHandle.h"
#include "model/ProductInfo.h"
#include "state/DiagnosticLog.h"
#include "state/UserFolders.h"
#include "state/WindowSettings.h"

namespace lowmancer
{

const juce::Colour FooterCommands::presetBlue{0xff1c91ab};

// Reads the saved modulation setting, so a new window starts with what was last chosen in the
// settings menu. The library, the history and the song flag are references to objects that must
// outlive this one.
FooterCommands::FooterCommands(const EditorContext& context)
    : library(context.presets)
    , history(context.history)
    , lfosFollowSong(context.lfosFollowSong)
    , hostHasSong(context.hostHasSong)
    , showModulation(windowsettings::loadShowModulation())
{
    random.setSeedRandomly();
}

// ---------------------------------------------------------------------------------------------
// Presets

juce::PopupMenu FooterCommands::buildPresetMenu(const juce::StringArray& names) const
{
    juce::PopupMenu menu;
    const auto current = library.getCurrentPreset().getName();
    // Ids start at 1 because a popup menu reports 0 when it is dismissed. The first name has id 1,
    // and handlePresetMenuResult takes the 1 off again.
    for (int i = 0; i < names.size(); ++i)
    {
        if (names[i] == current)
            menu.addColouredItem(i + 1, names[i], presetBlue, true, false);
        else
            menu.addItem(i + 1, names[i], true, false);
    }
    return menu;
}

void FooterCommands::showPresetMenu(juce::Component& target)
{
    // The callback keeps its own copy of this list, so the chosen id still points at the name the
    // user saw, even if the folder's contents change while the menu is open.
    const auto names = library.listPresetNames();
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(&target)
                             .withMinimumWidth(40)
                             .withMaximumNumColumns(4)
                             .withItemThatMustBeVisible(1);
    juce::WeakReference<FooterCommands> self(this);
    buildPresetMenu(names).showMenuAsync(options,
                                         [self, names](int result)
                                         {
                                             if (self != nullptr)
                                                 self->handlePresetMenuResult(names, result);
                                         });
}

void FooterCommands::handlePresetMenuResult(const juce::StringArray& names, int result)
{
    // Zero means the menu was closed without a choice. Leaving before the action below keeps a
    // dismissed menu out of the undo history.
    if (result <= 0)
        return;
    // Lives until the end of the function, so the whole load falls within this one action.
    const EditHistory::ScopedAction action(history, "PRESET");
    library.loadPresetAt(names, result - 1);
}

void FooterCommands::stepPreset(presets::Direction direction)
{
    const EditHistory::ScopedAction action(history, "PRESET");
    library.stepPreset(direction);
}

// ---------------------------------------------------------------------------------------------
// Saving

void FooterCommands::showSavePresetDialog(juce::Component& owner)
{
    juce::WeakReference<FooterCommands> self(this);
    juce::Component::SafePointer<juce::Component> ownerPointer(&owner);
    // Shared by both kinds of dialog. A cancelled dialog gives an empty File, and then nothing is
    // saved. The owner is checked apart from this object: if it has gone, a null owner is passed
    // on.
    const auto onClosed = [self, ownerPointer](const juce::File& chosen)
    {
        if (self != nullptr && chosen != juce::File())
            self->handleSaveDialogResult(chosen, ownerPointer.getComponent());
    };

    // The dialog opens in the presets folder, even when it was removed meanwhile; in the user's
    // home when there can be none.
    const auto where = library.ensureFolderExists() ? library.getPresetsDirectory() : userHomeFolder();
    // The system's dialog where there is one; the framework's own, at the window's scale, otherwise.
    if (juce::FileChooser::isPlatformDialogAvailable())
    {
        // Kept in a member because the chooser has to stay alive until its callback runs; a local
        // one would be destroyed when this function returns.
        chooser = std::make_unique<juce::FileChooser>("Save Preset", where, presets::fileWildcard, true);
        chooser->launchAsync(juce::FileBrowserComponent::saveMode |
                                 juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting,
                             [onClosed](const juce::FileChooser& fc) { onClosed(fc.getResult()); });
        return;
    }
    // Destroys an earlier dialog before the next is built. Assigning alone would create the new
    // one first, and both would exist for a moment.
    saveDialog.reset();
    saveDialog = std::make_unique<SavePresetDialog>(
        "Save Preset", where, presets::fileWildcard,
        juce::Component::getApproximateScaleFactorForComponent(&owner), onClosed);
}

void FooterCommands::handleSaveDialogResult(const juce::File& chosen, juce::Component* owner)
{
    // The system's dialog asked about the name as typed; the extension rule may name another file.
    const auto file = presets::withPresetExtension(chosen);
    // When the name is unchanged, the dialog has already asked about replacing it; when the file
    // does not exist, there is nothing to replace. A second question is needed just when, say,
    // "Bass" was typed and the file with the extension added already exists.
    if (file == chosen || !file.existsAsFile())
    {
        saveTo(chosen, owner);
        return;
    }
    juce::WeakReference<FooterCommands> self(this);
    juce::Component::SafePointer<juce::Component> ownerPointer(owner);
    askBeforeReplacing(file, owner,
                       [self, ownerPointer, file]
                       {
                           if (self != nullptr)
                               self->saveTo(file, ownerPointer.getComponent());
                       });
}

// Final step of both routes, with and without the extra question. The last error is cleared on
// success and kept on failure.
void FooterCommands::saveTo(const juce::File& chosen, juce::Component* owner)
{
    const auto result = library.saveAsPreset(chosen);
    if (result.wasOk())
    {
        lastSaveError.clear();
        return;
    }
    // The previous preset stays current; say why nothing was saved.
    lastSaveError = result.getErrorMessage();
    // A refused name is said in words; a failed write also names the file.
    const bool nameRefused = presets::checkPresetName(presets::withPresetExtension(chosen)).failed();
    juce::AlertWindow::showMessageBoxAsync(
        juce::MessageBoxIconType::WarningIcon, "Save Preset",
        nameRefused ? lastSaveError : lastSaveError + "\n" + chosen.getFullPathName(), "OK", owner);
}

// ---------------------------------------------------------------------------------------------
// Configuration

juce::PopupMenu FooterCommands::buildConfigMenu(int currentWindowSize) const
{
    juce::PopupMenu menu;
    menu.addItem(initialiseParameters, "INITIALIZE PARAMETERS");
    menu.addItem(saveCurrentStateAsDefault, "SAVE CURRENT STATE AS DEFAULT");
    menu.addItem(openPresetsDirectory, "OPEN PRESETS DIRECTORY");
    menu.addItem(goToCrashLog, "GO TO CRASH LOG");
    // Disabled, so it serves as a line of information and cannot be picked.
    menu.addItem(versionLine, (product::name + " " + product::versionLabel).toUpperCase(), false);

    juce::PopupMenu sizes;
    // The owner of this object may narrow the list through windowSizesOffered; without that
    // function all the known sizes are listed.
    const auto offered = windowSizesOffered ? windowSizesOffered()
                                            : std::vector<int>(windowsettings::windowSizes.begin(),
                                                               windowsettings::windowSizes.end());
    // The id carries the size itself: 150% gets windowSizeItems + 150, and the handler subtracts
    // windowSizeItems to get 150 back. The ids of the other items must stay clear of these sums.
    for (const int percent : offered)
        sizes.addItem(windowSizeItems + percent, juce::String(percent) + "%", true,
                      percent == currentWindowSize);
    menu.addSubMenu("WINDOW SIZE", sizes);

    // The trim removes the space left after the word when the history has no name to give.
    menu.addItem(undoItem, ("UNDO " + history.getUndoName()).trim(), history.canUndo());
    menu.addItem(redoItem, ("REDO " + history.getRedoName()).trim(), history.canRedo());
    menu.addItem(showModulationItem, "SHOW MODULATION", true, showModulation);
    // Without a song the item stays (where a user looks for it), greyed, with the reason below it.
    menu.addItem(lfosFollowSongItem, "LFOS FOLLOW THE SONG", hostHasSong,
                 hostHasSong && lfosFollowSong.load());
    if (!hostHasSong)
        menu.addItem(noSongLine, "  NO SONG HERE: SYNCED LFOS FOLLOW THE TEMPO IN THE TITLE BAR", false);
    menu.addItem(restoreFactoryPresetsItem, "RESTORE FACTORY PRESETS");
    return menu;
}

void FooterCommands::showConfigMenu(juce::Component& target)
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(&target)
                             .withMinimumWidth(40)
                             .withItemThatMustBeVisible(1);
    // The two pointers are checked separately: the commands must still exist for anything to
    // happen, while a vanished owner just leaves the message boxes without one.
    juce::WeakReference<FooterCommands> self(this);
    juce::Component::SafePointer<juce::Component> owner(&target);
    buildConfigMenu(windowSize)
        .showMenuAsync(options,
                       [self, owner](int result)
                       {
                           if (self != nullptr)
                               self->handleConfigMenuResult(result, owner.getComponent());
                       });
}

void FooterCommands::handleConfigMenuResult(int result, juce::Component* owner)
{
    // Sizes are tested before the switch, since their ids are computed and have no case of their
    // own. A dismissed menu gives 0 and ends in the default case, which does nothing.
    if (windowsettings::isWindowSize(result - windowSizeItems))
    {
        if (onWindowSizeChosen)
            onWindowSizeChosen(result - windowSizeItems);
        return;
    }
    auto& parameters = library.getParameters();
    switch (result)
    {
    case initialiseParameters:
    {
        // One action around the whole loop, so the many parameter writes are grouped under a
        // single name. The braces end it before the break.
        const EditHistory::ScopedAction action(history, "INITIALIZE");
        // getDefaultValue is already on the 0 to 1 scale, the same scale randomiseParameters
        // writes in, so it needs no conversion.
        for (auto* parameter : parameters.processor.getParameters())
            writeParameter(*parameter, parameter->getDefaultValue());
        break;
    }
    case saveCurrentStateAsDefault:
    {
        // Said either way: the user cannot see the file being written.
        const auto saved = library.saveUserDefault();
        juce::AlertWindow::showMessageBoxAsync(
            saved.wasOk() ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon,
            product::name,
            saved.wasOk() ? juce::String("Saved as the default: new instances start with this sound.")
                          : "The default was not saved: " + saved.getErrorMessage());
        break;
    }
    case openPresetsDirectory:
        fileBrowser::show(library.getPresetsDirectory());
        break;
    case goToCrashLog:
        fileBrowser::show(diagnostics::writeDiagnosticLog());
        break;
    case undoItem:
        history.undo();
        break;
    case redoItem:
        history.redo();
        break;
    case showModulationItem:
        // Flipped first, then saved, then announced, so the listener and the stored setting both
        // get the new state. The listener may be unset.
        showModulation = !showModulation;
        windowsettings::saveShowModulation(showModulation);
        if (onShowModulationChanged)
            onShowModulationChanged(showModulation);
        break;
    case lfosFollowSongItem:
        // The flag belongs to the processor rather than to this window, so the choice outlasts the
        // window. It is stored before the callback, which can then read the new value.
        lfosFollowSong.store(!lfosFollowSong.load());
        if (onLfoPhaseChanged)
            onLfoPhaseChanged();
        break;
    case restoreFactoryPresetsItem:
        restoreFactoryPresets(owner);
        break;
    default:
        break;
    }
}

void FooterCommands::restoreFactoryPresets(juce::Component* owner)
{
    const juce::String title = "Restore Factory Presets";
    const juce::Component::SafePointer<juce::Component> ownerPointer(owner);
    // Takes the library as an argument instead of capturing this object: the answer to the
    // question below may come after the window has closed, and the caller must check that first.
    const auto restore = [title, ownerPointer](PresetLibrary& presets, bool replaceChanged)
    {
        const int written = presets.restoreFactoryBank(replaceChanged);
        // Worded by count: none written says that all is in place, 1 gives "1 factory preset was",
        // and 3 gives "3 factory presets were".
        juce::AlertWindow::showMessageBoxAsync(
            juce::MessageBoxIconType::InfoIcon, title,
            written == 0
                ? juce::String("Every factory preset is in place; nothing was written.")
                : juce::String(written) + (written == 1 ? " factory preset was" : " factory presets were") +
                      " written to " + presets.getPresetsDirectory().getFullPathName() + ".",
            "OK", ownerPointer.getComponent());
    };

    const auto changed = library.compareWithFactoryBank().changed;
    if (changed.isEmpty())
    {
        // Nothing differs from the factory versions, so there is nothing to ask about; false
        // requests no replacing.
        restore(library, false);
        return;
    }
    // A preset under a factory name may be the user's own work: never replaced without asking.
    juce::WeakReference<FooterCommands> self(this);
    // Cancel, or closing the box, gives 0 and writes nothing. Keep Mine still runs the restore,
    // with replacing turned off.
    juce::AlertWindow::showYesNoCancelBox(
        juce::MessageBoxIconType::QuestionIcon, title,
        "These presets differ from the factory versions:\n\n" + changed.joinIntoString(", ") +
            "\n\nReplace them with the factory versions? Missing factory presets are written either way.",
        "Replace", "Keep Mine", "Cancel", owner,
        juce::ModalCallbackFunction::create(
            [self, restore](int result)
            {
                // 1: Replace, 2: Keep Mine, 0: Cancel.
                if (self != nullptr && result != 0)
                    restore(self->library, result == 1);
            }));
}

// Goes through the parameter table rather than a list of its own, so each entry's random setting
// decides whether and how it is drawn. Entries marked kept are skipped and retain their value.
void FooterCommands::randomiseParameters()
{
    auto& parameters = library.getParameters();
    // Declared before the loop so that all the writes belong to one action.
    const EditHistory::ScopedAction action(history, "RANDOMIZE");
    for (const auto& info : parameterTable())
    {
        if (info.random == RandomDraw::kept)
            continue;
        // The draw is at least 0 and below 1. A switch turns it into one of its two ends, 0.7
        // giving 1 and 0.3 giving 0; other parameters take it as it is, as a position within their
        // range.
        const float v = random.nextFloat();
        const float value = info.random == RandomDraw::onOrOff ? (v > 0.5f ? 1.0f : 0.0f) : v;
        writeParameter(*parameters.getParameter(info.id), value);
    }
}

} // namespace lowmancer
