#pragma once

// Driving a hosted plug-in's window on the X display (Xvfb) as a user would: real pointer and key
// events through xdotool, photographs through ImageMagick's import, with the host's message loop
// running in between.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace host::window
{

// Audio keeps running on its own thread while the window opens and closes.
class AudioThread
{
public:
    explicit AudioThread(juce::AudioPluginInstance& plugin)
        : thread(
              [this, &plugin]
              {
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

// The display's top-left corner, where the window is. A photograph that cannot be taken or read
// is a failure of the test that asked, and an all-black picture for its checks (never a crash).
inline juce::Image screenshot(const juce::File& file, int width = 640, int height = 400)
{
    // Written beside the file and moved over it whole, so that the file is always a complete one.
    const auto taking = file.getSiblingFile(file.getFileName() + ".taking.png");
    juce::ChildProcess import;
    juce::String why;
    if (!import.start(juce::StringArray{"import", "-window", "root", "-crop",
                                        juce::String(width) + "x" + juce::String(height) + "+0+0",
                                        taking.getFullPathName()}))
        why = "cannot start ImageMagick's import";
    else
    {
        const auto said = import.readAllProcessOutput();
        if (!import.waitForProcessToFinish(20000))
        {
            import.kill();
            why = "import did not finish";
        }
        else if (import.getExitCode() != 0)
            why = "import failed: " + said;
        else if (!taking.moveFileTo(file))
            why = "cannot write " + file.getFullPathName();
    }
    auto image = why.isEmpty() ? juce::ImageFileFormat::loadFrom(file) : juce::Image();
    // (A region reaching past the display's edge comes back cut at the edge.)
    if (why.isEmpty() && (!image.isValid() || image.getWidth() > width || image.getHeight() > height))
        why = "not a picture of the display's top-left " + juce::String(width) + " x " +
              juce::String(height) + ": " + file.getFullPathName();
    if (why.isNotEmpty())
    {
        taking.deleteFile();
        ADD_FAILURE() << "photograph: " << why;
        image = juce::Image(juce::Image::RGB, width, height, true);
    }
    return image;
}

// Real pointer events on the display, as a user's hand would make them.
inline void xdotool(const juce::StringArray& arguments)
{
    juce::StringArray command{"xdotool"};
    command.addArray(arguments);
    juce::ChildProcess process;
    ASSERT_TRUE(process.start(command)) << "xdotool";
    process.waitForProcessToFinish(20000);
}

// Lets the host's message loop run for a while, as it does between a user's movements.
inline void runFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// A press at `from`, a drag through `via` and a release at the last point, in window pixels; the
// host's message loop runs between the movements, as it would under a user's hand.
inline void drag(juce::Point<int> from, std::initializer_list<juce::Point<int>> via)
{
    xdotool({"mousemove", juce::String(from.x), juce::String(from.y)});
    runFor(200);
    xdotool({"mousedown", "1"});
    runFor(200);
    for (const auto p : via)
    {
        xdotool({"mousemove", juce::String(p.x), juce::String(p.y)});
        runFor(100);
    }
    runFor(100);
    xdotool({"mouseup", "1"});
    runFor(200);
}

// A hand on the display: the pointer to each point in turn (window pixels), the host's message
// loop running 600 ms after each move, as it would between a user's movements, and a click at the
// points marked.
struct PointerStep
{
    int x, y;
    bool click = false;
};

inline void walkPointer(std::initializer_list<PointerStep> steps)
{
    for (const auto& step : steps)
    {
        xdotool({"mousemove", juce::String(step.x), juce::String(step.y)});
        runFor(600);
        if (step.click)
        {
            xdotool({"click", "1"});
            runFor(600);
        }
    }
}

// At 100 %: the gear in the footer, then "WINDOW SIZE" (the menu's last item, below the window),
// then "200%", the last of the submenu that opens beside it downwards.
inline void chooseTwoHundredPercent()
{
    walkPointer({{245, 378, true}, {280, 486}, {400, 486}, {495, 486}, {495, 558, true}});
}

inline int countPixels(const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt(x, y) == colour ? 1 : 0;
    return n;
}

// A busy machine can keep the window from painting or answering the pointer for a while: keep the
// message loop running until `done` holds or 15 seconds have passed. The checks follow as usual.
template <typename Predicate>
inline void pumpUntil(Predicate&& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 15000u;
    while (!done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}

inline bool near(float value, float expected)
{
    return std::abs(value - expected) <= 1e-4f;
}

// The window on the display's top-left corner, where the photographs and the pointer look.
inline void showAtTopLeft(juce::AudioProcessorEditor& editor)
{
    editor.setTopLeftPosition(0, 0);
    editor.addToDesktop(0);
    editor.setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(1200);
}

inline void closeWindow(juce::AudioPluginInstance& plugin,
                        std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    editor->removeFromDesktop();
    plugin.editorBeingDeleted(editor.get());
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
}
// The window's rows of the menu's highlight colour in one column: where the item under the pointer
// is drawn.
inline juce::Range<int> highlightedRows(const juce::Image& image, int x)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt(x, y) == juce::Colour(0xffbdbdbd))
        {
            if (first < 0)
                first = y;
            last = y;
        }
    return first < 0 ? juce::Range<int>() : juce::Range<int>(first, last + 1);
}

// The configuration menu's item `index` (from 0), clicked by hand at 100 %: the gear opens the
// menu, the pointer on the first two items shows how tall an item is (photographed to `photograph`
// in the build folder).
inline void clickConfigMenuItem(int index, const char* photograph)
{
    const auto file = juce::File(LOWMANCER_BINARY_DIR).getChildFile(photograph);
    xdotool({"mousemove", "245", "378"});
    runFor(300);
    xdotool({"click", "1"});
    runFor(700);
    // A column near the menu's right edge, where no text is drawn in the text's own grey.
    const int column = 452;
    xdotool({"mousemove", juce::String(column - 150), "395"});
    runFor(400);
    const auto first = highlightedRows(screenshot(file, 640, 900), column);
    ASSERT_FALSE(first.isEmpty()) << "the menu opened below the gear";
    xdotool({"mousemove", juce::String(column - 150), juce::String(first.getEnd() + 6)});
    runFor(400);
    const auto second = highlightedRows(screenshot(file, 640, 900), column);
    ASSERT_GT(second.getStart(), first.getStart());
    const int pitch = second.getStart() - first.getStart();
    const int y = (first.getStart() + first.getEnd()) / 2 + index * pitch;
    xdotool({"mousemove", juce::String(column - 150), juce::String(y)});
    runFor(400);
    screenshot(file, 640, 900);
    xdotool({"click", "1"});
    runFor(700);
}
} // namespace host::window
