// The Windows builds (build/windows-x64, build/windows-x86) under Wine, against the Linux build:
// the same bytes from the renderer, the same samples from every Windows plug-in in a Windows host,
// states that cross between the systems, the factory bank in %APPDATA%, the window photographed
// (build/host-windows-*.png) and driven by the pointer, the installer and the Standalone.

#include "../host/PluginHost.h"
#include "../host/WindowDriver.h"
#include "../support/WavFiles.h"
#include "Wine.h"

#include "model/ProductInfo.h"
#include "state/ParameterSet.h"
#include "state/PresetLibrary.h"
#include "state/WindowSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>

using namespace host::window;

namespace
{
const juce::File binaryDir(LOWMANCER_BINARY_DIR);
const juce::File presetsSource = juce::File(LOWMANCER_SOURCE_DIR).getChildFile("resources/presets");

juce::File workFolder(const juce::String& name)
{
    auto folder = binaryDir.getChildFile("windows-tests").getChildFile(name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

juce::Array<juce::File> factoryPresets()
{
    auto files = presetsSource.findChildFiles(juce::File::findFiles, false, "*.lmp");
    files.sort();
    return files;
}

// Real values by identifier: the defaults, then a preset's or a setting's.
using Values = std::map<juce::String, juce::String>;

Values defaults()
{
    Values v;
    for (const auto& info : lowmancer::parameterTable())
        v[info.id] = juce::String(info.defaultValue, 9);
    return v;
}

Values presetValues(const juce::File& preset)
{
    auto v = defaults();
    const auto xml = juce::XmlDocument::parse(preset);
    if (xml != nullptr)
        for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
            v[param->getStringAttribute("id")] = param->getStringAttribute("value");
    return v;
}

struct Case
{
    juce::String name;
    Values values;
    double sampleRate;
    int block;
};

std::vector<Case> renderCases()
{
    std::vector<Case> cases;
    auto settings = defaults();
    for (const auto& [id, value] :
         std::vector<std::pair<const char*, const char*>>{{"Cutoff", "1500"},
                                                          {"Resonance", "55"},
                                                          {"Filter_Type", "2"},
                                                          {"Drive", "35"},
                                                          {"Distortion_Routing", "1"},
                                                          {"Rate", "3"},
                                                          {"Bits", "9"},
                                                          {"LoFi_Routing", "1"},
                                                          {"Amplitude", "-3"},
                                                          {"Dry_Wet_Mix", "80"},
                                                          {"LFO_1_Wave", "4"},
                                                          {"LFO_1_Rate", "2.5"},
                                                          {"LFO_2_Sync", "1"},
                                                          {"LFO_2_Synced_Rate", "7"},
                                                          {"LFO_2_Wave", "2"},
                                                          {"Cutoff_Mod_Source", "1"},
                                                          {"Cutoff_Mod_Depth", "0.4"},
                                                          {"Bits_Mod_Source", "3"},
                                                          {"Bits_Mod_Depth", "0.5"},
                                                          {"Dry_Wet_Mix_Mod_Source", "2"},
                                                          {"Dry_Wet_Mix_Mod_Depth", "0.2"}})
        settings[id] = value;
    cases.push_back({"defaults", defaults(), 48000.0, 512});
    cases.push_back({"settings", settings, 48000.0, 512});
    cases.push_back({"settings-96k-block-37", settings, 96000.0, 37});
    // A preset whose LFOs use a random waveform sounds different in every instance (each draws its
    // own random levels) unless the song drives the LFOs; the renderer's test plays those.
    for (const auto& preset : factoryPresets())
    {
        const auto values = presetValues(preset);
        if (values.at("LFO_1_Wave").getIntValue() < 5 && values.at("LFO_2_Wave").getIntValue() < 5)
            cases.push_back({preset.getFileNameWithoutExtension(), values, 44100.0, 512});
    }
    return cases;
}

juce::File demoSignal(const juce::File& folder, double sampleRate)
{
    const auto file = folder.getChildFile("demo-" + juce::String(static_cast<int>(sampleRate)) + ".wav");
    if (!file.existsAsFile())
        host::run({host::rendererPath(), "--write-demo-signal", file.getFullPathName(), "--sample-rate",
                   juce::String(static_cast<int>(sampleRate))});
    return file;
}

// The Linux renderer's inputs and outputs, made once a run for every plug-in compared with them.
juce::File linuxRenders()
{
    static const auto folder = workFolder("linux-renders");
    return folder;
}

// The Linux renderer's output for one case: every parameter set, in real units.
juce::File renderOnLinux(const Case& c)
{
    const auto out = linuxRenders().getChildFile("linux-" + c.name + ".wav");
    if (out.existsAsFile())
        return out;
    juce::StringArray command{host::rendererPath(), "--block", juce::String(c.block)};
    for (const auto& [id, value] : c.values)
        command.addArray({"--set", id + "=" + value});
    command.addArray({demoSignal(linuxRenders(), c.sampleRate).getFullPathName(), out.getFullPathName()});
    host::run(command);
    return out;
}

// How far two renders differ: the largest difference of a sample, and how many differ at all.
struct Difference
{
    float largest = 0.0f;
    int samples = 0;
    bool sameLength = true;
};

Difference compare(const juce::File& a, const juce::File& b)
{
    const auto x = testing_support::readWav(a), y = testing_support::readWav(b);
    Difference d;
    d.sameLength = x.getNumSamples() == y.getNumSamples() && x.getNumChannels() == y.getNumChannels() &&
                   x.getNumSamples() > 0;
    if (!d.sameLength)
        return d;
    for (int c = 0; c < x.getNumChannels(); ++c)
        for (int i = 0; i < x.getNumSamples(); ++i)
            if (std::memcmp(x.getReadPointer(c) + i, y.getReadPointer(c) + i, sizeof(float)) != 0)
            {
                ++d.samples;
                d.largest = std::max(d.largest, std::abs(x.getSample(c, i) - y.getSample(c, i)));
            }
    return d;
}

juce::String bitsOf(float value)
{
    juce::uint32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return "0x" + juce::String::toHexString(static_cast<juce::int64>(bits)).paddedLeft('0', 8);
}

// The normalised value a host sends for a real value, as the plug-in itself converts it.
juce::String normalised(const lowmancer::ParameterInfo& info, const juce::String& real)
{
    return bitsOf(lowmancer::rangeOf(info).convertTo0to1(static_cast<float>(real.getDoubleValue())));
}

const lowmancer::ParameterInfo& infoOf(const char* id)
{
    for (const auto& info : lowmancer::parameterTable())
        if (juce::String(info.id) == id)
            return info;
    throw std::invalid_argument(id);
}

bool fileBytesEqual(const juce::File& a, const juce::File& b)
{
    juce::MemoryBlock x, y;
    return a.loadFileAsData(x) && b.loadFileAsData(y) && x == y;
}

// A plug-in of a Windows build, as a Windows host loads it.
struct WindowsPlugin
{
    const char* name;
    const char* format;
    bool is64Bit;
    host::Format linuxFormat;

    wine::Build build() const { return is64Bit ? wine::x64() : wine::x86(); }
    juce::File file() const { return juce::String(format) == "vst3" ? build().vst3() : build().vst2(); }
    juce::String loadCommand(double rate, int block) const
    {
        return juce::String("load ") + format + " " + wine::windowsPath(file()).quoted() + " " +
               juce::String(static_cast<int>(rate)) + " " + juce::String(block);
    }
};

const WindowsPlugin windowsPlugins[] = {{"VST3_x64", "vst3", true, host::Format::vst3},
                                        {"VST2_x64", "vst2", true, host::Format::vst2},
                                        {"VST2_x86", "vst2", false, host::Format::vst2}};

class WindowsPlugins : public testing::TestWithParam<WindowsPlugin>
{
};

std::string pluginName(const testing::TestParamInfo<WindowsPlugin>& info)
{
    return info.param.name;
}

juce::String objdump(const juce::File& binary, bool is64Bit)
{
    juce::ChildProcess process;
    const juce::String tool = is64Bit ? "x86_64-w64-mingw32-objdump" : "i686-w64-mingw32-objdump";
    if (!process.start(juce::StringArray{tool, "-p", binary.getFullPathName()}))
        return {};
    return process.readAllProcessOutput();
}

void requireBuilds()
{
    for (const auto& build : {wine::x64(), wine::x86()})
        ASSERT_TRUE(build.vst2().existsAsFile()) << build.folder.getFullPathName() << " is not built";
}
} // namespace

// Every binary is a Windows program of its processor that imports only DLLs Windows itself has
// (the C and C++ runtimes are inside), and the VST 2.4 modules export both of the host's entries.
TEST(Windows, BinariesNeedOnlyWhatEveryWindowsHas)
{
    requireBuilds();
    const juce::StringArray windowsOwn{
        "ADVAPI32.dll", "COMDLG32.dll", "dxgi.dll",     "GDI32.dll",   "IMM32.dll",   "KERNEL32.dll",
        "msvcrt.dll",   "ole32.dll",    "OLEAUT32.dll", "SHELL32.dll", "SHLWAPI.dll", "USER32.dll",
        "VERSION.dll",  "WININET.dll",  "WINMM.dll",    "WS2_32.dll",  "WSOCK32.dll", "ntdll.dll",
        "dwmapi.dll",   "uxtheme.dll",  "OPENGL32.dll", "CRYPT32.dll", "bcrypt.dll",  "dsound.dll"};
    const auto x64 = wine::x64(), x86 = wine::x86();
    const struct
    {
        juce::File file;
        bool is64Bit;
    } binaries[] = {{x64.vst3(), true},     {x64.vst2(), true},  {x64.standalone(), true},
                    {x64.renderer(), true}, {x86.vst2(), false}, {x86.renderer(), false}};
    for (const auto& b : binaries)
    {
        SCOPED_TRACE(b.file.getFullPathName());
        const auto dump = objdump(b.file, b.is64Bit);
        ASSERT_TRUE(dump.isNotEmpty());
        EXPECT_TRUE(dump.contains(b.is64Bit ? "file format pei-x86-64" : "file format pei-i386"));
        juce::StringArray lines;
        lines.addLines(dump);
        int imports = 0;
        for (const auto& line : lines)
            if (line.trim().startsWith("DLL Name:"))
            {
                ++imports;
                const auto dll = line.fromFirstOccurrenceOf("DLL Name:", false, false).trim();
                EXPECT_TRUE(windowsOwn.contains(dll, true)) << dll << " is not part of Windows";
            }
        EXPECT_GT(imports, 3);
        if (b.file.getFileName() == "Lowmancer.dll")
            for (const auto* entry : {"] VSTPluginMain", "] main"})
                EXPECT_TRUE(dump.contains(entry)) << "exports " << entry;
    }
}

// lowmancer-render.exe, 64-bit and 32-bit, writes the very bytes the Linux renderer writes: for
// settings, for every factory preset file and at another rate and block length. The presets play
// as from a song's start, where even the random LFO waveforms are the same each time.
TEST(Windows, TheRendererWritesTheSameBytesAsOnLinux)
{
    requireBuilds();
    const auto folder = workFolder("renderer");
    struct Run
    {
        juce::String name;
        juce::StringArray arguments;
        double rate;
    };
    std::vector<Run> runs{
        {"settings",
         {"--set", "Cutoff=1500", "--set", "Resonance=55", "--set", "Filter_Type=bandpass", "--set", "Bits=9",
          "--set", "LFO_1_Wave=4", "--set", "Cutoff_Mod_Source=1", "--set", "Cutoff_Mod_Depth=0.4"},
         48000.0},
        {"96k-block-37", {"--block", "37", "--set", "Rate=3", "--set", "Drive=35"}, 96000.0},
        {"song", {"--bpm", "97", "--song-position", "3.5", "--set", "LFO_1_Sync=1"}, 44100.0}};
    for (const auto& preset : factoryPresets())
        runs.push_back({preset.getFileNameWithoutExtension(),
                        {"--preset", preset.getFullPathName(), "--song-position", "0"},
                        44100.0});

    for (const auto& r : runs)
    {
        SCOPED_TRACE(r.name);
        const auto input = demoSignal(folder, r.rate);
        const auto linux = folder.getChildFile("linux-" + r.name + ".wav");
        juce::StringArray command{host::rendererPath()};
        command.addArray(r.arguments);
        command.addArray({input.getFullPathName(), linux.getFullPathName()});
        ASSERT_EQ(host::run(command), 0);

        for (const auto& build : {wine::x64(), wine::x86()})
        {
            const auto windows =
                folder.getChildFile(juce::String(build.is64Bit ? "x64-" : "x86-") + r.name + ".wav");
            juce::StringArray windowsCommand{build.renderer().getFullPathName()};
            for (const auto& a : r.arguments) // a preset file is named as Windows names it
                windowsCommand.add(juce::File::isAbsolutePath(a) ? wine::windowsPath(juce::File(a)) : a);
            windowsCommand.addArray({wine::windowsPath(input), wine::windowsPath(windows)});
            const auto outcome = wine::run(windowsCommand);
            ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
            EXPECT_TRUE(fileBytesEqual(linux, windows))
                << windows.getFileName() << " differs from the Linux render";
        }
    }
}

// What the Linux renderer refuses, lowmancer-render.exe refuses too, with the same exit code and
// the same reason, and it leaves the output as it was.
TEST(Windows, TheRendererRefusesWhatLinuxRefuses)
{
    requireBuilds();
    const auto folder = workFolder("renderer-refusals");
    const auto input = demoSignal(folder, 44100.0);
    juce::MemoryBlock whole;
    ASSERT_TRUE(input.loadFileAsData(whole));
    const auto cut = folder.getChildFile("cut-short.wav");
    ASSERT_TRUE(cut.replaceWithData(whole.getData(), whole.getSize() / 2));
    const auto kept = folder.getChildFile("kept.wav");
    ASSERT_TRUE(kept.replaceWithText("a file the user keeps"));
    const auto aFolder = folder.getChildFile("a-folder.wav");
    ASSERT_TRUE(aFolder.createDirectory());
    const struct
    {
        const char* name;
        juce::File in, out;
        const char* reason;
    } cases[] = {{"missing input", folder.getChildFile("none.wav"), kept, nullptr},
                 {"input cut short", cut, kept, "cut short"},
                 {"output is a folder", input, aFolder, "is a directory"},
                 {"output is the input", input, input, "it is the input file"},
                 {"output named .mp3", input, folder.getChildFile("out.mp3"), ".wav"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::ChildProcess linux;
        ASSERT_TRUE(linux.start(
            juce::StringArray{host::rendererPath(), c.in.getFullPathName(), c.out.getFullPathName()}));
        const auto linuxSays = linux.readAllProcessOutput();
        linux.waitForProcessToFinish(60000);
        const auto linuxCode = static_cast<int>(linux.getExitCode());
        EXPECT_NE(linuxCode, 0);
        for (const auto& build : {wine::x64(), wine::x86()})
        {
            const auto windows = wine::run(
                {build.renderer().getFullPathName(), wine::windowsPath(c.in), wine::windowsPath(c.out)});
            EXPECT_EQ(windows.exitCode, linuxCode) << windows.output;
            if (c.reason != nullptr)
            {
                EXPECT_TRUE(linuxSays.contains(c.reason)) << linuxSays;
                EXPECT_TRUE(windows.output.contains(c.reason)) << windows.output;
            }
        }
        EXPECT_EQ(kept.loadFileAsString(), "a file the user keeps");
        juce::MemoryBlock now;
        EXPECT_TRUE(input.loadFileAsData(now) && now == whole) << "the input is untouched";
    }
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*.part").size(), 0)
        << "no temporary file left";
}

// The Windows plug-ins in a Windows host, every parameter set by the host as automation sets it,
// give the Linux renderer's samples bit for bit: settings, every factory preset, another rate and
// block length.
TEST_P(WindowsPlugins, SameSamplesAsTheLinuxRenderer)
{
    requireBuilds();
    const auto& plugin = GetParam();
    const auto folder = workFolder(juce::String("samples-") + plugin.name);
    wine::Session session(plugin.build().host());
    ASSERT_TRUE(session.isRunning());
    for (const auto& c : renderCases())
    {
        SCOPED_TRACE(c.name);
        const auto expected = renderOnLinux(c);
        ASSERT_TRUE(session.send(plugin.loadCommand(c.sampleRate, c.block)).startsWith("ok Lowmancer"));
        for (const auto& info : lowmancer::parameterTable())
            ASSERT_EQ(session.send(juce::String("set ") + juce::String(info.name).quoted() + " " +
                                   normalised(info, c.values.at(info.id))),
                      "ok");
        const auto actual = folder.getChildFile("windows-" + c.name + ".wav");
        ASSERT_EQ(session.send("render " +
                               wine::windowsPath(demoSignal(linuxRenders(), c.sampleRate)).quoted() + " " +
                               wine::windowsPath(actual).quoted()),
                  "ok");
        const auto d = compare(expected, actual);
        EXPECT_TRUE(d.sameLength);
        EXPECT_EQ(d.samples, 0) << "largest difference " << d.largest;
        std::cout << "[ samples  ] " << plugin.name << " " << c.name << ": " << d.samples
                  << " samples differ, largest difference " << d.largest << "\n";
    }
}

// A host state saved on Linux loads on Windows and is saved again byte for byte, and the other
// way round: Windows, 64-bit or 32-bit, and Linux keep the same documents.
TEST_P(WindowsPlugins, StatesCrossBetweenLinuxAndWindows)
{
    requireBuilds();
    const auto& plugin = GetParam();
    const auto folder = workFolder(juce::String("state-") + plugin.name);
    wine::Session session(plugin.build().host());
    ASSERT_TRUE(session.isRunning());

    // Linux to Windows and back.
    auto linuxPlugin = host::load(plugin.linuxFormat);
    ASSERT_NE(linuxPlugin, nullptr);
    host::setReal(*linuxPlugin, plugin.linuxFormat, "Cutoff", 2345.0f);
    host::setReal(*linuxPlugin, plugin.linuxFormat, "Filter_Type", 3.0f);
    host::setReal(*linuxPlugin, plugin.linuxFormat, "LFO_2_Synced_Rate", 5.0f);
    juce::MemoryBlock linuxState;
    linuxPlugin->getStateInformation(linuxState);
    const auto fromLinux = folder.getChildFile("from-linux.state");
    ASSERT_TRUE(fromLinux.replaceWithData(linuxState.getData(), linuxState.getSize()));
    ASSERT_TRUE(session.send(plugin.loadCommand(48000.0, 512)).startsWith("ok"));
    ASSERT_EQ(session.send("load-state " + wine::windowsPath(fromLinux).quoted()), "ok");
    EXPECT_EQ(session.send("get Cutoff").fromLastOccurrenceOf(" ", false, false), "Hz");
    EXPECT_TRUE(session.send("get Cutoff").contains(" 2345 Hz")) << "the value as Windows shows it";
    const auto resaved = folder.getChildFile("resaved-on-windows.state");
    ASSERT_EQ(session.send("save-state " + wine::windowsPath(resaved).quoted()), "ok");
    EXPECT_TRUE(fileBytesEqual(fromLinux, resaved)) << "the document Windows saves again";

    // A document that is not one changes nothing and takes nothing down.
    const auto garbage = folder.getChildFile("garbage.state");
    juce::MemoryBlock noise(4096);
    juce::Random(7).fillBitsRandomly(noise.getData(), noise.getSize());
    ASSERT_TRUE(garbage.replaceWithData(noise.getData(), noise.getSize()));
    ASSERT_EQ(session.send("load-state " + wine::windowsPath(garbage).quoted()), "ok");
    EXPECT_TRUE(session.send("get Cutoff").contains(" 2345 Hz")) << "the state before";

    // Windows to Linux.
    ASSERT_TRUE(session.send(plugin.loadCommand(48000.0, 512)).startsWith("ok"));
    ASSERT_EQ(session.send("set Resonance " + normalised(infoOf("Resonance"), "77")), "ok");
    ASSERT_EQ(session.send("set \"LFO 1 WAVE\" " + normalised(infoOf("LFO_1_Wave"), "5")), "ok");
    const auto fromWindows = folder.getChildFile("from-windows.state");
    ASSERT_EQ(session.send("save-state " + wine::windowsPath(fromWindows).quoted()), "ok");
    juce::MemoryBlock windowsState;
    ASSERT_TRUE(fromWindows.loadFileAsData(windowsState));
    auto again = host::load(plugin.linuxFormat);
    ASSERT_NE(again, nullptr);
    again->setStateInformation(windowsState.getData(), static_cast<int>(windowsState.getSize()));
    EXPECT_NEAR(host::getReal(*again, plugin.linuxFormat, "Resonance"), 77.0f, 1e-3f);
    EXPECT_NEAR(host::getReal(*again, plugin.linuxFormat, "LFO_1_Wave"), 5.0f, 1e-3f);
    juce::MemoryBlock resavedOnLinux;
    again->getStateInformation(resavedOnLinux);
    EXPECT_EQ(resavedOnLinux, windowsState) << "the document Linux saves again";
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsPlugins, testing::ValuesIn(windowsPlugins), pluginName);

// The first start in a new Windows account puts the factory bank in the roaming application-data
// folder, the same files as the Linux build writes.
TEST(Windows, TheFactoryBankAppearsInAppDataOnFirstStart)
{
    requireBuilds();
    wine::Session session(wine::x86().host());
    ASSERT_TRUE(session.send(windowsPlugins[2].loadCommand(44100.0, 512)).startsWith("ok"));
    const auto bank = wine::appData().getChildFile("Tessa_Line/Presets/Lowmancer");
    ASSERT_TRUE(bank.isDirectory()) << bank.getFullPathName();
    const auto written = bank.findChildFiles(juce::File::findFiles, false, "*.lmp");
    EXPECT_EQ(written.size(), factoryPresets().size());
    for (const auto& preset : factoryPresets())
        EXPECT_TRUE(fileBytesEqual(preset, bank.getChildFile(preset.getFileName()))) << preset.getFileName();
}

namespace
{
// The share of pixels (0 to 1) where two pictures of the window differ visibly: by more than 48 in
// a colour channel. The text differs at the edges of its glyphs: the Windows font engine (GDI) gives
// the same outlines slightly different advances, so a word can end a pixel sooner (about 1 % of
// the window).
double visiblyDifferent(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.isNull())
        return 1.0;
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int d = std::max({std::abs(int(p.getRed()) - int(q.getRed())),
                                    std::abs(int(p.getGreen()) - int(q.getGreen())),
                                    std::abs(int(p.getBlue()) - int(q.getBlue()))});
            different += d > 48 ? 1 : 0;
        }
    return double(different) / double(a.getWidth() * a.getHeight());
}

// The Linux build's window in the same state as the Windows one (its host state), at `percent`,
// photographed on the display as the reference for the Windows photographs. The user's own window
// size on Linux is put back afterwards.
juce::Image linuxWindow(const juce::File& windowsState, int percent)
{
    namespace W = lowmancer::windowsettings;
    juce::MemoryBlock userSettings;
    const bool hadSettings = W::getSettingsFile().loadFileAsData(userSettings);
    W::saveWindowSize(percent);
    juce::Image image;
    auto plugin = host::load(host::Format::vst3);
    juce::MemoryBlock state;
    if (plugin != nullptr && windowsState.loadFileAsData(state))
    {
        plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        showAtTopLeft(*editor);
        xdotool({"mousemove", "1270", "1010"}); // no hover readout
        const auto file =
            binaryDir.getChildFile("host-windows-linux-reference-" + juce::String(percent) + ".png");
        pumpUntil(
            [&]
            {
                image = screenshot(file, 640 * percent / 100, 400 * percent / 100);
                return countPixels(image, juce::Colour(0xff1c91ab)) > 2000;
            });
        closeWindow(*plugin, editor);
    }
    if (hadSettings)
        W::getSettingsFile().replaceWithData(userSettings.getData(), userSettings.getSize());
    else
        W::getSettingsFile().deleteFile();
    return image;
}

// Photographs the Windows window at the display's top left until it has painted.
juce::Image photograph(const juce::String& name, int width, int height)
{
    const auto file = binaryDir.getChildFile("host-windows-" + name + ".png");
    xdotool({"mousemove", "1270", "1010"}); // no hover readout
    juce::Image image;
    pumpUntil(
        [&]
        {
            image = screenshot(file, width, height);
            return countPixels(image, juce::Colour(0xff1c91ab)) > 2000;
        });
    return image;
}
} // namespace

// The VST3's window opened by the Windows host under Wine, photographed from the X display at 100 %
// and at 200 % (chosen from its own menu with the pointer), looks as the Linux build draws it, and
// the pointer drags the cutoff knob; the 32-bit VST 2.4 opens at the size chosen and looks the same.
TEST(Windows, TheWindowLooksAsOnLinuxAndAnswersThePointer)
{
    requireBuilds();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "ctest runs this under Xvfb";
    const auto folder = workFolder("window");
    wine::Session session(wine::x64().host());
    ASSERT_TRUE(session.send(windowsPlugins[0].loadCommand(48000.0, 512)).startsWith("ok"));
    const auto state = folder.getChildFile("shown.state");
    ASSERT_EQ(session.send("save-state " + wine::windowsPath(state).quoted()), "ok");
    const auto reference100 = linuxWindow(state, 100);
    ASSERT_EQ(session.send("open-editor"), "ok 640 400");

    const auto at100 = photograph("vst3-100", 640, 400);
    ASSERT_TRUE(at100.isValid());
    EXPECT_EQ(at100.getPixelAt(319, 100), juce::Colour(0xff000000)) << "gap between Filter and LoFi";
    EXPECT_EQ(at100.getPixelAt(100, 25), juce::Colour(0xff4bc89a)) << "the Filter panel's accent line";
    const auto difference100 = visiblyDifferent(at100, reference100);
    std::cout << "[ window   ] 100 %: " << difference100 * 100.0 << " % of the pixels differ visibly\n";
    EXPECT_LT(difference100, 0.02);

    // Dragging the cutoff knob upwards raises the cutoff.
    const auto cutoffBefore =
        session.send("get Cutoff").fromFirstOccurrenceOf("ok ", false, false).getFloatValue();
    drag({80, 59}, {{80, 50}, {80, 40}, {80, 30}, {80, 20}});
    float cutoffAfter = cutoffBefore;
    pumpUntil(
        [&]
        {
            cutoffAfter =
                session.send("get Cutoff").fromFirstOccurrenceOf("ok ", false, false).getFloatValue();
            return cutoffAfter > cutoffBefore + 0.05f;
        });
    EXPECT_GT(cutoffAfter, cutoffBefore + 0.05f) << "the drag reached the knob";
    ASSERT_EQ(session.send("save-state " + wine::windowsPath(state).quoted()), "ok");

    chooseTwoHundredPercent();
    pumpUntil([&] { return session.send("editor-size") == "ok 1280 800"; });
    ASSERT_EQ(session.send("editor-size"), "ok 1280 800");
    const auto at200 = photograph("vst3-200", 1280, 800);
    ASSERT_EQ(session.send("close-editor"), "ok");
    const auto reference200 = linuxWindow(state, 200);
    const auto difference200 = visiblyDifferent(at200, reference200);
    std::cout << "[ window   ] 200 %: " << difference200 * 100.0 << " % of the pixels differ visibly\n";
    EXPECT_LT(difference200, 0.02);

    // The 32-bit VST 2.4 in the 32-bit host opens at the size the user chose.
    wine::Session x86(wine::x86().host());
    ASSERT_TRUE(x86.send(windowsPlugins[2].loadCommand(48000.0, 512)).startsWith("ok"));
    ASSERT_EQ(x86.send("load-state " + wine::windowsPath(state).quoted()), "ok");
    ASSERT_EQ(x86.send("open-editor"), "ok 1280 800");
    const auto x86At200 = photograph("vst2-x86-200", 1280, 800);
    const auto differenceX86 = visiblyDifferent(x86At200, reference200);
    std::cout << "[ window   ] 32-bit VST 2.4 at 200 %: " << differenceX86 * 100.0
              << " % of the pixels differ visibly\n";
    EXPECT_LT(differenceX86, 0.02);
}

namespace
{
// Every file and folder under the prefix's drive C:, by path from there; what Wine itself keeps
// in its Windows folder and temporary folders is left out.
std::set<juce::String> driveContents()
{
    const auto drive = wine::prefix().getChildFile("drive_c");
    std::set<juce::String> paths;
    for (const auto& entry : juce::RangedDirectoryIterator(
             drive, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto path = entry.getFile().getRelativePathFrom(drive);
        if (!path.startsWith("windows/") && !path.contains("/Temp/") && !path.endsWith("/Temp"))
            paths.insert(path);
    }
    return paths;
}

juce::String uninstallEntry(const char* value)
{
    return wine::run({"reg", "query",
                      "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tessa_Line Lowmancer",
                      "/v", value, "/reg:64"})
        .output;
}
} // namespace

// The installer, run silently (/S) as an administrator's deployment runs it, puts each file where
// Windows hosts look and lists an uninstaller in the programs list; the uninstaller, run silently
// too, takes away exactly what was installed and never the user's presets.
TEST(Windows, TheInstallerPutsEveryFileInPlaceAndTheUninstallerOnlyThem)
{
    requireBuilds();
    const juce::File setup(LOWMANCER_WINDOWS_SETUP);
    ASSERT_TRUE(setup.existsAsFile()) << setup.getFullPathName();

    // A musician's own preset, from before.
    const auto presets = wine::appData().getChildFile("Tessa_Line/Presets/Lowmancer");
    ASSERT_TRUE(presets.createDirectory());
    const auto mine = presets.getChildFile("Mine.lmp");
    ASSERT_TRUE(factoryPresets()[0].copyFileTo(mine));
    const auto before = driveContents();

    const auto installed = wine::run({setup.getFullPathName(), "/S"});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;
    wine::waitForPrograms();

    const auto drive = wine::prefix().getChildFile("drive_c");
    const auto x64 = wine::x64(), x86 = wine::x86();
    const struct
    {
        const char* path;
        juce::File built;
    } files[] = {
        {"Program Files/Common Files/VST3/Lowmancer.vst3/Contents/x86_64-win/Lowmancer.vst3", x64.vst3()},
        {"Program Files/VstPlugins/Lowmancer.dll", x64.vst2()},
        {"Program Files (x86)/VstPlugins/Lowmancer.dll", x86.vst2()},
        {"Program Files/Tessa_Line/Lowmancer/Lowmancer.exe", x64.standalone()},
        {"Program Files/Tessa_Line/Lowmancer/lowmancer-render.exe", x64.renderer()},
    };
    for (const auto& f : files)
        EXPECT_TRUE(fileBytesEqual(drive.getChildFile(f.path), f.built)) << f.path;
    EXPECT_TRUE(drive.getChildFile("Program Files/Tessa_Line/Lowmancer/Uninstall.exe").existsAsFile());
    EXPECT_TRUE(
        drive.getChildFile("ProgramData/Microsoft/Windows/Start Menu/Programs/Lowmancer.lnk").existsAsFile());
    EXPECT_TRUE(uninstallEntry("DisplayName").contains("Lowmancer " LOWMANCER_VERSION));
    EXPECT_TRUE(uninstallEntry("UninstallString").contains("Uninstall.exe"));

    {
        // What a Windows host finds there loads (and the host ends before the uninstaller runs:
        // Windows keeps a loaded module's file).
        wine::Session session(x64.host());
        EXPECT_TRUE(session
                        .send("load vst3 " + wine::windowsPath(drive.getChildFile(files[0].path)).quoted() +
                              " 48000 512")
                        .startsWith("ok Lowmancer"));
        EXPECT_TRUE(session
                        .send("load vst2 " + wine::windowsPath(drive.getChildFile(files[1].path)).quoted() +
                              " 48000 512")
                        .startsWith("ok Lowmancer"));
    }
    wine::waitForPrograms();

    const auto removed = wine::run(
        {drive.getChildFile("Program Files/Tessa_Line/Lowmancer/Uninstall.exe").getFullPathName(), "/S"});
    EXPECT_EQ(removed.exitCode, 0) << removed.output;
    wine::waitForPrograms();
    const auto after = driveContents();
    for (const auto& path : after)
        EXPECT_TRUE(before.count(path) == 1) << "left behind: " << path;
    for (const auto& path : before)
        EXPECT_TRUE(after.count(path) == 1) << "removed: " << path;
    EXPECT_TRUE(mine.existsAsFile()) << "the user's preset stays";
    EXPECT_FALSE(uninstallEntry("DisplayName").contains("Lowmancer")) << "no longer in the programs list";
}

// The Standalone starts under Wine, shows its window (build/host-windows-standalone.png) and quits
// cleanly when its window's close button is clicked.
TEST(Windows, TheStandaloneStartsShowsItsWindowAndQuits)
{
    requireBuilds();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "ctest runs this under Xvfb";
    juce::ChildProcess standalone;
    ASSERT_TRUE(standalone.start(wine::wineCommand({wine::x64().standalone().getFullPathName()}), 0));
    juce::Rectangle<int> window;
    pumpUntil(
        [&]
        {
            juce::ChildProcess search;
            if (!search.start(juce::StringArray{"xdotool", "search", "--name", "^Lowmancer$",
                                                "getwindowgeometry", "--shell", "%1"}))
                return false;
            juce::StringPairArray geometry;
            juce::StringArray lines;
            lines.addLines(search.readAllProcessOutput());
            for (const auto& line : lines)
                geometry.set(line.upToFirstOccurrenceOf("=", false, false),
                             line.fromFirstOccurrenceOf("=", false, false));
            window = {geometry["X"].getIntValue(), geometry["Y"].getIntValue(),
                      geometry["WIDTH"].getIntValue(), geometry["HEIGHT"].getIntValue()};
            return window.getWidth() >= 640;
        });
    ASSERT_GE(window.getWidth(), 640) << "a window named Lowmancer";
    const auto photo = binaryDir.getChildFile("host-windows-standalone.png");
    juce::Image image;
    pumpUntil(
        [&]
        {
            image =
                screenshot(photo, window.getRight(), window.getBottom()).getClippedImage(window).createCopy();
            return countPixels(image, juce::Colour(0xff1c91ab)) > 2000;
        });
    if (image.isValid())
    {
        photo.deleteFile();
        juce::FileOutputStream out(photo);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    EXPECT_GT(countPixels(image, juce::Colour(0xff1c91ab)), 2000) << "the preset name box";
    EXPECT_GT(countPixels(image, juce::Colour(0xff191919)), 20000) << "panel bodies and footer";

    // The title bar's close button, 19 pixels in from the right and 13 down; the first click may
    // only bring the window forward.
    for (int attempt = 0; attempt < 3 && standalone.isRunning(); ++attempt)
    {
        xdotool({"mousemove", juce::String(window.getRight() - 19), juce::String(window.getY() + 13), "sleep",
                 "0.5", "mousedown", "1", "sleep", "0.3", "mouseup", "1"});
        standalone.waitForProcessToFinish(5000);
    }
    ASSERT_TRUE(standalone.waitForProcessToFinish(30000)) << "it quits";
    EXPECT_EQ(standalone.getExitCode(), 0u);
}

// "GO TO CRASH LOG", clicked in the VST3's window, writes the diagnostics log where Windows keeps
// roaming application data (%APPDATA%\Tessa Line), in lines ending CR LF with Windows' own
// figures. (The framework shows it through the shell's SHOpenFolderAndSelectItems, for which no
// Explorer appears under Wine 8: that part is not seen here.)
TEST(Windows, TheDiagnosticsLogGoesToAppData)
{
    requireBuilds();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "ctest runs this under Xvfb";
    wine::appData().getChildFile("Tessa_Line/Lowmancer.settings").deleteFile(); // the window at 100 %
    const auto log = wine::appData().getChildFile("Tessa Line/LowmancerLog.txt");
    log.deleteFile();
    {
        wine::Session session(wine::x64().host());
        ASSERT_TRUE(session.send(windowsPlugins[0].loadCommand(48000.0, 512)).startsWith("ok"));
        ASSERT_EQ(session.send("open-editor"), "ok 640 400");
        photograph("vst3-log", 640, 400);
        // The gear, then "GO TO CRASH LOG", the menu's fourth item (18 pixels an item at 100 %).
        walkPointer({{245, 378, true}, {302, 395}, {302, 420}, {302, 445}, {302, 451}});
        // A busy machine opens Wine's menu late: the photograph is taken again until it shows.
        juce::Image menu;
        pumpUntil(
            [&]
            {
                menu = screenshot(binaryDir.getChildFile("host-windows-log-menu.png"), 640, 700);
                return !highlightedRows(menu, 430).isEmpty();
            });
        EXPECT_FALSE(highlightedRows(menu, 430).isEmpty())
            << "the item under the pointer is lit (waited 15 s)";
        xdotool({"click", "1"});
        pumpUntil([&] { return log.loadFileAsString().contains("Memory : "); }); // written line by line
        ASSERT_TRUE(log.existsAsFile()) << log.getFullPathName();
        const auto text = log.loadFileAsString();
        EXPECT_TRUE(text.contains("Windows")) << text;
        EXPECT_TRUE(text.contains("Memory : ")) << text;
        EXPECT_TRUE(text.contains("\r\n")) << "Windows line ends";
        EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n')) << "no bare line feeds";
    }
    wine::stopPrograms(); // whatever the shell started to show the file
}

namespace
{
// Windows accounts whose names are not ASCII, with files named in the same words: the names a
// Windows program reads through the ANSI code page lose. Each account's user default is saved by
// one of the plug-ins (all three are covered once).
struct Account
{
    const char* label;
    const char* name;
    std::size_t savesDefault; // in windowsPlugins
};

const Account accounts[] = {{"Latin1", "Zoë", 2}, {"Cjk", "音楽家", 1}, {"Emoji", "🎛️", 0}};

class WindowsAccounts : public testing::TestWithParam<Account>
{
};

std::string accountLabel(const testing::TestParamInfo<Account>& info)
{
    return info.param.label;
}

juce::String nameOf(const Account& account)
{
    return juce::String::fromUTF8(account.name);
}

// A folder of the test's own named after the account, for files with its name.
juce::File namedFolder(const juce::String& test, const Account& account)
{
    const auto folder = workFolder(test + "-" + account.label).getChildFile(nameOf(account));
    folder.createDirectory();
    return folder;
}

// The Lowmancer folders of a new account: the presets folder is made at the first start.
juce::File presetsIn(const Account& account)
{
    return wine::appData(nameOf(account))
        .getChildFile(lowmancer::product::makerFolderName + "/Presets/Lowmancer");
}

void forgetLowmancer(const Account& account)
{
    wine::appData(nameOf(account)).getChildFile(lowmancer::product::makerFolderName).deleteRecursively();
}

// The plug-in's own state document inside a Windows host's state: a VST 2.4 bank holds the
// plug-in's chunk as it is, the VST3 host's document the component's state in base 64.
std::unique_ptr<juce::XmlElement> pluginDocument(const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*>(bytes.getData());
    for (std::size_t i = 0; i + 8 <= bytes.getSize(); ++i)
    {
        if (std::memcmp(data + i, "VC2!", 4) != 0) // the framework's binary form of a document
            continue;
        auto xml = juce::AudioProcessor::getXmlFromBinary(data + i, static_cast<int>(bytes.getSize() - i));
        if (xml == nullptr)
            continue;
        if (!xml->hasTagName("VST3PluginState"))
            return xml;
        juce::MemoryBlock component;
        return component.fromBase64Encoding(xml->getChildElementAllSubText("IComponent", {}))
                   ? pluginDocument(component)
                   : nullptr;
    }
    return nullptr;
}

// A host state saved by the Windows host names `presetName` as current and holds `values`.
void expectState(const juce::File& stateFile, const juce::String& presetName, const Values& values)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE(stateFile.loadFileAsData(bytes)) << stateFile.getFullPathName();
    const auto xml = pluginDocument(bytes);
    ASSERT_NE(xml, nullptr) << "the plug-in's state in the host's";
    const auto* name = xml->getChildByName("Preset_Name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getStringAttribute("Preset_Name"), presetName);
    int compared = 0;
    for (const auto* param : xml->getChildWithTagNameIterator("PARAM"))
    {
        const auto id = param->getStringAttribute("id");
        const auto expected = values.at(id).getDoubleValue();
        EXPECT_NEAR(param->getDoubleAttribute("value"), expected, 1e-4 * std::max(1.0, std::abs(expected)))
            << id;
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(lowmancer::parameterTable().size()));
}
} // namespace

// A Windows program in each account sees the account's own %APPDATA% (C:\users\NAME\AppData\
// Roaming), and on the first start there each plug-in, 64-bit and 32-bit VST 2.4 and the VST3,
// writes the factory bank into it (no staging folder left) and starts at the factory start-up
// preset read from it.
TEST_P(WindowsAccounts, TheFactoryBankAppearsInTheAccountsAppDataOnFirstStart)
{
    requireBuilds();
    const auto& account = GetParam();
    const auto folder = namedFolder("bank", account);
    const auto expected = ("C:\\users\\" + nameOf(account) + "\\AppData\\Roaming").quoted();
    const auto startUp =
        presetValues(presetsSource.getChildFile(juce::String(lowmancer::presets::fallbackName) + ".lmp"));
    for (const auto& plugin : windowsPlugins)
    {
        SCOPED_TRACE(plugin.name);
        forgetLowmancer(account);
        wine::Session session(plugin.build().host(), nameOf(account));
        ASSERT_EQ(session.send("folders"), "ok " + expected + " " + expected)
            << "%APPDATA%, and as the framework names it";
        ASSERT_TRUE(session.send(plugin.loadCommand(44100.0, 512)).startsWith("ok Lowmancer"));

        const auto bank = presetsIn(account);
        ASSERT_TRUE(bank.isDirectory()) << bank.getFullPathName();
        EXPECT_EQ(bank.findChildFiles(juce::File::findFiles, false, "*.lmp").size(), factoryPresets().size());
        for (const auto& preset : factoryPresets())
            EXPECT_TRUE(fileBytesEqual(preset, bank.getChildFile(preset.getFileName())))
                << preset.getFileName();
        EXPECT_EQ(bank.getParentDirectory().findChildFiles(juce::File::findDirectories, false, "*").size(), 1)
            << "only the bank itself, no staging folder";

        const auto state = folder.getChildFile(nameOf(account) + " " + plugin.name + ".state");
        ASSERT_EQ(session.send("save-state " + wine::windowsPath(state).quoted()), "ok");
        expectState(state, lowmancer::presets::fallbackName, startUp);
    }
}

// "SAVE CURRENT STATE AS DEFAULT", chosen in the window by hand, writes the user's default into
// the account's presets folder, and the next new instance there starts with it.
TEST_P(WindowsAccounts, TheUsersDefaultSavesAndLoadsInTheAccountsAppData)
{
    requireBuilds();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "ctest runs this under Xvfb";
    const auto& account = GetParam();
    const auto& plugin = windowsPlugins[account.savesDefault];
    SCOPED_TRACE(plugin.name);
    const auto folder = namedFolder("default", account);
    forgetLowmancer(account); // and the window opens at 100 %
    const auto userDefault =
        presetsIn(account).getChildFile(juce::String(lowmancer::presets::userDefaultName) + ".lmp");
    {
        wine::Session session(plugin.build().host(), nameOf(account));
        ASSERT_TRUE(session.send(plugin.loadCommand(48000.0, 512)).startsWith("ok Lowmancer"));
        ASSERT_EQ(session.send("set Cutoff " + normalised(infoOf("Cutoff"), "1234")), "ok");
        ASSERT_EQ(session.send("open-editor"), "ok 640 400");
        photograph(juce::String("default-") + account.label, 640, 400);
        // The gear, then "SAVE CURRENT STATE AS DEFAULT", the menu's second item (18 pixels an item).
        walkPointer({{245, 378, true}, {302, 397}, {302, 415}});
        const auto menu = screenshot(binaryDir.getChildFile("host-windows-default-menu.png"), 640, 700);
        EXPECT_TRUE(highlightedRows(menu, 430).contains(415)) << "the item under the pointer is lit";
        xdotool({"click", "1"});
        pumpUntil([&] { return userDefault.existsAsFile(); });
        ASSERT_TRUE(userDefault.existsAsFile()) << userDefault.getFullPathName();
        EXPECT_NEAR(presetValues(userDefault).at("Cutoff").getDoubleValue(), 1234.0, 0.5);
    } // (the message saying it was saved still shows: the host is ended with it)

    // A new instance in the account, in a host started anew, starts with it.
    wine::Session session(plugin.build().host(), nameOf(account));
    ASSERT_TRUE(session.send(plugin.loadCommand(48000.0, 512)).startsWith("ok Lowmancer"));
    const auto state = folder.getChildFile(nameOf(account) + ".state");
    ASSERT_EQ(session.send("save-state " + wine::windowsPath(state).quoted()), "ok");
    expectState(state, lowmancer::presets::userDefaultName, presetValues(userDefault));
}

// lowmancer-render.exe, 64-bit and 32-bit, in each account: input and output files named in the
// account's words render to the Linux renderer's bytes (with the account's own preset, named as
// it is in the account's presets folder), and a refusal names the file as it was given, in a file
// (UTF-8) and on a console alike.
TEST_P(WindowsAccounts, TheRendererTakesAndNamesFilesInTheAccountsWords)
{
    requireBuilds();
    const auto& account = GetParam();
    const auto name = nameOf(account);
    const auto folder = namedFolder("renderer", account);
    const auto input = folder.getChildFile(name + ".wav");
    ASSERT_EQ(host::run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    forgetLowmancer(account);
    const auto mine = presetsIn(account).getChildFile(name + ".lmp");
    ASSERT_TRUE(presetsIn(account).createDirectory());
    ASSERT_TRUE(presetsSource.getChildFile("Warm_Drive.lmp").copyFileTo(mine));
    const juce::StringArray settings{"--song-position", "0", "--set", "Cutoff=1500"};
    const auto linux = folder.getChildFile(name + " linux.wav");
    juce::StringArray linuxCommand{host::rendererPath(), "--preset", mine.getFullPathName()};
    linuxCommand.addArray(settings);
    linuxCommand.addArray({input.getFullPathName(), linux.getFullPathName()});
    ASSERT_EQ(host::run(linuxCommand), 0);

    const auto missing = folder.getChildFile(name + " missing.wav");
    const auto notWav = folder.getChildFile(name + ".mp3");
    const auto noPreset = folder.getChildFile(name + " missing.lmp");
    for (const auto& build : {wine::x64(), wine::x86()})
    {
        const juce::String arch = build.is64Bit ? "x64" : "x86";
        SCOPED_TRACE(arch);
        const auto renderer = build.renderer().getFullPathName();
        const auto demo = folder.getChildFile(name + " demo " + arch + ".wav");
        const auto written =
            wine::run({renderer, "--write-demo-signal", wine::windowsPath(demo)}, 180000, name);
        ASSERT_EQ(written.exitCode, 0) << written.output;
        EXPECT_TRUE(fileBytesEqual(input, demo)) << "the demo signal";

        const auto output = folder.getChildFile(name + " " + arch + ".wav");
        juce::StringArray command{renderer, "--preset", name};
        command.addArray(settings);
        command.addArray({wine::windowsPath(input), wine::windowsPath(output)});
        const auto rendered = wine::run(command, 180000, name);
        ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
        EXPECT_TRUE(fileBytesEqual(linux, output))
            << output.getFileName() << " differs from the Linux render";

        const struct
        {
            const char* what;
            juce::StringArray arguments;
            int exitCode;
            juce::String message;
        } refusals[] = {
            {"a missing input",
             {wine::windowsPath(missing), wine::windowsPath(output)},
             1,
             "lowmancer-render: cannot read " + wine::windowsPath(missing) + ": no such file"},
            {"an output not ending in .wav",
             {wine::windowsPath(input), wine::windowsPath(notWav)},
             2,
             "lowmancer-render: cannot write " + wine::windowsPath(notWav) +
                 ": the output's name must end in .wav"},
            {"a missing preset file",
             {"--preset", wine::windowsPath(noPreset), wine::windowsPath(input), wine::windowsPath(output)},
             1,
             "lowmancer-render: cannot read preset " + wine::windowsPath(noPreset) + ": no such file"}};
        for (const auto& r : refusals)
        {
            SCOPED_TRACE(r.what);
            juce::StringArray refused{renderer};
            refused.addArray(r.arguments);
            const auto outcome = wine::run(refused, 180000, name);
            EXPECT_EQ(outcome.exitCode, r.exitCode) << outcome.output;
            EXPECT_TRUE(outcome.output.contains(r.message)) << outcome.output;
        }
        EXPECT_TRUE(fileBytesEqual(linux, output)) << "a refused render leaves the output as it was";
    }
    EXPECT_FALSE(notWav.exists());
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, "*.part").size(), 0)
        << "no temporary file left";

    // On a console (here a terminal of its own) the names show as well. (Wine 8's console keeps a
    // cell for each UTF-16 unit and shows a character beyond them, as an emoji is, as two U+FFFD:
    // there the name as written is not seen.)
    const auto onConsole =
        wine::runOnConsole({wine::x64().renderer().getFullPathName(), wine::windowsPath(missing),
                            wine::windowsPath(folder.getChildFile(name + " out.wav"))},
                           name);
    EXPECT_EQ(onConsole.exitCode, 1) << onConsole.output;
    const bool withinUtf16Units =
        name.toUTF16().sizeInBytes() / 2 - 1 == static_cast<std::size_t>(name.length());
    if (withinUtf16Units)
        EXPECT_TRUE(onConsole.output.contains("lowmancer-render: cannot read " + wine::windowsPath(missing) +
                                              ": no such file"))
            << onConsole.output;
    else
        EXPECT_TRUE(onConsole.output.contains(" missing.wav: no such file")) << onConsole.output;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsAccounts, testing::ValuesIn(accounts), accountLabel);

// A path longer than Windows' old limit of 260 characters (folders named in Japanese) renders in
// and out, 64-bit and 32-bit, to the Linux renderer's bytes, and a refusal there names the file
// as given (not in the long form that opens it).
TEST(Windows, TheRendererReadsAndWritesPathsPastTheOldLimit)
{
    requireBuilds();
    auto deep = workFolder("long-paths");
    while (wine::windowsPath(deep).toUTF16().sizeInBytes() / 2 < 300)
        deep = deep.getChildFile("音楽家のとても長いフォルダの名前");
    ASSERT_TRUE(deep.createDirectory());
    const auto input = deep.getChildFile("音楽家 in.wav");
    ASSERT_EQ(host::run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    const auto linux = deep.getChildFile("音楽家 linux.wav");
    ASSERT_EQ(host::run({host::rendererPath(), "--set", "Bits=7", input.getFullPathName(),
                         linux.getFullPathName()}),
              0);
    const auto missing = deep.getChildFile("音楽家 missing.wav");
    for (const auto& build : {wine::x64(), wine::x86()})
    {
        SCOPED_TRACE(build.is64Bit ? "x64" : "x86");
        const auto output =
            deep.getChildFile(juce::String("音楽家 ") + (build.is64Bit ? "x64" : "x86") + ".wav");
        const auto rendered = wine::run({build.renderer().getFullPathName(), "--set", "Bits=7",
                                         wine::windowsPath(input), wine::windowsPath(output)});
        ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
        EXPECT_GT(wine::windowsPath(output).length(), 300);
        EXPECT_TRUE(fileBytesEqual(linux, output));

        const auto refused = wine::run(
            {build.renderer().getFullPathName(), wine::windowsPath(missing), wine::windowsPath(output)});
        EXPECT_EQ(refused.exitCode, 1) << refused.output;
        EXPECT_TRUE(refused.output.contains("lowmancer-render: cannot read " + wine::windowsPath(missing) +
                                            ": no such file"))
            << refused.output;
    }
    EXPECT_EQ(deep.findChildFiles(juce::File::findFiles, false, "*.part").size(), 0)
        << "no temporary file left";
}
