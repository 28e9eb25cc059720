// A long automated session, compressed: the built plug-ins process about an hour and a half of
// audio while the host moves every parameter, with the framework's timers running in real time
// (the plug-in writes parameter changes into its state on a timer of its own, up to 50 times a
// second). The heap must not grow with the session's length.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <iostream>

using host::Format;

namespace
{
class LongSession : public testing::TestWithParam<Format>
{
};

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

TEST_P(LongSession, HeapStaysFlatUnderAutomationOfEveryParameter)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    auto plugin = host::load(GetParam(), rate, block);
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(rate, block);
    const auto parameters = host::ownParameters(*plugin);
    juce::Random random(32);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer(2, block), noise(2, block);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < block; ++i)
            noise.setSample(c, i, random.nextFloat() * 0.5f - 0.25f);

    // One round: every parameter moved every 16 blocks for 20 s of audio, then 25 ms of real
    // time for the plug-in's timers to take the changes in.
    const auto round = [&]
    {
        constexpr int blocksPerRound = static_cast<int>(20.0 * rate / block);
        for (int b = 0; b < blocksPerRound; ++b)
        {
            if (b % 16 == 0)
                for (auto* p : parameters)
                    p->setValueNotifyingHost(random.nextFloat());
            buffer.makeCopyOf(noise, true);
            plugin->processBlock(buffer, midi);
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(25);
    };

    for (int r = 0; r < 30; ++r) // settle: first-use allocations, queues grown to their size
        round();
    const auto before = heapInUse();
    constexpr int rounds = 270; // 90 minutes of audio, about 270 of the plug-in's state updates
    for (int r = 0; r < rounds; ++r)
        round();
    const auto after = heapInUse();

    // Recording every change (the fault this guards against) grew the heap by about 60 bytes per
    // changed parameter and update: about 450 KB here. What remains is noise of the host's own.
    const auto grown = after > before ? after - before : 0;
    std::cout << host::nameOf(GetParam()) << ": the heap grew by " << grown << " bytes in " << rounds
              << " rounds\n";
    EXPECT_LT(grown, 64u * 1024u) << host::nameOf(GetParam()) << ": the heap grew from " << before << " to "
                                  << after << " bytes";
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P(Formats, LongSession, testing::ValuesIn(host::allFormats),
                         [](const auto& info) { return std::string(host::nameOf(info.param)); });
