#pragma once

// The Windows builds under Wine, from the Linux side: the run's own Wine prefix, Windows programs
// run to their end, and the Windows test host spoken to line by line.

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace wine
{

// One Windows sub-build (build/windows-x64 or build/windows-x86) and the files it makes.
struct Build
{
    juce::File folder;
    bool is64Bit;

    juce::File vst2() const { return folder.getChildFile("Lowmancer_artefacts/Release/VST/Lowmancer.dll"); }
    juce::File vst3Bundle() const
    {
        return folder.getChildFile("Lowmancer_artefacts/Release/VST3/Lowmancer.vst3");
    }
    juce::File vst3() const { return vst3Bundle().getChildFile("Contents/x86_64-win/Lowmancer.vst3"); }
    juce::File standalone() const
    {
        return folder.getChildFile("Lowmancer_artefacts/Release/Standalone/Lowmancer.exe");
    }
    juce::File renderer() const { return folder.getChildFile("tools/lowmancer-render.exe"); }
    juce::File host() const
    {
        return folder.getChildFile(
            "tests/windows/lowmancer_windows_host_artefacts/Release/lowmancer_windows_host.exe");
    }
};

Build x64();
Build x86();

// The run's Wine prefix, build/windows-prefix, made anew by the first call in a test process
// (the environment then names it for every Windows program the process starts).
juce::File prefix();

// Windows accounts: Wine names the profile (C:\users\NAME, and %APPDATA% in it) after the Unix
// user (USER) of each program it starts, and makes its folders at the account's first start. An
// empty name is the prefix's own account, the one the prefix was made with. This is the account's
// roaming application-data folder (%APPDATA%), on the Linux side.
juce::File appData(const juce::String& account = {});

// A Linux path as Windows programs under Wine name it (Wine's drive Z: is the root).
juce::String windowsPath(const juce::File& file);

struct Outcome
{
    int exitCode = -1;
    juce::String output;
};

// The command that starts the Windows program `command` in `account`, for a caller that runs it
// itself (a program of another account still running is waited for first).
juce::StringArray wineCommand(const juce::StringArray& command, const juce::String& account = {});

// Runs a Windows program to its end, at most `timeoutMs`, in `account`; its output goes to a file.
Outcome run(const juce::StringArray& command, int timeoutMs = 180000, const juce::String& account = {});

// The same on a terminal (a pseudo-terminal of its own), where Wine gives the program a console:
// the output is what the terminal received.
Outcome runOnConsole(const juce::StringArray& command, const juce::String& account = {});

// Waits until every Windows program of the prefix has ended.
void waitForPrograms();

// Ends every Windows program of the prefix at once.
void stopPrograms();

// A Windows program spoken to a line at a time on its standard input, answering a line each.
class Session
{
public:
    explicit Session(const juce::File& program, const juce::String& account = {});
    ~Session();

    // Sends one command and returns the program's answer ("" when none came within a minute).
    juce::String send(const juce::String& line);

    bool isRunning() const { return child > 0; }

private:
    pid_t child = -1;
    int toChild = -1, fromChild = -1;
    juce::String pending;
};

} // namespace wine
