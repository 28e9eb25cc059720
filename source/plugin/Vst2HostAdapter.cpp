// The VST 2.4 module's entry point: a thin layer between the host and JUCE's VST2 wrapper.
//
// JUCE's wrapper prepares the processor when the host resumes it (effMainsChanged) and only
// records a sample rate or block size that arrives later. Some hosts send them late: Audacity
// sets 44.1 kHz, resumes, starts processing and only then sets the track's real rate, so the
// whole render would run at the wrong rate, every frequency off. This layer watches the
// dispatcher: a sample rate that changes while the plug-in is resumed, or a block size larger
// than the one prepared, suspends and resumes the plug-in on the thread that delivered it, so the
// processor is prepared again before the next block.
//
// The audio calls pass through here only to be refused when a host makes them out of turn: a
// block while the plug-in is suspended (the wrapper has released what processing needs) gives
// silence, and a block of no frames or a negative count does nothing. Both crashed the wrapper.
//
// JUCE's own VSTPluginMain is renamed to juceVSTPluginMain for its wrapper (cmake/Vst2Entry.h).
// On Linux the legacy `main` symbol still leads to JUCE's entry directly (the Linux hosts tried
// look up VSTPluginMain first); on Windows both names lead here.

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <algorithm>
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
    std::atomic<bool> resumed{false}; // read by the audio thread
    float sampleRate = 0.0f, preparedSampleRate = 0.0f;
    VstIntPtr blockSize = 0, preparedBlockSize = 0;
};

// More instances than this in one process run without the layer (as JUCE's wrapper alone).
std::array<Instance, 256> instances;
std::atomic<AEffectDispatcherProc> juceDispatcher{nullptr};
std::atomic<AEffectProcessProc> juceProcessReplacing{nullptr};
std::atomic<AEffectProcessDoubleProc> juceProcessDoubleReplacing{nullptr};

Instance* find(AEffect* effect) noexcept
{
    for (auto& instance : instances)
        if (instance.effect.load(std::memory_order_acquire) == effect)
            return &instance;
    return nullptr;
}

// Whether a block of `frames` may reach the wrapper; a suspended instance's outputs are silenced.
template <typename Sample>
bool mayProcess(AEffect* effect, Sample** outputs, int frames) noexcept
{
    if (frames <= 0)
        return false;
    const auto* instance = find(effect);
    if (instance == nullptr || instance->resumed.load(std::memory_order_acquire))
        return true;
    for (int c = 0; outputs != nullptr && c < effect->numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::fill(outputs[c], outputs[c] + frames, Sample());
    return false;
}

void guardedProcessReplacing(AEffect* effect, float** inputs, float** outputs, int frames) noexcept
{
    if (mayProcess(effect, outputs, frames))
        juceProcessReplacing.load(std::memory_order_relaxed)(effect, inputs, outputs, frames);
}

void guardedProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int frames) noexcept
{
    if (mayProcess(effect, outputs, frames))
        juceProcessDoubleReplacing.load(std::memory_order_relaxed)(effect, inputs, outputs, frames);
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
        instance->resumed.store(value != 0, std::memory_order_release);
        if (value != 0)
        {
            instance->preparedSampleRate = instance->sampleRate;
            instance->preparedBlockSize = instance->blockSize;
        }
        break;
    case effSetSampleRate:
        instance->sampleRate = opt;
        if (instance->resumed.load(std::memory_order_relaxed) && opt > 0.0f &&
            opt != instance->preparedSampleRate)
            prepareAgain(effect, *instance);
        break;
    case effSetBlockSize:
        instance->blockSize = value;
        if (instance->resumed.load(std::memory_order_relaxed) && value > instance->preparedBlockSize)
            prepareAgain(effect, *instance);
        break;
    default:
        break;
    }
    return result;
}
} // namespace

#if defined(_WIN32)
#define LOWMANCER_VST2_EXPORT // exported as VSTPluginMain and main by cmake/windows/Vst2Exports.def
#else
#define LOWMANCER_VST2_EXPORT __attribute__((visibility("default")))
#endif

extern "C" LOWMANCER_VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    AEffect* effect = juceVSTPluginMain(host);
    if (effect == nullptr)
        return nullptr;

    for (auto& instance : instances)
    {
        bool expected = false;
        if (!instance.claimed.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        instance.resumed.store(false, std::memory_order_relaxed);
        instance.sampleRate = instance.preparedSampleRate = 0.0f;
        instance.blockSize = instance.preparedBlockSize = 0;
        juceDispatcher.store(effect->dispatcher, std::memory_order_relaxed);
        effect->dispatcher = watchedDispatcher;
        if (effect->processReplacing != nullptr)
        {
            juceProcessReplacing.store(effect->processReplacing, std::memory_order_relaxed);
            effect->processReplacing = guardedProcessReplacing;
        }
        if (effect->processDoubleReplacing != nullptr)
        {
            juceProcessDoubleReplacing.store(effect->processDoubleReplacing, std::memory_order_relaxed);
            effect->processDoubleReplacing = guardedProcessDoubleReplacing;
        }
        instance.effect.store(effect, std::memory_order_release);
        break;
    }
    return effect;
}
