#include "LongPaths.h"

namespace render
{
namespace
{
const juce::String prefix("\\\\?\\");
const juce::String sharePrefix("\\\\?\\UNC\\");
} // namespace

juce::File forSystem(const juce::File& file)
{
#if JUCE_WINDOWS
    // From 200 UTF-16 units on: the temporary file beside an output has a name of 39 characters,
    // and a folder's path ends at 248.
    const auto path = file.getFullPathName();
    const auto units = path.toUTF16().sizeInBytes() / sizeof(juce::CharPointer_UTF16::CharType) - 1;
    if (units < 200 || path.startsWith(prefix))
        return file;
    if (path.length() > 2 && path[1] == ':' && path[2] == '\\')
        return juce::File(prefix + path);
    if (path.startsWith("\\\\"))
        return juce::File(sharePrefix + path.substring(2));
#endif
    return file;
}

juce::String shownPath(const juce::File& file)
{
    const auto path = file.getFullPathName();
#if JUCE_WINDOWS
    if (path.startsWith(sharePrefix))
        return "\\\\" + path.substring(sharePrefix.length());
    if (path.startsWith(prefix))
        return path.substring(prefix.length());
#endif
    return path;
}

} // namespace render
