// Writes Lowmancer's factory presets into resources/presets. Each preset is the state a user would
// save after setting these parameters, so the files are ordinary preset files, byte for byte.
//
//     make-factory-presets <folder>

#include "plugin/LowmancerAudioProcessor.h"
#include "state/PluginState.h"
#include "state/PresetLibrary.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
struct Setting
{
    const char* id;
    float value;
};

struct FactoryPreset
{
    const char* name;
    std::vector<Setting> settings;
};

// Levels: each preset's Amplitude makes its output as loud as its input on pink noise at -18 dBFS
// RMS (within 1.5 dB), and keeps the built-in demo signal within 4 dB of its dry level without a
// peak above 0 dBFS, so a preset can be judged against bypass. Two presets are quieter on the demo
// signal by design, as noted at their entries (tests/unit/plugin/FactoryBankLevelTest.cpp).
//
// Waveforms: 0 sine, 1 square, 2 saw up, 3 saw down, 4 triangle, 5 random, 6 smooth random.
// Synced rates: 3 "1 BAR", 7 "1/4", 9 "1/8", 11 "1/16". Sources: 1 LFO 1, 2 LFO 2, 3 LFO MIX.
const std::vector<FactoryPreset> factoryPresets{
    // The start-up sound: a slowly drifting mid notch with a little grit.
    {"Hollow_Ox",
     {{"Cutoff", 900},
      {"Resonance", 30},
      {"Filter_Type", 3},
      {"Drive", 22},
      {"Rate", 1},
      {"Bits", 12},
      {"Amplitude", -3.2f},
      {"LFO_1_Rate", 0.2f},
      {"Cutoff_Mod_Source", 1},
      {"Cutoff_Mod_Depth", 0.08f}}},
    // Smooth random drift on the cutoff and a fast sine flutter on the wet level.
    {"Tape_Wobble",
     {{"Cutoff", 7500},
      {"Resonance", 12},
      {"Drive", 28},
      {"Bits", 14},
      {"Dry_Wet_Mix", 70},
      {"LFO_1_Wave", 6},
      {"LFO_1_Rate", 1.5f},
      {"LFO_2_Rate", 6},
      {"Cutoff_Mod_Source", 1},
      {"Cutoff_Mod_Depth", 0.12f},
      {"Dry_Wet_Mix_Mod_Source", 2},
      {"Dry_Wet_Mix_Mod_Depth", 0.25f},
      {"Amplitude", -12.8f}}},
    // A narrow band-pass: on the kick-and-bass demo signal about 11 dB quieter than dry, because
    // the band leaves out the low end that carries that signal's energy.
    {"Telephone_Line",
     {{"Cutoff", 1700},
      {"Resonance", 25},
      {"Filter_Type", 2},
      {"Drive", 35},
      {"Distortion_Routing", 1},
      {"Rate", 2},
      {"Bits", 8},
      {"LoFi_Routing", 1},
      {"Amplitude", -6.5f}}},
    {"Crushed_Drums",
     {{"Cutoff", 12000},
      {"Drive", 55},
      {"Rate", 3},
      {"Bits", 5},
      {"Amplitude", -14.1f},
      {"Dry_Wet_Mix", 80}}},
    // A bar-long triangle sweeps a resonant low-pass.
    {"Resonant_Sweep",
     {{"Cutoff", 250},
      {"Resonance", 82},
      {"Drive", 15},
      {"LFO_1_Wave", 4},
      {"LFO_1_Sync", 1},
      {"LFO_1_Synced_Rate", 3},
      {"Cutoff_Mod_Source", 1},
      {"Cutoff_Mod_Depth", 0.55f},
      {"Amplitude", -9.3f}}},
    {"Ring_Grit",
     {{"Cutoff", 9000},
      {"Drive", 40},
      {"Distortion_Routing", 1},
      {"Rate", 2},
      {"Bits", 6},
      {"LoFi_Routing", 2},
      {"Amplitude", -7.6f},
      {"Dry_Wet_Mix", 75}}},
    // Sixteenth-note random levels jump the bit depth around a narrow band; like Telephone_Line,
    // about 12 dB quieter than dry on the kick-and-bass demo signal.
    {"Radio_Static",
     {{"Cutoff", 2200},
      {"Resonance", 30},
      {"Filter_Type", 2},
      {"Drive", 45},
      {"Rate", 1},
      {"Bits", 4},
      {"LoFi_Routing", 1},
      {"Amplitude", -5.5f},
      {"LFO_2_Wave", 5},
      {"LFO_2_Sync", 1},
      {"LFO_2_Synced_Rate", 11},
      {"Bits_Mod_Source", 2},
      {"Bits_Mod_Depth", 0.6f}}},
    // Full drive folds loud peaks back over themselves.
    {"Wavefolder",
     {{"Cutoff", 3000}, {"Resonance", 20}, {"Drive", 100}, {"Amplitude", -11.6f}, {"Dry_Wet_Mix", 90}}},
    // A touch of drive makes up the level the notch takes out.
    {"Notch_Phaser",
     {{"Cutoff", 700},
      {"Resonance", 55},
      {"Drive", 4},
      {"Filter_Type", 3},
      {"Amplitude", 3.9f},
      {"LFO_1_Rate", 0.35f},
      {"Cutoff_Mod_Source", 1},
      {"Cutoff_Mod_Depth", 0.45f}}},
    // An eighth-note square switches between the dry signal and a heavily crushed one.
    {"Stutter_Gate",
     {{"Drive", 30},
      {"Rate", 10},
      {"Bits", 3},
      {"Dry_Wet_Mix", 0},
      {"LFO_1_Wave", 1},
      {"LFO_1_Sync", 1},
      {"LFO_1_Synced_Rate", 9},
      {"Dry_Wet_Mix_Mod_Source", 1},
      {"Dry_Wet_Mix_Mod_Depth", 1},
      {"Amplitude", -10.4f}}},
    // A falling sixteenth-note saw steps the sample-rate reduction.
    {"Decimator_Steps",
     {{"Rate", 1},
      {"Bits", 7},
      {"LFO_2_Wave", 3},
      {"LFO_2_Sync", 1},
      {"LFO_2_Synced_Rate", 11},
      {"Rate_Mod_Source", 2},
      {"Rate_Mod_Depth", 0.35f},
      {"Amplitude", 1.2f}}},
    {"Dusty_Sampler",
     {{"Cutoff", 8000}, {"Resonance", 8}, {"Drive", 12}, {"Rate", 1}, {"Bits", 12}, {"Amplitude", -5.8f}}},
    {"Warm_Drive", {{"Cutoff", 9500}, {"Resonance", 10}, {"Drive", 35}, {"Amplitude", -11.2f}}},
};
} // namespace

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    if (argc != 2)
    {
        std::cerr << "usage: make-factory-presets <folder>\n";
        return 2;
    }
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!folder.createDirectory().wasOk())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& preset : factoryPresets)
    {
        lowmancer::LowmancerAudioProcessor processor;
        auto& state = processor.getParameterState();
        lowmancer::replaceParameterState(state, lowmancer::createDefaultStateTree());
        for (const auto& s : preset.settings)
        {
            auto* p = state.getParameter(s.id);
            if (p == nullptr)
            {
                std::cerr << preset.name << ": unknown parameter " << s.id << "\n";
                return 1;
            }
            p->setValueNotifyingHost(p->convertTo0to1(s.value));
        }
        const auto file = folder.getChildFile(juce::String(preset.name) + ".lmp");
        const auto result = lowmancer::presets::savePreset(state.copyState(), file);
        if (result.failed())
        {
            std::cerr << file.getFullPathName() << ": " << result.getErrorMessage() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return 0;
}
