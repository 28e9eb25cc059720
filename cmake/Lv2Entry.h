// Forced into the LV2 module's sources only: JUCE's wrapper defines its descriptor function under
// another name, and source/plugin/Lv2HostAdapter.cpp exports lv2_descriptor and lv2ui_descriptor,
// which call them.
#pragma once
#define lv2_descriptor juceLv2Descriptor
#define lv2ui_descriptor juceLv2uiDescriptor
