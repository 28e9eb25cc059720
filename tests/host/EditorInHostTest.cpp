// The built plug-ins' windows opened by a real host under Xvfb while audio runs, photographed
// from the X display itself (build/host-editor-*.png), opened and closed repeatedly.

#include "PluginHost.h"
#include "WindowDriver.h"
#include "state/WindowSettings.h"

#include <gtest/gtest.h>

using host::Format;
using namespace host::window;

namespace
{
class EditorInHost : public testing::TestWithParam<Format>
{
};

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
        showAtTopLeft(*editor);

        if (round == 0)
        {
            const auto file =
                juce::File(LOWMANCER_BINARY_DIR)
                    .getChildFile(juce::String("host-editor-") + host::nameOf(GetParam()) + ".png");
            juce::Image image;
            pumpUntil(
                [&]
                {
                    image = screenshot(file);
                    return countPixels(image, juce::Colour(0xff1c91ab)) > 2000;
                });
            ASSERT_TRUE(image.isValid()) << "ImageMagick's import photographs the display";
            EXPECT_EQ(image.getWidth(), 640);
            // The window as drawn: the footer's name box, the panels' body and frame, the black gaps.
            EXPECT_GT(countPixels(image, juce::Colour(0xff1c91ab)), 2000) << "preset name box";
            EXPECT_GT(countPixels(image, juce::Colour(0xff191919)), 20000) << "panel bodies and footer";
            EXPECT_GT(countPixels(image, juce::Colour(0xff303030)), 3000) << "panel frames";
            EXPECT_EQ(image.getPixelAt(319, 100), juce::Colour(0xff000000)) << "gap between Filter and LoFi";
            EXPECT_EQ(image.getPixelAt(100, 25), juce::Colour(0xff4bc89a))
                << "the Filter panel's accent line";

            // Patch a cable with the mouse: from LFO 1's output jack to the cutoff's input jack.
            auto* source = host::findParameter(*plugin, "Cutoff Mod Source");
            ASSERT_NE(source, nullptr);
            xdotool({"mousemove", "197",       "234", "sleep",     "0.2",   "mousedown", "1",         "sleep",
                     "0.2",       "mousemove", "190", "220",       "sleep", "0.1",       "mousemove", "160",
                     "170",       "sleep",     "0.1", "mousemove", "125",   "110",       "sleep",     "0.1",
                     "mousemove", "121",       "107", "sleep",     "0.2",   "mouseup",   "1"});
            pumpUntil([&] { return near(source->getValue(), 1.0f / 3.0f); });
            EXPECT_NEAR(source->getValue(), 1.0f / 3.0f, 1e-4f) << "the drop set the source to LFO 1";

            // The cable is drawn on the window within a tick.
            juce::Colour onCable; // the curve's middle
            pumpUntil(
                [&]
                {
                    onCable =
                        screenshot(file.getSiblingFile(file.getFileNameWithoutExtension() + "-cable.png"))
                            .getPixelAt(178, 146);
                    return int(onCable.getGreen()) - int(onCable.getRed()) > 20;
                });
            EXPECT_GT(int(onCable.getGreen()) - int(onCable.getRed()), 20) << onCable.toString();

            // A right-click on the input jack removes it.
            xdotool({"mousemove", "121", "107", "sleep", "0.2", "click", "3"});
            pumpUntil([&] { return source->getValue() == 0.0f; });
            EXPECT_EQ(source->getValue(), 0.0f) << "the right-click cleared the source";

            // The same cable drawn from the other end: the cutoff's jack onto LFO 1's.
            drag({121, 107}, {{125, 115}, {160, 170}, {190, 225}, {197, 234}});
            pumpUntil([&] { return near(source->getValue(), 1.0f / 3.0f); });
            EXPECT_NEAR(source->getValue(), 1.0f / 3.0f, 1e-4f) << "patched from the input's end";
            xdotool({"mousemove", "121", "107", "sleep", "0.2", "click", "3"});
            pumpUntil([&] { return source->getValue() == 0.0f; });

            // A moment's rest on LFO 1's clock shows its hint, in the readouts' grey.
            xdotool({"mousemove", "52", "266", "sleep", "0.1", "mousemove", "53", "267"});
            const auto hintFile = file.getSiblingFile(file.getFileNameWithoutExtension() + "-hint.png");
            pumpUntil([&] { return countPixels(screenshot(hintFile), juce::Colour(0xffbdbdbd)) > 1500; });
            EXPECT_GT(countPixels(screenshot(hintFile), juce::Colour(0xffbdbdbd)), 1500)
                << "the hint is shown";

            // The other controls, clicked and dragged on the display.
            const struct
            {
                const char* parameter;
                juce::StringArray pointer;
                float normalised;
            } controls[] = {
                {"Filter Type", {"mousemove", "239", "171", "sleep", "0.1", "click", "1"}, 1.0f / 3.0f},
                {"Distortion Routing", {"mousemove", "159", "171", "sleep", "0.1", "click", "1"}, 1.0f},
                {"LoFi Routing", {"mousemove", "457", "49", "sleep", "0.1", "click", "1"}, 0.5f},
                {"LFO 1 SYNC", {"mousemove", "53", "267", "sleep", "0.1", "click", "1"}, 1.0f},
                {"LFO 1 WAVE", {"mousemove", "77", "307", "sleep", "0.1", "click", "1"}, 2.0f / 6.0f},
            };
            // An LV2 starts at the factory start-up preset (its ports' defaults); the clicks are
            // counted from each control's first choice, where the other formats start here (an
            // empty presets folder).
            if (GetParam() == Format::lv2)
            {
                for (const auto& c : controls)
                    if (auto* parameter = host::findParameter(*plugin, c.parameter))
                        parameter->setValue(0.0f);
                runFor(500);
            }
            for (const auto& c : controls)
            {
                auto* parameter = host::findParameter(*plugin, c.parameter);
                ASSERT_NE(parameter, nullptr) << c.parameter;
                xdotool(c.pointer);
                pumpUntil([&] { return near(parameter->getValue(), c.normalised); });
                EXPECT_NEAR(parameter->getValue(), c.normalised, 1e-4f) << c.parameter;
            }

            // Dragging the cutoff knob upwards raises the cutoff.
            auto* cutoff = host::findParameter(*plugin, "Cutoff");
            const float before = cutoff->getValue();
            xdotool({"mousemove", "80",  "59",        "sleep", "0.1", "mousedown", "1",
                     "sleep",     "0.1", "mousemove", "80",    "40",  "sleep",     "0.1",
                     "mousemove", "80",  "20",        "sleep", "0.1", "mouseup",   "1"});
            pumpUntil([&] { return cutoff->getValue() > before + 0.05f; });
            EXPECT_GT(cutoff->getValue(), before + 0.05f);
        }

        closeWindow(*plugin, editor);
    }
    EXPECT_GT(audio.blocks.load(), 100) << "audio ran all along";
}

TEST_P(EditorInHost, TwoHundredPercentChosenFromTheMenuIsRemembered)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";
    namespace W = lowmancer::windowsettings;
    W::getSettingsFile().deleteFile();

    auto plugin = host::load(GetParam(), 48000.0, 256);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    AudioThread audio(*plugin);

    const auto open = [&]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        if (editor != nullptr)
            showAtTopLeft(*editor);
        return editor;
    };

    auto editor = open();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->getWidth(), 640);

    // The plug-in answers the pointer through the host's message loop, which runs between the steps.
    chooseTwoHundredPercent();
    pumpUntil([&] { return editor->getWidth() == 1280 && editor->getHeight() == 800; });
    EXPECT_EQ(editor->getWidth(), 1280) << "the host's window follows the plug-in's";
    EXPECT_EQ(editor->getHeight(), 800);
    EXPECT_EQ(W::loadWindowSize(), 200) << "remembered for the user";

    const auto file = juce::File(LOWMANCER_BINARY_DIR)
                          .getChildFile(juce::String("host-editor-") + host::nameOf(GetParam()) + "-200.png");
    const auto look = [&](const char* when)
    {
        SCOPED_TRACE(when);
        juce::Image image;
        pumpUntil(
            [&]
            {
                image = screenshot(file, 1280, 800);
                return image.isValid() && image.getPixelAt(200, 50) == juce::Colour(0xff4bc89a) &&
                       countPixels(image, juce::Colour(0xff1c91ab)) > 4 * 2000;
            });
        ASSERT_TRUE(image.isValid());
        // Drawn at twice the size: the gaps and the accent line where 100 % has them, doubled.
        EXPECT_EQ(image.getPixelAt(200, 50), juce::Colour(0xff4bc89a)) << "the Filter panel's accent line";
        EXPECT_EQ(image.getPixelAt(639, 200), juce::Colour(0xff000000)) << "gap between Filter and LoFi";
        EXPECT_EQ(image.getPixelAt(200, 439), juce::Colour(0xff000000)) << "gap above LFO 1";
        EXPECT_GT(countPixels(image, juce::Colour(0xff1c91ab)), 4 * 2000) << "preset name box";
    };
    look("after choosing 200 %");

    // A cable patched at 200 %: LFO 1's output jack to the cutoff's input jack, where they are drawn.
    auto* source = host::findParameter(*plugin, "Cutoff Mod Source");
    ASSERT_NE(source, nullptr);
    drag({394, 468}, {{380, 440}, {320, 340}, {250, 220}, {242, 214}});
    pumpUntil([&] { return near(source->getValue(), 1.0f / 3.0f); });
    EXPECT_NEAR(source->getValue(), 1.0f / 3.0f, 1e-4f) << "the drop landed on the cutoff's jack";

    // The save icon's hint, drawn at the window's size.
    const auto hintFile = file.getSiblingFile(file.getFileNameWithoutExtension() + "-hint.png");
    xdotool({"mousemove", "790", "754", "sleep", "0.1", "mousemove", "792", "756"});
    pumpUntil([&]
              { return countPixels(screenshot(hintFile, 1280, 800), juce::Colour(0xffbdbdbd)) > 4 * 1000; });
    EXPECT_GT(countPixels(screenshot(hintFile, 1280, 800), juce::Colour(0xffbdbdbd)), 4 * 1000);

    // The cutoff knob dragged upwards.
    auto* cutoff = host::findParameter(*plugin, "Cutoff");
    const float before = cutoff->getValue();
    drag({160, 118}, {{160, 80}, {160, 40}});
    pumpUntil([&] { return cutoff->getValue() > before + 0.05f; });
    EXPECT_GT(cutoff->getValue(), before + 0.05f);
    closeWindow(*plugin, editor);

    // Every new window opens at 200 %, and opens and closes while audio runs.
    for (int round = 0; round < 2; ++round)
    {
        editor = open();
        ASSERT_NE(editor, nullptr);
        pumpUntil([&] { return editor->getWidth() == 1280; });
        EXPECT_EQ(editor->getWidth(), 1280);
        EXPECT_EQ(editor->getHeight(), 800);
        if (round == 0)
            look("a new window");
        closeWindow(*plugin, editor);
    }
    EXPECT_GT(audio.blocks.load(), 100) << "audio ran all along";
    W::getSettingsFile().deleteFile();
}

INSTANTIATE_TEST_SUITE_P(Host, EditorInHost, testing::ValuesIn(host::allFormats),
                         [](const testing::TestParamInfo<Format>& info)
                         { return std::string(host::nameOf(info.param)); });

// A host's change to an LV2 port reaches the plug-in with the next block; the window, idling in
// between, must not write the parameter's older value back over it.
TEST(Lv2Window, AHostsChangeStaysUntilTheNextBlockApplies)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";
    auto plugin = host::load(Format::lv2, 48000.0, 256);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    const auto block = [&]
    {
        buffer.clear();
        plugin->processBlock(buffer, midi);
    };
    block();
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    showAtTopLeft(*editor);
    runFor(500); // the window has told the host its values

    for (const auto* name : {"Cutoff", "Filter Type", "Drive"})
    {
        SCOPED_TRACE(name);
        auto* parameter = host::findParameter(*plugin, name);
        ASSERT_NE(parameter, nullptr);
        const float wanted = parameter->getValue() < 0.5f ? 1.0f : 0.0f;
        parameter->setValue(wanted);
        runFor(500); // no block yet: the window idles
        EXPECT_EQ(parameter->getValue(), wanted) << "before the block";
        block();
        runFor(500);
        EXPECT_EQ(parameter->getValue(), wanted) << "after the block";
    }
    closeWindow(*plugin, editor);
}
