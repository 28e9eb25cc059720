#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <vector>

namespace lowmancer::windowsettings
{

// The window sizes a user can choose, in percent of 640 x 400.
inline constexpr std::array<int, 5> windowSizes{100, 125, 150, 175, 200};
inline constexpr int defaultWindowSize = 100;

// One small file per user, beside the presets folder: the window size is the user's, not a
// project's, so it is kept out of host state and preset documents.
juce::File getSettingsFile();

// The remembered size; 100 when the file is missing, unreadable or holds anything but one of
// `windowSizes`.
int loadWindowSize();

// Remembers `percent` (one of `windowSizes`) for every new window; false when it could not be
// written (the window keeps the size anyway).
bool saveWindowSize(int percent);

bool isWindowSize(int percent) noexcept;

// Room kept above a window for the title bar of the host's or the Standalone's frame.
inline constexpr int titleBarRoom = 40;

// The window sizes that fit a display's free area of `width` x `height` (at the host's display
// `scale`, with `titleBarRoom`), smallest first; 100 % always, whatever the display.
std::vector<int> sizesThatFit(int width, int height, double scale);

// `preferred` where it fits, else the largest size that does.
int sizeToUse(int preferred, int width, int height, double scale);

// Whether modulated knobs show their modulation: on unless the user turned it off.
bool loadShowModulation();
bool saveShowModulation(bool show);

} // namespace lowmancer::windowsettings
