#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its message loop (declared in its platform code).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{

// Delivers pending messages (asynchronous updates, timers) for about `milliseconds`.
inline void pumpMessages(int milliseconds = 0)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        if (milliseconds > 0)
            juce::Thread::sleep(2);
    } while (juce::Time::getMillisecondCounter() < end);
}

} // namespace testing_support
