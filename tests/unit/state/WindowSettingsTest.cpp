#include "state/WindowSettings.h"
#include "state/UserFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace W = lowmancer::windowsettings;

namespace
{
class WindowSettingsTest : public testing::Test
{
protected:
    // Recursive because one test puts a folder where the file belongs.
    void SetUp() override { W::getSettingsFile().deleteRecursively(); }
    void TearDown() override { W::getSettingsFile().deleteRecursively(); }

    static void write(const juce::String& text)
    {
        W::getSettingsFile().getParentDirectory().createDirectory();
        ASSERT_TRUE(W::getSettingsFile().replaceWithText(text));
    }

    static juce::String document(const juce::String& value)
    {
        // The value goes in unescaped, so it must not hold quotes or markup.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"windowSize\" "
               "val=\"" +
               value + "\"/>\n</PROPERTIES>\n";
    }
};
} // namespace

TEST_F(WindowSettingsTest, EverySizeIsRememberedInTheUsersConfigurationFolder)
{
    EXPECT_EQ(W::loadWindowSize(), 100) << "no file";
    for (const int percent : W::windowSizes)
    {
        ASSERT_TRUE(W::saveWindowSize(percent));
        EXPECT_EQ(W::loadWindowSize(), percent);
    }
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    EXPECT_TRUE(W::getSettingsFile().isAChildOf(home.getChildFile(".config")))
        << W::getSettingsFile().getFullPathName();
    EXPECT_TRUE(W::getSettingsFile().loadFileAsString().contains("windowSize"));

    // Not a size: nothing written, the remembered one stays.
    for (const int wrong : {0, 99, 110, 201, -100})
        EXPECT_FALSE(W::saveWindowSize(wrong)) << wrong;
    // 200 is what the loop above saved last, so the wrong sizes changed nothing.
    EXPECT_EQ(W::loadWindowSize(), 200);
}

TEST_F(WindowSettingsTest, AnythingButASizeMeansOneHundredPercent)
{
    write(document("150"));
    // Shows that the wrapper text is read correctly; otherwise the 100s below could come from the
    // wrapper and not from the value.
    ASSERT_EQ(W::loadWindowSize(), 150) << "the file as this product writes it";

    // Near misses matter here: 150.5 and 150px start with a listed size, and 0x96 is 150 in
    // hexadecimal, but none may be taken as one.
    const char* const values[] = {"",     "abc",   "0",     "-150", "99",  "101",  "201",
                                  "1000", "150.5", "150px", "2e2",  "1.5", "0x96", "99999999999999999999"};
    for (const auto* value : values)
    {
        write(document(value));
        EXPECT_EQ(W::loadWindowSize(), 100) << "\"" << value << "\"";
    }

    const char* const files[] = {
        "",
        "garbage \x01\x02\xff",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"windowSize\" val=\"150\"/",
        "<?xml version=\"1.0\"?><OTHER><VALUE name=\"windowSize\" val=\"150\"/></OTHER>",
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"size\" val=\"150\"/></PROPERTIES>",
    };
    for (const auto* text : files)
    {
        write(text);
        EXPECT_EQ(W::loadWindowSize(), 100) << text;
    }

    // A choice made after a broken file replaces it.
    ASSERT_TRUE(W::saveWindowSize(175));
    EXPECT_EQ(W::loadWindowSize(), 175);
}

TEST_F(WindowSettingsTest, AnUnreadableOrUnwritablePlaceIsNotAnError)
{
    // A folder where the file should be.
    ASSERT_TRUE(W::getSettingsFile().createDirectory());
    EXPECT_EQ(W::loadWindowSize(), 100);
    EXPECT_FALSE(W::saveWindowSize(150));
    EXPECT_EQ(W::loadWindowSize(), 100);
    // The folder has to go before write can put a file at the same path.
    ASSERT_TRUE(W::getSettingsFile().deleteRecursively());

    // A file nobody may read.
    write(document("150"));
    ASSERT_TRUE(W::getSettingsFile().setReadOnly(true));
    ::chmod(W::getSettingsFile().getFullPathName().toRawUTF8(), 0);
    if (W::getSettingsFile().loadFileAsString().isEmpty()) // running as root reads it anyway
        EXPECT_EQ(W::loadWindowSize(), 100);
    ::chmod(W::getSettingsFile().getFullPathName().toRawUTF8(), 0644);
}

// The settings file, and the folder list the configuration folder is found from, are read only as
// small regular files: a pipe never blocks the window, a device never fills memory, a file of
// 100,000 keys is not read. HOME empty is the account's home, never the root.
TEST_F(WindowSettingsTest, OnlySmallRegularFilesAreRead)
{
    const auto settings = W::getSettingsFile();
    ASSERT_TRUE(settings.getParentDirectory().createDirectory());
    ASSERT_EQ(::mkfifo(settings.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ(W::loadWindowSize(), 100);
    EXPECT_FALSE(W::saveWindowSize(150)) << "a pipe in its place is left alone";
    struct stat status;
    EXPECT_TRUE(::lstat(settings.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO(status.st_mode));
    ASSERT_TRUE(settings.deleteFile());

    std::string many = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";
    for (int i = 0; i < 100000; ++i)
        many += "  <VALUE name=\"k" + std::to_string(i) + "\" val=\"1\"/>\n";
    write(many + "  <VALUE name=\"windowSize\" val=\"150\"/>\n</PROPERTIES>\n");
    EXPECT_EQ(W::loadWindowSize(), 100) << "not a settings file of this product";
    ASSERT_TRUE(W::saveWindowSize(175));
    EXPECT_EQ(W::loadWindowSize(), 175);
    EXPECT_LT(settings.getSize(), 1000);

    const auto home = lowmancer::userHomeFolder();
    const auto dirs = home.getChildFile(".config/user-dirs.dirs");
    ASSERT_EQ(::mkfifo(dirs.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ(lowmancer::userConfigFolder(), home.getChildFile(".config"));
    EXPECT_EQ(W::loadWindowSize(), 175);
    ASSERT_TRUE(dirs.deleteFile());
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(dirs, true));
    EXPECT_EQ(lowmancer::userConfigFolder(), home.getChildFile(".config"));
    ASSERT_TRUE(dirs.deleteFile());
    // The one entry the framework reads from that file, as it reads it.
    ASSERT_TRUE(home.getChildFile("elsewhere").createDirectory());
    ASSERT_TRUE(
        dirs.replaceWithText("XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_CONFIG_HOME=\"$HOME/elsewhere\"\n"));
    EXPECT_EQ(lowmancer::userConfigFolder(), home.getChildFile("elsewhere"));
    ASSERT_TRUE(dirs.deleteFile());
    ASSERT_TRUE(home.getChildFile("elsewhere").deleteRecursively());

    const juce::String ownHome = std::getenv("HOME");
    for (const char* value : {"", "relative/home"})
    {
        ::setenv("HOME", value, 1);
        const auto found = lowmancer::userHomeFolder();
        EXPECT_TRUE(found.getFullPathName().startsWith("/") && found != juce::File("/"))
            << found.getFullPathName();
        EXPECT_NE(lowmancer::userConfigFolder(), juce::File("/.config"));
    }
    ::setenv("HOME", ownHome.toRawUTF8(), 1);
}

// The sizes offered on a display: those whose window, with a title bar above it, fits the free area.
TEST(WindowSizesOnADisplay, OnlySizesThatFitAreOfferedAndUsed)
{
    namespace W = lowmancer::windowsettings;
    struct Case
    {
        int width, height;
        double scale;
        std::vector<int> offered;
        int usedFor200;
    };
    const Case cases[] = {
        {1920, 1080, 1.0, {100, 125, 150, 175, 200}, 200},
        {1366, 768, 1.0, {100, 125, 150, 175}, 175}, // 200 % is 1280 x 800
        {1600, 1000, 1.0, {100, 125, 150, 175, 200}, 200},
        {1024, 600, 1.0, {100, 125}, 125},
        {800, 480, 1.0, {100}, 100},        // 100 % even where it is too large: there is nothing smaller
        {1920, 1080, 2.0, {100, 125}, 125}, // a host at 200 % doubles every size
        {1920, 1080, 1.5, {100, 125, 150}, 150},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
        EXPECT_EQ(W::sizesThatFit(c.width, c.height, c.scale), c.offered);
        EXPECT_EQ(W::sizeToUse(200, c.width, c.height, c.scale), c.usedFor200);
        EXPECT_EQ(W::sizeToUse(100, c.width, c.height, c.scale), 100);
    }
}
