/*
 * Checks the three click-through selectors: filter type, drive position and lo-fi routing. A click
 * advances the parameter and the visible icon together, and a host change reaches the selector at
 * the next timerCallback(). The selectors listen to different events: the filter one acts on mouse
 * up, the drive one on mouse down, and the lo-fi one through a transparent button whose click
 * needs the message loop. The last test looks at the geometry of the filter icons.
 */
#include "EditorFixture.h"

using testing_support::mouseEvent;

TEST_F(EditorTest, FilterSelectorCyclesOnLeftClicks)
{
    auto& selector = editor->getContent().getFilterTypeSelector();
    const auto left = mouseEvent(selector, juce::ModifierKeys::leftButtonModifier);
    const auto right = mouseEvent(selector, juce::ModifierKeys::rightButtonModifier);
    gestures.clear();
    // The selector starts at LOWPASS, so the list begins with the next type and its fourth entry
    // proves the wrap from index 3 back to 0.
    for (const auto* expected : {"HIGHPASS", "BANDPASS", "NOTCH", "LOWPASS"})
    {
        selector.mouseUp(left);
        EXPECT_EQ(text("Filter_Type"), expected);
        // Exactly one icon may show after a click; a stale one left visible would be drawn over
        // the new shape.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(selector.getIcon(i).isVisible(), i == selector.getIndex());
    }
    EXPECT_EQ(gestures.size(), 8u) << "each change in a begin/end pair";
    selector.mouseUp(right);
    EXPECT_EQ(text("Filter_Type"), "LOWPASS");

    set("Filter_Type", 2.0f);
    editor->timerCallback();
    EXPECT_EQ(selector.getIndex(), 2);
    EXPECT_TRUE(selector.getIcon(2).isVisible());
}

TEST_F(EditorTest, DriveSelectorTogglesOnPress)
{
    auto& selector = editor->getContent().getDistortionRoutingSelector();
    // No mouseUp is sent, so the change has to come from the press alone.
    selector.mouseDown(mouseEvent(selector, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(text("Distortion_Routing"), "POST FILTER");
    EXPECT_EQ(selector.getIndex(), 1);
    selector.mouseDown(mouseEvent(selector, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(text("Distortion_Routing"), "POST FILTER");
    selector.mouseDown(mouseEvent(selector, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(text("Distortion_Routing"), "PRE FILTER");

    set("Distortion_Routing", 1.0f);
    editor->timerCallback();
    EXPECT_EQ(selector.getIndex(), 1);
}

TEST_F(EditorTest, LofiSelectorCyclesOnClicks)
{
    auto& selector = editor->getContent().getLoFiSection().routingSelector;
    // The button is invisible yet covers the whole selector, so a click anywhere on the icon lands
    // on it.
    EXPECT_EQ(selector.getButton().getAlpha(), 0.0f);
    EXPECT_EQ(selector.getButton().getBounds(), selector.getLocalBounds());
    for (const auto* expected : {"MIX", "RING", "CHAIN"})
    {
        selector.getButton().triggerClick();
        testing_support::pumpMessages(10);
        EXPECT_EQ(text("LoFi_Routing"), expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(selector.getIcon(i).isVisible(), i == selector.getIndex());
    }
    set("LoFi_Routing", 2.0f);
    editor->timerCallback();
    EXPECT_EQ(selector.getIndex(), 2);
}

TEST_F(EditorTest, FilterIconsAtTheirSmallSize)
{
    // At 80 x 40 the band-stop's fixed point (399, 202) lies far outside: its fill still covers the
    // bottom edge but no outline segment runs along the bottom or the right edge, unlike the
    // other three shapes, whose outlines run along the bottom.
    const auto hasEdgeSegment = [](const juce::Path& path, float w, float h)
    {
        // Walks the path while x and y hold the end of the previous element. A line counts for an
        // edge only if both its ends lie exactly on it and it has some length: from (80, 40) to
        // (0, 40) sets bottom, not right.
        bool bottom = false, right = false;
        juce::Path::Iterator it(path);
        float x = 0, y = 0;
        while (it.next())
        {
            if (it.elementType == juce::Path::Iterator::lineTo)
            {
                bottom = bottom || (y == h && it.y1 == h && x != it.x1);
                right = right || (x == w && it.x1 == w && y != it.y1);
            }
            // Closing a path carries no coordinates, so the pen position is left alone. For a
            // quadratic, x1 and y1 are the control point and the curve ends at x2 and y2.
            if (it.elementType != juce::Path::Iterator::closePath)
            {
                x = it.elementType == juce::Path::Iterator::quadraticTo ? it.x2 : it.x1;
                y = it.elementType == juce::Path::Iterator::quadraticTo ? it.y2 : it.y1;
            }
        }
        return std::pair{bottom, right};
    };

    auto& selector = editor->getContent().getFilterTypeSelector();
    for (int type = 0; type < 4; ++type)
    {
        const auto& icon = selector.getIcon(type);
        EXPECT_EQ(icon.getBounds(), juce::Rectangle<int>(0, 0, 80, 40));
        const auto [bottom, right] = hasEdgeSegment(icon.getPath(), 80.0f, 40.0f);
        // Type 3, the notch, is the one shape expected without a line along the bottom.
        EXPECT_EQ(bottom, type != 3) << type;
        if (type == 3)
        {
            EXPECT_FALSE(right);
            // Half a pixel above the bottom edge at mid-width: inside the fill although no outline
            // runs there.
            EXPECT_TRUE(icon.getPath().contains(40.0f, 39.5f)) << "the fill reaches the bottom";
        }
    }
}
