#include "editor/SavePresetDialog.h"

namespace lowmancer
{

namespace
{
constexpr int browserFlags =
    juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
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
    // The framework calls back after the modal state ends, possibly after this object is gone.
    std::weak_ptr<bool> stillHere = alive;
    window.enterModalState(true,
                           juce::ModalCallbackFunction::create(
                               [this, stillHere, onClosed = std::move(onClosed)](int result)
                               {
                                   if (stillHere.expired())
                                       return;
                                   onClosed(result != 0 && browser.getNumSelectedFiles() > 0
                                                ? browser.getSelectedFile(0)
                                                : juce::File());
                               }),
                           false);
}

SavePresetDialog::~SavePresetDialog()
{
    alive.reset();
    window.exitModalState(0);
}

} // namespace lowmancer
