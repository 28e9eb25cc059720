// Runs a suite with JUCE initialised and HOME pointing at a fresh folder, so nothing a test does
// reaches the developer's own configuration, presets or logs.

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/lowmancer-test-home-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (home == nullptr)
        return 2;
    setenv("HOME", home, 1);
    unsetenv("XDG_CONFIG_HOME");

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
