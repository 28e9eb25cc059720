/*
 * Reveals a file in the desktop's file browser, or puts its path in a message box when none can be
 * started; the check is made afresh at each request.
 */
#include "editor/FileBrowser.h"

#include "model/ProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lowmancer::fileBrowser
{

bool isAvailable()
{
#if JUCE_LINUX || JUCE_BSD
    // The framework shows files through xdg-open; without it nothing would happen at all.
    juce::StringArray folders;
    // An unset PATH gives no folders, so the answer is false. Empty entries are skipped because
    // they name no folder.
    folders.addTokens(juce::SystemStats::getEnvironmentVariable("PATH", {}), ":", {});
    for (const auto& folder : folders)
        if (folder.isNotEmpty() && juce::File(folder).getChildFile("xdg-open").existsAsFile())
            return true;
    return false;
#else
    return true;
#endif
}

void show(const juce::File& file)
{
    if (isAvailable())
    {
        file.revealToUser();
        return;
    }
    auto* message = new juce::AlertWindow(
        product::name, "No file browser could be started. It is here:", juce::MessageBoxIconType::InfoIcon);
    message->addTextEditor("path", file.getFullPathName());
    message->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    // Returns at once. The last argument makes the window delete itself when dismissed, which is
    // why nothing here keeps or frees the pointer.
    message->enterModalState(true, nullptr, true);
}

} // namespace lowmancer::fileBrowser
