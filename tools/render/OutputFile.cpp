#include "OutputFile.h"

#include "InputCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace render
{
namespace
{
bool isAiff(const juce::File& f)
{
    return f.hasFileExtension("aif;aiff");
}

// The file a path finally names, through every link; empty where a link leads nowhere.
juce::File followLinks(const juce::File& f)
{
    struct stat status;
    if (::lstat(f.getFullPathName().toRawUTF8(), &status) != 0 || !S_ISLNK(status.st_mode))
        return f;
    char resolved[PATH_MAX];
    if (::realpath(f.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};
    return juce::File(juce::String::fromUTF8(resolved));
}

juce::String pathOf(const juce::File& f)
{
    return f.getFullPathName();
}

// The temporary file being written, for the signal handler to remove: a fixed buffer, since a
// handler may not allocate.
char partialPath[PATH_MAX + 1] = {};
volatile std::sig_atomic_t partialExists = 0;

extern "C" void removePartialAndStop(int signalNumber)
{
    if (partialExists != 0)
        ::unlink(partialPath);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void rememberPartial(const juce::File& file)
{
    partialExists = 0;
    const auto path = file.getFullPathName().toStdString();
    if (path.size() > PATH_MAX)
        return;
    std::memcpy(partialPath, path.c_str(), path.size() + 1);
    static const bool installed = []
    {
        for (const int s : {SIGINT, SIGTERM, SIGHUP})
            std::signal(s, removePartialAndStop);
        return true;
    }();
    (void)installed;
    partialExists = 1;
}

void forgetPartial()
{
    partialExists = 0;
}
} // namespace

juce::Result OutputFile::checkName(const juce::File& output)
{
    if (output.hasFileExtension("wav") || isAiff(output))
        return juce::Result::ok();
    return juce::Result::fail(
        "cannot write " + pathOf(output) +
        ": the output's name must end in .wav (32-bit float WAV) or .aif/.aiff (24-bit AIFF)");
}

juce::Result OutputFile::checkTarget(const juce::File& output, const juce::File& input)
{
    const auto resolved = followLinks(output);
    if (resolved == juce::File())
        return juce::Result::fail("cannot write " + pathOf(output) + ": it is a link to nothing");
    struct stat status;
    if (::stat(resolved.getFullPathName().toRawUTF8(), &status) != 0)
        return juce::Result::ok(); // a new file
    if (S_ISDIR(status.st_mode))
        return juce::Result::fail("cannot write " + pathOf(output) + ": is a directory");
    if (!S_ISREG(status.st_mode))
        return juce::Result::fail(
            "cannot write " + pathOf(output) +
            ": not a regular file (a device, pipe or socket); renders go to files only");
    struct stat inputStatus;
    if (input != juce::File() && ::stat(input.getFullPathName().toRawUTF8(), &inputStatus) == 0 &&
        inputStatus.st_dev == status.st_dev && inputStatus.st_ino == status.st_ino)
        return juce::Result::fail("cannot write " + pathOf(output) + ": it is the input file");
    return juce::Result::ok();
}

OutputFile::OutputFile(const juce::File& checkedOutput)
    : named(checkedOutput)
    , target(followLinks(checkedOutput))
{
}

OutputFile::~OutputFile()
{
    writer.reset(); // closes the temporary file before it is deleted
    if (partial != juce::File())
    {
        forgetPartial();
        partial.deleteFile();
    }
}

juce::Result OutputFile::open(double sampleRate, int channels, juce::int64 frames)
{
    // AIFF's sizes are 32-bit: past 4 GB the file could not say how long it is.
    constexpr juce::int64 aiffLimit = 0xffffffffLL - 1024;
    if (isAiff(named) && frames * channels * 3 > aiffLimit)
        return juce::Result::fail(
            "cannot write " + pathOf(named) + ": " + juce::String(frames) +
            " frames are too long for an AIFF file (4 GB at most); write a .wav instead");

    // A short name of its own, so that any name that fits the file system fits its temporary too.
    partial = target.getSiblingFile(".lowmancer-render-" +
                                    juce::String::toHexString(juce::Random().nextInt64()) + ".part");
    rememberPartial(partial);
    auto stream = std::make_unique<juce::FileOutputStream>(partial);
    if (stream->failedToOpen())
        return juce::Result::fail("cannot write " + pathOf(named) + ": " +
                                  stream->getStatus().getErrorMessage());
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::AudioFormat& format = isAiff(named) ? static_cast<juce::AudioFormat&>(aiff) : wav;
    writer.reset(format.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(channels),
                                        isAiff(named) ? 24 : 32, {}, 0));
    if (writer == nullptr)
        return juce::Result::fail("cannot write a " + format.getFormatName() + " at " +
                                  juce::String(sampleRate) + " Hz");
    stream.release(); // the writer owns it now
    return juce::Result::ok();
}

juce::Result OutputFile::write(const juce::AudioBuffer<float>& audio, int numSamples)
{
    if (writer->writeFromAudioSampleBuffer(audio, 0, numSamples))
    {
        framesWritten += numSamples;
        return juce::Result::ok();
    }
    return juce::Result::fail("cannot write " + pathOf(named) + " (is the disk full?)");
}

juce::Result OutputFile::commit()
{
    writer.reset(); // completes the header; the stream says nothing of a last write that failed

    // So the finished file is read back: its header whole, every frame there.
    const auto incomplete = [this](const juce::String& why)
    { return juce::Result::fail("cannot write " + pathOf(named) + ": " + why + " (is the disk full?)"); };
    const auto check = checkInputFile(partial);
    if (check.failed())
        return incomplete("the written file " + check.getErrorMessage());
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // By its contents: the temporary name has no audio extension.
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(partial.createInputStream()));
    if (reader == nullptr || reader->lengthInSamples != framesWritten)
        return incomplete("the written file does not hold every frame");
    reader.reset();

    // One rename: the target is the old file or the new one, never neither.
    const bool replaced = partial.replaceFileIn(target);
    forgetPartial();
    if (!replaced)
    {
        partial.deleteFile();
        partial = juce::File();
        return juce::Result::fail("cannot replace " + pathOf(target));
    }
    partial = juce::File();
    return juce::Result::ok();
}
} // namespace render
