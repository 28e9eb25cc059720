// The current preset's name wherever a host shows one: an LV2 preset the host applies names itself
// in the window (and in the state the instance saves), and the VST3's and the VST 2.4's one program
// is named after the current preset.

#include "PluginHost.h"
#include "WindowDriver.h"
#include "state/ParameterSet.h"
#include "state/PluginState.h"

#include <gtest/gtest.h>

using host::Format;
using namespace host::window;

namespace
{
// The preset name in a hosted LV2's saved state (the framework's host saves it as Turtle with our
// state string, base-64 encoded, inside).
juce::String presetNameSavedBy(juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock saved;
    plugin.getStateInformation(saved);
    const auto text = saved.toString();
    const auto encoded = text.fromFirstOccurrenceOf(":StateString>", false, false)
                             .fromFirstOccurrenceOf("\"", false, false)
                             .upToFirstOccurrenceOf("\"", false, false);
    juce::MemoryBlock state;
    if (!state.fromBase64Encoding(encoded))
        return {};
    const auto read = lowmancer::readHostState(state.getData(), static_cast<int>(state.getSize()));
    return read.has_value() ? read->presetName.value_or("") : juce::String();
}
} // namespace

TEST(PresetsInHost, AnLv2PresetTheHostAppliesNamesItself)
{
    auto plugin = host::load(Format::lv2);
    ASSERT_NE(plugin, nullptr);
    int tape = -1;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        if (plugin->getProgramName(i) == "Tape_Wobble")
            tape = i;
    ASSERT_GE(tape, 0) << "the host lists the factory presets by name";
    plugin->prepareToPlay(48000.0, 512);
    plugin->setCurrentProgram(tape);
    juce::AudioBuffer<float> silence(2, 512);
    silence.clear();
    host::process(*plugin, silence, 512);

    EXPECT_EQ(presetNameSavedBy(*plugin), "Tape_Wobble");
    const auto preset = juce::parseXML(juce::File(LOWMANCER_SOURCE_DIR "/resources/presets/Tape_Wobble.lmp"));
    ASSERT_NE(preset, nullptr);
    const auto* cutoffElement = preset->getChildByAttribute("id", "Cutoff");
    ASSERT_NE(cutoffElement, nullptr);
    const auto cutoff = lowmancer::decimalNumber(cutoffElement->getStringAttribute("value")).value_or(-1.0f);
    EXPECT_NEAR(host::getReal(*plugin, Format::lv2, "Cutoff"), cutoff, 0.5f) << "every value applied";

    if (std::getenv("DISPLAY") == nullptr)
        return;
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    showAtTopLeft(*editor);
    runFor(500);
    // The footer's name, for people to look at: "Tape_Wobble", no asterisk.
    screenshot(juce::File(LOWMANCER_BINARY_DIR).getChildFile("host-lv2-preset-chosen.png"));
    closeWindow(*plugin, editor);
}

// (The framework's VST3 host lists a plug-in's programs only through a program parameter, which
// one program has none of: the VST3's program list is read through its own interface by the
// careless-host suite.)
TEST(PresetsInHost, TheOneProgramIsNamedAfterTheCurrentPreset)
{
    auto plugin = host::load(Format::vst2);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->getNumPrograms(), 1);
    EXPECT_EQ(plugin->getProgramName(0), "INIT") << "the suite's empty presets folder starts at INIT";
}
