// The built plug-ins' windows opened by a real host under Xvfb while audio runs, photographed
// from the X display itself (build/host-editor-*.png), opened and closed repeatedly.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using host::Format;

namespace
{
class EditorInHost : public testing::TestWithParam<Format>
{
};

// Audio keeps running on its own thread while the window opens and closes.
class AudioThread
{
public:
    explicit AudioThread(juce::AudioPluginInstance& plugin)
        : thread([this, &plugin] {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (running)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample(c, i, 0.3f * std::sin(0.05f * static_cast<float>(i)));
                plugin.processBlock(buffer, midi);
                ++blocks;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> blocks{0};

private:
    std::atomic<bool> running{true};
    std::thread thread;
};

juce::Image screenshot(const juce::File& file)
{
    juce::ChildProcess import;
    if (!import.start(juce::StringArray{"import", "-window", "root", "-crop", "640x400+0+0", file.getFullPathName()}))
        return {};
    import.waitForProcessToFinish(20000);
    return juce::ImageFileFormat::loadFrom(file);
}

int countPixels(const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt(x, y) == colour ? 1 : 0;
    return n;
}
} // namespace

TEST_P(EditorInHost, OpensWhileAudioRunsAndLooksAsDesigned)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";

    auto plugin = host::load(GetParam(), 48000.0, 256);
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->hasEditor());
    plugin->prepareToPlay(48000.0, 256);
    AudioThread audio(*plugin);

    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getWidth(), 640);
        EXPECT_EQ(editor->getHeight(), 400);
        editor->setTopLeftPosition(0, 0);
        editor->addToDesktop(0);
        editor->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1200);

        if (round == 0)
        {
            const auto file = juce::File(LOWMANCER_BINARY_DIR).getChildFile(juce::String("host-editor-")
                                                                              + host::nameOf(GetParam()) + ".png");
            const auto image = screenshot(file);
            ASSERT_TRUE(image.isValid()) << "ImageMagick's import photographs the display";
            EXPECT_EQ(image.getWidth(), 640);
            // The window as drawn: the footer's name box, the panels' body and frame, the black gaps.
            EXPECT_GT(countPixels(image, juce::Colour(0xff1c91ab)), 2000) << "preset name box";
            EXPECT_GT(countPixels(image, juce::Colour(0xff191919)), 20000) << "panel bodies and footer";
            EXPECT_GT(countPixels(image, juce::Colour(0xff303030)), 3000) << "panel frames";
            EXPECT_EQ(image.getPixelAt(319, 100), juce::Colour(0xff000000)) << "gap between Filter and LoFi";
            EXPECT_EQ(image.getPixelAt(100, 25), juce::Colour(0xff4bc89a)) << "the Filter panel's accent line";
        }

        editor->removeFromDesktop();
        plugin->editorBeingDeleted(editor.get());
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    }
    EXPECT_GT(audio.blocks.load(), 100) << "audio ran all along";
}

INSTANTIATE_TEST_SUITE_P(Host, EditorInHost, testing::ValuesIn(host::allFormats),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(host::nameOf(info.param)); });
