#include "plugin/Lv2WindowPorts.h"

#include "plugin/LowmancerAudioProcessor.h"
#include "plugin/Lv2ControlPorts.h"
#include "plugin/Lv2Features.h"

#include <lv2/instance-access/instance-access.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace lowmancer::lv2
{
namespace
{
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
    // The port values the host has (told us or been told), and the parameters' values as last
    // compared with them; unknown at first.
    std::array<float, parameters> host{}, seen{};
    // Idle calls so far: a host that has not told the window its port values within about a second
    // (hosts tell them as the window opens) never will, and is written to without them.
    int idles = 0;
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

// The window tells the host every value the instance has that its port does not: first, as soon
// as the host has told the window its port values, whatever differs (a restored state, the user's
// choices before the window opened); then each parameter that changes. A parameter whose port
// the host has just changed is left alone until the next block applies the port: writing the
// parameter's older value would undo the host's change (hosts deliver a window's writes later,
// with a block).
void tellHost(WindowPorts& window)
{
    if (window.ports == nullptr || window.write == nullptr)
        return;
    auto& ports = *window.ports;
    if (window.idles < 30)
        ++window.idles;
    const bool waitForHost = window.idles < 30;
    for (const auto& info : parameterTable())
    {
        const auto i = static_cast<std::size_t>(info.index);
        const bool known = !std::isnan(window.host[i]);
        if (!known && std::isnan(window.seen[i]) && waitForHost)
            continue;
        const float value = ports.processor->getParameterState().getRawParameterValue(info.id)->load();
        if (std::abs(value - window.seen[i]) <= ports.tolerance[i])
            continue;
        window.seen[i] = value;
        // The port's value comes back through the parameter's grid: within the tolerance is that,
        // not a change.
        if (known && std::abs(value - window.host[i]) <= ports.tolerance[i])
            continue;
        window.host[i] = value;
        ports.written[i].store(value, std::memory_order_relaxed);
        window.write(window.controller, firstParameterPort + static_cast<uint32_t>(i), sizeof(float), 0,
                     &value);
    }
}

LV2UI_Handle instantiate(const LV2UI_Descriptor* descriptor, const char* pluginUri, const char* bundlePath,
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
    window->seen.fill(std::numeric_limits<float>::quiet_NaN());
    window->ports = portsOf(const_cast<void*>(featureData(features, LV2_INSTANCE_ACCESS_URI)));
    windows.push_back(std::move(window));
    return handle;
}

void portEvent(LV2UI_Handle handle, uint32_t index, uint32_t size, uint32_t format, const void* buffer)
{
    if (auto* window = windowOf(handle); window != nullptr && index >= firstParameterPort &&
                                         index - firstParameterPort < parameters && format == 0 &&
                                         size == sizeof(float) && buffer != nullptr)
        std::memcpy(&window->host[index - firstParameterPort], buffer, sizeof(float));
    juceUiPortEvent(handle, index, size, format, buffer);
}

int idle(LV2UI_Handle handle)
{
    const int closed = juceIdle != nullptr ? juceIdle->idle(handle) : 0;
    if (auto* window = windowOf(handle); window != nullptr && closed == 0)
        tellHost(*window);
    return closed;
}

void cleanup(LV2UI_Handle handle)
{
    windows.erase(
        std::remove_if(windows.begin(), windows.end(), [&](const auto& w) { return w->handle == handle; }),
        windows.end());
    juceUiCleanup(handle);
}

const void* extensionData(const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface{idle};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
    {
        juceIdle = static_cast<const LV2UI_Idle_Interface*>(juceUiExtensionData(uri));
        return &idleInterface;
    }
    return juceUiExtensionData(uri);
}
} // namespace

const LV2UI_Descriptor* windowDescriptor(const LV2UI_Descriptor* wrapped)
{
    if (wrapped == nullptr)
        return nullptr;
    static const LV2UI_Descriptor descriptor = [wrapped]
    {
        auto copy = *wrapped;
        juceUiInstantiate = copy.instantiate;
        juceUiCleanup = copy.cleanup;
        juceUiPortEvent = copy.port_event;
        juceUiExtensionData = copy.extension_data;
        copy.instantiate = instantiate;
        copy.cleanup = cleanup;
        copy.port_event = portEvent;
        copy.extension_data = extensionData;
        return copy;
    }();
    return &descriptor;
}
} // namespace lowmancer::lv2
