// The Standalone application: the framework's own, with its own window (StandaloneWindow) and one
// difference more. The framework reads its
// settings file (audio device, window position; ~/.config/Lowmancer.settings) whole, whatever it
// is: a named pipe there kept the application from ever starting, a link to a device filled its
// memory. Here that file is read only when it is a small regular file; otherwise it is left alone
// and this run keeps its settings in memory.

#include "plugin/StandaloneWindow.h"
#include "state/SafeFiles.h"

namespace lowmancer
{

namespace
{
constexpr juce::int64 maximumSettingsBytes = 1 << 20;

bool isReadableSettingsFile(const juce::File& file)
{
    return !file.exists() || (isRegularFile(file) && file.getSize() <= maximumSettingsBytes);
}
} // namespace

class StandaloneApplication : public juce::JUCEApplication
{
public:
    StandaloneApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#else
        options.folderName = "";
#endif
        const auto file = options.getDefaultFile();
        settings = std::make_unique<juce::PropertiesFile>(isReadableSettingsFile(file) ? file : juce::File(),
                                                          options);
    }

    const juce::String getApplicationName() override
    {
        return JucePlugin_Name;
    }
    const juce::String getApplicationVersion() override
    {
        return JucePlugin_VersionString;
    }
    bool moreThanOneInstanceAllowed() override
    {
        return true;
    }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        mainWindow = std::make_unique<StandaloneWindow>(getApplicationName(), settings.get());
        mainWindow->setVisible(true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        settings->saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay(100,
                                        []
                                        {
                                            if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                app->systemRequestedQuit();
                                        });
        }
        else
        {
            quit();
        }
    }

private:
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<StandaloneWindow> mainWindow;
};

} // namespace lowmancer

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new lowmancer::StandaloneApplication();
}
