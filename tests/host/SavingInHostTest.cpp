// Saving a preset by hand in the built plug-in's window, hosted under Xvfb: the framework's save
// dialog (the one used where the system has no dialog program), driven with real pointer and key
// events. Replacing a preset is asked about, for the file that will really be written. The
// photographs are left in the build folder (build/host-saving-*.png).

#include "PluginHost.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

using namespace host::window;

namespace
{
// What a command prints (xdotool's window searches).
juce::String outputOf(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(20000);
    return output.trim();
}

// The top-level window with this exact title, as the X server knows it ("" when none is shown).
juce::String windowTitled(const juce::String& title)
{
    return outputOf({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})
        .upToFirstOccurrenceOf("\n", false, false);
}

juce::Rectangle<int> geometryOf(const juce::String& window)
{
    // "X=..\nY=..\nWIDTH=..\nHEIGHT=..": the window's place on the display.
    juce::StringPairArray values;
    for (const auto& line :
         juce::StringArray::fromLines(outputOf({"xdotool", "getwindowgeometry", "--shell", window})))
        values.set(line.upToFirstOccurrenceOf("=", false, false),
                   line.fromFirstOccurrenceOf("=", false, false));
    return {values["X"].getIntValue(), values["Y"].getIntValue(), values["WIDTH"].getIntValue(),
            values["HEIGHT"].getIntValue()};
}

// Where no dialog program (zenity, kdialog) can be found, the plug-in uses the framework's dialog:
// the search path holds only the tools the test drives the display with.
class WithoutDialogPrograms
{
public:
    WithoutDialogPrograms()
        : path(juce::SystemStats::getEnvironmentVariable("PATH", {}))
    {
        folder.getFile().createDirectory();
        for (const auto* tool : {"xdotool", "import"})
            juce::File("/usr/bin")
                .getChildFile(tool)
                .createSymbolicLink(folder.getFile().getChildFile(tool), true);
        ::setenv("PATH", folder.getFile().getFullPathName().toRawUTF8(), 1);
    }

    ~WithoutDialogPrograms() { ::setenv("PATH", path.toRawUTF8(), 1); }

private:
    juce::String path;
    juce::TemporaryFile folder;
};

const auto photoFile = [](const char* name)
{ return juce::File(LOWMANCER_BINARY_DIR).getChildFile(juce::String("host-saving-") + name + ".png"); };
} // namespace

TEST(SavingInHost, ReplacingAPresetIsAskedAboutForTheFileWritten)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (ctest runs this under Xvfb)";
    const WithoutDialogPrograms noDialogPrograms;
    const auto presets = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getChildFile("Tessa_Line/Presets/Lowmancer");
    ASSERT_TRUE(presets.createDirectory());
    const auto existing = presets.getChildFile("Hand_Saved.lmp");
    const juce::String original =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Lowmancer>\n  <PARAM id=\"Bits\" "
        "value=\"5.0\"/>\n</Lowmancer>\n";
    ASSERT_TRUE(existing.replaceWithText(original, false, false, "\n"));

    auto plugin = host::load(host::Format::vst3);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 256);
    AudioThread audio(*plugin);
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    showAtTopLeft(*editor);

    // Opens the dialog with the save icon, types a name into its file name field and presses Return
    // (or clicks Save); saveAs returns the question's window if one was asked.
    const auto typeName = [&](const juce::String& typed, bool clickSave = false)
    {
        if (windowTitled("Save Preset").isEmpty())
        {
            xdotool({"mousemove", "396", "377", "click", "1"});
            pumpUntil([&] { return windowTitled("Save Preset").isNotEmpty(); });
        }
        const auto dialog = windowTitled("Save Preset");
        EXPECT_TRUE(dialog.isNotEmpty()) << "the dialog is open";
        const auto area = geometryOf(dialog);
        // The file name field runs along the dialog's foot, above its buttons.
        xdotool({"mousemove", juce::String(area.getCentreX()), juce::String(area.getBottom() - 64), "click",
                 "1"});
        runFor(300);
        xdotool({"key", "ctrl+a"});
        xdotool({"type", "--delay", "30", typed});
        if (clickSave) // at the dialog's bottom right
        {
            xdotool({"mousemove", juce::String(area.getRight() - 54), juce::String(area.getBottom() - 22)});
            runFor(300);
            xdotool({"click", "1"});
        }
        else
            xdotool({"key", "Return"});
    };
    const auto saveAs = [&](const juce::String& typed, const juce::String& photo)
    {
        typeName(typed);
        pumpUntil(
            [&] {
                return windowTitled("File already exists").isNotEmpty() ||
                       windowTitled("Save Preset").isEmpty();
            });
        runFor(300);
        screenshot(photoFile(photo.toRawUTF8()), 1280, 1024);
        return windowTitled("File already exists");
    };
    // Answers the question with a key, as a user at the keyboard would.
    const auto answer = [&](const juce::String& question, const char* key)
    {
        const auto area = geometryOf(question);
        xdotool({"mousemove", juce::String(area.getCentreX()), juce::String(area.getY() + 20), "click", "1"});
        runFor(200);
        xdotool({"key", key});
        pumpUntil([&] { return windowTitled("File already exists").isEmpty(); });
        runFor(300);
    };

    // "Hand_Saved.2" would be written as Hand_Saved.lmp, and "Hand_Saved" is it: both ask; Escape
    // keeps the file and the dialog.
    for (const auto* typed : {"Hand_Saved.2", "Hand_Saved"})
    {
        SCOPED_TRACE(typed);
        const auto question = saveAs(typed, juce::String("question-") + typed);
        ASSERT_TRUE(question.isNotEmpty()) << "asked before replacing Hand_Saved.lmp";
        answer(question, "Escape");
        EXPECT_EQ(existing.loadFileAsString(), original);
        EXPECT_TRUE(windowTitled("Save Preset").isNotEmpty()) << "back in the dialog";
    }

    // Return answers "Overwrite": the file is replaced, the dialog closes and the preset is current.
    const auto question = saveAs("Hand_Saved", "overwrite");
    ASSERT_TRUE(question.isNotEmpty());
    answer(question, "Return");
    pumpUntil([&] { return windowTitled("Save Preset").isEmpty(); });
    EXPECT_TRUE(windowTitled("Save Preset").isEmpty()) << "the dialog closed after saving";
    EXPECT_NE(existing.loadFileAsString(), original);
    EXPECT_TRUE(existing.loadFileAsString().contains("<PARAM id=\"Cutoff\"")) << "a whole preset was written";

    // A name is a name: one that leads out of the folder shown ("../escape", "a/b") or is longer
    // than 60 characters is refused with a message over the dialog (a second window of that title);
    // OK goes back to the dialog. (Return on a name with a "/" is the dialog's own way to open that
    // folder, which it shows; nothing is written either way.)
    const auto windowsTitled = [](const juce::String& title)
    {
        return juce::StringArray::fromLines(
                   outputOf({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}))
            .size();
    };
    const auto filesBefore = presets.getParentDirectory().findChildFiles(juce::File::findFiles, true).size();
    const struct
    {
        juce::String typed;
        bool clickSave;
    } refused[] = {{"../escape", true}, {"a/b", true}, {juce::String::repeatedString("n", 61), false}};
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.typed);
        typeName(r.typed, r.clickSave);
        pumpUntil([&] { return windowsTitled("Save Preset") == 2; });
        EXPECT_EQ(windowsTitled("Save Preset"), 2) << "a message says why";
        screenshot(photoFile(("refused-" + juce::String(r.typed.length())).toRawUTF8()), 1280, 1024);
        xdotool({"key", "Return"});
        pumpUntil([&] { return windowsTitled("Save Preset") == 1; });
        EXPECT_EQ(windowsTitled("Save Preset"), 1) << "back in the dialog";
    }
    EXPECT_EQ(presets.getParentDirectory().findChildFiles(juce::File::findFiles, true).size(), filesBefore)
        << "nothing written";
    xdotool({"key", "Escape"});
    pumpUntil([&] { return windowTitled("Save Preset").isEmpty(); });

    // A new name is saved without a question.
    EXPECT_TRUE(saveAs("Hand_Saved_Too", "new").isEmpty());
    pumpUntil([&] { return presets.getChildFile("Hand_Saved_Too.lmp").existsAsFile(); });
    EXPECT_TRUE(presets.getChildFile("Hand_Saved_Too.lmp").existsAsFile());
    EXPECT_TRUE(windowTitled("Save Preset").isEmpty());
    closeWindow(*plugin, editor);
}
