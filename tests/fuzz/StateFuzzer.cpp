// Host state blocks: whatever the bytes, setStateInformation must not crash or hang, a rejected
// block must leave the state untouched, and an accepted one must save and load again unchanged.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& p = fuzzProcessor();
    resetToBaseline(p);
    const auto before = stateOf(p);

    p.setStateInformation(data, static_cast<int>(size));
    const auto after = stateOf(p);

    if (!lowmancer::readHostState(data, static_cast<int>(size)).has_value())
    {
        check(after == before, "a rejected block changed the state");
        return 0;
    }
    p.setStateInformation(after.getData(), static_cast<int>(after.getSize()));
    check(stateOf(p) == after, "save, load, save did not give the same bytes");
    return 0;
}
