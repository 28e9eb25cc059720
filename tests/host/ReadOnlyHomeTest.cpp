// A home that refuses every write (a read-only mount, a sandbox): a new instance of each format
// plays the factory start-up preset, which the plug-in carries in itself, bit for bit as the
// renderer plays the preset's file. tests/read-only-home.sh gives the suite such a home; the test
// is skipped in any other.

#include "../support/WavFiles.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <cstring>

using host::Format;

class ReadOnlyHome : public testing::TestWithParam<Format>
{
};

TEST_P(ReadOnlyHome, ANewInstancePlaysTheFactoryStartUpPreset)
{
    const char* home = std::getenv("LOWMANCER_TEST_HOME");
    if (home == nullptr)
        GTEST_SKIP() << "needs the read-only home that tests/read-only-home.sh makes";
    ASSERT_FALSE(juce::File(home).getChildFile(".config/probe").create().wasOk())
        << "the home takes writes: this run would prove nothing";

    const juce::TemporaryFile input(".wav"), expected(".wav");
    ASSERT_EQ(host::run({host::rendererPath(), "--write-demo-signal", input.getFile().getFullPathName(),
                         "--sample-rate", "48000"}),
              0);
    ASSERT_EQ(
        host::run({host::rendererPath(), "--preset", LOWMANCER_SOURCE_DIR "/resources/presets/Hollow_Ox.lmp",
                   input.getFile().getFullPathName(), expected.getFile().getFullPathName()}),
        0);

    auto plugin = host::load(GetParam(), 48000.0, 512);
    ASSERT_NE(plugin, nullptr);
    EXPECT_NEAR(host::getReal(*plugin, GetParam(), "Cutoff"), 900.0f, 0.5f) << "not the defaults' 11000 Hz";
    plugin->prepareToPlay(48000.0, 512);

    const auto wanted = testing_support::readWav(expected.getFile());
    const auto actual = host::process(*plugin, testing_support::readWav(input.getFile()), 512);
    ASSERT_EQ(actual.getNumSamples(), wanted.getNumSamples());
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(actual.getReadPointer(c), wanted.getReadPointer(c),
                              sizeof(float) * static_cast<std::size_t>(actual.getNumSamples())),
                  0)
            << "channel " << c << " plays the factory start-up preset";
}

INSTANTIATE_TEST_SUITE_P(Host, ReadOnlyHome, testing::ValuesIn(host::allFormats),
                         [](const auto& info)
                         { return juce::String(host::nameOf(info.param)).toStdString(); });
