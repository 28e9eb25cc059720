/*
 * Drives the footer as a user would and checks what reaches the parameters, the preset files and
 * the screen. Button clicks and menu results go through the footer's commands to the preset
 * library and the processor; the name label catches up when the editor's timer callback runs.
 * Clicks, dialogs and alerts work through the message queue, so messages are pumped before a
 * result or the current modal window is examined. The tests share a presets folder on disk, and a
 * modal window has to be dismissed before the next step looks for its own.
 */
#include "EditorFixture.h"

#include "editor/FileBrowser.h"
#include "state/ParameterSet.h"

namespace P = lowmancer::presets;
using R = juce::Rectangle<int>;

namespace
{
// Saves through a processor of its own, so the parameters and the current preset of the one under
// test stay as they are. A failed ASSERT_TRUE leaves just this helper; the calling test carries
// on.
void writePreset(const juce::String& name, float cutoff)
{
    lowmancer::LowmancerAudioProcessor p;
    auto* param = p.getParameterState().getParameter("Cutoff");
    // setValueNotifyingHost expects a value from 0 to 1, so the cutoff in its own unit is
    // converted first.
    param->setValueNotifyingHost(param->convertTo0to1(cutoff));
    // The folder has to exist before the save: a missing one makes saving fail, as a later test
    // shows.
    P::getPresetsDirectory().createDirectory();
    ASSERT_TRUE(
        P::savePreset(p.getParameterState().copyState(), P::getPresetsDirectory().getChildFile(name + ".lmp"))
            .wasOk());
}
} // namespace

TEST_F(EditorTest, FooterLayoutAtBothSizes)
{
    auto& footer = editor->getContent().getFooter();
    const struct
    {
        int w, h;
        // The positions hang together: previous and next keep 5 pixels from the name, and config
        // and save line up with its ends. In the first row the name runs from 223 to 414, so next
        // starts at 419 and save ends at 374 + 40 = 414.
        R name, prev, next, save, config, random;
    } sizes[] = {
        {636,
         66,
         {223, 13, 191, 20},
         {198, 13, 20, 20},
         {419, 13, 20, 20},
         {374, 38, 40, 16},
         {223, 38, 40, 16},
         {459, 17, 51, 33}},
        {640,
         115,
         {224, 23, 192, 34},
         {199, 23, 20, 34},
         {421, 23, 20, 34},
         {376, 62, 40, 27},
         {224, 62, 40, 27},
         {461, 29, 51, 58}},
    };
    for (const auto& s : sizes)
    {
        footer.setSize(s.w, s.h);
        EXPECT_EQ(footer.getPresetNameLabel().getBounds(), s.name) << s.w;
        // The menu button must cover the name exactly, so that a click anywhere on the name opens
        // the preset menu.
        EXPECT_EQ(footer.getPresetMenuButton().getBounds(), s.name) << s.w;
        EXPECT_EQ(footer.getPrevButton().getBounds(), s.prev) << s.w;
        EXPECT_EQ(footer.getNextButton().getBounds(), s.next) << s.w;
        EXPECT_EQ(footer.getSaveButton().getBounds(), s.save) << s.w;
        EXPECT_EQ(footer.getConfigButton().getBounds(), s.config) << s.w;
        EXPECT_EQ(footer.getRandomButton().getBounds(), s.random) << s.w;
    }
    // Built straight from the processor's parts, with no editor around it to set its bounds or run
    // its tick.
    Footer fresh(EditorContext{processor->getPresetLibrary(), processor->getEditHistory(),
                               processor->getSignalChain().getModulationReadings(),
                               processor->getLfosFollowSong()});
    EXPECT_EQ(fresh.getBounds(), R(0, 0, 640, 115)) << "its own size until the editor places it";
    EXPECT_EQ(fresh.getPresetNameLabel().getText(), "") << "empty until the first tick";
}

TEST_F(EditorTest, FooterPaintsTheNameBoxShadowAndWordmarks)
{
    const auto image = render();
    // The footer sits at (2, 332): its name box at (223, 13) inside it.
    EXPECT_EQ(image.getPixelAt(2 + 300, 332 + 18), juce::Colour(0xff1c91ab)) << "name box";
    EXPECT_EQ(image.getPixelAt(2 + 100, 332 + 60), juce::Colour(0xff191919)) << "footer ground";
    // Compares two rows of one column, 1 and 9 pixels below the footer's top edge, so the test
    // depends on the direction of the fade and not on its exact shades.
    EXPECT_GT(image.getPixelAt(2 + 100, 332 + 1).getRed(), image.getPixelAt(2 + 100, 332 + 9).getRed())
        << "the shadow fades downwards";
    // Counts pixels of exactly the wordmark's colour. Smoothed edges do not match, so the
    // thresholds lie far below the areas searched: 300 of 6120 pixels for the white mark and 40 of
    // 2470 for the grey one.
    int white = 0, grey = 0;
    for (int y = 332 + 13; y < 332 + 53; ++y)
        for (int x = 2 + 13; x < 2 + 166; ++x)
            white += image.getPixelAt(x, y) == juce::Colour(0xffffffff) ? 1 : 0;
    for (int y = 332 + 20; y < 332 + 46; ++y)
        for (int x = 2 + 528; x < 2 + 623; ++x)
            grey += image.getPixelAt(x, y) == juce::Colour(0xffbdbdbd) ? 1 : 0;
    EXPECT_GT(white, 300) << "product wordmark";
    EXPECT_GT(grey, 40) << "maker wordmark";
    EXPECT_EQ(editor->getContent().getFooter().getPresetNameLabel().getText(), "INIT");
}

TEST_F(EditorTest, PresetMenuListsThePresetsAndLoadsTheChosenOne)
{
    auto& footer = editor->getContent().getFooter();
    EXPECT_EQ(footer.getCommands().buildPresetMenu({}).getNumItems(), 0) << "no presets, an empty menu";
    // Result 0 is what a JUCE menu reports when it is dismissed; with an empty list there is no
    // name it could stand for either.
    footer.getCommands().handlePresetMenuResult({}, 0);

    writePreset("Alpha", 1000.0f);
    writePreset("Beta", 2000.0f);
    // The same list must go to the menu and to its result handler, because a result is a position
    // in that list. The test takes the names from here and does not assume which of the two comes
    // first.
    const auto names = processor->getPresetLibrary().listPresetNames();
    // Sets the name alone and loads nothing, so the cutoff checked further down can only come from
    // choosing the menu item.
    processor->getCurrentPreset().set(names[1], "");
    const auto menu = footer.getCommands().buildPresetMenu(names);
    ASSERT_EQ(menu.getNumItems(), 2);
    juce::PopupMenu::MenuItemIterator items(menu);
    for (int i = 0; items.next(); ++i)
    {
        const auto& item = items.getItem();
        // IDs start at 1 because 0 means dismissed; result 1 therefore loads names[0].
        EXPECT_EQ(item.itemID, i + 1);
        EXPECT_EQ(item.text, names[i]);
        EXPECT_TRUE(item.isEnabled);
        EXPECT_FALSE(item.isTicked);
        // A default-constructed colour means that the item has none of its own and is drawn in the
        // menu's normal colour.
        EXPECT_EQ(item.colour, i == 1 ? juce::Colour(0xff1c91ab) : juce::Colour())
            << "the current preset is coloured";
    }

    footer.getCommands().handlePresetMenuResult(names, 0);
    EXPECT_EQ(processor->getCurrentPreset().getName(), names[1]) << "dismissing changes nothing";
    footer.getCommands().handlePresetMenuResult(names, 1);
    EXPECT_EQ(processor->getCurrentPreset().getName(), names[0]);
    // The expected cutoff is picked by name, which keeps the check valid for either order of the
    // list.
    EXPECT_EQ(get("Cutoff"), names[0] == "Alpha" ? 1000.0f : 2000.0f);
    // Called directly instead of waiting for the timer; the label takes over the new name in this
    // callback.
    editor->timerCallback();
    EXPECT_EQ(footer.getPresetNameLabel().getText(), names[0]);
}

TEST_F(EditorTest, ArrowsStepThroughThePresets)
{
    writePreset("One", 1000.0f);
    writePreset("Two", 2000.0f);
    const auto names = processor->getPresetLibrary().listPresetNames();
    auto& footer = editor->getContent().getFooter();
    processor->getPresetLibrary().loadPresetAt(names, 0);
    // triggerClick posts the click as a message, so nothing has happened until messages are
    // pumped.
    footer.getNextButton().triggerClick();
    testing_support::pumpMessages(10);
    EXPECT_EQ(processor->getCurrentPreset().getName(), names[1]);
    footer.getNextButton().triggerClick();
    testing_support::pumpMessages(10);
    EXPECT_EQ(processor->getCurrentPreset().getName(), names[0]) << "wraps around";
    // Going back from index 0 wraps to the last preset, index 1, which covers the other end of the
    // list.
    footer.getPrevButton().triggerClick();
    testing_support::pumpMessages(10);
    EXPECT_EQ(processor->getCurrentPreset().getName(), names[1]);

    // A preset that cannot be loaded keeps its name, greyed, until something loads.
    P::getPresetsDirectory().getChildFile(names[0] + ".lmp").replaceWithText("not a preset");
    // The current preset is names[1], so this step wraps to the broken file at index 0. The failed
    // preset still counts as the position, which is why the next click goes on to names[1] and
    // does not stick.
    footer.getNextButton().triggerClick();
    testing_support::pumpMessages(10);
    editor->timerCallback();
    EXPECT_EQ(footer.getPresetNameLabel().getText(), names[0]);
    // JUCE stores a component's alpha in 8 bits, so the value read back can be off by up to one
    // step of 1/255.
    EXPECT_NEAR(footer.getPresetNameLabel().getAlpha(), Footer::notLoadedAlpha, 1.0f / 255.0f);
    footer.getNextButton().triggerClick();
    testing_support::pumpMessages(10);
    editor->timerCallback();
    EXPECT_EQ(footer.getPresetNameLabel().getText(), names[1]);
    EXPECT_FLOAT_EQ(footer.getPresetNameLabel().getAlpha(), 1.0f);
}

TEST_F(EditorTest, SavingMakesTheFileCurrentOnlyWhenItWasWritten)
{
    auto& footer = editor->getContent().getFooter();
    processor->getCurrentPreset().set("Before", "/before.lmp");
    set("Drive", 42.0f);
    // The name comes without an extension and the file is written as Warm.lmp; the preset's name
    // leaves the extension out.
    footer.getCommands().handleSaveDialogResult(P::getPresetsDirectory().getChildFile("Warm"));
    EXPECT_EQ(processor->getCurrentPreset().getName(), "Warm");
    EXPECT_TRUE(P::getPresetsDirectory().getChildFile("Warm.lmp").existsAsFile());
    EXPECT_TRUE(footer.getCommands().getLastSaveError().isEmpty());
    EXPECT_TRUE(
        footer.getCommands().buildPresetMenu(processor->getPresetLibrary().listPresetNames()).getNumItems() >
        0);

    // A folder that cannot be made: its parent is a plain file.
    const auto blocker =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("not-a-folder");
    // Nothing can be created beneath a plain file, so the save has to fail whatever rights the
    // user running the test has.
    ASSERT_TRUE(blocker.replaceWithText("x"));
    footer.getCommands().handleSaveDialogResult(blocker.getChildFile("Nope.lmp"));
    EXPECT_EQ(processor->getCurrentPreset().getName(), "Warm") << "the previous preset stays current";
    EXPECT_EQ(footer.getCommands().getLastSaveError(),
              "There is no folder " + blocker.getFullPathName() + ".")
        << "and the user is told why";

    // The message appears in an alert window (the tests run under Xvfb); dismiss it.
    testing_support::pumpMessages(50);
    auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    // The window is used right below, so a missing alert ends the test here instead of
    // dereferencing null.
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getName(), "Save Preset");
    alert->exitModalState(0);
    // Lets the alert finish closing, so that it is not still the modal component afterwards.
    testing_support::pumpMessages(50);
}

TEST_F(EditorTest, ConfigurationMenu)
{
    // The argument is the current window size in percent; it decides which entry of the size
    // submenu is ticked.
    const auto menu = editor->getContent().getFooter().getCommands().buildConfigMenu(150);
    const struct
    {
        // The IDs are what the result handler receives, so they matter as much as the texts. The
        // submenu's own entry has ID 0 because just its children can be chosen. Undo and redo are
        // greyed, as nothing has been edited yet.
        int id;
        const char* text;
        bool enabled;
    } expected[] = {{1, "INITIALIZE PARAMETERS", true},
                    {2, "SAVE CURRENT STATE AS DEFAULT", true},
                    {3, "OPEN PRESETS DIRECTORY", true},
                    {4, "GO TO CRASH LOG", true},
                    {-10, "LOWMANCER V 1.0.0", false},
                    {0, "WINDOW SIZE", true},
                    {5, "UNDO", false},
                    {6, "REDO", false},
                    {7, "SHOW MODULATION", true},
                    {8, "LFOS FOLLOW THE SONG", true},
                    {9, "RESTORE FACTORY PRESETS", true}};
    juce::PopupMenu::MenuItemIterator items(menu);
    int i = 0;
    while (items.next())
    {
        // Guards the index into the table when the menu has more items than expected; the count
        // after the loop catches a menu with fewer.
        ASSERT_LT(i, static_cast<int>(std::size(expected)));
        EXPECT_EQ(items.getItem().itemID, expected[i].id);
        EXPECT_EQ(items.getItem().text, expected[i].text);
        EXPECT_EQ(items.getItem().isEnabled, expected[i].enabled);
        EXPECT_FALSE(items.getItem().isSeparator);
        EXPECT_EQ(items.getItem().subMenu != nullptr, i == 5);
        ++i;
    }
    EXPECT_EQ(i, static_cast<int>(std::size(expected)));

    // The sizes, the current one ticked.
    juce::PopupMenu::MenuItemIterator last(menu);
    while (last.next() && last.getItem().subMenu == nullptr)
    {
    }
    ASSERT_NE(last.getItem().subMenu, nullptr);
    juce::PopupMenu::MenuItemIterator sizes(*last.getItem().subMenu);
    juce::StringArray texts, ticked;
    while (sizes.next())
    {
        texts.add(sizes.getItem().text);
        // A size item's ID is a base plus the percentage, and getIntValue reads the digits in
        // front of the percent sign: "150%" gives windowSizeItems + 150.
        EXPECT_EQ(sizes.getItem().itemID,
                  FooterCommands::windowSizeItems + texts[texts.size() - 1].getIntValue());
        if (sizes.getItem().isTicked)
            ticked.add(sizes.getItem().text);
    }
    EXPECT_EQ(texts, juce::StringArray({"100%", "125%", "150%", "175%", "200%"}));
    EXPECT_EQ(ticked, juce::StringArray({"150%"}));

    auto& footer = editor->getContent().getFooter();
    set("Cutoff", 500.0f);
    set("Bits", 3.0f);
    processor->getCurrentPreset().set("Kept", "/kept.lmp");
    // Drops what the set calls above may have recorded, so the count below belongs to initialising
    // alone.
    gestures.clear();
    footer.getCommands().handleConfigMenuResult(FooterCommands::initialiseParameters);
    EXPECT_EQ(get("Cutoff"), 11000.0f);
    EXPECT_EQ(get("Bits"), 16.0f);
    EXPECT_EQ(processor->getCurrentPreset().getName(), "Kept");
    // Two events per parameter, a begin and an end. Parameters that already have their default are
    // included, though just the cutoff and the bits were changed here.
    EXPECT_EQ(gestures.size(), 2u * lowmancer::numParameters);

    set("Bits", 5.0f);
    // Writes the default file and must leave the current preset alone, hence the name check after
    // it.
    footer.getCommands().handleConfigMenuResult(FooterCommands::saveCurrentStateAsDefault);
    EXPECT_TRUE(processor->getPresetLibrary().getUserDefaultFile().existsAsFile());
    EXPECT_EQ(processor->getCurrentPreset().getName(), "Kept");
    testing_support::pumpMessages(50);
    if (auto* confirmation = juce::Component::getCurrentlyModalComponent())
        confirmation->exitModalState(0); // the save's confirmation (tested below)
    testing_support::pumpMessages(50);

    const auto before = get("Bits");
    // None of these may act: 0 is a dismissed menu, the version line is there to be read, and 99
    // belongs to no item.
    for (const int ignored : {0, static_cast<int>(FooterCommands::versionLine), 99})
        footer.getCommands().handleConfigMenuResult(ignored);
    EXPECT_EQ(get("Bits"), before);
}

TEST_F(EditorTest, RandomiseLeavesItsFiveParametersAlone)
{
    const char* untouched[] = {"Drive", "Amplitude", "Dry_Wet_Mix", "Dry_Wet_Mix_Mod_Depth",
                               "Dry_Wet_Mix_Mod_Source"};
    set("Drive", 37.0f);
    set("Amplitude", -5.0f);
    set("Dry_Wet_Mix", 63.0f);
    set("Dry_Wet_Mix_Mod_Depth", 0.3f);
    set("Dry_Wet_Mix_Mod_Source", 2.0f);
    // Filled by reading back after the sets, so the comparison uses the values as the parameters
    // store them and can be exact.
    std::map<juce::String, float> before;
    for (const auto* id : untouched)
        before[id] = get(id);
    processor->getCurrentPreset().set("Kept", "/kept.lmp");

    auto& footer = editor->getContent().getFooter();
    int moved = 0;
    for (int round = 0; round < 6; ++round)
    {
        gestures.clear();
        const auto cutoff = get("Cutoff");
        footer.getRandomButton().triggerClick();
        testing_support::pumpMessages(10);
        // A draw may happen to land on the old cutoff, so moves are counted and five out of six
        // rounds are enough.
        moved += get("Cutoff") != cutoff ? 1 : 0;
        // A gesture has a begin and an end, so 24 drawn parameters make 48 events.
        EXPECT_EQ(gestures.size(), 48u) << "24 draws, each in its own gesture";
        for (const auto* id : untouched)
            EXPECT_EQ(get(id), before[id]) << id;
        for (const auto* id : {"Distortion_Routing", "LFO_1_Sync", "LFO_2_Sync"})
        {
            // getValue returns the normalised value. A two-state parameter must land on one of the
            // ends, because anything between them would not be a valid state.
            const float v = processor->getParameterState().getParameter(id)->getValue();
            EXPECT_TRUE(v == 0.0f || v == 1.0f) << id << " " << v;
        }
    }
    EXPECT_GE(moved, 5);
    EXPECT_EQ(processor->getCurrentPreset().getName(), "Kept");
}

namespace
{
// Searches depth first, beginning with the root itself, and returns the first match or null. With
// several components of the type, the order of the children decides which one is found.
template <typename Type>
Type* findChild(juce::Component& root)
{
    if (auto* found = dynamic_cast<Type*>(&root))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findChild<Type>(*child))
            return found;
    return nullptr;
}

// Like findChild, but the text must match exactly as well. A button with another text does not end
// the search.
juce::TextButton* findButton(juce::Component& root, const juce::String& text)
{
    if (auto* button = dynamic_cast<juce::TextButton*>(&root);
        button != nullptr && button->getButtonText() == text)
        return button;
    for (auto* child : root.getChildren())
        if (auto* found = findButton(*child, text))
            return found;
    return nullptr;
}
} // namespace

TEST_F(EditorTest, SaveDialogWorksWithoutADesktopPortal)
{
    // No zenity or kdialog here: the framework's own dialog opens.
    auto& footer = editor->getContent().getFooter();
    footer.getSaveButton().triggerClick();
    testing_support::pumpMessages(200);
    // This window type belongs to JUCE's own file chooser, so the cast also proves that no system
    // dialog was used.
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getName(), "Save Preset");
    auto* browser = findChild<juce::FileBrowserComponent>(*dialog);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->getRoot(), P::getPresetsDirectory());

    // Type a name and press the save button, as a user would.
    auto* nameBox = findChild<juce::TextEditor>(*browser);
    ASSERT_NE(nameBox, nullptr);
    // The synchronous notification tells the browser about the new text just as typing does;
    // without it the name could go unnoticed.
    nameBox->setText("FromDialog", juce::sendNotificationSync);
    auto* save = findButton(*dialog, "Save");
    ASSERT_NE(save, nullptr);
    save->triggerClick();
    testing_support::pumpMessages(300);
    EXPECT_TRUE(P::getPresetsDirectory().getChildFile("FromDialog.lmp").existsAsFile());
    EXPECT_EQ(processor->getCurrentPreset().getName(), "FromDialog");

    // Read through the earlier pointer, so the dialog object has to outlive its closing; it is
    // hidden, not destroyed.
    EXPECT_FALSE(dialog->isVisible()) << "the dialog closes after a save";

    // Cancelling changes nothing.
    footer.getSaveButton().triggerClick();
    testing_support::pumpMessages(200);
    dialog = dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(dialog, nullptr);
    // Ending the modal state with 0 counts as Cancel.
    dialog->exitModalState(0);
    testing_support::pumpMessages(200);
    EXPECT_EQ(processor->getCurrentPreset().getName(), "FromDialog");
    // The exact list also shows that neither the first save nor the cancelled one left another
    // preset behind.
    EXPECT_EQ(processor->getPresetLibrary().listPresetNames(), juce::StringArray({"FromDialog"}));
}

// Saving never replaces a preset without asking: the question is about the file that will be
// written, after the extension rule ("FromDialog.2" is written as FromDialog.lmp), in our dialog
// and after the system's; a name that would be empty is refused.
TEST_F(EditorTest, SavingOverAPresetAsksFirst)
{
    auto& footer = editor->getContent().getFooter();
    const auto existing = P::getPresetsDirectory().getChildFile("Kept.lmp");
    // The bare tag serves as a marker: as long as the file reads exactly like this, nothing has
    // been written over it.
    ASSERT_TRUE(existing.replaceWithText("<Lowmancer/>"));
    set("Drive", 33.0f);
    const auto modal = [] { return juce::Component::getCurrentlyModalComponent(); };
    // Returns the dialog so that the caller can check and close it. A lambda with a return value
    // cannot use ASSERT_NE, hence EXPECT_NE with an early return, and the cast gives both returns
    // the same type.
    const auto typeAndSave = [&](const juce::String& name)
    {
        footer.getSaveButton().triggerClick();
        testing_support::pumpMessages(200);
        auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(modal());
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr)
            return static_cast<juce::FileChooserDialogBox*>(nullptr);
        findChild<juce::TextEditor>(*findChild<juce::FileBrowserComponent>(*dialog))
            ->setText(name, juce::sendNotificationSync);
        findButton(*dialog, "Save")->triggerClick();
        testing_support::pumpMessages(200);
        return dialog;
    };

    // Both names lead to the same file: "Kept" gains the extension and "Kept.2" has ".2" replaced
    // by it. Comparing the typed name with the files on disk would miss the second case.
    for (const auto* typed : {"Kept", "Kept.2"})
    {
        SCOPED_TRACE(typed);
        auto* dialog = typeAndSave(typed);
        ASSERT_NE(dialog, nullptr);
        auto* question = dynamic_cast<juce::AlertWindow*>(modal());
        ASSERT_NE(question, nullptr) << "asks before replacing Kept.lmp";
        EXPECT_EQ(question->getName(), "File already exists");
        question->exitModalState(0); // Cancel
        testing_support::pumpMessages(200);
        EXPECT_EQ(existing.loadFileAsString(), "<Lowmancer/>");
        EXPECT_TRUE(dialog->isVisible()) << "back in the dialog";
        // Cancelling the question leaves the file dialog open, so it is closed here for the next
        // round to open a fresh one.
        dialog->exitModalState(0);
        testing_support::pumpMessages(200);
    }

    auto* dialog = typeAndSave("Kept.2");
    ASSERT_NE(dialog, nullptr);
    auto* question = dynamic_cast<juce::AlertWindow*>(modal());
    ASSERT_NE(question, nullptr);
    question->exitModalState(1); // Overwrite
    testing_support::pumpMessages(300);
    // The marker is gone, so the preset really was written to Kept.lmp and not to a file called
    // Kept.2.
    EXPECT_NE(existing.loadFileAsString(), "<Lowmancer/>");
    EXPECT_EQ(processor->getCurrentPreset().getName(), "Kept");
    EXPECT_FALSE(dialog->isVisible());

    // ".hidden" would be a nameless ".lmp": refused, with a word.
    dialog = typeAndSave(".hidden");
    ASSERT_NE(dialog, nullptr);
    auto* refusal = dynamic_cast<juce::AlertWindow*>(modal());
    ASSERT_NE(refusal, nullptr);
    EXPECT_EQ(refusal->getName(), "Save Preset") << "says that a preset needs a name";
    refusal->exitModalState(0);
    // The refusal sat on top of the file dialog, which is still open and has to be ended
    // separately.
    dialog->exitModalState(0);
    testing_support::pumpMessages(200);
    EXPECT_FALSE(P::getPresetsDirectory().getChildFile(".lmp").exists());

    // After the system's dialog: it asked about "Kept.x", which is written as Kept.lmp.
    ASSERT_TRUE(existing.replaceWithText("<Lowmancer/>"));
    // Hands the result over directly, as the system's dialog would. Kept.x does not exist, so no
    // such dialog would have warned about it, and the question must come from the command itself.
    footer.getCommands().handleSaveDialogResult(P::getPresetsDirectory().getChildFile("Kept.x"), &footer);
    testing_support::pumpMessages(100);
    question = dynamic_cast<juce::AlertWindow*>(modal());
    ASSERT_NE(question, nullptr);
    question->exitModalState(0);
    testing_support::pumpMessages(100);
    EXPECT_EQ(existing.loadFileAsString(), "<Lowmancer/>");
}

// Without a file browser, "OPEN PRESETS DIRECTORY" and "GO TO CRASH LOG" show the path instead of
// doing nothing.
TEST_F(EditorTest, WithoutAFileBrowserThePathIsShown)
{
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end; otherwise later tests would run with the empty folder as their search path.
    const auto path = juce::SystemStats::getEnvironmentVariable("PATH", {});
    const juce::TemporaryFile emptyFolder;
    // A TemporaryFile just picks an unused path. Creating a folder there gives PATH a place that
    // exists and holds no programs.
    ASSERT_TRUE(emptyFolder.getFile().createDirectory());
    ::setenv("PATH", emptyFolder.getFile().getFullPathName().toRawUTF8(), 1);
    EXPECT_FALSE(lowmancer::fileBrowser::isAvailable());

    auto& commands = editor->getContent().getFooter().getCommands();
    // Returns the path shown, or an empty string if no window appeared, which then fails the
    // caller's comparison.
    const auto shown = [&](int item)
    {
        commands.handleConfigMenuResult(item);
        testing_support::pumpMessages(50);
        auto* message = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
        juce::String text;
        if (message != nullptr)
        {
            // The path is in a text field of the alert. It is read before the window is dismissed,
            // because afterwards the pointer may no longer be valid.
            text = message->getTextEditorContents("path");
            message->exitModalState(1);
            testing_support::pumpMessages(50);
        }
        return text;
    };
    EXPECT_EQ(shown(FooterCommands::openPresetsDirectory), P::getPresetsDirectory().getFullPathName());
    EXPECT_TRUE(shown(FooterCommands::goToCrashLog).endsWith("LowmancerLog.txt"));
    ::setenv("PATH", path.toRawUTF8(), 1);
    emptyFolder.getFile().deleteRecursively();
}

// "RESTORE FACTORY PRESETS" asks before replacing a changed factory preset (Keep Mine writes only
// what is missing, Cancel writes nothing) and always says what it did.
TEST_F(EditorTest, RestoringTheFactoryPresetsAsksBeforeReplacingChanges)
{
    auto& footer = editor->getContent().getFooter();
    const auto folder = P::getPresetsDirectory();
    // Starts from a complete, unedited bank. The two changes that follow are then the only
    // differences, which the counts of 1 below depend on.
    processor->getPresetLibrary().restoreFactoryBank(true); // whatever earlier tests left there
    ASSERT_TRUE(folder.getChildFile("Radio_Static.lmp").replaceWithText("edited"));
    ASSERT_TRUE(folder.getChildFile("Tape_Wobble.lmp").deleteFile());
    const auto modal = []
    { return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent()); };
    // Opens the question, presses the named button and returns the window's title. Title and
    // description are read before the click, as the window closes with it.
    const auto choose = [&](const char* button)
    {
        footer.getCommands().handleConfigMenuResult(FooterCommands::restoreFactoryPresetsItem, &footer);
        testing_support::pumpMessages(50);
        auto* question = modal();
        EXPECT_NE(question, nullptr);
        if (question == nullptr)
            return juce::String();
        const auto asked = question->getName();
        EXPECT_TRUE(question->getDescription().contains("Radio_Static")) << question->getDescription();
        findButton(*question, button)->triggerClick();
        testing_support::pumpMessages(50);
        return asked;
    };
    // Returns the text of the closing message, or an empty string if there is no window, which is
    // how the Cancel case is recognised.
    const auto dismissMessage = [&]
    {
        auto* message = modal();
        if (message == nullptr)
            return juce::String();
        // The window describes itself as "title. message".
        const auto text = message->getDescription().fromFirstOccurrenceOf(". ", false, false);
        message->exitModalState(0);
        testing_support::pumpMessages(50);
        return text;
    };

    juce::String said;
    EXPECT_EQ(choose("Cancel"), "Restore Factory Presets");
    EXPECT_EQ(dismissMessage(), "") << "Cancel writes nothing and says nothing";
    EXPECT_FALSE(folder.getChildFile("Tape_Wobble.lmp").exists());

    // Writes the missing Tape_Wobble and passes over the edited Radio_Static, hence a count of 1.
    choose("Keep Mine");
    said = dismissMessage();
    EXPECT_TRUE(said.startsWith("1 factory preset was written to")) << said;
    EXPECT_TRUE(folder.getChildFile("Tape_Wobble.lmp").existsAsFile());
    EXPECT_EQ(folder.getChildFile("Radio_Static.lmp").loadFileAsString(), "edited");

    // Tape_Wobble was restored in the previous step, so Radio_Static is the only one left to write
    // and the count is 1 again.
    choose("Replace");
    said = dismissMessage();
    EXPECT_TRUE(said.startsWith("1 factory preset was written to")) << said;
    EXPECT_NE(folder.getChildFile("Radio_Static.lmp").loadFileAsString(), "edited");

    // With nothing edited or missing the message comes at once. The choose helper is not used
    // because it expects a question first.
    footer.getCommands().handleConfigMenuResult(FooterCommands::restoreFactoryPresetsItem, &footer);
    testing_support::pumpMessages(50);
    EXPECT_EQ(dismissMessage(), "Every factory preset is in place; nothing was written.")
        << "no question then";
}

// A preset named in a script Roboto lacks is drawn in an installed system font, not as nothing or
// boxes; Latin names stay Roboto. The footer is photographed for people to look at.
TEST_F(EditorTest, NamesInOtherScriptsAreDrawnInASystemFont)
{
    auto& label = editor->getContent().getFooter().getPresetNameLabel();
    // Shows a name without loading a preset, renders the whole editor and cuts out the label's
    // area. The area is converted to editor coordinates, which match the image's pixels at 100%.
    const auto photograph = [&](const juce::String& name)
    {
        processor->getCurrentPreset().set(name, "/nowhere/" + name + ".lmp");
        const auto image = render();
        return image.getClippedImage(editor->getLocalArea(&label, label.getLocalBounds()));
    };
    // Counts the pixels that differ from the top left one, which is taken as background. An empty
    // label gives 0, so a count above 40 means that something was drawn.
    const auto ink = [](const juce::Image& image)
    {
        const auto background = image.getPixelAt(0, 0);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt(x, y) != background ? 1 : 0;
        return count;
    };
    const auto katakana =
        photograph(juce::CharPointer_UTF8("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88")); // テスト
    const auto kanji = photograph(juce::CharPointer_UTF8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e")); // 日本語
    const auto latin = photograph("Hollow_Ox");
    EXPECT_GT(ink(katakana), 40);
    EXPECT_GT(ink(kanji), 40);
    EXPECT_GT(ink(latin), 40);
    // Both names have three characters, so a font that draws the same box for every missing glyph
    // would give two identical pictures. The pictures are crops of the same label, so their sizes
    // agree.
    bool same = true;
    for (int y = 0; y < katakana.getHeight(); ++y)
        for (int x = 0; x < katakana.getWidth(); ++x)
            same = same && katakana.getPixelAt(x, y) == kanji.getPixelAt(x, y);
    EXPECT_FALSE(same) << "each character its own glyph, not one box for all";

    // Called for its side effect: the mixed name becomes current and is what the pictures below
    // show. The returned crop is not used.
    photograph(
        juce::CharPointer_UTF8("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"));
    for (const int percent : {100, 200})
    {
        editor->setWindowSize(percent);
        const auto photo =
            juce::File(LOWMANCER_BINARY_DIR)
                .getChildFile(percent == 100 ? "footer-japanese.png" : "footer-japanese-200.png");
        photo.deleteFile();
        juce::FileOutputStream out(photo);
        juce::PNGImageFormat().writeImageToStream(render(), out);
    }
    editor->setWindowSize(100);
}

// The preset's name is marked while the sound differs from the preset as it was loaded or saved:
// after an edit, a random draw or initialising; not after undoing back to it, saving, loading or
// restoring a host state. "SAVE CURRENT STATE AS DEFAULT" says that it saved.
TEST_F(EditorTest, ThePresetNameIsMarkedWhileTheSoundDiffersFromThePreset)
{
    writePreset("Alpha", 1000.0f);
    auto& library = processor->getPresetLibrary();
    auto& footer = editor->getContent().getFooter();
    auto& commands = footer.getCommands();
    // Runs the tick before reading, because the label and its mark are refreshed there.
    const auto shown = [&]
    {
        editor->timerCallback();
        return footer.getPresetNameLabel().getText();
    };
    library.loadPresetAt(library.listPresetNames(), 0);
    EXPECT_EQ(shown(), "Alpha");

    {
        // The braces end the action before the undo below, so the change is complete and can be
        // taken back as one step.
        const EditHistory::ScopedAction edit(processor->getEditHistory(), "CUTOFF");
        set("Cutoff", 3000.0f);
    }
    EXPECT_EQ(shown(), "Alpha *") << "an edit";
    // The mark disappears again after an undo, so it follows a comparison of the sound with the
    // preset and is not a flag that any edit leaves set.
    ASSERT_TRUE(processor->getEditHistory().undo());
    EXPECT_EQ(shown(), "Alpha") << "undone: the preset's sound again";
    commands.randomiseParameters();
    EXPECT_EQ(shown(), "Alpha *") << "a random draw";
    // A random draw changes many parameters, yet one undo brings back the preset's sound: the
    // whole draw is a single step in the history.
    ASSERT_TRUE(processor->getEditHistory().undo());
    EXPECT_EQ(shown(), "Alpha");
    commands.handleConfigMenuResult(FooterCommands::initialiseParameters);
    EXPECT_EQ(shown(), "Alpha *") << "initialised";

    const auto saved = P::getPresetsDirectory().getChildFile("Gamma.lmp");
    // Saving makes Gamma current and its sound the new reference, so the initialised parameters
    // are no longer marked as a difference from Alpha.
    ASSERT_TRUE(library.saveAsPreset(saved).wasOk());
    EXPECT_EQ(shown(), "Gamma") << "saved";

    // A host state restored: that sound is the current preset's, whatever it was saved with.
    set("Drive", 40.0f);
    EXPECT_EQ(shown(), "Gamma *");
    juce::MemoryBlock state;
    // Taken while the name is marked, with the drive at 40. Restoring it brings that drive back,
    // and the mark still goes, because the restored sound becomes the reference in place of
    // Gamma's file.
    processor->getStateInformation(state);
    set("Drive", 0.0f);
    processor->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(shown(), "Gamma");

    commands.handleConfigMenuResult(FooterCommands::saveCurrentStateAsDefault);
    testing_support::pumpMessages(50);
    auto* message = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(message, nullptr) << "the save is confirmed";
    // A failed save could bring up an alert as well, so the icon is what tells a confirmation from
    // a warning.
    EXPECT_EQ(message->getAlertType(), juce::MessageBoxIconType::InfoIcon) << "saved, not a warning";
    message->exitModalState(0);
    testing_support::pumpMessages(50);
    EXPECT_TRUE(P::getPresetsDirectory().getChildFile("User_Default.lmp").existsAsFile());
}
