#pragma once

#include <juce_core/juce_core.h>

// The system's file browser: Explorer on Windows, the Finder on macOS, and on Linux whatever
// xdg-open starts.

namespace lowmancer::fileBrowser
{

// Whether one can be started here (on Linux, xdg-open must be on the search path).
bool isAvailable();

// Shows a file or folder in it, selected; where none can be started, shows the path in a message
// the user can copy from.
void show(const juce::File& file);

} // namespace lowmancer::fileBrowser
