#include "state/SafeFiles.h"

#include <sys/stat.h>

#if JUCE_WINDOWS
#include "state/WindowsApi.h"
#endif

#include <cstdio>
#include <optional>

namespace lowmancer
{

namespace
{
// The size of a regular file (through links), or nothing for anything else: a folder, a pipe, a
// device, a socket, or nothing at all.
std::optional<std::int64_t> regularFileSize(const juce::File& file)
{
    if (file == juce::File())
        return std::nullopt;
#if JUCE_WINDOWS
    struct _stat64 info;
    if (_wstat64(file.getFullPathName().toWideCharPointer(), &info) != 0 ||
        (info.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
#else
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
#endif
    return static_cast<std::int64_t>(info.st_size);
}
} // namespace

bool isRegularFile(const juce::File& file)
{
    return regularFileSize(file).has_value();
}

bool readRegularFile(const juce::File& source, std::size_t maximumBytes, juce::MemoryBlock& bytes)
{
    const auto size = regularFileSize(source);
    if (!size.has_value() || *size < 0 || static_cast<std::uint64_t>(*size) > maximumBytes)
        return false;
    juce::FileInputStream in(source);
    if (!in.openedOk())
        return false;
    // The file may have been replaced since it was looked at: never read past the limit.
    bytes.reset();
    in.readIntoMemoryBlock(bytes, static_cast<juce::pointer_sized_int>(maximumBytes + 1));
    return bytes.getSize() <= maximumBytes;
}

bool writeFileSafely(const juce::File& target, const void* data, std::size_t size)
{
    // The file stream does not report a short write, so the size is checked as well.
    const juce::TemporaryFile temporary(target);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        const bool written = out.write(data, size);
        out.flush();
        if (!written || out.getStatus().failed())
            return false;
    }
    return temporary.getFile().getSize() == static_cast<juce::int64>(size) &&
           temporary.overwriteTargetFileWithTemporary();
}

bool renameWithoutReplacing(const juce::File& from, const juce::File& to)
{
    if (from == juce::File() || to == juce::File())
        return false;
#if JUCE_WINDOWS
    // No MOVEFILE_REPLACE_EXISTING (a name that exists stays) and no MOVEFILE_COPY_ALLOWED (a copy
    // across volumes would be seen half done).
    return ::MoveFileExW(from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                         0) != 0;
#else
    // POSIX replaces only an empty folder, and never puts a folder in a file's place.
    return std::rename(from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
#endif
}

bool createFolders(const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    const auto parent = folder.getParentDirectory();
    if (parent == folder || !createFolders(parent))
        return false;
    folder.createDirectory();
    return folder.isDirectory();
}

} // namespace lowmancer
