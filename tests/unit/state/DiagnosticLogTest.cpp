/*
 * Checks the text file that writeDiagnosticLog leaves in the log folder. Each call adds a block of
 * ten lines, and a file that has grown too large is first cut down to its tail. The tests read the
 * file back as lines and compare the block at a known offset, counted from the start or from the
 * end.
 */
#include "StateFixture.h"

#include "state/DiagnosticLog.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <regex>

namespace
{
juce::StringArray linesOf(const juce::File& f)
{
    juce::StringArray lines;
    lines.addLines(f.loadFileAsString());
    if (lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove(lines.size() - 1); // after the final line break
    return lines;
}

// The header the file logger writes, then the five diagnostics lines.
void expectBlockAt(const juce::StringArray& lines, int start)
{
    // Stops this helper, but not the calling test, when fewer than ten lines remain from start.
    ASSERT_GE(lines.size(), start + 10);
    EXPECT_EQ(lines[start], "");
    EXPECT_EQ(lines[start + 1], juce::String::repeatedString("*", 58));
    EXPECT_EQ(lines[start + 2], "Tessa Line Lowmancer");
    EXPECT_TRUE(lines[start + 3].startsWith("Log started: ")) << lines[start + 3];
    EXPECT_EQ(lines[start + 4], "");
    EXPECT_EQ(lines[start + 5], "Lowmancer v 1.0.0");
    EXPECT_EQ(lines[start + 6], juce::PluginHostType().getHostDescription());
    EXPECT_EQ(lines[start + 7], juce::SystemStats::getOperatingSystemName());
    // At least one CPU is required, but a speed of 0 MHz is accepted.
    EXPECT_TRUE(std::regex_match(lines[start + 8].toStdString(),
                                 std::regex("CPU : [1-9][0-9]* x (0|[1-9][0-9]*) MHz")))
        << lines[start + 8];
    EXPECT_TRUE(std::regex_match(lines[start + 9].toStdString(), std::regex("Memory : [1-9][0-9]* MB")))
        << lines[start + 9];
}
} // namespace

TEST_F(StateTest, DiagnosticLogAppendsABlockPerUse)
{
    const auto file = lowmancer::diagnostics::writeDiagnosticLog();
    EXPECT_EQ(file, logFolder().getChildFile("LowmancerLog.txt"));
    EXPECT_TRUE(logFolder().isDirectory())
        << "the folder is written with a space, unlike the presets' folder";
    auto lines = linesOf(file);
    EXPECT_EQ(lines.size(), 10);
    expectBlockAt(lines, 0);
    EXPECT_TRUE(file.loadFileAsString().contains("\r\n"));

    lowmancer::diagnostics::writeDiagnosticLog();
    lines = linesOf(file);
    EXPECT_EQ(lines.size(), 20);
    expectBlockAt(lines, 10);
}

TEST_F(StateTest, DiagnosticLogIsTrimmedToItsLast128KiBFirst)
{
    const auto file = logFolder().getChildFile("LowmancerLog.txt");
    juce::String big;
    // Each line takes 58 bytes with its line break, so 4000 of them make 232000 bytes, well over
    // the limit of 131072. The limit is no multiple of 58, so a plain cut would land inside a
    // line.
    for (int i = 0; i < 4000; ++i)
        big << "old line " << juce::String(i).paddedLeft('0', 6) << " "
            << juce::String::repeatedString("x", 40) << "\r\n";
    writeText(file, big);
    ASSERT_GT(file.getSize(), 128 * 1024);

    lowmancer::diagnostics::writeDiagnosticLog();
    const auto lines = linesOf(file);
    ASSERT_GE(lines.size(), 11);
    // The kept tail begins at a line break: an empty line, then whole lines.
    EXPECT_EQ(lines[0], "");
    EXPECT_TRUE(lines[1].startsWith("old line ")) << lines[1];
    EXPECT_EQ(lines[1].length(), juce::String("old line 000000 ").length() + 40);
    // The new block fills the last ten lines, so the newest old line is the eleventh from the end.
    EXPECT_TRUE(lines[lines.size() - 11].startsWith("old line 003999"));
    expectBlockAt(lines, lines.size() - 10);
    // The 400 extra bytes leave room for the block added after trimming.
    EXPECT_LE(file.getSize(), 128 * 1024 + 400);
}
