#pragma once

#include <juce_core/juce_core.h>

// Paths past Windows' old limit of 260 characters. Windows opens them only in their "\\?\" form
// (unless the system and the program both opt in to long paths, which neither does by default);
// the framework's files on Windows pass the path on as it is. Elsewhere nothing changes.

namespace render
{

// The form of `file` to open: on Windows a long absolute path gets the "\\?\" prefix
// ("\\?\UNC\" for a share).
juce::File forSystem(const juce::File& file);

// The path as the user names it, without that prefix: the one every message shows.
juce::String shownPath(const juce::File& file);

} // namespace render
