// The LV2 module's entry points: a thin layer between the host and JUCE's LV2 wrapper.
//
// Options and blocks: JUCE's wrapper reads the host's maximum block length (buf-size:maxBlockLength)
// only as an atom:Int of 4 bytes or an atom:Long of 8, refuses to instantiate without it or without
// the host's promise of bounded blocks, and allocates a buffer of whatever length it reads. Some
// hosts (Audacity 3.2) type an 8-byte value atom:Int. This layer hands the wrapper a copy of the
// host's features with options of its own making: an 8-byte atom:Int is a 4-byte one of the same
// value, and the maximum block length is the buffer the layer chose (Lv2Blocks: none, zero, negative
// or absurd becomes 8192), which the layer's run never exceeds, so the promise is the layer's to
// give. Only a host without a URID map is refused, and stderr says why.
//
// Runs: a second thread's run of an instance that is still running gets silence and never reaches
// the wrapper (JUCE's wrapper corrupts its heap then); the first one's blocks go through in pieces.
//
// State: JUCE's wrapper allocates the byte count that its state text starts with before it decodes
// the text (a negative count throws out of restore, a huge one takes gigabytes), and calls the
// host's functions without looking; the layer answers a failure for these and changes nothing.
//
// Control ports: the wrapper publishes parameters only as patch properties, which many hosts never
// read. Each instance's control ports (Lv2ControlPorts) are connected here and applied before the
// wrapper runs, so in the same block; the window writes back what it changes (Lv2WindowPorts).
//
// JUCE's own lv2_descriptor and lv2ui_descriptor are renamed for its wrapper (cmake/Lv2Entry.h).

#undef lv2_descriptor
#undef lv2ui_descriptor

#include "plugin/LowmancerAudioProcessor.h"
#include "plugin/Lv2Blocks.h"
#include "plugin/Lv2ControlPorts.h"
#include "plugin/Lv2Features.h"
#include "plugin/Lv2WindowPorts.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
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
    auto* ports = portsOf(handle);
    if (ports == nullptr)
        return;
    if (index < lowmancer::lv2::blockPorts)
        ports->blocks->connect(index, data);
    else if (index < lowmancer::lv2::firstParameterPort)
        juceConnectPort(handle, index, data);
    else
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
    auto* ports = portsOf(handle);
    if (ports == nullptr)
        return;
    auto& blocks = *ports->blocks;
    if (!blocks.enter())
    {
        blocks.silence(samples);
        return;
    }
    lowmancer::lv2::applyPorts(*ports);
    blocks.run(samples);
    blocks.leave();
}

LV2_State_Status (*juceSave)(LV2_Handle, LV2_State_Store_Function, LV2_State_Handle, uint32_t,
                             const LV2_Feature* const*) = nullptr;
LV2_State_Status (*juceRestore)(LV2_Handle, LV2_State_Retrieve_Function, LV2_State_Handle, uint32_t,
                                const LV2_Feature* const*) = nullptr;
const void* (*juceExtensionData)(const char*) = nullptr;

LV2_State_Status save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                      uint32_t flags, const LV2_Feature* const* features)
{
    if (store == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    return juceSave(handle, store, state, flags, features);
}

// JUCE's state text: a decimal byte count, a dot, then six bits a character ('+' to 'z'; others
// are skipped). The wrapper allocates the count before it decodes: text whose count is no positive
// number, or more than its characters hold, is no state of ours.
bool isStateText(const char* text, std::size_t size)
{
    std::size_t i = 0;
    uint64_t count = 0;
    for (; i < size && text[i] >= '0' && text[i] <= '9' && count <= std::numeric_limits<int32_t>::max(); ++i)
        count = count * 10 + static_cast<uint64_t>(text[i] - '0');
    if (i == 0 || i >= size || text[i] != '.' || count == 0 || count > std::numeric_limits<int32_t>::max())
        return false;
    uint64_t characters = 0;
    for (++i; i < size && text[i] != 0; ++i)
        characters += text[i] >= '+' && text[i] <= 'z' ? 1 : 0;
    return count <= characters * 6 / 8;
}

// Whether the wrapper may read the host's state: it answers itself for a program number, a state
// that is missing or of another type, and reads a text only when it holds what it says.
bool wrapperMayRead(const lowmancer::lv2::ControlPorts& ports, LV2_State_Retrieve_Function retrieve,
                    LV2_State_Handle state)
{
    std::size_t size = 0;
    uint32_t type = 0, flags = 0;
    if (retrieve(state, ports.programKey, &size, &type, &flags) != nullptr && type == ports.intType &&
        size == sizeof(int32_t))
        return true;
    const auto* data = retrieve(state, ports.stateKey, &size, &type, &flags);
    return data == nullptr || type != ports.stringType || isStateText(static_cast<const char*>(data), size);
}

LV2_State_Status restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         uint32_t flags, const LV2_Feature* const* features)
{
    auto* ports = portsOf(handle);
    if (ports == nullptr || retrieve == nullptr || !wrapperMayRead(*ports, retrieve, state))
        return LV2_STATE_ERR_UNKNOWN;
    // The wrapper (our edited copy) answers a failure for data that is no Lowmancer state.
    const auto status = juceRestore(handle, retrieve, state, flags, features);
    // After a restored state, a port that still holds its default is where the host starts from,
    // not a change: a session saved before the ports existed has no values for them, and its state
    // is its sound. A port the host has set to anything else (a session's saved values, which are
    // the state's, or a host's own) is applied as always. The host's thread for state calls does
    // not run alongside run() (LV2's threading classes).
    if (status == LV2_STATE_SUCCESS)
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
        juceSave = copy.save;
        juceRestore = copy.restore;
        copy.save = save;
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

// The maximum block length a host announces, as whatever number it typed it: nothing when there
// is none or it is no number.
std::optional<int64_t> announcedMaximum(const LV2_Options_Option& option, const LV2_URID_Map& map)
{
    const auto type = [&](const char* uri) { return map.map(map.handle, uri); };
    if (option.value == nullptr)
        return std::nullopt;
    if ((option.type == type(LV2_ATOM__Int) || option.type == type(LV2_ATOM__Long)) &&
        (option.size == sizeof(int32_t) || option.size == sizeof(int64_t)))
    {
        // An 8-byte atom:Int (Audacity 3.2) is read as the 8-byte number it is.
        if (option.size == sizeof(int32_t))
        {
            int32_t narrow = 0;
            std::memcpy(&narrow, option.value, sizeof narrow);
            return narrow;
        }
        int64_t wide = 0;
        std::memcpy(&wide, option.value, sizeof wide);
        return wide;
    }
    double real = 0.0;
    if (option.type == type(LV2_ATOM__Float) && option.size == sizeof(float))
    {
        float single = 0.0f;
        std::memcpy(&single, option.value, sizeof single);
        real = single;
    }
    else if (option.type == type(LV2_ATOM__Double) && option.size == sizeof(double))
        std::memcpy(&real, option.value, sizeof real);
    else
        return std::nullopt;
    if (!std::isfinite(real) || std::abs(real) > 1e18)
        return std::nullopt;
    return static_cast<int64_t>(real);
}

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                       const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
    if (map == nullptr || map->map == nullptr)
    {
        std::fprintf(stderr, "Lowmancer (LV2): not instantiated: the host offers no URID map (urid:map)\n");
        return nullptr;
    }
    const auto* options = static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options));
    const auto atomInt = map->map(map->handle, LV2_ATOM__Int);
    const auto maxBlockLength = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);

    // The host's options, each 8-byte atom:Int a 4-byte one, and in place of its maximum block
    // length (if any) the buffer the layer runs the wrapper with.
    std::optional<int64_t> announced;
    std::vector<LV2_Options_Option> fixedOptions;
    std::vector<int32_t> values;
    std::size_t count = 0;
    while (options != nullptr && (options[count].key != 0 || options[count].value != nullptr))
        ++count;
    values.reserve(count + 1); // the copies point into it
    for (std::size_t i = 0; i < count; ++i)
    {
        auto option = options[i];
        if (option.key == maxBlockLength)
        {
            if (!announced.has_value())
                announced = announcedMaximum(option, *map);
            continue;
        }
        if (option.type == atomInt && option.size == sizeof(int64_t) && option.value != nullptr)
        {
            int64_t value = 0;
            std::memcpy(&value, option.value, sizeof value);
            values.push_back(static_cast<int32_t>(std::clamp<int64_t>(
                value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
            option.size = sizeof(int32_t);
            option.value = &values.back();
        }
        fixedOptions.push_back(option);
    }
    const uint32_t buffer = lowmancer::lv2::bufferLengthFor(announced);
    values.push_back(static_cast<int32_t>(buffer));
    fixedOptions.insert(fixedOptions.begin(), LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, maxBlockLength,
                                                                 sizeof(int32_t), atomInt, &values.back()});
    fixedOptions.push_back(LV2_Options_Option{});

    // The host's features but its options and block promise, then ours.
    std::vector<const LV2_Feature*> fixedFeatures;
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, LV2_OPTIONS__options) != 0 &&
            std::strcmp((*f)->URI, LV2_BUF_SIZE__boundedBlockLength) != 0)
            fixedFeatures.push_back(*f);
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, fixedOptions.data()};
    const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    fixedFeatures.push_back(&optionsFeature);
    fixedFeatures.push_back(&boundedFeature);
    fixedFeatures.push_back(nullptr);

    // The wrapper makes the processor while instantiating; the lock keeps the newest one ours.
    const std::lock_guard<std::mutex> lock(lowmancer::lv2::tableLock());
    auto* handle = juceInstantiate(descriptor, sampleRate, bundlePath, fixedFeatures.data());
    if (handle == nullptr)
    {
        std::fprintf(stderr, "Lowmancer (LV2): not instantiated: the framework's wrapper refused the host\n");
        return nullptr;
    }
    auto* ports = lowmancer::lv2::remember(handle, lowmancer::LowmancerAudioProcessor::newestInstance());
    if (ports == nullptr)
    {
        juceCleanup(handle);
        std::fprintf(stderr, "Lowmancer (LV2): not instantiated: more than %zu instances at once\n",
                     lowmancer::lv2::maxInstances);
        return nullptr;
    }
    ports->blocks = std::make_unique<lowmancer::lv2::Blocks>(
        lowmancer::lv2::Wrapper{handle, juceConnectPort, juceRun}, buffer,
        map->map(map->handle, LV2_ATOM__Sequence), map->map(map->handle, LV2_ATOM__Chunk));
    ports->stateKey = map->map(map->handle, JucePlugin_LV2URI ":StateString");
    ports->programKey = map->map(map->handle, JucePlugin_LV2URI ":Program");
    ports->stringType = map->map(map->handle, LV2_ATOM__String);
    ports->intType = atomInt;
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
