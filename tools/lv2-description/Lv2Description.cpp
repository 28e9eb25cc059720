// Completes the LV2 bundle's description after the framework has written it: one input control
// port per parameter (after the framework's own ports), in host order, with the parameter's
// identifier as its symbol, its real range, unit, choices and log scale, and the factory start-up
// preset's value as its default; the factory presets as LV2 presets (presets.ttl, listed in the
// manifest, with the state that names them); its classes (filter, distortion) and licence; no
// parameters as patch properties; no empty e-mail address; only a URID map required (the entry
// layer makes the options and the bounded blocks that the framework's wrapper needs).
//
//   lowmancer-lv2-description BUNDLE
//
// Each edit of the framework's text is checked: one that no longer finds its text stops the build.

#include "model/DecimalNumber.h"
#include "model/ParameterTable.h"
#include "model/ProductInfo.h"
#include "plugin/Lv2ControlPorts.h"
#include "state/ParameterSet.h"
#include "state/PluginState.h"
#include "state/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace lowmancer;

[[noreturn]] void fail(const juce::String& why)
{
    std::fprintf(stderr, "lowmancer-lv2-description: %s\n", why.toRawUTF8());
    std::exit(1);
}

// The shortest text that reads back as exactly this float: hosts then set exactly the value.
juce::String number(float value)
{
    return lowmancer::decimal::shortest(value);
}

// The same as a decimal literal ("12000.0", not the integer "12000"): a preset's values are floats,
// and some hosts (lv2file) skip a preset value that the Turtle reader hands them as an integer.
juce::String floatLiteral(float value)
{
    auto text = number(value);
    if (!text.containsAnyOf(".eE") && !text.containsIgnoreCase("inf") && !text.containsIgnoreCase("nan"))
        text << ".0";
    return text;
}

juce::String unitOf(TextKind kind)
{
    switch (kind)
    {
    case TextKind::wholeHertz:
    case TextKind::hertzThreeDecimals:
        return "units:hz";
    case TextKind::percent:
        return "units:pc";
    case TextKind::decibels:
        return "units:db";
    default:
        return {};
    }
}

juce::String controlPort(const ParameterInfo& info, float startupValue)
{
    juce::String port;
    port << "\t] , [\n"
         << "\t\ta lv2:InputPort , lv2:ControlPort ;\n"
         << "\t\tlv2:index " << static_cast<int>(lv2::firstParameterPort + static_cast<uint32_t>(info.index))
         << " ;\n"
         << "\t\tlv2:symbol \"" << info.id << "\" ;\n"
         << "\t\tlv2:name \"" << info.name << "\" ;\n"
         << "\t\tlv2:default " << number(startupValue) << " ;\n"
         << "\t\tlv2:minimum " << number(info.start) << " ;\n"
         << "\t\tlv2:maximum " << number(info.end) << " ;\n";
    if (const auto unit = unitOf(info.text); unit.isNotEmpty())
        port << "\t\tunits:unit " << unit << " ;\n";
    const auto choices = choiceTexts(info);
    if (info.text == TextKind::onOff)
        port << "\t\tlv2:portProperty lv2:toggled ;\n";
    else if (!choices.isEmpty())
    {
        port << "\t\tlv2:portProperty lv2:integer , lv2:enumeration ;\n";
        for (int i = 0; i < choices.size(); ++i)
            port << "\t\tlv2:scalePoint [ rdfs:label \"" << choices[i] << "\" ; rdf:value "
                 << number(info.start + static_cast<float>(i)) << " ] ;\n";
    }
    else
    {
        // Whole numbers where the parameter steps by them; a log scale where the knob has one.
        juce::StringArray properties;
        if (info.interval >= 1.0f)
            properties.add("lv2:integer");
        if (info.skew < 1.0f && info.start > 0.0f)
            properties.add("pprop:logarithmic");
        if (!properties.isEmpty())
            port << "\t\tlv2:portProperty " << properties.joinIntoString(" , ") << " ;\n";
    }
    return port;
}

// Replaces `from` (which must be there) by `to`.
void edit(juce::String& text, const juce::String& from, const juce::String& to, const char* what)
{
    if (!text.contains(from))
        fail(juce::String("the framework's description no longer has ") + what);
    text = text.replace(from, to);
}

// Removes the text from `start` (which must be there) up to and including `end` after it.
void cut(juce::String& text, const juce::String& start, const juce::String& end, const char* what)
{
    const int from = text.indexOf(start);
    const int to = from < 0 ? -1 : text.indexOf(from, end);
    if (to < 0)
        fail(juce::String("the framework's description no longer has ") + what);
    text = text.substring(0, from) + text.substring(to + end.length());
}

void write(const juce::File& file, const juce::String& text)
{
    if (!file.replaceWithText(text, false, false, "\n"))
        fail("cannot write " + file.getFullPathName());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        fail("usage: lowmancer-lv2-description BUNDLE");
    const juce::File bundle(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::String uri = JucePlugin_LV2URI;

    const auto bank = presets::factoryPresets();
    const auto startup =
        std::find_if(bank.begin(), bank.end(), [](const auto& p) { return p.name == presets::fallbackName; });
    if (startup == bank.end())
        fail("no factory start-up preset");

    // The plug-in's description.
    const auto dsp = bundle.getChildFile("dsp.ttl");
    auto text = dsp.loadFileAsString();
    for (const auto& info : parameterTable())
        cut(text, juce::String("plug:") + info.id + "\n\ta lv2:Parameter ;", "\n\n",
            "a parameter's property");
    cut(text, "\tpatch:writable\n", ";\n", "the writable properties");
    cut(text, "\tpatch:readable\n", ";\n", "the readable properties");
    edit(text, "\t\tfoaf:mbox <> ;\n", "", "the maker's e-mail address");
    // Hosts file plug-ins by class (a plain lv2:Plugin lands under "unclassified"), and show the
    // licence.
    edit(text, "\ta lv2:Plugin ;\n\tdoap:name \"" + juce::String(product::name) + "\" ;\n",
         "\ta lv2:Plugin ,\n\t\tlv2:FilterPlugin ,\n\t\tlv2:DistortionPlugin ;\n\tdoap:name \"" +
             juce::String(product::name) +
             "\" ;\n\tdoap:license <http://usefulinc.com/doap/licenses/gpl> ;\n",
         "the plug-in's class");
    edit(text, "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ;\n",
         "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ,\n\t\topts:options ;\n", "the optional features");
    edit(text, "\tlv2:requiredFeature\n\t\turid:map ,\n\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n",
         "\tlv2:requiredFeature\n\t\turid:map ;\n", "the required features");
    juce::String ports;
    for (const auto& info : parameterTable())
        ports << controlPort(info, startup->values[static_cast<std::size_t>(info.index)]);
    edit(text, "\t] ;\n\topts:supportedOption", ports + "\t] ;\n\topts:supportedOption",
         "the end of the ports");
    write(dsp, text);

    // The factory presets, and the manifest that lists them in place of the framework's one.
    // Each carries, beside its port values, the state an instance with its sound saves, so that a
    // host that applies it restores the preset's name with it (the window's footer shows it).
    juce::String turtle = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                          "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n";
    juce::String listed;
    for (const auto& preset : bank)
    {
        const auto presetUri = "<" + uri + ":preset_" + preset.name + ">";
        turtle << "\n"
               << presetUri << "\n\ta pset:Preset ;\n\tlv2:appliesTo <" << uri << "> ;\n"
               << "\trdfs:label \"" << preset.name << "\" ;\n\tlv2:port";
        for (const auto& info : parameterTable())
            turtle << (info.index == 0 ? " [\n" : " , [\n") << "\t\tlv2:symbol \"" << info.id << "\" ;\n"
                   << "\t\tpset:value " << floatLiteral(preset.values[static_cast<std::size_t>(info.index)])
                   << "\n\t]";
        turtle << " ;\n\tstate:state [\n\t\t<" << uri << ":StateString> \""
               << hostStateOf(preset.values, preset.name).toBase64Encoding() << "\"\n\t] .\n";
        listed << presetUri << "\n\ta pset:Preset ;\n\tlv2:appliesTo <" << uri << "> ;\n"
               << "\trdfs:label \"" << preset.name << "\" ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
    }
    write(bundle.getChildFile("presets.ttl"), turtle);

    const auto manifest = bundle.getChildFile("manifest.ttl");
    auto list = manifest.loadFileAsString();
    cut(list, "<" + uri + ":preset1>", ".\n", "its one unnamed preset");
    write(manifest, list.trimEnd() + "\n\n" + listed.trimEnd() + "\n");
    return 0;
}
