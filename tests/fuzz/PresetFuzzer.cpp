// Preset documents: whatever the bytes, applying them must not crash or hang, a rejected document
// must leave the parameters untouched, and an accepted one must save and apply again unchanged.
// The bytes go through the same code as a preset file's once read; the file handling around it
// (safe writes, listing, names) is covered by the unit tests, and a disk write per input would
// slow the fuzzer a hundredfold.

#include "FuzzSupport.h"

#include "state/PresetLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& p = fuzzProcessor();
    namespace presets = lowmancer::presets;

    resetToBaseline(p);
    const auto before = stateOf(p);
    if (presets::applyPresetDocument(data, size, p.getParameterState()).failed())
    {
        check(stateOf(p) == before, "a rejected preset changed the state");
        return 0;
    }

    const auto first = presets::presetDocument(p.getParameterState().copyState());
    check(first.has_value(), "saving a loaded preset");
    check(presets::applyPresetDocument(first->getData(), first->getSize(), p.getParameterState()).wasOk(),
          "loading a saved preset");
    const auto second = presets::presetDocument(p.getParameterState().copyState());
    check(second.has_value(), "saving it again");
    if (*first != *second)
        std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first->toString().toRawUTF8(),
                     second->toString().toRawUTF8());
    check(*first == *second, "save, load, save did not give the same bytes");
    return 0;
}
