/*
 * Exercises preset files and the library that lists, loads, steps through and saves them, using
 * real files in the presets folder. A processor picks its start-up preset while it is constructed,
 * so tests prepare the folder first and build the processor afterwards. The library writes its
 * results into the parameter state and current preset of that processor, and that is where the
 * tests look for them. Stepping starts from the current preset's name in the listing, so a name
 * that is not listed leaves everything as it is. Later tests cover failing writes, instances that
 * start together and folders that cannot be used.
 */
#include "StateFixture.h"

#include "state/DiagnosticLog.h"
#include "state/ParameterSet.h"
#include "state/PluginState.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>
#include <vector>

using namespace lowmancer;
namespace P = lowmancer::presets;

namespace
{
juce::File presetFile(const juce::String& name)
{
    // The extension is appended, not substituted: "Bright.old" gives "Bright.old.lmp". Saving
    // through the library follows another rule, tested further down.
    return P::getPresetsDirectory().getChildFile(name + ".lmp");
}

// A preset file whose only stored parameter is the cutoff.
void writeCutoffPreset(const juce::String& name, float cutoff)
{
    // Starts from the default tree and changes one value, so presets written here differ from each
    // other only in their cutoff.
    auto tree = createDefaultStateTree();
    tree.getChildWithProperty("id", "Cutoff").setProperty("value", cutoff, nullptr);
    P::getPresetsDirectory().createDirectory();
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and fails at its own checks.
    ASSERT_TRUE(P::savePreset(tree, presetFile(name)).wasOk());
}

void step(lowmancer::LowmancerAudioProcessor& p, P::Direction d)
{
    p.getPresetLibrary().stepPreset(d);
}
} // namespace

TEST_F(StateTest, AnEmptyFolderStartsAtInit)
{
    lowmancer::LowmancerAudioProcessor p;
    EXPECT_TRUE(P::getPresetsDirectory().getFullPathName().endsWith("/.config/Tessa_Line/Presets/Lowmancer"));
    EXPECT_EQ(p.getCurrentPreset().getName(), "INIT");
    EXPECT_EQ(p.getCurrentPreset().getFilePath(), "");
    EXPECT_TRUE(p.getPresetLibrary().listPresetNames().isEmpty());
    // With nothing listed, stepping in either direction has to leave INIT current.
    step(p, P::Direction::next);
    step(p, P::Direction::previous);
    EXPECT_EQ(p.getCurrentPreset().getName(), "INIT");
}

TEST_F(StateTest, PresetFileFormat)
{
    lowmancer::LowmancerAudioProcessor p;
    set(p, "Cutoff", 1234.0f);
    const auto file = presetFile("Format");
    ASSERT_TRUE(P::savePreset(p.getParameterState().copyState(), file).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const auto text = bytes.toString();
    // Pins the exact opening, including the empty line and the line holding a single space before
    // the root element. A change to the writer that still gives valid XML would fail here.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n \r\n<Lowmancer>\r\n"
                                "  <PARAM id=\"Cutoff\" value=\"1234.0\"/>\r\n"))
        << text.substring(0, 200);
    EXPECT_TRUE(text.endsWith("</Lowmancer>\r\n"));
    // A preset file leaves the name out, unlike the plug-in's state; the library takes it from the
    // file name.
    EXPECT_FALSE(text.contains("Preset_Name"));
    int lineFeeds = 0, crlf = 0;
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n')
        {
            ++lineFeeds;
            // Counts a line feed only when a carriage return stands before it. The two totals
            // match only if no bare line feed is present.
            crlf += i > 0 && text[i - 1] == '\r' ? 1 : 0;
        }
    EXPECT_EQ(lineFeeds, crlf) << "every line ends in CR LF";

    // Loading and saving again gives the same bytes.
    lowmancer::LowmancerAudioProcessor q;
    ASSERT_TRUE(P::loadPreset(file, q.getParameterState()).wasOk());
    const auto again = presetFile("Again");
    ASSERT_TRUE(P::savePreset(q.getParameterState().copyState(), again).wasOk());
    juce::MemoryBlock againBytes;
    again.loadFileAsData(againBytes);
    EXPECT_EQ(againBytes, bytes);
}

TEST_F(StateTest, LoadingRules)
{
    lowmancer::LowmancerAudioProcessor p;
    set(p, "Drive", 50.0f);
    // A name and path no file backs, used as markers to show that loadPreset leaves the current
    // preset alone.
    p.getCurrentPreset().set("Mine", "/x/Mine.lmp");

    // Well-formed up to its end but without the closing root tag. Its Cutoff could be read, yet
    // the file has to be refused as a whole.
    writeText(presetFile("Broken"), "<Lowmancer><PARAM id=\"Cutoff\" value=\"100\"/>");
    writeText(presetFile("Cut"), "<Lowmancer><PARAM id=\"Cutoff\" value=\"100\"/></Lowman");
    EXPECT_FALSE(P::loadPreset(presetFile("Cut"), p.getParameterState()).wasOk())
        << "cut short in the last tag";
    const auto failed = P::loadPreset(presetFile("Broken"), p.getParameterState());
    EXPECT_FALSE(failed.wasOk());
    EXPECT_EQ(failed.getErrorMessage(), "Invalid preset file supplied, could not load preset.");
    EXPECT_EQ(get(p, "Drive"), 50.0f);
    EXPECT_FALSE(P::loadPreset(presetFile("Missing"), p.getParameterState()).wasOk());

    // As with the plug-in's state, the root tag's name does not matter, only the PARAM children
    // do.
    writeText(presetFile("Partial"), "<Whatever>\r\n  <PARAM id=\"Bits\" value=\"5.0\"/>\r\n</Whatever>");
    EXPECT_TRUE(P::loadPreset(presetFile("Partial"), p.getParameterState()).wasOk());
    EXPECT_EQ(get(p, "Bits"), 5.0f);
    EXPECT_EQ(get(p, "Drive"), 0.0f) << "parameters the file does not name take their defaults";
    EXPECT_EQ(p.getCurrentPreset().getName(), "Mine") << "loading alone does not change the current preset";
}

// What is not a preset file is refused at once and without reading it all: a named pipe (which
// would block the window for ever), a link to a device that never ends, a file far too big. A
// hand-edited preset with comments and processing instructions loads.
TEST_F(StateTest, OnlyPresetSizedRegularFilesAreRead)
{
    lowmancer::LowmancerAudioProcessor p;
    set(p, "Bits", 9.0f);
    const auto pipe = presetFile("Pipe");
    // Nobody opens the pipe for writing, so a plain open for reading would wait without end.
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zero = presetFile("Zero");
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(zero, true));
    const auto huge = presetFile("Huge");
    {
        // The inner block closes the stream, so the file is complete on disk before it is loaded.
        juce::FileOutputStream out(huge);
        out.writeString("<Lowmancer>");
        // The padding alone comes to maximumPresetBytes, so the tags around it take the file over
        // that size.
        out.writeRepeatedByte(' ', P::maximumPresetBytes);
        out.writeString("</Lowmancer>");
    }
    const auto started = juce::Time::getMillisecondCounter();
    for (const auto& file : {pipe, zero, huge})
        EXPECT_FALSE(P::loadPreset(file, p.getParameterState()).wasOk()) << file.getFileName();
    // Two seconds is ample for a refusal based on file type and size, but short enough to notice a
    // reader working through endless data.
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 2000u) << "refused without reading them";
    EXPECT_EQ(get(p, "Bits"), 9.0f);

    // The list leaves out what is not a regular file; stepping onto one does not hang either.
    auto names = p.getPresetLibrary().listPresetNames();
    names.sort(false);
    // Huge is listed although it cannot be loaded: the listing goes by name and file type, not by
    // size or content.
    EXPECT_EQ(names, juce::StringArray({"Huge"}));
    // The name is handed over directly, bypassing the listing that would have left it out, so the
    // load itself must refuse the pipe.
    p.getPresetLibrary().loadPresetAt({"Pipe"}, 0);
    EXPECT_EQ(get(p, "Bits"), 9.0f);

    writeText(presetFile("Commented"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- darker -->\n<?editor tabs=2?>\n"
              "<Lowmancer>\n  <!-- was 16 -->\n  <PARAM id=\"Bits\" value=\"6.0\"/>\n"
              "</Lowmancer>\n");
    EXPECT_TRUE(P::loadPreset(presetFile("Commented"), p.getParameterState()).wasOk());
    EXPECT_EQ(get(p, "Bits"), 6.0f);
    pipe.deleteFile();
}

TEST_F(StateTest, ListingFollowsTheFolder)
{
    // "Bright.old" shows that only the last extension is taken off, and ".Hidden" that a leading
    // dot does not keep a preset out of the list.
    for (const auto* name : {"Bright.old", "Alpha", ".Hidden"})
        writeCutoffPreset(name, 500.0f);
    writeText(P::getPresetsDirectory().getChildFile("Notes.txt"), "not a preset");
    writeText(P::getPresetsDirectory().getChildFile("Upper.LMP"), "not listed on a case-sensitive system");
    P::getPresetsDirectory().getChildFile("Folder.lmp").createDirectory();

    lowmancer::LowmancerAudioProcessor p;
    auto names = p.getPresetLibrary().listPresetNames();
    // Sorted before comparing, so the test does not depend on the order the folder is read in. The
    // sort respects case, and the dot comes before the letters.
    names.sort(false);
    SCOPED_TRACE(names.joinIntoString("|").toStdString());
    EXPECT_EQ(names, juce::StringArray({".Hidden", "Alpha", "Bright.old"}));
}

TEST_F(StateTest, SteppingWrapsAroundInListingOrder)
{
    writeCutoffPreset("A", 1000.0f);
    writeCutoffPreset("B", 2000.0f);
    writeCutoffPreset("C", 3000.0f);
    lowmancer::LowmancerAudioProcessor p;
    const auto names = p.getPresetLibrary().listPresetNames();
    ASSERT_EQ(names.size(), 3);
    // The listing order is not assumed, so each preset's cutoff is worked out from its name; the
    // value then proves which file was loaded.
    const auto cutoffOf = [](const juce::String& n) {
        return n == "A" ? 1000.0f : n == "B" ? 2000.0f : 3000.0f;
    };

    p.getPresetLibrary().loadPresetAt(names, 2);
    EXPECT_EQ(p.getCurrentPreset().getName(), names[2]);
    EXPECT_EQ(p.getCurrentPreset().getFilePath(), presetFile(names[2]).getFullPathName());

    // From index 2 of three, next wraps to 0, previous goes back to 2, and one more previous
    // reaches 1.
    step(p, P::Direction::next);
    EXPECT_EQ(p.getCurrentPreset().getName(), names[0]) << "after the last comes the first";
    EXPECT_EQ(get(p, "Cutoff"), cutoffOf(names[0]));
    step(p, P::Direction::previous);
    EXPECT_EQ(p.getCurrentPreset().getName(), names[2]) << "before the first comes the last";
    EXPECT_EQ(get(p, "Cutoff"), cutoffOf(names[2]));
    step(p, P::Direction::previous);
    EXPECT_EQ(p.getCurrentPreset().getName(), names[1]);

    // A name that differs only in letter case is not in the listing.
    p.getCurrentPreset().setName(names[0].toLowerCase());
    set(p, "Cutoff", 80.0f);
    // The cutoff was set to 80 just before, so a lookup that ignored case would show itself by
    // loading one of the stored values.
    step(p, P::Direction::next);
    EXPECT_EQ(get(p, "Cutoff"), 80.0f);
}

TEST_F(StateTest, SteppingWithOneDottedPresetReloadsIt)
{
    writeCutoffPreset("Bright.old", 4321.0f);
    lowmancer::LowmancerAudioProcessor p;
    p.getPresetLibrary().loadPresetAt(p.getPresetLibrary().listPresetNames(), 0);
    EXPECT_EQ(p.getCurrentPreset().getName(), "Bright.old");
    for (const auto direction : {P::Direction::next, P::Direction::previous})
    {
        set(p, "Cutoff", 80.0f);
        // With a single entry both directions wrap to index 0, so the same file is read again and
        // replaces the 80 set above. The whole name "Bright.old" must be found in the list; cut at
        // its dot it would match nothing.
        step(p, direction);
        EXPECT_EQ(get(p, "Cutoff"), 4321.0f);
        EXPECT_EQ(p.getCurrentPreset().getFilePath(), presetFile("Bright.old").getFullPathName());
    }
}

TEST_F(StateTest, UnreadablePresetStillBecomesCurrentSoSteppingMovesOn)
{
    writeText(presetFile("Broken"), "garbage");
    lowmancer::LowmancerAudioProcessor p;
    set(p, "Cutoff", 700.0f);
    p.getPresetLibrary().loadPresetAt({"Broken"}, 0);
    // The name moves on although the load failed, because the next step starts from it. If the
    // earlier name stayed, each step would run into the same broken file again.
    EXPECT_EQ(p.getCurrentPreset().getName(), "Broken");
    EXPECT_FALSE(p.getCurrentPreset().isLoaded()) << "marked as not loaded";
    EXPECT_EQ(get(p, "Cutoff"), 700.0f);

    writeCutoffPreset("Good", 900.0f);
    p.getPresetLibrary().loadPresetAt({"Good"}, 0);
    EXPECT_TRUE(p.getCurrentPreset().isLoaded());
}

TEST_F(StateTest, SaveAsAppliesTheExtensionRuleAndMakesTheFileCurrent)
{
    lowmancer::LowmancerAudioProcessor p;
    set(p, "Resonance", 42.0f);
    const auto dir = P::getPresetsDirectory();
    // What follows the last dot counts as an extension and is replaced: "Bright.old" becomes
    // "Bright.lmp", while a name without a dot gains ".lmp".
    const struct
    {
        const char* typed;
        const char* written;
    } cases[] = {{"Warm", "Warm.lmp"}, {"Bright.old", "Bright.lmp"}, {"Kept.lmp", "Kept.lmp"}};
    for (const auto& c : cases)
    {
        const auto result = p.getPresetLibrary().saveAsPreset(dir.getChildFile(c.typed));
        EXPECT_TRUE(result.wasOk());
        EXPECT_TRUE(dir.getChildFile(c.written).existsAsFile()) << c.written;
        EXPECT_EQ(p.getCurrentPreset().getFilePath(), dir.getChildFile(c.written).getFullPathName());
        // The current name comes from the file written, not from the text typed, so the library
        // finds it in its list and can step on from it.
        EXPECT_EQ(p.getCurrentPreset().getName(), dir.getChildFile(c.written).getFileNameWithoutExtension());
        EXPECT_TRUE(p.getPresetLibrary().listPresetNames().contains(p.getCurrentPreset().getName()));
    }

    // Outside the presets folder: current, but not listed.
    const auto elsewhere =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("Elsewhere");
    EXPECT_TRUE(p.getPresetLibrary().saveAsPreset(elsewhere).wasOk());
    EXPECT_EQ(p.getCurrentPreset().getName(), "Elsewhere");
    EXPECT_FALSE(p.getPresetLibrary().listPresetNames().contains("Elsewhere"));
    step(p, P::Direction::next);
    EXPECT_EQ(p.getCurrentPreset().getName(), "Elsewhere") << "not listed: stepping does nothing";

    // A name that would be empty once the rule has made the extension "lmp".
    for (const auto* typed : {".hidden", ".lmp", " .x"})
    {
        // ".hidden" and ".lmp" are all extension and leave nothing in front of it; " .x" leaves
        // only a space, which counts as empty too.
        const auto refused = p.getPresetLibrary().saveAsPreset(dir.getChildFile(typed));
        EXPECT_FALSE(refused.wasOk()) << typed;
        EXPECT_EQ(refused.getErrorMessage(), "A preset needs a name.");
    }
    EXPECT_FALSE(dir.getChildFile(".lmp").exists());
    EXPECT_EQ(p.getCurrentPreset().getName(), "Elsewhere");

    // The longest name is 60 characters in any script; one more is refused and the message says so.
    const auto name60 = juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xa9"), 60);
    EXPECT_TRUE(p.getPresetLibrary().saveAsPreset(dir.getChildFile(name60)).wasOk());
    EXPECT_TRUE(dir.getChildFile(name60 + ".lmp").existsAsFile());
    // 60 letters and the x make 61; the extension is not part of the count.
    const auto tooLong = p.getPresetLibrary().saveAsPreset(dir.getChildFile(name60 + "x.lmp"));
    EXPECT_EQ(tooLong.getErrorMessage(), "A preset name has at most 60 characters; this one has 61.");
    EXPECT_FALSE(dir.getChildFile(name60 + "x.lmp").exists());
    EXPECT_EQ(p.getCurrentPreset().getName(), name60);

    // Into a folder that is not there: nothing written, and the message names the folder.
    const auto missing = p.getPresetLibrary().saveAsPreset(dir.getChildFile("a/b"));
    EXPECT_EQ(missing.getErrorMessage(),
              "There is no folder " + dir.getChildFile("a").getFullPathName() + ".");
    EXPECT_EQ(p.getCurrentPreset().getName(), name60);
}

TEST_F(StateTest, AFailedSaveReportsItAndKeepsThePreviousPreset)
{
    lowmancer::LowmancerAudioProcessor p;
    p.getCurrentPreset().set("Before", "/before.lmp");
    // A folder that cannot exist: its parent is a file.
    const auto blocker =
        juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("plain-file");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    // The parent exists but is a plain file, and the message is the same as for a missing folder.
    const auto result = p.getPresetLibrary().saveAsPreset(blocker.getChildFile("Nope"));
    EXPECT_FALSE(result.wasOk());
    EXPECT_EQ(result.getErrorMessage(), "There is no folder " + blocker.getFullPathName() + ".");
    EXPECT_EQ(p.getCurrentPreset().getName(), "Before");
    EXPECT_EQ(p.getCurrentPreset().getFilePath(), "/before.lmp");
}

TEST_F(StateTest, AWriteThatFailsHalfwayLeavesTheGoodPresetInPlace)
{
    writeCutoffPreset("Good", 1500.0f);
    juce::MemoryBlock good;
    // Keeps the bytes of the good file to compare with after the failed write.
    presetFile("Good").loadFileAsData(good);

    lowmancer::LowmancerAudioProcessor p;
    set(p, "Cutoff", 9000.0f);
    // Files may grow to only 512 bytes: the write runs out of room part way, like a full disk.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that savePreset can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered. An ordinary user could not raise the hard limit again, and
    // the old value has to come back below.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = P::savePreset(p.getParameterState().copyState(), presetFile("Good"));
    // Restored before any check runs, because the limit and the signal handler belong to the whole
    // process and would affect later output and other tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result.wasOk());
    juce::MemoryBlock after;
    presetFile("Good").loadFileAsData(after);
    // Equal bytes mean that the old file was not opened and overwritten in place; the new content
    // must be complete before it takes over the name.
    EXPECT_EQ(after, good);
    EXPECT_EQ(p.getPresetLibrary().listPresetNames(), juce::StringArray({"Good"}))
        << "no temporary file is left behind";
}

TEST_F(StateTest, StartUpOrder)
{
    {
        // The three blocks share one folder, and each new processor starts from what the block
        // before left there. The order shown is User_Default, then Hollow_Ox, then INIT.
        writeCutoffPreset("Hollow_Ox", 2222.0f);
        lowmancer::LowmancerAudioProcessor p;
        EXPECT_EQ(p.getCurrentPreset().getName(), "Hollow_Ox");
        EXPECT_EQ(p.getCurrentPreset().getFilePath(), presetFile("Hollow_Ox").getFullPathName());
        EXPECT_EQ(get(p, "Cutoff"), 2222.0f);

        set(p, "Cutoff", 3333.0f);
        set(p, "Bits", 7.0f);
        // Stores the edited values, 3333 and 7, under the default's name, so the next block can
        // tell that file from Hollow_Ox with its 2222.
        EXPECT_TRUE(p.getPresetLibrary().saveUserDefault().wasOk());
        EXPECT_EQ(p.getCurrentPreset().getName(), "Hollow_Ox")
            << "storing the default keeps the current preset";
        EXPECT_TRUE(p.getPresetLibrary().listPresetNames().contains("User_Default"));
    }
    {
        lowmancer::LowmancerAudioProcessor p;
        // Both files are present now, and the user's default wins.
        EXPECT_EQ(p.getCurrentPreset().getName(), "User_Default");
        EXPECT_EQ(p.getCurrentPreset().getFilePath(),
                  p.getPresetLibrary().getUserDefaultFile().getFullPathName());
        EXPECT_EQ(get(p, "Cutoff"), 3333.0f);
        EXPECT_EQ(get(p, "Bits"), 7.0f);
    }
    {
        // A folder named like the default is not a file: skipped.
        presetFile("User_Default").deleteFile();
        presetFile("User_Default").createDirectory();
        // Hollow_Ox has to go as well, otherwise it would be the next choice and INIT would not be
        // reached.
        presetFile("Hollow_Ox").deleteFile();
        lowmancer::LowmancerAudioProcessor p;
        EXPECT_EQ(p.getCurrentPreset().getName(), "INIT");
        EXPECT_EQ(get(p, "Cutoff"), 11000.0f);
    }
}

TEST_F(StateTest, ALibraryWorksInTheFolderItIsGiven)
{
    lowmancer::LowmancerAudioProcessor p;
    const juce::TemporaryFile place;
    const auto folder = place.getFile();
    // Works in its own folder but shares the processor's parameters and current preset, so what it
    // loads is visible on p.
    PresetLibrary library(folder, p.getParameterState(), p.getCurrentPreset());

    // Whether the folder exists decides: it is filled only when missing. A user who has emptied
    // the folder therefore does not get the bank back.
    EXPECT_TRUE(library.installFactoryBank()) << "a missing folder gets the factory bank";
    EXPECT_TRUE(library.listPresetNames().contains("Hollow_Ox"));
    EXPECT_FALSE(library.installFactoryBank()) << "an existing folder is left as it is";

    set(p, "Cutoff", 777.0f);
    ASSERT_TRUE(library.saveAsPreset(folder.getChildFile("Mine")).wasOk());
    EXPECT_TRUE(folder.getChildFile("Mine.lmp").existsAsFile());
    EXPECT_EQ(library.presetFileFor("Mine"), folder.getChildFile("Mine.lmp"));
    ASSERT_TRUE(library.saveUserDefault().wasOk());
    EXPECT_TRUE(folder.getChildFile("User_Default.lmp").existsAsFile());

    set(p, "Cutoff", 5000.0f);
    const auto names = library.listPresetNames();
    // Looked up by name, because the factory presets stand in the same list and the position of
    // "Mine" is not fixed.
    library.loadPresetAt(names, names.indexOf("Mine"));
    EXPECT_EQ(get(p, "Cutoff"), 777.0f);
    EXPECT_EQ(p.getCurrentPreset().getFilePath(), folder.getChildFile("Mine.lmp").getFullPathName());

    EXPECT_TRUE(p.getPresetLibrary().listPresetNames().isEmpty()) << "the user's folder is untouched";
    // Deleted with its contents by hand, since removing it as a single file would not work on a
    // folder that still holds presets.
    folder.deleteRecursively();
}

TEST_F(StateTest, NamesFromStateDataNeverReachOutsideThePresetsFolder)
{
    writeCutoffPreset("A", 1000.0f);
    lowmancer::LowmancerAudioProcessor p;
    for (const auto* name : {"../escape", "a/b", "..", ".", ""})
        EXPECT_EQ(p.getPresetLibrary().presetFileFor(name), juce::File()) << name;
    EXPECT_EQ(p.getPresetLibrary().presetFileFor("Fine.Name"), presetFile("Fine.Name"));

    // A name can arrive from a host's saved session, so it is not limited to what the save dialog
    // accepts. Stepping from it must neither load anything nor replace it.
    p.getCurrentPreset().setName("../A");
    step(p, P::Direction::next);
    EXPECT_EQ(p.getCurrentPreset().getName(), "../A");
}

TEST_F(StateTest, StateAndPresetsAreNeverLogged)
{
    lowmancer::LowmancerAudioProcessor p;
    const auto block = stateOf(p);
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    p.getPresetLibrary().saveAsPreset(presetFile("Logged"));
    p.getPresetLibrary().stepPreset(P::Direction::next);
    // Saving state, loading it, saving a preset and stepping have all run by now, and none of them
    // may create the log folder.
    EXPECT_FALSE(logFolder().exists());
}

// Eight instances starting at once for a new user: each finds the whole factory bank and starts
// with the start-up preset, none of them with a folder another one is still filling.
TEST_F(StateTest, InstancesStartingAtOnceEachFindTheWholeBank)
{
    const juce::TemporaryFile place;
    const auto folder = place.getFile().getChildFile("Presets/Lowmancer");
    constexpr int instances = 8;
    // Which thread gets ahead varies from run to run, so the race is repeated from a missing
    // folder several times.
    for (int trial = 0; trial < 5; ++trial)
    {
        std::vector<std::unique_ptr<lowmancer::LowmancerAudioProcessor>> processors;
        std::vector<std::unique_ptr<PresetLibrary>> libraries;
        for (int i = 0; i < instances; ++i)
        {
            processors.push_back(std::make_unique<lowmancer::LowmancerAudioProcessor>());
            // Each library has its own processor, so the threads share nothing but the folder on
            // disk.
            libraries.push_back(std::make_unique<PresetLibrary>(
                folder, processors.back()->getParameterState(), processors.back()->getCurrentPreset()));
        }
        std::atomic<int> waiting{instances};
        std::vector<std::thread> threads;
        for (int i = 0; i < instances; ++i)
            threads.emplace_back(
                [&, i]
                {
                    // A simple starting gate: each thread counts itself in and spins until the
                    // count reaches zero, so all eight enter loadStartupPreset at nearly the same
                    // moment.
                    --waiting;
                    while (waiting.load() > 0)
                        std::this_thread::yield();
                    libraries[static_cast<std::size_t>(i)]->loadStartupPreset(presets::fallbackName);
                });
        for (auto& t : threads)
            t.join();
        for (int i = 0; i < instances; ++i)
        {
            EXPECT_EQ(processors[static_cast<std::size_t>(i)]->getCurrentPreset().getName(), "Hollow_Ox")
                << "trial " << trial << ", instance " << i;
            // Checks a value as well as the name, since a name alone would not show that the
            // preset's contents were read.
            EXPECT_EQ(get(*processors[static_cast<std::size_t>(i)], "Filter_Type"), 3.0f) << "the notch";
        }
        EXPECT_EQ(libraries[0]->listPresetNames().size(), 13);
        // Hidden entries are skipped here, so the one child left is the presets folder itself.
        // Leftover working folders start with a dot and are looked for separately below.
        EXPECT_EQ(folder.getParentDirectory().getNumberOfChildFiles(
                      juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
                  1)
            << "no half-filled folder is left beside it";
        EXPECT_TRUE(folder.getParentDirectory()
                        .findChildFiles(juce::File::findDirectories, false, ".Lowmancer-*")
                        .isEmpty());
        // Without this the next trial would find a complete folder and have nothing to race for.
        folder.deleteRecursively();
    }
    place.getFile().deleteRecursively();
}

// The presets folder removed while the window is open: saving creates it again and the preset is
// where the list looks.
TEST_F(StateTest, SavingCreatesARemovedFolderAgain)
{
    lowmancer::LowmancerAudioProcessor p;
    const juce::TemporaryFile place;
    const auto folder = place.getFile().getChildFile("Lowmancer");
    ASSERT_TRUE(folder.createDirectory());
    PresetLibrary library(folder, p.getParameterState(), p.getCurrentPreset());
    // The library was built while the folder existed, so it must look again when saving and not
    // rely on what it saw then.
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_TRUE(library.saveAsPreset(folder.getChildFile("Mine")).wasOk());
    // Only the saved preset is listed: making the folder again does not bring the factory bank
    // with it. The library's own folder is recreated, unlike other missing folders, which are
    // refused.
    EXPECT_EQ(library.listPresetNames(), juce::StringArray{"Mine"});
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_TRUE(library.saveUserDefault().wasOk());
    EXPECT_EQ(library.listPresetNames(), juce::StringArray{"User_Default"});
    place.getFile().deleteRecursively();
}

// A presets folder that cannot be used (a link to nowhere or round in a loop, a file in its place,
// a parent that is a file, a read-only folder): the instance starts on the plug-in's own copy of
// the factory start-up preset, as a new user's first start does, greyed and without a file, and
// says why; a writable empty folder still starts at INIT.
TEST_F(StateTest, AFolderThatCannotBeUsedStartsOnTheBuiltInStartUpPreset)
{
    // Runs at once and keeps the built-in start-up values as the expected result. ADD_FAILURE is
    // used because an ASSERT needs a function returning void, and the zeros only satisfy the
    // return type.
    const auto hollow = []
    {
        for (const auto& preset : P::factoryPresets())
            if (preset.name == P::fallbackName)
                return preset.values;
        ADD_FAILURE() << "no factory start-up preset";
        return std::array<float, numParameters>{};
    }();
    const auto folder = P::getPresetsDirectory();
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // Root can write despite the permission bits, so for root the read-only folder counts as
    // usable and is expected to start at INIT.
    const bool root = ::geteuid() == 0;

    struct Case
    {
        const char* name;
        std::function<void()> make;
        const char* why; // nullptr: the folder can be used
    };
    // Each make function puts one kind of obstacle where the presets folder should be, and why is
    // a piece of the message expected for it.
    const Case cases[] = {
        {"a link that leads nowhere",
         [&] { ASSERT_TRUE(home.getChildFile("nowhere/at/all").createSymbolicLink(folder, true)); },
         "is a link that leads to no folder"},
        {"a link round in a loop",
         [&]
         {
             // The link at the folder's place points to Loop and Loop points back, so following
             // either one gets nowhere.
             const auto other = folder.getSiblingFile("Loop");
             ASSERT_TRUE(other.createSymbolicLink(folder, true));
             ASSERT_TRUE(folder.createSymbolicLink(other, true));
         },
         "is a link that leads to no folder"},
        {"a file in its place", [&] { ASSERT_TRUE(folder.replaceWithText("not a folder")); },
         "is not a folder"},
        {"a parent that is a file",
         [&]
         {
             // Removes the folder above and puts a file under its name, so the presets folder
             // cannot be created beneath it.
             folder.getParentDirectory().deleteRecursively();
             ASSERT_TRUE(folder.getParentDirectory().replaceWithText("not a folder"));
         },
         "cannot be made"},
        {"a read-only folder (not for root, who writes anyway)",
         [&]
         {
             ASSERT_TRUE(folder.createDirectory().wasOk());
             ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
         },
         root ? nullptr : "cannot be written"},
        {"a writable empty folder", [&] { ASSERT_TRUE(folder.createDirectory().wasOk()); }, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ::chmod(folder.getFullPathName().toRawUTF8(), 0755);
        // Clears what the previous case left. Write permission is given back first, since a
        // read-only folder could not be emptied.
        home.getChildFile(".config/Tessa_Line").deleteRecursively();
        folder.getSiblingFile("Loop").deleteFile();
        // Only the parent is made; what stands in the folder's own place is up to the case.
        ASSERT_TRUE(folder.getParentDirectory().createDirectory().wasOk());
        // Must come before the processor, whose constructor looks at the folder and settles the
        // start-up preset.
        c.make();

        lowmancer::LowmancerAudioProcessor p;
        const auto& problem = p.getPresetLibrary().getFolderProblem();
        if (c.why == nullptr)
        {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(p.getCurrentPreset().getName(), "INIT") << "the user's own empty folder";
            continue;
        }
        // The message has to give both the reason and the full path, so the user knows which
        // folder to mend.
        EXPECT_TRUE(problem.contains(c.why) && problem.contains(folder.getFullPathName())) << problem;
        EXPECT_EQ(p.getCurrentPreset().getName(), "Hollow_Ox");
        EXPECT_FALSE(p.getCurrentPreset().isLoaded()) << "greyed: no file holds it";
        EXPECT_EQ(p.getCurrentPreset().getFilePath(), "");
        // Compares each parameter exactly with the built-in preset, so a start on plain defaults
        // under the right name would fail.
        for (const auto& info : parameterTable())
            EXPECT_EQ(get(p, info.id), hollow[static_cast<std::size_t>(info.index)]) << info.id;

        // The window says why on the greyed name's hint.
        const std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditor());
        int hintsThatSayWhy = 0;
        // Held in a std::function so that the lambda can call itself and walk down the whole
        // component tree.
        std::function<void(juce::Component&)> visit = [&](juce::Component& c)
        {
            // Tooltips come from a separate base class that only some components have, hence the
            // cast; the others are just passed through.
            if (auto* hinted = dynamic_cast<juce::SettableTooltipClient*>(&c))
                hintsThatSayWhy += hinted->getTooltip().contains(problem) ? 1 : 0;
            for (auto* child : c.getChildren())
                visit(*child);
        };
        visit(*editor);
        // Exactly one, so the reason is neither missing nor repeated on other controls.
        EXPECT_EQ(hintsThatSayWhy, 1);

        // The diagnostics log says it too, where it can be written.
        const auto log = diagnostics::writeDiagnosticLog();
        EXPECT_TRUE(log.loadFileAsString().contains(problem)) << log.getFullPathName();
    }
    ::chmod(folder.getFullPathName().toRawUTF8(), 0755);
    // The last case leaves a usable folder behind, and it goes too, so nothing made here stays in
    // the home folder.
    home.getChildFile(".config/Tessa_Line").deleteRecursively();
    folder.getSiblingFile("Loop").deleteFile();
}
