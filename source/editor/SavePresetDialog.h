#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace lowmancer
{

// The framework's own save dialog, for systems without a desktop dialog (no zenity or kdialog).
// It opens as its own window at the plug-in window's scale, so a 200 % window gets a 200 % dialog;
// a desktop dialog follows the system's scale instead.
class SavePresetDialog
{
public:
    // Opens at once, asynchronously. `onClosed` gets the chosen file, or no file when the user
    // cancelled; it is never called after the dialog object is gone.
    SavePresetDialog(const juce::String& title, const juce::File& folder, const juce::String& wildcard,
                     float scale, std::function<void(const juce::File&)> onClosed);
    ~SavePresetDialog();

private:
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
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    JUCE_DECLARE_NON_COPYABLE(SavePresetDialog)
};

} // namespace lowmancer
