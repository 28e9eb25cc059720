#include "plugin/Lv2ControlPorts.h"

#include "plugin/LowmancerAudioProcessor.h"
#include "state/ParameterSet.h"
#include "state/PresetLibrary.h"

#include <cmath>
#include <limits>
#include <utility>

namespace lowmancer::lv2
{
namespace
{
// Handles to their data, found without a lock on the audio thread; written under `tableLock`.
std::array<std::atomic<void*>, maxInstances> handles{};
std::array<ControlPorts*, maxInstances> table{};
} // namespace

std::mutex& tableLock()
{
    static std::mutex lock;
    return lock;
}

ControlPorts* portsOf(void* handle) noexcept
{
    for (std::size_t i = 0; i < maxInstances; ++i)
        if (handles[i].load(std::memory_order_acquire) == handle)
            return table[i];
    return nullptr;
}

ControlPorts* remember(void* handle, LowmancerAudioProcessor* processor)
{
    if (handle == nullptr || processor == nullptr)
        return nullptr;
    auto ports = std::make_unique<ControlPorts>();
    ports->processor = processor;
    for (const auto& info : parameterTable())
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
        for (const auto& preset : presets::factoryPresets())
            if (preset.name == presets::fallbackName)
                values = preset.values;
        return values;
    }();
    ports->defaults = startup;
    for (const auto& info : parameterTable())
        ports->tolerance[static_cast<std::size_t>(info.index)] = 1e-6f * (info.end - info.start);
    for (std::size_t i = 0; i < maxInstances; ++i)
        if (handles[i].load() == nullptr)
        {
            table[i] = ports.release();
            handles[i].store(handle, std::memory_order_release);
            return table[i];
        }
    return nullptr;
}

std::unique_ptr<ControlPorts> forget(void* handle)
{
    std::unique_ptr<ControlPorts> ports;
    for (std::size_t i = 0; i < maxInstances; ++i)
        if (handles[i].load() == handle)
        {
            handles[i].store(nullptr);
            ports.reset(table[i]);
            table[i] = nullptr;
        }
    return ports;
}

void connect(ControlPorts& ports, uint32_t index, const float* data) noexcept
{
    if (index >= firstParameterPort && index - firstParameterPort < parameters)
        ports.port[index - firstParameterPort] = data;
}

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
        ports.applied[i] = value;
        if (restoredDefault || echo)
            continue;
        parameter->setValueNotifyingHost(
            parameter->convertTo0to1(onParameterGrid(parameterTable()[i], value)));
    }
}

void stateRestored(ControlPorts& ports) noexcept
{
    ports.restored.fill(true);
}
} // namespace lowmancer::lv2
