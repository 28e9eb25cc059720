/*
 * Gets arguments in and text out with Unicode names intact. On Windows it parses the UTF-16
 * command line again and sends text straight to the console if the stream has one; otherwise UTF-8
 * goes through the C stream. There, isConsole and print share one test, so they agree on what a
 * console is.
 */
#include "Console.h"

#if JUCE_WINDOWS
#include "state/WindowsApi.h"
// (after windows.h, which it needs)
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cwchar>

namespace render::console
{
namespace
{
std::FILE* streamOf(Stream stream)
{
    return stream == Stream::output ? stdout : stderr;
}

#if JUCE_WINDOWS
HANDLE consoleOf(Stream stream)
{
    const auto handle = ::GetStdHandle(stream == Stream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, so a redirected stream yields null here.
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode) != 0
               ? handle
               : nullptr;
}
#endif
} // namespace

juce::StringArray arguments(int argc, char** argv)
{
    juce::StringArray args;
#if JUCE_WINDOWS
    // The C runtime's argv went through the ANSI code page: a name it cannot hold arrives as "?".
    int count = 0;
    if (auto** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            args.add(juce::String(wide[i]));
        ::LocalFree(wide);
        return args;
    }
#endif
    // Windows gets here only when the command line could not be split.
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    return args;
}

bool isConsole(Stream stream)
{
#if JUCE_WINDOWS
    return consoleOf(stream) != nullptr;
#else
    return ::isatty(stream == Stream::output ? STDOUT_FILENO : STDERR_FILENO) != 0;
#endif
}

void print(Stream stream, const juce::String& text)
{
    auto* file = streamOf(stream);
#if JUCE_WINDOWS
    if (const auto console = consoleOf(stream))
    {
        std::fflush(file); // whatever went through the C stream comes first
        const wchar_t* next = text.toWideCharPointer();
        auto left = static_cast<DWORD>(std::wcslen(next)); // UTF-16 units, not characters
        while (left > 0)
        {
            DWORD written = 0;
            if (::WriteConsoleW(console, next, left, &written, nullptr) == 0 || written == 0)
                break;
            // One call may take only part of the text: with 10 units left and 4 written, the next
            // pass sends the remaining 6.
            next += written;
            left -= written;
        }
        return;
    }
#endif
    std::fputs(text.toRawUTF8(), file);
    std::fflush(file);
}

} // namespace render::console
