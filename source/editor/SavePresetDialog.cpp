/*
 * Runs a save dialog whose Save button is taken over by this class. The constructor opens the
 * window and returns; save then checks the name, asks before replacing a file and hands over to
 * finish, which ends the modal state. The result reaches onClosed through the modal callback.
 * Since callbacks can arrive late, they hold a weak reference to alive and do nothing once it has
 * expired.
 */
#include "editor/SavePresetDialog.h"

#include "state/PresetLibrary.h"

namespace lowmancer
{

namespace
{
constexpr int browserFlags =
    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
}

// Returns before the user has answered, so replace has to hold or guard whatever it uses until
// then.
void askBeforeReplacing(const juce::File& file, juce::Component* owner, std::function<void()> replace)
{
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::WarningIcon, "File already exists",
                                       "There's already a file called: " + file.getFullPathName() +
                                           "\n\nAre you sure you want to overwrite it?",
                                       "Overwrite", "Cancel", owner,
                                       juce::ModalCallbackFunction::create(
                                           [replace = std::move(replace)](int result)
                                           {
                                               if (result != 0)
                                                   replace();
                                           }));
}

SavePresetDialog::Window::Window(const juce::String& title, juce::FileBrowserComponent& browser,
                                 float scaleToUse)
    : FileChooserDialogBox(title, {}, browser, true,
                           browser.findColour(juce::AlertWindow::backgroundColourId))
    , scale(scaleToUse)
{
}

float SavePresetDialog::Window::getDesktopScaleFactor() const
{
    // Multiplied by the global factor, so that one still applies: a scale of 2 with a global
    // factor of 1.5 gives 3.
    return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
}

SavePresetDialog::SavePresetDialog(const juce::String& title, const juce::File& folder,
                                   const juce::String& wildcard, float scale,
                                   std::function<void(const juce::File&)> onClosed)
    : filter(wildcard, {}, {})
    , browser(browserFlags, folder, &filter, nullptr)
    , window(title, browser, scale)
{
    window.centreWithDefaultSize(nullptr);
    // The dialog's own Save (which Return presses too) checks the name as typed, before the
    // extension rule: ours checks the file that will be written.
    std::function<void(juce::Component&)> hook = [&](juce::Component& parent)
    {
        // Goes through nested children too, since the button need not be a direct child of the
        // window. hook runs only within this constructor and may capture locals by reference; the
        // click handler outlives it and captures just this.
        for (auto* child : parent.getChildren())
        {
            // The button is recognised by its label, the browser's action verb. Assigning onClick
            // replaces the dialog's own handler.
            if (auto* button = dynamic_cast<juce::TextButton*>(child);
                button != nullptr && button->getButtonText() == browser.getActionVerb())
                button->onClick = [this] { save(); };
            hook(*child);
        }
    };
    hook(window);
    // The framework calls back after the modal state ends, possibly after this object is gone.
    std::weak_ptr<bool> stillHere = alive;
    // The final false stops the framework from deleting the window when it is dismissed: it is a
    // member of this object.
    window.enterModalState(true,
                           juce::ModalCallbackFunction::create(
                               [this, stillHere, onClosed = std::move(onClosed)](int result)
                               {
                                   if (stillHere.expired())
                                       return;
                                   window.setVisible(false);
                                   // A result other than 0 comes from finish, which has set chosen
                                   // by then.
                                   onClosed(result != 0 ? chosen : juce::File());
                               }),
                           false);
}

void SavePresetDialog::save()
{
    // With no name there is nothing to save, and the dialog stays open.
    if (browser.getNumSelectedFiles() == 0)
        return;
    // A typed path is resolved against the folder shown: with "/p" open, "a/b" becomes "/p/a/b",
    // whose parent "/p/a" is not the root and is refused below.
    const auto typed = browser.getSelectedFile(0);
    const auto file = presets::withPresetExtension(typed);
    // A name is a name: "../x" or "a/b" would write beside or below the folder shown.
    const auto named = typed.getParentDirectory() != browser.getRoot()
                           ? juce::Result::fail("A preset name cannot contain \"/\". The preset is saved in "
                                                "the folder shown; to save it elsewhere, open that folder.")
                           : presets::checkPresetName(file);
    if (named.failed())
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                               named.getErrorMessage(), "OK", &window);
        // The modal state is not ended, so the user can correct the name and try again.
        return;
    }
    if (!file.exists())
    {
        finish(file);
        return;
    }
    // The answer comes later, when the dialog may be gone. The file is captured by value, so a
    // name edited meanwhile does not change what was agreed to.
    std::weak_ptr<bool> stillHere = alive;
    askBeforeReplacing(file, &window,
                       [this, stillHere, file]
                       {
                           if (!stillHere.expired())
                               finish(file);
                       });
}

void SavePresetDialog::finish(const juce::File& file)
{
    // Set before the modal state ends, because the callback reads it.
    chosen = file;
    window.exitModalState(1);
}

SavePresetDialog::~SavePresetDialog()
{
    // Expires the weak references first, so the callback set off by ending the modal state finds
    // the object gone and does not call onClosed.
    alive.reset();
    window.exitModalState(0);
}

} // namespace lowmancer
