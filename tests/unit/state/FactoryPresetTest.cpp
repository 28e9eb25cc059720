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
