// The LFOs following the song in the built plug-ins: chosen in the window's configuration menu by
// hand, kept in the host's copy of the state, and then each format, given a playing transport,
// gives the samples the offline renderer gives with the same song position.

#include "../support/HostSide.h"
#include "../support/WavFiles.h"
#include "PluginHost.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <cstring>

using host::Format;
using namespace host::window;
using testing_support::readWav;
using testing_support::writeWav;

namespace
{
class SongInHost : public testing::TestWithParam<Format>
{
};

constexpr double rate = 48000.0, startBeat = 2.0; // the transport plays at 120 BPM
constexpr int block = 375;                        // 1/64 beat at 120 BPM: the beats add up exactly

const std::pair<const char*, float> settings[] = {
    {"LFO_1_Wave", 5.0f},      {"LFO_1_Sync", 1.0f},        {"LFO_1_Synced_Rate", 5.0f},
    {"LFO_2_Wave", 6.0f},      {"LFO_2_Rate", 2.3f},        {"Cutoff", 700.0f},
    {"Resonance", 60.0f},      {"Cutoff_Mod_Source", 3.0f}, {"Cutoff_Mod_Depth", 0.7f},
    {"Bits_Mod_Source", 2.0f}, {"Bits_Mod_Depth", 0.6f}};

} // namespace

TEST_P(SongInHost, ChosenInTheWindowSavedWithTheStateAndPlayedAsTheRendererDoes)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";
    const auto format = GetParam();

    // Chosen by hand in one instance, carried to another by the host's copy of the state.
    juce::MemoryBlock state;
    {
        auto chooser = host::load(format, rate, block);
        ASSERT_NE(chooser, nullptr);
        chooser->prepareToPlay(rate, block);
        std::unique_ptr<juce::AudioProcessorEditor> editor(chooser->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        showAtTopLeft(*editor);
        clickConfigMenuItem(9, "host-song-menu.png"); // "LFOS FOLLOW THE SONG", the tenth item
        closeWindow(*chooser, editor);
        std::map<juce::String, float> values;
        for (const auto& [id, value] : settings)
            values[id] = value;
        host::setFromDefaults(*chooser, format, values);
        juce::AudioBuffer<float> silence(2, block);
        silence.clear();
        host::process(*chooser, silence, block); // LV2 takes new values inside run()
        chooser->getStateInformation(state);
    }
    auto plugin = host::load(format, rate, block);
    ASSERT_NE(plugin, nullptr);
    plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    plugin->prepareToPlay(rate, block);
    if (format == Format::lv2)
    {
        juce::AudioBuffer<float> silence(2, block);
        silence.clear();
        host::process(*plugin, silence, block);
        plugin->releaseResources();
        plugin->prepareToPlay(rate, block);
    }

    // A file whose sound starts a tenth of a second in, played from beat 2.
    auto input = juce::AudioBuffer<float>(2, 48000);
    juce::Random random(33);
    for (int c = 0; c < 2; ++c)
        for (int i = 4800; i < input.getNumSamples(); ++i)
            input.setSample(c, i, 0.3f * (random.nextFloat() - 0.5f));
    testing_support::SongTransport transport;
    transport.beats = startBeat;
    plugin->setPlayHead(&transport);
    auto played = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < played.getNumSamples(); start += block)
    {
        juce::AudioBuffer<float> piece(played.getArrayOfWritePointers(), 2, start, block);
        plugin->processBlock(piece, midi);
        transport.advance(block);
    }
    plugin->setPlayHead(nullptr);

    const juce::TemporaryFile in(".wav"), out(".wav");
    ASSERT_TRUE(writeWav(in.getFile(), input, rate));
    juce::StringArray command{host::rendererPath(), "--bpm",           "120", "--block",
                              juce::String(block),  "--song-position", "2"};
    for (const auto& [id, value] : settings)
        command.addArray(juce::StringArray{"--set", juce::String(id) + "=" + juce::String(value)});
    command.addArray(juce::StringArray{in.getFile().getFullPathName(), out.getFile().getFullPathName()});
    ASSERT_EQ(host::run(command), 0);
    const auto rendered = readWav(out.getFile());
    ASSERT_EQ(rendered.getNumSamples(), played.getNumSamples());
    EXPECT_GT(played.getRMSLevel(0, 0, played.getNumSamples()), 0.01f);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(played.getReadPointer(c), rendered.getReadPointer(c),
                              sizeof(float) * static_cast<std::size_t>(played.getNumSamples())),
                  0)
            << "channel " << c;
}

INSTANTIATE_TEST_SUITE_P(Host, SongInHost, testing::ValuesIn(host::allFormats),
                         [](const testing::TestParamInfo<Format>& info)
                         { return std::string(host::nameOf(info.param)); });
