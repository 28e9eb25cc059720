#include "OutputFile.h"

#include "InputCheck.h"
#include "LongPaths.h"

#if JUCE_WINDOWS
#include "state/WindowsApi.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace render
{
namespace
{
// The extensions are compared without regard to case, so "OUT.AIFF" counts too.
bool isAiff(const juce::File& f)
{
    return f.hasFileExtension("aif;aiff");
}

juce::String pathOf(const juce::File& f)
{
    return shownPath(f);
}

enum class Kind
{
    missing,
    folder,
    regular,
    other // a device, pipe or socket
};

#if JUCE_WINDOWS
// The file a path finally names, through every link; empty where a link leads nowhere.
juce::File followLinks(const juce::File& f)
{
    if (!f.isSymbolicLink())
        return f;
    // The framework gives the target without the "\\?\" prefix a long path needs.
    const auto target = forSystem(f.getLinkedTarget());
    return target.exists() ? target : juce::File();
}

Kind kindOf(const juce::File& f)
{
    const auto attributes = ::GetFileAttributesW(f.getFullPathName().toWideCharPointer());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return Kind::missing;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return Kind::folder;
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? Kind::other : Kind::regular;
}

// Two names of one file (a hard link, another case, a short 8.3 name): the volume and the index.
bool sameFile(const juce::File& a, const juce::File& b)
{
    const auto identify = [](const juce::File& f, BY_HANDLE_FILE_INFORMATION& info)
    {
        const auto handle = ::CreateFileW(f.getFullPathName().toWideCharPointer(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
        ::CloseHandle(handle);
        return known;
    };
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return identify(a, first) && identify(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

// The temporary file being written, for the signal handler to remove: a fixed buffer, since a
// handler may not allocate.
wchar_t partialPath[MAX_PATH * 128] = {};

void removePartialFile()
{
    ::DeleteFileW(partialPath);
}

bool keepPartialPath(const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto length = path.toUTF16().sizeInBytes() / sizeof(wchar_t);
    if (length > sizeof(partialPath) / sizeof(partialPath[0]))
        return false;
    std::memcpy(partialPath, path.toWideCharPointer(), length * sizeof(wchar_t));
    return true;
}
#else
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

Kind kindOf(const juce::File& f)
{
    struct stat status;
    if (::stat(f.getFullPathName().toRawUTF8(), &status) != 0)
        return Kind::missing;
    if (S_ISDIR(status.st_mode))
        return Kind::folder;
    return S_ISREG(status.st_mode) ? Kind::regular : Kind::other;
}

bool sameFile(const juce::File& a, const juce::File& b)
{
    struct stat first, second;
    return ::stat(a.getFullPathName().toRawUTF8(), &first) == 0 &&
           ::stat(b.getFullPathName().toRawUTF8(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

char partialPath[PATH_MAX + 1] = {};

void removePartialFile()
{
    ::unlink(partialPath);
}

bool keepPartialPath(const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    if (path.size() > PATH_MAX)
        return false;
    std::memcpy(partialPath, path.c_str(), path.size() + 1);
    return true;
}
#endif

volatile std::sig_atomic_t partialExists = 0;

extern "C" void removePartialAndStop(int signalNumber)
{
    if (partialExists != 0)
        removePartialFile();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void rememberPartial(const juce::File& file)
{
    partialExists = 0;
    if (!keepPartialPath(file))
        return;
    static const bool installed = []
    {
        for (const int s : {SIGINT, SIGTERM})
            std::signal(s, removePartialAndStop);
#ifdef SIGHUP
        std::signal(SIGHUP, removePartialAndStop);
#endif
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
    switch (kindOf(resolved))
    {
    case Kind::missing:
        return juce::Result::ok(); // a new file
    case Kind::folder:
        return juce::Result::fail("cannot write " + pathOf(output) + ": is a directory");
    case Kind::other:
        return juce::Result::fail(
            "cannot write " + pathOf(output) +
            ": not a regular file (a device, pipe or socket); renders go to files only");
    case Kind::regular:
        break;
    }
    if (input != juce::File() && sameFile(input, resolved))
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
