// Forced into the VST2 module's sources only: JUCE's wrapper defines its entry point under another
// name, and source/plugin/Vst2HostAdapter.cpp exports VSTPluginMain, which calls it.
#pragma once
#define VSTPluginMain juceVSTPluginMain
