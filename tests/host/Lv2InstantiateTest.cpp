// Instantiates the LV2 binary directly through its descriptor, as a host would, with the features
// and options a host may or may not pass: whatever is missing or odd, instantiate returns null (and
// says why on stderr) or an instance that activates and is freed, never a crash. (Running audio is
// the host tests' part.)

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
    {"no options", true, false, true, true, 48000.0, 512, 4, "passes no options"},
    {"no bounded block length", true, true, false, true, 48000.0, 512, 4, "bounded block lengths"},
    {"no maximum block length option", true, true, true, false, 48000.0, 512, 4, "maximum block length"},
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
