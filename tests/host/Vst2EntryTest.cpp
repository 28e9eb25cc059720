// Drives the VST2 binary through its exported entry point with a minimal host, the way a VST 2.4
// host sees it: the AEffect fields, the identity strings and the capability answers.

#include <pluginterfaces/vst2.x/aeffectx.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using EntryPoint = AEffect* (*)(audioMasterCallback);

// A plug-in conventionally asks for the host's version from inside its entry point and hands back
// no effect if the answer is 0, so this must work before any AEffect exists. It therefore ignores
// the effect pointer, answers 2400 to that one question and 0 to the rest.
VstIntPtr hostCallback(AEffect*, int opcode, int, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Gives each test a freshly opened instance. A failed assertion in SetUp skips the test body but
// still runs TearDown, so both pointers start out null.
class Vst2Entry : public testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the symbols here, so a missing one fails with dlerror's message
        // instead of at some later call. As the library is never closed, later tests get the same
        // loaded module back.
        library = dlopen(LOWMANCER_VST2_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        ASSERT_NE(dlsym(library, "main"), nullptr) << "the legacy entry point is exported too";
        auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        effect = entry(hostCallback);
        ASSERT_NE(effect, nullptr);
        dispatch(effOpen);
    }

    void TearDown() override
    {
        // Null when SetUp stopped before the entry point returned an effect. By VST2 convention
        // effClose frees the effect, so nothing may use the pointer afterwards.
        if (effect != nullptr)
            dispatch(effClose);
        // The library stays loaded: unloading JUCE modules mid-process is not something hosts do
        // between instances either.
    }

    VstIntPtr dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    std::string text(int opcode, int index = 0)
    {
        // Zeroed, so an opcode that writes nothing reads as an empty string. The room is needed:
        // "Dry/Wet Mod Source" takes 19 bytes with its terminator, well over the 8 characters the
        // VST2 headers set for parameter strings.
        char buffer[256] = {};
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }

    VstIntPtr canDo(const char* query) { return dispatch(effCanDo, 0, 0, const_cast<char*>(query)); }

    void* library = nullptr;
    AEffect* effect = nullptr;
};
} // namespace

TEST_F(Vst2Entry, EffectRecord)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    // Hosts find the plug-in again in saved projects by this number, so it has to stay the same.
    // CCONST packs the first character into the top byte: 0x4C776D63.
    EXPECT_EQ(effect->uniqueID, CCONST('L', 'w', 'm', 'c'));
    EXPECT_EQ(effect->numParams, 29);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_EQ(effect->version, 100);
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    EXPECT_TRUE(effect->flags & effFlagsCanReplacing);
    EXPECT_TRUE(effect->flags & effFlagsProgramChunks);
    EXPECT_FALSE(effect->flags & effFlagsCanDoubleReplacing);
    EXPECT_FALSE(effect->flags & effFlagsIsSynth);
}

TEST_F(Vst2Entry, IdentityStrings)
{
    EXPECT_EQ(text(effGetEffectName), "Lowmancer");
    EXPECT_EQ(text(effGetProductString), "Lowmancer");
    EXPECT_EQ(text(effGetVendorString), "Tessa_Line");
    EXPECT_EQ(dispatch(effGetVendorVersion), 100);
    EXPECT_EQ(dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(text(effGetParamName, 8), "Amp");
    // The unit shows once, in the value's text: hosts put the label after it.
    EXPECT_EQ(text(effGetParamLabel, 8), "");
    EXPECT_EQ(text(effGetParamDisplay, 8), "+0.00 dB");
    EXPECT_EQ(text(effGetParamName, 27), "Dry/Wet Mod Source");
    EXPECT_EQ(text(effGetParamDisplay, 0), "11000 Hz");
}

TEST_F(Vst2Entry, CapabilityAnswers)
{
    // In the VST2 convention 1 means yes, -1 means no and 0 means the plug-in doesn't know the
    // query.
    const struct
    {
        const char* query;
        VstIntPtr answer;
    } cases[] = {
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstMidiEvents", 1},
        {"sendVstEvents", -1},
        {"sendVstMidiEvent", -1},
        {"sendVstMidiEvents", -1},
        {"receiveVstTimeInfo", 1},
        {"conformsToWindowRules", 1},
        {"bypass", 1},
        {"openCloseAnyThread", -1},
        {"MPE", 0},
        {"offline", 0},
        {"midiProgramNames", 0},
        {"plugAsChannelInsert", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(canDo(c.query), c.answer) << c.query;
}

TEST_F(Vst2Entry, ProcessesAndSavesAChunk)
{
    // Rate and block size are given while the effect is suspended; effMainsChanged with 1 then
    // resumes it. The rate travels in the float argument, the block size in the integer one.
    dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effSetBlockSize, 0, 256);
    dispatch(effMainsChanged, 0, 1);

    float left[256], right[256], outLeft[256], outRight[256];
    // A ramp from 0 to 0.484 (0.5 * 31 / 32), repeated eight times over the block and the same in
    // both channels.
    for (int i = 0; i < 256; ++i)
        left[i] = right[i] = 0.5f * static_cast<float>(i % 32) / 32.0f;
    float* inputs[] = {left, right};
    float* outputs[] = {outLeft, outRight};
    effect->processReplacing(effect, inputs, outputs, 256);
    EXPECT_EQ(std::memcmp(outLeft, outRight, sizeof(outLeft)), 0) << "identical channels stay identical";

    // The plug-in points this at memory of its own and returns the size in bytes, so the test must
    // not free it.
    void* chunk = nullptr;
    const auto size = dispatch(effGetChunk, 0, 0, &chunk);
    ASSERT_GT(size, 8);
    ASSERT_NE(chunk, nullptr);
    // JUCE's binary XML starts with these four bytes and a four-byte length, which is why the size
    // has to exceed 8.
    EXPECT_EQ(std::memcmp(chunk, "VC2!", 4), 0) << "binary XML";
    dispatch(effMainsChanged, 0, 0);
}

namespace
{
// One instance of the module driven by a host callback of its own, for comparing call orders.
class Vst2Instance
{
public:
    // Expects a handle whose entry point SetUp has already checked. The instance is independent of
    // the fixture's effect.
    explicit Vst2Instance(void* library)
    {
        auto entry = reinterpret_cast<EntryPoint>(dlsym(library, "VSTPluginMain"));
        effect = entry(hostCallback);
        dispatch(effOpen);
        // No modulation: every LFO waveform, random ones included, then leaves the sound alone.
        for (int i = 0; i < effect->numParams; ++i)
        {
            char name[256] = {};
            dispatch(effGetParamName, i, 0, name);
            // Matched by name, as in "Dry/Wet Mod Source", so the loop doesn't depend on parameter
            // order.
            if (std::string(name).find("Source") != std::string::npos)
                effect->setParameter(effect, i, 0.0f);
        }
    }
    ~Vst2Instance()
    {
        // Suspends first, so a test may leave its instance running.
        dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }

    VstIntPtr dispatch(int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // A second of a two-tone signal in blocks of `block` samples.
    std::vector<float> process(int block)
    {
        // The tones are defined per sample, not per second, so instances at different rates get
        // identical input.
        constexpr int length = 48000;
        std::vector<float> left(length), right(length), outLeft(length), outRight(length);
        for (int i = 0; i < length; ++i)
        {
            left[static_cast<std::size_t>(i)] = 0.5f * std::sin(0.031f * static_cast<float>(i));
            right[static_cast<std::size_t>(i)] = 0.4f * std::sin(0.17f * static_cast<float>(i));
        }
        for (int offset = 0; offset < length; offset += block)
        {
            const auto at = static_cast<std::size_t>(offset);
            float* inputs[] = {left.data() + at, right.data() + at};
            float* outputs[] = {outLeft.data() + at, outRight.data() + at};
            // The last block is usually shorter: with blocks of 8192, five full ones leave 7040
            // samples.
            effect->processReplacing(effect, inputs, outputs, std::min(block, length - offset));
        }
        // Right is appended to left, giving 96000 values, so a single == compares both channels
        // exactly.
        outLeft.insert(outLeft.end(), outRight.begin(), outRight.end());
        return outLeft;
    }

private:
    AEffect* effect = nullptr;
};
} // namespace

// Audacity resumes the plug-in at 44.1 kHz and sets the track's rate only after processing has
// started: the plug-in must follow the rate set last, and sound exactly as if the host had set it
// first. Likewise for a block size larger than the one prepared.
TEST_F(Vst2Entry, FollowsASampleRateSetWhileRunning)
{
    Vst2Instance inHostOrder(library), inAudacityOrder(library), atTheFirstRate(library);

    inHostOrder.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    inHostOrder.dispatch(effSetBlockSize, 0, 8192);
    inHostOrder.dispatch(effMainsChanged, 0, 1);
    inHostOrder.dispatch(effStartProcess);
    const auto expected = inHostOrder.process(8192);

    inAudacityOrder.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    inAudacityOrder.dispatch(effSetBlockSize, 0, 512);
    inAudacityOrder.dispatch(effMainsChanged, 0, 1);
    inAudacityOrder.dispatch(effStartProcess);
    // Sent with no suspend in between, and the new block size is sixteen times the prepared 512.
    inAudacityOrder.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    inAudacityOrder.dispatch(effSetBlockSize, 0, 8192);
    EXPECT_TRUE(inAudacityOrder.process(8192) == expected) << "the rate set while running";

    // The control: if 44.1 kHz gave the same samples as 48 kHz, the match above would prove
    // nothing about the rate.
    atTheFirstRate.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    atTheFirstRate.dispatch(effSetBlockSize, 0, 8192);
    atTheFirstRate.dispatch(effMainsChanged, 0, 1);
    EXPECT_FALSE(atTheFirstRate.process(8192) == expected) << "the rate is audible in the result";
}

// Audio calls a host should not make, but some do: a block while suspended is silence, a block of
// no frames or a negative count is ignored; none of them reaches the wrapper, where they crashed.
TEST_F(Vst2Entry, RefusesAudioCallsOutOfTurn)
{
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effSetBlockSize, 0, 256);
    const struct
    {
        const char* what;
        bool resumed;
        int frames;
        float expectedOutput; // the outputs hold 7 before the call
    } cases[] = {
        {"before the first resume", false, 256, 0.0f},
        {"no frames", true, 0, 7.0f},
        {"minus one frame", true, -1, 7.0f},
        {"minus two frames", true, -2, 7.0f},
        {"the most negative count", true, std::numeric_limits<int>::min(), 7.0f},
        {"after suspending", false, 256, 0.0f},
    };
    std::vector<float> input(256, 0.25f);
    for (const auto& c : cases)
    {
        dispatch(effMainsChanged, 0, c.resumed ? 1 : 0);
        std::vector<float> left(256, 7.0f), right(256, 7.0f);
        float* inputs[] = {input.data(), input.data()};
        float* outputs[] = {left.data(), right.data()};
        effect->processReplacing(effect, inputs, outputs, c.frames);
        EXPECT_TRUE(std::all_of(left.begin(), left.end(), [&](float v) { return v == c.expectedOutput; }) &&
                    std::all_of(right.begin(), right.end(), [&](float v) { return v == c.expectedOutput; }))
            << c.what;
    }
    dispatch(effMainsChanged, 0, 1);
    std::vector<float> left(256), right(256);
    float* inputs[] = {input.data(), input.data()};
    float* outputs[] = {left.data(), right.data()};
    effect->processReplacing(effect, inputs, outputs, 256);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float v) { return std::isfinite(v); }))
        << "the instance still processes after the refused calls";
    dispatch(effMainsChanged, 0, 0);
}

// A value that is not a number from the host acts, shows and saves as one value: the state saved
// after it restores exactly what was in effect, and the display names a real value.
TEST_F(Vst2Entry, NonFiniteParameterValuesAreDefined)
{
    for (const float sent : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()})
        for (int index : {0, 2, 8, 20})
        {
            effect->setParameter(effect, index, sent);
            const float inEffect = effect->getParameter(effect, index);
            ASSERT_TRUE(inEffect >= 0.0f && inEffect <= 1.0f) << sent << " on " << index;
            const auto display = text(effGetParamDisplay, index);
            EXPECT_EQ(display.find("nan"), std::string::npos) << display;
            EXPECT_EQ(display.find("922337"), std::string::npos) << display;

            void* chunk = nullptr;
            const auto size = dispatch(effGetChunk, 0, 0, &chunk);
            ASSERT_GT(size, 8);
            const std::string saved(static_cast<const char*>(chunk), static_cast<std::size_t>(size));
            EXPECT_EQ(saved.find("\"nan\""), std::string::npos) << "saved as a number";
            std::vector<char> copy(saved.begin(), saved.end());

            effect->setParameter(effect, index, inEffect > 0.5f ? 0.1f : 0.9f);
            dispatch(effSetChunk, 0, static_cast<VstIntPtr>(copy.size()), copy.data());
            EXPECT_EQ(effect->getParameter(effect, index), inEffect)
                << sent << " on " << index << " restored";
        }
}
