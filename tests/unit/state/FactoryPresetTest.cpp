#include "StateFixture.h"

#include "state/PluginState.h"
#include "state/SafeFiles.h"

namespace P = lowmancer::presets;

// The shipped bank: ordinary preset files in the exact format, including the start-up preset.
TEST_F(StateTest, FactoryPresetsAreOrdinaryPresetFiles)
{
    const juce::File folder(LOWMANCER_SOURCE_DIR "/resources/presets");
    const auto files = folder.findChildFiles(juce::File::findFiles, false, "*.lmp");
    EXPECT_GE(files.size(), 10);
    EXPECT_TRUE(folder.getChildFile("Hollow_Ox.lmp").existsAsFile());

    for (const auto& file : files)
    {
        SCOPED_TRACE(file.getFileName().toStdString());
        // A fresh processor for each file keeps values of the previous preset from hiding
        // something this one fails to set.
        lowmancer::LowmancerAudioProcessor p;
        ASSERT_TRUE(P::loadPreset(file, p.getParameterState()).wasOk());
        // The copy goes to the user's folder under the same file name, so the shipped file is
        // never overwritten.
        const auto copy = P::getPresetsDirectory().getChildFile(file.getFileName());
        ASSERT_TRUE(P::savePreset(p.getParameterState().copyState(), copy).wasOk());
        juce::MemoryBlock original, resaved;
        file.loadFileAsData(original);
        copy.loadFileAsData(resaved);
        EXPECT_EQ(original, resaved) << "saving the loaded preset gives the same bytes";
    }
}

TEST_F(StateTest, TheFactoryStartUpPresetIsLoadedByANewInstance)
{
    const juce::File factory(LOWMANCER_SOURCE_DIR "/resources/presets/Hollow_Ox.lmp");
    P::getPresetsDirectory().createDirectory();
    // Must be in place before the processor is built, since the constructor is what loads it.
    ASSERT_TRUE(factory.copyFileTo(P::getPresetsDirectory().getChildFile("Hollow_Ox.lmp")));
    lowmancer::LowmancerAudioProcessor p;
    EXPECT_EQ(p.getCurrentPreset().getName(), "Hollow_Ox");
    // The parameter's default is LOWPASS, so NOTCH shows that the preset's values were applied and
    // not just its name.
    EXPECT_EQ(p.getParameterState().getParameter("Filter_Type")->getCurrentValueAsText(), "NOTCH");
}

// A new user (no presets folder yet) gets the bank that travels inside the plug-in, once: what the
// user deletes or edits afterwards stays as the user left it.
TEST_F(StateTest, ANewUserGetsTheFactoryBankFromThePlugInOnce)
{
    const auto folder = P::getPresetsDirectory();
    // A missing folder is what marks a new user, so it has to be gone before the first processor
    // exists.
    folder.deleteRecursively();
    const auto shipped = juce::File(LOWMANCER_SOURCE_DIR "/resources/presets")
                             .findChildFiles(juce::File::findFiles, false, "*.lmp");
    // Pins the size of the bank: adding or removing a shipped preset means changing this number.
    ASSERT_EQ(shipped.size(), 13);

    {
        lowmancer::LowmancerAudioProcessor first;
        EXPECT_EQ(first.getCurrentPreset().getName(), "Hollow_Ox");
        EXPECT_EQ(first.getParameterState().getParameter("Filter_Type")->getCurrentValueAsText(), "NOTCH");
    }
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*.lmp"), shipped.size());
    for (const auto& file : shipped)
    {
        juce::MemoryBlock expected, written;
        file.loadFileAsData(expected);
        folder.getChildFile(file.getFileName()).loadFileAsData(written);
        EXPECT_EQ(written, expected) << file.getFileName();
    }

    // One preset is deleted and one edited between the two instances. The folder now exists, so
    // the second instance must install nothing, and 12 of the 13 files remain.
    ASSERT_TRUE(folder.getChildFile("Tape_Wobble.lmp").deleteFile());
    writeText(folder.getChildFile("Radio_Static.lmp"), "edited");
    lowmancer::LowmancerAudioProcessor second;
    EXPECT_EQ(second.getCurrentPreset().getName(), "Hollow_Ox");
    EXPECT_FALSE(folder.getChildFile("Tape_Wobble.lmp").exists()) << "a deleted preset came back";
    EXPECT_EQ(folder.getChildFile("Radio_Static.lmp").loadFileAsString(), "edited");
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*.lmp"), shipped.size() - 1);
}

// The way back to the factory bank: what is missing is written again; what the user changed under
// a factory name is named, and replaced only when asked; the user's own presets are never touched.
TEST_F(StateTest, TheFactoryBankCanBeRestored)
{
    const auto folder = P::getPresetsDirectory();
    folder.deleteRecursively();
    // Building the processor fills the empty folder, so the first comparison finds nothing missing
    // or changed.
    lowmancer::LowmancerAudioProcessor p;
    auto& library = p.getPresetLibrary();
    const auto unchanged = library.compareWithFactoryBank();
    EXPECT_TRUE(unchanged.missing.isEmpty() && unchanged.changed.isEmpty());
    EXPECT_EQ(library.restoreFactoryBank(true), 0) << "nothing to write";

    ASSERT_TRUE(folder.getChildFile("Tape_Wobble.lmp").deleteFile());
    writeText(folder.getChildFile("Radio_Static.lmp"), "edited");
    ASSERT_TRUE(folder.getChildFile("Hollow_Ox.lmp").deleteFile());
    // A link to an endless device stands in for a preset. Reading it to its end would never
    // finish, so the comparison has to report it as changed without doing that.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(folder.getChildFile("Hollow_Ox.lmp"), true));
    writeText(folder.getChildFile("Mine.lmp"), "my own");
    const auto differences = library.compareWithFactoryBank();
    EXPECT_EQ(differences.missing, juce::StringArray({"Tape_Wobble"}));
    auto changed = differences.changed;
    // Sorted because the order in which changes are reported is not part of what is tested.
    changed.sort(false);
    EXPECT_EQ(changed, juce::StringArray({"Hollow_Ox", "Radio_Static"}));

    // The return value counts the files written. Without permission to replace, that is only the
    // missing Tape_Wobble.
    EXPECT_EQ(library.restoreFactoryBank(false), 1);
    EXPECT_TRUE(folder.getChildFile("Tape_Wobble.lmp").existsAsFile());
    EXPECT_EQ(folder.getChildFile("Radio_Static.lmp").loadFileAsString(), "edited") << "kept without asking";

    // Tape_Wobble is already back, so the two changed presets are what is left to write.
    EXPECT_EQ(library.restoreFactoryBank(true), 2);
    const juce::File shipped(LOWMANCER_SOURCE_DIR "/resources/presets");
    for (const auto* name : {"Radio_Static.lmp", "Hollow_Ox.lmp"})
    {
        juce::MemoryBlock expected, written;
        shipped.getChildFile(name).loadFileAsData(expected);
        folder.getChildFile(name).loadFileAsData(written);
        EXPECT_EQ(written, expected) << name;
    }
    // The link itself must be replaced by a regular file, not written through to its target.
    EXPECT_FALSE(folder.getChildFile("Hollow_Ox.lmp").isSymbolicLink());
    EXPECT_EQ(folder.getChildFile("Mine.lmp").loadFileAsString(), "my own");
    EXPECT_TRUE(library.compareWithFactoryBank().changed.isEmpty());
}

// The bank as the LV2's presets give it (the values in its description, which a host sets on the
// ports), taken as a host's port values are, holds the same 29 values as the preset loaded in the
// window; so does a value a host hands back rounded through 0..1.
TEST_F(StateTest, TheFactoryBankAsPortValuesEqualsThePresetsAsLoaded)
{
    const juce::File folder(LOWMANCER_SOURCE_DIR "/resources/presets");
    const auto bank = P::factoryPresets();
    ASSERT_EQ(bank.size(), 13u);
    EXPECT_EQ(bank.front().name, "Crushed_Drums") << "by name";
    for (const auto& preset : bank)
    {
        SCOPED_TRACE(preset.name.toStdString());
        lowmancer::LowmancerAudioProcessor window, ports, rounded;
        ASSERT_TRUE(
            P::loadPreset(folder.getChildFile(preset.name + ".lmp"), window.getParameterState()).wasOk());
        for (const auto& info : lowmancer::parameterTable())
        {
            const float value = preset.values[static_cast<std::size_t>(info.index)];
            // What a host that keeps values from 0 to 1 in floats hands back.
            const float normalised = (value - info.start) / (info.end - info.start);
            const float back = info.start + normalised * (info.end - info.start);
            for (auto* p : {&ports, &rounded})
            {
                auto* parameter = p->getParameterState().getParameter(info.id);
                parameter->setValueNotifyingHost(
                    parameter->convertTo0to1(lowmancer::onParameterGrid(info, p == &ports ? value : back)));
            }
            const auto raw = [&](lowmancer::LowmancerAudioProcessor& p)
            { return p.getParameterState().getRawParameterValue(info.id)->load(); };
            EXPECT_EQ(raw(ports), raw(window)) << info.id;
            EXPECT_EQ(raw(rounded), raw(window)) << info.id << " from " << back;
        }
    }
}

// The bank's one-step rename, with folder names in any script: it moves a filled folder to a free
// name, and leaves a filled folder or a file that already has the name as it was.
TEST_F(StateTest, TheBankIsRenamedIntoPlaceOnlyWhereNothingIs)
{
    const auto parent = P::getPresetsDirectory().getParentDirectory();
    for (const auto* name : {"Zoë", "音楽家", "🎛️"})
    {
        SCOPED_TRACE(name);
        const auto staging = parent.getChildFile(juce::String(".staging-") + juce::String::fromUTF8(name));
        const auto target = parent.getChildFile(juce::String::fromUTF8(name));
        writeText(staging.getChildFile("a.lmp"), "new");

        writeText(target.getChildFile("b.lmp"), "theirs");
        EXPECT_FALSE(lowmancer::renameWithoutReplacing(staging, target)) << "a filled folder";
        EXPECT_EQ(target.getChildFile("b.lmp").loadFileAsString(), "theirs");
        EXPECT_FALSE(target.getChildFile("a.lmp").exists());
        EXPECT_TRUE(staging.getChildFile("a.lmp").existsAsFile());

        ASSERT_TRUE(target.deleteRecursively());
        ASSERT_TRUE(target.replaceWithText("a file"));
        EXPECT_FALSE(lowmancer::renameWithoutReplacing(staging, target)) << "a file";
        EXPECT_EQ(target.loadFileAsString(), "a file");

        ASSERT_TRUE(target.deleteFile());
        EXPECT_TRUE(lowmancer::renameWithoutReplacing(staging, target)) << "a free name";
        EXPECT_EQ(target.getChildFile("a.lmp").loadFileAsString(), "new");
        EXPECT_FALSE(staging.exists());
        target.deleteRecursively();
    }
}
