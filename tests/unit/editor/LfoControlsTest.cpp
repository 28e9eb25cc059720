/*
 * Exercises the LFO section of the plugin window: the waveform strip, the rate display and the
 * sync clock. Input travels both ways. Clicks and slider moves on the controls are followed to the
 * parameters through text() and get(), while values written with set() are followed to the
 * controls by calling timerCallback() by hand. Simulated clicks are queued, so the message loop
 * has to be pumped before their effect is checked. Pixel positions assume the window at its 100 %
 * size.
 */
#include "EditorFixture.h"

using R = juce::Rectangle<int>;

TEST_F(EditorTest, WaveformStripPlacesItsAreasAndIcons)
{
    auto& strip = editor->getContent().getLfoSection(0).waveformSelector; // 191 x 20
    // The areas start at multiples of 0.14 of the width, rounded: 0.14 * 191 = 26.74 gives 27, and
    // 0.28 * 191 = 53.48 gives 53. All are 27 wide, so rounding lets neighbours share a column:
    // area 1 ends at 54 while area 2 starts at 53.
    const int areaX[] = {0, 27, 53, 80, 107, 134, 160};
    const int iconX[] = {4, 31, 57, 84, 111, 138, 166};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(strip.getClickArea(i).getBounds(), R(areaX[i], 0, 27, 20)) << i;
        EXPECT_EQ(strip.iconArea(i), R(iconX[i], 5, 19, 10)) << i;
        // Zero alpha hides the button but leaves it clickable, so what the user sees is the icon
        // and what takes the click is the wider area.
        EXPECT_EQ(strip.getClickArea(i).getAlpha(), 0.0f);
    }
    // The last 2 % of the strip takes no click.
    for (int x = 187; x < 191; ++x)
        for (int i = 0; i < 7; ++i)
            EXPECT_FALSE(strip.getClickArea(i).getBounds().contains(x, 10)) << x;
}

TEST_F(EditorTest, ClickingAWaveformSelectsIt)
{
    auto& strip = editor->getContent().getLfoSection(1).waveformSelector;
    gestures.clear();
    // triggerClick() only posts a message; without the pumping that follows, the checks would run
    // before the click has happened.
    strip.getClickArea(2).triggerClick();
    testing_support::pumpMessages(10);
    EXPECT_EQ(strip.getCurrentWave(), 2);
    EXPECT_EQ(text("LFO_2_Wave"), "SAW U");
    // An assertion rather than an expectation, because the next lines index the vector. One click
    // has to give exactly one begin and one end, in that order.
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_TRUE(gestures[0].begin);
    EXPECT_FALSE(gestures[1].begin);

    // Lit at once, in the yellow of the LFOs, over the grey icons.
    const auto image = editor->createComponentSnapshot(
        editor->getLocalArea(strip.getParentComponent(), strip.getBounds()), true, 1.0f);
    // Red above 150 together with blue below 100 cannot be met by a grey, whose channels are
    // equal, so only the lit icon is counted. The snapshot is cropped to the strip, which lets
    // iconArea() coordinates address its pixels directly.
    int yellow = 0;
    for (int y = 5; y < 15; ++y)
        for (int x = strip.iconArea(2).getX(); x < strip.iconArea(2).getRight(); ++x)
            yellow += image.getPixelAt(x, y).getRed() > 150 && image.getPixelAt(x, y).getBlue() < 100 ? 1 : 0;
    EXPECT_GT(yellow, 5);
}

TEST_F(EditorTest, HostChangesReachTheLfoControlsWithinATick)
{
    auto& section = editor->getContent().getLfoSection(0);
    // Running the callback directly makes the tick deterministic: no timer has to fire. This first
    // one establishes the defaults, free-running at 1 Hz with waveform 0.
    editor->timerCallback();
    EXPECT_FALSE(section.syncIcon.isSynced());
    EXPECT_EQ(section.rateControl.getValueLabel().getText(), "1.000 Hz");
    EXPECT_TRUE(section.rateControl.getRateKnob().isVisible());
    EXPECT_FALSE(section.rateControl.getSyncedRateKnob().isVisible());
    EXPECT_EQ(section.waveformSelector.getCurrentWave(), 0);

    set("LFO_1_Sync", 1.0f);
    set("LFO_1_Synced_Rate", 6.0f);
    set("LFO_1_Wave", 6.0f);
    editor->timerCallback();
    EXPECT_TRUE(section.syncIcon.isSynced());
    EXPECT_EQ(section.rateControl.getValueLabel().getText(), "1/4d");
    // The two knobs swap visibility with the sync state, so a drag can reach only the one whose
    // value is on display.
    EXPECT_FALSE(section.rateControl.getRateKnob().isVisible());
    EXPECT_TRUE(section.rateControl.getSyncedRateKnob().isVisible());
    EXPECT_EQ(section.waveformSelector.getCurrentWave(), 6);
    // 0.87 * 191 = 166.17, rounded to 166; that is 6 pixels into its click area, where the other
    // icons sit 4 pixels in.
    EXPECT_EQ(section.waveformSelector.iconArea(6).getX(), 166) << "the last icon sits at 0.87 of the width";
}

TEST_F(EditorTest, SyncClockToggles)
{
    auto& icon = editor->getContent().getLfoSection(1).syncIcon;
    // Sync is off at the start, so the first click must turn it on; the third shows that switching
    // off leaves the control usable.
    for (const bool expected : {true, false, true})
    {
        icon.getClickArea().triggerClick();
        testing_support::pumpMessages(10);
        EXPECT_EQ(icon.isSynced(), expected);
        EXPECT_EQ(text("LFO_2_Sync"), expected ? "ON" : "OFF");
    }
    EXPECT_EQ(icon.getClickArea().getBounds(), icon.getLocalBounds());
}

TEST_F(EditorTest, DraggingTheRateDisplayMovesTheVisibleParameterOnly)
{
    auto& control = editor->getContent().getLfoSection(0).rateControl;
    editor->timerCallback();
    auto& free = control.getRateKnob();
    EXPECT_EQ(free.getBounds(), control.getLocalBounds());
    EXPECT_EQ(free.getAlpha(), 0.0f);
    // The synchronous notification runs the slider's listeners before setValue() returns, so the
    // parameter can be read at once. The default 1 Hz plus 3 gives 4, and the synced rate stays at
    // its default step 3.
    free.setValue(free.getValue() + 3.0, juce::sendNotificationSync);
    EXPECT_NEAR(get("LFO_1_Rate"), 4.0f, 1e-4f);
    EXPECT_EQ(get("LFO_1_Synced_Rate"), 3.0f);

    set("LFO_1_Sync", 1.0f);
    editor->timerCallback();
    auto& synced = control.getSyncedRateKnob();
    synced.setValue(9.0, juce::sendNotificationSync);
    editor->timerCallback();
    EXPECT_EQ(text("LFO_1_Synced_Rate"), "1/8");
    // The free rate keeps its 4 Hz while the synced one is edited, so turning sync off again would
    // find it unchanged.
    EXPECT_NEAR(get("LFO_1_Rate"), 4.0f, 1e-4f);
    EXPECT_EQ(control.getValueLabel().getText(), "1/8");
}
