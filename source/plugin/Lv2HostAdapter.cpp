// The LV2 module's entry point: a thin layer between the host and JUCE's LV2 wrapper.
//
// JUCE's wrapper reads the host's maximum block length (buf-size:maxBlockLength) only as an
// atom:Int of 4 bytes or an atom:Long of 8, and refuses to instantiate without it. Some hosts
// (Audacity 3.2) type an 8-byte value atom:Int. This layer hands the wrapper a copy of the host's
// options in which an 8-byte atom:Int is a 4-byte one of the same value, and says on stderr why an
// instantiation was refused. Everything after instantiate goes to JUCE's wrapper directly.
//
// JUCE's own lv2_descriptor is renamed to juceLv2Descriptor for its wrapper (cmake/Lv2Entry.h).

#undef lv2_descriptor

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor(uint32_t index);

namespace
{
const void* featureData(const LV2_Feature* const* features, const char* uri, bool* found = nullptr)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0)
        {
            if (found != nullptr)
                *found = true;
            return (*f)->data;
        }
    return nullptr;
}

LV2_Handle (*juceInstantiate)(const LV2_Descriptor*, double, const char*,
                              const LV2_Feature* const*) = nullptr;

// Why the wrapper refuses these features, for the host's log.
void explainRefusal(const LV2_Feature* const* features, const LV2_Options_Option* options,
                    const LV2_URID_Map* map)
{
    bool bounded = false;
    featureData(features, LV2_BUF_SIZE__boundedBlockLength, &bounded);
    const char* reason =
        "the host's maximum block length (buf-size:maxBlockLength) is missing or not an integer";
    if (map == nullptr)
        reason = "the host offers no URID map (urid:map)";
    else if (!bounded)
        reason = "the host does not promise bounded block lengths (buf-size:boundedBlockLength)";
    else if (options == nullptr)
        reason = "the host passes no options (options:options)";
    std::fprintf(stderr, "Lowmancer (LV2): not instantiated: %s\n", reason);
}

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                       const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options));

    std::vector<LV2_Options_Option> fixedOptions;
    std::vector<int32_t> values;
    std::vector<LV2_Feature> featureCopies;
    std::vector<const LV2_Feature*> fixedFeatures;
    if (map != nullptr && options != nullptr)
    {
        const auto atomInt = map->map(map->handle, LV2_ATOM__Int);
        std::size_t count = 0;
        while (options[count].key != 0 || options[count].value != nullptr)
            ++count;
        values.reserve(count); // the copies point into it
        for (std::size_t i = 0; i < count; ++i)
        {
            auto option = options[i];
            if (option.type == atomInt && option.size == sizeof(int64_t) && option.value != nullptr)
            {
                int64_t value = 0;
                std::memcpy(&value, option.value, sizeof value);
                if (value > std::numeric_limits<int32_t>::max())
                    value = std::numeric_limits<int32_t>::max();
                if (value < std::numeric_limits<int32_t>::min())
                    value = std::numeric_limits<int32_t>::min();
                values.push_back(static_cast<int32_t>(value));
                option.size = sizeof(int32_t);
                option.value = &values.back();
            }
            fixedOptions.push_back(option);
        }
        fixedOptions.push_back(LV2_Options_Option{});

        for (auto* const* f = features; *f != nullptr; ++f)
            featureCopies.push_back(std::strcmp((*f)->URI, LV2_OPTIONS__options) == 0
                                        ? LV2_Feature{LV2_OPTIONS__options, fixedOptions.data()}
                                        : **f);
        for (const auto& f : featureCopies)
            fixedFeatures.push_back(&f);
        fixedFeatures.push_back(nullptr);
        features = fixedFeatures.data();
    }

    auto* handle = juceInstantiate(descriptor, sampleRate, bundlePath, features);
    if (handle == nullptr)
        explainRefusal(features, options, map);
    return handle;
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    const auto* wrapped = juceLv2Descriptor(index);
    if (wrapped == nullptr)
        return nullptr;
    static const LV2_Descriptor descriptor = [wrapped]
    {
        auto copy = *wrapped;
        juceInstantiate = copy.instantiate;
        copy.instantiate = instantiate;
        return copy;
    }();
    return &descriptor;
}
