// The VST 2.4 module's entry point: a thin layer between the host and JUCE's VST2 wrapper.
//
// JUCE's wrapper prepares the processor when the host resumes it (effMainsChanged) and only
// records a sample rate or block size that arrives later. Some hosts send them late: Audacity
// sets 44.1 kHz, resumes, starts processing and only then sets the track's real rate, so the
// whole render would run at the wrong rate, every frequency off. This layer watches the
// dispatcher: a sample rate that changes while the plug-in is resumed, or a block size larger
// than the one prepared, suspends and resumes the plug-in on the thread that delivered it, so the
// processor is prepared again before the next block. The audio thread's calls (processReplacing)
// do not pass through here.
//
// JUCE's own VSTPluginMain is renamed to juceVSTPluginMain for its wrapper (cmake/Vst2Entry.h).
// The legacy `main` symbol still leads to JUCE's entry directly; the Linux hosts tried look up
// VSTPluginMain first.

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <array>
#include <atomic>

#undef VSTPluginMain

extern "C" AEffect* juceVSTPluginMain(audioMasterCallback host);

namespace
{
// What the layer knows of one open instance. Slots are claimed and found without a lock; a host
// calls one instance's dispatcher from one thread at a time.
struct Instance
{
    std::atomic<AEffect*> effect{nullptr};
    std::atomic<bool> claimed{false};
    bool resumed = false;
    float sampleRate = 0.0f, preparedSampleRate = 0.0f;
    VstIntPtr blockSize = 0, preparedBlockSize = 0;
};

// More instances than this in one process run without the layer (as JUCE's wrapper alone).
std::array<Instance, 256> instances;
std::atomic<AEffectDispatcherProc> juceDispatcher{nullptr};

Instance* find(AEffect* effect) noexcept
{
    for (auto& instance : instances)
        if (instance.effect.load(std::memory_order_acquire) == effect)
            return &instance;
    return nullptr;
}

VstIntPtr forward(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt) noexcept
{
    return juceDispatcher.load(std::memory_order_relaxed)(effect, opcode, index, value, ptr, opt);
}

void prepareAgain(AEffect* effect, Instance& instance) noexcept
{
    forward(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    forward(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    instance.preparedSampleRate = instance.sampleRate;
    instance.preparedBlockSize = instance.blockSize;
}

VstIntPtr watchedDispatcher(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                            float opt) noexcept
{
    if (opcode != effMainsChanged && opcode != effSetSampleRate && opcode != effSetBlockSize &&
        opcode != effClose)
        return forward(effect, opcode, index, value, ptr, opt);

    auto* instance = find(effect);
    if (opcode == effClose && instance != nullptr)
    {
        // The wrapper deletes the effect: the slot must be free before its address can be reused.
        instance->effect.store(nullptr, std::memory_order_release);
        instance->claimed.store(false, std::memory_order_release);
        instance = nullptr;
    }

    const auto result = forward(effect, opcode, index, value, ptr, opt);
    if (instance == nullptr)
        return result;

    switch (opcode)
    {
    case effMainsChanged:
        instance->resumed = value != 0;
        if (instance->resumed)
        {
            instance->preparedSampleRate = instance->sampleRate;
            instance->preparedBlockSize = instance->blockSize;
        }
        break;
    case effSetSampleRate:
        instance->sampleRate = opt;
        if (instance->resumed && opt > 0.0f && opt != instance->preparedSampleRate)
            prepareAgain(effect, *instance);
        break;
    case effSetBlockSize:
        instance->blockSize = value;
        if (instance->resumed && value > instance->preparedBlockSize)
            prepareAgain(effect, *instance);
        break;
    default:
        break;
    }
    return result;
}
} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host)
{
    AEffect* effect = juceVSTPluginMain(host);
    if (effect == nullptr)
        return nullptr;

    for (auto& instance : instances)
    {
        bool expected = false;
        if (!instance.claimed.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        instance.resumed = false;
        instance.sampleRate = instance.preparedSampleRate = 0.0f;
        instance.blockSize = instance.preparedBlockSize = 0;
        juceDispatcher.store(effect->dispatcher, std::memory_order_relaxed);
        effect->dispatcher = watchedDispatcher;
        instance.effect.store(effect, std::memory_order_release);
        break;
    }
    return effect;
}
