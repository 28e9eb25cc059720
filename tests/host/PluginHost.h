#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

// Loads the built plug-in binaries through JUCE's own hosting classes, as a DAW would.
namespace host
{

enum class Format
{
    vst3,
    vst2,
    lv2
};

const char* nameOf(Format format);

// The built plug-in of a format, or another named by LOWMANCER_VST3_PATH, LOWMANCER_VST2_PATH or
// LOWMANCER_LV2_PATH.
juce::String artefactPath(Format format);

// The offline renderer the host's results are compared with (LOWMANCER_RENDER_PATH overrides it).
juce::String rendererPath();
constexpr Format allFormats[] = {Format::vst3, Format::vst2, Format::lv2};

std::unique_ptr<juce::AudioPluginInstance> load(Format format, double sampleRate = 48000.0,
                                                int blockSize = 512);

// Parameters are looked up by name: VST3 adds "Bypass" at the end and LV2 one at the start.
juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& name);

// The plug-in's own parameters in host order (without the wrapper's bypass parameter).
juce::Array<juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& plugin);

void setNormalised(juce::AudioPluginInstance& plugin, const juce::String& name, float normalised);

// Sets the parameter with this identifier to a real value, as a host that shows real units would:
// VST2 and VST3 carry Lowmancer's own (skewed) ranges, LV2 describes each range by its ends only.
void setReal(juce::AudioPluginInstance& plugin, Format format, const char* identifier, float value);

// Every parameter to its value in `values` (by identifier) where there is one, else to its default:
// where the offline renderer starts. (An LV2 host's ports start at the factory start-up preset.)
void setFromDefaults(juce::AudioPluginInstance& plugin, Format format,
                     const std::map<juce::String, float>& values);

// The real value of the parameter with this identifier, read as such a host would.
float getReal(juce::AudioPluginInstance& plugin, Format format, const char* identifier);

// Runs a command to its end and returns its exit code; a failure is reported with its output.
int run(const juce::StringArray& command);

// Processes `input` (in place copy) in blocks of `blockSize` and returns the result.
juce::AudioBuffer<float> process(juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 int blockSize);

} // namespace host

namespace host
{
inline void PrintTo(Format format, std::ostream* os)
{
    *os << nameOf(format);
}
} // namespace host
