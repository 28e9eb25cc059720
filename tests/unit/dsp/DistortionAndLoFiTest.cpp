#include "dsp/Distortion.h"
#include "dsp/LoFi.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lowmancer;

TEST(Distortion, SineShaperFoldsPastThePeak)
{
    EXPECT_EQ(driveGainFor(0.0f), 1.0f);
    EXPECT_EQ(driveGainFor(100.0f), 15.0f);
    EXPECT_NEAR(shape(0.5f, driveGainFor(0.0f)), 0.4794f, 1e-4f);
    EXPECT_NEAR(shape(0.2f, driveGainFor(100.0f)), 0.1411f, 1e-4f);
    for (const float d : {0.0f, 1.0f, 7.5f, 15.0f})
        EXPECT_EQ(shape(0.0f, d), 0.0f);
}

TEST(LoFi, QuantiserStaircase)
{
    const struct
    {
        int levels;
        float in, out;
    } cases[] = {
        {1, 0.3f, 0.25f},   {1, 0.6f, 0.75f},    {1, 1.0f, 0.75f}, {1, -0.3f, -0.25f},     {1, -1.0f, -1.25f},
        {4, 0.3f, 0.3125f}, {8, 0.1f, 0.09375f}, {16, 0.3f, 0.3f}, {16, -0.123f, -0.123f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crush(c.in, c.levels), c.out) << c.levels << " levels, " << c.in;
    for (int levels = 1; levels <= 16; ++levels)
        EXPECT_EQ(crush(0.0f, levels), 0.0f);
}

TEST(LoFi, RoutingsCombineHoldAndQuantiser)
{
    const struct
    {
        int routing, hold, levels;
        std::vector<float> in, out;
    } cases[] = {
        {0, 0, 16, {0.1f, -0.5f, 0.9f}, {0.1f, -0.5f, 0.9f}},
        {1, 0, 16, {0.1f, -0.5f, 0.9f}, {0.1f, -0.5f, 0.9f}},
        {2, 0, 16, {0.5f, -0.5f, 0.25f}, {0.25f, 0.25f, 0.0625f}},
        {0, 1, 16, {1, 2, 3, 4, 5}, {1, 1, 3, 3, 5}},
        {1, 1, 16, {1, 2, 3, 4}, {1, 1.5f, 3, 3.5f}},
        {0, 3, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 1, 1, 1, 5, 5, 5, 5, 9}},
        {0, 1, 1, {0.3f, 0.9f, 0.6f}, {0.25f, 0.25f, 0.75f}},
        {7, 3, 1, {0.3f, 0.9f}, {0.3f, 0.9f}},
    };
    for (const auto& c : cases)
    {
        SampleHoldState state;
        for (std::size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(processLofi(state, c.in[i], c.hold, c.levels, static_cast<LofiRouting>(c.routing)),
                      c.out[i])
                << "routing " << c.routing << ", hold " << c.hold << ", sample " << i;
    }
}

TEST(LoFi, HoldFollowsAModulatedFactorAtOnce)
{
    SampleHoldState state;
    EXPECT_EQ(hold(state, 1.0f, 4), 1.0f);
    EXPECT_EQ(hold(state, 2.0f, 4), 1.0f);
    // Shortening the period below the counter ends it at once.
    EXPECT_EQ(hold(state, 3.0f, 1), 1.0f);
    EXPECT_EQ(state.counter, 0);
    EXPECT_EQ(hold(state, 4.0f, 1), 4.0f);
    // A factor of 0 passes through and leaves the state alone.
    EXPECT_EQ(hold(state, 5.0f, 0), 5.0f);
    EXPECT_EQ(state.counter, 1);
    EXPECT_EQ(hold(state, 6.0f, 2), 4.0f);
}
