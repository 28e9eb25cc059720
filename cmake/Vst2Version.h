// Forced into the VST2 wrapper only: VST 2.4 hosts are told the vendor version as
// major * 100 + minor * 10 + patch (100 for 1.0.0); hosts compare saved projects against it.
#pragma once
#undef JucePlugin_VersionCode
#define JucePlugin_VersionCode LOWMANCER_VST2_VERSION
#undef JUCE_VST_RETURN_HEX_VERSION_NUMBER_DIRECTLY
#define JUCE_VST_RETURN_HEX_VERSION_NUMBER_DIRECTLY 1
