/*
 * Writes audio to a temporary file and puts it in the target's place only at the end. The static
 * checks come first, then the constructor, a successful open(), the write() calls and commit();
 * write() and commit() use what open() set up without testing for it. An object destroyed before
 * commit() takes its temporary file with it. Failures come back as Results with a message for the
 * user.
 */
#include "OutputFile.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace render
{
namespace
{
// The extensions are compared without regard to case, so "OUT.AIFF" counts too.
bool isAiff(const juce::File& f)
{
    return f.hasFileExtension("aif;aiff");
}

// The file a path finally names, through every link; empty where a link leads nowhere.
juce::File followLinks(const juce::File& f)
{
    struct stat status;
    // lstat looks at the link itself, where stat would look through it. A path that does not exist
    // yet comes back unchanged, as a new file.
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
    // stat works on the resolved path, so the type tests below judge the file that would be
    // replaced.
    if (::stat(resolved.getFullPathName().toRawUTF8(), &status) != 0)
        return juce::Result::ok(); // a new file
    if (S_ISDIR(status.st_mode))
        return juce::Result::fail("cannot write " + pathOf(output) + ": is a directory");
    if (!S_ISREG(status.st_mode))
        return juce::Result::fail(
            "cannot write " + pathOf(output) +
            ": not a regular file (a device, pipe or socket); renders go to files only");
    struct stat inputStatus;
    // Device and inode identify a file whatever it is called, so a hard link to the input is
    // caught as well. An empty input skips the comparison.
    if (input != juce::File() && ::stat(input.getFullPathName().toRawUTF8(), &inputStatus) == 0 &&
        inputStatus.st_dev == status.st_dev && inputStatus.st_ino == status.st_ino)
        return juce::Result::fail("cannot write " + pathOf(output) + ": it is the input file");
    return juce::Result::ok();
}

// The name as given picks the format and appears in most messages; the resolved target is what
// gets replaced, which leaves a link in place.
OutputFile::OutputFile(const juce::File& checkedOutput)
    : named(checkedOutput)
    , target(followLinks(checkedOutput))
{
}

OutputFile::~OutputFile()
{
    writer.reset(); // closes the temporary file before it is deleted
}

juce::Result OutputFile::open(double sampleRate, int channels, juce::int64 frames)
{
    // AIFF's sizes are 32-bit: past 4 GB the file could not say how long it is.
    constexpr juce::int64 aiffLimit = 0xffffffffLL - 1024;
    // A 24-bit sample takes 3 bytes, so stereo fits up to 4294966271 / 6 = 715827711 frames, about
    // four and a half hours at 44.1 kHz.
    if (isAiff(named) && frames * channels * 3 > aiffLimit)
        return juce::Result::fail(
            "cannot write " + pathOf(named) + ": " + juce::String(frames) +
            " frames are too long for an AIFF file (4 GB at most); write a .wav instead");

    temporary = std::make_unique<juce::TemporaryFile>(target);
    auto stream = std::make_unique<juce::FileOutputStream>(temporary->getFile());
    if (stream->failedToOpen())
        return juce::Result::fail("cannot write " + pathOf(named) + ": " +
                                  stream->getStatus().getErrorMessage());
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::AudioFormat& format = isAiff(named) ? static_cast<juce::AudioFormat&>(aiff) : wav;
    // The writer takes over the stream only if it is created. Until the release below, the
    // unique_ptr still owns the stream and closes it on the failure path.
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
        return juce::Result::ok();
    return juce::Result::fail("cannot write " + pathOf(named) + " (is the disk full?)");
}

juce::Result OutputFile::commit()
{
    // This has to come before the rename, or an unfinished file would be moved into place. No
    // write() may follow, as the writer is gone.
    writer.reset(); // completes the header
    if (!temporary->overwriteTargetFileWithTemporary())
        return juce::Result::fail("cannot replace " + pathOf(target));
    return juce::Result::ok();
}
} // namespace render
