// The VST 2.4 module driven on its raw binary interface (FST's declarations, no framework) the way
// careless hosts drive it: null pointers, indices past the end, sizes of no frames or fewer, blocks
// longer than the prepared size, audio calls out of turn, a sample rate set from a second thread
// while the first plays. Each call has its answer, and the instance still works afterwards.

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
using EntryPoint = AEffect* (*)(audioMasterCallback);

VstIntPtr hostCallback(AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Loaded once and kept: unloading JUCE modules mid-process is not something hosts do either.
void* library()
{
    static void* const handle = dlopen(LOWMANCER_VST2_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

EntryPoint entryPoint()
{
    return library() != nullptr ? reinterpret_cast<EntryPoint>(dlsym(library(), "VSTPluginMain")) : nullptr;
}

struct Stereo
{
    std::vector<float> left, right;
};

Stereo silence(int frames)
{
    const auto n = static_cast<std::size_t>(frames);
    return {std::vector<float>(n), std::vector<float>(n)};
}

// Two tones, a different one in each channel.
Stereo testSignal(int frames)
{
    auto signal = silence(frames);
    for (std::size_t i = 0; i < signal.left.size(); ++i)
    {
        signal.left[i] = 0.5f * std::sin(0.031f * static_cast<float>(i));
        signal.right[i] = 0.4f * std::sin(0.17f * static_cast<float>(i));
    }
    return signal;
}

bool sounds(const std::vector<float>& channel)
{
    return std::any_of(channel.begin(), channel.end(), [](float v) { return v != 0.0f; });
}

bool finite(const std::vector<float>& channel)
{
    return std::all_of(channel.begin(), channel.end(), [](float v) { return std::isfinite(v); });
}

testing::AssertionResult sameSamples(const std::vector<float>& actual, const std::vector<float>& expected)
{
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " samples, expected " << expected.size();
    const auto at = std::mismatch(actual.begin(), actual.end(), expected.begin());
    if (at.first == actual.end())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "sample " << (at.first - actual.begin()) << " is " << *at.first << ", expected " << *at.second;
}

testing::AssertionResult sameSamples(const Stereo& actual, const Stereo& expected)
{
    if (auto left = sameSamples(actual.left, expected.left); !left)
        return left << " (left)";
    if (auto right = sameSamples(actual.right, expected.right); !right)
        return right << " (right)";
    return testing::AssertionSuccess();
}

// How the host hands its buffers over for a block.
enum class Buffers
{
    separate,
    inPlace,       // each output is its input's buffer
    oneBuffer,     // the left input's buffer for every channel (what the host keeps: the right output)
    sharedOutput,  // both outputs in one buffer (what the host keeps: its right channel)
    noRightOutput, // a null right output (what the host keeps: its left channel)
    noOutputs,     // a null output array (the host keeps nothing)
    noInputs,      // a null input array
    noRightInput,  // a null right input
};

// One instance of the module, opened through the exported entry point.
class Plugin
{
public:
    Plugin()
    {
        const auto entry = entryPoint();
        effect = entry != nullptr ? entry(hostCallback) : nullptr;
        if (effect == nullptr)
            return;
        dispatch(effOpen);
        // No modulation: the random waveforms' tables are new for every instance.
        set([](const std::string& name) { return name.find("Source") != std::string::npos; }, 0.0f);
    }
    ~Plugin()
    {
        if (effect == nullptr)
            return;
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    VstIntPtr dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Every parameter whose name `which` picks, to a normalised value; how many there were.
    int set(const std::function<bool(const std::string&)>& which, float value)
    {
        int found = 0;
        for (int i = 0; i < effect->numParams; ++i)
        {
            char name[256] = {};
            dispatch(effGetParamName, i, 0, name);
            if (which(name))
            {
                effect->setParameter(effect, i, value);
                ++found;
            }
        }
        return found;
    }

    int set(const std::string& name, float value)
    {
        return set([&](const std::string& other) { return other == name; }, value);
    }

    void start(float sampleRate, VstIntPtr blockSize)
    {
        dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
        dispatch(effSetBlockSize, 0, blockSize);
        dispatch(effMainsChanged, 0, 1);
    }

    void restart()
    {
        dispatch(effMainsChanged, 0, 0);
        dispatch(effMainsChanged, 0, 1);
    }

    // `input` in blocks of `block` frames (the last one shorter), its buffers handed over as `how`
    // says; what the host's output buffers hold afterwards.
    Stereo process(const Stereo& input, int block, Buffers how = Buffers::separate)
    {
        const int length = static_cast<int>(input.left.size());
        Stereo in = input;
        Stereo out = how == Buffers::inPlace || how == Buffers::oneBuffer ? input : silence(length);
        for (int offset = 0; offset < length; offset += block)
        {
            const auto at = static_cast<std::size_t>(offset);
            float* inputs[] = {in.left.data() + at, in.right.data() + at};
            float* outputs[] = {out.left.data() + at, out.right.data() + at};
            if (how == Buffers::noRightInput)
                inputs[1] = nullptr;
            if (how == Buffers::oneBuffer)
                inputs[0] = inputs[1] = outputs[0] = outputs[1] = out.left.data() + at;
            if (how == Buffers::sharedOutput)
                outputs[0] = outputs[1];
            if (how == Buffers::noRightOutput)
                outputs[1] = nullptr;
            effect->processReplacing(effect, how == Buffers::noInputs ? nullptr : inputs,
                                     how == Buffers::noOutputs ? nullptr : outputs,
                                     std::min(block, length - offset));
        }
        if (how == Buffers::sharedOutput)
            out.left = out.right;
        if (how == Buffers::oneBuffer)
            out.right = out.left;
        if (how == Buffers::noRightOutput)
            out.right.clear();
        if (how == Buffers::noOutputs)
            out = {};
        return out;
    }

    std::string chunk()
    {
        void* data = nullptr;
        const auto size = dispatch(effGetChunk, 0, 0, &data);
        return size > 0 && data != nullptr
                   ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                   : std::string();
    }

    AEffect* effect = nullptr;
};

// What the host has after a call: its answer, and the audio or text it got back.
struct Outcome
{
    double answer = 0.0;
    Stereo audio;
    std::string text;
};

constexpr float rate = 48000.0f;
constexpr int block = 256;

Outcome answered(double answer)
{
    return {answer, {}, {}};
}

Outcome heard(const Stereo& audio)
{
    return {0.0, audio, {}};
}

// A text request into a buffer that holds text beforehand.
Outcome textOf(Plugin& plugin, int opcode, int index)
{
    char text[256] = "left as it was";
    const auto answer = plugin.dispatch(opcode, index, 0, text);
    return {static_cast<double>(answer), {}, text};
}

// A chunk the host cannot have meant: the answer, and the chunk the host was given last, read
// where it was given (still there).
Outcome ignoredChunk(Plugin& plugin, VstIntPtr size, bool withData)
{
    void* last = nullptr;
    const auto lastSize = plugin.dispatch(effGetChunk, 0, 0, &last);
    char data[] = "VC2!";
    const auto answer = plugin.dispatch(effSetChunk, 0, size, withData ? data : nullptr);
    return {static_cast<double>(answer),
            {},
            std::string(static_cast<const char*>(last), static_cast<std::size_t>(lastSize))};
}

Outcome savedChunk(Plugin& plugin)
{
    return {0.0, {}, plugin.chunk()};
}

Stereo leftOnly(Stereo audio)
{
    audio.right.clear();
    return audio;
}

Stereo rightInBoth(Stereo audio)
{
    audio.left = audio.right;
    return audio;
}

// The left channel in both, as a host with one buffer for every channel hands it over.
Stereo monoOf(Stereo audio)
{
    audio.right = audio.left;
    return audio;
}

// A careless call on one instance, and what it amounts to, made on a second instance in the
// same state: both then answer, sound and save alike.
struct CarelessCall
{
    const char* what;
    std::function<Outcome(Plugin&)> careless;
    std::function<Outcome(Plugin&)> amountsTo;
    bool started = true; // both instances resumed at 48 kHz, 256 frames, before the call
};

const std::vector<CarelessCall>& carelessCalls()
{
    using P = Plugin;
    const auto nothing = [](P&) { return answered(0.0); };
    const auto signal = testSignal(block);
    static const std::vector<CarelessCall> calls{
        // Null pointers where the call reads or writes through one.
        {"effCanDo with no text", [](P& p) { return answered(p.dispatch(effCanDo)); }, nothing},
        {"effGetParamName with no buffer", [](P& p) { return answered(p.dispatch(effGetParamName, 8)); },
         nothing},
        {"effGetParamLabel with no buffer", [](P& p) { return answered(p.dispatch(effGetParamLabel, 8)); },
         nothing},
        {"effGetParamDisplay with no buffer",
         [](P& p) { return answered(p.dispatch(effGetParamDisplay, 0)); }, nothing},
        {"effGetProgramName with no buffer", [](P& p) { return answered(p.dispatch(effGetProgramName)); },
         nothing},
        {"effGetProgramNameIndexed with no buffer",
         [](P& p) { return answered(p.dispatch(effGetProgramNameIndexed, 0)); }, nothing},
        {"effSetProgramName with no text", [](P& p) { return answered(p.dispatch(effSetProgramName)); },
         nothing},
        {"effGetEffectName with no buffer", [](P& p) { return answered(p.dispatch(effGetEffectName)); },
         nothing},
        {"effString2Parameter with no text",
         [](P& p) { return answered(p.dispatch(effString2Parameter, 0)); }, nothing},
        {"effGetChunk with nowhere to put it", [](P& p) { return answered(p.dispatch(effGetChunk)); },
         nothing},
        {"effSetChunk with no data", [](P& p) { return ignoredChunk(p, 100, false); }, savedChunk},
        {"effSetChunk of no bytes", [](P& p) { return ignoredChunk(p, 0, true); }, savedChunk},
        {"effSetChunk of minus one byte", [](P& p) { return ignoredChunk(p, -1, true); }, savedChunk},
        {"effEditGetRect with nowhere to put it", [](P& p) { return answered(p.dispatch(effEditGetRect)); },
         nothing},
        {"effEditOpen with no parent window", [](P& p) { return answered(p.dispatch(effEditOpen)); },
         nothing},
        {"effGetInputProperties with no record",
         [](P& p) { return answered(p.dispatch(effGetInputProperties)); }, nothing},
        {"effGetOutputProperties with no record",
         [](P& p) { return answered(p.dispatch(effGetOutputProperties)); }, nothing},
        {"effGetSpeakerArrangement with nowhere to put them",
         [](P& p) { return answered(p.dispatch(effGetSpeakerArrangement)); }, nothing},
        {"effProcessEvents with no list", [](P& p) { return answered(p.dispatch(effProcessEvents)); },
         nothing},
        // Indices past the ends: no text, no value, nothing set.
        {"effGetParamName past the last parameter", [](P& p) { return textOf(p, effGetParamName, 29); },
         nothing},
        {"effGetParamLabel of parameter -1", [](P& p) { return textOf(p, effGetParamLabel, -1); }, nothing},
        {"effGetParamDisplay of the largest index",
         [](P& p) { return textOf(p, effGetParamDisplay, std::numeric_limits<int>::max()); }, nothing},
        {"effGetProgramNameIndexed past the only program",
         [](P& p) { return textOf(p, effGetProgramNameIndexed, 1); }, nothing},
        {"getParameter of parameter -1", [](P& p) { return answered(p.effect->getParameter(p.effect, -1)); },
         nothing},
        {"getParameter past the last parameter",
         [](P& p) { return answered(p.effect->getParameter(p.effect, 29)); }, nothing},
        {"setParameter of parameter -1",
         [](P& p)
         {
             p.effect->setParameter(p.effect, -1, 0.9f);
             return answered(0.0);
         },
         nothing},
        {"setParameter past the last parameter",
         [](P& p)
         {
             p.effect->setParameter(p.effect, std::numeric_limits<int>::max(), 0.9f);
             return answered(0.0);
         },
         nothing},
        // A sample rate that is no number is not taken (the tail, counted in samples, stays a number).
        {"effSetSampleRate of NaN, then effGetTailSize",
         [](P& p)
         {
             p.dispatch(effSetSampleRate, 0, 0, nullptr, std::numeric_limits<float>::quiet_NaN());
             return answered(p.dispatch(effGetTailSize));
         },
         nothing},
        // Audio calls with missing buffers: a missing input is silence, a missing output is skipped.
        {"processReplacing with no inputs",
         [signal](P& p) { return heard(p.process(signal, block, Buffers::noInputs)); },
         [](P& p) { return heard(p.process(silence(block), block)); }},
        {"processReplacing with no right input",
         [signal](P& p) { return heard(p.process(signal, block, Buffers::noRightInput)); },
         [signal](P& p) {
             return heard(p.process({signal.left, silence(block).right}, block));
         }},
        {"processReplacing with no outputs",
         [signal](P& p) { return heard(p.process(signal, block, Buffers::noOutputs)); },
         [signal](P& p)
         {
             p.process(signal, block);
             return heard({});
         }},
        {"processReplacing with no right output",
         [signal](P& p) { return heard(p.process(signal, block, Buffers::noRightOutput)); },
         [signal](P& p) { return heard(leftOnly(p.process(signal, block))); }},
        {"processReplacing with both outputs in one buffer",
         [signal](P& p) { return heard(p.process(signal, block, Buffers::sharedOutput)); },
         [signal](P& p) { return heard(rightInBoth(p.process(signal, block))); }},
        // Audio calls out of turn: nothing processed, a suspended instance is silent.
        {"processReplacing of no frames",
         [](P& p)
         {
             std::vector<float> left(block, 7.0f), right(block, 7.0f);
             float* buffers[] = {left.data(), right.data()};
             p.effect->processReplacing(p.effect, buffers, buffers, 0);
             return heard({left, right});
         },
         [](P&) {
             return heard({std::vector<float>(block, 7.0f), std::vector<float>(block, 7.0f)});
         }},
        {"processReplacing of minus one frame",
         [](P& p)
         {
             std::vector<float> left(block, 7.0f), right(block, 7.0f);
             float* buffers[] = {left.data(), right.data()};
             p.effect->processReplacing(p.effect, buffers, buffers, -1);
             return heard({left, right});
         },
         [](P&) {
             return heard({std::vector<float>(block, 7.0f), std::vector<float>(block, 7.0f)});
         }},
        {"processReplacing while suspended",
         [signal](P& p)
         {
             p.dispatch(effMainsChanged, 0, 0);
             const auto audio = p.process(signal, block);
             p.dispatch(effMainsChanged, 0, 1);
             return heard(audio);
         },
         [](P& p)
         {
             p.restart();
             return heard(silence(block));
         }},
        // Block sizes: of no frames, negative, never set, absurd, smaller than the blocks that follow.
        {"a block size of no frames, then blocks in place",
         [](P& p)
         {
             p.start(rate, 0);
             return heard(p.process(testSignal(4096), 512, Buffers::inPlace));
         },
         [](P& p)
         {
             p.start(rate, 1024);
             return heard(p.process(testSignal(4096), 512));
         },
         false},
        {"a block size of minus 256, then blocks in one buffer",
         [](P& p)
         {
             p.start(rate, -256);
             return heard(p.process(testSignal(4096), 512, Buffers::oneBuffer));
         },
         [](P& p)
         {
             p.start(rate, 1024);
             return heard(rightInBoth(p.process(monoOf(testSignal(4096)), 512)));
         },
         false},
        {"no block size before the resume, then blocks in place",
         [](P& p)
         {
             p.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
             p.dispatch(effMainsChanged, 0, 1);
             return heard(p.process(testSignal(4096), 2048, Buffers::inPlace));
         },
         [](P& p)
         {
             p.start(rate, 1024);
             return heard(p.process(testSignal(4096), 1024));
         },
         false},
        {"an absurd block size",
         [](P& p)
         {
             p.start(rate, std::numeric_limits<int>::max());
             return heard(p.process(testSignal(4096), 512));
         },
         [](P& p)
         {
             p.start(rate, 1 << 16);
             return heard(p.process(testSignal(4096), 512));
         },
         false},
        {"a block size of 64, then blocks of 4096 in place",
         [](P& p)
         {
             p.start(rate, 64);
             return heard(p.process(testSignal(8192), 4096, Buffers::inPlace));
         },
         [](P& p)
         {
             p.start(rate, 64);
             return heard(p.process(testSignal(8192), 64));
         },
         false},
        {"a block size of 64, then blocks of 4096 in one buffer",
         [](P& p)
         {
             p.start(rate, 64);
             return heard(p.process(testSignal(8192), 4096, Buffers::oneBuffer));
         },
         [](P& p)
         {
             p.start(rate, 64);
             return heard(rightInBoth(p.process(monoOf(testSignal(8192)), 64)));
         },
         false},
        {"a block size of no frames while resumed, then blocks in one buffer",
         [](P& p)
         {
             p.dispatch(effSetBlockSize, 0, 0);
             return heard(p.process(testSignal(1024), block, Buffers::oneBuffer));
         },
         [](P& p) { return heard(rightInBoth(p.process(monoOf(testSignal(1024)), block))); }},
        {"a second resume while resumed",
         [signal](P& p)
         {
             p.dispatch(effMainsChanged, 0, 1);
             return heard(p.process(signal, block));
         },
         [signal](P& p)
         {
             p.restart();
             return heard(p.process(signal, block));
         }},
        // The dispatcher called on the audio thread between two blocks (not inside one): no wait.
        {"effSetSampleRate between two blocks",
         [signal](P& p)
         {
             p.process(signal, block);
             p.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
             return heard(p.process(signal, block));
         },
         [signal](P& p)
         {
             p.process(signal, block);
             p.dispatch(effMainsChanged, 0, 0);
             p.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
             p.dispatch(effMainsChanged, 0, 1);
             return heard(p.process(signal, block));
         }},
    };
    return calls;
}
} // namespace

TEST(CarelessVst2, EachCarelessCallHasItsAnswerAndTheInstanceWorksAfterwards)
{
    if (library() == nullptr)
        FAIL() << dlerror();
    ASSERT_NE(entryPoint(), nullptr) << LOWMANCER_VST2_PATH << " exports no VSTPluginMain";
    const auto music = testSignal(2048);
    for (const auto& call : carelessCalls())
    {
        SCOPED_TRACE(call.what);
        Plugin careless, carefulTwin;
        ASSERT_NE(careless.effect, nullptr);
        ASSERT_NE(carefulTwin.effect, nullptr);
        if (call.started)
        {
            careless.start(rate, block);
            carefulTwin.start(rate, block);
            careless.process(music, block);
            carefulTwin.process(music, block);
        }

        const auto got = call.careless(careless);
        const auto expected = call.amountsTo(carefulTwin);
        EXPECT_EQ(got.answer, expected.answer);
        EXPECT_EQ(got.text, expected.text);
        EXPECT_TRUE(sameSamples(got.audio, expected.audio));

        // Still the same instance: it saves the same state, restores a chunk it saved, and sounds
        // as the twin does.
        const auto saved = careless.chunk();
        ASSERT_GT(saved.size(), 8u);
        EXPECT_EQ(saved, carefulTwin.chunk());
        const float amp = careless.effect->getParameter(careless.effect, 8);
        careless.effect->setParameter(careless.effect, 8, amp > 0.5f ? 0.1f : 0.9f);
        std::string copy = saved;
        careless.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data());
        EXPECT_EQ(careless.effect->getParameter(careless.effect, 8), amp) << "restored from its chunk";
        EXPECT_EQ(careless.chunk(), saved);

        const auto after = careless.process(music, block);
        EXPECT_TRUE(sounds(after.left) && sounds(after.right) && finite(after.left) && finite(after.right));
        EXPECT_TRUE(sameSamples(after, carefulTwin.process(music, block)));
    }
}

// A block longer than the prepared size sounds exactly as the same audio in blocks of that size,
// whatever the host's buffers.
TEST(CarelessVst2, LongerBlocksSoundAsPreparedSizeBlocks)
{
    const struct
    {
        const char* what;
        int block;
        Buffers how;
        Stereo (*kept)(Stereo); // what the host keeps of the reference
    } cases[] = {
        {"four times as long", 4 * block, Buffers::separate, [](Stereo s) { return s; }},
        {"four times as long, in place", 4 * block, Buffers::inPlace, [](Stereo s) { return s; }},
        {"not a whole number of blocks", 1000, Buffers::separate, [](Stereo s) { return s; }},
        {"not a whole number of blocks, in place", 1000, Buffers::inPlace, [](Stereo s) { return s; }},
        {"the whole signal at once", 16384, Buffers::inPlace, [](Stereo s) { return s; }},
        {"with both outputs in one buffer", 4 * block, Buffers::sharedOutput, rightInBoth},
        {"with no right output", 4 * block, Buffers::noRightOutput, leftOnly},
    };
    const struct
    {
        const char* what;
        int block;
    } monoCases[] = {
        {"in one buffer", 4 * block},
        {"in one buffer, not a whole number of blocks", 1000},
    };
    const auto signal = testSignal(16384);
    Plugin reference;
    ASSERT_NE(reference.effect, nullptr);
    reference.start(rate, block);
    const auto expected = reference.process(signal, block);
    ASSERT_TRUE(sounds(expected.left) && sounds(expected.right));
    for (const auto& c : cases)
    {
        Plugin longBlocks;
        ASSERT_NE(longBlocks.effect, nullptr);
        longBlocks.start(rate, block);
        EXPECT_TRUE(sameSamples(longBlocks.process(signal, c.block, c.how), c.kept(expected))) << c.what;
    }
    Plugin monoReference;
    ASSERT_NE(monoReference.effect, nullptr);
    monoReference.start(rate, block);
    const auto expectedMono = rightInBoth(monoReference.process(monoOf(signal), block));
    for (const auto& c : monoCases)
    {
        Plugin longBlocks;
        ASSERT_NE(longBlocks.effect, nullptr);
        longBlocks.start(rate, block);
        EXPECT_TRUE(sameSamples(longBlocks.process(signal, c.block, Buffers::oneBuffer), expectedMono))
            << c.what;
    }
}

// The host's window thread changes the sample rate (and suspends and resumes once) while its audio
// thread keeps processing: nothing is freed under the audio thread (the AddressSanitizer build
// would say), every block's output is finite, processing goes on after each change, and afterwards
// the instance sounds as one prepared at the last rate.
TEST(CarelessVst2, SampleRateSetFromAnotherThreadWhileProcessing)
{
    Plugin playing, atTheLastRate, atTheFirstRate;
    // Whatever the user's default preset: the filter in the sound (its cutoff a fraction of the
    // rate), and no sample-rate reduction, whose phase would outlast the silence below.
    for (auto* plugin : {&playing, &atTheLastRate, &atTheFirstRate})
    {
        ASSERT_NE(plugin->effect, nullptr);
        ASSERT_EQ(plugin->set("Dry / Wet", 1.0f), 1);
        ASSERT_EQ(plugin->set("Cutoff", 0.5f), 1);
        ASSERT_EQ(plugin->set("Filter Type", 0.0f), 1);
        ASSERT_EQ(plugin->set("Rate", 0.0f), 1);
    }
    const auto signal = testSignal(block);
    const auto quiet = silence(block);
    playing.start(44100.0f, block);

    std::atomic<bool> stop{false}, silentInput{false}, onlyNumbers{true};
    std::atomic<long> soundingBlocks{0}, silentBlocks{0};
    std::thread audio(
        [&]
        {
            Stereo out = silence(block);
            while (!stop.load())
            {
                const bool silent = silentInput.load();
                Stereo in = silent ? quiet : signal;
                float* inputs[] = {in.left.data(), in.right.data()};
                float* outputs[] = {out.left.data(), out.right.data()};
                playing.effect->processReplacing(playing.effect, inputs, outputs, block);
                if (!finite(out.left) || !finite(out.right))
                    onlyNumbers = false;
                if (silent)
                    ++silentBlocks;
                else if (sounds(out.left) && sounds(out.right))
                    ++soundingBlocks;
            }
        });
    const auto waitFor = [](const std::atomic<long>& count, long atLeast, const char* what)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (count.load() < atLeast)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return testing::AssertionFailure() << "30 s without " << atLeast << " " << what;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return testing::AssertionSuccess();
    };

    EXPECT_TRUE(waitFor(soundingBlocks, 8, "processed blocks before any change"));
    for (const float newRate : {96000.0f, 22050.0f, 0.0f, 88200.0f, 44100.0f})
    {
        if (newRate > 0.0f)
            playing.dispatch(effSetSampleRate, 0, 0, nullptr, newRate);
        else
            playing.restart();
        EXPECT_TRUE(waitFor(soundingBlocks, soundingBlocks.load() + 8, "processed blocks after a change"))
            << newRate;
    }
    // The last change is made over silent input: afterwards the state holds nothing of the sound before.
    silentInput = true;
    EXPECT_TRUE(waitFor(silentBlocks, 8, "blocks of silent input"));
    playing.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    EXPECT_TRUE(waitFor(silentBlocks, silentBlocks.load() + 8, "blocks of silent input at the last rate"));
    stop = true;
    audio.join();
    EXPECT_TRUE(onlyNumbers.load()) << "every block's output was finite";

    // Instances with the same history: sound, then a new preparation, then silence.
    const auto probe = testSignal(8192);
    for (auto* other : {&atTheLastRate, &atTheFirstRate})
    {
        other->start(other == &atTheLastRate ? rate : 44100.0f, block);
        other->process(testSignal(4096), block);
        other->restart();
        other->process(silence(4096), block);
    }
    const auto played = playing.process(probe, block);
    EXPECT_TRUE(sameSamples(played, atTheLastRate.process(probe, block))) << "as prepared at the last rate";
    EXPECT_FALSE(sameSamples(played, atTheFirstRate.process(probe, block))) << "the rate is audible";
}
