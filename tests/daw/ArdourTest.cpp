// Lowmancer inside a real DAW: Ardour 7 (Debian's `ardour`), headless, on its dummy audio backend.
// Each format is loaded by Ardour the way a user's Ardour loads it (the VST3 and VST 2.4 builds
// through Ardour's own scanners, the LV2 by its URI), set through Ardour's own controls and
// automation, bounced "with processing" and compared with `lowmancer-render` on the same file.
//
// Every Ardour step is a process of its own running tests/daw/session.lua; the whole test lives in
// the temporary home the test runner makes (Ardour's configuration and caches included) and finds
// plug-ins only in the build's folders.

#include "state/ParameterSet.h"
#include "state/PresetLibrary.h"

#include "../support/WavFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace
{
namespace P = lowmancer::ParameterIndex;
using testing_support::readWav;
using testing_support::writeWav;

constexpr double sampleRate = 48000.0;
constexpr int length = 3 * 48000;   // samples of the demo signal used
constexpr int ardourBlock = 8192;   // "bounce with processing" runs the track in blocks of this
constexpr int secondsPerStep = 120; // an Ardour step that takes longer has hung

// Where Ardour's results and the renderer's must agree sample for sample. A new Lowmancer fades its
// drive in over its first 60 ms, and the renderer's instance does so at the start of the file.
// Ardour runs an LV2 plug-in on silence when it is added (to measure its latency), and runs every
// plug-in on silence while the transport is stopped; whether that happens between inserting a
// VST and the bounce depends on timing (usually not: then the VST agrees from the first sample).
// Either way the fade is over and the filter and DC blocker have forgotten it after about 6,000
// samples (7,774 the most seen here); 0.25 s leaves room for other material.
constexpr int settledAt = 12000;

enum class Format
{
    vst3,
    vst2,
    lv2
};

const char* nameOf(Format f)
{
    return f == Format::vst3 ? "VST3" : f == Format::vst2 ? "VST2" : "LV2";
}

// A parameter set through Ardour, in real units.
struct Setting
{
    int index;
    float value;
};

juce::File buildPath(Format f)
{
    switch (f)
    {
    case Format::vst3:
        return juce::File(LOWMANCER_VST3_PATH);
    case Format::vst2:
        return juce::File(LOWMANCER_VST2_PATH);
    case Format::lv2:
        return juce::File(LOWMANCER_LV2_PATH);
    }
    return {};
}

// How Ardour names the plug-in: JUCE's VST3 class id and VST 2.4 unique id (both from the
// maker's and the plug-in's codes), the LV2 URI.
juce::String pluginId(Format f)
{
    const auto hex = [](int code)
    { return juce::String::toHexString(code).paddedLeft('0', 8).toUpperCase(); };
    switch (f)
    {
    case Format::vst3:
        return "ABCDEF019182FAEB" + hex(JucePlugin_ManufacturerCode) + hex(JucePlugin_PluginCode);
    case Format::vst2:
        return juce::String(JucePlugin_VSTUniqueID);
    case Format::lv2:
        return JucePlugin_LV2URI;
    }
    return {};
}

struct Output
{
    juce::String text;
    int exitCode = -1;
};

// Runs a command with extra environment variables, for at most `seconds`.
Output run(const juce::StringArray& environment, const juce::StringArray& command, int seconds)
{
    juce::StringArray line{"env"};
    line.addArray(environment);
    line.addArray({"timeout", "--kill-after=5", juce::String(seconds)});
    line.addArray(command);
    juce::ChildProcess process;
    if (!process.start(line, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {"cannot start " + command[0], -1};
    Output out;
    out.text = process.readAllProcessOutput();
    process.waitForProcessToFinish(1000 * (seconds + 10));
    out.exitCode = static_cast<int>(process.getExitCode());
    return out;
}

// The first sample index (from `from` on) where the two differ in any channel, or -1.
int firstDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
{
    const int n = std::min(a.getNumSamples(), b.getNumSamples());
    for (int i = from; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            if (a.getSample(c, i) != b.getSample(c, i))
                return i;
    return -1;
}

double rms(const juce::AudioBuffer<float>& b, int from)
{
    double sum = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < b.getNumSamples(); ++i)
            sum += double(b.getSample(c, i)) * b.getSample(c, i);
    return std::sqrt(sum / (2.0 * (b.getNumSamples() - from)));
}

// The largest difference between the two in [from, to).
float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from,
                        int to)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < to; ++i)
            largest = std::max(largest, std::abs(a.getSample(c, i) - b.getSample(c, i)));
    return largest;
}

bool usesAnLfo(const std::vector<Setting>& setting)
{
    for (const auto& s : setting)
        if (s.index == lowmancer::ParameterIndex::cutoffModSource && s.value != 0.0f)
            return true;
    return false;
}

class Ardour : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (run({}, {"which", "ardour7-lua"}, 10).exitCode != 0)
            GTEST_FAIL() << "Ardour 7 is not installed (the bootstrap installs Debian's `ardour`)";
        home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
        world = home.getChildFile("daw").getChildFile(nameOf(GetParam()));
        world.deleteRecursively();
        ASSERT_TRUE(world.createDirectory());
        const auto plugin = buildPath(GetParam());
        ASSERT_TRUE(plugin.exists()) << plugin.getFullPathName();

        // Ardour and the plug-in see only this home, and only the build's plug-in folders.
        environment = {"HOME=" + home.getFullPathName(),
                       "XDG_CONFIG_HOME=" + home.getChildFile(".config").getFullPathName(),
                       "XDG_CACHE_HOME=" + home.getChildFile(".cache").getFullPathName(),
                       "VST3_PATH=" + buildPath(Format::vst3).getParentDirectory().getFullPathName(),
                       "LXVST_PATH=" + buildPath(Format::vst2).getParentDirectory().getFullPathName(),
                       "VST_PATH=" + buildPath(Format::vst2).getParentDirectory().getFullPathName(),
                       "LV2_PATH=" + buildPath(Format::lv2).getParentDirectory().getFullPathName(),
                       "LM_FORMAT=" + juce::String(nameOf(GetParam())),
                       "LM_ID=" + pluginId(GetParam()),
                       "LM_RATE=" + juce::String(static_cast<int>(sampleRate)),
                       "LM_LENGTH=" + juce::String(length)};

        // Ardour's own scanners index the VST3 and VST 2.4 builds, as Ardour's plug-in manager does.
        if (GetParam() != Format::lv2)
        {
            const auto scanner = GetParam() == Format::vst3 ? "/usr/lib/ardour7/ardour-vst3-scanner"
                                                            : "/usr/lib/ardour7/ardour-vst-scanner";
            juce::StringArray env(environment);
            env.add("LD_LIBRARY_PATH=/usr/lib/ardour7");
            const auto scan = run(env, {scanner, "-f", plugin.getFullPathName()}, 60);
            ASSERT_EQ(scan.exitCode, 0) << "Ardour's scanner failed on " << plugin.getFullPathName() << ":\n"
                                        << scan.text;
        }

        // The input: three seconds of the renderer's demo signal (drums and bass, stereo).
        const auto demo = world.getChildFile("demo.wav");
        ASSERT_EQ(run({},
                      {LOWMANCER_RENDER_PATH, "--write-demo-signal", demo.getFullPathName(), "--sample-rate",
                       juce::String(static_cast<int>(sampleRate))},
                      60)
                      .exitCode,
                  0);
        auto signal = readWav(demo);
        ASSERT_GE(signal.getNumSamples(), length);
        ASSERT_EQ(signal.getNumChannels(), 2);
        signal.setSize(2, length, true);
        input = world.getChildFile("input.wav");
        ASSERT_TRUE(writeWav(input, signal, sampleRate));

        // A session whose track holds one region over the input's length: Ardour writes the
        // region's two (silent) source files, the input's channels replace them.
        session = world.getChildFile("session");
        const auto created = result(ardour("create"), "sources");
        const auto sources = juce::StringArray::fromTokens(created, "|", "");
        ASSERT_EQ(sources.size(), 2) << created;
        for (int c = 0; c < 2; ++c)
        {
            const auto file = audioFiles().getChildFile(sources[c]);
            ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
            juce::AudioBuffer<float> channel(signal.getArrayOfWritePointers() + c, 1, length);
            ASSERT_TRUE(writeWav(file, channel, sampleRate));
        }
    }

    // Runs one step of session.lua and returns the lines it printed after "RESULT ", failing the
    // test with Ardour's output when the step fails or hangs.
    juce::StringArray ardour(const juce::String& step, const juce::StringArray& extra = {})
    {
        juce::StringArray env(environment);
        env.addArray({"LM_STEP=" + step, "LM_DIR=" + session.getFullPathName()});
        env.addArray(extra);
        const auto out =
            run(env, {"ardour7-lua", LOWMANCER_SOURCE_DIR "/tests/daw/session.lua"}, secondsPerStep);
        juce::StringArray results;
        for (const auto& line : juce::StringArray::fromLines(out.text))
            if (line.startsWith("RESULT "))
                results.add(line.substring(7));
        for (const auto& r : results)
            if (r.startsWith("error "))
                ADD_FAILURE() << "Ardour, step " << step << ": " << r.substring(6);
        if (!results.contains("done") || out.exitCode != 0)
        {
            ADD_FAILURE() << "Ardour's step " << step << " ended with " << out.exitCode
                          << (out.exitCode == 124 ? " (timed out)" : "") << ":\n"
                          << out.text;
            return {};
        }
        return results;
    }

    // What follows "<key> " in a step's results ("" when absent).
    static juce::String result(const juce::StringArray& results, const juce::String& key)
    {
        for (const auto& r : results)
            if (r.startsWith(key + " "))
                return r.substring(key.length() + 1);
        return {};
    }

    // Where the session keeps its sources (and a bounce its results).
    juce::File audioFiles() const
    {
        return session.getChildFile("interchange").getChildFile("session").getChildFile("audiofiles");
    }

    // The bounce's two mono files as one stereo buffer.
    juce::AudioBuffer<float> readBounce(const juce::String& names)
    {
        const auto files = juce::StringArray::fromTokens(names, "|", "");
        if (files.size() != 2)
            return {};
        const auto left = readWav(audioFiles().getChildFile(files[0]));
        const auto right = readWav(audioFiles().getChildFile(files[1]));
        if (left.getNumSamples() != length || right.getNumSamples() != length)
            return {};
        juce::AudioBuffer<float> out(2, length);
        out.copyFrom(0, 0, left, 0, 0, length);
        out.copyFrom(1, 0, right, 0, 0, length);
        return out;
    }

    // What Ardour's control for a parameter is given: VST parameters are 0..1 by index, an LV2
    // parameter is a control port (after the nine of JUCE's wrapper) in its own units.
    static constexpr int firstLv2ParameterPort = 9;
    juce::String control(const Setting& s) const
    {
        const auto& info = lowmancer::parameterTable()[static_cast<std::size_t>(s.index)];
        if (GetParam() == Format::lv2)
            return juce::String(firstLv2ParameterPort + s.index) + "=" + juce::String(s.value, 6);
        return juce::String(s.index) + "=" + juce::String(lowmancer::rangeOf(info).convertTo0to1(s.value), 9);
    }

    // The settings through Ardour's controls. An LV2's ports start at the factory start-up preset,
    // the renderer at the parameters' defaults (or a preset): for the LV2 every port is set, to
    // its setting or to where the renderer starts.
    juce::String controls(const std::vector<Setting>& settings, const juce::String& preset = {}) const
    {
        auto all = settings;
        if (GetParam() == Format::lv2)
        {
            std::array<float, lowmancer::numParameters> base{};
            for (const auto& info : lowmancer::parameterTable())
                base[static_cast<std::size_t>(info.index)] = info.defaultValue;
            for (const auto& factory : lowmancer::presets::factoryPresets())
                if (factory.name == preset)
                    base = factory.values;
            for (const auto& info : lowmancer::parameterTable())
                if (std::none_of(settings.begin(), settings.end(),
                                 [&](const Setting& s) { return s.index == info.index; }))
                    all.push_back({info.index, base[static_cast<std::size_t>(info.index)]});
        }
        juce::StringArray parts;
        for (const auto& s : all)
            parts.add(control(s));
        return "LM_SET=" + parts.joinIntoString(";");
    }

    // The renderer on the same input, in Ardour's block size, at Ardour's tempo; the settings on
    // top of a factory preset when one is named.
    juce::AudioBuffer<float> render(const std::vector<Setting>& settings, const juce::String& preset = {})
    {
        const auto out = world.getChildFile("reference.wav");
        out.deleteFile();
        juce::StringArray command{LOWMANCER_RENDER_PATH, "--block", juce::String(ardourBlock), "--bpm",
                                  "120"};
        if (preset.isNotEmpty())
            command.addArray({"--preset", LOWMANCER_SOURCE_DIR "/resources/presets/" + preset + ".lmp"});
        for (const auto& s : settings)
            command.addArray(
                {"--set", juce::String(lowmancer::parameterTable()[static_cast<std::size_t>(s.index)].id) +
                              "=" + juce::String(s.value, 6)});
        command.addArray({input.getFullPathName(), out.getFullPathName()});
        const auto result = run({}, command, 60);
        EXPECT_EQ(result.exitCode, 0) << result.text;
        return readWav(out);
    }

    // A new user's session (the presets folder made by the instance's first start) saved with
    // `setting` on the factory start-up preset, modulation off (an LV2 reopened by Ardour runs its
    // latency probe with these values already set, which would move the LFOs' phase against the
    // renderer's). Returns the setting as saved.
    std::vector<Setting> saveWithoutModulation(std::vector<Setting> setting)
    {
        home.getChildFile(".config/Tessa_Line/Presets/Lowmancer").deleteRecursively();
        for (const int source : {P::cutoffModSource, P::resonanceModSource, P::rateModSource,
                                 P::bitsModSource, P::dryWetMixModSource})
            setting.push_back({source, 0.0f});
        EXPECT_TRUE(ardour("save", {controls(setting, "Hollow_Ox")}).contains("done"));
        return setting;
    }

    juce::File home, world, session, input;
    juce::StringArray environment;
};

// Three contrasting settings: every filter type but low-pass, both drive routings, all three
// lo-fi routings, and a tempo-synced LFO at the session's tempo (Ardour's default, 120 BPM).
const std::vector<std::vector<Setting>> settings = {
    {{P::filterType, 2}, {P::cutoff, 900}, {P::resonance, 95}, {P::drive, 60}, {P::distortionRouting, 1}},
    {{P::filterType, 1},
     {P::cutoff, 400},
     {P::resonance, 40},
     {P::rate, 8},
     {P::bits, 6},
     {P::lofiRouting, 2},
     {P::dryWetMix, 70}},
    {{P::filterType, 3},
     {P::cutoff, 2500},
     {P::lfo1Sync, 1},
     {P::lfo1SyncedRate, 9},
     {P::lfo1Wave, 4},
     {P::cutoffModSource, 1},
     {P::cutoffModDepth, 0.6f},
     {P::lofiRouting, 1},
     {P::bits, 8},
     {P::amplitude, -4}},
};
} // namespace

TEST_P(Ardour, DefaultsAndSettingsSoundAsTheRendererDoes)
{
    const auto defaults = readBounce(result(ardour("render", {controls({})}), "out"));
    ASSERT_EQ(defaults.getNumSamples(), length) << "Ardour's bounce";
    EXPECT_EQ(firstDifference(defaults, render({}), settledAt), -1) << "defaults";
    // The output is Lowmancer's, not the input passed through.
    EXPECT_NE(firstDifference(defaults, readWav(input)), -1);

    for (std::size_t i = 0; i < settings.size(); ++i)
    {
        const auto out = readBounce(result(ardour("render", {controls(settings[i])}), "out"));
        ASSERT_EQ(out.getNumSamples(), length) << "setting " << i;
        const auto reference = render(settings[i]);
        if (GetParam() == Format::lv2 && usesAnLfo(settings[i]))
        {
            // Ardour's latency probe ran the LV2's LFOs before the bounce began, so their phase is
            // not the renderer's: the same sound, not the same samples.
            EXPECT_NEAR(20.0 * std::log10(rms(out, settledAt) / rms(reference, settledAt)), 0.0, 1.0)
                << "setting " << i << " (dB)";
        }
        else
        {
            EXPECT_EQ(firstDifference(out, reference, settledAt), -1) << "setting " << i;
        }
        EXPECT_NE(firstDifference(out, defaults, settledAt), -1) << "setting " << i << " changed the sound";
    }
}

// Right after insertion Ardour's LV2 controls read the values the instance runs: the factory
// start-up preset (900 Hz, the notch, -3.2 dB, LFO 1 on the cutoff).
TEST_P(Ardour, Lv2ControlsReadTheStartingValuesAfterInsertion)
{
    if (GetParam() != Format::lv2)
        GTEST_SKIP() << "a VST's controls are the host's own parameters";
    const std::vector<std::pair<int, float>> expected{{P::cutoff, 900.0f},
                                                      {P::filterType, 3.0f},
                                                      {P::amplitude, -3.2f},
                                                      {P::cutoffModSource, 1.0f},
                                                      {P::bits, 12.0f}};
    juce::StringArray keys;
    for (const auto& [index, value] : expected)
        keys.add(juce::String(firstLv2ParameterPort + index));
    const auto shown = ardour("render", {"LM_SHOW=" + keys.joinIntoString(";")});
    for (const auto& [index, value] : expected)
    {
        const auto text = result(shown, "value:" + juce::String(firstLv2ParameterPort + index));
        ASSERT_TRUE(text.isNotEmpty()) << "port " << index;
        EXPECT_NEAR(text.getFloatValue(), value, 1e-3f)
            << lowmancer::parameterTable()[static_cast<std::size_t>(index)].id;
    }
}

TEST_P(Ardour, CutoffAutomationIsPlayedBack)
{
    // The cutoff starts at 400 Hz and steps to 6000 Hz at a block boundary inside the region.
    const std::vector<Setting> before{{P::cutoff, 400}, {P::resonance, 60}};
    const std::vector<Setting> after{{P::cutoff, 6000}, {P::resonance, 60}};
    constexpr int point = 6 * ardourBlock;
    const auto automated = "LM_AUTOMATE=" + control({P::cutoff, 400}) + ">" +
                           control({P::cutoff, 6000}).fromFirstOccurrenceOf("=", false, false) + "@" +
                           juce::String(point);
    const auto out = readBounce(result(ardour("render", {controls(before), automated}), "out"));
    ASSERT_EQ(out.getNumSamples(), length);

    // Compared with the same session without automation: Ardour computes the automated values in
    // its own arithmetic (a last-bit difference changes every later sample a little), so the
    // sound stays the same up to the block before the point and changes within a block of it.
    const auto plain = readBounce(result(ardour("render", {controls(before)}), "out"));
    ASSERT_EQ(plain.getNumSamples(), length);
    EXPECT_LT(largestDifference(out, plain, settledAt, point - ardourBlock), 1.0e-3f)
        << "the sound changed before the automation point";
    int departure = -1;
    for (int i = settledAt; i < length && departure < 0; ++i)
        if (std::abs(out.getSample(0, i) - plain.getSample(0, i)) > 0.01f)
            departure = i;
    ASSERT_NE(departure, -1) << "the automation changed nothing";
    EXPECT_GE(departure, point - ardourBlock);
    EXPECT_LE(departure, point + ardourBlock) << "the change came more than a block late";
    const auto at400 = render(before);
    // And it moved towards 6000 Hz: more high end after the point than at 400 Hz.
    const auto at6000 = render(after);
    const auto energyAbove = [](const juce::AudioBuffer<float>& b, int from)
    {
        double e = 0.0;
        for (int i = from + 1; i < b.getNumSamples(); ++i)
            e += std::pow(b.getSample(0, i) - b.getSample(0, i - 1), 2.0); // first difference: the highs
        return e;
    };
    const int later = point + 2 * ardourBlock;
    EXPECT_GT(energyAbove(out, later), 4.0 * energyAbove(at400, later));
    EXPECT_NEAR(energyAbove(out, later) / energyAbove(at6000, later), 1.0, 0.2);
}

// Bytes as text: the document between binary headers, anything but ASCII as spaces.
juce::String asciiText(juce::MemoryBlock block)
{
    for (std::size_t i = 0; i < block.getSize(); ++i)
        if (static_cast<unsigned char>(block[i]) < 0x20 || static_cast<unsigned char>(block[i]) >= 0x80)
            block[i] = ' ';
    return block.toString();
}

// Calls visit(file, its text, the state) for each LV2 state a session keeps: the state string
// JUCE's wrapper gives (in JUCE's own base64) in a state.ttl of the session's plugins folder.
template <typename Visit>
void forEachLv2State(const juce::File& session, Visit&& visit)
{
    for (const auto& entry : juce::RangedDirectoryIterator(session.getChildFile("plugins"), true, "state.ttl",
                                                           juce::File::findFiles))
    {
        const auto ttl = entry.getFile().loadFileAsString();
        const auto encoded = ttl.fromFirstOccurrenceOf(":StateString> \"", false, false)
                                 .upToFirstOccurrenceOf("\"", false, false);
        juce::MemoryBlock block;
        if (encoded.isNotEmpty() && block.fromBase64Encoding(encoded))
            visit(entry.getFile(), ttl, block);
    }
}

// The plug-in's state as saved in a session: Ardour keeps a VST's state as a base64 chunk in the
// session file, an LV2's as the state string JUCE's wrapper gives it (in JUCE's own base64) in the
// session's plugins folder.
juce::String savedPluginStates(const juce::File& session, const juce::String& snapshot)
{
    juce::String found;
    const auto text = session.getChildFile(snapshot + ".ardour").loadFileAsString();
    for (int at = text.indexOf("<chunk"); at >= 0; at = text.indexOf(at + 1, "<chunk"))
    {
        const int start = text.indexOf(at, ">") + 1;
        juce::MemoryOutputStream decoded;
        if (juce::Base64::convertFromBase64(
                decoded, text.substring(start, text.indexOf(start, "</chunk>")).removeCharacters(" \n\r\t")))
            found << asciiText(decoded.getMemoryBlock()) << "\n";
    }
    forEachLv2State(session, [&](const juce::File&, const juce::String&, const juce::MemoryBlock& state)
                    { found << asciiText(state) << "\n"; });
    return found;
}

TEST_P(Ardour, StateComesBackInANewArdour)
{
    // A new user: the instance starts with the factory bank's first preset, "Hollow_Ox". Its
    // modulation is switched off (an LV2 reopened by Ardour runs its latency probe with these
    // values already set, which would move the LFOs' phase against the renderer's) and the rest
    // of a setting is set through Ardour's controls, then the session is saved.
    const auto presets = home.getChildFile(".config/Tessa_Line/Presets/Lowmancer");
    const auto setting = saveWithoutModulation(settings[0]);
    ASSERT_TRUE(presets.getChildFile("Hollow_Ox.lmp").existsAsFile())
        << "the first start wrote the factory bank";

    // A new instance would now start at "INIT" (an empty presets folder)...
    ASSERT_TRUE(presets.deleteRecursively() && presets.createDirectory());

    // ...but the one a new Ardour process opens from the session comes back as saved: Ardour's
    // controls show the values (the VST parameters', the LV2's ports), the state it reports names
    // the preset, and it sounds the same.
    const auto reopened = ardour("reopen", {controls(setting, "Hollow_Ox")});
    {
        for (const auto& s : setting)
        {
            const auto expected = control(s);
            const auto key = expected.upToFirstOccurrenceOf("=", false, false);
            // (The LV2's other ports are set too, to the preset's values; the setting's are checked.)
            const auto shown = result(reopened, "value:" + key);
            ASSERT_TRUE(shown.isNotEmpty()) << key << " after reopening";
            EXPECT_NEAR(shown.getDoubleValue(),
                        expected.fromFirstOccurrenceOf("=", false, false).getDoubleValue(), 1e-6)
                << key;
        }
    }
    EXPECT_TRUE(savedPluginStates(session, "reopened").contains("Preset_Name=\"Hollow_Ox\""))
        << "the reopened instance's state names its preset";

    // A restored instance starts at its values instead of ramping to them from the defaults as
    // the renderer's does; after that, the same samples.
    const auto out = readBounce(result(reopened, "out"));
    ASSERT_EQ(out.getNumSamples(), length);
    EXPECT_EQ(firstDifference(out, render(setting, "Hollow_Ox"), settledAt), -1);
}

// A session saved with the LV2 of before (its parameters patch properties) holds no values for the
// control ports: Ardour then sets them to their defaults, the factory start-up preset, and restores
// the state; the state's sound is what plays. The session is saved here and its port values and
// their controls taken out of the session file (Ardour keeps none with the plug-in's state),
// which is what such a session lacks.
TEST_P(Ardour, AnLv2SessionWithoutPortValuesSoundsAsItsState)
{
    if (GetParam() != Format::lv2)
        GTEST_SKIP() << "VST sessions keep their parameters in the plug-in's state";
    const auto setting = saveWithoutModulation(settings[0]);

    const auto file = session.getChildFile("lowmancer.ardour");
    juce::StringArray lines;
    lines.addLines(file.loadFileAsString());
    int removed = 0;
    for (int i = lines.size(); --i >= 0;)
        for (const auto& info : lowmancer::parameterTable())
        {
            const auto port = juce::String(firstLv2ParameterPort + info.index);
            if ((lines[i].contains("<Port ") &&
                 lines[i].contains("symbol=\"" + juce::String(info.id) + "\"")) ||
                (lines[i].contains("<Controllable ") && lines[i].contains("parameter=\"" + port + "\"")))
            {
                lines.remove(i);
                ++removed;
                break;
            }
        }
    EXPECT_GE(removed, lowmancer::numParameters) << "the session held the ports' values";
    ASSERT_TRUE(file.replaceWithText(lines.joinIntoString("\n")));

    const auto reopened = ardour("reopen", {});
    const auto out = readBounce(result(reopened, "out"));
    ASSERT_EQ(out.getNumSamples(), length);
    EXPECT_EQ(firstDifference(out, render(setting, "Hollow_Ox"), settledAt), -1);
    EXPECT_NE(firstDifference(out, render({}, "Hollow_Ox"), settledAt), -1) << "not the ports' defaults";
}

// The same with a real session of the LV2 of before: Ardour 7.3 saved it with that build (its
// parameters patch properties) after setting these values through the plug-in's property
// controls. Its audio is the test's input, written into the session's sources.
TEST_P(Ardour, AnLv2SessionSavedBeforeTheControlPortsSoundsAsItWas)
{
    if (GetParam() != Format::lv2)
        GTEST_SKIP() << "a session of the LV2";
    const juce::File saved(LOWMANCER_SOURCE_DIR "/tests/daw/sessions/lv2-before-control-ports");
    ASSERT_TRUE(session.deleteRecursively() && saved.copyDirectoryTo(session));
    ASSERT_TRUE(audioFiles().createDirectory());
    juce::AudioBuffer<float> signal(2, length);
    {
        const auto in = readWav(input);
        ASSERT_EQ(in.getNumSamples(), length);
        signal.makeCopyOf(in);
    }
    for (int c = 0; c < 2; ++c)
    {
        juce::AudioBuffer<float> channel(signal.getArrayOfWritePointers() + c, 1, length);
        ASSERT_TRUE(
            writeWav(audioFiles().getChildFile(c == 0 ? "input%L.wav" : "input%R.wav"), channel, sampleRate));
        // What the plug-in gave when that session was saved (not in any playlist): silence will do.
        juce::AudioBuffer<float> settled(1, ardourBlock);
        settled.clear();
        ASSERT_TRUE(writeWav(audioFiles().getChildFile(c == 0 ? "settled%L.wav" : "settled%R.wav"), settled,
                             sampleRate));
    }

    const std::vector<Setting> setting = {
        {P::filterType, 2},         {P::cutoff, 1200},     {P::resonance, 95},    {P::drive, 60},
        {P::distortionRouting, 1},  {P::bits, 6},          {P::dryWetMix, 70},    {P::cutoffModSource, 0},
        {P::resonanceModSource, 0}, {P::rateModSource, 0}, {P::bitsModSource, 0}, {P::dryWetMixModSource, 0}};
    const auto reopened = ardour("reopen", {});
    const auto out = readBounce(result(reopened, "out"));
    ASSERT_EQ(out.getNumSamples(), length);
    EXPECT_EQ(firstDifference(out, render(setting, "Hollow_Ox"), settledAt), -1);
    EXPECT_NE(firstDifference(out, render({}, "Hollow_Ox"), settledAt), -1) << "not the ports' defaults";
}

namespace
{
// Our state with the LFOs following the song, as choosing "LFOS FOLLOW THE SONG" and saving would
// leave it: the document after its binary header ("VC2!", then the text's length) gains the
// element that says so. Whatever a wrapper keeps around the document stays as it was.
juce::MemoryBlock withSongMode(const juce::MemoryBlock& state)
{
    const juce::String magic("VC2!");
    const auto* bytes = static_cast<const char*>(state.getData());
    const auto size = state.getSize();
    for (std::size_t at = 0; at + 8 <= size; ++at)
    {
        if (std::memcmp(bytes + at, magic.toRawUTF8(), 4) != 0)
            continue;
        juce::uint32 textLength = 0;
        std::memcpy(&textLength, bytes + at + 4, 4);
        if (at + 8 + textLength > size)
            break;
        auto text = juce::String::fromUTF8(bytes + at + 8, static_cast<int>(textLength));
        const int closing = text.lastIndexOf("</");
        if (closing < 0)
            break;
        text = text.substring(0, closing) + "<LFO_Phase LFO_Phase=\"song\"/>" + text.substring(closing);
        juce::MemoryOutputStream out;
        out.write(bytes, at + 4);
        const auto utf8 = text.toStdString();
        out.writeInt(static_cast<int>(utf8.size()));
        out.write(utf8.data(), utf8.size());
        out.write(bytes + at + 8 + textLength, size - (at + 8 + textLength));
        return out.getMemoryBlock();
    }
    ADD_FAILURE() << "no Lowmancer state document found";
    return state;
}

juce::int64 readInt64(const char* at)
{
    juce::int64 v = 0;
    std::memcpy(&v, at, 8);
    return v;
}

// A VST3 state as Ardour keeps it (Steinberg's preset layout: a header, the chunks, and a list of
// each chunk's id, place and size): the component's chunk with the song mode, the rest as it was.
juce::MemoryBlock vst3WithSongMode(const juce::MemoryBlock& state)
{
    const auto* bytes = static_cast<const char*>(state.getData());
    constexpr std::size_t header = 4 + 4 + 32 + 8;
    if (state.getSize() < header || std::memcmp(bytes, "VST3", 4) != 0)
        return withSongMode(state);
    const auto listAt = static_cast<std::size_t>(readInt64(bytes + 40));
    juce::int32 count = 0;
    std::memcpy(&count, bytes + listAt + 4, 4);
    juce::MemoryOutputStream out;
    out.write(bytes, header);
    juce::MemoryOutputStream list;
    list.write("List", 4);
    list.writeInt(count);
    for (int i = 0; i < count; ++i)
    {
        const char* entry = bytes + listAt + 8 + static_cast<std::size_t>(i) * 20;
        juce::MemoryBlock chunk(bytes + readInt64(entry + 4),
                                static_cast<std::size_t>(readInt64(entry + 12)));
        if (std::memcmp(entry, "Comp", 4) == 0)
            chunk = withSongMode(chunk);
        list.write(entry, 4);
        list.writeInt64(static_cast<juce::int64>(out.getPosition()));
        list.writeInt64(static_cast<juce::int64>(chunk.getSize()));
        out.write(chunk.getData(), chunk.getSize());
    }
    const auto newListAt = static_cast<juce::int64>(out.getPosition());
    out.write(list.getData(), list.getDataSize());
    auto result = out.getMemoryBlock();
    std::memcpy(static_cast<char*>(result.getData()) + 40, &newListAt, 8);
    return result;
}

// Switches the saved instance of a session to "LFOS FOLLOW THE SONG", in the state Ardour keeps:
// a VST's base64 chunk in the session file, an LV2's state string in the plugins folder.
bool switchSavedStateToSong(const juce::File& session, bool vst3)
{
    int switched = 0;
    const auto file = session.getChildFile("lowmancer.ardour");
    auto text = file.loadFileAsString();
    for (int at = text.indexOf("<chunk"); at >= 0; at = text.indexOf(at + 1, "<chunk"))
    {
        const int start = text.indexOf(at, ">") + 1;
        const int end = text.indexOf(start, "</chunk>");
        juce::MemoryOutputStream decoded;
        if (!juce::Base64::convertFromBase64(decoded, text.substring(start, end).removeCharacters(" \n\r\t")))
            continue;
        const auto changed =
            vst3 ? vst3WithSongMode(decoded.getMemoryBlock()) : withSongMode(decoded.getMemoryBlock());
        text = text.substring(0, start) + juce::Base64::toBase64(changed.getData(), changed.getSize()) +
               text.substring(end);
        ++switched;
    }
    if (switched > 0 && !file.replaceWithText(text, false, false, "\n"))
        return false;
    bool written = true;
    forEachLv2State(session,
                    [&](const juce::File& stateFile, const juce::String& ttl, const juce::MemoryBlock& state)
                    {
                        const auto encoded = ttl.fromFirstOccurrenceOf(":StateString> \"", false, false)
                                                 .upToFirstOccurrenceOf("\"", false, false);
                        written = written && stateFile.replaceWithText(
                                                 ttl.replace(encoded, withSongMode(state).toBase64Encoding()),
                                                 false, false, "\n");
                        ++switched;
                    });
    return switched > 0 && written;
}

} // namespace

// "LFOS FOLLOW THE SONG" in Ardour: the saved instance switched to the song mode, the session
// reopened twice and run on silence with the transport stopped for a short and a long while (in
// free mode the LFOs run on meanwhile), then the same range bounced "with processing" each time:
// the two bounces are the same, sample for sample, random LFOs included, and the reopened
// instance reports the mode. (The LV2 is also run once more to measure its latency; Ardour tells
// it only the time, bar and beat in the bar, from which the song's beats are worked out.)
TEST_P(Ardour, SongModeBouncesTheSameWhateverRanBefore)
{
    const std::vector<Setting> setting{
        {P::lfo1Wave, 5},          {P::lfo1Sync, 1},      {P::lfo1SyncedRate, 5}, {P::lfo2Wave, 6},
        {P::lfo2Rate, 2.3f},       {P::cutoff, 700},      {P::resonance, 60},     {P::cutoffModSource, 3},
        {P::cutoffModDepth, 0.7f}, {P::bitsModSource, 2}, {P::bitsModDepth, 0.6f}};
    ASSERT_TRUE(ardour("save", {controls(setting)}).contains("done"));
    const auto bounceAfter = [&](const char* snapshot, int idleMs)
    {
        return readBounce(result(ardour("rebounce", {"LM_SNAPSHOT=" + juce::String(snapshot),
                                                     "LM_IDLE_MS=" + juce::String(idleMs)}),
                                 "out"));
    };
    // Free mode first: what ran before the bounce shows in it.
    const auto freeShort = bounceAfter("free_short", 200), freeLong = bounceAfter("free_long", 1700);
    ASSERT_EQ(freeShort.getNumSamples(), length);
    ASSERT_EQ(freeLong.getNumSamples(), length);
    EXPECT_NE(firstDifference(freeShort, freeLong), -1) << "free LFOs run on while stopped";

    ASSERT_TRUE(switchSavedStateToSong(session, GetParam() == Format::vst3));
    const auto songShort = bounceAfter("song_short", 200), songLong = bounceAfter("song_long", 1700);
    ASSERT_EQ(songShort.getNumSamples(), length);
    ASSERT_EQ(songLong.getNumSamples(), length);
    EXPECT_GT(songShort.getRMSLevel(0, 0, length), 0.01f);
    EXPECT_EQ(firstDifference(songShort, songLong), -1);
    EXPECT_TRUE(savedPluginStates(session, "song_long").contains("LFO_Phase=\"song\""))
        << "the reopened instance follows the song";
}

INSTANTIATE_TEST_SUITE_P(Daw, Ardour, testing::Values(Format::vst3, Format::vst2, Format::lv2),
                         [](const testing::TestParamInfo<Format>& info)
                         { return std::string(nameOf(info.param)); });
