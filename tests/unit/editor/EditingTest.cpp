// Reading, typing, fine-tuning and undoing values in the window, with the events a hand makes.

#include "EditorFixture.h"

#include "../../support/HostSide.h"

#include "state/ParameterSet.h"

#include <random>

namespace
{
using testing_support::pumpMessages;
using Mods = juce::ModifierKeys;
using testing_support::stateOf;

// Bare button states, so key flags are added where needed, as in
// left.withFlags(Mods::shiftModifier).
const Mods left = Mods::leftButtonModifier;
const Mods right = Mods::rightButtonModifier;

// The pointer as the window's system peer delivers it: entering, leaving, capture and the mouse
// listeners all run as they do under a hand.
class Pointer
{
public:
    // Events are sent through the window's peer, and a component has one only while it is on the
    // desktop, so a window that is not there yet is placed at the origin and shown. The pointer
    // keeps a reference, so the window has to outlive it.
    explicit Pointer(juce::Component& window)
        : top(window)
    {
        if (!top.isOnDesktop())
        {
            top.setTopLeftPosition(0, 0);
            top.addToDesktop(0);
            top.setVisible(true);
        }
    }

    // Gives the position in the window's own coordinates, which is what the peer takes.
    // getLocalArea applies the offsets and transforms between the two components, so the result
    // has to be asked for again after the window size changes.
    juce::Point<float> centreOf(juce::Component& c) const
    {
        return top.getLocalArea(&c, c.getLocalBounds()).getCentre().toFloat();
    }

    // The keys held come from the global state, as the system's peer sets it from each event.
    void send(juce::Point<float> at, Mods mods)
    {
        // Event times come from this counter and not from the clock: each event is 50 ms after the
        // last, however fast the test runs. Code that waits on real timers still needs
        // pumpMessages.
        time += 50;
        juce::ModifierKeys::currentModifiers = mods;
        // Needs the window on the desktop, since getPeer() returns null otherwise. The last
        // numbers are full pressure, no pen orientation and the event's time in milliseconds.
        top.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods, 1.0f, 0.0f,
                                        time);
    }
    void moveTo(juce::Point<float> at, Mods keys = {}) { send(at, keys); }
    void moveTo(juce::Component& c) { moveTo(centreOf(c)); }
    // The window's top-left corner is the origin, so negative coordinates lie outside it and
    // whatever was hovered gets its exit.
    void leave() { moveTo({-50.0f, -50.0f}); }

    // A vertical drag on a control by `pixels` (up is positive), from its centre, in ten moves.
    void dragBy(juce::Component& c, float pixels, Mods buttonAndKeys = left)
    {
        time += 1000; // never a double-click
        const auto from = centreOf(c);
        // The pointer arrives with the keys but no button first, so the control is hovered before
        // the press on the next line, as with a real mouse.
        send(from, buttonAndKeys.withoutMouseButtons());
        send(from, buttonAndKeys);
        // The distance grows in tenths and y points down, hence the minus: for pixels = 40 the
        // pointer stands 4, 8 and so on up to 40 pixels above the centre. A control that measures
        // from event to event and one that measures from the press both see the whole way.
        for (int i = 1; i <= 10; ++i)
            send(from.translated(0.0f, -pixels * static_cast<float>(i) / 10.0f), buttonAndKeys);
        // Release happens where the last move ended, so it adds no movement. Keys given by the
        // caller stay in currentModifiers until the next event is sent.
        send(from.translated(0.0f, -pixels), buttonAndKeys.withoutMouseButtons());
    }

    // The point is in the control's own coordinates and is converted for the window. Press and
    // release share one position, so no drag can come of it, and the keys are left clear
    // afterwards.
    void click(juce::Component& c, juce::Point<float> local, Mods button)
    {
        // The gap keeps two clicks on the same spot from being counted as a double-click.
        time += 1000;
        const auto at = top.getLocalPoint(&c, local);
        send(at, {});
        send(at, button);
        send(at, {});
    }

    void wheel(juce::Component& c, float deltaY, Mods keys = {})
    {
        time += 50;
        // Value-initialised so that the horizontal delta is zero and the reversed, smooth and
        // inertial flags are false.
        juce::MouseWheelDetails w{};
        w.deltaY = deltaY;
        // The move comes first for two reasons: the wheel goes to the component under the pointer,
        // and handleMouseWheel takes no modifiers, so the keys reach the control through
        // currentModifiers, which this move sets.
        moveTo(centreOf(c), keys);
        top.getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, centreOf(c), time, w);
        // Without this a Shift given for one wheel turn would still read as held by code that
        // looks at the global state afterwards.
        juce::ModifierKeys::currentModifiers = {};
    }

private:
    juce::Component& top;
    // Starts at the present time and only moves forward, so events stay in order within one
    // Pointer.
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Returns a copy of the first item whose text matches exactly, without looking into submenus. When
// nothing matches the result is an empty item whose action is null, and calling that would throw,
// so check the action or be sure of the text.
juce::PopupMenu::Item itemOf(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem();
    return {};
}
} // namespace

TEST_F(EditorTest, ReadoutFollowsThePointerAndOnlyThePointer)
{
    auto& content = editor->getContent();
    auto& knob = *content.getFilterSection().cutoffUnit.knob;
    auto& depth = *content.getFilterSection().cutoffUnit.depthSlider;
    auto& readout = content.getValueReadout();
    // Taken before the pointer touches anything, as the reference for the pixel compared after the
    // readout has gone.
    const auto atRest = render();
    Pointer pointer(*editor);

    set("Cutoff", 900.0f);
    EXPECT_FALSE(readout.isVisible()) << "a change made elsewhere shows nothing";

    pointer.moveTo(knob);
    ASSERT_TRUE(readout.isVisible());
    EXPECT_EQ(readout.getText(), "900 Hz");
    // Both rectangles have to be in the content's coordinates: the readout is compared there
    // directly, while the knob's bounds are converted from its own space.
    EXPECT_EQ(readout.getBounds().getBottom(),
              content.getLocalArea(&knob, knob.getLocalBounds()).getY() - ValueReadout::gap)
        << "just above the knob";

    pointer.dragBy(knob, 40.0f);
    EXPECT_EQ(readout.getText(), text("Cutoff")) << "every change while dragging";
    // Guards the check above it: had the drag not moved the knob, the readout would match the
    // parameter without having followed anything.
    EXPECT_NE(readout.getText(), "900 Hz");

    pointer.leave();
    EXPECT_TRUE(readout.isVisible()) << "lingers a moment";
    // The linger runs on real time, so the message loop has to run for its length, with 300 ms to
    // spare for a late timer.
    pumpMessages(ValueReadout::lingerMilliseconds + 300);
    EXPECT_FALSE(readout.isVisible());
    set("Cutoff", 2000.0f);
    EXPECT_FALSE(readout.isVisible());
    // One pixel is compared and not the whole image, as Cutoff is at 2000 Hz by now and no longer
    // where it was for the reference.
    EXPECT_EQ(render().getPixelAt(100, 20), atRest.getPixelAt(100, 20));

    // A depth slider names its target; the wheel shows it too.
    pointer.wheel(depth, 0.2f);
    ASSERT_TRUE(readout.isVisible());
    EXPECT_EQ(readout.getText(), "Cutoff Mod Depth: " + text("Cutoff_Mod_Depth"));
    EXPECT_GT(get("Cutoff_Mod_Depth"), 0.0f);

    // Drawn in the tooltip colours over the window, at any window size.
    editor->setWindowSize(200);
    // Leaving and coming back makes the knob see a fresh entry at the new size; centreOf is worked
    // out after the resize for the same reason.
    pointer.leave();
    pointer.moveTo(pointer.centreOf(knob));
    const auto image = render();
    // The readout's bounds are in unscaled units while the picture is taken at 200 %, so they are
    // doubled. The sample is taken 3 picture pixels below the top edge, at the middle of the
    // width, to hit the background.
    const auto box = readout.getBounds() * 2;
    EXPECT_EQ(image.getPixelAt(box.getCentreX(), box.getY() + 3),
              editor->getLookAndFeel().findColour(juce::TooltipWindow::backgroundColourId));
}

TEST_F(EditorTest, TypedValuesAreReadAsPeopleWriteThem)
{
    const auto& table = lowmancer::parameterTable();
    namespace P = lowmancer::ParameterIndex;
    // Each row is a parameter, what is typed and what must come out; nullopt means the text is
    // refused. Numbers out of range are clamped to the nearest end (50000 gives 18000, -3 gives 80
    // on the cutoff), while a unit belonging to something else, a second decimal point or an
    // overflowing exponent is refused. A percentage follows the parameter's range: "50 %" is 50 on
    // the resonance but 0.5 on a depth.
    const struct
    {
        // Index into the parameter table, taken from ParameterIndex.
        int parameter;
        // Read as UTF-8, which the rows with typographic dashes depend on.
        const char* typed;
        std::optional<float> value;
    } cases[] = {
        {P::cutoff, "1500", 1500.0f},
        {P::cutoff, "1500 Hz", 1500.0f},
        {P::cutoff, "1.5k", 1500.0f},
        {P::cutoff, "1.5 kHz", 1500.0f},
        {P::cutoff, "1,5 kHz", 1500.0f},
        {P::cutoff, " 900 hz ", 900.0f},
        {P::cutoff, "50000", 18000.0f},
        {P::cutoff, "-3", 80.0f},
        {P::cutoff, "abc", std::nullopt},
        {P::cutoff, "", std::nullopt},
        {P::cutoff, "5 dB", std::nullopt},
        {P::cutoff, "1.2.3", std::nullopt},
        {P::cutoff, "nan", std::nullopt},
        {P::cutoff, "1e999", std::nullopt},
        {P::amplitude, "-6", -6.0f},
        {P::amplitude, "-6 dB", -6.0f},
        {P::amplitude, "+3.00 dB", 3.0f},
        {P::amplitude, "-6,5db", -6.5f},
        {P::amplitude, "-100", -60.0f},
        {P::amplitude, "6 %", std::nullopt},
        {P::resonance, "50 %", 50.0f},
        {P::resonance, "50", 50.0f},
        {P::resonance, "12.5%", 12.5f},
        {P::cutoffModDepth, "0.6", 0.6f},
        {P::cutoffModDepth, "50 %", 0.5f},
        {P::cutoffModDepth, "0,25", 0.25f},
        {P::rate, "x 4", 4.0f},
        {P::rate, "4", 4.0f},
        {P::rate, "4x", 4.0f},
        {P::bits, "8", 8.0f},
        {P::lfo1Rate, "2.5 Hz", 2.5f},
        {P::lfo1SyncedRate, "1/4d", 6.0f},
        {P::filterType, "notch", 3.0f},
        {P::filterType, "2", 2.0f},
        // What people also write: a typographic minus, exponents, silence, a unit for bits.
        {P::amplitude,
         "\u2212"
         "6 dB",
         -6.0f},
        {P::amplitude,
         "\u2013"
         "6",
         -6.0f},
        {P::cutoff, "1e3", 1000.0f},
        {P::cutoff, "1.5E3 Hz", 1500.0f},
        {P::cutoff, "2e", std::nullopt},
        {P::amplitude, "-inf", -60.0f},
        {P::amplitude, "-INF dB", -60.0f},
        {P::cutoff, "-inf", std::nullopt},
        {P::bits, "12 bits", 12.0f},
        {P::bits, "1 bit", 1.0f},
        {P::rate, "4 bits", std::nullopt},
        // On a synced rate a bare number is a note division, never a place in the list.
        {P::lfo1SyncedRate, "8", 9.0f},
        {P::lfo1SyncedRate, "16", 11.0f},
        {P::lfo1SyncedRate, "1", 3.0f},
        {P::lfo2SyncedRate, "128", 17.0f},
        {P::lfo1SyncedRate, "3", std::nullopt},
        {P::lfo1SyncedRate, "8.5", std::nullopt},
        {P::lfo1SyncedRate, "1/8", 9.0f},
    };
    for (const auto& c : cases)
    {
        // Names the parameter and the text in a failure, as the checks below are the same lines
        // for each row.
        SCOPED_TRACE(std::string(table[static_cast<std::size_t>(c.parameter)].id) + " <- \"" + c.typed +
                     "\"");
        const auto value = lowmancer::valueFromTypedText(table[static_cast<std::size_t>(c.parameter)],
                                                         juce::String::fromUTF8(c.typed));
        // An assertion and not an expectation, so a row accepted on one side only ends the test
        // before either optional is dereferenced. Where both are empty there is no value left to
        // compare.
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value.has_value())
            EXPECT_FLOAT_EQ(*value, *c.value);
    }
    // Whatever a value text says reads back as that value.
    for (const auto& info : table)
        for (const float v : {info.start, info.defaultValue, info.end})
        {
            // The text may be rounded for display, so the value read back may differ by up to one
            // interval of the parameter. The start, default and end are tried because the ends are
            // where clamping or a special wording could get in the way.
            const auto shown = lowmancer::valueText(info.text, v);
            const auto read = lowmancer::valueFromTypedText(info, shown);
            ASSERT_TRUE(read.has_value()) << info.id << " " << shown;
            EXPECT_NEAR(*read, v, info.interval) << info.id << " " << shown;
        }
}

TEST_F(EditorTest, RightClickMenuTypesAValueOrSetsTheDefault)
{
    auto& content = editor->getContent();
    auto& knob = *content.getFilterSection().cutoffUnit.knob;
    auto& entry = content.getValueEntry();
    namespace P = lowmancer::ParameterIndex;

    // The menu is built and inspected without being shown, so its actions can be called directly
    // and nothing waits for a user.
    const auto menu = content.getEditing().buildControlMenu(knob, P::cutoff);
    ASSERT_EQ(menu.getNumItems(), 2) << "no host menu outside a VST3 host";
    const auto typeItem = itemOf(menu, juce::String::fromUTF8("Type a value\xe2\x80\xa6"));
    // Stops here if the text was not found, before the null action is called below.
    ASSERT_NE(typeItem.action, nullptr);

    // "1.5k" and Return: one gesture.
    typeItem.action();
    ASSERT_TRUE(entry.isVisible());
    EXPECT_EQ(entry.getText(), "11000 Hz") << "opens on the value text";
    // Drops what was recorded so far, so that the count below belongs to the typed entry alone.
    gestures.clear();
    entry.setText("1.5k");
    // Calls the entry's handler directly, so keyboard focus plays no part in the result.
    entry.onReturnKey();
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(get("Cutoff"), 1500.0f);
    // One gesture is two records, its begin and its end. More than two would mean a host sees one
    // typed value as several edits.
    ASSERT_EQ(gestures.size(), 2u);
    EXPECT_TRUE(gestures[0].begin);
    EXPECT_EQ(gestures[0].index, P::cutoff);

    // Text that is not a value changes nothing and says so.
    typeItem.action();
    entry.setText("abc");
    entry.onReturnKey();
    EXPECT_EQ(get("Cutoff"), 1500.0f);
    // The refusal appears in the same readout that shows values, with the typed text quoted.
    EXPECT_EQ(content.getValueReadout().getText(), "\"abc\" is not a value");

    // Escape cancels.
    typeItem.action();
    entry.setText("300");
    entry.onEscapeKey();
    EXPECT_FALSE(entry.isVisible());
    EXPECT_EQ(get("Cutoff"), 1500.0f);

    itemOf(menu, "Default").action();
    EXPECT_EQ(get("Cutoff"), 11000.0f);

    // A depth slider's and a rate display's menus type into their own parameters.
    auto& depth = *content.getOutputSection().dryWetUnit.depthSlider;
    // The wording is reused from the knob's item, so a menu without that same item would yield a
    // null action here.
    itemOf(content.getEditing().buildControlMenu(depth, P::dryWetMixModDepth), typeItem.text).action();
    entry.setText("50 %");
    entry.onReturnKey();
    EXPECT_FLOAT_EQ(get("Dry_Wet_Mix_Mod_Depth"), 0.5f);
    // LFO sections count from zero, so section 1 belongs with lfo2Rate.
    auto& rate = content.getLfoSection(1).rateControl.getRateKnob();
    itemOf(content.getEditing().buildControlMenu(rate, P::lfo2Rate), typeItem.text).action();
    entry.setText("2,5");
    entry.onReturnKey();
    EXPECT_FLOAT_EQ(get("LFO_2_Rate"), 2.5f);
}

TEST_F(EditorTest, ShiftOrCtrlDragIsAQuarterAsFastWithoutAJump)
{
    auto& content = editor->getContent();
    auto& knob = *content.getFilterSection().resonanceUnit.knob;
    auto* resonance = processor->getParameterState().getParameter("Resonance");
    Pointer pointer(*editor);
    // Returns how far a 100 pixel upward drag moves the normalised value. Each run is put back to
    // 0.2 first, so the runs are comparable and there is room above before the end of the range
    // would cut one short.
    const auto moved = [&](Mods mods)
    {
        resonance->setValueNotifyingHost(0.2f);
        pointer.dragBy(knob, 100.0f, mods);
        return resonance->getValue() - 0.2f;
    };
    const float plain = moved(left);
    // Needed for the comparisons below to mean anything: with no movement at all, a quarter of it
    // would match as well.
    ASSERT_GT(plain, 0.2f);
    EXPECT_NEAR(moved(left.withFlags(Mods::shiftModifier)), plain / 4.0f, 0.01f);
    EXPECT_NEAR(moved(left.withFlags(Mods::ctrlModifier)), plain / 4.0f, 0.01f)
        << "Ctrl is fine too, never the framework's velocity mode";

    // Shift pressed and released mid-drag: no jump, the speed changes from there on.
    resonance->setValueNotifyingHost(0.2f);
    const auto centre = pointer.centreOf(knob);
    const auto shift = left.withFlags(Mods::shiftModifier);
    pointer.moveTo(centre);
    // The events are sent one by one here because dragBy holds the same keys from press to
    // release, and this part changes them while the button is down.
    pointer.send(centre, left);
    pointer.send(centre.translated(0, -20), left);
    pointer.send(centre.translated(0, -40), left);
    const float atShift = resonance->getValue();
    // Same position as the event before, only Shift is new. If the fine speed were applied to the
    // whole distance since the press, the 40 pixels already made would shrink to the effect of 10
    // and the value would drop.
    pointer.send(centre.translated(0, -40), shift);
    EXPECT_FLOAT_EQ(resonance->getValue(), atShift);
    pointer.send(centre.translated(0, -60), shift);
    pointer.send(centre.translated(0, -80), shift);
    const float afterFine = resonance->getValue();
    // Shift was held for 40 of the 100 pixels that gave plain, at a quarter of the speed. With
    // plain at 0.4, for example, that is 0.4 * 0.4 / 4 = 0.04.
    EXPECT_NEAR(afterFine - atShift, plain * 0.4f / 4.0f, 0.01f);
    pointer.send(centre.translated(0, -80), left);
    EXPECT_FLOAT_EQ(resonance->getValue(), afterFine) << "releasing Shift does not jump either";
    // Lets go of the button where the pointer stands, so the wheel test below does not begin in
    // the middle of a drag.
    pointer.send(centre.translated(0, -80), {});

    // The wheel with Shift moves less than without.
    resonance->setValueNotifyingHost(0.5f);
    pointer.wheel(knob, 0.25f);
    const float coarse = resonance->getValue() - 0.5f;
    // Back to the same start, so both wheel turns are measured from 0.5.
    resonance->setValueNotifyingHost(0.5f);
    pointer.wheel(knob, 0.25f, Mods::shiftModifier);
    EXPECT_NEAR(resonance->getValue() - 0.5f, coarse / 4.0f, 0.005f);
    // The tolerance above could hide a wheel that does nothing when the expected step is itself
    // small, so the direction is checked too.
    EXPECT_GT(resonance->getValue(), 0.5f);
}

TEST_F(EditorTest, RightClicksNeverChangeAValue)
{
    auto& content = editor->getContent();
    auto& depth = *content.getFilterSection().cutoffUnit.depthSlider;
    auto& knob = *content.getFilterSection().cutoffUnit.knob;
    set("Cutoff_Mod_Depth", 0.08f);
    const float cutoff = get("Cutoff");

    int menus = 0;
    // Replacing the callbacks counts the requests and keeps a real popup from opening in the
    // middle of the test.
    depth.onContextMenu = [&](const juce::MouseEvent&) { ++menus; };
    knob.onContextMenu = [&](const juce::MouseEvent&) { ++menus; };

    Pointer pointer(*editor);
    // At 80 % of the slider's width, far from the 0.08 it is set to, so a jump to the pointer
    // could not be missed.
    const auto far = juce::Point<float>(static_cast<float>(depth.getWidth()) * 0.8f, 6.0f);
    pointer.click(depth, far, right);
    EXPECT_FLOAT_EQ(get("Cutoff_Mod_Depth"), 0.08f) << "a right-click does not jump to the pointer";
    // Dragged and not just clicked: the button stays down through ten moves, each of which could
    // turn the knob if the button were not looked at. It still counts as one request for the menu.
    pointer.dragBy(knob, 60.0f, right);
    EXPECT_EQ(get("Cutoff"), cutoff) << "a right-drag does not turn the knob";
    EXPECT_EQ(menus, 2) << "each right-click asks for the menu";

    // A left click on a depth slider still jumps to the pointer.
    pointer.click(depth, far, left);
    // Uses the same point as the right-click above, which shows that the point does cause a jump
    // and that the button made the difference.
    EXPECT_GT(get("Cutoff_Mod_Depth"), 0.5f);
}

// Each kind of action is one step: undo gives back the exact state from before it, redo the one
// after it.
TEST_F(EditorTest, EveryKindOfActionIsOneUndoStep)
{
    auto& content = editor->getContent();
    auto& history = processor->getEditHistory();
    auto& footer = content.getFooter();
    auto& cutoff = *content.getFilterSection().cutoffUnit.knob;
    Pointer pointer(*editor);
    namespace P = lowmancer::ParameterIndex;
    for (const auto* name : {"A", "B"})
    {
        // Both presets store the same parameter values, as nothing changes between the two saves.
        // Loading one later is a change because the earlier actions have moved the sound by then.
        ASSERT_TRUE(lowmancer::presets::savePreset(processor->getParameterState().copyState(),
                                                   processor->getPresetLibrary().presetFileFor(name))
                        .wasOk());
    }
    // Makes a listed preset the current one, so the step to the next preset further down starts
    // from a known place.
    processor->getPresetLibrary().loadPresetAt({"A"}, 0);

    // The order matters. The loop ends each row with a redo, so every action starts from what the
    // previous one left, and the row that removes a cable needs the row before it to have patched
    // one into the same jack.
    const struct
    {
        const char* kind;
        // Expected both as the undo name after the action and as the redo name once it is undone.
        const char* stepName;
        std::function<void()> act;
    } actions[] = {
        {"drag", "CUTOFF", [&] { pointer.dragBy(cutoff, 50.0f); }},
        {"wheel burst", "CUTOFF",
         [&]
         {
             // No messages are pumped between the four turns, so they follow each other closely
             // enough to count as one burst.
             for (int i = 0; i < 4; ++i)
                 pointer.wheel(cutoff, 0.1f);
         }},
        {"typed value", "RESONANCE",
         [&]
         {
             // Opens the entry directly, without going through the context menu, which has its own
             // test.
             content.getEditing().typeValue(*content.getFilterSection().resonanceUnit.knob, P::resonance);
             content.getValueEntry().setText("33");
             content.getValueEntry().onReturnKey();
         }},
        {"selector click", "FILTER TYPE",
         [&]
         {
             auto& selector = content.getFilterTypeSelector();
             pointer.click(selector, selector.getLocalBounds().getCentre().toFloat(), left);
         }},
        {"waveform click", "LFO 2 WAVE",
         [&]
         {
             // triggerClick posts a message and returns at once, so the click takes effect only
             // while messages are pumped. Without that the state read next could still be the old
             // one. The other button rows wait for the same reason.
             content.getLfoSection(1).waveformSelector.getClickArea(4).triggerClick();
             pumpMessages(10);
         }},
        {"sync switch", "LFO 1 SYNC",
         [&]
         {
             content.getLfoSection(0).syncIcon.getClickArea().triggerClick();
             pumpMessages(10);
         }},
        {"cable patched", "BITS MOD SOURCE",
         [&]
         {
             auto& jack = content.getInputJack(3);
             // The drop is handed to the jack directly, with no drag operation running. The
             // description carries the number 2 while the output jack is fetched by index 1.
             juce::DragAndDropTarget::SourceDetails details(2, &content.getOutputJack(1), {});
             jack.itemDropped(details);
         }},
        {"cable removed", "BITS MOD SOURCE",
         [&]
         {
             auto& jack = content.getInputJack(3);
             pointer.click(jack, jack.getLocalBounds().getCentre().toFloat(), right);
         }},
        {"preset stepped", "PRESET",
         [&]
         {
             footer.getNextButton().triggerClick();
             pumpMessages(10);
         }},
        {"preset from the menu", "PRESET",
         [&] {
             footer.getCommands().handlePresetMenuResult({"A", "B"}, 1);
         }},
        {"random", "RANDOMIZE",
         [&]
         {
             footer.getRandomButton().triggerClick();
             pumpMessages(10);
         }},
        {"default from the menu", "CUTOFF",
         [&] { itemOf(content.getEditing().buildControlMenu(cutoff, P::cutoff), "Default").action(); }},
        {"initialise", "INITIALIZE",
         [&] { footer.getCommands().handleConfigMenuResult(FooterCommands::initialiseParameters); }},
    };
    for (const auto& a : actions)
    {
        SCOPED_TRACE(a.kind);
        const auto before = stateOf(*processor);
        // The preset name is compared on its own as well, so a step that brought the values back
        // but left the wrong name on display would fail.
        const auto nameBefore = processor->getCurrentPreset().getName();
        a.act();
        // A wheel burst closes once the wheel has rested.
        pumpMessages(std::string(a.kind) == "wheel burst" ? EditHistory::wheelBurstMilliseconds + 100 : 10);
        const auto after = stateOf(*processor);
        // Without a change the undo below could match the old state while doing nothing, so the
        // row stops here.
        ASSERT_NE(before, after) << "the action changed something";
        ASSERT_TRUE(history.canUndo());
        EXPECT_EQ(history.getUndoName(), a.stepName);
        EXPECT_FALSE(history.canRedo()) << "a new action clears the redo list";

        ASSERT_TRUE(history.undo());
        EXPECT_EQ(stateOf(*processor), before);
        EXPECT_EQ(processor->getCurrentPreset().getName(), nameBefore);
        EXPECT_EQ(history.getRedoName(), a.stepName);
        // Besides checking redo, this puts the action back in force for the next row, and the
        // history then ends on this step.
        ASSERT_TRUE(history.redo());
        EXPECT_EQ(stateOf(*processor), after);
    }

    // The configuration menu and the keys reach the same history, and undo writes with gestures.
    {
        const auto menu = footer.getCommands().buildConfigMenu(100);
        bool undoOffered = false;
        // The flag is collected over the whole menu, since the item's place is not fixed here; it
        // has to be both present and enabled.
        for (juce::PopupMenu::MenuItemIterator item(menu); item.next();)
            undoOffered |= item.getItem().itemID == FooterCommands::undoItem && item.getItem().isEnabled;
        EXPECT_TRUE(undoOffered);
    }
    // The state after the last row. The undo and redo pairs below go one step back and return to
    // it, each pair by another route: Z with Shift+Z, then the menu with Y.
    const auto last = stateOf(*processor);
    gestures.clear();
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('z', Mods::commandModifier, 0)));
    EXPECT_NE(stateOf(*processor), last);
    EXPECT_FALSE(gestures.empty());
    // Begins and ends come in pairs, so an odd count would mean a gesture was left open for the
    // host.
    EXPECT_EQ(gestures.size() % 2, 0u);
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('z', Mods::commandModifier | Mods::shiftModifier, 0)));
    EXPECT_EQ(stateOf(*processor), last);
    footer.getCommands().handleConfigMenuResult(FooterCommands::undoItem);
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('y', Mods::commandModifier, 0)));
    EXPECT_EQ(stateOf(*processor), last);
    // Returning false passes the key on to whoever is next in line.
    EXPECT_FALSE(editor->keyPressed(juce::KeyPress('z', Mods(), 0))) << "a plain Z is not ours";
}

TEST_F(EditorTest, HistoryOutlivesTheWindowIsBoundedAndIgnoresTheHost)
{
    auto& history = processor->getEditHistory();
    set("Cutoff", 500.0f);
    // Goes through the call a host uses for restoring, with the processor's own state, so any step
    // found afterwards would come from the restore itself and not from changed values.
    processor->setStateInformation(stateOf(*processor).getData(),
                                   static_cast<int>(stateOf(*processor).getSize()));
    EXPECT_FALSE(history.canUndo()) << "automation and state restores are not steps";

    auto* bits = processor->getParameterState().getParameter("Bits");
    // Each pass is a complete gesture of its own, and the value alternates between 0 and 1 so that
    // neighbouring passes differ. The number of passes has to stay above maxSteps, or the bound is
    // never reached.
    for (int i = 0; i < 130; ++i)
    {
        bits->beginChangeGesture();
        bits->setValueNotifyingHost(static_cast<float>(i % 2));
        bits->endChangeGesture();
    }
    int steps = 0;
    // undo() returns false when nothing is left, which ends the loop, so the count is the number
    // of steps that were kept.
    while (history.undo())
        ++steps;
    EXPECT_EQ(steps, static_cast<int>(EditHistory::maxSteps));

    // Close the window and open another: the history is still there.
    history.redo();
    // The processor has to forget the old editor before it is destroyed; otherwise
    // createEditorIfNeeded would hand back the same pointer. The redo just before leaves one step
    // to undo and the others to redo, so both directions can be checked on the new window.
    processor->editorBeingDeleted(editor.get());
    editor.reset();
    editor.reset(dynamic_cast<lowmancer::LowmancerAudioProcessorEditor*>(processor->createEditorIfNeeded()));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(history.canUndo());
    EXPECT_TRUE(history.canRedo());
}

// A thousand random actions mixed with host automation and state restores: every undo lands on a
// state the user saw.
TEST_F(EditorTest, RandomActionsWithTheHostInterleavedUndoToSeenStates)
{
    auto& content = editor->getContent();
    auto& history = processor->getEditHistory();
    // The seed is fixed, so a failure comes back on the next run. Changing the order or number of
    // the draws below changes the whole sequence.
    std::mt19937 rng(7);
    // States are kept as text because a set needs an ordering, which strings have.
    std::set<juce::String> seen;
    const auto remember = [&] { seen.insert(stateOf(*processor).toBase64Encoding()); };
    const auto knobs = std::vector<tsl::TslKnob*>{content.getFilterSection().cutoffUnit.knob.get(),
                                                  content.getLoFiSection().bitsUnit.depthSlider.get(),
                                                  content.getLfoMix().slider.get()};
    Pointer pointer(*editor);
    // The starting state counts too, since undoing everything may lead back to it.
    remember();
    juce::MemoryBlock saved = stateOf(*processor);
    for (int i = 0; i < 1000; ++i)
    {
        switch (rng() % 6)
        {
        case 0:
            // The distance lies between -40 and 39 pixels. The cast to a signed type comes before
            // the subtraction, as unsigned numbers would wrap round instead of going negative.
            pointer.dragBy(*knobs[rng() % knobs.size()],
                           static_cast<float>(static_cast<int>(rng() % 80) - 40));
            break;
        case 1:
            pointer.click(content.getFilterTypeSelector(), {10.0f, 10.0f}, left);
            break;
        case 2:
            history.undo();
            break;
        case 3:
            history.redo();
            break;
        case 4:
            set("Cutoff", 80.0f + static_cast<float>(rng() % 10000)); // automation
            break;
        default:
            // Half of these draws take a new snapshot and half restore the last one, so a restore
            // can bring back a state from many actions ago while the history has moved on.
            if (rng() % 2 == 0)
                saved = stateOf(*processor);
            else
                processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
            break;
        }
        // Recorded after undo, redo and host changes as well, so a mix of a user's step and later
        // automation counts as seen once it has been on display.
        remember();
    }
    int undos = 0;
    // Unwinds what the random run left in the history. Nothing is added to the set from here on,
    // so each state has to be one from the run.
    while (history.undo())
    {
        ++undos;
        EXPECT_EQ(seen.count(stateOf(*processor).toBase64Encoding()), 1u) << "undo " << undos;
    }
    // Keeps the test from passing with an almost empty history, where the loop would have checked
    // next to nothing.
    EXPECT_GT(undos, 10);
}

// The modulation display: with a cable on the cutoff and a square LFO at 1 Hz, the dot sits at
// one end of the swept range and, half a cycle later, at the other.
TEST_F(EditorTest, ModulatedKnobsShowTheirSweepAndWhereTheValueIsNow)
{
    auto& content = editor->getContent();
    auto& unit = content.getFilterSection().cutoffUnit;
    auto& ring = unit.modulationRing;
    const auto atRest = render();
    content.getModulationDisplay().refresh();
    EXPECT_FALSE(ring.isVisible()) << "no cable, nothing drawn";

    set("Cutoff", 1000.0f);
    set("Cutoff_Mod_Depth", 0.5f);
    set("LFO_1_Wave", 1.0f); // square
    set("LFO_1_Rate", 1.0f);
    set("Cutoff_Mod_Source", 1.0f);
    // 480 samples at 48 kHz make each block 10 ms, so the block counts below read as time: 100
    // blocks are one cycle of the 1 Hz LFO.
    processor->prepareToPlay(48000.0, 480);
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    // The LFO moves on only as blocks are processed, so the test controls its phase exactly. The
    // display is refreshed by hand afterwards and does not depend on a timer.
    const auto run = [&](int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            // processBlock works in place, so the last output has to be wiped to feed silence
            // again.
            buffer.clear();
            processor->processBlock(buffer, midi);
        }
        content.getModulationDisplay().refresh();
    };

    auto* cutoff = processor->getParameterState().getParameter("Cutoff");
    const float from = cutoff->getValue();
    // The depth covers a share of the way from the knob's value to the top of the range: 1000 +
    // 0.5 * 17000 = 9500 Hz. It is worked out in Hz and only then converted to the knob's 0 to 1
    // scale.
    const float to = cutoff->convertTo0to1(1000.0f + 0.5f * (18000.0f - 1000.0f));
    const auto photograph = [&](const char* name)
    {
        const auto image = render();
        const auto file =
            juce::File(LOWMANCER_BINARY_DIR).getChildFile(juce::String("modulation-") + name + ".png");
        // A FileOutputStream on an existing file writes after its present contents, so an old
        // picture has to go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
        return image;
    };
    // The dot: white, on the ring round the knob at the angle of `proportion`.
    const auto dotAt = [&](const juce::Image& image, float proportion)
    {
        const auto knob =
            editor->getLocalArea(unit.knob->getParentComponent(), unit.knob->getBounds()).toFloat();
        // Angles run clockwise from the top: 0 gives 1.2 pi at the lower left, 0.5 gives 2 pi
        // straight up and 1 gives 2.8 pi at the lower right.
        const float angle = (1.2f + 1.6f * proportion) * juce::MathConstants<float>::pi;
        const float radius = knob.getWidth() * 0.5f - 1.0f;
        // Sine goes with x and negative cosine with y, because zero is at the top and y points
        // down. A proportion of 0.5 lands exactly one radius above the centre.
        const auto p =
            knob.getCentre() + juce::Point<float>(radius * std::sin(angle), -radius * std::cos(angle));
        return image.getPixelAt(juce::roundToInt(p.x), juce::roundToInt(p.y)) == juce::Colours::white;
    };

    run(10); // 0.1 s: the first half of the cycle, LFO high
    ASSERT_TRUE(ring.isVisible());
    EXPECT_FLOAT_EQ(ring.getFrom(), from);
    EXPECT_NEAR(ring.getTo(), to, 1e-4f);
    EXPECT_NEAR(ring.getNow(), ring.getTo(), 1e-3f) << "at the top of the sweep";
    EXPECT_TRUE(dotAt(photograph("high"), ring.getTo()));
    // 0.6 s in all, which is in the second half of the square wave.
    run(50); // half a cycle later, LFO low
    EXPECT_NEAR(ring.getNow(), ring.getFrom(), 1e-3f) << "at the knob's own value";
    EXPECT_TRUE(dotAt(photograph("low"), ring.getFrom()));
    EXPECT_EQ(cutoff->getValue(), from) << "the host parameter is never written by this";

    // The depth slider's change shows at once.
    set("Cutoff_Mod_Depth", 0.2f);
    // No block is processed in between, so the new end of the sweep, 1000 + 0.2 * 17000 = 4400 Hz,
    // has to come from the parameter and not from the audio.
    content.getModulationDisplay().refresh();
    EXPECT_NEAR(ring.getTo(), cutoff->convertTo0to1(1000.0f + 0.2f * 17000.0f), 1e-4f);

    // When the sound stops, the dot goes back to the knob's value (it would otherwise stay where
    // the last block left it, outside a ring the depth has since shrunk).
    run(50); // 1.1 s: the LFO high again
    EXPECT_NEAR(ring.getNow(), ring.getTo(), 1e-3f) << "sounding: at the top";
    set("Cutoff_Mod_Depth", 0.1f);
    // Real time has to pass here, as the absence of new blocks is what tells the display that the
    // sound has stopped.
    testing_support::pumpMessages(400); // no audio meanwhile
    content.getModulationDisplay().refresh();
    EXPECT_NEAR(ring.getTo(), cutoff->convertTo0to1(1000.0f + 0.1f * 17000.0f), 1e-4f);
    EXPECT_FLOAT_EQ(ring.getNow(), ring.getFrom()) << "no sound: at the knob's own value";
    // 1.2 s of processed audio in all; the pause did not move the LFO, so it is still in the high
    // half.
    run(10); // sounding again, still high
    EXPECT_NEAR(ring.getNow(), ring.getTo(), 1e-3f) << "the readings count again";

    // "SHOW MODULATION" off: the knob is drawn as it is at rest, for every new window too.
    auto& commands = content.getFooter().getCommands();
    commands.handleConfigMenuResult(FooterCommands::showModulationItem);
    EXPECT_FALSE(ring.isVisible());
    EXPECT_FALSE(lowmancer::windowsettings::loadShowModulation());
    set("Cutoff_Mod_Source", 0.0f);
    set("Cutoff", 11000.0f);
    set("Cutoff_Mod_Depth", 0.0f);
    set("LFO_1_Wave", 0.0f);
    // The parameters changed by this test are first put back, so a difference in this pixel could
    // only come from the modulation drawing.
    EXPECT_EQ(render().getPixelAt(80, 45), atRest.getPixelAt(80, 45));
    // The choice is stored outside the editor, so it is switched back on and not left off for
    // whatever loads it next.
    commands.handleConfigMenuResult(FooterCommands::showModulationItem);
    EXPECT_TRUE(lowmancer::windowsettings::loadShowModulation());
}

TEST_F(EditorTest, TheLfoPhaseChoiceIsTheInstances)
{
    auto& commands = editor->getContent().getFooter().getCommands();
    EXPECT_FALSE(processor->getLfosFollowSong().load()) << "free by default";
    commands.handleConfigMenuResult(FooterCommands::lfosFollowSongItem);
    EXPECT_TRUE(processor->getLfosFollowSong().load());
    // Built after the switch, because the tick is taken from the flag as it stands when the menu
    // is made.
    const auto menu = commands.buildConfigMenu(100);
    juce::PopupMenu::MenuItemIterator it(menu);
    bool ticked = false;
    while (it.next())
        if (it.getItem().itemID == FooterCommands::lfosFollowSongItem)
            ticked = it.getItem().isTicked;
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(processor->getEditHistory().canUndo()) << "not a parameter, not an undo step";
    commands.handleConfigMenuResult(FooterCommands::lfosFollowSongItem);
    EXPECT_FALSE(processor->getLfosFollowSong().load());
}

// Where the host has no song (the Standalone) the song item is greyed and unticked, whatever the
// instance holds, and the line below it says why.
TEST_F(EditorTest, WithoutASongTheSongItemIsGreyedWithTheReason)
{
    // Set to true so that an unticked item below proves the missing song decides the tick, and not
    // the flag.
    processor->getLfosFollowSong().store(true);
    // Built by hand with a context of its own, because the final false, for a host without a song,
    // is what this test needs to vary.
    const lowmancer::FooterCommands commands(lowmancer::EditorContext{
        processor->getPresetLibrary(), processor->getEditHistory(),
        processor->getSignalChain().getModulationReadings(), processor->getLfosFollowSong(), false});
    const auto menu = commands.buildConfigMenu(100);
    juce::PopupMenu::MenuItemIterator it(menu);
    juce::StringArray after;
    while (it.next())
    {
        if (it.getItem().itemID == FooterCommands::lfosFollowSongItem)
        {
            EXPECT_FALSE(it.getItem().isEnabled);
            EXPECT_FALSE(it.getItem().isTicked);
            // Steps the iterator on to the item directly below; the checks after this are about
            // that line of explanation.
            ASSERT_TRUE(it.next());
            EXPECT_FALSE(it.getItem().isEnabled);
            EXPECT_EQ(it.getItem().text.trim(),
                      "NO SONG HERE: SYNCED LFOS FOLLOW THE TEMPO IN THE TITLE BAR");
            after.add(it.getItem().text);
        }
    }
    // The checks in the loop run only if the song item turns up, so a menu without it would pass
    // in silence were it not for this count.
    EXPECT_EQ(after.size(), 1) << "the song item is there";
    EXPECT_TRUE(processor->getLfosFollowSong().load()) << "what the instance holds is kept";
}

// Above 48 kHz the chain scales the resonance and its modulation down: the ring's sweep still
// ends where the sound's resonance goes at the top of the LFO's cycle.
TEST_F(EditorTest, TheResonanceSweepAt96kHzEndsWhereTheSoundGoes)
{
    auto& content = editor->getContent();
    auto& ring = content.getFilterSection().resonanceUnit.modulationRing;
    set("Resonance", 50.0f);
    set("Resonance_Mod_Depth", 0.4f);
    set("LFO_1_Wave", 1.0f); // square: half a cycle at the top
    set("LFO_1_Rate", 1.0f);
    set("Resonance_Mod_Source", 1.0f);
    processor->prepareToPlay(96000.0, 960);
    juce::AudioBuffer<float> buffer(2, 960);
    juce::MidiBuffer midi;
    // The largest reading over more than a full cycle, so the test need not know at which block
    // the LFO is high.
    float highest = 0.0f;
    for (int i = 0; i < 120; ++i) // 1.2 s: a whole cycle
    {
        buffer.clear();
        processor->processBlock(buffer, midi);
        content.getModulationDisplay().refresh();
        highest = std::max(highest, ring.getNow());
    }
    ASSERT_TRUE(ring.isVisible());
    // At 96 kHz this is 1 - 0.4 * 0.459375 = 0.81625.
    const float scale = 1.0f - 0.4f * 44100.0f / 96000.0f;
    auto* resonance = processor->getParameterState().getParameter("Resonance");
    // The sweep covers 0.4 of the way from the scaled resonance, 50 * 0.81625 = 40.8125, to 100,
    // which is 23.675, added to the knob's own 50: 73.675. Without the scaling it would end at 70,
    // far outside the tolerance.
    EXPECT_NEAR(ring.getTo(), resonance->convertTo0to1(50.0f + 0.4f * (100.0f - 50.0f * scale)), 1e-3f);
    EXPECT_NEAR(highest, ring.getTo(), 1e-4f) << "the dot reaches the end of the sweep, not past it";

    // For people to look at: the ring at 100 and 200 %.
    for (const int percent : {100, 200})
    {
        editor->setWindowSize(percent);
        const auto photo = juce::File(LOWMANCER_BINARY_DIR)
                               .getChildFile("modulation-resonance-96k-" + juce::String(percent) + ".png");
        photo.deleteFile();
        juce::FileOutputStream out(photo);
        juce::PNGImageFormat().writeImageToStream(render(), out);
    }
    // The window size was changed for the pictures only.
    editor->setWindowSize(100);
}

// Tab visits the controls panel by panel in reading order, then the footer; the framework's own
// focus traversal finds them, so the order is what Tab does in every host.
TEST_F(EditorTest, TabVisitsTheControlsInReadingOrder)
{
    juce::KeyboardFocusTraverser traverser;
    juce::StringArray hints;
    for (auto* c : traverser.getAllComponents(editor.get()))
    {
        auto* client = dynamic_cast<juce::TooltipClient*>(c);
        // The first sentence of a tooltip identifies a control. A component without one still adds
        // an empty string, so it keeps its place in the order and cannot slip in unnoticed.
        hints.add(client != nullptr ? client->getTooltip().upToFirstOccurrenceOf(".", false, false)
                                    : juce::String());
    }
    const juce::StringArray expected{
        "Cutoff",
        "Resonance",
        "Cutoff modulation depth: how far the cable moves it",
        "Resonance modulation depth: how far the cable moves it",
        "Drive",
        "Filter type",
        "Drive before or after the filter",
        "Lo-fi routing",
        "Rate",
        "Rate modulation depth: how far the cable moves it",
        "Bits",
        "Bits modulation depth: how far the cable moves it",
        "Amp: the output level",
        "Dry/wet",
        "Dry/wet modulation depth: how far the cable moves it",
        "LFO 1 tempo sync",
        "LFO 1 rate",
        "" /* its waves */,
        "LFO mix: LFO 1 to the left, LFO 2 to the right",
        "LFO 2 tempo sync",
        "LFO 2 rate",
        "" /* its waves */,
        "The previous preset",
        "The preset",
        "The next preset",
        "Random: new values for every control but drive, amp and dry/wet",
        "Settings: initialise, the default sound, the presets folder, window size, "
        "undo and more",
        "Save the sound as a preset"};
    // The lists are compared whole, so a control that is added, missing or moved fails here, and
    // so does a tooltip whose first sentence is reworded.
    EXPECT_EQ(hints, expected);
}

// The focused control's keys: arrows step (Shift finer, at least one step of a stepped control),
// Return types a value, Delete gives the default; choices step and wrap. Each change is one gesture
// a host records, and bursts of arrows are one undo step.
TEST_F(EditorTest, TheFocusedControlAnswersTheKeys)
{
    auto& content = editor->getContent();
    auto& cutoff = *content.getFilterSection().cutoffUnit.knob;
    const float start = get("Cutoff");
    // Calls the control directly, so focus is not needed. The result tells whether the control
    // used the key or lets it go on.
    const auto press = [](juce::Component& c, int key, juce::ModifierKeys mods = {})
    { return c.keyPressed(juce::KeyPress(key, mods, 0)); };

    ASSERT_TRUE(press(cutoff, juce::KeyPress::upKey));
    const float up = get("Cutoff");
    EXPECT_GT(up, start);
    press(cutoff, juce::KeyPress::downKey);
    EXPECT_NEAR(get("Cutoff"), start, 1.0f) << "down takes the step back";
    press(cutoff, juce::KeyPress::rightKey, Mods::shiftModifier);
    const float fine = get("Cutoff");
    EXPECT_GT(fine, start);
    EXPECT_LT(fine - start, (up - start) / 2.0f) << "Shift steps finer";
    // The burst has to be over before its step is asked for, so this waits in real time past the
    // length of a burst.
    pumpMessages(lowmancer::EditHistory::wheelBurstMilliseconds + 200);
    EXPECT_EQ(processor->getEditHistory().getUndoName(), "CUTOFF");
    ASSERT_TRUE(processor->getEditHistory().undo());
    EXPECT_EQ(get("Cutoff"), start) << "the three steps were one undo step";
    // Three separate steps would leave two more to undo, even if the value happened to match.
    EXPECT_FALSE(processor->getEditHistory().canUndo());

    auto& bits = *content.getLoFiSection().bitsUnit.knob;
    const float bitsBefore = get("Bits");
    press(bits, juce::KeyPress::downKey, Mods::shiftModifier);
    EXPECT_EQ(get("Bits"), bitsBefore - 1.0f) << "a stepped control moves at least one step";

    press(cutoff, juce::KeyPress::deleteKey);
    EXPECT_EQ(get("Cutoff"), 11000.0f) << "Delete: the default";
    press(cutoff, juce::KeyPress::returnKey);
    EXPECT_TRUE(content.getValueEntry().isVisible()) << "Return: typed entry";
    // Closed again so that the open entry does not stay over the controls for the keys that
    // follow.
    content.getValueEntry().close();

    auto& filterType = content.getFilterTypeSelector();
    press(filterType, juce::KeyPress::leftKey);
    EXPECT_EQ(get("Filter_Type"), 3.0f) << "left from the first choice wraps to the last";
    // Space steps forward and wraps at the other end: from 3, the last choice, to 0.
    press(filterType, juce::KeyPress::spaceKey);
    EXPECT_EQ(get("Filter_Type"), 0.0f);
    // Moves off the first choice, so that Backspace has something to reset.
    press(filterType, juce::KeyPress::rightKey);
    press(filterType, juce::KeyPress::backspaceKey);
    EXPECT_EQ(get("Filter_Type"), 0.0f) << "Backspace: the default";
    EXPECT_FALSE(press(filterType, 'z', Mods::commandModifier)) << "shortcuts go on to the window";
    EXPECT_FALSE(press(cutoff, 'z', Mods::commandModifier));
    EXPECT_FALSE(press(cutoff, juce::KeyPress::tabKey)) << "Tab moves on";
}
