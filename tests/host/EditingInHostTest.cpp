// Reading, typing, fine-tuning and undoing values by hand in the built plug-ins' windows, hosted by
// JUCE's hosting classes under Xvfb. The photographs are left in the build folder
// (build/host-editing-*.png) for people to look at.

#include "../support/HostSide.h"
#include "PluginHost.h"
#include "WindowDriver.h"
#include "state/WindowSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using host::Format;
using namespace host::window;
using testing_support::stateOf;

namespace
{
class EditingInHost : public testing::TestWithParam<Format>
{
};

const juce::Colour readoutGrey{0xffbdbdbd};

// How much of the readout's colour the area above the cutoff knob shows (at `scale` times 100 %).
int readoutPixels(const juce::Image& image, int scale)
{
    return countPixels(image.getClippedImage({30 * scale, 8 * scale, 100 * scale, 32 * scale}), readoutGrey);
}

// Xvfb runs no window manager, so nothing gives a window the keyboard when it is clicked; a click on
// the window's empty footer corner lets the plug-in take it, as the first click on a window would.
void focusWindow(int scale)
{
    xdotool({"mousemove", juce::String(15 * scale), juce::String(392 * scale), "click", "1"});
    runFor(300);
}

// Opens a control's menu with a right-click and picks its first item ("Type a value…"); the field
// then has the keyboard.
void openEntry(juce::Point<int> control, int scale)
{
    xdotool({"mousemove", juce::String(control.x), juce::String(control.y)});
    runFor(200);
    xdotool({"click", "3"});
    runFor(700);
    // The menu opens below the control; its first item lies just under the control's bottom edge.
    xdotool({"mousemove", juce::String(control.x + 10 * scale), juce::String(control.y + 20 * scale + 12)});
    runFor(400);
    xdotool({"click", "1"});
    runFor(700);
    // Without a window manager the field may open without the keyboard: a click in it, as a user
    // would give, hands it over; Ctrl+A selects the value text it opened with.
    xdotool({"mousemove", juce::String(control.x), juce::String(control.y), "click", "1"});
    runFor(300);
}

// A plug-in of one format playing on an audio thread of its own, with its window open at 100 %
// at the top left of the display.
struct PlayingWindow
{
    bool open(Format format)
    {
        plugin = host::load(format, 48000.0, 256);
        if (plugin == nullptr)
            return false;
        plugin->prepareToPlay(48000.0, 256);
        audio = std::make_unique<AudioThread>(*plugin);
        lowmancer::windowsettings::saveWindowSize(100);
        editor.reset(plugin->createEditorIfNeeded());
        if (editor == nullptr)
            return false;
        showAtTopLeft(*editor);
        pumpUntil([&] { return editor->getWidth() == 640; });
        return true;
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<AudioThread> audio;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// The plug-in's window at `scale` (1 or 2: 100 % or 200 %), at the top left of the display.
std::unique_ptr<juce::AudioProcessorEditor> openWindowAt(juce::AudioPluginInstance& plugin, int scale)
{
    lowmancer::windowsettings::saveWindowSize(scale * 100);
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor != nullptr)
    {
        showAtTopLeft(*editor);
        pumpUntil([&] { return editor->getWidth() == 640 * scale; });
    }
    return editor;
}

// Types a value into a control's field and presses Return.
void typeInto(juce::Point<int> control, int scale, const juce::String& typed)
{
    openEntry(control, scale);
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "30", typed});
    xdotool({"key", "Return"});
    runFor(400);
}

// A vertical drag by `pixels` (down is positive), with Shift held when `fine`.
void dragDown(juce::Point<int> from, int pixels, bool fine)
{
    if (fine)
        xdotool({"keydown", "shift"});
    drag(from, {{from.x, from.y + pixels / 4},
                {from.x, from.y + pixels / 2},
                {from.x, from.y + 3 * pixels / 4},
                {from.x, from.y + pixels}});
    if (fine)
        xdotool({"keyup", "shift"});
    runFor(100);
}
} // namespace

TEST_P(EditingInHost, ReadTypeFineTuneAndUndoByHand)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";
    namespace W = lowmancer::windowsettings;
    const auto format = GetParam();
    const auto photo = [&](const juce::String& what, int scale)
    {
        return screenshot(
            juce::File(LOWMANCER_BINARY_DIR)
                .getChildFile(juce::String("host-editing-") + host::nameOf(format) + "-" + what + ".png"),
            640 * scale, 400 * scale);
    };

    auto plugin = host::load(format, 48000.0, 256);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    AudioThread audio(*plugin);

    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(juce::String(scale * 100) + " %");
        auto editor = openWindowAt(*plugin, scale);
        ASSERT_NE(editor, nullptr);
        const auto at = [scale](int x, int y) { return juce::Point<int>(x * scale, y * scale); };
        const auto suffix = scale == 1 ? juce::String() : "-" + juce::String(scale * 100);

        // The readout: shown on hover, following a drag, gone after the pointer leaves.
        host::setReal(*plugin, format, "Cutoff", 900.0f);
        xdotool({"mousemove", juce::String(600 * scale), juce::String(380 * scale)});
        runFor(1200);
        const int atRest = readoutPixels(photo("rest" + suffix, scale), scale);
        const auto cutoffKnob = at(80, 59);
        xdotool({"mousemove", juce::String(cutoffKnob.x), juce::String(cutoffKnob.y)});
        juce::Image hover;
        pumpUntil(
            [&]
            {
                hover = photo("hover" + suffix, scale);
                return readoutPixels(hover, scale) > atRest + 200 * scale * scale;
            });
        EXPECT_GT(readoutPixels(hover, scale), atRest + 200 * scale * scale) << "the readout shows on hover";

        xdotool({"mousedown", "1"});
        runFor(200);
        xdotool({"mousemove", juce::String(cutoffKnob.x), juce::String(cutoffKnob.y - 15 * scale)});
        runFor(400);
        const auto dragging = photo("drag" + suffix, scale);
        xdotool({"mouseup", "1"});
        const auto box = juce::Rectangle<int>(30 * scale, 8 * scale, 100 * scale, 32 * scale);
        EXPECT_NE(countPixels(hover.getClippedImage(box), juce::Colour(0xff272727)),
                  countPixels(dragging.getClippedImage(box), juce::Colour(0xff272727)))
            << "the text followed the drag";
        EXPECT_GT(host::getReal(*plugin, format, "Cutoff"), 900.0f);

        xdotool({"mousemove", juce::String(600 * scale), juce::String(380 * scale)});
        juce::Image left;
        pumpUntil(
            [&]
            {
                left = photo("left" + suffix, scale);
                return readoutPixels(left, scale) <= atRest;
            });
        EXPECT_LE(readoutPixels(left, scale), atRest) << "gone after the pointer left";

        // Typed values: "1.5k" sets 1500 Hz; "abc" changes nothing.
        focusWindow(scale);
        const auto beforeTyping = stateOf(*plugin);
        typeInto(cutoffKnob, scale, "1.5k");
        pumpUntil([&] { return std::abs(host::getReal(*plugin, format, "Cutoff") - 1500.0f) < 0.05f; });
        EXPECT_NEAR(host::getReal(*plugin, format, "Cutoff"), 1500.0f, 0.05f);
        const auto typed = stateOf(*plugin);
        typeInto(cutoffKnob, scale, "abc");
        runFor(300);
        EXPECT_EQ(stateOf(*plugin), typed) << "text that is not a value changes nothing";

        // Undo and redo from the keyboard.
        focusWindow(scale);
        xdotool({"key", "ctrl+z"});
        pumpUntil([&] { return stateOf(*plugin) == beforeTyping; });
        EXPECT_EQ(stateOf(*plugin), beforeTyping) << "undo gives back the exact state";
        xdotool({"key", "ctrl+shift+z"});
        pumpUntil([&] { return stateOf(*plugin) == typed; });
        EXPECT_EQ(stateOf(*plugin), typed) << "redo the exact state after it";

        // Shift-drag: a quarter of a plain drag over the same distance (the dry/wet knob, whose
        // range is linear in every format).
        const auto moved = [&](bool fine)
        {
            host::setNormalised(*plugin, "Dry / Wet", 0.8f);
            runFor(800); // the knob follows the host's change on the window's next update
            dragDown(at(560, 155), 100 * scale, fine);
            pumpUntil([&] { return host::findParameter(*plugin, "Dry / Wet")->getValue() < 0.8f; });
            return 0.8f - host::findParameter(*plugin, "Dry / Wet")->getValue();
        };
        const float plain = moved(false);
        const float fine = moved(true);
        EXPECT_GT(plain, 0.3f);
        EXPECT_NEAR(fine, plain / 4.0f, 0.02f) << "plain " << plain;

        closeWindow(*plugin, editor);
    }
    EXPECT_GT(audio.blocks.load(), 100) << "audio ran all along";
    W::getSettingsFile().deleteFile();
}

// The type-in field lets go: a drag on another knob while it is open closes it without a change,
// and the keys typed afterwards are the window's again (Return sets nothing, Ctrl+Z undoes the
// drag).
TEST_P(EditingInHost, TheTypeInFieldLetsGoWhenAnotherControlIsUsed)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";
    const auto format = GetParam();
    PlayingWindow window;
    ASSERT_TRUE(window.open(format));
    auto& plugin = window.plugin;
    auto& editor = window.editor;
    focusWindow(1);

    const float amplitude = host::getReal(*plugin, format, "Amplitude");
    const float resonance = host::getReal(*plugin, format, "Resonance");
    openEntry({560, 68}, 1); // AMP
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "1"});
    runFor(200);
    drag({238, 59}, {{238, 49}, {238, 39}}); // RES upwards
    pumpUntil([&] { return host::getReal(*plugin, format, "Resonance") > resonance; });
    const float dragged = host::getReal(*plugin, format, "Resonance");
    EXPECT_GT(dragged, resonance) << "the drag moved the resonance";
    xdotool({"type", "5"});
    xdotool({"key", "Return"});
    runFor(500);
    EXPECT_EQ(host::getReal(*plugin, format, "Amplitude"), amplitude) << "the field was closed unchanged";
    EXPECT_EQ(host::getReal(*plugin, format, "Resonance"), dragged);
    xdotool({"key", "ctrl+z"});
    pumpUntil([&] { return host::getReal(*plugin, format, "Resonance") == resonance; });
    EXPECT_EQ(host::getReal(*plugin, format, "Resonance"), resonance) << "Ctrl+Z undid the drag";
    closeWindow(*plugin, editor);
}

// The keyboard by itself, with real key events at 100 % and 200 %: a click in the window, then Tab
// to the cutoff knob (a mark around it, photographed), Up steps it, Delete gives its default,
// Return opens typed entry, Shift+Tab goes back; a click takes the mark away.
TEST_P(EditingInHost, TheKeyboardMovesBetweenAndChangesControls)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";
    const auto format = GetParam();
    // The framework's LV2 host keeps Tab and the arrows for its own window; the typing field still
    // gets its keys there (TheTypeInFieldLetsGoWhenAnotherControlIsUsed).
    if (format == Format::lv2)
        GTEST_SKIP() << "JUCE's LV2 host gives the plug-in window no keys but those of its text fields";
    auto plugin = host::load(format, 48000.0, 256);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    AudioThread audio(*plugin);
    // Light pixels (the mark's grey) in the ring around the cutoff knob (60, 39, 40, 40 at 100 %;
    // the mark lies 2 px outside).
    const auto markPixels = [](const juce::Image& image, int scale)
    {
        int n = 0;
        for (int y = 35 * scale; y < 84 * scale; ++y)
            for (int x = 56 * scale; x < 105 * scale; ++x)
                if (juce::Rectangle<int>(59 * scale, 38 * scale, 42 * scale, 42 * scale).contains(x, y))
                    continue;
                else
                    n += image.getPixelAt(x, y).getBrightness() > 0.55f ? 1 : 0;
        return n;
    };
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(juce::String(scale * 100) + " %");
        auto editor = openWindowAt(*plugin, scale);
        ASSERT_NE(editor, nullptr);
        const auto photo = juce::File(LOWMANCER_BINARY_DIR)
                               .getChildFile(juce::String("host-keyboard-") + host::nameOf(format) + "-" +
                                             juce::String(scale * 100) + ".png");
        focusWindow(scale);
        const int before = markPixels(screenshot(photo, 640 * scale, 400 * scale), scale);
        const float cutoff = host::getReal(*plugin, format, "Cutoff");

        xdotool({"key", "Tab"});
        pumpUntil(
            [&] {
                return markPixels(screenshot(photo, 640 * scale, 400 * scale), scale) > before + 100 * scale;
            });
        EXPECT_GT(markPixels(screenshot(photo, 640 * scale, 400 * scale), scale), before + 100 * scale)
            << "the cutoff knob has the mark";
        xdotool({"key", "Up"});
        pumpUntil([&] { return host::getReal(*plugin, format, "Cutoff") > cutoff; });
        EXPECT_GT(host::getReal(*plugin, format, "Cutoff"), cutoff) << "Up raised the cutoff";
        xdotool({"key", "Delete"});
        pumpUntil([&] { return host::getReal(*plugin, format, "Cutoff") == 11000.0f; });
        EXPECT_EQ(host::getReal(*plugin, format, "Cutoff"), 11000.0f) << "Delete: the default";
        xdotool({"key", "Return"});
        runFor(800); // the field opens on the window's next turn, later on a busy machine
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "30", "2k"});
        xdotool({"key", "Return"});
        pumpUntil([&] { return std::abs(host::getReal(*plugin, format, "Cutoff") - 2000.0f) < 1.0f; });
        EXPECT_NEAR(host::getReal(*plugin, format, "Cutoff"), 2000.0f, 1.0f) << "Return, typed 2k, Return";
        // The keyboard is back on the knob: Tab goes on to the resonance, Shift+Tab back again.
        const float resonance = host::getReal(*plugin, format, "Resonance");
        xdotool({"key", "Tab", "Up", "shift+Tab", "Down"});
        pumpUntil([&] { return host::getReal(*plugin, format, "Resonance") > resonance; });
        EXPECT_GT(host::getReal(*plugin, format, "Resonance"), resonance);
        pumpUntil([&] { return host::getReal(*plugin, format, "Cutoff") < 1999.0f; });
        EXPECT_LT(host::getReal(*plugin, format, "Cutoff"), 1999.0f) << "Shift+Tab went back to the cutoff";

        focusWindow(scale);
        pumpUntil(
            [&]
            {
                return markPixels(
                           screenshot(photo.withFileExtension("clicked.png"), 640 * scale, 400 * scale),
                           scale) <= before;
            });
        EXPECT_LE(
            markPixels(screenshot(photo.withFileExtension("clicked.png"), 640 * scale, 400 * scale), scale),
            before)
            << "a click takes the mark away";
        closeWindow(*plugin, editor);
    }
}

// A right-click never changes a value: on every kind of control (the waveform buttons, the sync
// clocks, the routing and filter icons, a knob, a depth slider), with real pointer events at 100 %;
// a menu that opens is closed with Escape.
TEST_P(EditingInHost, RightClicksChangeNothing)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";
    const auto format = GetParam();
    PlayingWindow window;
    ASSERT_TRUE(window.open(format));
    auto& plugin = window.plugin;
    auto& editor = window.editor;

    const auto values = [&]
    {
        std::vector<float> v;
        for (auto* p : host::ownParameters(*plugin))
            v.push_back(p->getValue());
        return v;
    };
    const auto before = values();
    const struct
    {
        const char* control;
        int x, y;
    } places[] = {
        {"LFO 1 sine", 25, 307},   {"LFO 1 square", 51, 307}, {"LFO 1 random", 158, 307},
        {"LFO 2 saw", 505, 307},   {"LFO 1 clock", 53, 266},  {"LFO 2 clock", 480, 266},
        {"LoFi routing", 460, 48}, {"filter type", 238, 170}, {"drive routing", 160, 170},
        {"cutoff knob", 80, 59},   {"cutoff depth", 54, 106}, {"LFO mix", 320, 287},
    };
    for (const auto& place : places)
    {
        xdotool({"mousemove", juce::String(place.x), juce::String(place.y)});
        runFor(150);
        xdotool({"click", "3"});
        runFor(300);
        xdotool({"key", "Escape"});
        runFor(200);
        EXPECT_EQ(values(), before) << "a right-click on the " << place.control;
    }
    closeWindow(*plugin, editor);
}

INSTANTIATE_TEST_SUITE_P(Host, EditingInHost, testing::ValuesIn(host::allFormats),
                         [](const testing::TestParamInfo<Format>& info)
                         { return std::string(host::nameOf(info.param)); });
