/*
 * Covers the patch bay, where dragging an output jack onto an input jack writes the number of a
 * modulation source into the input's parameter. The tests call the mouse and drag handlers
 * directly, then read the parameter as text or inspect the list from cables(). That list is
 * derived from the parameters and refreshed by the editor's timer, so sources set by the host
 * appear as cables too. Jack writes are also checked for the begin and end gestures a host needs.
 */
#include "EditorFixture.h"

using testing_support::mouseEvent;

namespace
{
// Builds the details a drop target receives. The description carries the source number, which is
// one more than the output jack's index: jack 0 sends 1 (LFO 1) and jack 2 sends 3 (LFO MIX). The
// position (8, 8) is the middle of a 16 x 16 jack.
juce::DragAndDropTarget::SourceDetails drag(const juce::var& description, juce::Component& from)
{
    return {description, &from, {8, 8}};
}
} // namespace

TEST_F(EditorTest, DroppingACableSetsTheTargetsSource)
{
    auto& jack = editor->getContent().getInputJack(1); // resonance
    auto& lfoMixJack = editor->getContent().getOutputJack(2);
    EXPECT_TRUE(jack.isInterestedInDragSource(drag(3, lfoMixJack)));

    jack.itemDragEnter(drag(3, lfoMixJack));
    EXPECT_TRUE(jack.isHighlighted());
    jack.itemDropped(drag(3, lfoMixJack));
    EXPECT_FALSE(jack.isHighlighted());
    EXPECT_EQ(text("Resonance_Mod_Source"), "LFO MIX");

    // A new drop replaces the cable.
    jack.itemDropped(drag(1, editor->getContent().getOutputJack(0)));
    EXPECT_EQ(text("Resonance_Mod_Source"), "LFO 1");

    // One output feeds any number of inputs.
    for (int t = 0; t < 5; ++t)
        editor->getContent().getInputJack(t).itemDropped(drag(2, editor->getContent().getOutputJack(1)));
    // The tick rebuilds the cable list from the parameters. Jack 1 already held LFO 1 and is
    // overwritten, so five inputs give five cables, not six.
    editor->timerCallback();
    EXPECT_EQ(editor->getContent().cables().size(), 5u);
}

TEST_F(EditorTest, DropsThatCarryNoSourceNumberAreIgnored)
{
    auto& jack = editor->getContent().getInputJack(3);
    set("Bits_Mod_Source", 2.0f);
    // Covers a wrong type (text, a floating-point 1.0, an empty value) and integers outside the
    // sources (7 and -1). The 1.0 shows that the type counts and not just the value. LFO 2 is set
    // beforehand so that an accidental write of any other source, or of none, would show.
    for (const auto& description :
         {juce::var("LFO 1"), juce::var(7), juce::var(-1), juce::var(1.0), juce::var()})
    {
        jack.itemDragEnter(drag(description, *editor));
        jack.itemDropped(drag(description, *editor));
        EXPECT_EQ(text("Bits_Mod_Source"), "LFO 2") << description.toString();
        EXPECT_FALSE(jack.isHighlighted()) << "the highlight clears anyway";
    }
    jack.itemDropped(drag(0, *editor));
    EXPECT_EQ(text("Bits_Mod_Source"), "NONE") << "0 is a source number too: none";

    // A drag that leaves without dropping must clear the highlight as well, since no itemDropped()
    // follows it.
    jack.itemDragEnter(drag(1, *editor));
    jack.itemDragExit(drag(1, *editor));
    EXPECT_FALSE(jack.isHighlighted());
}

TEST_F(EditorTest, RightClickDisconnectsAndOtherClicksDoNothing)
{
    auto& jack = editor->getContent().getInputJack(0);
    set("Cutoff_Mod_Source", 1.0f);
    jack.mouseUp(mouseEvent(jack, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ(text("Cutoff_Mod_Source"), "LFO 1");
    // Disconnecting belongs to the input end: an output may feed several inputs, and a right click
    // on it leaves the connection as it was.
    editor->getContent().getOutputJack(0).mouseUp(
        mouseEvent(editor->getContent().getOutputJack(0), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(text("Cutoff_Mod_Source"), "LFO 1");
    jack.mouseUp(mouseEvent(jack, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(text("Cutoff_Mod_Source"), "NONE");
}

TEST_F(EditorTest, JackWritesAreWrappedInChangeGestures)
{
    auto& jack = editor->getContent().getInputJack(4);
    const int index =
        processor->getParameterState().getParameter("Dry_Wet_Mix_Mod_Source")->getParameterIndex();
    // Both recorders are emptied so that they hold only the two writes below: the drop, then the
    // right click that disconnects.
    gestures.clear();
    changes.clear();
    jack.itemDropped(drag(3, editor->getContent().getOutputJack(2)));
    jack.mouseUp(mouseEvent(jack, juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ(gestures.size(), 4u);
    for (std::size_t i = 0; i < gestures.size(); ++i)
    {
        EXPECT_EQ(gestures[i].index, index);
        // Two writes give begin, end, begin, end, so the even positions are the begins. A nested
        // or missing gesture would break the alternation.
        EXPECT_EQ(gestures[i].begin, i % 2 == 0);
    }
    // One value change per write; a second notification for the same drop would lengthen the list.
    EXPECT_EQ(changes, std::vector<int>({index, index}));
}

TEST_F(EditorTest, TheTimerDrawsCablesForSourcesSetByTheHost)
{
    EXPECT_TRUE(editor->getContent().cables().empty());
    set("Bits_Mod_Source", 2.0f);
    const auto image = render();
    const auto cables = editor->getContent().cables();
    ASSERT_EQ(cables.size(), 1u);
    EXPECT_EQ(cables[0].from, juce::Point<int>(624, 234)) << "from output jack 2";
    EXPECT_EQ(cables[0].to, juce::Point<int>(439, 203)) << "to the bits input jack";
    // The halfway point of a quadratic curve weighs start, control and end by 1/4, 1/2 and 1/4.
    // The control point sits below the jack's height by an eighth of the 31 pixel drop, 3 in
    // integer division, at (624, 206). That gives x = 156 + 312 + 109.75, rounded to 578, and y =
    // 58.5 + 103 + 50.75, rounded to 212.
    const auto middle = image.getPixelAt(juce::roundToInt(0.25f * 624 + 0.5f * 624 + 0.25f * 439),
                                         juce::roundToInt(0.25f * 234 + 0.5f * (203 + 31 / 8) + 0.25f * 203));
    EXPECT_GT(int(middle.getGreen()) - int(middle.getRed()), 20) << middle.toString();
}

TEST_F(EditorTest, TheWindowOpensAgainAndAgain)
{
    set("Rate_Mod_Source", 3.0f);
    for (int round = 0; round < 5; ++round)
    {
        // The processor has to forget the old editor first, otherwise createEditorIfNeeded() would
        // hand back the same one. The new editor is built before reset() deletes the old, so for a
        // moment both exist.
        processor->editorBeingDeleted(editor.get());
        editor.reset(
            dynamic_cast<lowmancer::LowmancerAudioProcessorEditor*>(processor->createEditorIfNeeded()));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 640, 400));
        EXPECT_EQ(editor->getContent().cables().size(), 1u) << "connections live in the parameters";
        // Pumping lets the new window's timer and painting run before it is replaced, so teardown
        // is tried on a window that has been live.
        testing_support::pumpMessages(60);
    }
}
