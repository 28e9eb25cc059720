// The Standalone's tempo: what a typed tempo reads as, and tapping.

#include "plugin/StandaloneTempo.h"

#include <gtest/gtest.h>

TEST(StandaloneTempo, TypedTempos)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"128", 128.0},        {" 97.5 bpm", 97.5},     {"140BPM", 140.0},
        {"120.0 BPM", 120.0},  {"", std::nullopt},      {"fast", std::nullopt},
        {"-90", std::nullopt}, {"1.2.3", std::nullopt}, {"90 Hz", std::nullopt},
    };
    for (const auto& [typed, read] : cases)
        EXPECT_EQ(lowmancer::parseTempo(typed), read) << typed;
    EXPECT_EQ(lowmancer::tempoText(97.5), "97.5 BPM");
}

TEST(StandaloneTempo, TapsAverageTheirIntervalsAndAPauseStartsAgain)
{
    lowmancer::TapTempo tap;
    EXPECT_EQ(tap.tap(10.0), std::nullopt) << "one tap is no tempo";
    EXPECT_DOUBLE_EQ(*tap.tap(10.5), 120.0);
    EXPECT_DOUBLE_EQ(*tap.tap(11.1), 60.0 * 2 / 1.1) << "the average of the intervals";
    EXPECT_EQ(tap.tap(20.0), std::nullopt) << "after a pause the count starts again";
    EXPECT_DOUBLE_EQ(*tap.tap(21.0), 60.0);
    // Only the last eight taps count: a steady 100 BPM after a few faster ones reads 100.
    for (int i = 1; i <= 3; ++i)
        tap.tap(21.0 + 0.3 * i);
    double t = 21.9, bpm = 0.0;
    for (int i = 0; i < 8; ++i)
        bpm = *tap.tap(t += 0.6);
    EXPECT_NEAR(bpm, 100.0, 1e-9);
}
