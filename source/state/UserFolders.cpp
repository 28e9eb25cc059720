/*
 * Takes both folders from the system on Windows; elsewhere the home comes from the environment or
 * the account entry, and the configuration folder is derived from it. An invalid File stands for
 * "not found" throughout, and userConfigFolder passes it on.
 */
#include "state/UserFolders.h"

#include "state/SafeFiles.h"

#if !JUCE_WINDOWS
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>

namespace lowmancer
{

#if JUCE_WINDOWS

// Windows names both folders itself (the profile and the roaming application data); the
// environment is not asked.
juce::File userHomeFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory);
}

juce::File userConfigFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
}

#else

namespace
{
juce::File absoluteFolder(const char* path)
{
    // Null, empty and relative paths all give the invalid File; an empty string fails on its
    // terminating zero.
    return path != nullptr && path[0] == '/' ? juce::File(juce::String::fromUTF8(path)) : juce::File();
}
} // namespace

juce::File userHomeFolder()
{
    if (auto home = absoluteFolder(std::getenv("HOME")); home != juce::File())
        return home;
    // The account record is in static storage that a later call may overwrite, so its path is
    // copied into a File at once.
    if (const auto* account = ::getpwuid(::getuid()))
        return absoluteFolder(account->pw_dir);
    return {};
}

juce::File userConfigFolder()
{
    const auto home = userHomeFolder();
    if (home == juce::File())
        return {};
    const auto standard = home.getChildFile(".config");

    // The user's folder list: a few hundred bytes; anything else is not one.
    juce::MemoryBlock bytes;
    if (!readRegularFile(standard.getChildFile("user-dirs.dirs"), 64 * 1024, bytes))
        return standard;
    juce::StringArray lines;
    lines.addLines(bytes.toString());
    for (const auto& line : lines)
    {
        const auto trimmed = line.trimStart();
        if (!trimmed.startsWith("XDG_CONFIG_HOME"))
            continue;
        // With home /home/u, the line XDG_CONFIG_HOME="$HOME/cfg" gives /home/u/cfg.
        const auto named = trimmed.replace("$HOME", home.getFullPathName())
                               .fromFirstOccurrenceOf("=", false, false)
                               .trim()
                               .unquoted();
        // A relative path or missing folder does not end the search; a later line may still match.
        if (juce::File::isAbsolutePath(named) && juce::File(named).isDirectory())
            return juce::File(named);
    }
    return standard;
}

#endif

} // namespace lowmancer
