#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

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

// Whether modulated knobs show their modulation: on unless the user turned it off.
bool loadShowModulation();
bool saveShowModulation(bool show);

} // namespace lowmancer::windowsettings
