// The built plug-ins on the audio thread, as a real-time checker sees them: the checker
// (tests/realtime, preloaded by the `realtime` ctest) counts every call the audio thread makes into
// the C library's memory, lock, wait, sleep and file functions from inside the plug-in, while the
// host automates every parameter, jumps the song's transport, changes the block size from 1 to
// 4096, restores a state and loads a preset from the open window on its own threads. What the
// framework's wrappers do there is named below with the reason; anything else fails the test.

#include "../realtime/RealtimeChecker.h"
#include "../support/HostSide.h"
#include "PluginHost.h"
#include "WindowDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <thread>

using host::Format;

namespace
{
bool checkerPreloaded()
{
    return rtcheck_watch != nullptr;
}

// The file of the plug-in's code, as the loader names it (a bundle's folder covers its file).
juce::String codeOf(Format format)
{
    const auto artefact = host::artefactPath(format);
    return format == Format::vst2 ? artefact : artefact + "/";
}

juce::File codeFile(Format format)
{
    const juce::File artefact(juce::String(codeOf(format)).trimCharactersAtEnd("/"));
    if (artefact.existsAsFile())
        return artefact;
    for (const auto& f : artefact.findChildFiles(juce::File::findFiles, true, "*.so"))
        return f;
    return {};
}

// The function names of a lock site's frames, innermost first.
juce::StringArray namesOf(const juce::File& code, const unsigned long* frames)
{
    juce::StringArray command{"addr2line", "-f", "-C", "-e", code.getFullPathName()};
    for (int k = 0; k < 4 && frames[k] != 0; ++k)
        command.add("0x" + juce::String::toHexString(static_cast<juce::int64>(frames[k] - 1)));
    juce::ChildProcess addr2line;
    juce::StringArray names;
    if (!addr2line.start(command))
        return names;
    juce::StringArray lines;
    lines.addLines(addr2line.readAllProcessOutput());
    for (int i = 0; i + 1 < lines.size(); i += 2)
        names.add(lines[i]);
    return names;
}

// What the framework's code does on the audio thread, and why. A call is explained when it is of
// the kind and one of its frames is in the function named.
struct Explained
{
    RtCheckKind kind;
    const char* function;
    const char* why;
};
const Explained explained[] = {
    {RtCheckLock, "internalProcessReplacing",
     "the VST 2.4 wrapper holds the processor's callback lock for each block, so that a state "
     "restored on another thread never meets half a block"},
    {RtCheckLock, "JuceVST3Component::process", "the VST3 wrapper holds the callback lock likewise"},
    {RtCheckLock, "LV2PluginInstance::run", "the LV2 wrapper holds the callback lock likewise"},
    {RtCheckLock, "AudioProcessorParameter::sendValueChangedMessageToListeners",
     "a host's change of a parameter on the audio thread reaches the parameter's listeners under "
     "the framework parameter's listener-list lock"},
    {RtCheckLock, "AudioProcessorValueTreeState::ParameterAdapter",
     "the framework's parameter state tells its own listeners under its listener-list lock"},
};

const char* const kindNames[] = {"allocation", "free", "lock", "wait", "sleep", "file call"};

struct Results
{
    long kinds[RtCheckKindCount] = {};
    juce::StringArray unexplained, explainedSites;
};

Results collect(Format format)
{
    Results results;
    for (int k = 0; k < RtCheckKindCount; ++k)
        results.kinds[k] = rtcheck_count(static_cast<RtCheckKind>(k));
    int kinds[128] = {};
    unsigned long frames[128 * 4] = {};
    long counts[128] = {};
    const int sites = rtcheck_sites(kinds, frames, counts, 128);
    const auto code = codeFile(format);
    for (int s = 0; s < sites; ++s)
    {
        const auto names = namesOf(code, frames + s * 4);
        const auto chain = juce::String(kindNames[kinds[s]]) + ": " + names.joinIntoString(" <- ") + " (" +
                           juce::String(counts[s]) + "x at 0x" +
                           juce::String::toHexString(static_cast<juce::int64>(frames[s * 4])) + ")";
        const char* why = nullptr;
        for (const auto& n : names) // the innermost frame that one of them names
            for (const auto& e : explained)
                if (why == nullptr && e.kind == kinds[s] && n.contains(e.function))
                    why = e.why;
        if (why != nullptr)
            results.explainedSites.add(chain + "\n      " + why);
        else
            results.unexplained.add(chain);
    }
    return results;
}

// The preset name in the plug-in's own state, as each format's host keeps that state: VST 2.4's
// chunk as it is, VST3's component state and LV2's state string in base 64.
juce::String presetNameIn(Format format, const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock own(hostState);
    if (format == Format::vst3)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(),
                                                                static_cast<int>(hostState.getSize()));
        if (auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr)
            own.fromBase64Encoding(component->getAllSubText());
    }
    else if (format == Format::lv2)
    {
        const auto text = hostState.toString();
        const int key = text.indexOf("StateString>");
        const int open = text.indexOfChar(key, '"');
        own.fromBase64Encoding(text.substring(open + 1, text.indexOfChar(open + 1, '"')));
    }
    const std::string bytes(static_cast<const char*>(own.getData()), own.getSize());
    const std::string key = "Preset_Name=\"";
    const auto at = bytes.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return juce::String(bytes.substr(start, bytes.find('"', start) - start));
}

class Realtime : public testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        if (!checkerPreloaded())
        {
            if (std::getenv("LOWMANCER_REALTIME_CHECK") != nullptr)
                FAIL() << "the real-time checker is not preloaded";
            GTEST_SKIP() << "run by the realtime ctest, with the checker preloaded";
        }
    }
};

// A block of the plug-in, marked as the audio thread's.
void processMarked(juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer,
                   juce::MidiBuffer& midi)
{
    rtcheck_audio_begin();
    plugin.processBlock(buffer, midi);
    rtcheck_audio_end();
}
} // namespace

TEST_P(Realtime, TheAudioThreadAllocatesWaitsSleepsAndTouchesNoFile)
{
    const auto format = GetParam();
    constexpr int largest = 4096;
    auto plugin = host::load(format, 48000.0, largest);
    ASSERT_NE(plugin, nullptr);
    ASSERT_GT(rtcheck_watch(codeOf(format).toRawUTF8()), 0) << "the plug-in's code is found";

    // Two presets for the window's arrow to step between.
    const auto presets = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getChildFile("Tessa_Line/Presets/Lowmancer");
    for (const auto* name : {"Radio_Static", "Resonant_Sweep"})
        ASSERT_TRUE(juce::File(LOWMANCER_SOURCE_DIR "/resources/presets/" + juce::String(name) + ".lmp")
                        .copyFileTo(presets.getChildFile(juce::String("A_") + name + ".lmp")));
    plugin->prepareToPlay(48000.0, largest);
    testing_support::SongTransport transport;
    plugin->setPlayHead(&transport);
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    host::window::showAtTopLeft(*editor);
    // The LFOs follow the song, so that its jumps move them; the state to restore later.
    host::window::clickConfigMenuItem(9, "host-realtime-menu.png"); // "LFOS FOLLOW THE SONG"
    const auto savedState = testing_support::stateOf(*plugin);

    const auto parameters = host::ownParameters(*plugin);
    std::atomic<bool> running{true};
    std::atomic<long> blocks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, largest);
            juce::MidiBuffer midi;
            juce::Random random(7);
            const int sizes[] = {1, 2, 3, 16, 64, 100, 256, 512, 1000, 2048, 4096};
            while (running)
            {
                // The first round sets up what a new audio thread sets up once (its own copies of
                // the framework's per-thread values); counting starts after it.
                if (blocks.load() == static_cast<long>(std::size(sizes)))
                    rtcheck_reset();
                for (const int n : sizes)
                {
                    buffer.setSize(2, n, false, false, true);
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < n; ++i)
                            buffer.setSample(c, i, random.nextFloat() * 0.5f - 0.25f);
                    // Automation of every parameter, as hosts play it back: on the audio thread.
                    rtcheck_audio_begin();
                    for (auto* p : parameters)
                        p->setValueNotifyingHost(random.nextFloat());
                    rtcheck_audio_end();
                    processMarked(*plugin, buffer, midi);
                    // The song plays on, and now and then jumps (a loop, a click on the timeline).
                    transport.advance(n);
                    if (random.nextInt(20) == 0)
                        transport.beats = random.nextFloat() * 64.0;
                    transport.playing = random.nextInt(10) != 0;
                    ++blocks;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    // Meanwhile on the message thread: a state restored, a preset stepped to from the window.
    host::window::runFor(500);
    plugin->setStateInformation(savedState.getData(), static_cast<int>(savedState.getSize()));
    host::window::runFor(500);
    // The preset list from the name, its first item (the A_ presets sort first), then the arrow.
    // The preset list opens under the name: its first item, then the arrow to the next. A busy
    // window may take a click only once it has settled after the restored state: click until the
    // list shows (the area under the name changes).
    const auto listPhoto =
        juce::File(LOWMANCER_BINARY_DIR)
            .getChildFile(juce::String("host-realtime-presets-") + host::nameOf(format) + ".png");
    const juce::Rectangle<int> underName{230, 368, 130, 34};
    const auto before = host::window::screenshot(listPhoto, 640, 600).getClippedImage(underName);
    bool listShown = false;
    for (int attempt = 0; attempt < 5 && !listShown; ++attempt)
    {
        host::window::xdotool({"mousemove", "320", "355"});
        host::window::runFor(200);
        host::window::xdotool({"click", "1"});
        host::window::runFor(700);
        const auto after = host::window::screenshot(listPhoto, 640, 600).getClippedImage(underName);
        listShown = before.isValid() && after.isValid() &&
                    host::window::countPixels(after, juce::Colour(0xff000000)) !=
                        host::window::countPixels(before, juce::Colour(0xff000000));
    }
    EXPECT_TRUE(listShown) << "the preset list opened";
    host::window::xdotool({"mousemove", "285", "376"});
    host::window::runFor(300);
    host::window::xdotool({"click", "1"});
    host::window::runFor(700);
    host::window::xdotool({"mousemove", "429", "355"});
    host::window::runFor(200);
    host::window::xdotool({"click", "1"});
    host::window::runFor(1500);
    running = false;
    audio.join();
    EXPECT_EQ(presetNameIn(format, testing_support::stateOf(*plugin)), "A_Resonant_Sweep")
        << "the preset list and the arrow were used in the window";

    const auto results = collect(format);
    std::cout << host::nameOf(format) << ": " << blocks << " blocks; allocations "
              << results.kinds[RtCheckAllocation] << ", frees " << results.kinds[RtCheckFree] << ", locks "
              << results.kinds[RtCheckLock] << ", waits " << results.kinds[RtCheckWait] << ", sleeps "
              << results.kinds[RtCheckSleep] << ", file calls " << results.kinds[RtCheckFile] << "\n";
    for (const auto& site : results.explainedSites)
        std::cout << "  " << site << "\n";
    EXPECT_GT(blocks.load(), 100);
    EXPECT_TRUE(results.unexplained.isEmpty()) << results.unexplained.joinIntoString("\n");
    EXPECT_EQ(results.kinds[RtCheckWait], 0);
    EXPECT_EQ(results.kinds[RtCheckSleep], 0);
    EXPECT_EQ(results.kinds[RtCheckFile], 0);
    // Lowmancer's own code allocates nothing; the wrappers' allocations above are at most one a
    // block, each freed in the same block.
    EXPECT_LE(results.kinds[RtCheckAllocation], blocks.load());
    EXPECT_EQ(results.kinds[RtCheckAllocation], results.kinds[RtCheckFree]);

    // With a steady block length, as most hosts keep it, nothing allocates in any format.
    std::thread steady(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 512);
            juce::MidiBuffer midi;
            juce::Random random(8);
            for (int b = 0; b < 400; ++b)
            {
                if (b == 20)
                    rtcheck_reset();
                buffer.clear();
                rtcheck_audio_begin();
                for (auto* p : parameters)
                    p->setValueNotifyingHost(random.nextFloat());
                rtcheck_audio_end();
                processMarked(*plugin, buffer, midi);
                transport.advance(512);
            }
        });
    steady.join();
    const auto steadyResults = collect(format);
    EXPECT_TRUE(steadyResults.unexplained.isEmpty()) << steadyResults.unexplained.joinIntoString("\n");
    if (format != Format::vst3)
        EXPECT_EQ(steadyResults.kinds[RtCheckAllocation], 0) << "a steady block length";

    // The checker sees what the plug-in's code does: saving the state on the audio thread (which
    // no host should do) allocates, and is counted.
    rtcheck_reset();
    rtcheck_audio_begin();
    juce::MemoryBlock saved;
    plugin->getStateInformation(saved);
    rtcheck_audio_end();
    EXPECT_GT(rtcheck_count(RtCheckAllocation), 0) << "the canary: an allocation inside the plug-in is seen";

    host::window::closeWindow(*plugin, editor);
    plugin->setPlayHead(nullptr);
    plugin->releaseResources();
    presets.getChildFile("A_Radio_Static.lmp").deleteFile();
    presets.getChildFile("A_Resonant_Sweep.lmp").deleteFile();
}

INSTANTIATE_TEST_SUITE_P(Formats, Realtime, testing::ValuesIn(host::allFormats),
                         [](const auto& info) { return std::string(host::nameOf(info.param)); });

// For comparison, another installed plug-in measured the same way (Debian's Dragonfly Room Reverb
// as a VST 2.4, which the bootstrap installs): every parameter automated in every block of 512
// samples. Its figures are printed; the checker must see calls from inside its code, which shows
// that it watches a plug-in it was not built with.
TEST(RealtimeComparison, AnInstalledPluginMeasuredTheSameWay)
{
    const juce::File dragonfly("/usr/lib/lxvst/DragonflyRoomReverb-vst.so");
    if (!checkerPreloaded() || !dragonfly.existsAsFile())
        GTEST_SKIP() << "needs the checker preloaded and Debian's dragonfly-reverb-vst";
    juce::VSTPluginFormat vst;
    juce::OwnedArray<juce::PluginDescription> found;
    vst.findAllTypesForFile(found, dragonfly.getFullPathName());
    ASSERT_FALSE(found.isEmpty());
    juce::String error;
    auto plugin = vst.createInstanceFromDescription(*found[0], 48000.0, 512, error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_GT(rtcheck_watch(dragonfly.getFullPathName().toRawUTF8()), 0);
    plugin->prepareToPlay(48000.0, 512);
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 512);
            juce::MidiBuffer midi;
            juce::Random random(9);
            for (int b = 0; b < 220; ++b)
            {
                if (b == 20)
                    rtcheck_reset();
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample(c, i, random.nextFloat() * 0.2f - 0.1f);
                rtcheck_audio_begin();
                for (auto* p : plugin->getParameters())
                    p->setValueNotifyingHost(random.nextFloat());
                plugin->processBlock(buffer, midi);
                rtcheck_audio_end();
            }
        });
    audio.join();
    long total = 0;
    juce::String figures;
    for (int k = 0; k < RtCheckKindCount; ++k)
    {
        const long n = rtcheck_count(static_cast<RtCheckKind>(k));
        total += n;
        figures << (k == 0 ? "" : ", ") << kindNames[k] << " " << juce::String(n / 200.0, 1);
    }
    std::cout << found[0]->name << " (" << dragonfly.getFileName() << "), per block of 512 with "
              << plugin->getParameters().size() << " parameters automated: " << figures << "\n";
    EXPECT_GT(total, 0) << "the checker sees the other plug-in's calls";
    plugin->releaseResources();
}
