// The VST3 careless-host cases: a host of the suite's own on the VST3 binary interface (no
// framework) loads the built bundle and makes the calls careless hosts make, each with the answer
// the interface documents; after each, the instance must still keep its state and still sound as
// a new instance given that state does.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

using Bytes = std::vector<char>;

// Both setup's default and signalAt's time base use this value, so the tones in the test signal
// keep their pitch in hertz if it is changed.
constexpr double rate = 48000.0;
constexpr int prepared = 256; // the block size the host prepares the instance for
// Stands for an index or an offset beyond any real one, for a block length nobody can allocate,
// and in Stream::mostPerRead for no limit at all.
constexpr int32 huge = std::numeric_limits<int32>::max();

// The array parameters arrive as pointers, so the length has to come from the type: sizeof(a)
// would be the size of a pointer and compare just the first half of the sixteen bytes.
bool sameId(const TUID a, const TUID b)
{
    return std::memcmp(a, b, sizeof(TUID)) == 0;
}

// ---------------------------------------------------------------------------------------------
// The host's side of the interface. Its classes have no virtual destructors: an object of the
// interface is never deleted through it (its own release does).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// A reference-counted object of the host's, on the stack: the count says whether the plug-in gave
// back every reference it took.
class HostApplication final : public IHostApplication
{
public:
    // A successful query hands out a counted reference, so the caller owes one release. A refusal
    // must still write null, as a caller may look at the pointer instead of the answer.
    tresult PLUGIN_API queryInterface(const TUID wanted, void** obj) override
    {
        if (sameId(wanted, FUnknown_iid) || sameId(wanted, IHostApplication_iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is atomic because the plug-in may take and drop references from threads of its
    // own. Reaching zero deletes nothing: the object has static storage.
    uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++references); }
    uint32 PLUGIN_API release() override { return static_cast<uint32>(--references); }
    tresult PLUGIN_API getName(String128 name) override
    {
        const char text[] = "Careless host";
        // sizeof(text) counts the terminating zero, so the loop copies thirteen characters and the
        // end mark, fourteen in all, well inside the 128 of a String128.
        for (std::size_t i = 0; i < sizeof(text); ++i)
            name[i] = static_cast<char16>(text[i]);
        return kResultOk;
    }
    // This host makes no objects, whichever class is asked for, messages and attribute lists
    // included. The plug-in under test has to work without them.
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }

private:
    std::atomic<int> references{1};
};

// One host object serves the component and the controller of every instance. It must outlive them
// all, which its static storage ensures, since the fixture destroys its instances at the end of
// each test.
HostApplication hostApplication;

// A memory stream as hosts hand them over, with the ways they deviate: reads shorter than asked,
// a read that fails part-way, a size reported wrong or none at all.
class Stream final : public IBStream, public ISizeableStream
{
public:
    // Takes its own copy of the data, so a write by the plug-in can't alter the caller's bytes.
    // The empty default is what Plugin::state hands over to be filled.
    explicit Stream(Bytes initial = {})
        : bytes(std::move(initial))
    {
    }

    Bytes bytes;
    // A read asking for more gets this many bytes and still answers kResultOk; the shortfall shows
    // in the count alone.
    int32 mostPerRead = huge;
    // Minus one switches the failure off. Zero would make the very first read fail.
    int64 failFrom = -1;     // a read that reaches this position fails, from there on
    bool sizeable = true;    // offers ISizeableStream
    int64 reportedSize = -1; // else the size is the bytes'
    // Starts at one for the owner on the stack. restoreThrough expects exactly one again after the
    // call, so both a leaked reference and one release too many show up.
    int references = 1;

    // With two interface bases, each has its own address inside the object, so the cast has to
    // choose the one asked for; handing out plain this as a void pointer would give the caller the
    // wrong function table. FUnknown is answered through IBStream, so it has one fixed address.
    tresult PLUGIN_API queryInterface(const TUID wanted, void** obj) override
    {
        if (sameId(wanted, FUnknown_iid) || sameId(wanted, IBStream_iid))
            *obj = static_cast<IBStream*>(this);
        else if (sizeable && sameId(wanted, ISizeableStream_iid))
            *obj = static_cast<ISizeableStream*>(this);
        else
        {
            *obj = nullptr;
            return kNoInterface;
        }
        ++references;
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++references); }
    uint32 PLUGIN_API release() override { return static_cast<uint32>(--references); }

    // Hands out as much as the request, the per-read limit, the remaining data and the failure
    // point allow. At the end of the data it answers kResultOk with a count of zero, so a reader
    // must go by the count to find the end.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        if (buffer == nullptr || numBytes < 0)
            return kInvalidArgument;
        // Comes after the count was set to zero, so a failed read reports no bytes. The read that
        // crosses failFrom is first cut short at it: with 100 bytes, failFrom 50 and requests of
        // 64, the first read gives 50 bytes and succeeds, and the second fails here.
        if (failFrom >= 0 && position >= failFrom)
            return kResultFalse;
        // All three are brought to 64 bits before the comparison. The remaining length can't go
        // below zero after a seek, because seek keeps the position within the data.
        auto n = std::min<int64>({numBytes, mostPerRead, static_cast<int64>(bytes.size()) - position});
        if (failFrom >= 0)
            n = std::min(n, failFrom - position);
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (n > 0)
            std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32>(n);
        return kResultOk;
    }
    // Writes overwrite in place and grow the data when they run past its end. The deviations set
    // for reading don't apply here.
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (buffer == nullptr || numBytes < 0)
            return kInvalidArgument;
        // With ten bytes held and the position at 8, writing four gives an end of 12 and the data
        // grows to 12. From position 2 the end is 6, and max keeps the length at ten.
        const auto end = static_cast<std::size_t>(position) + static_cast<std::size_t>(numBytes);
        bytes.resize(std::max(bytes.size(), end));
        if (numBytes > 0)
            std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(numBytes));
        position = static_cast<int64>(end);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override
    {
        // Any mode other than set and current counts from the end of the data.
        const int64 from = mode == kIBSeekSet   ? 0
                           : mode == kIBSeekCur ? position
                                                : static_cast<int64>(bytes.size());
        // A seek to before the start is refused and leaves both the position and the caller's
        // result as they were.
        if (from + pos < 0)
            return kResultFalse;
        // A seek past the end stops at the end, and the result tells the caller where it really
        // landed. read relies on this when it subtracts the position from the size.
        position = std::min(from + pos, static_cast<int64>(bytes.size()));
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;
        *pos = position;
        return kResultOk;
    }
    tresult PLUGIN_API getStreamSize(int64& size) override
    {
        // Just the reported number deviates. read still goes by the real bytes, so a case can give
        // a size that contradicts what the stream delivers.
        size = reportedSize >= 0 ? reportedSize : static_cast<int64>(bytes.size());
        return kResultOk;
    }
    tresult PLUGIN_API setStreamSize(int64 size) override
    {
        bytes.resize(static_cast<std::size_t>(std::max<int64>(0, size)));
        position = std::min(position, size);
        return kResultOk;
    }

private:
    int64 position = 0;
};

// One parameter's changes in a block, as a host's queue holds them.
class Queue final : public IParamValueQueue
{
public:
    // The points are kept as given, with no sorting and no range check, so that a case can hand
    // over NaN, offsets far beyond the block or no points at all.
    Queue(ParamID parameter, std::vector<std::pair<int32, ParamValue>> changes)
        : id(parameter)
        , points(std::move(changes))
    {
    }
    // Unlike HostApplication and Stream, this hands itself out without counting, in line with the
    // fixed answers of addRef and release.
    tresult PLUGIN_API queryInterface(const TUID wanted, void** obj) override
    {
        if (!sameId(wanted, FUnknown_iid) && !sameId(wanted, IParamValueQueue_iid))
        {
            *obj = nullptr;
            return kNoInterface;
        }
        *obj = this;
        return kResultOk;
    }
    // No count is kept: the queue belongs to its Changes object, and its pointers are good for as
    // long as that object lives, which in this suite spans the process call.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kResultFalse;
        sampleOffset = points[static_cast<std::size_t>(index)].first;
        value = points[static_cast<std::size_t>(index)].second;
        return kResultTrue;
    }
    // The host's input queues are for reading; an attempt by the plug-in to add a point is
    // refused.
    tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }

private:
    ParamID id;
    std::vector<std::pair<int32, ParamValue>> points;
};

// Owns the queues of one block by value and gives out pointers into its vector. Nothing adds to
// the vector after construction, so those pointers stay valid for the object's whole life.
class Changes final : public IParameterChanges
{
public:
    explicit Changes(std::vector<Queue> parameters)
        : queues(std::move(parameters))
    {
    }
    tresult PLUGIN_API queryInterface(const TUID wanted, void** obj) override
    {
        if (!sameId(wanted, FUnknown_iid) && !sameId(wanted, IParameterChanges_iid))
        {
            *obj = nullptr;
            return kNoInterface;
        }
        *obj = this;
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        // An index outside the list gives null, the interface's way of saying there is no such
        // queue.
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<std::size_t>(index)] : nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }

private:
    std::vector<Queue> queues;
};

#pragma GCC diagnostic pop

// ---------------------------------------------------------------------------------------------
// The plug-in's side.

// An interface of the plug-in's, given back when done with.
template <typename Interface>
class Held
{
public:
    Held() = default;
    // Takes over a reference that is already counted, as createInstance and queryInterface return
    // one, so it adds none. Wrapping a borrowed pointer here would release it once too often.
    explicit Held(Interface* taken)
        : object(taken)
    {
    }
    // Emptying the source leaves a single owner, so the reference is released once.
    Held(Held&& other) noexcept
        : object(std::exchange(other.object, nullptr))
    {
    }
    // The previous object goes to the source and is released when that is destroyed. When
    // assigning from a temporary, as Plugin::create does, this is at the end of the statement;
    // assigning to itself changes nothing.
    Held& operator=(Held&& other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held()
    {
        // Empty holders are normal: default-constructed, moved from, or the result of a query the
        // plug-in refused.
        if (object != nullptr)
            object->release();
    }
    Interface* operator->() const { return object; }
    Interface* get() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    Interface* object = nullptr;
};

// Asks an object for another of its interfaces and gives an empty holder if there is no object or
// it refuses. The template argument and the id must name the same interface: the result arrives as
// a void pointer, and the cast can't check it.
template <typename Interface>
Held<Interface> query(FUnknown* from, const TUID iid)
{
    void* found = nullptr;
    if (from == nullptr || from->queryInterface(iid, &found) != kResultOk)
        return {};
    return Held<Interface>(static_cast<Interface*>(found));
}

// The bundle, loaded once for the whole run and never unloaded (as hosts keep their plug-ins).
struct Module
{
    IPluginFactory* factory = nullptr;
    TUID componentClass{};
    std::string failure;
};

// Loads the binary, lets it initialise itself, gets its factory and looks up the class to test.
// Every failure is returned as text rather than reported here, so that each test can show it
// through Plugin::create.
Module load()
{
    Module m;
    // The bundle's location comes from the build as a macro; the rest is the VST3 bundle layout
    // for 64-bit Linux, so this host runs on that platform alone.
    const std::string path = std::string(LOWMANCER_VST3_PATH) + "/Contents/x86_64-linux/Lowmancer.so";
    // RTLD_NOW resolves every symbol at once, so an unresolved one is reported here and not in the
    // middle of a test. RTLD_LOCAL keeps the plug-in's symbols from being used to resolve those of
    // libraries loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        m.failure = std::string("dlopen: ") + dlerror();
        return m;
    }
    using EntryFunction = bool (*)(void*);
    using FactoryFunction = IPluginFactory* (*)();
    const auto entry = reinterpret_cast<EntryFunction>(dlsym(library, "ModuleEntry"));
    const auto getFactory = reinterpret_cast<FactoryFunction>(dlsym(library, "GetPluginFactory"));
    // The order matters twice: both pointers are checked before either is called, and ModuleEntry
    // has to succeed before the factory is asked for. It is given the handle from dlopen.
    if (entry == nullptr || getFactory == nullptr || !entry(library))
    {
        m.failure = "the bundle's ModuleEntry or GetPluginFactory is missing or refuses";
        return m;
    }
    m.factory = getFactory();
    if (m.factory == nullptr)
    {
        m.failure = "GetPluginFactory gives no factory";
        return m;
    }
    // The first class of the audio effect category is taken. A factory may list others, such as
    // the controller's class, which the component names itself later on.
    for (int32 i = 0; i < m.factory->countClasses(); ++i)
    {
        PClassInfo info{};
        if (m.factory->getClassInfo(i, &info) == kResultOk &&
            std::strcmp(info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy(m.componentClass, info.cid, sizeof(TUID));
            return m;
        }
    }
    m.failure = "the factory has no audio module class";
    return m;
}

// The static local makes load run once, on the first call, even if threads arrive together. A
// failed load is remembered as well, so later tests report the same reason without trying again.
const Module& module()
{
    static const Module loaded = load();
    return loaded;
}

using Channels = std::array<std::vector<float>, 2>;

// The input every instance hears: two tones and a little noise, a function of the sample's
// position, so that however a stretch is cut into blocks, each block continues the last.
float signalAt(int channel, long long position)
{
    const double t = static_cast<double>(position) / rate;
    // The unsigned arithmetic wraps by definition, so this gives the same number for the same
    // channel and position every time. That makes the noise repeatable, which the sample-by-sample
    // comparisons need.
    auto hash =
        static_cast<std::uint32_t>(position) * 2654435761u + static_cast<std::uint32_t>(channel) * 40503u;
    // Brings the high bits of the product down into the low sixteen, the ones used for the noise.
    hash ^= hash >> 15;
    // The low sixteen bits become a value from -0.5 up to just below 0.5: 0 gives -0.5 and 32768
    // gives 0.
    const double noise = static_cast<double>(hash & 0xffffu) / 65536.0 - 0.5;
    // The peaks add up to at most 0.45 + 0.25 + 0.025 = 0.725, inside full scale. The channel
    // number shifts the first tone's phase, in radians, so the two channels differ and a swap or a
    // mix-up of them would be heard.
    return static_cast<float>(0.45 * std::sin(6.283185307179586 * 110.0 * t + channel) +
                              0.25 * std::sin(6.283185307179586 * 2750.0 * t) + 0.05 * noise);
}

// One instance: its component, processor and controller, connected as hosts connect them.
class Plugin
{
public:
    // Builds an instance in the order the interface asks for: make the component, initialise it,
    // query its interfaces, make and initialise the controller it names, then connect the two. On
    // a failure it returns null with the reason in the argument; the half-built object is
    // destroyed on the way out, so the destructor has to cope with any stage.
    static std::unique_ptr<Plugin> create(std::string& failure)
    {
        const auto& m = module();
        if (m.factory == nullptr)
        {
            failure = m.failure;
            return nullptr;
        }
        // std::make_unique can't reach the private constructor, hence the plain new.
        std::unique_ptr<Plugin> p(new Plugin);
        void* object = nullptr;
        if (m.factory->createInstance(m.componentClass, IComponent_iid, &object) != kResultOk ||
            object == nullptr)
        {
            failure = "the factory makes no component";
            return nullptr;
        }
        p->component = Held<IComponent>(static_cast<IComponent*>(object));
        // initialize comes before the queries and any other use, and gets the host object as its
        // context.
        if (p->component->initialize(&hostApplication) != kResultOk)
        {
            failure = "the component refuses to initialise";
            return nullptr;
        }
        // These are further interfaces of the same object. Each holder owns a reference of its own
        // and gives it back separately.
        p->processor = query<IAudioProcessor>(p->component.get(), IAudioProcessor_iid);
        p->componentUnits = query<IUnitInfo>(p->component.get(), IUnitInfo_iid);
        TUID controllerClass{};
        object = nullptr;
        // The controller is a class of its own, and the component knows its id. The tests run left
        // to right, so the id is filled in before createInstance uses it.
        if (!p->processor || p->component->getControllerClassId(controllerClass) != kResultOk ||
            m.factory->createInstance(controllerClass, IEditController_iid, &object) != kResultOk ||
            object == nullptr)
        {
            failure = "no processor or no controller";
            return nullptr;
        }
        p->controller = Held<IEditController>(static_cast<IEditController*>(object));
        if (p->controller->initialize(&hostApplication) != kResultOk)
        {
            failure = "the controller refuses to initialise";
            return nullptr;
        }
        p->controllerUnits = query<IUnitInfo>(p->controller.get(), IUnitInfo_iid);
        p->midiMapping = query<IMidiMapping>(p->controller.get(), IMidiMapping_iid);
        p->componentPoint = query<IConnectionPoint>(p->component.get(), IConnectionPoint_iid);
        p->controllerPoint = query<IConnectionPoint>(p->controller.get(), IConnectionPoint_iid);
        if (!p->componentPoint || !p->controllerPoint)
        {
            failure = "no connection points";
            return nullptr;
        }
        // Each side is told of the other, since a connection made one way would let just one of
        // them send. The destructor undoes both.
        p->componentPoint->connect(p->controllerPoint.get());
        p->controllerPoint->connect(p->componentPoint.get());
        return p;
    }

    // Takes the instance down in the reverse of the order it was built: stop, disconnect,
    // terminate the controller, terminate the component. The holders release their references
    // after this body, so terminate is called while the objects still exist.
    ~Plugin()
    {
        if (active)
            stop();
        // create may have given up before the points were queried, and there is nothing to
        // disconnect then.
        if (componentPoint && controllerPoint)
        {
            componentPoint->disconnect(controllerPoint.get());
            controllerPoint->disconnect(componentPoint.get());
        }
        if (controller)
            controller->terminate();
        if (component)
            component->terminate();
    }

    // Passes the answer on and doesn't stop the instance. VST3 wants this call while the component
    // is inactive, so callers stop first, apart from the case that sets up while playing on
    // purpose.
    tresult setup(int32 maxBlock, double sampleRate = rate, int32 sampleSize = kSample32)
    {
        ProcessSetup setup{kRealtime, sampleSize, maxBlock, sampleRate};
        return processor->setupProcessing(setup);
    }

    // As a host starts playing: set up, buses on, active, processing.
    void start()
    {
        setup(prepared);
        component->activateBus(kAudio, kInput, 0, true);
        component->activateBus(kAudio, kOutput, 0, true);
        resume();
    }
    // The mirror of resume: processing ends before the component is made inactive, and there it
    // begins after the component is active.
    void stop()
    {
        processor->setProcessing(false);
        component->setActive(false);
        active = false;
    }
    void resume()
    {
        component->setActive(true);
        processor->setProcessing(true);
        active = true;
    }
    // Off and on again: the sound starts afresh from the instance's parameters.
    void restart()
    {
        stop();
        resume();
    }

    // An ordinary stereo block with one bus each way. The bus structures live on this stack frame,
    // so they are valid during the call alone. Cases that need another shape fill in their own
    // ProcessData.
    tresult process(float* const* inputs, float* const* outputs, int32 numSamples,
                    IParameterChanges* changes = nullptr)
    {
        AudioBusBuffers in, out;
        in.numChannels = out.numChannels = 2;
        // The interface's structures take pointers that aren't const; the cast changes the type
        // and nothing else.
        in.channelBuffers32 = const_cast<float**>(inputs);
        out.channelBuffers32 = const_cast<float**>(outputs);
        ProcessData data;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = numSamples;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.inputParameterChanges = changes;
        return processor->process(data);
    }

    // The signal from `from`, `length` samples, in blocks of `block`; the answers are all
    // kResultTrue, else `failed` holds the first other.
    Channels render(long long from, int length, int block, tresult& failed)
    {
        // The output starts as zeros, so samples the plug-in never wrote count as silence in the
        // later checks.
        Channels in, out;
        for (int c = 0; c < 2; ++c)
        {
            in[static_cast<std::size_t>(c)].resize(static_cast<std::size_t>(length));
            out[static_cast<std::size_t>(c)].assign(static_cast<std::size_t>(length), 0.0f);
            for (int i = 0; i < length; ++i)
                in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = signalAt(c, from + i);
        }
        failed = kResultTrue;
        // The last block is whatever remains: a length of 1357 in blocks of 256 gives five full
        // blocks and one of 77. The block must be above zero or the loop would not advance. A
        // refused block doesn't end the loop, so the result has its full length.
        for (int at = 0; at < length; at += block)
        {
            float* ins[] = {in[0].data() + at, in[1].data() + at};
            float* outs[] = {out[0].data() + at, out[1].data() + at};
            const auto answer = process(ins, outs, std::min(block, length - at));
            if (answer != kResultTrue && failed == kResultTrue)
                failed = answer;
        }
        return out;
    }

    // The answer of getState isn't looked at here; callers that need a state check that the bytes
    // aren't empty.
    Bytes state()
    {
        Stream stream;
        component->getState(&stream);
        return stream.bytes;
    }
    // Uses a stream without deviations, so a refusal concerns the data and not the way it was
    // read.
    tresult restore(const Bytes& bytes)
    {
        Stream stream(bytes);
        return component->setState(&stream);
    }

    // The index has to be below the controller's count. Index 0 can be used directly, as SetUp has
    // asserted that there is more than one parameter.
    ParamID parameterId(int32 index)
    {
        ParameterInfo info{};
        controller->getParameterInfo(index, info);
        return info.id;
    }
    bool hasParameter(ParamID id)
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
            if (parameterId(i) == id)
                return true;
        return false;
    }
    // An id that names no parameter.
    ParamID unknownId()
    {
        // An arbitrary start, in case the plug-in has a parameter with that very id: the loop then
        // moves up to the first free one. It ends because the parameters are finite in number.
        ParamID id = 0x12345678;
        while (hasParameter(id))
            ++id;
        return id;
    }

    // Members are destroyed in the reverse of this order, so the component, declared first, is
    // released last, after every other interface has been given back.
    Held<IComponent> component;
    Held<IAudioProcessor> processor;
    Held<IEditController> controller;
    Held<IUnitInfo> componentUnits, controllerUnits;
    Held<IMidiMapping> midiMapping;
    Held<IConnectionPoint> componentPoint, controllerPoint;

private:
    Plugin() = default;
    // Kept by stop and resume, so that the destructor stops an instance that is still playing and
    // leaves one that never started alone.
    bool active = false;
};

// Gives the first sample that is NaN or infinite, with its index, so a failing test says where the
// sound broke.
testing::AssertionResult allFinite(const Channels& channels)
{
    for (const auto& channel : channels)
        for (std::size_t i = 0; i < channel.size(); ++i)
            if (!std::isfinite(channel[i]))
                return testing::AssertionFailure() << "sample " << i << " is " << channel[i];
    return testing::AssertionSuccess();
}

// Asks for exact zeros, not merely quiet samples; a negative zero passes as well.
bool silent(const Channels& channels)
{
    for (const auto& channel : channels)
        if (std::any_of(channel.begin(), channel.end(), [](float s) { return s != 0.0f; }))
            return false;
    return true;
}

// Compares without any tolerance: both sides come from the same binary and the same input, so
// equal states must give equal samples. The lengths are checked first to keep the index in range,
// and a NaN on either side counts as a difference.
testing::AssertionResult sameSamples(const Channels& a, const Channels& b)
{
    for (std::size_t c = 0; c < a.size(); ++c)
    {
        if (a[c].size() != b[c].size())
            return testing::AssertionFailure() << "lengths " << a[c].size() << " and " << b[c].size();
        for (std::size_t i = 0; i < a[c].size(); ++i)
            if (a[c][i] != b[c][i])
                return testing::AssertionFailure() << "channel " << c << " differs first at sample " << i
                                                   << ": " << a[c][i] << " against " << b[c][i];
    }
    return testing::AssertionSuccess();
}

// Two instances: the one the careless host calls, and a reference to compare its sound with.
class CarelessVst3 : public testing::Test
{
protected:
    // Gives every test the same start: the instance at its defaults, the reference restored to the
    // same state, both playing, and in `other` a second state to restore. An ASSERT that fails
    // here keeps the test body from running.
    void SetUp() override
    {
        std::string failure;
        plugin = Plugin::create(failure);
        ASSERT_NE(plugin, nullptr) << failure;
        reference = Plugin::create(failure);
        ASSERT_NE(reference, nullptr) << failure;

        // Every parameter at its default (the user's own default preset may be anything), and a
        // second state that differs in one parameter.
        auto& controller = *plugin->controller.get();
        const auto count = controller.getParameterCount();
        // At least two are needed: the bypass may be one of them, and the second state needs
        // another to differ in.
        ASSERT_GT(count, 1);
        ParameterInfo changed{};
        bool chosen = false;
        for (int32 i = 0; i < count; ++i)
        {
            ParameterInfo info{};
            ASSERT_EQ(controller.getParameterInfo(i, info), kResultTrue);
            controller.setParamNormalized(info.id, info.defaultNormalizedValue);
            // Takes the first continuous parameter, which can hold any value between its ends. The
            // bypass is passed over; anotherPluginsState also counts on finding it off in the
            // second state.
            if (!chosen && (info.flags & ParameterInfo::kIsBypass) == 0 && info.stepCount == 0)
            {
                changed = info;
                chosen = true;
            }
        }
        // Moves at least 0.3 away from the default: a default of 0.7 goes to 0.2, one of 0.5 goes
        // to 0.8. The value is set on the controller and read from the component, so this relies
        // on changes passing from one to the other.
        controller.setParamNormalized(changed.id, changed.defaultNormalizedValue > 0.5 ? 0.2 : 0.8);
        other = plugin->state();
        // Back to the default before the first state is taken, so the two differ by this one
        // parameter.
        controller.setParamNormalized(changed.id, changed.defaultNormalizedValue);
        const auto current = plugin->state();
        ASSERT_FALSE(other.empty());
        ASSERT_NE(other, current) << "the second state differs from the first";
        // The reference gets its state from the instance, not from its own defaults, so a user
        // preset loaded at creation can't make the two sound different.
        ASSERT_EQ(reference->restore(current), kResultTrue);

        // Both are playing before a test begins, so a careless call meets an active instance
        // unless its case stops it first.
        plugin->start();
        reference->start();
    }

    // The instance sounds as the reference does once given its state: both start afresh, settle
    // (a parameter's smoothing starts where its last block left it), start afresh again, and play.
    void expectSoundsAsItsState()
    {
        const auto state = plugin->state();
        ASSERT_EQ(reference->restore(state), kResultTrue);
        tresult answer = kResultTrue, referenceAnswer = kResultTrue;
        for (auto* p : {plugin.get(), reference.get()})
        {
            // restart doesn't set the instance up again. Whatever block size a careless case
            // prepared it for is still in force here, and normal blocks must sound right all the
            // same.
            p->restart();
            p->render(0, prepared, prepared, answer);
            p->restart();
        }
        // Both play 2048 samples from position 0, in eight blocks. render resets the answer at its
        // start, so the one judged below is from this stretch and not from the settling block.
        const auto played = plugin->render(0, 8 * prepared, prepared, answer);
        const auto expected = reference->render(0, 8 * prepared, prepared, referenceAnswer);
        EXPECT_EQ(answer, kResultTrue) << "a normal block still processes";
        EXPECT_EQ(referenceAnswer, kResultTrue);
        EXPECT_TRUE(allFinite(played));
        EXPECT_FALSE(silent(played)) << "the instance still sounds";
        EXPECT_TRUE(sameSamples(played, expected)) << "the instance sounds as its state says";
    }

    // A state saved still restores, to the same state.
    void expectKeepsItsState()
    {
        // Saving, restoring and saving again must give the same bytes. The restored state is the
        // instance's own, so the check leaves its parameters where they were.
        const auto saved = plugin->state();
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(plugin->restore(saved), kResultTrue);
        EXPECT_EQ(plugin->state(), saved) << "a saved state restores as it was";
    }

    std::unique_ptr<Plugin> plugin, reference;
    // The second state, which the restoring cases hand over and which the instance must then
    // report as its own, byte for byte.
    Bytes other;
};

// ---------------------------------------------------------------------------------------------
// The table: each careless call once, with its documented answer.

enum class Afterwards
{
    unchanged,     // the call changes no state
    restoresOther, // the call restores the second state
};

// One row of the table. The call gets the playing instance and the second state, and returns the
// answer to compare; it may also make checks of its own on the way. A row that names no outcome
// must leave the state unchanged.
struct CarelessCall
{
    const char* name;
    tresult expected;
    std::function<tresult(Plugin&, const Bytes& other)> call;
    Afterwards state = Afterwards::unchanged;
};

// Lets the test framework print a row by its name; without it the framework would dump the
// structure's bytes.
std::ostream& operator<<(std::ostream& out, const CarelessCall& c)
{
    return out << c.name;
}

// The answer a host gets restoring through `stream`; the plug-in must give the stream back.
tresult restoreThrough(Plugin& p, Stream& stream)
{
    // Goes to the component directly and not through Plugin::restore, because the stream is the
    // part that deviates and its count has to be read afterwards.
    const auto answer = p.component->setState(&stream);
    EXPECT_EQ(stream.references, 1) << "the plug-in gives back every reference to the host's stream";
    return answer;
}

// A block of the prepared size with the host's buses as `shape` leaves them. The outputs start at
// 0.5; afterwards they must be as `outputs` says.
enum class Outputs
{
    untouched,
    silenced, // those the host handed over
};

// Fills in a correct block, lets the case spoil it, and processes it. The buffers behind it are
// real and whole, so the one thing wrong is what the case changed. The 0.5 in the outputs tells
// samples left alone from samples set to zero.
tresult processShaped(Plugin& p,
                      const std::function<void(ProcessData&, AudioBusBuffers&, AudioBusBuffers&)>& shape,
                      Outputs outputs)
{
    Channels in, out;
    for (std::size_t c = 0; c < 2; ++c)
    {
        in[c].assign(prepared, 0.25f);
        out[c].assign(prepared, 0.5f);
    }
    float* ins[] = {in[0].data(), in[1].data()};
    float* outs[] = {out[0].data(), out[1].data()};
    AudioBusBuffers inBus, outBus;
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = ins;
    outBus.channelBuffers32 = outs;
    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = prepared;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    // Runs last, so a case can override any field set above.
    shape(data, inBus, outBus);
    const auto answer = p.processor->process(data);
    // Read after the call from the count the case left. With a mono bus it is 1: channel 0 must be
    // zeros and channel 1 isn't checked, as the host never handed it over. The clamp keeps a
    // spoiled count within the two channels there are.
    const auto handed = static_cast<std::size_t>(std::clamp(outBus.numChannels, 0, 2));
    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto& channel = out[c];
        if (outputs == Outputs::untouched)
            EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float s) { return s == 0.5f; }))
                << "the outputs are left as they were";
        else if (c < handed)
            EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float s) { return s == 0.0f; }))
                << "the outputs are silenced";
    }
    return answer;
}

// The plug-in's state as another JUCE plug-in's would reach it: other data, followed by the
// framework's private part with the bypass on (the framework writes a bool
// property as its name, a length of one and a marker: 2 for true, 3 for false).
Bytes anotherPluginsState(const Bytes& ours)
{
    // The state is read from its end: fifteen bytes of identifier, before them eight bytes of
    // size, before them the private data. The given state must end in this way, or the offsets
    // below mean nothing.
    const std::string identifier = "JUCEPrivateData";
    std::uint64_t privateSize = 0;
    // Copied rather than read through a cast pointer, because the size can lie at any address,
    // aligned or not.
    std::memcpy(&privateSize, ours.data() + ours.size() - identifier.size() - 8, 8);
    // The sixteen are the size field and eight more bytes in front of the data that belong to the
    // part. For a state of 1000 bytes with 40 private ones, the size is at 977 and the part starts
    // at 929.
    const auto privateStart = static_cast<long>(ours.size() - identifier.size() - 16 - privateSize);
    const std::string text = "Some other plug-in's settings";
    Bytes foreign(text.begin(), text.end());
    foreign.insert(foreign.end(), ours.begin() + privateStart, ours.end());
    // The length has to be given because the text contains a zero byte: built from the literal
    // alone, the string would stop after the six letters.
    const std::string bypassOff("Bypass\0\1\1\3", 10);
    const auto at = std::search(foreign.begin(), foreign.end(), bypassOff.begin(), bypassOff.end());
    EXPECT_NE(at, foreign.end()) << "the framework's private part holds the bypass, off";
    // Index 9 is the last of the ten bytes, the marker. The change is made in the new buffer, so
    // the caller's state keeps its bypass off.
    if (at != foreign.end())
        *(at + 9) = 2;
    return foreign;
}

// A state whose private part says it is longer than the whole.
Bytes privateSizeTooLarge(const Bytes& ours)
{
    Bytes bytes = ours;
    // Still positive as a signed 64-bit number, yet so near its limit that adding 256 would
    // overflow it. Both a plain comparison with the whole and a sum made from it are put to the
    // test.
    const std::uint64_t wrong = 0x7fffffffffffff00ull;
    std::memcpy(bytes.data() + bytes.size() - std::strlen("JUCEPrivateData") - 8, &wrong, 8);
    return bytes;
}

// Two entries, so the same array can describe one bus or two. It isn't const because
// setBusArrangements takes a pointer to values it could change.
SpeakerArrangement stereo[] = {SpeakerArr::kStereo, SpeakerArr::kStereo};

// Each row's name becomes part of a test's name, so it must be unique and made of letters and
// digits. Rows that change the setup or the arrangement stop the instance, keep the answer, and
// resume before returning, because the checks that follow expect it to be playing.
const CarelessCall carelessCalls[] = {
    // The controller's index-taking calls.
    {"ParameterInfoAtTheCount", kInvalidArgument,
     [](Plugin& p, const Bytes&)
     {
         // Valid indices run from 0 to the count less one, so the count itself is the first that
         // isn't. The rows at the count, at minus one and at a huge index cover both sides of that
         // range.
         ParameterInfo info{};
         return p.controller->getParameterInfo(p.controller->getParameterCount(), info);
     }},
    {"ParameterInfoAtMinusOne", kInvalidArgument,
     [](Plugin& p, const Bytes&)
     {
         ParameterInfo info{};
         return p.controller->getParameterInfo(-1, info);
     }},
    {"ParameterInfoAtAHugeIndex", kInvalidArgument,
     [](Plugin& p, const Bytes&)
     {
         ParameterInfo info{};
         return p.controller->getParameterInfo(huge, info);
     }},
    {"ParameterTextOfAnUnknownId", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         String128 text{};
         return p.controller->getParamStringByValue(p.unknownId(), 0.5, text);
     }},
    {"ParameterValueOfAnUnknownId", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         // The text is a proper number, ten, so the unknown id is the one reason to refuse.
         String128 text{'1', '0', 0};
         ParamValue value = 0.0;
         return p.controller->getParamValueByString(p.unknownId(), text, value);
     }},
    {"SetAnUnknownParameter", kResultFalse,
     [](Plugin& p, const Bytes&) { return p.controller->setParamNormalized(p.unknownId(), 0.5); }},
    {"ParameterTextsOfValuesOutOfRange", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         // The text of each parameter at values no host should ask for: answered, and ended.
         for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
             for (const ParamValue v : {-1.0, 2.0, std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity()})
             {
                 String128 text;
                 // Filled without a single zero, so that a zero found afterwards must have been
                 // written by the plug-in. An unended text would otherwise pass by luck.
                 std::fill(std::begin(text), std::end(text), char16('?'));
                 if (p.controller->getParamStringByValue(p.parameterId(i), v, text) != kResultTrue)
                     return kResultFalse;
                 EXPECT_NE(std::find(std::begin(text), std::end(text), char16(0)), std::end(text));
             }
         return kResultTrue;
     }},
    {"ParametersSetToNaN", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         // Taken as no change: NaN is no value.
         for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
             if (p.controller->setParamNormalized(p.parameterId(i),
                                                  std::numeric_limits<double>::quiet_NaN()) != kResultTrue)
                 return kResultFalse;
         return kResultTrue;
     }},
    {"ControllerUnitInfoAtTheCount", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         UnitInfo info{};
         return p.controllerUnits->getUnitInfo(p.controllerUnits->getUnitCount(), info);
     }},
    {"ControllerUnitInfoAtMinusOne", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         UnitInfo info{};
         return p.controllerUnits->getUnitInfo(-1, info);
     }},
    {"ProgramListInfoAtTheCount", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         ProgramListInfo info{};
         return p.controllerUnits->getProgramListInfo(p.controllerUnits->getProgramListCount(), info);
     }},
    {"ProgramListInfoAtMinusOne", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         ProgramListInfo info{};
         return p.controllerUnits->getProgramListInfo(-1, info);
     }},
    {"ProgramNameAtTheCount", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         // Asks for the real list first, so that the program index alone is wrong in the call
         // below.
         ProgramListInfo list{};
         EXPECT_EQ(p.controllerUnits->getProgramListInfo(0, list), kResultTrue);
         String128 name{};
         return p.controllerUnits->getProgramName(list.id, list.programCount, name);
     }},
    {"ProgramNameAtMinusOne", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         ProgramListInfo list{};
         EXPECT_EQ(p.controllerUnits->getProgramListInfo(0, list), kResultTrue);
         String128 name{};
         return p.controllerUnits->getProgramName(list.id, -1, name);
     }},
    {"ProgramNameOfAnUnknownList", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         String128 name{};
         return p.controllerUnits->getProgramName(0x0badf00d, 0, name);
     }},
    {"MidiControllerOfAChannelOutOfRange", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         ParamID id = 0;
         EXPECT_TRUE(p.midiMapping);
         // All three numbers are outside their ranges: bus 7, channel 99 and controller 1000. The
         // mapping has to refuse them and not use them as indices.
         return p.midiMapping->getMidiControllerAssignment(7, 99, 1000, id);
     }},

    // The component's.
    {"ComponentUnitInfoAtTheCount", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         UnitInfo info{};
         return p.componentUnits->getUnitInfo(p.componentUnits->getUnitCount(), info);
     }},
    {"BusInfoOfASecondInput", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         BusInfo info{};
         return p.component->getBusInfo(kAudio, kInput, 1, info);
     }},
    {"BusInfoAtMinusOne", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         BusInfo info{};
         return p.component->getBusInfo(kAudio, kOutput, -1, info);
     }},
    {"BusInfoOfASecondEventInput", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         BusInfo info{};
         return p.component->getBusInfo(kEvent, kInput, 1, info);
     }},
    {"BusInfoOfAnUnknownMediaType", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         BusInfo info{};
         // Media type 7 is neither audio nor event, while the direction and the index would be
         // fine.
         return p.component->getBusInfo(7, kInput, 0, info);
     }},
    {"RoutingOfABusThatIsNot", kNotImplemented,
     [](Plugin& p, const Bytes&)
     {
         RoutingInfo in{kAudio, 9, 9}, out{};
         return p.component->getRoutingInfo(in, out);
     }},
    {"ActivateASecondInput", kResultFalse,
     [](Plugin& p, const Bytes&) { return p.component->activateBus(kAudio, kInput, 1, true); }},
    {"ActivateAnOutputAtMinusOne", kResultFalse,
     [](Plugin& p, const Bytes&) { return p.component->activateBus(kAudio, kOutput, -1, true); }},
    {"ArrangementOfASecondInput", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         SpeakerArrangement arrangement = 0;
         return p.processor->getBusArrangement(kInput, 1, arrangement);
     }},
    {"ArrangementAtMinusOne", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         SpeakerArrangement arrangement = 0;
         return p.processor->getBusArrangement(kOutput, -1, arrangement);
     }},
    {"ArrangeTwoInputBuses", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         // Arrangements may be changed while the component is inactive, so the case keeps to that
         // rule and is careless in the bus count alone.
         p.stop();
         const auto answer = p.processor->setBusArrangements(stereo, 2, stereo, 1);
         p.resume();
         return answer;
     }},
    {"ArrangeBusesFromNowhere", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         p.stop();
         // The counts promise one bus each way, but there is no array to read it from; the
         // pointers have to be checked before they are followed.
         const auto answer = p.processor->setBusArrangements(nullptr, 1, nullptr, 1);
         p.resume();
         return answer;
     }},
    {"ArrangeMinusOneBuses", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         p.stop();
         SpeakerArrangement mono[] = {SpeakerArr::kMono};
         // One side has a negative count and the other a proper one. Turned into an unsigned size,
         // minus one would become an enormous number.
         const auto answer = p.processor->setBusArrangements(mono, -1, mono, 1);
         p.resume();
         return answer;
     }},

    // Setting up and processing.
    {"SetUpForBlocksOfZero", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         p.stop();
         const auto answer = p.setup(0);
         p.resume();
         return answer;
     }},
    {"SetUpForBlocksOfMinusOne", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         p.stop();
         const auto answer = p.setup(-1);
         p.resume();
         return answer;
     }},
    {"SetUpForBlocksTooLongToHold", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         p.stop();
         // Expected to be accepted although no buffer of that length could be held, so the answer
         // can't rest on reserving what the host announced.
         const auto answer = p.setup(huge);
         p.resume();
         return answer;
     }},
    {"SetUpForShorterBlocksWhilePlaying", kResultTrue, [](Plugin& p, const Bytes&) { return p.setup(64); }},
    {"SetUpAtASampleRateOfZero", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         p.stop();
         // A refused setup must leave the earlier one in force: the instance is resumed and then
         // compared with a reference still at 48000.
         const auto answer = p.setup(prepared, 0.0);
         p.resume();
         return answer;
     }},
    {"SetUpAtASampleRateOfNaN", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         p.stop();
         const auto answer = p.setup(prepared, std::numeric_limits<double>::quiet_NaN());
         p.resume();
         return answer;
     }},
    {"SetUpForAnUnknownSampleSize", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         p.stop();
         // Neither the 32-bit nor the 64-bit constant, so there is no sample format to agree on.
         const auto answer = p.setup(prepared, rate, 7);
         p.resume();
         return answer;
     }},
    {"ProcessANegativeCount", kInvalidArgument,
     [](Plugin& p, const Bytes&)
     {
         return processShaped(
             p, [](ProcessData& d, AudioBusBuffers&, AudioBusBuffers&) { d.numSamples = -64; },
             Outputs::untouched);
     }},
    {"ProcessFromMissingBusArrays", kInvalidArgument,
     [](Plugin& p, const Bytes&)
     {
         // The input count stays at one while its array is null, which makes the two contradict
         // each other.
         return processShaped(
             p, [](ProcessData& d, AudioBusBuffers&, AudioBusBuffers&) { d.inputs = nullptr; },
             Outputs::untouched);
     }},
    {"ProcessANegativeBusCount", kInvalidArgument,
     [](Plugin& p, const Bytes&)
     {
         return processShaped(
             p, [](ProcessData& d, AudioBusBuffers&, AudioBusBuffers&) { d.numOutputs = -1; },
             Outputs::untouched);
     }},
    {"ProcessANegativeChannelCount", kInvalidArgument,
     [](Plugin& p, const Bytes&)
     {
         return processShaped(
             p, [](ProcessData&, AudioBusBuffers& in, AudioBusBuffers&) { in.numChannels = -2; },
             Outputs::untouched);
     }},
    {"ProcessABlockLongerThanPrepared", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         tresult answer = kResultTrue;
         // The block equals the whole length, 5 * 256 + 77 = 1357, so render makes a single call
         // with it. The samples are checked just for being finite here; CarelessVst3LongBlock
         // compares the sound.
         EXPECT_TRUE(allFinite(p.render(0, 5 * prepared + 77, 5 * prepared + 77, answer)));
         return answer;
     }},
    {"ProcessWithAMissingOutputChannel", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         Channels in, out;
         for (auto& c : in)
             c.assign(prepared, 0.25f);
         out[0].assign(prepared, 0.5f);
         float* ins[] = {in[0].data(), in[1].data()};
         // The bus still claims two channels, but the second pointer is null. The call is expected
         // to succeed, with zeros written to the channel that does exist.
         float* outs[] = {out[0].data(), nullptr};
         const auto answer = p.process(ins, outs, prepared);
         EXPECT_TRUE(std::all_of(out[0].begin(), out[0].end(), [](float s) { return s == 0.0f; }))
             << "the bus the host broke is silenced";
         return answer;
     }},
    {"ProcessAMonoBusAsTheStereoOne", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         return processShaped(
             p,
             [](ProcessData&, AudioBusBuffers& in, AudioBusBuffers& out)
             { in.numChannels = out.numChannels = 1; },
             Outputs::silenced);
     }},
    {"FlushParametersWithoutAudio", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         // A block of no samples and no buses is how hosts deliver parameter changes while no
         // audio runs. Here there aren't any changes either.
         ProcessData data;
         data.symbolicSampleSize = kSample32;
         return p.processor->process(data);
     }},
    {"ProcessChangesOfNaNAndOfNoParameter", kResultTrue,
     [](Plugin& p, const Bytes&)
     {
         // NaN, out of range, late in the block, to a parameter that is not, a queue with no points.
         std::vector<Queue> queues;
         // Every parameter gets a NaN at the first sample, the bypass included. The table expects
         // the state to be the same afterwards, so none of them may be taken over.
         for (int32 i = 0; i < p.controller->getParameterCount(); ++i)
             queues.emplace_back(p.parameterId(i), std::vector<std::pair<int32, ParamValue>>{
                                                       {0, std::numeric_limits<double>::quiet_NaN()}});
         // Three things are wrong in this one point: the id names no parameter, the value 3.0 is
         // above the normalised range, and the offset lies far beyond the block.
         queues.emplace_back(p.unknownId(), std::vector<std::pair<int32, ParamValue>>{{huge, 3.0}});
         // A second queue for a parameter that already has one, and without points: code reading
         // the last point of a queue would reach for index -1.
         queues.emplace_back(p.parameterId(0), std::vector<std::pair<int32, ParamValue>>{});
         Changes changes(std::move(queues));
         Channels in, out;
         for (std::size_t c = 0; c < 2; ++c)
         {
             in[c].assign(prepared, 0.25f);
             out[c].assign(prepared, 0.0f);
         }
         float* ins[] = {in[0].data(), in[1].data()};
         float* outs[] = {out[0].data(), out[1].data()};
         const auto answer = p.process(ins, outs, prepared, &changes);
         EXPECT_TRUE(allFinite(out));
         return answer;
     }},

    // States.
    {"RestoreThroughShortReads", kResultTrue,
     [](Plugin& p, const Bytes& other)
     {
         Stream stream(other);
         // Far fewer bytes than any state needs, so a reader that takes the first read for the
         // whole sees seven bytes and no state.
         stream.mostPerRead = 7;
         return restoreThrough(p, stream);
     },
     Afterwards::restoresOther},
    {"RestoreThroughShortReadsOfNoSize", kResultTrue,
     [](Plugin& p, const Bytes& other)
     {
         Stream stream(other);
         stream.mostPerRead = 7;
         // Without a size the plug-in has to read until a read brings nothing, in steps of seven
         // bytes.
         stream.sizeable = false;
         return restoreThrough(p, stream);
     },
     Afterwards::restoresOther},
    {"RestoreOfASizeTooSmall", kResultTrue,
     [](Plugin& p, const Bytes& other)
     {
         Stream stream(other);
         // The stream holds twice what it reports; a plug-in that stops at the reported size would
         // have half a state.
         stream.reportedSize = static_cast<int64>(other.size() / 2);
         return restoreThrough(p, stream);
     },
     Afterwards::restoresOther},
    {"RestoreOfASizeTooLarge", kResultTrue,
     [](Plugin& p, const Bytes& other)
     {
         Stream stream(other);
         // Here the data ends at a third of the reported size. Bytes reserved for the rest must
         // not be taken for part of the state.
         stream.reportedSize = static_cast<int64>(other.size() * 3);
         return restoreThrough(p, stream);
     },
     Afterwards::restoresOther},
    {"RestoreFromAStreamFailingPartWay", kResultFalse,
     [](Plugin& p, const Bytes& other)
     {
         Stream stream(other);
         stream.mostPerRead = 64;
         // For a state of 1000 bytes, seven reads give 64 each, the eighth gives 52, and the next
         // one fails at 500. The half already read must not be applied: the table expects the
         // state from before.
         stream.failFrom = static_cast<int64>(other.size() / 2);
         return restoreThrough(p, stream);
     }},
    {"RestoreFromAStreamFailingPartWayOfNoSize", kResultFalse,
     [](Plugin& p, const Bytes& other)
     {
         Stream stream(other);
         stream.sizeable = false;
         stream.failFrom = static_cast<int64>(other.size() / 2);
         return restoreThrough(p, stream);
     }},
    {"RestoreDataThatIsNoState", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         // Well-formed text of another kind, so being readable isn't enough to be accepted.
         const std::string text = "<?xml version=\"1.0\"?><SomethingElse/>";
         Stream stream(Bytes(text.begin(), text.end()));
         return restoreThrough(p, stream);
     }},
    {"RestoreAnotherPluginsState", kResultFalse,
     [](Plugin& p, const Bytes& other)
     {
         // The bypass in the foreign private part is on, while the instance's is off. If the
         // plug-in applied that part before rejecting the rest, the state comparison after the
         // call would show it.
         Stream stream(anotherPluginsState(other));
         return restoreThrough(p, stream);
     }},
    {"RestoreAStateCutShort", kResultFalse,
     [](Plugin& p, const Bytes& other)
     {
         // Unlike the failing streams, this one reads without error and reports its true, halved
         // size, so the loss can be noticed from the data alone.
         Stream stream(Bytes(other.begin(), other.begin() + static_cast<long>(other.size() / 2)));
         return restoreThrough(p, stream);
     }},
    {"RestoreAnEmptyStream", kResultFalse,
     [](Plugin& p, const Bytes&)
     {
         Stream stream;
         return restoreThrough(p, stream);
     }},
    {"RestoreAPrivatePartLongerThanTheWhole", kResultTrue,
     [](Plugin& p, const Bytes& other)
     {
         // The framework's private part is not read; the plug-in's own part is whole.
         Stream stream(privateSizeTooLarge(other));
         return restoreThrough(p, stream);
     },
     Afterwards::restoresOther},
    {"RestoreFromNoStream", kInvalidArgument,
     [](Plugin& p, const Bytes&) { return p.component->setState(nullptr); }},
    {"SaveToNoStream", kInvalidArgument,
     [](Plugin& p, const Bytes&) { return p.component->getState(nullptr); }},
};

// Runs the fixture once for each row of the table. Every row gets fresh instances, so one careless
// call can't affect the next.
class CarelessVst3Call : public CarelessVst3, public testing::WithParamInterface<CarelessCall>
{
};

TEST_P(CarelessVst3Call, AnswersAsDocumentedAndBreaksNothing)
{
    const auto& careless = GetParam();
    // Taken before the call, as the yardstick for the rows that must leave the state alone.
    const auto before = plugin->state();
    EXPECT_EQ(careless.call(*plugin, other), careless.expected);
    // Compared before the two helpers run, because expectKeepsItsState restores a state itself and
    // would blur what the call left behind.
    EXPECT_EQ(plugin->state(), careless.state == Afterwards::restoresOther ? other : before)
        << (careless.state == Afterwards::restoresOther ? "the state restored is the one saved"
                                                        : "the call changes no state");
    expectKeepsItsState();
    expectSoundsAsItsState();
}

// Uses the rows' own names in place of numbers, so a single careless call can be picked out with a
// test filter.
INSTANTIATE_TEST_SUITE_P(Table, CarelessVst3Call, testing::ValuesIn(carelessCalls),
                         [](const testing::TestParamInfo<CarelessCall>& test)
                         { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Blocks longer than prepared, in samples.

struct LongBlock
{
    const char* name;
    // May contradict the real block length; 0 < length is all the test needs from the other field.
    int32 preparedFor; // what the host says at setup
    int length;        // the block it then hands over
    // A size the reference was really prepared for, so that its rendering can serve as the correct
    // sound.
    int piece;         // the blocks the reference plays the same audio in
};

std::ostream& operator<<(std::ostream& out, const LongBlock& b)
{
    return out << b.name;
}

// The lengths leave a remainder over pieces of 256: 1357 is five and 77, 769 is three and a single
// sample, 100000 is 390 and 160. Code that splits a long block has to handle a short last piece.
const LongBlock longBlocks[] = {
    {"FiveAndABitTimesPrepared", prepared, 5 * prepared + 77, prepared},
    {"AfterASetUpForBlocksOfMinusOne", -1, 3 * prepared + 1, prepared},
    {"AfterASetUpTooLongToHold", huge, 100000, prepared},
};

class CarelessVst3LongBlock : public CarelessVst3, public testing::WithParamInterface<LongBlock>
{
};

TEST_P(CarelessVst3LongBlock, SoundsAsTheSameAudioInPreparedBlocks)
{
    const auto& block = GetParam();
    // Just the careless instance is set up again; the reference keeps the setup from the fixture.
    plugin->stop();
    ASSERT_EQ(plugin->setup(block.preparedFor), kResultTrue);
    plugin->resume();
    tresult answer = kResultTrue, referenceAnswer = kResultTrue;
    // Neither instance has processed anything since it was started, and both hold the same state,
    // so they begin alike and any difference comes from the way the audio is cut.
    const auto played = plugin->render(0, block.length, block.length, answer);
    const auto expected = reference->render(0, block.length, block.piece, referenceAnswer);
    EXPECT_EQ(answer, kResultTrue);
    EXPECT_EQ(referenceAnswer, kResultTrue);
    EXPECT_TRUE(allFinite(played));
    EXPECT_FALSE(silent(played));
    // Exact equality means that one long call must advance everything inside the plug-in just as
    // the separate calls do, smoothing included.
    EXPECT_TRUE(sameSamples(played, expected))
        << "one block of " << block.length << " sounds as blocks of " << block.piece;
    expectKeepsItsState();
    expectSoundsAsItsState();
}

INSTANTIATE_TEST_SUITE_P(Table, CarelessVst3LongBlock, testing::ValuesIn(longBlocks),
                         [](const testing::TestParamInfo<LongBlock>& test)
                         { return std::string(test.param.name); });

// ---------------------------------------------------------------------------------------------
// Two audio threads on one instance.

TEST_F(CarelessVst3, TwoThreadsProcessingAtOnceCrashNothing)
{
    // Each thread plays until both have played a while and two calls have overlapped (or a
    // deadline passes: on one core they may never meet).
    using Clock = std::chrono::steady_clock;
    // Playing goes on for at least half a second even when the calls overlap at once, so that
    // there are many chances for them to collide.
    const auto leastUntil = Clock::now() + std::chrono::milliseconds(500);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // Shared by both threads, so atomic. Each call adds to one of the first three by its answer,
    // and a block with a sample that isn't finite adds to `wrong` as well.
    std::atomic<long> processed{0}, refused{0}, wrong{0}, silentWhenRefused{0};
    std::atomic<int> ready{0};
    // The body of one audio thread. Its buffers are its own, so the instance is the one thing the
    // two threads contend for besides the counters.
    const auto play = [&](int thread)
    {
        Channels in, out;
        for (std::size_t c = 0; c < 2; ++c)
        {
            in[c].resize(prepared);
            out[c].resize(prepared);
        }
        // A starting line: each thread reports in and waits for the other, since otherwise the
        // first could play alone while the second was still being created.
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        // Goes on while the deadline is ahead and either the half second isn't over or no call has
        // been refused yet. A refusal is the sign that two calls overlapped, so both threads stop
        // soon after the first one once the minimum has passed.
        for (long long at = 0; Clock::now() < deadline && (Clock::now() < leastUntil || refused.load() == 0);
             at += prepared)
        {
            for (std::size_t c = 0; c < 2; ++c)
                for (int i = 0; i < prepared; ++i)
                {
                    // The second thread hears the signal of channels 1 and 2 instead of 0 and 1,
                    // so the two don't send identical audio.
                    in[c][static_cast<std::size_t>(i)] = signalAt(static_cast<int>(c) + thread, at + i);
                    // Filled anew before each call, so that the silence expected of a refused call
                    // has to be written by the plug-in and can't be left over.
                    out[c][static_cast<std::size_t>(i)] = 0.5f;
                }
            float* ins[] = {in[0].data(), in[1].data()};
            float* outs[] = {out[0].data(), out[1].data()};
            const auto answer = plugin->process(ins, outs, prepared);
            if (answer == kResultTrue)
                ++processed;
            else if (answer == kResultFalse)
            {
                ++refused;
                if (silent(out))
                    ++silentWhenRefused;
            }
            else
                ++wrong;
            if (!allFinite(out))
                ++wrong;
        }
    };
    // The threads use this function's locals by reference, so both must be joined before the
    // counters are read and before the function returns.
    std::thread first(play, 0), second(play, 1);
    first.join();
    second.join();

    EXPECT_GT(processed.load(), 0);
    // A run in which no calls overlapped proves nothing about overlapping, so it counts as a
    // failure rather than a pass.
    EXPECT_GT(refused.load(), 0) << "waited 20 s for two process calls to overlap";
    EXPECT_EQ(silentWhenRefused.load(), refused.load()) << "an overlapping call gets silence";
    EXPECT_EQ(wrong.load(), 0) << "every call is processed or refused, its samples finite";
    // The threads are gone by now, so the instance must behave as an ordinary one again, with
    // nothing left over from the collisions.
    expectKeepsItsState();
    expectSoundsAsItsState();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The one program: named after the current preset (hosts list it, and Steinberg's validator asks
// every program for a name).

TEST_F(CarelessVst3, TheOneProgramIsNamedAfterTheCurrentPreset)
{
    auto& units = *plugin->controllerUnits.get();
    // The checks on the counts are assertions, as the calls that follow use the list and its
    // program 0.
    ASSERT_EQ(units.getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units.getProgramListInfo(0, list), kResultTrue);
    ASSERT_EQ(list.programCount, 1);
    String128 name{};
    ASSERT_EQ(units.getProgramName(list.id, 0, name), kResultTrue);
    std::string program;
    // The limit of 128 keeps the loop inside the array even if the name has no end mark.
    for (int i = 0; i < 128 && name[i] != 0; ++i)
        program += static_cast<char>(name[i]);

    const auto saved = plugin->state();
    // Built from the whole range, so zero bytes in the state don't cut the text short and the
    // search can reach anything in it.
    const std::string text(saved.begin(), saved.end());
    const std::string key = "Preset_Name=\"";
    const auto at = text.find(key);
    ASSERT_NE(at, std::string::npos) << "the state names its preset";
    // Takes what stands between the quotes. For Preset_Name="Init" at position 0, the value starts
    // at 13 and the closing quote is at 17, so the length is 17 - 0 - 13 = 4.
    const auto preset = text.substr(at + key.size(), text.find('"', at + key.size()) - at - key.size());
    EXPECT_FALSE(program.empty());
    EXPECT_EQ(program, preset);
}
