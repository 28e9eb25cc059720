#include "../support/WavFiles.h"
#include "PluginHost.h"

#include "state/ParameterSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <juce_audio_formats/juce_audio_formats.h>
#include <limits>

using host::Format;

namespace
{
using testing_support::readWav;
using testing_support::writeWav;

class EveryFormat : public testing::TestWithParam<Format>
{
};

std::string formatName(const testing::TestParamInfo<Format>& info)
{
    return host::nameOf(info.param);
}

using host::run;

juce::AudioBuffer<float> noise(int channels, int samples, juce::int64 seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample(c, i, random.nextFloat() * 1.6f - 0.8f);
    return buffer;
}
} // namespace

TEST_P(EveryFormat, ReportsItsNameAndTheTwentyNineParametersInOrder)
{
    auto plugin = host::load(GetParam());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getName(), "Lowmancer");

    const auto params = host::ownParameters(*plugin);
    const auto& table = lowmancer::parameterTable();
    ASSERT_EQ(params.size(), static_cast<int>(table.size()));
    if (GetParam() == Format::lv2)
    {
        // LV2 parameters are properties named by URI: the standard gives them no order and JUCE
        // exports no unit labels, so hosts list them by name.
        for (const auto& info : table)
            EXPECT_NE(host::findParameter(*plugin, info.name), nullptr);
    }
    else
    {
        for (std::size_t i = 0; i < table.size(); ++i)
        {
            auto* p = params[static_cast<int>(i)];
            EXPECT_EQ(p->getName(100), juce::String(table[i].name)) << i;
            EXPECT_EQ(p->getLabel(), juce::String(table[i].label)) << table[i].name;
        }
    }
    if (GetParam() != Format::lv2) // LV2 carries no value texts
    {
        EXPECT_EQ(host::findParameter(*plugin, "Cutoff")->getCurrentValueAsText(), "11000 Hz");
        EXPECT_EQ(host::findParameter(*plugin, "LFO 1 SYNCED RATE")->getCurrentValueAsText(), "1 BAR");
    }
}

TEST_P(EveryFormat, ProcessesStereoAudio)
{
    auto plugin = host::load(GetParam());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ(plugin->getTotalNumOutputChannels(), 2);
    plugin->prepareToPlay(48000.0, 512);

    const auto input = noise(2, 48000, 7);
    const auto output = host::process(*plugin, input, 512);
    double energy = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float v = output.getSample(c, i);
            ASSERT_TRUE(std::isfinite(v));
            energy += static_cast<double>(v) * v;
        }
    EXPECT_GT(energy, 100.0) << "the default sound passes a low-passed, shaped signal";
    plugin->releaseResources();
}

TEST_P(EveryFormat, StateRoundTripRestoresEveryParameter)
{
    const struct
    {
        const char* name;
        float normalised;
    } changes[] = {{"Cutoff", 0.3f},
                   {"Resonance", 0.75f},
                   {"Filter Type", 1.0f},
                   {"Drive", 0.5f},
                   {"Bits", 0.4f},
                   {"Amp", 0.6f},
                   {"LFO 2 WAVE", 0.5f},
                   {"LFO 1 SYNC", 1.0f},
                   {"Dry / Wet", 0.25f},
                   {"Cutoff Mod Source", 1.0f},
                   {"Cutoff Mod Depth", 0.42f},
                   {"LFOs Mix", 0.1f}};

    auto first = host::load(GetParam());
    ASSERT_NE(first, nullptr);
    first->prepareToPlay(48000.0, 512);
    for (const auto& c : changes)
        host::setNormalised(*first, c.name, c.normalised);
    host::process(*first, noise(2, 512, 1), 512); // LV2 hands values over inside run()

    juce::MemoryBlock state;
    first->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    auto second = host::load(GetParam());
    ASSERT_NE(second, nullptr);
    second->prepareToPlay(48000.0, 512);
    second->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    host::process(*second, noise(2, 512, 1), 512);

    const auto a = host::ownParameters(*first);
    const auto b = host::ownParameters(*second);
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
    {
        // The first host only knows what it sent; the plug-in snapped that to the parameter's
        // interval, well within a ten-thousandth of the range.
        EXPECT_NEAR(a[i]->getValue(), b[i]->getValue(), 1e-4f) << a[i]->getName(100);
        if (GetParam() != Format::lv2)
            EXPECT_EQ(a[i]->getCurrentValueAsText(), b[i]->getCurrentValueAsText()) << a[i]->getName(100);
    }
    for (const auto& c : changes)
        EXPECT_NEAR(host::findParameter(*second, c.name)->getValue(), c.normalised, 0.01f) << c.name;
}

namespace
{
struct Setting
{
    const char* id;
    float value;
};

// Renders `input` (48 kHz stereo) with the offline renderer and through the plug-in in 512-sample
// blocks with the same settings, expects the same samples and returns them.
juce::AudioBuffer<float> expectRendererSamples(Format format, const juce::File& input,
                                               const std::vector<Setting>& settings)
{
    const juce::TemporaryFile output(".wav");
    juce::StringArray command{host::rendererPath()};
    for (const auto& s : settings)
        command.addArray({"--set", juce::String(s.id) + "=" + juce::String(s.value)});
    command.addArray({input.getFullPathName(), output.getFile().getFullPathName()});
    if (run(command) != 0)
        return {};

    const auto source = readWav(input);
    const auto expected = readWav(output.getFile());
    EXPECT_EQ(source.getNumSamples(), expected.getNumSamples());

    auto plugin = host::load(format, 48000.0, 512);
    if (plugin == nullptr)
        return {};
    plugin->prepareToPlay(48000.0, 512);
    for (const auto& s : settings)
        host::setReal(*plugin, format, s.id, s.value);
    if (format == Format::lv2)
    {
        // LV2 hands new values over inside run(): let one silent block carry them, then start
        // from a clean state as the renderer does.
        juce::AudioBuffer<float> silence(2, 512);
        silence.clear();
        host::process(*plugin, silence, 512);
        plugin->releaseResources();
        plugin->prepareToPlay(48000.0, 512);
    }

    const auto actual = host::process(*plugin, source, 512);
    int mismatches = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            if (std::memcmp(actual.getReadPointer(c) + i, expected.getReadPointer(c) + i, sizeof(float)) !=
                    0 &&
                ++mismatches <= 3)
                ADD_FAILURE() << "channel " << c << ", sample " << i << ": " << actual.getSample(c, i)
                              << " vs " << expected.getSample(c, i);
    EXPECT_EQ(mismatches, 0);
    return expected;
}
} // namespace

TEST_P(EveryFormat, SameSamplesAsTheOfflineRenderer)
{
    const juce::TemporaryFile input(".wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFile().getFullPathName(),
                   "--sample-rate", "48000"}),
              0);

    const std::vector<Setting> settings{{"Cutoff", 1500.0f},
                                        {"Resonance", 55.0f},
                                        {"Filter_Type", 2.0f},
                                        {"Drive", 35.0f},
                                        {"Distortion_Routing", 1.0f},
                                        {"Rate", 3.0f},
                                        {"Bits", 9.0f},
                                        {"LoFi_Routing", 1.0f},
                                        {"Amplitude", -3.0f},
                                        {"Dry_Wet_Mix", 80.0f},
                                        {"LFO_1_Wave", 4.0f},
                                        {"LFO_1_Rate", 2.5f},
                                        {"LFO_2_Sync", 1.0f},
                                        {"LFO_2_Synced_Rate", 7.0f},
                                        {"LFO_2_Wave", 2.0f},
                                        {"LFOs_Mix", 30.0f},
                                        {"Cutoff_Mod_Source", 1.0f},
                                        {"Cutoff_Mod_Depth", 0.4f},
                                        {"Bits_Mod_Source", 3.0f},
                                        {"Bits_Mod_Depth", 0.5f},
                                        {"Dry_Wet_Mix_Mod_Source", 2.0f},
                                        {"Dry_Wet_Mix_Mod_Depth", 0.2f}};

    const auto source = readWav(input.getFile());
    ASSERT_GT(source.getNumSamples(), 48000);
    const auto expected = expectRendererSamples(GetParam(), input.getFile(), settings);
    ASSERT_EQ(expected.getNumSamples(), source.getNumSamples());
    EXPECT_GT(expected.getRMSLevel(0, 0, expected.getNumSamples()), 0.01f);
    EXPECT_NE(std::memcmp(source.getReadPointer(0), expected.getReadPointer(0), sizeof(float) * 1000), 0)
        << "the settings change the sound";
}

// Upstream plug-ins and broken files do send NaN and infinite samples: they are silence, and the
// effect goes on at once.
TEST_P(EveryFormat, NonFiniteAndHugeInputLeavesEveryOutputSampleFinite)
{
    auto source = noise(2, 96000, 15);
    source.applyGain(0.1f);
    source.setSample(0, 1000, std::numeric_limits<float>::quiet_NaN());
    source.setSample(1, 2000, std::numeric_limits<float>::infinity());
    source.setSample(0, 3000, 1e30f);
    source.setSample(1, 4000, -std::numeric_limits<float>::infinity());
    const juce::TemporaryFile input(".wav");
    ASSERT_TRUE(writeWav(input.getFile(), source, 48000.0));
    ASSERT_TRUE(std::isnan(readWav(input.getFile()).getSample(0, 1000))) << "the file keeps the NaN";

    const auto output = expectRendererSamples(
        GetParam(), input.getFile(),
        {{"Cutoff", 900.0f}, {"Resonance", 95.0f}, {"Filter_Type", 2.0f}, {"Drive", 60.0f}});
    ASSERT_EQ(output.getNumSamples(), source.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(output.getSample(c, i))) << "channel " << c << ", sample " << i;
    EXPECT_GT(output.getRMSLevel(0, 80000, 16000), 0.01f) << "still sounding at the end";
}

INSTANTIATE_TEST_SUITE_P(Host, EveryFormat, testing::ValuesIn(host::allFormats), formatName);

// The renderer speaks the choices' names: it lists them with their numbers and takes either.
TEST(Renderer, TakesAChoiceByItsText)
{
    juce::ChildProcess list;
    ASSERT_TRUE(list.start(juce::StringArray{host::rendererPath(), "--list-parameters"}));
    const auto listing = list.readAllProcessOutput();
    EXPECT_TRUE(
        listing.contains("Filter_Type  0 .. 3  default 0  0 LOWPASS, 1 HIGHPASS, 2 BANDPASS, 3 NOTCH"))
        << listing;
    EXPECT_TRUE(listing.contains("LFO_1_Wave  0 .. 6  default 0  0 SINE, 1 SQUARE")) << listing;

    const juce::TemporaryFile input(".wav"), byNumber(".wav"), byText(".wav"), refused(".wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFile().getFullPathName()}), 0);
    const auto render = [&](const juce::String& setting, const juce::File& out)
    {
        return run({host::rendererPath(), "--set", setting, "--set", "LFO_1_Wave=tri", "--set",
                    "LoFi_Routing=Ring", input.getFile().getFullPathName(), out.getFullPathName()});
    };
    ASSERT_EQ(render("Filter_Type=2", byNumber.getFile()), 0);
    ASSERT_EQ(render("Filter_Type=bandpass", byText.getFile()), 0);
    const auto a = readWav(byNumber.getFile()), b = readWav(byText.getFile());
    ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < a.getNumChannels(); ++c)
        EXPECT_EQ(std::memcmp(a.getReadPointer(c), b.getReadPointer(c),
                              sizeof(float) * static_cast<std::size_t>(a.getNumSamples())),
                  0);

    juce::ChildProcess wrong;
    ASSERT_TRUE(wrong.start(juce::StringArray{host::rendererPath(), "--set", "Filter_Type=bandstop",
                                              input.getFile().getFullPathName(),
                                              refused.getFile().getFullPathName()}));
    const auto message = wrong.readAllProcessOutput();
    ASSERT_TRUE(wrong.waitForProcessToFinish(30000)); // the exit code is only known once it has
    EXPECT_EQ(wrong.getExitCode(), 2u);
    EXPECT_TRUE(message.contains("LOWPASS, HIGHPASS, BANDPASS, NOTCH")) << message;
}

// Rendering as if the song played: the second half of a file rendered from its own position sounds
// as it does when the whole file is rendered from the song's start (random LFOs included). The
// file's sound starts a tenth of a second after the half, when every state and ramp of a fresh
// render has settled on silence; 375-sample blocks at 48 kHz and 120 BPM are 1/64 beat each, so
// both renders place the LFOs at exactly the same beats.
TEST(Renderer, RendersFromASongPositionAsWhenPlayedThrough)
{
    const int half = 48000, length = 2 * half;
    auto whole = noise(2, length, 21);
    whole.applyGain(0.4f);
    whole.clear(0, half + 4800);
    juce::AudioBuffer<float> second(2, half);
    for (int c = 0; c < 2; ++c)
        second.copyFrom(c, 0, whole, c, half, half);
    const juce::TemporaryFile wholeIn(".wav"), secondIn(".wav"), wholeOut(".wav"), secondOut(".wav"),
        freeOut(".wav");
    ASSERT_TRUE(writeWav(wholeIn.getFile(), whole, 48000.0));
    ASSERT_TRUE(writeWav(secondIn.getFile(), second, 48000.0));

    const auto render = [](const juce::File& in, const juce::File& out, const char* position)
    {
        juce::StringArray args{host::rendererPath(), "--bpm", "120", "--block", "375"};
        if (position != nullptr)
            args.addArray(juce::StringArray{"--song-position", position});
        for (const auto* setting : {"LFO_1_Wave=RND", "LFO_1_Sync=ON", "LFO_1_Synced_Rate=5", "LFO_2_Wave=6",
                                    "LFO_2_Rate=2.3", "Cutoff=700", "Resonance=60", "Cutoff_Mod_Source=3",
                                    "Cutoff_Mod_Depth=0.7", "Bits_Mod_Source=2", "Bits_Mod_Depth=0.6"})
            args.addArray(juce::StringArray{"--set", setting});
        args.addArray(juce::StringArray{in.getFullPathName(), out.getFullPathName()});
        return run(args);
    };
    ASSERT_EQ(render(wholeIn.getFile(), wholeOut.getFile(), "0"), 0);
    ASSERT_EQ(render(secondIn.getFile(), secondOut.getFile(), "2"), 0);
    const auto a = readWav(wholeOut.getFile()), b = readWav(secondOut.getFile());
    ASSERT_EQ(b.getNumSamples(), half);
    EXPECT_GT(b.getRMSLevel(0, 0, half), 0.01f);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(a.getReadPointer(c, half), b.getReadPointer(c), sizeof(float) * half), 0)
            << "channel " << c;

    // Without a song position the LFOs run free from the file's start: the halves differ.
    ASSERT_EQ(render(secondIn.getFile(), freeOut.getFile(), nullptr), 0);
    EXPECT_NE(
        std::memcmp(readWav(freeOut.getFile()).getReadPointer(0), b.getReadPointer(0), sizeof(float) * half),
        0);
}

// What the renderer refuses, and says why: an output that is the input (through a link too, which
// would otherwise replace the input), a folder as input, a number that is not plain decimal.
TEST(Renderer, RefusesWithAReason)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto input = folder.getFile().getChildFile("in.wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    const auto link = folder.getFile().getChildFile("link.wav");
    ASSERT_TRUE(input.createSymbolicLink(link, true));
    juce::MemoryBlock before;
    ASSERT_TRUE(input.loadFileAsData(before));

    const struct
    {
        juce::StringArray arguments;
        unsigned exitCode;
        const char* says;
    } cases[] = {
        {{input.getFullPathName(), input.getFullPathName()}, 1, "it is the input file"},
        {{input.getFullPathName(), link.getFullPathName()}, 1, "it is the input file"},
        {{folder.getFile().getFullPathName(), folder.getFile().getChildFile("out.wav").getFullPathName()},
         1,
         "is a directory"},
        {{"--set", "Cutoff=0x10", input.getFullPathName(),
          folder.getFile().getChildFile("out.wav").getFullPathName()},
         2,
         "not a number"},
        {{input.getFullPathName(), folder.getFile().getChildFile("out.aiff").getFullPathName()},
         2,
         "must end in .wav"},
        {{"--preset", "No_Such_Preset", input.getFullPathName(),
          folder.getFile().getChildFile("out.wav").getFullPathName()},
         1,
         "no such file"},
    };
    for (const auto& c : cases)
    {
        juce::StringArray command{host::rendererPath()};
        command.addArray(c.arguments);
        juce::ChildProcess process;
        ASSERT_TRUE(process.start(command));
        const auto output = process.readAllProcessOutput();
        ASSERT_TRUE(process.waitForProcessToFinish(30000));
        EXPECT_EQ(process.getExitCode(), c.exitCode) << command.joinIntoString(" ");
        EXPECT_TRUE(output.contains(c.says)) << output;
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(input.loadFileAsData(after));
    EXPECT_TRUE(before == after) << "the input is left as it was";
    EXPECT_FALSE(folder.getFile().getChildFile("out.aiff").exists());
}

// "--preset Hollow_Ox": a plain name is one of the user's presets (the test's HOME holds the
// factory bank once a processor has started there), and gives what the preset's file gives.
TEST(Renderer, FindsAPresetByItsName)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto input = folder.getFile().getChildFile("in.wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    const auto presets = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getChildFile("Tessa_Line/Presets/Lowmancer");
    ASSERT_TRUE(presets.createDirectory());
    const auto mine = presets.getChildFile("Mine_For_The_Renderer.lmp");
    ASSERT_TRUE(juce::File(LOWMANCER_SOURCE_DIR "/resources/presets/Telephone_Line.lmp").copyFileTo(mine));
    const auto byName = folder.getFile().getChildFile("name.wav"),
               byFile = folder.getFile().getChildFile("file.wav");
    ASSERT_EQ(run({host::rendererPath(), "--preset", "Mine_For_The_Renderer", input.getFullPathName(),
                   byName.getFullPathName()}),
              0);
    ASSERT_EQ(run({host::rendererPath(), "--preset", mine.getFullPathName(), input.getFullPathName(),
                   byFile.getFullPathName()}),
              0);
    juce::MemoryBlock a, b;
    ASSERT_TRUE(byName.loadFileAsData(a));
    ASSERT_TRUE(byFile.loadFileAsData(b));
    EXPECT_TRUE(a == b);
    mine.deleteFile();
}
