// The VST 2.4 module's entry point: a thin layer between the host and JUCE's VST2 wrapper, which
// makes every call a careless host makes defined.
//
// Preparing. JUCE's wrapper prepares the processor when the host resumes it (effMainsChanged) and
// only records a sample rate or block size that arrives later. Some hosts send them late: Audacity
// sets 44.1 kHz, resumes, starts processing and only then sets the track's real rate, so the whole
// render would run at the wrong rate. This layer prepares the plug-in again when the sample rate
// changes while it is resumed, or a larger block size arrives. Whatever changes what the audio
// calls use (a resume, a suspend, a new preparation, a new layout) waits until no audio call is
// inside the wrapper, and the audio calls arriving meanwhile give silence: a host that sets the
// rate from its window's thread while its audio thread plays frees nothing under that thread.
//
// Blocks. The wrapper is resumed at a sane block size (a host's zero, negative or absurd size, or
// none, is replaced) and never given a longer block: a longer one is processed in pieces. A missing
// input is silence and a missing output is skipped (the wrapper read and wrote through both). An
// output whose buffer an earlier output has gets a scratch block, copied to the buffer afterwards,
// so that the buffer holds the later channel as it did in the wrapper (which made that block
// itself, on the audio thread, of twice the block size it held: the host's, whatever it was). A
// block while suspended is silence, and a block of no frames or a negative count does nothing.
//
// Pointers. The dispatcher calls through which the wrapper reads or writes a null pointer are
// answered here (see answeredHere), and so are a text request for a parameter or program that does
// not exist and a sample rate that is not a positive number.
//
// JUCE's own VSTPluginMain is renamed to juceVSTPluginMain for its wrapper (cmake/Vst2Entry.h).
// On Linux the legacy `main` symbol still leads to JUCE's entry directly (the Linux hosts tried
// look up VSTPluginMain first); on Windows both names lead here.

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#undef VSTPluginMain

extern "C" AEffect* juceVSTPluginMain(audioMasterCallback host);

// JUCE's wrapper declares the VST 2.4 types in a namespace of its own, and its callbacks with its
// own integer types: they are called here with the types they have.
namespace Vst2
{
struct AEffect;
}

namespace
{
using JuceIntPtr = std::conditional_t<sizeof(void*) == 8, long long, int>; // juce::pointer_sized_int
using JuceDispatcher = JuceIntPtr (*)(Vst2::AEffect*, int, int, JuceIntPtr, void*, float);
using JuceProcess = void (*)(Vst2::AEffect*, float**, float**, int);
using JuceProcessDouble = void (*)(Vst2::AEffect*, double**, double**, int);
using JuceGetParameter = float (*)(Vst2::AEffect*, int);
using JuceSetParameter = void (*)(Vst2::AEffect*, int, float);

// The wrapper's callbacks, the same for every instance.
std::atomic<JuceDispatcher> juceDispatcher{nullptr};
std::atomic<JuceProcess> juceProcessReplacing{nullptr};
std::atomic<JuceProcessDouble> juceProcessDoubleReplacing{nullptr};
std::atomic<JuceGetParameter> juceGetParameter{nullptr};
std::atomic<JuceSetParameter> juceSetParameter{nullptr};

Vst2::AEffect* juceEffect(AEffect* effect) noexcept
{
    return reinterpret_cast<Vst2::AEffect*>(effect);
}

// The channel pointers of a piece are kept on the audio thread's stack.
constexpr int maxChannels = 8;
// A resume with no block size, or one of no frames or fewer, prepares for this many.
constexpr int defaultBlockSize = 1024;
// Longer blocks are processed in pieces of this many.
constexpr int largestBlockSize = 1 << 16;

int blockSizeToPrepare(VstIntPtr hostBlockSize) noexcept
{
    if (hostBlockSize <= 0)
        return defaultBlockSize;
    return static_cast<int>(std::min<VstIntPtr>(hostBlockSize, largestBlockSize));
}

// What the layer knows of one open instance. Slots are claimed and found without a lock; a host
// calls one instance's dispatcher from one thread at a time.
struct Instance
{
    std::atomic<AEffect*> effect{nullptr};
    std::atomic<bool> claimed{false};

    // The audio calls inside the wrapper now, and the dispatcher's changes to what they use under
    // way (more than one when a host calls the dispatcher back from its callback during a change).
    std::atomic<int> audioCalls{0};
    std::atomic<int> changes{0};

    // Written by the dispatcher only while it changes them and no audio call is inside; read by the
    // audio calls admitted.
    bool resumed = false;
    int preparedBlockSize = 0;
    // Silence for a missing input, then a block for each output the wrapper cannot write directly.
    std::vector<float> floatScratch;
    std::vector<double> doubleScratch;

    // The dispatcher's own.
    float sampleRate = 0.0f, preparedSampleRate = 0.0f;
    VstIntPtr blockSize = 0;
};

// More instances than this in one process, or with more channels than a piece holds, run without
// the layer (as JUCE's wrapper alone).
std::array<Instance, 256> instances;

Instance* find(AEffect* effect) noexcept
{
    for (auto& instance : instances)
        if (instance.effect.load(std::memory_order_acquire) == effect)
            return &instance;
    return nullptr;
}

template <typename Sample>
std::vector<Sample>& scratchOf(Instance& instance) noexcept
{
    if constexpr (std::is_same_v<Sample, float>)
        return instance.floatScratch;
    else
        return instance.doubleScratch;
}

// An audio call, admitted into the wrapper unless the dispatcher is changing what it uses. The
// call counts itself in before it reads the changes under way, and the dispatcher counts its change
// in before it reads the calls (all sequentially consistent): either the dispatcher sees the call
// and waits for it, or the call sees the change and stays out.
class AudioCall
{
public:
    explicit AudioCall(Instance& toEnter) noexcept
        : instance(toEnter)
    {
        // A call refused at once leaves the count alone, so that it cannot hold the dispatcher up.
        if (instance.changes.load(std::memory_order_seq_cst) > 0)
            return;
        instance.audioCalls.fetch_add(1, std::memory_order_seq_cst);
        admitted = instance.changes.load(std::memory_order_seq_cst) == 0;
        if (!admitted)
            instance.audioCalls.fetch_sub(1, std::memory_order_release);
    }
    ~AudioCall()
    {
        if (admitted)
            instance.audioCalls.fetch_sub(1, std::memory_order_release);
    }
    AudioCall(const AudioCall&) = delete;
    AudioCall& operator=(const AudioCall&) = delete;

    bool admitted = false;

private:
    Instance& instance;
};

// On the dispatcher's thread: no audio call is inside the wrapper while this lives, and those that
// arrive give silence. The wait ends: a call admitted before the change was counted finishes its
// block (pieces no longer than the prepared size), and no call is admitted while a change is under
// way (one that raced it leaves at once). A host calling the dispatcher between its blocks, on its
// audio thread, has no call inside. Only one calling it from inside the plug-in's own audio call
// (from a callback) could keep a call inside for ever: after a second the wait gives up, and the
// caller leaves the wrapper as it is.
class NoAudioCalls
{
public:
    explicit NoAudioCalls(Instance& toHold) noexcept
        : instance(toHold)
    {
        instance.changes.fetch_add(1, std::memory_order_seq_cst);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (int round = 0; instance.audioCalls.load(std::memory_order_seq_cst) > 0; ++round)
        {
            if (std::chrono::steady_clock::now() > giveUp)
            {
                reached = false;
                return;
            }
            if (round < 100)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    ~NoAudioCalls() { instance.changes.fetch_sub(1, std::memory_order_seq_cst); }
    NoAudioCalls(const NoAudioCalls&) = delete;
    NoAudioCalls& operator=(const NoAudioCalls&) = delete;

    bool reached = true;

private:
    Instance& instance;
};

// One admitted block, in pieces no longer than the prepared size, with channel pointers the
// wrapper can use: the host's, offset; silence for a missing input; a scratch block for a missing
// output or one whose buffer an earlier output already has (copied to it afterwards).
template <typename Sample, typename Process>
void processInPieces(AEffect* effect, Instance& instance, Process process, Sample** inputs, Sample** outputs,
                     int frames) noexcept
{
    const int numInputs = effect->numInputs, numOutputs = effect->numOutputs;
    const int piece = instance.preparedBlockSize;
    Sample* const silence = scratchOf<Sample>(instance).data();
    for (int done = 0; done < frames;)
    {
        const int n = std::min(piece, frames - done);
        std::array<Sample*, maxChannels> in{}, out{};
        std::array<bool, maxChannels> copyBack{};
        for (int c = 0; c < numInputs; ++c)
        {
            Sample* const host = inputs != nullptr ? inputs[c] : nullptr;
            in[static_cast<std::size_t>(c)] = host != nullptr ? host + done : silence;
        }
        for (int c = 0; c < numOutputs; ++c)
        {
            const auto at = static_cast<std::size_t>(c);
            Sample* const host = outputs != nullptr ? outputs[c] : nullptr;
            const bool shared = host != nullptr && std::find(outputs, outputs + c, host) != outputs + c;
            copyBack[at] = shared;
            out[at] = host != nullptr && !shared ? host + done : silence + (c + 1) * piece;
        }
        process(juceEffect(effect), in.data(), out.data(), n);
        for (int c = 0; c < numOutputs; ++c)
            if (copyBack[static_cast<std::size_t>(c)])
                std::copy(out[static_cast<std::size_t>(c)], out[static_cast<std::size_t>(c)] + n,
                          outputs[c] + done);
        // The processor works in place on the inputs that have no output beside them.
        if (numInputs > numOutputs)
            std::fill(silence, silence + piece, Sample());
        done += n;
    }
}

template <typename Sample, typename Process>
void guardedProcess(AEffect* effect, Process process, Sample** inputs, Sample** outputs, int frames) noexcept
{
    if (frames <= 0)
        return;
    auto* instance = find(effect);
    if (instance == nullptr)
    {
        process(juceEffect(effect), inputs, outputs, frames);
        return;
    }
    {
        const AudioCall call(*instance);
        if (call.admitted && instance->resumed)
        {
            processInPieces(effect, *instance, process, inputs, outputs, frames);
            return;
        }
    }
    for (int c = 0; outputs != nullptr && c < effect->numOutputs; ++c)
        if (outputs[c] != nullptr)
            std::fill(outputs[c], outputs[c] + frames, Sample());
}

void guardedProcessReplacing(AEffect* effect, float** inputs, float** outputs, int frames) noexcept
{
    guardedProcess(effect, juceProcessReplacing.load(std::memory_order_relaxed), inputs, outputs, frames);
}

void guardedProcessDoubleReplacing(AEffect* effect, double** inputs, double** outputs, int frames) noexcept
{
    guardedProcess(effect, juceProcessDoubleReplacing.load(std::memory_order_relaxed), inputs, outputs,
                   frames);
}

// Passed on with the types the wrapper's callbacks have. The wrapper answers an index outside the
// parameters itself (0, nothing set).
float forwardedGetParameter(AEffect* effect, int index) noexcept
{
    return juceGetParameter.load(std::memory_order_relaxed)(juceEffect(effect), index);
}

void forwardedSetParameter(AEffect* effect, int index, float value) noexcept
{
    juceSetParameter.load(std::memory_order_relaxed)(juceEffect(effect), index, value);
}

VstIntPtr forward(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt) noexcept
{
    return static_cast<VstIntPtr>(juceDispatcher.load(std::memory_order_relaxed)(
        juceEffect(effect), opcode, index, static_cast<JuceIntPtr>(value), ptr, opt));
}

// The dispatcher calls answered without the wrapper, each with what the wrapper would do (the
// framework's faults, unless said otherwise).
std::optional<VstIntPtr> answeredHere(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                                      float opt) noexcept
{
    switch (opcode)
    {
    case effCanDo:               // compares the text with strcmp
    case effGetChunk:            // writes the chunk's address through ptr
    case effEditGetRect:         // writes the rectangle's address through ptr
    case effGetInputProperties:  // fills the pin's properties at ptr
    case effGetOutputProperties: // fills the pin's properties at ptr
    case effString2Parameter:    // sets the parameter to its value for an empty text
    // No fault: the wrapper takes a null text as none, and writes none to a null buffer. Answered
    // alike here (0, nothing written).
    case effGetProgramName:
    case effSetProgramName:
    case effGetEffectName:
    case effGetProductString:
    case effGetVendorString:
    // The product's own: no parent window to open in.
    case effEditOpen:
        if (ptr == nullptr)
            return 0;
        break;
    case effGetSpeakerArrangement: // writes both arrangements' addresses through value and ptr
        if (ptr == nullptr || value == 0)
            return 0;
        break;
    case effSetChunk:
        // Ignores no data or a size of no bytes but drops the chunk it last gave the host, and cuts a
        // size to 32 bits.
        if (ptr == nullptr || value <= 0 || value > INT32_MAX)
            return 0;
        break;
    case effGetParamName:
    case effGetParamLabel:
    case effGetParamDisplay:
        // Leaves the host's text as it was for a parameter that does not exist: here it is emptied.
        if (ptr == nullptr)
            return 0;
        if (index < 0 || index >= effect->numParams)
        {
            *static_cast<char*>(ptr) = '\0';
            return 0;
        }
        // The value's text carries its unit ("900 Hz"), and hosts show the label after it: the
        // label is left empty, so the unit shows once ("900 Hz Hz" otherwise).
        if (opcode == effGetParamLabel)
        {
            *static_cast<char*>(ptr) = '\0';
            return 0;
        }
        break;
    case effGetProgramNameIndexed:
        if (ptr == nullptr)
            return 0;
        if (index < 0 || index >= effect->numPrograms)
        {
            *static_cast<char*>(ptr) = '\0';
            return 0;
        }
        break;
    case effSetSampleRate:
        // Would prepare at a rate that is no positive number, and count the tail in whole samples
        // from it (from a NaN: undefined).
        if (!(opt > 0.0f && std::isfinite(opt)))
            return 0;
        break;
    case effProcessEvents:
        // The processor reads no MIDI (it takes it only where hosts expect an effect to). The wrapper
        // reads a null list, copies long ones allocating on the audio thread, and would race the
        // clearing of its copy in a new preparation.
        return ptr != nullptr ? 1 : 0;
    default:
        break;
    }
    return std::nullopt;
}

// Resumes the wrapper at a block size it can be given, with the layer's scratch for it. Only
// while no audio call is inside.
VstIntPtr resume(AEffect* effect, Instance& instance)
{
    const int size = blockSizeToPrepare(instance.blockSize);
    const auto scratchSize =
        static_cast<std::size_t>(effect->numOutputs + 1) * static_cast<std::size_t>(size);
    instance.floatScratch.assign(scratchSize, 0.0f);
    instance.doubleScratch.assign(scratchSize, 0.0);
    forward(effect, effSetBlockSize, 0, size, nullptr, 0.0f);
    const auto result = forward(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    instance.resumed = true;
    instance.preparedBlockSize = size;
    instance.preparedSampleRate = instance.sampleRate;
    return result;
}

void prepareAgain(AEffect* effect, Instance& instance)
{
    const NoAudioCalls none(instance);
    if (!none.reached)
        return;
    forward(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    resume(effect, instance);
}

VstIntPtr watchedDispatcher(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                            float opt) noexcept
{
    if (const auto answer = answeredHere(effect, opcode, index, value, ptr, opt))
        return *answer;
    auto* instance = find(effect);
    if (instance == nullptr)
        return forward(effect, opcode, index, value, ptr, opt);

    switch (opcode)
    {
    case effMainsChanged:
    {
        const NoAudioCalls none(*instance);
        if (!none.reached)
            return 0;
        if (value != 0)
            return resume(effect, *instance);
        instance->resumed = false;
        return forward(effect, opcode, index, value, ptr, opt);
    }
    case effSetSampleRate:
        forward(effect, opcode, index, value, ptr, opt);
        instance->sampleRate = opt;
        if (instance->resumed && opt != instance->preparedSampleRate)
            prepareAgain(effect, *instance);
        return 0;
    case effSetBlockSize:
        // The wrapper is given a block size with each resume: it sizes its buffers from the one it
        // holds, and would record a host's zero or negative size as it comes.
        instance->blockSize = value;
        if (instance->resumed && std::min<VstIntPtr>(value, largestBlockSize) > instance->preparedBlockSize)
            prepareAgain(effect, *instance);
        return 0;
    case effSetSpeakerArrangement:
    {
        // The processor's channel layout is read by every audio call.
        const NoAudioCalls none(*instance);
        return none.reached ? forward(effect, opcode, index, value, ptr, opt) : 0;
    }
    case effClose:
    {
        // A block still running on another thread ends first. The wrapper deletes the effect: the
        // slot must be free before its address can be reused.
        {
            const NoAudioCalls none(*instance);
            instance->effect.store(nullptr, std::memory_order_release);
            instance->floatScratch = {};
            instance->doubleScratch = {};
        }
        instance->claimed.store(false, std::memory_order_release);
        return forward(effect, opcode, index, value, ptr, opt);
    }
    default:
        return forward(effect, opcode, index, value, ptr, opt);
    }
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
    if (effect == nullptr || effect->numInputs > maxChannels || effect->numOutputs > maxChannels)
        return effect;

    for (auto& instance : instances)
    {
        bool expected = false;
        if (!instance.claimed.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        instance.audioCalls.store(0, std::memory_order_relaxed);
        instance.changes.store(0, std::memory_order_relaxed);
        instance.resumed = false;
        instance.preparedBlockSize = 0;
        instance.sampleRate = instance.preparedSampleRate = 0.0f;
        instance.blockSize = 0;
        juceDispatcher.store(reinterpret_cast<JuceDispatcher>(effect->dispatcher), std::memory_order_relaxed);
        effect->dispatcher = watchedDispatcher;
        juceGetParameter.store(reinterpret_cast<JuceGetParameter>(effect->getParameter),
                               std::memory_order_relaxed);
        effect->getParameter = forwardedGetParameter;
        juceSetParameter.store(reinterpret_cast<JuceSetParameter>(effect->setParameter),
                               std::memory_order_relaxed);
        effect->setParameter = forwardedSetParameter;
        if (effect->processReplacing != nullptr)
        {
            juceProcessReplacing.store(reinterpret_cast<JuceProcess>(effect->processReplacing),
                                       std::memory_order_relaxed);
            effect->processReplacing = guardedProcessReplacing;
        }
        if (effect->processDoubleReplacing != nullptr)
        {
            juceProcessDoubleReplacing.store(
                reinterpret_cast<JuceProcessDouble>(effect->processDoubleReplacing),
                std::memory_order_relaxed);
            effect->processDoubleReplacing = guardedProcessDoubleReplacing;
        }
        instance.effect.store(effect, std::memory_order_release);
        break;
    }
    return effect;
}
