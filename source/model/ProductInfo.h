#pragma once

#include <juce_core/juce_core.h>

// Process-wide constant texts, built once when the plug-in module is loaded and shared by all
// instances.

namespace lowmancer::product
{

inline const juce::String name{"Lowmancer"};
inline const juce::String version{LOWMANCER_VERSION};
inline const juce::String versionLabel{"v " + version};
// The maker's name is written with an underscore in the presets path and with a space in the
// diagnostics log's folder and header.
inline const juce::String makerFolderName{"Tessa_Line"};
inline const juce::String makerDisplayName{"Tessa Line"};

} // namespace lowmancer::product
