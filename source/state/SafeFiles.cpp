#include "state/SafeFiles.h"

#include <sys/stat.h>

namespace lowmancer
{

namespace
{
bool statOf(const juce::File& file, struct stat& info)
{
    return file != juce::File() && ::stat(file.getFullPathName().toRawUTF8(), &info) == 0;
}
} // namespace

bool isRegularFile(const juce::File& file)
{
    struct stat info;
    return statOf(file, info) && S_ISREG(info.st_mode);
}

bool readRegularFile(const juce::File& source, std::size_t maximumBytes, juce::MemoryBlock& bytes)
{
    struct stat info;
    if (!statOf(source, info) || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > maximumBytes)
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
