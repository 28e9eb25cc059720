#include "PluginHost.h"
#include "WindowDriver.h"

#include "state/ParameterSet.h"
#include "state/PluginState.h"

#include <gtest/gtest.h>

using host::Format;

namespace
{
// Lowmancer's own state block inside what JUCE's VST3 host saves: the component state, base64.
juce::MemoryBlock lowmancerBlockOfVst3(const juce::MemoryBlock& hostState)
{
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    // Stays empty when the data is not JUCE's XML or has no IComponent child; valuesOf then finds
    // no values and the size check in the test stops it.
    juce::MemoryBlock block;
    if (xml != nullptr)
        if (auto* component = xml->getChildByName("IComponent"))
            block.fromBase64Encoding(component->getAllSubText());
    return block;
}

// LV2 hosts keep the plug-in's state as a string property of the saved LV2 state (Turtle).
const char* const stateStringKey = "StateString";

juce::String lv2StateString(const juce::MemoryBlock& lv2State)
{
    const auto text = lv2State.toString();
    const int key = text.indexOf(stateStringKey);
    if (key < 0)
        return {};
    // Searching from the key skips quoted text of earlier properties: in StateString> "12.ab" the
    // result is 12.ab, without the quotes.
    const int open = text.indexOfChar(key, '"');
    const int close = text.indexOfChar(open + 1, '"');
    return text.substring(open + 1, close);
}

juce::MemoryBlock withLv2StateString(const juce::MemoryBlock& lv2State, const juce::String& replacement)
{
    auto text = lv2State.toString();
    const auto current = lv2StateString(lv2State);
    text = text.replace(current, replacement);
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

std::map<juce::String, float> valuesOf(const juce::MemoryBlock& lowmancerBlock)
{
    std::map<juce::String, float> values;
    // A block that readHostState rejects gives an empty map. Keying by id makes the comparison
    // independent of the order of the children.
    if (const auto state =
            lowmancer::readHostState(lowmancerBlock.getData(), static_cast<int>(lowmancerBlock.getSize())))
        for (const auto& child : state->tree)
            values[child["id"].toString()] = static_cast<float>(child["value"]);
    return values;
}
} // namespace

TEST(CrossFormat, StateSavedByVst3RestoresInLv2)
{
    auto vst3 = host::load(Format::vst3);
    ASSERT_NE(vst3, nullptr);
    const struct
    {
        const char* id;
        float value;
    } settings[] = {{"Cutoff", 2345.0f},       {"Resonance", 61.5f},     {"Filter_Type", 3.0f},
                    {"Drive", 12.5f},          {"Bits", 6.0f},           {"Amplitude", -7.5f},
                    {"LFO_1_Sync", 1.0f},      {"LFO_2_Wave", 5.0f},     {"LFOs_Mix", 20.0f},
                    {"Rate_Mod_Source", 2.0f}, {"Rate_Mod_Depth", 0.75f}};
    for (const auto& s : settings)
        host::setReal(*vst3, Format::vst3, s.id, s.value);

    juce::MemoryBlock vst3State;
    vst3->getStateInformation(vst3State);
    const auto block = lowmancerBlockOfVst3(vst3State);
    const auto saved = valuesOf(block);
    ASSERT_EQ(saved.size(), lowmancer::parameterTable().size())
        << "the VST3 component state is Lowmancer's block";

    auto lv2 = host::load(Format::lv2);
    ASSERT_NE(lv2, nullptr);
    lv2->prepareToPlay(48000.0, 512);
    juce::MemoryBlock lv2State;
    lv2->getStateInformation(lv2State);
    ASSERT_TRUE(lv2StateString(lv2State).isNotEmpty()) << lv2State.toString();

    const auto carried = withLv2StateString(lv2State, block.toBase64Encoding());
    lv2->setStateInformation(carried.getData(), static_cast<int>(carried.getSize()));
    juce::AudioBuffer<float> silence(2, 512);
    silence.clear();
    host::process(*lv2, silence, 512);

    // The values in what the LV2 build saves now.
    const auto savedNow = [&]
    {
        juce::MemoryBlock lv2Saved, block;
        lv2->getStateInformation(lv2Saved);
        block.fromBase64Encoding(lv2StateString(lv2Saved));
        return valuesOf(block);
    };
    // They are exactly the values the VST3 build saved...
    EXPECT_EQ(savedNow(), saved);

    // ...and keeps them while it plays: the host's ports, which it set before the state came, are
    // where it starts from, not changes to the restored sound (hosts learn the values when the
    // window writes them to the ports).
    for (int i = 0; i < 8; ++i)
        host::process(*lv2, silence, 512);
    EXPECT_EQ(savedNow(), saved);

    // The window, opened, tells the host the restored values (Ardour shows them then).
    if (std::getenv("DISPLAY") != nullptr)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(lv2->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        host::window::showAtTopLeft(*editor);
        host::window::pumpUntil(
            [&]
            {
                host::process(*lv2, silence, 512);
                return std::abs(host::getReal(*lv2, Format::lv2, "Cutoff") - 2345.0f) < 0.5f;
            });
        for (const auto& s : settings)
            EXPECT_NEAR(host::getReal(*lv2, Format::lv2, s.id), s.value, 1e-3f * std::max(1.0f, s.value))
                << s.id << " as the host has it";
        EXPECT_EQ(savedNow(), saved);
        host::window::closeWindow(*lv2, editor);
    }

    // A port the host changes afterwards is a change.
    auto* cutoff = host::findParameter(*lv2, "Cutoff");
    ASSERT_NE(cutoff, nullptr);
    cutoff->setValue((5000.0f - 80.0f) / (18000.0f - 80.0f));
    host::process(*lv2, silence, 512);
    EXPECT_NEAR(savedNow()["Cutoff"], 5000.0f, 0.5f);
}
