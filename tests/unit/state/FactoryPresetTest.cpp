#include "StateFixture.h"

#include "state/PluginState.h"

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
        lowmancer::LowmancerAudioProcessor p;
        ASSERT_TRUE(P::loadPreset(file, p.getParameterState()).wasOk());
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
    ASSERT_TRUE(factory.copyFileTo(P::getPresetsDirectory().getChildFile("Hollow_Ox.lmp")));
    lowmancer::LowmancerAudioProcessor p;
    EXPECT_EQ(p.getCurrentPreset().getName(), "Hollow_Ox");
    EXPECT_EQ(p.getParameterState().getParameter("Filter_Type")->getCurrentValueAsText(), "NOTCH");
}

// A new user (no presets folder yet) gets the bank that travels inside the plug-in, once: what the
// user deletes or edits afterwards stays as the user left it.
TEST_F(StateTest, ANewUserGetsTheFactoryBankFromThePlugInOnce)
{
    const auto folder = P::getPresetsDirectory();
    folder.deleteRecursively();
    const auto shipped = juce::File(LOWMANCER_SOURCE_DIR "/resources/presets")
                             .findChildFiles(juce::File::findFiles, false, "*.lmp");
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

    ASSERT_TRUE(folder.getChildFile("Tape_Wobble.lmp").deleteFile());
    writeText(folder.getChildFile("Radio_Static.lmp"), "edited");
    lowmancer::LowmancerAudioProcessor second;
    EXPECT_EQ(second.getCurrentPreset().getName(), "Hollow_Ox");
    EXPECT_FALSE(folder.getChildFile("Tape_Wobble.lmp").exists()) << "a deleted preset came back";
    EXPECT_EQ(folder.getChildFile("Radio_Static.lmp").loadFileAsString(), "edited");
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*.lmp"), shipped.size() - 1);
}
