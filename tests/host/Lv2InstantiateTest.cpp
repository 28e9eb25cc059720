// Instantiates the LV2 binary directly through its descriptor, as a host would, with the features
// and options a host may or may not pass: only a host without a URID map is refused (and stderr
// says why); whatever else is missing or odd, the instance activates and is freed, never a crash. A host of
// the test's own then sets the control ports by symbol and compares the samples with the renderer's.

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include "../support/WavFiles.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
std::string bundlePath()
{
    const char* value = std::getenv("LOWMANCER_LV2_PATH");
    return value != nullptr && *value != 0 ? value : LOWMANCER_LV2_PATH;
}

// A host's URID map.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature{this,
                         [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
                         {
                             auto& ids = static_cast<UridMap*>(handle)->ids;
                             return ids.emplace(uri, static_cast<LV2_URID>(ids.size() + 1)).first->second;
                         }};
    LV2_URID operator()(const char* uri) { return feature.map(feature.handle, uri); }
};

struct Setup
{
    const char* name;
    bool map, options, bounded, maxBlockOption;
    double sampleRate;
    std::int32_t maxBlock;
    std::size_t intBytes; // how long the host's atom:Int block lengths are
    const char* refusal;  // what stderr says, or nullptr when an instance is made
};

const Setup setups[] = {
    {"everything", true, true, true, true, 48000.0, 512, 4, nullptr},
    {"no urid:map", false, true, true, true, 48000.0, 512, 4, "no URID map"},
    // The entry layer makes the options, the maximum and the bounded blocks the framework needs.
    {"no options", true, false, true, true, 48000.0, 512, 4, nullptr},
    {"no bounded block length", true, true, false, true, 48000.0, 512, 4, nullptr},
    {"no maximum block length option", true, true, true, false, 48000.0, 512, 4, nullptr},
    {"a sample rate of 0", true, true, true, true, 0.0, 512, 4, nullptr},
    {"a maximum block of 0", true, true, true, true, 44100.0, 0, 4, nullptr},
    {"a maximum block of 1,000,000", true, true, true, true, 96000.0, 1000000, 4, nullptr},
    // Audacity 3.2 types its block lengths atom:Int but makes them 8 bytes long.
    {"8-byte atom:Int block lengths", true, true, true, true, 44100.0, 8192, 8, nullptr},
};

// What a call writes to stderr.
template <typename Call>
std::string stderrOf(Call&& call)
{
    std::fflush(stderr);
    char path[] = "/tmp/lowmancer-stderr-XXXXXX";
    const int file = mkstemp(path);
    const int saved = dup(2);
    dup2(file, 2);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text(4096, '\0');
    const auto length = pread(file, text.data(), text.size(), 0);
    close(file);
    unlink(path);
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}
} // namespace

TEST(Lv2Instantiate, MissingFeaturesAndOddOptions)
{
    void* library = dlopen((bundlePath() + "/libLowmancer.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
    ASSERT_NE(entry, nullptr);
    const LV2_Descriptor* descriptor = entry(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(entry(1), nullptr);

    for (const auto& s : setups)
    {
        SCOPED_TRACE(s.name);
        UridMap map;
        // Block lengths as the host stores them: 4 bytes, or 8 (the value in the low bytes).
        const std::int64_t minBlock = 1, maxBlock = s.maxBlock;
        const auto intBytes = static_cast<uint32_t>(s.intBytes);
        const float sampleRate = static_cast<float>(s.sampleRate);
        std::vector<LV2_Options_Option> options;
        if (s.maxBlockOption)
            options.push_back({LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), intBytes,
                               map("http://lv2plug.in/ns/ext/atom#Int"), &maxBlock});
        options.push_back({LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__minBlockLength), intBytes,
                           map("http://lv2plug.in/ns/ext/atom#Int"), &minBlock});
        options.push_back({LV2_OPTIONS_INSTANCE, 0, map("http://lv2plug.in/ns/ext/parameters#sampleRate"),
                           sizeof sampleRate, map("http://lv2plug.in/ns/ext/atom#Float"), &sampleRate});
        options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

        const LV2_Feature mapFeature{LV2_URID__map, &map.feature};
        const LV2_Feature optionsFeature{LV2_OPTIONS__options, options.data()};
        const LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
        std::vector<const LV2_Feature*> features;
        if (s.map)
            features.push_back(&mapFeature);
        if (s.options)
            features.push_back(&optionsFeature);
        if (s.bounded)
            features.push_back(&boundedFeature);
        features.push_back(nullptr);

        LV2_Handle instance = nullptr;
        const auto said = stderrOf(
            [&] {
                instance =
                    descriptor->instantiate(descriptor, s.sampleRate, bundlePath().c_str(), features.data());
            });
        EXPECT_EQ(instance != nullptr, s.refusal == nullptr);
        if (instance == nullptr)
        {
            EXPECT_NE(said.find("Lowmancer (LV2): not instantiated: "), std::string::npos) << said;
            EXPECT_NE(said.find(s.refusal == nullptr ? "" : s.refusal), std::string::npos) << said;
            continue;
        }

        descriptor->activate(instance);
        descriptor->deactivate(instance);
        descriptor->cleanup(instance);
    }
}

namespace
{
using testing_support::readWav;

// What the bundle's description says, as a host reads it: each port's index and symbol (dsp.ttl),
// and each preset's "lv2:symbol "S" ; pset:value V" pairs (presets.ttl).
std::map<std::string, uint32_t> portIndicesBySymbol()
{
    std::map<std::string, uint32_t> indices;
    const auto text = juce::File(bundlePath()).getChildFile("dsp.ttl").loadFileAsString();
    // Each port is a bracketed block holding its index and its symbol, in either order.
    for (int at = text.indexOf("lv2:symbol \""); at >= 0; at = text.indexOf(at + 1, "lv2:symbol \""))
    {
        const int start = text.substring(0, at).lastIndexOfChar('['), end = text.indexOf(at, "]");
        const auto port = text.substring(start, end);
        if (start < 0 || end < 0 || !port.contains("lv2:index "))
            continue;
        indices[text.substring(at + 12).upToFirstOccurrenceOf("\"", false, false).toStdString()] =
            static_cast<uint32_t>(port.fromFirstOccurrenceOf("lv2:index ", false, false).getIntValue());
    }
    return indices;
}

std::map<std::string, float> presetPortValues(const juce::String& name)
{
    std::map<std::string, float> values;
    const auto text = juce::File(bundlePath()).getChildFile("presets.ttl").loadFileAsString();
    const auto block = text.fromFirstOccurrenceOf(":preset_" + name + ">", false, false)
                           .upToFirstOccurrenceOf(" .\n", false, false);
    for (int at = block.indexOf("lv2:symbol \""); at >= 0; at = block.indexOf(at + 1, "lv2:symbol \""))
        values[block.substring(at + 12).upToFirstOccurrenceOf("\"", false, false).toStdString()] =
            block.substring(at).fromFirstOccurrenceOf("pset:value ", false, false).getFloatValue();
    return values;
}
} // namespace

// A host of its own (the descriptor, plain buffers, a port per symbol) sets every control port to
// a factory preset's values as the bundle lists them: the samples are lowmancer-render's for that
// preset, bit for bit. A port set by its symbol then changes the sound as --set does.
TEST(Lv2Instantiate, PortsSetBySymbolRenderAsTheRendererDoes)
{
    void* library = dlopen((bundlePath() + "/libLowmancer.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto* descriptor = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"))(0);
    ASSERT_NE(descriptor, nullptr);
    const auto indices = portIndicesBySymbol();
    ASSERT_EQ(indices.count("Cutoff"), 1u);

    const juce::TemporaryFile input(".wav");
    ASSERT_EQ(host::run({host::rendererPath(), "--write-demo-signal", input.getFile().getFullPathName(),
                         "--sample-rate", "48000"}),
              0);
    const auto source = readWav(input.getFile());
    constexpr int block = 512;

    // Renders `source` with these port values in a new instance.
    const auto renderWithPorts = [&](const std::map<std::string, float>& values)
    {
        UridMap map;
        const std::int32_t maxBlock = block, minBlock = 1;
        const float rate = 48000.0f;
        LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__maxBlockLength), 4,
                                         map("http://lv2plug.in/ns/ext/atom#Int"), &maxBlock},
                                        {LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__minBlockLength), 4,
                                         map("http://lv2plug.in/ns/ext/atom#Int"), &minBlock},
                                        {LV2_OPTIONS_INSTANCE, 0,
                                         map("http://lv2plug.in/ns/ext/parameters#sampleRate"), 4,
                                         map("http://lv2plug.in/ns/ext/atom#Float"), &rate},
                                        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        const LV2_Feature mapFeature{LV2_URID__map, &map.feature},
            optionsFeature{LV2_OPTIONS__options, options},
            boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
        const LV2_Feature* features[] = {&mapFeature, &optionsFeature, &boundedFeature, nullptr};
        auto* instance = descriptor->instantiate(descriptor, 48000.0, bundlePath().c_str(), features);
        EXPECT_NE(instance, nullptr);
        juce::AudioBuffer<float> out(2, source.getNumSamples());
        if (instance == nullptr)
            return out;

        std::vector<float> ports(64, 0.0f);
        for (const auto& [symbol, value] : values)
            if (const auto found = indices.find(symbol); found != indices.end())
                ports[found->second] = value;
        ports[indices.at("enabled")] = 1.0f;
        for (const auto& [symbol, index] : indices)
            if (index >= 6)
                descriptor->connect_port(instance, index, &ports[index]);
        // An empty event sequence in, room for the wrapper's events out.
        alignas(8) std::uint8_t atomIn[64]{}, atomOut[16384]{};
        const auto sequence = map("http://lv2plug.in/ns/ext/atom#Sequence");
        const auto chunk = map("http://lv2plug.in/ns/ext/atom#Chunk");
        descriptor->connect_port(instance, indices.at("in"), atomIn);
        descriptor->connect_port(instance, indices.at("out"), atomOut);
        std::vector<float> inL(block), inR(block), outL(block), outR(block);
        descriptor->connect_port(instance, indices.at("audio_in_1"), inL.data());
        descriptor->connect_port(instance, indices.at("audio_in_2"), inR.data());
        descriptor->connect_port(instance, indices.at("audio_out_1"), outL.data());
        descriptor->connect_port(instance, indices.at("audio_out_2"), outR.data());
        descriptor->activate(instance);
        for (int start = 0; start < source.getNumSamples(); start += block)
        {
            const int n = std::min(block, source.getNumSamples() - start);
            std::copy_n(source.getReadPointer(0, start), n, inL.data());
            std::copy_n(source.getReadPointer(1, start), n, inR.data());
            const std::uint32_t inHeader[4] = {8, sequence, 0, 0};
            std::memcpy(atomIn, inHeader, sizeof inHeader);
            const std::uint32_t outHeader[2] = {sizeof atomOut - 8, chunk};
            std::memcpy(atomOut, outHeader, sizeof outHeader);
            descriptor->run(instance, static_cast<uint32_t>(n));
            std::copy_n(outL.data(), n, out.getWritePointer(0, start));
            std::copy_n(outR.data(), n, out.getWritePointer(1, start));
        }
        descriptor->deactivate(instance);
        descriptor->cleanup(instance);
        return out;
    };
    const auto rendered = [&](const juce::StringArray& arguments)
    {
        const juce::TemporaryFile output(".wav");
        juce::StringArray command{host::rendererPath(), "--block", juce::String(block)};
        command.addArray(arguments);
        command.addArray({input.getFile().getFullPathName(), output.getFile().getFullPathName()});
        EXPECT_EQ(host::run(command), 0);
        return readWav(output.getFile());
    };
    const auto same = [](const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumSamples() != b.getNumSamples())
            return false;
        for (int c = 0; c < 2; ++c)
            if (std::memcmp(a.getReadPointer(c), b.getReadPointer(c),
                            sizeof(float) * static_cast<std::size_t>(a.getNumSamples())) != 0)
                return false;
        return true;
    };

    // Every factory preset but those whose LFOs draw random levels (each instance draws its own).
    int compared = 0;
    for (const auto& file : juce::File(LOWMANCER_SOURCE_DIR "/resources/presets")
                                .findChildFiles(juce::File::findFiles, false, "*.lmp"))
    {
        const auto preset = file.getFileNameWithoutExtension();
        SCOPED_TRACE(preset);
        auto values = presetPortValues(preset);
        ASSERT_EQ(values.size(), 29u) << "the bundle lists the preset's 29 port values";
        if (values["LFO_1_Wave"] >= 5.0f || values["LFO_2_Wave"] >= 5.0f)
            continue;
        ++compared;
        const auto expected = rendered({"--preset", file.getFullPathName()});
        EXPECT_TRUE(same(renderWithPorts(values), expected)) << "bit for bit";

        values["Cutoff"] = 2500.0f;
        const auto changed = renderWithPorts(values);
        EXPECT_FALSE(same(changed, expected)) << "the port changed the sound";
        EXPECT_TRUE(same(changed, rendered({"--preset", file.getFullPathName(), "--set", "Cutoff=2500"})));
    }
    EXPECT_EQ(compared, 11);
}
