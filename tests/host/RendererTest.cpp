#include "../support/Noise.h"
#include "../support/Spawn.h"
#include "../support/WavFiles.h"
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child gets
// the test's own environment, HOME included.
extern char** environ;

// lowmancer-render as users run it: from a shell, on files of every kind.
namespace
{
using host::run;
using testing_support::noise;
using testing_support::readWav;
using testing_support::writeWav;

struct Finished
{
    int exitCode = -1;
    int signal = 0;      // the signal that ended it, if one did
    juce::String output; // stdout and stderr together
    long peakKiB = 0;    // the process's largest resident size
};

// Runs a command to its end and measures its memory (the kernel's count for that one child);
// `whileRunning` is called with its process id once it has started. Standard input is /dev/null.
Finished runMeasured(const juce::StringArray& command, const juce::File& folder,
                     const std::function<void(pid_t)>& whileRunning = {})
{
    Finished finished;
    const auto log = folder.getNonexistentChildFile("output", ".txt");
    const pid_t pid = testing_support::spawnWithOutputIn(command, log);
    if (pid < 0)
        return finished;
    if (whileRunning)
        whileRunning(pid);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        finished.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        finished.signal = WTERMSIG(status);
    finished.peakKiB = usage.ru_maxrss;
    finished.output = log.loadFileAsString();
    log.deleteFile();
    return finished;
}

void put16(juce::MemoryOutputStream& out, int v, bool bigEndian)
{
    bigEndian ? out.writeShortBigEndian(static_cast<short>(v)) : out.writeShort(static_cast<short>(v));
}

// Takes 64 bits so that callers can pass sizes above the signed 32-bit range. The low 32 bits are
// stored: 0xfffffff0 reads back as 4294967280 unsigned, and -1 as 0xffffffff.
void put32(juce::MemoryOutputStream& out, juce::int64 v, bool bigEndian)
{
    bigEndian ? out.writeIntBigEndian(static_cast<int>(v)) : out.writeInt(static_cast<int>(v));
}

// A WAV file as a header describes it: `held` bytes of (silent) audio after a header that may
// promise another amount, another sample format or a format chunk of another size.
struct WavHeader
{
    int tag = 3, bits = 32, channels = 2, sampleRate = 48000;
    juce::int64 formatChunkSize = 16;
    juce::int64 promisedBytes = 48000 * 2 * 4; // one second
    juce::int64 heldBytes = promisedBytes;
    bool rf64 = false;                         // the 64-bit sizes of files past 4 GB
    juce::MemoryBlock beforeAudio, afterAudio; // further chunks, whole
};

// One chunk: its identifier, its size and `payload`.
juce::MemoryBlock chunk(const char* id, const juce::MemoryBlock& payload)
{
    juce::MemoryOutputStream out;
    out.write(id, 4);
    out.writeInt(static_cast<int>(payload.getSize()));
    out << payload;
    return out.getMemoryBlock();
}

// A WAV format chunk's payload.
juce::MemoryBlock formatPayload(int tag, int bits, int channels = 2)
{
    juce::MemoryOutputStream out;
    out.writeShort(static_cast<short>(tag));
    out.writeShort(static_cast<short>(channels));
    out.writeInt(48000);
    out.writeInt(48000 * channels * bits / 8);
    out.writeShort(static_cast<short>(channels * bits / 8));
    out.writeShort(static_cast<short>(bits));
    return out.getMemoryBlock();
}

juce::MemoryBlock wavFile(const WavHeader& h)
{
    juce::MemoryOutputStream out;
    out.write(h.rf64 ? "RF64" : "RIFF", 4);
    put32(out, h.rf64 ? -1 : 36 + h.promisedBytes, false);
    out.write("WAVE", 4);
    if (h.rf64)
    {
        out.write("ds64", 4);
        put32(out, 28, false);
        out.writeInt64(72 + h.promisedBytes);
        out.writeInt64(h.promisedBytes);
        out.writeInt64(h.promisedBytes / (h.channels * h.bits / 8));
        put32(out, 0, false);
    }
    out.write("fmt ", 4);
    put32(out, h.formatChunkSize, false);
    put16(out, h.tag, false);
    put16(out, h.channels, false);
    put32(out, h.sampleRate, false);
    put32(out, h.sampleRate * h.channels * h.bits / 8, false);
    put16(out, h.channels * h.bits / 8, false);
    put16(out, h.bits, false);
    out << h.beforeAudio;
    out.write("data", 4);
    put32(out, h.rf64 ? -1 : h.promisedBytes, false);
    out.writeRepeatedByte(0, static_cast<size_t>(h.heldBytes));
    out << h.afterAudio;
    return out.getMemoryBlock();
}

// A 16-bit stereo 48 kHz AIFF whose COMM chunk promises `frames` and whose SSND holds `heldFrames`.
juce::MemoryBlock aiffFile(int frames, int heldFrames)
{
    juce::MemoryOutputStream out;
    out.write("FORM", 4);
    // Counts "AIFF" (4), the COMM chunk with its header (8 + 18), the SSND header with its offset
    // and block size (8 + 8), and 4 bytes for each 16-bit stereo frame held.
    put32(out, 4 + 26 + 16 + heldFrames * 4, true);
    out.write("AIFFCOMM", 8);
    // COMM is 2 bytes of channel count, 4 of frame count, 2 of sample size and 10 of sample rate.
    put32(out, 18, true);
    put16(out, 2, true);
    put32(out, frames, true);
    put16(out, 16, true);
    const unsigned char rate48k[10] = {0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0};
    out.write(rate48k, 10);
    out.write("SSND", 4);
    // The size includes the 8 bytes of offset and block size written next, so 1000 held frames
    // make 4008. The same 8 bytes are in the 192008 that the test expects for 48000 promised
    // frames.
    put32(out, 8 + heldFrames * 4, true);
    put32(out, 0, true);
    put32(out, 0, true);
    out.writeRepeatedByte(0, static_cast<size_t>(heldFrames) * 4);
    return out.getMemoryBlock();
}

// A file of `h.promisedBytes` of silence that takes no room on the disk.
bool writeSparseWav(const juce::File& file, WavHeader h)
{
    // `h` is a copy, so the caller's header keeps its value. With nothing held, `wavFile` gives
    // the header alone instead of building gigabytes in memory.
    h.heldBytes = 0;
    const auto header = wavFile(h);
    juce::FileOutputStream out(file);
    if (!out.openedOk() || !out.write(header.getData(), header.getSize()))
        return false;
    out.flush();
    // Seeks to the last promised byte and writes that one. The gap before it reads as zeros, and a
    // file system with sparse files allocates no blocks for it. `promisedBytes` must be at least
    // 1, and `file` should be new, because juce::FileOutputStream appends to an existing file.
    return out.setPosition(static_cast<juce::int64>(header.getSize()) + h.promisedBytes - 1) &&
           out.writeByte(0);
}

// `minutes` of 48 kHz stereo float silence that take no room on the disk.
bool writeSparseMinutes(const juce::File& file, juce::int64 minutes)
{
    WavHeader header;
    header.promisedBytes = minutes * 60 * 48000 * 2 * 4;
    return writeSparseWav(file, header);
}

// Sorted, so that two listings compare equal whatever order the file system returns. Links are
// listed under their own names, and changes to a file's contents do not show here.
juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f :
         folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false,
                               "*", juce::File::FollowSymlinks::no))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}

bool isFifo(const juce::File& f)
{
    struct stat status;
    // lstat looks at the path itself, so a link to a pipe is not a pipe here, and a missing file
    // gives false.
    return ::lstat(f.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// 204800 KiB, in the unit of `Finished::peakKiB`.
constexpr long memoryLimitKiB = 200 * 1024;
} // namespace

// Broken input is an error that says what is wrong, never a render padded with silence, and is
// found before the file is read in: each case ends at once, in little memory, leaving nothing
// behind.
TEST(Renderer, RefusesDamagedInputSayingWhy)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto wav = [](auto change)
    {
        WavHeader h;
        change(h);
        return wavFile(h);
    };
    const struct
    {
        const char* name;
        juce::MemoryBlock contents;
        const char* says;
    } cases[] = {
        {"claims-4-GB.wav", wav([](WavHeader& h) { h.promisedBytes = 0xfffffff0, h.heldBytes = 352000; }),
         "is cut short: its header promises 4294967280 bytes of audio, the file holds 352000"},
        {"header-only.wav", wav([](WavHeader& h) { h.heldBytes = 0; }),
         "is cut short: its header promises 384000 bytes of audio, the file holds 0"},
        {"a-third.wav", wav([](WavHeader& h) { h.heldBytes = 128000; }),
         "is cut short: its header promises 384000 bytes of audio, the file holds 128000"},
        {"13-bit.wav", wav([](WavHeader& h) { h.tag = 1, h.bits = 13; }),
         "13-bit integer samples are not supported (8, 16, 24 or 32-bit integer, or 32-bit float)"},
        {"64-bit-float.wav", wav([](WavHeader& h) { h.bits = 64, h.promisedBytes = h.heldBytes = 768000; }),
         "64-bit float samples are not supported"},
        {"adpcm.wav", wav([](WavHeader& h) { h.tag = 2, h.bits = 4; }),
         "compressed WAV data (format 0x2) is not supported"},
        {"huge-format.wav", wav([](WavHeader& h) { h.formatChunkSize = 0x7ffffff0; }),
         "its header is damaged: the 'fmt ' chunk claims 2147483632 bytes"},
        {"cut.aiff", aiffFile(48000, 1000),
         "is cut short: its header promises 192008 bytes of audio, the file holds 4008"},
        {"text.wav", juce::MemoryBlock("not audio at all", 16), "not a WAV or AIFF file"},
        {"three-channels.wav",
         wav([](WavHeader& h) { h.channels = 3, h.promisedBytes = h.heldBytes = 48000 * 12; }),
         "unsupported channel count 3: mono or stereo only"},
        // The decoder reads on past the audio: what follows it may not change what it means.
        {"second-data.wav",
         wav([](WavHeader& h) { h.afterAudio = chunk("data", juce::MemoryBlock(1000, true)); }),
         "its header is damaged: a 'data' chunk follows the audio"},
        {"13-bit-format-after.wav",
         wav([](WavHeader& h) { h.afterAudio = chunk("fmt ", formatPayload(1, 13)); }),
         "its header is damaged: a 'fmt ' chunk follows the audio"},
        {"float-format-after-16-bit.wav",
         wav(
             [](WavHeader& h)
             {
                 h.tag = 1, h.bits = 16, h.promisedBytes = h.heldBytes = 192000;
                 h.afterAudio = chunk("fmt ", formatPayload(3, 32));
             }),
         "its header is damaged: a 'fmt ' chunk follows the audio"},
        {"two-formats.wav", wav([](WavHeader& h) { h.beforeAudio = chunk("fmt ", formatPayload(1, 16)); }),
         "its header is damaged: it has two 'fmt ' chunks"},
    };
    for (const auto& c : cases)
    {
        const auto input = folder.getFile().getChildFile(c.name);
        ASSERT_TRUE(input.replaceWithData(c.contents.getData(), c.contents.getSize()));
        const auto before = namesIn(folder.getFile());
        const auto result = runMeasured({host::rendererPath(), input.getFullPathName(),
                                         folder.getFile().getChildFile("out.wav").getFullPathName()},
                                        folder.getFile());
        EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << result.output;
        EXPECT_TRUE(result.output.contains("cannot read " + input.getFullPathName() + ": " + c.says))
            << result.output;
        EXPECT_LT(result.peakKiB, memoryLimitKiB) << c.name;
        EXPECT_EQ(namesIn(folder.getFile()), before) << c.name << ": nothing is left behind";
    }
}

// What the renderer will not write, and says why; a refused output is left exactly as it was, and
// a link is written through (the link stays a link).
TEST(Renderer, WritesOnlyWhereItShould)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto file = [&](const char* name) { return folder.getChildFile(name); };
    const auto input = file("in.wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    ASSERT_TRUE(input.createSymbolicLink(file("input-link.wav"), true));
    // A pipe without a reader can make whoever opens it for writing wait without end, so the
    // renderer has to recognise it before opening it.
    ASSERT_EQ(::mkfifo(file("pipe.wav").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE(file("pipe.wav").createSymbolicLink(file("pipe-link.wav"), true));
    // nowhere.wav is not created, so the link has no target. The name check after the cases would
    // also show a file created through it.
    ASSERT_TRUE(file("nowhere.wav").createSymbolicLink(file("dangling.wav"), true));
    ASSERT_TRUE(file("folder.wav").createDirectory());
    ASSERT_TRUE(file("earlier.wav").replaceWithText("an earlier render"));
    ASSERT_TRUE(file("earlier.wav").createSymbolicLink(file("earlier-link.wav"), true));
    WavHeader sixHours;
    // Six hours are 8294400000 bytes of audio, more than a 32-bit size can say, so this file needs
    // the RF64 header.
    sixHours.rf64 = true;
    sixHours.promisedBytes = 6LL * 3600 * 48000 * 2 * 4;
    ASSERT_TRUE(writeSparseWav(file("six-hours.wav"), sixHours));
    juce::MemoryBlock original;
    ASSERT_TRUE(input.loadFileAsData(original));

    // Exit code 2 goes with arguments wrong in themselves (an output name with another ending, a
    // value that is not a number), and 1 with files that cannot be used. The AIFF case has
    // 8294400000 / 8 = 1036800000 frames, which at 24-bit stereo would take over 6 GB.
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String says;
    } cases[] = {
        {{input.getFullPathName(), input.getFullPathName()}, 1, "in.wav: it is the input file"},
        {{input.getFullPathName(), file("input-link.wav").getFullPathName()}, 1, "it is the input file"},
        {{file("input-link.wav").getFullPathName(), input.getFullPathName()}, 1, "it is the input file"},
        {{input.getFullPathName(), file("pipe.wav").getFullPathName()},
         1,
         "pipe.wav: not a regular file (a device, pipe or socket)"},
        {{input.getFullPathName(), file("pipe-link.wav").getFullPathName()},
         1,
         "pipe-link.wav: not a regular file"},
        {{input.getFullPathName(), file("dangling.wav").getFullPathName()},
         1,
         "dangling.wav: it is a link to nothing"},
        {{input.getFullPathName(), file("folder.wav").getFullPathName()}, 1, "folder.wav: is a directory"},
        {{input.getFullPathName(), file("out.mp3").getFullPathName()},
         2,
         "the output's name must end in .wav"},
        {{folder.getFullPathName(), file("out.wav").getFullPathName()}, 1, "is a directory"},
        {{file("six-hours.wav").getFullPathName(), file("out.aiff").getFullPathName()},
         1,
         "out.aiff: 1036800000 frames are too long for an AIFF file (4 GB at most); write a .wav instead"},
        {{"--set", "Cutoff=0x10", input.getFullPathName(), file("out.wav").getFullPathName()},
         2,
         "not a number"},
        {{"--preset", "No_Such_Preset", input.getFullPathName(), file("out.wav").getFullPathName()},
         1,
         "no such file"},
    };
    const auto before = namesIn(folder);
    for (const auto& c : cases)
    {
        juce::StringArray command{host::rendererPath()};
        command.addArray(c.arguments);
        const auto result = runMeasured(command, folder);
        EXPECT_EQ(result.exitCode, c.exitCode) << command.joinIntoString(" ");
        EXPECT_TRUE(result.output.contains(c.says)) << result.output;
    }
    EXPECT_EQ(namesIn(folder), before);
    // The list of names cannot show an overwritten file, so the input's bytes are compared as
    // well: three cases name it as the output, directly or through a link.
    juce::MemoryBlock after;
    ASSERT_TRUE(input.loadFileAsData(after));
    EXPECT_TRUE(original == after) << "the input is left as it was";
    EXPECT_TRUE(isFifo(file("pipe.wav")));
    EXPECT_TRUE(file("pipe-link.wav").isSymbolicLink());

    ASSERT_EQ(
        run({host::rendererPath(), input.getFullPathName(), file("earlier-link.wav").getFullPathName()}), 0);
    EXPECT_TRUE(file("earlier-link.wav").isSymbolicLink());
    // earlier.wav held plain text before, so finding audio of the input's length in it shows that
    // the render went through the link to its target.
    EXPECT_EQ(readWav(file("earlier.wav")).getNumSamples(), readWav(input).getNumSamples());
}

// The output's name says its format: AIFF holds the WAV's samples to 24 bits.
TEST(Renderer, WritesAiffByItsName)
{
    const juce::TemporaryFile input(".wav"), wav(".wav"), aiff(".aiff");
    auto source = noise(2, 24000, 3);
    // Lowers the level to leave headroom: AIFF's integer samples cannot go beyond full scale as
    // the float WAV can, and clipping would make the two renders differ.
    source.applyGain(0.25f);
    ASSERT_TRUE(writeWav(input.getFile(), source, 48000.0));
    ASSERT_EQ(run({host::rendererPath(), input.getFile().getFullPathName(), wav.getFile().getFullPathName()}),
              0);
    ASSERT_EQ(
        run({host::rendererPath(), input.getFile().getFullPathName(), aiff.getFile().getFullPathName()}), 0);
    juce::AiffAudioFormat format;
    // The reader takes over the stream, hence release(). The `true` has the format delete the
    // stream if it cannot open it.
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(aiff.getFile().createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->bitsPerSample, 24u);
    EXPECT_EQ(reader->sampleRate, 48000.0);
    const auto expected = readWav(wav.getFile());
    ASSERT_EQ(reader->lengthInSamples, expected.getNumSamples());
    juce::AudioBuffer<float> actual(2, expected.getNumSamples());
    reader->read(&actual, 0, actual.getNumSamples(), 0, true, true);
    // One step of a 24-bit sample, 1 / 2^23, is the difference allowed. ASSERT ends the test at
    // the first bad sample instead of printing a failure for thousands of them.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_NEAR(actual.getSample(c, i), expected.getSample(c, i), 1.0f / (1 << 23)) << c << ", " << i;
}

// A long file streams through in the same small memory as a short one; on a terminal the render
// shows how far it has got, elsewhere it prints nothing.
TEST(Renderer, StreamsALongFileInLittleMemory)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto input = folder.getChildFile("ten-minutes.wav"), output = folder.getChildFile("out.wav");
    ASSERT_TRUE(writeSparseMinutes(input, 10)); // 230 MB, more than the limit: it cannot all be held
    const auto quiet =
        runMeasured({host::rendererPath(), input.getFullPathName(), output.getFullPathName()}, folder);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.output;
    EXPECT_LT(quiet.peakKiB, memoryLimitKiB);
    EXPECT_TRUE(quiet.output.isEmpty()) << quiet.output;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(output.createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 10 * 60 * 48000);
    reader.reset();

    // `script` gives the renderer a terminal.
    const auto onTerminal =
        runMeasured({"/usr/bin/script", "-qec",
                     host::rendererPath().quoted('\'') + " " + input.getFullPathName().quoted('\'') + " " +
                         output.getFullPathName().quoted('\''),
                     "/dev/null"},
                    folder);
    EXPECT_EQ(onTerminal.exitCode, 0);
    EXPECT_TRUE(onTerminal.output.contains("rendering 50 %")) << onTerminal.output;
    EXPECT_TRUE(onTerminal.output.contains("rendering 100 %")) << onTerminal.output;
    output.deleteFile();
}

// The renderer speaks the choices' names: it lists them with their numbers and takes either.
TEST(Renderer, TakesAChoiceByItsText)
{
    juce::ChildProcess list;
    ASSERT_TRUE(list.start(juce::StringArray{host::rendererPath(), "--list-parameters"}));
    const auto listing = list.readAllProcessOutput();
    EXPECT_TRUE(
        listing.contains("Filter_Type  0 .. 3  default 0  0 LOWPASS, 1 HIGHPASS, 2 BANDPASS, 3 NOTCH"))
        << listing;
    EXPECT_TRUE(listing.contains("LFO_1_Wave  0 .. 6  default 0  0 SINE, 1 SQUARE")) << listing;

    const juce::TemporaryFile input(".wav"), byNumber(".wav"), byText(".wav"), refused(".wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFile().getFullPathName()}), 0);
    // The three renders of this test's settings share everything but the filter setting. The
    // choices here are written in lower and mixed case, so an exit code of 0 also shows that case
    // does not matter.
    const auto render = [&](const juce::String& setting, const juce::File& out)
    {
        return run({host::rendererPath(), "--set", setting, "--set", "LFO_1_Wave=tri", "--set",
                    "LoFi_Routing=Ring", input.getFile().getFullPathName(), out.getFullPathName()});
    };
    // In the listing checked above 2 is BANDPASS, so both renders should use the same filter and
    // agree in every bit.
    ASSERT_EQ(render("Filter_Type=2", byNumber.getFile()), 0);
    ASSERT_EQ(render("Filter_Type=bandpass", byText.getFile()), 0);
    const auto a = readWav(byNumber.getFile()), b = readWav(byText.getFile());
    ASSERT_EQ(a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < a.getNumChannels(); ++c)
        EXPECT_EQ(std::memcmp(a.getReadPointer(c), b.getReadPointer(c),
                              sizeof(float) * static_cast<std::size_t>(a.getNumSamples())),
                  0);

    // Started directly because `run` would record the expected non-zero exit as a failure.
    juce::ChildProcess wrong;
    ASSERT_TRUE(wrong.start(juce::StringArray{host::rendererPath(), "--set", "Filter_Type=bandstop",
                                              input.getFile().getFullPathName(),
                                              refused.getFile().getFullPathName()}));
    const auto message = wrong.readAllProcessOutput();
    ASSERT_TRUE(wrong.waitForProcessToFinish(30000)); // the exit code is only known once it has
    EXPECT_EQ(wrong.getExitCode(), 2u);
    EXPECT_TRUE(message.contains("LOWPASS, HIGHPASS, BANDPASS, NOTCH")) << message;
}

// Rendering as if the song played: the second half of a file rendered from its own position sounds
// as it does when the whole file is rendered from the song's start (random LFOs included), and
// blocks of any length give the same samples. The
// file's sound starts a tenth of a second after the half, when every state and ramp of a fresh
// render has settled on silence; 375-sample blocks at 48 kHz and 120 BPM are 1/64 beat each, so
// both renders place the LFOs at exactly the same beats.
TEST(Renderer, RendersFromASongPositionAsWhenPlayedThrough)
{
    const int half = 48000, length = 2 * half;
    auto whole = noise(2, length, 21);
    whole.applyGain(0.4f);
    whole.clear(0, half + 4800);
    juce::AudioBuffer<float> second(2, half);
    for (int c = 0; c < 2; ++c)
        second.copyFrom(c, 0, whole, c, half, half);
    const juce::TemporaryFile wholeIn(".wav"), secondIn(".wav"), wholeOut(".wav"), secondOut(".wav"),
        freeOut(".wav");
    ASSERT_TRUE(writeWav(wholeIn.getFile(), whole, 48000.0));
    ASSERT_TRUE(writeWav(secondIn.getFile(), second, 48000.0));

    const auto render =
        [](const juce::File& in, const juce::File& out, const char* position, const char* block = "375")
    {
        juce::StringArray args{host::rendererPath(), "--bpm", "120", "--block", block};
        if (position != nullptr)
            args.addArray(juce::StringArray{"--song-position", position});
        for (const auto* setting : {"LFO_1_Wave=RND", "LFO_1_Sync=ON", "LFO_1_Synced_Rate=5", "LFO_2_Wave=6",
                                    "LFO_2_Rate=2.3", "Cutoff=700", "Resonance=60", "Cutoff_Mod_Source=3",
                                    "Cutoff_Mod_Depth=0.7", "Bits_Mod_Source=2", "Bits_Mod_Depth=0.6"})
            args.addArray(juce::StringArray{"--set", setting});
        args.addArray(juce::StringArray{in.getFullPathName(), out.getFullPathName()});
        return run(args);
    };
    ASSERT_EQ(render(wholeIn.getFile(), wholeOut.getFile(), "0"), 0);
    ASSERT_EQ(render(secondIn.getFile(), secondOut.getFile(), "2"), 0);
    const auto a = readWav(wholeOut.getFile()), b = readWav(secondOut.getFile());
    ASSERT_EQ(b.getNumSamples(), half);
    EXPECT_GT(b.getRMSLevel(0, 0, half), 0.01f);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(a.getReadPointer(c, half), b.getReadPointer(c), sizeof(float) * half), 0)
            << "channel " << c;

    // Whatever the block length, the same samples.
    for (const auto* block : {"1", "37", "256", "512", "4096"})
    {
        const juce::TemporaryFile out(".wav");
        ASSERT_EQ(render(wholeIn.getFile(), out.getFile(), "0", block), 0);
        const auto c = readWav(out.getFile());
        ASSERT_EQ(c.getNumSamples(), length);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(std::memcmp(a.getReadPointer(ch), c.getReadPointer(ch), sizeof(float) * length), 0)
                << "blocks of " << block << ", channel " << ch;
    }

    // Without a song position the LFOs run free from the file's start: the halves differ.
    ASSERT_EQ(render(secondIn.getFile(), freeOut.getFile(), nullptr), 0);
    EXPECT_NE(
        std::memcmp(readWav(freeOut.getFile()).getReadPointer(0), b.getReadPointer(0), sizeof(float) * half),
        0);
}

// "--preset Hollow_Ox": a plain name is one of the user's presets (the test's HOME holds the
// factory bank once a processor has started there), and gives what the preset's file gives.
TEST(Renderer, FindsAPresetByItsName)
{
    const juce::TemporaryFile folder;
    ASSERT_TRUE(folder.getFile().createDirectory());
    const auto input = folder.getFile().getChildFile("in.wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    const auto presets = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getChildFile("Tessa_Line/Presets/Lowmancer");
    ASSERT_TRUE(presets.createDirectory());
    const auto mine = presets.getChildFile("Mine_For_The_Renderer.lmp");
    // Copied under a name of its own, so that finding it by name shows that the user's folder was
    // searched. copyFileTo replaces an existing file, so a copy left by a test that stopped early
    // does no harm.
    ASSERT_TRUE(juce::File(LOWMANCER_SOURCE_DIR "/resources/presets/Telephone_Line.lmp").copyFileTo(mine));
    const auto byName = folder.getFile().getChildFile("name.wav"),
               byFile = folder.getFile().getChildFile("file.wav");
    ASSERT_EQ(run({host::rendererPath(), "--preset", "Mine_For_The_Renderer", input.getFullPathName(),
                   byName.getFullPathName()}),
              0);
    ASSERT_EQ(run({host::rendererPath(), "--preset", mine.getFullPathName(), input.getFullPathName(),
                   byFile.getFullPathName()}),
              0);
    juce::MemoryBlock a, b;
    ASSERT_TRUE(byName.loadFileAsData(a));
    ASSERT_TRUE(byFile.loadFileAsData(b));
    // Compares the complete files, headers included, not just the samples.
    EXPECT_TRUE(a == b);
    // The preset lies outside the temporary folder, in the user's preset folder, so it has to be
    // removed by hand.
    mine.deleteFile();
}

// Only regular files are read: a pipe would block for ever and standard input is no file.
TEST(Renderer, ReadsOnlyRegularFiles)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto pipe = folder.getChildFile("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.getFullPathName().toRawUTF8(), 0644), 0);
    for (const juce::String input :
         {pipe.getFullPathName(), juce::String("/dev/stdin"), juce::String("/dev/zero")})
    {
        const auto result = runMeasured(
            {host::rendererPath(), input, folder.getChildFile("out.wav").getFullPathName()}, folder);
        EXPECT_EQ(result.exitCode, 1) << input << "\n" << result.output;
        EXPECT_TRUE(result.output.contains("cannot read " + input + ": not a regular file")) << result.output;
        EXPECT_FALSE(folder.getChildFile("out.wav").exists());
    }

    // A home whose folder list (which the configuration folder is found from) and settings file are
    // pipes, or the list a link to a device that never ends: the renderer and the processor in it
    // neither wait nor grow.
    const auto home = folder.getChildFile("home");
    const auto config = home.getChildFile(".config");
    ASSERT_TRUE(config.getChildFile("Tessa_Line").createDirectory());
    ASSERT_EQ(
        ::mkfifo(config.getChildFile("Tessa_Line/Lowmancer.settings").getFullPathName().toRawUTF8(), 0644),
        0);
    const auto input = folder.getChildFile("in.wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    for (const bool device : {false, true})
    {
        const auto list = config.getChildFile("user-dirs.dirs");
        list.deleteFile();
        if (device)
            ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(list, true));
        else
            ASSERT_EQ(::mkfifo(list.getFullPathName().toRawUTF8(), 0644), 0);
        const auto result =
            runMeasured({"/usr/bin/env", "HOME=" + home.getFullPathName(), host::rendererPath(),
                         input.getFullPathName(), folder.getChildFile("out.wav").getFullPathName()},
                        folder);
        EXPECT_EQ(result.exitCode, 0) << result.output;
        EXPECT_LT(result.peakKiB, memoryLimitKiB);
        EXPECT_TRUE(config.getChildFile("Tessa_Line/Presets/Lowmancer/Hollow_Ox.lmp").existsAsFile())
            << "the presets folder is found where it always was";
    }
}

// A failed write is an error, never a short file reported as a success: a file-size limit stands
// for a full disk (the write fails the same way), at every point of the file, for both formats.
TEST(Renderer, AFullDiskIsAnError)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto input = folder.getChildFile("in.wav");
    auto source = noise(2, 44100, 9); // its render: 345 KiB as WAV, 259 KiB as AIFF
    ASSERT_TRUE(writeWav(input, source, 44100.0));
    for (const char* name : {"out.wav", "out.aiff"})
        for (const long limit : {1000L, 4000L, 200000L, 340000L, 352700L}) // the log is a file too
        {
            const auto output = folder.getChildFile(name);
            const auto before = namesIn(folder);
            // The shell ignores the signal the limit raises, as the renderer then inherits.
            const auto result = runMeasured(
                {"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=" + juce::String(limit) + " \"$@\"",
                 "sh", host::rendererPath(), input.getFullPathName(), output.getFullPathName()},
                folder);
            const bool fits = std::string(name) == "out.aiff" && limit > 270000;
            if (fits)
            {
                EXPECT_EQ(result.exitCode, 0) << name << " within " << limit << "\n" << result.output;
                output.deleteFile();
                continue;
            }
            EXPECT_EQ(result.exitCode, 1) << name << " within " << limit << "\n" << result.output;
            EXPECT_TRUE(result.output.contains("cannot write " + output.getFullPathName()) &&
                        result.output.contains("is the disk full?"))
                << result.output;
            EXPECT_EQ(namesIn(folder), before) << name << " within " << limit << ": nothing is left behind";
        }
}

// An input cut short while it is being rendered is an error, not a render padded with silence.
TEST(Renderer, AnInputCutShortDuringTheRenderIsAnError)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto input = folder.getChildFile("twenty-minutes.wav"), output = folder.getChildFile("out.wav");
    ASSERT_TRUE(writeSparseMinutes(input, 20));
    // One-sample blocks: slow enough that the cut comes long before the renderer gets there.
    const auto result = runMeasured(
        {host::rendererPath(), "--block", "1", input.getFullPathName(), output.getFullPathName()}, folder,
        [&](pid_t)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ::truncate(input.getFullPathName().toRawUTF8(), 50 * 1000 * 1000);
        });
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_TRUE(result.output.contains("it was cut short while being rendered")) << result.output;
    EXPECT_EQ(namesIn(folder), juce::StringArray{"twenty-minutes.wav"});
}

// Interrupted by the usual signals, the renderer removes its temporary file and ends by the signal.
TEST(Renderer, AnInterruptedRenderLeavesNothingBehind)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto input = folder.getChildFile("long.wav");
    ASSERT_TRUE(writeSparseMinutes(input, 10));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        const auto result = runMeasured({host::rendererPath(), "--block", "8", input.getFullPathName(),
                                         folder.getChildFile("out.wav").getFullPathName()},
                                        folder,
                                        [&](pid_t pid)
                                        {
                                            std::this_thread::sleep_for(std::chrono::milliseconds(700));
                                            ::kill(pid, signal);
                                        });
        EXPECT_EQ(result.signal, signal) << result.output;
        EXPECT_EQ(namesIn(folder), juce::StringArray{"long.wav"}) << "signal " << signal;
        EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, ".lowmancer-render-*").isEmpty());
    }
}

// Names up to the file system's limit (255 bytes) are written; a rate far below any real one
// renders, bounded; an empty HOME never makes the renderer write at the root.
TEST(Renderer, LongNamesLowRatesAndAnEmptyHome)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto input = folder.getChildFile("in.wav");
    auto source = noise(2, 4410, 5);
    ASSERT_TRUE(writeWav(input, source, 44100.0));
    for (const int length : {244, 250, 255})
    {
        const auto output = folder.getChildFile(juce::String::repeatedString("n", length - 4) + ".wav");
        const auto result =
            runMeasured({host::rendererPath(), input.getFullPathName(), output.getFullPathName()}, folder);
        EXPECT_EQ(result.exitCode, 0) << length << "\n" << result.output;
        EXPECT_TRUE(output.existsAsFile()) << length;
        output.deleteFile();
    }

    for (const int rate : {1, 44, 62, 100})
    {
        // Loud noise, the sound at its most driven.
        const int frames = 4000;
        WavHeader low;
        low.sampleRate = rate;
        low.promisedBytes = low.heldBytes = frames * 8;
        auto bytes = wavFile(low);
        auto* samples =
            reinterpret_cast<float*>(static_cast<char*>(bytes.getData()) + bytes.getSize()) - frames * 2;
        juce::Random random(static_cast<juce::int64>(rate));
        for (int i = 0; i < frames * 2; ++i)
            samples[i] = random.nextFloat() * 2.0f - 1.0f;
        const auto lowInput = folder.getChildFile("low.wav"), output = folder.getChildFile("low-out.wav");
        ASSERT_TRUE(lowInput.replaceWithData(bytes.getData(), bytes.getSize()));
        ASSERT_EQ(run({host::rendererPath(), "--set", "Drive=100", "--set", "Resonance=100", "--set",
                       "Filter_Type=1", "--set", "Cutoff=18000", lowInput.getFullPathName(),
                       output.getFullPathName()}),
                  0)
            << rate;
        const auto rendered = readWav(output);
        ASSERT_EQ(rendered.getNumSamples(), frames);
        for (int c = 0; c < 2; ++c)
            EXPECT_LT(rendered.findMinMax(c, 0, frames).getLength(), 20.0f) << rate << " Hz";
    }

    // Without HOME the account's home folder is the user's: the renderer's processor may create
    // the presets folder there, as any instance does on a first start; the test takes it away again.
    const auto* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const auto accountFolder = juce::File(account->pw_dir).getChildFile(".config/Tessa_Line");
    const bool accountFolderBefore = accountFolder.exists();
    const bool rootConfigBefore = juce::File("/.config").exists();
    const auto command = "HOME= " + host::rendererPath().quoted() + " " + input.getFullPathName().quoted() +
                         " " + folder.getChildFile("home.wav").getFullPathName().quoted();
    EXPECT_EQ(run({"/bin/sh", "-c", command}), 0);
    EXPECT_EQ(juce::File("/.config").exists(), rootConfigBefore) << "nothing written at the root";
    if (!accountFolderBefore)
        accountFolder.deleteRecursively();
}

// A preset value that is not a number is named on stderr and keeps its default; the render goes on.
TEST(Renderer, NamesPresetValuesThatAreNotNumbers)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto input = folder.getChildFile("in.wav"), preset = folder.getChildFile("odd.lmp");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    ASSERT_TRUE(preset.replaceWithText("<Lowmancer><PARAM id=\"Cutoff\" value=\"2,5e3\"/>"
                                       "<PARAM id=\"Bits\" value=\"6.0\"/></Lowmancer>"));
    const auto result =
        runMeasured({host::rendererPath(), "--preset", preset.getFullPathName(), input.getFullPathName(),
                     folder.getChildFile("out.wav").getFullPathName()},
                    folder);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(result.output.contains("values that are not numbers keep their defaults: Cutoff"))
        << result.output;
}

// --set reads values as the window's typed entry does, besides plain numbers: the same render.
TEST(Renderer, SetTakesValuesAsTheyAreWritten)
{
    const juce::TemporaryFile temporary;
    const auto folder = temporary.getFile();
    ASSERT_TRUE(folder.createDirectory());
    const auto input = folder.getChildFile("in.wav");
    ASSERT_EQ(run({host::rendererPath(), "--write-demo-signal", input.getFullPathName()}), 0);
    const auto render = [&](const juce::StringArray& settings, const char* name)
    {
        juce::StringArray command{host::rendererPath()};
        for (const auto& s : settings)
            command.addArray(juce::StringArray{"--set", s});
        command.addArray(
            juce::StringArray{input.getFullPathName(), folder.getChildFile(name).getFullPathName()});
        EXPECT_EQ(run(command), 0);
        juce::MemoryBlock bytes;
        folder.getChildFile(name).loadFileAsData(bytes);
        return bytes;
    };
    const auto plain = render({"Cutoff=2500", "Amplitude=-6", "LFO_1_Sync=1", "LFO_1_Synced_Rate=9",
                               "Cutoff_Mod_Source=1", "Cutoff_Mod_Depth=0.5"},
                              "plain.wav");
    const auto written = render({"Cutoff=2.5k", "Amplitude=-6 dB", "LFO_1_Sync=ON", "LFO_1_Synced_Rate=1/8",
                                 "Cutoff_Mod_Source=LFO 1", "Cutoff_Mod_Depth=50 %"},
                                "written.wav");
    ASSERT_GT(plain.getSize(), 1000u);
    EXPECT_TRUE(plain == written);
}
