#pragma once

#include <juce_core/juce_core.h>

// What lowmancer-render reads from its command line and writes to its console, with every name as
// the system spells it. On Windows a program's narrow arguments and output are in the ANSI code
// page, which holds few of the names a user's files have ("Zoë" on a Japanese system, "音楽家" on
// a Western one, emoji nowhere); the renderer reads the UTF-16 command line instead and writes to
// a console in UTF-16. Elsewhere arguments and output are UTF-8.

namespace render::console
{

// The arguments after the program's own name.
juce::StringArray arguments(int argc, char** argv);

enum class Stream
{
    output,
    error
};

// Whether `stream` is a console (a terminal) rather than a file or a pipe.
bool isConsole(Stream stream);

// Writes `text` to the stream: to a Windows console as UTF-16, which it shows in any language;
// to a file or a pipe as UTF-8, which holds every name (the ANSI code page cannot) and is what
// the Linux build writes and what tools reading a log expect.
void print(Stream stream, const juce::String& text);

} // namespace render::console
