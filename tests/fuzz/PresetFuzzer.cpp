// Preset files: whatever the file holds, loading must not crash or hang, a rejected file must
// leave the parameters untouched, and an accepted one must save and load again unchanged.

#include "FuzzSupport.h"

#include "state/PresetLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& p = fuzzProcessor();
    namespace presets = lowmancer::presets;
    const auto folder = presets::getPresetsDirectory();
    folder.createDirectory();
    const auto input = folder.getChildFile("Fuzzed.lmp");
    input.replaceWithData(data, size);

    resetToBaseline(p);
    const auto before = stateOf(p);
    const auto result = presets::loadPreset(input, p.getParameterState());
    if (result.failed())
    {
        check(stateOf(p) == before, "a rejected preset changed the state");
        return 0;
    }

    const auto first = folder.getChildFile("First.lmp");
    const auto second = folder.getChildFile("Second.lmp");
    check(presets::savePreset(p.getParameterState().copyState(), first).wasOk(), "saving a loaded preset");
    check(presets::loadPreset(first, p.getParameterState()).wasOk(), "loading a saved preset");
    check(presets::savePreset(p.getParameterState().copyState(), second).wasOk(), "saving it again");
    juce::MemoryBlock a, b;
    first.loadFileAsData(a);
    second.loadFileAsData(b);
    if (a != b)
        std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", a.toString().toRawUTF8(), b.toString().toRawUTF8());
    check(a == b, "save, load, save did not give the same bytes");
    return 0;
}
