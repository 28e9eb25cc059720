/*
 * Finds the built plug-in binaries, loads each through JUCE's hosting class for its format, and
 * lets tests set and read parameters in real units, process audio and run the renderer. Loading
 * goes from a format to a path, then to a plug-in description, then to an instance. Real values
 * are looked up by identifier in Lowmancer's parameter table, converted to 0 to 1 by the format's
 * rule, and passed to the hosted parameter found by its name. Failures reported here do not stop
 * the test, so callers must still check for a null pointer or a non-zero exit code.
 */
#include "PluginHost.h"

#include "state/ParameterSet.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace host
{

namespace
{
// The build's artefacts, or others named by LOWMANCER_VST3_PATH, LOWMANCER_VST2_PATH,
// LOWMANCER_LV2_PATH (the package test points them at an unpacked package).
juce::String pathFromEnvironment(const char* name, const char* builtPath)
{
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value != nullptr && *value != 0 ? juce::String(value) : juce::String(builtPath);
}

} // namespace

juce::String artefactPath(Format format)
{
    switch (format)
    {
    case Format::vst3:
        return pathFromEnvironment("LOWMANCER_VST3_PATH", LOWMANCER_VST3_PATH);
    case Format::vst2:
        return pathFromEnvironment("LOWMANCER_VST2_PATH", LOWMANCER_VST2_PATH);
    case Format::lv2:
        return pathFromEnvironment("LOWMANCER_LV2_PATH", LOWMANCER_LV2_PATH);
    }
    return {};
}

namespace
{
std::unique_ptr<juce::AudioPluginFormat> createFormat(Format format)
{
    switch (format)
    {
    case Format::vst3:
        return std::make_unique<juce::VST3PluginFormat>();
    case Format::vst2:
        return std::make_unique<juce::VSTPluginFormat>();
    case Format::lv2:
        return std::make_unique<juce::LV2PluginFormat>();
    }
    return {};
}

// A bundle in the host's default LV2 folders that declares Lowmancer's URI, other than `bundle`.
juce::File installedLv2Copy(juce::AudioPluginFormat& format, const juce::File& bundle)
{
    const auto defaults = format.getDefaultLocationsToSearch();
    // Only the direct children of each folder are looked at. A bundle without a readable manifest
    // gives empty text and so does not match.
    for (int i = 0; i < defaults.getNumPaths(); ++i)
        for (const auto& found : defaults[i].findChildFiles(juce::File::findDirectories, false, "*.lv2"))
            if (found != bundle &&
                found.getChildFile("manifest.ttl").loadFileAsString().contains(LOWMANCER_LV2_URI))
                return found;
    // This empty File does not exist, which is how load() knows that there is no other copy.
    return {};
}

bool isBypass(const juce::AudioProcessorParameter* p)
{
    // The whole name must match, in any case; 100 is the longest name asked for.
    return p->getName(100).equalsIgnoreCase("Bypass");
}
} // namespace

juce::String rendererPath()
{
    return pathFromEnvironment("LOWMANCER_RENDER_PATH", LOWMANCER_RENDER_PATH);
}

const char* nameOf(Format format)
{
    switch (format)
    {
    case Format::vst3:
        return "VST3";
    case Format::vst2:
        return "VST2";
    case Format::lv2:
        return "LV2";
    }
    return "?";
}

std::unique_ptr<juce::AudioPluginInstance> load(Format format, double sampleRate, int blockSize)
{
    auto pluginFormat = createFormat(format);
    juce::String identifier = artefactPath(format);

    if (format == Format::lv2)
    {
        // JUCE's LV2 host loads every bundle installed on the machine besides ours: Lowmancer is
        // picked by its URI.
        const juce::File bundle(identifier);
        // The search takes the folder that holds the bundle, not the bundle itself. It must come
        // first and on this same format object, because the URI used below does not say where the
        // bundle lies.
        const auto uris = pluginFormat->searchPathsForPlugins(
            juce::FileSearchPath(bundle.getParentDirectory().getFullPathName()), true, false);
        if (!uris.contains(LOWMANCER_LV2_URI))
        {
            ADD_FAILURE() << "the LV2 host does not list " << LOWMANCER_LV2_URI << " from " << identifier;
            return nullptr;
        }
        // A listed URI does not prove which copy it came from, so the default folders are checked
        // as well.
        const auto installed = installedLv2Copy(*pluginFormat, bundle);
        if (installed.exists())
        {
            ADD_FAILURE() << "Lowmancer is also installed in " << installed.getFullPathName()
                          << ": the LV2 host keeps the first copy of a URI it finds, so the build's bundle "
                             "cannot be tested beside it";
            return nullptr;
        }
        identifier = LOWMANCER_LV2_URI;
    }

    // The array owns the descriptions, so it has to live until the instance has been created from
    // one.
    juce::OwnedArray<juce::PluginDescription> types;
    pluginFormat->findAllTypesForFile(types, identifier);
    EXPECT_EQ(types.size(), 1) << nameOf(format) << " " << identifier;
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = pluginFormat->createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << nameOf(format) << ": " << error;
    return instance;
}

juce::Array<juce::AudioProcessorParameter*> ownParameters(juce::AudioPluginInstance& plugin)
{
    // The pointers still belong to the plug-in and must not be used after it is gone.
    juce::Array<juce::AudioProcessorParameter*> result;
    for (auto* p : plugin.getParameters())
        if (!isBypass(p))
            result.add(p);
    return result;
}

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName(100) == name)
            return p;
    ADD_FAILURE() << "no parameter named " << name;
    return nullptr;
}

void setNormalised(juce::AudioPluginInstance& plugin, const juce::String& name, float normalised)
{
    // A missing name has already been reported by findParameter, so null is just skipped.
    if (auto* p = findParameter(plugin, name))
        p->setValueNotifyingHost(normalised);
}

void setFromDefaults(juce::AudioPluginInstance& plugin, Format format,
                     const std::map<juce::String, float>& values)
{
    // The loop runs over the table, not over `values`: a key that matches no identifier is ignored
    // without a failure.
    for (const auto& info : lowmancer::parameterTable())
    {
        const auto given = values.find(info.id);
        setReal(plugin, format, info.id, given != values.end() ? given->second : info.defaultValue);
    }
}

void setReal(juce::AudioPluginInstance& plugin, Format format, const char* identifier, float value)
{
    for (const auto& info : lowmancer::parameterTable())
    {
        if (juce::String(info.id) != identifier)
            continue;
        // With a range of 20 to 20020, LV2 turns 5020 into (5020 - 20) / 20000 = 0.25. This
        // formula does not clamp, so the value must lie within the range.
        const float normalised = format == Format::lv2 ? (value - info.start) / (info.end - info.start)
                                                       : rangeOf(info).convertTo0to1(value);
        setNormalised(plugin, info.name, normalised);
        return;
    }
    ADD_FAILURE() << "no parameter " << identifier;
}

int run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    // -1 is the only sign that the command did not start, so callers compare the result with 0.
    if (!process.start(command))
        return -1;
    // The output is read before the wait: a child that fills its output pipe would otherwise block
    // and never exit.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000); // the exit code is only known once it has
    if (process.getExitCode() != 0)
        ADD_FAILURE() << command.joinIntoString(" ") << "\n" << output;
    return static_cast<int>(process.getExitCode());
}

float getReal(juce::AudioPluginInstance& plugin, Format format, const char* identifier)
{
    for (const auto& info : lowmancer::parameterTable())
    {
        if (juce::String(info.id) != identifier)
            continue;
        auto* parameter = findParameter(plugin, info.name);
        // Leaving the loop leads to the failure below and a result of 0.
        if (parameter == nullptr)
            break;
        const float normalised = parameter->getValue();
        // The inverse of setReal: 0.25 in a range of 20 to 20020 reads as 20 + 0.25 * 20000 =
        // 5020.
        return format == Format::lv2 ? info.start + normalised * (info.end - info.start)
                                     : rangeOf(info).convertFrom0to1(normalised);
    }
    ADD_FAILURE() << "no parameter " << identifier;
    return 0.0f;
}

juce::AudioBuffer<float> process(juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 int blockSize)
{
    juce::AudioBuffer<float> output(input);
    juce::MidiBuffer midi;
    // The caller must have prepared the plug-in for at least this block size, which must be above
    // 0 or the loop never advances. The last block may be shorter: 1200 samples in blocks of 512
    // run as 512, 512 and 176.
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int n = std::min(blockSize, output.getNumSamples() - start);
        // This buffer refers to the output's own samples from `start` on, so the plug-in's result
        // needs no copying back.
        juce::AudioBuffer<float> block(output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        plugin.processBlock(block, midi);
    }
    return output;
}

} // namespace host
