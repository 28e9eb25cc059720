// Runs a suite with JUCE initialised and HOME pointing at a fresh folder, so nothing a test does
// reaches the developer's own configuration, presets or logs.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
// Under a bare Xvfb (no window manager) the framework provokes harmless X errors that Xlib's
// default handler turns into an exit; hosts install a lenient handler, and so do the tests.
int ignoreXError(void*, void*)
{
    return 0;
}

void installLenientXErrorHandler()
{
    if (std::getenv("DISPLAY") == nullptr)
        return;
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* setHandler =
                reinterpret_cast<void* (*)(int (*)(void*, void*))>(dlsym(x11, "XSetErrorHandler")))
            setHandler(ignoreXError);
}

// LOWMANCER_TEST_LOCALE (say de_DE.UTF-8) runs the suite in a musician's locale, set the way GTK
// and Qt hosts set it once their toolkit has started: for the whole process, decimal comma and
// all. A locale that cannot be set fails the run rather than quietly testing the C locale.
bool adoptTestLocale()
{
    const char* wanted = std::getenv("LOWMANCER_TEST_LOCALE");
    if (wanted == nullptr)
        return true;
    setenv("LC_ALL", wanted, 1);
    if (std::setlocale(LC_ALL, "") == nullptr || std::strcmp(std::localeconv()->decimal_point, ",") != 0)
    {
        std::fprintf(stderr, "the locale %s (with a decimal comma) could not be set; LOCPATH=%s\n", wanted,
                     std::getenv("LOCPATH") != nullptr ? std::getenv("LOCPATH") : "");
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    // A home the caller made (one that refuses every write, for the tests of such a home) is used
    // as it stands and left in place.
    const char* given = std::getenv("LOWMANCER_TEST_HOME");
    char pattern[] = "/tmp/lowmancer-test-home-XXXXXX";
    const char* home = given != nullptr ? given : mkdtemp(pattern);
    if (home == nullptr)
        return 2;
    setenv("HOME", home, 1);
    unsetenv("XDG_CONFIG_HOME");
    // A user who has a presets folder, empty: instances start from the defaults ("INIT") rather
    // than writing the factory bank and starting with its first preset. Tests of a new user's
    // first start remove it.
    if (given == nullptr)
        fs::create_directories(fs::path(home) / ".config/Tessa_Line/Presets/Lowmancer");

    installLenientXErrorHandler();
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        if (adoptTestLocale())
        {
            testing::InitGoogleTest(&argc, argv);
            result = RUN_ALL_TESTS();
        }
        else
            result = 2;
    }
    std::error_code ignored;
    if (given == nullptr)
        fs::remove_all(home, ignored);
    return result;
}
