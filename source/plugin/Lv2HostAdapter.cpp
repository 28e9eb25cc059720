// The LV2 module's entry points: a thin layer between the host and JUCE's LV2 wrapper.
//
// Options: JUCE's wrapper reads the host's maximum block length (buf-size:maxBlockLength) only as
// an atom:Int of 4 bytes or an atom:Long of 8, and refuses to instantiate without it. Some hosts
// (Audacity 3.2) type an 8-byte value atom:Int. This layer hands the wrapper a copy of the host's
// options in which an 8-byte atom:Int is a 4-byte one of the same value, and says on stderr why an
// instantiation was refused.
//
// Control ports: the wrapper publishes parameters only as patch properties, which many hosts never
// read. The bundle's description (tools/lv2-description) adds one input control port per
// parameter after the wrapper's own ports; this layer connects them, applies a port's value to its
// parameter whenever the host changes it (before the wrapper's run, so in the same block), and in
// the plug-in window writes every parameter the window changed back to its port, so hosts show and
// record what the window shows. Ports start at the factory start-up preset's values (their
// defaults): a host that leaves them there leaves the instance as it started (the user's default,
// where there is one), and the window then tells the host the values it really has. The wrapper's
// handles are handed out unchanged (its state and instance-access interfaces keep working), and
// this layer finds its own data for a handle in a small lock-free table.
//
// JUCE's own lv2_descriptor and lv2ui_descriptor are renamed for its wrapper (cmake/Lv2Entry.h).

#undef lv2_descriptor
#undef lv2ui_descriptor

#include "model/ParameterTable.h"
#include "plugin/LowmancerAudioProcessor.h"
#include "state/ParameterSet.h"
#include "state/PresetLibrary.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor(uint32_t index);
extern "C" const LV2UI_Descriptor* juceLv2uiDescriptor(uint32_t index);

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
void (*juceConnectPort)(LV2_Handle, uint32_t, void*) = nullptr;
void (*juceActivate)(LV2_Handle) = nullptr;
void (*juceRun)(LV2_Handle, uint32_t) = nullptr;
void (*juceCleanup)(LV2_Handle) = nullptr;

// The wrapper's own ports (audio 0-3, atom in and out, latency, free-wheeling, enabled); one
// control port per parameter follows, in host order.
constexpr uint32_t firstParameterPort = 9;
constexpr std::size_t parameters = static_cast<std::size_t>(lowmancer::numParameters);

// What this layer keeps for an instance.
struct ControlPorts
{
    lowmancer::LowmancerAudioProcessor* processor = nullptr;
    std::array<juce::RangedAudioParameter*, parameters> parameter{};
    std::array<const float*, parameters> port{};
    // Each port's value as last applied; a port holding it is left alone.
    std::array<float, parameters> applied{}, tolerance{};
    // The ports' defaults (the factory start-up preset), and which ports have not run since a state
    // was restored: one holding its default then is no change to the restored sound.
    std::array<float, parameters> defaults{};
    std::array<bool, parameters> restored{};
    // What the window last wrote to each port: the host handing it back (a block or more later,
    // while a drag has moved on) is no change, or the parameter would jump back under the pointer.
    std::array<std::atomic<float>, parameters> written{};
};

// Handles to their data, found without a lock on the audio thread; written under `tableLock`.
constexpr std::size_t maxInstances = 256;
std::array<std::atomic<void*>, maxInstances> handles{};
std::array<ControlPorts*, maxInstances> table{};
std::mutex tableLock;

ControlPorts* portsOf(void* handle) noexcept
{
    for (std::size_t i = 0; i < maxInstances; ++i)
        if (handles[i].load(std::memory_order_acquire) == handle)
            return table[i];
    return nullptr;
}

void remember(LV2_Handle handle, lowmancer::LowmancerAudioProcessor* processor)
{
    if (handle == nullptr || processor == nullptr)
        return;
    // The host owns the ports, which start at the factory start-up preset: so does the instance
    // (the user's own default is a click away in the window's preset list).
    processor->getPresetLibrary().loadFactoryPreset(lowmancer::presets::fallbackName);
    auto ports = std::make_unique<ControlPorts>();
    ports->processor = processor;
    for (const auto& info : lowmancer::parameterTable())
        ports->parameter[static_cast<std::size_t>(info.index)] =
            processor->getParameterState().getParameter(info.id);
    // Nothing applied yet: the ports' values, whatever they are, are the instance's from its first
    // block (a host sets every port).
    ports->applied.fill(std::numeric_limits<float>::quiet_NaN());
    for (auto& w : ports->written)
        w.store(std::numeric_limits<float>::quiet_NaN());
    // The bank is read once, not at every instance.
    static const auto startup = []
    {
        std::array<float, parameters> values{};
        for (const auto& preset : lowmancer::presets::factoryPresets())
            if (preset.name == lowmancer::presets::fallbackName)
                values = preset.values;
        return values;
    }();
    ports->defaults = startup;
    for (const auto& info : lowmancer::parameterTable())
        ports->tolerance[static_cast<std::size_t>(info.index)] = 1e-6f * (info.end - info.start);
    for (std::size_t i = 0; i < maxInstances; ++i)
        if (handles[i].load() == nullptr)
        {
            table[i] = ports.release();
            handles[i].store(handle, std::memory_order_release);
            return;
        }
    std::fprintf(stderr, "Lowmancer (LV2): more than %zu instances; this one's control ports are not read\n",
                 maxInstances);
}

void connectPort(LV2_Handle handle, uint32_t index, void* data)
{
    if (index < firstParameterPort)
    {
        juceConnectPort(handle, index, data);
        return;
    }
    if (auto* ports = portsOf(handle); ports != nullptr && index - firstParameterPort < parameters)
        ports->port[index - firstParameterPort] = static_cast<const float*>(data);
}

// Each port the host has changed since it was last applied goes to its parameter.
void applyPorts(ControlPorts& ports) noexcept
{
    for (std::size_t i = 0; i < parameters; ++i)
    {
        const auto* port = ports.port[i];
        auto* parameter = ports.parameter[i];
        if (port == nullptr || parameter == nullptr)
            continue;
        const float value = *port;
        // A value that is not a number is no change (the parameter keeps its value), and so is
        // a difference of a host's own rounding (hosts that keep values from 0 to 1 give back
        // 900.00006 for 900): below a millionth of the range.
        if (!std::isfinite(value) || std::abs(value - ports.applied[i]) <= ports.tolerance[i])
            continue;
        const bool restoredDefault = std::exchange(ports.restored[i], false) &&
                                     std::abs(value - ports.defaults[i]) <= ports.tolerance[i];
        const bool echo =
            std::abs(value - ports.written[i].load(std::memory_order_relaxed)) <= ports.tolerance[i];
        if (restoredDefault || echo)
        {
            ports.applied[i] = value;
            continue;
        }
        ports.applied[i] = value;
        parameter->setValueNotifyingHost(
            parameter->convertTo0to1(lowmancer::onParameterGrid(lowmancer::parameterTable()[i], value)));
    }
}

// Before the wrapper starts the sound, so that it starts at the ports' values instead of gliding
// to them in the first block.
void activate(LV2_Handle handle)
{
    if (auto* ports = portsOf(handle))
        applyPorts(*ports);
    juceActivate(handle);
}

void run(LV2_Handle handle, uint32_t samples)
{
    if (auto* ports = portsOf(handle))
        applyPorts(*ports);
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
        ports->restored.fill(true);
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
    ControlPorts* ports = nullptr;
    {
        const std::lock_guard<std::mutex> lock(tableLock);
        for (std::size_t i = 0; i < maxInstances; ++i)
            if (handles[i].load() == handle)
            {
                handles[i].store(nullptr);
                ports = table[i];
                table[i] = nullptr;
            }
    }
    juceCleanup(handle);
    delete ports;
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
    const std::lock_guard<std::mutex> lock(tableLock);
    auto* handle = juceInstantiate(descriptor, sampleRate, bundlePath, features);
    if (handle == nullptr)
        explainRefusal(features, options, map);
    remember(handle, lowmancer::LowmancerAudioProcessor::newestInstance());
    return handle;
}

// ---------------------------------------------------------------------------------------------
// The window: what it changes goes to the host's ports.

LV2UI_Handle (*juceUiInstantiate)(const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function,
                                  LV2UI_Controller, LV2UI_Widget*, const LV2_Feature* const*) = nullptr;
void (*juceUiCleanup)(LV2UI_Handle) = nullptr;
void (*juceUiPortEvent)(LV2UI_Handle, uint32_t, uint32_t, uint32_t, const void*) = nullptr;
const void* (*juceUiExtensionData)(const char*) = nullptr;
const LV2UI_Idle_Interface* juceIdle = nullptr;

struct WindowPorts
{
    LV2UI_Handle handle = nullptr;
    LV2UI_Write_Function write = nullptr;
    LV2UI_Controller controller = nullptr;
    ControlPorts* ports = nullptr; // the instance's, found through instance-access
    // The port values the host has (told us or been told); unknown at first.
    std::array<float, parameters> host{};
};

// The host's UI thread only.
std::vector<std::unique_ptr<WindowPorts>> windows;

WindowPorts* windowOf(LV2UI_Handle handle)
{
    for (auto& w : windows)
        if (w->handle == handle)
            return w.get();
    return nullptr;
}

// Every parameter that differs from its port is written to the port.
void tellHost(WindowPorts& window)
{
    if (window.ports == nullptr || window.write == nullptr)
        return;
    auto& ports = *window.ports;
    for (const auto& info : lowmancer::parameterTable())
    {
        const auto i = static_cast<std::size_t>(info.index);
        const float value = ports.processor->getParameterState().getRawParameterValue(info.id)->load();
        // The port's value comes back through the parameter's grid: within the tolerance is that,
        // not a change.
        if (std::abs(value - window.host[i]) <= ports.tolerance[i])
            continue;
        window.host[i] = value;
        ports.written[i].store(value, std::memory_order_relaxed);
        window.write(window.controller, firstParameterPort + static_cast<uint32_t>(i), sizeof(float), 0,
                     &value);
    }
}

LV2UI_Handle uiInstantiate(const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
                           LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                           const LV2_Feature* const* features)
{
    auto* handle = juceUiInstantiate(descriptor, pluginUri, bundlePath, write, controller, widget, features);
    if (handle == nullptr)
        return nullptr;
    auto window = std::make_unique<WindowPorts>();
    window->handle = handle;
    window->write = write;
    window->controller = controller;
    window->host.fill(std::numeric_limits<float>::quiet_NaN());
    if (auto* ports = portsOf(const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI))))
        window->ports = ports;
    windows.push_back(std::move(window));
    return handle;
}

void uiPortEvent(LV2UI_Handle handle, uint32_t index, uint32_t size, uint32_t format, const void* buffer)
{
    if (auto* window = windowOf(handle); window != nullptr && index >= firstParameterPort &&
                                         index - firstParameterPort < parameters && format == 0 &&
                                         size == sizeof(float) && buffer != nullptr)
        std::memcpy(&window->host[index - firstParameterPort], buffer, sizeof(float));
    juceUiPortEvent(handle, index, size, format, buffer);
}

int uiIdle(LV2UI_Handle handle)
{
    const int closed = juceIdle != nullptr ? juceIdle->idle(handle) : 0;
    if (auto* window = windowOf(handle); window != nullptr && closed == 0)
        tellHost(*window);
    return closed;
}

void uiCleanup(LV2UI_Handle handle)
{
    windows.erase(
        std::remove_if(windows.begin(), windows.end(), [&](const auto& w) { return w->handle == handle; }),
        windows.end());
    juceUiCleanup(handle);
}

const void* uiExtensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idle{uiIdle};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
    {
        juceIdle = static_cast<const LV2UI_Idle_Interface*>(juceUiExtensionData(uri));
        return &idle;
    }
    return juceUiExtensionData(uri);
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
    const auto* wrapped = juceLv2uiDescriptor(index);
    if (wrapped == nullptr)
        return nullptr;
    static const LV2UI_Descriptor descriptor = [wrapped]
    {
        auto copy = *wrapped;
        juceUiInstantiate = copy.instantiate;
        juceUiCleanup = copy.cleanup;
        juceUiPortEvent = copy.port_event;
        juceUiExtensionData = copy.extension_data;
        copy.instantiate = uiInstantiate;
        copy.cleanup = uiCleanup;
        copy.port_event = uiPortEvent;
        copy.extension_data = uiExtensionData;
        return copy;
    }();
    return &descriptor;
}
