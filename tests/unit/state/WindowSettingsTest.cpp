/*
 * Checks how the window size, a percentage, is kept in a settings file. Saving accepts the listed
 * sizes, and loading answers 100 whenever the file gives no valid one, so callers get a usable
 * number without error handling. The tests share one settings file, which is why it is removed
 * both before and after each test.
 */
#include "state/WindowSettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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
