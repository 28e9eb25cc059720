// The LV2 as careless hosts drive it, through the plain LV2 interface (a host of the suite's own, no
// framework): absurd, missing and negative maximum block lengths, blocks longer than announced or
// than any buffer, ports never connected, states cut short or not ours, two threads running one
// instance. Each case has its documented answer, and the instance then still sounds as an instance
// that a careful host ran with the same audio: the same samples, bit for bit.

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The wrapper's ports: stereo audio in and out, events in and out; then latency, free-wheeling,
// enabled and the parameters (tests/lv2 checks the description says so).
constexpr uint32_t audioInL = 0, audioInR = 1, audioOutL = 2, audioOutR = 3, eventsIn = 4, eventsOut = 5,
                   cutoffPort = 9;
// The buffer the plug-in caps every maximum block length at.
constexpr uint32_t longestBuffer = 8192;
// A careful host's block.
constexpr uint32_t carefulBlock = 512;
constexpr double sampleRate = 48000.0;

const LV2_Descriptor* plugin()
{
    static const LV2_Descriptor* descriptor = []() -> const LV2_Descriptor*
    {
        void* library = dlopen(LOWMANCER_LV2_PATH "/libLowmancer.so", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
        return entry != nullptr ? entry(0) : nullptr;
    }();
    return descriptor;
}

struct UridMap
{
    std::mutex lock;
    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature{
        this,
        [](LV2_URID_Map_Handle handle, const char* uri) -> LV2_URID
        {
            auto& self = *static_cast<UridMap*>(handle);
            const std::lock_guard<std::mutex> guard(self.lock);
            return self.ids.emplace(uri, static_cast<LV2_URID>(self.ids.size() + 1)).first->second;
        }};
    LV2_URID operator()(const char* uri) { return feature.map(feature.handle, uri); }
};

UridMap& urids()
{
    static UridMap map;
    return map;
}

// How a host announces its maximum block length.
enum class Announce
{
    int32,     // atom:Int, 4 bytes
    long64,    // atom:Long, 8 bytes
    noMaximum, // options without buf-size:maxBlockLength
    noOptions, // no options feature at all
};

struct HostSetup
{
    Announce announce = Announce::int32;
    int64_t maximum = carefulBlock;
    bool bounded = true; // buf-size:boundedBlockLength
};

struct Stereo
{
    std::vector<float> left, right;
    std::size_t size() const { return left.size(); }
    Stereo slice(std::size_t from, std::size_t n) const
    {
        return {{left.begin() + static_cast<long>(from), left.begin() + static_cast<long>(from + n)},
                {right.begin() + static_cast<long>(from), right.begin() + static_cast<long>(from + n)}};
    }
};

// A test signal of its own: two sweeping tones and noise, at -6 dB.
Stereo signal(std::size_t frames, uint32_t seed)
{
    Stereo s{std::vector<float>(frames), std::vector<float>(frames)};
    uint32_t noise = seed;
    for (std::size_t i = 0; i < frames; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / sampleRate;
        const float n = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        s.left[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * (110.0 + 300.0 * t) * t)) + 0.2f * n;
        s.right[i] = static_cast<float>(0.3 * std::sin(2.0 * M_PI * (220.0 + 90.0 * t) * t)) - 0.2f * n;
    }
    return s;
}

bool same(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The host's state, key by key, as LV2's state interface stores and retrieves it.
struct Property
{
    std::vector<uint8_t> value;
    LV2_URID type = 0;
};
using Properties = std::map<LV2_URID, Property>;

// One instance, its ports connected to buffers of this host: audio of `frames`, events with the
// room of the description's minimum, and canaries after them.
class Instance
{
public:
    static constexpr std::size_t eventRoom = 10280, canary = 64;

    explicit Instance(const HostSetup& setup, std::size_t frames = 65536)
        : in{std::vector<float>(frames), std::vector<float>(frames)}
        , out{std::vector<float>(frames), std::vector<float>(frames)}
    {
        auto& map = urids();
        const auto maxBlockLength = map(LV2_BUF_SIZE__maxBlockLength);
        wide = setup.maximum;
        narrow = static_cast<int32_t>(setup.maximum);
        if (setup.announce == Announce::int32)
            options.push_back(
                {LV2_OPTIONS_INSTANCE, 0, maxBlockLength, sizeof narrow, map(LV2_ATOM__Int), &narrow});
        if (setup.announce == Announce::long64)
            options.push_back(
                {LV2_OPTIONS_INSTANCE, 0, maxBlockLength, sizeof wide, map(LV2_ATOM__Long), &wide});
        options.push_back({LV2_OPTIONS_INSTANCE, 0, map(LV2_BUF_SIZE__minBlockLength), sizeof one,
                           map(LV2_ATOM__Int), &one});
        options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        optionsFeature.data = options.data();
        features.push_back(&mapFeature);
        if (setup.announce != Announce::noOptions)
            features.push_back(&optionsFeature);
        if (setup.bounded)
            features.push_back(&boundedFeature);
        features.push_back(nullptr);
        handle = plugin()->instantiate(plugin(), sampleRate, LOWMANCER_LV2_PATH, features.data());
        eventsOutBuffer.assign((eventRoom + canary) / sizeof(uint64_t), canaryWord);
    }
    ~Instance()
    {
        if (handle != nullptr)
        {
            plugin()->deactivate(handle);
            plugin()->cleanup(handle);
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void connectAll()
    {
        connect(audioInL, in.left.data());
        connect(audioInR, in.right.data());
        connect(audioOutL, out.left.data());
        connect(audioOutR, out.right.data());
        connect(eventsIn, eventsInBuffer);
        connect(eventsOut, eventsOutBuffer.data());
        connect(cutoffPort, &cutoff);
    }
    void activate() { plugin()->activate(handle); }
    void connect(uint32_t port, void* data) { plugin()->connect_port(handle, port, data); }

    // One host block of `frames` from `audio` at `from`, the host's events emptied (the song's
    // position, if any, written after) and the event output's room set first.
    void run(const Stereo& audio, std::size_t from, uint32_t frames)
    {
        std::copy_n(audio.left.begin() + static_cast<long>(from), frames, in.left.begin());
        std::copy_n(audio.right.begin() + static_cast<long>(from), frames, in.right.begin());
        prepareEvents();
        plugin()->run(handle, frames);
    }
    void prepareEvents()
    {
        auto* sequenceIn = reinterpret_cast<LV2_Atom_Sequence*>(eventsInBuffer);
        *sequenceIn = {{sizeof(LV2_Atom_Sequence_Body), urids()(LV2_ATOM__Sequence)}, {0, 0}};
        auto* sequenceOut = reinterpret_cast<LV2_Atom_Sequence*>(eventsOutBuffer.data());
        sequenceOut->atom = {static_cast<uint32_t>(eventRoom), urids()(LV2_ATOM__Chunk)};
    }

    // `audio` in blocks of `block`, the output gathered.
    Stereo render(const Stereo& audio, uint32_t block)
    {
        Stereo result{std::vector<float>(audio.size()), std::vector<float>(audio.size())};
        for (std::size_t from = 0; from < audio.size(); from += block)
        {
            const auto n = static_cast<uint32_t>(std::min<std::size_t>(block, audio.size() - from));
            run(audio, from, n);
            std::copy_n(out.left.begin(), n, result.left.begin() + static_cast<long>(from));
            std::copy_n(out.right.begin(), n, result.right.begin() + static_cast<long>(from));
        }
        return result;
    }

    const LV2_State_Interface* state() const
    {
        return static_cast<const LV2_State_Interface*>(plugin()->extension_data(LV2_STATE__interface));
    }
    Properties save()
    {
        Properties saved;
        const auto status = state()->save(
            handle,
            [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
            {
                const auto* bytes = static_cast<const uint8_t*>(value);
                (*static_cast<Properties*>(h))[key] = {{bytes, bytes + size}, type};
                return LV2_STATE_SUCCESS;
            },
            &saved, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        EXPECT_EQ(status, LV2_STATE_SUCCESS);
        return saved;
    }
    LV2_State_Status restore(Properties& properties, bool withRetrieve = true)
    {
        const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle h, uint32_t key, size_t* size,
                                                        uint32_t* type, uint32_t* flags) -> const void*
        {
            auto& all = *static_cast<Properties*>(h);
            const auto found = all.find(key);
            if (found == all.end())
                return nullptr;
            *size = found->second.value.size();
            *type = found->second.type;
            *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
            return found->second.value.data();
        };
        return state()->restore(handle, withRetrieve ? retrieve : nullptr, &properties, 0, nullptr);
    }

    // The host's event output: a sequence within the room given, the bytes after it untouched.
    bool eventsWithinRoom() const
    {
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(eventsOutBuffer.data());
        if (sequence->atom.type != urids()(LV2_ATOM__Sequence) ||
            sizeof(LV2_Atom) + sequence->atom.size > eventRoom)
            return false;
        return std::all_of(eventsOutBuffer.begin() + eventRoom / sizeof(uint64_t), eventsOutBuffer.end(),
                           [](uint64_t w) { return w == canaryWord; });
    }
    // The patch:Set events in the host's event output.
    int parameterChanges() const
    {
        int count = 0;
        const auto* sequence = reinterpret_cast<const LV2_Atom_Sequence*>(eventsOutBuffer.data());
        LV2_ATOM_SEQUENCE_FOREACH(sequence, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            if (event->body.type == urids()(LV2_ATOM__Object) &&
                object->body.otype == urids()(LV2_PATCH__Set))
                ++count;
        }
        return count;
    }

    LV2_Handle handle = nullptr;
    Stereo in, out;
    float cutoff = 900.0f; // the start-up preset's
    alignas(8) uint8_t eventsInBuffer[256]{};
    std::vector<uint64_t> eventsOutBuffer;

private:
    static constexpr uint64_t canaryWord = 0x5a5a5a5a5a5a5a5aull;
    int32_t narrow = 0, one = 1;
    int64_t wide = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{LV2_URID__map, &urids().feature};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, nullptr};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    std::vector<const LV2_Feature*> features;
};

// Resident memory of this process, in bytes.
long resident()
{
    long pages = 0, residentPages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(statm, "%ld %ld", &pages, &residentPages) != 2)
            residentPages = 0;
        std::fclose(statm);
    }
    return residentPages * sysconf(_SC_PAGESIZE);
}
} // namespace

namespace
{
const HostSetup careful{Announce::int32, carefulBlock, true};

// What a careless host did to a new instance: the audio the instance heard, and what it gave back
// for it (empty when it went elsewhere), which a careful host's instance gives for the same audio
// in blocks of 512.
struct Heard
{
    Stereo audio, output;
};

Heard runInBlocks(Instance& instance, const Stereo& audio, std::initializer_list<uint32_t> blocks)
{
    Heard heard;
    std::size_t from = 0;
    for (const auto n : blocks)
    {
        instance.run(audio, from, n);
        for (uint32_t i = 0; i < n; ++i)
        {
            heard.audio.left.push_back(audio.left[from + i]);
            heard.audio.right.push_back(audio.right[from + i]);
            heard.output.left.push_back(instance.out.left[i]);
            heard.output.right.push_back(instance.out.right[i]);
        }
        from += n;
    }
    return heard;
}

void append(Heard& heard, const Heard& more)
{
    for (auto [to, from] : {std::pair{&heard.audio, &more.audio}, std::pair{&heard.output, &more.output}})
    {
        to->left.insert(to->left.end(), from->left.begin(), from->left.end());
        to->right.insert(to->right.end(), from->right.begin(), from->right.end());
    }
}

struct CarelessCase
{
    const char* name;
    const char* answer; // what the plug-in does, as its documentation says
    HostSetup setup;
    float cutoff; // the host's Cutoff port, for both instances
    std::function<Heard(Instance&)> careless;
};

const Stereo& song()
{
    static const Stereo audio = signal(60000, 1);
    return audio;
}

Heard connectAndRun(Instance& i, std::initializer_list<uint32_t> blocks)
{
    i.connectAll();
    i.activate();
    return runInBlocks(i, song(), blocks);
}

const CarelessCase carelessCases[] = {
    {"a maximum block length of 2^26 frames",
     "an instance with a buffer of 8192 frames",
     {Announce::int32, 1 << 26},
     900.0f,
     [](Instance& i) {
         return connectAndRun(i, {8192, 50000});
     }},
    {"a maximum block length of 2^31 - 1 frames (atom:Long)",
     "an instance with a buffer of 8192 frames",
     {Announce::long64, std::numeric_limits<int32_t>::max()},
     900.0f,
     [](Instance& i) {
         return connectAndRun(i, {20000, 3});
     }},
    {"a maximum block length of 2^40 frames (atom:Long)",
     "an instance with a buffer of 8192 frames",
     {Announce::long64, int64_t{1} << 40},
     900.0f,
     [](Instance& i) { return connectAndRun(i, {9000}); }},
    {"a negative maximum block length",
     "an instance with a buffer of 8192 frames",
     {Announce::int32, -1},
     900.0f,
     [](Instance& i) {
         return connectAndRun(i, {8192, 8193});
     }},
    {"a maximum block length of 0",
     "an instance with a buffer of 8192 frames",
     {Announce::int32, 0},
     900.0f,
     [](Instance& i) {
         return connectAndRun(i, {1, 8192, 10000});
     }},
    {"no maximum block length",
     "an instance with a buffer of 8192 frames",
     {Announce::noMaximum, 0},
     900.0f,
     [](Instance& i) {
         return connectAndRun(i, {512, 9000});
     }},
    {"no options at all",
     "an instance with a buffer of 8192 frames",
     {Announce::noOptions, 0},
     900.0f,
     [](Instance& i) {
         return connectAndRun(i, {512, 9000});
     }},
    {"no promise of bounded blocks, one block of 3 buffers and a bit",
     "an instance; the block runs in pieces of 8192 frames",
     {Announce::noMaximum, 0, false},
     900.0f,
     [](Instance& i) { return connectAndRun(i, {3 * longestBuffer + 77}); }},
    {"blocks longer than the announced 256 frames",
     "pieces of 256 frames",
     {Announce::int32, 256},
     900.0f,
     [](Instance& i) {
         return connectAndRun(i, {5000, 1, 4096, 257, 256});
     }},
    {"a port change before a block of many pieces",
     "the change's patch:Set from the first piece is still in the host's events after the last, "
     "within their room",
     {Announce::int32, 256},
     2500.0f,
     [](Instance& i)
     {
         auto heard = connectAndRun(i, {5000});
         EXPECT_EQ(i.parameterChanges(), 1);
         EXPECT_TRUE(i.eventsWithinRoom());
         append(heard, runInBlocks(i, song().slice(5000, 3000), {3000}));
         EXPECT_EQ(i.parameterChanges(), 0) << "a change is told once";
         EXPECT_TRUE(i.eventsWithinRoom());
         return heard;
     }},
    {"ports never connected, run before activate", "silence heard, written to the plug-in's own buffers",
     careful, 900.0f,
     [](Instance& i)
     {
         plugin()->run(i.handle, 512);
         i.activate();
         plugin()->run(i.handle, 9000);
         const auto zeros = std::vector<float>(9512, 0.0f);
         return Heard{{zeros, zeros}, {}};
     }},
};

void PrintTo(const CarelessCase& c, std::ostream* os)
{
    *os << c.name;
}

class CarelessLv2 : public testing::TestWithParam<CarelessCase>
{
};

// Each careless case has its documented answer, gives a careful host's samples for what it ran,
// and the instance then sounds exactly as a careful host's instance that heard the same.
TEST_P(CarelessLv2, AnswersAndStillWorks)
{
    const auto& c = GetParam();
    ASSERT_NE(plugin(), nullptr) << dlerror();
    SCOPED_TRACE(std::string(c.name) + ": " + c.answer);
    Instance instance(c.setup);
    ASSERT_NE(instance.handle, nullptr) << "an instance";
    instance.cutoff = c.cutoff;
    const auto heard = c.careless(instance);

    Instance reference(careful);
    ASSERT_NE(reference.handle, nullptr);
    reference.cutoff = c.cutoff;
    reference.connectAll();
    reference.activate();
    const auto expected = reference.render(heard.audio, carefulBlock);
    if (!heard.output.left.empty())
    {
        EXPECT_TRUE(same(heard.output.left, expected.left)) << "the left channel as in blocks of 512";
        EXPECT_TRUE(same(heard.output.right, expected.right)) << "the right channel as in blocks of 512";
    }

    // Afterwards, as a careful host runs it.
    const auto after = signal(20000, 7);
    instance.connectAll();
    const auto sounded = instance.render(after, carefulBlock);
    const auto continued = reference.render(after, carefulBlock);
    EXPECT_TRUE(same(sounded.left, continued.left) && same(sounded.right, continued.right))
        << "the instance still sounds as a careful host's";
    EXPECT_GT(*std::max_element(sounded.left.begin(), sounded.left.end()), 0.01f) << "and it sounds";
}

INSTANTIATE_TEST_SUITE_P(Cases, CarelessLv2, testing::ValuesIn(carelessCases),
                         [](const testing::TestParamInfo<CarelessCase>& info)
                         {
                             std::string name = info.param.name;
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

// An announced maximum is no allocation: the buffer stays 8192 frames whatever the host says.
TEST(CarelessLv2Memory, AnAbsurdMaximumTakesNoMemory)
{
    ASSERT_NE(plugin(), nullptr) << dlerror();
    {
        Instance warmUp(careful, 16); // the framework's first instance sets up what every one shares
        ASSERT_NE(warmUp.handle, nullptr);
    }
    const HostSetup absurd[] = {{Announce::int32, 1 << 26},
                                {Announce::long64, std::numeric_limits<int32_t>::max()}};
    for (const auto& setup : absurd)
    {
        SCOPED_TRACE(setup.maximum);
        const long before = resident();
        Instance instance(setup, 16);
        const long grown = resident() - before;
        ASSERT_NE(instance.handle, nullptr);
        // A buffer of the announced length would be 512 MB and 16 GB of stereo floats.
        EXPECT_LT(grown, 32l << 20) << "resident memory grew by " << grown << " bytes";
    }
}

// The host's state, as the plug-in saved it (its one property, a text).
struct StateCase
{
    const char* name;
    LV2_State_Status answer;
    std::function<Properties(const Properties& saved)> make;
};

LV2_URID stateKey()
{
    return urids()(LOWMANCER_LV2_URI ":StateString");
}

Properties text(const std::string& value)
{
    Properties p;
    p[stateKey()] = {{value.begin(), value.end()}, urids()(LV2_ATOM__String)};
    p[stateKey()].value.push_back(0);
    return p;
}

std::string savedText(const Properties& saved)
{
    const auto& value = saved.at(stateKey()).value;
    return std::string(value.begin(), std::find(value.begin(), value.end(), uint8_t{0}));
}

const StateCase stateCases[] = {
    {"the whole state (a careful host)", LV2_STATE_SUCCESS, [](const Properties& saved) { return saved; }},
    {"the state's text cut in half", LV2_STATE_ERR_UNKNOWN,
     [](const Properties& saved)
     {
         const auto whole = savedText(saved);
         return text(whole.substr(0, whole.size() / 2));
     }},
    {"half a state, its byte count made to match", LV2_STATE_ERR_UNKNOWN,
     [](const Properties& saved)
     {
         const auto whole = savedText(saved);
         const auto digits = whole.substr(whole.find('.') + 1);
         const auto half = digits.substr(0, digits.size() / 2);
         return text(std::to_string(half.size() * 6 / 8) + "." + half);
     }},
    {"a text that is no state", LV2_STATE_ERR_UNKNOWN,
     [](const Properties&) { return text("Lowmancer, Hollow Ox, 900 Hz"); }},
    {"base 64 of bytes that are no state", LV2_STATE_ERR_UNKNOWN,
     [](const Properties&) { return text("12.AAAAAAAAAAAAAAAA"); }},
    {"a negative byte count", LV2_STATE_ERR_UNKNOWN, [](const Properties&) { return text("-5.AAAAAAAA"); }},
    {"a byte count of 2 GB", LV2_STATE_ERR_UNKNOWN,
     [](const Properties&) { return text("2000000000.AAAAAAAA"); }},
    {"the state typed atom:Chunk", LV2_STATE_ERR_BAD_TYPE,
     [](const Properties& saved)
     {
         auto p = saved;
         p[stateKey()].type = urids()(LV2_ATOM__Chunk);
         return p;
     }},
    {"no state at all", LV2_STATE_ERR_NO_PROPERTY, [](const Properties&) { return Properties{}; }},
};

// A restore answers what it did: anything but the whole state is a failure that changes nothing
// (the next save is the state before), and the instance sounds on as before.
TEST(CarelessLv2State, ARestoreOfNoStateAnswersFailureAndChangesNothing)
{
    ASSERT_NE(plugin(), nullptr) << dlerror();
    Instance source(careful);
    source.cutoff = 2500.0f;
    source.connectAll();
    source.activate();
    source.render(song().slice(0, 1024), carefulBlock);
    const auto saved = source.save();
    ASSERT_EQ(saved.count(stateKey()), 1u);

    const auto heard = song().slice(0, 2048);
    const auto after = signal(8192, 3);
    Instance reference(careful);
    reference.cutoff = 2500.0f;
    reference.connectAll();
    reference.activate();
    reference.render(heard, carefulBlock);
    const auto expected = reference.render(after, carefulBlock);

    const auto check = [&](const char* name, LV2_State_Status answer,
                           const std::function<LV2_State_Status(Instance&)>& restore)
    {
        SCOPED_TRACE(name);
        Instance instance(careful);
        ASSERT_NE(instance.handle, nullptr);
        instance.cutoff = 2500.0f;
        instance.connectAll();
        instance.activate();
        instance.render(heard, carefulBlock);
        const auto before = instance.save();
        EXPECT_EQ(restore(instance), answer);
        EXPECT_EQ(savedText(instance.save()), savedText(before)) << "the state is as before";
        const auto sounded = instance.render(after, carefulBlock);
        EXPECT_TRUE(same(sounded.left, expected.left) && same(sounded.right, expected.right))
            << "the instance sounds on as before";
    };
    for (const auto& c : stateCases)
    {
        auto properties = c.make(saved);
        check(c.name, c.answer, [&](Instance& i) { return i.restore(properties); });
    }
    Properties unused = saved;
    check("no retrieve function", LV2_STATE_ERR_UNKNOWN,
          [&](Instance& i) { return i.restore(unused, false); });
}

// Two threads run one instance at once (a host's bug): the second call, while the first is under
// way, gets silence in its outputs and never reaches the wrapper: the first call's samples are a
// lone thread's, and nothing crashes or corrupts memory.
TEST(CarelessLv2Threads, ASecondRunAtOnceGetsSilenceAndTouchesNothing)
{
    ASSERT_NE(plugin(), nullptr) << dlerror();
    constexpr uint32_t longBlock = 1u << 21, shortBlock = 64;
    const auto audio = signal(longBlock, 5);

    Instance reference(careful, longBlock);
    reference.connectAll();
    reference.activate();
    const auto expected = reference.render(audio, longBlock);

    Instance instance(careful, longBlock);
    ASSERT_NE(instance.handle, nullptr);
    instance.connectAll();
    instance.activate();
    std::copy(audio.left.begin(), audio.left.end(), instance.in.left.begin());
    std::copy(audio.right.begin(), audio.right.end(), instance.in.right.begin());
    const float unwritten = std::numeric_limits<float>::quiet_NaN();
    std::fill(instance.out.left.begin(), instance.out.left.end(), unwritten);
    std::fill(instance.out.right.begin(), instance.out.right.end(), unwritten);
    instance.prepareEvents();

    std::atomic<bool> firstRunning{true};
    bool overlapped = false, silenced = false;
    std::thread second(
        [&]
        {
            // Once the first call has written its first piece (the right channel's last sample of
            // it), that piece is not written again.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            float last = unwritten;
            while (std::isnan(last) && firstRunning.load() && std::chrono::steady_clock::now() < deadline)
                __atomic_load(&instance.out.right[carefulBlock - 1], &last, __ATOMIC_ACQUIRE);
            if (!firstRunning.load())
                return;
            for (int k = 0; k < 100; ++k)
                plugin()->run(instance.handle, shortBlock);
            overlapped = firstRunning.load();
            silenced = true;
            for (uint32_t i = 0; i < shortBlock; ++i)
            {
                float l = 1.0f, r = 1.0f;
                __atomic_load(&instance.out.left[i], &l, __ATOMIC_ACQUIRE);
                __atomic_load(&instance.out.right[i], &r, __ATOMIC_ACQUIRE);
                silenced = silenced && l == 0.0f && r == 0.0f;
            }
        });
    plugin()->run(instance.handle, longBlock);
    firstRunning.store(false);
    second.join();

    ASSERT_TRUE(overlapped) << "the second thread's 100 runs all fell within the first's block of "
                            << longBlock << " frames (it waited for the first call's first 512 frames)";
    EXPECT_TRUE(silenced) << "the second thread's runs wrote silence";
    EXPECT_TRUE(std::equal(instance.out.left.begin() + shortBlock, instance.out.left.end(),
                           expected.left.begin() + shortBlock) &&
                std::equal(instance.out.right.begin() + shortBlock, instance.out.right.end(),
                           expected.right.begin() + shortBlock))
        << "the first call's samples are a lone thread's";

    // And the instance runs on as a lone thread's.
    const auto after = signal(8192, 9);
    const auto sounded = instance.render(after, carefulBlock);
    const auto continued = reference.render(after, carefulBlock);
    EXPECT_TRUE(same(sounded.left, continued.left) && same(sounded.right, continued.right));
}
} // namespace
