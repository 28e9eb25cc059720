// What a strict plug-in validator does to a plug-in, through JUCE's hosting classes: random
// parameter values and automation during processing, odd block sizes, and state saved and
// restored from a background thread while the window is open and audio runs.

#include "PluginHost.h"
#include "state/WindowSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using host::Format;

namespace
{
class Validation : public testing::TestWithParam<Format>
{
};

void expectSane(const juce::AudioBuffer<float>& buffer, const char* what)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample(c, i);
            ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 100.0f) << what << ": " << v << " at " << i;
        }
}
} // namespace

TEST_P(Validation, RandomParametersAndAutomationDuringProcessing)
{
    auto plugin = host::load(GetParam(), 44100.0, 512);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(44100.0, 512);
    const auto parameters = plugin->getParameters();
    juce::Random random(2024);
    juce::MidiBuffer midi;

    // Any size up to the announced maximum (the formats forbid more; JUCE's VST3 wrapper copies
    // audio through buffers of exactly that size). Longer blocks are the processor's own test.
    const int sizes[] = {512, 1, 17, 256, 511, 64, 300};
    for (int block = 0; block < 300; ++block)
    {
        const int n = sizes[block % 7];
        juce::AudioBuffer<float> buffer(2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
        // A few parameters move every block, sometimes to their very ends.
        for (int k = 0; k < 4; ++k)
        {
            auto* p = parameters[random.nextInt(parameters.size())];
            const float choice = random.nextFloat();
            p->setValueNotifyingHost(choice < 0.1f ? 0.0f : choice > 0.9f ? 1.0f : random.nextFloat());
        }
        plugin->processBlock(buffer, midi);
        expectSane(buffer, "random automation");
    }

    // Every parameter at each end, then all at once.
    for (const float edge : {0.0f, 1.0f})
    {
        for (auto* p : parameters)
            p->setValueNotifyingHost(edge);
        for (int block = 0; block < 20; ++block)
        {
            juce::AudioBuffer<float> buffer(2, 512);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
            plugin->processBlock(buffer, midi);
            expectSane(buffer, edge == 0.0f ? "everything at 0" : "everything at 1");
        }
    }
    plugin->releaseResources();
}

namespace
{
void stateWhileTheWindowIsOpen(Format format, int windowSize)
{
    auto plugin = host::load(format, 48000.0, 256);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    juce::MemoryBlock reference;
    plugin->getStateInformation(reference);

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0}, restores{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (running)
            {
                buffer.clear();
                buffer.setSample(0, 0, 1.0f);
                plugin->processBlock(buffer, midi);
                ++blocks;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->addToDesktop(0);
    editor->setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_EQ(editor->getWidth(), 640 * windowSize / 100);
    EXPECT_EQ(editor->getHeight(), 400 * windowSize / 100);

    std::thread state(
        [&]
        {
            for (int i = 0; i < 40; ++i)
            {
                juce::MemoryBlock saved;
                plugin->getStateInformation(saved);
                plugin->setStateInformation(reference.getData(), static_cast<int>(reference.getSize()));
                plugin->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
                ++restores;
            }
        });
    // The message thread keeps running the window meanwhile.
    for (int i = 0; i < 200 && restores < 40; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    state.join();
    running = false;
    audio.join();

    EXPECT_EQ(restores.load(), 40);
    EXPECT_GT(blocks.load(), 10);
    editor->removeFromDesktop();
    plugin->editorBeingDeleted(editor.get());
    editor.reset();

    juce::MemoryBlock after;
    plugin->getStateInformation(after);
    EXPECT_GT(after.getSize(), 0u);
}
} // namespace

TEST_P(Validation, StateFromABackgroundThreadWhileTheWindowIsOpenAndAudioRuns)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";

    // At the smallest and the largest window size.
    for (const int windowSize : {100, 200})
    {
        SCOPED_TRACE(windowSize);
        ASSERT_TRUE(lowmancer::windowsettings::saveWindowSize(windowSize));
        stateWhileTheWindowIsOpen(GetParam(), windowSize);
    }
    lowmancer::windowsettings::getSettingsFile().deleteFile();
}

INSTANTIATE_TEST_SUITE_P(Host, Validation, testing::ValuesIn(host::allFormats),
                         [](const testing::TestParamInfo<Format>& info)
                         { return std::string(host::nameOf(info.param)); });
