#pragma once

// The LV2 module's control ports: one input port per parameter, in host order, after the nine of
// JUCE's wrapper (audio 0-3, atom in and out, latency, free-wheeling, enabled). The bundle's
// description (tools/lv2-description) lists them. An instance's port values go to its parameters
// whenever the host changes them, on the parameters' own grid; the ports start at the factory
// start-up preset's values (their defaults), and so does the instance (startAsNew).
//
// The wrapper's handles are handed out unchanged (its state and instance-access interfaces keep
// working); what this layer keeps for a handle is found in a small lock-free table.

#include "model/ParameterTable.h"
#include "plugin/Lv2Blocks.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace juce
{
class RangedAudioParameter;
}

namespace lowmancer
{
class LowmancerAudioProcessor;
}

namespace lowmancer::lv2
{
constexpr uint32_t firstParameterPort = 9;
constexpr std::size_t parameters = static_cast<std::size_t>(numParameters);
// Instances a process can have at once (the table below is of fixed size, for the audio thread).
constexpr std::size_t maxInstances = 256;

// What this layer keeps for an instance.
struct ControlPorts
{
    LowmancerAudioProcessor* processor = nullptr;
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
    // The instance's audio blocks (made before the host has the handle).
    std::unique_ptr<Blocks> blocks;
    // The keys and type of the wrapper's state, mapped at instantiation: a restore checks the host's
    // state text before the wrapper reads it.
    uint32_t stateKey = 0, programKey = 0, stringType = 0, intType = 0;
};

// Held while the wrapper makes an instance and it is remembered (the newest processor is then that
// instance's), and while one is forgotten.
std::mutex& tableLock();

// Called as the wrapper makes an instance, under `tableLock`: keeps its ports' data under its
// handle. Nullptr when the table is full (the layer then refuses the instance).
ControlPorts* remember(void* handle, LowmancerAudioProcessor* processor);

// The data kept for a handle, or nullptr; lock-free, for the audio thread.
ControlPorts* portsOf(void* handle) noexcept;

// Takes the handle's data out of the table, under `tableLock` (the wrapper's cleanup follows).
std::unique_ptr<ControlPorts> forget(void* handle);

// Connects port `index` (one of ours) to the host's value.
void connect(ControlPorts& ports, uint32_t index, const float* data) noexcept;

// Each port the host has changed since it was last applied goes to its parameter.
void applyPorts(ControlPorts& ports) noexcept;

// A state was restored: ports still at their defaults are no change to it.
void stateRestored(ControlPorts& ports) noexcept;
} // namespace lowmancer::lv2
