// The LV2 module's entry points: a thin layer between the host and JUCE's LV2 wrapper.
//
// Options: JUCE's wrapper reads the host's maximum block length (buf-size:maxBlockLength) only as
// an atom:Int of 4 bytes or an atom:Long of 8, and refuses to instantiate without it. Some hosts
// (Audacity 3.2) type an 8-byte value atom:Int. This layer hands the wrapper a copy of the host's
// options in which an 8-byte atom:Int is a 4-byte one of the same value, and says on stderr why an
// instantiation was refused.
//
// Control ports: the wrapper publishes parameters only as patch properties, which many hosts never
// read. Each instance's control ports (Lv2ControlPorts) are connected here and applied before the
// wrapper runs, so in the same block; the window writes back what it changes (Lv2WindowPorts).
//
// JUCE's own lv2_descriptor and lv2ui_descriptor are renamed for its wrapper (cmake/Lv2Entry.h).

#undef lv2_descriptor
#undef lv2ui_descriptor

#include "plugin/LowmancerAudioProcessor.h"
#include "plugin/Lv2ControlPorts.h"
#include "plugin/Lv2Features.h"
#include "plugin/Lv2WindowPorts.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor(uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2uiDescriptor(uint32_t index);

namespace
{
LV2_Handle (*juceInstantiate)(const LV2_Descriptor*, double, const char*,
                              const LV2_Feature* const*) = nullptr;
void (*juceConnectPort)(LV2_Handle, uint32_t, void*) = nullptr;
void (*juceActivate)(LV2_Handle) = nullptr;
void (*juceRun)(LV2_Handle, uint32_t) = nullptr;
void (*juceCleanup)(LV2_Handle) = nullptr;

using lowmancer::lv2::featureData;
using lowmancer::lv2::portsOf;

void connectPort(LV2_Handle handle, uint32_t index, void* data)
{
    if (index < lowmancer::lv2::firstParameterPort)
        juceConnectPort(handle, index, data);
    else if (auto* ports = portsOf(handle))
        lowmancer::lv2::connect(*ports, index, static_cast<const float*>(data));
}

// Before the wrapper starts the sound, so that it starts at the ports' values instead of gliding
// to them in the first block.
void activate(LV2_Handle handle)
{
    if (auto* ports = portsOf(handle))
        lowmancer::lv2::applyPorts(*ports);
    juceActivate(handle);
}

void run(LV2_Handle handle, uint32_t samples)
{
    if (auto* ports = portsOf(handle))
        lowmancer::lv2::applyPorts(*ports);
    juceRun(handle, samples);
}

LV2_State_Status (*juceRestore)(LV2_Handle, LV2_State_Retrieve_Function, LV2_State_Handle, uint32_t,
                                const LV2_Feature* const*) = nullptr;
const void* (*juceExtensionData)(const char*) = nullptr;

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         uint32_t flags, const LV2_Feature* const* features)
{
    const auto status = juceRestore(handle, retrieve, state, flags, features);
    // After a restored state, a port that still holds its default is where the host starts from,
    // not a change: a session saved before the ports existed has no values for them, and its state
    // is its sound. A port the host has set to anything else (a session's saved values, which are
    // the state's, or a host's own) is applied as always. The host's thread for state calls does
    // not run alongside run() (LV2's threading classes).
    if (auto* ports = portsOf(handle); ports != nullptr && status == LV2_STATE_SUCCESS)
        lowmancer::lv2::stateRestored(*ports);
    return status;
}

const void* extensionData(const char* uri)
{
    const auto* wrapped = juceExtensionData(uri);
    if (wrapped == nullptr || std::strcmp(uri, LV2_STATE__interface) != 0)
        return wrapped;
    static const LV2_State_Interface state = [wrapped]
    {
        auto copy = *static_cast<const LV2_State_Interface*>(wrapped);
        juceRestore = copy.restore;
        copy.restore = restore;
        return copy;
    }();
    return &state;
}

void cleanup(LV2_Handle handle)
{
    std::unique_ptr<lowmancer::lv2::ControlPorts> ports;
    {
        const std::lock_guard<std::mutex> lock(lowmancer::lv2::tableLock());
        ports = lowmancer::lv2::forget(handle);
    }
    juceCleanup(handle);
}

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

    // The wrapper makes the processor while instantiating; the lock keeps the newest one ours.
    const std::lock_guard<std::mutex> lock(lowmancer::lv2::tableLock());
    auto* handle = juceInstantiate(descriptor, sampleRate, bundlePath, features);
    if (handle == nullptr)
        explainRefusal(features, options, map);
    lowmancer::lv2::remember(handle, lowmancer::LowmancerAudioProcessor::newestInstance());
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
        juceConnectPort = copy.connect_port;
        juceActivate = copy.activate;
        juceRun = copy.run;
        juceCleanup = copy.cleanup;
        juceExtensionData = copy.extension_data;
        copy.instantiate = instantiate;
        copy.connect_port = connectPort;
        copy.activate = activate;
        copy.run = run;
        copy.cleanup = cleanup;
        copy.extension_data = extensionData;
        return copy;
    }();
    return &descriptor;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return lowmancer::lv2::windowDescriptor(juceLv2uiDescriptor(index));
}
