// Forced into the LV2 module's sources only: JUCE's wrapper defines its descriptor function under
// another name, and source/plugin/Lv2HostAdapter.cpp exports lv2_descriptor, which calls it.
#pragma once
#define lv2_descriptor juceLv2Descriptor
