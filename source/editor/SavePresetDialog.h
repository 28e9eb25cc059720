#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace lowmancer
{

// Asks whether to replace an existing preset file, in a window over `owner`; `replace` runs on
// "Overwrite" only.
void askBeforeReplacing(const juce::File& file, juce::Component* owner, std::function<void()> replace);

// The framework's own save dialog, for systems without a desktop dialog (no zenity or kdialog).
// It opens as its own window at the plug-in window's scale, so a 200 % window gets a 200 % dialog;
// a desktop dialog follows the system's scale instead. Save (the button or Return) takes the name
// as it will be written, extension rule applied: it refuses a name that would be empty or too long
// or that leads out of the folder shown, asks before replacing an existing preset, and closes the
// dialog.
class SavePresetDialog
{
public:
    // Opens at once, asynchronously. `onClosed` gets the file to write (its extension already
    // "lmp"), or no file when the user cancelled; it is never called after the dialog is gone.
    SavePresetDialog(const juce::String& title, const juce::File& folder, const juce::String& wildcard,
                     float scale, std::function<void(const juce::File&)> onClosed);
    ~SavePresetDialog();

    bool isShowing() const { return window.isVisible(); }

private:
    void save();
    void finish(const juce::File& file);

    class Window : public juce::FileChooserDialogBox
    {
    public:
        Window(const juce::String& title, juce::FileBrowserComponent& browser, float scaleToUse);
        float getDesktopScaleFactor() const override;

    private:
        float scale;
    };

    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    Window window;
    juce::File chosen;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    JUCE_DECLARE_NON_COPYABLE(SavePresetDialog)
};

} // namespace lowmancer
