#pragma once

// The LV2 module's window and the host's control ports: every parameter the window changed (a
// drag, a typed value, a preset, random, undo) is written to its port on the host's idle calls,
// so hosts show and record what the window shows.

#include <lv2/ui/ui.h>

namespace lowmancer::lv2
{
// JUCE's UI descriptor with our port writes around it.
const LV2UI_Descriptor* windowDescriptor(const LV2UI_Descriptor* wrapped);
} // namespace lowmancer::lv2
