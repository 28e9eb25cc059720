/*
 * Loads the built plug-in in each format listed by the host helpers and checks its parameters, its
 * audio and its saved state from the host's side. The first three tests work on plug-in instances
 * directly. The last two go through one helper that renders a WAV file twice, with the offline
 * renderer as a separate process and with the plug-in in this process, and compares the results
 * bit for bit. Each instance is prepared before it gets audio. LV2 takes branches of its own,
 * because new values reach it with a processed block.
 */
#include "../support/Noise.h"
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
using testing_support::noise;
using testing_support::readWav;
using testing_support::writeWav;

// The fixture holds no state: each test loads its own instance, so nothing carries over from one
// test or format to the next.
class EveryFormat : public testing::TestWithParam<Format>
{
};

// GoogleTest appends this to the test's name in place of a running index. It accepts only letters,
// digits and underscores there, and two formats must not share a name.
std::string formatName(const testing::TestParamInfo<Format>& info)
{
    return host::nameOf(info.param);
}

using host::run;
} // namespace

TEST_P(EveryFormat, ReportsItsNameAndTheTwentyNineParametersInOrder)
{
    auto plugin = host::load(GetParam());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getName(), "Lowmancer");

    const auto params = host::ownParameters(*plugin);
    const auto& table = lowmancer::parameterTable();
    // This must stop the test on a mismatch, since the loop below uses the table's indices on the
    // plug-in's list.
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
            // The VST 2.4's value texts carry the unit, and its hosts put the label after them:
            // there the label is empty, so that the unit shows once.
            EXPECT_EQ(p->getLabel(),
                      GetParam() == Format::vst2 ? juce::String() : juce::String(table[i].label))
                << table[i].name;
        }
    }
    if (GetParam() != Format::lv2) // LV2 carries no value texts
    {
        // No parameter has been set yet, so these texts check the starting value and its
        // formatting together.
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

    // One second at 48 kHz is 93 full blocks of 512 and a rest of 384 samples, so the length is
    // deliberately no multiple of the block size.
    const auto input = noise(2, 48000, 7);
    const auto output = host::process(*plugin, input, 512);
    double energy = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            const float v = output.getSample(c, i);
            // An infinite sample would make the sum infinite and so satisfy the energy check
            // below; it has to be caught here.
            ASSERT_TRUE(std::isfinite(v));
            energy += static_cast<double>(v) * v;
        }
    // Over 2 x 48000 samples, a sum of 100 is a mean square of about 0.00104, an RMS level of
    // about 0.03.
    EXPECT_GT(energy, 100.0) << "the default sound passes a low-passed, shaped signal";
    plugin->releaseResources();
}

TEST_P(EveryFormat, StateRoundTripRestoresEveryParameter)
{
    // Values are normalised to 0..1. A stepped parameter needs a value within 0.01 of one of its
    // steps, or the last loop of this test would read the snapped value and fail.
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

    // A new instance has seen none of the changes, so a changed value found in it can only have
    // come from the state.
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
    // The comparison above would also pass if neither instance had taken the changes. This loop
    // rules that out, with a wider tolerance that leaves room for snapping.
    for (const auto& c : changes)
        EXPECT_NEAR(host::findParameter(*second, c.name)->getValue(), c.normalised, 0.01f) << c.name;
}

namespace
{
struct Setting
{
    // The parameter's ID with underscores, not the display name that findParameter takes
    // elsewhere. The pointer is not owned, so the text must outlive the setting; string literals
    // do.
    const char* id;
    // In the parameter's own units, such as 1500 for the cutoff, not normalised.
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
    // ASSERT macros cannot be used in a function that returns a value, so failures come back as an
    // empty buffer. Callers must compare the sample count with the source's, which turns the empty
    // buffer into a test failure.
    if (run(command) != 0)
        return {};

    const auto source = readWav(input);
    const auto expected = readWav(output.getFile());
    EXPECT_EQ(source.getNumSamples(), expected.getNumSamples());

    auto plugin = host::load(format, 48000.0, 512);
    if (plugin == nullptr)
        return {};
    plugin->prepareToPlay(48000.0, 512);
    std::map<juce::String, float> values;
    for (const auto& s : settings)
        values[s.id] = s.value;
    // The plug-in is set from the same IDs and plain values that went to the renderer as --set
    // options, so both sides follow one list.
    host::setFromDefaults(*plugin, format, values);
    if (format == Format::lv2)
    {
        // LV2 hands new values over inside run(): let one silent block carry them, then start
        // from a clean state as the renderer does.
        juce::AudioBuffer<float> silence(2, 512);
        // A newly built AudioBuffer has undefined contents; without this, the block would feed
        // random samples to the plug-in.
        silence.clear();
        host::process(*plugin, silence, 512);
        plugin->releaseResources();
        plugin->prepareToPlay(48000.0, 512);
    }

    const auto actual = host::process(*plugin, source, 512);
    // The comparison is on bits: 0.0 and -0.0 differ, while two NaNs with the same bits match. The
    // increment stands behind the &&, so it runs for differing samples alone. With 500
    // differences, the first three are printed and the check below reports 500.
    int mismatches = 0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            if (std::memcmp(actual.getReadPointer(c) + i, expected.getReadPointer(c) + i, sizeof(float)) !=
                    0 &&
                ++mismatches <= 3)
                ADD_FAILURE() << "channel " << c << ", sample " << i << ": " << actual.getSample(c, i)
                              << " vs " << expected.getSample(c, i);
    EXPECT_EQ(mismatches, 0);
    // These are the renderer's samples, returned even after mismatches. What a caller checks on
    // them holds for the plug-in only as long as the count above is zero.
    return expected;
}
} // namespace

TEST_P(EveryFormat, SameSamplesAsTheOfflineRenderer)
{
    const juce::TemporaryFile input(".wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFile().getFullPathName(),
                   "--sample-rate", "48000"}),
              0);

    // The three modulated parameters use three different sources (1, 3 and 2), and LFO 2 is synced
    // while LFO 1 is given a plain rate, so one render covers several modulation paths.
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
    // Two silent renders would match as well, so the result must be audible.
    EXPECT_GT(expected.getRMSLevel(0, 0, expected.getNumSamples()), 0.01f);
    // Compares the first 1000 samples of the left channel. If both sides ignored the settings and
    // passed the input through, they would still agree with each other.
    EXPECT_NE(std::memcmp(source.getReadPointer(0), expected.getReadPointer(0), sizeof(float) * 1000), 0)
        << "the settings change the sound";
}

// Upstream plug-ins and broken files do send NaN and infinite samples: they are silence, and the
// effect goes on at once.
TEST_P(EveryFormat, NonFiniteAndHugeInputLeavesEveryOutputSampleFinite)
{
    auto source = noise(2, 96000, 15);
    // The gain comes before the special samples are written, so that 1e30 goes in unscaled.
    source.applyGain(0.1f);
    source.setSample(0, 1000, std::numeric_limits<float>::quiet_NaN());
    source.setSample(1, 2000, std::numeric_limits<float>::infinity());
    source.setSample(0, 3000, 1e30f);
    source.setSample(1, 4000, -std::numeric_limits<float>::infinity());
    const juce::TemporaryFile input(".wav");
    ASSERT_TRUE(writeWav(input.getFile(), source, 48000.0));
    // An integer sample format cannot hold a NaN. Without this check, the test could pass on input
    // that had lost it.
    ASSERT_TRUE(std::isnan(readWav(input.getFile()).getSample(0, 1000))) << "the file keeps the NaN";

    const auto output = expectRendererSamples(
        GetParam(), input.getFile(),
        {{"Cutoff", 900.0f}, {"Resonance", 95.0f}, {"Filter_Type", 2.0f}, {"Drive", 60.0f}});
    // An empty buffer would skip the loop below without a single check.
    ASSERT_EQ(output.getNumSamples(), source.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(output.getSample(c, i))) << "channel " << c << ", sample " << i;
    // Samples 80000 to 95999 are the last third of a second, long after the last special sample at
    // 4000. An effect that had fallen silent would give finite zeros and pass the loop above.
    EXPECT_GT(output.getRMSLevel(0, 80000, 16000), 0.01f) << "still sounding at the end";
}

INSTANTIATE_TEST_SUITE_P(Host, EveryFormat, testing::ValuesIn(host::allFormats), formatName);
