/*
 * Gives each state test an empty presets folder and short helpers for a processor's parameters and
 * state. SetUp runs before the test body constructs a processor, which matters because
 * construction already looks in that folder.
 */
#pragma once

#include "plugin/LowmancerAudioProcessor.h"
#include "state/PresetLibrary.h"

#include <gtest/gtest.h>

// Every state test starts from an empty presets folder and no diagnostics log, in the suite's
// temporary HOME.
class StateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Asserted first: a failure returns before the recursive deletes below are reached.
        ASSERT_TRUE(juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                        .getFullPathName()
                        .startsWith("/tmp/lowmancer-test-home-"))
            << "tests never touch a real home folder";
        // An existing, empty folder: a missing one would get the factory bank.
        const auto presets = lowmancer::presets::getPresetsDirectory();
        presets.deleteRecursively();
        ASSERT_TRUE(presets.createDirectory().wasOk());
        logFolder().deleteRecursively();
    }

    static juce::File logFolder()
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Tessa Line");
    }

    static juce::MemoryBlock stateOf(lowmancer::LowmancerAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation(block);
        return block;
    }

    static void set(lowmancer::LowmancerAudioProcessor& p, const char* id, float realValue)
    {
        auto* param = p.getParameterState().getParameter(id);
        // The host call takes 0 to 1, so the real value is converted first; the id must exist, as
        // the pointer is not checked.
        param->setValueNotifyingHost(param->convertTo0to1(realValue));
    }

    static float get(lowmancer::LowmancerAudioProcessor& p, const char* id)
    {
        return p.getParameterState().getRawParameterValue(id)->load();
    }

    static void writeText(const juce::File& f, const juce::String& text)
    {
        ASSERT_TRUE(f.getParentDirectory().createDirectory().wasOk());
        // No UTF-16 and no byte order mark; line ends are written as CR LF.
        ASSERT_TRUE(f.replaceWithText(text, false, false, "\r\n"));
    }
};
