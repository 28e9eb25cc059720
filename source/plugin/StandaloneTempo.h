#pragma once

#include "model/DecimalNumber.h"

#include <juce_core/juce_core.h>

#include <deque>
#include <optional>

namespace lowmancer
{

// The Standalone's tempo as a user types it: a number, with or without "BPM" after it ("128",
// "97.5 bpm", "97,5"); nothing for anything else.
inline std::optional<double> parseTempo(const juce::String& typed)
{
    auto text = typed.trim();
    if (text.endsWithIgnoreCase("bpm"))
        text = text.dropLastCharacters(3).trim();
    if (!text.containsOnly("0123456789.,"))
        return std::nullopt;
    return decimal::read(text.toStdString(), decimal::Separator::pointOrComma);
}

inline juce::String tempoText(double bpm)
{
    return juce::String(bpm, 1) + " BPM";
}

// Tapped tempo: the average of the last taps' intervals. A pause longer than `longestGapSeconds`
// (the slowest tempo's beat) starts a new count, so a user can tap again at any time.
class TapTempo
{
public:
    static constexpr double longestGapSeconds = 3.0;
    static constexpr std::size_t tapsAveraged = 8;

    // A tap at `seconds` (any steady clock); the tempo once there are two taps in a row.
    std::optional<double> tap(double seconds)
    {
        if (!taps.empty() && (seconds <= taps.back() || seconds - taps.back() > longestGapSeconds))
            taps.clear();
        taps.push_back(seconds);
        if (taps.size() > tapsAveraged)
            taps.pop_front();
        if (taps.size() < 2)
            return std::nullopt;
        return 60.0 * static_cast<double>(taps.size() - 1) / (taps.back() - taps.front());
    }

private:
    std::deque<double> taps;
};

} // namespace lowmancer
