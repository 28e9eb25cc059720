// Runs a suite with JUCE initialised and HOME pointing at a fresh folder, so nothing a test does
// reaches the developer's own configuration, presets or logs.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

#include <cstdlib>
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
} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/lowmancer-test-home-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (home == nullptr)
        return 2;
    setenv("HOME", home, 1);
    unsetenv("XDG_CONFIG_HOME");
    // A user who has a presets folder, empty: instances start from the defaults ("INIT") rather
    // than writing the factory bank and starting with its first preset. Tests of a new user's
    // first start remove it.
    fs::create_directories(fs::path(home) / ".config/Tessa_Line/Presets/Lowmancer");

    installLenientXErrorHandler();
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return result;
}
