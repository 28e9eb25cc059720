#pragma once

#include "dsp/ModulationReadings.h"
#include "state/EditHistory.h"
#include "state/PresetLibrary.h"

#include <atomic>

namespace lowmancer
{

// What a window of this instance shows and changes besides the parameters, all owned by the
// processor (which outlives every window): its presets (with the parameters and the current
// preset), the undo history, the modulated controls as the sound last used them, and whether the
// LFOs follow the song, which only a host with a song can offer (the Standalone has none).
struct EditorContext
{
    PresetLibrary& presets;
    EditHistory& history;
    const ModulationReadings& modulation;
    std::atomic<bool>& lfosFollowSong;
    bool hostHasSong = true;
};

} // namespace lowmancer
