/*
 * Pins down the parameters a host sees: their order, identifiers, names, units, ranges and
 * defaults, and the texts that stand for their values. A table of expected rows is compared with a
 * live processor, and further tables pair real values with texts in both directions. Values cross
 * between real units and the host's 0..1 form on the way, so the tests convert with the
 * parameter's own functions. The two helpers look a parameter up by its identifier and format a
 * value without storing it. Each test that needs a processor builds its own.
 */
#include "state/ParameterSet.h"
#include "plugin/LowmancerAudioProcessor.h"

#include <gtest/gtest.h>

using namespace lowmancer;

namespace
{
struct Expected
{
    // Both the position in the processor's parameter list and the index the parameter reports
    // about itself.
    int index;
    const char* id;
    const char* name;
    const char* label;
    // A skew of 1 is linear; one below 1 gives the low end more of the travel. Cutoff at 0.5 puts
    // the middle of the 0..1 travel at a quarter of the range: 80 + 0.25 * 17920 = 4560 Hz.
    float start, end, interval, skew, defaultValue;
};

// The host-visible parameter set, in host order.
// clang-format off
const Expected expectedParameters[] = {
    {0,  "Cutoff",                 "Cutoff",               "Hz",  80.0f, 18000.0f, 1.0f,   0.5f, 11000.0f},
    {1,  "Resonance",              "Resonance",            "%",    0.0f,   100.0f, 0.1f,   0.8f,     0.0f},
    {2,  "Filter_Type",            "Filter Type",          "",     0.0f,     3.0f, 1.0f,   1.0f,     0.0f},
    {3,  "Drive",                  "Drive",                "%",    0.0f,   100.0f, 0.1f,   0.5f,     0.0f},
    {4,  "Distortion_Routing",     "Distortion Routing",   "",     0.0f,     1.0f, 1.0f,   1.0f,     0.0f},
    {5,  "Rate",                   "Rate",                 "",     0.0f,    64.0f, 1.0f,   0.7f,     0.0f},
    {6,  "Bits",                   "Bits",                 "",     1.0f,    16.0f, 1.0f,   1.0f,    16.0f},
    {7,  "LoFi_Routing",           "LoFi Routing",         "",     0.0f,     2.0f, 1.0f,   1.0f,     0.0f},
    {8,  "Amplitude",              "Amp",                  "dB", -60.0f,     6.0f, 0.001f, 1.5f,     0.0f},
    {9,  "Dry_Wet_Mix",            "Dry / Wet",            "%",    0.0f,   100.0f, 0.1f,   1.0f,   100.0f},
    {10, "LFO_1_Rate",             "LFO 1 RATE",           "Hz",   0.01f,   60.0f, 0.01f,  0.5f,     1.0f},
    {11, "LFO_1_Synced_Rate",      "LFO 1 SYNCED RATE",    "",     0.0f,    17.0f, 1.0f,   1.0f,     3.0f},
    {12, "LFO_1_Sync",             "LFO 1 SYNC",           "",     0.0f,     1.0f, 1.0f,   1.0f,     0.0f},
    {13, "LFO_1_Wave",             "LFO 1 WAVE",           "",     0.0f,     6.0f, 1.0f,   1.0f,     0.0f},
    {14, "LFO_2_Rate",             "LFO 2 RATE",           "Hz",   0.01f,   60.0f, 0.01f,  0.5f,     1.0f},
    {15, "LFO_2_Synced_Rate",      "LFO 2 SYNCED RATE",    "",     0.0f,    17.0f, 1.0f,   1.0f,     3.0f},
    {16, "LFO_2_Sync",             "LFO 2 SYNC",           "",     0.0f,     1.0f, 1.0f,   1.0f,     0.0f},
    {17, "LFO_2_Wave",             "LFO 2 WAVE",           "",     0.0f,     6.0f, 1.0f,   1.0f,     0.0f},
    {18, "LFOs_Mix",               "LFOs Mix",             "%",    0.0f,   100.0f, 0.1f,   1.0f,    50.0f},
    {19, "Cutoff_Mod_Source",      "Cutoff Mod Source",    "",     0.0f,     3.0f, 1.0f,   1.0f,     0.0f},
    {20, "Cutoff_Mod_Depth",       "Cutoff Mod Depth",     "",     0.0f,     1.0f, 0.001f, 1.0f,     0.0f},
    {21, "Resonance_Mod_Source",   "Resonance Mod Source", "",     0.0f,     3.0f, 1.0f,   1.0f,     0.0f},
    {22, "Resonance_Mod_Depth",    "Resonance Mod Depth",  "",     0.0f,     1.0f, 0.001f, 1.0f,     0.0f},
    {23, "Rate_Mod_Source",        "Rate Mod Source",      "",     0.0f,     3.0f, 1.0f,   1.0f,     0.0f},
    {24, "Rate_Mod_Depth",         "Rate Mod Depth",       "",     0.0f,     1.0f, 0.001f, 1.0f,     0.0f},
    {25, "Bits_Mod_Source",        "Bits Mod Source",      "",     0.0f,     3.0f, 1.0f,   1.0f,     0.0f},
    {26, "Bits_Mod_Depth",         "Bits Mod Depth",       "",     0.0f,     1.0f, 0.001f, 1.0f,     0.0f},
    {27, "Dry_Wet_Mix_Mod_Source", "Dry/Wet Mod Source",   "",     0.0f,     3.0f, 1.0f,   1.0f,     0.0f},
    {28, "Dry_Wet_Mix_Mod_Depth",  "Dry/Wet Mod Depth",    "",     0.0f,     1.0f, 0.001f, 1.0f,     0.0f},
};
// clang-format on

juce::RangedAudioParameter& parameter(lowmancer::LowmancerAudioProcessor& p, const char* id)
{
    auto* param = p.getParameterState().getParameter(id);
    // EXPECT and not ASSERT, because ASSERT expands to a plain return, which a function returning
    // a reference cannot contain. Callers pass identifiers that exist in the table above.
    EXPECT_NE(param, nullptr) << id;
    return *param;
}

juce::String textOf(lowmancer::LowmancerAudioProcessor& p, const char* id, float realValue)
{
    auto& param = parameter(p, id);
    // getText takes the 0..1 form, hence the conversion first. It only formats, so the parameter
    // keeps its value and one processor can serve a whole table of cases.
    return param.getText(param.convertTo0to1(realValue), 0);
}
} // namespace

TEST(ParameterSet, HostSeesTwentyNineParametersWithTheirIdentityRangeAndDefault)
{
    lowmancer::LowmancerAudioProcessor processor;
    const auto& params = processor.getParameters();
    // ASSERT stops the test here if the count is wrong, since the loop below indexes the list with
    // rows 0 to 28.
    ASSERT_EQ(params.size(), 29);

    for (const auto& e : expectedParameters)
    {
        SCOPED_TRACE(e.id);
        // The list holds the base parameter type; the identifier and the range are only reachable
        // through the ranged one.
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(params[e.index]);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->getParameterIndex(), e.index);
        EXPECT_EQ(param->paramID, e.id);
        // 100 is the longest text accepted, well above the longest name in the table, so no name
        // is cut short.
        EXPECT_EQ(param->getName(100), e.name);
        EXPECT_EQ(param->getLabel(), e.label);
        const auto& range = param->getNormalisableRange();
        EXPECT_EQ(range.start, e.start);
        EXPECT_EQ(range.end, e.end);
        EXPECT_EQ(range.interval, e.interval);
        EXPECT_EQ(range.skew, e.skew);
        // The skew counts from the start of the range, not outwards from its centre. That holds
        // for Amplitude too, although its range spans negative and positive values.
        EXPECT_FALSE(range.symmetricSkew);
        // The framework snaps the default to the interval grid counted from the start, which
        // leaves float noise far below one step (0 dB becomes 3.8e-6 dB).
        EXPECT_NEAR(param->convertFrom0to1(param->getDefaultValue()), e.defaultValue, e.interval * 0.01f);
        EXPECT_TRUE(param->isAutomatable());
        // This includes two-state rows such as LFO_1_Sync, where an interval of 1 over 0..1 does
        // the stepping.
        EXPECT_FALSE(param->isDiscrete()) << "every parameter is a continuous float with snapping";
    }
}

TEST(ParameterSet, ModulationIdentifiersAreTheTargetFollowedByTheSuffix)
{
    const auto& table = parameterTable();
    // The targets are walked by number, so their enum values have to run from 0 without gaps.
    for (int t = 0; t < numModTargets; ++t)
    {
        const auto target = static_cast<ModTarget>(t);
        // A juce::String, so that + below joins the suffix on. The rule concerns identifiers, not
        // display names: Dry_Wet_Mix gives Dry_Wet_Mix_Mod_Source, while the host shows "Dry/Wet
        // Mod Source".
        const juce::String base = table[static_cast<std::size_t>(modTargetBaseIndex(target))].id;
        EXPECT_EQ(base + "_Mod_Source", table[static_cast<std::size_t>(modSourceIndex(target))].id);
        EXPECT_EQ(base + "_Mod_Depth", table[static_cast<std::size_t>(modDepthIndex(target))].id);
    }
}

TEST(ParameterSet, ValueTextsOfTheRealValue)
{
    lowmancer::LowmancerAudioProcessor processor;
    const struct
    {
        const char* id;
        // In real units; for a parameter with named choices it is the choice's position counted
        // from 0, so Filter_Type 3 is the fourth name.
        float value;
        const char* text;
    } cases[] = {
        {"Cutoff", 11000.0f, "11000 Hz"},
        {"Cutoff", 80.0f, "80 Hz"},
        {"Resonance", 0.0f, "0.00 %"},
        {"Resonance", 100.0f, "100.00 %"},
        {"Resonance", 33.3f, "33.30 %"},
        {"Filter_Type", 0.0f, "LOWPASS"},
        {"Filter_Type", 1.0f, "HIGHPASS"},
        {"Filter_Type", 2.0f, "BANDPASS"},
        {"Filter_Type", 3.0f, "NOTCH"},
        {"Distortion_Routing", 0.0f, "PRE FILTER"},
        {"Distortion_Routing", 1.0f, "POST FILTER"},
        {"Rate", 0.0f, "x 0"},
        {"Rate", 64.0f, "x 64"},
        {"Bits", 16.0f, "16"},
        {"Bits", 1.0f, "1"},
        {"LoFi_Routing", 0.0f, "CHAIN"},
        {"LoFi_Routing", 1.0f, "MIX"},
        {"LoFi_Routing", 2.0f, "RING"},
        {"Amplitude", 0.0f, "+0.00 dB"},
        {"Amplitude", -60.0f, "-60.00 dB"},
        {"Amplitude", 6.0f, "+6.00 dB"},
        {"Amplitude", -12.5f, "-12.50 dB"},
        {"Dry_Wet_Mix", 100.0f, "100.00 %"},
        {"LFO_1_Rate", 1.0f, "1.000 Hz"},
        {"LFO_1_Rate", 0.01f, "0.010 Hz"},
        {"LFO_2_Rate", 60.0f, "60.000 Hz"},
        {"LFO_1_Synced_Rate", 0.0f, "8 BARS"},
        {"LFO_1_Synced_Rate", 3.0f, "1 BAR"},
        {"LFO_1_Synced_Rate", 4.0f, "1/2d"},
        {"LFO_2_Synced_Rate", 17.0f, "1/128"},
        {"LFO_1_Sync", 0.0f, "OFF"},
        {"LFO_1_Sync", 1.0f, "ON"},
        {"LFO_1_Wave", 0.0f, "SINE"},
        {"LFO_1_Wave", 2.0f, "SAW U"},
        {"LFO_2_Wave", 6.0f, "S RND"},
        {"LFOs_Mix", 50.0f, "50.00 %"},
        {"Cutoff_Mod_Source", 0.0f, "NONE"},
        {"Rate_Mod_Source", 1.0f, "LFO 1"},
        {"Bits_Mod_Source", 2.0f, "LFO 2"},
        {"Dry_Wet_Mix_Mod_Source", 3.0f, "LFO MIX"},
        {"Cutoff_Mod_Depth", 0.25f, "0.25"},
        {"Dry_Wet_Mix_Mod_Depth", 1.0f, "1.00"},
    };
    // Each value goes to 0..1 and back before it is formatted. Float noise from that trip, as with
    // 33.3 through Resonance's 0.8 skew, is too small to reach the decimals shown.
    for (const auto& c : cases)
        EXPECT_EQ(textOf(processor, c.id, c.value), c.text) << c.id << " at " << c.value;
}

// Calls valueText directly, because textOf converts through the parameter's range and would pull
// such values back to its ends.
TEST(ParameterSet, TextFunctionsOutsideTheRanges)
{
    // Values no range reaches, but the text functions still answer them.
    EXPECT_EQ(valueText(TextKind::decibels, -60.0f), "-60.00 dB");
    // The text has no floor of its own at the range's -60 dB.
    EXPECT_EQ(valueText(TextKind::decibels, -69.9f), "-69.90 dB");
    // The choices end at 3, and one past the end gives an empty text instead of repeating NOTCH.
    EXPECT_EQ(valueText(TextKind::filterType, 4.0f), "");
    EXPECT_EQ(valueText(TextKind::modSource, -1.0f), "");
    // Synced rates run from 0 to 17, so 18 is the first position without a name.
    EXPECT_EQ(valueText(TextKind::syncedRate, 18.0f), "");
    // Halves round to even.
    EXPECT_EQ(valueText(TextKind::factor, 2.5f), "x 2");
    // Rounding halves upwards would give "81 Hz" here and "x 3" above.
    EXPECT_EQ(valueText(TextKind::wholeHertz, 80.5f), "80 Hz");
}

// Nothing is set before the texts are read, so they show what construction alone leaves behind. A
// source of NONE with a depth of 0.00 means that no target starts out modulated.
TEST(ParameterSet, FreshProcessorTexts)
{
    lowmancer::LowmancerAudioProcessor processor;
    const struct
    {
        const char* id;
        const char* text;
    } cases[] = {
        {"Cutoff", "11000 Hz"},
        {"Bits", "16"},
        {"Amplitude", "+0.00 dB"},
        {"Dry_Wet_Mix", "100.00 %"},
        {"LFO_1_Synced_Rate", "1 BAR"},
        {"LFO_1_Wave", "SINE"},
        {"LFOs_Mix", "50.00 %"},
        {"Cutoff_Mod_Source", "NONE"},
        {"Resonance_Mod_Source", "NONE"},
        {"Rate_Mod_Source", "NONE"},
        {"Bits_Mod_Source", "NONE"},
        {"Dry_Wet_Mix_Mod_Source", "NONE"},
        {"Cutoff_Mod_Depth", "0.00"},
        {"Resonance_Mod_Depth", "0.00"},
        {"Rate_Mod_Depth", "0.00"},
        {"Bits_Mod_Depth", "0.00"},
        {"Dry_Wet_Mix_Mod_Depth", "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parameter(processor, c.id).getCurrentValueAsText(), c.text) << c.id;
}

TEST(ParameterSet, TypedTextIsAPlainNumberInRealUnits)
{
    lowmancer::LowmancerAudioProcessor processor;
    auto& cutoff = parameter(processor, "Cutoff");
    // getValueForText answers in 0..1, the form setValueNotifyingHost takes, while the raw value
    // read back is in Hz again. An exact match is possible because 2500 lies on a whole step: 80 +
    // 2420 * 1.
    cutoff.setValueNotifyingHost(cutoff.getValueForText("2500"));
    EXPECT_EQ(processor.getParameterState().getRawParameterValue("Cutoff")->load(), 2500.0f);

    auto& amp = parameter(processor, "Amplitude");
    amp.setValueNotifyingHost(amp.getValueForText("-6"));
    // Steps of 0.001 counted up from -60 do not land exactly on -6 in floats. The tolerance is a
    // tenth of one step, so a value one step off would still fail.
    EXPECT_NEAR(processor.getParameterState().getRawParameterValue("Amplitude")->load(), -6.0f, 1e-4f);
}

TEST(ParameterSet, StoredValuesSnapToTheInterval)
{
    lowmancer::LowmancerAudioProcessor processor;
    auto& bits = parameter(processor, "Bits");
    // Steps count from the start of the range, which is 1: 7.4 lies 6.4 steps up, rounds to 6
    // steps and is stored as 7.
    bits.setValueNotifyingHost(bits.convertTo0to1(7.4f));
    EXPECT_EQ(processor.getParameterState().getRawParameterValue("Bits")->load(), 7.0f);
}

// A host's own text field reads what the window's typed entry reads; text that is no value gives
// the parameter's default.
TEST(ParameterSet, HostTextEntryReadsAsTheWindowDoes)
{
    lowmancer::LowmancerAudioProcessor processor;
    auto& state = processor.getParameterState();
    // A comma works as a decimal point and k as a thousand. A bare "8" finds the choice 1/8 at
    // position 9, not position 8, and "-inf" gives the bottom of the range.
    const struct
    {
        const char* id;
        const char* text;
        float value;
    } cases[] = {
        {"Cutoff", "1.5k", 1500.0f},         {"Cutoff", "1,5 kHz", 1500.0f},
        {"Amplitude", "-6 dB", -6.0f},       {"Filter_Type", "Bandpass", 2.0f},
        {"LFO_1_Synced_Rate", "1/8", 9.0f},  {"LFO_1_Synced_Rate", "8", 9.0f},
        {"Cutoff", "not a value", 11000.0f}, {"Amplitude", "-inf", -60.0f},
    };
    for (const auto& c : cases)
    {
        auto* parameter = state.getParameter(c.id);
        // Both sides are in 0..1 form, and the expected one goes through the parameter's own
        // conversion, so they can be compared exactly. Reading a text stores nothing, which keeps
        // the rows independent of each other.
        EXPECT_EQ(parameter->getValueForText(c.text), parameter->convertTo0to1(c.value))
            << c.id << " " << c.text;
    }
}
