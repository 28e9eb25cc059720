#include "Wine.h"

#include "../support/Spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace wine
{

namespace
{
// Wine's first program after a pause starts the prefix's services, which inherit its standard
// output: a pipe would never reach its end. The output goes to a file instead.
Outcome runToEnd(const juce::StringArray& command, int timeoutMs)
{
    Outcome outcome;
    const juce::TemporaryFile output(".log");
    const pid_t pid = testing_support::spawnWithOutputIn(command, output.getFile());
    if (pid < 0)
        return outcome;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0)
    {
        if (juce::Time::getMillisecondCounter() >= end)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            outcome.output =
                output.getFile().loadFileAsString() + "\n(stopped after " + juce::String(timeoutMs) + " ms)";
            return outcome;
        }
        ::usleep(20000);
    }
    outcome.output = output.getFile().loadFileAsString();
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Wine reads file names, arguments and the environment in the Unix locale's character set: that
// is UTF-8 for every program of the run, whatever the locale says of numbers or language.
void useUtf8Characters()
{
    const auto isUtf8 = [](const char* name)
    {
        const auto text = juce::String(name).toLowerCase();
        return text.contains("utf-8") || text.contains("utf8");
    };
    for (const auto* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const auto* value = std::getenv(variable); value != nullptr && value[0] != 0)
        {
            if (!isUtf8(value))
                ::setenv(juce::String(variable) == "LC_ALL" ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
            return;
        }
    ::setenv("LC_CTYPE", "C.UTF-8", 1);
}

// The prefix's own account, as Wine named its profile folder when it made the prefix.
juce::String& ownAccount()
{
    static juce::String name;
    return name;
}

// The account of the Wine session that may still be running (empty when none is). Wine takes the
// account from the program that starts a session (the prefix's server and its services) and keeps
// it for every program until the session ends, whatever their USER says.
juce::String& sessionAccount()
{
    static juce::String name;
    return name;
}

// `command` run as a program of `account` (the environment names the user; no other change),
// once a session of another account has ended (a program still running in it is waited for).
juce::StringArray inAccount(const juce::StringArray& command, const juce::String& account)
{
    const auto name = account.isNotEmpty() ? account : ownAccount();
    if (sessionAccount().isNotEmpty() && sessionAccount() != name)
        runToEnd({"wineserver", "--wait"}, 300000);
    sessionAccount() = name;
    if (account.isEmpty())
        return command;
    juce::StringArray full{"env", "USER=" + account, "LOGNAME=" + account};
    full.addArray(command);
    return full;
}
} // namespace

Build x64()
{
    return {juce::File(LOWMANCER_BINARY_DIR).getChildFile("windows-x64"), true};
}

Build x86()
{
    return {juce::File(LOWMANCER_BINARY_DIR).getChildFile("windows-x86"), false};
}

juce::File prefix()
{
    static const juce::File folder = []
    {
        const auto made = juce::File(LOWMANCER_BINARY_DIR).getChildFile("windows-prefix");
        ::setenv("WINEPREFIX", made.getFullPathName().toRawUTF8(), 1);
        runToEnd({"wineserver", "--kill"}, 30000); // whatever an earlier run left running there
        made.deleteRecursively();
        useUtf8Characters();
        ::setenv("WINEDEBUG", "-all", 1);
        // No offer to download Wine's .NET and HTML engines (a dialog nobody answers), no Start-menu
        // entries copied into the Linux desktop's menus (Wine's menu builder), and no sound card:
        // the machine's own sound server (PulseAudio, JACK's ALSA bridge) is never opened.
        ::setenv("WINEDLLOVERRIDES",
                 "mscoree=;mshtml=;winemenubuilder.exe=d;winepulse.drv=d;winealsa.drv=d;wineoss.drv=d", 1);
        runToEnd({"wineboot", "--init"}, 300000);
        runToEnd({"wineserver", "--wait"}, 300000);
        for (const auto& user :
             made.getChildFile("drive_c/users").findChildFiles(juce::File::findDirectories, false))
            if (user.getFileName() != "Public")
                ownAccount() = user.getFileName();
        return made;
    }();
    return folder;
}

juce::File appData(const juce::String& account)
{
    prefix();
    const auto name = account.isNotEmpty() ? account : ownAccount();
    return name.isEmpty()
               ? juce::File()
               : prefix().getChildFile("drive_c/users").getChildFile(name).getChildFile("AppData/Roaming");
}

juce::String windowsPath(const juce::File& file)
{
    return "Z:" + file.getFullPathName().replace("/", "\\");
}

juce::StringArray wineCommand(const juce::StringArray& command, const juce::String& account)
{
    prefix();
    juce::StringArray full{"wine"};
    full.addArray(command);
    return inAccount(full, account);
}

Outcome run(const juce::StringArray& command, int timeoutMs, const juce::String& account)
{
    return runToEnd(wineCommand(command, account), timeoutMs);
}

Outcome runOnConsole(const juce::StringArray& command, const juce::String& account)
{
    // script(1) gives the program a terminal and copies what reaches it, passing its exit code on.
    juce::StringArray quoted;
    for (const auto& word : wineCommand(command, account))
        quoted.add("'" + word.replace("'", "'\\''") + "'");
    // A wide terminal: Wine's console breaks its lines at the terminal's width.
    return runToEnd({"script", "--quiet", "--return", "--command",
                     "stty cols 1000 rows 50; exec " + quoted.joinIntoString(" "), "/dev/null"},
                    180000);
}

void waitForPrograms()
{
    prefix();
    runToEnd({"wineserver", "--wait"}, 300000);
    sessionAccount() = {};
}

void stopPrograms()
{
    prefix();
    runToEnd({"wineserver", "--kill"}, 30000);
    sessionAccount() = {};
}

Session::Session(const juce::File& program, const juce::String& account)
{
    prefix();
    int in[2], out[2];
    // Only the child's copies (its standard input and output) outlive this side's later spawns.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> words;
    for (const auto& word : wineCommand({program.getFullPathName()}, account))
        words.push_back(word.toStdString());
    std::vector<char*> arguments;
    for (auto& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    if (::posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild = in[1];
    fromChild = out[0];
}

Session::~Session()
{
    if (child > 0)
    {
        send("quit");
        ::close(toChild); // and no more input
        toChild = -1;
        // The program ends within a few seconds; one that does not is stopped.
        for (int i = 0; i < 100; ++i)
        {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child)
            {
                child = -1;
                break;
            }
            ::usleep(100000);
        }
        if (child > 0)
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    if (toChild >= 0)
        ::close(toChild);
    if (fromChild >= 0)
        ::close(fromChild);
}

juce::String Session::send(const juce::String& line)
{
    if (child <= 0)
        return {};
    const auto text = (line + "\n").toStdString();
    if (::write(toChild, text.data(), text.size()) != static_cast<ssize_t>(text.size()) || line == "quit")
        return {};
    const auto end = juce::Time::getMillisecondCounter() + 60000u;
    while (!pending.containsChar('\n'))
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            return {};
        pollfd ready{fromChild, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(end - now)) <= 0)
            return {};
        char buffer[4096];
        const auto n = ::read(fromChild, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        pending += juce::String::fromUTF8(buffer, static_cast<int>(n));
    }
    const auto answer = pending.upToFirstOccurrenceOf("\n", false, false).trimEnd();
    pending = pending.fromFirstOccurrenceOf("\n", false, false);
    return answer;
}

} // namespace wine
